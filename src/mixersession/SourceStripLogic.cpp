/*
 * Holds the pure logic behind a source strip, with no controller calls. It maps channel numbers to
 * combo-box ids and back, converts between a stored channel recall and the strip's controls for
 * each mixer kind, and decides the gain section's range, enablement and readback. It also turns
 * meter readings into bar, hold, status and follow values, plans the result of CHECK & SET GAIN,
 * paces sends with a growing retry wait, and chooses the FLOW 8 MIDI output and the settings to
 * push. SourceStripLive calls these in turn and keeps the state they return.
 */
#include "mixersession/SourceStripLogic.h"
#include "mixersession/MixerWorkingState.h"

#include "common/TextNumbers.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/XAirModelTables.h"

#include <cmath>

namespace
{
constexpr int xairStripChannels = 16;
const char* const flow8InputNames[] = { "Input 1", "Input 2", "Input 3", "Input 4", "Input 5/6", "Input 7/8", "USB / BT" };
// Counted from the name table, so the FLOW 8 strips run 1..7, with 7 being USB / BT.
constexpr int flow8StripChannels = (int) (sizeof (flow8InputNames) / sizeof (flow8InputNames[0]));
} // namespace

juce::String flow8StripName (int strip)
{
    // Out-of-range strips are clamped rather than rejected: 0 names "Input 1" and 9 names "USB /
    // BT".
    return flow8InputNames[juce::jlimit (1, flow8StripChannels, strip) - 1];
}

namespace
{

int stripChannelCount (DazodExternalMixerKind kind)
{
    switch (kind)
    {
        case DazodExternalMixerKind::xair:  return xairStripChannels;
        case DazodExternalMixerKind::flow8: return flow8StripChannels;
        case DazodExternalMixerKind::none:  break;
    }
    return 0;
}

// Readings from the wire may be anything; a meter keeps only finite levels.
float finiteOr (float value, float fallback)
{
    return std::isfinite (value) ? value : fallback;
}

juce::String stripOneDecimal (float value)
{
    return formatFixed ((double) value, 1);
}

// Only XR/MR has gain modes. Every other kind, and any unknown id, gives 0 (off).
int gainModeFromId (DazodExternalMixerKind kind, int gainModeId)
{
    if (kind != DazodExternalMixerKind::xair)
        return 0;
    if (gainModeId == MixerStripIds::gainAnalogue)
        return 1;
    if (gainModeId == MixerStripIds::gainUsbTrim)
        return 2;
    return 0;
}
}

std::vector<StripChoice> stripChannelChoices (DazodExternalMixerKind kind, int which)
{
    std::vector<StripChoice> items;
    // Channel B's box (which == 1) offers "None" and channel A's asks for a choice. Channel c gets
    // id c + 1, so Ch 16 is id 17.
    items.push_back ({ MixerStripIds::noChannel, which == 1 ? "None" : "Choose..." });
    if (kind == DazodExternalMixerKind::xair)
        for (int c = 1; c <= xairStripChannels; ++c)
            items.push_back ({ c + 1, "Ch " + juce::String (c) });
    else if (kind == DazodExternalMixerKind::flow8)
        for (int c = 1; c <= flow8StripChannels; ++c)
            items.push_back ({ c + 1, flow8StripName (c) });
    return items;
}

int stripChannelIdFor (DazodExternalMixerKind kind, int which, int channel)
{
    juce::ignoreUnused (which);
    // Channels the kind does not offer map to noChannel. For example, channel 9 on FLOW 8 does,
    // and any channel does with no mixer kind.
    if (channel <= 0 || channel > stripChannelCount (kind))
        return MixerStripIds::noChannel;
    return channel + 1;
}

int stripChannelFromId (int id)
{
    // Inverse of stripChannelIdFor; ids at or below noChannel give channel 0.
    return id > MixerStripIds::noChannel ? id - 1 : 0;
}

std::vector<StripChoice> stripGainModeChoices()
{
    return { { MixerStripIds::gainOff, "Gain control off" },
             { MixerStripIds::gainAnalogue, "Analogue input gain / line trim" },
             { MixerStripIds::gainUsbTrim, "USB return trim" } };
}

