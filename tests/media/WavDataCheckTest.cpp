/*
 * Builds WAVE files byte by byte in memory to test readWavDataExtent, which finds the data chunk
 * and reports whether fewer bytes follow it than its header declares. The cases cover plain RIFF,
 * RF64 and BW64 files whose real data size sits in a ds64 chunk, headers whose length was never
 * filled in, and input that is not a WAVE file at all. A second test runs analyseAudioIntelligence
 * on whole WAV and FLAC files and on copies cut to three fifths of their bytes, expecting the cut
 * ones to be refused.
 */
#include <gtest/gtest.h>

#include "analysis/AudioIntelligence.h"
#include "media/AudioReaderFactory.h"
#include "media/WavDataCheck.h"
#include "support/MediaFixtures.h"

namespace
{
// Writes exactly four characters, with no terminator.
void putTag (juce::MemoryOutputStream& out, const char* text) { out.write (text, 4); }

// A WAVE file of 16-bit stereo at 48 kHz: an odd-sized chunk before the data (padded, as the
// format asks), `dataBytes` of audio present and `declared` named in the data chunk's header.
juce::MemoryBlock wave (const char* riff, juce::uint32 declared, int dataBytes, juce::int64 ds64Size = -1)
{
    juce::MemoryOutputStream out;
    putTag (out, riff);
    // The RIFF size is left at 0, so the data check must not depend on it.
    out.writeInt (0);
    putTag (out, "WAVE");
    if (ds64Size >= 0)
    {
        // The 28-byte ds64 body: RIFF size (0), data size, sample count (the data size over 4-byte
        // frames) and a table count of 0.
        putTag (out, "ds64");
        out.writeInt (28);
        out.writeInt64 (0);
        out.writeInt64 (ds64Size);
        out.writeInt64 (ds64Size / 4);
        out.writeInt (0);
    }
    putTag (out, "fmt ");
    out.writeInt (16);
    // PCM, 2 channels, 48000 Hz, 192000 bytes per second, 4-byte frames, 16 bits.
    out.writeShort (1);
    out.writeShort (2);
    out.writeInt (48000);
    out.writeInt (48000 * 4);
    out.writeShort (4);
    out.writeShort (16);
    putTag (out, "LIST");
    // The LIST chunk declares 3 bytes but 4 are written, the fourth being the pad byte; a reader
    // that did not round odd sizes up to even would land one byte short of "data".
    out.writeInt (3);
    out.write ("abc\0", 4);
    putTag (out, "data");
    out.writeInt ((int) declared);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte ((char) (i & 0x7f));
    return out.getMemoryBlock();
}
} // namespace

TEST (WavDataCheck, FindsAudioThatEndsBeforeItsHeaderSays)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool found, endsEarly;
    };

    // A declared length of 0 or 0xffffffff counts as never written, so it is never read as ending
    // early; RF64 and BW64 take their size from ds64 instead of the data header. The 30-byte case
    // stops before the data chunk, so nothing is found.
    const Case cases[] = {
        { "whole", wave ("RIFF", 4000, 4000), true, false },
        { "cut", wave ("RIFF", 4000, 1000), true, true },
        { "one byte short", wave ("RIFF", 4000, 3999), true, true },
        { "longer than named (a trailing chunk)", wave ("RIFF", 4000, 4100), true, false },
        { "length never written (0)", wave ("RIFF", 0, 1000), true, false },
        { "length never written (all ones)", wave ("RIFF", 0xffffffff, 1000), true, false },
        { "RF64 whole", wave ("RF64", 0xffffffff, 4000, 4000), true, false },
        { "RF64 cut", wave ("RF64", 0xffffffff, 1000, 4000), true, true },
        { "BW64 cut", wave ("BW64", 0xffffffff, 1000, 4000), true, true },
        { "not a WAVE file", juce::MemoryBlock ("OggS and some bytes", 20), false, false },
        { "cut inside the header", juce::MemoryBlock (wave ("RIFF", 4000, 4000).getData(), 30), false, false },
        { "empty", juce::MemoryBlock(), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryInputStream in (c.bytes, false);
        const auto extent = readWavDataExtent (in);
        EXPECT_EQ (extent.found, c.found);
        EXPECT_EQ (extent.endsEarly(), c.endsEarly);
        if (c.found)
        {
            EXPECT_EQ (extent.blockAlign, 4);
            EXPECT_EQ (extent.sampleRate, 48000.0);
        }
    }
}

// A whole file is measured at its length; the same file cut short is not measured at all.
TEST (WavDataCheck, AnalysisMeasuresWholeFilesAndRefusesCutOnes)
{
    ScopedTempFolder folder;
    const auto wav = folder.getFile ("whole.wav");
    ASSERT_TRUE (makeSineWav (wav, 2.0, 440.0, 48000.0, 2));
    const auto flac = folder.getFile ("whole.flac");
    ASSERT_TRUE (runFfmpeg ({ "-i", "file:" + wav.getFullPathName(), "-c:a", "flac", "file:" + flac.getFullPathName() }));

    const auto readers = makeMediaAudioReaderFactory (makeDazodAudioFormatManager());
    for (const auto& whole : { wav, flac })
    {
        SCOPED_TRACE (whole.getFileName().toStdString());
        const auto r = analyseAudioIntelligence (readers, { whole });
        ASSERT_TRUE (r.ok);
        EXPECT_NEAR (r.durationSeconds, 2.0, 0.01);
        EXPECT_GT (r.lufs, -30.0);

        juce::MemoryBlock data;
        ASSERT_TRUE (whole.loadFileAsData (data));
        const auto cut = folder.getFile ("cut" + whole.getFileExtension());
        // Keeps three fifths of the bytes, so roughly 1.2 of the 2 seconds of audio remain.
        ASSERT_TRUE (cut.replaceWithData (data.getData(), data.getSize() * 3 / 5));
        EXPECT_FALSE (analyseAudioIntelligence (readers, { cut }).ok)
            << "the missing part would be measured as silence";
    }
}
