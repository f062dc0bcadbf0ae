/*
 * Keeps the main screen's key, tempo, Start / End and reset buttons in step with the selected row
 * and the Start / End editor, and connects the editor's and the position strip's callbacks to
 * main-screen actions. updateStartEndEditButtons reads the selection and the editor state, asks
 * MarkerRules for every button's text and enabled state, and applies them. wireTimeline installs
 * the callbacks that later drive that refresh, header and time updates, and seeking.
 */
#include "app/MainComponent.h"
#include "timeline/MarkerRules.h"
#include "app/ControlSetup.h"

// Start / End editing and the position strip on the main screen: the per-song adjustment
// buttons, and what the screen does when the editor or the strip reports something.

void MainComponent::updateStartEndEditButtons()
{
    const int row = getSelectedRow();
    const bool valid = row >= 0;
    // item is null when no row is selected, so every read below is guarded by valid.
    const auto* item = valid ? &getPlaylist().getReference (row) : nullptr;
    const bool editing = services.startEndEditor.isEditing() && valid;

    // With no selection, key 0 and tempo 100 are passed as neutral values.
    const auto s = MarkerRules::adjustmentButtonStates (valid, valid ? item->keyShift : 0,
                                                        valid ? item->tempoPercent : 100, editing);

    auto apply = [] (IconTextButton& button, const juce::String& text, bool enabled)
    {
        // The text is set only when it differs, so repeated refreshes with the same state leave
        // the text alone.
        if (button.getButtonText() != text)
            button.setText (text);
        button.setEnabled (enabled);
    };

    apply (bottomPanel.track.keyResetButton, s.keyText, s.keyResetEnabled);
    apply (bottomPanel.track.tempoResetButton, s.tempoText, s.tempoResetEnabled);
    bottomPanel.track.keyDownButton.setEnabled (s.keyDownEnabled);
    bottomPanel.track.keyUpButton.setEnabled (s.keyUpEnabled);
    bottomPanel.track.tempoDownButton.setEnabled (s.tempoDownEnabled);
    bottomPanel.track.tempoUpButton.setEnabled (s.tempoUpEnabled);

    // Both texts open the song timeline window, which is not built yet: the button stays off.
    apply (bottomPanel.track.startEndButton, s.startEndText, false);
    ControlSetup::setNotAvailableYet (bottomPanel.track.startEndButton);
    apply (bottomPanel.track.resetKeyTempoButton, s.resetText, s.resetEnabled);
    bottomPanel.track.resetKeyTempoButton.setTooltip (s.resetTooltip);

    // While editing, the editor is moved to the newly selected row.
    if (editing)
        services.startEndEditor.followSelection (row);
}

void MainComponent::wireTimeline()
{
    services.startEndEditor.onSelectSongFirst = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Start / End Points",
                                                "Select a song first.");
    };
    // The editor asks for durations it lacks, and the playlist scan supplies them.
    services.startEndEditor.onDurationNeeded = [this] { scanMissingDurations(); };
    services.startEndEditor.onSongEdited = [this] (int row) { commitPlaylistItemEdit (row); };
    services.startEndEditor.onTimesChanged = [this] (bool setTimeChanged)
    {
        // The header is refreshed only when the set's total time changed; the time display is
        // updated every time.
        if (setTimeChanged)
            refreshHeaderBar();
        updateTimeDisplay();
    };
    services.startEndEditor.onEditingChanged = [this]
    {
        // A change of editing mode changes the button states, so they are recomputed and the
        // adjustments redrawn.
        updateStartEndEditButtons();
        bottomPanel.track.repaintPerformanceAdjustments();
    };
    services.startEndEditor.onSectionMoved = [this] (int row)
    {
        // Live extend is reset only when it is armed and the moved section belongs to the song
        // that is playing.
        if (services.show.isLiveExtendArmed() && row == services.show.getPlayingIndex())
            resetLiveExtend();
    };
    // Only the position bar area is repainted when markers change.
    services.startEndEditor.onMarkersChanged = [this] { repaint (getPositionBarArea()); };

    positionStrip.isShowMode = [this] { return isShowMode(); };
    // A fresh playhead snapshot is assembled from the player and the playback bounds on each call.
    positionStrip.getPlayhead = [this]
    {
        PositionStrip::Playhead playhead;
        playhead.positionSeconds = services.showPlayer.getPlayedSeconds();
        playhead.lengthSeconds = services.showPlayer.getSongLengthSeconds();
        playhead.tempoRatio = services.showPlayer.getSongTempoRatio();
        playhead.playStartSeconds = getPlaybackStartSeconds();
        playhead.playEndSeconds = getPlaybackEndSeconds();
        playhead.playingRow = services.show.getPlayingIndex();
        return playhead;
    };
    positionStrip.onSeek = [this] (int x, bool chase) { seekToPositionBarX (x, chase); };
    positionStrip.onOpenStartEnd = [this] { openStartEndPoints(); };
}
