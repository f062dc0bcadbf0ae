#include "app/MainComponent.h"

// The main component's named operations, each handed to the owner that does the work.
// One section an owner; keep each forward on one line.

//==================================================================================
// Setlist (SetlistModel, SetlistFiles, TrackInfoModel)
int MainComponent::getSelectedRow() const { return setlistModel.getSelectedRow(); }
void MainComponent::stepSelectedRow (int direction) { setlistModel.stepSelectedRow (direction); }
double MainComponent::computeSetTimeSeconds() const { return setlistModel.computeSetTimeSeconds(); }
bool MainComponent::hasItemsNeedingDurationScan() const { return setlistModel.hasItemsNeedingDurationScan(); }

//==================================================================================
// Playing the show (ShowPlayer, ShowAudioEngine, ShowController)

//==================================================================================
// Audio device and outputs (AudioDeviceService)
void MainComponent::refreshDriverTypeList() { audioDevices.refreshDriverTypeList(); }
void MainComponent::refreshOutputDeviceList() { audioDevices.refreshOutputDeviceList(); }
void MainComponent::enableAllOutputChannels() { audioDevices.enableAllOutputChannels(); }
void MainComponent::rebuildOutputChannelToggles() { audioDevices.rebuildOutputChannels(); }
void MainComponent::updateAudioDeviceStatus() { audioDevices.updateAudioDeviceStatus(); }
void MainComponent::audioDriverTypeChanged (int index) { audioDevices.audioDriverTypeChanged (index); }
void MainComponent::audioOutputDeviceChanged (int index) { audioDevices.audioOutputDeviceChanged (index); }
void MainComponent::outputToggleClicked (int index, bool ticked) { audioDevices.setOutputTicked (index, ticked); }
void MainComponent::handOutputTogglesToAudioThread() { audioDevices.handOutputTogglesToAudioThread(); }
void MainComponent::setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked) { audioDevices.setEnabledOutputChannels (numOutputs, ticked); }
void MainComponent::openAudioDeviceControlPanel() { audioDevices.openAudioDeviceControlPanel(); }
void MainComponent::playOutputTestTone() { audioDevices.playOutputTestTone(); }

//==================================================================================
// Analysis and durations (SongAnalysis)
void MainComponent::analyseSelectedTrackLoudness() { songAnalysis.analyseSelectedTrack (targetLufsField.getText().getFloatValue()); }
void MainComponent::analysePlaylistLoudness() { songAnalysis.analysePlaylist (targetLufsField.getText().getDoubleValue()); }
void MainComponent::scanMissingDurations() { songAnalysis.scanMissingDurations(); }
void MainComponent::applyScannedDurations (const std::vector<DurationScanResult>& results) { songAnalysis.applyScannedDurations (results); }

//==================================================================================
// Start / End and section markers (StartEndEditor)

//==================================================================================
// MIDI (MidiManager)

//==================================================================================
// Lighting (LightingController)

//==================================================================================
// Intermission (IntermissionController)

//==================================================================================
// Presentation: lyrics, video, notes (PresentationController)

//==================================================================================
// Windows (WindowManager)

//==================================================================================
// Update check (UpdateChecker)

//==================================================================================
// Settings (SettingsStore)