bool SourceStripControls::operator== (const SourceStripControls& o) const
{
    return externalControl == o.externalControl && channelAId == o.channelAId && channelBId == o.channelBId
        && channelBVisible == o.channelBVisible && recallFader == o.recallFader && recallMute == o.recallMute
        && recallGain == o.recallGain && muteOn == o.muteOn && faderMinDb == o.faderMinDb
        && faderMaxDb == o.faderMaxDb && faderDb == o.faderDb && gainModeId == o.gainModeId && gainDb == o.gainDb;
}

SourceStripControls stripControlsFromRecall (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall)
{
    SourceStripControls c;
    // Channel B is shown only on XR/MR, though its id is still derived for any kind.
    c.externalControl = recall.enabled;
    c.channelAId = stripChannelIdFor (kind, 0, recall.channelA);
    c.channelBId = stripChannelIdFor (kind, 1, recall.channelB);
    c.channelBVisible = kind == DazodExternalMixerKind::xair;
    c.recallFader = recall.recallLevel;
    c.recallMute = recall.recallMute;
    c.recallGain = recall.recallGain;
    c.muteOn = recall.muted;
    // The FLOW 8 fader law ends at -70 dB.
    c.faderMinDb = kind == DazodExternalMixerKind::flow8 ? -70.0f : -90.0f;
    c.faderMaxDb = 10.0f;
    // A non-finite stored level becomes 0 dB before clamping. A level of -120 dB loads as -70 on
    // FLOW 8 and -90 on XR/MR.
    c.faderDb = juce::jlimit (c.faderMinDb, c.faderMaxDb, finiteOr (recall.levelDb, 0.0f));
    c.gainModeId = MixerStripIds::gainOff;
    if (kind == DazodExternalMixerKind::xair)
    {
        if (recall.gainMode == 1)
            c.gainModeId = MixerStripIds::gainAnalogue;
        else if (recall.gainMode == 2)
            c.gainModeId = MixerStripIds::gainUsbTrim;
    }
    // Not clamped here; load follows this with refreshGainSection, which fits the knob to its
    // range.
    c.gainDb = finiteOr (recall.gainDb, 0.0f);
    return c;
}

DazodExternalMixerChannelRecall stripChannelRecall (const SourceStripControls& controls, DazodExternalMixerKind kind)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = controls.externalControl;
    // A channel the kind's box does not offer reads as none, as the box would show it.
    const int highest = kind == DazodExternalMixerKind::flow8 ? 7 : kind == DazodExternalMixerKind::xair ? 16 : 0;
    const auto offered = [highest] (int channel) { return channel <= highest ? channel : 0; };
    r.channelA = offered (controls.channelA());
    // FLOW 8 strips have no channel B, so it is always stored as none.
    r.channelB = kind == DazodExternalMixerKind::xair ? offered (controls.channelB()) : 0;
    r.recallLevel = controls.recallFader;
    r.recallMute = controls.recallMute;
    r.recallGain = controls.recallGain;
    r.levelDb = controls.faderDb;
    r.muted = controls.muteOn;
    r.gainDb = controls.gainDb;
    r.gainMode = gainModeFromId (kind, controls.gainModeId);
    if (kind == DazodExternalMixerKind::flow8)
        r.recallGain = false;   // the FLOW 8's gain is set on the mixer (EZ-GAIN)
    return r;
}

DazodExternalMixerChannelRecall sourceStripStartRecall (const DazodExternalMixerSongState& song, bool multitrack, int sourceIndex)
{
    // Multitrack songs read the stem at sourceIndex; a single track serves only index 0. Anything
    // else starts from a default recall.
    if (multitrack)
    {
        if (juce::isPositiveAndBelow (sourceIndex, song.stems.size()))
            return song.stems.getReference (sourceIndex);
    }
    else if (sourceIndex == 0)
    {
        return song.track;
    }
    return {};
}

