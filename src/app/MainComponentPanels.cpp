/*
 * Connects the header bar, middle panel, setlist panel, transport bar and bottom panel to the main
 * component. Each wire method fills a panel's action callbacks with lambdas that call the show,
 * setlist model, presentation, lighting, MIDI and other services. Nothing happens until a control
 * is pressed, so the wiring must be done before then. refreshHeaderBar and
 * updateLightingControlStates push the services' current state back into the panels.
 * updateLightingControlStates builds a SongLightingEditor on the stack on every call, so no editor
 * is kept between calls.
 */
#include "app/MainComponent.h"
#include "lighting/SongLightingEditor.h"
#include "ui/ControlSetup.h"
#include "app/SetTime.h"

// The panels' controls call the main component's operations; these are the wires.

void MainComponent::wireHeaderBar()
{
    auto& header = headerBar.actions;
    header.settings = [this] { windows.openSettingsWindow(); };
    header.help = [this] { windows.openHelpWindow(); };
    // Show mode and the pre-show check are toggles: each press reads the current flag and asks for
    // its opposite, so two presses return to the starting state.
    header.showMode = [this] { setShowMode (! services.show.isShowMode()); };
    header.preShowCheck = [this] { services.show.setPreShowCheck (! services.show.isPreShowCheckActive()); };
    header.intermission = [this] { openIntermissionWindow(); };
}

void MainComponent::refreshHeaderBar()
{
    // This is the one place that rewrites the caption and audio status. headerChanged and the
    // set-file callbacks all come back here. describeSetTime is told whether a duration scan is
    // still running.
    headerBar.setCaption (services.setlistFiles.getCurrentSetCaption(),
                          describeSetTime (services.setlistModel, services.songAnalysis.isDurationScanRunning()));
    headerBar.setAudioStatus (services.audioDevices.getAudioStatus());
}

void MainComponent::wireMiddlePanel()
{
    // The notes view is bound to the presentation controller here. wirePresentation also attaches
    // this same middlePanel.songNotes to it.
    middlePanel.songNotes.bindTo (services.presentation);
}

SetlistPanel::ShowState MainComponent::setlistShowState()
{
    // These are getters rather than values. The setlist panel calls them when it needs to, so it
    // reads the current playing row, played-song behaviour, show mode and expansion instead of a
    // copy taken at wiring time.
    return { [this] { return services.show.getPlayingIndex(); },
             [this] { return services.show.getPlayedSongBehaviour(); },
             [this] { return services.show.isShowMode(); },
             [this] { return windows.isSetlistExpanded(); } };
}

void MainComponent::wireSetlistPanel()
{
    auto& a = setlistPanel.actions;
    a.save = [this] { showSaveMenu(); };
    a.songsSetlists = [this] { showSetlistsMenu(); };
    a.clear = [this] { confirmClearPlaylist(); };
    a.removeTrack = [this] { removeSelectedPlaylistItem(); };
    a.expand = [this] { windows.setSetlistExpanded (! windows.isSetlistExpanded()); };
    // Drag reordering goes through the same movePlaylistItem as the transport bar's up and down
    // buttons. Both paths update the list and reselect the moved row in the same way.
    a.moveRow = [this] (int fromRow, int toRow) { movePlaylistItem (fromRow, toRow); };

    // The setlist window lends the list and presses these buttons.
    SetlistEditorHost host;
    // The host holds raw pointers into this component's own panels and buttons, so they stay valid
    // only while this component exists.
    host.panel = &setlistPanel;
    host.mainScreen = this;
    host.isShowMode = [this] { return services.show.isShowMode(); };
    // Runs when the setlist window takes or returns the list, so the main screen lays itself out
    // again around the change.
    host.layoutChanged = [this]
    {
        resized();
        repaint();
    };
    // The transport bar's move, play, pause and stop buttons are lent along with the setlist
    // panel's own buttons.
    host.buttons = { &setlistPanel.saveSetlistButton, &setlistPanel.songsSetlistsButton, &setlistPanel.removeTrackButton,
                     &setlistPanel.clearSetlistButton, &transportBar.moveUpButton, &transportBar.moveDownButton,
                     &transportBar.playButton, &transportBar.pauseButton, &transportBar.stopButton };
    // The host is moved into the window manager and is not used here afterwards.
    windows.setSetlistEditorHost (std::move (host));
}

