#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "settings/GlobalMixerSettings.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "song/SmartVocalSongState.h"

#include <optional>
#include <vector>

// The plain logic behind the mixer window's source strips and its connection row: what a
// strip's controls hold and how they turn into a song's channel recall and back, the pre-fader
// meter, the status words, the gain check's arithmetic and the pacing of live sends. Nothing
// here needs a window or a device; the strip Components only mirror these values.
// Message thread only, like the window.

// Box ids shared by the strip's boxes and the connection row.
namespace MixerStripIds
{
    constexpr int noChannel = 1;            // "Choose..." (channel A) or "None" (channel B)
    constexpr int gainOff = 1;              // "Gain control off"
    constexpr int gainAnalogue = 2;         // "Analogue input gain / line trim"
    constexpr int gainUsbTrim = 3;          // "USB return trim"
    constexpr int chooseMidiOutput = 1;     // "Choose MIDI output..."
}

struct StripChoice
{
    int id = 0;
    juce::String text;
    bool operator== (const StripChoice& other) const { return id == other.id && text == other.text; }
};

// A channel box's items; which 0 is channel A, 1 channel B. Kind none lists only the first item.
std::vector<StripChoice> stripChannelChoices (DazodExternalMixerKind kind, int which);
// A FLOW 8 input strip's name, strips 1-7: "Input 1" .. "Input 7/8", "USB / BT".
juce::String flow8StripName (int strip);
// The id a channel selects: channel + 1 when the box holds it, else the no-channel id.
int stripChannelIdFor (DazodExternalMixerKind kind, int which, int channel);
// The channel an id names: id - 1, or 0 for the no-channel id (or less).
int stripChannelFromId (int id);
// The gain mode box's three items.
std::vector<StripChoice> stripGainModeChoices();

//==============================================================================
// What a strip's controls hold.
struct SourceStripControls
{
    bool externalControl = false;
    int channelAId = MixerStripIds::noChannel;
    int channelBId = MixerStripIds::noChannel;
    bool channelBVisible = false;            // XR/MR only
    bool recallFader = true;
    bool recallMute = true;
    bool recallGain = false;
    bool muteOn = false;
    float faderMinDb = -90.0f;
    float faderMaxDb = 10.0f;
    float faderDb = 0.0f;                    // within the fader's range
    int gainModeId = MixerStripIds::gainOff;
    float gainDb = 0.0f;                     // the knob; its range comes from stripGainSection

    int channelA() const { return stripChannelFromId (channelAId); }
    int channelB() const { return stripChannelFromId (channelBId); }
    bool operator== (const SourceStripControls&) const;
};

// The controls a recall loads for the kind the box shows.
SourceStripControls stripControlsFromRecall (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall);
// The recall the controls stand for under a kind: FLOW 8 never has a channel B, a recalled gain
// or a gain mode.
DazodExternalMixerChannelRecall stripChannelRecall (const SourceStripControls& controls, DazodExternalMixerKind kind);
// The recall a strip starts from: the working stem recall i of a multitrack song when there is
// one, the track recall for source 0 of a single-track song, else the default recall.
DazodExternalMixerChannelRecall sourceStripStartRecall (const DazodExternalMixerSongState& song, bool multitrack, int sourceIndex);

// The controls that follow "External control".
struct SourceStripEnablement
{
    bool channelBoxes = false, fader = false, mute = false, recallFader = false, recallMute = false;
};
SourceStripEnablement stripEnablement (const SourceStripControls& controls);
// A MUTE click sends only while the strip has external control.
bool stripMuteClickSends (const SourceStripControls& controls);

//==============================================================================
// What the window's controller knows of the mixer for channel A of a strip.
struct StripMixerFacts
{
    juce::String model;              // the detected model; empty while unknown
    bool lineInput = false;
    float headampMinDb = -12.0f;
    float headampMaxDb = 60.0f;
    int headampIndex = 0;
    bool hasUsbReturnTrim = false;
};

// The gain section of a strip as its mode, mapping and the mixer make it.
struct StripGainSection
{
    bool unchanged = false;          // kind none: the section is left as it is
    bool visible = false;            // label, mode box, knob, both buttons, read-back, "Recall gain"
    bool modeBoxEnabled = false;
    float knobMinDb = -18.0f, knobMaxDb = 18.0f, knobStepDb = 0.5f;
    bool knobEnabled = false;        // knob, LIVE GAIN and "Recall gain"
    bool recallGainOff = false;      // "Recall gain" is switched off
    bool checkEnabled = false;       // CHECK & SET GAIN
    juce::String readback;
    bool flowStatus = false;         // the status shows "FLOW: USE MIXER EZ-GAIN"
};
StripGainSection stripGainSection (DazodExternalMixerKind kind, const SourceStripControls& controls, const StripMixerFacts& facts);

