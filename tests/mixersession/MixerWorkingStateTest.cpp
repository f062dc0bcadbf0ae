/*
 * Checks the free functions that work on a MixerWorkingState and its MixerControlValues. They map
 * box ids and kinds to limits, and collect song, dynamics, space and global settings from the
 * controls. They also select and load singer and rack slots, and bring older songs and settings
 * into singer and rack form at opening. The helpers build an XR/MR state (16 slots, or 12 for
 * XR12, with a detectedModel callback), a seven-slot FLOW 8 state and a valid voice profile. Slots
 * and channels are 1-based, while the arrays are 0-based, so singers[2] is slot 3.
 */
#include <gtest/gtest.h>

#include "mixersession/MixerWorkingState.h"
#include "smartvocal/SongFxRackDesign.h"
#include "song/XAirFxCatalogue.h"

// The mixer window's working copies: what collection makes of the controls per mixer kind,
// and how singer slots and the effect rack are selected, loaded and normalised at opening.

namespace
{
// Control values with only the kind set; every other field keeps its default.
MixerControlValues controlsFor (DazodExternalMixerKind kind)
{
    MixerControlValues c;
    c.mixerKind = kind;
    return c;
}

// The lambda captures the model by value, so the returned state holds its own copy of the model
// text.
MixerWorkingState xairState (const juce::String& model = "XR18")
{
    MixerWorkingState state;
    state.song.kind = DazodExternalMixerKind::xair;
    state.singerSlotCount = model == "XR12" ? 12 : 16;
    state.detectedModel = [model] { return model; };
    return state;
}

// Seven slots, the count that singerSlotCountFor gives a FLOW 8 in PerKindLimits.
MixerWorkingState flow8State()
{
    MixerWorkingState state;
    state.song.kind = DazodExternalMixerKind::flow8;
    state.singerSlotCount = 7;
    return state;
}

// A voice band profile marked valid, with five band values; the tests read its valid flag and
// compare it whole.
DazodVoiceBandProfile validVoice()
{
    DazodVoiceBandProfile v;
    v.valid = true;
    v.bands = { 0.1f, 0.2f, 0.4f, 0.2f, 0.1f };
    return v;
}

// Counts the configured entries across all of the settings' singer profiles.
int countConfiguredProfiles (const DazodExternalMixerGlobalSettings& s)
{
    int n = 0;
    for (const auto& p : s.singers)
        n += p.configured ? 1 : 0;
    return n;
}
} // namespace

//==============================================================================
TEST (MixerWorkingState, PerKindLimits)
{
    using K = DazodExternalMixerKind;
    struct KindCase { int id; K kind; };
    // Box id 2 is XR/MR and 3 is FLOW 8; ids below 2 give none, and ids above 3 (here 9) give FLOW
    // 8.
    const KindCase kinds[] = { { 0, K::none }, { -3, K::none }, { 1, K::none }, { 2, K::xair }, { 3, K::flow8 }, { 9, K::flow8 } };
    for (const auto& c : kinds)
        EXPECT_EQ (mixerKindForBoxId (c.id), c.kind) << c.id;

    struct LimitCase { K kind; int channels, slotCount, singerLimit, fxLimit, vocalLimit; };
    // XR/MR slot counts follow the reported channels clamped to 1..16, so 0 gives 1 and 40 gives
    // 16. A FLOW 8 always has 7 and no kind has 16. A FLOW 8 allows 2 FX slots and 7 vocal
    // channels, the other kinds 4 and 16.
    const LimitCase limits[] = {
        { K::flow8, 16, 7, 7, 2, 7 },
        { K::xair, 12, 12, 12, 4, 16 },
        { K::xair, 16, 16, 16, 4, 16 },
        { K::xair, 0, 1, 1, 4, 16 },
        { K::xair, 40, 16, 16, 4, 16 },
        { K::none, 16, 16, 16, 4, 16 },
    };
    for (const auto& c : limits)
    {
        SCOPED_TRACE (juce::String ((int) c.kind) + " " + juce::String (c.channels));
        const int count = singerSlotCountFor (c.kind, c.channels);
        EXPECT_EQ (count, c.slotCount);
        EXPECT_EQ (singerSlotLimit (c.kind, count), c.singerLimit);
        EXPECT_EQ (fxSlotLimit (c.kind), c.fxLimit);
        EXPECT_EQ (vocalChannelLimit (c.kind), c.vocalLimit);
    }

    struct ModelCase { const char* detected; const char* last; int index; };
    // A non-blank detected model, trimmed and case-insensitive, is used even when unknown: "XR18
    // V2" gives 0 although the last model is MR12. A blank one falls back to the last model. The
    // indices shown are MR12 2, XR18 3, XR16 4 and X18 6, with 0 when nothing is known.
    const ModelCase models[] = { { " xr18 ", "", 3 }, { "XR18 V2", "MR12", 0 }, { "", " MR12", 2 },
                                 { "X18", "XR12", 6 }, { "", "", 0 }, { "  ", "xr16", 4 } };
    for (const auto& c : models)
        EXPECT_EQ (currentMixerModelIndex (c.detected, c.last), c.index) << c.detected << "/" << c.last;

    DazodSingerProfile p;
    // The set-up index is clamped to 0..6 before a reference into mixerSetups is returned.
    EXPECT_EQ (&currentModelMixerSetup (p, 9), &p.mixerSetups[6]);   // above 6 uses 6
    EXPECT_EQ (&currentModelMixerSetup (p, 6), &p.mixerSetups[6]);
    EXPECT_EQ (&currentModelMixerSetup (p, 3), &p.mixerSetups[3]);
    EXPECT_EQ (&currentModelMixerSetup (p, -1), &p.mixerSetups[0]);

    // The state overload asks the detectedModel callback first; once that is null it reads
    // settings.lastXAirModel.
    auto state = xairState (" mr12 ");
    EXPECT_EQ (currentMixerModelIndex (state), 2);
    state.detectedModel = nullptr;
    state.settings.lastXAirModel = "XR16";
    EXPECT_EQ (currentMixerModelIndex (state), 4);
}

TEST (MixerWorkingState, KindNumbersFromOutsideTheKindBox)
{
    // A kind cast from a number is read within the kinds; the smart vocal design's number
    // (1 XR/MR, 2 FLOW 8) goes both ways, and its rack size is the window's slot limit.
    using K = DazodExternalMixerKind;
    struct Case { int number; K within, ofDesign; };
    // Casting -1 or 7 gives a value outside the enum. withinMixerKinds maps values below the range
    // to none and above it to FLOW 8, while mixerKindOfDesign takes only 2 as FLOW 8 and every
    // other number as XR/MR.
    const Case cases[] = { { -1, K::none, K::xair }, { 0, K::none, K::xair }, { 1, K::xair, K::xair },
                           { 2, K::flow8, K::flow8 }, { 7, K::flow8, K::xair } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (withinMixerKinds (static_cast<K> (c.number)), c.within) << c.number;
        EXPECT_EQ (mixerKindOfDesign (c.number), c.ofDesign) << c.number;
    }
    for (auto kind : { K::none, K::xair, K::flow8 })
    {
        EXPECT_EQ (withinMixerKinds (kind), kind);
        // For every kind the design's rack size equals the window's FX slot limit, so kind none
        // also gets four slots.
        EXPECT_EQ (rackSizeForKind (rackDesignKind (kind)), fxSlotLimit (kind)) << (int) kind;
    }
    EXPECT_EQ (mixerKindOfDesign (rackDesignKind (K::xair)), K::xair);
    EXPECT_EQ (mixerKindOfDesign (rackDesignKind (K::flow8)), K::flow8);
}

