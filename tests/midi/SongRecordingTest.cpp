#include <gtest/gtest.h>

#include "song/LightingAutomationFile.h"
#include "midi/SongRecordingRig.h"
#include "support/MessagePump.h"

// CC, note and lighting recordings on a playing song: what arrives on the input routes is
// timed by the heard playhead, stored into the song it was played on, and on the next play it
// goes out again in the block that reaches its time, once.

namespace
{
const MidiDestinationEntry keys { NamedMidiRouteKind::Output, "keys" }, tune { NamedMidiRouteKind::Notes, "tune" };

struct Played
{
    double time;
    juce::MidiMessage message;
};

bool isEventMessage (const juce::MidiMessage& m)
{
    return (m.isController() && ! m.isAllNotesOff() && ! m.isAllSoundOff()) || m.isNoteOnOrOff() || m.isProgramChange();
}

bool sameBytes (const juce::MidiMessage& a, const juce::MidiMessage& b)
{
    return a.getRawDataSize() == b.getRawDataSize()
           && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
}

// Each recorded message arrives exactly once, in the first block whose position reaches its
// time, and nothing else arrives.
void expectPlayedBackAtTheirTimes (const std::vector<SongRecordingRig::Arrival>& arrivals, const juce::String& device,
                                   const std::vector<Played>& recorded)
{
    size_t onDevice = 0;
    for (const auto& a : arrivals)
        if (a.device == device && isEventMessage (a.message))
            ++onDevice;
    EXPECT_EQ (onDevice, recorded.size()) << device;

    for (const auto& r : recorded)
    {
        int found = 0;
        for (const auto& a : arrivals)
            if (a.device == device && sameBytes (a.message, r.message))
            {
                EXPECT_GE (a.blockPosition + 1.0e-9, r.time) << r.message.getDescription();
                EXPECT_LT (a.previousPosition, r.time + 1.0e-9) << r.message.getDescription();
                ++found;
            }
        EXPECT_EQ (found, 1) << r.message.getDescription() << " at " << r.time;
    }
}

int countOn (const std::vector<SongRecordingRig::Arrival>& arrivals, const juce::String& device)
{
    int n = 0;
    for (const auto& a : arrivals)
        if (a.device == device && isEventMessage (a.message))
            ++n;
    return n;
}
} // namespace

// Record CC, stop while the song goes on, play again: each CC comes back at its time, once; the
// ".cc.txt" holds them. Stopping does not fire what was recorded behind the playhead. The take
// listens to every device, on every channel.
TEST (SongRecording, CcRecordingPlaysBackAtItsTimesOnceAndIsInTheSidecar)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));

    r.midi.recordCcAutomation (&keys);
    ASSERT_TRUE (r.midi.isCcRecordingActive());
    EXPECT_EQ (r.backend.enabledInputs.size(), 3);   // every device switched on for the take

    std::vector<Played> recorded;
    r.renderUntil (0.5);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 7, 100)), juce::MidiMessage::controllerEvent (3, 7, 100) });
    // A device no input route names, and a channel the route does not listen to.
    recorded.push_back ({ r.receive (r.other, juce::MidiMessage::controllerEvent (1, 7, 1)), juce::MidiMessage::controllerEvent (3, 7, 1) });
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (2, 7, 2)), juce::MidiMessage::controllerEvent (3, 7, 2) });
    r.renderUntil (1.0);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 11, 64)), juce::MidiMessage::controllerEvent (3, 11, 64) });
    r.renderUntil (1.5);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 7, 20)), juce::MidiMessage::controllerEvent (3, 7, 20) });
    r.renderUntil (1.7);

    r.backend.clearSent();
    r.midi.recordCcAutomation (&keys);   // Stop CC; the song plays on
    ASSERT_FALSE (r.midi.isCcRecordingActive());

    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Output, "keys");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ ((size_t) group->ccEvents.size(), recorded.size());
    for (int i = 0; i < group->ccEvents.size(); ++i)
    {
        EXPECT_EQ (group->ccEvents[i].timeSeconds, recorded[(size_t) i].time);
        EXPECT_TRUE (group->ccEvents[i].sent) << "behind the playhead";
    }
    EXPECT_EQ (r.backend.enabledInputs, juce::StringArray ({ "in-pad", "in-desk" })) << "the routes' devices again";
    EXPECT_EQ (countOn (r.renderUntil (2.2), "out-synth"), 0) << "nothing recorded is fired again at the stop";

    // The sidecar holds them.
    PlaylistItem reloaded;
    reloaded.path = r.song (0).path;
    ASSERT_TRUE (readCcAutomationFile (reloaded));
    ASSERT_EQ ((size_t) reloaded.legacyCcEvents.size(), recorded.size());
    for (int i = 0; i < reloaded.legacyCcEvents.size(); ++i)
    {
        EXPECT_NEAR (reloaded.legacyCcEvents[i].timeSeconds, recorded[(size_t) i].time, 1.0e-4);
        EXPECT_EQ (reloaded.legacyCcEvents[i].controller, group->ccEvents[i].controller);
        EXPECT_EQ (reloaded.legacyCcEvents[i].value, group->ccEvents[i].value);
    }

    r.stopSong();
    r.backend.clearSent();
    ASSERT_TRUE (r.play (0));
    auto arrivals = r.renderUntil (2.0);
    expectPlayedBackAtTheirTimes (arrivals, "out-synth", recorded);
}

