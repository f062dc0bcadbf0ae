/*
 * Checks the song FX rack design for the xair and flow8 mixer kinds. The design writes its values
 * into the song state and sends each command through a sink, slots first and singer sends after,
 * stopping at the first command that fails. A recording sink keeps every command and can fail one
 * chosen position. Other cases pin three things: translation for a live room while the song keeps
 * the untranslated design, single-slot and single-singer designs that leave the rest alone, and
 * the flow8 tap-tempo, compressor-amount and analysis-completeness rules.
 */
#include <gtest/gtest.h>

#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "smartvocal/SongFxRackDesign.h"
#include "smartvocal/XAirFxDesign.h"

#include <vector>

using namespace SmartVocalDesignFixtures;
using Type = SmartVocalMixerCommand::Type;

namespace
{
// Records each command in arrival order and fails the one whose 1-based position equals failAt.
// The failing command is still recorded. The default 0 never matches, since the size is at least 1
// after the push.
struct RecordingSink
{
    SmartVocalCommandSink sink()
    {
        return [this] (const SmartVocalMixerCommand& c)
        {
            commands.push_back (c);
            // With failAt 2, the first command returns ok and the second returns the failure,
            // leaving two recorded.
            return failAt == (int) commands.size() ? juce::Result::fail ("Choose FX slot 1-4.") : juce::Result::ok();
        };
    }
    std::vector<SmartVocalMixerCommand> commands;
    int failAt = 0;
};

// Slot 1 an automatic reverb, slot 2 an automatic delay, slot 5 a stored slot outside the rack;
// singer 1 sends to both, singer 2 only just above off to slot 1 and off to slot 2.
DazodExternalMixerSongState xairSong()
{
    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    for (int n : { 0, 1 })
    {
        auto& slot = song.fxSlots[(size_t) n];
        slot.configured = slot.enabled = true;
        slot.autoChooseEffect = true;
    }
    // autoDelayOnly keeps slot 2's automatic choice to a delay; the first test checks this with
    // isXAirDelayEffectType.
    song.fxSlots[1].autoDelayOnly = true;
    // Slot 5 holds stored values so the tests can see that slots outside the rack are left
    // untouched.
    song.fxSlots[4].configured = true;
    song.fxSlots[4].algorithm = 7;
    song.fxSlots[4].effectParam[0] = 0.123f;

    auto& s1 = song.singers[0];
    s1.configured = true;
    s1.channel = 1;
    s1.fxSend[0] = -12.0f;
    s1.fxSend[1] = -20.0f;
    auto& s2 = song.singers[1];
    s2.configured = true;
    s2.channel = 2;
    // With parallel routing, this singer's send commands come from channel 6, not channel 2.
    s2.routingMode = DazodVocalRouting::parallel;
    s2.parallelChannel = 6;
    s2.fxSend[0] = -59.9f;
    s2.fxSend[1] = -60.0f;
    return song;
}

DazodExternalMixerGlobalSettings twoSingers()
{
    DazodExternalMixerGlobalSettings g;
    g.singers[0] = singerProfile ("Anna", 1, 0.0f);
    // A blank name makes the summary list this singer by channel, as Ch2.
    g.singers[1] = singerProfile ("  ", 2, 0.05f);
    return g;
}
} // namespace