SourceStripEnablement stripEnablement (const SourceStripControls& controls)
{
    const bool on = controls.externalControl;
    // All five controls follow "External control" alone.
    return { on, on, on, on, on };
}

bool stripMuteClickSends (const SourceStripControls& controls)
{
    return controls.externalControl;
}

StripGainSection stripGainSection (DazodExternalMixerKind kind, const SourceStripControls& controls, const StripMixerFacts& facts)
{
    StripGainSection s;
    // No mixer: unchanged tells the caller to keep its current section.
    if (kind == DazodExternalMixerKind::none)
    {
        s.unchanged = true;
        return s;
    }
    // FLOW 8 takes a fixed -20..60 dB knob and a status pointing to the mixer's EZ-GAIN.
    if (kind == DazodExternalMixerKind::flow8)
    {
        s.knobMinDb = -20.0f;
        s.knobMaxDb = 60.0f;
        s.flowStatus = true;
        return s;
    }

    const bool on = controls.externalControl;
    const int channel = controls.channelA();
    const bool mapped = channel > 0;
    s.visible = true;
    s.modeBoxEnabled = on;

    if (controls.gainModeId == MixerStripIds::gainAnalogue)
    {
        s.knobMinDb = facts.headampMinDb;
        s.knobMaxDb = facts.headampMaxDb;
        s.knobEnabled = on && mapped;
        // The readback names the model only when one was detected. For a line input it shows the
        // OSC address with the headamp index padded to two digits; for example, index 5 gives
        // "/headamp/05/gain".
        if (facts.model.isNotEmpty() && mapped)
            s.readback = facts.model + " Ch " + juce::String (channel) + " - "
                       + (facts.lineInput ? "analogue LINE TRIM - LIVE - OSC /headamp/" + juce::String (facts.headampIndex).paddedLeft ('0', 2) + "/gain"
                                          : juce::String ("analogue HEADAMP GAIN - LIVE"));
        else
            s.readback = "Analogue input gain / line trim - LIVE";
    }
    else if (controls.gainModeId == MixerStripIds::gainUsbTrim)
    {
        // USB trim needs the detected model to have it. Otherwise recalling the gain is turned
        // off, as the knob would have nothing to set.
        s.knobEnabled = on && mapped && facts.hasUsbReturnTrim;
        s.recallGainOff = ! s.knobEnabled;
        if (facts.hasUsbReturnTrim)
            s.readback = "USB return trim - LIVE";
        else if (facts.model.isNotEmpty())
            s.readback = facts.model + " has no per-channel USB return trim";
        else
            s.readback = "Connect mixer to verify USB return trim";
    }
    else
    {
        s.recallGainOff = true;
        s.readback = "Choose Analogue input gain or USB return trim";
    }

    // CHECK needs external control, channel A and one of the two gain modes.
    s.checkEnabled = on && mapped
                  && (controls.gainModeId == MixerStripIds::gainAnalogue || controls.gainModeId == MixerStripIds::gainUsbTrim);
    return s;
}

//==============================================================================
float clampMeterLevel (float db)
{
    // Non-finite levels become -100, and the rest is kept within -100..10 dB.
    return juce::jlimit (-100.0f, 10.0f, finiteOr (db, -100.0f));
}

int meterLitSegments (float barDb)
{
    // -60..0 dB maps linearly onto the segments. For example, -30 dB lights half of them, rounded,
    // and anything above 0 lights all.
    const float share = juce::jlimit (0.0f, 1.0f, (finiteOr (barDb, -100.0f) + 60.0f) / 60.0f);
    return juce::roundToInt (share * (float) stripMeterSegments);
}

bool meterShowsHoldMarker (float holdDb)
{
    return finiteOr (holdDb, -100.0f) > -60.0f;
}

float meterHoldFraction (float holdDb)
{
    return juce::jlimit (0.0f, 1.0f, (finiteOr (holdDb, -100.0f) + 60.0f) / 60.0f);
}