// Record notes the same way: on the notes route's channel, each once at its time; they are
// kept in the song's MIDI assignments, which the setlist line carries.
TEST (SongRecording, NoteRecordingPlaysBackAtItsTimesOnceAndSurvivesTheSetlistLine)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));

    EXPECT_FALSE (r.midi.recordOrImportNotes (&tune));
    ASSERT_TRUE (r.midi.isNoteRecordingActive());

    std::vector<Played> recorded;
    r.renderUntil (0.4);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)), juce::MidiMessage::noteOn (5, 60, (juce::uint8) 90) });
    r.renderUntil (0.9);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::noteOff (1, 60)), juce::MidiMessage::noteOff (5, 60, (juce::uint8) 0) });
    r.receive (r.other, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90));   // no input route
    r.renderUntil (1.3);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0)), juce::MidiMessage::noteOff (5, 62, (juce::uint8) 0) });
    r.renderUntil (1.5);

    r.backend.clearSent();
    EXPECT_FALSE (r.midi.recordOrImportNotes (&tune));   // Stop Notes; the song plays on
    ASSERT_FALSE (r.midi.isNoteRecordingActive());

    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Notes, "tune");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->noteEvents.size(), 3);
    for (const auto& e : group->noteEvents)
        EXPECT_TRUE (e.sent) << "behind the playhead, at " << e.timeSeconds;
    EXPECT_EQ (countOn (r.renderUntil (2.0), "out-tune"), 0) << "nothing recorded is fired again at the stop";

    PlaylistItem reloaded;
    ASSERT_TRUE (parseMidiAssignmentsXml (reloaded, buildMidiAssignmentsXml (r.song (0)), r.midi.getSongMidiRoutes()));
    const auto* kept = findRouteEvents (reloaded, NamedMidiRouteKind::Notes, "tune");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->noteEvents, group->noteEvents);

    r.stopSong();
    r.backend.clearSent();
    ASSERT_TRUE (r.play (0));
    expectPlayedBackAtTheirTimes (r.renderUntil (2.0), "out-tune", recorded);
}

