#pragma once

#include "common/MillisecondClock.h"
#include "dsp/MeasurementCapture.h"
#include "settings/LiveSpaceSettings.h"
#include "venue/VenueDecayEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A part of a reading: its start on the source's clock and its mean-square levels.
struct VenueReadingStep
{
    double timeMs = 0.0;
    float levelDb = -150.0f;
    std::array<float, numMeasurementBands> bandDb {};
};

// One reading of the room: a measured block (device path) or an analyser frame (XR/MR path),
// stamped with its own time on the source's clock. Claps and room noise are judged by the
// whole reading; a decay is read from its steps where it has them (the device path's 2.5 ms
// steps), else from the reading itself.
struct VenueReading
{
    double timeMs = 0.0;
    float levelDb = -150.0f;
    std::array<float, numMeasurementBands> bandDb {};
    bool clipped = false;   // the block reached full scale
    int numSteps = 0;
    std::array<VenueReadingStep, MeasurementCapture::MeasuredBlock::maxSteps> steps {};
};

// Where a venue calibration takes its readings from: the window's own device input or the
// mixer's meters and analyser. Message thread.
class VenueLevelSource
{
public:
    virtual ~VenueLevelSource() = default;
    // The newest overall level, dB (the XR/MR path's meter).
    virtual float currentLevelDb() const = 0;
    // Whether currentLevelDb is a level the source has read (false before the first meter).
    virtual bool hasCurrentLevel() const { return true; }
    // True when every reading carries the level that claps and room noise are judged by (the
    // device path); false when that is the meter read once per tick (XR/MR).
    virtual bool readingsCarryLevel() const = 0;
    // Appends every reading that arrived since the last call, oldest first.
    virtual void drain (std::vector<VenueReading>& readings) = 0;
};

// The device path: every block the window's own audio callback measured.
class DeviceVenueLevelSource final : public VenueLevelSource
{
public:
    explicit DeviceVenueLevelSource (MeasurementCapture& capture) : capture (capture) {}
    float currentLevelDb() const override { return capture.getMeasurementLevelDb(); }
    bool readingsCarryLevel() const override { return true; }
    void drain (std::vector<VenueReading>& readings) override;

private:
    MeasurementCapture& capture;
};

// Folds one 100-band analyser frame into a reading's five bands and overall level.
void foldRtaFrame (const std::array<float, 100>& rta, VenueReading& reading);

namespace venuesource
{
    // Whether a mixer keeps the counter its frames are stamped on (hiResCounterMs): a replayed or
    // generated one does, so that its frames' ages do not depend on how fast they are read.
    template <typename Mixer, typename = void>
    struct keepsItsOwnCounter : std::false_type {};
    template <typename Mixer>
    struct keepsItsOwnCounter<Mixer, std::void_t<decltype (std::declval<const Mixer&>().hiResCounterMs())>> : std::true_type {};
}

// The XR/MR path: the pre-fader meter of the measurement channel for the claps and the room
// noise, every analyser frame (pointed at that channel) the monitor received for the decays,
// each timed by its arrival: its age on the high-resolution counter taken back from the
// window clock's now. Mixer is anything with the controller's readers: hasChannelMeter,
// getChannelMeterDb, getRtaRevision, getRtaFrame (and hiResCounterMs where it keeps its own).
template <typename Mixer>
class MixerVenueLevelSource final : public VenueLevelSource
{
public:
    MixerVenueLevelSource (const Mixer& mixer, int channel, const MillisecondClock& clock)
        : mixer (mixer), channel (channel), clock (clock), startMs (clock.now()), lastRevision (mixer.getRtaRevision()) {}

    float currentLevelDb() const override
    {
        return mixer.hasChannelMeter (channel) ? mixer.getChannelMeterDb (channel) : -100.0f;
    }

    bool hasCurrentLevel() const override { return mixer.hasChannelMeter (channel); }

    bool readingsCarryLevel() const override { return false; }

    void drain (std::vector<VenueReading>& readings) override
    {
        const auto newest = mixer.getRtaRevision();
        const double nowMs = (double) millisecondsSince (clock.now(), startMs);
        double counterMs = 0.0;
        if constexpr (venuesource::keepsItsOwnCounter<Mixer>::value)
            counterMs = mixer.hiResCounterMs();
        else
            counterMs = juce::Time::getMillisecondCounterHiRes();
        std::array<float, 100> rta {};
        for (auto r = std::max (lastRevision + 1, newest - 63); r <= newest; ++r)
        {
            VenueReading reading;
            double receivedMs = 0.0;
            if (mixer.getRtaFrame (r, rta, receivedMs))
            {
                reading.timeMs = nowMs - juce::jlimit (0.0, 5000.0, counterMs - receivedMs);
                foldRtaFrame (rta, reading);
                readings.push_back (reading);
            }
        }
        lastRevision = std::max (lastRevision, newest);
    }

private:
    const Mixer& mixer;
    const int channel;
    const MillisecondClock& clock;
    const juce::uint32 startMs;
    juce::int64 lastRevision;
};