juce::Colour meterSegmentColour (int segment)
{
    // Each segment is coloured by the level its position stands for: the first is -60 dB and the
    // last 0 dB. The -18, -9 and -3 dB thresholds split them into four bands.
    const float level = (float) segment / (float) (stripMeterSegments - 1) * 60.0f - 60.0f;
    if (level >= -3.0f)
        return juce::Colour (0xffff4d5a);
    if (level >= -9.0f)
        return juce::Colour (0xffff8a3d);
    if (level >= -18.0f)
        return juce::Colour (0xffffcc4d);
    return juce::Colour (0xff37d67a);
}

void MeterBallistics::follow (float levelDb)
{
    const float d = finiteOr (levelDb, -100.0f);
    // The bar jumps up at once and falls 1.4 dB per call, down to -100.
    bar = d > bar ? d : juce::jmax (bar - 1.4f, -100.0f);
    hold = juce::jmax (hold, d);
    // Hold keeps the peak and decays 0.1 dB per call only while more than 0.5 dB above the level.
    // For example, a hold of -10 with a level of -20 becomes -10.1, and it never drops below the
    // level.
    if (hold > d + 0.5f)
        hold = juce::jmax (hold - 0.1f, d);
}

//==============================================================================
StripStatus StripStatus::initial()         { return { "NO SIGNAL", juce::Colour (0xff52606d) }; }
StripStatus StripStatus::noSignal()        { return { "NO SIGNAL", juce::Colour (0xff64748b) }; }
StripStatus StripStatus::waitingForMeter() { return { "WAITING FOR METER", juce::Colour (0xff64748b) }; }
StripStatus StripStatus::mapAChannel()     { return { "MAP A CHANNEL", juce::Colour (0xff64748b) }; }
StripStatus StripStatus::gainGood()        { return { "GAIN GOOD", juce::Colour (0xff37d67a) }; }
StripStatus StripStatus::gainSetOk()       { return { "GAIN SET OK", juce::Colour (0xff37d67a) }; }
StripStatus StripStatus::flowUseEzGain()   { return { "FLOW: USE MIXER EZ-GAIN", juce::Colour (0xff6b7280) }; }
StripStatus StripStatus::mixerNotAnswering() { return { "MIXER NOT ANSWERING", juce::Colour (0xffff4d5a) }; }

StripStatus stripStatusForLevel (float db)
{
    // The negated test also sends NaN to NO SIGNAL. Below -60 is NO SIGNAL, then LOW up to -24,
    // GOOD up to -9, HOT up to -3, and clip at -3 dB and above.
    if (! (db >= -60.0f))
        return StripStatus::noSignal();
    if (db < -24.0f)
        return { "LOW", juce::Colour (0xffffcc4d) };
    if (db < -9.0f)
        return { "GOOD", juce::Colour (0xff37d67a) };
    if (db < -3.0f)
        return { "HOT", juce::Colour (0xffff8a3d) };
    return { "CLIP / TOO HOT", juce::Colour (0xffff4d5a) };
}

StripStatusLook stripStatusLook (juce::Colour colour)
{
    // brighter (0.25) moves each channel to 255 - (255 - c) / 1.25.
    return { colour.withAlpha (0.23f), colour.withAlpha (0.75f), colour.brighter (0.25f) };
}

juce::String stripLevelText (float db)
{
    // -89.9 dB and below, like non-finite values, reads as silence.
    if (! std::isfinite (db) || db <= -89.9f)
        return "--INF dB";
    return stripOneDecimal (db) + " dB";
}

