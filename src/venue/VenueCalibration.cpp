#include "venue/VenueCalibration.h"

#include <algorithm>
#include <cmath>

bool DeviceVenueLevelSource::readFrame (DazodVenueDecayFrame& frame) const
{
    const auto level = capture.getMeasurementLevelDb();
    if (! std::isfinite (level) || level <= -120.0f)
        return false;
    frame.levelDb = level;
    for (int k = 0; k < numMeasurementBands; ++k)
        frame.bandDb[(size_t) k] = capture.getMeasurementBandDb (k);
    return true;
}

//==============================================================================
namespace venuecalibration
{
    juce::String deviceStartText (const juce::String& deviceName, int measurementInputChannel)
    {
        return "VENUE CALIBRATION via " + (deviceName.isNotEmpty() ? deviceName : juce::String ("device/USB input"))
             + " input " + juce::String (measurementInputChannel)
             + ": place the measurement mic at audience-ear height. QUIET for 2 seconds...";
    }

    juce::String openFailedText (const juce::String& deviceError)
    {
        return deviceError.isNotEmpty() ? inputUnavailableText + "  " + deviceError : inputUnavailableText;
    }

    juce::String quietText (juce::uint32 elapsedMs)
    {
        const auto left = std::max (2 - (int) (elapsedMs / 1000), 0);
        return "VENUE CALIBRATION: QUIET - measuring room noise... " + juce::String (left) + "s";
    }

    juce::String clapPromptText (int clapCount)
    {
        return "VENUE CALIBRATION: CLAP " + juce::String (clapCount + 1)
             + " of 3 - one sharp hand clap about 1 m from the mic, then wait...";
    }

    float clapThresholdDb (float noiseFloorDb)
    {
        return std::max (noiseFloorDb + 16.0f, -34.0f);
    }

    juce::String confidenceWord (float confidence)
    {
        if (confidence >= 0.82f) return "High";
        if (confidence >= 0.58f) return "Good";
        if (confidence >= 0.35f) return "Basic";
        return "Low";
    }

    juce::String savedText (const DazodLiveSpaceVenue& venue)
    {
        return "SAVED VENUE: " + venue.name + " | Tessary natural decay ~" + juce::String (venue.estimatedRt60Seconds, 2) + " s"
             + " | Reverb +" + juce::String (venue.reverbCompDb, 1) + " dB | Delay +" + juce::String (venue.delayCompDb, 1)
             + " dB | " + confidenceWord (venue.confidence) + " confidence";
    }

    void readControls (DazodLiveSpaceSettings& settings, int measurementInputId, int micProfileId,
                       int wirelessProfileId, const juce::String& venueNameText)
    {
        settings.measurementInputChannel = juce::jlimit (1, 16, measurementInputId);
        settings.micProfileId = juce::jlimit (1, 17, micProfileId);
        settings.wirelessProfileId = juce::jlimit (1, 6, wirelessProfileId);
        const auto name = venueNameText.trim();
        settings.venueName = name.isNotEmpty() ? name : juce::String ("Measured Venue");
    }

    bool storeMeasuredVenue (DazodLiveSpaceSettings& settings, const DazodLiveSpaceVenue& venue)
    {
        bool replaced = false;
        for (auto& saved : settings.venues)
            if (saved.name == venue.name)
            {
                saved = venue;
                replaced = true;
                break;
            }
        if (! replaced)
            settings.venues.add (venue);

        settings.activeCustomName = venue.name;
        settings.venueName = venue.name;
        settings.enabled = true;
        return replaced;
    }
}

//==============================================================================
void VenueCalibration::start (juce::int64 firstDataRevision)
{
    active = true;
    listeningToDecay = false;
    startMs = clock.now();
    clapStartMs = 0;
    lastClapMs = startMs - 10000u;   // long enough ago that the first clap always counts
    lastDataRevision = firstDataRevision;
    noiseFloorDb = -100.0f;
    noisePowerSum = 0.0;
    noiseCount = 0;
    clapCount = 0;
    currentDecay.clear();
    for (auto& decay : clapDecays)
        decay.clear();
    statusText = venuecalibration::quietText (0);
}

void VenueCalibration::cancel()
{
    active = false;
    listeningToDecay = false;
    currentDecay.clear();
}

VenueCalibration::Phase VenueCalibration::getPhase() const
{
    if (! active)
        return Phase::idle;
    if (listeningToDecay)
        return Phase::decay;
    return millisecondsSince (clock.now(), startMs) < quietMs ? Phase::quiet : Phase::waitingForClap;
}

VenueCalibration::Outcome VenueCalibration::finish (bool success)
{
    active = false;
    listeningToDecay = false;
    currentDecay.clear();
    if (! success || clapCount < minimumClapsForVenue)
    {
        statusText = venuecalibration::failureText;
        return Outcome::failed;
    }
    return Outcome::succeeded;
}

VenueCalibration::Outcome VenueCalibration::step (const VenueLevelSource& source)
{
    if (! active)
        return Outcome::running;

    const auto now = clock.now();
    const auto elapsed = millisecondsSince (now, startMs);
    const auto level = source.currentLevelDb();

    if (elapsed < quietMs)
    {
        if (std::isfinite (level) && level > -100.0f)
        {
            noisePowerSum += std::pow (10.0, level / 10.0);
            noiseCount += 1;
            noiseFloorDb = (float) (10.0 * std::log10 (std::max (noisePowerSum / noiseCount, 1.0e-12)));
        }
        statusText = venuecalibration::quietText (elapsed);
        return Outcome::running;
    }

    if (! listeningToDecay)
    {
        statusText = venuecalibration::clapPromptText (clapCount);
        // NaN never passes the threshold.
        if (level >= venuecalibration::clapThresholdDb (noiseFloorDb) && millisecondsSince (now, lastClapMs) > clapGapMs)
        {
            listeningToDecay = true;
            clapStartMs = lastClapMs = now;
            currentDecay.clear();
            statusText = venuecalibration::clapCapturedText;
        }
        else if (elapsed > giveUpMs)
        {
            return finish (clapCount >= minimumClapsForVenue);
        }
    }

    const auto revision = source.dataRevision();
    if (revision != lastDataRevision)
    {
        lastDataRevision = revision;
        if (! listeningToDecay)
            return Outcome::running;

        DazodVenueDecayFrame frame;
        frame.timeMs = (double) millisecondsSince (now, clapStartMs);
        frame.levelDb = -120.0f;
        frame.bandDb.fill (-120.0f);
        if (source.readFrame (frame))
            currentDecay.push_back (frame);
    }

    if (listeningToDecay && millisecondsSince (now, clapStartMs) >= decayMs)
    {
        listeningToDecay = false;
        if ((int) currentDecay.size() >= minimumDecayFrames && clapCount < clapsWanted)
            clapDecays[(size_t) clapCount++] = currentDecay;
        currentDecay.clear();

        if (clapCount == clapsWanted)
            return finish (true);
        statusText = venuecalibration::clapPromptText (clapCount);
    }
    return Outcome::running;
}

DazodLiveSpaceVenue VenueCalibration::measureVenue (const DazodLiveSpaceSettings& settings, juce::int64 nowMs) const
{
    const std::vector<std::vector<DazodVenueDecayFrame>> decays (clapDecays.begin(), clapDecays.end());
    return measureVenueDecay (decays, clapCount, settings, nowMs);
}