TEST (MixerWorkingState, StripRecallPerKind)
{
    SourceStripControls strip;
    strip.externalControl = true;
    strip.channelAId = 13;   // channel 12
    strip.channelBId = 14;
    strip.recallGain = true;
    strip.gainModeId = 3;
    strip.faderDb = -6.5f;
    strip.muteOn = true;
    strip.gainDb = 12.0f;

    // Box ids are one above channel numbers (13 gives 12, 14 gives 13). A FLOW 8 drops channels
    // past its own strips, along with gain recall and gain mode. Kind none keeps gain recall but
    // gives channels and mode as 0. Level, mute and gain pass through for every kind.
    struct Case { DazodExternalMixerKind kind; int a, b; bool recallGain; int gainMode; };
    const Case cases[] = {
        { DazodExternalMixerKind::xair, 12, 13, true, 2 },
        { DazodExternalMixerKind::flow8, 0, 0, false, 0 },   // no channel 12 on a FLOW 8
        { DazodExternalMixerKind::none, 0, 0, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        const auto r = stripChannelRecall (strip, c.kind);
        EXPECT_TRUE (r.enabled);
        EXPECT_EQ (r.channelA, c.a);
        EXPECT_EQ (r.channelB, c.b);
        EXPECT_EQ (r.recallGain, c.recallGain);
        EXPECT_EQ (r.gainMode, c.gainMode);
        EXPECT_EQ (r.levelDb, -6.5f);
        EXPECT_TRUE (r.muted);
        EXPECT_EQ (r.gainDb, 12.0f);
    }

    strip.channelAId = 4;
    strip.channelBId = 1;
    // Gain mode box id 2 becomes mode 1 and id 3 becomes mode 2; every other id gives 0.
    for (int modeId : { 0, 1, 2, 3, 4 })
    {
        strip.gainModeId = modeId;
        EXPECT_EQ (stripChannelRecall (strip, DazodExternalMixerKind::xair).gainMode, modeId == 2 ? 1 : modeId == 3 ? 2 : 0) << modeId;
    }
    // Box id 4 is channel 3, which a FLOW 8 has, and box id 1 gives channel 0.
    EXPECT_EQ (stripChannelRecall (strip, DazodExternalMixerKind::flow8).channelA, 3);
    EXPECT_EQ (stripChannelRecall (strip, DazodExternalMixerKind::xair).channelB, 0);
}

//==============================================================================
// Kind Off: no strips, so the song keeps no recall, even with the toggle on.
TEST (MixerWorkingState, KindOffCollectsNoRecall)
{
    // The working song starts with an enabled track on channel 3, a stem copied from it, and FX
    // slot 3 selected.
    auto state = xairState();
    state.song.track.enabled = true;
    state.song.track.channelA = 3;
    state.song.stems.add (state.song.track);
    state.selectedFxSlot = 3;
    auto controls = controlsFor (DazodExternalMixerKind::none);
    controls.recallOnPlay = true;

    // Copied so the test can show that collecting for kind none writes no singer into the working
    // state.
    const auto singersBefore = state.song.singers;
    // Collecting with kind none resets the track and empties the stems, while the selected FX slot
    // still passes through.
    const auto song = collectSongState (state, controls, DazodExternalMixerKind::none);
    EXPECT_EQ (song.kind, DazodExternalMixerKind::none);
    EXPECT_FALSE (song.recallOnPlay);
    EXPECT_EQ (song.track, DazodExternalMixerChannelRecall());
    EXPECT_TRUE (song.stems.isEmpty());
    EXPECT_EQ (song.selectedFxSlot, 3);
    EXPECT_EQ (state.song.singers, singersBefore);   // nothing stored for kind Off

    // Only the kind changes, and recall on play is collected again.
    controls.mixerKind = DazodExternalMixerKind::xair;
    EXPECT_TRUE (collectSongState (state, controls, DazodExternalMixerKind::xair).recallOnPlay);
}

TEST (MixerWorkingState, StripsBecomeStemsInOrderOrTheTrack)
{
    auto controls = controlsFor (DazodExternalMixerKind::xair);
    // Three strips with box ids 6, 2 and 4, in that order, so the test can tell strip order from
    // channel order.
    for (int a : { 6, 2, 4 })
    {
        SourceStripControls strip;
        strip.externalControl = true;
        strip.channelAId = a;
        controls.strips.push_back (strip);
    }

    auto multitrack = xairState();
    multitrack.multitrack = true;
    multitrack.song.track.enabled = true;
    // In multitrack mode each strip becomes a stem in strip order (box id minus one), and the
    // song's enabled track is reset.
    const auto song = collectSongState (multitrack, controls, DazodExternalMixerKind::xair);
    ASSERT_EQ (song.stems.size(), 3);
    EXPECT_EQ (song.stems[0].channelA, 5);
    EXPECT_EQ (song.stems[1].channelA, 1);
    EXPECT_EQ (song.stems[2].channelA, 3);
    EXPECT_EQ (song.track, DazodExternalMixerChannelRecall());

    // Without multitrack the stems are dropped, even the one already in the song, and the track is
    // enabled from the first strip.
    auto single = xairState();
    single.song.stems.add ({});
    const auto track = collectSongState (single, controls, DazodExternalMixerKind::xair);
    EXPECT_TRUE (track.stems.isEmpty());
    EXPECT_TRUE (track.track.enabled);
    EXPECT_EQ (track.track.channelA, 5);   // the first strip only
}

TEST (MixerWorkingState, Flow8DynamicsPerStrip)
{
    auto state = flow8State();
    state.song.dynamics.gateThresholdDb = -33.0f;
    auto controls = controlsFor (DazodExternalMixerKind::flow8);
    controls.includeGate = controls.includeCompressor = true;
    controls.recallDynamics = false;
    controls.vocalChannelId = 12;   // the XR/MR box is not read on a FLOW 8

    struct Case { int strip, channel; bool compressor; };
    // Strip ids inside 1..7 pass through and others are clamped (0 gives 1, 12 gives 7). Strip 7
    // gets no compressor and so no dynamics at all. The gate stays off although it was asked for,
    // and the stored gate threshold is kept.
    const Case cases[] = { { 7, 7, false }, { 3, 3, true }, { 0, 1, true }, { 12, 7, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.strip);
        controls.singerProfileId = c.strip;
        const auto dyn = collectVocalDynamicsState (state, controls);
        EXPECT_EQ (dyn.vocalChannel, c.channel);
        EXPECT_FALSE (dyn.gateEnabled);
        EXPECT_EQ (dyn.compressorEnabled, c.compressor);
        EXPECT_EQ (dyn.enabled, c.compressor);
        EXPECT_FALSE (dyn.recallOnPlay);
        EXPECT_EQ (dyn.gateThresholdDb, -33.0f);
    }

    // The same controls on XR/MR read the vocal channel box and enable both gate and compressor.
    controls.mixerKind = DazodExternalMixerKind::xair;
    const auto xr = collectVocalDynamicsState (state, controls);
    EXPECT_EQ (xr.vocalChannel, 12);
    EXPECT_TRUE (xr.gateEnabled && xr.compressorEnabled && xr.enabled);
}

TEST (MixerWorkingState, Flow8FxSlot4UsesSlot2)
{
    auto state = flow8State();
    state.selectedSingerSlot = 2;
    state.selectedFxSlot = 4;
    state.song.space.routingMode = DazodVocalRouting::parallel;
    state.song.space.parallelChannel = 9;
    auto controls = controlsFor (DazodExternalMixerKind::flow8);
    controls.singerProfileId = 2;
    controls.slotChoiceIds = { 1, 1, 1, 3 };
    controls.useGlobalRack = true;
    controls.routingId = 1;
    controls.fxFeedId = 3;

    // With FX slot 4 selected on a FLOW 8, the collected slot is 2. The routing and feed ids are
    // ignored, so the stored parallel routing to channel 9 stays.
    const auto space = collectVocalSpaceState (state, controls);
    EXPECT_EQ (space.fxSlot, 2);
    EXPECT_FALSE (space.enabled);   // the choice box of rack slot 4 says "Off / unused"
    EXPECT_EQ (space.routingMode, DazodVocalRouting::parallel);   // kept on a FLOW 8
    EXPECT_EQ (space.parallelChannel, 9);

    // Storing maps slot 4 to 2 the same way and writes strip 2 as the selected vocal channel and
    // as singer 2's channel.
    storeSingerSendControls (state, controls);
    EXPECT_EQ (state.song.selectedFxSlot, 2);
    EXPECT_EQ (state.song.selectedVocalChannel, 2);
    EXPECT_EQ (state.song.singers[1].channel, 2);
    EXPECT_EQ (state.song.singers[1].fxSend[1], -60.0f);   // FLOW 8 sends are not taken from here
}

TEST (MixerWorkingState, SmartEffectChoice)
{
    auto state = xairState();
    state.song.space.algorithm = 7;
    auto controls = controlsFor (DazodExternalMixerKind::xair);
    controls.vocalChannelId = 4;
    controls.routingId = 2;
    controls.fxFeedId = 30;
    controls.fxRackSlotId = 0;
    controls.sendDb = -12.0f;
    controls.fxParameters = { 1.0f, 2.0f, 3.0f };

    // Smart effect ids above 100 pick the algorithm id minus 100 with no auto choice (104 gives 4,
    // 121 gives 21, 150 gives 0). Ids 1, 2 and 4 keep the stored algorithm 7 and turn auto choice
    // on with no delay, with delay allowed, or with delay only.
    struct Case { int id; bool autoChoose, mayUseDelay, delayOnly; int algorithm; };
    const Case cases[] = { { 104, false, false, false, 4 }, { 4, true, false, true, 7 }, { 2, true, true, false, 7 },
                           { 1, true, false, false, 7 }, { 121, false, false, false, 21 }, { 150, false, false, false, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        controls.smartEffectId = c.id;
        const auto space = collectVocalSpaceState (state, controls);
        EXPECT_EQ (space.autoChooseEffect, c.autoChoose);
        EXPECT_EQ (space.autoMayUseDelay, c.mayUseDelay);
        EXPECT_EQ (space.autoDelayOnly, c.delayOnly);
        EXPECT_EQ (space.algorithm, c.algorithm);
        // Every row also checks the shared fields: the vocal channel box is taken as is, routing
        // id 2 is read as parallel, feed id 30 is clamped to channel 16, and rack slot id 0 is
        // read as slot 1.
        EXPECT_EQ (space.vocalChannel, 4);
        EXPECT_EQ (space.routingMode, DazodVocalRouting::parallel);
        EXPECT_EQ (space.parallelChannel, 16);
        EXPECT_EQ (space.fxSlot, 1);
        EXPECT_EQ (space.sendDb, -12.0f);
        // Only the first three parameters are overwritten, by the three slider values.
        EXPECT_EQ (space.effectParam[2], 3.0f);
        EXPECT_EQ (space.effectParam[3], smartVocalDefaultFxParams()[3]);   // no slider: kept
    }
}

// A singer joins the song by a send above -59.95 dB, by dynamics or by a saved profile.
TEST (MixerWorkingState, SingerSlotJoinsTheSongBySendDynamicsOrProfile)
{
    struct Case { float send; bool gate; bool profile; bool configured; };
    // Only the row at -60 dB with no gate and no profile leaves slot 3 unconfigured.
    const Case cases[] = { { -60.0f, false, false, false }, { -59.9f, false, false, true },
                           { -60.0f, true, false, true }, { -60.0f, false, true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.send) + (c.gate ? " gate" : "") + (c.profile ? " profile" : ""));
        auto state = xairState();
        state.selectedSingerSlot = 3;
        state.selectedFxSlot = 2;
        // Rack slot 2 starts configured with recall on; storing with recallGlobalRack off turns
        // that recall off.
        state.song.fxSlots[1].configured = true;
        state.song.fxSlots[1].recallOnPlay = true;
        state.settings.singers[2].configured = c.profile;
        auto controls = controlsFor (DazodExternalMixerKind::xair);
        controls.vocalChannelId = 3;
        controls.sendDb = c.send;
        controls.includeGate = c.gate;
        controls.recallGlobalRack = false;
        controls.routingId = 2;
        controls.fxFeedId = 6;

        storeSingerSendControls (state, controls);
        const auto& s = state.song.singers[2];
        EXPECT_EQ (s.configured, c.configured);
        EXPECT_EQ (s.fxSend[1], c.send);
        // Channel, profile source, routing id 2 (parallel) and feed 6 are stored whether or not
        // the singer ends configured.
        EXPECT_EQ (s.channel, 3);
        EXPECT_EQ (s.profileSourceChannel, 3);
        EXPECT_EQ (s.routingMode, DazodVocalRouting::parallel);
        EXPECT_EQ (s.parallelChannel, 6);
        EXPECT_FALSE (state.song.fxSlots[1].recallOnPlay);
        EXPECT_EQ (state.song.selectedVocalChannel, 3);
        EXPECT_EQ (state.song.selectedFxSlot, 2);
        // The current slot view was rebuilt from what was stored.
        EXPECT_EQ (state.song.space.fxSlot, 2);
        // The rebuilt view takes the send only from a configured singer; an unconfigured one shows
        // -60 dB.
        EXPECT_EQ (state.song.space.sendDb, c.configured ? c.send : -60.0f);
    }
}

TEST (MixerWorkingState, SelectedProfileTakesTheCurrentVoice)
{
    struct Case { const char* voiceName; bool voiceData; bool wasConfigured; const char* storedName; bool configured; const char* name; };
    // A valid captured voice configures the selected slot's profile and names it after the voice
    // name, or "Singer Ch 5" when that is blank. Without voice data an unconfigured profile is
    // left alone, and a configured one keeps its stored name.
    const Case cases[] = {
        { "", true, false, "", true, "Singer Ch 5" },
        { "Anna", true, false, "", true, "Anna" },
        { "Anna", false, false, "", false, "" },          // nothing to keep: left alone
        { "Anna", false, true, "Bea", true, "Bea" },      // a configured profile keeps its name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.voiceName) + (c.voiceData ? " data" : ""));
        auto state = xairState();
        state.selectedSingerSlot = 5;
        state.settings.voiceProfileName = c.voiceName;
        state.settings.voiceMid = c.voiceData ? validVoice() : DazodVoiceBandProfile();
        // Gain and level channel reach the profile only when it ends configured; otherwise its own
        // channel 33 and zero gain remain.
        state.settings.calibratedGainDb = 7.5f;
        state.settings.levelChannel = 9;
        auto& p = state.settings.singers[4];
        p.configured = c.wasConfigured;
        p.name = c.storedName;
        p.channel = 33;

        const auto settings = collectGlobalSettings (state, controlsFor (DazodExternalMixerKind::xair));
        const auto& q = settings.singers[4];
        EXPECT_EQ (q.configured, c.configured);
        EXPECT_EQ (q.name, c.name);
        EXPECT_EQ (q.channel, c.configured ? 5 : 33);
        EXPECT_EQ (q.calibratedGainDb, c.configured ? 7.5f : 0.0f);
        EXPECT_EQ (q.voiceMid.valid, c.configured && c.voiceData);
        EXPECT_EQ (state.settings.singers[4].configured, c.configured);   // in the working copy too
    }

    // Not on a FLOW 8.
    auto flow = flow8State();
    // The FLOW 8 state sets a whole-voice capture in settings.voice, yet slot 5's profile stays
    // unconfigured.
    flow.selectedSingerSlot = 5;
    flow.settings.voice = validVoice();
    EXPECT_FALSE (collectGlobalSettings (flow, controlsFor (DazodExternalMixerKind::flow8)).singers[4].configured);
}

TEST (MixerWorkingState, GlobalSettingsTakeTheAddressAndTheFlow8Output)
{
    auto state = xairState();
    state.settings.xairPort = 9000;
    state.settings.flow8MidiIdentifier = "old-id";
    state.settings.flow8MidiName = "Old";
    state.flow8Outputs.add ({ "USB MIDI", "id-usb" });
    state.flow8Outputs.add ({ "FLOW 8 MIDI", "id-flow" });

    struct Case { int boxId; const char* identifier; const char* name; };
    // The output box ids start at 2 for the first entry in flow8Outputs. Ids 0 and 1, and ids past
    // the list, clear both identifier and name, replacing the stored old-id and Old.
    const Case cases[] = { { 1, "", "" }, { 0, "", "" }, { 3, "id-flow", "FLOW 8 MIDI" }, { 2, "id-usb", "USB MIDI" }, { 4, "", "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.boxId);
        auto controls = controlsFor (DazodExternalMixerKind::flow8);
        controls.flow8OutputId = c.boxId;
        // The address is given with spaces around it and is expected trimmed in xairHost.
        controls.mixerIp = "  192.168.1.50 ";
        const auto settings = collectGlobalSettings (state, controls);
        EXPECT_EQ (settings.flow8MidiIdentifier, c.identifier);
        EXPECT_EQ (settings.flow8MidiName, c.name);
        EXPECT_EQ (settings.xairHost, "192.168.1.50");
        EXPECT_EQ (settings.xairPort, 9000);   // the stored port survives every collection
        // settingsForController makes the same address and output choices as
        // collectGlobalSettings.
        const auto pushed = settingsForController (state, controls);
        EXPECT_EQ (pushed.flow8MidiIdentifier, c.identifier);
        EXPECT_EQ (pushed.xairHost, "192.168.1.50");
        EXPECT_EQ (pushed.xairPort, 9000);
    }

    // Handing the settings to the controller configures no singer.
    auto xr = xairState();
    xr.selectedSingerSlot = 2;
    xr.settings.voice = validVoice();
    EXPECT_FALSE (settingsForController (xr, controlsFor (DazodExternalMixerKind::xair)).singers[1].configured);
    EXPECT_FALSE (xr.settings.singers[1].configured);
    // Only collectGlobalSettings configures slot 2 from the valid voice. The settingsForController
    // call above left both its result and the working copy unconfigured.
    EXPECT_TRUE (collectGlobalSettings (xr, controlsFor (DazodExternalMixerKind::xair)).singers[1].configured);
}

TEST (MixerWorkingState, SingerProfileForSlot)
{
    auto state = xairState();
    state.settings.singers[2].configured = true;
    // On XR/MR and on kind none, slot n returns singers[n-1] when that profile is configured, and
    // nullptr otherwise.
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::xair, 3), &state.settings.singers[2]);
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::none, 3), &state.settings.singers[2]);
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::xair, 4), nullptr);
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::xair, 0), nullptr);   // slot 1
    state.settings.singers[63].configured = true;
    // Slot 99 is clamped to the last profile, index 63.
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::xair, 99), &state.settings.singers[63]);

    // A FLOW strip points at a saved profile with a whole-voice capture.
    state.settings.singers[19].configured = true;
    state.song.singers[1].profileSourceChannel = 20;
    state.song.singers[2].profileSourceChannel = 3;     // configured, but no voice capture
    state.song.singers[7].profileSourceChannel = 20;    // strip 8 does not exist
    state.settings.singers[19].voice = validVoice();
    // On a FLOW 8 the slot instead follows the song singer's profileSourceChannel. The profile is
    // returned only when it is configured and holds a valid whole voice. Strips past 7, and source
    // channels 0 or 65, give nullptr.
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::flow8, 2), &state.settings.singers[19]);
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::flow8, 3), nullptr);
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::flow8, 8), nullptr);
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::flow8, 1), nullptr);   // points nowhere
    state.song.singers[0].profileSourceChannel = 65;
    EXPECT_EQ (singerProfileForSlot (state, DazodExternalMixerKind::flow8, 1), nullptr);
}