//==============================================================================
// The venue calibration's texts and the pure steps around it.
namespace venuecalibration
{
    // Status colours of the window's Live Space line.
    constexpr juce::uint32 waitingColour = 0xffffcc4d, errorColour = 0xffff4d5a, savedColour = 0xff37d67a;

    inline const juce::String failureText { "Venue calibration needs at least two clean clap decays. Keep the mic at audience-ear height, "
                                            "make one sharp clap at a time, and try again." };
    inline const juce::String busyWithSingerText { "Finish the singer calibration first, then measure the venue." };
    inline const juce::String busyWithAnalysisText { "Finish the current voice/gain analysis before measuring the venue." };
    inline const juce::String inputUnavailableText { "Selected measurement input is unavailable. Choose another microphone or audio interface." };
    inline const juce::String mixerStartText { "VENUE CALIBRATION: place the mic at audience-ear height. QUIET for 2 seconds..." };
    inline const juce::String clapCapturedText { "VENUE CALIBRATION: clap captured - listening to the decay..." };
    inline const juce::String noisyQuietText { "Venue calibration stopped: a clap or loud sound was heard each time the room "
                                               "noise was measured. Stay quiet for the first 2 seconds, clap only when "
                                               "CLAP 1 is asked for, and try again." };

    // "VENUE CALIBRATION via <device> input <n>: ..." for the device path.
    juce::String deviceStartText (const juce::String& deviceName, int measurementInputChannel);
    // The unavailable text, with the device manager's error after two spaces when there is one.
    juce::String openFailedText (const juce::String& deviceError);
    juce::String quietText (juce::uint32 elapsedMs);
    // The quiet prompt after a clap was heard while the room noise was measured.
    juce::String quietAgainText (juce::uint32 elapsedMs);
    juce::String clapPromptText (int clapCount);
    // The failure when sounds rose above the room noise (heardAboveNoiseDb or more) while the
    // claps were waited for, but none reached the clap threshold: the loudest level heard, the
    // room noise and the threshold, in dB.
    constexpr float heardAboveNoiseDb = 6.0f;
    juce::String clapsNotHeardText (float loudestDb, float noiseFloorDb);

    // A clap is a reading 16 dB above the room noise, and never below -34 dB.
    float clapThresholdDb (float noiseFloorDb);

    // A clap rises sharply: its level over clapLevelMs rises clapRiseDb over the loudest level, read
    // the same way, of the clapRiseWindowMs before its onset (clapOnsetSpanMs before it on the
    // device path: its direct sound and the dip before its tail; a tick on the meter path, which
    // may show it that late, so that the window holds four of the meter's ticks). So a hall's tail
    // still above the threshold is never taken for the next clap, and a steady noise of any colour
    // never rises that far over its own swings: a low rumble's level over clapLevelMs strays
    // several dB over its median, never 6 dB over its loudest. A clap made as soon as the gap
    // allows in a 14 s hall stands only about 10 dB over the tail it rings into.
    constexpr float clapRiseDb = 6.0f;
    constexpr double clapRiseWindowMs = 250.0, clapLevelMs = 25.0, clapOnsetMs = 100.0, clapOnsetSpanMs = 45.0;
    // The level read before a reading at timeMs: the median of the levels of the window before it
    // (the quieter middle one of an even count), else the newest level before it, else fallbackDb.
    // history holds (time, level) pairs, oldest first.
    float levelBeforeDb (const std::vector<std::pair<double, float>>& history, double timeMs, float fallbackDb);
    // The mean level of a reading at timeMs of levelDb and those read in the clapLevelMs before it.
    float levelOverDb (const std::vector<std::pair<double, float>>& history, double timeMs, float levelDb);
    // The level a clap at timeMs rises over: the loudest level over clapLevelMs (as levelOverDb reads
    // a reading) of the readings in the clapRiseWindowMs before its onset, which may lie onsetMs
    // before it; with none there, as levelBeforeDb.
    float loudestLevelBeforeDb (const std::vector<std::pair<double, float>>& history, double timeMs, double onsetMs,
                                float fallbackDb);

