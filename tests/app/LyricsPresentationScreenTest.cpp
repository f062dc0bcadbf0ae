#include <gtest/gtest.h>
#include "lyrics/LyricsScroll.h"
#include "lyrics/LyricsTextPicture.h"
#include "platform/WindowBlit.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/Screenshots.h"
#include "support/TestJackServer.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"

// The main screen in Show Mode with two displays injected: a generated song with lyrics plays
// on the JACK dummy device; its notes are presented Full and then Half on the second display
// and scroll in time, the main screen's notes panel scrolls with them, and the performer's
// drawer runs the show. Then on a single display the drawer's strip, Hide and the way back.
// With DAZOD_SCREENSHOT_DIR set the pictures are saved there.

namespace
{
juce::String lyrics()
{
    juce::String text;
    const char* lines[] { "Under the lights we start again", "Every chord a road we know", "Hold the note and let it ring",
                          "Sing it louder, sing it slow" };
    for (int verse = 1; verse <= 12; ++verse)
    {
        text << "[Verse " << verse << "]\n";
        for (auto* line : lines)
            text << line << "\n";
        text << "\n";
    }
    return text;
}

juce::Image pictureOfDisplay (const DisplayInfo& d, juce::Component& window)
{
    juce::Image image (juce::Image::RGB, d.totalArea.getWidth(), d.totalArea.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff303030));
    const auto at = window.getScreenBounds().getPosition() - d.totalArea.getPosition();
    g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), at.x, at.y);
    return image;
}

::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ";
    int n = 0;
    juce::String first;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).withAlpha (1.0f) != b.getPixelAt (x, y).withAlpha (1.0f) && n++ == 0)
                first << x << "," << y << ": " << a.getPixelAt (x, y).toString() << " against " << b.getPixelAt (x, y).toString();
    if (n == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << " pixels differ, first at " << first;
}

int viewY (juce::TextEditor& editor)
{
    return findTextViewport (editor) != nullptr ? lyricsViewY (editor) : -1;
}

// Waits until the editor's text has moved on by more than `pixels`.
bool scrollsOn (juce::TextEditor& editor, int pixels)
{
    const int from = viewY (editor);
    return pumpMessagesUntil ([&] { return viewY (editor) > from + pixels; }, 60000);
}

void openDrawer (PerformanceControlDrawer& drawer)
{
    if (! drawer.areControlsShown())
        drawer.controlsButton.onClick();
    pumpMessagesUntil ([&drawer] { return drawer.getRevealProgress() >= 1.0f; }, 10000);
}
} // namespace

