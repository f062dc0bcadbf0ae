#include <gtest/gtest.h>

#include "lighting/LightingTestRig.h"

namespace
{
PlaylistItem songOn (const juce::String& routeId, int cue, bool recordedAutomation = false)
{
    PlaylistItem item;
    item.displayName = "Song";
    item.lightingRoute = routeId;
    item.lightingCue = cue;
    item.lightingMode = recordedAutomation;
    return item;
}
} // namespace

TEST (LightingCues, SongStartOnMaestroOscSendsTheShowNameThenTheCueAndPlay)
{
    LightingTestRig rig;
    rig.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0) });

    auto song = songOn ("M", 3, true);   // OSC routes send the single cue whatever the mode
    song.lightingOscShow = "  Gala  ";
    rig.lighting.songStarted (rig.play (song));
    EXPECT_EQ (rig.oscTexts(), juce::StringArray ({ "/show/name \"Gala\"", "/show/cue/index 3", "/show/play" }));

    // A cue of 0 is no Maestro cue: the show name alone.
    LightingTestRig zero;
    zero.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0) });
    auto noCue = songOn ("M", 0);
    noCue.lightingOscShow = "Gala";
    zero.lighting.songStarted (zero.play (noCue));
    EXPECT_EQ (zero.oscTexts(), juce::StringArray ({ "/show/name \"Gala\"" }));
}

TEST (LightingCues, OscCueAddressesHostsAndPorts)
{
    LightingTestRig rig;
    auto slashless = LightingTestRig::oscRoute ("G1", 1, "127.0.0.1", 0);
    slashless.lightingOscCueAddress = " scene/go ";
    auto empty = LightingTestRig::oscRoute ("G2", 1, "127.0.0.1", 70000);
    empty.lightingOscCueAddress = "";
    auto blank = LightingTestRig::oscRoute ("M", 0, "   ");
    rig.setLightingRoutes ({ slashless, empty, blank });

    rig.running = false;   // paused: a Maestro cue goes without "/show/play"
    auto maestro = LightingTestRig::oscRoute ("M2", 0);
    rig.setLightingRoutes ({ slashless, empty, blank, maestro });

    EXPECT_TRUE (rig.lighting.sendCue (songOn ("G1", 0), 7, true));
    EXPECT_TRUE (rig.lighting.sendCue (songOn ("G2", 0), 999999, true));
    EXPECT_TRUE (rig.lighting.sendCue (songOn ("M2", 0), 4, true));
    EXPECT_FALSE (rig.lighting.sendCue (songOn ("M2", 0), 0, true));
    rig.lighting.sendCue (songOn ("M", 0), 5, true);     // blank host: nothing queued
    EXPECT_FALSE (rig.lighting.sendCue (songOn ("nope", 0), 5, true));

    EXPECT_EQ (rig.oscTexts(), juce::StringArray ({ "/scene/go 7", "/cue 999999", "/show/cue/index 4" }));
    const auto sent = rig.recordedUdp.sent();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].port, 1);
    EXPECT_EQ (sent[1].port, 65535);
    EXPECT_EQ (sent[2].port, 7672);
    EXPECT_EQ (sent[0].host, "127.0.0.1");
}

TEST (LightingCues, MidiRouteCuesFollowTheSyncModeAndNeverLeaveANoteHeld)
{
    struct Case { int mode; int type; int channel; int cue; bool fromSection; juce::StringArray expected; };
    const Case cases[] = {
        { 2, 0, 3, 12, true, {} },                                          // MaestroDMX MIDI: below 29 nothing
        { 2, 0, 3, 29, true, { "on 16 29 100", "off 16 29" } },             // channel 16 whatever the route's
        { 2, 0, 3, 12, false, { "on 16 12 100", "off 16 12" } },            // the song's start cue has no lower bound
        { 1, 2, 3, 40, true, { "on 3 40 100", "off 3 40" } },               // Cue by MIDI Note
        { 0, 0, 3, 40, true, { "on 3 40 100", "off 3 40" } },               // generic, Note
        { 0, 0, 3, 40, false, { "on 3 40 100", "off 3 40" } },              // generic Single Cue, Note: released too
        { 0, 1, 3, 200, true, { "pc 3 127" } },
        { 0, 2, 3, 9, true, { "cc 3 21 9" } },
        { 3, 1, 3, 9, false, { "pc 3 9" } },                                // No lighting chase: the start cue still goes
    };

    for (const auto& c : cases)
    {
        LightingTestRig rig;
        rig.setLightingRoutes ({ LightingTestRig::midiRoute ("L", "desk", c.channel, c.mode) });
        rig.lighting.setMessageType (static_cast<LightingMessageType> (c.type));
        rig.lighting.setNoteVelocity (100);
        rig.lighting.setCcNumber (21);
        auto& song = rig.play (songOn ("L", c.cue));
        rig.midi.startSong (song);   // opens the song's lighting route output
        rig.backend.clearSent();

        if (c.fromSection)
            rig.lighting.sendCue (song, c.cue, true);
        else
            rig.lighting.songStarted (song);
        EXPECT_EQ (rig.midiTexts ("desk"), c.expected) << "mode " << c.mode << " type " << c.type << " cue " << c.cue;
    }
}