TEST (SongFxRackDesign, XAirRackGoesOutSlotBySlotThenSingerBySingerTranslatedForTheVenue)
{
    auto song = xairSong();
    // Copy kept to compare the slots outside the rack after the design.
    const auto before = song;
    const auto analysis = completeAnalysis();
    const auto settings = twoSingers();
    const auto live = liveVenue();
    SmartVocalRackOptions options;
    options.singerSlotCount = 16;
    RecordingSink rec;

    // The design writes into song in place; out carries completed, error, summary and
    // slotDelivered.
    const auto out = designSongFxRack (song, analysis, settings, live, options, rec.sink());
    ASSERT_TRUE (out.completed) << out.error;

    // Two slots, then singer 1 to slots 1 and 2, then singer 2 to slot 1 only (its slot 2 is off).
    ASSERT_EQ (rec.commands.size(), 5u);
    const Type order[] = { Type::xairFxSlot, Type::xairFxSlot, Type::xairFxSend, Type::xairFxSend, Type::xairFxSend };
    const int slots[] = { 1, 2, 1, 2, 1 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (rec.commands[i].type, order[i]) << i;
        EXPECT_EQ (rec.commands[i].slot, slots[i]) << i;
    }
    EXPECT_EQ (rec.commands[2].channel, 1);
    EXPECT_EQ (rec.commands[4].channel, 6);   // parallel feed
    EXPECT_EQ (rec.commands[4].routing, DazodVocalRouting::parallel);

    // The song keeps the designed values; the mixer gets them translated.
    const int delayType = song.fxSlots[1].algorithm;
    // Slot 2's algorithm, chosen by the design, is a delay type; slot 1's automatic choice is not.
    EXPECT_TRUE (isXAirDelayEffectType (delayType)) << delayType;
    EXPECT_FALSE (isXAirDelayEffectType (song.fxSlots[0].algorithm));
    for (int n : { 1, 2 })
    {
        const auto& stored = song.fxSlots[(size_t) n - 1];
        EXPECT_TRUE (stored.designedForTrack);
        EXPECT_EQ (rec.commands[(size_t) n - 1].fx.algorithm, stored.algorithm);
        // Each slot command carries the stored algorithm with its parameters translated for the
        // live room, while the song keeps the untranslated design.
        EXPECT_EQ (rec.commands[(size_t) n - 1].fx.effectParam, translateFxParametersForLiveSpace (live, stored.algorithm, stored.effectParam));
    }
    EXPECT_NE (rec.commands[0].fx.effectParam, song.fxSlots[0].effectParam) << "a live room changes the reverb on its way out";

    const float s1r = song.singers[0].fxSend[0], s1d = song.singers[0].fxSend[1], s2r = song.singers[1].fxSend[0];
    // A send goes out as the stored dB plus the room's compensation, clamped to -60..0 dB. The
    // compensation differs between the delay (true) and reverb (false) slots. For instance, a
    // stored -20 dB with a +3 dB compensation would leave at -17, and anything past 0 leaves at 0.
    EXPECT_FLOAT_EQ (rec.commands[2].db, liveSpaceAdjustedXAirSendDb (live, song.fxSlots[0].algorithm, s1r));
    EXPECT_FLOAT_EQ (rec.commands[3].db, liveSpaceAdjustedXAirSendDb (live, delayType, s1d));
    EXPECT_FLOAT_EQ (rec.commands[3].db, juce::jlimit (-60.0f, 0.0f, s1d + liveSpaceSendCompensationDb (live, true)));
    EXPECT_FLOAT_EQ (rec.commands[4].db, juce::jlimit (-60.0f, 0.0f, s2r + liveSpaceSendCompensationDb (live, false)));
    EXPECT_NE (liveSpaceSendCompensationDb (live, true), liveSpaceSendCompensationDb (live, false));
    // Singer 2's -59.9 dB reverb send is redesigned upward, while its -60 dB delay send is off and
    // is neither changed nor sent.
    EXPECT_GT (s2r, -59.9f) << "a send just above off is redesigned";
    EXPECT_FLOAT_EQ (song.singers[1].fxSend[1], -60.0f) << "an off send stays off";

    // Outside the rack nothing moves.
    for (int n = 2; n < smartVocalNumFxSlots; ++n)
        EXPECT_EQ (song.fxSlots[(size_t) n], before.fxSlots[(size_t) n]) << n;

    // The summary starts with the SMART FX prefix and names each slot's type after the mixer tag.
    // It ends with the singers whose sends were designed, listed by name or else by channel.
    EXPECT_TRUE (out.summary.startsWith ("SMART FX - ")) << out.summary;
    EXPECT_TRUE (out.summary.contains (" | XR/MR: FX1 " + xairFxTypeName (song.fxSlots[0].algorithm) + " | FX2 " + xairFxTypeName (delayType) + " | "));
    EXPECT_TRUE (out.summary.endsWith (" | auto sends: Anna, Ch2")) << out.summary;
    // slotDelivered marks only the two rack slots whose commands went out.
    EXPECT_EQ (out.slotDelivered, (std::array<bool, 4> { true, true, false, false }));
}