TEST (LyricsPresentationScreen, APlayingSongsNotesArePresentedAndScrollAndTheDrawerRunsTheShow)
{
    DAZOD_USE_TEST_JACK_SERVER();
    ScopedTempFolder folder;
    const auto song = folder.getFolder().getChildFile ("Song With Lyrics.wav");
    ASSERT_TRUE (makeSineWav (song, 60.0, 330.0, 44100.0, 2));

    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1920, 1080);
    auto& services = main.getServices();
    auto& presentation = services.presentation;
    const juce::Array<DisplayInfo> displays { testDisplay (0, 0, 1920, 1080, true), testDisplay (1920, 0, 1920, 1080, false) };
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (displays));
    presentation.setLyricsOutputDisplayIndex (1);
    presentation.setLyricsPresentationMode (PresentationMode::full);

    access.loadSetlist ({ song });
    ::giveSong (main.getServices().setlistModel, 0, [] (PlaylistItem& item)
    {
        item.notes = lyrics();
        item.lyricsScrollEnabled = true;
        item.lyricsScrollDelaySeconds = 1;
        item.lyricsScrollSpeedPercent = 300;   // fast enough to see it move in a second or two
        for (auto [name, time, extend] : { std::tuple { "Intro", 0.0, true }, std::tuple { "Verse", 20.0, false },
                                           std::tuple { "Chorus", 40.0, true } })
        {
            PlaylistSection section;
            section.name = name;
            section.timeSeconds = time;
            section.liveExtend = extend;
            item.sections.add (section);
        }
    });
    const auto& item = main.getPlaylist().getReference (0);

    main.setShowMode (true);
    auto& notesButton = main.getTransportBar().songNotesButton;
    ASSERT_TRUE (notesButton.isEnabled());
    notesButton.onClick();
    auto& panel = main.getMiddlePanel().songNotes;
    ASSERT_TRUE (presentation.isSongNotesShown());

    ASSERT_EQ (access.playOnTheDevice (0, 0.5), juce::String());
    ASSERT_TRUE (pumpMessagesUntil ([&] { auto* w = presentation.getFloatingLyricsWindow(); return w != nullptr && w->isVisible(); }));
    auto* window = presentation.getFloatingLyricsWindow();
    EXPECT_TRUE (window->isFullScreen());
    EXPECT_EQ (window->getScreenBounds(), displays[1].totalArea);
    EXPECT_EQ (window->getEditor().getText(), item.notes);
    EXPECT_TRUE (panel.songNotesEditor.isVisible());
    EXPECT_TRUE (panel.songNotesEditor.isReadOnly());

    // Both scroll in time with the song.
    ASSERT_TRUE (scrollsOn (window->getEditor(), 30)) << "the lyrics window scrolls";
    ASSERT_TRUE (scrollsOn (panel.songNotesEditor, 10)) << "the main screen's notes scroll";
    saveScreenshotIfAsked (pictureOfDisplay (displays[1], *window), "lyrics-display2-full");
    saveScreenshotIfAsked (main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f), "lyrics-song-notes-show-mode");

    // The drawer: Size applies at once, Speed and Delay go to the playing song, saved once the gesture ends.
    auto& drawer = window->getDrawer();
    openDrawer (drawer);
    const float before = window->getEditor().getFont().getHeight();
    drawer.sizeSlider.setValue (150.0, juce::sendNotificationSync);
    EXPECT_EQ (item.lyricsTextSizePercent, 150);
    EXPECT_FLOAT_EQ (window->getEditor().getFont().getHeight(), before * 1.5f);
    drawer.delaySlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (item.lyricsScrollDelaySeconds, 3);
    drawer.speedSlider.setValue (200.0, juce::sendNotificationSync);
    EXPECT_EQ (item.lyricsScrollSpeedPercent, 200);
    EXPECT_EQ (panel.scrollSpeedSlider.getValue(), 200.0) << "the main panel shows the selected, playing song";

    // Half: the right half of the second display, still scrolling.
    presentation.setLyricsPresentationMode (PresentationMode::half);
    presentation.placeFloatingLyricsWindow();
    EXPECT_FALSE (window->isFullScreen());
    EXPECT_EQ (window->getScreenBounds(), juce::Rectangle<int> (2880, 0, 960, 1080));
    ASSERT_TRUE (scrollsOn (window->getEditor(), 10));
    saveScreenshotIfAsked (pictureOfDisplay (displays[1], *window), "lyrics-display2-half");

    // The drawer's transport: Live Extend arms the playing section, Pause and Resume.
    drawer.liveExtendButton.onClick();
    EXPECT_TRUE (services.show.isLiveExtendArmed());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return drawer.liveExtendButton.getButtonText() == "Intro +1"; }, 5000));
    drawer.liveExtendButton.onClick();
    EXPECT_FALSE (services.show.isLiveExtendArmed());
    drawer.pauseButton.onClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main.getServices().showPlayer.isPaused(); }, 10000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return drawer.pauseButton.getButtonText() == "Resume"; }, 5000));
    const int pausedAt = viewY (window->getEditor());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (viewY (window->getEditor()), pausedAt) << "paused: the text stands";
    drawer.pauseButton.onClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main.getServices().showPlayer.isPlaying() && ! main.getServices().showPlayer.isPaused(); }, 10000));

    // Top returns both to the top.
    drawer.topButton.onClick();
    EXPECT_EQ (viewY (window->getEditor()), 0);
    EXPECT_EQ (viewY (panel.songNotesEditor), 0);

    // A single display: the lyrics own it, the drawer shows the song's progress and can hide them.
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (juce::Array<DisplayInfo> { displays[0] }));
    presentation.setLyricsOutputDisplayIndex (0);
    presentation.setLyricsPresentationMode (PresentationMode::full);
    presentation.placeFloatingLyricsWindow();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return drawer.hidePresentationButton.isVisible(); }, 10000));
    ASSERT_TRUE (scrollsOn (window->getEditor(), 5));
    saveScreenshotIfAsked (pictureOfDisplay (displays[0], *window), "lyrics-single-display-drawer");

    drawer.hidePresentationButton.onClick();
    EXPECT_TRUE (presentation.isHidden());
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (main.getTransportBar().undockVideoButton.getButtonText(), "Show Lyrics");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (window->isVisible()) << "hidden while the song plays on";
    main.getTransportBar().undockVideoButton.onClick();
    EXPECT_TRUE (window->isVisible());

    // The drawer's Stop stops the show as the main Stop does, and the window goes.
    drawer.stopButton.onClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! main.getServices().showPlayer.isPlaying() && ! main.getServices().showPlayer.isPaused(); }, 10000));
    EXPECT_FALSE (window->isVisible());
}

