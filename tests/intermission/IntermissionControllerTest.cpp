/*
 * Tests of the intermission controller on its own, with no window. Time is passed in by hand: each
 * test reads a ManualClock and hands its now() to tick(), so autosave deadlines are reached
 * exactly instead of by waiting. The tests cover an autosave deadline that crosses the wrap of the
 * 32-bit millisecond counter, a failed write that must be retried, and shutdown. They also check
 * that playback passes over unavailable rows and records the row to resume from.
 */
#include <gtest/gtest.h>

#include "common/DazodFolders.h"
#include "intermission/IntermissionController.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"

TEST (IntermissionController, TheAutosaveWaitsForItsDeadlineAcrossTheCounterWrap)
{
    // The second start, 0xffffffff - 500 = 4294966795, puts the deadline start + 2000 past the
    // wrap, at 1499. A plain "now >= deadline" comparison would therefore fire at once, and the
    // checks show the controller still waits the full two seconds.
    for (const juce::uint32 start : { 1000u, 0xffffffffu - 500u })
    {
        ManualClock clock (start);
        IntermissionController intermission;
        EXPECT_FALSE (intermission.isAutosavePending());

        // The deadline is two seconds ahead. At 1999 ms the autosave must still be pending, and at
        // exactly 2000 ms it must have run, so the boundary is pinned from both sides.
        intermission.scheduleAutosave (clock.now() + 2000);
        clock.advance (1999);
        intermission.tick (clock.now());
        EXPECT_TRUE (intermission.isAutosavePending()) << start;

        clock.advance (1);
        intermission.tick (clock.now());
        EXPECT_FALSE (intermission.isAutosavePending()) << start;
    }
}

// A write that fails (here the folder is taken by a file) is not dropped: it is tried again
// until the playlist is on disk.
TEST (IntermissionController, AFailedAutosaveIsTriedAgainUntilItIsWritten)
{
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-intermission");
    // The child path is made a plain file, so the autosave's parent folder cannot be created and
    // the write fails without any permission tricks.
    const auto blocker = folder.getChildFile ("Dazod");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto autosave = blocker.getChildFile ("IntermissionAutoSave.xml");

    ManualClock clock (1000);
    IntermissionController intermission (autosave);
    // A deadline equal to the current time is due on the very next tick.
    intermission.scheduleAutosave (clock.now());
    intermission.tick (clock.now());
    EXPECT_FALSE (autosave.existsAsFile());
    EXPECT_TRUE (intermission.isAutosavePending()) << "a failed write is dropped";

    ASSERT_TRUE (blocker.deleteFile());
    // Once the blocking file is gone, the loop gives up to 20 one-second ticks for the retry. It
    // stops as soon as nothing is pending, so it only needs the retry to come within that span.
    for (int i = 0; i < 20 && intermission.isAutosavePending(); ++i)
    {
        clock.advance (1000);
        intermission.tick (clock.now());
    }
    EXPECT_FALSE (intermission.isAutosavePending());
    EXPECT_TRUE (autosave.existsAsFile());
    // This folder is not a ScopedTempFolder, so it is removed by hand.
    folder.deleteRecursively();
}

TEST (IntermissionController, ShutDownWritesThePlaylistAndLeavesThePlayerStopped)
{
    // Constructed with no autosave file or reader factory given.
    IntermissionController intermission;
    intermission.getPlayer().prepareToPlay (512, 48000.0, 2);
    // A deadline of 0 is already due, so shutdown finds a pending autosave that it must write.
    intermission.scheduleAutosave (0);

    // The analysis pool is emptied and a cancel is requested before shutdown; the checks below
    // confirm no job is left and no run is reported.
    intermission.removeAnalysisJobs();
    intermission.requestAnalysisCancel();
    intermission.shutdown();

    EXPECT_FALSE (intermission.isAutosavePending());
    EXPECT_FALSE (intermission.isActive());
    EXPECT_EQ (intermission.getPlayer().getCurrentTrackIndex(), -1);
    // No track ever played, so the resume point stays on the first row.
    EXPECT_EQ (intermission.getSettings().resumeIndex, 0);   // nothing was playing
    EXPECT_EQ (intermission.getAnalysisPool().getNumJobs(), 0);
    EXPECT_FALSE (intermission.isAnalysisRunning());
}

