#pragma once

#include "common/JuceHeaders.h"
#include "song/SmartVocalSongState.h"
#include "song/XAirFxCatalogue.h"

#include <optional>

// What a hand edit of the song's effect rack does to a rack slot: a choice made in a slot's
// effect box, and a parameter turned live on the mixer. Plain code; the window moves the values
// between these and its controls and sends what they say to the mixer. Message thread.

// The ids of a rack slot's effect choice box.
namespace RackChoiceId
{
constexpr int autoReverb = 1;            // FLOW 8: the automatic choice
constexpr int autoReverbAndDelay = 2;
constexpr int off = 3;                   // "Off / unused"
constexpr int autoDelaysOnly = 4;
constexpr int xairTypeBase = 100;        // XR/MR: effect type + 100
constexpr int flow8PresetBase = 500;     // FLOW 8: preset + 500
} // namespace RackChoiceId

// The choice box id that shows a rack slot as it is stored (3 when the slot is not in use).
int rackChoiceIdForSlot (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind);

// A FLOW 8 delay's tap tempo for a song tempo: halved or doubled into 50..250 BPM.
float flow8TapTempoForSongTempo (float bpm);

// Writes the choice box id of rack slot n (1-based) into that slot: it stays configured, and is
// enabled unless the choice is "Off / unused" (or none). songTempoBpm is the whole-song
// analysis's tempo when it has a valid one. Returns whether the slot is enabled.
bool applyRackChoice (DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, int slotNumber, int choiceId,
                      bool recallOnPlay, std::optional<float> songTempoBpm);

// A live edit always makes the slot a hand-set one.
void makeSlotHandSet (DazodSmartVocalFxSlotState& slot);

// An XR/MR parameter (0-based) of a live song edit, held to its range and stored in the slot,
// which becomes hand-set. Empty, and nothing stored, when the slot's type has no such parameter.
std::optional<float> storeLiveXAirParameter (DazodSmartVocalFxSlotState& slot, int parameterIndex, float value);

// The FLOW 8 parameters as a live edit stores and sends them.
float flow8LiveParameter1 (float value);         // 0..100 %
bool flow8LiveParameter2 (float value);          // on from 0.5

// The Global FX section's parameter edit that reached the mixer: rack slot m (1-based) takes the
// section's effect and the untranslated value of that parameter.
void storeGlobalFxParameterEdit (DazodSmartVocalFxSlotState& slot, int fxSlot, int algorithm, int parameterIndex, float savedValue);

//==============================================================================
// The SMART FX page's status texts of these edits.
namespace RackEditText
{
// The rack's design button as it reads on either mixer family: the texts below name it so.
inline const juce::String designButton { "REPROCESS SELECTED SONG SMART FX" };
inline const juce::String designEdited { "DESIGN EDITED - press " + designButton + " to commit all pending values" };
inline const juce::String flow8RackReady { "FLOW FX RACK READY - choose FX1/FX2 presets or Auto, then " + designButton };
inline const juce::String xairRackReady { "GLOBAL FX RACK READY - choose any FX1-FX4 combination, then " + designButton };

juce::String liveParameterSent (int fxSlot, const juce::String& parameterName);
juce::String liveSendSent (int channel, int fxSlot, float songDb, float liveDb);
juce::String liveSongEdit (int fxSlot, const juce::String& parameterName);
juce::String liveFlow8SongEdit (int fxSlot, int parameterIndex);
} // namespace RackEditText
