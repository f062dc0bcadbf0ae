/*
 * Checks loudness auto-levelling from the arithmetic up to the threaded runner. Pure functions
 * turn a measured LUFS value and a target into a clamped gain and into the texts the user reads.
 * LoudnessAnalysisRunner measures one track or a whole playlist on its own threads and hands
 * results back through callbacks, which the test collects by pumping messages until they arrive.
 * Several tests replace the real measurer with a lambda that blocks or spins, so that cancellation
 * and destruction happen at a known moment. The last tests check how song records become
 * LoudnessJobItem values, keyed by a string and carrying their stem settings.
 */
#include "analysis/LoudnessAnalysisRunner.h"
#include "dsp/LoudnessAutoLevel.h"
#include "analysis/SongAnalysisInputs.h"
#include "song/PlaylistItem.h"
#include "analysis/AudioIntelligence.h"
#include "analysis/AnalysisTestSignals.h"
#include "media/FFmpegAudioFormat.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/SlowInputStream.h"

#include <gtest/gtest.h>

using namespace analysistest;

namespace
{
// The loudness fields of a song record.
struct Song
{
    float gainDb = 0.0f;
    float targetLufs = -15.0f;
    float measuredLufs = 0.0f;
    bool loudnessMeasured = false;
};


// Builds a single-file job item whose key is the full path prefixed with "S|", so two calls for
// the same file give equal keys; later tests compare a result's songKey against a second call.
LoudnessJobItem itemFor (const juce::File& file, int row)
{
    LoudnessJobItem item;
    item.songKey = "S|" + file.getFullPathName();
    item.rowHint = row;
    item.mediaFile = file;
    return item;
}
} // namespace

// Each case traces the clamp: -14 minus -6 is -8 and passes through; -14 minus -40 is 26 but comes
// back as +12; -30 minus 5 is -35 but comes back as -24. The gain therefore stays within -24 to
// +12 dB, and the last case shows that no rounding to tenths happens.
TEST (LoudnessAutoLevel, GainIsTargetMinusMeasuredWithinTheVolumeRange)
{
    struct Case { double measured; float target; float gain; };
    for (auto c : { Case { -6.0, -14.0f, -8.0f }, Case { -40.0, -14.0f, 12.0f }, Case { 5.0, -30.0f, -24.0f }, Case { -14.04, -14.0f, 0.04f } })
    {
        SCOPED_TRACE (c.measured);
        EXPECT_NEAR (autoLevelGainDb (c.target, c.measured), c.gain, 1e-5f);

        // A fresh Song for each case, so no earlier case's values can satisfy the checks below.
        Song song;
        // applyAutoLevel writes the gain, both LUFS values and the measured flag together,
        // narrowing the measured value to float.
        applyAutoLevel (song, c.target, c.measured);
        EXPECT_NEAR (song.gainDb, c.gain, 1e-5f);
        EXPECT_EQ (song.measuredLufs, (float) c.measured);
        EXPECT_EQ (song.targetLufs, c.target);
        EXPECT_TRUE (song.loudnessMeasured);
    }
}

TEST (LoudnessAutoLevel, PlaylistTargetIsClampedAndTextsReadAsTheUserSeesThem)
{
    // Targets outside -30 to -5 LUFS are pulled to the nearer bound, and values inside pass
    // unchanged.
    EXPECT_EQ (clampPlaylistTargetLufs (-40.0), -30.0);
    EXPECT_EQ (clampPlaylistTargetLufs (0.0), -5.0);
    EXPECT_EQ (clampPlaylistTargetLufs (-14.0), -14.0);

    // Labels round to one decimal, so -14.04 reads -14.0, and an unmeasured song shows dashes
    // whatever value it holds.
    EXPECT_EQ (measuredLoudnessLabelText (true, -14.04f), "Measured: -14.0 LUFS");
    EXPECT_EQ (measuredLoudnessLabelText (false, -14.0f), "Measured: -- LUFS");
    EXPECT_EQ (autoLevelCompleteMessage (-20.04, 6.04f), "Measured LUFS: -20.0\nApplied Gain: 6.0 dB");
    // The flag chooses Mixing over Analysing, and the counts appear as given.
    EXPECT_EQ (playlistProgressButtonText (true, 2, 7), "Mixing 2/7");
    EXPECT_EQ (playlistProgressButtonText (false, 3, 10), "Analysing 3/10");
}

