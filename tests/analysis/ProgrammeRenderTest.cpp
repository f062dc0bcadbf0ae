/*
 * Checks the offline stem mix. renderProgrammeWav reads each stem through a reader factory and
 * writes a stereo 32-bit float WAV, whose length follows the longest stem and whose rate follows
 * the stems. measureMultitrackMixLoudness must agree with the loudness of that rendered file. The
 * tests read the header back byte by byte, decode the audio to compare per-side RMS against the
 * mixing rule, and finally check the private temporary folders that hold rendered programmes.
 */
#include "analysis/ProgrammeRender.h"
#include "analysis/AudioIntelligence.h"
#include "analysis/AnalysisTestSignals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace analysistest;

namespace
{
// Reads a little-endian 32-bit value, the byte order of WAV header fields; the caller must already
// have checked that the block is long enough.
juce::uint32 readUint32 (const juce::MemoryBlock& data, size_t offset)
{
    auto* b = static_cast<const juce::uint8*> (data.getData()) + offset;
    return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
}

juce::uint16 readUint16 (const juce::MemoryBlock& data, size_t offset)
{
    auto* b = static_cast<const juce::uint8*> (data.getData()) + offset;
    return (juce::uint16) (b[0] | (b[1] << 8));
}

// Decodes a whole file into one buffer and reports its rate; an unreadable file gives an empty
// buffer and leaves rate unchanged.
juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    auto reader = makeBasicAudioReaderFactory() (file);
    if (reader == nullptr)
        return {};

    rate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// RMS over the middle of a channel, away from the resampler's edges.
double middleRms (const juce::AudioBuffer<float>& audio, int channel)
{
    // The window starts a quarter of the way in and spans half the length.
    const int n = audio.getNumSamples();
    return audio.getRMSLevel (channel, n / 4, n / 2);
}

// A failed write is recorded as a test failure, but the path is still returned, so the calling
// test carries on.
juce::File writeStem (const ScratchFolder& scratch, const juce::String& name, int channels, double rate, double seconds,
                      std::function<float (int, int)> sample)
{
    const auto file = scratch.file (name);
    EXPECT_TRUE (writeWav (file, makeSignal (channels, rate, seconds, sample), rate));
    return file;
}
} // namespace

TEST (ProgrammeRender, MixedRatesRenderAt48kWithAnExactHeader)
{
    ScratchFolder scratch;
    const auto a = writeStem (scratch, "a.wav", 2, 44100.0, 1.0, [] (int, int i) { return sine (440.0, 44100.0, i, 0.1f); });
    const auto b = writeStem (scratch, "b.wav", 1, 44100.0, 1.5, [] (int, int i) { return sine (220.0, 44100.0, i, 0.1f); });
    const auto c = writeStem (scratch, "c.wav", 2, 48000.0, 2.0, [] (int, int i) { return sine (330.0, 48000.0, i, 0.1f); });

    const auto out = scratch.file ("programme.wav");
    // The output path already holds a text file, which the render must overwrite.
    ASSERT_TRUE (out.replaceWithText ("an older file is replaced"));
    ASSERT_TRUE (renderProgrammeWav ({ { a }, { b }, { c } }, makeBasicAudioReaderFactory(), out));

    juce::MemoryBlock data;
    ASSERT_TRUE (out.loadFileAsData (data));
    const juce::uint32 frames = 96000; // ceil (2.0 s x 48000)

    // A 44-byte header plus 96000 frames of 2 channels x 4 bytes: the longest stem sets the
    // length, and the one 48 kHz stem lifts the whole mix to 48 kHz.
    ASSERT_EQ (data.getSize(), 44u + frames * 8u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes, which is the data size plus 36 header
    // bytes.
    EXPECT_EQ (readUint32 (data, 4), readUint32 (data, 40) + 36u);
    EXPECT_EQ (readUint32 (data, 40), frames * 8u);
    EXPECT_EQ (readUint16 (data, 20), 3);     // IEEE float
    EXPECT_EQ (readUint16 (data, 22), 2);
    EXPECT_EQ (readUint32 (data, 24), 48000u);
    // The byte rate is 48000 x 8, and the block align is 8 = 2 channels x 4 bytes.
    EXPECT_EQ (readUint32 (data, 28), 384000u);
    EXPECT_EQ (readUint16 (data, 32), 8);
    EXPECT_EQ (readUint16 (data, 34), 32);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + 36, 4), "data");

    // All stems at 44.1 kHz: the render keeps 44.1 kHz.
    ASSERT_TRUE (renderProgrammeWav ({ { a }, { b } }, makeBasicAudioReaderFactory(), out));
    data.reset();
    ASSERT_TRUE (out.loadFileAsData (data));
    EXPECT_EQ (readUint32 (data, 24), 44100u);
    // 1.5 s at 44100 Hz is 66150 frames, the longer of the two stems.
    EXPECT_EQ (readUint32 (data, 40), 66150u * 8u);
}

