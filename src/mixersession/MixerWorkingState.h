#pragma once

#include "common/JuceHeaders.h"
#include "settings/GlobalMixerSettings.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "song/SmartVocalSongState.h"
#include "mixersession/SourceStripLogic.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

struct XAirFxParameterDefinition;

// The mixer setup window's working copies and the rules that move data between them and its
// controls. Nothing here touches a control or a device: the window fills MixerControlValues
// from its controls, calls these functions, and loads its controls from the state afterwards.
// Message thread only (the state belongs to one window).

// What the window edits: copies of the song's mixer state and of the global settings made at
// opening, and its two selections.
struct MixerWorkingState
{
    DazodExternalMixerSongState song;
    DazodExternalMixerGlobalSettings settings;   // its voice fields hold the selected singer's voice

    int selectedSingerSlot = 1;    // 1-7 on a FLOW 8 (a strip), else 1..singerSlotCount
    int selectedFxSlot = 1;        // 1-2 on a FLOW 8, else 1-4
    int singerSlotCount = 16;      // 7 on a FLOW 8, else the model's channel count
    bool multitrack = false;       // one source strip per stem rather than one for the track

    // The FLOW 8 outputs as the output box was last filled: box id = index + 2.
    juce::Array<juce::MidiDeviceInfo> flow8Outputs;

    // The model the window's controller learned from the mixer (empty until it has); read at
    // each use, so a connection test is seen at once.
    std::function<juce::String()> detectedModel;
};

// One of the selected singer's four send rows on the singer set-up page.
struct MixerSingerSendRow
{
    bool use = false;                 // the row's toggle
    bool useEnabled = true;
    float sendDb = -60.0f;            // its slider, -60..0 dB
    bool sliderEnabled = false;
};

// What the window's controls hold when a record is collected. Box ids are the selected ids
// (0 when nothing is selected).
struct MixerControlValues
{
    DazodExternalMixerKind mixerKind = DazodExternalMixerKind::none;   // the kind box's choice
    bool recallOnPlay = false;        // "Recall mapped mixer settings when song starts"
    juce::String mixerIp;             // the "Mixer IP" editor's text
    int flow8OutputId = 0;            // 1 "Choose MIDI output...", else output index + 2
    std::vector<SourceStripControls> strips;   // in strip order

    // The selected singer and its dynamics.
    int singerProfileId = 0;          // "SINGER / PROFILE" (a FLOW strip 1-7 on a FLOW 8)
    int vocalChannelId = 0;           // "LIVE VOCAL / GATE + COMP CH"
    bool includeGate = false, includeCompressor = false, recallDynamics = true;

    // The singer set-up page (XR/MR).
    int micInputId = 1;               // "MIC / AUTO GAIN INPUT"
    bool singerUseGlobalRack = true;  // "Use Global FX Rack for this singer"
    std::array<MixerSingerSendRow, 4> sendRows {};   // "FX" + n + " - singer slot"

    // The rack and the current slot view.
    bool useGlobalRack = false;       // "Use Global FX Rack for this song"
    bool recallGlobalRack = true;     // "Recall Global FX Rack with song"
    std::array<int, 4> slotChoiceIds {};   // 3 "Off / unused"; 1, 2, 4 automatic; above 100 an effect
    int routingId = 1;                // 2 "Parallel / gated FX channel"
    int fxFeedId = 5;                 // "FX FEED CH"
    int fxRackSlotId = 1;             // "FX RACK SLOT"
    int smartEffectId = 1;            // 1 auto, 2 auto with delay, 4 auto delays only, above 99 a type
    float sendDb = -60.0f;            // " dB SEND"
    std::vector<float> fxParameters;  // the parameter sliders in use (at most 16)
};

//==============================================================================
// Per-kind limits.

