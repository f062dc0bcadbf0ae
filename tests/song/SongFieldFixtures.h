/*
 * Builds PlaylistItem fixtures with the MIDI route groups, the lighting group and the external
 * mixer state all filled in, for tests that write a song out and read it back. fixtureRoutes names
 * the routes, and fixtureReadOptions hands that list to the playlist reader. setEveryMidiField
 * uses the same route ids, so a reader given these options can match each group to a known route.
 * setEveryMixerField fills the mixer block, calling setEveryRecallField and setEveryDynamicsField
 * for the blocks that repeat. buildExternalMixerSongStateEquals compares two items only through
 * the mixer song state built from them.
 */
#pragma once

#include "song/SongMidiEvents.h"
#include "song/PlaylistText.h"
#include "song/SongStateTransfer.h"

// Song records with every MIDI, lighting and mixer field away from its default, in the form
// a read gives them back (legacy fields mirroring the first routes, lighting times that fit
// six decimals, slot and singer numbers equal to their positions).

inline const SongMidiRoutes& fixtureRoutes()
{
    // Function-local static, built on first use; the returned reference stays valid for the whole
    // run. The first list holds the output routes and the second the notes routes, and the group
    // ids in setEveryMidiField must match them.
    static const SongMidiRoutes routes { { "out-A", "out-B" }, { "notes-N" } };
    return routes;
}

inline PlaylistReadOptions fixtureReadOptions()
{
    PlaylistReadOptions options;
    // Only the route list is set; every other read option keeps its default.
    options.routes = fixtureRoutes();
    return options;
}

// variant moves route a's program to 5 + variant and names the lighting route, so two calls with
// different variants give two songs that differ in both.
inline void setEveryMidiField (PlaylistItem& item, int variant)
{
    MidiRouteEvents a { "out-A", NamedMidiRouteKind::Output, 5 + variant, {}, {}, {} };
    a.pcEvents.add ({ 10.25, 7, false });
    a.ccEvents.add ({ 1234.5678, 7, 100, false });
    // 0.1 + 0.2 is not exactly 0.3 as a double, which gives a time with many significant digits.
    a.ccEvents.add ({ 0.1 + 0.2, 11, 0, false });

    MidiRouteEvents b { "out-B", NamedMidiRouteKind::Output, -1, {}, {}, {} };
    b.ccEvents.add ({ 2.0, 1, 64, false });
    b.noteEvents.add ({ 3.0, true, 2, 61, 90, false });

    MidiRouteEvents n { "notes-N", NamedMidiRouteKind::Notes, -1, {}, {}, {} };
    n.noteEvents.add ({ 4.5, true, 1, 60, 100, false });
    n.noteEvents.add ({ 5.5, false, 1, 60, 0, false });

    // For example, variant 2 gives the id "light-2", which also becomes item.lightingRoute below.
    MidiRouteEvents l { "light-" + juce::String (variant), NamedMidiRouteKind::Lighting, -1, {}, {}, {} };
    l.pcEvents.add ({ 0.75, 12, false });
    // Five decimals, within the six that the lighting times are said to fit.
    l.ccEvents.add ({ 31.00412, 20, 127, false });
    l.noteEvents.add ({ 64.0, true, 16, 40, 127, false });
    l.noteEvents.add ({ 65.0, false, 16, 40, 0, false });

    // Group order is a, b, n, l: a is the first output route and n the first notes route, and the
    // legacy fields below copy from exactly those two.
    item.routeEvents = { a, b, n, l };
    item.lightingRoute = l.routeId;
    item.lightingMode = true;
    item.programChange = a.pc;
    item.legacyCcEvents = a.ccEvents;
    item.legacyNoteEvents = n.noteEvents;
}

// seed keeps the channels in range: channelA = 1 + seed % 16 gives 1..16, and channelB = 2 + seed
// % 15 gives 2..16. For seed 3 that is channelA 4, channelB 5 and levelDb -9.5.
inline void setEveryRecallField (DazodExternalMixerChannelRecall& r, int seed)
{
    r.enabled = true;
    r.channelA = 1 + seed % 16;
    r.channelB = 2 + seed % 15;
    r.recallLevel = false;
    r.levelDb = -12.5f + (float) seed;
    r.recallMute = false;
    r.muted = true;
    r.recallGain = true;
    r.gainMode = 2;
    r.gainDb = 18.25f;
}

// Only vocalChannel comes from the argument, so the track dynamics (4) and singer 3's dynamics (3)
// differ in that field alone.
inline void setEveryDynamicsField (DazodSmartVocalDynamicsState& d, int channel)
{
    d.enabled = true;
    d.recallOnPlay = false;
    d.vocalChannel = channel;
    d.gateEnabled = true;
    d.gateThresholdDb = -40.5f;
    d.gateRangeDb = 24.0f;
    d.gateAttackMs = 2.5f;
    d.gateHoldMs = 80.0f;
    d.gateReleaseMs = 300.0f;
    d.compressorEnabled = true;
    d.compressorThresholdDb = -18.0f;
    d.compressorRatioIndex = 7;
    d.compressorKnee = 2.0f;
    d.compressorMakeupDb = 4.5f;
    d.compressorAttackMs = 10.0f;
    d.compressorHoldMs = 20.0f;
    d.compressorReleaseMs = 150.0f;
    d.compressorMixPercent = 85.0f;
    d.designedForTrack = true;
}

