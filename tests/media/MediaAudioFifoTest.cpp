#include <gtest/gtest.h>

#include "media/MediaAudioFifo.h"

namespace
{
// Samples whose value is their media sample index, so any misplacement shows.
juce::AudioBuffer<float> ramp (juce::int64 firstSample, int num, int channels)
{
    juce::AudioBuffer<float> b (channels, num);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < num; ++i)
            b.setSample (ch, i, (float) (firstSample + i) + 0.25f * (float) ch);

    return b;
}

void writeRun (MediaAudioFifo& fifo, juce::int64 firstSample, int num, bool newRun)
{
    if (newRun)
        fifo.startRun (firstSample);

    const auto b = ramp (firstSample, num, fifo.getNumChannels());
    ASSERT_EQ (fifo.write (b, 0, num), num);
}

juce::AudioBuffer<float> readBlock (MediaAudioFifo& fifo, juce::int64 position, int num, int channels = 2)
{
    juce::AudioBuffer<float> out (channels, num);
    out.clear();
    fifo.read ({ &out, 0, num }, position);
    return out;
}

// A read that answers seek number `generation`.
juce::AudioBuffer<float> readBlock2 (MediaAudioFifo& fifo, juce::int64 position, int num, juce::uint32 generation)
{
    juce::AudioBuffer<float> out (2, num);
    out.clear();
    fifo.read ({ &out, 0, num }, position, generation);
    return out;
}
} // namespace

TEST (MediaAudioFifo, AShortfallIsSilenceAndTheNextBlockCatchesUpWithTheClock)
{
    MediaAudioFifo fifo (10000, 2);
    fifo.reset (0);
    writeRun (fifo, 0, 1000, true);

    // Block of 1500 at position 0: 1000 samples, then 500 of silence.
    auto a = readBlock (fifo, 0, 1500);
    EXPECT_EQ (a.getSample (0, 999), 999.0f);
    EXPECT_EQ (a.getSample (1, 999), 999.25f);
    EXPECT_EQ (a.getMagnitude (1000, 500), 0.0f);

    // The decoder catches up with samples 1000..2999; the clock is at 1500 now, so 1000..1499 are late
    // and skipped: the sound is back in step instead of 500 samples behind for good.
    writeRun (fifo, 1000, 2000, false);
    auto b = readBlock (fifo, 1500, 512);
    EXPECT_EQ (b.getSample (0, 0), 1500.0f);
    EXPECT_EQ (b.getSample (0, 511), 2011.0f);
}

TEST (MediaAudioFifo, AGapInTheMediaIsSilenceUntilItsSamplesAreDue)
{
    MediaAudioFifo fifo (10000, 1);
    fifo.reset (0);
    writeRun (fifo, 0, 100, true);
    writeRun (fifo, 400, 100, true); // the stream jumps: 100..399 do not exist

    auto out = readBlock (fifo, 0, 600, 1);
    EXPECT_EQ (out.getSample (0, 99), 99.0f);
    EXPECT_EQ (out.getMagnitude (100, 300), 0.0f);
    EXPECT_EQ (out.getSample (0, 400), 400.0f);
    EXPECT_EQ (out.getSample (0, 499), 499.0f);
    EXPECT_EQ (out.getMagnitude (500, 100), 0.0f);
}

TEST (MediaAudioFifo, AfterAResetTheFirstSampleIsTheNewHead)
{
    MediaAudioFifo fifo (10000, 2);
    fifo.reset (0);
    writeRun (fifo, 0, 3000, true);

    // A seek to 44100: the decoder starts a run at the first frame it kept, 44120.
    fifo.reset (44100);
    writeRun (fifo, 44120, 1000, true);

    auto out = readBlock (fifo, 44100, 100);
    EXPECT_EQ (out.getMagnitude (0, 20), 0.0f);
    EXPECT_EQ (out.getSample (0, 20), 44120.0f);
    EXPECT_EQ (out.getSample (1, 99), 44199.25f);
}

TEST (MediaAudioFifo, MonoFillsEveryDestinationChannel)
{
    MediaAudioFifo fifo (1000, 1);
    fifo.reset (0);
    writeRun (fifo, 0, 300, true);

    auto out = readBlock (fifo, 0, 300, 2);

    for (int i : { 0, 150, 299 })
    {
        EXPECT_EQ (out.getSample (0, i), (float) i);
        EXPECT_EQ (out.getSample (1, i), (float) i);
    }
}

TEST (MediaAudioFifo, ExtraDestinationChannelsOfStereoStaySilentAndWrapsAreSeamless)
{
    MediaAudioFifo fifo (1000, 2);
    fifo.reset (0);
    juce::int64 written = 0, read = 0;

    // Push and pull 5000 samples through a 1000-slot FIFO so that both regions are used.
    while (read < 5000)
    {
        const int canWrite = juce::jmin (fifo.getFreeSpace(), 700);
        writeRun (fifo, written, canWrite, written == 0);
        written += canWrite;

        auto out = readBlock (fifo, read, 333, 3);
        EXPECT_EQ (out.getSample (0, 0), (float) read);
        EXPECT_EQ (out.getSample (1, 332), (float) (read + 332) + 0.25f);
        EXPECT_EQ (out.getMagnitude (2, 0, 333), 0.0f);
        read += 333;
    }
}

// Samples still buffered from before a seek backwards lie ahead of the new position: they must be
// dropped, not waited for and then played. Each run carries the seek it answers.
TEST (MediaAudioFifo, RunsOfAnEarlierSeekAreDroppedNotPlayed)
{
    MediaAudioFifo fifo (10000, 2);
    fifo.reset (0);
    fifo.startRun (5000, 1);
    writeRun (fifo, 5000, 3000, false);  // read ahead for seek 1, from 5000

    // Seek 2 goes back to 1000; its samples have not come yet: silence, and the old run is gone.
    fifo.discardOtherGenerations (2);
    EXPECT_EQ (fifo.getNumReady(), 0);

    fifo.startRun (1000, 2);
    writeRun (fifo, 1000, 2000, false);
    auto a = readBlock2 (fifo, 1000, 512, 2);
    EXPECT_EQ (a.getSample (0, 0), 1000.0f);
    EXPECT_EQ (a.getSample (1, 511), 1511.25f);

    // The same when the reader reads straight away: an older run before the wanted one is skipped.
    fifo.startRun (7000, 3);
    writeRun (fifo, 7000, 1000, false);
    fifo.startRun (4000, 4);
    writeRun (fifo, 4000, 1000, false);
    auto b = readBlock2 (fifo, 4000, 512, 4);
    EXPECT_EQ (b.getSample (0, 0), 4000.0f);
    EXPECT_EQ (b.getSample (0, 511), 4511.0f);
}
