/*
 * Runs a timed, one-pass vocal gain calibration against a VocalGainMixer, keeping all progress in
 * the shared AutoVocalGainRun. start resets the run. Each timer tick, step adds the meter's power
 * into the quiet sums for the first quietEndMs and into the sing sums until runEndMs, then reports
 * finishing. finish then reads the current gain and aims the captured peak at targetPeakDb, within
 * the mixer's gain range and the per-pass rise limit. It writes that gain and, only if the write
 * succeeds, stores the level profile shifted by the applied change. ControllerVocalGainMixer
 * passes each call straight to the controller.
 */
#include "mixersession/AutoVocalGain.h"

#include "mixerlink/DazodExternalMixerController.h"

#include <cmath>

float ControllerVocalGainMixer::getChannelMeterDb (int channel) const { return controller.getChannelMeterDb (channel); }
bool ControllerVocalGainMixer::hasChannelMeter (int channel) const { return controller.hasChannelMeter (channel); }
bool ControllerVocalGainMixer::getInputGainDb (int channel, int gainMode, float& db) const { return controller.getInputGainDb (channel, gainMode, db); }
bool ControllerVocalGainMixer::getHeadampGainRange (int channel, float& minimumDb, float& maximumDb) const
{
    return controller.getHeadampGainRange (channel, minimumDb, maximumDb);
}
juce::Result ControllerVocalGainMixer::setInputGain (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float gainDb)
{
    return controller.setInputGain (kind, recall, gainDb);
}

juce::String formatVocalLevelDb (float db)
{
    // The negated comparison also sends NaN to the silent text, since every comparison with NaN is
    // false.
    if (! (db > -89.9f))
        return "--INF dB";
    return juce::String (db, 1) + " dB";
}

namespace
{
double meterPower (float db)
{
    // Non-finite readings count as -100 dB and the rest are held to -100..10 dB before converting,
    // so -20 dB becomes a power of 0.01.
    const float clamped = std::isfinite (db) ? juce::jlimit (-100.0f, 10.0f, db) : -100.0f;
    return std::pow (10.0, clamped / 10.0);
}

double meanDb (double powerSum, int count)
{
    // Averages power, not dB, and converts back. The count is floored at 1 and the mean at 1e-12,
    // so an empty phase gives -120 dB instead of the log of zero.
    return 10.0 * std::log10 (juce::jmax (powerSum / juce::jmax (count, 1), 1.0e-12));
}
} // namespace

double AutoVocalGain::elapsedMs() const
{
    return (double) millisecondsSince (clock.now(), (juce::uint32) run.autoGainStartMs);
}

void AutoVocalGain::start()
{
    run.autoGainActive = true;
    run.autoGainStartMs = (double) clock.now();
    run.autoGainQuietPowerSum = run.autoGainSingPowerSum = 0.0;
    run.autoGainQuietCount = run.autoGainSingCount = 0;
    run.autoGainPeakDb = -100.0f;
    run.autoGainPhase = 1;
}

AutoVocalGain::Step AutoVocalGain::step (int micChannel)
{
    Step s;
    if (! run.autoGainActive)
        return s;

    // Elapsed time is measured from the start reading on every tick, so the phase follows wall
    // time and not how many ticks arrived.
    const double elapsed = elapsedMs();
    // The input id is clamped to channel 1..16 here and in finish, so both measure and set the
    // same channel.
    const float m = mixer.getChannelMeterDb (micChannelFor (micChannel));
    const double power = meterPower (m);

    if (elapsed < quietEndMs)
    {
        run.autoGainQuietPowerSum += power;
        ++run.autoGainQuietCount;
        // Countdown in whole seconds: 0-999 ms shows 2, 1000-1999 ms shows 1.
        const int left = juce::jmax (2 - (int) (elapsed / 1000.0), 0);
        s.phase = Phase::quiet;
        s.text = "AUTO VOCAL GAIN: QUIET / room-noise capture - " + juce::String (left) + "s";
        return s;
    }

    if (elapsed < runEndMs)
    {
        // Readings at or below voiceThresholdDb stay out of the sing mean and peak, so silence
        // between phrases does not lower them.
        if (m > voiceThresholdDb)
        {
            run.autoGainSingPowerSum += power;
            ++run.autoGainSingCount;
            run.autoGainPeakDb = juce::jmax (run.autoGainPeakDb, m);
        }
        s.phase = Phase::sing;
        // Until a reading passes the threshold, the peak is still -100 dB and shows as "--INF dB".
        s.text = "AUTO VOCAL GAIN: SING loud normal chorus - peak " + formatVocalLevelDb (run.autoGainPeakDb);
        return s;
    }

    s.phase = Phase::finishing;
    // Both phases need at least one reading; a channel that never rose above the threshold fails
    // the run.
    s.success = run.autoGainQuietCount > 0 && run.autoGainSingCount > 0;
    return s;
}

