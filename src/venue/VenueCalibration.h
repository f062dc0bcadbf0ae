#pragma once

#include "common/MillisecondClock.h"
#include "dsp/MeasurementCapture.h"
#include "settings/LiveSpaceSettings.h"
#include "venue/VenueDecayEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Where a venue calibration takes its readings from: the window's own device input or the
// mixer's meters and analyser. Message thread; every call reads the newest values.
class VenueLevelSource
{
public:
    virtual ~VenueLevelSource() = default;
    // The overall level now, dB.
    virtual float currentLevelDb() const = 0;
    // A counter that moves whenever new data has arrived.
    virtual juce::int64 dataRevision() const = 0;
    // Fills the level and bands of a decay frame from the newest data; false when there is
    // nothing to append.
    virtual bool readFrame (DazodVenueDecayFrame& frame) const = 0;
};

// The device path: the block levels of the window's own audio callback.
class DeviceVenueLevelSource final : public VenueLevelSource
{
public:
    explicit DeviceVenueLevelSource (const MeasurementCapture& capture) : capture (capture) {}
    float currentLevelDb() const override { return capture.getMeasurementLevelDb(); }
    juce::int64 dataRevision() const override { return capture.getMeasurementFrameCount(); }
    bool readFrame (DazodVenueDecayFrame& frame) const override;

private:
    const MeasurementCapture& capture;
};

// The XR/MR path: the pre-fader meter of the measurement channel for the level, the mixer's
// 100-band analyser (pointed at that channel) for the bands. Mixer is anything with the
// controller's readers: hasChannelMeter, getChannelMeterDb, getRtaRevision, getRtaBands.
template <typename Mixer>
class MixerVenueLevelSource final : public VenueLevelSource
{
public:
    MixerVenueLevelSource (const Mixer& mixer, int channel) : mixer (mixer), channel (channel) {}

    float currentLevelDb() const override
    {
        return mixer.hasChannelMeter (channel) ? mixer.getChannelMeterDb (channel) : -100.0f;
    }

    juce::int64 dataRevision() const override { return mixer.getRtaRevision(); }

    bool readFrame (DazodVenueDecayFrame& frame) const override
    {
        std::array<float, 100> rta {};
        if (! mixer.getRtaBands (rta))
            return false;
        std::array<double, numMeasurementBands> p {};
        rtaToFiveBands (rta, p);
        double total = 0.0;
        for (size_t k = 0; k < p.size(); ++k)
        {
            frame.bandDb[k] = (float) (10.0 * std::log10 (std::max (p[k], 1.0e-15)));
            total += std::max (p[k], 1.0e-15);
        }
        frame.levelDb = (float) (10.0 * std::log10 (std::max (total, 1.0e-15)));
        return true;
    }

private:
    const Mixer& mixer;
    const int channel;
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

    // "VENUE CALIBRATION via <device> input <n>: ..." for the device path.
    juce::String deviceStartText (const juce::String& deviceName, int measurementInputChannel);
    // The unavailable text, with the device manager's error after two spaces when there is one.
    juce::String openFailedText (const juce::String& deviceError);
    juce::String quietText (juce::uint32 elapsedMs);
    juce::String clapPromptText (int clapCount);

    // A clap is a reading 16 dB above the room noise, and never below -34 dB.
    float clapThresholdDb (float noiseFloorDb);

    // "High", "Good", "Basic" or "Low".
    juce::String confidenceWord (float confidence);
    // "SAVED VENUE: <name> | Tessary natural decay ~... s | Reverb +... dB | Delay +... dB | ... confidence".
    juce::String savedText (const DazodLiveSpaceVenue& venue);

    // Takes the calibration controls into the settings: the control ids clamped (an id of 0 or
    // less gives 1), the trimmed name or "Measured Venue" when it is empty.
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
// to three claps, each followed by 2.2 s of decay readings (at most one frame per tick, and
// only when the source has new data). It gives up 22 s after the start when it is waiting for
// a clap; two or more stored decays make a venue. Message thread only.
class VenueCalibration
{
public:
    enum class Phase { idle, quiet, waitingForClap, decay };
    enum class Outcome { running, succeeded, failed };

    static constexpr juce::uint32 quietMs = 2000, decayMs = 2200, clapGapMs = 2300, giveUpMs = 22000;
    static constexpr int clapsWanted = 3, minimumDecayFrames = 5, minimumClapsForVenue = 2;

    explicit VenueCalibration (const MillisecondClock& clock) : clock (clock) {}

    // Starts afresh; firstDataRevision is the source's counter now (0 for a fresh device input).
    void start (juce::int64 firstDataRevision);
    // Stops without a result (the window closed, the input went away).
    void cancel();

    // One tick. Returns running while it goes on; succeeded or failed once, when it ends.
    // While running the status text says what the user should do.
    Outcome step (const VenueLevelSource& source);

    bool isActive() const noexcept { return active; }
    bool isListeningToDecay() const noexcept { return listeningToDecay; }
    Phase getPhase() const;
    int getClapCount() const noexcept { return clapCount; }
    float getNoiseFloorDb() const noexcept { return noiseFloorDb; }
    const std::array<std::vector<DazodVenueDecayFrame>, clapsWanted>& getClapDecays() const noexcept { return clapDecays; }
    // The amber prompt while running; the failure text once it failed.
    const juce::String& getStatusText() const noexcept { return statusText; }

    // The measured venue from the stored decays, named and set up from the settings (see
    // measureVenueDecay); nowMs is the measurement time in milliseconds since 1970.
    DazodLiveSpaceVenue measureVenue (const DazodLiveSpaceSettings& settings, juce::int64 nowMs) const;

private:
    Outcome finish (bool success);

    const MillisecondClock& clock;
    bool active = false;
    bool listeningToDecay = false;
    juce::uint32 startMs = 0;
    juce::uint32 clapStartMs = 0;
    juce::uint32 lastClapMs = 0;
    juce::int64 lastDataRevision = 0;
    float noiseFloorDb = -100.0f;
    double noisePowerSum = 0.0;
    int noiseCount = 0;
    int clapCount = 0;
    std::vector<DazodVenueDecayFrame> currentDecay;
    std::array<std::vector<DazodVenueDecayFrame>, clapsWanted> clapDecays;
    juce::String statusText;
};
