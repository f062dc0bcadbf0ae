/*
 * Each case feeds the strip's free functions and small classes literal inputs and compares the
 * results with fixed values, so no socket, MIDI device or thread is involved. Small helpers build
 * recalls, MIDI device lists and analyses. A recall passes through stripControlsFromRecall, and
 * the controls it gives then feed the enablement, gain-section, meter-tick and recall-back
 * functions. Timing code runs on a ManualClock, in several cases started just below the 32-bit
 * wrap, so elapsed times must come out right across unsigned overflow. Choice ids put the
 * placeholder at 1, so a channel sits one place above its number and a MIDI device two places
 * above its index.
 */
#include <gtest/gtest.h>

#include "mixersession/SourceStripLogic.h"
#include "mixersession/MixerWorkingState.h"
#include "support/ManualClock.h"
#include "mixersession/MixerKindNames.h"

// The plain logic of the mixer window's source strips: recall round trips per mixer kind, the
// meter, the status words, the gain check's arithmetic, the pacing of live sends, the model and
// FLOW 8 output choices and the settings handed to the controller.

namespace
{

// Builds an enabled recall with mute and gain recall on, muted true and the gain fixed at 12.5 dB;
// the meter-tick case measures its 0.2 dB follow tolerance against that 12.5.
DazodExternalMixerChannelRecall recallWith (int channelA, int channelB, int gainMode, float levelDb)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = true;
    r.channelA = channelA;
    r.channelB = channelB;
    // Level recall is off while levelDb is still set: the XR/MR round trip below expects levelDb
    // back all the same.
    r.recallLevel = false;
    r.levelDb = levelDb;
    r.recallMute = true;
    r.muted = true;
    r.recallGain = true;
    r.gainMode = gainMode;
    r.gainDb = 12.5f;
    return r;
}

// Keeps the order given, which matters because chooseFlow8Output numbers devices by position, the
// first at id 2 after the placeholder at id 1.
juce::Array<juce::MidiDeviceInfo> devices (std::initializer_list<std::pair<const char*, const char*>> namesAndIds)
{
    juce::Array<juce::MidiDeviceInfo> list;
    for (const auto& [name, id] : namesAndIds)
        list.add (juce::MidiDeviceInfo (name, id));
    return list;
}

// Returns a text no choice carries when the id is absent, so a failed lookup shows in the
// comparison instead of matching an empty string.
juce::String textOfId (const std::vector<StripChoice>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id)
            return item.text;
    return "<missing>";
}

// Marks both loudness and peak valid; callers clear peakValid to reach the no-analysis path.
DazodExternalMixerAnalysis analysisWith (float lufs, float peak, float songGain = 0.0f)
{
    DazodExternalMixerAnalysis a;
    a.loudnessValid = true;
    a.integratedLufs = lufs;
    a.peakValid = true;
    a.peakDb = peak;
    a.songGainDb = songGain;
    return a;
}
}

