/*
 * Turns a song's Performance EQ state into seven point gains and designs a peaking biquad for each
 * point on the message thread. publish then hands the design to the audio thread through a
 * three-slot exchange, and process takes it in at the start of a block. Generation counters tell
 * the audio thread either to clear the filter memory and switch at once, or to run the old and new
 * designs side by side and crossfade. A channel is skipped when its memory has decayed and its
 * input is silent.
 */
#include "dsp/PerformanceEq.h"

#include <cmath>

namespace
{
// Compared in the precision the gains are kept in, so 0.005 dB itself is a real section.
constexpr float passThroughBelowDb = 0.005f;
// Below this magnitude a section's stored state counts as decayed.
constexpr double settledState = 1.0e-12;
// Input whose largest absolute sample is below this counts as silence.
constexpr float silentInput = 1.0e-9f;
} // namespace

PerformanceEqGains computePerformanceEqGains (const DazodPerformanceEqState& state)
{
    // Percentages are clamped to 0..1, so 150 % acts as 100 % and a negative value as 0.
    const float strength = juce::jlimit (0.0f, 1.0f, state.strengthPercent / 100.0f);
    const float voiceAmount = juce::jlimit (0.0f, 1.0f, state.vocalSpacePercent / 100.0f);
    const float venueAmount = juce::jlimit (0.0f, 1.0f, state.venuePercent / 100.0f);

    PerformanceEqGains g {};

    for (size_t i = 0; i < g.size(); ++i)
    {
        float layers = state.track[i];

        // backingOnly uses the track layer alone; the venue layer also needs withSingerAndVenue
        // and usedVenue.
        if (state.mode != PerformanceEqMode::backingOnly)
        {
            if (state.usedVoice)
                layers += voiceAmount * state.voice[i];

            if (state.mode == PerformanceEqMode::withSingerAndVenue && state.usedVenue)
                layers += venueAmount * state.venue[i];
        }

        // Example: track 2 dB, voice 1 dB at 50 %, strength 80 % gives 0.8 * (2 + 0.5) = 2 dB.
        g[i] = strength * layers;
    }

    // Broad trims feed their own points and half of the points between them; not scaled.
    const auto& t = state.trim;
    // Five broad trims reach seven points: points 1 and 5 blend their neighbours, so t0 = 2 and t1
    // = -2 add 0.9 - 1.1 = -0.2 dB to point 1.
    g[0] += t[0];
    g[1] += 0.45f * t[0] + 0.55f * t[1];
    g[2] += t[1];
    g[3] += t[2];
    g[4] += t[3];
    g[5] += 0.55f * t[3] + 0.45f * t[4];
    g[6] += t[4];

    // The per-point touch trim is added last, then the sum is clamped, so 5 dB plus 3 dB ends at 6
    // dB.
    for (size_t i = 0; i < g.size(); ++i)
        g[i] = juce::jlimit (-performance_eq::maxGainDb, performance_eq::maxGainDb, g[i] + state.touchTrim[i]);

    return g;
}

PerformanceEq::PerformanceEq (double initialSampleRate, int initialChannels)
{
    // Rates below 8000 Hz are raised to 8000 Hz, and the channel count is kept within
    // 1..maxChannels so it stays inside the state arrays.
    sampleRate = juce::jmax (initialSampleRate, 8000.0);
    numChannels = juce::jlimit (1, maxChannels, initialChannels);

    for (auto& slot : slots)
        slot.numChannels = numChannels;
}

PerformanceEq::Section PerformanceEq::peakingSection (double frequency, double q, double gainDb, double rate)
{
    Section s;

    // Near-zero gains return the default section (b0 = 1, the rest 0), an exact pass-through
    // rather than a 0 dB peak.
    if (std::abs ((float) gainDb) < passThroughBelowDb)
        return s;

    const double a = std::pow (10.0, gainDb / 40.0);
    // The centre is kept between 20 Hz and 0.45 of the rate. At 8000 Hz, the 12 kHz point is
    // designed at 3600 Hz.
    const double fc = frequency < 20.0 ? 20.0 : juce::jmin (frequency, juce::jmax (0.45 * rate, 30.0));
    const double w = juce::MathConstants<double>::twoPi * fc / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;

    s.b0 = (1.0 + alpha * a) / a0;
    s.b1 = -2.0 * std::cos (w) / a0;
    s.b2 = (1.0 - alpha * a) / a0;
    // For a peaking section the b1 and a1 terms are equal.
    s.a1 = s.b1;
    s.a2 = (1.0 - alpha / a) / a0;
    return s;
}

