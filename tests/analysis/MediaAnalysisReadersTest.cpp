#include "analysis/AudioIntelligence.h"
#include "media/AudioReaderFactory.h"
#include "support/MediaFixtures.h"
#include "analysis/AnalysisTestSignals.h"
#include "media/DamagedMedia.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// The readers the program's analyses use: every format the show plays, FFmpeg for the rest,
// with the speaker positions the file names.

using namespace analysistest;

namespace
{
bool measure (const juce::File& file, double& lufs, double& duration)
{
    const auto r = analyseAudioIntelligence (makeMediaAudioReaderFactory (makeDazodAudioFormatManager()), { file });
    lufs = r.lufs;
    duration = r.durationSeconds;
    return r.ok;
}

bool measure (const juce::File& file, double& lufs)
{
    double duration = 0;
    return measure (file, lufs, duration);
}
} // namespace

TEST (MediaAnalysisReaders, SurroundPositionsComeFromTheStream)
{
    ScratchFolder scratch;

    // Reference: the ffmpeg sine (1/8 full scale) on a surround channel of a 5.1 WAV.
    const auto reference = scratch.file ("reference.wav");
    ASSERT_TRUE (writeWav (reference, makeSignal (6, 48000.0, 3.0, [] (int ch, int i) { return ch == 4 ? sine (997.0, 48000.0, i, 0.125f) : 0.0f; }),
                           48000.0, juce::AudioChannelSet::create5point1()));
    double expected = 0;
    ASSERT_TRUE (measure (reference, expected));

    // 6.0 puts the back centre fourth, where 5.1 has its LFE; 6.0(front) has front
    // centre-side channels, which are outside the loudness channel table.
    struct Case { const char* layout; int channel; bool measured; };
    for (const auto& c : { Case { "6.0", 3, true }, Case { "5.1(side)", 4, true }, Case { "6.0(front)", 0, false } })
    {
        SCOPED_TRACE (c.layout);
        const auto source = scratch.file ("source.wav");
        ASSERT_TRUE (writeWav (source, makeSignal (6, 48000.0, 3.0, [&] (int ch, int i) { return ch == c.channel ? sine (997.0, 48000.0, i, 0.125f) : 0.0f; }),
                               48000.0, juce::AudioChannelSet::discreteChannels (6)));
        const auto file = scratch.file ("surround.w64");
        ASSERT_TRUE (runFfmpeg ({ "-i", "file:" + source.getFullPathName(),
                                  "-af", juce::String ("channelmap=map=0|1|2|3|4|5:channel_layout=") + c.layout,
                                  "-c:a", "pcm_f32le", "file:" + file.getFullPathName() }));
        double lufs = 0;
        ASSERT_EQ (measure (file, lufs), c.measured);
        if (c.measured)
            EXPECT_NEAR (lufs, c.channel == 3 ? expected - 10.0 * std::log10 (1.41) : expected, 0.1)
                << "the back centre weighs like a front channel, a side channel like a surround";
    }
}

TEST (MediaAnalysisReaders, OnlyRegularFilesAreOpened)
{
    ScratchFolder scratch;
    const auto fifo = scratch.file ("song.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto readers = makeMediaAudioReaderFactory (makeDazodAudioFormatManager());
    EXPECT_EQ (readers (fifo), nullptr) << "a FIFO would block the analysis thread";
    EXPECT_EQ (readers (scratch.folder), nullptr);
    EXPECT_EQ (readers (scratch.file ("missing.mp3")), nullptr);

    const auto text = scratch.file ("notes.m4a");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    EXPECT_EQ (readers (text), nullptr);
}

TEST (MediaAnalysisReaders, AFileThatCannotBeDecodedToItsEndFailsTheAnalysis)
{
    using namespace damagedmedia;
    ScratchFolder scratch;

    // M4A with its index first, so that a cut leaves it readable; MP3 with and without the header
    // that names its length (without it FFmpeg guesses the length from the bit rate and warns).
    struct Song { const char* name; juce::StringArray codec; };
    const Song songs[] = { { "song.m4a", { "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart" } },
                           { "song.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" } },
                           { "plain.mp3", { "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0" } } };

    for (const auto& song : songs)
    {
        SCOPED_TRACE (song.name);
        const auto whole = makeSong (scratch.file (song.name), 6.0, song.codec);
        ASSERT_TRUE (whole.existsAsFile());
        const auto size = (size_t) whole.getSize();
        const auto ext = whole.getFileExtension();

        double wholeLufs = 0, wholeDuration = 0;
        ASSERT_TRUE (measure (whole, wholeLufs, wholeDuration));
        EXPECT_NEAR (wholeDuration, 6.0, 0.1);

        // Harmless: the last frame cut short (a copy that stopped a few bytes early).
        double lufs = 0, duration = 0;
        EXPECT_TRUE (measure (cutShort (whole, scratch.file (juce::String ("short-last-frame-") + song.name), size - 200), lufs, duration));
        EXPECT_NEAR (lufs, wholeLufs, 0.1);

        // Damaged inside: the analysis fails rather than measuring silence in place of the song.
        struct Damage { const char* what; juce::File file; };
        const Damage damages[] = {
            { "garbage over the middle fifth", withGarbage (whole, scratch.file ("garbage" + ext), 0.4, 0.6) },
            { "garbage over 2000 bytes", withGarbage (whole, scratch.file ("speck" + ext), 0.5, 0.5 + 2000.0 / (double) size) },
        };
        for (const auto& damage : damages)
            EXPECT_FALSE (measure (damage.file, lufs, duration)) << damage.what << ": measured " << lufs << " LUFS over " << duration << " s";

        // Cut in half: a file whose header names its length is known to be incomplete.
        if (juce::String (song.name) != "plain.mp3")
            EXPECT_FALSE (measure (cutShort (whole, scratch.file ("half" + ext), size / 2), lufs, duration))
                << "measured " << lufs << " LUFS over " << duration << " s";
    }
}
