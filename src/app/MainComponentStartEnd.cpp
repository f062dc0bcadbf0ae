/*
 * Connects the Start/End editor and the position strip to the main screen by filling their
 * callbacks with lambdas that read the show, the show player and the setlist model.
 * updateStartEndEditButtons turns the selected row into adjustment-button states, and the editor's
 * onEditingChanged calls it again when editing starts or stops. Each time a song timeline window
 * opens, wireTimeline builds a new host for it. Through that host the window plays, seeks and
 * refreshes the screen by way of this component.
 */
#include "app/MainComponent.h"
#include "song/MarkerRules.h"
#include "ui/ControlSetup.h"
#include "timeline/SongTimelineWindow.h"

// Start / End editing and the position strip on the main screen: the per-song adjustment
// buttons, and what the screen does when the editor or the strip reports something.

void MainComponent::updateStartEndEditButtons()
{
    const int row = services.setlistModel.getSelectedRow();
    const bool valid = row >= 0;
    // With no selection (row -1), item stays null and the rules get neutral values: key shift 0
    // and tempo 100 percent.
    const auto* item = valid ? &getPlaylist().getReference (row) : nullptr;
    // Editing counts only when a song is selected, so the editor is never asked to follow row -1.
    const bool editing = services.startEndEditor.isEditing() && valid;

    const auto s = MarkerRules::adjustmentButtonStates (valid, valid ? item->keyShift : 0,
                                                        valid ? item->tempoPercent : 100, editing);

    bottomPanel.track.showAdjustmentStates (s);

    // While editing, the editor is moved to the newly selected row.
    if (editing)
        services.startEndEditor.followSelection (row);
}

void MainComponent::wireTimeline()
{
    // Used when Start/End is asked for with no song selected. The asynchronous message box lets
    // the editor's call return at once.
    services.startEndEditor.onSelectSongFirst = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Start / End Points",
                                                "Select a song first.");
    };
    // The editor asks for song lengths; this scans for the lengths still missing.
    services.startEndEditor.onDurationNeeded = [this] { services.songAnalysis.scanMissingDurations(); };
    services.startEndEditor.onTimesChanged = [this] (bool setTimeChanged)
    {
        // Only a change to the set's total time needs the header redrawn; the time display updates
        // on every change.
        if (setTimeChanged)
            refreshHeaderBar();
        updateTimeDisplay();
    };
    services.startEndEditor.onEditingChanged = [this]
    {
        updateStartEndEditButtons();
        bottomPanel.track.repaintPerformanceAdjustments();
    };
    services.startEndEditor.onSectionMoved = [this] (int row)
    {
        // Live Extend is reset only when the moved section belongs to the song now playing and
        // Live Extend is armed.
        if (services.show.isLiveExtendArmed() && row == services.show.getPlayingIndex())
            services.show.resetLiveExtend();
    };
    // Only the position strip's bar area is repainted.
    services.startEndEditor.onMarkersChanged = [this] { repaint (positionStrip.getBarArea()); };
    services.startEndEditor.getLiveExtendArm = [this]
    {
        // The arm stays default-constructed unless Live Extend is armed. Then it holds the playing
        // row and the armed section.
        StartEndEditor::LiveExtendArm arm;
        if (services.show.isLiveExtendArmed())
            arm = { services.show.getPlayingIndex(), services.show.getLiveExtendSectionIndex() };
        return arm;
    };
    services.startEndEditor.onDisarmLiveExtend = [this] { services.show.resetLiveExtend(); };
    services.startEndEditor.getPlayPosition = [this]
    {
        StartEndEditor::PlayPosition position;
        // A song length of zero means nothing is loaded, so the default PlayPosition is returned.
        if (services.showPlayer.getSongLengthSeconds() > 0.0)
            position = { services.show.getPlayingIndex(), services.showPlayer.getPlayedSeconds(),
                         services.showPlayer.getSongTempoRatio() };
        return position;
    };
    services.startEndEditor.onSelectTimelineSongFirst = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Song Timeline", "Select a song first.");
    };
    services.startEndEditor.onOpenTimeline = [this] (int row, bool sectionsMode)
    {
        // The host holds pointers to the setlist, editor and timeline services, plus lambdas that
        // read and drive playback through this screen.
        SongTimelineHost host;
        host.setlist = &services.setlistModel;
        host.editor = &services.startEndEditor;
        host.timeline = &services.timeline;
        host.isPlaying = [this] { return services.showPlayer.isPlaying(); };
        host.isPaused = [this] { return services.showPlayer.isPaused(); };
        host.getPlayingRow = [this] { return services.show.getPlayingIndex(); };
        host.getLoadedLength = [this] { return services.showPlayer.getSongLengthSeconds(); };
        host.getSongPositionSeconds = [this] { return services.showPlayer.getSongPositionSeconds(); };
        host.play = [this] (int songRow)
        {
            // Selects the row and scrolls it into view. A paused player is then resumed; otherwise
            // the selected item starts.
            getPlaylistBox().selectRow (songRow);
            getPlaylistBox().scrollToEnsureRowIsOnscreen (songRow);
            if (services.showPlayer.isPaused())
                services.show.togglePauseResume();
            else
                startPlaylistItem();
        };
        host.pauseResume = [this] { services.show.togglePauseResume(); };
        host.stop = [this] { stopPlayback(); };
        host.seek = [this] (double seconds, bool chase) { services.show.seekCurrentSong (seconds, chase); };
        host.releaseHeldNotes = [this] { services.midi.setHeldRouteNotes (false); };
        // The selected section's cue, through the song lighting editor's dialog (the window's
        // song is the selected one).
        host.editLightingCue = [this] (int songRow) { editSectionLightingCue (songRow); };
        // The editor has stored the change (onSongEdited); the screen shows it.
        host.markersEdited = [this] (int songRow)
        {
            refreshHeaderBar();
            updateTimeDisplay();
            updateStartEndEditButtons();
            getPlaylistBox().repaintRow (songRow);
            bottomPanel.track.repaintPerformanceAdjustments();
            repaint (positionStrip.getBarArea());
        };

        // The title is read from the row before the host is moved into the window.
        const auto title = "Song Timeline - " + getPlaylist().getReference (row).getDisplayName();
        windows.openSongTimeline (std::make_unique<SongTimelineWindow> (std::move (host), row, sectionsMode), title);
    };

    positionStrip.isShowMode = [this] { return services.show.isShowMode(); };
    positionStrip.getPlayhead = [this]
    {
        // A fresh snapshot each time the strip asks: position, length and tempo ratio come from
        // the player, and the play window and playing row come from the show.
        PositionStrip::Playhead playhead;
        playhead.positionSeconds = services.showPlayer.getPlayedSeconds();
        playhead.lengthSeconds = services.showPlayer.getSongLengthSeconds();
        playhead.tempoRatio = services.showPlayer.getSongTempoRatio();
        playhead.playStartSeconds = services.show.getPlaybackStartSeconds();
        playhead.playEndSeconds = services.show.getPlaybackEndSeconds();
        playhead.playingRow = services.show.getPlayingIndex();
        return playhead;
    };
    // The strip reports a pixel x position, passed on together with the chase flag.
    positionStrip.onSeek = [this] (int x, bool chase) { seekToPositionBarX (x, chase); };
    positionStrip.onOpenStartEnd = [this] { services.startEndEditor.open(); };
}
