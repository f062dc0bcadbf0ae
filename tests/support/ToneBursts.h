#pragma once

#include "common/JuceHeaders.h"

#include <cmath>
#include <vector>

namespace testsupport
{
// Where a tone burst's envelope peaks in [from, to): the peak of its energy over a 2 ms Hann
// window. -1 when the range holds nothing but silence.
inline int burstCentre (const std::vector<float>& out, int from, int to, double rate)
{
    const int w = (int) (rate * 0.002);
    int best = -1;
    double bestEnergy = 1.0e-6;
    for (int i = juce::jmax (from, w); i < juce::jmin (to, (int) out.size() - w); ++i)
    {
        double e = 0.0;
        for (int k = -w; k <= w; ++k)
            e += out[(size_t) (i + k)] * out[(size_t) (i + k)] * (1.0 + std::cos (juce::MathConstants<double>::pi * k / w));
        if (e > bestEnergy)
        {
            bestEnergy = e;
            best = i;
        }
    }
    return best;
}
} // namespace testsupport
