/*
 * Tests drive IntermissionPlayer through IntermissionRig, which supplies generated tone files, a
 * prepared player and a renderBlock step. Each test makes tracks, calls start with a queue and
 * options, then renders block by block. After each block it reads the result (newTrackIndex,
 * stopped), getLastBlockGains, positions and the rendered samples. Some tests wrap the audio
 * reader factory to record which threads read, or to hold a read open. With that, they check that
 * rendering never reads a file, that a late first read starts the track at its first sample, and
 * that a stuck read does not stop the player from being destroyed. Re-preparing tests change the
 * rate or block settings mid-play and compare positions and waveform continuity.
 */
#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "common/WorkerThread.h"
#include "intermission/ClickTracks.h"
#include "intermission/IntermissionRig.h"
#include "support/NeverReturningRead.h"
#include "support/PassThroughReader.h"

#include <set>
#include <thread>

// Two 2.5 s tracks with a 1 s crossfade are rendered for 6 s. Outside a crossfade the current gain
// starts each block at 1. Inside one, the squared gains of both decks sum to 1 at both ends of the
// block.
TEST (IntermissionPlayer, CrossfadeGainsAreEqualPowerAtEveryBlock)
{
    IntermissionRig rig;
    const auto a = rig.makeTrack ("a", 2.5, 200.0), b = rig.makeTrack ("b", 2.5, 300.0);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a), IntermissionRig::entry (b) }, 0, IntermissionRig::options (1.0)));

    int crossfadeBlocks = 0, joins = 0;
    // The block count covers 6 s of audio, whatever block size the rig uses.
    for (int i = 0; i < (int) (6.0 / rig.blockSeconds()); ++i)
    {
        const auto r = rig.renderBlock();
        joins += r.newTrackIndex >= 0 ? 1 : 0;
        const auto g = rig.player.getLastBlockGains();
        if (! g.incomingRendered)
        {
            EXPECT_FLOAT_EQ (g.currentStart, 1.0f);
            continue;
        }
        ++crossfadeBlocks;
        // Equal power: at mid-fade both gains are about 0.7071, and 0.5 + 0.5 = 1.
        EXPECT_NEAR (g.currentStart * g.currentStart + g.incomingStart * g.incomingStart, 1.0, 1.0e-5) << i;
        EXPECT_NEAR (g.currentEnd * g.currentEnd + g.incomingEnd * g.incomingEnd, 1.0, 1.0e-5) << i;
    }
    EXPECT_GE (joins, 2);
    // There are at least two 1 s crossfades. Two blocks of slack allow for partial blocks at the
    // edges of each fade.
    EXPECT_GE (crossfadeBlocks, 2 * (int) (1.0 / rig.blockSeconds()) - 2);
    // A two-track queue wraps round, so the player is still running after both tracks have played.
    EXPECT_TRUE (rig.player.isActive()) << "two tracks loop";
}

