#include <gtest/gtest.h>

#include "media/WavDataCheck.h"
#include "common/WorkerThread.h"
#include "show/EngineRetirement.h"
#include "support/AudioFileWriter.h"
#include "support/MediaFixtures.h"
#include "support/NeverReturningRead.h"
#include "support/ShowPlayerRig.h"

#include <thread>

namespace
{
constexpr int block = ShowPlayerRig::block;
constexpr double rate = ShowPlayerRig::rate;

PlaylistItem songOf (const juce::File& file)
{
    PlaylistItem item;
    item.path = file;
    return item;
}
} // namespace

TEST (ShowPlayer, AStartedWavSoundsAndItsPositionFollowsTheRenderedBlocks)
{
    ShowPlayerRig rig;
    const auto item = songOf (rig.makeWav ("song", 3.0));

    ASSERT_TRUE (rig.start (item));
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isLoading());
    EXPECT_NEAR (rig.player.getSongLengthSeconds(), 3.0, 0.01);

    const auto b = rig.renderUntilSound();
    EXPECT_NEAR (b.getMagnitude (0, 0, block), 0.4f, 0.02f);
    EXPECT_NEAR (b.getMagnitude (1, 0, block), 0.4f, 0.02f);
    EXPECT_GT (rig.player.getPlayedSeconds(), 0.0);
    EXPECT_LE (rig.player.getPlayedSeconds(), 3.0);

    const auto playhead = rig.player.getPlayhead();
    EXPECT_EQ (playhead.playedSeconds, rig.player.getPlayedSeconds());
    EXPECT_EQ (playhead.tempoRatio, 1.0);
    EXPECT_NEAR (playhead.shifterLatencySeconds, rig.engine.getShifterLatencySeconds(), 1.0e-9);
}

TEST (ShowPlayer, ASongThatCannotBeReadDoesNotStart)
{
    ShowPlayerRig rig;
    auto notAudio = rig.dir.getChildFile ("not-audio.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("no samples here"));

    for (const auto& file : { notAudio, rig.dir.getChildFile ("missing.wav") })
    {
        EXPECT_FALSE (rig.start (songOf (file))) << file.getFileName();
        EXPECT_FALSE (rig.player.isPlaying());
        EXPECT_FALSE (rig.player.isLoading()) << "the loading flag is lowered after a failed start";
    }
}

TEST (ShowPlayer, SeeksMoveThePlayheadAndReachTheAudioThreadWithoutADevice)
{
    ShowPlayerRig rig;
    auto item = songOf (rig.makeWav ("seek", 4.0));
    item.tempoPercent = 80;
    ASSERT_TRUE (rig.start (item));
    EXPECT_DOUBLE_EQ (rig.player.getSongTempoRatio(), 0.8);
    EXPECT_NEAR (rig.player.getSongLengthSeconds(), 5.0, 0.01) << "a slower song lasts longer";

    // Media seconds at the song's tempo become played seconds.
    EXPECT_DOUBLE_EQ (rig.player.seekToMediaSeconds (2.0), 2.5);
    EXPECT_DOUBLE_EQ (rig.player.getPlayedSeconds(), 2.5);
    EXPECT_EQ (rig.player.getPendingTransportSeek(), -1.0) << "with no device running the transport moves at once";

    rig.player.seekToPlayedSeconds (1.0, true);
    EXPECT_DOUBLE_EQ (rig.player.getPlayedSeconds(), 1.0);
    rig.renderUntilSound();
    EXPECT_GE (rig.player.getPlayedSeconds(), 1.0);
    EXPECT_LT (rig.player.getPlayedSeconds(), 1.5);

    // A seek handed to the audio thread is applied at its next block.
    rig.player.handSeekToAudioThread (3.0);
    rig.renderBlock();
    EXPECT_EQ (rig.player.getPendingTransportSeek(), -1.0);
    EXPECT_GE (rig.player.getPlayedSeconds(), 3.0);
}

TEST (ShowPlayer, APausedSongHoldsItsPositionAndResumesThere)
{
    ShowPlayerRig rig;
    ASSERT_TRUE (rig.start (songOf (rig.makeWav ("pause", 3.0))));
    rig.renderUntilSound();

    rig.player.beginLoading();
    rig.player.pauseEngines();
    rig.player.markPaused();
    rig.player.endLoading();
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_TRUE (rig.player.isPaused());
    const double heldAt = rig.player.getPlayedSeconds();

    for (int i = 0; i < 10; ++i)
        rig.renderBlock();
    EXPECT_EQ (rig.player.getPlayedSeconds(), heldAt) << "a paused song is not pulled";
    EXPECT_EQ (rig.engine.getOutputPeakLeft(), 0.0f);

    rig.player.beginLoading();
    rig.player.resumeEngines();
    rig.player.endLoading();
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isPaused());
    rig.renderUntilSound();
    EXPECT_GT (rig.player.getPlayedSeconds(), heldAt);
}

