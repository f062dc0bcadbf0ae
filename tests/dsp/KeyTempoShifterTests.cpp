#include "common/WorkerThread.h"
#include "dsp/KeyTempoShifter.h"
#include "dsp/SignalProbe.h"
#include "support/ToneBursts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace
{
constexpr int blockSize = 512;

// Runs a mono signal through the shifter block by block (same signal on every channel).
std::vector<float> runThrough (KeyTempoShifter& shifter, const std::vector<float>& signal, int numChannels = 2)
{
    std::vector<float> out (signal.size());
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (size_t pos = 0; pos < signal.size(); pos += blockSize)
    {
        const int n = (int) std::min<size_t> (blockSize, signal.size() - pos);
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, signal.data() + pos, n);

        shifter.process (block, 0, n);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.begin() + (long) pos);
    }

    return out;
}

// Plays a sine "file" by varispeed at the tempo (as every engine does) and corrects it.
struct VarispeedRun
{
    std::vector<float> output;
    int outputSamples = 0;
};

VarispeedRun playAtTempo (double frequency, double sampleRate, int fileSamples, int key, float tempo)
{
    juce::AudioBuffer<float> file (2, fileSamples);
    const auto tone = signalprobe::sine (frequency, sampleRate, fileSamples);
    file.copyFrom (0, 0, tone.data(), fileSamples);
    file.copyFrom (1, 0, tone.data(), fileSamples);

    auto* memory = new juce::MemoryAudioSource (file, false, false);
    juce::ResamplingAudioSource varispeed (memory, true, 2);
    varispeed.setResamplingRatio (tempo);
    varispeed.prepareToPlay (blockSize, sampleRate);

    KeyTempoShifter shifter;
    shifter.setKeySemitones (key);
    shifter.setTempoRatio (tempo);
    shifter.prepare (sampleRate, blockSize, 2);

    VarispeedRun run;
    juce::AudioBuffer<float> block (2, blockSize);

    while (memory->getNextReadPosition() < fileSamples)
    {
        varispeed.getNextAudioBlock ({ &block, 0, blockSize });
        shifter.process (block, 0, blockSize);
        run.output.insert (run.output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        run.outputSamples += blockSize;
    }

    return run;
}
} // namespace

