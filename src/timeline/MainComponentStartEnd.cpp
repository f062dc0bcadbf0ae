#include "app/MainComponent.h"
#include "timeline/MarkerRules.h"

// Start / End editing on the main screen: the per-song adjustment buttons, switching the
// editing on and off, and moving the START, END and section markers on the position bar.

void MainComponent::updateStartEndEditButtons()
{
    const int row = getSelectedRow();
    const bool valid = row >= 0;
    const auto* item = valid ? &playlist.getReference (row) : nullptr;
    const bool editing = startEndEditing && valid;

    const auto s = MarkerRules::adjustmentButtonStates (valid, valid ? item->keyShift : 0,
                                                        valid ? item->tempoPercent : 100, editing);

    auto apply = [] (IconTextButton& button, const juce::String& text, bool enabled)
    {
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

    apply (bottomPanel.track.startEndButton, s.startEndText, s.startEndEnabled);
    bottomPanel.track.startEndButton.setTooltip (s.startEndTooltip);
    apply (bottomPanel.track.resetKeyTempoButton, s.resetText, s.resetEnabled);
    bottomPanel.track.resetKeyTempoButton.setTooltip (s.resetTooltip);

    if (editing)
    {
        // The edited song follows the selection.
        startEndEditingRow = row;
        if (! (item->durationSeconds > 0.0))
            scanMissingDurations();
    }
}

void MainComponent::openStartEndPoints()
{
    if (showMode)
        return;

    const int row = getSelectedRow();
    if (row < 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Start / End Points",
                                                "Select a song first.");
        return;
    }

    if (startEndEditing && startEndEditingRow == row)
    {
        startEndEditing = false;
        startEndEditingRow = -1;
        draggedTrimMarker = 0;
        draggedSectionMarker = -1;
        if (selectedSectionMarkerRow == row)
        {
            selectedSectionMarkerRow = -1;
            selectedSectionMarker = -1;
        }
    }
    else
    {
        startEndEditing = true;
        startEndEditingRow = row;
        draggedTrimMarker = 0;
        if (! (playlist.getReference (row).durationSeconds > 0.0))
            scanMissingDurations();
    }

    updateStartEndEditButtons();
    bottomPanel.track.repaintPerformanceAdjustments();
    repaint (positionBarArea);
}

void MainComponent::clearSelectedSongStartEnd()
{
    const int row = getSelectedRow();
    if (row >= 0)
    {
        auto& item = playlist.getReference (row);
        item.trimStart = 0.0;
        item.trimEnd = 0.0;
        commitPlaylistItemEdit (row);
        repaint (0, 0, getWidth(), 64);
        updateTimeDisplay();
        repaint (positionBarArea);
    }
    updateStartEndEditButtons();
}

void MainComponent::dragStartEndMarker (int x, bool commit)
{
    const int row = getSelectedRow();
    if (showMode || positionBarArea.getWidth() <= 0 || row < 0 || draggedTrimMarker == 0)
        return;

    auto& item = playlist.getReference (row);
    const double length = std::max (item.durationSeconds, 0.0);
    if (length <= 0.0)
        return;

    const double t = MarkerRules::timeAtX (x, positionBarArea.getX(), positionBarArea.getWidth(), length);
    if (draggedTrimMarker == 1)
        item.trimStart = MarkerRules::barStartValue (item, t, length);
    else
        item.trimEnd = MarkerRules::barEndValue (item, t, length);

    if (commit)
    {
        commitPlaylistItemEdit (row);
        repaint (0, 0, getWidth(), 64);
        updateTimeDisplay();
    }
    if (startEndEditing)
        updateStartEndEditButtons();
    repaint (positionBarArea);
}

void MainComponent::dragSectionMarker (int x, bool commit)
{
    const int row = getSelectedRow();
    if (showMode || positionBarArea.getWidth() <= 0 || row < 0 || selectedSectionMarkerRow != row)
        return;

    auto& item = playlist.getReference (row);
    const double length = std::max (item.durationSeconds, 0.0);
    const int index = draggedSectionMarker;
    if (length <= 0.0 || ! juce::isPositiveAndBelow (index, item.sections.size()))
        return;

    double lower = 0.0, upper = 0.0;
    if (! MarkerRules::sectionMoveRange (item, index, length, lower, upper))
        return;

    const double t = MarkerRules::timeAtX (x, positionBarArea.getX(), positionBarArea.getWidth(), length);
    item.sections.getReference (index).timeSeconds = juce::jlimit (lower, upper, t);
    selectedSectionMarker = index;

    // A moved section may no longer be where the armed repeat was planned.
    if (liveExtendArmed && row == playingIndex)
        resetLiveExtend();

    if (commit)
    {
        commitPlaylistItemEdit (row);
        updateTimeDisplay();
    }
    repaint (positionBarArea);
}