// A recording stopped after the show went on to the next song is stored into the song it was
// played on, found by identity wherever it has moved, not into the row selected then; what came
// in during the next song is not put on the first song's timeline.
TEST (SongRecording, ARecordingStoppedAfterTheNextSongStartedGoesToTheSongItWasPlayedOn)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));
    r.midi.recordCcAutomation (&keys);
    r.midi.recordOrImportNotes (&tune);
    r.renderUntil (0.3);
    const double ccTime = r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 7, 100));
    const double noteTime = r.receive (r.pad, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    const auto firstSong = r.song (0).identity.get();

    ASSERT_TRUE (r.play (1));   // auto-continue
    r.setlist.selectRow (1);
    r.renderUntil (0.2);
    r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 7, 5));
    r.receive (r.pad, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    ASSERT_TRUE (r.setlist.moveRow (0, 1));   // the first song now stands on row 1, and is playing
    r.playing = 0;

    r.midi.recordOrImportNotes (&tune);
    r.midi.recordCcAutomation (&keys);

    const int recordedRow = findSongRow (r.setlist.getItems(), firstSong);
    ASSERT_EQ (recordedRow, 1);
    const auto* cc = findRouteEvents (r.song (recordedRow), NamedMidiRouteKind::Output, "keys");
    const auto* notes = findRouteEvents (r.song (recordedRow), NamedMidiRouteKind::Notes, "tune");
    ASSERT_NE (cc, nullptr);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (cc->ccEvents.size(), 1);
    EXPECT_EQ (cc->ccEvents[0].timeSeconds, ccTime);
    EXPECT_EQ (cc->ccEvents[0].value, 100);
    ASSERT_EQ (notes->noteEvents.size(), 1);
    EXPECT_EQ (notes->noteEvents[0].timeSeconds, noteTime);

    const auto* other = findRouteEvents (r.song (0), NamedMidiRouteKind::Output, "keys");
    EXPECT_TRUE (other == nullptr || other->ccEvents.isEmpty());
    const auto* otherNotes = findRouteEvents (r.song (0), NamedMidiRouteKind::Notes, "tune");
    EXPECT_TRUE (otherNotes == nullptr || otherNotes->noteEvents.isEmpty());

    PlaylistItem reloaded;
    reloaded.path = r.song (recordedRow).path;
    ASSERT_TRUE (readCcAutomationFile (reloaded));
    ASSERT_EQ (reloaded.legacyCcEvents.size(), 1);
    EXPECT_EQ (reloaded.legacyCcEvents[0].value, 100);
}

// Record lighting from the desk's input route onto the lighting route, stop, play again: each
// lighting message comes back once at its time; ".lighting.txt" holds them. While the desk is
// recorded, its messages do not reach a CC recording.
TEST (SongRecording, LightingRecordingPlaysBackAtItsTimesOnceAndIsInItsFile)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));
    r.midi.recordCcAutomation (&keys);
    r.lighting.recordAutomation ("lights");
    ASSERT_TRUE (r.lighting.isRecordingActive());
    EXPECT_TRUE (r.song (0).lightingMode);
    EXPECT_EQ (r.song (0).lightingRoute, "lights");

    std::vector<Played> recorded;
    r.renderUntil (0.4);
    recorded.push_back ({ r.receive (r.desk, juce::MidiMessage::programChange (16, 12)), juce::MidiMessage::programChange (16, 12) });
    r.receive (r.desk, juce::MidiMessage::programChange (3, 99));   // off the route's channel
    r.renderUntil (0.8);
    recorded.push_back ({ r.receive (r.desk, juce::MidiMessage::controllerEvent (16, 20, 127)), juce::MidiMessage::controllerEvent (16, 20, 127) });
    r.renderUntil (1.2);
    recorded.push_back ({ r.receive (r.desk, juce::MidiMessage::noteOn (16, 40, (juce::uint8) 127)), juce::MidiMessage::noteOn (16, 40, (juce::uint8) 127) });
    r.renderUntil (1.5);

    r.backend.clearSent();
    r.lighting.recordAutomation ("lights");   // Stop Lighting; the song plays on
    ASSERT_FALSE (r.lighting.isRecordingActive());
    r.midi.recordCcAutomation (&keys);
    EXPECT_TRUE (findRouteEvents (r.song (0), NamedMidiRouteKind::Output, "keys")->ccEvents.isEmpty()) << "the desk is the lighting recording's";

    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->pcEvents.size() + group->ccEvents.size() + group->noteEvents.size(), 3);
    EXPECT_EQ (countOn (r.renderUntil (2.0), "out-lights"), 0) << "nothing recorded is fired again at the stop";

    PlaylistItem reloaded;
    reloaded.path = r.song (0).path;
    reloaded.lightingRoute = "lights";
    ASSERT_TRUE (readLightingAutomationFile (reloaded));
    const auto* kept = findRouteEvents (reloaded, NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (kept, nullptr);
    ASSERT_EQ (kept->pcEvents.size(), 1);
    EXPECT_NEAR (kept->pcEvents[0].timeSeconds, recorded[0].time, 1.0e-6);
    ASSERT_EQ (kept->ccEvents.size(), 1);
    EXPECT_NEAR (kept->ccEvents[0].timeSeconds, recorded[1].time, 1.0e-6);
    ASSERT_EQ (kept->noteEvents.size(), 1);
    EXPECT_EQ (kept->noteEvents[0].number, 40);

    r.stopSong();
    r.backend.clearSent();
    ASSERT_TRUE (r.play (0));
    expectPlayedBackAtTheirTimes (r.renderUntil (2.0), "out-lights", recorded);
}