void MainComponent::wireTransportBar()
{
    auto& a = transportBar.actions;
    a.play = [this]
    {
        // A paused song is resumed where it stopped. In every other state, the selected row is
        // started.
        if (services.showPlayer.isPaused())
            services.show.togglePauseResume();
        else
            startPlaylistItem(); // the selected row, also while another song plays
    };
    a.pause = [this]
    {
        // While an intermission runs, Pause pauses the intermission rather than the song.
        if (services.intermission.isActive())
            services.intermission.togglePause();
        else
            services.show.togglePauseResume();
    };
    a.stop = [this]
    {
        // Stop does nothing while an intermission is active.
        if (! services.intermission.isActive())
            stopPlayback();
    };
    a.moveUp = [this]
    {
        // The check row > 0 excludes both the first row and no selection (-1). For example, row 3
        // moves to 2, and row 0 stays where it is.
        if (const int row = services.setlistModel.getSelectedRow(); row > 0)
            movePlaylistItem (row, row - 1);
    };
    a.moveDown = [this]
    {
        // With 5 songs, row 3 moves to 4. Row 4 fails 4 + 1 < 5 and stays put, and -1 fails the
        // first test.
        if (const int row = services.setlistModel.getSelectedRow(); row >= 0 && row + 1 < getPlaylist().size())
            movePlaylistItem (row, row + 1);
    };
    a.undockVideo = [this] { services.presentation.videoButtonPressed(); };
    a.songNotes = [this]
    {
        // The new state is computed once from the presentation's flag. It is then pushed to the
        // presentation, the middle panel and the transport bar, so all three agree.
        const bool shown = ! services.presentation.isSongNotesShown();
        services.presentation.setSongNotesShown (shown);
        middlePanel.setSongNotesShown (shown);
        transportBar.showSongNotesShown (shown);
        services.presentation.updateSongNotesPanel();
        // The flag is read again after the panel update. The scroll resets only when the notes are
        // now shown and no song is playing or paused, so a running song keeps its place in the
        // notes.
        if (services.presentation.isSongNotesShown() && ! services.showPlayer.isPlaying() && ! services.showPlayer.isPaused())
            services.presentation.resetSongNotesScroll();
    };
    a.liveExtend = [this] { services.show.toggleLiveExtend(); };
}