//==============================================================================
// The pre-fader meter: -60..0 dB over 22 segments.
constexpr int stripMeterSegments = 22;

// A level as the meter keeps it: within -100..+10 dB.
float clampMeterLevel (float db);
int meterLitSegments (float barDb);
bool meterShowsHoldMarker (float holdDb);
// The hold marker's height as a share of the meter, 0..1.
float meterHoldFraction (float holdDb);
juce::Colour meterSegmentColour (int segment);

// Bar and hold levels moved once per timer tick towards the reading.
struct MeterBallistics
{
    float bar = -100.0f;
    float hold = -100.0f;

    void follow (float levelDb);
    void reset() { bar = hold = -100.0f; }
};

//==============================================================================
// Status words of a strip.
struct StripStatus
{
    juce::String word;
    juce::Colour colour;
    bool operator== (const StripStatus& other) const { return word == other.word && colour == other.colour; }

    static StripStatus initial();    // "NO SIGNAL" before the first tick
    static StripStatus noSignal();
    static StripStatus waitingForMeter();
    static StripStatus mapAChannel();
    static StripStatus gainGood();
    static StripStatus gainSetOk();
    static StripStatus flowUseEzGain();
    static StripStatus mixerNotAnswering();
};
StripStatus stripStatusForLevel (float db);

// The status label's colours: background and outline from the colour, text brightened.
struct StripStatusLook
{
    juce::Colour background, outline, text;
};
StripStatusLook stripStatusLook (juce::Colour colour);

// "--INF dB" at or below -89.9 dB, else one decimal and " dB".
juce::String stripLevelText (float db);

//==============================================================================
// What the controller reports of a strip's channels this tick.
struct StripMixerReadings
{
    bool hasMeterA = false, hasMeterB = false;
    float meterADb = -100.0f, meterBDb = -100.0f;
    std::optional<float> faderDb;
    std::optional<bool> muted;
    std::optional<float> inputGainDb;    // of the recall's gain mode; none when the mode is 0
};

// One timer tick of a strip's meter: its levels and texts, and the mixer values the controls
// follow (none where they stay).
struct StripMeterTick
{
    float bar = -100.0f, hold = -100.0f;
    juce::String meterText;
    std::optional<StripStatus> status;   // none: the label stays (FLOW 8)
    std::optional<float> levelDb;        // the channel's level when a meter was read
    std::optional<float> followFaderDb;
    std::optional<bool> followMute;
    std::optional<float> followGainDb;
};
StripMeterTick stripMeterTick (DazodExternalMixerKind kind, const SourceStripControls& controls,
                               const StripMixerReadings& readings, MeterBallistics& ballistics,
                               bool faderHeld, bool knobHeld);

//==============================================================================
// The gain check.
constexpr juce::uint32 gainCheckListenMs = 8000;
// One check never raises a gain by more than this: a wrong or missing meter must not throw a
// live microphone's preamp up by tens of dB. A further rise needs another check; lowering is
// not limited.
constexpr float gainCheckMaxRiseDb = 12.0f;

// -9 dB, or by the crest of a single-track song's analysis: -10 at 12 dB or more, -12 at 16 or more.
float gainCheckTargetDb (bool multitrack, const DazodExternalMixerAnalysis& analysis);

// A CHECK & SET GAIN click: whether listening starts, and the read-back text.
struct GainCheckClick
{
    bool start = false;
    juce::String readback;
};
GainCheckClick gainCheckClick (DazodExternalMixerKind kind, const SourceStripControls& controls);

// Listening: the peak over the ticks of 8 seconds.
class StripGainCheck
{
public:
    void start (juce::uint32 nowMs);
    bool isRunning() const noexcept { return running; }
    float getPeak() const noexcept { return peak; }
    // One tick with the channel's level: returns the read-back text; `finished` says the 8 s are
    // over, in which case the check has stopped and its peak is final.
    juce::String track (float levelDb, juce::uint32 nowMs, bool& finished);
    void cancel() noexcept { running = false; }

private:
    bool running = false;
    juce::uint32 startMs = 0;
    float peak = -100.0f;
};

