/*
 * Builds a voice's five-band spectral profile over three timed phases (low, mid, high). start
 * clears the accumulators. Each tick then adds a new, audible RTA frame's band powers to the
 * energy of the phase that elapsed time falls in. Once totalMs has passed, tick normalises each
 * phase into a profile and averages the three into the whole-voice profile.
 */
#include "dsp/VoiceProfileCapture.h"

bool normaliseBandEnergies (const std::array<double, numMeasurementBands>& energies, DazodSpectralProfile& profile, double floor)
{
    double sum = 0.0;
    for (auto e : energies)
        sum += e;
    // Written as a negation so that a NaN sum is rejected too; on failure the profile is left
    // untouched.
    if (! (sum > floor))
        return false;
    profile.valid = true;
    for (size_t k = 0; k < energies.size(); ++k)
        profile.bands[k] = (float) (energies[k] / sum);
    return true;
}

DazodSpectralProfile wholeVoiceOf (const DazodSpectralProfile& low, const DazodSpectralProfile& mid, const DazodSpectralProfile& high)
{
    DazodSpectralProfile whole;
    whole.valid = true;
    for (size_t k = 0; k < whole.bands.size(); ++k)
        whole.bands[k] = (low.bands[k] + mid.bands[k] + high.bands[k]) / 3.0f;
    return whole;
}

void VoiceRtaCapture::start (juce::uint32 nowMs, juce::int64 revision)
{
    running = true;
    startMs = nowMs;
    lastRevision = revision;
    energy = {};
    frames = {};
}

VoiceRtaCapture::Result VoiceRtaCapture::tick (juce::uint32 nowMs, const Readings& readings)
{
    Result r;
    if (! running)
        return r;

    const auto elapsed = millisecondsSince (nowMs, startMs);
    // A frame counts only when the revision changes, so repeated ticks on one reading add it once.
    if (readings.revision != lastRevision)
    {
        lastRevision = readings.revision;
        std::array<float, 100> frame {};
        // When the meter level is unknown, every frame is taken as heard.
        const bool heard = ! readings.meterKnown || readings.meterDb > meterGateDb;
        if (heard && readings.readFrame != nullptr && readings.readFrame (frame))
        {
            std::array<double, numMeasurementBands> powers {};
            rtaToFiveBands (frame, powers);
            const size_t phase = elapsed >= 2 * phaseMs ? 2 : (elapsed >= phaseMs ? 1 : 0);
            for (size_t k = 0; k < powers.size(); ++k)
                energy[phase][k] += powers[k];
            ++frames[phase];
        }
    }

    // Counts down from 4 seconds, clamped at 0; for example, 1500 ms elapsed shows 3s.
    if (elapsed < phaseMs)
        r.status = "CALIBRATING: LOW voice - " + juce::String (juce::jmax (0, 4 - (int) (elapsed / 1000))) + "s";
    else if (elapsed < 2 * phaseMs)
        r.status = "CALIBRATING: MID voice - sing comfortably";
    else if (elapsed < totalMs)
        r.status = "CALIBRATING: HIGH voice - comfortable, not forced";
    else
    {
        // Clearing running makes later ticks return an empty result until the next start.
        running = false;
        r.finished = true;
        if (frames[0] == 0 || frames[1] == 0 || frames[2] == 0)
        {
            r.failure = "Calibration needs usable LOW, MID and HIGH RTA frames. Check the selected vocal source and try again.";
            return r;
        }
        DazodSpectralProfile* registers[] = { &r.low, &r.mid, &r.high };
        for (size_t p = 0; p < 3; ++p)
        {
            if (! normaliseBandEnergies (energy[p], *registers[p], 1.0e-15))
            {
                // Clears any profiles already filled, so a failed result carries none.
                r.low = r.mid = r.high = {};
                r.failure = "Voice calibration did not contain enough usable spectral energy.";
                return r;
            }
        }
        r.whole = wholeVoiceOf (r.low, r.mid, r.high);
        r.success = true;
    }
    return r;
}