// Where a crossfade starts and how long it runs, for each crossfade setting: it starts at the
// first poll at or after the audible end minus the lead, and ends at the audible end.
TEST (IntermissionPlayer, TheCrossfadeStartsAtItsLeadTimeBeforeTheAudibleEnd)
{
    // Each case gives the crossfade setting, whether crossfades are on, and the lead the start is
    // expected to have before the 3 s audible end.
    struct Case { double crossfade; bool enabled; double lead; };
    const double length = 3.0;
    // Cases: an enabled 1 s fade leads by 1 s. A disabled fade leads by 0.08 s whatever the
    // setting. An enabled 0 s setting leads by 0.04 s. A 5 s setting on a 3 s track leads by 3 -
    // 0.08 = 2.92 s.
    for (const auto c : { Case { 1.0, true, 1.0 }, Case { 0.0, false, 0.08 }, Case { 2.0, false, 0.08 },
                          Case { 0.0, true, 0.04 }, Case { 5.0, true, length - 0.08 } })
    {
        SCOPED_TRACE (juce::String (c.crossfade) + (c.enabled ? " on" : " off"));
        // The 128-sample blocks keep the poll granularity, and so the tolerance below, small.
        IntermissionRig rig (128);
        const auto a = rig.makeTrack ("a", length), b = rig.makeTrack ("b", length, 300.0);
        ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a), IntermissionRig::entry (b) }, 0, IntermissionRig::options (c.crossfade, c.enabled)));

        double startedAt = -1.0;
        int blocks = 0;
        for (int i = 0; i < (int) (4.0 / rig.blockSeconds()) && blocks == 0; ++i)
        {
            const double before = rig.player.getCurrentTrackPosition();
            const auto r = rig.renderBlock();
            if (r.newTrackIndex == 1)
            {
                // The incoming track was started inside this block, so the start is taken as the
                // block's end: the position read before the block plus one block.
                startedAt = before + rig.blockSeconds();
                // Counted until the new track is the current one (a long setting chains the next crossfade at once).
                while (rig.player.getCurrentTrackIndex() != 1 && blocks < 100000)
                {
                    rig.renderBlock();
                    ++blocks;
                }
            }
        }
        ASSERT_GE (startedAt, 0.0);
        // For the 1 s case the start must fall in [2.0, 2.0 + one block]. The fade is polled at or
        // after the lead point, never before it.
        EXPECT_GE (startedAt, length - c.lead - 1.0e-6);
        EXPECT_LE (startedAt, length - c.lead + rig.blockSeconds() + 1.0e-6);
        // Blocks rendered until track 1 became current, converted to seconds, give the crossfade's
        // running time.
        const double ran = blocks * rig.blockSeconds();
        EXPECT_NEAR (ran, length - startedAt, 2 * rig.blockSeconds()) << "ends at the audible end";
        EXPECT_EQ (rig.player.getCurrentTrackIndex(), 1);
    }
}

TEST (IntermissionPlayer, AJumpCrossfadesOverTheShortestOfRemainderSettingAndIncomingTrack)
{
    struct Case { double crossfade, incomingLength, expected; };
    // At 0.5 s into a 3 s track: min (remaining 2.5 s, the setting, incoming length - 0.1 s).
    for (const auto c : { Case { 0.7, 3.0, 0.7 }, Case { 2.0, 1.0, 0.9 }, Case { 0.1, 3.0, 0.35 } })
    {
        SCOPED_TRACE (c.crossfade);
        IntermissionRig rig (128);
        const auto a = rig.makeTrack ("a", 3.0), b = rig.makeTrack ("b", 3.0, 300.0), t = rig.makeTrack ("c", c.incomingLength, 400.0);
        ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a), IntermissionRig::entry (b), IntermissionRig::entry (t) }, 0,
                                       IntermissionRig::options (c.crossfade)));
        // Play to at least 0.5 s so the remaining time is about 2.5 s.
        while (rig.player.getCurrentTrackPosition() < 0.5)
            rig.renderBlock();

        // jumpToTrack returns -1 when it refuses and the target index when it accepts. Refused are
        // the current track, an index past the three-entry queue, and any jump while a crossfade
        // runs.
        EXPECT_EQ (rig.player.jumpToTrack (0, true, -1), -1) << "the playing track";
        EXPECT_EQ (rig.player.jumpToTrack (7, true, -1), -1);
        ASSERT_EQ (rig.player.jumpToTrack (2, true, -1), 2);
        EXPECT_EQ (rig.player.jumpToTrack (1, true, -1), -1) << "while a crossfade is under way";

        int blocks = 0;
        // The cap of 1000 blocks keeps the loop finite if the jump never completes.
        while (rig.player.getCurrentTrackIndex() != 2 && blocks < 1000)
        {
            rig.renderBlock();
            ++blocks;
        }
        EXPECT_NEAR (blocks * rig.blockSeconds(), c.expected, 2 * rig.blockSeconds());
        // The history holds only the tracks made current: the start and the jump target, not the
        // skipped index 1. Next after index 2, the last of three, is expected to be 0.
        EXPECT_EQ (rig.player.getHistory(), (std::vector<int> { 0, 2 }));
        EXPECT_EQ (rig.player.getNextTrackIndex(), 0);
    }
}

