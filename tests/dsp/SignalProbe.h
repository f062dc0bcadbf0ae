/*
 * Signal helpers for the audio tests: a sine and seeded uniform noise as float vectors, a
 * frequency estimate from an FFT peak, and a delay search by cross-correlation.
 */
#pragma once

#include "common/JuceHeaders.h"

#include <cmath>
#include <random>
#include <vector>

// Measurements the audio tests make on rendered signals.
namespace signalprobe
{
inline std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
    return out;
}

// The same seed always yields the same noise, so two calls can be compared sample by sample.
inline std::vector<float> noise (int numSamples, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = distribution (generator);
    return out;
}

// Frequency of the strongest partial: Hann-windowed FFT, peak refined by a parabola through
// the log magnitudes of the three bins around it.
inline double dominantFrequency (const float* samples, int numSamples, double sampleRate)
{
    // Order 16 means a 65536-point transform, so at 48 kHz each bin spans 48000 / 65536, about
    // 0.73 Hz; the input must hold at least that many samples.
    const int order = 16;
    const int size = 1 << order;
    jassert (numSamples >= size);
    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place on twice the transform size, so the buffer
    // holds 2 x size floats with the upper half zeroed.
    std::vector<float> data ((size_t) size * 2, 0.0f);

    for (int i = 0; i < size; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (size - 1));
        data[(size_t) i] = (float) (samples[i] * window);
    }

    fft.performFrequencyOnlyForwardTransform (data.data());

    // The search starts at bin 1, skipping DC, and stops before size / 2 - 1, so peak - 1 and peak
    // + 1 are always valid bins below Nyquist.
    int peak = 1;
    for (int i = 2; i < size / 2 - 1; ++i)
        if (data[(size_t) i] > data[(size_t) peak])
            peak = i;

    // The 1e-20 added to each magnitude keeps the log finite for an empty bin.
    const double a = std::log (data[(size_t) peak - 1] + 1e-20);
    const double b = std::log (data[(size_t) peak] + 1e-20);
    const double c = std::log (data[(size_t) peak + 1] + 1e-20);
    // Vertex of the parabola through the three log magnitudes: equal neighbours give offset 0, and
    // a louder upper neighbour moves the estimate above the peak bin.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (peak + offset) * sampleRate / size;
}

// Lag (0..maxLag) at which `delayed` best matches `reference`.
inline int bestLag (const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag, int span)
{
    // Each lag scores the dot product of the first span reference samples with delayed shifted by
    // that lag; delayed must hold at least span + maxLag samples.
    int best = 0;
    double bestScore = -1.0e300;

    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (int i = 0; i < span; ++i)
            score += (double) reference[(size_t) i] * delayed[(size_t) (i + lag)];

        // Strict > keeps the earliest lag on a tie, and the -1.0e300 start makes lag 0 the first
        // best.
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }

    return best;
}
} // namespace signalprobe
