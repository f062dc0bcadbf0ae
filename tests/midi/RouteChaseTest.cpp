#include <gtest/gtest.h>

#include "lighting/LightingTestRig.h"

// The chase after a seek and the held notes of pause and resume, on recorded MIDI devices.

namespace
{
MidiRouteEvents group (const juce::String& routeId, NamedMidiRouteKind type, int pc = -1)
{
    MidiRouteEvents g;
    g.routeId = routeId;
    g.type = type;
    g.pc = pc;
    return g;
}

MidiNoteEvent note (double t, bool on, int number, int velocity = 100) { return { t, on, 1, number, velocity, false }; }
} // namespace

// A seek into the middle of a song: All Notes Off, then the latest program, each controller's
// latest value in controller order, and the notes that sound there; what is due by then is
// not sent again by the audio thread, what comes later is.
TEST (RouteChase, SeekResendsTheLatestProgramControllersAndHeldNotesAfterAllNotesOff)
{
    LightingTestRig rig;
    rig.setLightingRoutes ({}, { LightingTestRig::midiRoute ("O", "synth", 4) });

    auto g = group ("O", NamedMidiRouteKind::Output, 9);
    g.pcEvents.add ({ 5.0, 11 });
    g.pcEvents.add ({ 20.0, 12 });
    g.pcEvents.add ({ 20.0, 13 });          // same time: the later one in the list wins
    g.pcEvents.add ({ 40.0, 14 });          // after the seek
    g.ccEvents.add ({ 10.0, 7, 50 });
    g.ccEvents.add ({ 30.0005, 7, 90 });    // due within the millisecond
    g.ccEvents.add ({ 12.0, 1, 20 });
    g.ccEvents.add ({ 12.0, 1, 21 });       // tie: later wins
    g.ccEvents.add ({ 15.0, 300, 5 });      // no such controller: ignored
    g.ccEvents.add ({ 30.0011, 10, 64 });   // just too late: left to the audio thread
    g.noteEvents.add (note (1.0, true, 60, 0));     // held, stored velocity 0: pressed with 1
    g.noteEvents.add (note (2.0, true, 64, 80));
    g.noteEvents.add (note (3.0, false, 64));       // released before the seek
    g.noteEvents.add (note (4.0, true, 67, 70));
    g.noteEvents.add (note (25.0, true, 200, 70));  // no such note
    g.noteEvents.add (note (35.0, false, 67));      // released after the seek: still sounding at 30

    PlaylistItem song;
    song.routeEvents.push_back (g);
    auto& item = rig.play (song);
    rig.midi.startSong (item);
    rig.backend.clearSent();

    rig.chase (30.0);

    EXPECT_EQ (rig.midiTexts ("synth"),
               juce::StringArray ({ "allnotesoff 4", "pc 4 13", "cc 4 1 21", "cc 4 7 90", "on 4 60 1", "on 4 67 70" }));

    const auto& chased = item.routeEvents.front();
    EXPECT_TRUE (chased.ccEvents[1].sent);
    EXPECT_FALSE (chased.ccEvents[5].sent);
    EXPECT_FALSE (chased.pcEvents[3].sent);
    EXPECT_TRUE (chased.noteEvents[3].sent);

    // The audio thread continues from the seek: the 30.0005 s value is not sent again, the
    // 30.0011 s one is sent once it is due.
    rig.backend.clearSent();
    rig.midi.sendDueSongEvents (30.0005);
    EXPECT_TRUE (rig.midiTexts ("synth").isEmpty());
    rig.midi.sendDueSongEvents (30.002);
    EXPECT_EQ (rig.midiTexts ("synth"), juce::StringArray ({ "cc 4 10 64" }));
}

TEST (RouteChase, WithoutATimedProgramTheGroupsStartProgramIsSent)
{
    LightingTestRig rig;
    rig.setLightingRoutes ({}, { LightingTestRig::midiRoute ("O", "synth", 1) });
    auto g = group ("O", NamedMidiRouteKind::Output, 5);
    g.ccEvents.add ({ 10.0, 7, 50 });
    PlaylistItem song;
    song.routeEvents.push_back (g);
    song.routeEvents.push_back (group ("gone", NamedMidiRouteKind::Output, 3));   // no such route: skipped
    auto& item = rig.play (song);
    rig.midi.startSong (item);
    rig.backend.clearSent();

    rig.chase (30.0);
    EXPECT_EQ (rig.midiTexts ("synth"), juce::StringArray ({ "allnotesoff 1", "pc 1 5", "cc 1 7 50" }));
}

