/*
 * Tests FFmpegMediaReader against reference decodes made by the ffmpeg program. They cover sample
 * accuracy, seek accuracy, FIFO refills, unreadable and truncated files, closing while decoding,
 * audio-only opening, silent-video pacing and a picture that changes faster than the blocks tick.
 * Most tests load a file, call prepareToPlay, then setNextReadPosition before reading, because
 * that order starts the decoder. Listener structs count the callbacks the reader makes while its
 * blocks are pulled.
 */
#include <gtest/gtest.h>

#include "media/FFmpegMediaReader.h"
#include "media/FFmpegTestMedia.h"

#include <thread>

extern "C"
{
#include <libavutil/frame.h>
}

namespace
{
// Runs once for each codec name listed in the INSTANTIATE_TEST_SUITE_P below.
class FFmpegMediaReaderDecode : public ::testing::TestWithParam<const char*>
{
};

struct EventCounter : FFmpegVideoListener
{
    // The counts are atomic, so reads on the test thread don't race callbacks made from another
    // thread.
    std::atomic<int> finished { 0 }, positions { 0 };
    void mediaFinished() override { ++finished; }
    void positionChanged (double) override { ++positions; }
};

// Returns an empty pointer when loadFile fails; otherwise the reader is prepared for 512-sample
// blocks at 48000 Hz.
std::unique_ptr<FFmpegMediaReader> openReader (const EncodedMedia& media)
{
    auto reader = std::make_unique<FFmpegMediaReader> (192000, 102);

    if (! reader->loadFile (media.file))
        return {};

    reader->prepareToPlay (512, 48000.0);
    return reader;
}

// How far the block `got` lies from where it should start in `reference` (got[j] ~ reference[expectedStart + offset + j]).
int findOffset (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int expectedStart, int maxOffset)
{
    // Compare the block's second half, which lies clear of any silence a seek puts first.
    const int from = got.getNumSamples() / 2, length = got.getNumSamples() / 2;
    // If no offset fits inside the reference, the result stays 0.
    int best = 0;
    double bestError = std::numeric_limits<double>::max();

    // Every offset from -maxOffset to maxOffset is tried, and the one with the smallest sum of
    // absolute differences wins. For example, with a 4096-sample block, from and length are both
    // 2048. With expectedStart 57330 and offset -5, the compared reference span starts at 57330 -
    // 5 + 2048 = 59373.
    for (int offset = -maxOffset; offset <= maxOffset; ++offset)
    {
        const int refStart = expectedStart + offset + from;

        // Offsets that would read outside the reference are skipped rather than clamped.
        if (refStart < 0 || refStart + length > reference.getNumSamples())
            continue;

        double error = 0;

        for (int ch = 0; ch < got.getNumChannels(); ++ch)
            for (int j = 0; j < length; ++j)
                error += std::abs (got.getSample (ch, from + j) - reference.getSample (ch, refStart + j));

        if (error < bestError)
        {
            bestError = error;
            best = offset;
        }
    }

    return best;
}
} // namespace

// Reads 8192 samples past the reference length, so any codec delay still leaves the whole
// reference covered.
TEST_P (FFmpegMediaReaderDecode, DeliversTheSameSamplesAsTheFfmpegProgram)
{
    const auto& media = findEncodedTestMedia (GetParam());
    ASSERT_TRUE (media.file.existsAsFile()) << GetParam();

    const auto& reference = media.reference;

    auto reader = openReader (media);
    ASSERT_NE (reader, nullptr) << reader->getLastError();
    EXPECT_EQ (reader->getNumChannels(), media.channels);
    EXPECT_EQ (reader->getSampleRate(), media.sampleRate);

    reader->setNextReadPosition (0);
    const auto got = readFromReader (*reader, media.channels, reference.getNumSamples() + 8192);

    // The search spans ±4096 samples. The lag limit is two codec frames, for example under 2048
    // samples for AAC at 1024 per frame.
    const int lag = findLag (got, reference, 4096);
    EXPECT_LT (std::abs (lag), media.frameSamples * 2) << "lag " << lag;
    // Once aligned, every sample must match the ffmpeg decode within 1e-5.
    EXPECT_LT (maxDifference (got, reference, lag), 1.0e-5f) << "lag " << lag;
}