TEST (ShowPlayer, StoppingRetiresTheEnginesOffTheMessageThreadAndSilencesTheCallback)
{
    ShowPlayerRig rig;
    const auto first = songOf (rig.makeWav ("first", 3.0)), second = songOf (rig.makeWav ("second", 3.0));
    ASSERT_TRUE (rig.start (first));
    rig.renderUntilSound();

    // A second start retires the first song's engines.
    ASSERT_TRUE (rig.start (second));
    rig.renderUntilSound();

    rig.player.clearPaused();
    rig.player.beginLoading();
    rig.player.markStopped();
    rig.player.stopEngines();
    rig.player.endLoading();
    rig.player.waitForRetiredEngines();

    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isBusy());
    EXPECT_EQ (rig.engine.getOutputPeakLeft(), 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        const auto b = rig.renderBlock();
        EXPECT_EQ (b.getMagnitude (0, 0, block), 0.0f);
    }
    juce::ignoreUnused (rate);
}

// While a song loads the callback is silent: nothing of the song being replaced, nothing of the
// new one before it stands at its start. Blocks are rendered on another thread meanwhile.
TEST (ShowPlayer, TheCallbackIsSilentWhileASongIsLoading)
{
    ShowPlayerRig rig;
    const auto m4a = rig.dir.getChildFile ("next.m4a");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=500:duration=8:sample_rate=48000",
                              "-c:a", "aac", "file:" + m4a.getFullPathName() }));
    ASSERT_TRUE (rig.start (songOf (rig.makeWav ("playing", 8.0))));
    rig.renderUntilSound();

    // Held by hand first: a raised flag silences a playing song and its meters.
    rig.player.beginLoading();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rig.renderBlock().getMagnitude (0, block), 0.0f);
    EXPECT_EQ (rig.engine.getOutputPeakLeft(), 0.0f);
    rig.player.endLoading();
    rig.renderUntilSound();

    // Then a real start of the next song, which waits for its decoder under the flag.
    std::atomic<bool> stop { false };
    std::atomic<int> loadingBlocks { 0 }, loudLoadingBlocks { 0 };
    std::thread audio ([&]
    {
        while (! stop)
        {
            const bool loadingBefore = rig.player.isLoading();
            const auto b = rig.renderBlock();
            if (loadingBefore && rig.player.isLoading())
            {
                ++loadingBlocks;
                if (b.getMagnitude (0, block) > 0.0f)
                    ++loudLoadingBlocks;
            }
        }
    });

    auto item = songOf (m4a);
    item.trimStart = 3.0;
    const bool started = rig.start (item);
    stop = true;
    audio.join();

    ASSERT_TRUE (started);
    EXPECT_GT (loadingBlocks.load(), 0) << "no block was rendered while the song loaded";
    EXPECT_EQ (loudLoadingBlocks.load(), 0) << "sound while loading";
    EXPECT_GT (rig.renderUntilSound().getMagnitude (0, 0, block), 0.0f) << "the new song never sounded";
    EXPECT_GE (rig.player.getPlayedSeconds(), 3.0);
}

