/*
 * Drives the rack-edit functions directly on DazodSmartVocalFxSlotState values, with no window.
 * rackChoiceIdForSlot turns a stored slot into the id a rack choice shows, and applyRackChoice
 * writes such an id back into the slot, returning false when the choice leaves the slot off. The
 * live-edit functions clamp one parameter into its range and clear the slot's automatic and
 * designed flags. RackEditText builds the status lines. Each test starts from usedSlot, so every
 * case begins from a configured, enabled, hand-chosen effect with that type's default parameters.
 */
#include <gtest/gtest.h>

#include "mixersession/RackEdits.h"
#include "song/XAirFxCatalogue.h"
#include "mixersession/MixerKindNames.h"

// What a rack choice and a live edit do to a rack slot, without a window.

namespace
{
// Clears autoChooseEffect so the choice id comes from the stored type and not from an automatic
// mode. The parameters start from xairFxDefaultParameters, so later checks can tell kept values
// from restored defaults.
DazodSmartVocalFxSlotState usedSlot (int fxSlot, int algorithm)
{
    DazodSmartVocalFxSlotState slot;
    slot.configured = slot.enabled = true;
    slot.fxSlot = fxSlot;
    slot.autoChooseEffect = false;
    slot.algorithm = algorithm;
    slot.effectParam = xairFxDefaultParameters (algorithm);
    return slot;
}

constexpr auto off = DazodExternalMixerKind::none;
} // namespace

