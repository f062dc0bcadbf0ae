#include <gtest/gtest.h>

#include "media/FFmpegMediaReader.h"
#include "media/FFmpegTestMedia.h"

#include <thread>

namespace
{
constexpr int block = 512;

juce::AudioBuffer<float> readBlock (FFmpegMediaReader& reader, int channels)
{
    juce::AudioBuffer<float> b (channels, block);
    b.clear();
    reader.getNextAudioBlock ({ &b, 0, block });
    return b;
}

// How far `got` lies from reference[expectedStart...] (got[j] ~ reference[expectedStart + offset + j]).
int offsetFrom (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int expectedStart, int maxOffset)
{
    int best = 0;
    double bestError = std::numeric_limits<double>::max();

    for (int offset = -maxOffset; offset <= maxOffset; ++offset)
    {
        const int refStart = expectedStart + offset;
        if (refStart < 0 || refStart + got.getNumSamples() > reference.getNumSamples())
            continue;

        double error = 0;
        for (int ch = 0; ch < got.getNumChannels(); ++ch)
            for (int j = 0; j < got.getNumSamples(); ++j)
                error += std::abs (got.getSample (ch, j) - reference.getSample (ch, refStart + j));

        if (error < bestError)
        {
            bestError = error;
            best = offset;
        }
    }

    return best;
}
} // namespace

// A reader that the transport seeks on the audio thread: the seek returns while the decoder is
// busy elsewhere, the blocks after it are silent (not the audio decoded ahead from before the
// seek) and the position holds, then the sweep plays on from the sought position.
TEST (FFmpegReaderSeek, ASeekOnTheAudioThreadPlaysSilenceUntilTheNewPositionIsDecoded)
{
    const auto& media = findEncodedTestMedia ("aac-stereo");
    ASSERT_TRUE (media.file.existsAsFile());
    const auto& reference = media.reference;

    FFmpegMediaReader reader (192000, 102);
    reader.setSeeksOnDecodeThread (true);
    ASSERT_TRUE (reader.loadFile (media.file)) << reader.getLastError();
    reader.prepareToPlay (block, 48000.0);

    // The first positioning starts the decoder and waits for it, as at song start.
    reader.setNextReadPosition (0);
    const auto whole = readFromReader (reader, media.channels, reference.getNumSamples() / 2, block);
    const int startLag = findLag (whole, reference, 4096);

    // From here the decoder has filled its buffer from 1 s on; it now stops answering.
    reader.setNextReadPosition ((juce::int64) (0.2 * media.sampleRate));
    for (int i = 0; i < 400 && reader.isAwaitingSeekAudio(); ++i)
        juce::Thread::sleep (5);
    ASSERT_FALSE (reader.isAwaitingSeekAudio());
    ASSERT_GT (readBlock (reader, media.channels).getMagnitude (0, block), 0.01f);
    ASSERT_TRUE (reader.parkDecodingForTest());

    const auto target = (juce::int64) (1.3 * media.sampleRate);
    std::atomic<bool> done { false };
    std::vector<float> magnitudes;
    std::vector<juce::int64> positions;
    std::thread audio ([&]
    {
        reader.setNextReadPosition (target);
        for (int i = 0; i < 10; ++i)
        {
            magnitudes.push_back (readBlock (reader, media.channels).getMagnitude (0, block));
            positions.push_back (reader.getNextReadPosition());
        }
        done = true;
    });
    for (int i = 0; i < 1000 && ! done; ++i)
        juce::Thread::sleep (10);
    audio.join();

    EXPECT_TRUE (reader.isDecodingParkedForTest()) << "the seek waited for the decoder instead of handing the seek to it";
    for (size_t i = 0; i < magnitudes.size(); ++i)
    {
        EXPECT_EQ (magnitudes[i], 0.0f) << "block " << i << " after the seek";
        EXPECT_EQ (positions[i], target) << "block " << i << ": the position holds until the audio is decoded";
    }

    reader.resumeDecodingForTest();

    juce::AudioBuffer<float> got (media.channels, 4096);
    int filled = 0;
    for (int i = 0; i < 2000 && filled == 0; ++i)
    {
        auto b = readBlock (reader, media.channels);
        if (b.getMagnitude (0, block) > 0.0f)
        {
            for (int ch = 0; ch < media.channels; ++ch)
                got.copyFrom (ch, 0, b, ch, 0, block);
            filled = block;
        }
        else
        {
            EXPECT_EQ (reader.getNextReadPosition(), target);
            juce::Thread::sleep (2);
        }
    }
    ASSERT_GT (filled, 0) << "the sought position never played";
    while (filled < got.getNumSamples())
    {
        auto b = readBlock (reader, media.channels);
        for (int ch = 0; ch < media.channels; ++ch)
            got.copyFrom (ch, filled, b, ch, 0, block);
        filled += block;
    }

    // The first block heard starts at the sought position (within one audio frame).
    const int offBy = offsetFrom (got, reference, (int) target - startLag, media.frameSamples + 64);
    EXPECT_LE (std::abs (offBy), media.frameSamples) << "off by " << offBy;
}

// A seek beyond what the file holds ends the wait: the stream's end counts as ready.
TEST (FFmpegReaderSeek, ASeekPastTheEndStopsWaiting)
{
    const auto& media = findEncodedTestMedia ("aac-mono");
    ASSERT_TRUE (media.file.existsAsFile());

    FFmpegMediaReader reader (192000, 102);
    reader.setSeeksOnDecodeThread (true);
    ASSERT_TRUE (reader.loadFile (media.file));
    reader.prepareToPlay (block, 48000.0);
    reader.setNextReadPosition (0);

    reader.setNextReadPosition (reader.getTotalLength() + (juce::int64) media.sampleRate);
    for (int i = 0; i < 1000 && reader.isAwaitingSeekAudio(); ++i)
        juce::Thread::sleep (5);
    EXPECT_FALSE (reader.isAwaitingSeekAudio());
}
