/*
 * Runs the audio-thread side of the mixer window's measurements, along with the helpers it shares
 * with other code: the band-filter coefficients, folding an analyser frame into five bands, and
 * mapping a device channel to its packed input index. processBlock silences the outputs and then
 * sends the block to two paths. measureBlock splits the first non-null input into bands and
 * per-step powers, pushes the result into the single-producer queue and publishes the live dB
 * values. recordVoice gates and sums band energies into three segments until 12 s have passed.
 * Each path stays idle until deviceAboutToStart sets a sample rate above 0.
 */
#include "dsp/MeasurementCapture.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The corners must stay in ascending order, because each band is the difference between
    // neighbouring low-pass outputs.
    constexpr double measurementCornerHz[4] = { 180.0, 500.0, 1800.0, 6000.0 };

    // The divisor is at least 1, and a zero sum reaches the floor: 10 * log10(1e-15) = -150 dB.
    float meanSquareDb (double sum, int numSamples) noexcept
    {
        return (float) measurementPowerDb (sum / (double) std::max (numSamples, 1));
    }
}

std::array<double, 4> measurementBandCoefficients (double sampleRate)
{
    std::array<double, 4> c {};
    // A rate of 0 or below leaves all four coefficients at 0, so the filters' state never moves.
    // At 48 kHz the 180 Hz coefficient is 1 - exp(-0.02356), about 0.0233.
    if (sampleRate > 0.0)
        for (size_t k = 0; k < c.size(); ++k)
            c[k] = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * measurementCornerHz[k] / sampleRate);
    return c;
}

void rtaToFiveBands (const std::array<float, 100>& bandLevelsDb, std::array<double, numMeasurementBands>& powers) noexcept
{
    powers.fill (0.0);
    for (size_t i = 0; i < bandLevelsDb.size(); ++i)
    {
        // A NaN from a damaged frame counts as the floor rather than poisoning the sum.
        const auto raw = bandLevelsDb[i];
        const auto v = std::isnan (raw) ? -120.0f : juce::jlimit (-120.0f, 12.0f, raw);
        // Band i = 45 goes into sum 2. A level of -120 dB adds 1e-12 of linear power.
        powers[std::min (i / 20, (size_t) 4)] += std::pow (10.0, (double) v / 10.0);
    }
}

int packedInputIndex (const juce::BigInteger& enabledInputChannels, int deviceChannel)
{
    if (deviceChannel < 0 || ! enabledInputChannels[deviceChannel])
        return -1;
    // The bits below deviceChannel are counted. With channels 4 and 5 enabled, channel 5 gives 1.
    return enabledInputChannels.getBitRange (0, deviceChannel).countNumberOfSetBits();
}

//==============================================================================
MeasurementCapture::MeasurementCapture()
{
    for (auto& band : measurementBandDb)
        band.store (-120.0f);
}

void MeasurementCapture::deviceAboutToStart (double sampleRate) noexcept
{
    // NaN, infinite and negative rates all become 0, and processBlock then skips both paths.
    const auto fs = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 0.0;
    if (fs > 0.0)
    {
        // Coefficients before the rates: a path runs only once its rate is above 0.
        const auto c = measurementBandCoefficients (fs);
        voiceFilters.coefficients = c;
        measurementFilters.coefficients = c;
        // 48 kHz gives steps of 120 samples.
        stepSamples = fs * stepSeconds;
    }
    voiceInputSampleRate.store (fs);
    measurementSampleRate.store (fs);
}

void MeasurementCapture::deviceStopped() noexcept
{
    voiceInputSampleRate.store (0.0);
    measurementSampleRate.store (0.0);
}

float MeasurementCapture::getMeasurementBandDb (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, numMeasurementBands) ? measurementBandDb[(size_t) band].load() : -120.0f;
}

void MeasurementCapture::beginMeasurement() noexcept
{
    measurementFilters.reset();
    measurementLevelDb.store (-100.0f);
    for (auto& band : measurementBandDb)
        band.store (-120.0f);
    measurementFrameCount.store (0);
    // The callback is not added yet, so the queue has no writer now.
    blocksWritten.store (0);
    blocksRead.store (0);
    droppedBlocks.store (0);
    measuredSamples = 0;
    measurementActive.store (true);
}

void MeasurementCapture::endMeasurement() noexcept
{
    measurementActive.store (false);
    measurementSampleRate.store (0.0);
}

void MeasurementCapture::beginVoiceCapture (int primaryChannel, int secondaryChannel) noexcept
{
    voiceInputActive.store (false);
    voiceInputPrimaryChannel = primaryChannel;
    voiceInputSecondaryChannel = secondaryChannel;
    voiceFilters.reset();
    voiceSegments = {};
    voiceInputPosition.store (0);
    voiceInputDone.store (false);
    voiceInputActive.store (true);
}

bool MeasurementCapture::getVoiceSegments (VoiceSegments& result) const noexcept
{
    if (! voiceInputDone.load())
        return false;
    result = voiceSegments;
    return true;
}

//==============================================================================
void MeasurementCapture::processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                       int numSamples) noexcept
{
    // This callback never makes a sound: the show's own callback fills the outputs.
    if (outputs != nullptr && numSamples > 0)
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                std::fill (outputs[ch], outputs[ch] + numSamples, 0.0f);

    if (numSamples <= 0)
        return;

    if (measurementActive.load() && measurementSampleRate.load() > 0.0 && inputs != nullptr)
        for (int ch = 0; ch < numInputs; ++ch)
            if (inputs[ch] != nullptr)
            {
                measureBlock (inputs[ch], numSamples);
                // Only the first non-null input is measured; every other input is ignored.
                break;
            }

    if (voiceInputActive.load() && voiceInputSampleRate.load() > 0.0)
        recordVoice (inputs, numInputs, numSamples);
}

