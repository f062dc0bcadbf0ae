#include "app/MainComponent.h"
#include "lighting/SongLightingEditor.h"
#include "ui/ControlSetup.h"
#include "app/SetTime.h"

// The panels' controls call the main component's operations; these are the wires.

void MainComponent::wireHeaderBar()
{
    auto& header = headerBar.actions;
    header.settings = [this] { openSettingsWindow(); };
    header.help = [this] { openHelpWindow(); };
    header.showMode = [this] { setShowMode (! isShowMode()); };
    header.preShowCheck = [this] { setPreShowCheck (! services.show.isPreShowCheckActive()); };
    header.intermission = [this] { openIntermissionWindow(); };
}

void MainComponent::refreshHeaderBar()
{
    headerBar.setCaption (services.setlistFiles.getCurrentSetCaption(),
                          describeSetTime (services.setlistModel, services.songAnalysis.isDurationScanRunning()));
    headerBar.setAudioStatus (services.audioDevices.getAudioStatus());
}

void MainComponent::wireMiddlePanel()
{
    auto& notes = middlePanel.songNotes.actions;
    auto& p = services.presentation;
    notes.notesEdited = [&p] (const juce::String& text) { p.songNotesEdited (text); };
    notes.autoScrollToggled = [&p] (bool on) { p.panelAutoScrollToggled (on); };
    notes.scrollSpeedChanged = [&p] (int percent) { p.panelScrollSpeedChanged (percent); };
    notes.scrollDelayChanged = [&p] (int seconds) { p.panelScrollDelayChanged (seconds); };
    notes.textSizeChanged = [&p] (int percent) { p.panelTextSizeChanged (percent); };
    notes.backToTop = [this] { resetSongNotesScroll(); };
    notes.findLyrics = [this] { openLyricsSearch(); };
}

SetlistPanel::ShowState MainComponent::setlistShowState()
{
    return { [this] { return services.show.getPlayingIndex(); },
             [this] { return services.show.getPlayedSongBehaviour(); },
             [this] { return isShowMode(); },
             [this] { return windows.isSetlistExpanded(); } };
}

void MainComponent::wireSetlistPanel()
{
    auto& a = setlistPanel.actions;
    a.save = [this] { showSaveMenu(); };
    a.songsSetlists = [this] { showSetlistsMenu(); };
    a.clear = [this] { confirmClearPlaylist(); };
    a.removeTrack = [this] { removeSelectedPlaylistItem(); };
    a.expand = [this] { setSetlistExpanded (! windows.isSetlistExpanded()); };
    a.moveRow = [this] (int fromRow, int toRow) { movePlaylistItem (fromRow, toRow); };

    // The setlist window lends the list and presses these buttons.
    SetlistEditorHost host;
    host.panel = &setlistPanel;
    host.mainScreen = this;
    host.isShowMode = [this] { return isShowMode(); };
    host.layoutChanged = [this]
    {
        resized();
        repaint();
    };
    host.buttons = { &setlistPanel.saveSetlistButton, &setlistPanel.songsSetlistsButton, &setlistPanel.removeTrackButton,
                     &setlistPanel.clearSetlistButton, &transportBar.moveUpButton, &transportBar.moveDownButton,
                     &transportBar.playButton, &transportBar.pauseButton, &transportBar.stopButton };
    windows.setSetlistEditorHost (std::move (host));
}

void MainComponent::wireTransportBar()
{
    auto& a = transportBar.actions;
    a.play = [this]
    {
        if (services.showPlayer.isPaused())
            togglePauseResume();
        else
            startPlaylistItem(); // the selected row, also while another song plays
    };
    a.pause = [this]
    {
        if (services.intermission.isActive())
            toggleIntermissionPause();
        else
            togglePauseResume();
    };
    a.stop = [this]
    {
        if (! services.intermission.isActive())
            stopPlayback();
    };
    a.moveUp = [this]
    {
        if (const int row = getSelectedRow(); row > 0)
            movePlaylistItem (row, row - 1);
    };
    a.moveDown = [this]
    {
        if (const int row = getSelectedRow(); row >= 0 && row + 1 < getPlaylist().size())
            movePlaylistItem (row, row + 1);
    };
    a.undockVideo = [this] { services.presentation.videoButtonPressed(); };
    a.songNotes = [this]
    {
        const bool shown = ! services.presentation.isSongNotesShown();
        services.presentation.setSongNotesShown (shown);
        middlePanel.setSongNotesShown (shown);
        transportBar.songNotesButton.setColours (juce::Colours::white, shown ? juce::Colour (0xff2563eb) : ControlSetup::darkBlueBackground);
        updateSongNotesPanel();
        if (services.presentation.isSongNotesShown() && ! services.showPlayer.isPlaying() && ! services.showPlayer.isPaused())
            resetSongNotesScroll();
    };
    a.liveExtend = [this] { toggleLiveExtend(); };
}

