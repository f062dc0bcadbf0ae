/*
 * Tests the Smart FX batch window made by MixerWindowHost inside BatchRig, with no main screen.
 * The cases cover a singer who is not ready, a six-song run while rows are removed and moved, a
 * forced FLOW 8 design, closing during a song, the venue line's timer refresh, an empty setlist
 * and the View Results button. BatchRig's held analysis keeps a song in progress for as long as a
 * test needs. SaveRecorder counts smart vocal saves per song identity. runUntilFinished and
 * startRun pump the message loop until the batch changes state.
 */
#include <gtest/gtest.h>

#include "mixerui/SmartFxBatchTestRig.h"
#include "support/MessagePump.h"
#include "support/ModalDialogs.h"
#include "venue/VenueEstimate.h"

#include <map>

// The Smart FX batch window over a real setlist: every queued song is analysed and designed with
// no window and no mixer controller of its own, stored into itself, and nothing reaches the mixer.

using batchtest::BatchRig;

// makeSingerReady is never called here, so no default singer exists and the peer is never started.
TEST (SmartFxBatchWindow, ANotReadySingerRefusesTheRunAndTheCountsFollowTheToggle)
{
    BatchRig rig;
    rig.addSong ("One", DazodExternalMixerKind::xair);
    rig.addSong ("Two", DazodExternalMixerKind::flow8);
    // Row 1 is "Two", the FLOW 8 song, which decides the mixer box's starting id.
    rig.setlist.selectRow (1);
    auto window = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getSingerSummaryText(), "No saved Singer Profile / Smart Singer + Venue Setup");
    EXPECT_EQ (window->getMixerBoxId(), 3) << "the selected FLOW 8 song starts the box on FLOW 8";
    EXPECT_EQ (window->getCountsText(), "2 songs | 0 already designed | 2 to process");
    // With nothing designed yet, turning the only-new toggle off leaves 2 of 2 to process, so the
    // counts read the same either way.
    window->getProcessNewToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (window->getCountsText(), "2 songs | 0 already designed | 2 to process");

    window->getRunButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // The refusal comes as a modal box; answering with button 0 closes it, and the batch never
    // starts.
    auto* box = openDialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Singer Profile Not Ready");
    answer (*box, 0);
    EXPECT_FALSE (window->getBatch().isRunning());
}

namespace
{
// Each song's smart vocal saves, by identity, with whether the song had stem entries then.
struct SaveRecorder final : SetlistModel::Listener
{
    // Registers on construction and unregisters on destruction, so the recorder must not outlive
    // the setlist it listens to.
    explicit SaveRecorder (SetlistModel& s) : setlist (s) { setlist.addListener (this); }
    ~SaveRecorder() override { setlist.removeListener (this); }

    void setlistChanged (const SetlistChange& change) override
    {
        // Only song changes to the smart vocal field count as saves; changes to other fields and
        // the removal or move of rows are ignored.
        if (change.kind != SetlistChange::Kind::song || change.field != SongField::smartVocal)
            return;
        // Keyed by song identity rather than row, so a song's count follows it when rows move.
        ++saves[change.song];
        // The stem count is read only when the change's row is inside the setlist; otherwise only
        // the save is counted.
        if (juce::isPositiveAndBelow (change.row, setlist.size()))
            stemsWhenSaved[change.song] = setlist.getItems().getReference (change.row).stems.size();
    }