TEST_P (FFmpegMediaReaderDecode, SeekLandsWithinOneAudioFrame)
{
    const auto& media = findEncodedTestMedia (GetParam());
    ASSERT_TRUE (media.file.existsAsFile()) << GetParam();

    const auto& reference = media.reference;

    auto reader = openReader (media);
    ASSERT_NE (reader, nullptr);

    reader->setNextReadPosition (0);
    const auto whole = readFromReader (*reader, media.channels, reference.getNumSamples());
    // The start lag absorbs the codec's delay, so each expected seek position is shifted by it.
    const int startLag = findLag (whole, reference, 4096);

    // The targets go forward and then back, so seeks in both directions are checked.
    for (double seconds : { 1.3, 0.4, 1.0 })
    {
        // For 1.3 s at 44100 Hz this is 57330 samples, and the position must report exactly that
        // right away.
        const auto target = (juce::int64) (seconds * media.sampleRate);
        reader->setNextReadPosition (target);
        EXPECT_EQ (reader->getNextReadPosition(), target);
        const auto got = readFromReader (*reader, media.channels, 4096);

        // The search reaches 64 samples past one frame, so an error of a whole frame is still
        // found and then fails the check below.
        const int offBy = findOffset (got, reference, (int) target - startLag, media.frameSamples + 64);
        EXPECT_LE (std::abs (offBy), media.frameSamples) << seconds << " s: off by " << offBy;
    }
}

// Ten instances: five codecs, each in stereo and mono.
INSTANTIATE_TEST_SUITE_P (Codecs, FFmpegMediaReaderDecode,
                          ::testing::Values ("aac-stereo", "aac-mono", "mp3-stereo", "mp3-mono",
                                             "wma-stereo", "wma-mono", "opus-stereo", "opus-mono",
                                             "pcm-stereo", "pcm-mono"));

// A whole-file read drains a FIFO far smaller than the file many times over: the decoder refills it
// each time, and every sample arrives once, in order.
TEST (FFmpegMediaReader, WholeFileReadThroughASmallFifoDeliversEverySampleInOrder)
{
    const auto& media = findEncodedTestMedia ("aac-stereo");
    ASSERT_TRUE (media.file.existsAsFile());

    // The FIFO here holds 8192 samples, against some 88200 in the reference.
    FFmpegMediaReader reader (8192, 2);
    ASSERT_TRUE (reader.loadFile (media.file)) << reader.getLastError();
    reader.prepareToPlay (512, media.sampleRate);
    reader.setNextReadPosition (0);

    // The 1024-sample blocks drain the FIFO about eight times before each refill.
    const auto got = readFromReader (reader, media.channels, media.reference.getNumSamples(), 1024);

    const int lag = findLag (got, media.reference, 4096);
    EXPECT_LT (std::abs (lag), media.frameSamples * 2) << "lag " << lag;
    EXPECT_LT (maxDifference (got, media.reference, lag), 1.0e-5f) << "lag " << lag;
    // The read position ends exactly at the number of samples read.
    EXPECT_EQ (reader.getNextReadPosition(), (juce::int64) media.reference.getNumSamples());
}

TEST (FFmpegMediaReader, UnreadableFilesGiveAnErrorTextAndDeliverSilence)
{
    const auto& media = findEncodedTestMedia ("aac-stereo");
    ASSERT_TRUE (media.file.existsAsFile());
    ScopedTempFolder folder;

    const auto whole = fileBytes (media.file);
    // The short case copies 16 bytes, so the file must hold more than that.
    ASSERT_GT (whole.getSize(), 16u);

    // The encoder puts the index at the end, so the first half of the file has no index.
    const struct
    {
        const char* name;
        juce::MemoryBlock data;
    } cases[] = {
        { "noise.m4a", noiseBytes (8192, 3) },
        { "half.m4a", juce::MemoryBlock (whole.getData(), whole.getSize() / 2) },
        { "short.m4a", juce::MemoryBlock (whole.getData(), 16) },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize()));

        FFmpegMediaReader reader (192000, 102);
        EXPECT_FALSE (reader.loadFile (file)) << c.name;
        EXPECT_TRUE (reader.getLastError().isNotEmpty()) << c.name;
        EXPECT_FALSE (reader.isMediaOpen());

        // A closed reader is still a harmless source.
        reader.prepareToPlay (512, 44100);
        reader.setNextReadPosition (1000);
        juce::AudioBuffer<float> block (2, 512);
        // The block is zeroed, then one sample is set to 1. The magnitude check then proves the
        // reader wrote silence, rather than leaving the block untouched.
        block.applyGain (0.0f);
        block.setSample (0, 0, 1.0f);
        reader.getNextAudioBlock ({ &block, 0, 512 });
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
        // The position still advances by the block length: 1000 + 512.
        EXPECT_EQ (reader.getNextReadPosition(), 1512);
    }

    // A file that does not exist must also fail with a text.
    FFmpegMediaReader reader (4096, 2);
    EXPECT_FALSE (reader.loadFile (folder.getFile ("missing.m4a")));
    EXPECT_TRUE (reader.getLastError().isNotEmpty());
}

