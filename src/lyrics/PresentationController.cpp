/*
 * Owns the presentation's video and transport and its floating windows, and decides where the
 * video and lyrics show. The video component outlives docking: undocking moves it from its parent
 * into a new FloatingVideoWindow with its own video drawer, and docking takes it back and hands it
 * to the main screen through onVideoDocked. On a single display the lyrics and the video take
 * turns. Either can be hidden for a while, and the video button then restores it. Display indices
 * and modes are copied to and from AppSettings.
 */
#include "lyrics/PresentationController.h"

#include "settings/AppSettings.h"
#include "lyrics/PresentationPlacement.h"

PresentationController::PresentationController() = default;

PresentationController::~PresentationController() = default;

void PresentationController::createVideoAndTransport()
{
    videoComponent = std::make_unique<FFmpegVideoComponent>();
    transportComponent = std::make_unique<TransportComponent>();
}

void PresentationController::closeVideoAndLyricsPresentation()
{
    // The next song starts with its own presentation.
    singleDisplayPrefersVideo = false;
    clearHidden();
    lastPresentedRow = -1;
    if (floatingLyricsWindow != nullptr)
        floatingLyricsWindow->setVisible (false);
    // An undocked video is docked, which also destroys its window and rehosts the video. Otherwise
    // any docked-state window is only hidden.
    if (videoUndocked)
        dockVideo();
    else if (floatingVideoWindow != nullptr)
        floatingVideoWindow->setVisible (false);
}

void PresentationController::destroyFloatingWindows()
{
    closeLyricsSearch();
    floatingLyricsWindow.reset();
    // The video survives its window; the root no longer hosts it at shut-down.
    floatingVideoWindow.reset();
    // The flag is cleared directly, so neither onVideoDocked nor the button update runs here.
    videoUndocked = false;
}

void PresentationController::toggleVideoDocking()
{
    if (videoUndocked)
        dockVideo();
    else
        undockVideo();
}

void PresentationController::undockVideo()
{
    // This does nothing when the video is already undocked or was never created by
    // createVideoAndTransport.
    if (videoUndocked || videoComponent == nullptr)
        return;

    if (auto* parent = videoComponent->getParentComponent())
        parent->removeChildComponent (videoComponent.get());

    // The close button asks from inside the window's own call: dock from the message loop.
    juce::WeakReference<PresentationController> self (this);
    // self is weak, so a close that arrives after the controller is gone docks nothing. The
    // display-count lambda captures this directly.
    auto window = std::make_unique<FloatingVideoWindow> ([this] { return numDisplays(); }, [self]
    {
        juce::MessageManager::callAsync ([self]
        {
            if (auto* p = self.get())
                p->dockVideo();
        });
    });
    floatingVideoWindow = std::move (window);
    floatingVideoWindow->showVideo (*videoComponent);
    auto drawer = std::make_unique<PerformanceControlDrawer> (PerformanceControlDrawer::Kind::video);
    wireDrawer (*drawer);
    // The raw pointer is taken before the unique_ptr moves into the window, and the reveal lambda
    // reads the drawer through it.
    auto* drawerPtr = drawer.get();
    floatingVideoWindow->setDrawer (std::move (drawer), [drawerPtr] { return drawerPtr->getRevealProgress(); });

    const auto displays = displayList->getDisplays();
    const int index = choosePresentationDisplay (displays.size(), videoOutputDisplayIndex);
    // A negative display index leaves the window centred at its default size.
    if (index >= 0)
        floatingVideoWindow->setBounds (displays.getReference (index).userArea);
    else
        floatingVideoWindow->centreWithSize (FloatingVideoWindow::defaultWidth, FloatingVideoWindow::defaultHeight);

    videoUndocked = true;
    videoButtonChanged();
    if (onVideoUndocked != nullptr)
        onVideoUndocked();

    // The lyrics own the only display: the window waits hidden until the video's turn.
    const auto state = showState();
    // The window stays hidden in show mode on one display when lyrics presentation is enabled, the
    // playing song has notes, and the performer has not switched to video. videoUndocked is still
    // true.
    const bool lyricsOwnTheDisplay = state.showMode && displays.size() <= 1 && lyricsPresentationMode != PresentationMode::disabled
                                     && state.playingSongHasNotes && ! singleDisplayPrefersVideo;
    if (lyricsOwnTheDisplay)
        return;

    floatingVideoWindow->setVisible (true);
    placeFloatingVideoWindow();
}

void PresentationController::dockVideo()
{
    if (! videoUndocked || videoComponent == nullptr)
        return;

    if (floatingVideoWindow != nullptr)
    {
        // The window gives the video up before it is destroyed, so the video survives and can be
        // hosted by the main screen in onVideoDocked.
        floatingVideoWindow->setVisible (false);
        floatingVideoWindow->releaseVideo();
        floatingVideoWindow.reset();
    }

    videoUndocked = false;
    videoButtonChanged();
    if (onVideoDocked != nullptr)
        onVideoDocked();
    videoComponent->repaint();
}

