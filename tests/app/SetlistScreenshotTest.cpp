#include <gtest/gtest.h>
#include "support/MainScreenTestAccess.h"
#include "support/Screenshots.h"
#include "support/ShowSongs.h"
#include "support/TestJackServer.h"
#include "support/SongEdits.h"

// Edit Mode and Show Mode with a 20-song setlist: coloured, played, playing, multitrack and
// auto-continue rows. The playing song plays on the JACK dummy device; it and the selected song
// are real files, the others are rows of a saved setlist whose drive is not attached. With
// DAZOD_SCREENSHOT_DIR set the pictures are saved there as PNGs.

namespace
{
const char* const songNames[] {
    "Opening Number", "Ballad in G", "Up Tempo Medley", "Crowd Favourite", "Slow Dance", "Summer Anthem",
    "Road Song", "Acoustic Interlude", "Birthday Request", "Rock Block", "Soul Classic", "Karaoke Duet",
    "Latin Groove", "Country Two-Step", "Power Ballad", "Disco Medley", "Piano Feature", "Last Dance",
    "Encore", "Goodnight Song"
};

// The colour at the left edge of a row of the setlist, in main-component coordinates.
juce::Colour rowBackground (MainComponent& main, const juce::Image& image, int row)
{
    auto& list = main.getPlaylistBox();
    auto* rowComponent = list.getComponentForRowNumber (row);
    if (rowComponent == nullptr)
        return {};
    const auto centre = main.getLocalPoint (rowComponent, juce::Point<int> (1, rowComponent->getHeight() - 3));
    return image.getPixelAt (centre.x, centre.y);
}

TEST (SetlistScreenshot, TwentySongsInEditModeAndShowMode)
{
    DAZOD_USE_TEST_JACK_SERVER(); // the pictures play on the test script's JACK dummy server
    ScopedTempFolder folder;
    juce::Array<juce::File> files;
    for (auto* name : songNames)
        files.add (juce::File ("/shows/friday").getChildFile (juce::String (name) + ".wav"));
    files.set (2, makeM4aSong (folder.getFolder(), songNames[2], 203, 262));
    files.set (4, makeWavSong (folder.getFolder(), songNames[4], 236, 330));
    for (int row : { 2, 4 })
        ASSERT_TRUE (files[row].existsAsFile()) << files[row].getFullPathName();

    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist (files);

    auto& setlist = main.getServices().setlistModel;
    const juce::uint32 colours[] { 0xff49b6ff, 0xff34d399, 0xffffb020, 0xffef4444, 0xffa78bfa, 0xfff472b6, 0xfff4f4f5 };
    for (int i = 0; i < setlist.size(); ++i)
    {
        ::giveSong (setlist, i, [&] (PlaylistItem& song)
        {
            song.programChange = i + 1;
            song.lightingCue = i % 4 == 0 ? -1 : 10 + i;
            song.autoContinue = i % 3 == 1;
            if (i % 3 == 0)
                song.colour = colours[(i / 3) % 7];
        });
    }
    ::giveSong (setlist, 9, [] (PlaylistItem& song)
    {
        song.multitrackName = "Rock Block (Stems)";
        song.stemFiles.add (juce::File ("/shows/friday/stems/drums.wav"));
    });
    for (int i : { 0, 1 })
        ::giveSong (setlist, i, [] (PlaylistItem& song) { song.played = true; });
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::tick);
    main.setSize (1920, 1080);
    main.getServices().setlistFiles.setCurrentSetName ("Friday Show");
    access.giveSongTrimsAndSections (2, 6.0, 191.0);
    ASSERT_EQ (access.playOnTheDevice (2), juce::String());
    main.getPlaylistBox().selectRow (4);
    ASSERT_TRUE (access.waitForTrackInfoFormat());
    ASSERT_TRUE (access.waitForDurations());
    EXPECT_EQ (main.getServices().trackInfo.getTexts()[trackInfoType], "WAV");
    EXPECT_EQ (main.getServices().trackInfo.getTexts()[trackInfoChannels], "Mono");
    ASSERT_TRUE (main.getServices().showPlayer.isPlaying());

    const auto edit = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    saveScreenshotIfAsked (edit, "setlist-edit-mode");
    EXPECT_EQ (rowBackground (main, edit, 2), juce::Colour (0xff1d4ed8)) << "the playing row";
    EXPECT_EQ (rowBackground (main, edit, 4), juce::Colour (0xff374151)) << "the selected row";
    EXPECT_EQ (rowBackground (main, edit, 1), juce::Colour (0xff000000)) << "a ticked played row keeps its colours";

    main.getHeaderBar().showModeButton.onClick();
    ASSERT_TRUE (main.getServices().show.isShowMode());
    const auto show = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    saveScreenshotIfAsked (show, "setlist-show-mode");
    EXPECT_EQ (rowBackground (main, show, 2), juce::Colour (0xff1d4ed8));
    EXPECT_EQ (main.getPlaylistBox().getComponentForRowNumber (2)->getHeight(), 58);

    // Greyed played rows on the stage.
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::greyOut);
    main.getPlaylistBox().repaint();
    const auto greyed = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    saveScreenshotIfAsked (greyed, "setlist-show-mode-greyed");
    EXPECT_EQ (rowBackground (main, greyed, 0), juce::Colour (0xff171b20));
}
} // namespace
