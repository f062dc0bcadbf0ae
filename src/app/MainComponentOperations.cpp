#include "app/MainComponent.h"
#include "lighting/SongLightingEditor.h"

// The main component's named operations, each handed to the owner that does the work.
// One section an owner; keep each forward on one line.

//==================================================================================
// Setlist (SetlistModel, SetlistFiles, TrackInfoModel)
int MainComponent::getSelectedRow() const { return services.setlistModel.getSelectedRow(); }
void MainComponent::stepSelectedRow (int direction) { services.setlistModel.stepSelectedRow (direction); }
double MainComponent::computeSetTimeSeconds() const { return services.setlistModel.computeSetTimeSeconds(); }
bool MainComponent::hasItemsNeedingDurationScan() const { return services.setlistModel.hasItemsNeedingDurationScan(); }
void MainComponent::markPlaylistChanged (bool mergeIntoSavedSetlist) { services.setlistFiles.markPlaylistChanged (mergeIntoSavedSetlist); }
void MainComponent::syncSavedSetlistText (bool appendMissing) { services.setlistFiles.syncSavedSetlistText (appendMissing); }
bool MainComponent::holdLoadedSetlistText() { return services.setlistFiles.holdLoadedSetlistText(); }
void MainComponent::queueSavedSetlistWrite() { services.setlistFiles.queueSavedSetlistWrite(); }
void MainComponent::startPlaylistFilesWrite() { services.setlistFiles.startPlaylistFilesWrite(); }
void MainComponent::onPlaylistFilesWritten (const PlaylistAutosaveResult& result) { services.setlistFiles.onPlaylistFilesWritten (result); }
void MainComponent::flushPlaylistFilesOnShutdown() { services.setlistFiles.waitForPortableShowJobs (15000); services.setlistFiles.flushPlaylistFilesOnShutdown(); services.songLibrary.flushOnShutdown(); }
void MainComponent::saveUpdates() { services.setlistFiles.saveUpdates(); }
void MainComponent::saveSetlistTo (const juce::File& chosen) { services.setlistFiles.saveSetlistTo (chosen); }
void MainComponent::loadPlaylistFile (const juce::File& file) { services.setlistFiles.loadPlaylistFile (file); }
void MainComponent::parsePlaylistText (const juce::StringArray& lines, const juce::String& captionName, bool append, const juce::File& setlistFile) { services.setlistFiles.parsePlaylistText (lines, captionName, append, setlistFile); }
void MainComponent::addSetlistToIndex (const juce::String& entry) { services.savedSetlists.addSetlistToIndex (entry); }
const SongLibraryEntries& MainComponent::loadSongLibraryFile() { return services.songLibrary.loadSongLibraryFile(); }
void MainComponent::addLibrarySongToSet (const SongLibraryEntry& entry) { services.setlistFiles.addLibrarySongToSet (entry.data); }
juce::StringArray MainComponent::readSetlistIndex() const { return services.savedSetlists.readSetlistIndex(); }
void MainComponent::writeSetlistIndex (const juce::StringArray& entries) { services.savedSetlists.writeSetlistIndex (entries); }
juce::StringArray MainComponent::readPinnedSetlists() const { return services.savedSetlists.readPinnedSetlists(); }
bool MainComponent::isSetlistPinned (const juce::String& entry) const { return services.savedSetlists.isSetlistPinned (entry); }
void MainComponent::setSetlistPinned (const juce::String& entry, bool pinned) { services.savedSetlists.setSetlistPinned (entry, pinned); }
juce::String MainComponent::getSetlistAlias (const juce::String& entry) const { return services.savedSetlists.getSetlistAlias (entry); }
void MainComponent::setSetlistAlias (const juce::String& entry, const juce::String& alias) { services.savedSetlists.setSetlistAlias (entry, alias); }
juce::String MainComponent::getSetlistDisplayName (const juce::String& entry) const { return services.savedSetlists.getSetlistDisplayName (entry); }
void MainComponent::openSavedSetlist (const juce::String& entry, bool append) { services.savedSetlists.openSavedSetlist (entry, append); }
void MainComponent::duplicateSavedSetlist (const juce::String& entry, std::function<void()> onDone) { services.savedSetlists.duplicateSavedSetlist (entry, std::move (onDone)); }
void MainComponent::filesDropped (const juce::StringArray& files, int, int) { services.setlistFiles.importDroppedFiles (files); }
void MainComponent::importKaraokeZip (const juce::Array<juce::File>& files) { services.setlistFiles.importKaraokeZip (files); }
void MainComponent::importKaraokeZipsToLibrary (const juce::Array<juce::File>& files, bool addToSet) { services.setlistFiles.importKaraokeZipsToLibrary (files, addToSet); }