TEST (IntermissionPlayer, TalkOverRampsOver160MsAndRestartsFromTheGainReached)
{
    IntermissionRig rig (128);
    const auto a = rig.makeTrack ("a", 10.0);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a) }, 0, IntermissionRig::options (1.0)));
    rig.renderBlock();

    // A -18 dB duck as linear gain: 10^(-0.9) ≈ 0.1259.
    const float duck = std::pow (10.0f, -18.0f / 20.0f);
    // The 160 ms ramp in whole blocks, rounded up. At 8000 Hz and 128 samples that is ceil(1280 /
    // 128) = 10 blocks.
    const int rampBlocks = (int) std::ceil (0.16 * rig.rate / rig.blockSize);
    rig.player.setTalkOver (true, -18.0f);
    float previousEnd = 1.0f;
    for (int i = 0; i < rampBlocks + 2; ++i)
    {
        rig.renderBlock();
        const auto g = rig.player.getLastBlockGains();
        // Each block's start gain equals the previous block's end gain, so the ramp has no step
        // between blocks.
        EXPECT_FLOAT_EQ (g.currentStart, previousEnd) << "never jumps, block " << i;
        // Until the ramp's last block the gain stays above the duck level. From that block on it
        // sits at the duck level.
        if (i < rampBlocks - 1)
            EXPECT_GT (g.currentEnd, duck + 1.0e-4f) << i;
        else
            EXPECT_NEAR (g.currentEnd, duck, 1.0e-5) << i;
        previousEnd = g.currentEnd;
    }

    // Off and on again inside the ramp: it turns round from where it got to.
    rig.player.setTalkOver (false, -18.0f);
    rig.renderBlock();
    // One block after switching off, the gain has risen part way from the duck level.
    const float reached = rig.player.getLastBlockGains().currentEnd;
    EXPECT_GT (reached, duck);
    rig.player.setTalkOver (true, -18.0f);
    rig.renderBlock();
    // Switching on again starts from the gain reached, not from 1, and heads back down.
    EXPECT_FLOAT_EQ (rig.player.getLastBlockGains().currentStart, reached);
    EXPECT_LT (rig.player.getLastBlockGains().currentEnd, reached);
}

TEST (IntermissionPlayer, AFadeOutRunsLinearlyFor1Point25SecondsThenThePollStops)
{
    IntermissionRig rig (100);
    const auto a = rig.makeTrack ("a", 10.0, 200.0, 0.0, 0.0, 0.5f);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a) }, 0, IntermissionRig::options (1.0)));
    rig.renderBlock();
    // Pause first, to show that startFadeOut resumes a paused player.
    ASSERT_TRUE (rig.player.setPaused (true));
    ASSERT_TRUE (rig.player.startFadeOut());
    EXPECT_FALSE (rig.player.isPaused()) << "a paused player resumes to fade";
    EXPECT_FALSE (rig.player.setPaused (true)) << "no pause while fading";

    // The fade's length in blocks: 1.25 s × rate / 100 samples. At 8000 Hz that is 100 blocks.
    const int fadeBlocks = (int) (1.25 * rig.rate / rig.blockSize);
    float peakFirst = 0, peakLast = 0;
    bool stopped = false;
    for (int i = 0; i < fadeBlocks + 3 && ! stopped; ++i)
    {
        const auto r = rig.renderBlock();
        const float peak = rig.block.getMagnitude (0, 0, rig.blockSize);
        if (i == 0)
            peakFirst = peak;
        if (i == fadeBlocks - 1)
            peakLast = peak;
        if (r.stopped)
        {
            stopped = true;
            // The stop is reported on the block that renders the fade's last samples, index
            // fadeBlocks - 1.
            EXPECT_EQ (i, fadeBlocks - 1) << "the poll after the fade's last block";
        }
    }
    EXPECT_TRUE (stopped);
    // The first fade block is still near the track's 0.5 level.
    EXPECT_GT (peakFirst, 0.45f);
    // A linear fade over N blocks leaves about 0.5 × 2/N in the peak of its last block, plus 0.01
    // slack.
    EXPECT_LT (peakLast, 0.5f * 2.0f / fadeBlocks + 0.01f);
    EXPECT_FALSE (rig.player.isActive());
    // Once stopped, further blocks are silent.
    rig.player.renderNextBlock (rig.block, 0, rig.blockSize);
    EXPECT_EQ (rig.block.getMagnitude (0, 0, rig.blockSize), 0.0f);
}