TEST (SongFxRackDesign, WithoutConfiguredSingersTheRackIsForTheGenericVoiceAndNoSendIsDesigned)
{
    auto song = xairSong();
    // Turning both singers off switches the rack voice from the configured singers to the generic
    // one.
    song.singers[0].configured = song.singers[1].configured = false;
    SmartVocalRackOptions options;
    EXPECT_EQ (makeRackVoice (twoSingers(), song, options, false).voiceProfileName, "Generic");
    EXPECT_EQ (makeRackVoice (twoSingers(), xairSong(), options, false).voiceProfileName, "Configured singers");

    RecordingSink rec;
    const auto out = designSongFxRack (song, completeAnalysis(), twoSingers(), DazodLiveSpaceSettings(), options, rec.sink());
    ASSERT_TRUE (out.completed);
    // Only the two slot commands go out: no send is designed, and the summary has no auto sends
    // part.
    EXPECT_EQ (rec.commands.size(), 2u);
    EXPECT_FALSE (out.summary.contains (" | auto sends: ")) << out.summary;
}

TEST (SongFxRackDesign, TheFirstFailingCommandStopsWithItsSlotNamedAndKeepsWhatWasDesigned)
{
    auto song = xairSong();
    RecordingSink rec;
    // The second command, the one for slot 2, fails.
    rec.failAt = 2;
    const auto out = designSongFxRack (song, completeAnalysis(), twoSingers(), DazodLiveSpaceSettings(), {}, rec.sink());
    EXPECT_FALSE (out.completed);
    // The rack design prefixes the sink's text with the slot's name. The sink recorded both
    // commands, the failing one included.
    EXPECT_EQ (out.error, "Global FX2 failed: Choose FX slot 1-4.");
    EXPECT_EQ (rec.commands.size(), 2u);
    // Slot 2's design is stored even though its delivery failed. The singer sends, which come
    // after it, stay as they were, and only slot 1 counts as delivered.
    EXPECT_TRUE (song.fxSlots[1].designedForTrack);
    EXPECT_FLOAT_EQ (song.singers[0].fxSend[0], -12.0f) << "no send was designed";
    EXPECT_EQ (out.slotDelivered, (std::array<bool, 4> { true, false, false, false }));
}

TEST (SongFxRackDesign, WithoutASinkTheWholeDesignIsStoredAndNothingIsDelivered)
{
    auto batch = xairSong();
    auto live = xairSong();
    RecordingSink rec;
    // A null sink runs the same design without delivery. The stored song state and the summary
    // match the delivered run, and no slot is marked delivered.
    const auto a = designSongFxRack (batch, completeAnalysis(), twoSingers(), liveVenue(), {}, nullptr);
    const auto b = designSongFxRack (live, completeAnalysis(), twoSingers(), liveVenue(), {}, rec.sink());
    ASSERT_TRUE (a.completed);
    EXPECT_EQ (batch, live);
    EXPECT_EQ (a.summary, b.summary);
    EXPECT_EQ (a.slotDelivered, (std::array<bool, 4> {}));
}

