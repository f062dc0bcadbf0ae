/*
 * Tests MultitrackAudioSource, which mixes stem files onto numbered outputs with per-stem gain,
 * mute, solo, mono fold-down, a tempo ratio and level meters. The fixture makes a fresh temporary
 * folder for each test and writes float WAV stems into it whose sample values are set per channel
 * and index, so the output shows which stem and which sample it came from. Each test adds stems,
 * then calls prepareToPlay and start, waits until the read-ahead holds enough audio, and renders
 * blocks at about device pace before checking samples, levels and positions. Stem controls and
 * meters address a stem by its index and path together.
 */
#include "media/MultitrackAudioSource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace
{
// Shared by the stem writer, the render pacing and the position checks: 512 samples at 48000 Hz is
// about 10.67 ms a block.
constexpr double deviceRate = 48000.0;
constexpr int blockSize = 512;

class MultitrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place in the writable buffer, so the folder's real name
        // is read back from `pattern` afterwards; if the folder cannot be made, the ASSERT stops
        // the test before it starts.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dazod-stems-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        folder = juce::File (juce::String (pattern));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // A 32-bit float WAV whose channel c, sample i holds value (c, i).
    juce::String writeWav (const juce::String& name, int channels, int numSamples, double rate,
                           const std::function<float (int, int)>& value)
    {
        auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> data (channels, numSamples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data.setSample (c, i, value (c, i));

        juce::WavAudioFormat wav;
        // The writer takes the output stream; it is destroyed when the function returns, which
        // flushes and closes the file before its path is handed to a source.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                              (unsigned) channels, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (data, 0, numSamples);
        return file.getFullPathName();
    }

    // One mono stem of constant 0.5 on output 1, playing.
    juce::String startOneVocal (MultitrackAudioSource& source)
    {
        // 48000 samples at the device rate make one second of constant 0.5.
        const auto vocal = writeWav ("vocal.wav", 1, 48000, deviceRate, [] (int, int) { return 0.5f; });
        source.addStem (vocal, 0, false, 0.0f, false);
        source.prepareToPlay (blockSize, deviceRate);
        source.start();
        EXPECT_TRUE (readAheadHasCaughtUp (source));
        return vocal;
    }

    // Until every stem has the start's audio the stems hold in silence (a busy machine's disk
    // thread may take a while): the blocks a test looks at come after that.
    static bool readAheadHasCaughtUp (const MultitrackAudioSource& source, int blocks = 8)
    {
        // Polls every 2 ms for up to 30 s in all, then checks once more, so a slow disk thread
        // fails the test only after that bound.
        for (int waited = 0; waited < 30000; waited += 2)
        {
            // With the default of 8 blocks this asks for 4096 samples ready on every stem.
            if (source.hasAudioFor (blocks * blockSize))
                return true;
            juce::Thread::sleep (2);
        }
        return source.hasAudioFor (blocks * blockSize);
    }

    // Blocks come no faster than a device would ask for them, so the read-ahead keeps up.
    static juce::AudioBuffer<float> render (MultitrackAudioSource& source, int outputs, int blocks)
    {
        juce::AudioBuffer<float> out (outputs, blockSize * blocks);
        for (int b = 0; b < blocks; ++b)
        {
            // ceil(1000 × 512 / 48000) = ceil(10.67) = 11 ms, a little slower than a device, so
            // the read-ahead is never outrun.
            juce::Thread::sleep ((int) std::ceil (1000.0 * blockSize / deviceRate));
            source.getNextAudioBlock ({ &out, b * blockSize, blockSize });
        }
        return out;
    }

    juce::File folder;
};
} // namespace

TEST (MultitrackAudioSourceTest, ReadAheadThreadsFollowTheProcessorCount)
{
    // Each pair is a processor count and the expected thread count: 0, 1 and 4 give 2, 6 gives 3,
    // and 16 and 64 both give 8.
    const std::pair<int, int> cases[] = { { 0, 2 }, { 1, 2 }, { 4, 2 }, { 6, 3 }, { 16, 8 }, { 64, 8 } };
    for (auto [cpus, threads] : cases)
        EXPECT_EQ (MultitrackAudioSource::readAheadThreadCount (cpus), threads) << cpus;
}