// The kind box's selected id minus 1, within 0..2 (nothing selected is none).
DazodExternalMixerKind mixerKindForBoxId (int selectedId) noexcept;
// A kind cast from a number out of range read as the nearest: below Off is Off, above FLOW 8 FLOW 8.
DazodExternalMixerKind withinMixerKinds (DazodExternalMixerKind kind) noexcept;
// The kind box's id of a kind: 1 Off, 2 XR/MR, 3 FLOW 8.
inline int mixerKindBoxId (DazodExternalMixerKind kind) noexcept { return (int) kind + 1; }
// 7 strips on a FLOW 8, else the XR/MR model's channel count within 1-16.
int singerSlotCountFor (DazodExternalMixerKind kind, int xairChannelCount) noexcept;
// The highest singer slot the window selects: 7 on a FLOW 8, else singerSlotCount.
int singerSlotLimit (DazodExternalMixerKind kind, int singerSlotCount) noexcept;
// The highest rack slot the window selects: 2 on a FLOW 8, else 4.
int fxSlotLimit (DazodExternalMixerKind kind) noexcept;
// The kind as the rack design's options hold it: 1 XR/MR, 2 FLOW 8.
inline int rackDesignKind (DazodExternalMixerKind kind) noexcept { return (int) kind; }
// The kind a number of the smart vocal design names: 2 FLOW 8, else XR/MR.
inline DazodExternalMixerKind mixerKindOfDesign (int designKind) noexcept
{
    return designKind == 2 ? DazodExternalMixerKind::flow8 : DazodExternalMixerKind::xair;
}
// The highest vocal channel a control gives: 7 (FLOW strips) on a FLOW 8, else 16.
int vocalChannelLimit (DazodExternalMixerKind kind) noexcept;

// 0 generic, 1 MR18 .. 6 X18: from the model the controller learned, else the last known one.
int currentMixerModelIndex (const juce::String& detectedModel, const juce::String& lastXAirModel);
int currentMixerModelIndex (const MixerWorkingState& state);
// The profile's set-up for a model index (above 6 uses 6, below 0 uses 0).
DazodSingerMixerSetup& currentModelMixerSetup (DazodSingerProfile& profile, int modelIndex) noexcept;
const DazodSingerMixerSetup& currentModelMixerSetup (const DazodSingerProfile& profile, int modelIndex) noexcept;

//==============================================================================
// Collection: controls plus working copies into records.


// The global settings to hand on. The window first stores its singer set-up page into the
// selected profile when the kind is XR/MR and that page is open. Configures the selected
// singer's profile (not on a FLOW 8); the working settings' port is kept.
DazodExternalMixerGlobalSettings collectGlobalSettings (MixerWorkingState& state, const MixerControlValues& controls);

// The working settings with the address and the FLOW 8 output the controls show, as the
// window hands them to its own controller (no singer is stored or configured). The port
// stays the stored one; an output box entry that is not a listed output clears the output.
DazodExternalMixerGlobalSettings settingsForController (const MixerWorkingState& state, const MixerControlValues& controls);

// The song state for a kind (the window's current kind, or the one its strips were made for
// when the kind changes). Stores the singer's controls into the working song first.
DazodExternalMixerSongState collectSongState (MixerWorkingState& state, const MixerControlValues& controls,
                                              DazodExternalMixerKind kind);

// The song state for the kind the controls show.
DazodExternalMixerSongState getSongState (MixerWorkingState& state, const MixerControlValues& controls);

DazodSmartVocalDynamicsState collectVocalDynamicsState (const MixerWorkingState& state, const MixerControlValues& controls);
DazodSmartVocalSpaceState collectVocalSpaceState (const MixerWorkingState& state, const MixerControlValues& controls);

// Writes the selected singer's dynamics, routing and send into the working song, then rebuilds
// the current slot view (the window reloads its singer editors afterwards).
void storeSingerSendControls (MixerWorkingState& state, const MixerControlValues& controls);

// Marks the saved profile of a slot (1-64) configured and gives it the current voice, when it
// is configured already or the current voice holds any data.
void ensureSingerSlotConfigured (MixerWorkingState& state, int slot);

// The saved profile behind a singer slot, or null: XR/MR (and none) the slot's own configured
// profile; FLOW 8 the configured profile with a whole-voice capture that strip 1-7 points at.
DazodSingerProfile* singerProfileForSlot (MixerWorkingState& state, DazodExternalMixerKind kind, int slot);

//==============================================================================
// Singer slots and the effect rack.

// Opening normalisation of the working copies (older songs and settings included); kind is
// the window's kind at opening. The window loads its controls afterwards.
void prepareSingersAndRack (MixerWorkingState& state, DazodExternalMixerKind kind);

// Rebuilds the current slot view (the working song's space and dynamics) from singer slot
// a (1-64) and rack slot b (1-16). Returns whether that rack slot holds a design.
bool selectSingerSlot (MixerWorkingState& state, int singerSlot, int fxSlot);

