#include "dsp/PerformanceEq.h"

#include <cmath>

namespace
{
// Compared in the precision the gains are kept in, so 0.005 dB itself is a real section.
constexpr float passThroughBelowDb = 0.005f;
constexpr double settledState = 1.0e-12;
constexpr float silentInput = 1.0e-9f;
} // namespace

PerformanceEqGains computePerformanceEqGains (const DazodPerformanceEqState& state)
{
    const float strength = juce::jlimit (0.0f, 1.0f, state.strengthPercent / 100.0f);
    const float voiceAmount = juce::jlimit (0.0f, 1.0f, state.vocalSpacePercent / 100.0f);
    const float venueAmount = juce::jlimit (0.0f, 1.0f, state.venuePercent / 100.0f);

    PerformanceEqGains g {};

    for (size_t i = 0; i < g.size(); ++i)
    {
        float layers = state.track[i];

        if (state.mode != PerformanceEqMode::backingOnly)
        {
            if (state.usedVoice)
                layers += voiceAmount * state.voice[i];

            if (state.mode == PerformanceEqMode::withSingerAndVenue && state.usedVenue)
                layers += venueAmount * state.venue[i];
        }

        g[i] = strength * layers;
    }

    // Broad trims feed their own points and half of the points between them; not scaled.
    const auto& t = state.trim;
    g[0] += t[0];
    g[1] += 0.45f * t[0] + 0.55f * t[1];
    g[2] += t[1];
    g[3] += t[2];
    g[4] += t[3];
    g[5] += 0.55f * t[3] + 0.45f * t[4];
    g[6] += t[4];

    for (size_t i = 0; i < g.size(); ++i)
        g[i] = juce::jlimit (-performance_eq::maxGainDb, performance_eq::maxGainDb, g[i] + state.touchTrim[i]);

    return g;
}

PerformanceEq::PerformanceEq (double initialSampleRate, int initialChannels)
{
    sampleRate = juce::jmax (initialSampleRate, 8000.0);
    numChannels = juce::jlimit (1, maxChannels, initialChannels);

    for (auto& slot : slots)
        slot.numChannels = numChannels;
}

PerformanceEq::Section PerformanceEq::peakingSection (double frequency, double q, double gainDb, double rate)
{
    Section s;

    if (std::abs ((float) gainDb) < passThroughBelowDb)
        return s;

    const double a = std::pow (10.0, gainDb / 40.0);
    const double fc = frequency < 20.0 ? 20.0 : juce::jmin (frequency, juce::jmax (0.45 * rate, 30.0));
    const double w = juce::MathConstants<double>::twoPi * fc / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;

    s.b0 = (1.0 + alpha * a) / a0;
    s.b1 = -2.0 * std::cos (w) / a0;
    s.b2 = (1.0 - alpha * a) / a0;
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

    writerSlot = middleSlot.exchange (writerSlot | freshFlag) & ~freshFlag;
}

void PerformanceEq::computeCoefficients()
{
    for (int i = 0; i < performance_eq::numPoints; ++i)
    {
        const double g = active ? (double) gains[(size_t) i] : 0.0;
        coefficients[(size_t) i] = peakingSection (performance_eq::pointFrequencies[(size_t) i],
                                                   performance_eq::pointQ[(size_t) i], g, sampleRate);
    }
}

void PerformanceEq::updateCoefficients()
{
    computeCoefficients();
    publish (false, 0);
}

void PerformanceEq::prepare (double deviceSampleRate, int channelCount)
{
    sampleRate = juce::jmax (deviceSampleRate, 8000.0);
    numChannels = juce::jlimit (1, maxChannels, channelCount);
    computeCoefficients();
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
        publish (false, juce::jmax (glideStepSamples, juce::roundToInt (glideSeconds * sampleRate)));
    else
        publish (true, 0);
}

void PerformanceEq::setState (const DazodPerformanceEqState& state, Change change)
{
    setGains (state.enabled && state.designed, computePerformanceEqGains (state), change);
}

void PerformanceEq::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if ((middleSlot.load() & freshFlag) != 0)
        readerSlot = middleSlot.exchange (readerSlot) & ~freshFlag;

    const auto& settings = slots[(size_t) readerSlot];

    if (settings.clearGeneration != appliedClearGeneration)
    {
        std::fill (&states[0][0][0], &states[0][0][0] + sizeof (states) / sizeof (double), 0.0);
        appliedClearGeneration = settings.clearGeneration;
        appliedDesignGeneration = settings.designGeneration;
        inUse = settings.sections;
        glideDone = glideLength = 0;
    }
    else if (settings.designGeneration != appliedDesignGeneration)
    {
        appliedDesignGeneration = settings.designGeneration;
        // From wherever the filter is now, even part-way through an earlier glide.
        glideFrom = inUse;
        glideDone = 0;
        glideLength = settings.glideSamples;
        if (glideLength <= 0)
            inUse = settings.sections;
    }

    if (numSamples <= 0 || startSample < 0)
        return;

    const int end = juce::jmin (startSample + numSamples, buffer.getNumSamples());
    const bool gliding = glideDone < glideLength;

    if (startSample >= end || ! (settings.active || gliding))
        return;

    const int channels = juce::jmin (settings.numChannels, buffer.getNumChannels());
    int position = startSample;

    while (position < end && glideDone < glideLength)
    {
        const int n = juce::jmin (end - position, glideStepSamples, glideLength - glideDone);
        glideDone += n;
        const double t = (double) glideDone / (double) glideLength;

        for (size_t k = 0; k < inUse.size(); ++k)
        {
            const auto& from = glideFrom[k];
            const auto& to = settings.sections[k];
            auto& c = inUse[k];
            c.b0 = from.b0 + t * (to.b0 - from.b0);
            c.b1 = from.b1 + t * (to.b1 - from.b1);
            c.b2 = from.b2 + t * (to.b2 - from.b2);
            c.a1 = from.a1 + t * (to.a1 - from.a1);
            c.a2 = from.a2 + t * (to.a2 - from.a2);
        }

        filterRun (buffer, channels, position, position + n, inUse);
        position += n;
    }

    if (gliding && glideDone >= glideLength)
        inUse = settings.sections;

    if (position < end && settings.active)
        filterRun (buffer, channels, position, end, settings.sections);
}

void PerformanceEq::filterRun (juce::AudioBuffer<float>& buffer, int channels, int start, int end, const Sections& sections) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        auto& channelStates = states[ch];
        bool ringing = false;

        for (const auto& sectionState : channelStates)
            ringing = ringing || std::abs (sectionState[0]) > settledState || std::abs (sectionState[1]) > settledState;

        if (! ringing)
        {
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
                const double y = c.b0 * x + s[0];
                s[0] = c.b1 * x - c.a1 * y + s[1];
                s[1] = c.b2 * x - c.a2 * y;
                x = y;
            }

            samples[i] = (float) x;
        }
    }
}