//==============================================================================
StripMeterTick stripMeterTick (DazodExternalMixerKind kind, const SourceStripControls& controls,
                               const StripMixerReadings& readings, MeterBallistics& ballistics,
                               bool faderHeld, bool knobHeld)
{
    StripMeterTick tick;
    // FLOW 8 and no mixer have no meter, so the tick carries only a text, with no status or follow
    // values.
    if (kind != DazodExternalMixerKind::xair)
    {
        ballistics.reset();
        tick.meterText = "Live meter: not exposed by FLOW MIDI";
        return tick;
    }

    const bool mapped = controls.externalControl && controls.channelA() > 0;
    if (! mapped)
    {
        ballistics.reset();
        tick.status = StripStatus::mapAChannel();
        tick.meterText = "Pre-fader peak: -";
        return tick;
    }

    const bool pair = controls.channelB() > 0;
    // A paired strip waits until both meters have reported.
    if (! readings.hasMeterA || (pair && ! readings.hasMeterB))
    {
        ballistics.reset();
        tick.status = StripStatus::waitingForMeter();
        tick.meterText = "Pre-fader meter: waiting for XR/MR telemetry...";
        return tick;
    }

    const float a = finiteOr (readings.meterADb, -100.0f);
    // A pair shows the louder of its two channels.
    const float d = pair ? juce::jmax (a, finiteOr (readings.meterBDb, -100.0f)) : a;
    ballistics.follow (d);
    tick.bar = ballistics.bar;
    tick.hold = ballistics.hold;
    tick.levelDb = d;
    tick.meterText = "Pre-fader " + stripLevelText (d) + " - peak " + stripLevelText (ballistics.hold);
    tick.status = stripStatusForLevel (d);

    // Someone at the mixer moved it: the strip shows what the mixer has.
    if (! faderHeld && readings.faderDb.has_value() && std::isfinite (*readings.faderDb)
        && std::abs (*readings.faderDb - controls.faderDb) > 0.15f)
        tick.followFaderDb = juce::jlimit (controls.faderMinDb, controls.faderMaxDb, *readings.faderDb);
    if (readings.muted.has_value() && *readings.muted != controls.muteOn)
        tick.followMute = *readings.muted;
    // The gain follows beyond 0.2 dB, only with a gain mode on and the knob not held. It is left
    // unclamped for the caller to fit.
    if (! knobHeld && gainModeFromId (kind, controls.gainModeId) != 0 && readings.inputGainDb.has_value()
        && std::isfinite (*readings.inputGainDb) && std::abs (*readings.inputGainDb - controls.gainDb) > 0.2f)
        tick.followGainDb = *readings.inputGainDb;
    return tick;
}

//==============================================================================
float gainCheckTargetDb (bool multitrack, const DazodExternalMixerAnalysis& analysis)
{
    // Without analysis, and for multitrack, the target is -9 dB.
    if (multitrack || ! analysis.loudnessValid || ! analysis.peakValid)
        return -9.0f;
    // A wider crest factor aims lower. For example, a -1 dB peak with -14 LUFS gives 13 dB of
    // crest and a -10 dB target.
    const float crest = analysis.peakDb - analysis.integratedLufs;
    if (crest >= 16.0f)
        return -12.0f;
    if (crest >= 12.0f)
        return -10.0f;
    return -9.0f;
}

GainCheckClick gainCheckClick (DazodExternalMixerKind kind, const SourceStripControls& controls)
{
    if (kind != DazodExternalMixerKind::xair)
        return { false, "FLOW 8 USB MIDI does not provide live meter telemetry here." };
    if (controls.externalControl && controls.channelA() > 0)
        return { true, "Listening for 8 seconds - play a loud section..." };
    return { false, "Map a mixer channel first." };
}

void StripGainCheck::start (juce::uint32 nowMs)
{
    running = true;
    startMs = nowMs;
    peak = -100.0f;
}

juce::String StripGainCheck::track (float levelDb, juce::uint32 nowMs, bool& finished)
{
    finished = false;
    peak = juce::jmax (peak, finiteOr (levelDb, -100.0f));
    const auto elapsed = millisecondsSince (nowMs, startMs);
    // Counts down in whole seconds: 2500 ms elapsed shows 6s left.
    const int secondsLeft = juce::jmax (8 - (int) (elapsed / 1000), 0);
    const auto text = "Checking... " + juce::String (secondsLeft) + "s - peak " + stripLevelText (peak);
    if (elapsed >= gainCheckListenMs)
    {
        running = false;
        finished = true;
    }
    return text;
}

