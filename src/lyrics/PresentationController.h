#pragma once

#include "platform/DisplayList.h"
#include "settings/PresentationMode.h"
#include "common/JuceHeaders.h"
#include "lyrics/FloatingLyricsWindow.h"
#include "lyrics/FloatingVideoWindow.h"
#include "lyrics/LyricsFinderContent.h"
#include "lyrics/SongNotesPanel.h"
#include "media/FFmpegVideoComponent.h"
#include "media/TransportComponent.h"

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
        bool paused = false;
        int playingRow = -1, selectedRow = -1;
        // The playhead as the main timer last read it, in played seconds, and the song's span.
        double positionSeconds = 0.0, lengthSeconds = 0.0, startSeconds = 0.0, endSeconds = 0.0;
        double tempoRatio = 1.0;
        juce::String liveExtendText { "Live Extend" };
        int mainScreenHeight = 0;           // the font's fallback when no display is known
    };
    std::function<ShowState()> readShowState;

    // The song at a row of the set, null when there is none.
    std::function<const PlaylistItem* (int row)> songAt;
    // Edits a song's notes or lyrics settings through the setlist, which saves the set and the
    // library entry; save is false while a gesture goes on (stored in memory only until it
    // ends). False when there is no song at the row.
    std::function<bool (int row, bool save, const std::function<void (PlaylistItem&)>& change)> editSongAt;
    // The main screen's transport, pressed from a performer's drawer.
    std::function<void()> pressPlay, pressPause, pressStop, pressLiveExtend;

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

    // The performer's settings of the playing song (else the selected one); save stores the
    // song (false while a slider moves, true once the gesture ends). The main panel's control
    // follows without reporting a change.
    void setLyricsScrollDelay (int seconds, bool save);
    void setLyricsScrollSpeed (int percent, bool save);
    void setLyricsTextSize (int percent, bool save);
    void setLyricsAutoScroll (bool on);
    // The drawer's Top: both the main notes and the lyrics window back at the top.
    void resetLyricsToTop();

    //==================================================================================
    // The main screen's notes panel; the root hands it over once built.
    void attachSongNotesPanel (SongNotesPanel* panel) noexcept { notesPanel = panel; }
    bool isSongNotesShown() const noexcept { return songNotesShown; }
    void setSongNotesShown (bool shown) noexcept { songNotesShown = shown; }

    // The panel follows the selected song.
    void loadSongNotesEditor();
    void updateSongNotesPanel();
    void resetSongNotesScroll();
    // The main timer's step while a song plays: the notes scroll when the selected song is
    // the one playing in Show Mode with its Auto Scroll on.
    void updateLyricsAutoScroll();
    // The Find Lyrics dialog for the selected song; Use Lyrics writes into that song wherever
    // its row is by then.
    void openLyricsSearch();
    void applyFoundLyrics (juce::uint64 songIdentity, const juce::String& text);
    LyricsFinderContent* getLyricsFinder() const;
    void closeLyricsSearch();
    // The row that holds the song with this identity, -1 when it is gone.
    std::function<int (juce::uint64 identity)> rowOfSong;
    // The lyrics service's address (a setting) and how requests reach it.
    std::function<juce::String()> lyricsServiceAddress = [] { return juce::String (LyricsSearch::defaultAddress); };
    std::function<std::unique_ptr<HttpFetcher>()> makeLyricsFetcher = [] { return std::make_unique<UrlHttpFetcher>(); };

    // The panel's own controls change the selected song.
    void songNotesEdited (const juce::String& text);
    void panelAutoScrollToggled (bool on);
    void panelScrollSpeedChanged (int percent);
    void panelScrollDelayChanged (int seconds);
    void panelTextSizeChanged (int percent);

    //==================================================================================
    // The performer's lyrics window.
    FloatingLyricsWindow* getFloatingLyricsWindow() const noexcept { return floatingLyricsWindow.get(); }
    // On a single display the playing song's notes can be shown over the main window.
    bool shouldPresentLyricsOverMainWindow() const;
    // A drawer's state and actions, of either kind.
    void wireDrawer (PerformanceControlDrawer& drawer);

    // Display choices: the display index per output and the mode (0 Disabled, 1 Half, 2 Full).
    int getVideoOutputDisplayIndex() const noexcept { return videoOutputDisplayIndex; }
    int getLyricsOutputDisplayIndex() const noexcept { return lyricsOutputDisplayIndex; }
    PresentationMode getVideoPresentationMode() const noexcept { return videoPresentationMode; }
    PresentationMode getLyricsPresentationMode() const noexcept { return lyricsPresentationMode; }
    bool isVideoOutputFullscreenAutomatically() const noexcept { return autoFullscreenVideoOutput; }
    bool isLyricsOutputFullscreenAutomatically() const noexcept { return autoFullscreenLyricsOutput; }

    // The Displays page's choices; a mode is clamped to 0..2, an index kept as chosen (the
    // placement clamps it to the displays present).
    void setVideoOutputDisplayIndex (int index) noexcept { videoOutputDisplayIndex = index; }
    void setLyricsOutputDisplayIndex (int index) noexcept { lyricsOutputDisplayIndex = index; }
    void setVideoPresentationMode (PresentationMode mode) noexcept;
    void setLyricsPresentationMode (PresentationMode mode) noexcept;

    // Where the floating windows go on their displays, by mode (Disabled hides the window).
    void placeFloatingVideoWindow();
    void placeFloatingLyricsWindow();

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
    const PlaylistItem* song (int row) const { return songAt != nullptr ? songAt (row) : nullptr; }
    bool editSong (int row, bool save, const std::function<void (PlaylistItem&)>& change);
    // The playing song when there is one, else the selected one; -1 when neither.
    int targetRow (const ShowState&) const;
    void presentVideoPart (const ShowState&, bool videoActive, bool lyricsHere);
    float lyricsFontHeight (const ShowState&, const PlaylistItem&) const;
    PerformanceControlDrawer::State drawerState (PerformanceControlDrawer::Kind) const;
    void swapFromDrawer (PerformanceControlDrawer::Kind);

    std::unique_ptr<DisplayList> displayList = std::make_unique<DesktopDisplayList>();
    bool presentationHidden = false, presentationHiddenIsVideo = false;
    bool songNotesShown = false;
    bool videoUndocked = false;
    bool singleDisplayPrefersVideo = false;

    std::unique_ptr<FFmpegVideoComponent> videoComponent;
    std::unique_ptr<FloatingVideoWindow> floatingVideoWindow;
    std::unique_ptr<FloatingLyricsWindow> floatingLyricsWindow;
    juce::Component::SafePointer<juce::DialogWindow> lyricsSearchDialog;   // deletes itself when dismissed
    SongNotesPanel* notesPanel = nullptr;
    int lastPresentedRow = -1;
    int videoOutputDisplayIndex = 1;
    int lyricsOutputDisplayIndex = 2;
    PresentationMode videoPresentationMode = PresentationMode::full;
    PresentationMode lyricsPresentationMode = PresentationMode::full;
    bool autoFullscreenVideoOutput = true;
    bool autoFullscreenLyricsOutput = true;
    std::unique_ptr<TransportComponent> transportComponent;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresentationController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresentationController)
};