void PerformanceEq::publish (bool clearStates, int glideSamples)
{
    if (clearStates)
        ++clearGeneration;
    ++designGeneration;

    auto& slot = slots[(size_t) writerSlot];
    slot.numChannels = numChannels;
    slot.active = active;
    slot.sections = coefficients;
    slot.clearGeneration = clearGeneration;
    slot.designGeneration = designGeneration;
    slot.glideSamples = glideSamples;

    // The writer takes the old middle slot, and the slot it filled becomes the middle one, marked
    // by the flag bit (4). The flag is masked off the index the writer gets back.
    writerSlot = middleSlot.exchange (writerSlot | freshFlag) & ~freshFlag;
}

void PerformanceEq::computeCoefficients()
{
    for (int i = 0; i < performance_eq::numPoints; ++i)
    {
        // When inactive, every point is designed at 0 dB and so becomes a pass-through.
        const double g = active ? (double) gains[(size_t) i] : 0.0;
        coefficients[(size_t) i] = peakingSection (performance_eq::pointFrequencies[(size_t) i],
                                                   performance_eq::pointQ[(size_t) i], g, sampleRate);
    }
}

void PerformanceEq::updateCoefficients()
{
    computeCoefficients();
    // No clear and no glide: the audio thread swaps the design in at its next block.
    publish (false, 0);
}

void PerformanceEq::prepare (double deviceSampleRate, int channelCount)
{
    sampleRate = juce::jmax (deviceSampleRate, 8000.0);
    numChannels = juce::jlimit (1, maxChannels, channelCount);
    computeCoefficients();
    // A new device clears the filter memory on the next block.
    publish (true, 0);
}

void PerformanceEq::releaseResources()
{
    sampleRate = 44100.0;
    numChannels = 2;
    reset();
}

void PerformanceEq::reset()
{
    reset (Change::restart);
}

void PerformanceEq::reset (Change change)
{
    setGains (false, PerformanceEqGains {}, change);
}

void PerformanceEq::setGains (bool shouldBeActive, const PerformanceEqGains& newGains, Change change)
{
    active = shouldBeActive;
    gains = newGains;
    computeCoefficients();

    if (change == Change::glide)
        publish (false, juce::jmax (1, juce::roundToInt (glideSeconds * sampleRate)));
    else
        publish (true, 0);
}

void PerformanceEq::setState (const DazodPerformanceEqState& state, Change change)
{
    setGains (state.enabled && state.designed, computePerformanceEqGains (state), change);
}

void PerformanceEq::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // The middle slot is taken only when flagged fresh; swapping without the flag would hand back
    // an older design.
    if ((middleSlot.load() & freshFlag) != 0)
        readerSlot = middleSlot.exchange (readerSlot) & ~freshFlag;

    const auto& settings = slots[(size_t) readerSlot];

    // A new clear generation overrides everything else: memory is zeroed, the design applies at
    // once and any glide is dropped.
    if (settings.clearGeneration != appliedClearGeneration)
    {
        std::fill (&states[0][0][0], &states[0][0][0] + sizeof (states) / sizeof (double), 0.0);
        appliedClearGeneration = settings.clearGeneration;
        appliedDesignGeneration = settings.designGeneration;
        inUse = settings.sections;
        inUseActive = settings.active;
        glideDone = glideLength = 0;
    }
    else if (glideDone >= glideLength && settings.designGeneration != appliedDesignGeneration)
    {
        // A design that comes during a glide waits for its end, then glides on from there.
        appliedDesignGeneration = settings.designGeneration;
        // A design published with no glide, such as one from updateCoefficients, is swapped in
        // directly.
        if (settings.glideSamples > 0)
        {
            glideTo = settings.sections;
            glideToActive = settings.active;
            std::fill (&glideStates[0][0][0], &glideStates[0][0][0] + sizeof (glideStates) / sizeof (double), 0.0);
            glideDone = 0;
            glideLength = settings.glideSamples;
        }
        else
        {
            inUse = settings.sections;
            inUseActive = settings.active;
        }
    }

    // Settings are taken in before this check, so a published change still lands when there is
    // nothing to process.
    if (numSamples <= 0 || startSample < 0)
        return;

    const int end = juce::jmin (startSample + numSamples, buffer.getNumSamples());
    if (startSample >= end)
        return;

    // Channels beyond the published count pass through untouched.
    const int channels = juce::jmin (settings.numChannels, buffer.getNumChannels());
    int position = startSample;

    if (glideDone < glideLength)
    {
        // Example: a 2205-sample glide over 512-sample blocks ends 157 samples into the fifth
        // block, and the other 355 samples go through filterRun.
        const int n = juce::jmin (end - position, glideLength - glideDone);
        glideRun (buffer, channels, position, position + n);
        glideDone += n;
        position += n;

        if (glideDone >= glideLength)
        {
            inUse = glideTo;
            inUseActive = glideToActive;
            // The new design keeps its own memory, so filtering carries on without a jump.
            std::copy (&glideStates[0][0][0], &glideStates[0][0][0] + sizeof (glideStates) / sizeof (double), &states[0][0][0]);
        }
    }

    // While inactive, samples are left as they are.
    if (position < end && inUseActive)
        filterRun (buffer, channels, position, end, inUse);
}

