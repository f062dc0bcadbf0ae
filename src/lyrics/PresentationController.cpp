#include "lyrics/PresentationController.h"

#include "app/AppSettings.h"

PresentationController::PresentationController() = default;

PresentationController::~PresentationController() = default;

void PresentationController::createVideoAndTransport()
{
    videoComponent = std::make_unique<FFmpegVideoComponent>();
    transportComponent = std::make_unique<TransportComponent>();
}

void PresentationController::updateLyricsPresentation() {}

void PresentationController::closeVideoAndLyricsPresentation()
{
    if (floatingLyricsWindow != nullptr)
        floatingLyricsWindow->setVisible (false);
    if (floatingVideoWindow != nullptr)
        floatingVideoWindow->setVisible (false);
}

void PresentationController::destroyFloatingWindows()
{
    floatingLyricsWindow.reset();
    floatingVideoWindow.reset();
}

void PresentationController::toggleVideoDocking() {}

void PresentationController::updateLyricsAutoScroll() {}

void PresentationController::setLyricsScrollDelay (int, bool) {}

void PresentationController::setLyricsScrollSpeed (int, bool) {}

void PresentationController::setLyricsTextSize (int, bool) {}

void PresentationController::setVideoPresentationMode (int mode) noexcept
{
    videoPresentationMode = juce::jlimit (0, 2, mode);
    autoFullscreenVideoOutput = videoPresentationMode != 0;
}

void PresentationController::setLyricsPresentationMode (int mode) noexcept
{
    lyricsPresentationMode = juce::jlimit (0, 2, mode);
    autoFullscreenLyricsOutput = lyricsPresentationMode != 0;
}

void PresentationController::applySettings (const AppSettings& s)
{
    videoOutputDisplayIndex = s.videoOutputDisplayIndex;
    lyricsOutputDisplayIndex = s.lyricsOutputDisplayIndex;
    videoPresentationMode = s.videoPresentationMode;
    lyricsPresentationMode = s.lyricsPresentationMode;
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
