/*
 * Implements the main component's one-line forwards to its services and the handlers that reach
 * several of them. Each lighting handler builds a short-lived SongLightingEditor over the setlist,
 * MIDI manager, lighting controller and MIDI lighting panel, lets it make the edit, and then
 * refreshes the list or the layout when the editor reports a change. Edits that answer later guard
 * their callback with a SafePointer, because the screen may be gone when the callback runs.
 */
#include "app/MainComponent.h"
#include "lighting/SongLightingEditor.h"

// The names the root keeps for callers outside the owners (JUCE's overrides, the audio
// callback, the names the mixer setup window calls back), each handed to the owner on one line;
// and the screen's handlers that reach several owners and the panels' controls.

//==================================================================================
// Setlist (SetlistModel, SetlistFiles, TrackInfoModel)
void MainComponent::filesDropped (const juce::StringArray& files, int, int) { services.setlistFiles.importDroppedFiles (files); }

//==================================================================================
// Playing the show (ShowPlayer, ShowAudioEngine, ShowController)
void MainComponent::releaseResources() { services.audioEngine.releaseResources(); }
// JUCE's audio callback calls this, and it only forwards the buffer to the audio engine.
void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) { services.audioEngine.getNextAudioBlock (bufferToFill); }
// These are the methods that the learned MIDI play and stop actions call.
void MainComponent::startPlaylistItem() { services.show.startPlaylistItem(); }
void MainComponent::stopPlayback() { services.show.stopPlayback(); }

//==================================================================================
// MIDI (MidiManager)
void MainComponent::chaseMidiStateAtPosition (int row, double mediaSeconds)
{
    // What the chase sends is marked sent in the song, in memory.
    services.setlistModel.editSongAt (row, SongField::inMemory,
                                      [this, mediaSeconds] (PlaylistItem& song) { services.midi.chaseStateAtPosition (song, mediaSeconds); });
}

//==================================================================================
// Lighting (LightingController)
void MainComponent::editMaestroShowName()
{
    // The editor lives only for this call; the SafePointer lets the callback run later without
    // touching a deleted screen.
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    juce::Component::SafePointer<MainComponent> screen (this);
    editor.editShowName ([screen] (int)
    {
        if (screen == nullptr)
            return;
        screen->updateLightingControlStates();
        // resized runs the layout again, which reads whether the Maestro show button is visible.
        screen->resized();
    });
}
void MainComponent::editSectionLightingCue (int row)
{
    const int section = services.startEndEditor.getSelectedSectionOf (row);
    // Only the selected row with a selected section (index 0 or more) is edited; any other row, or
    // a section of -1, does nothing.
    if (row != services.setlistModel.getSelectedRow() || section < 0)
        return;
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    juce::Component::SafePointer<MainComponent> screen (this);
    editor.editSectionCue (section, [screen] (int storedRow)
    {
        // A negative storedRow refreshes nothing; otherwise the control states are updated and
        // only the position bar area is repainted.
        if (screen == nullptr || storedRow < 0)
            return;
        screen->updateLightingControlStates();
        screen->repaint (screen->positionStrip.getBarArea());
    });
}
void MainComponent::lightingModeChanged()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    // The list is refreshed only when modeChosen returns true; the control states and the layout
    // are refreshed either way.
    if (editor.modeChosen())
    {
        getPlaylistBox().updateContent();
        getPlaylistBox().repaint();
    }
    updateLightingControlStates();
    resized();
}
void MainComponent::lightingRouteChanged()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    // updateLightingControlStates runs only when routeChosen returns true, while resized runs in
    // every case.
    if (editor.routeChosen())
    updateLightingControlStates();
    resized();
}
void MainComponent::recordLightingAutomation()
{
    // The Playback To route: the selected song's lighting route, as its editor shows it.
    const int row = services.setlistModel.getSelectedRow();
    // With nothing selected, an empty route string is passed.
    services.lighting.recordAutomation (row >= 0 ? getPlaylist().getReference (row).lightingRoute : juce::String());
}
void MainComponent::setLightingCueFromField()
{
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    // Only a true result from storeCue refreshes the list.
    if (editor.storeCue())
    {
        getPlaylistBox().updateContent();
        getPlaylistBox().repaint();
    }
}

//==================================================================================
// External mixer, smart vocal and the playlist Performance EQ (DazodExternalMixerController, SmartVocalHost, PerformanceEqHost)
juce::Result MainComponent::recallExternalMixerForSong (const PlaylistItem& item) { return services.mixerController.recallSongNow (item); }
// These forward their arguments unchanged, moving callbacks and results into the service.
void MainComponent::startSmartVocalSongAnalysis (const PlaylistItem& item, const DazodExternalMixerAnalysis& seedAnalysis, SmartVocalHost::AnalysisCallback onResult) { services.smartVocal.startSmartVocalSongAnalysis (item, seedAnalysis, std::move (onResult)); }
juce::Result MainComponent::commitSongStateForRow (const SmartVocalHost::SongRef& song, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const DazodExternalMixerGlobalSettings& settingsWhenOpened, bool sendToMixer) { return services.smartVocal.commitSongStateForRow (song, state, settings, settingsWhenOpened, sendToMixer); }
void MainComponent::saveSmartVocalDesignForRow (const SmartVocalHost::SongRef& song, const juce::Result& result, const DazodExternalMixerSongState& state, const DazodExternalMixerGlobalSettings& settings, const DazodExternalMixerGlobalSettings& settingsWhenStarted, const std::function<void (const juce::Result&)>& completion) { services.smartVocal.saveSmartVocalDesignForRow (song, result, state, settings, settingsWhenStarted, completion); }
void MainComponent::testPlaySongForRow (const SmartVocalHost::SongRef& song, bool start) { services.smartVocal.testPlaySongForRow (song, start); }
bool MainComponent::playlistRowHasSmartFxDesign (int row) const { return services.smartVocal.playlistRowHasSmartFxDesign (row); }
void MainComponent::optimisePlaylistPerformanceEq (const DazodPerformanceEqState& eqTemplate, bool onlyNewOrUnoptimised, PerformanceEqHost::Completion completion) { services.performanceEq.optimisePlaylistPerformanceEq (eqTemplate, onlyNewOrUnoptimised, std::move (completion)); }
void MainComponent::applyPlaylistEqResults (PerformanceEqHost::RunResult result) { services.performanceEq.applyPlaylistEqResults (std::move (result)); }

//==================================================================================
// Settings (SettingsStore)
void MainComponent::loadApplicationSettings() { services.settingsStore.load(); }
// The MIDI wiring and the legacy MIDI page call this whenever they report changed settings.
void MainComponent::saveApplicationSettings() { services.settingsStore.save(); }

//==================================================================================
// Song library (SongLibrary) and the Smart Mixer menu (WindowManager)
void MainComponent::showSmartMixerMenu() { windows.showSmartMixerMenu (&bottomPanel.track.smartMixerButton); }
// The summary is given a callback that opens the external mixer window, so it can lead on to that
// window.
void MainComponent::openSmartVocalFxSummary() { windows.openFxSummary (mixerWindowHost.makeFxSummaryForSetlist ([this] { openExternalMixerWindow(); })); }
// The window manager gets a factory that builds the mixer window for the selected song.
void MainComponent::openExternalMixerWindow() { windows.openMixerWindow ([this] { return mixerWindowHost.makeWindowForSelectedSong(); }); }
void MainComponent::openMixerWindowForVenue() { mixerWindowHost.openWindowForVenue ([this] { openExternalMixerWindow(); }); }