TEST (LoudnessAutoLevel, PlaylistSummaries)
{
    // The counts pick the singular or plural ("1 track" against "0 tracks"), and a cancelled run
    // changes the title and reports how far it got out of the total.
    struct Case { int levelled, failed; bool cancelled; int processed, total; const char* title; const char* message; };
    const Case cases[] = {
        { 1, 1, false, 2, 2, "Playlist Auto Level Complete", "1 track auto-levelled.\n1 track could not be analysed." },
        { 3, 0, true, 3, 10, "Playlist Analysis Cancelled", "3 tracks auto-levelled.\nAnalysis was cancelled after 3 of 10 tracks." },
        { 0, 2, false, 2, 2, "Playlist Auto Level Complete", "0 tracks auto-levelled.\n2 tracks could not be analysed." },
    };

    for (const auto& c : cases)
    {
        const auto summary = buildPlaylistLevelSummary (c.levelled, c.failed, c.cancelled, c.processed, c.total);
        EXPECT_EQ (summary.title, c.title);
        EXPECT_EQ (summary.message, c.message);
    }
}

TEST (LoudnessAnalysisRunner, SongsAreFoundAgainByIdentity)
{
    // Row B appears twice so the hint can be seen deciding between duplicates.
    juce::StringArray rows { "A", "B", "C", "B" };
    const auto keyOf = [&] (int row) { return rows[row]; };

    EXPECT_EQ (findSongRowByIdentity (rows.size(), keyOf, "C", 2), 2);
    EXPECT_EQ (findSongRowByIdentity (rows.size(), keyOf, "C", 0), 2);   // moved since the start
    EXPECT_EQ (findSongRowByIdentity (rows.size(), keyOf, "B", 3), 3);   // the same song twice: its own row
    // A hint past the end falls back to the first matching row.
    EXPECT_EQ (findSongRowByIdentity (rows.size(), keyOf, "B", 9), 1);
    EXPECT_EQ (findSongRowByIdentity (rows.size(), keyOf, "Z", 0), -1);  // removed
    // An empty key is never found.
    EXPECT_EQ (findSongRowByIdentity (rows.size(), keyOf, "", 0), -1);
}

TEST (LoudnessAnalysisRunner, MediaMustBePresentForTheWorkList)
{
    ScratchFolder scratch;
    const auto present = scratch.file ("present.wav");
    ASSERT_TRUE (present.replaceWithText ("x"));
    const auto missing = scratch.file ("missing.wav");

    // Only existence is judged here: the file holds text, not audio, and still counts as present.
    EXPECT_TRUE (songMediaIsPresent (itemFor (present, 0)));
    EXPECT_FALSE (songMediaIsPresent (itemFor (missing, 0)));

    auto stems = itemFor (missing, 0); // a multitrack song is judged by its stems only
    stems.stems = { { present }, { present } };
    EXPECT_TRUE (songMediaIsPresent (stems));
    // One missing stem among present ones is enough to fail the whole item.
    stems.stems.push_back ({ missing });
    EXPECT_FALSE (songMediaIsPresent (stems));
}