TEST (ProgrammeRender, StemsFollowTheMixingRule)
{
    ScratchFolder scratch;
    const double rate = 44100.0;
    const float amp = 0.4f;
    const double sineRms = amp / std::sqrt (2.0);
    // -3 dB as a linear factor, applied when a single channel is sent to both sides.
    const double minus3 = 0.70710677;

    // Left and right of a stereo stem differ in level so that each side can be told apart.
    const auto stereoSample = [&] (int ch, int i) { return sine (440.0, rate, i, ch == 0 ? amp : amp / 2.0f); };

    struct Case
    {
        const char* name;
        int channels;
        bool mono;
        float gainDb;
        double expectLeft, expectRight;
    };
    // Worked values: a one-channel stem lands at 0.707 of its RMS on each side; a stereo stem
    // marked mono averages amp and amp/2 into 0.75 amp before the same -3 dB; -80 dB clamps to -60
    // dB, a factor of 0.001; +20 dB clamps to +12 dB, about 3.981.
    const Case cases[] = {
        { "one channel at -3 dB to both sides", 1, false, 0.0f, sineRms * minus3, sineRms * minus3 },
        { "stereo stem marked mono averages its channels", 2, true, 0.0f, 0.75 * sineRms * minus3, 0.75 * sineRms * minus3 },
        { "stereo stem keeps its sides", 2, false, 0.0f, sineRms, sineRms / 2.0 },
        { "gain below -60 dB is -60 dB", 2, false, -80.0f, sineRms * 1e-3, sineRms / 2.0 * 1e-3 },
        { "gain above +12 dB is +12 dB", 2, false, 20.0f, sineRms * 3.981, sineRms / 2.0 * 3.981 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto stem = writeStem (scratch, "stem.wav", c.channels, rate, 2.0, stereoSample);
        const auto out = scratch.file ("out.wav");
        // In every case the output is stereo at the stem's 44.1 kHz, even for a one-channel stem.
        ASSERT_TRUE (renderProgrammeWav ({ { stem, c.mono, c.gainDb } }, makeBasicAudioReaderFactory(), out));

        double outRate = 0.0;
        const auto mix = readWav (out, outRate);
        ASSERT_EQ (mix.getNumChannels(), 2);
        EXPECT_EQ (outRate, 44100.0);
        EXPECT_NEAR (middleRms (mix, 0) / c.expectLeft, 1.0, 0.01);
        EXPECT_NEAR (middleRms (mix, 1) / c.expectRight, 1.0, 0.01);
    }
}

TEST (ProgrammeRender, MissingStemsOrNoStemsFail)
{
    ScratchFolder scratch;
    const auto good = writeStem (scratch, "good.wav", 2, 44100.0, 1.0, [] (int, int i) { return sine (440.0, 44100.0, i, 0.1f); });
    const auto out = scratch.file ("out.wav");

    // An empty stem list fails, and so does a list with one missing file, even though the other
    // stem is readable.
    EXPECT_FALSE (renderProgrammeWav ({}, makeBasicAudioReaderFactory(), out));
    EXPECT_FALSE (renderProgrammeWav ({ { good }, { scratch.file ("gone.wav") } }, makeBasicAudioReaderFactory(), out));

    double lufs = 1.0;
    EXPECT_FALSE (measureMultitrackMixLoudness ({ { good }, { scratch.file ("gone.wav") } }, makeBasicAudioReaderFactory(), lufs));
    // On failure the measurement resets lufs to 0 rather than leaving the caller's 1.0.
    EXPECT_EQ (lufs, 0.0);
}

TEST (ProgrammeRender, MixLoudnessMatchesTheRenderedProgramme)
{
    ScratchFolder scratch;
    const double rate = 48000.0;
    const float amplitude = dbToGain (-23.0);

    // A stereo stem at -23 dBFS alone reads -23 LUFS; a one-channel stem at the same level
    // lands 3 dB lower on each side.
    const auto stereo = writeStem (scratch, "stereo.wav", 2, rate, 5.0, [&] (int, int i) { return sine (997.0, rate, i, amplitude); });
    const auto mono = writeStem (scratch, "mono.wav", 1, rate, 5.0, [&] (int, int i) { return sine (997.0, rate, i, amplitude); });

    struct Case { std::vector<StemMixInput> stems; double expected; };
    // The stereo stem at -23 dBFS reads -23; the one-channel stem drops 3.01 dB to -26.01; -6 dB
    // of stem gain gives -29.
    for (const auto& c : { Case { { { stereo } }, -23.0 }, Case { { { mono } }, -26.01 }, Case { { { stereo, false, -6.0f } }, -29.0 } })
    {
        double lufs = 0.0;
        ASSERT_TRUE (measureMultitrackMixLoudness (c.stems, makeBasicAudioReaderFactory(), lufs));
        EXPECT_NEAR (lufs, c.expected, 0.1);

        const auto out = scratch.file ("programme.wav");
        ASSERT_TRUE (renderProgrammeWav (c.stems, makeBasicAudioReaderFactory(), out));

        const auto rendered = analyseAudioIntelligence (makeBasicAudioReaderFactory(), { out });
        ASSERT_TRUE (rendered.ok);
        // Measured mix and rendered file must agree within 0.01 LU, ten times tighter than the
        // match with the expected value.
        EXPECT_NEAR (rendered.lufs, lufs, 0.01);
    }
}

TEST (ProgrammeRender, MixShorterThanFourTenthsOfASecondHasNoLoudness)
{
    ScratchFolder scratch;
    const auto stem = writeStem (scratch, "short.wav", 2, 44100.0, 0.3, [] (int, int i) { return sine (440.0, 44100.0, i, 0.3f); });
    double lufs = 0.0;
    // 0.3 s is shorter than one 400 ms loudness block, so no loudness can be given and the
    // measurement fails.
    EXPECT_FALSE (measureMultitrackMixLoudness ({ { stem } }, makeBasicAudioReaderFactory(), lufs));
}

TEST (ProgrammeRender, TemporaryProgrammeFilesArePrivateUniqueAndRemoved)
{
    juce::File firstFile, firstFolder;
    {
        auto first = TemporaryProgrammeFile::create ("Dazod_SmartVocal_Programme");
        // Two files made with the same prefix must differ in both file and folder.
        auto second = TemporaryProgrammeFile::create ("Dazod_SmartVocal_Programme");
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);

        firstFile = first->getFile();
        firstFolder = firstFile.getParentDirectory();

        EXPECT_TRUE (firstFile.existsAsFile());
        EXPECT_NE (firstFile, second->getFile());
        EXPECT_NE (firstFolder, second->getFile().getParentDirectory());
        EXPECT_TRUE (firstFile.getFileName().startsWith ("Dazod_SmartVocal_Programme"));
        EXPECT_TRUE (firstFile.hasFileExtension (".wav"));

        struct stat info {};
        ASSERT_EQ (stat (firstFolder.getFullPathName().toRawUTF8(), &info), 0);
        // Only the owner may read, write or enter the folder.
        EXPECT_EQ (info.st_mode & 0777, 0700u);
    }

    // Destroying the owning objects removes the file and its folder too.
    EXPECT_FALSE (firstFile.exists());
    EXPECT_FALSE (firstFolder.exists());
}
