/*
 * Checks the FFmpeg-backed audio format against the reference decodes that findEncodedTestMedia
 * supplies. A reader made through a manager filled by registerDazodAudioFormats must match the
 * reference sample for sample when streamed from zero, and land on the wanted sample after jumps
 * back and ahead. The format must be picked for mp3 and wma by extension while wav goes to another
 * format. It must fail with an error text on damaged bytes, and read a half file as what it holds
 * followed by silence. The two parameterised tests run once per encoded case; the helpers keep no
 * state between tests.
 */
#include <gtest/gtest.h>

#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegTestMedia.h"

namespace
{
// The parameter names an encoded test media case, looked up with findEncodedTestMedia.
class FFmpegAudioFormatRead : public ::testing::TestWithParam<const char*>
{
};

// The manager is local and only picks the format by the file; the reader is handed back on its
// own.
std::unique_ptr<juce::AudioFormatReader> createReader (const juce::File& file)
{
    juce::AudioFormatManager manager;
    registerDazodAudioFormats (manager);
    return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
}

// The buffer is cleared first, so samples the reader leaves untouched read as zero; the right
// channel of the reader is used only when two or more channels are asked for.
juce::AudioBuffer<float> readRange (juce::AudioFormatReader& reader, juce::int64 start, int num, int channels)
{
    juce::AudioBuffer<float> buffer (channels, num);
    buffer.clear();
    reader.read (&buffer, 0, num, start, true, channels > 1);
    return buffer;
}

// Copies the whole buffer, then shrinks it to num samples while keeping the existing content, so
// the result is the first num samples of source.
juce::AudioBuffer<float> firstSamples (const juce::AudioBuffer<float>& source, int num)
{
    juce::AudioBuffer<float> b;
    b.makeCopyOf (source);
    b.setSize (b.getNumChannels(), num, true);
    return b;
}
} // namespace

TEST_P (FFmpegAudioFormatRead, ReadsTheSameSamplesAsTheFfmpegProgramFromSampleZero)
{
    const auto& media = findEncodedTestMedia (GetParam());
    ASSERT_TRUE (media.file.existsAsFile()) << GetParam();

    auto reader = createReader (media.file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), FFmpegAudioFormat().getFormatName());
    EXPECT_EQ ((int) reader->numChannels, media.channels);
    EXPECT_EQ (reader->sampleRate, media.sampleRate);
    EXPECT_TRUE (reader->usesFloatingPointData);

    // The length is the container's; the decode may carry the codec's last frame of padding.
    const auto& reference = media.reference;
    // Two codec frames either way, since the container length and the decoded length may differ by
    // a frame of padding.
    EXPECT_NEAR ((double) reader->lengthInSamples, (double) reference.getNumSamples(), 2.0 * media.frameSamples);

    // Read through a reader source in uneven blocks, as a transport does.
    juce::AudioFormatReaderSource source (reader.get(), false);
    source.prepareToPlay (997, media.sampleRate);
    juce::AudioBuffer<float> got (media.channels, reference.getNumSamples());
    juce::AudioBuffer<float> block (media.channels, 997);

    for (int done = 0; done < got.getNumSamples();)
    {
        // The last block is cut to what remains, so got ends exactly at the reference's length.
        const int n = juce::jmin (997, got.getNumSamples() - done);
        source.getNextAudioBlock ({ &block, 0, n });

        for (int ch = 0; ch < media.channels; ++ch)
            got.copyFrom (ch, done, block, ch, 0, n);

        done += n;
    }

    // Only samples both sides have are compared, so trailing padding in the reference does not
    // count against the reader.
    const int usable = (int) juce::jmin ((juce::int64) reference.getNumSamples(), reader->lengthInSamples);
    auto ref = firstSamples (reference, usable);
    // A lag other than 0 would mean the decode starts early or late against the reference, as with
    // uncounted codec delay at the start.
    EXPECT_EQ (findLag (got, ref, 2048), 0);
    EXPECT_LT (maxDifference (got, ref, 0), 1.0e-6f);
}