    // The noise of a clap's moment: the readings of the beforeClapMs before its onset, which may
    // lie beforeClapOnsetMs before the reading it was heard at.
    constexpr double beforeClapMs = 500.0, beforeClapOnsetMs = 50.0;
    // A stored decay whose loudest level (over noClapWindowMs) stands no more than this over where
    // it ends holds no clap.
    constexpr double noClapInItDb = 10.0, noClapWindowMs = 50.0;
    // A fan's level strays about a line through its 100 ms levels by no more than this (a rumble's
    // on a peak meter does by 1-2 dB); a second sound in a decay strays further.
    constexpr double fanStrayDb = 3.0;
    // A level stays: the level before each reading has stood steadyNoiseAboveRoomDb or more above
    // the quiet room (and never less than at the clap threshold) for steadyNoiseMs while a clap
    // was waited for. A clap starts the watch anew, unless the level is back where it stood once
    // the clap's decay ends: then the watch goes on over it. It is a sound held on when the last stored
    // clap started it and it falls as one does (below); otherwise a steady noise (a fan) when in
    // each half of that time a line through it falls less than steadyNoiseFallDb over
    // steadyNoiseMs: a hall's tail falls faster, and after a clap that re-excited it, heard or
    // not, one half is all tail.
    constexpr double steadyNoiseMs = 2000.0;
    constexpr float steadyNoiseAboveRoomDb = 10.0f, steadyNoiseFallDb = 3.0f;
    // A sound held on falls heldSoundFallDbPerSecond or more, less than slowestRoomFallDbPerSecond
    // (a room of 20 s), both from its clap on (from heldSoundFromMs) and since its decay was
    // stored, read from the readings themselves: a fan after a clap stays where it is since, and
    // a note held on falls on as it fell.
    // It falls steadily: heldSoundSureFall times the standard error of its rate or more, so that
    // a fan whose level strays (a rumble's over 100 ms does by a dB or two) is none.
    constexpr double heldSoundFallDbPerSecond = 0.3, slowestRoomFallDbPerSecond = 3.0, heldSoundFromMs = 300.0,
                     heldSoundSureFall = 3.0;
    // How fast a decay falls from fromMs on, dB a second (negative: falling), from a line through
    // its level in 100 ms intervals, and the standard error of that rate from the levels' stray
    // about the line; all 0 with fewer than three intervals.
    struct VenueFallRate
    {
        double dbPerSecond = 0.0, strayDbPerSecond = 0.0;
        double strayDb = 0.0;   // the levels' root-mean-square stray about the line
    };
    VenueFallRate fallRate (const std::vector<DazodVenueDecayFrame>& frames, double fromMs);
    // The same from levels already read: (seconds, dB) pairs.
    VenueFallRate fallRateThrough (const std::vector<std::pair<double, double>>& points);
    // Falls steadily, at least as fast as a note held on: heldSoundFallDbPerSecond or more, and by
    // more than its level's own stray could make of it.
    bool fallsSteadily (const VenueFallRate& rate);

    // "High", "Good", "Basic" or "Low".
    juce::String confidenceWord (float confidence);
    // "SAVED VENUE: <name> | Tessary natural decay ~... s | Reverb +... dB | Delay +... dB | ... confidence".
    juce::String savedText (const DazodLiveSpaceVenue& venue);

    // Takes the calibration controls into the settings: the control ids clamped (an id of 0 or
    // less gives 1), the name as the settings store it or "Measured Venue" when it is empty.
    void readControls (DazodLiveSpaceSettings& settings, int measurementInputId, int micProfileId,
                       int wirelessProfileId, const juce::String& venueNameText);

    // Stores a measured venue: the first saved venue of exactly that name is replaced whole,
    // otherwise the venue is added; it becomes the active, named and enabled venue. True when
    // an existing venue was replaced.
    bool storeMeasuredVenue (DazodLiveSpaceSettings& settings, const DazodLiveSpaceVenue& venue);
}