    SetlistModel& setlist;
    std::map<juce::uint64, int> saves, stemsWhenSaved;
};

// Pumps for up to 120 s until the batch stops, then 50 ms more so anything posted at the end is
// handled. Returns whether it stopped in time.
bool runUntilFinished (DazodSmartVocalSetlistWindow& window)
{
    const bool finished = pumpMessagesUntil ([&] { return ! window.getBatch().isRunning(); }, 120000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return finished;
}

// Waits until the batch runs or a dialog opens. The result is true only when the batch runs, so a
// refusing dialog makes it false and leaves that dialog open.
bool startRun (DazodSmartVocalSetlistWindow& window)
{
    window.getRunButton().triggerClick();
    return pumpMessagesUntil ([&] { return window.getBatch().isRunning() || openDialog() != nullptr; }) && window.getBatch().isRunning();
}
} // namespace

TEST (SmartFxBatchWindow, ASixSongSetlistIsDesignedSongBySongIntoItsOwnSongsWhileTheSetlistChanges)
{
    BatchRig rig;
    ASSERT_TRUE (rig.makeSingerReady());

    // A single file; a multitrack song of two stem files only; one medium standing twice; a song
    // removed and one moved while the batch runs.
    rig.addSong ("Opener", DazodExternalMixerKind::none);
    {
        // A multitrack song whose path is its first stem file and which has no media file of its
        // own.
        PlaylistItem stems;
        stems.displayName = "Stems";
        stems.stemFiles = { rig.makeWav ("Drums", 3.0, 110.0), rig.makeWav ("Keys", 3.0, 660.0) };
        stems.path = stems.stemFiles[0];
        rig.setlist.addSong (stems);
    }
    // Twice A and Twice B share this one file but have different mixer kinds.
    const auto shared = rig.makeWav ("Shared", 3.0, 330.0);
    rig.addSong ("Twice A", DazodExternalMixerKind::none, shared);
    rig.addSong ("Dropped", DazodExternalMixerKind::none);
    rig.addSong ("Twice B", DazodExternalMixerKind::flow8, shared);
    rig.addSong ("Moved", DazodExternalMixerKind::none);
    // Dereferences songNamed's result without a check, so it may only be called with names that
    // are in the setlist.
    const auto identityOf = [&] (const char* name) { return rig.songNamed (name)->identity.get(); };
    // Taken before "Dropped" is removed, so the test can show later that no save ever reached it.
    const auto dropped = identityOf ("Dropped");
    SaveRecorder saves (rig.setlist);
    // Holds the first song so the batch stays on it while the setlist is edited underneath.
    rig.holdAnalysisOf ("Opener.wav");

    auto window = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_EQ (window->getMixerBoxId(), 2) << "XR/MR with a default singer";
    EXPECT_EQ (window->getCountsText(), "6 songs | 0 already designed | 6 to process");
    // Cleared after the window is built, so the checks at the end count only what the run sent.
    rig.peer.clearLog();
    rig.midi.clearSent();

    ASSERT_TRUE (startRun (*window)) << window->getBatch().getStatus();
    // The opener is now in flight and held at its tempo search.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.host.getBatchSongsInFlight() == 1; }));
    // No mixer controller but the rig's (a hidden window would bring its own): the song is
    // designed over a session.
    EXPECT_EQ (DazodExternalMixerController::getLiveControllerCount(), 1);
    // While the opener is designed, one song goes and the last comes to the top.
    ASSERT_TRUE (rig.setlist.removeRow (rig.rowNamed ("Dropped")));
    // "Moved" goes to row 0 while the batch is still on the opener.
    ASSERT_TRUE (rig.setlist.moveRow (rig.rowNamed ("Moved"), 0));
    // Released only after both edits, so every later song is taken from the edited setlist.
    rig.releaseAnalysis();
    int mostControllers = 0;
    const bool finished = pumpMessagesUntil ([&]
    {
        // Sampled on every pump: any song that brought its own controller would lift the maximum
        // above the rig's one.
        mostControllers = juce::jmax (mostControllers, DazodExternalMixerController::getLiveControllerCount());
        return ! window->getBatch().isRunning();
    }, 120000);
    ASSERT_TRUE (finished);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (mostControllers, 1) << "a song designed with a mixer controller of its own";

    const auto& batch = window->getBatch();
    // The six songs queued at the start give five designs plus one needs-attention for "Dropped",
    // 5 + 1 = 6.
    EXPECT_EQ (batch.getSucceeded(), 5) << batch.getLog();
    EXPECT_EQ (batch.getNeedsAttention(), 1) << batch.getLog();
    EXPECT_EQ (batch.getStatus(), "Smart FX batch complete.  5 succeeded | 1 needs attention");
    EXPECT_TRUE (batch.getLog().contains ("Dropped ...\n    NEEDS ATTENTION - The song is no longer available.\n")) << batch.getLog();
    EXPECT_EQ (rig.host.getBatchSongsInFlight(), 0);

    // Every song left was designed once, as XR/MR, and stored into itself.
    ASSERT_EQ (rig.setlist.size(), 5);
    for (int row = 0; row < rig.setlist.size(); ++row)
    {
        const auto& song = rig.setlist.getItems().getReference (row);
        SCOPED_TRACE (song.displayName.toStdString());
        // Every remaining song becomes XR/MR, including Twice B, which was FLOW 8, because the
        // mixer box stayed on id 2.
        EXPECT_EQ (song.mixerKind, DazodExternalMixerKind::xair);
        EXPECT_TRUE (rig.smartVocal.playlistRowHasSmartFxDesign (row));
        // Exactly one save per identity, so the song that moved and the shared medium were each
        // designed once.
        EXPECT_EQ (saves.saves[song.identity.get()], 1);
    }
    EXPECT_EQ (saves.saves.count (dropped), 0u);
    EXPECT_EQ (rig.setlist.getItems().getReference (0).displayName, "Moved");

    // The stem files got stem entries, there when the design was saved, so they are saved with it.
    const auto* stems = rig.songNamed ("Stems");
    // One stem entry per stem file; the second entry points at the Keys file and uses output
    // channel 1.
    ASSERT_EQ (stems->stems.size(), 2);
    EXPECT_EQ (stems->stems.getReference (1).path, stems->stemFiles[1]);
    EXPECT_EQ (stems->stems.getReference (1).outputChannel, 1);
    // Two entries existed when the design's save was recorded, so they are stored with it.
    EXPECT_EQ (saves.stemsWhenSaved[stems->identity.get()], 2);

    EXPECT_EQ (window->getCountsText(), "6 songs | 5 already designed | 1 to process")
        << "the count of songs is the one the window opened with";
    // valueWrites counts only peer messages carrying arguments, so the monitor's queries do not
    // count.
    EXPECT_EQ (rig.valueWrites(), 0) << "designs are stored, never sent";
    EXPECT_TRUE (rig.midi.sentMessages().empty());
}

TEST (SmartFxBatchWindow, FlowEightInTheMixerBoxDesignsEverySongForTheFlowEight)
{
    BatchRig rig;
    ASSERT_TRUE (rig.makeSingerReady());
    rig.addSong ("One", DazodExternalMixerKind::xair);
    rig.addSong ("Two", DazodExternalMixerKind::none);

    auto window = rig.host.makeSmartVocalSetlistWindow();
    // Choosing id 3 switches the run to FLOW 8 for every song, including "One", which was XR/MR.
    window->getMixerBox().setSelectedId (3, juce::sendNotificationSync);
    rig.peer.clearLog();
    rig.midi.clearSent();
    ASSERT_TRUE (startRun (*window));
    ASSERT_TRUE (runUntilFinished (*window));

    EXPECT_EQ (window->getBatch().getSucceeded(), 2) << window->getBatch().getLog();
    for (const auto& song : rig.setlist.getItems())
        EXPECT_EQ (song.mixerKind, DazodExternalMixerKind::flow8) << song.displayName;
    EXPECT_TRUE (rig.smartVocal.playlistRowHasSmartFxDesign (0));
    EXPECT_TRUE (rig.smartVocal.playlistRowHasSmartFxDesign (1));
    EXPECT_TRUE (rig.midi.sentMessages().empty()) << "nothing reaches the FLOW 8";
    EXPECT_EQ (rig.valueWrites(), 0);

    // Everything designed: only-new off asks before it replaces the designs; Cancel keeps them.
    window->getProcessNewToggle().setToggleState (false, juce::sendNotificationSync);
    window->getRunButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
    EXPECT_EQ (openDialog()->getName(), "Reprocess All Smart FX");
    answer (*openDialog(), 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_FALSE (window->getBatch().isRunning());
    // With the prompt cancelled, no song is in flight.
    EXPECT_EQ (rig.host.getBatchSongsInFlight(), 0);
}

TEST (SmartFxBatchWindow, ClosingTheWindowDuringASongStillStoresThatSongAndStartsNoOther)
{
    BatchRig rig;
    ASSERT_TRUE (rig.makeSingerReady());
    for (auto name : { "First", "Second", "Third" })
        rig.addSong (name, DazodExternalMixerKind::none);
    // Holds the first song so the batch is still running when CLOSE is pressed.
    rig.holdAnalysisOf ("First.wav");

    auto window = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_TRUE (startRun (*window));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.host.getBatchSongsInFlight() == 1; }));

    // CLOSE is refused while the batch runs.
    window->getCloseButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
    EXPECT_EQ (openDialog()->getName(), "Setlist Processing Is Running");
    // Dismissing the warning leaves the run going.
    answer (*openDialog(), 0);
    EXPECT_TRUE (window->getBatch().isRunning());

    // The dialog's title-bar close deletes the window with the batch in it.
    window.reset();
    // Released after the window is deleted, so the held song finishes with no window to report to.
    rig.releaseAnalysis();

    // Waits up to 60 s for the in-flight song to finish, then pumps 200 ms for anything it posted.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.host.getBatchSongsInFlight() == 0; }, 60000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (rig.smartVocal.playlistRowHasSmartFxDesign (0)) << "the song in progress is still stored";
    EXPECT_FALSE (rig.smartVocal.playlistRowHasSmartFxDesign (1));
    EXPECT_FALSE (rig.smartVocal.playlistRowHasSmartFxDesign (2));
    EXPECT_EQ (rig.host.getBatchSongsInFlight(), 0) << "no other song started";
    EXPECT_EQ (rig.smartVocal.getRunningJobCount(), 0);
}

