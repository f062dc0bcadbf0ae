/*
 * Checks the lighting controller against a setlist, a MIDI manager over a recording backend and a
 * recording UDP sender. Settings must round-trip through applySettings and storeSettings, and
 * setters must clamp to their ranges. Clear Lighting must empty exactly one route group of the
 * selected song and rewrite that song's lighting file. A song whose file cannot be replaced keeps
 * its events, raises one warning and fires no save callback. The helpers build groups whose event
 * numbers differ, so each check can tell which group was touched.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "song/LightingAutomationFile.h"
#include "lighting/LightingController.h"
#include "midi/MidiManager.h"
#include "song/SongMidiEvents.h"
#include "support/RecordingMidiBackend.h"
#include "support/RecordingUdpSender.h"
#include "setlist/SetlistModel.h"
#include "support/MediaFixtures.h"

TEST (LightingController, SettingsComeBackAsTheyWereApplied)
{
    SetlistModel setlist;
    RecordingMidiBackend backend;
    MidiManager midi { backend };
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };

    AppSettings applied;
    applied.lightingMessageType = LightingMessageType::controlChange;
    applied.lightingMidiChannel = 3;
    applied.lightingNoteVelocity = 90;
    applied.lightingCCNumber = 21;
    applied.lightingBlackoutValue = 0;
    applied.lightingRecordingInputRouteId = "abc";
    lighting.applySettings (applied);

    // The control change type is what makes the CC number apply and the note velocity not.
    EXPECT_FALSE (lighting.usesNoteVelocity());
    EXPECT_TRUE (lighting.usesCcNumber());
    // Naming a recording input route in the settings does not by itself make recording active.
    EXPECT_FALSE (lighting.isRecordingActive());

    AppSettings stored;
    lighting.storeSettings (stored);
    EXPECT_EQ (stored.lightingMessageType, LightingMessageType::controlChange);
    EXPECT_EQ (stored.lightingMidiChannel, 3);
    EXPECT_EQ (stored.lightingNoteVelocity, 90);
    EXPECT_EQ (stored.lightingCCNumber, 21);
    EXPECT_EQ (stored.lightingBlackoutValue, 0);
    EXPECT_EQ (stored.lightingRecordingInputRouteId, "abc");

    // The defaults are those of a fresh settings file.
    AppSettings defaults, fresh;
    // A temporary controller that was never given settings stores the values it starts with.
    LightingController { setlist, midi, udp }.storeSettings (fresh);
    EXPECT_EQ (fresh.lightingMessageType, defaults.lightingMessageType);
    EXPECT_EQ (fresh.lightingMidiChannel, defaults.lightingMidiChannel);
    EXPECT_EQ (fresh.lightingNoteVelocity, defaults.lightingNoteVelocity);
    EXPECT_EQ (fresh.lightingCCNumber, defaults.lightingCCNumber);
    EXPECT_EQ (fresh.lightingBlackoutValue, defaults.lightingBlackoutValue);
}

TEST (LightingController, ValuesAreClampedToTheirRangesWhenSet)
{
    SetlistModel setlist;
    RecordingMidiBackend backend;
    MidiManager midi { backend };
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    struct Case { int typed; int type, channel, velocity, cc, blackout; };
    // The rows show the ranges: type 0..2, channel 1..16, velocity 1..127, CC number and blackout
    // value 0..127. For example, 16 stays 16 everywhere except the type, which becomes 2, and 500
    // hits each upper bound.
    const Case cases[] = {
        { -5, 0, 1, 1, 0, 0 },
        { 1, 1, 1, 1, 1, 1 },
        { 16, 2, 16, 16, 16, 16 },
        { 500, 2, 16, 127, 127, 127 },
    };

    for (const auto& c : cases)
    {
        // The raw int is cast to the enum so out-of-range values reach the setter's clamp.
        lighting.setMessageType (static_cast<LightingMessageType> (c.typed));
        lighting.setMidiChannel (c.typed);
        lighting.setNoteVelocity (c.typed);
        lighting.setCcNumber (c.typed);
        lighting.setBlackoutValue (c.typed);
        EXPECT_EQ ((int) lighting.getMessageType(), c.type) << c.typed;
        EXPECT_EQ (lighting.getMidiChannel(), c.channel) << c.typed;
        EXPECT_EQ (lighting.getNoteVelocity(), c.velocity) << c.typed;
        EXPECT_EQ (lighting.getCcNumber(), c.cc) << c.typed;
        EXPECT_EQ (lighting.getBlackoutValue(), c.blackout) << c.typed;
        // Note velocity belongs only to type 0 and the CC number only to type 2, so type 1 uses
        // neither.
        EXPECT_EQ (lighting.usesNoteVelocity(), c.type == 0) << c.typed;
        EXPECT_EQ (lighting.usesCcNumber(), c.type == 2) << c.typed;
    }

    EXPECT_EQ (lighting.getOscPool().getNumThreads(), 1);
}

namespace
{
// Builds a group with program 5 and one program change, control change and note-on at 1, 2 and 3
// s. Their numbers are firstNumber, firstNumber + 1 and firstNumber + 2, so groups built from
// different numbers can be told apart.
MidiRouteEvents lightingEvents (const juce::String& routeId, NamedMidiRouteKind type, int firstNumber)
{
    MidiRouteEvents group;
    group.routeId = routeId;
    group.type = type;
    group.pc = 5;
    group.pcEvents.add ({ 1.0, firstNumber, false });
    group.ccEvents.add ({ 2.0, 7, firstNumber + 1, false });
    MidiNoteEvent note;
    note.timeSeconds = 3.0;
    note.on = true;
    note.number = firstNumber + 2;
    group.noteEvents.add (note);
    return group;
}

// Only the three event lists count, not pc, so a cleared group that keeps its program still reads
// as empty.
bool hasEvents (const MidiRouteEvents& group)
{
    return ! group.pcEvents.isEmpty() || ! group.ccEvents.isEmpty() || ! group.noteEvents.isEmpty();
}
} // namespace

// Clear Lighting empties the lighting events of the song's own lighting route (the first such
// group), writes its lighting file again and hands the row back to be saved; nothing else.
TEST (LightingController, ClearLightingEmptiesTheSelectedSongsLightingRouteAndItsFile)
{
    ScopedTempFolder scratch;   // a name of its own: tests run side by side
    const auto folder = scratch.getFolder();
    const auto media = folder.getChildFile ("Song.mp3");
    ASSERT_TRUE (media.replaceWithText ("not really audio"));

    SetlistModel setlist;
    PlaylistItem other;
    other.path = folder.getChildFile ("Other.mp3");
    other.lightingRoute = "L1";
    other.routeEvents.push_back (lightingEvents ("L1", NamedMidiRouteKind::Lighting, 40));

    PlaylistItem song;
    song.path = media;
    song.lightingRoute = "L1";
    song.routeEvents.push_back (lightingEvents ("L1", NamedMidiRouteKind::Output, 10));   // an output route of the same id
    song.routeEvents.push_back (lightingEvents ("L2", NamedMidiRouteKind::Lighting, 20));   // another lighting route
    song.routeEvents.push_back (lightingEvents ("L1", NamedMidiRouteKind::Lighting, 30));   // the song's lighting route
    song.routeEvents.push_back (lightingEvents ("L1", NamedMidiRouteKind::Lighting, 50));   // a later group of the same id
    // The song lands at row 1, after a song that shares route id L1 and must stay untouched.
    setlist.addSong (other);
    setlist.addSong (song);

    // Writes the song's lighting file from its current groups so there is a file to rewrite; it is
    // expected beside the media as Song.lighting.txt.
    ASSERT_TRUE (writeLightingAutomationFile (setlist.getItems()[1]).wasOk());
    const auto sidecar = folder.getChildFile ("Song.lighting.txt");
    ASSERT_TRUE (sidecar.existsAsFile());

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    std::vector<int> cleared;
    lighting.onSongAutomationCleared = [&] (int row) { cleared.push_back (row); };

    // Without a selected song nothing happens.
    EXPECT_TRUE (lighting.clearSongAutomation().wasOk());
    EXPECT_TRUE (cleared.empty());
    // Group 2 is the one a clear would empty, and it still has its events.
    EXPECT_TRUE (hasEvents (setlist.getItems()[1].routeEvents[2]));

    setlist.selectRow (1);
    ASSERT_EQ (setlist.getSelectedRow(), 1);
    EXPECT_TRUE (lighting.clearSongAutomation().wasOk());
    EXPECT_EQ (cleared, std::vector<int> { 1 });

    const auto& groups = setlist.getItems()[1].routeEvents;
    // Clearing empties the group in place rather than removing it, so all four groups remain.
    ASSERT_EQ (groups.size(), 4u);
    EXPECT_FALSE (hasEvents (groups[2])) << "the song's lighting route";
    EXPECT_EQ (groups[2].pc, 5) << "the program sent at song start is no recorded event";
    EXPECT_TRUE (hasEvents (groups[0])) << "an output route";
    EXPECT_TRUE (hasEvents (groups[1])) << "another lighting route";
    EXPECT_TRUE (hasEvents (groups[3])) << "only the first group of the route";
    EXPECT_TRUE (hasEvents (setlist.getItems()[0].routeEvents[0])) << "another song";

    // The file says the same: read back, the route has no events.
    PlaylistItem reread;
    reread.path = media;
    reread.lightingRoute = "L1";
    // Reading only the file into a fresh item proves the rewrite, not just the in-memory edit.
    ASSERT_TRUE (readLightingAutomationFile (reread));
    const auto* group = findRouteEvents (reread, NamedMidiRouteKind::Lighting, "L1");
    ASSERT_NE (group, nullptr);
    EXPECT_FALSE (hasEvents (*group));
}

// A lighting file that cannot be replaced (a folder holds its name here; a read-only media folder
// does the same): the user is told, and the song keeps the events its file still holds, so it
// does not change when it is selected again.
TEST (LightingController, ClearLightingThatCannotRewriteTheFileSaysSoAndKeepsTheEvents)
{
    ScopedTempFolder scratch;   // a name of its own: tests run side by side
    const auto folder = scratch.getFolder();
    const auto media = folder.getChildFile ("Song.mp3");
    ASSERT_TRUE (media.replaceWithText ("not really audio"));
    const auto sidecar = folder.getChildFile ("Song.lighting.txt");
    // A directory with a file inside at the sidecar's path makes replacing it as a file fail.
    ASSERT_TRUE (sidecar.createDirectory());
    ASSERT_TRUE (sidecar.getChildFile ("inside.txt").replaceWithText ("x"));

    SetlistModel setlist;
    PlaylistItem song;
    song.path = media;
    song.displayName = "Song";
    song.lightingMode = true;
    song.lightingRoute = "L1";
    song.routeEvents.push_back (lightingEvents ("L1", NamedMidiRouteKind::Lighting, 30));
    setlist.addSong (song);

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    juce::StringArray messages;
    // Joins kind, title and text with bars so one string comparison checks all three.
    lighting.showMessage = [&messages] (bool warning, const juce::String& title, const juce::String& text)
    {
        messages.add (juce::String (warning ? "warning" : "information") + "|" + title + "|" + text);
    };
    std::vector<int> cleared;
    lighting.onSongAutomationCleared = [&] (int row) { cleared.push_back (row); };

    setlist.selectRow (0);
    const auto result = lighting.clearSongAutomation();
    // The failure comes back in the result as well as through showMessage.
    EXPECT_TRUE (result.failed());
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (messages[0], "warning|Clear Lighting Failed|Dazod could not write the file " + sidecar.getFullPathName()
                                + ". The recorded lighting of \"Song\" was not cleared.");
    EXPECT_TRUE (cleared.empty()) << "nothing changed, so nothing is saved";

    // Checks the song's L1 lighting group still holds one event of each kind; the label names the
    // stage that failed.
    const auto expectKept = [&setlist] (const char* when)
    {
        const auto* group = findRouteEvents (setlist.getItems().getReference (0), NamedMidiRouteKind::Lighting, "L1");
        ASSERT_NE (group, nullptr) << when;
        EXPECT_EQ (group->pcEvents.size(), 1) << when;
        EXPECT_EQ (group->ccEvents.size(), 1) << when;
        EXPECT_EQ (group->noteEvents.size(), 1) << when;
    };
    expectKept ("after the failed clear");
    // Reloading row 0 must leave those same events in place.
    lighting.reloadSongAutomation (0);
    expectKept ("selected again");

    // Removes the folder, including the directory at the sidecar's path, and checks that removal
    // worked.
    EXPECT_TRUE (folder.deleteRecursively());
}