//==============================================================================
TEST (MixerWorkingState, SelectingASingerStaysWithinTheKindsSlots)
{
    auto xr12 = xairState ("XR12");
    // An XR12 clamps singer 16 to 12 and FX slot 9 to 4, and the song's selected vocal channel
    // follows the clamped singer.
    selectSingerAndFxSlot (xr12, DazodExternalMixerKind::xair, 16, 9);
    EXPECT_EQ (xr12.selectedSingerSlot, 12);
    EXPECT_EQ (xr12.selectedFxSlot, 4);
    EXPECT_EQ (xr12.song.selectedVocalChannel, 12);

    // An unconfigured slot: the current slot view is its defaults.
    auto xr = xairState();
    xr.song.dynamics.gateEnabled = true;
    // Selecting unconfigured slot 5 resets the slot view and the dynamics to defaults on channel
    // 5, dropping the gate set before. It also names the voice profile "Singer Ch 5" and sets
    // level channel 5.
    selectSingerAndFxSlot (xr, DazodExternalMixerKind::xair, 5, 2);
    const auto& space = xr.song.space;
    EXPECT_EQ (space.vocalChannel, 5);
    EXPECT_EQ (space.parallelChannel, 5);
    EXPECT_EQ (space.sendDb, -60.0f);
    EXPECT_EQ (space.routingMode, DazodVocalRouting::direct);
    EXPECT_EQ (space.fxSlot, 2);
    EXPECT_FALSE (space.enabled);
    EXPECT_EQ (space.effectParam, xairFxDefaultParameters (0));
    DazodSmartVocalDynamicsState defaults;
    defaults.vocalChannel = 5;
    EXPECT_EQ (xr.song.dynamics, defaults);
    EXPECT_EQ (xr.settings.voiceProfileName, "Singer Ch 5");
    EXPECT_EQ (xr.settings.levelChannel, 5);

    // A FLOW 8 selects a strip and touches no saved profile.
    auto flow = flow8State();
    flow.settings.voice = validVoice();
    flow.settings.voiceProfileName = "Main";
    const auto settingsBefore = flow.settings;
    // On a FLOW 8, singer 9 becomes strip 7 and FX slot 3 becomes 2. The settings' voice and name
    // are left unchanged, and no profile is configured.
    selectSingerAndFxSlot (flow, DazodExternalMixerKind::flow8, 9, 3);
    EXPECT_EQ (flow.selectedSingerSlot, 7);
    EXPECT_EQ (flow.selectedFxSlot, 2);
    EXPECT_EQ (countConfiguredProfiles (flow.settings), 0);
    EXPECT_EQ (flow.settings.voiceProfileName, settingsBefore.voiceProfileName);
    EXPECT_EQ (flow.settings.voice, settingsBefore.voice);
}