TEST (IntermissionController, PlaysTheAvailableTracksAndSavesWhereToResume)
{
    ScopedTempFolder folder;
    ASSERT_TRUE (makeSineWav (folder.getFile ("a.wav"), 1.0, 200.0, 8000.0, 2));
    ASSERT_TRUE (makeSineWav (folder.getFile ("b.wav"), 1.0, 300.0, 8000.0, 2));
    juce::Array<IntermissionTrack> tracks;
    // gone.wav is never written, so the first row's file is missing and that row is unavailable.
    for (const auto* name : { "gone.wav", "a.wav", "b.wav" })
    {
        IntermissionTrack t;
        t.id = makeIntermissionTrackId();
        t.filePath = folder.getFile (name).getFullPathName();
        tracks.add (t);
    }
    IntermissionSettings s;
    s.crossfadeSeconds = 0.5;
    const auto autosave = folder.getFile ("IntermissionAutoSave.xml");
    IntermissionController intermission (autosave, makeBasicAudioReaderFactory());
    ASSERT_TRUE (intermission.loadPlaylistText (intermissionPlaylistText (s, tracks), {}, 0).loaded);

    // Playback is refused until prepareToPlay has given the player a block size and a sample rate.
    EXPECT_FALSE (intermission.startPlayback (0)) << "not prepared";
    intermission.getPlayer().prepareToPlay (256, 8000.0, 2);
    ASSERT_TRUE (intermission.startPlayback (0));
    EXPECT_EQ (intermission.getPlayingPlaylistIndex(), 1) << "the unavailable first row is passed over";
    // A load is refused while the music plays, and so is removing the playing track.
    EXPECT_FALSE (intermission.loadPlaylistText (intermissionPlaylistText (s, tracks), {}, 0).loaded) << "not while playing";
    EXPECT_FALSE (intermission.removeTrack (tracks[1].id, 0)) << "the playing track stays";

    juce::AudioBuffer<float> block (2, 256);
    juce::uint32 now = 1000;
    // Each block is 256 samples at 8000 Hz, which is 32 ms, so the clock advances 32 ms per block.
    // The cap of 2000 blocks is 64 s of audio, far more than one 1 s track with a 0.5 s crossfade
    // needs.
    for (int i = 0; i < 2000 && intermission.getPlayingPlaylistIndex() != 2; ++i)
    {
        // Waiting for the read-ahead before each render keeps a block from being rendered before
        // the background reader has filled it.
        for (int wait = 0; wait < 5000 && ! intermission.getPlayer().isReadAheadReady (256); ++wait)
            juce::Thread::sleep (1);
        intermission.getPlayer().renderNextBlock (block, 0, 256);
        intermission.tick (now += 32);
    }
    ASSERT_EQ (intermission.getPlayingPlaylistIndex(), 2);
    // With b playing at row 2, the next track wraps past the unavailable row 0 to a at row 1, so
    // the resume index is 1.
    EXPECT_EQ (intermission.getSettings().resumeIndex, 1) << "the track after b is a again";
    // The autosave is written explicitly and read back; it keeps all three rows, including the
    // missing one.
    intermission.autosavePlaylist();
    EXPECT_EQ (readIntermissionPlaylistXml (autosave.loadFileAsString(), {})->settings.resumeIndex, 1);
    EXPECT_EQ (readIntermissionPlaylistXml (autosave.loadFileAsString(), {})->tracks.size(), 3);

    intermission.shutdown();
    EXPECT_FALSE (intermission.isActive());
}