//==================================================================================
// Playing the show (ShowPlayer, ShowAudioEngine, ShowController)
void MainComponent::releaseResources() { services.audioEngine.releaseResources(); }
void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) { services.audioEngine.getNextAudioBlock (bufferToFill); }
void MainComponent::applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept { services.audioEngine.applyPeakSafeLimiter (buffer, startSample, numSamples); }
bool MainComponent::attachReaderToTransport (const juce::File& file, double tempoRatio) { return services.showPlayer.attachReaderToTransport (file, tempoRatio); }
double MainComponent::getSongPositionSeconds() const { return services.showPlayer.getSongPositionSeconds(); }
void MainComponent::startPlaylistItem() { services.show.startPlaylistItem(); }
void MainComponent::togglePauseResume() { services.show.togglePauseResume(); }
void MainComponent::stopPlayback() { services.show.stopPlayback(); }
void MainComponent::handleSongEnd() { services.show.handleSongEnd(); }
void MainComponent::seekCurrentSong (double mediaSeconds, bool chase) { services.show.seekCurrentSong (mediaSeconds, chase); }
void MainComponent::toggleLiveExtend() { services.show.toggleLiveExtend(); }
void MainComponent::resetLiveExtend() { services.show.resetLiveExtend(); }
void MainComponent::setPreShowCheck (bool on) { services.show.setPreShowCheck (on); }
void MainComponent::setSelectedSongKey (int semitones) { services.show.setSelectedSongKey (semitones); }
void MainComponent::setSelectedSongTempo (int percent) { services.show.setSelectedSongTempo (percent); }
void MainComponent::setSelectedSongGainDb (double gainDb) { services.show.setSelectedSongGainDb (gainDb); }
void MainComponent::applyTempoChangeToPlayingSong (double oldRatio, double newRatio) { services.show.applyTempoChangeToPlayingSong (oldRatio, newRatio); }
double MainComponent::getPlaybackStartSeconds() const { return services.show.getPlaybackStartSeconds(); }
double MainComponent::getPlaybackEndSeconds() const { return services.show.getPlaybackEndSeconds(); }
void MainComponent::retireOldPlayers (std::unique_ptr<juce::AudioFormatReaderSource> oldReaderSource, std::unique_ptr<FFmpegMediaReader> oldFfmpegReader, std::shared_ptr<MultitrackAudioSource> oldMultitrack) { services.showPlayer.retireOldPlayers (std::move (oldReaderSource), std::move (oldFfmpegReader), std::move (oldMultitrack)); }

//==================================================================================
// Audio device and outputs (AudioDeviceService)
void MainComponent::refreshDriverTypeList() { services.audioDevices.refreshDriverTypeList(); }
void MainComponent::refreshOutputDeviceList() { services.audioDevices.refreshOutputDeviceList(); }
void MainComponent::enableAllOutputChannels() { services.audioDevices.enableAllOutputChannels(); }
void MainComponent::rebuildOutputChannelToggles() { services.audioDevices.rebuildOutputChannels(); }
void MainComponent::updateAudioDeviceStatus() { services.audioDevices.updateAudioDeviceStatus(); }
void MainComponent::audioDriverTypeChanged (int index) { services.audioDevices.audioDriverTypeChanged (index); }
void MainComponent::audioOutputDeviceChanged (int index) { services.audioDevices.audioOutputDeviceChanged (index); }
void MainComponent::outputToggleClicked (int index, bool ticked) { services.audioDevices.setOutputTicked (index, ticked); }
void MainComponent::handOutputTogglesToAudioThread() { services.audioDevices.handOutputTogglesToAudioThread(); }
void MainComponent::setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked) { services.audioDevices.setEnabledOutputChannels (numOutputs, ticked); }
void MainComponent::openAudioDeviceControlPanel() { services.audioDevices.openAudioDeviceControlPanel(); }
void MainComponent::playOutputTestTone() { services.audioDevices.playOutputTestTone(); }

//==================================================================================
// Analysis and durations (SongAnalysis)
void MainComponent::analyseSelectedTrackLoudness() { services.songAnalysis.analyseSelectedTrack (bottomPanel.track.targetLufsField.getText().getFloatValue()); }
void MainComponent::analysePlaylistLoudness() { services.songAnalysis.analysePlaylist (bottomPanel.track.targetLufsField.getText().getDoubleValue()); }
void MainComponent::scanMissingDurations() { services.songAnalysis.scanMissingDurations(); }
void MainComponent::applyScannedDurations (const std::vector<DurationScanResult>& results) { services.songAnalysis.applyScannedDurations (results); }

//==================================================================================
// Start / End and section markers (StartEndEditor)
void MainComponent::openStartEndPoints() { services.startEndEditor.open(); }
void MainComponent::clearSelectedSongStartEnd() { services.startEndEditor.clearSelectedSong(); }
void MainComponent::dragStartEndMarker (int x, bool commit) { services.startEndEditor.dragStartEndMarker (x, commit, positionStrip.getBarGeometry()); }
void MainComponent::dragSectionMarker (int x, bool commit) { services.startEndEditor.dragSectionMarker (x, commit, positionStrip.getBarGeometry()); }