void MainComponent::wireBottomPanel()
{
    bottomPanel.onTabClicked = [this] (int tab)
    {
        if (tab == 1 && getSelectedRow() < 0 && ! getPlaylist().isEmpty())
            getPlaylistBox().selectRow (0);
        bottomPanel.setTab (tab);
        updateLightingControlStates();
        resized();
        repaint();
    };

    auto& track = bottomPanel.track.actions;
    const auto stepSelectedSong = [this] (auto&& step)
    {
        return [this, step]
        {
            if (const int row = getSelectedRow(); row >= 0)
                step (getPlaylist().getReference (row));
        };
    };
    track.keyDown = stepSelectedSong ([this] (const PlaylistItem& item) { setSelectedSongKey (item.keyShift - 1); });
    track.keyReset = [this] { resetSelectedSongKey(); };
    track.keyUp = stepSelectedSong ([this] (const PlaylistItem& item) { setSelectedSongKey (item.keyShift + 1); });
    track.tempoDown = stepSelectedSong ([this] (const PlaylistItem& item) { setSelectedSongTempo (item.tempoPercent - 1); });
    track.tempoReset = [this] { setSelectedSongTempo (100); };
    track.tempoUp = stepSelectedSong ([this] (const PlaylistItem& item) { setSelectedSongTempo (item.tempoPercent + 1); });
    track.resetKeyTempo = [this]
    {
        if (services.startEndEditor.isEditing())
        {
            clearSelectedSongStartEnd();
            return;
        }
        resetSelectedSongKey();
        setSelectedSongTempo (100);
    };
    track.startEnd = [this] { openSongTimeline (false); };
    track.sections = [this] { openSongTimeline (true); };
    track.songColour = [this] { showSongColourMenu(); };
    track.afterSong = [this] { flipSelectedSongAutoContinue(); };
    track.multitrackRouting = [this] { showMultitrackRoutingWindow(); };
    track.editMultitrack = [this] { editMultitrack(); };
    track.smartMixer = [this] { showSmartMixerMenu(); };
    track.analyseTrack = [this] { analyseSelectedTrackLoudness(); };
    track.analysePlaylist = [this] { analysePlaylistLoudness(); };
    track.gainChanged = [this] (double gainDb) { setSelectedSongGainDb (gainDb); };
    track.targetLufsTyped = [this] (float targetLufs)
    {
        services.setlistModel.editSongAt (getSelectedRow(), SongField::gain,
                                          [targetLufs] (PlaylistItem& song) { song.targetLufs = targetLufs; });
    };
    track.limiterToggled = [this] (bool on)
    {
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
    services.lighting.onSongAutomationCleared = [this] (int)
    {
        updateLightingControlStates();
        updateTrackInfoPanel();
    };
    panel.maestroShow = [this] { editMaestroShowName(); };
    panel.midiDestinationChanged = [this]
    {
        if (! services.audioDevices.isRefreshingDeviceLists())
            updateMidiEventHints();
    };
    panel.lightingRouteChanged = [this] { lightingRouteChanged(); };
    panel.lightingModeChanged = [this] { lightingModeChanged(); };
    panel.recordFromChosen = [this] (int index)
    {
        const auto& inputs = services.midi.getRoutes().inputs;
        if (juce::isPositiveAndBelow (index, (int) inputs.size()))
        {
            services.lighting.setRecordingInputRouteId (inputs[(size_t) index].id);
            saveApplicationSettings();
        }
    };
}

void MainComponent::updateLightingControlStates()
{
    bottomPanel.updateControlStates (isShowMode());
    // The song lighting editor follows the selected song and the routes.
    const bool face = ! isShowMode() && bottomPanel.getTab() == 1;
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, bottomPanel.midiLighting };
    if (face && editor.refreshRouteSummary())
        saveApplicationSettings();
    editor.refresh (face);
}