TEST_P (FFmpegAudioFormatRead, JumpsBackAndAheadLandOnTheWantedSample)
{
    const auto& media = findEncodedTestMedia (GetParam());
    ASSERT_TRUE (media.file.existsAsFile()) << GetParam();

    auto reader = createReader (media.file);
    ASSERT_NE (reader, nullptr);

    const auto& reference = media.reference;
    const double rate = media.sampleRate;

    // Late first, so that each later read is a jump back.
    for (double seconds : { 1.6, 0.3, 0.0, 1.1 })
    {
        // The wanted sample is seconds times the rate, e.g. 0.3 s at 44100 Hz gives 13230.
        const auto start = (juce::int64) (seconds * rate);
        const auto got = readRange (*reader, start, 2048, media.channels);

        juce::AudioBuffer<float> expected (media.channels, 2048);

        for (int ch = 0; ch < media.channels; ++ch)
            expected.copyFrom (ch, 0, reference, ch, (int) start, 2048);

        const int lag = findLag (got, expected, 256, 512, 1024);
        EXPECT_EQ (lag, 0) << seconds << " s";
        EXPECT_LT (maxDifference (got, expected, 0), 1.0e-3f) << seconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P (Codecs, FFmpegAudioFormatRead,
                          ::testing::Values ("mp3-stereo", "mp3-mono", "wma-stereo", "wma-mono"));

TEST (FFmpegAudioFormat, HandlesMp3AndWmaByExtension)
{
    FFmpegAudioFormat format;
    EXPECT_TRUE (format.canHandleFile (juce::File ("/music/song.MP3")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/music/song.wma")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/music/song.wav")));

    // The basic formats still take their own files.
    juce::AudioFormatManager manager;
    registerDazodAudioFormats (manager);
    EXPECT_NE (manager.findFormatForFileExtension ("wav"), nullptr);
    // Registration makes this format the one that answers for mp3, while wav stays with the format
    // found above.
    EXPECT_EQ (manager.findFormatForFileExtension ("mp3")->getFormatName(), format.getFormatName());
}

TEST (FFmpegAudioFormat, DamagedStreamsGiveAnErrorAndKeepTheCallersStream)
{
    const auto& media = findEncodedTestMedia ("mp3-stereo");
    ASSERT_TRUE (media.file.existsAsFile());

    const auto whole = fileBytes (media.file);
    ASSERT_GT (whole.getSize(), 100u);

    // Random noise of 4096 bytes, the first 100 bytes of a real mp3, and no bytes at all.
    const juce::MemoryBlock cases[] = { noiseBytes (4096, 7), juce::MemoryBlock (whole.getData(), 100), juce::MemoryBlock() };

    FFmpegAudioFormat format;

    for (const auto& data : cases)
    {
        juce::String error;
        // openReader owns the stream it is given, must return null, and must name the failure in
        // error.
        EXPECT_EQ (format.openReader (std::make_unique<juce::MemoryInputStream> (data, false), error), nullptr);
        EXPECT_TRUE (error.isNotEmpty());

        // Not deleted on failure when the caller keeps it (a sanitizer run catches a double free).
        juce::MemoryInputStream stream (data, false);
        EXPECT_EQ (format.createReaderFor (&stream, false), nullptr);
    }
}

TEST (FFmpegAudioFormat, TruncatedFileReadsWhatIsThereThenSilence)
{
    const auto& media = findEncodedTestMedia ("mp3-stereo");
    ASSERT_TRUE (media.file.existsAsFile());

    const auto whole = fileBytes (media.file);
    ASSERT_GT (whole.getSize(), 0u);

    FFmpegAudioFormat format;
    juce::String error;
    // The stream keeps its own copy of the first half of the bytes.
    auto reader = format.openReader (std::make_unique<juce::MemoryInputStream> (whole.getData(), whole.getSize() / 2, true), error);
    ASSERT_NE (reader, nullptr) << error;

    // Reading 4096 samples past the stated length checks that the reader gives silence, not
    // garbage, beyond it.
    const int total = (int) reader->lengthInSamples + 4096;
    const auto got = readRange (*reader, 0, total, 2);
    const int half = media.reference.getNumSamples() / 2;

    // The first part matches, the end (past what the half file holds) is silent.
    const auto firstPart = firstSamples (media.reference, half / 2);
    EXPECT_LT (maxDifference (got, firstPart, 0), 1.0e-6f);
    EXPECT_EQ (got.getMagnitude (total - 4096, 4096), 0.0f);
}
