/*
 * Connects the presentation controller to the main screen by filling in the controller's
 * callbacks. Through them the controller reads the show's state, has the screen lay out again when
 * the video leaves or returns, rehosts the docked video, refreshes the video button's text and
 * tooltip, and brings the main screen forward. wirePresentation must run before the controller
 * calls any of these callbacks. Each lambda captures this, so none may be called once the screen
 * is gone.
 */
#include "app/MainComponent.h"

// The screen's side of the presentation: what it reads of the show, where the video is hosted,
// and the video button's look.

void MainComponent::wirePresentation()
{
    auto& p = services.presentation;
    p.readShowState = [this]
    {
        PresentationController::ShowState state;
        state.showMode = services.show.isShowMode();
        state.songActive = services.showPlayer.isPlaying() || services.showPlayer.isPaused();
        state.songIsVideo = services.showPlayer.isVideoEngineActive() || services.showPlayer.isCdgFollowMode();
        const int row = services.show.getPlayingIndex();
        const auto& items = services.setlistModel.getItems();
        // A playing index of -1, or one past the setlist, fails isPositiveAndBelow before any item
        // is read, so playingSongHasNotes is false. Notes holding only whitespace also count as
        // none.
        state.playingSongHasNotes = juce::isPositiveAndBelow (row, items.size()) && items.getReference (row).notes.trim().isNotEmpty();
        return state;
    };
    p.onVideoButtonChanged = [this] { updateVideoButtons(); };
    p.onVideoUndocked = [this]
    {
        resized();
        repaint();
    };
    p.onVideoDocked = [this]
    {
        if (auto* video = services.presentation.getVideo())
            middlePanel.hostVideo (*video);
        resized();
        updateSongNotesPanel();
        repaint();
    };
    p.onMainScreenForward = [this]
    {
        setVisible (true);
        resized();
        repaint();
        // When the screen sits inside another window, that window is shown and raised too, because
        // showing this component alone would leave its window where it was.
        if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        {
            top->setVisible (true);
            top->toFront (true);
        }
        grabKeyboardFocus();
    };
}

void MainComponent::updateVideoButtons()
{
    const auto look = services.presentation.getVideoButtonLook();
    auto& button = transportBar.undockVideoButton;
    button.setText (look.text);
    button.setTooltip (look.tooltip);
    button.repaint();
}
