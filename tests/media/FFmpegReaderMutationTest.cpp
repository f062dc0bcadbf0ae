/*
 * Feeds randomly damaged copies of small encoded files to both FFmpegAudioFormat and
 * FFmpegMediaReader. mutate applies one to four random edits to a copy of a seed file, drawing
 * every choice from the caller's generator. The tests pass only if each refusal comes with an
 * error text and every file that opens can be read and sought without a crash.
 */
#include <gtest/gtest.h>

#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegMediaReader.h"
#include "media/FFmpegTestMedia.h"

#include <random>

// Fuzzing the open and read paths with mutated copies of small valid files. The generator has a
// fixed seed, so a failure repeats; the iteration counts keep the suite fast.

namespace
{
juce::MemoryBlock mutate (const juce::MemoryBlock& original, std::mt19937& random)
{
    juce::MemoryBlock data (original);
    // Returns a value from 0 to limit - 1. A limit of 0 gives 0, which avoids a modulo by zero on
    // empty data.
    auto pick = [&] (size_t limit) { return limit == 0 ? (size_t) 0 : (size_t) (random() % limit); };
    // Applies one to four edits.
    const int operations = 1 + (int) pick (4);

    // Stops early once a cut has emptied the data, because every edit indexes into it.
    for (int op = 0; op < operations && data.getSize() > 0; ++op)
    {
        switch (pick (5))
        {
            case 0: // flip bits here and there
                for (int i = 0, n = 1 + (int) pick (16); i < n; ++i)
                    data[pick (data.getSize())] ^= (char) (1 << pick (8));
                break;

            case 1: // overwrite a span with noise
            {
                const auto start = pick (data.getSize());
                // The length is clamped to stay in bounds. With size 100, start 90 and a requested
                // 200, the span is 10 bytes.
                const auto length = juce::jmin (data.getSize() - start, 1 + pick (256));

                for (size_t i = 0; i < length; ++i)
                    data[start + i] = (char) pick (256);
                break;
            }

            case 2: // cut the file short
                // The new size is always below the old one and can be 0.
                data.setSize (pick (data.getSize()));
                break;

            case 3: // repeat a span
            {
                const auto start = pick (data.getSize());
                const auto length = juce::jmin (data.getSize() - start, 1 + pick (2048));
                // The span is copied to its own block before the insert, because inserting into
                // the same block may move the bytes it reads from.
                juce::MemoryBlock span (data.begin() + start, length);
                data.insert (span.getData(), span.getSize(), pick (data.getSize()));
                break;
            }

            default: // extreme values in header-sized fields
                for (int i = 0, n = 1 + (int) pick (8); i < n; ++i)
                    data[pick (juce::jmin ((size_t) 512, data.getSize()))] = (char) (pick (2) == 0 ? 0xff : 0x00);
                break;
        }
    }

    return data;
}

// Names whose files could not be made or loaded give empty data and are left out.
std::vector<juce::MemoryBlock> seedFiles (juce::StringArray names)
{
    std::vector<juce::MemoryBlock> seeds;

    for (const auto& name : names)
        if (auto data = fileBytes (findEncodedTestMedia (name).file); data.getSize() > 0)
            seeds.push_back (data);

    return seeds;
}
} // namespace

TEST (FFmpegReaderMutation, AudioFormatReaderSurvivesMutatedFiles)
{
    const auto seeds = seedFiles ({ "mp3-stereo", "mp3-mono", "wma-stereo", "aac-mono", "opus-stereo" });
    ASSERT_FALSE (seeds.empty());

    // A fixed seed makes the mutations repeat exactly from run to run.
    std::mt19937 random (20240611);
    FFmpegAudioFormat format;
    int opened = 0;

    for (int iteration = 0; iteration < 300; ++iteration)
    {
        // The seeds are used in turn, so each file gets 60 of the 300 iterations.
        const auto data = mutate (seeds[(size_t) iteration % seeds.size()], random);
        juce::String error;
        // The stream keeps its own copy of the data, because its second argument is true.
        auto reader = format.openReader (std::make_unique<juce::MemoryInputStream> (data, true), error);

        if (reader == nullptr)
        {
            EXPECT_TRUE (error.isNotEmpty());
            continue;
        }

        ++opened;
        // The channel count is clamped to 1..8, so a damaged header cannot size the buffer to zero
        // or to a huge value.
        const int channels = (int) juce::jlimit (1u, 8u, reader->numChannels);
        juce::AudioBuffer<float> block (channels, 4096);
        // Reads one block past the claimed length, capped at 3 seconds at 48000 Hz, which is
        // 144000 samples.
        const auto limit = juce::jmin (reader->lengthInSamples + 4096, (juce::int64) (3 * 48000));

        for (juce::int64 position = 0; position < limit; position += 4096)
            reader->read (&block, 0, 4096, position, true, channels > 1);

        reader->read (&block, 0, 4096, 0, true, channels > 1); // a jump back
    }

    // At least one damaged file must open, or the read path would never be exercised.
    EXPECT_GT (opened, 0);
}

TEST (FFmpegReaderMutation, MediaReaderSurvivesMutatedFiles)
{
    const auto seeds = seedFiles ({ "aac-stereo", "mp3-mono", "opus-mono", "wma-mono" });
    ASSERT_FALSE (seeds.empty());

    ScopedTempFolder folder;
    std::mt19937 random (77031);
    // The extensions line up with the seed order, so each mutated file keeps its seed's extension.
    const char* extensions[] = { ".m4a", ".mp3", ".mkv", ".wma" };

    for (int iteration = 0; iteration < 48; ++iteration)
    {
        const auto seedIndex = (size_t) iteration % seeds.size();
        const auto data = mutate (seeds[seedIndex], random);
        const auto file = folder.getFile ("mutated" + juce::String (iteration) + extensions[seedIndex]);
        // Empty data is not written, so loadFile then meets a missing file.
        ASSERT_TRUE (data.getSize() == 0 || file.replaceWithData (data.getData(), data.getSize()));

        FFmpegMediaReader reader (192000, 102);

        if (! reader.loadFile (file))
        {
            EXPECT_TRUE (reader.getLastError().isNotEmpty());
            continue;
        }

        reader.prepareToPlay (512, 48000);
        reader.setNextReadPosition (0);
        juce::AudioBuffer<float> block (2, 2048);

        for (int i = 0; i < 24; ++i)
            reader.getNextAudioBlock ({ &block, 0, 2048 });

        // Seeks half a second in. The jmax keeps the target positive even when the sample rate
        // reads as 0.
        reader.setNextReadPosition ((juce::int64) (0.5 * juce::jmax (1.0, reader.getSampleRate())));
        reader.getNextAudioBlock ({ &block, 0, 2048 });
        // Deleting each file keeps the temporary folder small over 48 iterations.
        file.deleteFile();
    }
}