struct GainCheckPlan
{
    enum class Outcome { noSignal, chooseGainMode, gainGood, setGain };
    Outcome outcome = Outcome::noSignal;
    juce::String readback;                // all but setGain
    std::optional<StripStatus> status;    // noSignal and gainGood
    float wantedDb = 0.0f;                // setGain: the gain that would land the peak on the target
    float newGainDb = 0.0f;               // setGain: what is sent
    bool reachedLimit = false;            // the mixer's range stopped it
    bool riseCapped = false;              // the per-check rise stopped it
};
// The range is -18..+18 dB for the USB return trim, else the channel's headamp range.
GainCheckPlan planGainCheck (float peakDb, float targetDb, int recallGainMode, float knobDb, float minimumDb, float maximumDb);
// The read-back after the new gain was sent; a single-track song adds its loudness and path delta.
juce::String gainCheckSetText (const GainCheckPlan& plan, float peakDb, float targetDb,
                               bool multitrack, const DazodExternalMixerAnalysis& analysis);
juce::String gainCheckFailedText (const juce::String& error);
juce::String liveGainSentText (float gainDb);

//==============================================================================
// Live sends of the fader and the gain knob are paced: at most one per interval, a movement in
// between stays pending and goes out from a later timer tick; a forced send (drag end, LIVE
// GAIN) goes at once. After a failed send the pending movement is tried again later and later
// (from the first wait, doubling up to the longest), not at every tick; a forced send still
// goes at once.
constexpr juce::uint32 stripFaderSendIntervalMs = 35;
constexpr juce::uint32 stripGainSendIntervalMs = 45;
constexpr juce::uint32 stripSendRetryFirstMs = 500;
constexpr juce::uint32 stripSendRetryLongestMs = 8000;

class LiveSendPacer
{
public:
    LiveSendPacer (const MillisecondClock& clock, juce::uint32 intervalMs) : clock (clock), interval (intervalMs) {}

    void markPending() noexcept { pending = true; }
    bool isPending() const noexcept { return pending; }
    // Whether a send may go now.
    bool maySend (bool force) const;
    // A successful send: the pending movement is out.
    void sent();
    // A failed send: the movement stays pending and waits before it is tried again.
    void failed();
    // The last send failed and none has worked since.
    bool isBackingOff() const noexcept { return failures > 0; }

private:
    const MillisecondClock& clock;
    juce::uint32 interval;
    bool pending = false;
    bool everSent = false;
    juce::uint32 lastSentMs = 0;
    int failures = 0;
    juce::uint32 retryAtMs = 0;
};

//==============================================================================
// The mixer kind and the connection row.

// The name of a model index: "XR/MR generic", "MR18" .. "X18".
juce::String currentMixerModelName (int modelIndex);

juce::String mixerModeDescription (DazodExternalMixerKind kind);

// Which connection controls a kind shows, and whether the XR/MR monitor is stopped.
struct MixerConnectionRow
{
    bool ipVisible = false, flow8OutputVisible = false, connectVisible = false;
    bool recallControlsEnabled = false;   // "Recall mapped mixer settings ..." and SEND SONG TO MIXER NOW
    bool stopMonitor = false;
};
MixerConnectionRow mixerConnectionRow (DazodExternalMixerKind kind);

// The FLOW 8 output box: id 1 "Choose MIDI output...", device i as id i + 2.
struct Flow8OutputChoice
{
    std::vector<StripChoice> items;
    int selectedId = MixerStripIds::chooseMidiOutput;
};
// A device whose identifier or name equals the stored one is chosen (the last such); only when
// both stored values are empty the first device named like a FLOW 8.
Flow8OutputChoice chooseFlow8Output (const juce::Array<juce::MidiDeviceInfo>& devices,
                                     const juce::String& storedIdentifier, const juce::String& storedName);
// The device an output box id names; empty for "Choose MIDI output..." and for a stale id.
juce::MidiDeviceInfo flow8OutputForId (const juce::Array<juce::MidiDeviceInfo>& devices, int selectedId);

// The settings handed to the window's controller: the working settings with the IP editor's
// host and the chosen FLOW 8 output. The stored port stays.
DazodExternalMixerGlobalSettings settingsToPush (const DazodExternalMixerGlobalSettings& working,
                                                 const juce::String& ipText, const juce::MidiDeviceInfo& flow8Output);

enum class MonitorAfterPush { leave, start, stop };
MonitorAfterPush monitorAfterPush (DazodExternalMixerKind kind, bool startMonitor);
