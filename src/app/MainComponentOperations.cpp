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

//==================================================================================
// Analysis and durations (SongAnalysis)

//==================================================================================
// Start / End and section markers (StartEndEditor)

//==================================================================================
// MIDI (MidiManager)
SongMidiRoutes MainComponent::getSongMidiRoutes() const { return midi.getSongMidiRoutes(); }
juce::String MainComponent::buildMidiAssignmentsXml (const PlaylistItem& item) const { return midi.buildMidiAssignmentsXml (item); }
bool MainComponent::parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const { return midi.parseMidiAssignmentsXml (item, text); }
void MainComponent::migrateLegacyMidiEvents (PlaylistItem& item) const { midi.migrateLegacyMidiEvents (item); }
void MainComponent::syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const { midi.syncLegacyMidiEventsFromRoutes (item); }
void MainComponent::readCcAutomationFile (PlaylistItem& item) const { midi.readCcAutomationFile (item); }
void MainComponent::readNoteAutomationFile (PlaylistItem& item) const { midi.readNoteAutomationFile (item); }
void MainComponent::readLightingAutomationFile (PlaylistItem& item) const { midi.readLightingAutomationFile (item); }
void MainComponent::writeCcAutomationFile (const PlaylistItem& item) const { midi.writeCcAutomationFile (item); }
void MainComponent::chaseMidiStateAtPosition (int row, double mediaSeconds) { midi.chaseStateAtPosition (row, mediaSeconds); }
void MainComponent::finishNoteRecordingAtCheckEnd() { midi.finishNoteRecordingAtCheckEnd(); }
void MainComponent::finishRecordingsAtStop() { midi.finishRecordingsAtStop(); }
int MainComponent::getMidiRouteStatus (const NamedMidiRoute& route, int kind) const { return midi.getRouteStatus (route, kind); }
void MainComponent::mainMidiOutputChanged() { midi.programOutputChanged(); }
void MainComponent::midiInputSelectionChanged() { midi.inputSelectionChanged(); }
void MainComponent::notesMidiOutputChanged() { midi.notesOutputChanged(); }
void MainComponent::recordCcAutomation() { midi.recordCcAutomation(); }
void MainComponent::releaseRouteMidiOutputs (bool allNotesOff) { midi.releaseRouteOutputs (allNotesOff); }
void MainComponent::setHeldRouteNotes (bool on) { midi.setHeldRouteNotes (on); }
void MainComponent::setProgramChangeFromField() { midi.setProgramChange (programChangeField.getText()); }
void MainComponent::showNoteRecordingMenu() { midi.showNoteRecordingMenu(); }
void MainComponent::updateMidiEventHints() { midi.updateEventHints(); }

//==================================================================================
// Lighting (LightingController)
void MainComponent::clearSongLightingAutomation() { lighting.clearSongAutomation(); }
void MainComponent::editMaestroShowName() { lighting.editShowName(); }
void MainComponent::lightingMidiOutputChanged() { lighting.midiOutputChanged(); }
void MainComponent::lightingModeChanged() { lighting.modeChanged(); }
void MainComponent::lightingRouteChanged() { lighting.routeChanged(); }
void MainComponent::recordLightingAutomation() { lighting.recordAutomation(); }
void MainComponent::sendLightingCue (const PlaylistItem& item, int cue, bool sectionCue) { lighting.sendCue (item, cue, sectionCue); }
void MainComponent::sendLightingPlayPause (const PlaylistItem& item) { lighting.sendPlayPause (item); }
void MainComponent::setLightingCueFromField() { lighting.setCueFromText (lightingCueField.getText()); }
void MainComponent::stopLightingRecording() { lighting.stopRecording(); }
void MainComponent::toggleLightingBlackout() { lighting.toggleBlackout(); }

//==================================================================================
// Intermission (IntermissionController)
void MainComponent::autosaveIntermissionPlaylist() { intermission.autosavePlaylist(); }
void MainComponent::pollIntermissionPlayer() { intermission.pollPlayer(); }
void MainComponent::toggleIntermissionPause() { intermission.togglePause(); }

//==================================================================================
// Presentation: lyrics, video, notes (PresentationController)
void MainComponent::closeVideoAndLyricsPresentation() { presentation.closeVideoAndLyricsPresentation(); }
void MainComponent::setLyricsScrollDelay (int seconds, bool save) { presentation.setLyricsScrollDelay (seconds, save); }
void MainComponent::setLyricsScrollSpeed (int percent, bool save) { presentation.setLyricsScrollSpeed (percent, save); }
void MainComponent::setLyricsTextSize (int percent, bool save) { presentation.setLyricsTextSize (percent, save); }
void MainComponent::toggleVideoDocking() { presentation.toggleVideoDocking(); }
void MainComponent::updateLyricsAutoScroll() { presentation.updateLyricsAutoScroll(); }
void MainComponent::updateLyricsPresentation() { presentation.updateLyricsPresentation(); }

//==================================================================================
// External mixer and venue (DazodExternalMixerController, LiveSpaceVenueLayer)
DazodPerformanceEqState MainComponent::applyLiveSpaceVenueLayer (const DazodPerformanceEqState& state) const { return venueLayer.apply (state); }
void MainComponent::muteFlow8EffectsForSong (const PlaylistItem& item) { mixerController.muteEffectsForSong (item); }

//==================================================================================
// Windows (WindowManager)
void MainComponent::openSettingsWindow() { windows.openSettingsWindow(); }
void MainComponent::openHelpWindow() { windows.openHelpWindow(); }
void MainComponent::openIntermissionWindow() { windows.openIntermissionWindow(); }
void MainComponent::setSetlistExpanded (bool expanded) { windows.setSetlistExpanded (expanded); }

//==================================================================================
// Update check (UpdateChecker)
void MainComponent::checkForUpdates (bool userInitiated) { updateChecker.checkForUpdates (userInitiated); }

//==================================================================================
// Settings (SettingsStore)