TEST (KeyTempoShifterTest, PitchShiftPutsVarispeedBackAndAddsKey)
{
    struct Case { int key; float tempo; double semitones; };
    const Case cases[] = {
        { 0, 1.0f, 0.0 }, { 0, 1.2f, -3.156 }, { 0, 0.8f, 3.863 }, { 2, 0.9f, 3.824 },
        { -3, 1.0f, -3.0 }, { 0, 2.0f, -3.156 }, { 0, 0.1f, 3.863 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (pitchShiftSemitones (c.key, c.tempo), c.semitones, 0.001) << c.key << " " << c.tempo;
}

TEST (KeyTempoShifterTest, OwnKeyAndTempoPassUntouchedAfterFixedLatency)
{
    struct Case { double deviceRate; int latency; double rateUsed; };
    const Case cases[] = { { 44100.0, 5292, 44100.0 }, { 48000.0, 5760, 48000.0 }, { 4000.0, 2048, 8000.0 } };

    for (const auto& c : cases)
    {
        KeyTempoShifter shifter;
        shifter.prepare (c.deviceRate, blockSize, 2);
        EXPECT_EQ (shifter.getLatencySamples(), c.latency);
        EXPECT_EQ (shifter.getSampleRate(), c.rateUsed);

        const auto in = signalprobe::noise (c.latency + 20 * blockSize, 7);
        const auto out = runThrough (shifter, in);

        for (int i = 0; i < c.latency; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << i;
        for (size_t i = (size_t) c.latency; i < out.size(); ++i)
            ASSERT_EQ (out[i], in[i - (size_t) c.latency]) << i;
    }
}

TEST (KeyTempoShifterTest, ShiftedOutputIsDelayedByTheReportedLatency)
{
    // A shift too small to hear still runs the whole shifted path.
    KeyTempoShifter shifter;
    shifter.setTempoRatio (1.0002f);
    shifter.prepare (48000.0, blockSize, 2);
    const int latency = shifter.getLatencySamples();

    const auto in = signalprobe::noise (latency + 40 * blockSize, 11);
    const auto out = runThrough (shifter, in);

    const int lag = signalprobe::bestLag (in, out, latency + 600, 8192);
    EXPECT_NEAR (lag, latency, 1);
}

TEST (KeyTempoShifterTest, KeyAndTempoGiveTheExpectedPitch)
{
    struct Case { int key; float tempo; double expectedHz; };
    const Case cases[] = { { 2, 1.0f, 493.88 }, { 0, 1.1f, 440.0 }, { 1, 0.8f, 466.16 } };
    const double rate = 48000.0;

    for (const auto& c : cases)
    {
        const auto run = playAtTempo (440.0, rate, 160000, c.key, c.tempo);
        const int skip = 12000; // latency plus settling
        ASSERT_GT ((int) run.output.size(), skip + 65536);
        const double measured = signalprobe::dominantFrequency (run.output.data() + skip, 65536, rate);
        EXPECT_NEAR (measured, c.expectedHz, c.expectedHz * 0.005) << "key " << c.key << " tempo " << c.tempo;
    }
}

TEST (KeyTempoShifterTest, SongAtFasterTempoTakesProportionallyLess)
{
    // A tone "file" followed by silence, played by varispeed and corrected: the tone leaves the
    // stage after its latency and lasts the file's length / tempo, so the stage neither cuts nor
    // stretches what the engine plays.
    const double rate = 48000.0;
    const int fileSamples = 96000;
    const float tempo = 1.1f;
    const int total = fileSamples + 24000;

    juce::AudioBuffer<float> file (2, total);
    file.clear();
    const auto tone = signalprobe::sine (440.0, rate, fileSamples);
    file.copyFrom (0, 0, tone.data(), fileSamples);
    file.copyFrom (1, 0, tone.data(), fileSamples);

    auto* memory = new juce::MemoryAudioSource (file, false, false);
    juce::ResamplingAudioSource varispeed (memory, true, 2);
    varispeed.setResamplingRatio (tempo);
    varispeed.prepareToPlay (blockSize, rate);

    KeyTempoShifter shifter;
    shifter.setTempoRatio (tempo);
    shifter.prepare (rate, blockSize, 2);
    const int latency = shifter.getLatencySamples();

    std::vector<float> out;
    juce::AudioBuffer<float> block (2, blockSize);
    while (memory->getNextReadPosition() < total)
    {
        varispeed.getNextAudioBlock ({ &block, 0, blockSize });
        shifter.process (block, 0, blockSize);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    int first = -1, last = -1;
    for (int i = 0; i < (int) out.size(); ++i)
        if (std::abs (out[(size_t) i]) > 0.1f)
        {
            if (first < 0)
                first = i;
            last = i;
        }

    ASSERT_GE (first, 0);
    EXPECT_NEAR (first, latency, 0.01 * rate);
    EXPECT_NEAR (last - first, fileSamples / tempo, 0.02 * rate);
}

TEST (KeyTempoShifterTest, ResetAskedDuringPlaybackClearsHistoryBeforeTheNextBlock)
{
    KeyTempoShifter shifter;
    shifter.setKeySemitones (2);
    shifter.prepare (44100.0, blockSize, 2);

    runThrough (shifter, signalprobe::noise (20 * blockSize, 3));

    shifter.setKeySemitones (0);
    shifter.reset();

    // Silence in: without the reset the delayed noise would still be coming out.
    const auto out = runThrough (shifter, std::vector<float> ((size_t) shifter.getLatencySamples(), 0.0f));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;

    // The new key applied at once: past the latency a plain delay, with no crossfade from the
    // shifted sound of the old key.
    const int latency = shifter.getLatencySamples();
    const auto in = signalprobe::noise (latency + 4 * blockSize, 5);
    const auto later = runThrough (shifter, in);
    for (size_t i = (size_t) latency; i < later.size(); ++i)
        ASSERT_EQ (later[i], in[i - (size_t) latency]) << i;
}

TEST (KeyTempoShifterTest, ResetFromAnotherThreadWhileProcessing)
{
    KeyTempoShifter shifter;
    shifter.setKeySemitones (1);
    shifter.prepare (48000.0, blockSize, 2);

    std::atomic<bool> done { false };
    std::thread messageThread ([&]
    {
        for (int i = 0; i < 200 && ! done; ++i)
        {
            shifter.setKeySemitones ((i % 7) - 3);
            shifter.reset();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const auto out = runThrough (shifter, signalprobe::noise (200 * blockSize, 9));
    done = true;
    messageThread.join();

    for (float s : out)
        ASSERT_TRUE (std::isfinite (s));
}

TEST (KeyTempoShifterTest, UnpreparedOrOversizedBlocksPassUnchanged)
{
    KeyTempoShifter shifter;
    const auto in = signalprobe::noise (blockSize * 4, 13);

    juce::AudioBuffer<float> block (2, blockSize * 4);
    block.copyFrom (0, 0, in.data(), blockSize * 4);
    shifter.process (block, 0, blockSize * 4);
    EXPECT_EQ (shifter.getLatencySamples(), 0);
    EXPECT_EQ (block.getSample (0, 100), in[100]);

    shifter.prepare (48000.0, blockSize, 2);
    shifter.process (block, 0, blockSize * 4); // larger than the prepared block
    EXPECT_EQ (block.getSample (0, 1000), in[1000]);

    shifter.releaseResources();
    EXPECT_FALSE (shifter.isPrepared());
    EXPECT_EQ (shifter.getLatencySamples(), 0);
    shifter.process (block, 0, blockSize);
    EXPECT_EQ (block.getSample (0, 10), in[10]);
}

TEST (KeyTempoShifterTest, TempoChangeFadesTheShiftedSoundIn)
{
    KeyTempoShifter shifter;
    shifter.prepare (48000.0, blockSize, 1);
    const int latency = shifter.getLatencySamples();
    const auto tone = signalprobe::sine (440.0, 48000.0, latency + 40 * blockSize);

    runThrough (shifter, std::vector<float> (tone.begin(), tone.begin() + latency), 1);
    shifter.setTempoRatio (1.01f);

    // 0.045 s = 2160 samples of crossfade, then all shifted.
    std::vector<float> rest (tone.begin() + latency, tone.end());
    const auto out = runThrough (shifter, rest, 1);
    const auto& delayed = tone; // what the dry path plays from here on
    auto meanDifference = [&] (int from, int count)
    {
        double sum = 0.0;
        for (int i = from; i < from + count; ++i)
            sum += std::abs (out[(size_t) i] - delayed[(size_t) i]);
        return sum / count;
    };

    EXPECT_LT (meanDifference (0, 64), 0.01);   // the fade has only begun
    // Shifted sound only, once the first block played at the new pitch comes out.
    EXPECT_GT (meanDifference (latency + 6000, blockSize), 0.1);
}

namespace
{
// A tone burst (300 Hz under a Gaussian of 4 ms) centred on `at`.
std::vector<float> toneBurst (int numSamples, int at, double rate)
{
    std::vector<float> signal ((size_t) numSamples, 0.0f);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = (i - at) / rate;
        signal[(size_t) i] = (float) (std::exp (-t * t / (2.0 * 0.004 * 0.004)) * std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * t));
    }
    return signal;
}

} // namespace

// At shifts that are heard, set at the start or changed live while playing, a marker leaves the
// stage after the latency it reports. The shifter smears a marker over a few milliseconds,
// so the marker is located within 6 ms (under a fifth of a video frame at 30 frames a second).
TEST (KeyTempoShifterTest, AMarkerLeavesAfterTheReportedLatencyAtAudibleShifts)
{
    struct Case { int key; float tempo; bool live; };
    const Case cases[] = {
        { 3, 0.8f, false }, { -3, 1.2f, false }, { 3, 0.8f, true }, { -3, 1.2f, true }, { 2, 0.9f, true },
    };

    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " key " << c.key << " tempo " << c.tempo << (c.live ? " live" : " at start"));
            KeyTempoShifter shifter;
            if (! c.live)
            {
                shifter.setKeySemitones (c.key);
                shifter.setTempoRatio (c.tempo);
            }
            shifter.prepare (rate, blockSize, 2);
            const int fixed = shifter.getFixedLatencySamples();

            // A live change ramps over 0.08 s; the marker comes well after.
            const int marker = 3 * fixed;
            const auto in = toneBurst (marker + 2 * fixed, marker, rate);
            std::vector<float> out (in.size());
            juce::AudioBuffer<float> block (2, blockSize);
            for (size_t pos = 0; pos + blockSize <= in.size(); pos += blockSize)
            {
                if (c.live && pos == (size_t) fixed - fixed % blockSize)
                {
                    shifter.setKeySemitones (c.key);
                    shifter.setTempoRatio (c.tempo);
                }
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, in.data() + pos, blockSize);
                shifter.process (block, 0, blockSize);
                std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, out.begin() + (long) pos);
            }

            const int reported = shifter.getLatencySamples();
            const int heard = testsupport::burstCentre (out, marker + fixed / 2, marker + 3 * fixed / 2, rate) - marker;
            EXPECT_NEAR (heard, reported, 0.006 * rate);
        }
}

namespace
{
struct Render
{
    std::vector<float> out;
    std::vector<int> latencyPerBlock; // reported after each block
};

// Runs a mono signal through a prepared shifter (same signal on both channels); the key asked
// for from block b on is keyAt (b).
template <typename KeyAt>
Render renderWithKeys (KeyTempoShifter& shifter, const std::vector<float>& in, KeyAt keyAt)
{
    Render r;
    r.out.assign (in.size(), 0.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    for (size_t pos = 0, b = 0; pos + blockSize <= in.size(); pos += blockSize, ++b)
    {
        shifter.setKeySemitones (keyAt ((int) b));
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, in.data() + pos, blockSize);
        shifter.process (block, 0, blockSize);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, r.out.begin() + (long) pos);
        r.latencyPerBlock.push_back (shifter.getLatencySamples());
    }
    return r;
}

// Largest second difference over [from, to): a click or a hard cut shows as a spike far above
// what a steady tone gives.
float largestSecondDifference (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int i = juce::jmax (from, 1); i < juce::jmin (to, (int) x.size() - 1); ++i)
        largest = juce::jmax (largest, std::abs (x[(size_t) i + 1] - 2.0f * x[(size_t) i] + x[(size_t) i - 1]));
    return largest;
}