//==================================================================================
// MIDI (MidiManager)
SongMidiRoutes MainComponent::getSongMidiRoutes() const { return services.midi.getSongMidiRoutes(); }
juce::String MainComponent::buildMidiAssignmentsXml (const PlaylistItem& item) const { return services.midi.buildMidiAssignmentsXml (item); }
bool MainComponent::parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const { return services.midi.parseMidiAssignmentsXml (item, text); }
void MainComponent::migrateLegacyMidiEvents (PlaylistItem& item) const { services.midi.migrateLegacyMidiEvents (item); }
void MainComponent::syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const { services.midi.syncLegacyMidiEventsFromRoutes (item); }
void MainComponent::readCcAutomationFile (PlaylistItem& item) const { services.midi.readCcAutomationFile (item); }
void MainComponent::readNoteAutomationFile (PlaylistItem& item) const { services.midi.readNoteAutomationFile (item); }
void MainComponent::readLightingAutomationFile (PlaylistItem& item) const { services.midi.readLightingAutomationFile (item); }
void MainComponent::writeCcAutomationFile (const PlaylistItem& item) const { services.midi.writeCcAutomationFile (item); }
void MainComponent::chaseMidiStateAtPosition (int row, double mediaSeconds)
{
    // What the chase sends is marked sent in the song, in memory.
    services.setlistModel.editSongAt (row, SongField::inMemory,
                                      [this, mediaSeconds] (PlaylistItem& song) { services.midi.chaseStateAtPosition (song, mediaSeconds); });
}
void MainComponent::finishNoteRecordingAtCheckEnd() { services.midi.finishNoteRecordingAtCheckEnd(); }
void MainComponent::finishRecordingsAtStop() { services.midi.finishRecordingsAtStop(); }
int MainComponent::getMidiRouteStatus (const NamedMidiRoute& route, int kind) const { return services.midi.getRouteStatus (route, kind); }
void MainComponent::mainMidiOutputChanged() { services.midi.programOutputChanged(); }
void MainComponent::midiInputSelectionChanged() { services.midi.inputSelectionChanged(); }
void MainComponent::notesMidiOutputChanged() { services.midi.notesOutputChanged(); }
void MainComponent::releaseRouteMidiOutputs (bool allNotesOff) { services.midi.releaseRouteOutputs (allNotesOff); }
void MainComponent::setHeldRouteNotes (bool on) { services.midi.setHeldRouteNotes (on); }

//==================================================================================
// Lighting (LightingController)
void MainComponent::editMaestroShowName()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    juce::Component::SafePointer<MainComponent> screen (this);
    editor.editShowName ([screen] (int)
    {
        if (screen == nullptr)
            return;
        screen->updateLightingControlStates();
        screen->updateTrackInfoPanel();
        screen->resized();
    });
}
void MainComponent::editSectionLightingCue (int row)
{
    const int section = services.startEndEditor.getSelectedSectionOf (row);
    if (row != getSelectedRow() || section < 0)
        return;
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    juce::Component::SafePointer<MainComponent> screen (this);
    editor.editSectionCue (section, [screen] (int storedRow)
    {
        if (screen == nullptr || storedRow < 0)
            return;
        screen->updateLightingControlStates();
        screen->repaint (screen->getPositionBarArea());
    });
}
void MainComponent::lightingMidiOutputChanged() { services.lighting.midiOutputChanged(); }
void MainComponent::lightingModeChanged()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    if (editor.modeChosen())
    {
        getPlaylistBox().updateContent();
        getPlaylistBox().repaint();
        updateTrackInfoPanel();
    }
    updateLightingControlStates();
    resized();
}
void MainComponent::lightingRouteChanged()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    if (editor.routeChosen())
        updateTrackInfoPanel();
    updateLightingControlStates();
    resized();
}
void MainComponent::recordLightingAutomation()
{
    // The Playback To route: the selected song's lighting route, as its editor shows it.
    const int row = getSelectedRow();
    services.lighting.recordAutomation (row >= 0 ? getPlaylist().getReference (row).lightingRoute : juce::String());
}
void MainComponent::sendLightingCue (const PlaylistItem& item, int cue, bool sectionCue) { services.lighting.sendCue (item, cue, sectionCue); }
void MainComponent::sendLightingPlayPause (const PlaylistItem& item) { services.lighting.sendPlayPause (item); }
void MainComponent::setLightingCueFromField()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    if (editor.storeCue())
    {
        getPlaylistBox().updateContent();
        getPlaylistBox().repaint();
    }
}
void MainComponent::stopLightingRecording() { services.lighting.stopRecording(); }
void MainComponent::toggleLightingBlackout() { services.lighting.toggleBlackout(); }

