/*
 * Maps a rack slot's stored state to the effect box id that shows it, and maps a box choice or a
 * live parameter edit back into slot state. Ids split by family: a FLOW 8 slot shows the automatic
 * choice or a preset as 500 + preset, an XR/MR slot one of three automatic modes or an effect type
 * as 100 + type. Choosing an effect, a live edit and a Global FX edit all clear the slot's
 * designed-for-track flag, and the live and Global FX edits also take it out of automatic mode.
 * The RackEditText helpers build the status lines these edits show.
 */
#include "mixersession/RackEdits.h"

#include "mixerlink/XAirModelTables.h"

#include <cmath>

namespace
{
bool isFlow8 (DazodExternalMixerKind kind) { return kind == DazodExternalMixerKind::flow8; }
} // namespace

int rackChoiceIdForSlot (const DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind)
{
    // An unconfigured or disabled slot shows as Off, whatever effect it still holds.
    if (! (slot.configured && slot.enabled))
        return RackChoiceId::off;
    // A stored preset is held to 1..16, so a preset of 0 shows as 501.
    if (isFlow8 (kind))
        return slot.autoChooseEffect ? RackChoiceId::autoReverb
                                     : RackChoiceId::flow8PresetBase + juce::jlimit (1, 16, slot.flow8Preset);
    // Delay-only wins over may-use-delay: with both flags set the box shows 4.
    if (slot.autoChooseEffect)
        return slot.autoDelayOnly ? RackChoiceId::autoDelaysOnly
             : slot.autoMayUseDelay ? RackChoiceId::autoReverbAndDelay : RackChoiceId::autoReverb;
    // A hand-chosen type shows as type + 100, e.g. type 3 as 103.
    return slot.algorithm + RackChoiceId::xairTypeBase;
}

float flow8TapTempoForSongTempo (float bpm)
{
    // Zero, negative, NaN and infinite tempos all give the lowest tap tempo.
    if (! (bpm > 0.0f) || ! std::isfinite (bpm))
        return 50.0f;
    float t = bpm;
    // Halving and doubling keep the beat: 520 BPM gives 260 and then 130; 20 BPM gives 40 and then
    // 80.
    while (t > 250.0f)
        t *= 0.5f;
    while (t > 0.0f && t < 50.0f)
        t *= 2.0f;
    return juce::jlimit (50.0f, 250.0f, t);
}

bool applyRackChoice (DazodSmartVocalFxSlotState& slot, DazodExternalMixerKind kind, int slotNumber, int choiceId,
                      bool recallOnPlay, std::optional<float> songTempoBpm)
{
    // Even an Off choice writes the slot number and recall flag, so the slot stays configured in
    // its place.
    slot.configured = true;
    slot.fxSlot = slotNumber;
    slot.recallOnPlay = recallOnPlay;

    // Id 0 is the box with nothing selected.
    if (choiceId == RackChoiceId::off || choiceId == 0)
    {
        // The slot keeps its last effect, so choosing an effect again brings it back.
        slot.enabled = false;
        return false;
    }

    slot.enabled = true;
    if (isFlow8 (kind))
    {
        if (choiceId == RackChoiceId::autoReverb)
        {
            slot.autoChooseEffect = true;
            // Only slot 2's automatic choice may use a delay.
            slot.autoMayUseDelay = slotNumber == 2;
            slot.autoDelayOnly = false;
        }
        else if (choiceId > RackChoiceId::flow8PresetBase && choiceId <= RackChoiceId::flow8PresetBase + 16)
        {
            slot.autoChooseEffect = slot.autoMayUseDelay = slot.autoDelayOnly = false;
            slot.flow8Preset = juce::jlimit (1, 16, choiceId - RackChoiceId::flow8PresetBase);
            // A new preset resets parameter 1 to 45 % on slot 1 and 30 % on any other slot.
            slot.flow8Parameter1Percent = slotNumber == 1 ? 45.0f : 30.0f;
            slot.flow8Parameter2B = false;
        }
        slot.designedForTrack = false;
        // Only slot 2's tap tempo follows the song, and only when a tempo is given.
        if (slotNumber == 2 && songTempoBpm.has_value())
            slot.flow8TempoBpm = flow8TapTempoForSongTempo (*songTempoBpm);
        return true;
    }

    // An id that is neither automatic nor at least 100 (e.g. 5) enables the slot without changing
    // its effect.
    if (choiceId == RackChoiceId::autoReverb || choiceId == RackChoiceId::autoReverbAndDelay
        || choiceId == RackChoiceId::autoDelaysOnly)
    {
        slot.autoChooseEffect = true;
        slot.autoMayUseDelay = choiceId == RackChoiceId::autoReverbAndDelay;
        slot.autoDelayOnly = choiceId == RackChoiceId::autoDelaysOnly;
    }
    else if (choiceId >= RackChoiceId::xairTypeBase)
    {
        // Another effect's values mean nothing to this one; the same effect keeps the user's.
        const int type = fxTypeIdFromMenuId (choiceId);
        // Coming out of automatic mode also loads the type's defaults.
        if (slot.autoChooseEffect || type != slot.algorithm)
            slot.effectParam = xairFxDefaultParameters (type);
        slot.autoChooseEffect = slot.autoMayUseDelay = slot.autoDelayOnly = false;
        slot.algorithm = type;
    }
    slot.designedForTrack = false;
    return true;
}