//==============================================================================
TEST (SourceStripRecall, ChannelBoxesPerKind)
{
    // XR/MR puts the placeholder at id 1 and Ch 1 to Ch 16 at ids 2 to 17; a second argument of 1
    // turns the placeholder into None.
    const auto xa = stripChannelChoices (xair, 0);
    ASSERT_EQ (xa.size(), 17u);
    EXPECT_EQ (xa.front(), (StripChoice { 1, "Choose..." }));
    EXPECT_EQ (xa[1], (StripChoice { 2, "Ch 1" }));
    EXPECT_EQ (xa.back(), (StripChoice { 17, "Ch 16" }));
    EXPECT_EQ (stripChannelChoices (xair, 1).front().text, "None");

    const auto fl = stripChannelChoices (flow8, 0);
    ASSERT_EQ (fl.size(), 8u);
    EXPECT_EQ (textOfId (fl, 6), "Input 5/6");
    EXPECT_EQ (textOfId (fl, 8), "USB / BT");
    EXPECT_EQ (stripChannelChoices (none, 0).size(), 1u);

    // A valid channel n maps to id n + 1; zero, negative and past-the-end channels (17 on XR/MR,
    // 12 on FLOW 8), and every channel of the none kind, map to id 1, the placeholder.
    struct Case { DazodExternalMixerKind kind; int channel; int id; };
    const Case cases[] = { { xair, 0, 1 }, { xair, -3, 1 }, { xair, 1, 2 }, { xair, 16, 17 }, { xair, 17, 1 },
                           { flow8, 7, 8 }, { flow8, 12, 1 }, { none, 3, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (stripChannelIdFor (c.kind, 0, c.channel), c.id) << (int) c.kind << " channel " << c.channel;
    // Going back, ids 0 and 1 both give channel 0, unmapped, and any other id gives id minus 1, as
    // 9 gives 8.
    EXPECT_EQ (stripChannelFromId (1), 0);
    EXPECT_EQ (stripChannelFromId (0), 0);
    EXPECT_EQ (stripChannelFromId (9), 8);
}

TEST (SourceStripRecall, RoundTripsKeepWhatEachKindHolds)
{
    // A default recall survives the round trip unchanged for every kind, none included.
    for (auto kind : { none, xair, flow8 })
    {
        // Channel A 0 shows "Choose..." and gives 0 again.
        DazodExternalMixerChannelRecall unmapped;
        const auto c0 = stripControlsFromRecall (kind, unmapped);
        EXPECT_EQ (c0.channelAId, MixerStripIds::noChannel);
        EXPECT_EQ (textOfId (stripChannelChoices (kind, 0), c0.channelAId), "Choose...");
        EXPECT_EQ (stripChannelRecall (c0, kind), unmapped) << (int) kind;
    }

    // XR/MR: everything survives, a pair and each gain mode included.
    for (int mode : { 0, 1, 2 })
    {
        // Gain modes 0, 1 and 2 become ids 1, 2 and 3, and channel B is shown for XR/MR, so a pair
        // comes back intact.
        const auto r = recallWith (3, 4, mode, -12.0f);
        const auto c = stripControlsFromRecall (xair, r);
        EXPECT_TRUE (c.channelBVisible);
        EXPECT_EQ (c.gainModeId, mode + 1);
        EXPECT_EQ (stripChannelRecall (c, xair), r) << "mode " << mode;
    }
    EXPECT_EQ (textOfId (stripGainModeChoices(), stripControlsFromRecall (xair, recallWith (1, 0, 2, 0.0f)).gainModeId), "USB return trim");

    // FLOW 8: no channel B, no recalled gain, gain mode 0, whatever the controls show.
    const auto r = recallWith (5, 6, 2, -80.0f);
    // FLOW 8 clamps -80 dB to its -70 dB fader floor on the way in and shows no channel B; the
    // edits below to channel B, gain recall and gain mode are all dropped on the way back.
    auto c = stripControlsFromRecall (flow8, r);
    EXPECT_FALSE (c.channelBVisible);
    EXPECT_EQ (textOfId (stripGainModeChoices(), c.gainModeId), "Gain control off");
    EXPECT_FLOAT_EQ (c.faderDb, -70.0f);   // limited to the FLOW 8 fader range
    EXPECT_FLOAT_EQ (c.faderMinDb, -70.0f);
    c.channelBId = 3;
    c.recallGain = true;
    c.gainModeId = MixerStripIds::gainUsbTrim;
    const auto back = stripChannelRecall (c, flow8);
    EXPECT_EQ (back.channelA, 5);
    EXPECT_EQ (back.channelB, 0);
    EXPECT_FALSE (back.recallGain);
    EXPECT_EQ (back.gainMode, 0);
    // The clamp is not undone: a FLOW 8 recall of -80 dB is written back as -70 dB, while the mute
    // survives.
    EXPECT_FLOAT_EQ (back.levelDb, -70.0f);
    EXPECT_TRUE (back.muted);

    // Channel A 12 has no FLOW 8 input.
    EXPECT_EQ (stripControlsFromRecall (flow8, recallWith (12, 0, 0, 0.0f)).channelAId, MixerStripIds::noChannel);
    // The same -80 dB stays on XR/MR, whose fader reaches -90.
    EXPECT_FLOAT_EQ (stripControlsFromRecall (xair, recallWith (1, 0, 0, -80.0f)).faderDb, -80.0f);
}

TEST (SourceStripRecall, StartRecallOfEachSource)
{
    // A track recall and two stems, the second a pair, so each source can be told apart.
    DazodExternalMixerSongState song;
    song.track = recallWith (1, 0, 1, -3.0f);
    song.stems.add (recallWith (2, 0, 0, 0.0f));
    song.stems.add (recallWith (3, 4, 0, 0.0f));

    // With the stem flag off only index 0 gives the track; with it on, the index picks a stem, and
    // indexes past either end give a default recall.
    EXPECT_EQ (sourceStripStartRecall (song, false, 0), song.track);
    EXPECT_EQ (sourceStripStartRecall (song, false, 1), DazodExternalMixerChannelRecall {});
    EXPECT_EQ (sourceStripStartRecall (song, true, 1), song.stems[1]);
    EXPECT_EQ (sourceStripStartRecall (song, true, 2), DazodExternalMixerChannelRecall {});
    EXPECT_EQ (sourceStripStartRecall (song, true, -1), DazodExternalMixerChannelRecall {});
}

TEST (SourceStripRecall, ExternalControlOffDisablesTheStripAndItsMute)
{
    // Mapped XR/MR controls with external control on enable every box and toggle and let a mute
    // click send.
    auto c = stripControlsFromRecall (xair, recallWith (3, 0, 1, 0.0f));
    const auto on = stripEnablement (c);
    EXPECT_TRUE (on.channelBoxes && on.fader && on.mute && on.recallFader && on.recallMute);
    EXPECT_TRUE (stripMuteClickSends (c));

    // Clearing external control alone disables the channel boxes, fader, mute and recall toggles,
    // stops mute clicks sending, disables the gain mode box and keeps a check from starting.
    c.externalControl = false;
    const auto off = stripEnablement (c);
    EXPECT_FALSE (off.channelBoxes || off.fader || off.mute || off.recallFader || off.recallMute);
    EXPECT_FALSE (stripMuteClickSends (c));
    EXPECT_FALSE (stripGainSection (xair, c, {}).modeBoxEnabled);
    EXPECT_FALSE (gainCheckClick (xair, c).start);
}

//==============================================================================
TEST (SourceStripGainSection, ByKindModeAndModel)
{
    // Gain mode id 2 is analogue input gain here; the facts below describe a connected XR12 on a
    // mic input.
    auto c = stripControlsFromRecall (xair, recallWith (3, 0, 1, 0.0f));

    StripMixerFacts known;
    known.model = "XR12";
    known.lineInput = false;
    known.headampMinDb = -12.0f;
    known.headampMaxDb = 60.0f;
    // The knob's maximum comes from the facts' headamp maximum, 60 dB here.
    auto s = stripGainSection (xair, c, known);
    EXPECT_TRUE (s.visible && s.knobEnabled && s.checkEnabled);
    EXPECT_FLOAT_EQ (s.knobMaxDb, 60.0f);
    EXPECT_EQ (s.readback, "XR12 Ch 3 - analogue HEADAMP GAIN - LIVE");

    // A line input takes its 20 dB maximum from the facts too, and a known headamp index adds the
    // OSC address padded to two digits, 5 giving /headamp/05/gain.
    StripMixerFacts line = known;
    line.lineInput = true;
    line.headampMaxDb = 20.0f;
    line.headampIndex = 5;
    s = stripGainSection (xair, c, line);
    EXPECT_EQ (s.readback, "XR12 Ch 3 - analogue LINE TRIM - LIVE - OSC /headamp/05/gain");
    EXPECT_FLOAT_EQ (s.knobMaxDb, 20.0f);
    // With empty facts the readback falls back to the generic label.
    EXPECT_EQ (stripGainSection (xair, c, {}).readback, "Analogue input gain / line trim - LIVE");

    // In USB trim mode, a model known to lack the trim disables the knob and turns gain recall
    // off; the knob range starts at -18 dB.
    c.gainModeId = MixerStripIds::gainUsbTrim;
    StripMixerFacts noTrim = known;
    noTrim.hasUsbReturnTrim = false;
    s = stripGainSection (xair, c, noTrim);
    EXPECT_EQ (s.readback, "XR12 has no per-channel USB return trim");
    EXPECT_FALSE (s.knobEnabled);
    EXPECT_TRUE (s.recallGainOff);
    EXPECT_FLOAT_EQ (s.knobMinDb, -18.0f);
    // Facts with the trim flag set enable knob and check even with no model; default facts give a
    // prompt to connect instead.
    StripMixerFacts trim;
    trim.hasUsbReturnTrim = true;
    s = stripGainSection (xair, c, trim);
    EXPECT_EQ (s.readback, "USB return trim - LIVE");
    EXPECT_TRUE (s.knobEnabled && s.checkEnabled && ! s.recallGainOff);
    EXPECT_EQ (stripGainSection (xair, c, StripMixerFacts {}).readback, "Connect mixer to verify USB return trim");

    // Gain off disables knob and check whatever the model, and turns gain recall off.
    c.gainModeId = MixerStripIds::gainOff;
    s = stripGainSection (xair, c, known);
    EXPECT_EQ (s.readback, "Choose Analogue input gain or USB return trim");
    EXPECT_FALSE (s.knobEnabled || s.checkEnabled);
    EXPECT_TRUE (s.recallGainOff);

    // FLOW 8 hides the whole section and flags the FLOW status line, with -20 dB as the knob
    // minimum; the none kind reports the section unchanged.
    s = stripGainSection (flow8, c, known);
    EXPECT_FALSE (s.visible || s.knobEnabled || s.checkEnabled);
    EXPECT_TRUE (s.flowStatus);
    EXPECT_FLOAT_EQ (s.knobMinDb, -20.0f);
    EXPECT_TRUE (stripGainSection (none, c, known).unchanged);
}

//==============================================================================
TEST (SourceStripMeter, BallisticsOfSuccessiveTicks)
{
    // Each follow call stands for one meter tick.
    MeterBallistics m;
    const float readings[] = { 0.0f, -20.0f, -20.0f };
    // From 0 dB, a -20 dB reading moves the bar down 1.4 dB and the hold 0.1 dB per call instead
    // of jumping, so two calls give -2.8 and -0.2.
    const float bars[] = { 0.0f, -1.4f, -2.8f };
    const float holds[] = { 0.0f, -0.1f, -0.2f };
    for (int i = 0; i < 3; ++i)
    {
        m.follow (readings[i]);
        EXPECT_NEAR (m.bar, bars[i], 1.0e-4f) << i;
        EXPECT_NEAR (m.hold, holds[i], 1.0e-4f) << i;
    }
    // The bar falls to -100 and no further; the hold never below the reading.
    for (int i = 0; i < 200; ++i)
        m.follow (-150.0f);
    // Two hundred falls of 1.4 dB cover far more than the range, so the bar rests on its -100 dB
    // floor.
    EXPECT_FLOAT_EQ (m.bar, -100.0f);
    // A NaN reading still leaves bar and hold finite.
    m.follow (std::nanf (""));
    EXPECT_TRUE (std::isfinite (m.bar) && std::isfinite (m.hold));
}

TEST (SourceStripMeter, SegmentsMarkerAndClamp)
{
    struct Case { float bar; int lit; };
    // The bar lights 0 of 22 segments at -60 dB and below and all 22 at 0 dB and above; -30 dB,
    // halfway, lights 11.
    const Case cases[] = { { -9.5f, 19 }, { -100.0f, 0 }, { -60.0f, 0 }, { 0.0f, 22 }, { 10.0f, 22 }, { -30.0f, 11 } };
    for (const auto& c : cases)
        EXPECT_EQ (meterLitSegments (c.bar), c.lit) << c.bar;

    // The hold marker shows only above -60 dB, and its position uses the same -60 to 0 dB
    // fraction, -30 giving 0.5.
    EXPECT_FALSE (meterShowsHoldMarker (-70.0f));
    EXPECT_FALSE (meterShowsHoldMarker (-60.0f));
    EXPECT_TRUE (meterShowsHoldMarker (-59.0f));
    EXPECT_FLOAT_EQ (meterHoldFraction (-30.0f), 0.5f);

    // Levels are held to the range -100 to +10 dB.
    EXPECT_FLOAT_EQ (clampMeterLevel (-150.0f), -100.0f);
    EXPECT_FLOAT_EQ (clampMeterLevel (20.0f), 10.0f);

    // Segment colours reuse the status colours checked below: segment 0 takes GOOD's, 21 the clip
    // one, 18 HOT's and 15 LOW's.
    EXPECT_EQ (meterSegmentColour (0), juce::Colour (0xff37d67a));
    EXPECT_EQ (meterSegmentColour (21), juce::Colour (0xffff4d5a));
    EXPECT_EQ (meterSegmentColour (18), juce::Colour (0xffff8a3d));   // -8.6 dB
    EXPECT_EQ (meterSegmentColour (15), juce::Colour (0xffffcc4d));   // -17.1 dB
}

TEST (SourceStripMeter, StatusWordsAndTexts)
{
    struct Case { float db; const char* word; juce::uint32 colour; };
    // Each band owns its lower edge: -60 is LOW while -60.1 is NO SIGNAL, -24 is GOOD, -9 is HOT
    // and -3 is CLIP / TOO HOT, with no band above.
    const Case cases[] = { { -60.1f, "NO SIGNAL", 0xff64748b }, { -60.0f, "LOW", 0xffffcc4d }, { -24.1f, "LOW", 0xffffcc4d },
                           { -24.0f, "GOOD", 0xff37d67a }, { -9.0f, "HOT", 0xffff8a3d }, { -3.0f, "CLIP / TOO HOT", 0xffff4d5a },
                           { 5.0f, "CLIP / TOO HOT", 0xffff4d5a } };
    for (const auto& c : cases)
    {
        const auto s = stripStatusForLevel (c.db);
        EXPECT_EQ (s.word, c.word) << c.db;
        EXPECT_EQ (s.colour, juce::Colour (c.colour)) << c.db;
    }

    // The look tints background and outline with the status colour at 0.23 and 0.75 alpha, and
    // brings each text channel toward 255 by its distance over 1.25, so green 0xd6 (214) becomes
    // about 222.
    const auto look = stripStatusLook (juce::Colour (0xff37d67a));
    EXPECT_EQ (look.background, juce::Colour (0xff37d67a).withAlpha (0.23f));
    EXPECT_EQ (look.outline, juce::Colour (0xff37d67a).withAlpha (0.75f));
    EXPECT_NEAR (look.text.getRed(), 255 - (255 - 0x37) / 1.25, 1.0);
    EXPECT_NEAR (look.text.getGreen(), 255 - (255 - 0xd6) / 1.25, 1.0);

    // Levels of -89.9 dB and below read as --INF; above that one decimal is shown, -8.24 as -8.2.
    EXPECT_EQ (stripLevelText (-89.9f), "--INF dB");
    EXPECT_EQ (stripLevelText (-89.8f), "-89.8 dB");
    EXPECT_EQ (stripLevelText (-8.24f), "-8.2 dB");
    EXPECT_EQ (stripLevelText (3.0f), "3.0 dB");
}

TEST (SourceStripMeter, TickByKindMappingAndTelemetry)
{
    // Controls mapped to channel 3 with the fader at -10 dB, muted, and the gain at the 12.5 dB
    // recallWith sets.
    auto c = stripControlsFromRecall (xair, recallWith (3, 0, 1, -10.0f));
    MeterBallistics m;

    // FLOW 8 shows no level and leaves the status as it is.
    auto t = stripMeterTick (flow8, c, {}, m, false, false);
    // The empty optional status tells the caller to keep the status it already shows.
    EXPECT_EQ (t.meterText, "Live meter: not exposed by FLOW MIDI");
    EXPECT_FALSE (t.status.has_value());
    EXPECT_FLOAT_EQ (t.bar, -100.0f);

    // Mapped, the mixer silent so far.
    t = stripMeterTick (xair, c, {}, m, false, false);
    // Default readings carry no meter, so a mapped XR/MR strip waits and reports no level.
    EXPECT_EQ (t.status, StripStatus::waitingForMeter());
    EXPECT_EQ (t.meterText, "Pre-fader meter: waiting for XR/MR telemetry...");
    EXPECT_FALSE (t.levelDb.has_value());

    // Readings close to the controls: the -2 dB meter sets the status, and differences inside the
    // tolerances give no follow values.
    StripMixerReadings r;
    r.hasMeterA = true;
    r.meterADb = -2.0f;
    r.faderDb = -10.1f;         // within 0.15 dB: stays
    r.muted = true;             // as the strip shows
    r.inputGainDb = 12.6f;      // within 0.2 dB of 12.5
    t = stripMeterTick (xair, c, r, m, false, false);
    EXPECT_EQ (t.status->word, "CLIP / TOO HOT");
    EXPECT_EQ (t.meterText, "Pre-fader -2.0 dB - peak -2.0 dB");
    EXPECT_FALSE (t.followFaderDb || t.followMute || t.followGainDb);

    // Someone moved the mixer; a held fader or knob is not moved under the mouse.
    r.faderDb = -20.0f;
    r.muted = false;
    r.inputGainDb = 30.0f;
    // Fader -20, unmuted and gain 30 differ from the controls beyond the tolerances, so each comes
    // back as a value to follow.
    t = stripMeterTick (xair, c, r, m, false, false);
    EXPECT_FLOAT_EQ (*t.followFaderDb, -20.0f);
    EXPECT_EQ (*t.followMute, false);
    EXPECT_FLOAT_EQ (*t.followGainDb, 30.0f);
    // The two flags mark the fader and the gain knob as held; only their follow values are checked
    // to be dropped.
    t = stripMeterTick (xair, c, r, m, true, true);
    EXPECT_FALSE (t.followFaderDb || t.followGainDb);

    // A stereo pair reads the louder channel, and waits for both.
    c.channelBId = 5;
    // With channel B mapped, a B reading without hasMeterB still counts as no meter; once both are
    // present the louder one, 1 dB, is the level.
    r.meterBDb = 1.0f;
    t = stripMeterTick (xair, c, r, m, false, false);
    EXPECT_EQ (t.status, StripStatus::waitingForMeter());
    r.hasMeterB = true;
    t = stripMeterTick (xair, c, r, m, false, false);
    EXPECT_FLOAT_EQ (*t.levelDb, 1.0f);

    // External control off reports mapAChannel, blanks the peak text and resets the ballistics it
    // was given to -100.
    c.externalControl = false;
    t = stripMeterTick (xair, c, r, m, false, false);
    EXPECT_EQ (t.status, StripStatus::mapAChannel());
    EXPECT_EQ (t.meterText, "Pre-fader peak: -");
    EXPECT_FLOAT_EQ (m.bar, -100.0f);
}

//==============================================================================
TEST (SourceStripGainCheck, TargetFromCrest)
{
    // Crest is peak minus loudness; the single-track cases fit 4 minus the crest, held to -9 dB at
    // most (crest 14 gives -10, 16 gives -12, 11.9 gives -9), while multitrack or an invalid peak
    // gives -9.
    struct Case { bool multitrack; float lufs, peak; bool valid; float target; };
    const Case cases[] = { { false, -14.0f, 0.0f, true, -10.0f },     // crest 14
                           { true, -14.0f, 0.0f, true, -9.0f },       // multitrack: always -9
                           { false, -16.0f, 0.0f, true, -12.0f },     // crest 16
                           { false, -11.9f, 0.0f, true, -9.0f },      // crest 11.9
                           { false, -14.0f, 0.0f, false, -9.0f } };   // no analysis
    for (const auto& c : cases)
    {
        auto a = analysisWith (c.lufs, c.peak);
        a.peakValid = c.valid;
        EXPECT_FLOAT_EQ (gainCheckTargetDb (c.multitrack, a), c.target) << c.lufs;
    }
}

TEST (SourceStripGainCheck, PlansOfThePart)
{
    struct Case
    {
        float peak, target; int mode; float knob, lo, hi;
        GainCheckPlan::Outcome outcome; float newGain; bool limit, capped;
    };
    using O = GainCheckPlan::Outcome;
    // The new gain is the knob plus target minus peak, clamped to the mode's range: peak -20 with
    // the knob at 30 gives 30 + 11 = 41, and peak -3 with a -15 dB USB trim wants -21, stops at
    // -18 and is marked reachedLimit. A -8.2 dB peak is near enough the -9 target to need no
    // change, -61 dB counts as no signal, and gain mode 0 asks for a mode.
    const Case cases[] = {
        { -8.2f, -9.0f, 1, 30.0f, -12.0f, 60.0f, O::gainGood, 0.0f, false, false },
        { -20.0f, -9.0f, 1, 30.0f, -12.0f, 60.0f, O::setGain, 41.0f, false, false },
        { -3.0f, -9.0f, 2, -10.0f, -18.0f, 18.0f, O::setGain, -16.0f, false, false },
        { -3.0f, -9.0f, 2, -15.0f, -18.0f, 18.0f, O::setGain, -18.0f, true, false },
        { -61.0f, -9.0f, 1, 30.0f, -12.0f, 60.0f, O::noSignal, 0.0f, false, false },
        { -20.0f, -9.0f, 0, 30.0f, -12.0f, 60.0f, O::chooseGainMode, 0.0f, false, false },
        // The rise of one check stops at 12 dB; lowering is not limited.
        { -55.0f, -9.0f, 1, 0.0f, -12.0f, 60.0f, O::setGain, 12.0f, false, true },
        { -21.0f, -9.0f, 1, 0.0f, -12.0f, 60.0f, O::setGain, 12.0f, false, false },
        { 5.0f, -12.0f, 1, 50.0f, -12.0f, 60.0f, O::setGain, 33.0f, false, false },
        // The mixer's range stops a rise below the cap: that is the limit the text names.
        { -30.0f, -9.0f, 1, 55.0f, -12.0f, 60.0f, O::setGain, 60.0f, true, false },
    };
    for (const auto& c : cases)
    {
        // Rises are capped: peak -55 with the knob at 0 wants 46 and gets 12, riseCapped, while
        // -21 wants exactly 12 and is not capped. Peak 5 at a -12 target lowers 50 by 17 to 33
        // without a cap. Knob 55 at peak -30 wants 76; the cap would allow 67, but the 60 dB
        // maximum stops it first, so reachedLimit is set and riseCapped is not.
        const auto p = planGainCheck (c.peak, c.target, c.mode, c.knob, c.lo, c.hi);
        EXPECT_EQ (p.outcome, c.outcome) << c.peak << " " << c.knob;
        if (c.outcome != O::setGain)
            continue;
        EXPECT_NEAR (p.newGainDb, c.newGain, 1.0e-4f) << c.peak << " " << c.knob;
        EXPECT_EQ (p.reachedLimit, c.limit) << c.peak << " " << c.knob;
        EXPECT_EQ (p.riseCapped, c.capped) << c.peak << " " << c.knob;
    }

    // Texts of the outcomes that send nothing; a NaN peak counts as no signal, just like -100 dB.
    const auto good = planGainCheck (-8.2f, -9.0f, 1, 30.0f, -12.0f, 60.0f);
    EXPECT_EQ (good.readback, "GAIN GOOD - peak -8.2 dB - target -9.0 dB - no change needed");
    EXPECT_EQ (good.status, StripStatus::gainGood());
    const auto silent = planGainCheck (-100.0f, -9.0f, 1, 30.0f, -12.0f, 60.0f);
    EXPECT_EQ (silent.readback, "No useful mixer signal detected - check the channel mapping / meter connection");
    EXPECT_EQ (silent.status, StripStatus::noSignal());
    EXPECT_EQ (planGainCheck (std::nanf (""), -9.0f, 1, 30.0f, -12.0f, 60.0f).outcome, O::noSignal);
}

TEST (SourceStripGainCheck, TextsAfterTheSend)
{
    const DazodExternalMixerAnalysis noAnalysis {};
    // The clamped USB trim plan from above: its text adds the gain limit note.
    auto p = planGainCheck (-3.0f, -9.0f, 2, -15.0f, -18.0f, 18.0f);
    EXPECT_EQ (gainCheckSetText (p, -3.0f, -9.0f, true, noAnalysis),
               "AUTO SET OK -18.0 dB - measured peak -3.0 dB - target -9.0 dB - reached mixer gain limit");

    p = planGainCheck (-20.0f, -9.0f, 1, 30.0f, -12.0f, 60.0f);
    // Here -12.0 LUFS is the analysis -14 plus the 2 dB song gain, and -21.0 is the measured -20
    // less the analysis peak -1 plus that gain; passing true for multitrack drops both parts.
    const auto analysis = analysisWith (-14.0f, -1.0f, 2.0f);
    EXPECT_EQ (gainCheckSetText (p, -20.0f, -9.0f, false, analysis),
               "AUTO SET OK 41.0 dB - measured peak -20.0 dB - target -9.0 dB - -12.0 LUFS - path delta -21.0 dB");
    EXPECT_EQ (gainCheckSetText (p, -20.0f, -9.0f, true, analysis),
               "AUTO SET OK 41.0 dB - measured peak -20.0 dB - target -9.0 dB");

    // A capped rise tells the user to run the check again.
    p = planGainCheck (-55.0f, -9.0f, 1, 0.0f, -12.0f, 60.0f);
    EXPECT_EQ (gainCheckSetText (p, -55.0f, -9.0f, true, noAnalysis),
               "AUTO SET OK 12.0 dB - measured peak -55.0 dB - target -9.0 dB - rise limited to 12.0 dB per check, run CHECK & SET GAIN again");

    EXPECT_EQ (gainCheckFailedText ("No reply"), "CHECK complete but gain could not be set: No reply");
    EXPECT_EQ (liveGainSentText (20.0f), "LIVE - mixer gain 20.0 dB");
}

TEST (SourceStripGainCheck, ClickAndEightSecondsOfTicks)
{
    auto c = stripControlsFromRecall (xair, recallWith (3, 0, 1, 0.0f));
    // FLOW 8 never starts a check; XR/MR starts one only with channel A mapped.
    EXPECT_EQ (gainCheckClick (flow8, c).readback, "FLOW 8 USB MIDI does not provide live meter telemetry here.");
    EXPECT_FALSE (gainCheckClick (flow8, c).start);
    EXPECT_EQ (gainCheckClick (xair, c).readback, "Listening for 8 seconds - play a loud section...");
    EXPECT_TRUE (gainCheckClick (xair, c).start);
    c.channelAId = MixerStripIds::noChannel;
    EXPECT_EQ (gainCheckClick (xair, c).readback, "Map a mixer channel first.");

    // Started just before the clock wraps: the 8 s still count.
    StripGainCheck check;
    const juce::uint32 start = 0xffffffffu - 3000u;
    check.start (start);
    bool finished = true;
    // The countdown shows whole seconds left, rounded up (8 at the start, 6 at 2.5 s, 1 at 7.999
    // s), beside the highest peak so far. The run ends exactly 8000 ms after start, even though
    // that sum wraps past 0xffffffff.
    EXPECT_EQ (check.track (-30.0f, start + 0u, finished), "Checking... 8s - peak -30.0 dB");
    EXPECT_FALSE (finished);
    EXPECT_EQ (check.track (-12.0f, start + 2500u, finished), "Checking... 6s - peak -12.0 dB");
    EXPECT_EQ (check.track (-40.0f, start + 7999u, finished), "Checking... 1s - peak -12.0 dB");
    EXPECT_FALSE (finished);
    EXPECT_TRUE (check.isRunning());
    check.track (-40.0f, start + 8000u, finished);
    EXPECT_TRUE (finished);
    EXPECT_FALSE (check.isRunning());
    EXPECT_FLOAT_EQ (check.getPeak(), -12.0f);
}

//==============================================================================
TEST (SourceStripLiveSends, FaderAndGainArePaced)
{
    ManualClock clock (1000);
    // Fader sends are spaced by stripFaderSendIntervalMs, which the steps below pin at 35 ms: 34
    // ms after a send is too soon and 35 is not.
    LiveSendPacer fader (clock, stripFaderSendIntervalMs);

    // Two moves 10 ms apart: the first goes at once, the second stays pending.
    fader.markPending();
    ASSERT_TRUE (fader.maySend (false));
    fader.sent();
    EXPECT_FALSE (fader.isPending());
    clock.advance (10);
    fader.markPending();
    EXPECT_FALSE (fader.maySend (false));
    EXPECT_TRUE (fader.isPending());
    EXPECT_TRUE (fader.maySend (true));    // a drag end always sends
    clock.advance (24);                    // 34 ms after the send
    EXPECT_FALSE (fader.maySend (false));
    clock.advance (1);                     // a later tick
    EXPECT_TRUE (fader.maySend (false));
    fader.sent();
    EXPECT_FALSE (fader.isPending());

    // The same steps pin the gain pacer's interval at 45 ms, and a pacer that has never sent
    // allows a send at once.
    LiveSendPacer gain (clock, stripGainSendIntervalMs);
    EXPECT_TRUE (gain.maySend (false));    // nothing sent yet: whatever the clock shows
    gain.sent();
    clock.advance (44);
    EXPECT_FALSE (gain.maySend (false));
    clock.advance (1);
    EXPECT_TRUE (gain.maySend (false));

    // Across the wrap of the counter.
    ManualClock wrapping (0xffffffffu - 5u);
    // Elapsed time crosses the counter's wrap: 20 ms after a send just below it is still too soon,
    // and 35 ms is not.
    LiveSendPacer p (wrapping, stripFaderSendIntervalMs);
    p.sent();
    wrapping.advance (20);
    EXPECT_FALSE (p.maySend (false));
    wrapping.advance (15);
    EXPECT_TRUE (p.maySend (false));
}

// A failed send is tried again later and later, not at every tick: from the first wait,
// doubled after each failure up to the longest; a forced send goes at once and a send that
// works ends the waiting.
TEST (LiveSendPacer, AFailedSendBacksOffUntilOneWorks)
{
    ManualClock clock (0xffffffffu - 1000u);   // the waits cross the wrap of the counter
    LiveSendPacer gain (clock, stripGainSendIntervalMs);
    // A pending gain edit may go at once, and no failure has started a back-off yet.
    gain.markPending();
    ASSERT_TRUE (gain.maySend (false));
    EXPECT_FALSE (gain.isBackingOff());

    juce::uint32 expectedWait = stripSendRetryFirstMs;
    for (int failure = 1; failure <= 7; ++failure)
    {
        SCOPED_TRACE (failure);
        // Each failure keeps the value pending and starts a wait that a forced send ignores; the
        // wait starts at stripSendRetryFirstMs and doubles up to stripSendRetryLongestMs, which
        // seven failures reach.
        gain.failed();
        EXPECT_TRUE (gain.isPending());
        EXPECT_TRUE (gain.isBackingOff());
        EXPECT_TRUE (gain.maySend (true));
        clock.advance (expectedWait - 1);
        EXPECT_FALSE (gain.maySend (false));
        clock.advance (1);
        EXPECT_TRUE (gain.maySend (false));
        expectedWait = juce::jmin (expectedWait * 2, stripSendRetryLongestMs);
    }
    EXPECT_EQ (expectedWait, stripSendRetryLongestMs);

    // A send that works clears both pending and back-off; the next failure starts again from the
    // first wait.
    gain.sent();
    EXPECT_FALSE (gain.isBackingOff());
    EXPECT_FALSE (gain.isPending());
    gain.markPending();
    clock.advance (stripGainSendIntervalMs);
    EXPECT_TRUE (gain.maySend (false));   // the interval alone again
    gain.failed();
    clock.advance (stripSendRetryFirstMs - 1);
    EXPECT_FALSE (gain.maySend (false));  // and the first wait after a new failure
}

//==============================================================================
TEST (MixerKindChoice, KindBoxModelAndDescriptions)
{
    // Box id 1 and below give none, 2 gives XR/MR, and 3 or more gives FLOW 8.
    EXPECT_EQ (mixerKindForBoxId (0), none);
    EXPECT_EQ (mixerKindForBoxId (1), none);
    EXPECT_EQ (mixerKindForBoxId (2), xair);
    EXPECT_EQ (mixerKindForBoxId (3), flow8);
    EXPECT_EQ (mixerKindForBoxId (9), flow8);

    struct Case { const char* detected; const char* stored; int index; const char* name; };
    // Names are trimmed and compared without regard to case. A non-blank detected name wins over
    // the stored one even when it is unknown, so XR18 V2 gives index 0 despite a stored MR18; only
    // a blank one falls back to the stored model.
    const Case cases[] = { { " xr18 ", "", 3, "XR18" }, { "XR18 V2", "MR18", 0, "XR/MR generic" }, { "", " mr12", 2, "MR12" },
                           { "  ", "x18", 6, "X18" }, { "", "", 0, "XR/MR generic" }, { "XR12", "XR16", 5, "XR12" } };
    for (const auto& c : cases)
    {
        const int index = currentMixerModelIndex (c.detected, c.stored);
        EXPECT_EQ (index, c.index) << c.detected << "/" << c.stored;
        EXPECT_EQ (currentMixerModelName (index), c.name);
    }

    DazodSingerProfile profile;
    // An index past the setups gives slot 6, as 9 does.
    EXPECT_EQ (&currentModelMixerSetup (profile, 3), &profile.mixerSetups[3]);
    EXPECT_EQ (&currentModelMixerSetup (profile, 9), &profile.mixerSetups[6]);

    EXPECT_EQ (mixerModeDescription (none), "External control off - Dazod's internal mixer is unchanged.");
    EXPECT_EQ (mixerModeDescription (xair), "MR/XR - live fader/mute + pre-fader meters - DirORUZ/X-TOUCH can stay connected");
    EXPECT_EQ (mixerModeDescription (flow8), "FLOW 8 - native compressor/FX over USB MIDI + Vocal Profile capture from FLOW USB audio - use mixer EZ-GAIN");

    // The none kind hides IP, FLOW 8 output and connect, disables the recall controls and stops
    // the monitor; FLOW 8 stops it too, while XR/MR does not.
    const auto off = mixerConnectionRow (none);
    EXPECT_FALSE (off.ipVisible || off.flow8OutputVisible || off.connectVisible || off.recallControlsEnabled);
    EXPECT_TRUE (off.stopMonitor);
    const auto x = mixerConnectionRow (xair);
    EXPECT_TRUE (x.ipVisible && x.connectVisible && x.recallControlsEnabled && ! x.flow8OutputVisible && ! x.stopMonitor);
    const auto f = mixerConnectionRow (flow8);
    EXPECT_TRUE (f.flow8OutputVisible && f.connectVisible && f.stopMonitor && ! f.ipVisible);
}

TEST (MixerKindChoice, Flow8OutputChoice)
{
    const auto three = devices ({ { "USB MIDI", "id-usb" }, { "FLOW8 MIDI", "id-f1" }, { "FLOW 8 2", "id-f2" } });

    // With nothing stored, the first output named FLOW 8, with or without the space, is chosen:
    // FLOW8 MIDI at id 3.
    auto choice = chooseFlow8Output (three, {}, {});
    EXPECT_EQ (choice.selectedId, 3);
    ASSERT_EQ (choice.items.size(), 4u);
    EXPECT_EQ (choice.items[0], (StripChoice { 1, "Choose MIDI output..." }));
    EXPECT_EQ (choice.items[3], (StripChoice { 4, "FLOW 8 2" }));

    struct Case { const char* id; const char* name; int selected; };
    const Case cases[] = {
        { "id-f2", "", 4 },
        { "", "USB MIDI", 2 },
        { "id-usb", "FLOW 8 2", 4 },        // both match: the later device wins
        { "id-gone", "", 1 },               // no match keeps the choice, FLOW 8 present or not
        { "", "Unplugged FLOW 8", 1 },
        { "id-f1", "Gone", 3 },
    };
    // Once an identifier or a name is stored, only a match selects, and the later device wins when
    // the two point at different ones; with no match the placeholder stays even though FLOW 8
    // devices are present.
    for (const auto& c : cases)
        EXPECT_EQ (chooseFlow8Output (three, c.id, c.name).selectedId, c.selected) << c.id << "/" << c.name;

    // Case-sensitive, and nothing at all.
    EXPECT_EQ (chooseFlow8Output (devices ({ { "flow 8", "a" }, { "Flow8", "b" } }), {}, {}).selectedId, 1);
    // An empty device list gives only the placeholder.
    EXPECT_EQ (chooseFlow8Output (devices ({}), {}, {}).items.size(), 1u);

    // Ids map back to devices by the same offset; the placeholder, ids past the list and negative
    // ids give an empty output.
    EXPECT_EQ (flow8OutputForId (three, 3).identifier, "id-f1");
    EXPECT_TRUE (flow8OutputForId (three, 1).identifier.isEmpty());
    EXPECT_TRUE (flow8OutputForId (three, 5).identifier.isEmpty());   // a stale id
    EXPECT_TRUE (flow8OutputForId (three, -4).name.isEmpty());
}

TEST (MixerKindChoice, SettingsHandedToTheControllerKeepTheStoredPort)
{
    DazodExternalMixerGlobalSettings working;
    working.xairHost = "10.0.0.9";
    working.xairPort = 10123;
    working.lastXAirModel = "XR12";
    working.flow8MidiIdentifier = "old";
    working.flow8MidiName = "Old";

    // The host is trimmed of spaces and tabs, port and model pass through from the working
    // settings, and the FLOW 8 fields take the given output.
    const auto pushed = settingsToPush (working, "  192.168.1.20 \t", { "FLOW 8", "id-f" });
    EXPECT_EQ (pushed.xairHost, "192.168.1.20");
    EXPECT_EQ (pushed.xairPort, 10123);
    EXPECT_EQ (pushed.lastXAirModel, "XR12");
    EXPECT_EQ (pushed.flow8MidiIdentifier, "id-f");
    EXPECT_EQ (pushed.flow8MidiName, "FLOW 8");

    // An empty output clears the stored FLOW 8 fields instead of keeping the old ones; the default
    // port is 10024, and the stored 10123 was kept in place of it above.
    const auto cleared = settingsToPush (working, "", {});
    EXPECT_TRUE (cleared.flow8MidiIdentifier.isEmpty() && cleared.flow8MidiName.isEmpty());
    EXPECT_EQ (DazodExternalMixerGlobalSettings {}.xairPort, 10024);

    // Only XR/MR with a start request starts the monitor; XR/MR without one leaves it as it is,
    // and FLOW 8 or none stop it.
    EXPECT_EQ (monitorAfterPush (xair, true), MonitorAfterPush::start);
    EXPECT_EQ (monitorAfterPush (xair, false), MonitorAfterPush::leave);
    EXPECT_EQ (monitorAfterPush (flow8, true), MonitorAfterPush::stop);
    EXPECT_EQ (monitorAfterPush (none, false), MonitorAfterPush::stop);
}
