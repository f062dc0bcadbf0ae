/*
 * Runs the main component's request to measure a venue against a real window on a bare X server,
 * with warnings collected in a list instead of shown. Each test loads zero or two songs, calls
 * openMixerWindowForVenue, then checks the selected row, whether the mixer window opened and on
 * which page, and what warnings were given.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerui/MixerWindowHost.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"

#undef KeyPress   // X11's event number, not JUCE's class

// The Smart FX batch window's request to measure a venue: the mixer window opens on its SMART FX
// page for the selected song, or the first one when the selection is stale; with no songs the
// performer is told why nothing opens.

namespace
{
// Shared by the tests: one MainComponent, its test access object and a temporary folder for the
// song files.
class VenueRequestOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipped rather than failed where no display can be had.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs a display for the window";
        main.setSize (1100, 750);
        // Replaces the warning dialog so the tests read each warning from warnings as "title:
        // text".
        main.getMixerWindowHost().showWarning = [this] (const juce::String& title, const juce::String& text)
        {
            warnings.add (title + ": " + text);
        };
    }

    void TearDown() override
    {
        // Closes the window, cancels any modal component and pumps messages for 20 ms, so
        // asynchronous teardown is done before main is destroyed.
        main.getWindows().closeMixerWindow();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    void loadSongs()
    {
        juce::Array<juce::File> files;
        for (auto name : { "Song A", "Song B" })
        {
            const auto file = folder.getFile (juce::String (name) + ".wav");
            // Two seconds of a 440 Hz stereo sine at 44.1 kHz per song.
            ASSERT_TRUE (makeSineWav (file, 2.0, 440.0, 44100.0, 2));
            files.add (file);
        }
        access.loadSetlist (files);
        // Waits until the setlist knows the songs' durations.
        ASSERT_TRUE (access.waitForDurations());
    }

    ExternalMixerSetupWindow* openWindow()
    {
        auto* dialog = main.getWindows().getMixerWindow();
        // Null when no mixer dialog exists or its content is some other component.
        return dialog != nullptr ? dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent()) : nullptr;
    }

    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access { main };
    juce::StringArray warnings;
};
} // namespace

TEST_F (VenueRequestOnScreen, AStaleSelectionSelectsTheFirstSongAndTheWindowOpensOnSmartFx)
{
    loadSongs();
    main.getPlaylistBox().deselectAllRows();
    // -1 is no selection.
    ASSERT_EQ (main.getServices().setlistModel.getSelectedRow(), -1);

    main.openMixerWindowForVenue();
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 0);
    EXPECT_EQ (main.getPlaylistBox().getSelectedRow(), 0);
    auto* window = openWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (showsSmartFx (window->getSession().getPage()));
    // No SMART FX page request is left pending once the window is open.
    EXPECT_FALSE (main.getMixerWindowHost().isSmartFxPageRequested());
    EXPECT_TRUE (warnings.isEmpty());
}

TEST_F (VenueRequestOnScreen, AValidSelectionStays)
{
    loadSongs();
    main.getPlaylistBox().selectRow (1);
    main.openMixerWindowForVenue();
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 1);
    ASSERT_NE (openWindow(), nullptr);
}

TEST_F (VenueRequestOnScreen, AnEmptySetlistSaysSoAndOpensNothing)
{
    // No songs were loaded.
    main.openMixerWindowForVenue();
    EXPECT_EQ (openWindow(), nullptr);
    EXPECT_EQ (warnings, juce::StringArray { "No Songs In Setlist: Add at least one song before measuring a Live Space venue." });
    EXPECT_FALSE (main.getMixerWindowHost().isSmartFxPageRequested());
}