// Smallest peak over consecutive windows of [from, to): a gap in the sound shows as a window
// of near silence.
float quietestWindowPeak (const std::vector<float>& x, int from, int to, int window)
{
    float quietest = std::numeric_limits<float>::max();
    for (int i = from; i + window <= to; i += window / 2)
    {
        float peak = 0.0f;
        for (int k = i; k < i + window; ++k)
            peak = juce::jmax (peak, std::abs (x[(size_t) k]));
        quietest = juce::jmin (quietest, peak);
    }
    return quietest;
}
} // namespace

// A song plays at its own key, so the stage is a plain delay; a key change half way through
// brings the shifted sound in. The listener hears the tone go on with no gap and no click, and
// then the new pitch.
TEST (KeyTempoShifterTest, AKeyChangeFromTheOwnKeyStartsWithNoGapAndNoClick)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const int key : { 2, -3 })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " key " << key);
            KeyTempoShifter shifter;
            shifter.prepare (rate, blockSize, 2);
            const int latency = shifter.getFixedLatencySamples();
            const int pitchWindow = 65536; // what the pitch probe reads
            const int changeBlock = pitchWindow / blockSize + 2;
            const int change = changeBlock * blockSize;
            const float amplitude = 0.5f;
            const auto tone = signalprobe::sine (440.0, rate, change + latency + (int) (0.2 * rate) + pitchWindow + 4 * blockSize, amplitude);

            const auto r = renderWithKeys (shifter, tone, [&] (int b) { return b < changeBlock ? 0 : key; });
            const int heardChange = change + latency; // where the first shifted samples are heard
            const int settled = heardChange + (int) (0.2 * rate);
            const int end = (int) r.latencyPerBlock.size() * blockSize;
            const int margin = (int) (0.02 * rate);

            const float steadyDry = largestSecondDifference (r.out, latency + margin, heardChange - margin);
            const float steadyShifted = largestSecondDifference (r.out, settled, end);
            EXPECT_LT (largestSecondDifference (r.out, heardChange - margin, settled), 1.5f * juce::jmax (steadyDry, steadyShifted))
                << "a click where the shifted sound comes in";
            // The crossfade of two pitches beats; a gap is near silence for longer than a beat's dip.
            EXPECT_GT (quietestWindowPeak (r.out, latency + margin, end, (int) (0.006 * rate)), 0.25f * amplitude)
                << "a gap in the sound";

            EXPECT_NEAR (signalprobe::dominantFrequency (r.out.data() + heardChange - pitchWindow, pitchWindow, rate), 440.0, 2.5);
            ASSERT_GE (end - settled, pitchWindow);
            EXPECT_NEAR (signalprobe::dominantFrequency (r.out.data() + settled, pitchWindow, rate), 440.0 * std::pow (2.0, key / 12.0), 2.5);
        }
}