void PresentationController::placeFloatingVideoWindow()
{
    if (floatingVideoWindow == nullptr)
        return;
    placePresentationWindow (*floatingVideoWindow, displayList->getDisplays(), videoOutputDisplayIndex, videoPresentationMode);
}

bool PresentationController::shouldPresentVideoOverMainWindow() const
{
    const auto state = showState();
    // The video covers the main window only on one display, in show mode with a song active, with
    // video presentation enabled, the video undocked into its window, and the song played as
    // video.
    return numDisplays() <= 1 && state.showMode && state.songActive && videoPresentationMode != PresentationMode::disabled && videoUndocked
           && state.songIsVideo && floatingVideoWindow != nullptr;
}

PresentationController::VideoButtonLook PresentationController::getVideoButtonLook() const
{
    // The hidden look applies only in show mode with a song active. Otherwise the docking look
    // shows even though presentationHidden stays set.
    if (presentationHidden)
    {
        const auto state = showState();
        if (state.showMode && state.songActive)
            return { presentationHiddenIsVideo ? "Show Video" : "Show Lyrics",
                     "Restore the temporarily hidden lyrics/video presentation" };
    }
    if (videoUndocked)
        return { "Dock Video", "Return video to the main Dazod window" };
    return { "Undock Video Window", "Open video in its presentation window" };
}

void PresentationController::videoButtonPressed()
{
    if (! presentationHidden)
    {
        toggleVideoDocking();
        return;
    }

    const auto state = showState();
    // When something is hidden but no song is active in show mode, the press does nothing and the
    // presentation stays hidden.
    if (! state.showMode || ! state.songActive)
        return;

    const bool videoWasHidden = presentationHiddenIsVideo;
    // Restoring the video makes the single display prefer video, while restoring the lyrics clears
    // that. The hidden flag is cleared before the lyrics presentation updates.
    singleDisplayPrefersVideo = videoWasHidden;
    presentationHidden = false;
    videoButtonChanged();
    updateLyricsPresentation();

    if (videoWasHidden && floatingVideoWindow != nullptr)
    {
        placeFloatingVideoWindow();
        showWindowAtFront (*floatingVideoWindow);
    }
    if (! videoWasHidden && floatingLyricsWindow != nullptr)
    {
        placeFloatingLyricsWindow();
        showWindowAtFront (*floatingLyricsWindow);
    }
}

bool PresentationController::hidePresentation (bool videoDrawer)
{
    const auto state = showState();
    const auto mode = videoDrawer ? videoPresentationMode : lyricsPresentationMode;
    // A refused hide returns false and changes nothing. An accepted one hides both windows,
    // whichever drawer asked, and brings the main screen forward.
    if (numDisplays() > 1 || ! state.showMode || ! state.songActive || mode == PresentationMode::disabled)
        return false;

    presentationHidden = true;
    presentationHiddenIsVideo = videoDrawer;
    if (floatingLyricsWindow != nullptr)
        floatingLyricsWindow->setVisible (false);
    if (floatingVideoWindow != nullptr)
        floatingVideoWindow->setVisible (false);

    videoButtonChanged();
    if (onMainScreenForward != nullptr)
        onMainScreenForward();
    return true;
}

void PresentationController::videoButtonChanged()
{
    if (onVideoButtonChanged != nullptr)
        onVideoButtonChanged();
}

void PresentationController::showWindowAtFront (juce::Component& window)
{
    window.setVisible (true);
    // toFront (false) raises the window without taking keyboard focus.
    window.toFront (false);
}

void PresentationController::setVideoPresentationMode (PresentationMode mode) noexcept
{
    videoPresentationMode = mode;
    // Setting a mode also turns automatic fullscreen output on for every mode except disabled.
    autoFullscreenVideoOutput = videoPresentationMode != PresentationMode::disabled;
}

void PresentationController::setLyricsPresentationMode (PresentationMode mode) noexcept
{
    lyricsPresentationMode = mode;
    autoFullscreenLyricsOutput = lyricsPresentationMode != PresentationMode::disabled;
}

void PresentationController::applySettings (const AppSettings& s)
{
    videoOutputDisplayIndex = s.videoOutputDisplayIndex;
    lyricsOutputDisplayIndex = s.lyricsOutputDisplayIndex;
    videoPresentationMode = s.videoPresentationMode;
    lyricsPresentationMode = s.lyricsPresentationMode;
    // Here the fullscreen flags come from the settings' output switches rather than from the
    // modes, and storeSettings writes back only the indices and the modes.
    autoFullscreenVideoOutput = s.videoOutputOn();
    autoFullscreenLyricsOutput = s.lyricsOutputOn();
}

void PresentationController::storeSettings (AppSettings& s) const
{
    s.videoOutputDisplayIndex = videoOutputDisplayIndex;
    s.lyricsOutputDisplayIndex = lyricsOutputDisplayIndex;
    s.videoPresentationMode = videoPresentationMode;
    s.lyricsPresentationMode = lyricsPresentationMode;
}