TEST (IntermissionPlayer, SkipSilencePlaysFromTheAudibleStartToTheAudibleEnd)
{
    IntermissionRig rig (128);
    const auto a = rig.makeTrack ("a", 2.0, 200.0, 1.0, 1.5), b = rig.makeTrack ("b", 2.0, 300.0, 1.0, 1.5);
    auto ea = IntermissionRig::entry (a), eb = IntermissionRig::entry (b);
    // Each source is 4.5 s with audio between 1 s and 3 s, so the played length is 2 s.
    for (auto* e : { &ea, &eb })
    {
        e->audibleStartSeconds = 1.0;
        e->audibleEndSeconds = 3.0;
        e->sourceDurationSeconds = 4.5;
    }
    // Crossfades are off, so tracks join end to start and any silence between them would show as a
    // gap.
    ASSERT_TRUE (rig.player.start ({ ea, eb }, 0, IntermissionRig::options (0.0, false)));
    EXPECT_NEAR (rig.player.getCurrentDeck().playLengthSeconds, 2.0, 1.0e-9);

    ClickDetector detector (rig.rate, 300.0);
    int joins = 0;
    for (int i = 0; i < (int) (5.0 / rig.blockSeconds()); ++i)
    {
        joins += rig.renderBlock().newTrackIndex >= 0 ? 1 : 0;
        detector.feed (rig.block, rig.blockSize);
        if (i == 0)
            EXPECT_GT (rig.block.getMagnitude (0, 0, rig.blockSize), 0.4f) << "no leading silence";
    }
    // With a 2 s play length, 5 s of rendering holds joins at 2 s and 4 s.
    EXPECT_EQ (joins, 2);
    EXPECT_EQ (detector.gaps, 0) << "no silence between the tracks";
    EXPECT_EQ (detector.clicks, 0);
}

TEST (IntermissionPlayer, AOneTrackQueueLoopsAndShuffleNeverRepeatsTheTrackPlaying)
{
    IntermissionRig rig (256);
    const auto a = rig.makeTrack ("a", 1.0);
    // A single 1 s track with a 0.3 s crossfade restarts itself every 1.0 - 0.3 = 0.7 s.
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a) }, 0, IntermissionRig::options (0.3)));
    int joins = 0;
    for (int i = 0; i < (int) (2.5 / rig.blockSeconds()); ++i)
        joins += rig.renderBlock().newTrackIndex == 0 ? 1 : 0;
    EXPECT_EQ (joins, 3) << "at 0.7, 1.4 and 2.1 s";
    EXPECT_TRUE (rig.player.isActive());

    std::vector<IntermissionQueueEntry> queue;
    for (int i = 0; i < 4; ++i)
        queue.push_back (IntermissionRig::entry (rig.makeTrack ("s" + juce::String (i), 0.5, 200.0 + 50 * i)));
    auto o = IntermissionRig::options (0.1);
    o.shuffle = true;
    // Shuffle starts from index 2.
    ASSERT_TRUE (rig.player.start (queue, 2, o));
    int last = rig.player.getCurrentTrackIndex(), changes = 0;
    for (int i = 0; i < (int) (6.0 / rig.blockSeconds()); ++i)
        if (const auto r = rig.renderBlock(); r.newTrackIndex >= 0)
        {
            // No new track may equal the one playing.
            EXPECT_NE (r.newTrackIndex, last);
            last = r.newTrackIndex;
            ++changes;
        }
    // Each track lasts about 0.5 - 0.1 = 0.4 s, so 6 s gives well over 8 changes.
    EXPECT_GE (changes, 8);
}

