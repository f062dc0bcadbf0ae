#pragma once

#include "app/DisplayList.h"
#include "common/JuceHeaders.h"
#include "lyrics/FloatingVideoWindow.h"
#include "playback/FFmpegVideoComponent.h"
#include "playback/TransportComponent.h"

#include <functional>

struct AppSettings;

// Lyrics and video presentation: the video and its transport (the screen hosts them as
// children, this owns them), the floating video and lyrics windows, the display choices,
// whether the presentation was hidden and whether the song notes are shown. Message thread.
class PresentationController
{
public:
    PresentationController();
    ~PresentationController();

    // What the presentation decides by; the root reads it from the show's owners.
    struct ShowState
    {
        bool showMode = false;
        bool songActive = false;            // a song plays or is paused
        bool songIsVideo = false;           // it plays through the video component (video or CDG)
        bool playingSongHasNotes = false;   // the playing row's notes are not blank
    };
    std::function<ShowState()> readShowState;

    // Reports to the root, which owns the views.
    std::function<void()> onVideoButtonChanged;    // the video button's look changed
    std::function<void()> onVideoUndocked;         // the video left the main screen: lay it out again
    std::function<void()> onVideoDocked;           // host the video again, lay out, refresh the notes
    std::function<void()> onMainScreenForward;     // a presentation was hidden: bring the main window forward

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
    // At a stop: hides the lyrics window, docks an undocked video, else hides the video window.
    void closeVideoAndLyricsPresentation();
    void destroyFloatingWindows();            // at shut-down: the lyrics window first
    void toggleVideoDocking();                // dock when undocked, else undock

    // The video in its own window and back. Undocking places the window on the video display
    // unless the lyrics own the only display; docking deletes the window, the video survives.
    void undockVideo();
    void dockVideo();
    bool isVideoUndocked() const noexcept { return videoUndocked; }
    FloatingVideoWindow* getFloatingVideoWindow() const noexcept { return floatingVideoWindow.get(); }

    // The main screen's video button: dock / undock, or, while a presentation was hidden during
    // the show, show it again (and let it own a single display).
    struct VideoButtonLook { juce::String text, tooltip; };
    VideoButtonLook getVideoButtonLook() const;
    void videoButtonPressed();

    // A performer drawer's Hide: on a single display during the show the presentation steps
    // aside for the main screen until the video button brings it back. False when not allowed.
    bool hidePresentation (bool videoDrawer);

    // On a single display with video on, the video is shown over the main window.
    bool shouldPresentVideoOverMainWindow() const;
    // Which presentation owns a single display when both are on.
    bool isSingleDisplayPreferringVideo() const noexcept { return singleDisplayPrefersVideo; }
    void setSingleDisplayPrefersVideo (bool video) noexcept { singleDisplayPrefersVideo = video; }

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

    // Where the floating windows go on their displays, by mode (Disabled hides the window).
    void placeFloatingVideoWindow();
    void placeFloatingLyricsWindow() {}   // built with the lyrics presentation

    // The desktop's displays (tests give their own).
    const DisplayList& getDisplayList() const noexcept { return *displayList; }
    void setDisplayList (std::unique_ptr<DisplayList> list) { displayList = std::move (list); }

    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

private:
    ShowState showState() const { return readShowState != nullptr ? readShowState() : ShowState {}; }
    int numDisplays() const { return displayList->getDisplays().size(); }
    void videoButtonChanged();
    void showWindowAtFront (juce::Component& window);

    std::unique_ptr<DisplayList> displayList = std::make_unique<DesktopDisplayList>();
    bool presentationHidden = false, presentationHiddenIsVideo = false;
    bool songNotesShown = false;
    bool videoUndocked = false;
    bool singleDisplayPrefersVideo = false;

    std::unique_ptr<FFmpegVideoComponent> videoComponent;
    std::unique_ptr<FloatingVideoWindow> floatingVideoWindow;
    std::unique_ptr<juce::DocumentWindow> floatingLyricsWindow;
    int videoOutputDisplayIndex = 1;
    int lyricsOutputDisplayIndex = 2;
    int videoPresentationMode = 2;
    int lyricsPresentationMode = 2;
    bool autoFullscreenVideoOutput = true;
    bool autoFullscreenLyricsOutput = true;
    std::unique_ptr<TransportComponent> transportComponent;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresentationController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresentationController)
};