TEST (LoudnessAnalysisRunner, AutoLevelBringsASongToItsTarget)
{
    ScratchFolder scratch;
    const double rate = 48000.0;
    juce::Random random (3);
    // Quiet noise plus a quiet sine, which the test expects to need positive gain to reach -14
    // LUFS.
    const auto audio = makeSignal (2, rate, 6.0, [&] (int, int i)
                                   { return 0.05f * (random.nextFloat() * 2.0f - 1.0f) + sine (330.0, rate, i, 0.03f); });
    const auto file = scratch.file ("song.wav");
    ASSERT_TRUE (writeWav (file, audio, rate));

    LoudnessAnalysisRunner runner (makeBasicAudioReaderFactory());
    std::optional<LoudnessJobResult> result;
    // analyseTrack returns at once and the callback comes later through the message loop, so the
    // test pumps messages until a result exists.
    runner.analyseTrack (itemFor (file, 0), [&] (const LoudnessJobResult& r) { result = r; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return result.has_value(); }));

    ASSERT_TRUE (result->success);
    EXPECT_EQ (result->songKey, itemFor (file, 0).songKey);

    Song song;
    const float target = -14.0f;
    applyAutoLevel (song, target, result->lufs);
    EXPECT_GT (song.gainDb, 0.0f);

    // Play it back at that gain and measure again.
    auto levelled = audio;
    // Applying the gain to the samples and measuring the new file closes the loop: the gain is
    // right only if the re-measured loudness lands within 0.1 LU of the target.
    levelled.applyGain (juce::Decibels::decibelsToGain (song.gainDb));
    const auto levelledFile = scratch.file ("levelled.wav");
    ASSERT_TRUE (writeWav (levelledFile, levelled, rate));

    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), { levelledFile });
    ASSERT_TRUE (r.ok);
    EXPECT_NEAR (r.lufs, target, 0.1);
}

TEST (LoudnessAnalysisRunner, FailedMeasurementIsReportedAsFailure)
{
    ScratchFolder scratch;
    LoudnessAnalysisRunner runner (makeBasicAudioReaderFactory());
    std::optional<LoudnessJobResult> result;
    // Row hint 4 must come back unchanged, so the caller can locate the row even when the
    // measurement failed.
    runner.analyseTrack (itemFor (scratch.file ("missing.wav"), 4), [&] (const LoudnessJobResult& r) { result = r; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return result.has_value(); }));
    EXPECT_FALSE (result->success);
    EXPECT_EQ (result->rowHint, 4);
}

TEST (LoudnessAnalysisRunner, CancelledPlaylistStopsBeforeItsNextSongAndKeepsWhatWasMeasured)
{
    juce::WaitableEvent thirdSongStarted, releaseThirdSong;
    std::atomic<int> measured { 0 };

    // Row 2 blocks in the measurer until released, so the test can cancel while the third song is
    // in progress; each row reports -20 minus its row number.
    LoudnessAnalysisRunner runner ([&] (const LoudnessJobItem& item, double& lufs)
    {
        if (item.rowHint == 2)
        {
            thirdSongStarted.signal();
            releaseThirdSong.wait (10000);
        }
        lufs = -20.0 - item.rowHint;
        ++measured;
        return true;
    });

    std::vector<LoudnessJobItem> items;
    for (int row = 0; row < 10; ++row)
        items.push_back (itemFor (juce::File ("/song" + juce::String (row) + ".wav"), row));

    std::vector<int> progress;
    bool finished = false, cancelled = false;
    int processed = -1, total = -1;
    std::vector<LoudnessJobResult> results;

    // Progress receives the count done so far; completion receives the results, the cancel flag,
    // the number processed and the list size.
    ASSERT_TRUE (runner.analysePlaylist (items,
                                         [&] (int k, int, bool) { progress.push_back (k); },
                                         [&] (const std::vector<LoudnessJobResult>& r, bool c, int p, int t)
                                         {
                                             results = r;
                                             cancelled = c;
                                             processed = p;
                                             total = t;
                                             finished = true;
                                         }));
    EXPECT_TRUE (runner.isPlaylistRunning());
    // A second request while a playlist runs is refused with false.
    EXPECT_FALSE (runner.analysePlaylist (items, {}, {})); // one playlist analysis at a time

    ASSERT_TRUE (thirdSongStarted.wait (10000));
    // Cancel is requested before the third song is released, so that song still finishes and
    // counts, and the runner stops before the fourth: 3 processed of 10, and 3 measured.
    runner.requestPlaylistCancel();
    releaseThirdSong.signal();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished; }));
    EXPECT_TRUE (cancelled);
    EXPECT_EQ (processed, 3);
    EXPECT_EQ (total, 10);
    EXPECT_EQ (measured.load(), 3);
    EXPECT_EQ (progress, (std::vector<int> { 1, 2, 3 }));
    ASSERT_EQ (results.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (results[(size_t) i].success);
        EXPECT_EQ (results[(size_t) i].songKey, items[(size_t) i].songKey);
        EXPECT_EQ (results[(size_t) i].lufs, -20.0 - i);
    }
    EXPECT_FALSE (runner.isPlaylistRunning());

    // The runner takes a new playlist afterwards.
    finished = false;
    // Completion with no cancel and one processed proves that the cancel flag was cleared for the
    // new run.
    ASSERT_TRUE (runner.analysePlaylist ({ items[0] }, {}, [&] (const auto&, bool c, int p, int) { finished = ! c && p == 1; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return finished; }));
}