TEST (RackEdits, ChoiceIdsShowTheSlotAsStored)
{
    struct Case { const char* what; DazodExternalMixerKind kind; std::function<void (DazodSmartVocalFxSlotState&)> set; int id; };
    // A slot that is not configured or not enabled reads as 3 on either kind. An XR/MR type reads
    // as 100 plus the type, so 10 gives 110. The automatic modes give 1, 2 or 4 depending on the
    // delay flags, but FLOW 8 auto gives 1 even with autoMayUseDelay set. FLOW 8 presets read as
    // 500 plus the preset, with 0 reading as 501 and 20 as 516.
    const Case cases[] = {
        { "not configured",           xair,  [] (auto& s) { s.configured = false; }, 3 },
        { "disabled",                 flow8, [] (auto& s) { s.enabled = false; }, 3 },
        { "xair type 10",             xair,  [] (auto& s) { s.algorithm = 10; }, 110 },
        { "off kind reads as xair",   off,   [] (auto& s) { s.algorithm = 21; }, 121 },
        { "auto reverb",              xair,  [] (auto& s) { s.autoChooseEffect = true; }, 1 },
        { "auto reverb + delay",      xair,  [] (auto& s) { s.autoChooseEffect = s.autoMayUseDelay = true; }, 2 },
        { "auto delays only",         xair,  [] (auto& s) { s.autoChooseEffect = s.autoMayUseDelay = s.autoDelayOnly = true; }, 4 },
        { "flow8 auto",               flow8, [] (auto& s) { s.autoChooseEffect = true; s.autoMayUseDelay = true; }, 1 },
        { "flow8 preset 7",           flow8, [] (auto& s) { s.flow8Preset = 7; }, 507 },
        { "flow8 preset 0",           flow8, [] (auto& s) { s.flow8Preset = 0; }, 501 },
        { "flow8 preset 20",          flow8, [] (auto& s) { s.flow8Preset = 20; }, 516 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Rebuilt for each case, so one case's change never carries into the next.
        auto slot = usedSlot (1, 0);
        c.set (slot);
        EXPECT_EQ (rackChoiceIdForSlot (slot, c.kind), c.id);
    }
}

TEST (RackEdits, OffKeepsTheSlotConfiguredWithItsEffectAndAnEffectEnablesItAgain)
{
    auto slot = usedSlot (2, 6);
    slot.effectParam[0] = 77.0f;
    slot.recallOnPlay = true;

    // Choosing off keeps configured, the type and its values, but clears enabled and recallOnPlay.
    EXPECT_FALSE (applyRackChoice (slot, xair, 2, RackChoiceId::off, false, std::nullopt));
    EXPECT_TRUE (slot.configured);
    EXPECT_FALSE (slot.enabled);
    EXPECT_FALSE (slot.recallOnPlay);
    EXPECT_EQ (slot.algorithm, 6);
    EXPECT_EQ (slot.effectParam[0], 77.0f);

    EXPECT_FALSE (applyRackChoice (slot, xair, 2, 0, true, std::nullopt));   // no selection: off too
    // Choosing 106, which is type 6 as stored, turns the slot back on. The kept 77 shows that the
    // same type does not reset the parameters.
    EXPECT_TRUE (applyRackChoice (slot, xair, 2, 106, true, std::nullopt));
    EXPECT_TRUE (slot.enabled);
    EXPECT_EQ (slot.effectParam[0], 77.0f);
    EXPECT_EQ (slot.fxSlot, 2);
}

TEST (RackEdits, TheSameTypeKeepsItsValuesAnotherTypeOrOneAfterAnAutomaticChoiceStartsFromDefaults)
{
    auto slot = usedSlot (1, 6);
    slot.effectParam[1] = 3.3f;
    slot.designedForTrack = true;

    applyRackChoice (slot, xair, 1, 106, true, std::nullopt);
    EXPECT_EQ (slot.effectParam[1], 3.3f);
    EXPECT_FALSE (slot.designedForTrack);

    // Switching to type 10 replaces every parameter with that type's defaults.
    applyRackChoice (slot, xair, 1, 110, true, std::nullopt);
    EXPECT_EQ (slot.algorithm, 10);
    EXPECT_EQ (slot.effectParam, xairFxDefaultParameters (10));

    slot.effectParam[1] = 400.0f;
    applyRackChoice (slot, xair, 1, RackChoiceId::autoReverbAndDelay, true, std::nullopt);
    EXPECT_TRUE (slot.autoChooseEffect && slot.autoMayUseDelay && ! slot.autoDelayOnly);
    EXPECT_EQ (slot.algorithm, 10);              // an automatic choice keeps the type it ran
    // Coming back to type 10 from an automatic mode clears all three automatic flags and restores
    // the defaults, even though the type is unchanged, so the 400 written above is gone.
    applyRackChoice (slot, xair, 1, 110, true, std::nullopt);
    EXPECT_FALSE (slot.autoChooseEffect || slot.autoMayUseDelay || slot.autoDelayOnly);
    EXPECT_EQ (slot.effectParam, xairFxDefaultParameters (10));

    // The delays-only mode sets autoDelayOnly and clears the autoMayUseDelay left by the previous
    // mode.
    applyRackChoice (slot, xair, 1, RackChoiceId::autoDelaysOnly, true, std::nullopt);
    EXPECT_TRUE (slot.autoChooseEffect && slot.autoDelayOnly && ! slot.autoMayUseDelay);
}

TEST (RackEdits, Flow8PresetsSetTheirStartValuesAndSlotTwoTapsTheSongTempo)
{
    auto slot = usedSlot (2, 0);
    slot.flow8TempoBpm = 97.0f;
    slot.flow8Parameter2B = true;
    slot.autoChooseEffect = true;

    // Preset 5 sets parameter 1 to 30 percent and clears parameter 2 and the automatic mode.
    EXPECT_TRUE (applyRackChoice (slot, flow8, 2, 505, true, std::nullopt));
    EXPECT_EQ (slot.flow8Preset, 5);
    EXPECT_EQ (slot.flow8Parameter1Percent, 30.0f);
    EXPECT_FALSE (slot.flow8Parameter2B || slot.autoChooseEffect);
    EXPECT_EQ (slot.flow8TempoBpm, 97.0f);        // no analysis: the tap stays

    struct Case { float song, tap; };
    // With a song tempo, slot 2 taps it folded by halving or doubling. 300 halves to 150, 1200
    // halves three times to 150, 40 doubles to 80, and 24 doubles twice to 96 because 48 is still
    // doubled. 250 stays as it is, and zero or a negative tempo taps 50.
    for (const auto c : { Case { 300.0f, 150.0f }, Case { 40.0f, 80.0f }, Case { 120.0f, 120.0f }, Case { 1200.0f, 150.0f },
                          Case { 0.0f, 50.0f }, Case { -5.0f, 50.0f }, Case { 250.0f, 250.0f }, Case { 24.0f, 96.0f } })
    {
        SCOPED_TRACE (c.song);
        applyRackChoice (slot, flow8, 2, 503, true, c.song);
        EXPECT_FLOAT_EQ (slot.flow8TempoBpm, c.tap);
    }

    auto first = usedSlot (1, 0);
    first.flow8TempoBpm = 0.0f;
    applyRackChoice (first, flow8, 1, 502, true, 300.0f);
    EXPECT_EQ (first.flow8Parameter1Percent, 45.0f);
    EXPECT_EQ (first.flow8TempoBpm, 0.0f);       // only the delay engine taps

    // Auto reverb leaves autoMayUseDelay clear on slot 1 but sets it on slot 2, so on FLOW 8 the
    // slot number decides whether delays may be used.
    applyRackChoice (first, flow8, 1, RackChoiceId::autoReverb, true, std::nullopt);
    EXPECT_TRUE (first.autoChooseEffect && ! first.autoMayUseDelay);
    applyRackChoice (slot, flow8, 2, RackChoiceId::autoReverb, true, std::nullopt);
    EXPECT_TRUE (slot.autoChooseEffect && slot.autoMayUseDelay);
}

TEST (RackEdits, LiveEditsHoldValuesToTheirRangesAndMakeTheSlotHandSet)
{
    auto slot = usedSlot (1, 0);   // Hall Reverb
    slot.autoChooseEffect = slot.autoMayUseDelay = slot.autoDelayOnly = slot.designedForTrack = true;
    const auto defs = buildXAirFxParameterCatalogue (0);

    // A far-too-large value is clamped to defs[0].max, then stored and returned. The edit also
    // clears every automatic flag and designedForTrack.
    const auto v = storeLiveXAirParameter (slot, 0, 1.0e6f);
    ASSERT_TRUE (v.has_value());
    EXPECT_EQ (*v, defs[0].max);
    EXPECT_EQ (slot.effectParam[0], defs[0].max);
    EXPECT_FALSE (slot.autoChooseEffect || slot.autoMayUseDelay || slot.autoDelayOnly || slot.designedForTrack);

    EXPECT_EQ (storeLiveXAirParameter (slot, 1, -1.0e6f), defs[1].min);
    const auto before = slot.effectParam;
    // An index past the catalogue, a negative index or a NaN value returns no value and leaves
    // effectParam unchanged.
    EXPECT_FALSE (storeLiveXAirParameter (slot, defs.size(), 1.0f).has_value());
    EXPECT_FALSE (storeLiveXAirParameter (slot, -1, 1.0f).has_value());
    EXPECT_FALSE (storeLiveXAirParameter (slot, 0, std::nanf ("")).has_value());
    EXPECT_EQ (slot.effectParam, before);

    // FLOW 8 parameter 1 is clamped to 0..100 percent, and parameter 2 is on from 0.5 upwards.
    EXPECT_EQ (flow8LiveParameter1 (120.0f), 100.0f);
    EXPECT_EQ (flow8LiveParameter1 (-3.0f), 0.0f);
    EXPECT_EQ (flow8LiveParameter1 (62.5f), 62.5f);
    EXPECT_TRUE (flow8LiveParameter2 (0.5f));
    EXPECT_FALSE (flow8LiveParameter2 (0.49f));
}

TEST (RackEdits, AGlobalFxParameterEditTakesTheSectionsEffectIntoItsSlot)
{
    DazodSmartVocalFxSlotState slot;   // never used
    slot.autoMayUseDelay = true;
    slot.designedForTrack = true;
    // Starting from an unconfigured slot shows that the edit configures and enables it on slot 3
    // with type 10, puts 0.42 in parameter 2, and clears autoChooseEffect and designedForTrack.
    storeGlobalFxParameterEdit (slot, 3, 10, 2, 0.42f);
    EXPECT_TRUE (slot.configured && slot.enabled);
    EXPECT_EQ (slot.fxSlot, 3);
    EXPECT_EQ (slot.algorithm, 10);
    EXPECT_EQ (slot.effectParam[2], 0.42f);
    EXPECT_FALSE (slot.autoChooseEffect || slot.designedForTrack);
    EXPECT_TRUE (slot.autoMayUseDelay);   // the other automatic flags are left as they were
}

TEST (RackEdits, StatusTexts)
{
    EXPECT_EQ (RackEditText::liveParameterSent (2, "DECAY"), "LIVE EDIT SENT - FX2 DECAY");
    // Both levels are shown with one decimal, so -8.26 dB prints as -8.3. The FLOW 8 song edit
    // names parameter index 1 as Parameter 2.
    EXPECT_EQ (RackEditText::liveSendSent (5, 1, -12.0f, -8.26f), "LIVE EDIT SENT - Ch 5 -> FX1 | song -12.0 -> live -8.3 dB");
    EXPECT_EQ (RackEditText::liveSongEdit (4, "HI CUT"), "LIVE SONG EDIT - FX4 HI CUT | saved in this song's rack state");
    EXPECT_EQ (RackEditText::liveFlow8SongEdit (2, 1), "LIVE FLOW SONG EDIT - FX2 Parameter 2 | saved in this song's rack state");
}
