#include "app/MainComponent.h"

// The main component's named operations, each handed to the owner that does the work.
// One section an owner; keep each forward on one line.

//==================================================================================
// Setlist (SetlistModel, SetlistFiles, TrackInfoModel)
int MainComponent::getSelectedRow() const { return setlistModel.getSelectedRow(); }
void MainComponent::stepSelectedRow (int direction) { setlistModel.stepSelectedRow (direction); }
double MainComponent::computeSetTimeSeconds() const { return setlistModel.computeSetTimeSeconds(); }
bool MainComponent::hasItemsNeedingDurationScan() const { return setlistModel.hasItemsNeedingDurationScan(); }
void MainComponent::markPlaylistChanged (bool mergeIntoSavedSetlist) { setlistFiles.markPlaylistChanged (mergeIntoSavedSetlist); }
void MainComponent::commitPlaylistItemEdit (int row) { setlistFiles.commitPlaylistItemEdit (row); }
void MainComponent::syncSavedSetlistText (bool appendMissing) { setlistFiles.syncSavedSetlistText (appendMissing); }
bool MainComponent::holdLoadedSetlistText() { return setlistFiles.holdLoadedSetlistText(); }
void MainComponent::queueSavedSetlistWrite() { setlistFiles.queueSavedSetlistWrite(); }
void MainComponent::startPlaylistFilesWrite() { setlistFiles.startPlaylistFilesWrite(); }
void MainComponent::onPlaylistFilesWritten (const PlaylistAutosaveResult& result) { setlistFiles.onPlaylistFilesWritten (result); }
void MainComponent::flushPlaylistFilesOnShutdown() { setlistFiles.flushPlaylistFilesOnShutdown(); }
void MainComponent::saveSetlistTo (const juce::File& chosen) { setlistFiles.saveSetlistTo (chosen); }
void MainComponent::loadPlaylistFile (const juce::File& file) { setlistFiles.loadPlaylistFile (file); }
void MainComponent::parsePlaylistText (const juce::StringArray& lines, const juce::String& captionName, bool append, const juce::File& setlistFile) { setlistFiles.parsePlaylistText (lines, captionName, append, setlistFile); }
void MainComponent::addSetlistToIndex (const juce::String& entry) { setlistFiles.addSetlistToIndex (entry); }
void MainComponent::filesDropped (const juce::StringArray& files, int, int) { setlistFiles.importDroppedFiles (files); }
void MainComponent::importKaraokeZip (const juce::Array<juce::File>& files) { setlistFiles.importKaraokeZip (files); }
void MainComponent::importKaraokeZipsToLibrary (const juce::Array<juce::File>& files, bool addToSet) { setlistFiles.importKaraokeZipsToLibrary (files, addToSet); }

//==================================================================================
// Playing the show (ShowPlayer, ShowAudioEngine, ShowController)
void MainComponent::releaseResources() { audioEngine.releaseResources(); }
void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) { audioEngine.getNextAudioBlock (bufferToFill); }
void MainComponent::applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept { audioEngine.applyPeakSafeLimiter (buffer, startSample, numSamples); }
bool MainComponent::attachReaderToTransport (const juce::File& file, double tempoRatio) { return showPlayer.attachReaderToTransport (file, tempoRatio); }
double MainComponent::getSongPositionSeconds() const { return showPlayer.getSongPositionSeconds(); }
void MainComponent::startPlaylistItem() { show.startPlaylistItem(); }
void MainComponent::togglePauseResume() { show.togglePauseResume(); }
void MainComponent::stopPlayback() { show.stopPlayback(); }
void MainComponent::handleSongEnd() { show.handleSongEnd(); }
void MainComponent::seekCurrentSong (double mediaSeconds, bool chase) { show.seekCurrentSong (mediaSeconds, chase); }
void MainComponent::toggleLiveExtend() { show.toggleLiveExtend(); }
void MainComponent::resetLiveExtend() { show.resetLiveExtend(); }
void MainComponent::setPreShowCheck (bool on) { show.setPreShowCheck (on); }
void MainComponent::setSelectedSongKey (int semitones) { show.setSelectedSongKey (semitones); }
void MainComponent::setSelectedSongTempo (int percent) { show.setSelectedSongTempo (percent); }
void MainComponent::setSelectedSongGainDb (double gainDb) { show.setSelectedSongGainDb (gainDb); }
void MainComponent::applyTempoChangeToPlayingSong (double oldRatio, double newRatio) { show.applyTempoChangeToPlayingSong (oldRatio, newRatio); }
double MainComponent::getPlaybackStartSeconds() const { return show.getPlaybackStartSeconds(); }
double MainComponent::getPlaybackEndSeconds() const { return show.getPlaybackEndSeconds(); }
void MainComponent::retireOldPlayers (std::unique_ptr<juce::AudioFormatReaderSource> oldReaderSource, std::unique_ptr<FFmpegMediaReader> oldFfmpegReader, std::shared_ptr<MultitrackAudioSource> oldMultitrack) { showPlayer.retireOldPlayers (std::move (oldReaderSource), std::move (oldFfmpegReader), std::move (oldMultitrack)); }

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
void MainComponent::analyseSelectedTrackLoudness() { songAnalysis.analyseSelectedTrack (bottomPanel.track.targetLufsField.getText().getFloatValue()); }
void MainComponent::analysePlaylistLoudness() { songAnalysis.analysePlaylist (bottomPanel.track.targetLufsField.getText().getDoubleValue()); }
void MainComponent::scanMissingDurations() { songAnalysis.scanMissingDurations(); }
void MainComponent::applyScannedDurations (const std::vector<DurationScanResult>& results) { songAnalysis.applyScannedDurations (results); }

//==================================================================================
// Start / End and section markers (StartEndEditor)
void MainComponent::openStartEndPoints() { startEndEditor.open(); }
void MainComponent::clearSelectedSongStartEnd() { startEndEditor.clearSelectedSong(); }
void MainComponent::dragStartEndMarker (int x, bool commit) { startEndEditor.dragStartEndMarker (x, commit, positionStrip.getBarGeometry()); }
void MainComponent::dragSectionMarker (int x, bool commit) { startEndEditor.dragSectionMarker (x, commit, positionStrip.getBarGeometry()); }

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
void MainComponent::setProgramChangeFromField() { midi.setProgramChange (bottomPanel.midiLighting.programChangeField.getText()); }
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
void MainComponent::setLightingCueFromField() { lighting.setCueFromText (bottomPanel.midiLighting.lightingCueField.getText()); }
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
void MainComponent::loadApplicationSettings() { settingsStore.load(); }
void MainComponent::saveApplicationSettings() { settingsStore.save(); }