//==================================================================================
// Intermission (IntermissionController)
void MainComponent::autosaveIntermissionPlaylist() { services.intermission.autosavePlaylist(); }
void MainComponent::pollIntermissionPlayer() { services.intermission.pollPlayer(); }
void MainComponent::toggleIntermissionPause() { services.intermission.togglePause(); }

//==================================================================================
// Presentation: lyrics, video, notes (PresentationController)
void MainComponent::closeVideoAndLyricsPresentation() { services.presentation.closeVideoAndLyricsPresentation(); }
void MainComponent::setLyricsScrollDelay (int seconds, bool save) { services.presentation.setLyricsScrollDelay (seconds, save); }
void MainComponent::setLyricsScrollSpeed (int percent, bool save) { services.presentation.setLyricsScrollSpeed (percent, save); }
void MainComponent::setLyricsTextSize (int percent, bool save) { services.presentation.setLyricsTextSize (percent, save); }
void MainComponent::toggleVideoDocking() { services.presentation.toggleVideoDocking(); }
void MainComponent::updateLyricsAutoScroll() { services.presentation.updateLyricsAutoScroll(); }
void MainComponent::updateLyricsPresentation() { services.presentation.updateLyricsPresentation(); }
void MainComponent::loadSongNotesEditor() { services.presentation.loadSongNotesEditor(); }
void MainComponent::resetSongNotesScroll() { services.presentation.resetSongNotesScroll(); }
void MainComponent::updateSongNotesPanel() { services.presentation.updateSongNotesPanel(); }

//==================================================================================
// External mixer and venue (DazodExternalMixerController, LiveSpaceVenueLayer)
DazodPerformanceEqState MainComponent::applyLiveSpaceVenueLayer (const DazodPerformanceEqState& state) const { return services.venueLayer.apply (state); }
void MainComponent::muteFlow8EffectsForSong (const PlaylistItem& item) { services.mixerController.muteEffectsForSong (item); }
juce::Result MainComponent::recallExternalMixerForSong (const PlaylistItem& item) { return services.mixerController.recallSongNow (item); }

//==================================================================================
// Smart vocal (SmartVocalHost)
void MainComponent::startSmartVocalSongAnalysis (const PlaylistItem& item, const DazodExternalMixerAnalysis& seedAnalysis, SmartVocalHost::AnalysisCallback onResult) { services.smartVocal.startSmartVocalSongAnalysis (item, seedAnalysis, std::move (onResult)); }
juce::Result MainComponent::commitSongStateForRow (const SmartVocalHost::SongRef& song, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const DazodExternalMixerGlobalSettings& settingsWhenOpened, bool sendToMixer) { return services.smartVocal.commitSongStateForRow (song, state, settings, settingsWhenOpened, sendToMixer); }
void MainComponent::saveSmartVocalDesignForRow (const SmartVocalHost::SongRef& song, const juce::Result& result, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const std::function<void (const juce::Result&)>& completion) { services.smartVocal.saveSmartVocalDesignForRow (song, result, state, settings, completion); }
void MainComponent::testPlaySongForRow (const SmartVocalHost::SongRef& song, bool start) { services.smartVocal.testPlaySongForRow (song, start); }
bool MainComponent::playlistRowHasSmartFxDesign (int row) const { return services.smartVocal.playlistRowHasSmartFxDesign (row); }

//==================================================================================
// Windows (WindowManager)
void MainComponent::openSettingsWindow() { windows.openSettingsWindow(); }
void MainComponent::openHelpWindow() { windows.openHelpWindow(); }
void MainComponent::setSetlistExpanded (bool expanded) { windows.setSetlistExpanded (expanded); }
void MainComponent::showSmartMixerMenu() { windows.showSmartMixerMenu (&bottomPanel.track.smartMixerButton); }

//==================================================================================
// Update check (UpdateChecker)
void MainComponent::checkForUpdates (bool userInitiated) { services.updateChecker.checkForUpdates (userInitiated); }

//==================================================================================
// Settings (SettingsStore)
void MainComponent::loadApplicationSettings() { services.settingsStore.load(); }
void MainComponent::saveApplicationSettings() { services.settingsStore.save(); }

//==================================================================================
// Features still to come, held by the owners that will build them
void MainComponent::openLyricsSearch() { services.presentation.openLyricsSearch(); }
void MainComponent::openSongTimeline (bool sectionsMode) { services.startEndEditor.openSongTimeline (sectionsMode); }
void MainComponent::updateSongLibraryEntry (int firstRow, int count, bool addMissing) { services.songLibrary.updateSongLibraryEntry (getPlaylist(), firstRow, count, addMissing); }