TEST (IntermissionPlayer, PauseDuringACrossfadeStopsBothDecksAndResumeRestartsBoth)
{
    IntermissionRig rig (128);
    const auto a = rig.makeTrack ("a", 2.0), b = rig.makeTrack ("b", 2.0, 300.0);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a), IntermissionRig::entry (b) }, 0, IntermissionRig::options (1.0)));
    // Render until the incoming deck has been heard, then one more block so the crossfade is well
    // under way.
    while (! rig.player.getLastBlockGains().incomingRendered)
        rig.renderBlock();
    rig.renderBlock();

    // Pausing stops both decks, not just the current one.
    ASSERT_TRUE (rig.player.setPaused (true));
    EXPECT_FALSE (rig.player.getCurrentDeck().isPlaying());
    EXPECT_FALSE (rig.player.getIncomingDeck().isPlaying());
    const double held = rig.player.getCurrentTrackPosition();
    rig.renderBlock();
    // A paused block is silent, and the position does not advance.
    EXPECT_EQ (rig.block.getMagnitude (0, 0, rig.blockSize), 0.0f);
    EXPECT_DOUBLE_EQ (rig.player.getCurrentTrackPosition(), held);

    // Resuming restarts both decks, and the next block still mixes in the incoming deck.
    ASSERT_TRUE (rig.player.setPaused (false));
    EXPECT_TRUE (rig.player.getCurrentDeck().isPlaying());
    EXPECT_TRUE (rig.player.getIncomingDeck().isPlaying());
    rig.renderBlock();
    EXPECT_TRUE (rig.player.getLastBlockGains().incomingRendered) << "the crossfade goes on";
}

// A device may deliver more than it promised; the music must go on, not fall silent.
TEST (IntermissionPlayer, ABlockLargerThanPreparedIsRenderedInFull)
{
    // The 64-sample prepared size is far below the 1000-sample block rendered later.
    IntermissionRig rig (64);
    const auto a = rig.makeTrack ("a", 3.0);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a) }, 0, IntermissionRig::options (1.0)));
    rig.renderBlock();

    juce::AudioBuffer<float> big (2, 1000);
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // Wait, for at most 20 s, until 1000 samples are read ahead, so the large block has audio for
    // its whole length.
    while (! rig.player.isReadAheadReady (1000) && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    rig.player.renderNextBlock (big, 0, 1000);
    // Both the start of channel 0 and the end of channel 1 must carry the tone.
    EXPECT_GT (big.getMagnitude (0, 0, 100), 0.4f);
    EXPECT_GT (big.getMagnitude (1, 900, 100), 0.4f);

    // The same samples as prepared-size blocks would give.
    ClickDetector detector (rig.rate, 200.0);
    detector.feed (big, 1000);
    EXPECT_EQ (detector.clicks, 0);
    EXPECT_EQ (detector.gaps, 0);
}

namespace
{
// Passes reads through and notes which threads made them.
struct ThreadNotingReader final : PassThroughReader
{
    // The set of thread ids is shared with the test, which reads it after rendering.
    ThreadNotingReader (std::unique_ptr<juce::AudioFormatReader> r, std::shared_ptr<std::set<std::thread::id>> ids)
        : PassThroughReader (std::move (r)), readers (std::move (ids))
    {
    }
    // Each read first records the calling thread's id under the shared lock, then forwards the
    // read unchanged to the wrapped reader.
    bool readSamples (int* const* dest, int numDest, int startOffset, juce::int64 start, int num) override
    {
        {
            const juce::SpinLock::ScopedLockType l (lock);
            readers->insert (std::this_thread::get_id());
        }
        return inner->readSamples (dest, numDest, startOffset, start, num);
    }
    std::shared_ptr<std::set<std::thread::id>> readers;
    // A single static lock guards the set for every instance, and the test takes it too before
    // reading the set.
    static inline juce::SpinLock lock;
};
} // namespace