TEST (MixerWorkingState, SelectingAConfiguredSlotLoadsItsSingerAndRackSlot)
{
    auto state = xairState ("XR12");
    auto& s = state.song.singers[13];
    s.configured = true;
    s.channel = 14;                       // beyond an XR12
    s.routingMode = DazodVocalRouting::parallel;
    s.parallelChannel = 8;
    s.fxSend[2] = -7.0f;
    s.dynamics.compressorEnabled = true;
    s.dynamics.vocalChannel = 15;
    auto& f = state.song.fxSlots[2];
    f.configured = true;
    f.enabled = true;
    f.algorithm = 3;
    f.designedForTrack = true;
    f.recallOnPlay = false;

    // Returns true because rack slot 3 is configured. The singer's channel 14 and dynamics channel
    // 15 both show as the XR12's 12. Routing, send 3 (fxSend[2]) and the rack slot's enable,
    // algorithm and recall are loaded into the view.
    EXPECT_TRUE (selectSingerSlot (state, 14, 3));
    const auto& space = state.song.space;
    EXPECT_EQ (space.vocalChannel, 12);
    EXPECT_EQ (space.routingMode, DazodVocalRouting::parallel);
    EXPECT_EQ (space.parallelChannel, 8);
    EXPECT_EQ (space.sendDb, -7.0f);
    EXPECT_TRUE (space.enabled);
    EXPECT_EQ (space.algorithm, 3);
    EXPECT_FALSE (space.recallOnPlay);
    EXPECT_TRUE (state.song.dynamics.compressorEnabled);
    EXPECT_EQ (state.song.dynamics.vocalChannel, 12);

    EXPECT_FALSE (selectSingerSlot (state, 14, 4));   // no design in an empty rack slot
    // Both zeros are read as 1, and the view's vocal channel still moves to 1 although false is
    // returned.
    EXPECT_FALSE (selectSingerSlot (state, 0, 0));    // slots 1 and 1
    EXPECT_EQ (state.song.space.vocalChannel, 1);
}