void MainComponent::wireBottomPanel()
{
    bottomPanel.onTabClicked = [this] (BottomPanelTab tab)
    {
        // Opening the MIDI/lighting tab with nothing selected selects row 0, so the tab has a song
        // to show. An empty playlist is left with no selection.
        if (tab == BottomPanelTab::midiLighting && services.setlistModel.getSelectedRow() < 0 && ! getPlaylist().isEmpty())
            getPlaylistBox().selectRow (0);
        bottomPanel.setTab (tab);
        updateLightingControlStates();
        resized();
        repaint();
    };

    bottomPanel.track.listenTo (services.show, services.songAnalysis);
    auto& track = bottomPanel.track.actions;
    auto& show = services.show;
    // The key and tempo lambdas capture the show controller by reference rather than this. A key
    // of 0 and a tempo of 100 are the values the reset buttons set.
    track.keyDown = [&show] { show.stepSelectedSongKey (-1); };
    track.keyReset = [&show] { show.setSelectedSongKey (0); };
    track.keyUp = [&show] { show.stepSelectedSongKey (+1); };
    track.tempoDown = [&show] { show.stepSelectedSongTempo (-1); };
    track.tempoReset = [&show] { show.setSelectedSongTempo (100); };
    track.tempoUp = [&show] { show.stepSelectedSongTempo (+1); };
    track.resetKeyTempo = [this]
    {
        // While the start/end editor is editing, this button clears the selected song's start/end
        // choice and leaves key and tempo untouched.
        if (services.startEndEditor.isEditing())
        {
            services.startEndEditor.clearSelectedSong();
            return;
        }
        services.show.setSelectedSongKey (0);
        services.show.setSelectedSongTempo (100);
    };
    // Start/end and sections open the same timeline. The flag selects the sections view.
    track.startEnd = [this] { services.startEndEditor.openSongTimeline (false); };
    track.sections = [this] { services.startEndEditor.openSongTimeline (true); };
    track.songColour = [this] { showSongColourMenu(); };
    track.afterSong = [this] { flipSelectedSongAutoContinue(); };
    track.multitrackRouting = [this] { showMultitrackRoutingWindow(); };
    track.editMultitrack = [this] { editMultitrack(); };
    track.smartMixer = [this] { showSmartMixerMenu(); };
    // The target comes from the field's text. Text that does not parse as a number gives 0.
    track.analyseTrack = [this] { services.songAnalysis.analyseSelectedTrack (bottomPanel.track.targetLufsField.getText().getFloatValue()); };
    track.analysePlaylist = [this] { services.songAnalysis.analysePlaylist (bottomPanel.track.targetLufsField.getText().getDoubleValue()); };
    track.gainChanged = [this] (double gainDb) { services.show.setSelectedSongGainDb (gainDb); };
    track.targetLufsTyped = [this] (float targetLufs)
    {
        // The typed target is written into the selected song's targetLufs under the gain field.
        services.setlistModel.editSongAt (services.setlistModel.getSelectedRow(), SongField::gain,
                                          [targetLufs] (PlaylistItem& song) { song.targetLufs = targetLufs; });
    };
    track.limiterToggled = [this] (bool on)
    {
        // The limiter flag is set on the engine directly and then saved with the application
        // settings, so the choice persists.
        services.audioEngine.getLimiter().enabled = on;
        saveApplicationSettings();
    };

    auto& panel = bottomPanel.midiLighting.actions;
    panel.recordCc = [this] { recordCcAutomation(); };
    panel.setProgramChange = [this] { setProgramChangeFromField(); };
    panel.setLighting = [this] { setLightingCueFromField(); };
    panel.recordNotes = [this] { showNoteRecordingMenu(); };
    panel.recordLighting = [this] { recordLightingAutomation(); };
    panel.clearLighting = [this] { services.lighting.clearSongAutomation(); };
    // The row argument is ignored. After any clear, the lighting controls are rebuilt from the
    // current selection.
    services.lighting.onSongAutomationCleared = [this] (int)
    {
        updateLightingControlStates();
    };
    panel.maestroShow = [this] { editMaestroShowName(); };
    panel.midiDestinationChanged = [this]
    {
        // Destination changes reported while the device lists are being refreshed do not rebuild
        // the MIDI event hints.
        if (! services.audioDevices.isRefreshingDeviceLists())
            updateMidiEventHints();
    };
    panel.lightingRouteChanged = [this] { lightingRouteChanged(); };
    panel.lightingModeChanged = [this] { lightingModeChanged(); };
    panel.recordFromChosen = [this] (int index)
    {
        const auto& inputs = services.midi.getRoutes().inputs;
        // The index is checked against the current input routes. An out-of-range index, such as
        // -1, changes nothing and saves nothing.
        if (juce::isPositiveAndBelow (index, (int) inputs.size()))
        {
            services.lighting.setRecordingInputRouteId (inputs[(size_t) index].id);
            saveApplicationSettings();
        }
    };
}

void MainComponent::updateLightingControlStates()
{
    bottomPanel.updateControlStates (services.show.isShowMode());
    // The song lighting editor follows the selected song and the routes.
    const bool face = ! services.show.isShowMode() && bottomPanel.getTab() == BottomPanelTab::midiLighting;
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    // The route summary is refreshed only when the editor faces the user. Settings are saved only
    // when that refresh reports a change.
    if (face && editor.refreshRouteSummary())
        saveApplicationSettings();
    // refresh runs on every call, and is passed face = false when the editor is not shown.
    editor.refresh (face);
}