GainCheckPlan planGainCheck (float peakDb, float targetDb, int recallGainMode, float knobDb, float minimumDb, float maximumDb)
{
    GainCheckPlan plan;
    // Also catches a NaN peak.
    if (! (peakDb >= -60.0f))
    {
        plan.outcome = GainCheckPlan::Outcome::noSignal;
        plan.readback = "No useful mixer signal detected - check the channel mapping / meter connection";
        plan.status = StripStatus::noSignal();
        return plan;
    }
    if (recallGainMode == 0)
    {
        plan.outcome = GainCheckPlan::Outcome::chooseGainMode;
        plan.readback = "Choose a gain mode, then run CHECK & SET GAIN again.";
        return plan;
    }
    // A peak within 1.5 dB of the target changes nothing.
    if (std::abs (targetDb - peakDb) <= 1.5f)
    {
        plan.outcome = GainCheckPlan::Outcome::gainGood;
        plan.readback = "GAIN GOOD - peak " + stripLevelText (peakDb) + " - target " + stripLevelText (targetDb) + " - no change needed";
        plan.status = StripStatus::gainGood();
        return plan;
    }

    plan.outcome = GainCheckPlan::Outcome::setGain;
    // The gain moves by the gap between peak and target. For example, a target of -9, a peak of
    // -21 and a knob of 10 give 22 dB.
    plan.wantedDb = targetDb - peakDb + knobDb;
    const float capped = juce::jmin (plan.wantedDb, knobDb + gainCheckMaxRiseDb);
    plan.newGainDb = juce::jlimit (minimumDb, maximumDb, capped);
    // Clamping to the mixer's range counts as reaching the limit when it moves the value by more
    // than 0.1 dB.
    plan.reachedLimit = std::abs (plan.newGainDb - capped) > 0.1f;
    // The rise cap is reported only when the range clamp did not act.
    plan.riseCapped = ! plan.reachedLimit && std::abs (capped - plan.wantedDb) > 0.1f;
    return plan;
}

juce::String gainCheckSetText (const GainCheckPlan& plan, float peakDb, float targetDb,
                               bool multitrack, const DazodExternalMixerAnalysis& analysis)
{
    auto text = "AUTO SET OK " + stripOneDecimal (plan.newGainDb) + " dB - measured peak " + stripLevelText (peakDb)
              + " - target " + stripLevelText (targetDb);
    if (plan.reachedLimit)
        text << " - reached mixer gain limit";
    if (plan.riseCapped)
        text << " - rise limited to " << stripOneDecimal (gainCheckMaxRiseDb) << " dB per check, run CHECK & SET GAIN again";
    if (! multitrack)
    {
        // Loudness and peak are shown at the song gain. The path delta compares the measured peak
        // with the file's peak after that gain.
        if (analysis.loudnessValid)
            text << " - " << stripOneDecimal (analysis.integratedLufs + analysis.songGainDb) << " LUFS";
        if (analysis.peakValid)
            text << " - path delta " << stripOneDecimal (peakDb - (analysis.peakDb + analysis.songGainDb)) << " dB";
    }
    return text;
}

juce::String gainCheckFailedText (const juce::String& error)
{
    return "CHECK complete but gain could not be set: " + error;
}

juce::String liveGainSentText (float gainDb)
{
    return "LIVE - mixer gain " + stripOneDecimal (gainDb) + " dB";
}

//==============================================================================
bool LiveSendPacer::maySend (bool force) const
{
    // Forced sends skip both the retry wait and the interval.
    if (force)
        return true;
    // After a failure, nothing goes out until its retry time has passed.
    if (failures > 0 && ! deadlineHasPassed (clock.now(), retryAtMs))
        return false;
    // The first send goes at once; later ones wait a full interval after the last success.
    return ! everSent || millisecondsSince (clock.now(), lastSentMs) >= interval;
}

void LiveSendPacer::sent()
{
    everSent = true;
    lastSentMs = clock.now();
    // Success clears pending and the failure count, so the next failure waits only the first retry
    // time again.
    pending = false;
    failures = 0;
}

