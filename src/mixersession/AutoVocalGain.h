#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "settings/GlobalMixerSettings.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "song/SmartVocalSongState.h"

class DazodExternalMixerController;

// What the one-pass vocal gain needs of an XR/MR mixer: the channel's pre-fader meter, its
// analogue gain as the mixer reports it, the gain range of its preamp and the gain write.
class VocalGainMixer
{
public:
    virtual ~VocalGainMixer() = default;
    virtual float getChannelMeterDb (int channel) const = 0;
    virtual bool hasChannelMeter (int channel) const = 0;
    virtual bool getInputGainDb (int channel, int gainMode, float& db) const = 0;
    virtual bool getHeadampGainRange (int channel, float& minimumDb, float& maximumDb) const = 0;
    virtual juce::Result setInputGain (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float gainDb) = 0;
};

// The window's controller as that mixer (message thread).
class ControllerVocalGainMixer final : public VocalGainMixer
{
public:
    explicit ControllerVocalGainMixer (DazodExternalMixerController& c) : controller (c) {}
    float getChannelMeterDb (int channel) const override;
    bool hasChannelMeter (int channel) const override;
    bool getInputGainDb (int channel, int gainMode, float& db) const override;
    bool getHeadampGainRange (int channel, float& minimumDb, float& maximumDb) const override;
    juce::Result setInputGain (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float gainDb) override;

private:
    DazodExternalMixerController& controller;
};

// The run's state, kept by the window between its timer ticks.
struct AutoVocalGainRun
{
    bool autoGainActive = false;
    double autoGainStartMs = 0.0;        // the clock's reading at the start
    double autoGainQuietPowerSum = 0.0;
    int autoGainQuietCount = 0;
    double autoGainSingPowerSum = 0.0;
    int autoGainSingCount = 0;
    float autoGainPeakDb = -100.0f;
    int autoGainPhase = 0;               // 1 once started
};

// "--INF dB" at -89.9 dB and below, else the level with one decimal and " dB".
juce::String formatVocalLevelDb (float db);

// AUTO VOCAL GAIN: 2 s of room noise (QUIET), 8 s of the singer's loudest normal phrase (SING)
// from the channel's pre-fader meter, then one gain write that moves the vocal peak to -10 dB
// and the singer's level profile as it reads at the new gain. One pass never raises the gain
// by more than maxRisePerPassDb: a missing or faked meter must not push a live microphone to
// the top of its range; a further rise takes another pass. Lowering is not limited.
// Message thread; the state lives in the run it is given.
class AutoVocalGain
{
public:
    AutoVocalGain (AutoVocalGainRun& run, VocalGainMixer& mixer, const MillisecondClock& clock)
        : run (run), mixer (mixer), clock (clock) {}

    static constexpr juce::uint32 quietEndMs = 2000, runEndMs = 10000;
    static constexpr float voiceThresholdDb = -65.0f;
    static constexpr float targetPeakDb = -10.0f;
    static constexpr float maxRisePerPassDb = 20.0f;

    // Whether a meter of the channel has arrived: the button starts a run only then.
    bool hasMeter (int micChannel) const { return mixer.hasChannelMeter (micChannelFor (micChannel)); }
    // Puts the run into its start values (the QUIET phase from now on).
    void start();

    enum class Phase { idle, quiet, sing, finishing };
    struct Step
    {
        Phase phase = Phase::idle;
        juce::String text;      // the QUIET or SING status
        bool success = false;   // finishing: both phases have readings
    };
    // One timer tick: sums the meter reading of its phase; from 10 s on says finishing (the
    // caller then calls finish).
    Step step (int micChannel);

    struct Outcome
    {
        enum class Kind { captureFailed, gainUnreadable, writeFailed, calibrated };
        Kind kind = Kind::captureFailed;
        juce::String text;
        float currentGainDb = 0.0f, targetGainDb = 0.0f, newGainDb = 0.0f;
    };
    // Ends the run. With usable readings: reads the gain back, sends the new one and writes the
    // level profile into settings; nothing is sent or stored on any failure.
    Outcome finish (bool success, int micChannel, DazodExternalMixerGlobalSettings& settings);

    // The channel the run measures and sets: the mic input box's id within 1..16.
    static int micChannelFor (int micInputId) noexcept { return juce::jlimit (1, 16, micInputId); }

private:
    double elapsedMs() const;

    AutoVocalGainRun& run;
    VocalGainMixer& mixer;
    const MillisecondClock& clock;
};
