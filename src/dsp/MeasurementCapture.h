#pragma once

#include "common/JuceHeaders.h"
#include "platform/CaptureInputDevice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

// The five measurement bands (below 180 Hz, 180-500, 500-1800, 1800-6000, above 6000 Hz) come
// from four one-pole low-passes that all take the same input sample; the differences of their
// outputs are the bands, so the five band signals add up to the input exactly.
constexpr int numMeasurementBands = 5;

// A mean square in dB, with the measurement's floor for silence.
constexpr double measurementPowerFloor = 1.0e-15;
inline double measurementPowerDb (double power) noexcept { return 10.0 * std::log10 (std::max (power, measurementPowerFloor)); }

// c_k = 1 - exp(-2 pi f_k / fs) for 180, 500, 1800 and 6000 Hz; zeros for fs <= 0.
std::array<double, 4> measurementBandCoefficients (double sampleRate);

struct MeasurementBandSplitter
{
    std::array<double, 4> coefficients {};
    std::array<double, 4> state {};

    void reset() noexcept { state = {}; }

    // Updates the four filters with x and writes the five band signals.
    inline void process (double x, double (&bands)[numMeasurementBands]) noexcept
    {
        for (size_t k = 0; k < 4; ++k)
            state[k] += coefficients[k] * (x - state[k]);
        bands[0] = state[0];
        bands[1] = state[1] - state[0];
        bands[2] = state[2] - state[1];
        bands[3] = state[3] - state[2];
        bands[4] = x - state[3];
    }
};

// Folds one XR/MR analyser frame (100 band levels in dB, low to high) into the five measurement
// bands as linear powers: each level clamped to -120..+12 dB, bands 0-19 into the first sum,
// 20-39 into the second and so on. Callers take the dB of the sums with their own floors.
void rtaToFiveBands (const std::array<float, 100>& bandLevelsDb, std::array<double, numMeasurementBands>& powers) noexcept;

// The audio callback is handed only the input channels that are enabled, packed in channel
// order (an "Input 5/6" pair opened alone arrives as the first and second channel). The packed
// index of a 0-based device channel is the number of enabled channels below it; -1 when the
// channel is not enabled.
int packedInputIndex (const juce::BigInteger& enabledInputChannels, int deviceChannel);

//==============================================================================
// The audio-thread side of the mixer window's own measurements, on one device callback:
//
// - the measurement path: the mean-square level of every block, overall and in the five bands,
//   published as atomic dB values with a block counter that is incremented after the six
//   values, so a reader that sees the counter move reads values at least that new;
// - the voice path: one recording of exactly 12 s in three 4-second segments (LOW, MID, HIGH),
//   summing the squared band signals of the samples at or above -55 dBFS; the audio thread ends
//   it itself, clears the active flag and then raises the done flag, which publishes the sums.
//
// The per-block call allocates nothing, takes no lock and does no I/O. The message thread
// resets a path only while its flag is clear (before the callback is added), which is what
// the begin calls do; the device manager's callback lock orders that with the audio thread.
class MeasurementCapture final : public CaptureBlockSink
{
public:
    // One measured block as the queue hands it over: where it starts in the input's own
    // sample count, its mean-square levels and its largest sample, and the same block cut into
    // steps of about 2.5 ms (a 512-sample block at 48 kHz into four of 128), whose mean squares
    // are kept linear so the audio thread takes no more logarithms than the block's own six.
    // A room's decay falls 5 dB within one 10 ms block in a dry room; the steps follow it.
    struct MeasuredBlock
    {
        static constexpr int maxSteps = 8;

        juce::int64 startSample = 0;
        int numSamples = 0;
        double sampleRate = 0.0;
        float levelDb = -150.0f;
        float peak = 0.0f;
        std::array<float, numMeasurementBands> bandDb {};
        int numSteps = 0;
        std::array<float, maxSteps> stepPower {};
        std::array<std::array<float, numMeasurementBands>, maxSteps> stepBandPower {};

        double startMs() const noexcept { return sampleRate > 0.0 ? (double) startSample * 1000.0 / sampleRate : 0.0; }
        // Step i covers the block's samples from i * numSamples / numSteps up to the next step's.
        int stepStart (int step) const noexcept { return numSteps > 0 ? (int) ((juce::int64) step * numSamples / numSteps) : 0; }
        double stepStartMs (int step) const noexcept
        {
            return sampleRate > 0.0 ? (double) (startSample + stepStart (step)) * 1000.0 / sampleRate : 0.0;
        }
    };

    static constexpr double stepSeconds = 0.0025;

    // Room for about 5 s of 512-sample blocks at 96 kHz; the window drains it 15 times a second.
    static constexpr int blockQueueSize = 1024;

    static constexpr double voiceCaptureSeconds = 12.0;
    static constexpr double voiceSegmentSeconds = 4.0;
    static constexpr int numVoiceSegments = 3;

    using BandEnergies = std::array<double, numMeasurementBands>;