// The stage gives one time line whether it only delays or shifts: a train of markers leaves at
// the same moments through a neutral run, a run whose key changes half way and a run shifted
// throughout, and the latency it reports does not move when the shifted sound comes in.
TEST (KeyTempoShifterTest, NeutralAndShiftingStagesGiveTheSameTimeLine)
{
    const double rate = 48000.0;
    const int spacing = (int) (0.25 * rate);
    const int markers = 16;
    std::vector<float> train ((size_t) (spacing * (markers + 2)), 0.0f);
    for (int m = 1; m <= markers; ++m)
    {
        const auto burst = toneBurst (2 * spacing, spacing, rate);
        for (int i = 0; i < 2 * spacing && (size_t) ((m - 1) * spacing + i) < train.size(); ++i)
            train[(size_t) ((m - 1) * spacing + i)] += burst[(size_t) i];
    }

    const int changeBlock = (markers / 2) * spacing / blockSize;
    KeyTempoShifter neutral, changing, shifted;
    for (auto* s : { &neutral, &changing, &shifted })
        s->prepare (rate, blockSize, 2);
    const int fixed = neutral.getFixedLatencySamples();

    const auto a = renderWithKeys (neutral, train, [] (int) { return 0; });
    const auto b = renderWithKeys (changing, train, [&] (int blk) { return blk < changeBlock ? 0 : 2; });
    const auto c = renderWithKeys (shifted, train, [] (int) { return 2; });

    for (int m = 1; m <= markers; ++m)
    {
        SCOPED_TRACE (testing::Message() << "marker " << m);
        const int at = m * spacing + fixed;
        const int heardNeutral = testsupport::burstCentre (a.out, at - spacing / 2, at + spacing / 2, rate);
        EXPECT_EQ (heardNeutral, at);
        EXPECT_NEAR (testsupport::burstCentre (b.out, at - spacing / 2, at + spacing / 2, rate), heardNeutral, 0.006 * rate);
        EXPECT_NEAR (testsupport::burstCentre (c.out, at - spacing / 2, at + spacing / 2, rate), heardNeutral, 0.006 * rate);
    }

    for (size_t blk = 0; blk < b.latencyPerBlock.size(); ++blk)
    {
        EXPECT_EQ (a.latencyPerBlock[blk], fixed);
        EXPECT_NEAR (b.latencyPerBlock[blk], fixed, 0.006 * rate) << "block " << blk;
    }
    // Until the shifted sound is heard, the heard latency is the neutral one exactly.
    for (size_t blk = (size_t) changeBlock; blk < (size_t) (changeBlock + fixed / blockSize); ++blk)
        EXPECT_EQ (b.latencyPerBlock[blk], fixed) << "block " << blk;
}