void makeSlotHandSet (DazodSmartVocalFxSlotState& slot)
{
    slot.autoChooseEffect = slot.autoMayUseDelay = slot.autoDelayOnly = false;
    slot.designedForTrack = false;
}

std::optional<float> storeLiveXAirParameter (DazodSmartVocalFxSlotState& slot, int parameterIndex, float value)
{
    // The valid range comes from the catalogue of the slot's current type; an index beyond either
    // that type's parameters or the slot's storage is rejected.
    const auto definitions = buildXAirFxParameterCatalogue (slot.algorithm);
    if (parameterIndex < 0 || parameterIndex >= juce::jmin (definitions.size(), smartVocalNumFxParams) || ! std::isfinite (value))
        return std::nullopt;

    const auto& d = definitions.getReference (parameterIndex);
    // Values are held to the definition, e.g. 12 on a 0..10 parameter stores and returns 10, so
    // the caller sends the held value.
    const float v = juce::jlimit (d.min, d.max, value);
    slot.effectParam[(size_t) parameterIndex] = v;
    makeSlotHandSet (slot);
    return v;
}

float flow8LiveParameter1 (float value)
{
    // 140 gives 100; NaN gives 0.
    return std::isfinite (value) ? juce::jlimit (0.0f, 100.0f, value) : 0.0f;
}

bool flow8LiveParameter2 (float value)
{
    // NaN compares false, so it reads as off.
    return value >= 0.5f;
}

void storeGlobalFxParameterEdit (DazodSmartVocalFxSlotState& slot, int fxSlot, int algorithm, int parameterIndex, float savedValue)
{
    slot.configured = slot.enabled = true;
    slot.fxSlot = fxSlot;
    // Only the automatic flag is cleared; the two delay flags keep their values.
    slot.autoChooseEffect = false;
    slot.algorithm = algorithm;
    // An index out of range still sets the type and flags but stores no value.
    if (parameterIndex >= 0 && parameterIndex < smartVocalNumFxParams)
        slot.effectParam[(size_t) parameterIndex] = savedValue;
    slot.designedForTrack = false;
}

namespace RackEditText
{
juce::String liveParameterSent (int fxSlot, const juce::String& parameterName)
{
    // E.g. slot 2 and "Decay" give "LIVE EDIT SENT - FX2 Decay".
    return "LIVE EDIT SENT - FX" + juce::String (fxSlot) + " " + parameterName;
}

juce::String liveSendSent (int channel, int fxSlot, float songDb, float liveDb)
{
    // Both levels show one decimal, e.g. -12.34 as "-12.3".
    return "LIVE EDIT SENT - Ch " + juce::String (channel) + " -> FX" + juce::String (fxSlot)
         + " | song " + juce::String (songDb, 1) + " -> live " + juce::String (liveDb, 1) + " dB";
}

juce::String liveSongEdit (int fxSlot, const juce::String& parameterName)
{
    return "LIVE SONG EDIT - FX" + juce::String (fxSlot) + " " + parameterName + " | saved in this song's rack state";
}

juce::String liveFlow8SongEdit (int fxSlot, int parameterIndex)
{
    // Index 0 reads as Parameter 1; any other index as Parameter 2.
    return "LIVE FLOW SONG EDIT - FX" + juce::String (fxSlot) + (parameterIndex == 0 ? " Parameter 1" : " Parameter 2")
         + " | saved in this song's rack state";
}
} // namespace RackEditText