//==============================================================================
// The three-clap venue calibration as a state machine, advanced by one step per window timer
// tick and timed on the injected clock from its own start: 2 s of room noise (QUIET), then up
// to three claps, each followed by 2.2 s of decay readings. Every reading the source took
// counts, timed by the source's own clock (blocks by their sample position, analyser frames by
// their arrival), so where the ticks fall does not matter. QUIET lasts until the room noise has
// readings of both kinds (a starved machine may bring none in 2 s): a floor never measured would
// take the first readings after it for a clap. A clap heard during QUIET measures the noise
// again (twice at most). It gives up 22 s after the start when it is waiting for a
// clap; two or more stored decays make a venue. A clap is a level that reaches the threshold
// and rises sharply to it: a ringing tail is no clap, nor is a clap inside the gap or its
// ringing. A level that stands above the threshold and stays (a fan switched on) ends it at
// once. Fewer than two decays fail with the reason of what was heard: a steady noise, the stored
// decays' own, a sound held on, or sounds that rose above the room noise but never reached the
// threshold, with the levels it heard. Message thread only.
class VenueCalibration
{
public:
    enum class Phase { idle, quiet, waitingForClap, decay };
    enum class Outcome { running, succeeded, failed };

    static constexpr juce::uint32 quietMs = 2000, decayMs = 2200, clapGapMs = 2300, giveUpMs = 22000;
    // How late the mixer's meter may show a clap beyond the time between two ticks.
    static constexpr juce::uint32 maximumMeterLagMs = 100;
    static constexpr int clapsWanted = 3, minimumDecayFrames = 5, minimumClapsForVenue = 2, quietRetries = 2;

    explicit VenueCalibration (const MillisecondClock& clock) : clock (clock) {}

    // Starts afresh; the source in use reads from now on.
    void start();
    // Stops without a result (the window closed, the input went away).
    void cancel();

    // One tick. Returns running while it goes on; succeeded or failed once, when it ends.
    // While running the status text says what the user should do.
    Outcome step (VenueLevelSource& source);

    bool isActive() const noexcept { return active; }
    bool isListeningToDecay() const noexcept { return listeningToDecay; }
    Phase getPhase() const;
    int getClapCount() const noexcept { return clapCount; }
    float getNoiseFloorDb() const noexcept { return noiseFloorDb; }
    // The loudest level read while a clap was waited for that did not pass the threshold;
    // -150 dB before any.
    float getLoudestWaitingDb() const noexcept { return loudestWaitingDb; }
    const std::array<std::vector<DazodVenueDecayFrame>, clapsWanted>& getClapDecays() const noexcept { return clapDecays; }
    // The room noise of the readings themselves (levels and bands), as the decay fits take it out.
    const VenueNoiseFloor& getReadingNoise() const noexcept { return readingNoise; }
    bool wasClapClipped (int clap) const noexcept { return clap >= 0 && clap < clapsWanted && clapClipped[(size_t) clap]; }
    // A level that rose well above the quiet room and stayed there (a fan) was heard; at or above
    // the clap threshold it ends the calibration, under it it is the reason the calibration gives
    // if it fails. A sound that fell, but too slowly for a room, is no steady noise.
    bool heardSteadyNoise() const noexcept { return steadyNoise; }
    // The amber prompt while running; the failure text once it failed.
    const juce::String& getStatusText() const noexcept { return statusText; }