// Back at the song's own key the shifted sound fades out and the stage is a plain delay again,
// sample for sample; the next key change brings the shifted sound in again.
TEST (KeyTempoShifterTest, BackAtTheOwnKeyTheStageIsAPlainDelayAgain)
{
    const double rate = 48000.0;
    KeyTempoShifter shifter;
    shifter.prepare (rate, blockSize, 2);
    const int latency = shifter.getFixedLatencySamples();
    const int phase = 4 * latency / blockSize; // blocks per key
    const auto in = signalprobe::noise (4 * phase * blockSize, 21);

    const auto r = renderWithKeys (shifter, in, [&] (int b) { return (b / phase) % 2 == 0 ? 0 : 2; });

    for (const int round : { 0, 2 })
    {
        // Past the fade-out of the previous shift (0.045 s) and the latency.
        const int from = round * phase * blockSize + latency + (round == 0 ? 0 : (int) (0.05 * rate));
        const int to = (round + 1) * phase * blockSize;
        for (int i = from; i < to; ++i)
            ASSERT_EQ (r.out[(size_t) i], in[(size_t) (i - latency)]) << "round " << round << " sample " << i;
    }

    for (const int round : { 1, 3 })
    {
        const int from = round * phase * blockSize + latency + (int) (0.1 * rate);
        double difference = 0.0;
        for (int i = from; i < from + 4096; ++i)
            difference += std::abs (r.out[(size_t) i] - in[(size_t) (i - latency)]);
        EXPECT_GT (difference / 4096.0, 0.05) << "round " << round << ": the shift is heard";
    }
}

// The stretcher on a worker thread, as a playing device runs it.
namespace keytempoworker
{
constexpr int block = 512;
constexpr int waitMs = 10000;

using Processing = KeyTempoShifter::Processing;

struct Settings
{
    int key = 0;
    float tempo = 1.0f;
    bool reset = false;
};

struct Render
{
    std::vector<float> left, right;
    bool workerKeptUp = true;
};

// Runs a stereo signal (a tone on the left, noise on the right) through the shifter block by
// block; before each block the settings for it are applied. In worker mode the loop waits for
// the worker after each block, outside process(), as a device's pace gives it time to.
Render render (KeyTempoShifter& shifter, const std::vector<float>& left, const std::vector<float>& right,
               const std::function<Settings (int)>& settingsAt, const std::function<void (int)>& beforeBlock = {},
               const std::function<bool (int)>& waitAfter = {})
{
    Render r;
    r.left.assign (left.size(), 0.0f);
    r.right.assign (left.size(), 0.0f);
    juce::AudioBuffer<float> buffer (2, block);

    for (size_t pos = 0, b = 0; pos + block <= left.size(); pos += block, ++b)
    {
        const auto settings = settingsAt ((int) b);
        shifter.setKeySemitones (settings.key);
        shifter.setTempoRatio (settings.tempo);
        if (settings.reset)
            shifter.reset();
        if (beforeBlock)
            beforeBlock ((int) b);

        buffer.copyFrom (0, 0, left.data() + pos, block);
        buffer.copyFrom (1, 0, right.data() + pos, block);
        shifter.process (buffer, 0, block);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, r.left.begin() + (long) pos);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + block, r.right.begin() + (long) pos);

        if (! waitAfter || waitAfter ((int) b))
            r.workerKeptUp = shifter.waitForWorker (waitMs) && r.workerKeptUp;
    }

    return r;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b, size_t& firstDifference)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
        {
            firstDifference = i;
            return false;
        }
    return true;
}

// A tone with three overtones, its fundamental the strongest partial.
std::vector<float> harmonicTone (double fundamental, double rate, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += (0.4 / h) * std::sin (juce::MathConstants<double>::twoPi * fundamental * h * i / rate);
        out[(size_t) i] = (float) v;
    }
    return out;
}

double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}

float largestSecondDifference (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int i = juce::jmax (from, 1); i < juce::jmin (to, (int) x.size() - 1); ++i)
        largest = juce::jmax (largest, std::abs (x[(size_t) i + 1] - 2.0f * x[(size_t) i] + x[(size_t) i - 1]));
    return largest;
}

float quietestWindowPeak (const std::vector<float>& x, int from, int to, int window)
{
    float quietest = std::numeric_limits<float>::max();
    for (int i = from; i + window <= to; i += window / 2)
    {
        float peak = 0.0f;
        for (int k = i; k < i + window; ++k)
            peak = juce::jmax (peak, std::abs (x[(size_t) k]));
        quietest = juce::jmin (quietest, peak);
    }
    return quietest;
}

