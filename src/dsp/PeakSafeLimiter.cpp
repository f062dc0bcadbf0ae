/*
 * Keeps each sample frame of a buffer region at or under the ceiling, with one gain shared by all
 * channels. The gain drops at once to whatever the loudest channel needs, then eases back toward
 * the target by the release factor each frame. A pending reset is applied first, even when the
 * limiter is disabled.
 */
#include "dsp/PeakSafeLimiter.h"

void PeakSafeLimiter::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (resetRequested.exchange (false))
        gain = 1.0f;

    if (! enabled.load())
        return;

    const float ceiling = getCeilingLinear();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    bool touched = false;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            peak = std::max (peak, std::abs (channels[ch][i]));

        // With a 0.891 ceiling, a frame peaking at 1.5 gives a target of 0.594; a frame at or
        // under the ceiling gives 1.
        const float target = (peak > ceiling && peak > 0.0f) ? ceiling / peak : 1.0f;
        if (gain > target)
            gain = target;
        else
            gain = (1.0f - release) * target + release * gain;

        if (gain < 1.0f)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] *= gain;
            touched = true;
        }
    }

    // The buffer's channel pointers were written directly; make sure it is not flagged clear.
    if (touched && buffer.hasBeenCleared())
        buffer.getWritePointer (0, startSample);
}