    // The measured venue from the stored decays and the room noise, named and set up from the
    // settings, or a refusal with its reason (see measureVenueFromClaps); nowMs is the
    // measurement time in milliseconds since 1970.
    VenueMeasurement measureVenue (const DazodLiveSpaceSettings& settings, juce::int64 nowMs) const;

private:
    Outcome finish (bool success);
    // QUIET, and the check after it; the check gives an outcome when it measures again or fails.
    Outcome measureQuiet (VenueLevelSource& source, juce::uint32 elapsed, double tickMs);
    void addQuietLevel (float levelDb);
    std::optional<Outcome> checkQuiet (juce::uint32 now);
    // The two ways of listening for claps and decays: every reading (the device path), or the
    // meter once per tick (XR/MR). The first gives an outcome when the last decay ends.
    std::optional<Outcome> listenToReadings (juce::uint32 now, float threshold);
    void listenToMeter (const VenueLevelSource& source, juce::uint32 now, juce::uint32 sinceLastTick, double tickMs, float threshold);
    // Whether a level read while a clap is waited for is one; onsetMs: how long before it the clap's
    // own onset may lie; clapMayCount: the gap allows one.
    bool hearsClap (double timeMs, float levelDb, float threshold, double onsetMs, bool clapMayCount, bool gapOk);
    void startClap (juce::uint32 now, double readingMs);
    // Ends the decay listened to; gives succeeded or failed after the last clap.
    Outcome closeDecay();
    bool quietMeasured (juce::uint32 elapsedMs) const noexcept;
    void restartQuiet (juce::uint32 now);
    bool quietWasNoisy() const;
    void addToDecay (const VenueReading& reading);
    void endDecay();
    // Whether a level read at timeMs while a clap is waited for rose sharply to it; keeps the
    // history and watches for a steady noise.
    bool risesSharply (double timeMs, float levelDb, float threshold, double onsetMs);
    void watchForSteadyNoise (double timeMs, float beforeDb, float threshold);
    bool standsAboveRoom (float beforeDb, float threshold) const;
    void watchLevel (double timeMs, float beforeDb);
    void noteDecayLevel (double timeMs);
    // The readings of the last moments a clap was waited for, and their level before a clap read
    // at readingMs: the noise of that moment, which a fan switched on since the quiet raised.
    void keepReadingBefore (const VenueReading& reading);
    VenueNoiseFloor::BeforeClap levelBeforeClap (double readingMs) const;
    void watchFromDecayEnd();
    bool standsAcrossClap (size_t firstEndLevel, float endDb) const;
    std::vector<std::pair<double, float>> watchedLevels() const;
    bool hearSteadyNoiseInDecay();
    float decayEndDb() const;
    static double endOfDecayDb (const std::vector<DazodVenueDecayFrame>& decay);
    static bool holdsNoClap (const std::vector<DazodVenueDecayFrame>& decay);
    // Whether the watched level stays (see steadyNoiseMs), and whether it is a sound held on.
    bool levelStays() const;
    bool heldOn() const;
    // The readings of the sound the last stored clap started, kept while it has not gone.
    void keepSoundAfterDecay (const VenueReading& reading);
    void forgetSoundAfterDecay();
    double steadySlope (double fromMs, double toMs) const;
    void remember (double timeMs, float levelDb);
    // A clap inside the gap is not taken, and its own ringing is no clap either: the levels
    // before it are forgotten, so the next clap must rise over it, and a rise within its onset
    // (its tail arriving after a dip) is part of it.
    void ignoreClapAt (double timeMs);
    bool withinIgnoredClap (double timeMs) const noexcept;
    juce::String failureReason() const;

    const MillisecondClock& clock;
    bool active = false;
    bool listeningToDecay = false;
    juce::uint32 startMs = 0;
    juce::uint32 clapStartMs = 0;
    juce::uint32 lastClapMs = 0;
    double clapReadingMs = 0.0;       // the clap's time on the source's clock
    double lastClapReadingMs = 0.0;
    bool anyClap = false;
    float noiseFloorDb = -100.0f;
    double noisePowerSum = 0.0;
    int noiseCount = 0;
    int quietLevelReadings = 0;       // every level read during QUIET, silence included
    std::vector<float> quietLevels;
    bool quietChecked = false;
    int quietRestarts = 0;
    VenueNoiseFloor readingNoise;
    std::array<double, numMeasurementBands> readingNoiseSums {};
    double readingNoiseSum = 0.0;
    int readingNoiseCount = 0;
    int clapCount = 0;
    int clapsHeard = 0;               // readings that passed the clap threshold
    float loudestWaitingDb = -150.0f;
    bool currentClipped = false;
    std::vector<std::pair<double, float>> levelHistory;   // the levels read lately, on the source's clock
    juce::uint32 historyStartMs = 0;  // the meter path's clock for its levels
    // The level before each reading since it rose and stayed: its time, and the sums of a line
    // through it (seconds since the first, dB) up to it.
    std::vector<std::pair<double, VenueLineFit>> steadyLevels;
    std::vector<std::pair<double, float>> watchedBeforeClap;   // the watched levels a clap cut short
    double watchedFromDecayEndMs = -1.0e18;   // the first level the watch took from the last decay's end
    bool steadyNoise = false;
    bool steadyNoiseEnds = false;     // the steady noise stands at or above the clap threshold
    bool heldSound = false;           // a level that stayed up but fell, too slowly for a room
    bool soundAfterDecay = false;     // what the last stored clap started has not gone since
    bool steadyAfterDecay = false;    // the watch began on it
    std::vector<DazodVenueDecayFrame> heldFrames;   // its readings since, timed from its clap
    std::vector<std::pair<double, float>> decayLevels;   // the level before each reading of the decay
    std::vector<std::pair<double, VenueNoiseFloor::BeforeClap>> readingsBefore;
    VenueNoiseFloor::BeforeClap currentBefore;
    juce::uint32 lastTickMs = 0;
    double ignoredClapMs = -1.0e18;   // the onset of the last clap ignored inside the gap
    std::vector<DazodVenueDecayFrame> currentDecay;
    std::array<std::vector<DazodVenueDecayFrame>, clapsWanted> clapDecays;
    std::array<bool, clapsWanted> clapClipped {};
    std::vector<VenueReading> readings;
    juce::String statusText;
};
