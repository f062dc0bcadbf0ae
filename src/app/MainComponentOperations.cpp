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

//==================================================================================
// Audio device and outputs (AudioDeviceService)

//==================================================================================
// Analysis and durations (SongAnalysis)

//==================================================================================
// Start / End and section markers (StartEndEditor)
void MainComponent::openStartEndPoints() { startEndEditor.open(); }
void MainComponent::clearSelectedSongStartEnd() { startEndEditor.clearSelectedSong(); }
void MainComponent::dragStartEndMarker (int x, bool commit) { startEndEditor.dragStartEndMarker (x, commit, positionStrip.getBarGeometry()); }
void MainComponent::dragSectionMarker (int x, bool commit) { startEndEditor.dragSectionMarker (x, commit, positionStrip.getBarGeometry()); }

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