AutoVocalGain::Outcome AutoVocalGain::finish (bool success, int micChannel, DazodExternalMixerGlobalSettings& settings)
{
    // Cleared first, so every outcome below ends the run, failures included.
    run.autoGainActive = false;
    Outcome out;

    if (! success)
    {
        out.kind = Outcome::Kind::captureFailed;
        out.text = "AUTO VOCAL GAIN failed - no usable quiet/voice meter capture.";
        return out;
    }

    const int channel = micChannelFor (micChannel);
    float current = 0.0f;
    if (! mixer.getInputGainDb (channel, 1, current) || ! std::isfinite (current))
    {
        out.kind = Outcome::Kind::gainUnreadable;
        out.text = "AUTO VOCAL GAIN could not read the current mixer gain.";
        return out;
    }

    const double singDb = meanDb (run.autoGainSingPowerSum, run.autoGainSingCount);
    const double quietDb = meanDb (run.autoGainQuietPowerSum, run.autoGainQuietCount);
    // Moves the gain by the distance between the peak and the target: a peak of -22 dB at a
    // current gain of 30 dB gives a target of 42 dB.
    const float target = targetPeakDb - run.autoGainPeakDb + current;

    float lowest = -12.0f, highest = 60.0f;
    float modelLowest = lowest, modelHighest = highest;
    // Its result is not checked; the model limits start at the defaults, so they remain the
    // defaults if the call writes nothing.
    mixer.getHeadampGainRange (channel, modelLowest, modelHighest);
    lowest = juce::jmax (lowest, modelLowest);
    // The default -12..60 dB range is narrowed to the model's range, and highest is kept at or
    // above lowest, so the range can never invert.
    highest = juce::jmax (lowest, juce::jmin (highest, modelHighest));

    float gain = target < lowest ? lowest : juce::jmin (highest, target);
    // Only rises are capped. At a current gain of 10 dB with a target of 42 dB, riseLimit is 30 dB
    // and the gain sent is 30 dB. A lower target passes unchanged.
    const float riseLimit = juce::jmax (lowest, current + maxRisePerPassDb);
    const bool riseCapped = gain > riseLimit;
    if (riseCapped)
        gain = riseLimit;

    DazodExternalMixerChannelRecall recall;
    recall.enabled = true;
    recall.channelA = channel;
    recall.channelB = 0;
    recall.recallLevel = true;
    recall.levelDb = 0.0f;
    recall.recallMute = true;
    recall.muted = false;
    recall.recallGain = false;
    recall.gainMode = 1;
    const auto sent = mixer.setInputGain (DazodExternalMixerKind::xair, recall, gain);
    // The gains are recorded before the write result is known, so a writeFailed outcome still
    // carries them.
    out.currentGainDb = current;
    out.targetGainDb = target;
    out.newGainDb = gain;
    if (sent.failed())
    {
        out.kind = Outcome::Kind::writeFailed;
        out.text = sent.getErrorMessage();
        return out;
    }

    // The profile is rescaled to the new gain: a -22 dB peak captured at 10 dB and written at 30
    // dB is stored as -2 dB.
    const float delta = gain - current;
    settings.levelProfileValid = true;
    settings.levelChannel = channel;
    settings.calibratedGainDb = gain;
    settings.performancePeakDb = run.autoGainPeakDb + delta;
    settings.performanceRmsDb = (float) singDb + delta;
    settings.noiseFloorDb = (float) quietDb + delta;

    out.kind = Outcome::Kind::calibrated;
    out.text = "VOCAL GAIN CALIBRATED - Ch " + juce::String (channel) + " gain " + juce::String (gain, 1) + " dB | vocal peak "
             + formatVocalLevelDb (settings.performancePeakDb) + " | noise " + formatVocalLevelDb (settings.noiseFloorDb);
    // A capped rise is reported before a range clamp. Otherwise a gain more than 0.1 dB from the
    // target means the range limit cut it.
    if (riseCapped)
        out.text << " | rise limited to " << juce::String ((int) maxRisePerPassDb) << " dB per pass - run AUTO VOCAL GAIN again to raise it further";
    else if (std::abs (gain - target) > 0.1f)
        out.text << " | mixer gain limit reached";
    else
        out.text << " | one-pass target complete";
    return out;
}