TEST (LoudnessAnalysisRunner, DestroyingTheRunnerJoinsItsThreadsAndDropsTheirResults)
{
    std::atomic<bool> started { false }, stoppedByShutdown { false };
    bool delivered = false;

    {
        // This measurer spins until its thread is asked to exit, so it returns only when the
        // runner's destructor stops and joins the thread.
        LoudnessAnalysisRunner runner ([&] (const LoudnessJobItem&, double& lufs)
        {
            started = true;
            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (2);
            stoppedByShutdown = true;
            lufs = -10.0;
            return true;
        });

        runner.analyseTrack (itemFor (juce::File ("/a.wav"), 0), [&] (const LoudnessJobResult&) { delivered = true; });
        // Both kinds of job are started before the runner goes out of scope.
        runner.analysePlaylist ({ itemFor (juce::File ("/b.wav"), 1) }, {}, [&] (const auto&, bool, int, int) { delivered = true; });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return started.load(); }));
    }

    EXPECT_TRUE (stoppedByShutdown); // joined before the runner was gone
    // Messages are pumped for 100 ms after the runner is gone, and any result from the joined
    // threads must have been dropped rather than delivered.
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_FALSE (delivered);
}

TEST (LoudnessAnalysisRunner, ShutDownStopsAMeasurementInsideASlowReadAndJoinsItsThread)
{
    ScratchFolder scratch;
    const auto mp3 = scratch.file ("long.mp3");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:duration=30", "-ac", "2",
                              "-c:a", "libmp3lame", "-b:a", "128k", "file:" + mp3.getFullPathName() }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (mp3.loadFileAsData (bytes));

    // The first 64 KB (about 4 s of the song) come at once; after that 4 bytes every 25 ms, so
    // one chunk of the analysis takes half a minute. Shared, so that a thread that outlived
    // the runner would not write to this test's stack.
    struct Seen
    {
        std::atomic<int> slowReads { 0 };
        std::atomic<bool> measuring { false }, returned { false }, delivered { false };
    };
    auto seen = std::make_shared<Seen>();
    // The aliasing shared_ptr constructor points at slowReads but keeps the whole Seen alive, so
    // the stream can still count reads after this scope ends.
    auto slowReadCount = std::shared_ptr<std::atomic<int>> (seen, &seen->slowReads);

    // Each call opens a fresh FFmpeg reader over the MP3 bytes, which the factory captured by
    // value.
    const AudioReaderFactory slowDisk = [bytes, slowReadCount] (const juce::File&) -> std::unique_ptr<juce::AudioFormatReader>
    {
        FFmpegAudioFormat format;
        juce::String error;
        return format.openReader (std::make_unique<SlowInputStream> (bytes, 64 * 1024, 4, 25, slowReadCount), error);
    };

    {
        LoudnessAnalysisRunner runner ([seen, slowDisk] (const LoudnessJobItem& item, double& lufs)
        {
            seen->measuring = true;
            const bool measured = measureSongLoudness (item, slowDisk, lufs);
            seen->returned = true;
            return measured;
        });

        runner.analyseTrack (itemFor (mp3, 0), [seen] (const LoudnessJobResult&) { seen->delivered = true; });
        // More than three slow reads shows the measurement is inside the slow tail when the scope
        // closes and the runner is destroyed.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return seen->slowReads.load() > 3; }, 30000)) << "the measurement reached the slow part";
    }

    // The runner's destructor joined the thread after the measurement returned: it was not killed.
    EXPECT_TRUE (seen->returned.load());
    pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_FALSE (seen->delivered.load());
}