// While the worker keeps up, the stage sounds exactly as when the audio thread shifts every
// block itself: through the fixed latency, live key and tempo changes both ways, a stretcher
// brought in and put to sleep again, resets asked for during playback and silent blocks.
TEST (KeyTempoWorker, GivesTheSameSamplesAsTheAudioThreadWhenItKeepsUp)
{
    const auto settingsAt = [] (int b) -> Settings
    {
        static const Settings phases[] = { { 0, 1.0f }, { 2, 1.0f }, { 0, 1.0f }, { 0, 0.85f }, { -3, 1.0f }, { 1, 1.1f }, { 0, 1.0f } };
        auto s = phases[(b / 30) % 7];
        s.reset = (b == 100 || b == 170);
        return s;
    };

    struct Case
    {
        double rate;
        int lanes;
    };
    for (const auto c : { Case { 44100.0, 1 }, Case { 48000.0, 1 }, Case { 48000.0, 2 } })
    {
        const double rate = c.rate;
        SCOPED_TRACE (testing::Message() << "rate " << rate << ", " << c.lanes << " lanes");
        const int samples = 240 * block;
        const auto tone = harmonicTone (220.0, rate, samples);
        auto noise = signalprobe::noise (samples, 17);
        std::fill (noise.begin() + 60 * block, noise.begin() + 64 * block, 0.0f);

        KeyTempoShifter direct, worker;
        direct.prepare (rate, block, 2);
        worker.prepare (rate, block, 2, Processing::onWorkerThread, c.lanes);
        ASSERT_FALSE (direct.isProcessingOnWorker());
        ASSERT_TRUE (worker.isProcessingOnWorker());
        ASSERT_EQ (worker.getWorkerLanes(), c.lanes);
        EXPECT_EQ (worker.getFixedLatencySamples(), direct.getFixedLatencySamples());

        const auto expected = render (direct, tone, noise, settingsAt);
        const auto got = render (worker, tone, noise, settingsAt);
        ASSERT_TRUE (got.workerKeptUp);
        EXPECT_EQ (worker.getWorkerLateCount(), 0);

        size_t at = 0;
        EXPECT_TRUE (sameBits (expected.left, got.left, at)) << "left differs from sample " << at;
        EXPECT_TRUE (sameBits (expected.right, got.right, at)) << "right differs from sample " << at;
    }
}

// Two lanes make the same sound, so a lane the machine stops running for a while leaves the
// shifted sound as it is: with one lane held and then the other, through key and tempo changes
// and a reset, the stage still sounds exactly as on the audio thread and is never late.
TEST (KeyTempoWorker, EitherLaneHeldLeavesTheSoundAsItIsAndNeverLate)
{
    const double rate = 48000.0;
    const auto settingsAt = [] (int b) -> Settings
    {
        static const Settings phases[] = { { 2, 1.0f }, { -3, 1.0f }, { 0, 0.85f }, { 1, 1.1f } };
        auto s = phases[(b / 40) % 4];
        s.reset = b == 130;
        return s;
    };
    // Held spells: lane 0, then lane 1, then lane 0 across the reset, with a spell of both
    // running between them.
    const auto heldLaneAt = [] (int b) { return b >= 20 && b < 80 ? 0 : b >= 90 && b < 120 ? 1 : b >= 125 && b < 150 ? 0 : -1; };

    const int samples = 200 * block;
    const auto tone = harmonicTone (220.0, rate, samples);
    const auto noise = signalprobe::noise (samples, 29);

    KeyTempoShifter direct, worker;
    direct.prepare (rate, block, 2);
    worker.prepare (rate, block, 2, Processing::onWorkerThread, 2);
    ASSERT_EQ (worker.getWorkerLanes(), 2);

    const auto expected = render (direct, tone, noise, settingsAt);
    int held = -1;
    const auto got = render (worker, tone, noise, settingsAt,
                             [&] (int b)
                             {
                                 if (heldLaneAt (b) == held)
                                     return;
                                 if (held >= 0)
                                     worker.holdWorker (false, held);
                                 held = heldLaneAt (b);
                                 if (held >= 0)
                                     worker.holdWorker (true, held);
                             });
    ASSERT_TRUE (got.workerKeptUp) << "the lane not held keeps up on its own";
    EXPECT_EQ (worker.getWorkerLateCount(), 0);

    size_t at = 0;
    EXPECT_TRUE (sameBits (expected.left, got.left, at)) << "left differs from sample " << at;
    EXPECT_TRUE (sameBits (expected.right, got.right, at)) << "right differs from sample " << at;

    // Let go, the lane held last catches up with the other.
    worker.holdWorker (false);
    EXPECT_TRUE (worker.waitForWorker (waitMs));
}

// Two semitones up, shifted on the worker: every partial of a harmonic tone lands within a cent.
TEST (KeyTempoWorker, AHarmonicToneShiftedUpTwoLandsOnItsPitchWithinACent)
{
    const double rate = 48000.0;
    const double fundamental = 220.0;
    const int window = 1 << 16;
    const int samples = 8 * block + (int) (0.5 * rate) + window + 8 * block;

    KeyTempoShifter shifter;
    shifter.setKeySemitones (2);
    shifter.prepare (rate, block, 2, Processing::onWorkerThread);
    ASSERT_TRUE (shifter.isProcessingOnWorker());

    const auto tone = harmonicTone (fundamental, rate, samples);
    const auto out = render (shifter, tone, tone, [] (int) { return Settings { 2, 1.0f }; });
    ASSERT_TRUE (out.workerKeptUp);
    EXPECT_EQ (shifter.getWorkerLateCount(), 0);

    const double target = fundamental * std::pow (2.0, 2.0 / 12.0);
    const int from = shifter.getFixedLatencySamples() + (int) (0.3 * rate);
    ASSERT_LE (from + window, (int) out.left.size());
    EXPECT_NEAR (cents (signalprobe::dominantFrequency (out.left.data() + from, window, rate), target), 0.0, 1.0);

    // The overtones: the fundamental filtered out by subtracting a copy half its period later
    // leaves the second partial strongest.
    std::vector<float> overtones ((size_t) window);
    const double period = rate / target;
    for (int i = 0; i < window; ++i)
    {
        const double later = from + i + period / 2.0;
        const int k = (int) later;
        const double f = later - k;
        const double shifted = (1.0 - f) * out.left[(size_t) k] + f * out.left[(size_t) k + 1];
        overtones[(size_t) i] = (float) (out.left[(size_t) (from + i)] + shifted);
    }
    EXPECT_NEAR (cents (signalprobe::dominantFrequency (overtones.data(), window, rate), 2.0 * target), 0.0, 1.0);
}