TEST (FFmpegMediaReader, TruncatedStreamPlaysWhatIsThereAndFinishesOnce)
{
    const auto& media = findEncodedTestMedia ("mp3-stereo");
    ASSERT_TRUE (media.file.existsAsFile());
    ScopedTempFolder folder;

    const auto whole = fileBytes (media.file);
    ASSERT_GT (whole.getSize(), 0u);
    const auto cut = folder.getFile ("cut.mp3");
    // Only the first half of the MP3 bytes is written.
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() / 2));

    FFmpegMediaReader reader (192000, 102);
    ASSERT_TRUE (reader.loadFile (cut)) << reader.getLastError();
    EventCounter events;
    reader.addListener (&events);
    reader.prepareToPlay (512, 44100);

    // Playing twice checks that mediaFinished fires once per play-through, not once per reader.
    for (int pass = 1; pass <= 2; ++pass)
    {
        reader.setNextReadPosition (0);
        // Past the length the container claims: the stream ends early, silence follows.
        const auto got = readFromReader (reader, 2, (int) reader.getTotalLength() + 8192);
        // The first 22050 samples, half a second at 44100, must hold sound from the part that is
        // there.
        EXPECT_GT (got.getMagnitude (0, 22050), 0.1f);
        EXPECT_EQ (events.finished.load(), pass) << "once per play-through";
    }

    // Position changes were reported during play.
    EXPECT_GT (events.positions.load(), 0);
    reader.removeListener (&events);
}

TEST (FFmpegMediaReader, ClosingWhileDecodingReturnsWithinTheStopBound)
{
    ScopedTempFolder folder;
    const auto longFile = folder.getFile ("long.m4a");
    // A 60-second file gives the decoder plenty of work left when the close comes.
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=300:duration=60:sample_rate=48000",
                              "-c:a", "aac", "file:" + longFile.getFullPathName() }));

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto reader = std::make_unique<FFmpegMediaReader> (192000, 102);
        ASSERT_TRUE (reader->loadFile (longFile));
        reader->prepareToPlay (512, 48000);
        // The attempts start at 0, 10 and 20 seconds into the file.
        reader->setNextReadPosition ((juce::int64) (attempt * 10 * 48000));
        EXPECT_TRUE (reader->isThreadRunning());

        // A reader on another thread keeps the decoder busy while the owner closes.
        std::atomic<bool> stop { false };
        std::thread consumer ([&]
        {
            juce::AudioBuffer<float> block (2, 4096);
            while (! stop)
                reader->getNextAudioBlock ({ &block, 0, 4096 });
        });

        // Sleeps of 0, 20 and 40 ms make the close land at different points of decoding.
        juce::Thread::sleep (20 * attempt);
        stop = true;
        consumer.join();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        reader->closeMedia();
        // A bound, not a speed: the decoder must stop without being killed.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
        // After closeMedia the decoding thread has stopped and no media is open.
        EXPECT_FALSE (reader->isThreadRunning());
        EXPECT_FALSE (reader->isMediaOpen());
    }
}

TEST (FFmpegMediaReader, WaitForAudioGivesUpAtItsLimit)
{
    // No file is loaded, so audio never arrives, and waitForAudio must run until its limit.
    FFmpegMediaReader reader (192000, 8);
    juce::AudioBuffer<float> block (2, 1024);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    reader.waitForAudio ({ &block, 0, 1024 }, 60);
    // The check allows 5 ms below the 60 ms limit for timer granularity.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 55.0);
}

TEST (FFmpegMediaReader, AudioOnlyReaderOfAVideoDecodesNoPictures)
{
    ScopedTempFolder folder;
    const auto video = folder.getFile ("clip.mp4");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1",
                              "-f", "lavfi", "-i", "sine=frequency=500:duration=1",
                              "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                              "file:" + video.getFullPathName() }));

    // Counts open notices, the reported width and the frames delivered.
    struct FrameCounter : FFmpegVideoListener
    {
        int opened = 0, frames = 0, width = 0;
        void mediaOpened (const juce::File&) override { ++opened; }
        void videoSizeChanged (int w, int, int) override { width = w; }
        void newFrame (AVFrame*) override { ++frames; }
    };

    for (bool audioOnly : { false, true })
    {
        FFmpegMediaReader reader (192000, audioOnly ? 8 : 102);
        FrameCounter counter;
        reader.addListener (&counter);
        // audioOnly is set before loadFile, because the load decides whether video is opened, as
        // hasVideo and the open count then show.
        reader.audioOnly = audioOnly;
        ASSERT_TRUE (reader.loadFile (video));
        EXPECT_EQ (reader.hasVideo(), ! audioOnly);
        EXPECT_EQ (counter.opened, audioOnly ? 0 : 1);
        EXPECT_EQ (counter.width, audioOnly ? 0 : 64);

        reader.prepareToPlay (512, 44100);
        reader.setNextReadPosition (0);
        // One second of audio is read in 512-sample blocks.
        readFromReader (reader, 1, (int) reader.getSampleRate(), 512);
        // A second of 25 fps video gives about 25 frames, so more than 20 means pictures were
        // decoded. The audio-only reader must not pass that.
        EXPECT_EQ (counter.frames > 20, ! audioOnly) << counter.frames;
        reader.removeListener (&counter);
    }
}