// A slow disk must never reach the audio thread: decks read ahead on a thread of their own.
TEST (IntermissionPlayer, DecksNeverReadTheirFilesOnTheRenderingThread)
{
    auto ids = std::make_shared<std::set<std::thread::id>>();
    auto basic = makeBasicAudioReaderFactory();
    // The factory wraps each basic reader so that every sample read is noted.
    IntermissionRig rig (128, 8000.0, [basic, ids] (const juce::File& f) -> std::unique_ptr<juce::AudioFormatReader>
                         {
                             auto r = basic (f);
                             return r == nullptr ? nullptr : std::make_unique<ThreadNotingReader> (std::move (r), ids);
                         });
    const auto a = rig.makeTrack ("a", 1.0), b = rig.makeTrack ("b", 1.0, 300.0);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a), IntermissionRig::entry (b) }, 0, IntermissionRig::options (0.5)));
    int joins = 0;
    for (int i = 0; i < (int) (2.5 / rig.blockSeconds()); ++i)
        joins += rig.renderBlock().newTrackIndex >= 0 ? 1 : 0;
    EXPECT_GE (joins, 2);

    const juce::SpinLock::ScopedLockType l (ThreadNotingReader::lock);
    // The set must not be empty: otherwise the check below would pass with no reads at all.
    EXPECT_FALSE (ids->empty());
    // The test thread calls start and every renderBlock, so its id must never appear among the
    // reading threads.
    EXPECT_EQ (ids->count (std::this_thread::get_id()), 0u) << "a deck read its file on the rendering thread";
}

// Intermission media opens through the audio-only reader: a video file plays its sound.
TEST (IntermissionPlayer, AVideoFilePlaysItsSoundThroughTheDefaultReader)
{
    ScopedTempFolder folder;
    const auto video = folder.getFile ("clip.mp4");
    // ffmpeg writes a 2 s MP4 with a test video stream and a 300 Hz sine audio stream.
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100",
                              "-t", "2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", video.getFullPathName() }));

    // An empty reader factory is passed to the rig.
    IntermissionRig rig (512, 44100.0, {});
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (video) }, 0, IntermissionRig::options (0.2)));
    float peak = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        rig.renderBlock();
        peak = std::max (peak, rig.block.getMagnitude (0, 0, rig.blockSize));
    }
    // Some block within 40 blocks must carry audible sound from the clip.
    EXPECT_GT (peak, 0.05f);
}

TEST (IntermissionPlayer, StartIsRefusedUnpreparedEmptyOrUnreadable)
{
    // This player is never given prepareToPlay.
    IntermissionPlayer unprepared (makeBasicAudioReaderFactory());
    IntermissionRig rig;
    const auto a = rig.makeTrack ("a", 1.0);
    // The unprepared player refuses the start, as do an empty queue, a text file named .wav, and a
    // file that does not exist.
    EXPECT_FALSE (unprepared.start ({ IntermissionRig::entry (a) }, 0, IntermissionRig::options()));
    EXPECT_FALSE (rig.player.start ({}, 0, IntermissionRig::options()));

    const auto junk = rig.folder.getFile ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("not audio"));
    EXPECT_FALSE (rig.player.start ({ IntermissionRig::entry (junk) }, 0, IntermissionRig::options()));
    EXPECT_FALSE (rig.player.start ({ IntermissionRig::entry (rig.folder.getFile ("none.wav")) }, 0, IntermissionRig::options()));
    EXPECT_FALSE (rig.player.isActive());
}