// A key change on the worker, and then a worker held back as on a machine too busy to run it:
// the shifted sound comes in, fades out to the dry sound when the worker runs late and comes
// back once the worker has caught up, with no gap and no click anywhere, and the audio thread
// never waits for it.
TEST (KeyTempoWorker, AKeyChangeAndALateWorkerGiveNoGapAndNoClick)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        KeyTempoShifter shifter;
        shifter.prepare (rate, block, 2, Processing::onWorkerThread);
        ASSERT_TRUE (shifter.isProcessingOnWorker());
        const int latency = shifter.getFixedLatencySamples();

        const int changeBlock = 2 * latency / block + 4;
        const int holdBlock = changeBlock + 3 * latency / block;
        const int letGoBlock = holdBlock + 30;
        const int blocks = letGoBlock + 4 * latency / block + 40;
        const float amplitude = 0.5f;
        const auto tone = signalprobe::sine (440.0, rate, blocks * block, amplitude);

        std::vector<int> lateAfterBlock;
        const auto out = render (shifter, tone, tone,
                                 [&] (int b) { return Settings { b < changeBlock ? 0 : 2, 1.0f }; },
                                 [&] (int b)
                                 {
                                     lateAfterBlock.push_back (shifter.getWorkerLateCount());
                                     if (b == holdBlock)
                                         shifter.holdWorker (true);
                                     if (b == letGoBlock)
                                         shifter.holdWorker (false);
                                 },
                                 [&] (int b) { return b < holdBlock || b >= letGoBlock; });

        EXPECT_EQ (shifter.getWorkerLateCount(), 1) << "late once, while held";

        const auto& x = out.left;
        const int end = blocks * block;
        const int margin = (int) (0.02 * rate);
        const float steadyDry = largestSecondDifference (x, latency + margin, changeBlock * block + latency - margin);
        const float steadyShifted = largestSecondDifference (x, end - (int) (0.5 * rate), end);
        EXPECT_LT (largestSecondDifference (x, latency + margin, end), 1.5f * juce::jmax (steadyDry, steadyShifted))
            << "a click";
        EXPECT_GT (quietestWindowPeak (x, latency + margin, end, (int) (0.006 * rate)), 0.25f * amplitude) << "a gap";

        // Shifted before the worker was held, dry while it was late, shifted again at the end.
        const double shiftedHz = 440.0 * std::pow (2.0, 2.0 / 12.0);
        const int window = 1 << 13;
        const auto peakNear = [&] (int from)
        {
            std::vector<float> padded ((size_t) 1 << 16, 0.0f);
            std::copy (x.begin() + from, x.begin() + from + window, padded.begin());
            return signalprobe::dominantFrequency (padded.data(), 1 << 16, rate);
        };
        EXPECT_NEAR (peakNear (holdBlock * block - window), shiftedHz, 8.0);
        EXPECT_NEAR (peakNear (letGoBlock * block - window), 440.0, 8.0);
        EXPECT_NEAR (peakNear (end - window), shiftedHz, 8.0);
    }
}

// Destroying, preparing again and releasing while the worker still has blocks to shift: the
// worker is joined within its bound first, and nothing it reads is gone before.
TEST (KeyTempoWorker, DestroyPrepareAgainAndReleaseWhileTheWorkerRuns)
{
    const int overrunsBefore = WorkerThread::getOverrunCount();
    const auto noise = signalprobe::noise (40 * block, 23);
    juce::AudioBuffer<float> buffer (2, block);

    const auto feed = [&] (KeyTempoShifter& shifter, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.copyFrom (0, 0, noise.data() + (b % 40) * block, block);
            buffer.copyFrom (1, 0, noise.data() + (b % 40) * block, block);
            shifter.process (buffer, 0, block);
        }
    };

    for (int round = 0; round < 3; ++round)
    {
        auto shifter = std::make_unique<KeyTempoShifter>();
        shifter->setKeySemitones (3);
        shifter->setTempoRatio (0.8f);
        shifter->prepare (48000.0, block, 2, Processing::onWorkerThread);
        ASSERT_TRUE (shifter->isProcessingOnWorker());
        feed (*shifter, 30);

        // Again at another rate and width while blocks wait, then on the audio thread.
        shifter->prepare (44100.0, block, 3, Processing::onWorkerThread);
        feed (*shifter, 30);
        shifter->releaseResources();
        EXPECT_FALSE (shifter->isProcessingOnWorker());
        feed (*shifter, 2);
        EXPECT_EQ (buffer.getSample (0, 7), noise[(size_t) (block + 7)]) << "released: the block passes unchanged";

        shifter->prepare (48000.0, block, 2, Processing::onWorkerThread);
        feed (*shifter, 12 + round * 7);
        shifter = nullptr; // with blocks still waiting for the worker
    }

    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore);
}

