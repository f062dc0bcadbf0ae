#include "venue/VenueCalibration.h"

#include "common/SettingsXml.h"

#include <algorithm>
#include <cmath>

void DeviceVenueLevelSource::drain (std::vector<VenueReading>& readings)
{
    capture.drainMeasuredBlocks ([&readings] (const MeasurementCapture::MeasuredBlock& block)
    {
        VenueReading reading;
        reading.timeMs = block.startMs();
        reading.levelDb = block.levelDb;
        reading.bandDb = block.bandDb;
        reading.clipped = block.peak >= 0.999f;
        reading.numSteps = block.numSteps;
        for (int i = 0; i < block.numSteps; ++i)
        {
            auto& step = reading.steps[(size_t) i];
            step.timeMs = block.stepStartMs (i);
            step.levelDb = (float) measurementPowerDb (block.stepPower[(size_t) i]);
            for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
                step.bandDb[k] = (float) measurementPowerDb (block.stepBandPower[(size_t) i][k]);
        }
        readings.push_back (reading);
    });
}

void foldRtaFrame (const std::array<float, 100>& rta, VenueReading& reading)
{
    std::array<double, numMeasurementBands> p {};
    rtaToFiveBands (rta, p);
    double total = 0.0;
    for (size_t k = 0; k < p.size(); ++k)
    {
        reading.bandDb[k] = (float) measurementPowerDb (p[k]);
        total += std::max (p[k], measurementPowerFloor);
    }
    reading.levelDb = (float) measurementPowerDb (total);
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

    juce::String quietAgainText (juce::uint32 elapsedMs)
    {
        const auto left = std::max (2 - (int) (elapsedMs / 1000), 0);
        return "VENUE CALIBRATION: a clap was heard while the room noise was measured - stay QUIET until CLAP 1 is asked for. "
               "Measuring room noise again... " + juce::String (left) + "s";
    }

    juce::String clapPromptText (int clapCount)
    {
        return "VENUE CALIBRATION: CLAP " + juce::String (clapCount + 1)
             + " of 3 - one sharp hand clap about 1 m from the mic, then wait...";
    }

    juce::String clapsNotHeardText (float loudestDb, float noiseFloorDb)
    {
        const auto db = [] (float v) { return juce::String (v, 1) + " dB"; };
        return "Venue calibration heard no clap above the room noise: the loudest sound was " + db (loudestDb)
             + " against room noise of " + db (noiseFloorDb) + ", and a clap has to reach " + db (clapThresholdDb (noiseFloorDb))
             + ". Clap louder or nearer the mic, turn the input up, or make the room quieter, and try again.";
    }

    float clapThresholdDb (float noiseFloorDb)
    {
        return std::max (noiseFloorDb + 16.0f, -34.0f);
    }

    float levelBeforeDb (const std::vector<std::pair<double, float>>& history, double timeMs, float fallbackDb)
    {
        std::vector<float> window;
        const std::pair<double, float>* newest = nullptr;
        for (const auto& h : history)
        {
            if (h.first >= timeMs)
                continue;
            if (h.first >= timeMs - clapRiseWindowMs)
                window.push_back (h.second);
            if (newest == nullptr || h.first >= newest->first)
                newest = &h;
        }
        if (window.empty())
            return newest != nullptr ? newest->second : fallbackDb;
        // The quieter middle level: a clap's own first readings or a loud moment of the tail do
        // not lift it.
        const auto middle = window.begin() + (std::ptrdiff_t) ((window.size() - 1) / 2);
        std::nth_element (window.begin(), middle, window.end());
        return *middle;
    }

    VenueFallRate fallRate (const std::vector<DazodVenueDecayFrame>& frames, double fromMs)
    {
        constexpr double intervalMs = 100.0;
        std::vector<std::pair<double, int>> sums;   // power, readings
        for (const auto& f : frames)
        {
            if (f.timeMs < fromMs || ! std::isfinite (f.levelDb))
                continue;
            const auto k = (size_t) ((f.timeMs - fromMs) / intervalMs);
            if (k >= 1000)
                break;
            if (sums.size() <= k)
                sums.resize (k + 1);
            sums[k].first += std::pow (10.0, f.levelDb / 10.0);
            sums[k].second += 1;
        }
        std::vector<std::pair<double, double>> points;   // s, dB
        for (size_t k = 0; k < sums.size(); ++k)
            if (sums[k].second > 0)
                points.emplace_back (((double) k + 0.5) * intervalMs / 1000.0,
                                     10.0 * std::log10 (std::max (sums[k].first / sums[k].second, 1.0e-15)));
        return fallRateThrough (points);
    }

    VenueFallRate fallRateThrough (const std::vector<std::pair<double, double>>& points)
    {
        VenueLineFit line;
        for (const auto& [x, y] : points)
            line.add (x, y);
        if (line.n < 3 || ! line.valid())
            return {};
        VenueFallRate rate;
        rate.dbPerSecond = line.slope();
        // The slope's standard error, from the levels' stray about the line.
        double strayed = 0.0;
        for (const auto& [x, y] : points)
            strayed += std::pow (y - line.intercept() - rate.dbPerSecond * x, 2.0);
        const double spread = line.sxx - line.sx * line.sx / line.n;
        rate.strayDbPerSecond = std::sqrt (strayed / (line.n - 2.0) / spread);
        rate.strayDb = std::sqrt (strayed / line.n);
        return rate;
    }

    bool fallsSteadily (const VenueFallRate& rate)
    {
        return rate.dbPerSecond < -heldSoundFallDbPerSecond && rate.dbPerSecond < -heldSoundSureFall * rate.strayDbPerSecond;
    }

    float loudestLevelBeforeDb (const std::vector<std::pair<double, float>>& history, double timeMs, double onsetMs, float fallbackDb)
    {
        // Each reading's level over clapLevelMs, as levelOverDb reads it, from powers taken once.
        std::vector<double> power;
        power.reserve (history.size());
        for (const auto& h : history)
            power.push_back (std::pow (10.0, h.second / 10.0));
        double loudest = -1.0;
        for (size_t i = 0; i < history.size(); ++i)
        {
            const auto at = history[i].first;
            if (at >= timeMs - onsetMs || at < timeMs - onsetMs - clapRiseWindowMs)
                continue;
            double sum = power[i];
            int count = 1;
            for (size_t j = 0; j < history.size(); ++j)
                if (history[j].first < at && history[j].first >= at - clapLevelMs)
                {
                    sum += power[j];
                    ++count;
                }
            loudest = std::max (loudest, sum / count);
        }
        if (loudest < 0.0)
            return levelBeforeDb (history, timeMs, fallbackDb);
        return (float) (10.0 * std::log10 (std::max (loudest, 1.0e-15)));
    }

    float levelOverDb (const std::vector<std::pair<double, float>>& history, double timeMs, float levelDb)
    {
        double sum = std::pow (10.0, levelDb / 10.0);
        int count = 1;
        for (const auto& h : history)
            if (h.first < timeMs && h.first >= timeMs - clapLevelMs)
            {
                sum += std::pow (10.0, h.second / 10.0);
                ++count;
            }
        return (float) (10.0 * std::log10 (std::max (sum / count, 1.0e-15)));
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
        const auto name = storedNameText (venueNameText);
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
void VenueCalibration::start()
{
    active = true;
    listeningToDecay = false;
    quietRestarts = 0;
    clapCount = 0;
    clapsHeard = 0;
    loudestWaitingDb = -150.0f;
    currentDecay.clear();
    for (auto& decay : clapDecays)
        decay.clear();
    clapClipped = {};
    anyClap = false;
    levelHistory.clear();
    historyStartMs = clock.now();
    steadyLevels.clear();
    watchedBeforeClap.clear();
    watchedFromDecayEndMs = -1.0e18;
    steadyNoise = heldSound = steadyNoiseEnds = soundAfterDecay = steadyAfterDecay = false;
    heldFrames.clear();
    decayLevels.clear();
    readingsBefore.clear();
    currentBefore = {};
    ignoredClapMs = -1.0e18;
    lastTickMs = clock.now();
    restartQuiet (clock.now());
    statusText = venuecalibration::quietText (0);
}

void VenueCalibration::restartQuiet (juce::uint32 now)
{
    startMs = now;
    clapStartMs = 0;
    lastClapMs = startMs - 10000u;   // long enough ago that the first clap always counts
    noiseFloorDb = -100.0f;
    noisePowerSum = 0.0;
    noiseCount = 0;
    quietLevelReadings = 0;
    quietLevels.clear();
    quietChecked = false;
    readingNoise = {};
    readingNoiseSums = {};
    readingNoiseSum = 0.0;
    readingNoiseCount = 0;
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
    return quietMeasured (millisecondsSince (clock.now(), startMs)) ? Phase::waitingForClap : Phase::quiet;
}

bool VenueCalibration::quietMeasured (juce::uint32 elapsedMs) const noexcept
{
    return elapsedMs >= quietMs && quietLevelReadings > 0 && readingNoiseCount > 0;
}

VenueCalibration::Outcome VenueCalibration::finish (bool success)
{
    active = false;
    listeningToDecay = false;
    currentDecay.clear();
    if (! success || clapCount < minimumClapsForVenue)
    {
        statusText = failureReason();
        return Outcome::failed;
    }
    // With a steady noise heard, the claps stored before it make a venue, but a decay the noise's
    // start left behind is no reason to give.
    if (steadyNoise && measureVenue (DazodLiveSpaceSettings(), 0).refused)
    {
        statusText = venueDecayProblemText (VenueDecayProblem::levelStays);
        return Outcome::failed;
    }
    return Outcome::succeeded;
}

// Why fewer than two clean decays were kept, from what was heard.
juce::String VenueCalibration::failureReason() const
{
    // A steady noise comes first: its start may have been taken for a clap, whose decay never
    // dies away.
    if (steadyNoise)
        return venueDecayProblemText (VenueDecayProblem::levelStays);
    // A stored decay that could not be read says why (overload, a level that stayed, ...).
    if (clapCount > 0)
        if (const auto m = measureVenue (DazodLiveSpaceSettings(), 0); m.refused && m.message != venuecalibration::failureText)
            return m.message;
    if (heldSound)
        return venueDecayProblemText (VenueDecayProblem::neverFalls);
    // Sounds rose above the room noise but none reached the clap threshold: the claps were too
    // quiet for the room, so say that, with the levels.
    const bool noiseHeard = noiseCount > 0 && quietMeasured (millisecondsSince (clock.now(), startMs));
    if (noiseHeard && clapsHeard == 0 && loudestWaitingDb >= noiseFloorDb + venuecalibration::heardAboveNoiseDb)
        return venuecalibration::clapsNotHeardText (loudestWaitingDb, noiseFloorDb);
    return venuecalibration::failureText;
}

void VenueCalibration::remember (double timeMs, float levelDb)
{
    if (! std::isfinite (levelDb))
        return;
    levelHistory.emplace_back (timeMs, levelDb);
    // The window, and the newest level before it for a reading after a gap.
    const auto from = timeMs - 2.0 * venuecalibration::clapRiseWindowMs;
    size_t old = 0;
    while (old + 1 < levelHistory.size() && levelHistory[old + 1].first < from)
        ++old;
    levelHistory.erase (levelHistory.begin(), levelHistory.begin() + (std::ptrdiff_t) old);
}

bool VenueCalibration::risesSharply (double timeMs, float levelDb, float threshold, double onsetMs)
{
    const auto before = venuecalibration::levelBeforeDb (levelHistory, timeMs, noiseFloorDb);
    auto reference = venuecalibration::loudestLevelBeforeDb (levelHistory, timeMs, onsetMs, noiseFloorDb);
    // Until the window holds no more than a clap ignored inside the gap, the loudest it brought.
    if (timeMs >= ignoredClapMs && timeMs - ignoredClapMs < venuecalibration::clapRiseWindowMs)
        for (const auto& h : levelHistory)
            if (h.first < timeMs)
                reference = std::max (reference, h.second);
    const bool risen = std::isfinite (levelDb)
                    && venuecalibration::levelOverDb (levelHistory, timeMs, levelDb) >= reference + venuecalibration::clapRiseDb;
    if (risen)
    {
        // A clap, heard or not: the watch starts anew, on a sound the last stored clap did not start.
        watchedBeforeClap = watchedLevels();
        steadyLevels.clear();
        forgetSoundAfterDecay();
    }
    watchForSteadyNoise (timeMs, before, threshold);
    remember (timeMs, levelDb);
    return risen;
}

void VenueCalibration::watchForSteadyNoise (double timeMs, float beforeDb, float threshold)
{
    using namespace venuecalibration;
    if (! standsAboveRoom (beforeDb, threshold))
    {
        steadyLevels.clear();
        forgetSoundAfterDecay();   // what the last clap started has gone
        return;
    }
    if (steadyLevels.empty())
        steadyAfterDecay = soundAfterDecay;
    watchLevel (timeMs, beforeDb);
    if (timeMs - steadyLevels.front().first < steadyNoiseMs)
        return;
    // A sound held on is told by how it falls, which may be faster than a level that stays.
    if (heldOn())
        heldSound = true;
    else if (levelStays())
        steadyNoise = true;
    else
        return;
    steadyNoiseEnds = steadyNoiseEnds || beforeDb >= threshold;
}

bool VenueCalibration::standsAboveRoom (float beforeDb, float threshold) const
{
    return beforeDb >= std::min (threshold, noiseFloorDb + venuecalibration::steadyNoiseAboveRoomDb);
}

void VenueCalibration::watchLevel (double timeMs, float beforeDb)
{
    // Running sums, so that a line through any stretch of it is one subtraction away.
    const double since = steadyLevels.empty() ? timeMs : steadyLevels.front().first;
    auto sums = steadyLevels.empty() ? VenueLineFit() : steadyLevels.back().second;
    sums.add ((timeMs - since) / 1000.0, beforeDb);
    steadyLevels.emplace_back (timeMs, sums);
}

// The level before each reading of the decay listened to, as the watch reads it.
void VenueCalibration::noteDecayLevel (double timeMs)
{
    decayLevels.emplace_back (timeMs, venuecalibration::levelBeforeDb (levelHistory, timeMs, noiseFloorDb));
}

// The level a stored decay ends on, over as much of its last half of steadyNoiseMs as stands
// above the quiet room and within steadyNoiseFallDb of where it ends, is the noise of that moment:
// the watch starts with it, so a noise that stays is heard even when the next clap comes soon
// after the decay. What still fell into it is left out, so that it does not hold the watch back.
// A decay with no clap in it (nothing much louder than where it ends) that did not fall as even
// the slowest note held on falls (a fan's start or its swing taken for a clap) gives as much as
// steadyNoiseMs of it: a sound held on is already ruled out, so the watch may judge it at once.
void VenueCalibration::watchFromDecayEnd()
{
    using namespace venuecalibration;
    const auto threshold = clapThresholdDb (noiseFloorDb);
    const double until = decayLevels.empty() ? 0.0 : decayLevels.back().first;
    const float endDb = decayEndDb();
    const auto& decay = clapDecays[(size_t) clapCount - 1];
    const bool noClap = holdsNoClap (decay) && fallRate (decay, heldSoundFromMs).dbPerSecond >= -heldSoundFallDbPerSecond;
    const double seedMs = noClap ? steadyNoiseMs : 0.5 * steadyNoiseMs;
    auto first = decayLevels.size();
    while (first > 0 && decayLevels[first - 1].first >= until - seedMs
           && standsAboveRoom (decayLevels[first - 1].second, threshold)
           && std::abs (decayLevels[first - 1].second - endDb) <= steadyNoiseFallDb)
        --first;
    steadyLevels.clear();
    watchedFromDecayEndMs = first < decayLevels.size() ? decayLevels[first].first : until;
    if (standsAcrossClap (first, endDb))
        for (const auto& [timeMs, levelDb] : watchedBeforeClap)
            watchLevel (timeMs, levelDb);
    for (auto i = first; i < decayLevels.size(); ++i)
        watchLevel (decayLevels[i].first, decayLevels[i].second);
    steadyAfterDecay = ! steadyLevels.empty();
    decayLevels.clear();
}

// The level the watch stood on before the clap is back when its decay ends (no more than
// steadyNoiseFallDb under it, or less than clapRiseDb over it: a noise still spinning up as the
// clap came), and through both it does not fall steadily: the clap started nothing that stays,
// so the noise has stood since before it. A hall's tail, or a note held on, falls through the
// clap; a sound the clap started ends clapRiseDb or more over where the level stood.
bool VenueCalibration::standsAcrossClap (size_t firstEndLevel, float endDb) const
{
    using namespace venuecalibration;
    if (watchedBeforeClap.empty() || firstEndLevel >= decayLevels.size()
        || endDb < watchedBeforeClap.back().second - steadyNoiseFallDb || endDb >= watchedBeforeClap.back().second + clapRiseDb)
        return false;
    std::vector<std::pair<double, double>> levels;
    const auto since = watchedBeforeClap.front().first;
    for (const auto& [timeMs, levelDb] : watchedBeforeClap)
        levels.emplace_back ((timeMs - since) / 1000.0, levelDb);
    for (auto i = firstEndLevel; i < decayLevels.size(); ++i)
        levels.emplace_back ((decayLevels[i].first - since) / 1000.0, decayLevels[i].second);
    return ! fallsSteadily (fallRateThrough (levels));
}

// The watched levels themselves, from the sums kept of them.
std::vector<std::pair<double, float>> VenueCalibration::watchedLevels() const
{
    std::vector<std::pair<double, float>> levels;
    double before = 0.0;
    for (const auto& [timeMs, sums] : steadyLevels)
        levels.emplace_back (timeMs, (float) (sums.sy - std::exchange (before, sums.sy)));
    return levels;
}

// The mean level of a decay's readings over its last half of steadyNoiseMs.
double VenueCalibration::endOfDecayDb (const std::vector<DazodVenueDecayFrame>& decay)
{
    double endPower = 0.0;
    int endCount = 0;
    for (const auto& frame : decay)
        if (frame.timeMs >= decay.back().timeMs - 0.5 * venuecalibration::steadyNoiseMs)
        {
            endPower += std::pow (10.0, frame.levelDb / 10.0);
            ++endCount;
        }
    return 10.0 * std::log10 (std::max (endPower / std::max (endCount, 1), 1.0e-15));
}

// Nothing in a stored decay stands noClapInItDb over where it ends, its level read over
// noClapWindowMs: a rumble's 10 ms levels swing that far over its mean, a clap's do not fall back
// so soon.
bool VenueCalibration::holdsNoClap (const std::vector<DazodVenueDecayFrame>& decay)
{
    double loudest = 0.0;
    for (size_t i = 0; i < decay.size(); ++i)
    {
        double sum = 0.0;
        int count = 0;
        for (auto j = i; j < decay.size() && decay[j].timeMs - decay[i].timeMs < venuecalibration::noClapWindowMs; ++j, ++count)
            sum += std::pow (10.0, decay[j].levelDb / 10.0);
        loudest = std::max (loudest, sum / std::max (count, 1));
    }
    return 10.0 * std::log10 (std::max (loudest, 1.0e-15)) - endOfDecayDb (decay) <= venuecalibration::noClapInItDb;
}

// Where the decay listened to ends, as the watch reads levels: the median of its levels over the
// last clapRiseWindowMs.
float VenueCalibration::decayEndDb() const
{
    const double until = decayLevels.empty() ? 0.0 : decayLevels.back().first;
    std::vector<float> ending;
    for (const auto& [timeMs, levelDb] : decayLevels)
        if (timeMs >= until - venuecalibration::clapRiseWindowMs)
            ending.push_back (levelDb);
    std::sort (ending.begin(), ending.end());
    return ending.empty() ? -150.0f : ending[ending.size() / 2];
}

// Whether a stored decay is a level that rose and stays (a fan's start taken for a clap): it does
// not fall steadily from the clap on, not even as slowly as a note held on, and ends clapRiseDb
// or more over the level before the clap. A steady noise, heard at once: over the threshold it
// ends the calibration.
bool VenueCalibration::hearSteadyNoiseInDecay()
{
    const auto& decay = clapDecays[(size_t) clapCount - 1];
    const auto endDb = endOfDecayDb (decay);
    const auto beforePower = currentBefore.levelPower > 0.0 ? currentBefore.levelPower : readingNoise.levelPower;
    const auto beforeDb = 10.0 * std::log10 (std::max (beforePower, 1.0e-15));
    // A note held on falls steadily from its clap on, however little over the decay: the watch
    // tells it. A fan's level strays, and may seem to fall a little over one decay, or even give
    // the fit a tail: with no clap in it, and its level close about a line (no second sound in a
    // decay), it is the fan all the same.
    const auto fall = venuecalibration::fallRate (decay, venuecalibration::heldSoundFromMs);
    if (endDb < beforeDb + venuecalibration::clapRiseDb || venuecalibration::fallsSteadily (fall)
        || ! ((holdsNoClap (decay) && fall.strayDb <= venuecalibration::fanStrayDb)
              || fitDecayLevel (decay, readingNoise.levelPower, currentBefore.levelPower).problem == VenueDecayProblem::levelStays))
        return false;
    steadyNoise = true;
    // Over the threshold as the watch reads levels (the meter's own way on the XR/MR path).
    steadyNoiseEnds = steadyNoiseEnds || decayEndDb() >= venuecalibration::clapThresholdDb (noiseFloorDb);
    return true;
}

void VenueCalibration::keepReadingBefore (const VenueReading& reading)
{
    if (! std::isfinite (reading.levelDb))
        return;
    VenueNoiseFloor::BeforeClap powers;
    powers.levelPower = std::pow (10.0, reading.levelDb / 10.0);
    for (size_t k = 0; k < powers.bandPower.size(); ++k)
        powers.bandPower[k] = std::isfinite (reading.bandDb[k]) ? std::pow (10.0, reading.bandDb[k] / 10.0) : 0.0;
    readingsBefore.emplace_back (reading.timeMs, powers);
    const auto from = reading.timeMs - venuecalibration::beforeClapMs - venuecalibration::beforeClapOnsetMs;
    size_t old = 0;
    while (old < readingsBefore.size() && readingsBefore[old].first < from)
        ++old;
    readingsBefore.erase (readingsBefore.begin(), readingsBefore.begin() + (std::ptrdiff_t) old);
}

// The mean power of the readings in the beforeClapMs before the clap's onset, which may lie
// beforeClapOnsetMs before the reading it was heard at.
VenueNoiseFloor::BeforeClap VenueCalibration::levelBeforeClap (double readingMs) const
{
    using namespace venuecalibration;
    VenueNoiseFloor::BeforeClap mean;
    int count = 0;
    for (const auto& [timeMs, powers] : readingsBefore)
        if (timeMs < readingMs - beforeClapOnsetMs && timeMs >= readingMs - beforeClapOnsetMs - beforeClapMs)
        {
            mean.levelPower += powers.levelPower;
            for (size_t k = 0; k < mean.bandPower.size(); ++k)
                mean.bandPower[k] += powers.bandPower[k];
            ++count;
        }
    if (count == 0)
        return {};
    mean.levelPower /= count;
    for (auto& band : mean.bandPower)
        band /= count;
    return mean;
}

void VenueCalibration::forgetSoundAfterDecay()
{
    soundAfterDecay = false;
    heldFrames.clear();
}

void VenueCalibration::keepSoundAfterDecay (const VenueReading& reading)
{
    if (! soundAfterDecay || ! std::isfinite (reading.levelDb))
        return;
    DazodVenueDecayFrame frame;
    frame.timeMs = reading.timeMs - clapReadingMs;
    frame.levelDb = reading.levelDb;
    heldFrames.push_back (frame);
}

// It stays: in each half of the time it has stood, a line through it falls less than
// steadyNoiseFallDb over steadyNoiseMs. A hall's tail falls faster, and the half after a clap that
// re-excited it (heard or not) is all tail. A level carried across a clap stays over the whole
// time, or over steadyNoiseMs since the decay: what stood before the clap never holds it back.
bool VenueCalibration::levelStays() const
{
    using namespace venuecalibration;
    const double front = steadyLevels.front().first, until = steadyLevels.back().first;
    const auto staysSince = [this, until] (double since)
    {
        const double middle = 0.5 * (since + until);
        const double steadiest = -steadyNoiseFallDb / (steadyNoiseMs / 1000.0);
        return ! (steadySlope (since, middle) <= steadiest || steadySlope (middle, until) <= steadiest);
    };
    const double sinceDecay = std::max (front, watchedFromDecayEndMs);
    return staysSince (front) || (sinceDecay > front && until - sinceDecay >= steadyNoiseMs && staysSince (sinceDecay));
}

// A sound held on: one that the last stored clap started and that stayed while it was watched.
// Over its stored decay, from heldSoundFromMs on, it fell steadily (by more than its level's own
// stray could make of it: a fan's decay that bent to the fan, or a rumble's, did not), but too
// slowly for a room, and since then it goes on falling, read from the readings themselves: a fan
// that came on after the clap stays where it is. The meter's level strays too far to tell how a
// note falls from how a fan strays.
bool VenueCalibration::heldOn() const
{
    using namespace venuecalibration;
    if (! steadyAfterDecay || clapCount == 0)
        return false;
    const auto decay = fallRate (clapDecays[(size_t) clapCount - 1], heldSoundFromMs);
    const auto since = fallRate (heldFrames, decayMs);
    return fallsSteadily (decay) && decay.dbPerSecond > -slowestRoomFallDbPerSecond
        && since.dbPerSecond < -0.5 * heldSoundFallDbPerSecond && since.dbPerSecond > -slowestRoomFallDbPerSecond;
}

// The slope of a line through the watched levels read in [fromMs, toMs], dB a second.
double VenueCalibration::steadySlope (double fromMs, double toMs) const
{
    const auto at = [this] (double ms)
    {
        return (size_t) (std::upper_bound (steadyLevels.begin(), steadyLevels.end(), ms,
                                           [] (double v, const auto& level) { return v < level.first; })
                         - steadyLevels.begin());
    };
    const auto from = at (fromMs - 1.0e-9), to = at (toMs);
    const auto upTo = [this] (size_t count) { return count > 0 ? steadyLevels[count - 1].second : VenueLineFit(); };
    const auto line = upTo (to).without (upTo (from));
    return line.valid() ? line.slope() : 0.0;
}

bool VenueCalibration::withinIgnoredClap (double timeMs) const noexcept
{
    return timeMs >= ignoredClapMs && timeMs - ignoredClapMs < venuecalibration::clapOnsetMs;
}

void VenueCalibration::ignoreClapAt (double timeMs)
{
    // A rise within the onset of a clap already ignored is its own tail arriving.
    if (withinIgnoredClap (timeMs))
        return;
    ignoredClapMs = timeMs;
    levelHistory.erase (std::remove_if (levelHistory.begin(), levelHistory.end(),
                                        [timeMs] (const std::pair<double, float>& h) { return h.first < timeMs; }),
                        levelHistory.end());
}

// A reading as loud as a clap among the quiet ones: 16 dB above their median (and not below
// -34 dB), the same margin that detects a clap afterwards.
bool VenueCalibration::quietWasNoisy() const
{
    if (quietLevels.size() < 2)
        return false;
    auto sorted = quietLevels;
    std::sort (sorted.begin(), sorted.end());
    const auto median = sorted[sorted.size() / 2];
    return sorted.back() >= venuecalibration::clapThresholdDb (median);
}

void VenueCalibration::addToDecay (const VenueReading& reading)
{
    const auto add = [this] (double timeMs, float levelDb, const std::array<float, numMeasurementBands>& bandDb)
    {
        DazodVenueDecayFrame frame;
        frame.timeMs = timeMs - clapReadingMs;
        frame.levelDb = levelDb;
        frame.bandDb = bandDb;
        if (frame.timeMs >= 0.0 && frame.timeMs <= decayMs && std::isfinite (frame.levelDb) && frame.levelDb > -120.0f)
            currentDecay.push_back (frame);
    };
    if (reading.numSteps > 0)
        for (int i = 0; i < std::min (reading.numSteps, (int) reading.steps.size()); ++i)
            add (reading.steps[(size_t) i].timeMs, reading.steps[(size_t) i].levelDb, reading.steps[(size_t) i].bandDb);
    else
        add (reading.timeMs, reading.levelDb, reading.bandDb);

    const auto since = reading.timeMs - clapReadingMs;
    if (reading.clipped && since >= 0.0 && since <= 420.0)
        currentClipped = true;
}

void VenueCalibration::endDecay()
{
    listeningToDecay = false;
    if ((int) currentDecay.size() >= minimumDecayFrames && clapCount < clapsWanted)
    {
        clapClipped[(size_t) clapCount] = currentClipped;
        clapDecays[(size_t) clapCount++] = currentDecay;
        readingNoise.beforeClaps.resize ((size_t) clapCount);
        readingNoise.beforeClaps.back() = currentBefore;
        soundAfterDecay = true;
        heldFrames.clear();
        const bool noiseStart = hearSteadyNoiseInDecay();
        watchFromDecayEnd();
        if (noiseStart)
        {
            // It was no clap of the room: the claps before it make a venue, or none.
            clapDecays[(size_t) --clapCount].clear();
            clapClipped[(size_t) clapCount] = false;
            readingNoise.beforeClaps.pop_back();
            forgetSoundAfterDecay();
            steadyAfterDecay = false;
        }
    }
    decayLevels.clear();
    currentDecay.clear();
    currentClipped = false;
}

VenueCalibration::Outcome VenueCalibration::step (VenueLevelSource& source)
{
    if (! active)
        return Outcome::running;

    const auto now = clock.now();
    const auto elapsed = millisecondsSince (now, startMs);
    const auto sinceLastTick = millisecondsSince (now, std::exchange (lastTickMs, now));
    readings.clear();
    source.drain (readings);
    const bool perReading = source.readingsCarryLevel();
    const auto tickMs = (double) millisecondsSince (now, historyStartMs);

    if (! quietMeasured (elapsed))
        return measureQuiet (source, elapsed, tickMs);
    if (! quietChecked)
        if (const auto again = checkQuiet (now))
            return *again;

    const auto threshold = venuecalibration::clapThresholdDb (noiseFloorDb);
    if (! listeningToDecay)
        statusText = venuecalibration::clapPromptText (clapCount);

    if (perReading)
    {
        if (const auto ended = listenToReadings (now, threshold))
            return *ended;
    }
    else
    {
        listenToMeter (source, now, sinceLastTick, tickMs, threshold);
    }

    if (! listeningToDecay)
    {
        // A noise that rose above the threshold and stays: no clap can be read against it.
        if (steadyNoiseEnds || elapsed > giveUpMs)
            return finish (clapCount >= minimumClapsForVenue);
        return Outcome::running;
    }

    // The readings' own clock ends a decay; the tick clock only when the readings stall (the
    // device path) or as the meter path's end.
    const bool readingsDone = ! currentDecay.empty() && currentDecay.back().timeMs >= decayMs;
    const auto tickLimit = perReading ? decayMs + 500u : decayMs;
    if (readingsDone || millisecondsSince (now, clapStartMs) >= tickLimit)
        return closeDecay();
    return Outcome::running;
}

// QUIET: every level read goes into the room noise, and the readings into the decays' own floor.
VenueCalibration::Outcome VenueCalibration::measureQuiet (VenueLevelSource& source, juce::uint32 elapsed, double tickMs)
{
    // Nothing read the room for the whole time a clap is waited for: the source is gone.
    if (elapsed > giveUpMs)
        return finish (false);

    if (source.readingsCarryLevel())
    {
        for (const auto& r : readings)
        {
            addQuietLevel (r.levelDb);
            remember (r.timeMs, r.levelDb);
        }
        quietLevelReadings += (int) readings.size();
    }
    else if (source.hasCurrentLevel())
    {
        const auto tickLevel = source.currentLevelDb();
        addQuietLevel (tickLevel);
        remember (tickMs, tickLevel);
        ++quietLevelReadings;
    }

    // The decays' own floor, from the same kind of readings as the decays.
    for (const auto& r : readings)
    {
        if (! std::isfinite (r.levelDb))
            continue;
        readingNoiseSum += std::pow (10.0, r.levelDb / 10.0);
        for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
            readingNoiseSums[k] += std::pow (10.0, r.bandDb[k] / 10.0);
        ++readingNoiseCount;
    }
    if (readingNoiseCount > 0)
    {
        readingNoise.levelPower = readingNoiseSum / readingNoiseCount;
        for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
            readingNoise.bandPower[k] = readingNoiseSums[k] / readingNoiseCount;
    }
    statusText = quietRestarts > 0 ? venuecalibration::quietAgainText (elapsed) : venuecalibration::quietText (elapsed);
    return Outcome::running;
}

void VenueCalibration::addQuietLevel (float levelDb)
{
    if (! (std::isfinite (levelDb) && levelDb > -100.0f))
        return;
    noisePowerSum += std::pow (10.0, levelDb / 10.0);
    noiseCount += 1;
    noiseFloorDb = (float) (10.0 * std::log10 (std::max (noisePowerSum / noiseCount, 1.0e-12)));
    quietLevels.push_back (levelDb);
}

// Once QUIET is over: a clap heard during it (the performer clapped too early) would leave the
// floor wrong, so the noise is measured again, twice at most.
std::optional<VenueCalibration::Outcome> VenueCalibration::checkQuiet (juce::uint32 now)
{
    quietChecked = true;
    if (! quietWasNoisy())
        return std::nullopt;
    if (++quietRestarts > quietRetries)
    {
        active = false;
        statusText = venuecalibration::noisyQuietText;
        return Outcome::failed;
    }
    restartQuiet (now);
    statusText = venuecalibration::quietAgainText (0);
    return Outcome::running;
}

// The device path: every block carries its level, and a clap starts at the first block that
// rises sharply to the threshold once the gap has passed. Ends the calibration when the last
// clap's decay ends.
std::optional<VenueCalibration::Outcome> VenueCalibration::listenToReadings (juce::uint32 now, float threshold)
{
    for (const auto& r : readings)
    {
        if (listeningToDecay)
        {
            addToDecay (r);
            noteDecayLevel (r.timeMs);
            remember (r.timeMs, r.levelDb);
            if (r.timeMs - clapReadingMs >= decayMs)
                if (const auto ended = closeDecay(); ended != Outcome::running)
                    return ended;
            continue;
        }
        keepSoundAfterDecay (r);
        keepReadingBefore (r);
        const bool gapOk = ! anyClap || r.timeMs - lastClapReadingMs > clapGapMs;
        if (hearsClap (r.timeMs, r.levelDb, threshold, venuecalibration::clapOnsetSpanMs, gapOk, gapOk))
        {
            startClap (now, r.timeMs);
            addToDecay (r);
        }
        if (steadyNoiseEnds)
            break;
    }
    return std::nullopt;
}

// The XR/MR path: the meter at the tick finds the clap; the analyser frames since the last tick
// hold its start. The meter hears each clap up to a tick after it was made, so a clap a tick
// inside the gap may have come after it: it is taken. One surely inside the gap is not, nor its
// ringing.
void VenueCalibration::listenToMeter (const VenueLevelSource& source, juce::uint32 now, juce::uint32 sinceLastTick,
                                      double tickMs, float threshold)
{
    const auto sinceClap = millisecondsSince (now, lastClapMs);
    const bool gapOk = sinceClap > clapGapMs;
    const bool mayBeAfterGap = (juce::uint64) sinceClap + std::min (sinceLastTick, maximumMeterLagMs) > clapGapMs;
    const auto tickLevel = source.currentLevelDb();
    if (! listeningToDecay)
        for (const auto& r : readings)
        {
            keepSoundAfterDecay (r);
            keepReadingBefore (r);
        }
    if (! source.hasCurrentLevel())
    {
        // No meter yet: nothing to judge.
    }
    else if (listeningToDecay)
    {
        noteDecayLevel (tickMs);
        remember (tickMs, tickLevel);
    }
    else if (hearsClap (tickMs, tickLevel, threshold, maximumMeterLagMs, mayBeAfterGap, gapOk))
    {
        startClap (now, readings.empty() ? 0.0 : readings.front().timeMs);
    }
    if (listeningToDecay)
        for (const auto& r : readings)
            addToDecay (r);
}

// A level read while a clap is waited for is a clap when it rises sharply to the threshold where
// a clap may come. A sharp rise where none may (inside the gap, or within a clap already ignored
// there) is ignored with its ringing. A level under the threshold once the gap has passed counts
// towards the loudest heard. NaN never passes the threshold.
bool VenueCalibration::hearsClap (double timeMs, float levelDb, float threshold, double onsetMs, bool clapMayCount, bool gapOk)
{
    const bool risen = risesSharply (timeMs, levelDb, threshold, onsetMs);
    if (risen && (! clapMayCount || withinIgnoredClap (timeMs)))
        ignoreClapAt (timeMs);
    else if (risen && levelDb >= threshold)
        return true;
    else if (gapOk && levelDb < threshold)
        loudestWaitingDb = std::max (loudestWaitingDb, levelDb);
    return false;
}

void VenueCalibration::startClap (juce::uint32 now, double readingMs)
{
    listeningToDecay = true;
    anyClap = true;
    ++clapsHeard;
    clapStartMs = lastClapMs = now;
    clapReadingMs = lastClapReadingMs = readingMs;
    currentBefore = levelBeforeClap (readingMs);
    readingsBefore.clear();
    currentDecay.clear();
    currentClipped = false;
    steadyLevels.clear();
    decayLevels.clear();
    forgetSoundAfterDecay();
    statusText = venuecalibration::clapCapturedText;
}

// The decay listened to is over: stored if it holds enough, and the calibration ends after the
// last clap; otherwise the next clap is asked for.
VenueCalibration::Outcome VenueCalibration::closeDecay()
{
    endDecay();
    if (clapCount == clapsWanted)
        return finish (true);
    statusText = venuecalibration::clapPromptText (clapCount);
    return Outcome::running;
}

VenueMeasurement VenueCalibration::measureVenue (const DazodLiveSpaceSettings& settings, juce::int64 nowMs) const
{
    const std::vector<std::vector<DazodVenueDecayFrame>> decays (clapDecays.begin(), clapDecays.end());
    const std::vector<bool> clipped (clapClipped.begin(), clapClipped.end());
    return measureVenueFromClaps (decays, clipped, clapCount, readingNoise, settings, nowMs);
}
