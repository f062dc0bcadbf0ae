#include <gtest/gtest.h>

#include "lighting/LightingAutomationFile.h"
#include "midi/SongRecordingRig.h"

// CC, note and lighting recordings on a playing song: what arrives on the input routes is
// timed by the heard playhead, stored into the song it was played on, and on the next play it
// goes out again in the block that reaches its time, once.

namespace
{
const MidiDestinationEntry keys { 1, "keys" }, tune { 2, "tune" };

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
// ".cc.txt" holds them. Stopping does not fire what was recorded behind the playhead.
TEST (SongRecording, CcRecordingPlaysBackAtItsTimesOnceAndIsInTheSidecar)
{
    SongRecordingRig r;
    ASSERT_TRUE (r.play (0));

    r.midi.recordCcAutomation (&keys);
    ASSERT_TRUE (r.midi.isCcRecordingActive());
    EXPECT_EQ (r.backend.enabledInputs, juce::StringArray ({ "in-pad", "in-desk" }));   // no other device switched on

    std::vector<Played> recorded;
    r.renderUntil (0.5);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 7, 100)), juce::MidiMessage::controllerEvent (3, 7, 100) });
    r.receive (r.other, juce::MidiMessage::controllerEvent (1, 7, 1));   // a device no input route names
    r.receive (r.pad, juce::MidiMessage::controllerEvent (2, 7, 2));     // off the route's channel
    r.renderUntil (1.0);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 11, 64)), juce::MidiMessage::controllerEvent (3, 11, 64) });
    r.renderUntil (1.5);
    recorded.push_back ({ r.receive (r.pad, juce::MidiMessage::controllerEvent (1, 7, 20)), juce::MidiMessage::controllerEvent (3, 7, 20) });
    r.renderUntil (1.7);

    r.backend.clearSent();
    r.midi.recordCcAutomation (&keys);   // Stop CC; the song plays on
    ASSERT_FALSE (r.midi.isCcRecordingActive());

    const auto* group = findRouteEvents (r.song (0), 1, "keys");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->ccEvents.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (group->ccEvents[i].timeSeconds, recorded[(size_t) i].time);
        EXPECT_TRUE (group->ccEvents[i].sent) << "behind the playhead";
    }
    EXPECT_EQ (countOn (r.renderUntil (2.2), "out-synth"), 0) << "nothing recorded is fired again at the stop";

    // The sidecar holds them.
    PlaylistItem reloaded;
    reloaded.path = r.song (0).path;
    ASSERT_TRUE (readCcAutomationFile (reloaded));
    ASSERT_EQ (reloaded.legacyCcEvents.size(), 3);
    for (int i = 0; i < 3; ++i)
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

    const auto* group = findRouteEvents (r.song (0), 2, "tune");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->noteEvents.size(), 3);
    for (const auto& e : group->noteEvents)
        EXPECT_TRUE (e.sent) << "behind the playhead, at " << e.timeSeconds;
    EXPECT_EQ (countOn (r.renderUntil (2.0), "out-tune"), 0) << "nothing recorded is fired again at the stop";

    PlaylistItem reloaded;
    ASSERT_TRUE (parseMidiAssignmentsXml (reloaded, buildMidiAssignmentsXml (r.song (0)), r.midi.getSongMidiRoutes()));
    const auto* kept = findRouteEvents (reloaded, 2, "tune");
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
    const auto* cc = findRouteEvents (r.song (recordedRow), 1, "keys");
    const auto* notes = findRouteEvents (r.song (recordedRow), 2, "tune");
    ASSERT_NE (cc, nullptr);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (cc->ccEvents.size(), 1);
    EXPECT_EQ (cc->ccEvents[0].timeSeconds, ccTime);
    EXPECT_EQ (cc->ccEvents[0].value, 100);
    ASSERT_EQ (notes->noteEvents.size(), 1);
    EXPECT_EQ (notes->noteEvents[0].timeSeconds, noteTime);

    const auto* other = findRouteEvents (r.song (0), 1, "keys");
    EXPECT_TRUE (other == nullptr || other->ccEvents.isEmpty());
    const auto* otherNotes = findRouteEvents (r.song (0), 2, "tune");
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
    EXPECT_TRUE (findRouteEvents (r.song (0), 1, "keys")->ccEvents.isEmpty()) << "the desk is the lighting recording's";

    const auto* group = findRouteEvents (r.song (0), 3, "lights");
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->pcEvents.size() + group->ccEvents.size() + group->noteEvents.size(), 3);
    EXPECT_EQ (countOn (r.renderUntil (2.0), "out-lights"), 0) << "nothing recorded is fired again at the stop";

    PlaylistItem reloaded;
    reloaded.path = r.song (0).path;
    reloaded.lightingRoute = "lights";
    ASSERT_TRUE (readLightingAutomationFile (reloaded));
    const auto* kept = findRouteEvents (reloaded, 3, "lights");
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
    const auto* group = findRouteEvents (r.song (0), 3, "lights");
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
        const auto* group = findRouteEvents (song, 3, "lights");
        ASSERT_NE (group, nullptr) << row;
        ASSERT_EQ (group->pcEvents.size(), 1) << row;
        EXPECT_EQ (group->pcEvents[0].timeSeconds, time) << row;
        EXPECT_EQ (group->pcEvents[0].number, program) << row;

        PlaylistItem reloaded;
        reloaded.path = song.path;
        reloaded.lightingRoute = "lights";
        ASSERT_TRUE (readLightingAutomationFile (reloaded)) << row;
        ASSERT_EQ (findRouteEvents (reloaded, 3, "lights")->pcEvents.size(), 1) << row;
        EXPECT_EQ (findRouteEvents (reloaded, 3, "lights")->pcEvents[0].number, program) << row;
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
    auto& later = r.song (1);
    {
        auto* group = findOrAddRouteEvents (later, 3, "lights", true);
        group->pcEvents.add ({ 1.0, 9 });
    }
    later.lightingMode = true;
    later.lightingRoute = "lights";
    {
        auto* group = findOrAddRouteEvents (r.song (0), 3, "lights", true);
        group->pcEvents.add ({ 0.3, 4 });
    }

    ASSERT_TRUE (r.play (0));
    r.lighting.recordAutomation ("lights");
    r.renderUntil (0.5);
    ASSERT_TRUE (r.play (1));
    r.renderUntil (0.2);
    r.stopSong();   // the stop ends the recording

    const auto* kept = findRouteEvents (r.song (1), 3, "lights");
    ASSERT_NE (kept, nullptr);
    ASSERT_EQ (kept->pcEvents.size(), 1);
    EXPECT_EQ (kept->pcEvents[0].number, 9);
    const auto* started = findRouteEvents (r.song (0), 3, "lights");
    ASSERT_NE (started, nullptr);
    EXPECT_TRUE (started->pcEvents.isEmpty());
}