void MeasurementCapture::measureBlock (const float* x, int numSamples) noexcept
{
    MeasuredBlock block;
    block.numSamples = numSamples;
    // A 512-sample block at 48 kHz gives 512 / 120 = 4.27, which rounds to 4 steps. The result is
    // clamped to 1..8, and since stepSamples is at least 1 there are never more steps than
    // samples.
    block.numSteps = juce::jlimit (1, MeasuredBlock::maxSteps, (int) std::lround ((double) numSamples / std::max (stepSamples, 1.0)));

    double overall = 0.0;
    double sums[numMeasurementBands] = {};
    double bands[numMeasurementBands];
    float peak = 0.0f;
    for (int step = 0; step < block.numSteps; ++step)
    {
        // Integer division lets the steps tile the block without gaps: 512 / 4 gives starts 0,
        // 128, 256 and 384, and an end at 512.
        const int from = block.stepStart (step), to = block.stepStart (step + 1);
        double stepOverall = 0.0;
        double stepSums[numMeasurementBands] = {};
        for (int i = from; i < to; ++i)
        {
            const auto sample = (double) x[i];
            measurementFilters.process (sample, bands);
            stepOverall += sample * sample;
            peak = std::max (peak, std::abs (x[i]));
            for (int k = 0; k < numMeasurementBands; ++k)
                stepSums[k] += bands[k] * bands[k];
        }
        const auto length = (double) std::max (to - from, 1);
        block.stepPower[(size_t) step] = (float) (stepOverall / length);
        overall += stepOverall;
        for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
        {
            block.stepBandPower[(size_t) step][k] = (float) (stepSums[k] / length);
            sums[k] += stepSums[k];
        }
    }

    // measuredSamples advances even when the block is dropped below, so startSample keeps counting
    // the input's real timeline.
    block.startSample = measuredSamples;
    block.sampleRate = measurementSampleRate.load();
    block.levelDb = meanSquareDb (overall, numSamples);
    block.peak = peak;
    for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
        block.bandDb[k] = meanSquareDb (sums[k], numSamples);
    measuredSamples += numSamples;

    const auto written = blocksWritten.load (std::memory_order_relaxed);
    // The unsigned difference is the number of unread blocks. Once it reaches 1024 the slot the
    // writer would use has not been read yet.
    if (written - blocksRead.load (std::memory_order_acquire) < (juce::uint64) blockQueueSize)
    {
        blockQueue[(size_t) (written % (juce::uint64) blockQueueSize)] = block;
        blocksWritten.store (written + 1, std::memory_order_release);
    }
    else
    {
        droppedBlocks.fetch_add (1);
    }

    // The live values and the counter are updated even when the queue is full.
    measurementLevelDb.store (block.levelDb);
    for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
        measurementBandDb[k].store (block.bandDb[k]);
    // Last, so a reader that sees the count move sees these values or newer ones.
    measurementFrameCount.fetch_add (1);
}

void MeasurementCapture::recordVoice (const float* const* inputs, int numInputs, int numSamples) noexcept
{
    if (inputs == nullptr)
        return;

    // An index that is out of range or points at a null channel falls back to the first non-null
    // channel for the primary and the second for the secondary.
    auto usable = [&] (int index) { return index >= 0 && index < numInputs && inputs[index] != nullptr; };
    auto nthNonNull = [&] (int n) -> const float*
    {
        for (int ch = 0; ch < numInputs; ++ch)
            if (inputs[ch] != nullptr && n-- == 0)
                return inputs[ch];
        return nullptr;
    };

    const float* a = usable (voiceInputPrimaryChannel) ? inputs[voiceInputPrimaryChannel] : nthNonNull (0);
    const float* b = nullptr;
    if (voiceInputSecondaryChannel >= 0)
        b = usable (voiceInputSecondaryChannel) ? inputs[voiceInputSecondaryChannel] : nthNonNull (1);
    if (a == nullptr)
        return;

    const auto fs = voiceInputSampleRate.load();
    // At 48 kHz the capture ends at 576000 samples.
    const auto end = (juce::int64) std::llround (fs * voiceCaptureSeconds);
    // 10^-2.75 is an amplitude of about 0.00178, which is -55 dBFS (20 * -2.75).
    const auto gate = (float) std::pow (10.0, -2.75);
    const auto segmentSamples = fs * voiceSegmentSeconds;

    auto position = voiceInputPosition.load();
    double bands[numMeasurementBands];
    // The loop stops at the end even in the middle of a block. The filters run on every sample,
    // including those below the gate, so their state stays continuous.
    for (int i = 0; i < numSamples && position < end; ++i, ++position)
    {
        // In stereo the two channels are averaged before filtering and gating.
        const float x = b != nullptr ? (a[i] + b[i]) * 0.5f : a[i];
        voiceFilters.process ((double) x, bands);
        if (std::abs (x) >= gate)
        {
            // t = position / fs, compared without dividing so 4.0 s and 8.0 s fall exactly.
            const auto p = (double) position;
            // At 48 kHz, position 192000 is not below 192000 but is below 384000, so it lands in
            // segment 1 (MID).
            const size_t segment = p < segmentSamples ? 0 : (p < 2.0 * segmentSamples ? 1 : 2);
            for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
                voiceSegments.energy[segment][k] += bands[k] * bands[k];
            ++voiceSegments.samples[segment];
        }
    }

    voiceInputPosition.store (position);
    if (position >= end)
    {
        // Active is cleared before done is raised. A reader that sees done therefore sees a
        // finished path and the complete sums.
        voiceInputActive.store (false);
        voiceInputDone.store (true);   // publishes the sums
    }
}