// Selects a singer and a rack slot within the kind's limits and loads their data. The window
// then reloads its rack, dynamics and singer controls and pushes the settings to its controller.
void selectSingerAndFxSlot (MixerWorkingState& state, DazodExternalMixerKind kind, int singerSlot, int fxSlot);

// The saved profile of a slot (1-64) becomes the current voice (a default voice when it is not
// configured). The window hands the settings to its controller afterwards.
void loadSingerVoiceProfile (MixerWorkingState& state, int slot);

// A profile that has a mixer set-up from before set-ups were kept per model gets a generic
// one, taking over the song's singer state of that slot when it is configured.
void makeDefaultSingerMixerSetup (DazodSingerProfile& profile, int slot, const DazodExternalMixerSongState& song);

// What the singer lists show for the selected singer: how many singers the mixer has, the
// selected one, and its mic input, live vocal channel and parallel feed (on a FLOW 8 the mic
// and channel are the strip itself). Gives an older profile its generic set-up on the way.
struct SingerHeaderChannels
{
    int count = 1, singer = 1, micInput = 1, vocalChannel = 1, feed = 1;
};
SingerHeaderChannels singerHeaderChannels (MixerWorkingState& state, DazodExternalMixerKind kind);

// XR/MR: applies the saved set-up of the current model to the song's singer slot. Returns the
// kind it was given.
DazodExternalMixerKind applySingerMixerSetup (MixerWorkingState& state, DazodExternalMixerKind kind, int slot);

// XR/MR: selects the default singer when it has a set-up for the current model. Returns
// whether it did (the window then reloads the singer set-up controls and summaries).
bool selectDefaultSinger (MixerWorkingState& state, DazodExternalMixerKind kind);

// The values the rack controls load from the current slot view: the two rack toggles, the
// singer, routing, feed, rack slot, effect choice, send and the parameter sliders of the
// effect type (each within its range).
void loadFxRackControls (const MixerWorkingState& state, MixerControlValues& controls);

// The values the dynamics controls load from the current slot view (the channel box on XR/MR).
void loadDynamicsControls (const MixerWorkingState& state, DazodExternalMixerKind kind, MixerControlValues& controls);

// XR/MR: the singer set-up page's values from the selected singer's set-up for the current
// model (a legacy profile gets its generic set-up first). Other kinds change nothing.
void loadSingerMixerSetupControls (MixerWorkingState& state, DazodExternalMixerKind kind, MixerControlValues& controls);

// Which dynamics controls can be used for the kind and the toggles as they stand.
struct MixerDynamicsEnablement
{
    bool gate = false, vocalLead = false, compressor = false;
    bool recallDynamics = false, designDynamics = false, autoVocalGain = false;
};
MixerDynamicsEnablement dynamicsEnablement (const MixerControlValues& controls, bool autoGainRunning);

// Whether a configured singer of the song takes its set-up from saved profile n (1-64).
bool isVocalProfileUsedBySong (const MixerWorkingState& state, int profile);

// XR/MR while the monitor runs: unnamed unconfigured profiles of channels 1..singerSlotCount
// take the name the mixer reports (through channelName), cleaned. Returns whether any changed.
bool adoptMixerChannelNames (MixerWorkingState& state, DazodExternalMixerKind kind, bool monitorRunning,
                             const std::function<bool (int channel, juce::String& name)>& channelName);

// The effect type whose parameters the sliders show: the "SMART EFFECT" type when one is
// chosen, else the slot view's.
int fxParameterType (const DazodSmartVocalSpaceState& space, int smartEffectId);

// One effect parameter slider as the type defines it.
struct MixerFxParameterSlider
{
    double minimum = 0.0, maximum = 1.0, interval = 0.01;
    std::optional<double> skewMidPoint;   // none: linear
    juce::String tooltip;                 // type name + " - " + parameter name
};
// The sliders of an effect type in mixer order, at most 16.
std::vector<MixerFxParameterSlider> fxParameterSliders (int type);

// The mid-point for a parameter slider's skew: sqrt (min x max) for a logarithmic range above
// zero, none (a linear slider) otherwise.
std::optional<double> fxParameterSkewMidPoint (const XAirFxParameterDefinition& definition);