// No ready singer is needed, since only the venue line is read.
TEST (SmartFxBatchWindow, AVenueChangeInTheMixerWindowShowsAtTheNextHalfSecondTick)
{
    BatchRig rig;
    rig.addSong ("One", DazodExternalMixerKind::xair);
    rig.setlist.selectRow (0);
    auto batchWindow = rig.host.makeSmartVocalSetlistWindow();
    const auto before = batchWindow->getVenueSummary();
    // The starting summary shows audience load 1.
    EXPECT_TRUE (before.contains (" | audience " + audienceLoadName (1))) << before;

    // A mixer window for the selected row 0 shares the rig's properties with the batch window.
    auto mixerWindow = rig.host.makeWindowForSelectedSong();
    ASSERT_NE (mixerWindow, nullptr);
    auto* audience = dynamic_cast<juce::ComboBox*> (mixerWindow->getControl (MixerControl::audienceBox));
    ASSERT_NE (audience, nullptr);
    audience->setSelectedId (3, juce::sendNotificationSync);
    // Choosing id 3 in the audience box writes it to the shared live-space settings at once.
    ASSERT_EQ (loadLiveSpaceSettings (rig.properties).audienceLoadId, 3);

    EXPECT_EQ (batchWindow->getVenueSummary(), before) << "read at the timer's tick";
    // Forces the half-second timer's work so the test does not wait for it.
    batchWindow->runTimerTick();
    EXPECT_EQ (batchWindow->getVenueSummary(), describeBatchVenue (loadLiveSpaceSettings (rig.properties)));
    EXPECT_TRUE (batchWindow->getVenueSummary().contains (" | audience " + audienceLoadName (3)));
}

