#include <gtest/gtest.h>
#include "support/MainScreenTestAccess.h"
#include "support/Screenshots.h"
#include "support/ShowSongs.h"
#include "support/TestJackServer.h"
#include "support/MediaFixtures.h"

// Builds the main screen with a five-song setlist, plays one song on the JACK dummy device and
// renders the screen while it plays. With DAZOD_SCREENSHOT_DIR set the pictures are saved there
// as PNGs for a person to look at.

namespace
{
// Five songs of a real song's length; the second, the one that plays, is an M4A.
juce::Array<juce::File> makeFiveSongs (const juce::File& folder)
{
    return { makeWavSong (folder, "Opening Number", 185, 330), makeM4aSong (folder, "Ballad in G", 217, 196),
             makeWavSong (folder, "Up Tempo Medley", 252, 440), makeWavSong (folder, "Crowd Favourite", 168, 262),
             makeWavSong (folder, "Encore", 210, 294) };
}

class MainScreenScreenshot : public ::testing::Test
{
protected:
    ScopedTempFolder folder;
};

// Visible children with a size, and inside the panels their visible children; the drop
// hint deliberately lies over the list, and a panel holds its own controls.
void collectShown (juce::Component& parent, const std::vector<juce::Component*>& panels, juce::Array<juce::Component*>& shown)
{
    for (auto* child : parent.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
        {
            shown.add (child);
            if (std::find (panels.begin(), panels.end(), child) != panels.end())
                collectShown (*child, panels, shown);
        }
}

void expectNoOverlapsAndNothingOutside (MainComponent& main, MainScreenTestAccess& access, const juce::String& what)
{
    const juce::Component* hint = &main.getSetlistPanel().dropHintLabel;
    const juce::Component* list = &main.getSetlistPanel().playlistBox;
    juce::Array<juce::Component*> shown;
    collectShown (main, access.panels(), shown);
    const auto onScreen = [&main] (juce::Component* c) { return main.getLocalArea (c->getParentComponent(), c->getBounds()); };

    for (int i = 0; i < shown.size(); ++i)
    {
        EXPECT_TRUE (main.getLocalBounds().contains (onScreen (shown[i])))
            << what << ": " << shown[i]->getName() << " at " << onScreen (shown[i]).toString();

        for (int j = i + 1; j < shown.size(); ++j)
        {
            const bool hintOverList = (shown[i] == hint && shown[j] == list) || (shown[j] == hint && shown[i] == list);
            const bool panelAndItsControl = shown[i]->isParentOf (shown[j]) || shown[j]->isParentOf (shown[i]);
            if (! hintOverList && ! panelAndItsControl)
                EXPECT_FALSE (onScreen (shown[i]).intersects (onScreen (shown[j])))
                    << what << ": " << shown[i]->getName() << " " << onScreen (shown[i]).toString()
                    << " overlaps " << shown[j]->getName() << " " << onScreen (shown[j]).toString();
        }
    }
}

TEST_F (MainScreenScreenshot, FiveSongSetlistOnePlaying)
{
    DAZOD_USE_TEST_JACK_SERVER(); // the pictures play on the test script's JACK dummy server
    const auto songs = makeFiveSongs (folder.getFolder());
    for (auto& song : songs)
        ASSERT_TRUE (song.existsAsFile()) << song.getFullPathName();

    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1920, 1080);
    access.loadSetlist (songs);
    main.getServices().setlistFiles.setCurrentSetName ("Friday Show");
    access.giveSongTrimsAndSections (1, 6.0, 205.0);
    ASSERT_EQ (access.playOnTheDevice (1, 2.0), juce::String());
    ASSERT_TRUE (access.waitForDurations());

    // What the program found out for itself.
    const auto& texts = main.getServices().trackInfo.getTexts();
    EXPECT_EQ (texts[trackInfoSong], "Ballad in G");
    EXPECT_EQ (texts[trackInfoType], "M4A");
    EXPECT_EQ (texts[trackInfoSampleRate], "44.1 kHz");
    EXPECT_EQ (texts[trackInfoChannels], "Stereo");
    EXPECT_NEAR (main.getServices().showPlayer.getSongLengthSeconds(), 217.0, 0.5);
    EXPECT_GT (main.getServices().audioEngine.getOutputPeakLeft(), 0.0f);

    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 } })
        for (int tab : { 0, 1 })
        {
            main.setSize (w, h);
            access.selectTab (tab);
            const auto what = juce::String (w) + "x" + juce::String (h) + (tab == 0 ? "-track" : "-midi");

            expectNoOverlapsAndNothingOutside (main, access, what);

            const auto image = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (image.getWidth(), w);
            ASSERT_EQ (image.getHeight(), h);
            // The header band and the played part of the position bar are drawn; the song is still playing.
            EXPECT_TRUE (main.getServices().showPlayer.isPlaying()) << what;
            EXPECT_NE (main.getPositionStrip().getPositionLabel().getText(), "0:00") << what;
            EXPECT_EQ (image.getPixelAt (w / 2, 4), juce::Colour (0xff0d131a)) << what;
            EXPECT_NE (image.getPixelAt (100, h - 28), juce::Colour (0xff1b2530)) << what;

            saveScreenshotIfAsked (image, "main-screen-" + what);
        }
}
} // namespace