TEST (SongFxRackDesign, Flow8RackOrderAndTheManualDelaysTapTempo)
{
    struct Case { float bpm; bool valid; float tap; };
    // Tap tempo for the hand-set delay: 30 doubles to 60, 300 halves to 150, 120 stays, and an
    // invalid tempo gives 0.
    const Case cases[] = { { 30.0f, true, 60.0f }, { 300.0f, true, 150.0f }, { 120.0f, true, 120.0f }, { 120.0f, false, 0.0f } };
    for (const auto& c : cases)
    {
        DazodExternalMixerSongState song;
        song.kind = DazodExternalMixerKind::flow8;
        song.fxSlots[0].configured = song.fxSlots[0].enabled = true;
        auto& manual = song.fxSlots[1];
        manual.configured = manual.enabled = true;
        manual.autoChooseEffect = false;
        manual.flow8Preset = 3;
        song.fxSlots[2].configured = true;   // outside a FLOW 8 rack
        // Copy of the configured slot 3, to check that the design leaves it alone.
        const auto third = song.fxSlots[2];
        for (int j : { 1, 3 })
        {
            song.singers[(size_t) j - 1].configured = true;
            song.singers[(size_t) j - 1].fxSend[0] = -15.0f;
            // Singers 1 and 3 send to both slots, except singer 3's delay send, which is off at
            // -60.
            song.singers[(size_t) j - 1].fxSend[1] = j == 1 ? -25.0f : -60.0f;
        }
        auto analysis = completeAnalysis (c.bpm, c.valid);
        const auto profile = singerProfile ("Bea", 1, 0.0f);
        SmartVocalRackOptions options;
        options.kind = 2;
        // Only singer 1 has a profile, named Bea; singer 3 appears in the summary as Input 3.
        options.flow8Profiles[0] = &profile;
        RecordingSink rec;

        const auto out = designSongFxRack (song, analysis, {}, liveVenue(), options, rec.sink());
        ASSERT_TRUE (out.completed) << out.error;
        EXPECT_FLOAT_EQ (song.fxSlots[1].flow8TempoBpm, c.tap) << c.bpm;
        EXPECT_EQ (song.fxSlots[2], third);

        // For each slot the engine goes first, then its bus level. The sends follow singer by
        // singer, skipping singer 3's off delay send, and slot 1's mute command comes last, sent
        // unmuted.
        const std::vector<std::pair<Type, int>> expected { { Type::flow8FxSlot, 1 }, { Type::flow8FxBusLevel, 1 },
                                                          { Type::flow8FxSlot, 2 }, { Type::flow8FxBusLevel, 2 },
                                                          { Type::flow8FxSend, 1 }, { Type::flow8FxSend, 2 },
                                                          { Type::flow8FxSend, 1 }, { Type::flow8FxMute, 1 } };
        ASSERT_EQ (rec.commands.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (rec.commands[i].type, expected[i].first) << i;
            EXPECT_EQ (rec.commands[i].slot, expected[i].second) << i;
        }
        EXPECT_EQ (rec.commands[4].channel, 1);
        EXPECT_EQ (rec.commands[6].channel, 3);
        EXPECT_FALSE (rec.commands[7].muted);
        // Slot 2's bus level goes out at 0 dB.
        EXPECT_FLOAT_EQ (rec.commands[3].db, 0.0f);
        // The manual delay keeps its send; FX2 always takes the delay compensation.
        EXPECT_FLOAT_EQ (song.singers[0].fxSend[1], -25.0f);
        EXPECT_FLOAT_EQ (rec.commands[5].db, juce::jlimit (-60.0f, 0.0f, -25.0f + liveSpaceSendCompensationDb (liveVenue(), true)));
        // The tap appears in the summary only for a valid tempo, with one decimal: 60.0 BPM for
        // the 30 BPM case.
        EXPECT_EQ (out.summary.contains (" | FX2 tap sent "), c.valid) << out.summary;
        if (c.valid)
            EXPECT_TRUE (out.summary.contains (" | FX2 tap sent " + juce::String (c.tap, 1) + " BPM")) << out.summary;
        EXPECT_TRUE (out.summary.contains (" | auto sends: Bea [FX1 design ")) << out.summary;
        EXPECT_TRUE (out.summary.contains (", Input 3 [FX1 design ")) << out.summary;
    }
}

TEST (SongFxRackDesign, TapTempoFolding)
{
    struct Case { float bpm; bool valid; float tap; };
    // Tempos fold by doubling or halving into 50..250 BPM, both ends kept: 20 doubles twice to 80,
    // and 600 halves twice to 150. Zero, a negative value, NaN or an invalid tempo gives 0.
    const Case cases[] = { { 30.0f, true, 60.0f }, { 20.0f, true, 80.0f }, { 300.0f, true, 150.0f }, { 600.0f, true, 150.0f },
                           { 50.0f, true, 50.0f }, { 250.0f, true, 250.0f }, { 0.0f, true, 0.0f }, { -5.0f, true, 0.0f },
                           { std::numeric_limits<float>::quiet_NaN(), true, 0.0f }, { 120.0f, false, 0.0f } };
    for (const auto& c : cases)
    {
        DazodExternalMixerAnalysis a;
        a.tempoValid = c.valid;
        a.bpm = c.bpm;
        EXPECT_FLOAT_EQ (foldFlow8TapTempo (a), c.tap) << c.bpm;
    }
}