TEST (MixerWorkingState, LegacyMixerSetupFlagGetsAGenericSetup)
{
    DazodExternalMixerSongState song;
    DazodSingerProfile p;
    p.mixerSetupConfigured = true;
    p.channel = 0;
    p.defaultRoutingMode = DazodVocalRouting::parallel;
    p.defaultParallelChannel = 40;
    p.defaultGateEnabled = true;
    p.defaultDynamicsRecall = false;
    // With only the legacy flag set, set-up 0 is built from the profile's defaults. Mic and
    // dynamics go on slot 6, routing, gate and dynamics recall come from the defaults, parallel
    // channel 40 is clamped to 16, the compressor is off and the global rack is in use.
    makeDefaultSingerMixerSetup (p, 6, song);
    const auto& m = p.mixerSetups[0];
    EXPECT_TRUE (m.configured);
    EXPECT_EQ (m.micInputChannel, 6);
    EXPECT_EQ (m.dynamicsChannel, 6);
    EXPECT_EQ (m.routingMode, DazodVocalRouting::parallel);
    EXPECT_EQ (m.parallelChannel, 16);
    EXPECT_TRUE (m.gateEnabled);
    EXPECT_FALSE (m.compressorEnabled);
    EXPECT_FALSE (m.dynamicsRecall);
    EXPECT_TRUE (m.useGlobalFxRack);

    // The song's singer of that slot overrides the defaults.
    song.singers[5].configured = true;
    song.singers[5].dynamics.vocalChannel = 0;
    song.singers[5].channel = 11;
    song.singers[5].fxSend[1] = -9.0f;
    song.singers[5].dynamics.compressorEnabled = true;
    DazodSingerProfile q;
    q.mixerSetupConfigured = true;
    // The configured song singer for slot 6 overrides the defaults: its channel 11 becomes the
    // dynamics channel because its own dynamics channel is 0, and the compressor is taken from it.
    // The mic input becomes 1, only send 2 is in use at its -9 dB, and the other sends hold -18
    // dB.
    makeDefaultSingerMixerSetup (q, 6, song);
    EXPECT_EQ (q.mixerSetups[0].dynamicsChannel, 11);
    EXPECT_EQ (q.mixerSetups[0].micInputChannel, 1);
    EXPECT_TRUE (q.mixerSetups[0].compressorEnabled);
    EXPECT_EQ (q.mixerSetups[0].fxUse, (std::array<bool, 4> { false, true, false, false }));
    EXPECT_EQ (q.mixerSetups[0].fxSendDb[1], -9.0f);
    EXPECT_EQ (q.mixerSetups[0].fxSendDb[0], -18.0f);

    // Any per-model set-up, or no legacy flag: never changed here.
    DazodSingerProfile r;
    r.mixerSetupConfigured = true;
    r.mixerSetups[3].configured = true;
    const auto before = r.mixerSetups;
    // Set-up 3 already exists, so set-up 0 stays unconfigured; set-up 3's mic channel is compared
    // with the copy taken before the call.
    makeDefaultSingerMixerSetup (r, 6, song);
    EXPECT_FALSE (r.mixerSetups[0].configured);
    EXPECT_EQ (r.mixerSetups[3].micInputChannel, before[3].micInputChannel);
    DazodSingerProfile none;
    makeDefaultSingerMixerSetup (none, 6, song);
    EXPECT_FALSE (none.mixerSetups[0].configured);
}

TEST (MixerWorkingState, ApplyingASetupGivesANewSingerUsableSends)
{
    for (bool wasConfigured : { false, true })
    {
        SCOPED_TRACE (wasConfigured);
        auto state = xairState ("XR18");
        auto& p = state.settings.singers[3];
        p.configured = true;
        auto& m = p.mixerSetups[3];   // XR18
        m.configured = true;
        m.dynamicsChannel = 20;
        m.parallelChannel = 0;
        m.gateEnabled = true;
        m.dynamicsRecall = false;
        m.fxUse = { false, true, false, false };
        state.song.singers[3].configured = wasConfigured;
        state.song.singers[3].dynamics.designedForTrack = true;
        state.selectedFxSlot = 2;

        // Applying slot 4's XR18 set-up returns the kind passed in and configures singer 4.
        // Dynamics channel 20 is clamped to 16 and parallel channel 0 becomes 1. The gate and the
        // dynamics are on, with recall off.
        EXPECT_EQ (applySingerMixerSetup (state, DazodExternalMixerKind::xair, 4), DazodExternalMixerKind::xair);
        const auto& s = state.song.singers[3];
        EXPECT_TRUE (s.configured);
        EXPECT_EQ (s.profileSourceChannel, 4);
        EXPECT_EQ (s.channel, 16);
        EXPECT_EQ (s.dynamics.vocalChannel, 16);
        EXPECT_EQ (s.parallelChannel, 1);
        EXPECT_TRUE (s.dynamics.gateEnabled && s.dynamics.enabled);
        EXPECT_FALSE (s.dynamics.recallOnPlay);
        // Send 2 gets a usable -18 dB only for a singer new to the song; an already configured
        // singer keeps -60 dB. Likewise designedForTrack is kept only for an already configured
        // singer.
        EXPECT_EQ (s.fxSend[1], wasConfigured ? -60.0f : -18.0f);
        EXPECT_EQ (s.fxSend[0], -60.0f);   // not in use
        EXPECT_EQ (s.dynamics.designedForTrack, wasConfigured);
        EXPECT_EQ (state.song.selectedVocalChannel, 4);
        EXPECT_EQ (state.song.space.sendDb, s.fxSend[1]);   // the slot view follows
    }

    // Another model's set-up, and other kinds, apply nothing.
    auto state = xairState ("MR18");
    state.settings.singers[3].configured = true;
    state.settings.singers[3].mixerSetups[3].configured = true;
    // An MR18 state finds no set-up at index 3, which belongs to XR18, so singer 4 stays
    // unconfigured.
    applySingerMixerSetup (state, DazodExternalMixerKind::xair, 4);
    EXPECT_FALSE (state.song.singers[3].configured);
    state.detectedModel = [] { return juce::String ("XR18"); };
    // With XR18 now detected, only the FLOW 8 kind keeps the set-up from applying.
    EXPECT_EQ (applySingerMixerSetup (state, DazodExternalMixerKind::flow8, 4), DazodExternalMixerKind::flow8);
    EXPECT_FALSE (state.song.singers[3].configured);
}

TEST (MixerWorkingState, SelectDefaultSingerNeedsItsSetupForTheModel)
{
    auto state = xairState ("XR12");
    state.settings.defaultSingerConfigured = true;
    state.settings.defaultSingerChannel = 14;   // beyond an XR12: 12
    auto& p = state.settings.singers[11];
    p.configured = true;
    p.name = "Cleo";
    // Channel 14 is clamped to 12 on an XR12. Profile 12 is configured but has no XR12 set-up, so
    // nothing is selected.
    EXPECT_FALSE (selectDefaultSinger (state, DazodExternalMixerKind::xair));

    p.mixerSetups[5].configured = true;   // XR12
    EXPECT_FALSE (selectDefaultSinger (state, DazodExternalMixerKind::flow8));
    // With the XR12 set-up present, a FLOW 8 still refuses. XR/MR selects slot 12, takes "Cleo" as
    // the voice name and configures the song's singer 12.
    EXPECT_TRUE (selectDefaultSinger (state, DazodExternalMixerKind::xair));
    EXPECT_EQ (state.selectedSingerSlot, 12);
    EXPECT_EQ (state.song.selectedVocalChannel, 12);
    EXPECT_EQ (state.settings.voiceProfileName, "Cleo");
    EXPECT_TRUE (state.song.singers[11].configured);
}