    struct VoiceSegments
    {
        std::array<BandEnergies, numVoiceSegments> energy {};
        std::array<juce::int64, numVoiceSegments> samples {};
    };

    MeasurementCapture();

    //==========================================================================
    // Device thread or message thread, as the device manager calls them (never while a block
    // of this callback runs).

    // Sets both paths' sample rate and filter coefficients; 0 (no device) leaves them idle.
    void deviceAboutToStart (double sampleRate) noexcept override;
    void deviceStopped() noexcept override;

    // Audio thread: one block. Clears every non-null output; measures the first non-null input.
    void processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) noexcept override;

    //==========================================================================
    // Message thread: the measurement path.

    // Clears the filters, sets the level to -100 dB, the bands to -120 dB and the counter to
    // 0, then raises the active flag. Call before adding the callback.
    void beginMeasurement() noexcept;
    // Lowers the active flag and sets the path's sample rate to 0.
    void endMeasurement() noexcept;

    bool isMeasuring() const noexcept { return measurementActive.load(); }
    double getMeasurementSampleRate() const noexcept { return measurementSampleRate.load(); }
    float getMeasurementLevelDb() const noexcept { return measurementLevelDb.load(); }
    float getMeasurementBandDb (int band) const noexcept;
    juce::int64 getMeasurementFrameCount() const noexcept { return measurementFrameCount.load(); }

    // Moves every block measured since the last call, oldest first, into the sink; returns how
    // many. The queue has one reader: the message thread. A full queue drops the newest blocks
    // and counts them (getDroppedBlockCount) rather than make the audio thread wait.
    template <typename Sink>
    int drainMeasuredBlocks (Sink&& sink)
    {
        const auto written = blocksWritten.load (std::memory_order_acquire);
        auto read = blocksRead.load (std::memory_order_relaxed);
        int count = 0;
        for (; read < written; ++read, ++count)
            sink (blockQueue[(size_t) (read % (juce::uint64) blockQueueSize)]);
        blocksRead.store (read, std::memory_order_release);
        return count;
    }

    juce::int64 getDroppedBlockCount() const noexcept { return droppedBlocks.load(); }

    //==========================================================================
    // Message thread: the voice path. Channels are indices into the callback's (packed) input
    // array; secondary -1 records mono.

    // Clears the position, filters, sums and done flag, then raises the active flag.
    void beginVoiceCapture (int primaryChannel, int secondaryChannel) noexcept;
    // Lowers the active flag; what was recorded stays.
    void stopVoiceCapture() noexcept { voiceInputActive.store (false); }
    // The finishing step clears the done flag once it has taken the sums.
    void clearVoiceDone() noexcept { voiceInputDone.store (false); }

    bool isVoiceCaptureActive() const noexcept { return voiceInputActive.load(); }
    bool isVoiceCaptureDone() const noexcept { return voiceInputDone.load(); }
    juce::int64 getVoicePosition() const noexcept { return voiceInputPosition.load(); }
    double getVoiceSampleRate() const noexcept { return voiceInputSampleRate.load(); }

    // The segment sums; only once the done flag has been seen (false before, sums untouched).
    bool getVoiceSegments (VoiceSegments& result) const noexcept;

private:
    void measureBlock (const float* x, int numSamples) noexcept;
    void recordVoice (const float* const* inputs, int numInputs, int numSamples) noexcept;

    // Voice path
    std::atomic<bool> voiceInputActive { false };
    std::atomic<bool> voiceInputDone { false };
    std::atomic<juce::int64> voiceInputPosition { 0 };
    std::atomic<double> voiceInputSampleRate { 0.0 };
    int voiceInputPrimaryChannel = 0;
    int voiceInputSecondaryChannel = -1;
    MeasurementBandSplitter voiceFilters;
    VoiceSegments voiceSegments;

    // Measurement path
    std::atomic<bool> measurementActive { false };
    std::atomic<double> measurementSampleRate { 0.0 };
    std::atomic<float> measurementLevelDb { -100.0f };
    std::array<std::atomic<float>, numMeasurementBands> measurementBandDb;
    std::atomic<juce::int64> measurementFrameCount { 0 };
    MeasurementBandSplitter measurementFilters;
    double stepSamples = 0.0;   // written with the coefficients, before the rate

    // Wait-free single-producer single-consumer queue of every measured block: the audio thread
    // writes a slot and then moves blocksWritten; the reader copies slots and then moves
    // blocksRead, so neither side touches a slot the other owns.
    std::array<MeasuredBlock, (size_t) blockQueueSize> blockQueue {};
    std::atomic<juce::uint64> blocksWritten { 0 };
    std::atomic<juce::uint64> blocksRead { 0 };
    std::atomic<juce::int64> droppedBlocks { 0 };
    juce::int64 measuredSamples = 0;   // audio thread, reset before the callback is added

    JUCE_DECLARE_NON_COPYABLE (MeasurementCapture)
};