TEST (LightingCues, ValuesOnTheLightingOutputAreReleasedAndClampedSettingsStored)
{
    LightingTestRig rig;
    rig.openLightingOutput();
    ASSERT_TRUE (rig.lighting.hasOutput());

    AppSettings s;
    s.lightingMidiChannel = 40;   // read unclamped from a settings file
    s.lightingMessageType = LightingMessageType::note;
    s.lightingNoteVelocity = 90;
    s.lightingBlackoutValue = 31;
    rig.lighting.applySettings (s);

    // A song without a lighting route sends its Single Cue on the lighting output.
    rig.lighting.songStarted (rig.play (songOn ({}, 5)));
    EXPECT_EQ (rig.midiTexts ("lights"), juce::StringArray ({ "on 16 5 90", "off 16 5" }));
    EXPECT_EQ (rig.lighting.getMidiChannel(), 16);

    // Recorded Automation on no route sends no single cue.
    rig.backend.clearSent();
    rig.lighting.songStarted (rig.play (songOn ({}, 6, true)));
    EXPECT_TRUE (rig.midiTexts ("lights").isEmpty());

    // A route whose output is not open: the cue falls back to the lighting output.
    rig.setLightingRoutes ({ LightingTestRig::midiRoute ("L", "desk", 2) });
    rig.lighting.songStarted (rig.play (songOn ("L", 7)));
    EXPECT_EQ (rig.midiTexts ("lights"), juce::StringArray ({ "on 16 7 90", "off 16 7" }));
    EXPECT_TRUE (rig.midiTexts ("desk").isEmpty());
}

// A toggling receiver's blackout is tracked: the learned Blackout flips it, stop and panic
// only ever turn it on, so a stop after the performer blacked out keeps the lights out.
TEST (LightingCues, StopAndPanicLeaveAToggledBlackoutOn)
{
    LightingTestRig rig;
    rig.openLightingOutput();
    rig.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0), LightingTestRig::oscRoute ("G", 1) });
    rig.play (songOn ("M", 1));
    const juce::String toggle = "/triggers/blackout/toggle";

    rig.lighting.toggleBlackout();        // on
    rig.lighting.blackoutForStop();       // stays on: nothing sent
    rig.lighting.blackoutAfterPanic();    // nothing
    EXPECT_EQ (rig.oscTexts(), juce::StringArray (toggle));
    EXPECT_TRUE (rig.lighting.isBlackoutOn());

    rig.lighting.toggleBlackout();        // off
    rig.lighting.blackoutForStop();       // on again
    EXPECT_EQ (rig.oscTexts(), juce::StringArray (toggle, toggle, toggle));
    EXPECT_TRUE (rig.lighting.isBlackoutOn());
    EXPECT_TRUE (rig.midiTexts ("lights").isEmpty());

    // A generic OSC receiver has no blackout: nothing at all, not even on the lighting output.
    rig.play (songOn ("G", 1));
    rig.lighting.toggleBlackout();
    rig.lighting.blackoutForStop();
    EXPECT_EQ (rig.oscTexts().size(), 3);
    EXPECT_TRUE (rig.midiTexts ("lights").isEmpty());

    // The lighting MIDI output with the Note type: the value is pressed and released, and the
    // same stop-and-panic rule holds.
    LightingTestRig midiRig;
    midiRig.openLightingOutput();
    midiRig.lighting.toggleBlackout();       // no song at all: the lighting output
    midiRig.lighting.blackoutForStop();
    midiRig.lighting.blackoutAfterPanic();
    EXPECT_EQ (midiRig.midiTexts ("lights"), juce::StringArray ({ "on 16 31 127", "off 16 31" }));
    midiRig.lighting.toggleBlackout();
    midiRig.lighting.blackoutAfterPanic();
    EXPECT_EQ (midiRig.midiTexts ("lights").size(), 6);

    // Without the lighting output the panic sends no blackout.
    LightingTestRig closed;
    closed.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0) });
    closed.play (songOn ("M", 1));
    closed.lighting.blackoutAfterPanic();
    EXPECT_TRUE (closed.oscTexts().isEmpty());
}

TEST (LightingCues, StopAndPauseMessagesByRoute)
{
    LightingTestRig rig;
    rig.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0), LightingTestRig::oscRoute ("G", 1),
                             LightingTestRig::midiRoute ("L", "desk", 5) });

    rig.lighting.sendPlayPause (songOn ("M", 1));
    rig.lighting.sendPlayPause (songOn ("G", 1));
    rig.lighting.songStopped (songOn ("M", 1));
    rig.lighting.songStopped (songOn ("G", 1));
    EXPECT_EQ (rig.oscTexts(), juce::StringArray ({ "/show/play_pause", "/show/stop" }));

    // MIDI Stop on the lighting route's output, opened for it when needed.
    rig.lighting.songStopped (songOn ("L", 1));
    EXPECT_EQ (rig.midiTexts ("desk"), juce::StringArray ({ "stop" }));
}