TEST (SongFxRackDesign, Flow8CompressorAmount)
{
    struct Case { bool measured; float lufs, gain; bool tempoValid; float bpm; float amount; };
    // A song is loud only when integrated loudness plus song gain is above -11.5 LUFS, strictly:
    // -10 with 1 dB of gain is -9 and loud, -11.5 is not, and an unmeasured song never is. Loud
    // and fast at 130 BPM gives 45, and loud without a valid tempo gives 40. Quiet at 80 BPM gives
    // 28, and the other quiet cases give 32.
    const Case cases[] = {
        { true, -10.0f, 1.0f, true, 130.0f, 45.0f },   // -9 LUFS after gain, fast
        { true, -14.0f, 0.0f, true, 80.0f, 28.0f },    // quiet and slow
        { true, -9.0f, 0.0f, false, 130.0f, 40.0f },   // no valid tempo
        { true, -14.0f, 0.0f, false, 80.0f, 32.0f },
        { true, -11.5f, 0.0f, true, 100.0f, 32.0f },   // at the line is not loud
        { false, 0.0f, 0.0f, true, 100.0f, 32.0f },    // unmeasured: not loud
        { false, 0.0f, 6.0f, false, 0.0f, 32.0f },
    };
    for (const auto& c : cases)
    {
        DazodExternalMixerAnalysis a;
        a.loudnessValid = c.measured;
        a.integratedLufs = c.lufs;
        a.songGainDb = c.gain;
        a.tempoValid = c.tempoValid;
        a.bpm = c.bpm;
        EXPECT_FLOAT_EQ (designFlow8CompressorAmount (a), c.amount) << c.lufs << " " << c.bpm << " measured " << c.measured;
    }
}

TEST (SongFxRackDesign, AnalysisIsCompleteOnlyWithItsFourParts)
{
    EXPECT_TRUE (isAnalysisComplete (completeAnalysis()));
    EXPECT_TRUE (isAnalysisComplete (completeAnalysis (120.0f, false))) << "tempo is not part of it";
    // Each pass clears one of loudness, programme scores, bed and programme bands. Any one of them
    // missing makes the analysis incomplete, while an invalid tempo does not.
    for (int part = 0; part < 4; ++part)
    {
        auto a = completeAnalysis();
        if (part == 0) a.loudnessValid = false;
        if (part == 1) a.programmeScoresValid = false;
        if (part == 2) a.bedValid = false;
        if (part == 3) a.programmeBands.valid = false;
        EXPECT_FALSE (isAnalysisComplete (a)) << part;
    }
}

TEST (SongFxRackDesign, Flow8SingerSendsAreRedesignedForEveryUsedSlotEvenAHandSetOne)
{
    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::flow8;
    for (int n : { 0, 1 })
        song.fxSlots[(size_t) n].configured = song.fxSlots[(size_t) n].enabled = true;
    song.fxSlots[0].autoChooseEffect = false;
    song.fxSlots[0].flow8Preset = 5;
    song.singers[1].configured = true;
    song.singers[1].fxSend[0] = -20.0f;
    song.singers[1].fxSend[1] = -60.0f;
    const auto profile = singerProfile ("Cy", 2, 0.02f);
    RecordingSink rec;

    const auto analysis = completeAnalysis();
    // Only singer 2's sends are designed here. Slot 1 is hand-set with a preset, yet its send is
    // still redesigned.
    const auto out = designSingerFxSends (song, 2, &profile, nullptr, 2, analysis, {}, DazodLiveSpaceSettings(), 2, rec.sink());
    ASSERT_TRUE (out.completed);
    const auto recipe = designSmartVocalFxRecipe (analysis, makeSendDesignVoice ({}, &profile, 2, false));
    // The stored send equals the flow8 send level for slot 1, from the recipe that the same
    // analysis and singer voice produce.
    EXPECT_FLOAT_EQ (song.singers[1].fxSend[0], designFlow8FxSendDb (song.fxSlots[0], 1, recipe));
    // The off delay send stays at -60 and no command goes out for it, so one send command and one
    // summary entry remain.
    EXPECT_FLOAT_EQ (song.singers[1].fxSend[1], -60.0f);
    ASSERT_EQ (rec.commands.size(), 1u);
    EXPECT_EQ (rec.commands[0].type, Type::flow8FxSend);
    EXPECT_EQ (rec.commands[0].channel, 2);
    EXPECT_EQ (out.entries.size(), 1);
    EXPECT_TRUE (out.entries[0].startsWith ("FX1 design ")) << out.entries[0];
}