// Selecting the playing song again reads its ".lighting.txt" again; what it has played stays
// sent, so nothing behind the playhead is fired at once.
TEST (SongRecording, ReselectingThePlayingSongKeepsItsPastLightingEventsSent)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));
    r.lighting.recordAutomation ("lights");
    r.renderUntil (0.3);
    r.receive (r.desk, juce::MidiMessage::programChange (16, 12));
    r.renderUntil (0.5);
    r.receive (r.desk, juce::MidiMessage::controllerEvent (16, 20, 127));
    r.lighting.recordAutomation ("lights");
    r.renderUntil (0.8);

    r.backend.clearSent();
    r.lighting.reloadSongAutomation (0);
    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->pcEvents.size(), 1);
    ASSERT_EQ (group->ccEvents.size(), 1);
    EXPECT_TRUE (group->pcEvents[0].sent);
    EXPECT_TRUE (group->ccEvents[0].sent);
    EXPECT_EQ (countOn (r.renderUntil (1.2), "out-lights"), 0);
}

// A lighting recording that runs on into the next song gives each song the events played in
// it, on its own timeline, and writes both files.
TEST (SongRecording, ALightingRecordingAcrossSongsKeepsEachSongsOwnTimes)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));
    r.lighting.recordAutomation ("lights");
    r.renderUntil (0.5);
    const double first = r.receive (r.desk, juce::MidiMessage::programChange (16, 1));

    ASSERT_TRUE (r.play (1));
    r.renderUntil (0.2);
    const double second = r.receive (r.desk, juce::MidiMessage::programChange (16, 2));
    r.stopSong();   // the stop ends the recording

    for (const auto& [row, time, program] : { std::tuple<int, double, int> { 0, first, 1 }, { 1, second, 2 } })
    {
        auto& song = r.song (row);
        EXPECT_TRUE (song.lightingMode) << row;
        EXPECT_EQ (song.lightingRoute, "lights") << row;
        const auto* group = findRouteEvents (song, NamedMidiRouteKind::Lighting, "lights");
        ASSERT_NE (group, nullptr) << row;
        ASSERT_EQ (group->pcEvents.size(), 1) << row;
        EXPECT_EQ (group->pcEvents[0].timeSeconds, time) << row;
        EXPECT_EQ (group->pcEvents[0].number, program) << row;

        PlaylistItem reloaded;
        reloaded.path = song.path;
        reloaded.lightingRoute = "lights";
        ASSERT_TRUE (readLightingAutomationFile (reloaded)) << row;
        ASSERT_EQ (findRouteEvents (reloaded, NamedMidiRouteKind::Lighting, "lights")->pcEvents.size(), 1) << row;
        EXPECT_EQ (findRouteEvents (reloaded, NamedMidiRouteKind::Lighting, "lights")->pcEvents[0].number, program) << row;
    }
}

