#include <gtest/gtest.h>

#include "media/ExternalAudioDecoder.h"
#include "analysis/TrackTempoAnalysis.h"
#include "intermission/ClickTracks.h"
#include "support/MediaFixtures.h"

namespace
{
TrackTempoOptions withoutExternalDecoder()
{
    TrackTempoOptions o;
    o.lookForExternalDecoder = false;
    return o;
}
} // namespace

// Click tracks at four tempos and the four lengths that matter: 7 s is too short, 12.5 s and
// 25 s are analysed from their start, 26 s skips its first 5 s (21 s remain). An unaccented click
// at 174 is taken at half speed: fast tempos give way to the half when its period correlates as
// well, and the prior leans toward 120.
TEST (TrackTempoAnalysis, ClickTracksGiveTheirTempoOrNothingWhenTooShort)
{
    ScopedTempFolder folder;
    const double rate = 44100.0;
    for (auto [bpm, expected] : std::initializer_list<std::pair<double, double>> { { 60.0, 60.0 }, { 90.0, 90.0 }, { 120.0, 120.0 }, { 174.0, 87.0 } })
        for (double seconds : { 7.0, 12.5, 25.0, 26.0 })
        {
            SCOPED_TRACE (juce::String (bpm) + " BPM, " + juce::String (seconds) + " s");
            const auto file = folder.getFile ("click " + juce::String (bpm) + " " + juce::String (seconds) + ".wav");
            ASSERT_TRUE (writeClickWav (file, makeClickTrack (bpm, seconds, rate), rate));
            const auto r = analyseTrackBpm (file, {}, withoutExternalDecoder());
            if (seconds < 8.0)
            {
                EXPECT_EQ (r.bpm, 0.0);
                EXPECT_EQ (r.confidence, 0.0);
                continue;
            }
            EXPECT_NEAR (r.bpm, expected, 0.6);
            EXPECT_FALSE (r.fromTag);
            EXPECT_GT (r.confidence, 0.0);
            EXPECT_LE (r.confidence, 1.0);
            EXPECT_EQ (r.bpm, std::round (r.bpm * 10.0) / 10.0) << "one decimal";
            EXPECT_GT (r.beatBpm, 0.0);
            EXPECT_GT (r.beatConfidence, 0.0);
        }
}

// The first 5 s count only in files of 25 s or less: clicks there and a steady tone after them
// give a tempo at 25 s and nothing at 26 s, where the window starts after the clicks.
TEST (TrackTempoAnalysis, LongFilesSkipTheirFirstFiveSeconds)
{
    ScopedTempFolder folder;
    const double rate = 44100.0;
    for (double seconds : { 25.0, 26.0 })
    {
        auto audio = makeTone (100.0, seconds, rate, 1, 0.3f);   // whole periods in every hop: steady
        const auto clicks = makeClickTrack (120.0, 4.9, rate);
        audio.copyFrom (0, 0, clicks, 0, 0, clicks.getNumSamples());
        const auto file = folder.getFile ("intro " + juce::String (seconds) + ".wav");
        ASSERT_TRUE (writeClickWav (file, audio, rate));
        const auto r = analyseTrackBpm (file, {}, withoutExternalDecoder());
        if (seconds == 25.0)
            EXPECT_NEAR (r.bpm, 120.0, 0.6);
        else
            EXPECT_EQ (r.bpm, 0.0);
    }
}

TEST (TrackTempoAnalysis, AConstantToneOrAMissingFileGivesNoTempo)
{
    ScopedTempFolder folder;
    for (double rate : { 44100.0, 48000.0 })
        for (double hz : { 100.0, 440.0, 1000.0 })
        {
            SCOPED_TRACE (juce::String (hz) + " Hz at " + juce::String (rate));
            const auto file = folder.getFile ("tone.wav");
            ASSERT_TRUE (writeClickWav (file, makeTone (hz, 30.0, rate, 2), rate));
            const auto r = analyseTrackBpm (file, {}, withoutExternalDecoder());
            EXPECT_EQ (r.bpm, 0.0);
            EXPECT_EQ (r.confidence, 0.0);
        }
    EXPECT_EQ (analyseTrackBpm (folder.getFile ("missing.wav"), {}, withoutExternalDecoder()).bpm, 0.0);
}

TEST (TrackTempoAnalysis, TheHopFollowsTheSampleRate)
{
    EXPECT_EQ (tempoHopSamples (44100.0), 441);
    EXPECT_EQ (tempoHopSamples (48000.0), 480);
    EXPECT_EQ (tempoHopSamples (11025.0), 128);   // 110 is below the smallest hop
    EXPECT_EQ (tempoHopSamples (768000.0), 4096);
}

// A plausible tempo tag wins over the audio (TBPM before BPM); an implausible one is ignored and
// the audio analysed; letters around the number are dropped.
TEST (TrackTempoAnalysis, ATempoTagIsReadWhenPlausible)
{
    ScopedTempFolder folder;
    const double rate = 44100.0;
    const auto source = folder.getFile ("clicks.wav");
    ASSERT_TRUE (writeClickWav (source, makeClickTrack (100.0, 20.0, rate), rate));

    struct Case { juce::StringArray tags; double bpm; bool fromTag; };
    const Case cases[] = {
        { { "TBPM=128", "BPM=90" }, 128.0, true },
        { { "TBPM=120 bpm" }, 120.0, true },
        { { "TBPM=300" }, 100.0, false },
        { {}, 100.0, false },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tags.joinIntoString (", "));
        const auto mp3 = folder.getFile ("tagged" + juce::String (n++) + ".mp3");
        juce::StringArray args { "-i", "file:" + source.getFullPathName() };
        for (auto& tag : c.tags)
            args.addArray ({ "-metadata", tag });
        args.addArray ({ "-c:a", "libmp3lame", "-b:a", "192k", "file:" + mp3.getFullPathName() });
        ASSERT_TRUE (runFfmpeg (args));

        const auto r = analyseTrackBpm (mp3, {}, withoutExternalDecoder());
        EXPECT_NEAR (r.bpm, c.bpm, 0.6);
        EXPECT_EQ (r.fromTag, c.fromTag);
        if (c.fromTag)
        {
            EXPECT_EQ (r.confidence, 1.0);
            EXPECT_EQ (r.beatBpm, c.bpm);
            EXPECT_EQ (r.feelBpm, c.bpm);
            EXPECT_EQ (r.metreNumerator, 0);
        }
    }
}

// A file no reader of ours opens (an MP4 video) is decoded by the ffmpeg program: 5 s skipped.
TEST (TrackTempoAnalysis, AVideoFileIsDecodedByTheExternalProgram)
{
    ScopedTempFolder folder;
    const double rate = 44100.0;
    const auto source = folder.getFile ("clicks.wav");
    ASSERT_TRUE (writeClickWav (source, makeClickTrack (90.0, 20.0, rate), rate));
    const auto video = folder.getFile ("-starts with a dash.mp4");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "color=c=black:s=64x48:r=10", "-i", "file:" + source.getFullPathName(),
                              "-shortest", "-c:v", "mpeg4", "-c:a", "aac", "file:" + video.getFullPathName() }));

    TrackTempoOptions o;
    o.externalDecoder = findFfmpegProgram();
    ASSERT_TRUE (o.externalDecoder.existsAsFile()) << "no ffmpeg program on the PATH";
    const auto r = analyseTrackBpm (video, {}, o);
    EXPECT_NEAR (r.bpm, 90.0, 0.6);

    // Without a decoder it has no tempo.
    EXPECT_EQ (analyseTrackBpm (video, {}, withoutExternalDecoder()).bpm, 0.0);
}
