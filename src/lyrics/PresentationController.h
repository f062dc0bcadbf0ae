#pragma once

#include "app/DisplayList.h"
#include "common/JuceHeaders.h"
#include "playback/FFmpegVideoComponent.h"
#include "playback/TransportComponent.h"

struct AppSettings;

// Lyrics and video presentation: the video and its transport (the screen hosts them as
// children, this owns them), the floating video and lyrics windows, the display choices,
// whether the presentation was hidden and whether the song notes are shown. Message thread.
class PresentationController
{
public:
    PresentationController();
    ~PresentationController();

    // Made at their place in the screen's construction, never again.
    void createVideoAndTransport();
    FFmpegVideoComponent* getVideo() const noexcept { return videoComponent.get(); }
    TransportComponent* getTransport() const noexcept { return transportComponent.get(); }

    // A start or stop shows a hidden presentation again.
    void clearHidden() noexcept { presentationHidden = false; presentationHiddenIsVideo = false; }
    bool isHidden() const noexcept { return presentationHidden; }
    bool isHiddenVideo() const noexcept { return presentationHiddenIsVideo; }

    // Floating windows
    void updateLyricsPresentation();
    void closeVideoAndLyricsPresentation();   // hides both windows
    void destroyFloatingWindows();            // at shut-down: the lyrics window first
    void toggleVideoDocking();

    // Lyrics scrolling and size; save asks for the settings to be written.
    void updateLyricsAutoScroll();
    void setLyricsScrollDelay (int seconds, bool save);
    void setLyricsScrollSpeed (int percent, bool save);
    void setLyricsTextSize (int percent, bool save);

    bool isSongNotesShown() const noexcept { return songNotesShown; }
    void setSongNotesShown (bool shown) noexcept { songNotesShown = shown; }

    // Song notes, the lyrics search and the video buttons; built with the lyrics features.
    void loadSongNotesEditor() {}
    void resetSongNotesScroll() {}
    void updateSongNotesPanel() {}
    void openLyricsSearch() {}
    void updateVideoButtons() {}

    // Display choices: the display index per output and the mode (0 Disabled, 1 Half, 2 Full).
    int getVideoOutputDisplayIndex() const noexcept { return videoOutputDisplayIndex; }
    int getLyricsOutputDisplayIndex() const noexcept { return lyricsOutputDisplayIndex; }
    int getVideoPresentationMode() const noexcept { return videoPresentationMode; }
    int getLyricsPresentationMode() const noexcept { return lyricsPresentationMode; }
    bool isVideoOutputFullscreenAutomatically() const noexcept { return autoFullscreenVideoOutput; }
    bool isLyricsOutputFullscreenAutomatically() const noexcept { return autoFullscreenLyricsOutput; }

    // The Displays page's choices; a mode is clamped to 0..2, an index kept as chosen (the
    // placement clamps it to the displays present).
    void setVideoOutputDisplayIndex (int index) noexcept { videoOutputDisplayIndex = index; }
    void setLyricsOutputDisplayIndex (int index) noexcept { lyricsOutputDisplayIndex = index; }
    void setVideoPresentationMode (int mode) noexcept;
    void setLyricsPresentationMode (int mode) noexcept;

    // Where the floating windows go on their displays; built with the lyrics presentation.
    void placeFloatingVideoWindow() {}
    void placeFloatingLyricsWindow() {}

    // The desktop's displays (tests give their own).
    const DisplayList& getDisplayList() const noexcept { return *displayList; }
    void setDisplayList (std::unique_ptr<DisplayList> list) { displayList = std::move (list); }

    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

private:
    std::unique_ptr<DisplayList> displayList = std::make_unique<DesktopDisplayList>();
    bool presentationHidden = false, presentationHiddenIsVideo = false;
    bool songNotesShown = false;

    std::unique_ptr<FFmpegVideoComponent> videoComponent;
    std::unique_ptr<juce::DocumentWindow> floatingVideoWindow, floatingLyricsWindow;
    int videoOutputDisplayIndex = 1;
    int lyricsOutputDisplayIndex = 2;
    int videoPresentationMode = 2;
    int lyricsPresentationMode = 2;
    bool autoFullscreenVideoOutput = true;
    bool autoFullscreenLyricsOutput = true;
    std::unique_ptr<TransportComponent> transportComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresentationController)
};