// The refusals: no playing song, no destination, no lighting routes.
TEST (SongRecording, RecordingsAreRefusedWithoutPlaybackOrADestination)
{
    SongRecordingRig r;
    r.midi.recordCcAutomation (&keys);
    r.midi.recordOrImportNotes (nullptr);
    r.lighting.recordAutomation ("lights");
    EXPECT_EQ (r.messages, juce::StringArray ({ "Playback Required", "Select a Track", "Playback Required" }));

    ASSERT_TRUE (r.play (0));
    r.messages.clear();
    r.midi.recordCcAutomation (nullptr);
    r.midi.recordOrImportNotes (nullptr);
    r.lighting.recordAutomation ("nowhere");
    EXPECT_EQ (r.messages, juce::StringArray ({ "Select a MIDI Destination", "Select a MIDI Destination", "Choose Lighting Routes" }));
    EXPECT_FALSE (r.midi.isCcRecordingActive());
    EXPECT_FALSE (r.midi.isNoteRecordingActive());
    EXPECT_FALSE (r.lighting.isRecordingActive());
}

// A song that only played while a lighting recording ran, with nothing played in for it, keeps
// the lighting it had; the song the recording started on takes what was recorded, even nothing.
TEST (SongRecording, ASongThatOnlyPlayedDuringALightingRecordingKeepsItsLighting)
{
    SongRecordingRig r;
    r.giveSong (1, [] (PlaylistItem& later)
    {
        findOrAddRouteEvents (later, NamedMidiRouteKind::Lighting, "lights", true)->pcEvents.add ({ 1.0, 9 });
        later.lightingMode = true;
        later.lightingRoute = "lights";
    });
    const auto& later = r.song (1);
    r.giveSong (0, [] (PlaylistItem& song) { findOrAddRouteEvents (song, NamedMidiRouteKind::Lighting, "lights", true)->pcEvents.add ({ 0.3, 4 }); });

    ASSERT_TRUE (r.play (0));
    r.lighting.recordAutomation ("lights");
    r.renderUntil (0.5);
    ASSERT_TRUE (r.play (1));
    r.renderUntil (0.2);
    r.stopSong();   // the stop ends the recording

    const auto* kept = findRouteEvents (r.song (1), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (kept, nullptr);
    ASSERT_EQ (kept->pcEvents.size(), 1);
    EXPECT_EQ (kept->pcEvents[0].number, 9);
    const auto* started = findRouteEvents (r.song (0), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (started, nullptr);
    EXPECT_TRUE (started->pcEvents.isEmpty());
}

// The order in which an incoming message meets the recordings and MIDI learn while a song
// plays: a CC recording takes every device's Control Changes before the input routes, learned
// controls fire before the song's lighting recording, which takes what its input route sends,
// and a recording that runs out of room says how much it lost.

namespace
{
// Learns the action from a message of that device, as the MIDI Learn page does.
void learnFrom (SongRecordingRig& r, MidiLearnAction action, const juce::MidiDeviceInfo& device, const juce::MidiMessage& m)
{
    r.midi.startLearning (action);
    r.receive (device, m);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return r.midi.getLearnAssignments()[(size_t) action - 1].assigned; }));
}

struct ToldUser
{
    bool warning;
    juce::String title, text;
};
} // namespace