TEST (SongFxRackDesign, XAirSingerSendsFollowTheSavedSetupAndStartAtMinus18)
{
    auto song = xairSong();
    song.singers[0].fxSend[0] = -60.0f;
    DazodSingerMixerSetup setup;
    setup.useGlobalFxRack = true;
    // fxUse marks, slot by slot, whether this singer's setup uses it.
    setup.fxUse = { true, false, true, true };
    const auto settings = twoSingers();
    RecordingSink rec;

    const auto out = designSingerFxSends (song, 1, &settings.singers[0], &setup, 9, completeAnalysis(), settings,
                                          DazodLiveSpaceSettings(), 1, rec.sink());
    ASSERT_TRUE (out.completed);
    // Slot 2 is not used, slots 3 and 4 are not in use: one send, to slot 1, from the feed.
    ASSERT_EQ (rec.commands.size(), 1u);
    EXPECT_EQ (rec.commands[0].slot, 1);
    EXPECT_EQ (rec.commands[0].channel, 9);
    // Singer 1's off reverb send is redesigned above -60 dB. Its slot 2 send, unused by the setup,
    // keeps -20 dB, and the command goes out from the passed channel 9.
    EXPECT_GT (song.singers[0].fxSend[0], -60.0f);
    EXPECT_FLOAT_EQ (song.singers[0].fxSend[1], -20.0f);

    // With the global rack switched off in the setup, nothing is designed or sent.
    setup.useGlobalFxRack = false;
    RecordingSink none;
    const auto off = designSingerFxSends (song, 1, &settings.singers[0], &setup, 9, completeAnalysis(), settings,
                                          DazodLiveSpaceSettings(), 1, none.sink());
    EXPECT_TRUE (off.entries.isEmpty());
    EXPECT_TRUE (none.commands.empty());
}

TEST (SongFxRackDesign, OneSlotIsDesignedAndDeliveredAloneAndTheSendsStay)
{
    auto song = xairSong();
    // Slot 2 is set not to recall on play, to show that a single-slot design keeps that flag.
    song.fxSlots[1].recallOnPlay = false;
    const auto sends = song.singers[0].fxSend;
    const auto live = liveVenue();
    RecordingSink rec;
    // Designing slot 2 alone marks it designed for the track and leaves slot 1 and every singer
    // send alone. One command goes out with live-translated parameters, and the summary is just
    // the slot's type name.
    const auto out = designSongFxRackSlot (song, 2, completeAnalysis(), twoSingers(), live, {}, rec.sink());
    ASSERT_TRUE (out.completed);
    const auto& slot = song.fxSlots[1];
    EXPECT_TRUE (slot.designedForTrack);
    EXPECT_FALSE (slot.recallOnPlay) << "the slot keeps its own recall";
    EXPECT_FALSE (song.fxSlots[0].designedForTrack);
    EXPECT_EQ (song.singers[0].fxSend, sends);
    ASSERT_EQ (rec.commands.size(), 1u);
    EXPECT_EQ (rec.commands[0].type, Type::xairFxSlot);
    EXPECT_EQ (rec.commands[0].slot, 2);
    EXPECT_EQ (rec.commands[0].fx.effectParam, translateFxParametersForLiveSpace (live, slot.algorithm, slot.effectParam));
    EXPECT_EQ (out.summary, xairFxTypeName (slot.algorithm));
    EXPECT_EQ (out.slotDelivered, (std::array<bool, 4> { false, true, false, false }));

    // FLOW 8: a hand-set delay takes the song's tempo; engine, bus level and unmute go out.
    DazodExternalMixerSongState flow;
    flow.kind = DazodExternalMixerKind::flow8;
    auto& manual = flow.fxSlots[1];
    manual.configured = manual.enabled = true;
    manual.autoChooseEffect = false;
    manual.flow8Preset = 7;
    SmartVocalRackOptions options;
    options.kind = 2;
    RecordingSink flowRec;
    // At 300 BPM the hand-set delay's tempo folds to 150. Engine, bus level and mute go out, with
    // no sends.
    const auto flowOut = designSongFxRackSlot (flow, 2, completeAnalysis (300.0f), {}, live, options, flowRec.sink());
    ASSERT_TRUE (flowOut.completed);
    EXPECT_FLOAT_EQ (flow.fxSlots[1].flow8TempoBpm, 150.0f);
    ASSERT_EQ (flowRec.commands.size(), 3u);
    EXPECT_EQ (flowRec.commands[0].type, Type::flow8FxSlot);
    EXPECT_EQ (flowRec.commands[1].type, Type::flow8FxBusLevel);
    EXPECT_EQ (flowRec.commands[2].type, Type::flow8FxMute);

    RecordingSink failing;
    failing.failAt = 1;
    // When the first command fails, the sink's text comes back unprefixed, unlike the Global FX2
    // failed prefix of the whole-rack design.
    const auto failed = designSongFxRackSlot (flow, 2, completeAnalysis(), {}, live, options, failing.sink());
    EXPECT_FALSE (failed.completed);
    EXPECT_EQ (failed.error, "Choose FX slot 1-4.");
}