// The main screen and the lyrics window stepped to one place of a song, as the main timer
// steps them, with the song's position given by the test: the pictures of the scrolled words
// (a place between two whole pixels) for a side-by-side look at how they are drawn.
TEST (LyricsPresentationScreen, TheWordsStandAtTheirPlaceOfTheSong)
{
    MainComponent main;
    main.setSize (1920, 1080);
    auto& presentation = main.getServices().presentation;
    const juce::Array<DisplayInfo> displays { testDisplay (0, 0, 1920, 1080, true), testDisplay (1920, 0, 1920, 1080, false) };
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (displays));
    presentation.setLyricsOutputDisplayIndex (1);
    presentation.setLyricsPresentationMode (PresentationMode::full);

    PlaylistItem item;
    item.displayName = "Song With Lyrics";
    item.notes = lyrics();
    item.lyricsScrollEnabled = true;
    item.lyricsScrollDelaySeconds = 1;
    main.getServices().setlistModel.addSong (item);
    main.getPlaylistBox().updateContent();
    main.getPlaylistBox().selectRow (0);
    main.setShowMode (true);
    main.getTransportBar().songNotesButton.onClick();

    // The song plays at a position the test sets.
    double position = 0.0;
    const auto fromTheShow = presentation.readShowState;
    presentation.readShowState = [fromTheShow, &position]
    {
        auto s = fromTheShow();
        s.songActive = true;
        s.paused = false;
        s.playingRow = 0;
        s.positionSeconds = position;
        s.lengthSeconds = 60.0;
        return s;
    };
    const auto tick = [&presentation]
    {
        presentation.updateLyricsAutoScroll();
        presentation.updateLyricsPresentation();
    };
    main.addToDesktop (0);
    main.setVisible (true);
    presentation.updateSongNotesPanel();
    tick();
    tick();   // the editors lay their text out at the first step
    // Played up to the place a few milliseconds at a time, the screens painting in between,
    // so that the words reach it moved by a pixel or two at a time.
    for (position = 20.0; position < 23.37; position += 0.005)
    {
        tick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    position = 23.37;
    tick();

    auto* window = presentation.getFloatingLyricsWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());
    auto& notes = main.getMiddlePanel().songNotes.songNotesEditor;
    for (auto* editor : { &window->getEditor(), &notes })
    {
        auto* viewport = findTextViewport (*editor);
        ASSERT_NE (viewport, nullptr);
        EXPECT_GT (viewport->getViewPositionY(), 100);
        EXPECT_FALSE (viewport->getViewedComponent()->getTransform().isIdentity()) << "between two whole pixels";
    }
    saveScreenshotIfAsked (pictureOfDisplay (displays[1], *window), "lyrics-scrolled-display2-full");
    saveScreenshotIfAsked (main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f), "lyrics-scrolled-song-notes");

    // What reached the screen, the words moved there by the window system, is what the windows
    // paint: the same words at the same place.
    for (auto* editor : { &window->getEditor(), &notes })
    {
        auto* picture = LyricsTextPicture::findFor (*editor);
        ASSERT_NE (picture, nullptr);
        EXPECT_TRUE (WindowBlit::canDrawInto (*picture));
        EXPECT_FALSE (WindowBlit::uncoveredArea (*picture).isEmpty());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    for (auto* c : { (juce::Component*) window, (juce::Component*) &main })
        if (auto* peer = c->getPeer())
            peer->performAnyPendingRepaintsNow();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    const auto notesArea = main.getLocalArea (&notes, notes.getLocalBounds());
    // The words above the drawer (whose own button the window paints as always).
    const auto wordsArea = window->getLocalBounds().withBottom (window->getDrawer().getY());
    // The tests share one screen: another test's window can lie over these for a moment, so a
    // window is raised and read again before a difference counts.
    const auto readMatching = [] (juce::Component& c, juce::Rectangle<int> area, bool& same)
    {
        const auto painted = c.createComponentSnapshot (area, true, 1.0f);
        juce::Image onScreen;
        same = false;
        for (int attempt = 0; attempt < 3 && ! same; ++attempt)
        {
            if (attempt > 0)
            {
                c.toFront (false);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            }
            onScreen = WindowBlit::readBack (c, area);
            same = onScreen.isValid() && samePixels (onScreen, painted);
        }
        return onScreen;
    };
    bool windowSame = false, notesSame = false;
    const auto windowOnScreen = readMatching (*window, wordsArea, windowSame);
    const auto notesOnScreen = readMatching (main, notesArea, notesSame);
    ASSERT_TRUE (windowOnScreen.isValid());
    ASSERT_TRUE (notesOnScreen.isValid());
    EXPECT_TRUE (windowSame) << "lyrics window";
    EXPECT_TRUE (notesSame) << "song notes";
    saveScreenshotIfAsked (windowOnScreen, "lyrics-scrolled-display2-full-on-screen");
    saveScreenshotIfAsked (notesOnScreen, "lyrics-scrolled-song-notes-on-screen");
    main.removeFromDesktop();
}
