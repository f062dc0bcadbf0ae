/*
 * Tests the text lines that the mixer setup window shows for live effect delivery, and the two-way
 * sync between the window's effect controls and the mixer's reported effect state. The first tests
 * call the delivery builders with hand-built racks, singers and Live Space settings, and compare
 * exact strings and colours. The sync tests drive LiveFxSync through SyncRig. In that rig,
 * FakeReadout answers mixer reads with values the test sets, and ManualClock fixes the time so
 * holds end at chosen moments. Each tick passes the readout, window controls, Live Space settings
 * and song to LiveFxSync::sync, which may edit the song and returns updates for the window.
 */
#include <gtest/gtest.h>

#include "mixersession/LiveFxDelivery.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "support/ManualClock.h"

#include <map>

// The live delivery texts of the mixer setup window and its two-way effect sync, without a window.

namespace
{
// Hotel Function Room, empty, typically furnished: 0.72 s, reverb +4.12 dB, delay +5.24 dB.
DazodLiveSpaceSettings hotelRoom()
{
    // Only the built-in venue is chosen; every other field keeps its default, and enabled must
    // default to on, since liveSpaceOff is the only place it is cleared.
    DazodLiveSpaceSettings s;
    s.activeBuiltInId = 3;
    return s;
}

DazodLiveSpaceSettings liveSpaceOff()
{
    // Built from hotelRoom so the off case differs from the on case only in enabled, isolating
    // what disabling alone changes.
    auto s = hotelRoom();
    s.enabled = false;
    return s;
}

// n is the 1-based slot number as printed (FX1, FX2, ...), so the rack index is n - 1.
void useRackSlot (SmartVocalFxSlots& rack, int n, int algorithm)
{
    auto& slot = rack[(size_t) n - 1];
    // Both flags are set because a configured slot that is not enabled is left out of the send
    // line.
    slot.configured = slot.enabled = true;
    slot.fxSlot = n;
    slot.algorithm = algorithm;
    // The slot starts from the algorithm's default parameters, which become the "before" values in
    // the delivery lines, such as HI CUT 20000 Hz.
    slot.effectParam = xairFxDefaultParameters (algorithm);
}

// Sets the REVERB EQ - WET ONLY choice for one test and puts it back.
struct WetEqPreset
{
    // exchange stores the new choice and returns the one before, which the destructor puts back so
    // later tests see the original choice.
    explicit WetEqPreset (int preset) : previous (reverbWetEqPreset.exchange (preset)) {}
    ~WetEqPreset() { reverbWetEqPreset.store (previous); }
    int previous;
};
} // namespace

TEST (LiveFxDelivery, ParameterValuesAreWrittenByTheirStep)
{
    auto definition = [] (float step, const char* unit)
    {
        XAirFxParameterDefinition d;
        d.step = step;
        d.unit = unit;
        return d;
    };
    // The expected strings show the step sets the number of decimals: 0.01 gives two, 0.5 gives
    // one, and 1 or more gives none.
    EXPECT_EQ (formatFxParameterValue (1.5749f, definition (0.01f, "s")), "1.57 s");
    EXPECT_EQ (formatFxParameterValue (-3.46f, definition (0.5f, "dB")), "-3.5 dB");
    // With no decimals, 2.5 is written as 2 while 3.5 below is written as 4, so ties go to the
    // even digit.
    EXPECT_EQ (formatFxParameterValue (2.5f, definition (1.0f, "ms")), "2 ms");
    EXPECT_EQ (formatFxParameterValue (3.5f, definition (2.0f, "")), "4");
    // A step of 10 does not snap to tens: 19794.4 is only rounded to a whole number.
    EXPECT_EQ (formatFxParameterValue (19794.4f, definition (10.0f, "Hz")), "19794 Hz");
}