void PerformanceEq::glideRun (juce::AudioBuffer<float>& buffer, int channels, int start, int end) noexcept
{
    // The design in use and the new one both run, each with its own memory (the new one's from
    // silence), and the output crossfades from the first to the second.
    for (int ch = 0; ch < channels; ++ch)
    {
        float* samples = buffer.getWritePointer (ch);
        auto& fromStates = states[ch];
        auto& toStates = glideStates[ch];

        for (int i = start; i < end; ++i)
        {
            const double x = samples[i];
            double from = x, to = x;

            // An inactive side passes its input through unfiltered.
            if (inUseActive)
                for (int k = 0; k < performance_eq::numPoints; ++k)
                {
                    const auto& c = inUse[(size_t) k];
                    auto& st = fromStates[k];
                    const double y = c.b0 * from + st[0];
                    st[0] = c.b1 * from - c.a1 * y + st[1];
                    st[1] = c.b2 * from - c.a2 * y;
                    from = y;
                }

            if (glideToActive)
                for (int k = 0; k < performance_eq::numPoints; ++k)
                {
                    const auto& c = glideTo[(size_t) k];
                    auto& st = toStates[k];
                    const double y = c.b0 * to + st[0];
                    st[0] = c.b1 * to - c.a1 * y + st[1];
                    st[1] = c.b2 * to - c.a2 * y;
                    to = y;
                }

            // t rises from 1 / glideLength to exactly 1 on the glide's last sample and carries
            // across blocks through glideDone.
            const double t = (double) (glideDone + (i - start) + 1) / (double) glideLength;
            samples[i] = (float) (from + t * (to - from));
        }
    }
}

void PerformanceEq::filterRun (juce::AudioBuffer<float>& buffer, int channels, int start, int end, const Sections& sections) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        auto& channelStates = states[ch];
        bool ringing = false;

        // A channel is filtered if any section still holds state, even when its input is silent,
        // so a tail keeps decaying.
        for (const auto& sectionState : channelStates)
            ringing = ringing || std::abs (sectionState[0]) > settledState || std::abs (sectionState[1]) > settledState;

        if (! ringing)
        {
            // A cleared buffer holds only zeros, so the channel is skipped without scanning it.
            if (buffer.hasBeenCleared())
                continue;

            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch, start), end - start);
            if (juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd())) < silentInput)
                continue;
        }

        float* samples = buffer.getWritePointer (ch);

        for (int i = start; i < end; ++i)
        {
            double x = samples[i];

            for (int k = 0; k < performance_eq::numPoints; ++k)
            {
                const auto& c = sections[(size_t) k];
                auto& s = channelStates[k];
                // In each section the output comes from the input and the first state, the two
                // states then take the next terms, and the output feeds the next section.
                const double y = c.b0 * x + s[0];
                s[0] = c.b1 * x - c.a1 * y + s[1];
                s[1] = c.b2 * x - c.a2 * y;
                x = y;
            }

            samples[i] = (float) x;
        }
    }
}
