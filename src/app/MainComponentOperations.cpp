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
void MainComponent::releaseResources() { audioEngine.releaseResources(); }
void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) { audioEngine.getNextAudioBlock (bufferToFill); }
void MainComponent::applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept { audioEngine.applyPeakSafeLimiter (buffer, startSample, numSamples); }
bool MainComponent::attachReaderToTransport (const juce::File& file, double tempoRatio) { return showPlayer.attachReaderToTransport (file, tempoRatio); }
double MainComponent::getSongPositionSeconds() const { return showPlayer.getSongPositionSeconds(); }
void MainComponent::retireOldPlayers (std::unique_ptr<juce::AudioFormatReaderSource> oldReaderSource, std::unique_ptr<FFmpegMediaReader> oldFfmpegReader, std::shared_ptr<MultitrackAudioSource> oldMultitrack) { showPlayer.retireOldPlayers (std::move (oldReaderSource), std::move (oldFfmpegReader), std::move (oldMultitrack)); }

//==================================================================================
// Audio device and outputs (AudioDeviceService)

//==================================================================================
// Analysis and durations (SongAnalysis)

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