TEST (LiveFxDelivery, SendLinesListTheSlotsInUseWithTheirLiveLevels)
{
    SmartVocalFxSlots rack;
    useRackSlot (rack, 1, 0);    // Hall Reverb
    useRackSlot (rack, 2, 10);   // Stereo Delay
    useRackSlot (rack, 3, 5);    // in use, its send off
    useRackSlot (rack, 4, 0);
    rack[3].enabled = false; // configured but off: never listed
    DazodSmartVocalSingerState singer;
    singer.configured = true;
    // fxSend is indexed like the rack, so fxSend[0] is the send to slot 1.
    singer.fxSend[0] = -2.0f;
    singer.fxSend[1] = -20.0f;
    singer.fxSend[2] = -60.0f;
    singer.fxSend[3] = -10.0f;

    auto reverbSecond = rack;
    reverbSecond[1].algorithm = 0;
    auto notConfigured = singer;
    notConfigured.configured = false;
    auto quiet = singer;
    quiet.fxSend[0] = -59.95f;   // counts as off
    // Listed, because it is above the off level: -59.9 + 5.24 = -54.66, shown as -54.7.
    quiet.fxSend[1] = -59.9f;
    auto silent = singer;
    std::fill (silent.fxSend.begin(), silent.fxSend.end(), -60.0f);

    const auto xair = DazodExternalMixerKind::xair;
    const auto flow8 = DazodExternalMixerKind::flow8;
    // Case holds references to singer and rack, which are locals that outlive the array.
    struct Case { const char* what; DazodExternalMixerKind kind; int slot; const char* name; const DazodSmartVocalSingerState& singer;
                  const SmartVocalFxSlots& rack; DazodLiveSpaceSettings live; const char* line; };
    // Hotel room: FX1 reverb -2 + 4.12 = 2.12 is shown as 0.0, so levels stop at 0 dB; FX2 delay
    // -20 + 5.24 = -14.76 gives -14.8, a reverb there gives -20 + 4.12 = -15.88, so -15.9. On FLOW
    // 8, slot 2 is labelled and compensated as a delay even with a reverb algorithm. A blank name
    // falls back to "Singer" plus the slot argument, and "  Anna " is trimmed.
    const Case cases[] = {
        { "XR/MR", xair, 1, "  Anna ", singer, rack, hotelRoom(),
          "LIVE MIXER DELIVERY - Anna | FX1 Reverb: -2.0 -> 0.0 dB | FX2 Delay: -20.0 -> -14.8 dB" },
        { "XR/MR reverb in slot 2", xair, 1, "Anna", singer, reverbSecond, hotelRoom(),
          "LIVE MIXER DELIVERY - Anna | FX1 Reverb: -2.0 -> 0.0 dB | FX2 Reverb: -20.0 -> -15.9 dB" },
        { "FLOW 8: slot 2 is the delay", flow8, 1, "Anna", singer, reverbSecond, hotelRoom(),
          "LIVE MIXER DELIVERY - Anna | FX1 Reverb: -2.0 -> 0.0 dB | FX2 Delay: -20.0 -> -14.8 dB" },
        { "Live Space off", xair, 1, "Anna", singer, rack, liveSpaceOff(),
          "LIVE MIXER DELIVERY - Anna | FX1 Reverb: -2.0 -> -2.0 dB | FX2 Delay: -20.0 -> -20.0 dB" },
        { "not configured, no name", xair, 3, "  ", notConfigured, rack, hotelRoom(),
          "LIVE MIXER DELIVERY - Singer 3 | Singer not configured for this song" },
        { "at the edge of off", xair, 1, "Anna", quiet, rack, hotelRoom(),
          "LIVE MIXER DELIVERY - Anna | FX2 Delay: -59.9 -> -54.7 dB" },
        { "every send off", xair, 1, "Anna", silent, rack, hotelRoom(),
          "LIVE MIXER DELIVERY - Anna | No active singer FX sends for this song" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto line = buildSendDeliveryLine (c.kind, c.slot, c.name, c.singer, c.rack, c.live);
        EXPECT_EQ (line.text, c.line);
        // The colour depends only on whether Live Space is enabled, not on which lines were
        // produced.
        EXPECT_EQ (line.colour, c.live.enabled ? juce::Colour (0xff49b6ff) : juce::Colours::white.withAlpha (0.7f));
    }
}

TEST (LiveFxDelivery, TheEffectLineListsAtMostFiveChangedParametersFeedbackIncluded)
{
    // Preset 1 leaves the reverb cut filters to the venue translation; preset 2 below moves them
    // even with Live Space off.
    const WetEqPreset neutral (1);
    SmartVocalFxSlots delayAndHall;
    useRackSlot (delayAndHall, 1, 10);
    useRackSlot (delayAndHall, 2, 0);
    SmartVocalFxSlots room;
    useRackSlot (room, 2, 3);
    const SmartVocalFxSlots none;

    const auto xair = DazodExternalMixerKind::xair;
    struct Case { const char* what; DazodExternalMixerKind kind; const SmartVocalFxSlots& rack; DazodLiveSpaceSettings live; const char* line; };
    // Off wins over FLOW 8: both kinds print the same off text. An empty rack gives the
    // no-controls text rather than an empty list.
    const Case cases[] = {
        // The delay's own FEED L and FEED R are feedback too; the hall in slot 2 is past the five.
        { "five of the delay", xair, delayAndHall, hotelRoom(),
          "LIVE FX PARAM DELIVERY - FX1 HI CUT 20000 Hz -> 19794 Hz | FX1 FEED LO CUT 97 Hz -> 99 Hz | FX1 FEED L 30 % -> 27 % "
          "| FX1 FEED R 30 % -> 27 % | FX1 FEED HI CUT 20000 Hz -> 19794 Hz" },
        { "a room reverb", xair, room, hotelRoom(),
          "LIVE FX PARAM DELIVERY - FX2 PRE DELAY 6 ms -> 9 ms | FX2 DECAY 0.43 s -> 0.44 s | FX2 DAMP 3940 Hz -> 4026 Hz "
          "| FX2 LO CUT 83 Hz -> 84 Hz | FX2 HI CUT 5000 Hz -> 4949 Hz" },
        { "nothing in use", xair, none, hotelRoom(),
          "LIVE FX PARAM DELIVERY - no adjustable decay/predelay/tone/feedback controls in the selected FX" },
        { "Live Space off", xair, delayAndHall, liveSpaceOff(), "LIVE FX PARAM DELIVERY - off - song parameters unchanged" },
        { "FLOW 8", DazodExternalMixerKind::flow8, delayAndHall, hotelRoom(),
          "LIVE FX PARAM DELIVERY - FLOW: send translation active; native preset rhythm/character stays song-owned" },
        { "FLOW 8 with Live Space off", DazodExternalMixerKind::flow8, delayAndHall, liveSpaceOff(),
          "LIVE FX PARAM DELIVERY - off - song parameters unchanged" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (buildFxDeliveryLine (c.kind, c.rack, c.live), c.line);
    }

    // With Live Space off the wet EQ still narrows a reverb's cut filters on their way out.
    const WetEqPreset narrow (2);
    // narrow is destroyed before neutral, so the choice goes back to 1 and then to its value
    // before the test. With preset 2 only LO CUT changes, 83 to 500 Hz, and nothing else is
    // listed.
    EXPECT_EQ (buildFxDeliveryLine (xair, room, liveSpaceOff()), "LIVE FX PARAM DELIVERY - FX2 LO CUT 83 Hz -> 500 Hz");
}

TEST (LiveFxDelivery, TheVenueLineForABuiltInAndAMeasuredVenue)
{
    auto builtIn = hotelRoom();
    // The trim takes the reverb figure from +4.12 dB by the full 6 dB to -1.88, printed as -1.9.
    builtIn.manualTrimDb = -6.0f;
    const auto b = buildVenueEstimateLine (builtIn);
    EXPECT_EQ (b.line.text, "Using built-in estimate: Hotel Function Room | predicted performance decay ~0.72 s | confidence Good "
                            "| Reverb -1.9 dB | Delay +0.9 dB | Empty / setup | Typical furnished "
                            "| FX send + decay/predelay/tone/feedback translated at delivery only");
    EXPECT_EQ (b.line.colour, juce::Colours::white.withAlpha (0.82f));
    EXPECT_TRUE (b.furnishingEnabled);
    EXPECT_EQ (b.furnishingCaption, "ROOM FURNISHING - BUILT-IN ESTIMATE ONLY");

    // Measured at 1.2 s, tonight full: 0.936 s, reverb +3.30 and delay +4.96 dB, trim +1 dB.
    auto measured = hotelRoom();
    DazodLiveSpaceVenue club;
    club.name = "Club X";
    club.measured = true;
    // 1.2 s measured becomes ~0.94 s tonight, which is 0.936 rounded to two decimals.
    club.estimatedRt60Seconds = 1.2f;
    club.clapCount = 3;
    club.confidence = 0.9f;
    measured.venues.add (club);
    // activeBuiltInId is still 3 from hotelRoom, yet the line names Club X, so a matching custom
    // venue name takes precedence over the built-in.
    measured.activeCustomName = "Club X";
    measured.audienceLoadId = 4;
    measured.furnishingId = 1;   // not asked for a measured room
    measured.manualTrimDb = 1.0f;
    const auto m = buildVenueEstimateLine (measured);
    // Reverb +4.3 is the measured +3.30 plus the +1 dB trim; the furnishing setting is left out of
    // the line.
    EXPECT_EQ (m.line.text, "Using measured venue: Club X | predicted performance decay ~0.94 s | 3 claps | confidence High "
                            "| Reverb +4.3 dB | Delay +5.7 dB | Full audience "
                            "| FX send + decay/predelay/tone/feedback translated at delivery only");
    EXPECT_FALSE (m.furnishingEnabled);
    EXPECT_EQ (m.furnishingCaption, "ROOM FURNISHING - INCLUDED IN MEASUREMENT");

    const auto off = buildVenueEstimateLine (liveSpaceOff());
    EXPECT_EQ (off.line.text, "LIVE SPACE OFF - song-designed sends go to the mixer unchanged.");
    EXPECT_EQ (off.line.colour, juce::Colour (0xffffcc4d));

    EXPECT_EQ (venueCalibrationButtonText (DazodExternalMixerKind::xair), "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS)");
    EXPECT_EQ (venueCalibrationButtonText (DazodExternalMixerKind::flow8), "SELECT INPUT + MEASURE + SAVE VENUE (3 CLAPS)");
}

//==============================================================================
namespace
{
// What the mixer reports, set by the test.
struct FakeReadout final : LiveFxReadout
{
    bool isMonitorRunning() const override { return running; }
    bool getChannelSendLevel (int channel, int send, float& db) const override
    {
        // Sends are keyed by channel and send number; the rig uses channel 3, send 1.
        const auto it = sends.find ({ channel, send });
        if (it == sends.end())
            return false;
        db = it->second;
        return true;
    }
    bool getFxType (int slot, int& t) const override
    {
        // Only slot 1 is ever reported, and type -1 means no report has been made yet.
        if (slot != 1 || type < 0)
            return false;
        t = type;
        return true;
    }
    bool getFxParameter (int slot, int parameter, float& value, bool& isInteger) const override
    {
        // Parameters are keyed by their 1-based number. The tests fill them with control
        // positions, converting real values through SyncRig::position.
        const auto it = parameters.find (parameter);
        if (slot != 1 || it == parameters.end())
            return false;
        value = it->second;
        isInteger = false;
        return true;
    }
    // Only slot 1 has a revision; sync uses it to tell a new report from one it has already
    // handled.
    juce::int64 getFxRevision (int slot) const override { return slot == 1 ? revision : 0; }

    // A new report of slot 1.
    void report (int newType, std::map<int, float> newParameters)
    {
        type = newType;
        parameters = std::move (newParameters);
        ++revision;
    }

    bool running = true;
    std::map<std::pair<int, int>, float> sends;
    int type = -1;
    std::map<int, float> parameters;
    juce::int64 revision = 0;
};

// Stereo Delay on rack slot 1, sung on channel 3 by the first singer, delivered from the window.
struct SyncRig
{
    // Song and controls start in agreement: slot 1, algorithm 10, channel 3, send -20 dB, sliders
    // at the defaults. A tick changes something only when a test alters the mixer, the clock or a
    // precondition.
    SyncRig()
    {
        useRackSlot (song.fxSlots, 1, 10);
        song.space.enabled = true;
        song.space.fxSlot = 1;
        song.space.algorithm = 10;
        song.space.effectParam = xairFxDefaultParameters (10);
        song.space.vocalChannel = 3;
        song.space.sendDb = -20.0f;
        song.singers[0].configured = true;
        song.singers[0].channel = 3;
        song.singers[0].fxSend[0] = -20.0f;

        controls.kindIsXAir = true;
        controls.rackSlot = 1;
        controls.rackSlotAppliedLive = true;
        controls.feedChannel = 3;
        controls.singerIndex = 0;
        controls.sendSliderDb = -20.0f;
        // 110 pairs with algorithm 10; the sync test expects 105 once the mixer reports type 5.
        controls.effectBoxId = 110;
        controls.parameterSliders = song.space.effectParam;
    }

    // One pass of the two-way sync; the rig's song is edited in place and the returned updates are
    // what the window would apply.
    LiveFxControlUpdates tick() { return sync.sync (mixer, controls, live, song); }

    static float position (int type, int parameter, float value)
    {
        // parameter is 1-based, so the catalogue index is parameter - 1.
        return buildXAirFxParameterCatalogue (type)[parameter - 1].positionFromValue (value);
    }

    // Starting at 1000 ms makes a delivery's 2500 ms hold end at 3500.
    ManualClock clock { 1000 };
    LiveFxSync sync { clock };
    FakeReadout mixer;
    LiveFxControls controls;
    // Live Space starts off, so mixer parameter values flow into the song; tests needing
    // translation set hotelRoom.
    DazodLiveSpaceSettings live = liveSpaceOff();
    DazodExternalMixerSongState song;
};
} // namespace

// Each case breaks one precondition. The tick must leave the song untouched and return no updates.
// It must not record the mixer's revision 1, so the report is still unseen once the precondition
// holds again.
TEST (LiveFxSync, OnlyASlotDeliveredFromThisWindowWithNothingStagedIsSynced)
{
    struct Case { const char* what; std::function<void (SyncRig&)> change; };
    const Case cases[] = {
        { "never delivered", [] (SyncRig& r) { r.controls.rackSlotAppliedLive = false; } },
        { "an edit is staged", [] (SyncRig& r) { r.controls.editStaged = true; } },
        { "no monitor", [] (SyncRig& r) { r.mixer.running = false; } },
        { "FLOW 8", [] (SyncRig& r) { r.controls.kindIsXAir = false; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SyncRig rig;
        c.change (rig);
        rig.mixer.sends[{ 3, 1 }] = -5.0f;
        rig.mixer.report (5, { { 1, 0.9f } });
        const auto before = rig.song;
        const auto updates = rig.tick();
        EXPECT_TRUE (rig.song == before);
        EXPECT_FALSE (updates.songChanged || updates.sendSliderDb || updates.effectBoxId || updates.statusText);
        EXPECT_EQ (rig.sync.getLastSyncedRevision(), 0);
    }
}

// With Live Space on the mixer holds translated values: the type follows the mixer, the song's
// parameters stay; the send follows the mixer minus the venue's compensation.
TEST (LiveFxSync, WithLiveSpaceOnTheTypeFollowsTheMixerButTheSongKeepsItsParameters)
{
    SyncRig rig;
    rig.live = hotelRoom();
    rig.mixer.sends[{ 3, 1 }] = -10.0f;
    rig.mixer.report (5, { { 1, 0.9f }, { 2, 0.1f } });   // Plate Reverb, its knobs turned
    const auto parameters = rig.song.space.effectParam;

    // The send is taken back through the delay's +5.24 dB before the type switches to Plate
    // Reverb: -10 - 5.24 = -15.24.
    const auto updates = rig.tick();
    EXPECT_TRUE (updates.songChanged);
    EXPECT_NEAR (rig.song.space.sendDb, -10.0f - 5.24f, 1e-3);   // the delay's compensation: the send came first
    EXPECT_NEAR (rig.song.singers[0].fxSend[0], -15.24f, 1e-3);
    ASSERT_TRUE (updates.sendSliderDb.has_value());
    EXPECT_NEAR (*updates.sendSliderDb, -15.24f, 1e-3);
    // The new type goes to both the live-space copy and rack slot 1, and the effect box moves to
    // 105.
    EXPECT_EQ (rig.song.space.algorithm, 5);
    EXPECT_EQ (rig.song.fxSlots[0].algorithm, 5);
    EXPECT_EQ (updates.effectBoxId, 105);
    EXPECT_TRUE (updates.refreshParameterControls);
    // With Live Space on, the mixer's values are translated ones, so the song keeps its parameters
    // and no slider is moved.
    EXPECT_EQ (rig.song.space.effectParam, parameters);
    EXPECT_EQ (rig.song.fxSlots[0].effectParam, parameters);
    for (const auto& slider : updates.parameterSliders)
        EXPECT_FALSE (slider.has_value());
    EXPECT_EQ (updates.statusText, juce::String ("LIVE FX1 - Plate Reverb | Live Space delivery translated; song values protected"));
    EXPECT_EQ (rig.sync.getLastSyncedRevision(), 1);

    // The same revision is not processed twice; a dragged send slider is left alone.
    rig.controls.sendSliderDragging = true;
    // The send changes without a new report; the dragged slider keeps -30 out of the song.
    rig.mixer.sends[{ 3, 1 }] = -30.0f;
    const auto again = rig.tick();
    EXPECT_FALSE (again.songChanged || again.statusText || again.sendSliderDb);
    EXPECT_NEAR (rig.song.space.sendDb, -15.24f, 1e-3);
}

// A delivered value that the mixer confirms ends its hold at once; a different report is
// ignored until the hold runs out (2500 ms after an apply, 1800 ms after a live edit).
TEST (LiveFxSync, HoldsEndOnConfirmationOrExpiry)
{
    SyncRig rig;
    rig.sync.rememberDelivery (rig.song.space, rig.live);   // at 1000: held until 3500
    EXPECT_TRUE (rig.sync.isSendHeld() && rig.sync.isTypeHeld() && rig.sync.isParameterHeld (12) && ! rig.sync.isParameterHeld (13));

    // The mixer still runs the old type: the tick stops and the revision waits.
    rig.mixer.sends[{ 3, 1 }] = -35.0f;
    // Type 0 differs from the held type 10, so the tick stops before the send and leaves the
    // revision unrecorded.
    rig.mixer.report (0, {});
    auto updates = rig.tick();
    EXPECT_EQ (rig.song.space.algorithm, 10);
    EXPECT_FALSE (updates.statusText.has_value());
    EXPECT_EQ (rig.sync.getLastSyncedRevision(), 0);
    EXPECT_NEAR (rig.song.space.sendDb, -20.0f, 1e-6);   // -35 is not what was sent: held

    // The delivered type and FEED L come back; TIME differs from what was sent.
    rig.mixer.sends[{ 3, 1 }] = -20.1f;                 // within 0.15 dB of the delivery
    // Type 10 and FEED L at 30 match the delivery and end those holds, and -20.1 is close enough
    // to end the send hold. TIME at 500 differs from the delivered value, so parameter 2 stays
    // held and the song keeps 223.
    rig.mixer.report (10, { { 10, SyncRig::position (10, 10, 30.0f) }, { 2, SyncRig::position (10, 2, 500.0f) } });
    updates = rig.tick();
    EXPECT_FALSE (rig.sync.isSendHeld());
    EXPECT_FALSE (rig.sync.isTypeHeld());
    EXPECT_FALSE (rig.sync.isParameterHeld (10));
    EXPECT_TRUE (rig.sync.isParameterHeld (2));
    EXPECT_NEAR (rig.song.space.effectParam[1], 223.0f, 1e-6);
    EXPECT_FALSE (updates.parameterSliders[1].has_value());
    EXPECT_NEAR (rig.song.space.sendDb, -20.1f, 1e-5);  // confirmed, then taken as the mixer has it
    EXPECT_EQ (updates.statusText, juce::String ("LIVE FX1 - Stereo Delay | two-way controls synced"));

    // Each tick needs a new report, because a revision already handled is skipped. At 3499 the
    // hold still holds.
    rig.clock.set (3499);
    rig.mixer.report (10, { { 2, SyncRig::position (10, 2, 500.0f) } });
    rig.tick();
    EXPECT_NEAR (rig.song.space.effectParam[1], 223.0f, 1e-6);

    // At 3500 the hold has run out, so 500 reaches both song copies and slider 2.
    rig.clock.set (3500);
    rig.mixer.report (10, { { 2, SyncRig::position (10, 2, 500.0f) } });
    updates = rig.tick();
    EXPECT_FALSE (rig.sync.isParameterHeld (2));
    EXPECT_NEAR (rig.song.space.effectParam[1], 500.0f, 0.01f);
    EXPECT_NEAR (rig.song.fxSlots[0].effectParam[1], 500.0f, 0.01f);
    ASSERT_TRUE (updates.parameterSliders[1].has_value());
    EXPECT_NEAR (*updates.parameterSliders[1], 500.0f, 0.01f);

    // A live edit holds its parameter for 1800 ms.
    rig.sync.rememberLiveParameterEdit (11, 40.0f);          // FEED R, at 3500
    // The edit's own 40 never enters the song: it stays at the delivered 30 until 5300, 1800 ms
    // after the edit, when the mixer's 60 is taken.
    rig.clock.set (5299);
    rig.mixer.report (10, { { 11, SyncRig::position (10, 11, 60.0f) } });
    rig.tick();
    EXPECT_NEAR (rig.song.space.effectParam[10], 30.0f, 1e-6);
    rig.clock.set (5300);
    rig.mixer.report (10, { { 11, SyncRig::position (10, 11, 60.0f) } });
    rig.tick();
    EXPECT_NEAR (rig.song.space.effectParam[10], 60.0f, 1e-4);

    // There is no new report before these ticks, yet the song takes -40 at 7100, so the send is
    // read even on a tick without a new revision. It stays at -20.1, not the edit's -8, while
    // held.
    rig.sync.rememberLiveSendEdit (-8.0f);
    rig.mixer.sends[{ 3, 1 }] = -40.0f;
    rig.clock.set (7099);
    rig.tick();
    EXPECT_NEAR (rig.song.space.sendDb, -20.1f, 1e-5);
    rig.clock.set (7100);
    rig.tick();
    EXPECT_NEAR (rig.song.space.sendDb, -40.0f, 1e-5);
}

// Reports no mixer should send: an unknown type moves nothing (its revision counts as seen); a
// value beyond its parameter's range reaches the song at the limit.
TEST (LiveFxSync, ForeignTypesAndValuesBeyondTheirRangeMoveNothingButAClampedValue)
{
    SyncRig rig;
    // Type 17 is not one the rig knows. Unlike a blocked tick, its revision is recorded as seen,
    // yet nothing else changes.
    rig.mixer.report (17, { { 1, 0.2f } });
    const auto before = rig.song;
    auto updates = rig.tick();
    EXPECT_TRUE (rig.song == before);
    EXPECT_FALSE (updates.statusText.has_value() || updates.effectBoxId.has_value());
    EXPECT_EQ (rig.sync.getLastSyncedRevision(), 1);

    // Live Space is off here, so reported values flow into the song. Values far outside a
    // parameter's range stop at its limits, and a NaN leaves the song's earlier value.
    rig.mixer.report (10, { { 1, 57.0f }, { 2, -3.0f }, { 3, 99.0f }, { 4, std::nanf ("") } });
    updates = rig.tick();
    EXPECT_EQ (rig.song.space.effectParam[0], 100.0f);   // MIX
    EXPECT_EQ (rig.song.space.effectParam[1], 1.0f);     // TIME
    EXPECT_EQ (rig.song.space.effectParam[2], 2.0f);     // MODE: ST, X, M
    EXPECT_EQ (rig.song.space.effectParam[3], before.space.effectParam[3]);
}