// A key change of a playing song brings the shifted sound in without moving the heard
// position: it advances by exactly one block per block (pictures follow it), and the latency
// the pictures are held back by stays the one of the plain delay until the shifted sound is heard.
TEST (ShowPlayer, AKeyChangeWhilePlayingKeepsTheHeardPositionContinuous)
{
    ShowPlayerRig rig;
    ASSERT_TRUE (rig.start (songOf (rig.makeWav ("key", 6.0))));
    rig.renderUntilSound();

    const double neutralLatency = rig.engine.getShifterLatencySeconds();
    ASSERT_GT (neutralLatency, 0.0);
    const int blocksUntilHeard = rig.engine.getShifter().getFixedLatencySamples() / block;
    double previous = rig.player.getSongPositionSeconds();

    for (int i = 0; i < 3 * blocksUntilHeard; ++i)
    {
        if (i == 10)
            rig.engine.getShifter().setKeySemitones (2);
        rig.renderBlock();
        const double now = rig.player.getSongPositionSeconds();
        SCOPED_TRACE (testing::Message() << "block " << i);

        if (i < 10 + blocksUntilHeard)
        {
            EXPECT_NEAR (now - previous, block / rate, 2.0 / rate); // the resampler may read a sample early or late
            EXPECT_EQ (rig.engine.getShifterLatencySeconds(), neutralLatency);
            EXPECT_EQ (rig.player.getPlayhead().shifterLatencySeconds, neutralLatency);
        }
        else
        {
            // The stretcher's own delay may differ by a few milliseconds at the new pitch.
            EXPECT_NEAR (now - previous, block / rate, 0.006);
            EXPECT_NEAR (rig.engine.getShifterLatencySeconds(), neutralLatency, 0.006);
        }
        previous = now;
    }
}

// A WAV header left unfinished by a recorder that crashed names no length, or a wrong one: the
// song (or the stem) lasts as long as the audio the file really holds, not hours of silence.
TEST (ShowPlayer, AWavWhoseHeaderLiesAboutItsSizeLastsAsLongAsItsAudio)
{
    ShowPlayerRig rig;
    const auto whole = rig.makeWav ("whole", 1.0);
    const auto extent = readWavDataExtent (whole);
    ASSERT_TRUE (extent.found);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));

    for (const juce::uint32 declared : { 0xffffffffu, 0u })
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) declared).toStdString());
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (declared);
        bytes.copyFrom (&littleEndian, (int) extent.dataStart - 4, 4);
        const auto file = rig.dir.getChildFile ("lying" + juce::String (declared) + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        ASSERT_TRUE (rig.start (songOf (file)));
        EXPECT_NEAR (rig.player.getSongLengthSeconds(), 1.0, 0.01);

        PlaylistItem multitrack;
        StemInfo stem;
        stem.path = file;
        multitrack.stems.add (stem);
        multitrack.path = file;
        ASSERT_TRUE (rig.start (multitrack));
        EXPECT_NEAR (rig.player.getSongLengthSeconds(), 1.0, 0.01);
    }
}

// Shutting down while a read never returns: each owner stops its reading thread within a bound,
// lets a thread that overruns it go, and keeps what that thread still touches, so quitting ends
// and nothing is freed under the read when it does return. The limits here are generous; the
// code's own bounds are a few seconds.

namespace stuckread
{
constexpr int generousLimitMs = 10000;

// A decoder whose thread is held in a read that never returns before it decodes.
class NeverReturningDecoder : public FFmpegMediaReader
{
public:
    explicit NeverReturningDecoder (std::shared_ptr<NeverReturningRead> readToUse) : stuck (std::move (readToUse)) {}

    void run() override
    {
        stuck->read();
        FFmpegMediaReader::run();
    }

private:
    std::shared_ptr<NeverReturningRead> stuck;
};

struct Folder
{
    ~Folder() { dir.deleteRecursively(); }
    juce::File dir = DazodFolders::createPrivateTemporaryFolder ("dazod-stuck-read");
};

bool waitUntilStopped (const juce::Thread& thread)
{
    for (int i = 0; i < generousLimitMs && thread.isThreadRunning(); ++i)
        juce::Thread::sleep (1);
    return ! thread.isThreadRunning();
}
} // namespace stuckread

using namespace stuckread;

