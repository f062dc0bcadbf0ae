/*
 * Renders the expanded setlist window over six generated WAV songs, two of them coloured and two
 * set to auto-continue, and checks a few pixels and the selected row's height. It skips without an
 * X display. It loads the songs through the main screen's test access and waits for their
 * durations. It then presses Expand Setlist, selects row 2 and snapshots the window's content.
 */
#include <gtest/gtest.h>

#include "setlist/SetlistEditorWindow.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/Screenshots.h"
#include "support/ShowSongs.h"
#include "support/SongEdits.h"

// The expanded setlist window with a setlist of generated songs, opened with the Expand Setlist
// button. With DAZOD_SCREENSHOT_DIR set the picture is saved there as a PNG.

namespace
{
TEST (SetlistScreenshot, ExpandedSetlistWindow)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    ScopedTempFolder folder;
    struct Song { const char* name; int seconds, hz; };
    const Song songs[] { { "Opening Number", 214, 220 }, { "Ballad in G", 262, 196 }, { "Up Tempo Medley", 187, 330 },
                         { "Crowd Favourite", 241, 262 }, { "Slow Dance", 199, 294 }, { "Encore", 176, 440 } };
    juce::Array<juce::File> files;
    for (const auto& song : songs)
    {
        // Each song is a generated WAV of the given length and tone in the temporary folder; the
        // assertion stops the test if the file was not written.
        files.add (makeWavSong (folder.getFolder(), song.name, song.seconds, song.hz));
        ASSERT_TRUE (files.getLast().existsAsFile()) << song.name;
    }

    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1920, 1080);
    access.loadSetlist (files);
    auto& setlist = main.getServices().setlistModel;
    ::giveSong (setlist, 0, [] (PlaylistItem& s) { s.colour = 0xff49b6ff; });
    ::giveSong (setlist, 3, [] (PlaylistItem& s) { s.colour = 0xffef4444; });
    ::giveSong (setlist, 1, [] (PlaylistItem& s) { s.autoContinue = true; });
    ::giveSong (setlist, 2, [] (PlaylistItem& s) { s.autoContinue = true; });
    ASSERT_TRUE (access.waitForDurations());

    main.getSetlistPanel().expandSetlistButton.onClick();
    auto* window = main.getWindows().getSetlistEditorWindow();
    ASSERT_NE (window, nullptr);
    auto* content = window->getContent();
    ASSERT_NE (content, nullptr);
    main.getPlaylistBox().selectRow (2);
    pumpMessagesUntil ([] { return false; }, 100);   // the timer hides the drop hint over a full list

    // The snapshot covers only the window's content, so every pixel position below is in content
    // coordinates.
    const auto image = content->createComponentSnapshot (content->getLocalBounds(), true, 1.0f);
    saveScreenshotIfAsked (image, "setlist-expanded-window");

    // Both header checks sample the content's middle column, at y 47 for the line and y 20 for the
    // header body.
    EXPECT_EQ (image.getPixelAt (content->getWidth() / 2, 47), juce::Colour (0xff49b6ff)) << "the header's line";
    EXPECT_EQ (image.getPixelAt (content->getWidth() / 2, 20), juce::Colour (0xff0d131a)) << "the header";
    auto* selected = main.getPlaylistBox().getComponentForRowNumber (2);
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->getHeight(), 42);
    // The point sits one pixel in and three above the selected row's bottom, mapped from the row's
    // own coordinates into the content's.
    const auto inRow = content->getLocalPoint (selected, juce::Point<int> (1, selected->getHeight() - 3));
    EXPECT_EQ (image.getPixelAt (inRow.x, inRow.y), juce::Colour (0xff374151)) << "the selected row";
    EXPECT_FALSE (main.getSetlistPanel().dropHintLabel.isVisible());
}
} // namespace