TEST (LoudnessAnalysisRunner, JobItemsTakeTheSongsStemSettings)
{
    struct Stem { juce::File path; bool mono = false; float gainDb = 0.0f; };
    // loudnessJobItemFor and stemMixInputsFor accept this local type and later PlaylistItem, so
    // they rely only on these member names.
    struct Record { juce::File path; juce::Array<juce::File> stemFiles; juce::Array<Stem> stems; };

    Record single;
    single.path = juce::File ("/music/song.m4a");
    const auto singleItem = loudnessJobItemFor (single, 3, "S|1|2|3");
    // A record without stems gives a single-file item with its path, its row and the key exactly
    // as passed.
    EXPECT_FALSE (singleItem.isMultitrack());
    EXPECT_EQ (singleItem.mediaFile, single.path);
    EXPECT_EQ (singleItem.rowHint, 3);
    EXPECT_EQ (singleItem.songKey, "S|1|2|3");

    Record legacy;
    legacy.stemFiles = { juce::File ("/stems/a.wav"), juce::File ("/stems/b.wav") };
    // Bare stemFiles become stems with no mono flag and 0 dB gain.
    const auto legacyStems = stemMixInputsFor (legacy);
    ASSERT_EQ (legacyStems.size(), 2u);
    EXPECT_EQ (legacyStems[1].file, juce::File ("/stems/b.wav"));
    EXPECT_FALSE (legacyStems[1].mono);
    EXPECT_EQ (legacyStems[1].gainDb, 0.0f);

    Record multitrack = legacy; // stems, when present, are the authority
    multitrack.stems.add ({ juce::File ("/stems/a.wav"), true, -3.5f });
    const auto stems = stemMixInputsFor (multitrack);
    // One entry in stems wins over the two stemFiles copied from the legacy record.
    ASSERT_EQ (stems.size(), 1u);
    EXPECT_TRUE (stems[0].mono);
    EXPECT_EQ (stems[0].gainDb, -3.5f);
}

TEST (LoudnessAnalysisRunner, SetlistSongsBecomeJobItemsKeyedByTheirMediaSignature)
{
    PlaylistItem song;
    song.path = juce::File ("/stems/a.wav");
    song.stemFiles = { juce::File ("/stems/a.wav") };
    StemInfo stem;
    stem.path = juce::File ("/stems/a.wav");
    stem.mono = true;
    stem.gainDb = -6.0f;
    song.stems.add (stem);

    // The key is whatever string the caller passes; setlists pass the song's media signature.
    const auto item = loudnessJobItemFor (song, 2, songMediaSignature (song));
    EXPECT_TRUE (item.isMultitrack());
    EXPECT_EQ (item.songKey, songMediaSignature (song));
    ASSERT_EQ (item.stems.size(), 1u);
    EXPECT_TRUE (item.stems[0].mono);
    EXPECT_EQ (item.stems[0].gainDb, -6.0f);
}