TEST (MixerWorkingState, RackControlsFollowTheUsedSlots)
{
    struct Case { bool used1, recall1, used3, recall3; bool rack, recall; };
    // The rack toggle is on when any slot is configured and enabled, and the recall toggle only
    // when each such slot recalls. With no slot used, both are off, matching the slot view whose
    // recall is set off.
    const Case cases[] = {
        { true, true, true, false, true, false },
        { true, true, true, true, true, true },
        { false, false, true, true, true, true },
        { false, false, false, false, false, false },   // none used: the slot view's own
    };
    for (const auto& c : cases)
    {
        auto state = xairState();
        auto& s1 = state.song.fxSlots[0];
        auto& s3 = state.song.fxSlots[2];
        s1.configured = s1.enabled = c.used1;
        s1.recallOnPlay = c.recall1;
        s3.configured = s3.enabled = c.used3;
        s3.recallOnPlay = c.recall3;
        state.song.space.recallOnPlay = false;
        MixerControlValues controls;
        loadFxRackControls (state, controls);
        EXPECT_EQ (controls.useGlobalRack, c.rack);
        EXPECT_EQ (controls.recallGlobalRack, c.recall);
    }

    auto state = xairState();
    // The following checks show how each field is mapped. Singer slot 20 clamps to 16 and FX slot
    // 7 to 4. Parallel routing becomes id 2, feed channel 0 becomes id 1, and algorithm 21 without
    // auto choice becomes smart effect id 121. Each parameter of 1e6 is clamped to its
    // definition's maximum.
    state.selectedSingerSlot = 20;
    auto& space = state.song.space;
    space.routingMode = DazodVocalRouting::parallel;
    space.parallelChannel = 0;
    space.fxSlot = 7;
    space.sendDb = -4.0f;
    space.autoChooseEffect = false;
    space.algorithm = 21;
    space.effectParam.fill (1.0e6f);
    MixerControlValues controls;
    loadFxRackControls (state, controls);
    EXPECT_EQ (controls.singerProfileId, 16);
    EXPECT_EQ (controls.routingId, 2);
    EXPECT_EQ (controls.fxFeedId, 1);
    EXPECT_EQ (controls.fxRackSlotId, 4);
    EXPECT_EQ (controls.smartEffectId, 121);
    EXPECT_EQ (controls.sendDb, -4.0f);
    const auto definitions = buildXAirFxParameterCatalogue (21);
    // One slider value for each definition of type 21, capped at 16.
    ASSERT_EQ ((int) controls.fxParameters.size(), juce::jmin (16, definitions.size()));
    for (size_t i = 0; i < controls.fxParameters.size(); ++i)
        EXPECT_EQ (controls.fxParameters[i], definitions[(int) i].max);   // limited to the range

    struct Auto { bool delayAllowed, delayOnly; int id; };
    // Auto choice maps back to ids: 1 with no delay, 2 with delay allowed, and 4 whenever delay
    // only is set, even when delay is also allowed.
    const Auto autos[] = { { false, false, 1 }, { true, false, 2 }, { false, true, 4 }, { true, true, 4 } };
    for (const auto& a : autos)
    {
        space.autoChooseEffect = true;
        space.autoMayUseDelay = a.delayAllowed;
        space.autoDelayOnly = a.delayOnly;
        loadFxRackControls (state, controls);
        EXPECT_EQ (controls.smartEffectId, a.id);
    }
}

TEST (MixerWorkingState, LogarithmicParametersSkewAtTheirGeometricMiddle)
{
    XAirFxParameterCatalogue c;
    addLogParameter (c, "FREQ", "Hz", 20.0f, 20000.0f, 1.0f, 1000.0f);
    addLinearParameter (c, "MIX", "%", 0.0f, 100.0f, 1.0f, 50.0f);
    addLogParameter (c, "ZERO", "", 0.0f, 10.0f, 0.1f, 1.0f);
    addLogParameter (c, "BACKWARDS", "", 10.0f, 10.0f, 0.1f, 10.0f);
    addChoiceParameter (c, "MODE", { "A", "B" }, 0);

    // Only a log parameter with a positive, rising range gets a skew midpoint, the geometric
    // middle sqrt(20 × 20000) ≈ 632.46. A linear parameter, a choice, a log range starting at 0
    // and the empty range 10..10 get none.
    const auto skew = fxParameterSkewMidPoint (c[0]);
    ASSERT_TRUE (skew.has_value());
    EXPECT_NEAR (*skew, 632.5, 0.05);
    for (int i = 1; i < c.size(); ++i)
        EXPECT_FALSE (fxParameterSkewMidPoint (c[i]).has_value()) << c[i].name;
}

//==============================================================================
// Opening: older songs and settings are brought to the singer and rack form.
TEST (MixerWorkingState, OpeningMigratesOlderSongs)
{
    // A song-level space and dynamics without singers become a singer and a rack slot.
    auto state = xairState();
    // An older song: a space on channel 6 using FX slot 3 and dynamics with the compressor on, but
    // no singers, no rack and no selections.
    auto& song = state.song;
    song.selectedVocalChannel = 0;
    song.selectedFxSlot = 0;
    song.space.enabled = true;
    song.space.vocalChannel = 6;
    song.space.fxSlot = 3;
    song.space.sendDb = -11.0f;
    song.space.algorithm = 5;
    song.space.routingMode = DazodVocalRouting::parallel;
    song.space.parallelChannel = 9;
    song.dynamics.compressorEnabled = true;
    song.dynamics.enabled = true;

    // The space's send goes to singer 6's send 3 (fxSend[2]) with its routing and dynamics. Rack
    // slot 3 is made from the space's algorithm, singer 6 and slot 3 are selected, and rack slot 1
    // stays unconfigured.
    prepareSingersAndRack (state, DazodExternalMixerKind::xair);
    const auto& s = state.song.singers[5];
    EXPECT_TRUE (s.configured);
    EXPECT_EQ (s.fxSend[2], -11.0f);
    EXPECT_EQ (s.routingMode, DazodVocalRouting::parallel);
    EXPECT_EQ (s.parallelChannel, 9);
    EXPECT_EQ (s.dynamics.vocalChannel, 6);
    EXPECT_TRUE (s.dynamics.compressorEnabled);
    EXPECT_TRUE (state.song.fxSlots[2].configured);
    EXPECT_EQ (state.song.fxSlots[2].algorithm, 5);
    EXPECT_FALSE (state.song.fxSlots[0].configured);
    EXPECT_EQ (state.selectedSingerSlot, 6);
    EXPECT_EQ (state.selectedFxSlot, 3);
    EXPECT_EQ (state.song.selectedVocalChannel, 6);
    EXPECT_EQ (state.song.selectedFxSlot, 3);
    EXPECT_EQ (state.song.space.sendDb, -11.0f);   // the slot view of the migrated singer
    // Each rack slot carries its own 1-based number. Untouched singers get their own channel as
    // channel and dynamics channel, so index 40 gives 41.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (state.song.fxSlots[(size_t) i].fxSlot, i + 1);
    EXPECT_EQ (state.song.singers[40].channel, 41);
    EXPECT_EQ (state.song.singers[40].dynamics.vocalChannel, 41);
}