// The intermission player goes within its bounds while a track's read never returns: its
// reading thread is let go, and what the read returns into is kept.
TEST (IntermissionPlayer, GoesWhileATracksReadNeverReturns)
{
    // This rig only makes the track files. The player is built separately so the test can destroy
    // it on its own.
    IntermissionRig files;
    const auto track = files.makeTrack ("a", 2.0);
    auto stuck = std::make_shared<NeverReturningRead>();
    auto basic = makeBasicAudioReaderFactory();
    AudioReaderFactory factory = [basic, stuck] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
    {
        auto inner = basic (file);
        if (inner == nullptr)
            return nullptr;
        return std::make_unique<NeverReturningReader> (std::move (inner), stuck);
    };

    auto player = std::make_unique<IntermissionPlayer> (factory);
    player->prepareToPlay (256, 8000.0, 2);
    ASSERT_TRUE (player->start ({ IntermissionRig::entry (track) }, 0, IntermissionRig::options (0.0, false)));
    // Wait until the reading thread is inside the held read.
    ASSERT_TRUE (stuck->entered.wait (10000));

    // The overrun count is read before the reset, so the check below counts only this destruction.
    const int overrunsBefore = WorkerThread::getOverrunCount();
    // Destroying the player must finish within 10 s. The count rises by exactly one, for the
    // reading thread that did not stop.
    EXPECT_TRUE (finishesWithin (10000, [&] { player.reset(); })) << "the player waits for the read without a bound";
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore + 1);

    // Let the held read return, into the storage that was kept for it.
    EXPECT_TRUE (stuck->releaseAndWaitForReturn());
}

// The music starts where its track starts even when the device asks for blocks before the
// read-ahead has read anything (a busy disk, a loaded machine): the deck holds, silent and at
// its start, until the audio is there, rather than running on in silence and cutting in part-way
// through the waveform with a click.
TEST (IntermissionPlayer, MusicWhoseFirstReadIsLateStartsAtItsStartWithoutAClick)
{
    auto late = std::make_shared<NeverReturningRead>();
    auto basic = makeBasicAudioReaderFactory();
    IntermissionRig rig (512, 48000.0, [basic, late] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
                         {
                             auto inner = basic (file);
                             return inner == nullptr ? nullptr : std::make_unique<NeverReturningReader> (std::move (inner), late);
                         });
    // 275 Hz: the blocks below do not end on a zero crossing of the tone.
    const auto track = rig.makeTrack ("late", 4.0, 275.0);
    ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (track) }, 0, IntermissionRig::options (0.0, false)));
    ASSERT_TRUE (late->entered.wait (10000));

    ClickDetector detector (rig.rate, 1200.0);
    // Twenty blocks are rendered straight through renderNextBlock while the first read is still
    // held.
    for (int i = 0; i < 20; ++i)
    {
        rig.player.renderNextBlock (rig.block, 0, rig.blockSize);
        detector.feed (rig.block, rig.blockSize);
    }
    // While nothing has been read, the position stays exactly 0.
    EXPECT_EQ (rig.player.getCurrentTrackPosition(), 0.0) << "the deck held at the track's start";

    ASSERT_TRUE (late->releaseAndWaitForReturn());
    for (int i = 0; i < 40; ++i)
    {
        rig.renderBlock();
        detector.feed (rig.block, rig.blockSize);
        if (i == 0)
            EXPECT_NEAR (rig.block.getSample (0, 1), 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 275.0 / rig.rate), 1.0e-4f)
                << "the first block heard is the track's first";
    }
    EXPECT_EQ (detector.clicks, 0) << "a step in the waveform";
    EXPECT_EQ (detector.gaps, 0);
    // After the 40 blocks the position equals exactly 40 blocks, so no time was lost while the
    // deck held.
    EXPECT_NEAR (rig.player.getCurrentTrackPosition(), 40 * rig.blockSeconds(), 1.0e-6);
}

namespace
{
// A tone track at its own rate (a stereo 24-bit WAV), so that the deck resamples it to the rig's.
juce::File makeToneTrack (IntermissionRig& rig, const juce::String& name, double fileRate, double hz = 275.0)
{
    const auto file = rig.folder.getFile (name + ".wav");
    // A 4 s stereo 24-bit tone at 0.5 amplitude. If writing fails, an empty File comes back.
    return writeClickWav (file, makeTone (hz, 4.0, fileRate, 2, 0.5f), fileRate, 24) ? file : juce::File();
}
} // namespace