void LiveSendPacer::failed()
{
    // The wait doubles with each failure, with the shift capped at 8 and the result at
    // stripSendRetryLongestMs. For example, no earlier failures wait the first time, and three
    // earlier ones wait 8 times that, within the cap.
    const auto wait = juce::jmin (stripSendRetryLongestMs, stripSendRetryFirstMs << juce::jmin (failures, 8));
    failures = juce::jmin (failures + 1, 16);
    retryAtMs = clock.now() + wait;
}

//==============================================================================
juce::String currentMixerModelName (int modelIndex)
{
    return xairModelDisplayName (modelIndex);
}

juce::String mixerModeDescription (DazodExternalMixerKind kind)
{
    switch (kind)
    {
        case DazodExternalMixerKind::xair:
            return "MR/XR - live fader/mute + pre-fader meters - DirORUZ/X-TOUCH can stay connected";
        case DazodExternalMixerKind::flow8:
            return "FLOW 8 - native compressor/FX over USB MIDI + Vocal Profile capture from FLOW USB audio - use mixer EZ-GAIN";
        case DazodExternalMixerKind::none:
            break;
    }
    return "External control off - Dazod's internal mixer is unchanged.";
}

MixerConnectionRow mixerConnectionRow (DazodExternalMixerKind kind)
{
    MixerConnectionRow row;
    const bool mixer = kind != DazodExternalMixerKind::none;
    row.ipVisible = kind == DazodExternalMixerKind::xair;
    row.flow8OutputVisible = kind == DazodExternalMixerKind::flow8;
    row.connectVisible = mixer;
    row.recallControlsEnabled = mixer;
    // The XR/MR monitor is stopped for every kind but XR/MR.
    row.stopMonitor = kind != DazodExternalMixerKind::xair;
    return row;
}

Flow8OutputChoice chooseFlow8Output (const juce::Array<juce::MidiDeviceInfo>& devices,
                                     const juce::String& storedIdentifier, const juce::String& storedName)
{
    Flow8OutputChoice choice;
    // Device i gets id i + 2, which leaves id 1 for the placeholder.
    choice.items.push_back ({ MixerStripIds::chooseMidiOutput, "Choose MIDI output..." });
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& d = devices.getReference (i);
        choice.items.push_back ({ i + 2, d.name });
        // A stored identifier or name selects its device; when several match, the last one wins.
        if ((storedIdentifier.isNotEmpty() && d.identifier == storedIdentifier)
            || (storedName.isNotEmpty() && d.name == storedName))
            choice.selectedId = i + 2;
    }
    // A stored device that is not plugged in is not replaced by another FLOW 8.
    if (storedIdentifier.isEmpty() && storedName.isEmpty())
    {
        for (int i = 0; i < devices.size(); ++i)
            if (isFlow8OutputName (devices.getReference (i).name))
            {
                choice.selectedId = i + 2;
                break;
            }
    }
    return choice;
}

juce::MidiDeviceInfo flow8OutputForId (const juce::Array<juce::MidiDeviceInfo>& devices, int selectedId)
{
    // Undoes the i + 2 ids. The placeholder and unknown ids give an empty device.
    const int index = selectedId - 2;
    if (juce::isPositiveAndBelow (index, devices.size()))
        return devices.getReference (index);
    return {};
}

DazodExternalMixerGlobalSettings settingsToPush (const DazodExternalMixerGlobalSettings& working,
                                                 const juce::String& ipText, const juce::MidiDeviceInfo& flow8Output)
{
    auto settings = working;
    // The host is trimmed of surrounding spaces before it reaches the controller.
    settings.xairHost = ipText.trim();
    // The window has no port control: the stored port is the mixer's.
    settings.flow8MidiIdentifier = flow8Output.identifier;
    settings.flow8MidiName = flow8Output.name;
    return settings;
}

MonitorAfterPush monitorAfterPush (DazodExternalMixerKind kind, bool startMonitor)
{
    // Non-XR/MR kinds always stop the monitor, whatever startMonitor says.
    if (kind != DazodExternalMixerKind::xair)
        return MonitorAfterPush::stop;
    return startMonitor ? MonitorAfterPush::start : MonitorAfterPush::leave;
}