TEST (FFmpegMediaReader, VideoWithoutSoundIsPacedAt44100SamplesASecond)
{
    ScopedTempFolder folder;
    const auto video = folder.getFile ("silent.mp4");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=3",
                              "-c:v", "libx264", "-pix_fmt", "yuv420p", "file:" + video.getFullPathName() }));

    struct Frames : FFmpegVideoListener
    {
        int presented = 0;
        void newFrame (AVFrame*) override { ++presented; }
    } frames;

    FFmpegMediaReader reader (192000, 102);
    reader.addListener (&frames);
    ASSERT_TRUE (reader.loadFile (video));
    EXPECT_FALSE (reader.hasAudio());
    EXPECT_EQ (reader.getFrameRate(), 25.0);
    // Length is counted at 44100 samples a second even with no audio stream. A 3-second clip gives
    // 132300.
    EXPECT_EQ (reader.getTotalLength(), (juce::int64) (44100 * reader.getDurationSeconds()));

    reader.prepareToPlay (512, 48000);
    reader.setNextReadPosition (0);
    // Seeking alone delivers the first frame before any block is read.
    EXPECT_EQ (frames.presented, 1) << "the seek shows the first frame at once";

    // One second of blocks: the frames due before 1 s, one per block at most.
    juce::AudioBuffer<float> block (2, 441);

    // 100 blocks of 441 samples make 44100 samples, one second at the 44100 pace. Each block must
    // be pure silence because the file has no sound.
    for (int i = 0; i < 100; ++i)
    {
        reader.getNextAudioBlock ({ &block, 0, 441 });
        EXPECT_EQ (block.getMagnitude (0, 441), 0.0f);
    }

    // The frames due in that second are 25 at 25 fps, and the check allows one either way.
    EXPECT_NEAR (frames.presented, 25, 1);
    reader.removeListener (&frames);
}

// A CDG picture can change at every one of its 300 packets a second, far more often than the
// clock ticks (here 2048-sample blocks, 21.5 a second): each tick shows the newest frame due, so
// the picture stays on time instead of falling behind one frame per tick.
TEST (FFmpegMediaReader, APictureChangingFasterThanTheTicksStaysOnTime)
{
    ScopedTempFolder folder;
    const auto picture = folder.getFile ("busy.cdg");
    juce::MemoryBlock bytes;
    // 600 packets at 300 a second make two seconds.
    for (int i = 0; i < 600; ++i)
    {
        uint8_t packet[24] = { 0x09, 1 }; // memory preset at every packet
        // This byte changes every 30 packets, a tenth of a second, cycling through 16 values.
        packet[4] = (uint8_t) ((i / 30) % 16);
        bytes.append (packet, sizeof (packet));
    }
    ASSERT_TRUE (picture.replaceWithData (bytes.getData(), bytes.getSize()));

    struct Frames : FFmpegVideoListener
    {
        std::atomic<juce::int64> lastTimestamp { -1 };
        // Only the newest frame's timestamp is kept, because the test needs only the last one
        // shown.
        void newFrame (AVFrame* frame) override { lastTimestamp = frame->best_effort_timestamp; }
    } frames;

    // A ring that holds the whole picture, so the decoder is done before the clock starts.
    FFmpegMediaReader reader (192000, 1000);
    reader.addListener (&frames);
    ASSERT_TRUE (reader.loadFile (picture));
    reader.prepareToPlay (2048, 44100);
    reader.setNextReadPosition (0);
    // Waits up to 10 seconds, in 5 ms steps, for the decoder to reach the end of the file.
    for (int waited = 0; ! reader.hasReachedEndOfStream() && waited < 10000; waited += 5)
        juce::Thread::sleep (5);
    ASSERT_TRUE (reader.hasReachedEndOfStream());

    juce::AudioBuffer<float> block (2, 2048);
    // 22 ticks of 2048 samples at 44100 Hz.
    for (int tick = 0; tick < 22; ++tick)
        reader.getNextAudioBlock ({ &block, 0, 2048 });

    // The CDG clock counts packets: 300 a second.
    const double clock = 21 * 2048 / 44100.0;
    // A timestamp in packets divided by 300 gives seconds, so 0.975 s is about packet 293. The
    // tolerance of 1/30 s is 10 packets.
    EXPECT_NEAR ((double) frames.lastTimestamp.load() / 300.0, clock, 1.0 / 30.0);
    reader.removeListener (&frames);
}