TEST (MixerWorkingState, OpeningWithoutARackMakesTheDefaultRackPerKind)
{
    struct Case { DazodExternalMixerKind kind; int second; bool mayUseDelay, delayOnly; };
    // With no configured rack slot, two default slots are made. Slot 1 is automatic with no delay.
    // The second is slot 4, delay only, on XR/MR and kind none, or slot 2 with delay allowed on a
    // FLOW 8. Slot 1 is then selected, though the song had slot 3.
    const Case cases[] = { { DazodExternalMixerKind::xair, 4, false, true }, { DazodExternalMixerKind::flow8, 2, true, false },
                           { DazodExternalMixerKind::none, 4, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        MixerWorkingState state;
        state.song.kind = c.kind;
        state.song.selectedFxSlot = 3;
        prepareSingersAndRack (state, c.kind);
        int configured = 0;
        for (const auto& slot : state.song.fxSlots)
            configured += slot.configured ? 1 : 0;
        EXPECT_EQ (configured, 2);
        const auto& first = state.song.fxSlots[0];
        EXPECT_TRUE (first.configured && first.enabled && first.recallOnPlay && first.autoChooseEffect);
        EXPECT_FALSE (first.autoMayUseDelay || first.autoDelayOnly);
        const auto& second = state.song.fxSlots[(size_t) c.second - 1];
        EXPECT_TRUE (second.configured && second.enabled && second.recallOnPlay && second.autoChooseEffect);
        EXPECT_EQ (second.autoMayUseDelay, c.mayUseDelay);
        EXPECT_EQ (second.autoDelayOnly, c.delayOnly);
        EXPECT_EQ (state.selectedFxSlot, 1);
        EXPECT_EQ (state.song.selectedFxSlot, 1);
    }

    // A song with a rack keeps it, and its selections.
    auto state = xairState();
    state.song.fxSlots[1].configured = true;
    state.song.selectedFxSlot = 2;
    state.song.selectedVocalChannel = 30;
    prepareSingersAndRack (state, DazodExternalMixerKind::xair);
    EXPECT_FALSE (state.song.fxSlots[0].configured);
    EXPECT_EQ (state.selectedFxSlot, 2);
    // The song's selected vocal channel 30 is clamped to the 16 slots.
    EXPECT_EQ (state.selectedSingerSlot, 16);
}

TEST (MixerWorkingState, OpeningTurnsASingleOldVoiceIntoAProfile)
{
    struct Case { bool levelValid; int levelChannel; const char* name; int slot; const char* expectedName; };
    // A valid level profile puts the old voice on its level channel, otherwise on the song's
    // selected vocal channel 3. Level channel 40 is clamped to 16, and a blank name becomes
    // "Singer Ch 3".
    const Case cases[] = { { true, 7, "Main Vocal", 7, "Main Vocal" }, { false, 7, "", 3, "Singer Ch 3" },
                           { true, 40, "X", 16, "X" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        auto state = xairState();
        state.song.selectedVocalChannel = 3;
        state.settings.voice = validVoice();
        state.settings.levelProfileValid = c.levelValid;
        state.settings.levelChannel = c.levelChannel;
        state.settings.voiceProfileName = c.name;
        // The peak level travels into the new profile together with the voice.
        state.settings.performancePeakDb = -3.0f;
        prepareSingersAndRack (state, DazodExternalMixerKind::xair);
        const auto& p = state.settings.singers[(size_t) c.slot - 1];
        EXPECT_TRUE (p.configured);
        EXPECT_EQ (p.channel, c.slot);
        EXPECT_EQ (p.name, c.expectedName);
        EXPECT_TRUE (p.voice.valid);
        EXPECT_EQ (p.performancePeakDb, -3.0f);
        EXPECT_EQ (countConfiguredProfiles (state.settings), 1);
    }

    // Settings with profiles are not seeded again.
    auto state = xairState();
    state.settings.voice = validVoice();
    state.settings.singers[9].configured = true;
    prepareSingersAndRack (state, DazodExternalMixerKind::xair);
    EXPECT_EQ (countConfiguredProfiles (state.settings), 1);
}

TEST (MixerWorkingState, OpeningAppliesTheDefaultSingerToANewXrSong)
{
    auto state = xairState ("XR18");
    auto& p = state.settings.singers[4];
    p.configured = true;
    p.name = "Dana";
    p.mixerSetupConfigured = true;   // legacy: gets a generic set-up
    state.detectedModel = nullptr;   // generic model: the generic set-up applies
    state.song.selectedVocalChannel = 2;

    // With no default singer set, the one configured profile, channel 5, becomes the default. It
    // is selected over the song's channel 2, its song singer is configured, and its name becomes
    // the voice profile name.
    prepareSingersAndRack (state, DazodExternalMixerKind::xair);
    EXPECT_TRUE (state.settings.defaultSingerConfigured);
    EXPECT_EQ (state.settings.defaultSingerChannel, 5);
    EXPECT_TRUE (state.settings.singers[4].mixerSetups[0].configured);
    EXPECT_EQ (state.selectedSingerSlot, 5);
    EXPECT_EQ (state.song.selectedVocalChannel, 5);
    EXPECT_TRUE (state.song.singers[4].configured);
    EXPECT_EQ (state.settings.voiceProfileName, "Dana");

    // A singer state of the song with a profile takes over the profile's defaults.
    auto older = xairState();
    older.settings.singers[1].configured = true;
    older.song.singers[1].configured = true;
    older.song.singers[1].routingMode = DazodVocalRouting::parallel;
    older.song.singers[1].parallelChannel = 70;
    older.song.singers[1].dynamics.gateEnabled = true;
    // Song singer 2, whose profile is configured, writes its routing, gate and parallel channel
    // into the profile's defaults and sets the legacy flag. Parallel channel 70 is clamped to 64.
    prepareSingersAndRack (older, DazodExternalMixerKind::xair);
    const auto& q = older.settings.singers[1];
    EXPECT_TRUE (q.mixerSetupConfigured);
    EXPECT_EQ (q.defaultRoutingMode, DazodVocalRouting::parallel);
    EXPECT_EQ (q.defaultParallelChannel, 64);
    EXPECT_TRUE (q.defaultGateEnabled);
}

TEST (MixerWorkingState, ProfileUseAndAdoptedChannelNames)
{
    auto state = xairState ("XR12");
    state.song.singers[2].configured = true;
    state.song.singers[2].profileSourceChannel = 9;
    state.song.singers[3].profileSourceChannel = 10;   // not configured
    // A profile counts as used only when a configured song singer names it as
    // profileSourceChannel. Channels 0 and 65 lie outside the profiles.
    EXPECT_TRUE (isVocalProfileUsedBySong (state, 9));
    EXPECT_FALSE (isVocalProfileUsedBySong (state, 10));
    EXPECT_FALSE (isVocalProfileUsedBySong (state, 0));
    EXPECT_FALSE (isVocalProfileUsedBySong (state, 65));

    state.settings.singers[1].name = "Kept";
    state.settings.singers[2].configured = true;
    // Supplies a mixer channel name for some channels and returns false for the rest.
    const auto names = [] (int channel, juce::String& name)
    {
        switch (channel)
        {
            case 1: name = "  Lead\x1b[2J Vox\n "; return true;
            case 2: name = "Other"; return true;     // named profile
            case 3: name = "Other"; return true;     // configured profile
            case 4: name = "   "; return true;       // blank
            case 5: name = juce::String::repeatedString ("A", 100); return true;
            case 13: name = "Beyond"; return true;   // beyond an XR12
            default: return false;
        }
    };
    // Adoption needs XR/MR and a true third argument; both refusals return false and leave every
    // name as it was.
    EXPECT_FALSE (adoptMixerChannelNames (state, DazodExternalMixerKind::xair, false, names));
    EXPECT_FALSE (adoptMixerChannelNames (state, DazodExternalMixerKind::flow8, true, names));
    EXPECT_EQ (state.settings.singers[0].name, "");

    // Channel 1's name is trimmed and its control characters removed. Names go only into profiles
    // that are neither named nor configured, so profiles 2 and 3 are skipped. The blank name of 4
    // is ignored, name 5 is cut to 64 characters, and channel 13 lies past the XR12's 12.
    EXPECT_TRUE (adoptMixerChannelNames (state, DazodExternalMixerKind::xair, true, names));
    EXPECT_EQ (state.settings.singers[0].name, "Lead[2J Vox");
    EXPECT_EQ (state.settings.singers[1].name, "Kept");
    EXPECT_EQ (state.settings.singers[2].name, "");
    EXPECT_EQ (state.settings.singers[3].name, "");
    EXPECT_EQ (state.settings.singers[4].name.length(), 64);
    EXPECT_EQ (state.settings.singers[12].name, "");
    EXPECT_FALSE (state.settings.singers[0].configured);   // named, not configured
    EXPECT_FALSE (adoptMixerChannelNames (state, DazodExternalMixerKind::xair, true, names));   // nothing new
}

//==============================================================================
TEST (MixerWorkingState, SingerSetupControlsFromTheModelsSetup)
{
    auto state = xairState ("XR12");
    state.selectedSingerSlot = 3;
    auto& p = state.settings.singers[2];
    p.configured = true;
    auto& m = p.mixerSetups[5];   // XR12
    m.configured = true;
    m.micInputChannel = 15;
    m.dynamicsChannel = 4;
    m.parallelChannel = 0;
    m.routingMode = DazodVocalRouting::parallel;
    m.compressorEnabled = true;
    m.dynamicsRecall = false;
    m.fxUse = { true, true, false, true };
    auto& s = state.song.singers[2];
    s.configured = true;
    s.fxSend = {};
    s.fxSend.fill (-60.0f);
    s.fxSend[1] = -8.0f;
    s.fxSend[3] = -80.0f;

    auto controls = controlsFor (DazodExternalMixerKind::xair);
    // The XR12 set-up of slot 3 fills the controls. Mic input 15 is clamped to 12, the dynamics
    // channel is 4, parallel channel 0 becomes feed id 1 and parallel routing id 2. The gate is
    // off, the compressor on and recall off.
    loadSingerMixerSetupControls (state, DazodExternalMixerKind::xair, controls);
    EXPECT_EQ (controls.singerProfileId, 3);   // none in the box: the selected slot
    EXPECT_EQ (controls.micInputId, 12);
    EXPECT_EQ (controls.vocalChannelId, 4);
    EXPECT_EQ (controls.fxFeedId, 1);
    EXPECT_EQ (controls.routingId, 2);
    EXPECT_FALSE (controls.includeGate);
    EXPECT_TRUE (controls.includeCompressor);
    EXPECT_FALSE (controls.recallDynamics);
    EXPECT_TRUE (controls.singerUseGlobalRack);

    struct Row { bool use; float send; bool slider; };
    // A send in use shows the singer's stored level when above -60 dB (send 2 at -8) and -18 dB
    // otherwise, which covers send 4 stored at -80. Unused send 3 shows -60 with its slider off,
    // though its use box stays enabled.
    const Row rows[] = { { true, -18.0f, true }, { true, -8.0f, true }, { false, -60.0f, false }, { true, -18.0f, true } };
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE ((int) k + 1);
        EXPECT_EQ (controls.sendRows[k].use, rows[k].use);
        EXPECT_TRUE (controls.sendRows[k].useEnabled);
        EXPECT_EQ (controls.sendRows[k].sendDb, rows[k].send);
        EXPECT_EQ (controls.sendRows[k].sliderEnabled, rows[k].slider);
    }

    // Without the global rack no row is in use; an unconfigured singer sends nothing.
    m.useGlobalFxRack = false;
    s.configured = false;
    controls.singerProfileId = 20;   // beyond an XR12: 12, whose profile has no set-up
    loadSingerMixerSetupControls (state, DazodExternalMixerKind::xair, controls);
    // Profile id 20 is clamped to 12 and written back into the controls.
    EXPECT_EQ (controls.singerProfileId, 12);
    controls.singerProfileId = 3;
    loadSingerMixerSetupControls (state, DazodExternalMixerKind::xair, controls);
    for (const auto& row : controls.sendRows)
    {
        EXPECT_FALSE (row.useEnabled);
        EXPECT_FALSE (row.sliderEnabled);
        EXPECT_EQ (row.sendDb, -60.0f);
    }

    auto flow = controlsFor (DazodExternalMixerKind::flow8);
    flow.micInputId = 9;
    loadSingerMixerSetupControls (state, DazodExternalMixerKind::flow8, flow);
    EXPECT_EQ (flow.micInputId, 9);   // XR/MR only
}

TEST (MixerWorkingState, DynamicsEnablementPerKind)
{
    struct Case { DazodExternalMixerKind kind; int strip; bool gate, compressor, autoGain;
                  bool gateOn, compressorOn, recallOn, designOn, autoGainOn; };
    // On XR/MR everything is usable unless AUTO VOCAL GAIN runs, which leaves only the gate and
    // the compressor. On a FLOW 8 strip, recall and design need the compressor checked and AUTO
    // VOCAL GAIN is never usable. Strip 7 and kind none disable everything.
    const Case cases[] = {
        { DazodExternalMixerKind::xair, 0, true, false, false,   true, true, true, true, true },
        { DazodExternalMixerKind::xair, 0, false, false, true,   true, true, false, false, false },
        { DazodExternalMixerKind::flow8, 3, true, false, false,  false, true, false, false, false },   // a FLOW 8 has no gate
        { DazodExternalMixerKind::flow8, 3, false, true, false,  false, true, true, true, false },
        { DazodExternalMixerKind::flow8, 7, false, true, false,  false, false, false, false, false },  // USB / BT
        { DazodExternalMixerKind::none, 0, true, true, false,     false, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.kind) + " " + juce::String (c.strip));
        auto controls = controlsFor (c.kind);
        controls.singerProfileId = c.strip;
        controls.includeGate = c.gate;
        controls.includeCompressor = c.compressor;
        const auto e = dynamicsEnablement (controls, c.autoGain);
        EXPECT_EQ (e.gate, c.gateOn);
        // vocalLead follows the gate flag in every row.
        EXPECT_EQ (e.vocalLead, c.gateOn);
        EXPECT_EQ (e.compressor, c.compressorOn);
        EXPECT_EQ (e.recallDynamics, c.recallOn);
        EXPECT_EQ (e.designDynamics, c.designOn);
        EXPECT_EQ (e.autoVocalGain, c.autoGainOn);
    }
}