TEST (RouteChase, LightingRoutesChaseTheirCueNotTheirNotes)
{
    struct Case { int mode; int sectionCue; juce::StringArray expected; };
    const Case cases[] = {
        { 2, 12, { "cc 16 7 50" } },                                // MaestroDMX MIDI: the section cue wins, and is below 29
        { 2, -1, { "cc 16 7 50", "on 16 40 90", "off 16 40" } },    // no section cue: the recorded cue note
        { 2, 31, { "cc 16 7 50", "on 16 31 110", "off 16 31" } },
        { 1, -1, { "pc 3 4", "cc 3 7 50", "on 3 40 90", "off 3 40" } },
        { 0, -1, { "pc 3 4", "cc 3 7 50" } },
        { 0, 8, { "pc 3 4", "cc 3 7 50", "cc 3 21 8" } },            // generic with the Control Change type
        { 3, 8, {} },                                                // No lighting chase: flags only
    };

    for (const auto& c : cases)
    {
        LightingTestRig rig;
        rig.setLightingRoutes ({ LightingTestRig::midiRoute ("L", "desk", 3, c.mode) });
        rig.lighting.setMessageType (LightingMessageType::controlChange);
        rig.lighting.setCcNumber (21);
        rig.lighting.setNoteVelocity (110);

        auto g = group ("L", NamedMidiRouteKind::Lighting);
        g.pcEvents.add ({ 1.0, 4 });
        g.ccEvents.add ({ 2.0, 7, 50 });
        g.noteEvents.add (note (3.0, true, 30, 80));
        g.noteEvents.add (note (4.0, true, 40, 90));
        g.noteEvents.add (note (5.0, true, 12, 90));   // below 29: no MaestroDMX cue
        PlaylistItem song;
        song.lightingRoute = "L";
        song.sections.add ({ "Intro", 0.0, false, c.sectionCue });
        song.routeEvents.push_back (g);
        auto& item = rig.play (song);
        if (c.mode == 1)   // Cue by MIDI Note: the latest Note On is the cue, whatever its number
            ::giveSong (rig.setlist, rig.playingRow, [] (PlaylistItem& s) { s.routeEvents.front().noteEvents.remove (2); });
        rig.midi.startSong (item);
        rig.backend.clearSent();

        rig.chase (10.0);
        EXPECT_EQ (rig.midiTexts ("desk"), c.expected) << "mode " << c.mode << " cue " << c.sectionCue;
        EXPECT_TRUE (item.routeEvents.front().noteEvents[1].sent);
    }
}

TEST (RouteChase, OscLightingRoutesGetTheSectionCueOrTheRecordedMaestroCue)
{
    LightingTestRig rig;
    rig.running = false;   // a chase while paused: no "/show/play"
    rig.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0) });

    auto g = group ("M", NamedMidiRouteKind::Lighting);
    g.noteEvents.add (note (2.0, true, 31));
    g.noteEvents.add (note (50.0, true, 40));
    PlaylistItem song;
    song.lightingRoute = "M";
    song.sections.add ({ "Intro", 0.0, false, -1 });
    song.sections.add ({ "Verse", 20.0, false, 6 });
    song.routeEvents.push_back (g);
    auto& item = rig.play (song);
    rig.midi.startSong (item);

    rig.chase (10.0);    // no section cue: note 31 is cue 3
    rig.chase (19.999);  // the section at p + 2 ms
    EXPECT_EQ (rig.oscTexts(), juce::StringArray ({ "/show/cue/index 3", "/show/cue/index 6" }));
    EXPECT_TRUE (item.routeEvents.front().noteEvents[0].sent);
    EXPECT_FALSE (item.routeEvents.front().noteEvents[1].sent);
}

TEST (RouteChase, PauseReleasesTheSoundingNotesAndResumePressesThemAgain)
{
    LightingTestRig rig;
    NamedMidiRouteLists lists;
    lists.notes = { LightingTestRig::midiRoute ("N", "synth", 2) };
    lists.lighting = { LightingTestRig::midiRoute ("L", "desk", 3, 1) };
    rig.midi.setRoutes (lists);

    auto notes = group ("N", NamedMidiRouteKind::Notes);
    notes.noteEvents.add (note (1.0, true, 60, 90));
    notes.noteEvents.add (note (2.0, true, 64, 70));
    notes.noteEvents.add (note (3.0, true, 67, 50));
    notes.noteEvents.add (note (4.0, false, 67));
    notes.noteEvents.add (note (9.0, true, 72, 50));    // not yet played
    auto lighting = group ("L", NamedMidiRouteKind::Lighting);
    lighting.noteEvents.add (note (1.0, true, 40));     // lighting notes are not held notes
    PlaylistItem song;
    song.routeEvents = { notes, lighting };
    auto& item = rig.play (song);
    rig.midi.startSong (item);
    rig.backend.clearSent();

    rig.midi.setHeldRouteNotes (false, 5.0);
    EXPECT_EQ (rig.midiTexts ("synth"), juce::StringArray ({ "off 2 60", "off 2 64" }));
    rig.backend.clearSent();
    rig.midi.songPositionSeconds = [] { return 5.0; };
    rig.midi.setHeldRouteNotes (true);
    EXPECT_EQ (rig.midiTexts ("synth"), juce::StringArray ({ "on 2 60 90", "on 2 64 70" }));
    EXPECT_TRUE (rig.midiTexts ("desk").isEmpty());

    // Nothing once the song's outputs are released.
    rig.backend.clearSent();
    rig.midi.releaseRouteOutputs (false);
    rig.midi.setHeldRouteNotes (true, 5.0);
    EXPECT_TRUE (rig.backend.sentMessages().empty());
}