TEST (SmartFxBatchWindow, AnEmptySetlistHasNothingToProcess)
{
    BatchRig rig;
    ASSERT_TRUE (rig.makeSingerReady());
    auto window = rig.host.makeSmartVocalSetlistWindow();
    // No songs gives zeros in every count, and RUN answers with a box instead of starting.
    EXPECT_EQ (window->getCountsText(), "0 songs | 0 already designed | 0 to process");
    window->getRunButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
    EXPECT_EQ (openDialog()->getName(), "Nothing To Process");
    answer (*openDialog(), 0);
    EXPECT_FALSE (window->getBatch().isRunning());
    EXPECT_EQ (rig.host.getBatchSongsInFlight(), 0);
}

TEST (SmartFxBatchWindow, ViewResultsOpensTheSummaryOnlyWhenTheHostOffersIt)
{
    BatchRig rig;
    rig.addSong ("One", DazodExternalMixerKind::xair);

    // Made before onViewResults is set, so its View button is disabled and shows the "not
    // available" tooltip.
    auto without = rig.host.makeSmartVocalSetlistWindow();
    EXPECT_FALSE (without->getViewButton().isEnabled());
    EXPECT_EQ (without->getViewButton().getTooltip(), "Not available yet");

    int opened = 0;
    rig.host.onViewResults = [&opened] { ++opened; };
    // A window made after the callback is set has an enabled button whose click calls it once.
    auto with = rig.host.makeSmartVocalSetlistWindow();
    ASSERT_TRUE (with->getViewButton().isEnabled());
    with->getViewButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return opened == 1; }));
}