// JACK stops and starts a device's callback when its port connections change, and the callback
// prepares the player again with the same block size and rate while the music plays: the decks
// stay as they are. Preparing a playing deck's resampler again drops the samples it has read
// ahead and zeroes its filter, a step in the waveform; preparing its shifter restarts its latency.
TEST (IntermissionPlayer, PreparingAgainWithTheSameSettingsLeavesThePlayingTrackUntouched)
{
    struct Case { const char* name; double fileRate; bool stretched; };
    // Three cases: a 22050 Hz file resampled to 48000 Hz, a stretched track, and a file at the
    // device rate.
    for (const auto c : { Case { "resampled", 22050.0, false }, Case { "stretched", 48000.0, true }, Case { "as is", 48000.0, false } })
    {
        SCOPED_TRACE (c.name);
        IntermissionRig rig (512, 48000.0);
        const auto a = makeToneTrack (rig, "a", c.fileRate), b = makeToneTrack (rig, "b", c.fileRate, 300.0);
        auto o = IntermissionRig::options (1.0);
        o.tempoMatch = o.tempoBridge = c.stretched;   // 120 and 126 BPM meet between: the playing track is stretched
        ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a, 120.0), IntermissionRig::entry (b, 126.0) }, 0, o));
        // This confirms that the case set up the deck it means to test.
        ASSERT_EQ (rig.player.getCurrentDeck().isStretched(), c.stretched);

        // 33 blocks: the 275 Hz tone is near its peak there, not at a zero crossing.
        ClickDetector detector (rig.rate, 1200.0);
        for (int i = 0; i < 33; ++i)
        {
            rig.renderBlock();
            detector.feed (rig.block, rig.blockSize);
        }
        // Preparing again with the same block size and rate must leave the position exactly as it
        // was.
        const double before = rig.player.getCurrentTrackPosition();
        rig.player.prepareToPlay (rig.blockSize, rig.rate, 2);
        EXPECT_EQ (rig.player.getCurrentTrackPosition(), before);
        for (int i = 0; i < 30; ++i)
        {
            rig.renderBlock();
            detector.feed (rig.block, rig.blockSize);
        }
        EXPECT_EQ (detector.clicks, 0) << "a step in the waveform";
        EXPECT_EQ (detector.gaps, 0) << "silence inside the music";
        EXPECT_TRUE (rig.player.isActive());
    }
}

// Prepared at a new rate with its tracks loaded, the player plays them at their own speed: the
// resampler follows the new rate (and a track at the old device rate gets one).
TEST (IntermissionPlayer, PreparingAtANewRateKeepsTheLoadedTracksSpeed)
{
    for (const double fileRate : { 22050.0, 48000.0 })
    {
        SCOPED_TRACE (fileRate);
        // The rig starts at 48000 Hz. The 22050 Hz file already has a resampler there; the 48000
        // Hz file does not.
        IntermissionRig rig (512, 48000.0);
        const auto a = makeToneTrack (rig, "a", fileRate);
        ASSERT_TRUE (rig.player.start ({ IntermissionRig::entry (a) }, 0, IntermissionRig::options (0.0, false)));
        for (int i = 0; i < 10; ++i)
            rig.renderBlock();

        // At 44100 Hz the 48000 Hz file now needs a resampler.
        rig.rate = 44100.0;
        rig.player.prepareToPlay (rig.blockSize, rig.rate, 2);
        const double before = rig.player.getCurrentTrackPosition();
        const int blocks = 100;
        for (int i = 0; i < blocks; ++i)
            rig.renderBlock();
        // 100 blocks of 512 at 44100 Hz are about 1.161 s. Track time must advance by the same
        // amount, within 2 ms.
        EXPECT_NEAR (rig.player.getCurrentTrackPosition() - before, blocks * rig.blockSeconds(), 0.002)
            << "the track plays at its own speed at the new rate";
    }
}