TEST (StuckReadShutdown, AReadAheadLeavesAReadThatNeverReturnsAndItsThreadIsLetGo)
{
    Folder folder;
    auto stuck = std::make_shared<NeverReturningRead>();
    const auto wav = makeSineWav (folder.dir, "song", 1.0, 48000.0);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> inner (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (inner, nullptr);
    const double rate = inner->sampleRate;
    auto source = std::make_unique<juce::AudioFormatReaderSource> (new NeverReturningReader (std::move (inner), stuck), true);

    auto thread = std::make_unique<juce::TimeSliceThread> ("test read-ahead");
    auto* keptThread = thread.get();
    thread->startThread();
    auto readAhead = std::make_unique<ReadAheadAudioSource> (std::move (source), *thread, 2, 65536, rate);
    readAhead->setNextReadPosition (0);
    ASSERT_TRUE (stuck->entered.wait (generousLimitMs));

    const int overrunsBefore = WorkerThread::getOverrunCount();
    EXPECT_TRUE (finishesWithin (generousLimitMs, [&] { readAhead.reset(); })) << "leaving waits for the read without a bound";
    bool stopped = true;
    EXPECT_TRUE (finishesWithin (generousLimitMs, [&] { stopped = stopOrLetGo (thread, 100); }));
    EXPECT_FALSE (stopped);
    EXPECT_EQ (thread, nullptr) << "the owner no longer holds the thread it let go";
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore + 1);

    // The read returns into what was kept; the let-go thread then ends and reads nothing more.
    EXPECT_TRUE (stuck->releaseAndWaitForReturn());
    EXPECT_TRUE (waitUntilStopped (*keptThread));
    EXPECT_EQ (stuck->reads.load(), 1);
}

TEST (StuckReadShutdown, AShowPlayerWhoseSongNeverReturnsFromARead)
{
    auto stuck = std::make_shared<NeverReturningRead>();
    auto rig = std::make_unique<ShowPlayerRig>();
    rig->player.getFormatManager().registerFormat (new NeverReturningWavFormat (stuck), false);

    const auto song = rig->makeWav ("song", 2.0);
    const auto stuckSong = song.withFileExtension ("stuck");
    ASSERT_TRUE (song.moveFileTo (stuckSong));
    PlaylistItem item;
    item.path = stuckSong;
    ASSERT_TRUE (rig->start (item));
    ASSERT_TRUE (stuck->entered.wait (generousLimitMs));

    // Stopping the song retires its engines (the read is left behind), and the player goes.
    EXPECT_TRUE (finishesWithin (generousLimitMs, [&] { rig.reset(); })) << "the player waits for the read without a bound";
    EXPECT_TRUE (stuck->releaseAndWaitForReturn());
}

TEST (StuckReadShutdown, ARetiredDecoderStuckInAReadIsLetGoAndKept)
{
    Folder folder;
    auto stuck = std::make_shared<NeverReturningRead>();
    const auto wav = makeSineWav (folder.dir, "song", 1.0, 48000.0);
    auto decoder = std::make_unique<NeverReturningDecoder> (stuck);
    ASSERT_TRUE (decoder->loadFile (wav)) << decoder->getLastError();
    auto* keptDecoder = decoder.get();
    decoder->startThread();
    ASSERT_TRUE (stuck->entered.wait (generousLimitMs));

    const int overrunsBefore = WorkerThread::getOverrunCount();
    const int readersBefore = FFmpegMediaReader::getLiveReaderCount();
    EngineRetirement retirement;
    retirement.retire (nullptr, std::move (decoder), nullptr);

    bool allFreed = false;
    EXPECT_TRUE (finishesWithin (generousLimitMs + 5000, [&] { allFreed = retirement.waitForAll(); }))
        << "the retirement waits for the decoder without a bound";
    EXPECT_TRUE (allFreed) << "the decoder's own stop is bounded, so the retirement ends";
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore + 1);
    EXPECT_EQ (FFmpegMediaReader::getLiveReaderCount(), readersBefore) << "the reader is kept, not destroyed";

    // The read returns into the kept reader, whose thread then sees it was asked to stop.
    EXPECT_TRUE (stuck->releaseAndWaitForReturn());
    EXPECT_TRUE (waitUntilStopped (*keptDecoder));
}

TEST (StuckReadShutdown, ADecoderThatStopsInTimeIsDestroyed)
{
    Folder folder;
    const auto wav = makeSineWav (folder.dir, "song", 1.0, 48000.0);
    auto reader = std::make_unique<FFmpegMediaReader>();
    ASSERT_TRUE (reader->loadFile (wav)) << reader->getLastError();
    reader->setNextReadPosition (0);
    const int readersBefore = FFmpegMediaReader::getLiveReaderCount();
    const int overrunsBefore = WorkerThread::getOverrunCount();

    destroyReaderWithinBound (std::move (reader));

    EXPECT_EQ (FFmpegMediaReader::getLiveReaderCount(), readersBefore - 1);
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore);
}