// A control learned on the lighting desk still fires while the desk is recorded as lighting,
// and is not recorded; the desk's other messages are.
TEST (MidiInputTaps, ALearnedControlOnTheRecordedLightingRouteFiresAndIsNotRecorded)
{
    SongRecordingRig r;
    std::vector<MidiLearnAction> fired;
    r.midi.onLearnedAction = [&fired] (MidiLearnAction a) { fired.push_back (a); };
    learnFrom (r, MidiLearnAction::next, r.desk, juce::MidiMessage::controllerEvent (16, 20, 127));

    ASSERT_TRUE (r.play (0));
    r.lighting.recordAutomation ("lights");
    ASSERT_TRUE (r.lighting.isRecordingActive());
    r.renderUntil (0.3);
    r.receive (r.desk, juce::MidiMessage::controllerEvent (16, 20, 127));   // Next
    r.receive (r.desk, juce::MidiMessage::programChange (16, 12));
    r.receive (r.desk, juce::MidiMessage::controllerEvent (16, 21, 90));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! fired.empty(); }));
    r.lighting.recordAutomation ("lights");

    EXPECT_EQ (fired, std::vector<MidiLearnAction> { MidiLearnAction::next });
    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->pcEvents.size(), 1);
    EXPECT_EQ (group->pcEvents[0].number, 12);
    ASSERT_EQ (group->ccEvents.size(), 1) << "the learned control is not recorded";
    EXPECT_EQ (group->ccEvents[0].controller, 21);
}

// Record CC switches every device on and takes every device's Control Changes on any channel,
// before the input routes; a learned controller is recorded, not fired. The desk that a lighting
// recording listens to keeps its own. The end of the take leaves only the routes' devices on.
TEST (MidiInputTaps, CcRecordingTakesEveryDevicesControllersBeforeTheInputRoutes)
{
    SongRecordingRig r;
    std::vector<MidiLearnAction> fired;
    r.midi.onLearnedAction = [&fired] (MidiLearnAction a) { fired.push_back (a); };
    learnFrom (r, MidiLearnAction::next, r.pad, juce::MidiMessage::controllerEvent (1, 64, 127));

    ASSERT_TRUE (r.play (0));
    r.midi.recordCcAutomation (&keys);
    ASSERT_TRUE (r.midi.isCcRecordingActive());
    EXPECT_EQ (r.backend.enabledInputs.size(), 3);
    for (auto* device : { "in-pad", "in-desk", "in-other" })
        EXPECT_TRUE (r.backend.enabledInputs.contains (device)) << device;
    r.lighting.recordAutomation ("lights");

    r.renderUntil (0.3);
    struct Arrival { const juce::MidiDeviceInfo* device; juce::MidiMessage message; bool recorded; };
    const Arrival arrivals[] {
        { &r.pad, juce::MidiMessage::controllerEvent (1, 7, 100), true },
        { &r.other, juce::MidiMessage::controllerEvent (9, 7, 50), true },     // no input route names it
        { &r.pad, juce::MidiMessage::controllerEvent (2, 11, 64), true },      // off the route's channel
        { &r.pad, juce::MidiMessage::controllerEvent (1, 64, 127), true },     // learned for Next
        { &r.desk, juce::MidiMessage::controllerEvent (16, 30, 1), false },    // the lighting recording's
        { &r.desk, juce::MidiMessage::controllerEvent (5, 30, 2), true },      // the desk, off its route's channel
    };
    std::vector<int> expectedValues;
    for (const auto& a : arrivals)
    {
        r.receive (*a.device, a.message);
        if (a.recorded)
            expectedValues.push_back (a.message.getControllerValue());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    r.lighting.recordAutomation ("lights");
    r.midi.recordCcAutomation (&keys);

    EXPECT_TRUE (fired.empty()) << "while CC is recorded, controllers do nothing else";
    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Output, "keys");
    ASSERT_NE (group, nullptr);
    std::vector<int> values;
    for (const auto& e : group->ccEvents)
        values.push_back (e.value);
    EXPECT_EQ (values, expectedValues);
    const auto* lights = findRouteEvents (r.song (0), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (lights, nullptr);
    ASSERT_EQ (lights->ccEvents.size(), 1);
    EXPECT_EQ (lights->ccEvents[0].controller, 30);
    EXPECT_EQ (r.backend.enabledInputs, juce::StringArray ({ "in-pad", "in-desk" }));
}

// A Record From route without a device takes every device's messages on its channel, and
// messages that come without a source device.
TEST (MidiInputTaps, ARecordFromRouteWithoutADeviceTakesEveryDevice)
{
    SongRecordingRig r;
    auto lists = r.midi.getRoutes();
    lists.inputs[1].deviceIdentifier.clear();
    lists.inputs[1].deviceName.clear();
    r.midi.setRoutes (lists);

    ASSERT_TRUE (r.play (0));
    r.lighting.recordAutomation ("lights");
    r.renderUntil (0.3);
    r.receive (r.other, juce::MidiMessage::programChange (16, 3));
    r.receive (r.pad, juce::MidiMessage::programChange (16, 4));
    r.receive (r.pad, juce::MidiMessage::programChange (2, 99));   // another channel
    std::thread midiThread ([&] { r.midi.handleIncomingFrom (nullptr, juce::MidiMessage::programChange (16, 5)); });
    midiThread.join();
    r.lighting.recordAutomation ("lights");

    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Lighting, "lights");
    ASSERT_NE (group, nullptr);
    juce::Array<int> programs;
    for (const auto& e : group->pcEvents)
        programs.add (e.number);
    EXPECT_EQ (programs, juce::Array<int> ({ 3, 4, 5 }));
}

