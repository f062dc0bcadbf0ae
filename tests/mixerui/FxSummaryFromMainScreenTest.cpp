/*
 * Opens the Smart Vocal FX summary from a full MainComponent and checks when it is refused, which
 * song it starts on, and how it hands off to the mixer window. The fixture skips without a
 * display, sizes the main screen, and swaps the mixer host's warning popup for a recorder so
 * refusal text can be compared. load writes short sine WAVs into a temporary folder and loads them
 * as the setlist. open asks the main screen for the summary and returns the summary content only
 * if the dialog exists. TearDown hides any dialog and cancels modal components so the next test
 * starts clean.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"

#undef KeyPress

// The FX summary over the whole setlist, opened from the main screen: refused on an empty
// setlist, on the selected song (else the first), one row per song.
namespace
{
class FxSummaryFromMainScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display the window cannot be shown, so the test is skipped rather than failed.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs a display for the window";
        main.setSize (1100, 750);
        // Each warning is kept as "title|text", so a refusal is checked with one string compare.
        main.getMixerWindowHost().showWarning = [this] (const juce::String& title, const juce::String& text)
        { warnings.add (title + "|" + text); };
    }

    void TearDown() override
    {
        // Hides a dialog left open by the test before modal components are cancelled and the loop
        // is run briefly.
        if (auto* dialog = main.getWindows().getFxSummary())
            dialog->setVisible (false);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    void load (int songs)
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < songs; ++i)
        {
            // Names run from 'A': with i = 2 the file is "Song C.wav".
            files.add (folder.getFile ("Song " + juce::String::charToString ((juce::juce_wchar) ('A' + i)) + ".wav"));
            // A failed ASSERT here only returns from load, so the test carries on with fewer files
            // and fails later.
            ASSERT_TRUE (makeSineWav (files.getLast(), 1.0, 440.0, 44100.0, 2));
        }
        access.loadSetlist (files);
    }

    DazodSmartVocalFxSummaryWindow* open()
    {
        main.openSmartVocalFxSummary();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto* dialog = main.getWindows().getFxSummary();
        // Gives null when no dialog was made or its content is not the summary window.
        return dialog != nullptr ? dynamic_cast<DazodSmartVocalFxSummaryWindow*> (dialog->getContentComponent()) : nullptr;
    }

    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access { main };
    juce::StringArray warnings;
};
} // namespace

TEST_F (FxSummaryFromMainScreen, AnEmptySetlistIsRefused)
{
    EXPECT_EQ (open(), nullptr);
    // The refusal goes through the replaced warning hook, exactly once.
    EXPECT_EQ (warnings, juce::StringArray ("No Songs In Setlist|Add at least one song before opening the FX Summary."));
}

TEST_F (FxSummaryFromMainScreen, OneSongHasNoOverview)
{
    load (1);
    auto* summary = open();
    ASSERT_NE (summary, nullptr);
    EXPECT_TRUE (summary->isShowing());
    // With one song the overview button is hidden. With three songs it is shown, as checked later
    // in this file.
    EXPECT_FALSE (summary->getOverviewButton().isVisible());
    EXPECT_TRUE (summary->getEditInMixerButton().isVisible());
    EXPECT_EQ (main.getWindows().getFxSummary()->getName(), "Smart Vocal - FX Summary");

    summary->getCloseButton().triggerClick();
    // CLOSE clears the dialog asynchronously, so messages are pumped until the host no longer
    // holds it.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getFxSummary() == nullptr; })) << "CLOSE dismisses the dialog";
}

TEST_F (FxSummaryFromMainScreen, ItOpensOnTheSelectedSongElseTheFirst)
{
    load (3);
    // With no playlist selection the summary opens on row 0.
    main.getPlaylistBox().deselectAllRows();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto* summary = open();
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getNumRows(), 3);
    EXPECT_EQ (summary->getSelectedRow(), 0);
    // The detail text begins with the selected song's name followed by a newline.
    EXPECT_TRUE (summary->getDetailEditor().getText().startsWith (summary->songNameForRow (0) + "\n"));
    main.getWindows().getFxSummary()->setVisible (false);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getFxSummary() == nullptr; }));

    // Selecting playlist row 2 makes the summary open on row 2.
    main.getPlaylistBox().selectRow (2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    summary = open();
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getSelectedRow(), 2);
    EXPECT_TRUE (summary->getOverviewButton().isVisible());

    // EDIT THIS SONG IN ADVANCED... opens the mixer window on the summary's song.
    summary->getSongBox().setSelectedId (2, juce::sendNotificationSync);
    // After picking combo box id 2, the edit button opens the mixer window with setlist row 1
    // selected.
    summary->getEditInMixerButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getMixerWindow() != nullptr; }));
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 1);
    main.getWindows().closeMixerWindow();
}