inline void setEveryMixerField (PlaylistItem& item)
{
    item.mixerKind = DazodExternalMixerKind::flow8;
    item.mixerRecallOnPlay = true;
    // The track recall takes seed 0 and each stem takes i + 1, so no stem's recall equals the
    // track's or another stem's. The loop only fills stems already in the item; it adds none.
    setEveryRecallField (item.trackRecall.edit(), 0);
    for (int i = 0; i < item.stems.size(); ++i)
        setEveryRecallField (item.stems.getReference (i).recall, i + 1);

    auto& space = item.vocalSpace.edit();
    space.enabled = true;
    space.recallOnPlay = false;
    space.vocalChannel = 3;
    space.routingMode = DazodVocalRouting::parallel;
    space.parallelChannel = 9;
    space.fxSlot = 2;
    space.autoChooseEffect = false;
    space.autoMayUseDelay = true;
    space.autoDelayOnly = true;
    space.algorithm = 10;
    space.sendDb = -12.0f;
    // The parameters step by 3.25 from 0.5: 0.5, 3.75, 7.0 and so on.
    for (int i = 0; i < smartVocalNumFxParams; ++i)
        space.effectParam[(size_t) i] = 0.5f + (float) i * 3.25f;
    space.designedForTrack = true;

    setEveryDynamicsField (item.vocalDynamics.edit(), 4);

    // Only the slot at index 1 is filled completely; its fxSlot of 2 is its index plus one, and
    // the slot at index 15 gets the same pattern with 16.
    auto& slot = item.fxSlots.edit()[1];
    slot.configured = true;
    slot.enabled = true;
    slot.recallOnPlay = false;
    slot.fxSlot = 2;
    slot.autoChooseEffect = false;
    slot.autoMayUseDelay = true;
    slot.autoDelayOnly = true;
    slot.algorithm = 13;   // kept as stored
    for (int i = 0; i < smartVocalNumFxParams; ++i)
        slot.effectParam[(size_t) i] = -1.0f - (float) i;
    slot.flow8Preset = 9;
    slot.flow8Parameter1Percent = 33.5f;
    slot.flow8Parameter2B = true;
    slot.flow8TempoBpm = 121.5f;
    slot.designedForTrack = true;
    // The summary holds <, >, & and double quotes, and the diagnostics hold a newline, so these
    // strings carry characters that markup and line-based text have to escape.
    slot.autoSelectionTargetSummary = "Bright, busy <mix> & \"loud\"";
    slot.autoSelectionDiagnostics = "line one\nline two";
    item.fxSlots.edit()[15].configured = true;
    item.fxSlots.edit()[15].fxSlot = 16;

    // Singer index 2 has channel 3, and index 63 below has channel 64: each channel is its index
    // plus one.
    auto& singer = item.singers[2];
    singer.configured = true;
    singer.channel = 3;
    singer.profileSourceChannel = 7;
    singer.routingMode = DazodVocalRouting::parallel;
    singer.parallelChannel = 40;
    for (int i = 0; i < smartVocalNumFxSlots; ++i)
        singer.fxSend[(size_t) i] = -0.5f * (float) i;
    setEveryDynamicsField (singer.dynamics, 3);
    item.singers[63].configured = true;
    item.singers[63].channel = 64;
    item.singers[63].dynamics.vocalChannel = 64;

    item.selectedVocalChannel = 3;
    item.selectedFxSlot = 2;

    auto& eq = item.performanceEq.edit();
    eq.enabled = true;
    eq.designed = true;
    eq.mode = PerformanceEqMode::withSingerAndVenue;
    eq.strengthPercent = 80.0f;
    eq.vocalSpacePercent = 60.0f;
    eq.venuePercent = 40.0f;
    eq.spectrumValid = true;
    for (size_t i = 0; i < eq.spectrum.size(); ++i)
        eq.spectrum[i] = 0.01f * (float) (i + 1);
    // The loop is bounded by track.size() but also writes voice, venue and touchTrim, so each of
    // those must be at least as long as track.
    for (size_t i = 0; i < eq.track.size(); ++i)
    {
        eq.track[i] = -5.5f + (float) i;
        eq.voice[i] = 0.25f * (float) i;
        eq.venue[i] = -0.75f;
        eq.touchTrim[i] = 0.1f * (float) i;
    }
    for (size_t i = 0; i < eq.trim.size(); ++i)
        eq.trim[i] = -2.5f + (float) i;
    eq.usedVoice = eq.usedVenue = eq.usedMeasuredVenue = true;
    // Both strings contain '|', the field separator of playlist text lines, so they only come back
    // intact if the writer escapes it.
    eq.venueName = "Club | Stage";
    eq.designSourceSignature = "S|123|4|5";
    eq.designSummary = "Track + Voice + Measured Live Space";
    eq.version = 4;
}

// The mixer block of two songs compared as a song state.
inline bool buildExternalMixerSongStateEquals (const PlaylistItem& a, const PlaylistItem& b)
{
    // The items are compared through the built mixer song state, so fields that state does not
    // carry do not affect the result.
    return buildExternalMixerSongState (a) == buildExternalMixerSongState (b);
}