// The scheduling of this process's one key and tempo worker, found by its lanes' thread name:
// true when it has `lanes` lanes and all run alike.
bool workerScheduling (int& policy, int& priority, int lanes)
{
    int found = 0;
    for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (entry.getChildFile ("comm").loadFileAsString().trim() != "Key and tempo")
            continue;
        const auto tid = entry.getFileName().getIntValue();
        sched_param param {};
        const int lanePolicy = sched_getscheduler (tid);
        if (lanePolicy < 0 || sched_getparam (tid, &param) != 0)
            return false;
        if (found > 0 && (lanePolicy != policy || param.sched_priority != priority))
            return false;
        policy = lanePolicy;
        priority = param.sched_priority;
        ++found;
    }
    return found == lanes;
}

// Before the first block tells it how the audio thread runs, the worker waits at the lowest
// real-time step, so a busy machine's normal threads do not hold it back from the first blocks;
// a batch thread where this process may not run real-time.
TEST (KeyTempoWorker, WaitsForItsFirstBlockAtTheLowestRealtimeStep)
{
    sched_param probe {};
    probe.sched_priority = sched_get_priority_min (SCHED_RR);
    bool realtimeAllowed = false;
    std::thread ([&] { realtimeAllowed = pthread_setschedparam (pthread_self(), SCHED_RR, &probe) == 0; }).join();

    KeyTempoShifter shifter;
    shifter.setKeySemitones (2);
    shifter.prepare (48000.0, block, 2, Processing::onWorkerThread, 2);
    ASSERT_EQ (shifter.getWorkerLanes(), 2);

    const int expectedPolicy = realtimeAllowed ? SCHED_RR : SCHED_BATCH;
    const int expectedPriority = realtimeAllowed ? probe.sched_priority : 0;
    int policy = -1, priority = -1;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! (workerScheduling (policy, priority, 2) && policy == expectedPolicy && priority == expectedPriority)
           && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (2);

    EXPECT_EQ (policy, expectedPolicy);
    EXPECT_EQ (priority, expectedPriority);
    EXPECT_TRUE (shifter.waitForWorker (waitMs));
}

// The worker never takes the audio thread's core from it: one real-time step below a real-time
// audio thread, and beside a normal one (or one at the lowest real-time step) a batch thread,
// which a wake-up never switches to. Real-time cases are left out where this process may not
// run real-time.
TEST (KeyTempoWorker, RunsBelowTheAudioThreadWhateverItsScheduling)
{
    struct Case
    {
        int policy, priority, workerPolicy, workerPriority;
    };
    const Case cases[] = { { SCHED_OTHER, 0, SCHED_BATCH, 0 },
                           { SCHED_FIFO, 70, SCHED_RR, 69 },
                           { SCHED_RR, 30, SCHED_RR, 29 },
                           { SCHED_FIFO, 1, SCHED_BATCH, 0 } };
    const auto tone = signalprobe::sine (440.0, 48000.0, block, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "audio thread policy " << c.policy << " at " << c.priority);
        KeyTempoShifter shifter;
        shifter.setKeySemitones (2);
        shifter.prepare (48000.0, block, 2, Processing::onWorkerThread, 2);
        ASSERT_EQ (shifter.getWorkerLanes(), 2);

        bool scheduled = false;
        std::thread audio ([&]
        {
            sched_param param {};
            param.sched_priority = c.priority;
            scheduled = pthread_setschedparam (pthread_self(), c.policy, &param) == 0;
            if (! scheduled)
                return;

            juce::AudioBuffer<float> buffer (2, block);
            for (int b = 0; b < 8; ++b)
            {
                buffer.copyFrom (0, 0, tone.data(), block);
                buffer.copyFrom (1, 0, tone.data(), block);
                shifter.process (buffer, 0, block);
            }
        });
        audio.join();

        if (! scheduled)
        {
            std::printf ("  real-time not allowed here: policy %d at %d left out\n", c.policy, c.priority);
            continue;
        }

        // It follows the audio thread on its own, soon after the first block handed over.
        int policy = -1, priority = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (! (workerScheduling (policy, priority, 2) && policy == c.workerPolicy && priority == c.workerPriority)
               && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (2);

        EXPECT_EQ (policy, c.workerPolicy);
        EXPECT_EQ (priority, c.workerPriority);
        EXPECT_EQ (shifter.isWorkerRealtime(), c.workerPolicy == SCHED_RR);
        EXPECT_TRUE (shifter.waitForWorker (waitMs));
    }
}
} // namespace keytempoworker