// Each recording keeps 2^17 events of a kind: a 20-minute song with a controller sending 100
// messages a second all through fits. What arrives after that is counted, and the end of the
// recording says how many were lost.
TEST (MidiInputTaps, AFullRecordingSaysHowManyMessagesItLost)
{
    constexpr size_t room = 131072;
    static_assert (room >= 20 * 60 * 100);
    constexpr size_t extra = 3;

    struct Case
    {
        const char* what;
        std::function<void (SongRecordingRig&)> toggle;
        const juce::MidiDeviceInfo SongRecordingRig::* device;
        juce::MidiMessage message;
        const char* title;
        std::function<int (const PlaylistItem&)> stored;
    };
    const Case cases[] {
        { "CC", [] (SongRecordingRig& r) { r.midi.recordCcAutomation (&keys); }, &SongRecordingRig::pad,
          juce::MidiMessage::controllerEvent (1, 7, 64), "CC Recording Full",
          [] (const PlaylistItem& s) { return findRouteEvents (s, NamedMidiRouteKind::Output, "keys")->ccEvents.size(); } },
        { "notes", [] (SongRecordingRig& r) { r.midi.recordOrImportNotes (&keys); }, &SongRecordingRig::pad,
          juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), "Note Recording Full",
          [] (const PlaylistItem& s) { return findRouteEvents (s, NamedMidiRouteKind::Output, "keys")->noteEvents.size(); } },
        { "lighting", [] (SongRecordingRig& r) { r.lighting.recordAutomation ("lights"); }, &SongRecordingRig::desk,
          juce::MidiMessage::programChange (16, 7), "Lighting Recording Full",
          [] (const PlaylistItem& s) { return findRouteEvents (s, NamedMidiRouteKind::Lighting, "lights")->pcEvents.size(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SongRecordingRig r;
        std::vector<ToldUser> told;
        const auto tell = [&told] (bool warning, const juce::String& title, const juce::String& text) { told.push_back ({ warning, title, text }); };
        r.midi.showMessage = tell;
        r.lighting.showMessage = tell;

        ASSERT_TRUE (r.play (0));
        c.toggle (r);
        const auto& device = r.*(c.device);
        std::thread midiThread ([&]
        {
            for (size_t i = 0; i < room + extra; ++i)
                r.midi.handleIncomingFrom (&device, c.message);
        });
        midiThread.join();
        c.toggle (r);

        EXPECT_EQ ((size_t) c.stored (r.song (0)), room);
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].warning);
        EXPECT_EQ (told[0].title, c.title);
        EXPECT_TRUE (told[0].text.contains ("3 later messages were not recorded")) << told[0].text;
    }
}