TEST (MixerWorkingState, FxParameterSlidersOfAType)
{
    DazodSmartVocalSpaceState space;
    space.algorithm = 3;
    // Smart effect ids above 100 give the id minus 100; smaller ids give the space's algorithm.
    EXPECT_EQ (fxParameterType (space, 1), 3);
    EXPECT_EQ (fxParameterType (space, 4), 3);
    EXPECT_EQ (fxParameterType (space, 100), 0);
    EXPECT_EQ (fxParameterType (space, 101), 1);

    // Type 0 gives 12 sliders. The tooltip is the type name, " - " and the parameter name. DECAY
    // runs 0.2 to 5 with skew midpoint 1, the geometric middle of that range. The first slider is
    // linear with a step of 2.
    const auto sliders = fxParameterSliders (0);
    ASSERT_EQ (sliders.size(), 12u);
    EXPECT_EQ (sliders[1].tooltip, xairFxTypeName (0) + " - DECAY");
    EXPECT_EQ (sliders[1].minimum, 0.2f);
    EXPECT_EQ (sliders[1].maximum, 5.0);
    EXPECT_NEAR (*sliders[1].skewMidPoint, 1.0, 1.0e-6);
    EXPECT_FALSE (sliders[0].skewMidPoint.has_value());
    EXPECT_EQ (sliders[0].interval, 2.0);
    // No type 0 through 21 gives more than 16 sliders, and type 15 gives none.
    for (int type = 0; type <= 21; ++type)
        EXPECT_LE (fxParameterSliders (type).size(), 16u);
    EXPECT_TRUE (fxParameterSliders (15).empty());
}

TEST (MixerWorkingState, GetSongStateUsesTheShownKind)
{
    auto state = flow8State();
    auto controls = controlsFor (DazodExternalMixerKind::flow8);
    controls.recallOnPlay = true;
    // The collected song has the FLOW 8 kind and keeps recall on play from the controls, where
    // kind none would turn recall off.
    const auto song = getSongState (state, controls);
    EXPECT_EQ (song.kind, DazodExternalMixerKind::flow8);
    EXPECT_TRUE (song.recallOnPlay);
}