TEST_F (MultitrackTest, StemsReachTheirOutputsWithGainMuteSoloAndMono)
{
    const auto vocal = writeWav ("vocal.wav", 1, 48000, deviceRate, [] (int, int) { return 0.5f; });
    const auto band = writeWav ("band.wav", 2, 48000, deviceRate, [] (int c, int) { return c == 0 ? 0.4f : 0.2f; });
    // The band's -6 dB gain as a linear factor, 10^-0.3 ≈ 0.501.
    const float minus6 = std::pow (10.0f, -6.0f * 0.05f);

    struct Case
    {
        const char* name;
        int vocalOut; bool vocalMuted; bool vocalSolo; float vocalDb;
        int bandOut; bool bandMono; bool bandSolo;
        int outputs;
        std::vector<float> expected; // per output
        float vocalLevel, bandLevel;
    };

    // A stereo band on output 2 fills outputs 2 and 3; a mono band gives (0.4 + 0.2) / 2 = 0.3 on
    // its first output; a stereo band with only one output left folds to 0.3 there; and -70 dB is
    // treated as -60 dB, so the vocal gives 0.5 × 0.001 = 0.0005.
    const Case cases[] = {
        { "both play, band on outputs 3-4", 0, false, false, 0.0f, 2, false, false, 6,
          { 0.5f, 0, 0.4f * minus6, 0.2f * minus6, 0, 0 }, 0.5f, 0.4f * minus6 },
        { "vocal muted", 0, true, false, 0.0f, 2, false, false, 6,
          { 0, 0, 0.4f * minus6, 0.2f * minus6, 0, 0 }, 0.0f, 0.4f * minus6 },
        { "band soloed silences the vocal", 0, false, false, 0.0f, 2, false, true, 6,
          { 0, 0, 0.4f * minus6, 0.2f * minus6, 0, 0 }, 0.0f, 0.4f * minus6 },
        { "muted and soloed vocal: nothing", 0, true, true, 0.0f, 2, false, false, 6,
          { 0, 0, 0, 0, 0, 0 }, 0.0f, 0.0f },
        { "mono band", 0, false, false, 0.0f, 2, true, false, 6,
          { 0.5f, 0, 0.3f * minus6, 0, 0, 0 }, 0.5f, 0.3f * minus6 },
        { "band on the last output folds down", 0, false, false, 0.0f, 3, false, false, 4,
          { 0.5f, 0, 0, 0.3f * minus6 }, 0.5f, 0.3f * minus6 },
        { "unrouted and missing outputs stay silent", -1, false, false, 0.0f, 9, false, false, 4,
          { 0, 0, 0, 0 }, 0.0f, 0.0f },
        { "below -60 dB counts as -60 dB", 1, false, false, -70.0f, 2, false, false, 4,
          { 0, 0.0005f, 0.4f * minus6, 0.2f * minus6 }, 0.0005f, 0.4f * minus6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MultitrackAudioSource source;
        source.addStem (vocal, c.vocalOut, false, c.vocalDb, c.vocalMuted);
        source.addStem (band, c.bandOut, c.bandMono, -6.0f, false);
        ASSERT_EQ (source.getNumStems(), 2);
        source.setStemSolo (0, vocal, c.vocalSolo);
        source.setStemSolo (1, band, c.bandSolo);
        source.prepareToPlay (blockSize, deviceRate);
        source.start();
        ASSERT_TRUE (readAheadHasCaughtUp (source));

        // Sample 3 × 512 + 100 = 1636 lies in the fourth block, well after the start.
        const auto out = render (source, c.outputs, 4);
        for (int o = 0; o < c.outputs; ++o)
            EXPECT_NEAR (out.getSample (o, 3 * blockSize + 100), c.expected[(size_t) o], 1.0e-6) << "output " << o;

        EXPECT_NEAR (source.getStemLevel (0, vocal), c.vocalLevel, 1.0e-6);
        EXPECT_NEAR (source.getStemLevel (1, band), c.bandLevel, 1.0e-6);
    }
}

TEST_F (MultitrackTest, StemControlsNeedTheMatchingPath)
{
    MultitrackAudioSource source;
    const auto vocal = startOneVocal (source);

    // A wrong path for index 0 and a wrong index for the vocal's path both leave the stem alone,
    // so it still plays 0.5; only the matching pair below applies -20 dB, which gives 0.5 × 0.1 =
    // 0.05.
    source.setStemMute (0, "/somewhere/else.wav", true);
    source.setStemGain (1, vocal, -20.0f);
    auto out = render (source, 2, 2);
    EXPECT_NEAR (out.getSample (0, 600), 0.5f, 1.0e-6);
    EXPECT_EQ (source.getStemLevel (0, "/somewhere/else.wav"), 0.0f);
    EXPECT_EQ (source.getStemLevel (5, vocal), 0.0f);

    source.setStemGain (0, vocal, -20.0f);
    out = render (source, 2, 2);
    EXPECT_NEAR (out.getSample (0, 600), 0.05f, 1.0e-6);
}

TEST_F (MultitrackTest, MetersFallPerBlockWhenStoppedAndClearOnStop)
{
    MultitrackAudioSource source;
    const auto vocal = startOneVocal (source);
    render (source, 2, 2);
    ASSERT_NEAR (source.getStemLevel (0, vocal), 0.5f, 1.0e-6);

    // Released while playing: the meter decays per block, and playing resumes on prepare.
    source.releaseResources();
    EXPECT_FALSE (source.isPlaying());
    const auto out = render (source, 2, 2);
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    // Two blocks after the release, each decaying the meter by 0.84: 0.5 × 0.84 × 0.84 = 0.3528,
    // while the output stays silent.
    EXPECT_NEAR (source.getStemLevel (0, vocal), 0.5f * 0.84f * 0.84f, 1.0e-6);

    source.prepareToPlay (blockSize, deviceRate);
    EXPECT_TRUE (source.isPlaying());

    source.stop();
    // stop() sets the meter to zero at once instead of letting it decay.
    EXPECT_EQ (source.getStemLevel (0, vocal), 0.0f);
}

TEST_F (MultitrackTest, EveryStemStaysSampleAlignedAfterASeek)
{
    // Each sample holds its own index, so the output tells where each stem reads.
    const auto ramp = [] (int, int i) { return (float) i * 1.0e-5f; };
    const auto drums = writeWav ("drums.wav", 1, 96000, deviceRate, ramp);
    const auto keys = writeWav ("keys.wav", 2, 120000, deviceRate, ramp);

    for (double tempo : { 1.0, 1.1, 0.8 })
    {
        SCOPED_TRACE (tempo);
        MultitrackAudioSource source;
        source.addStem (drums, 0, false, 0.0f, false);
        // The keys stem is stereo but folded to mono; both channels hold the same ramp, so its
        // output equals the drums sample for sample whenever the two stems read the same position.
        source.addStem (keys, 1, true, 0.0f, false);
        source.prepareToPlay (blockSize, deviceRate);
        source.setTempoRatio (tempo);
        source.seek (0.0);
        source.start();
        render (source, 2, 3);

        const double played = 1.2345;
        source.seek (played);
        // Media position = played seconds × tempo × rate; at tempo 1.1 this is round(1.2345 × 1.1
        // × 48000) = round(65181.6) = 65182.
        const double expectedMedia = std::round (played * tempo * deviceRate);
        EXPECT_NEAR (source.getCurrentPositionSeconds(), played, 1.0 / deviceRate);

        // The stems hold together (silence, position kept) until every one has the new
        // position's audio, then go on from there: no stem starts before another.
        const auto out = render (source, 2, 40);
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;

        int first = 0;
        while (first < out.getNumSamples() && out.getSample (0, first) == 0.0f)
            ++first;
        ASSERT_LT (first + 4000, out.getNumSamples()) << "the stems never played after the seek";
        // The first non-zero sample falls on a block boundary, so silence is held for whole
        // blocks.
        EXPECT_EQ (first % blockSize, 0) << "a hold lasts whole blocks";

        // Past the few samples the varispeed filter needs to settle after the flush.
        for (int i : { 200, 4000 })
            EXPECT_NEAR (out.getSample (0, first + i) / 1.0e-5f, expectedMedia + i * tempo, 3.0) << i;
    }
}

TEST_F (MultitrackTest, PositionAndLengthAreInPlayedTime)
{
    const double fileRate = 8000.0;
    const auto longStem = writeWav ("long.wav", 1, (int) (22 * fileRate), fileRate, [] (int, int) { return 0.1f; });
    const auto shortStem = writeWav ("short.wav", 1, (int) (11 * fileRate), fileRate, [] (int, int) { return 0.1f; });

    MultitrackAudioSource source;
    source.addStem (shortStem, 0, false, 0.0f, false);
    source.addStem (longStem, 1, false, 0.0f, false);
    source.prepareToPlay (blockSize, deviceRate);
    source.setTempoRatio (1.1);

    // The length follows the longest stem in played time: 22 s of media at tempo 1.1 plays for 20
    // s, which is 960000 device samples.
    EXPECT_NEAR (source.getLengthSeconds(), 20.0, 1.0e-9);
    EXPECT_EQ (source.getTotalLength(), (juce::int64) (20.0 * deviceRate));

    // The short stem stops at its end; the position follows the furthest stem.
    source.seek (15.0);
    EXPECT_NEAR (source.getCurrentPositionSeconds(), 15.0, 1.0 / fileRate);
    // Positions in device samples are played time too: 480000 samples puts the position at 10 s.
    source.setNextReadPosition ((juce::int64) (10.0 * deviceRate));
    EXPECT_NEAR (source.getCurrentPositionSeconds(), 10.0, 1.0 / fileRate);
    EXPECT_NEAR ((double) source.getNextReadPosition(), 10.0 * deviceRate, deviceRate / fileRate);

    // A tempo change keeps the media time: 11 s of media is 11 / 0.9 s played.
    source.setTempoRatio (0.9);
    EXPECT_NEAR (source.getCurrentPositionSeconds(), 11.0 / 0.9, 1.0 / fileRate);
    // The ratio is clamped: 5.0 is stored as 1.2.
    source.setTempoRatio (5.0);
    EXPECT_NEAR (source.getTempoRatio(), 1.2, 1.0e-9);
}

TEST_F (MultitrackTest, FilesThatDoNotOpenAreLeftOut)
{
    auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not a wave file");
    const auto fifo = folder.getChildFile ("pipe.wav").getFullPathName();
    // A named pipe is one of the five paths that must be turned away, alongside a text file, a
    // missing file, a directory and a relative path.
    ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);

    MultitrackAudioSource source;
    source.addStem (notAudio.getFullPathName(), 0, false, 0.0f, false);
    source.addStem (folder.getChildFile ("missing.wav").getFullPathName(), 0, false, 0.0f, false);
    source.addStem (fifo, 0, false, 0.0f, false);
    source.addStem (folder.getFullPathName(), 0, false, 0.0f, false);
    source.addStem ("relative.wav", 0, false, 0.0f, false);
    EXPECT_EQ (source.getNumStems(), 0);

    source.prepareToPlay (blockSize, deviceRate);
    source.start();
    // With no stems at all the source still renders, giving only silence and a length of zero.
    const auto out = render (source, 2, 2);
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_EQ (source.getLengthSeconds(), 0.0);
}
