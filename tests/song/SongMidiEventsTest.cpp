/*
 * Tests for a song's per-route MIDI event groups. They cover writing and reading the
 * DAZOD_MIDI_ASSIGNMENTS document, the clamping and defaults applied when reading, where groups go
 * when their route no longer exists, and migrating the legacy single-route fields and mirroring
 * them back. They also check group lookup and how a start position marks earlier events as sent.
 * The later tests go through parsePlaylistText and buildPlaylistText with files in a
 * ScopedTestFolder, so that sidecar .cc.txt and .notes.txt files and a line's MIDIROUTES field are
 * read as a playlist would read them.
 */
#include <gtest/gtest.h>

#include "song/MidiAutomationFiles.h"
#include "song/SongMidiEvents.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistTestFiles.h"

#include <sys/stat.h>

namespace
{
// "A" and "B" are the output routes and "N" the notes route; any other id in a document counts as
// a route that no longer exists.
const SongMidiRoutes routesAB { { "A", "B" }, { "N" } };

juce::String document (const juce::String& routes)
{
    // Wraps route elements in a version 1 root, the same root buildMidiAssignmentsXml writes.
    return "<?xml version=\"1.0\"?><DAZOD_MIDI_ASSIGNMENTS version=\"1\">" + routes + "</DAZOD_MIDI_ASSIGNMENTS>";
}

// A group with the given id, kind and program, and no events.
MidiRouteEvents group (const char* id, NamedMidiRouteKind type, int pc)
{
    MidiRouteEvents g;
    g.routeId = id;
    g.type = type;
    g.pc = pc;
    return g;
}
}

TEST (SongMidiEvents, WritesRoutesInOrderThenTheMixerElement)
{
    PlaylistItem item;
    // Four groups go in, but the one with an empty id is expected to be left out: three ROUTE
    // elements are written, followed by the mixer element.
    item.routeEvents = { group ("A", NamedMidiRouteKind::Output, 5), group ("", NamedMidiRouteKind::Output, 9),
                         group ("B", NamedMidiRouteKind::Output, -1), group ("N", NamedMidiRouteKind::Notes, -1) };
    item.routeEvents[0].ccEvents.add ({ 1.5, 7, 100, true });
    item.routeEvents[3].noteEvents.add ({ 2.25, true, 3, 64, 90, false });

    const auto xml = juce::parseXML (buildMidiAssignmentsXml (item));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DAZOD_MIDI_ASSIGNMENTS");
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    ASSERT_EQ (xml->getNumChildElements(), 4);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "A");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "B");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("id"), "N");
    EXPECT_EQ (xml->getChildElement (3)->getTagName(), "EXTERNAL_MIXER");

    auto* cc = xml->getChildElement (0)->getChildByName ("CC");
    ASSERT_NE (cc, nullptr);
    EXPECT_EQ (cc->getDoubleAttribute ("time"), 1.5);
    // The CC event was added with sent true, yet no "sent" attribute is written.
    EXPECT_FALSE (cc->hasAttribute ("sent"));
    auto* note = xml->getChildElement (2)->getChildByName ("NOTE");
    EXPECT_EQ (note->getStringAttribute ("on"), "1");
    EXPECT_EQ (note->getIntAttribute ("channel"), 3);
}

TEST (SongMidiEvents, ReadingClampsAndDefaults)
{
    PlaylistItem item;
    // Each attribute here is out of range, missing or unknown. The routes X (type 0), Y (type 4)
    // and the route with no id are expected to be dropped.
    const auto text = document (
        "<ROUTE id=\"A\" type=\"1\" pc=\"300\"><CC time=\"2.5\" controller=\"200\" value=\"-4\"/>"
        "<PC_EVENT number=\"999\"/><UNKNOWN/></ROUTE>"
        "<ROUTE id=\"B\" pc=\"-5\"/>"
        "<ROUTE id=\"N\" type=\"2\"><NOTE time=\"1\" on=\"yes\" channel=\"0\"/><NOTE channel=\"40\" velocity=\"200\" number=\"-1\"/></ROUTE>"
        "<ROUTE id=\"X\" type=\"0\"><CC/></ROUTE><ROUTE id=\"Y\" type=\"4\"/><ROUTE type=\"1\" pc=\"3\"/>");

    ASSERT_TRUE (parseMidiAssignmentsXml (item, text, routesAB));
    // Only A, B and N remain.
    ASSERT_EQ (item.routeEvents.size(), 3u);

    const auto& a = item.routeEvents[0];
    // Values above 127 clamp to 127 and negative values to 0, and a PC_EVENT with no time reads as
    // 0.0.
    EXPECT_EQ (a.pc, 127);
    EXPECT_EQ (a.ccEvents[0].controller, 127);
    EXPECT_EQ (a.ccEvents[0].value, 0);
    EXPECT_EQ (a.ccEvents[0].timeSeconds, 2.5);
    EXPECT_EQ (a.pcEvents[0].number, 127);
    EXPECT_EQ (a.pcEvents[0].timeSeconds, 0.0);

    // Route B had no type and pc -5: the type defaults to Output and the program becomes -1, the
    // value a group with no program has.
    EXPECT_EQ (item.routeEvents[1].type, NamedMidiRouteKind::Output);
    EXPECT_EQ (item.routeEvents[1].pc, -1);

    const auto& n = item.routeEvents[2].noteEvents;
    ASSERT_EQ (n.size(), 2);
    // on="yes" counts as on, channel 0 is raised to 1, and the missing number and velocity default
    // to 60 and 100.
    EXPECT_TRUE (n[0].on);
    EXPECT_EQ (n[0].channel, 1);
    EXPECT_EQ (n[0].number, 60);
    EXPECT_EQ (n[0].velocity, 100);
    // The second note has no "on", so it is off; channel 40 clamps to 16, number -1 to 0 and
    // velocity 200 to 127.
    EXPECT_FALSE (n[1].on);
    EXPECT_EQ (n[1].channel, 16);
    EXPECT_EQ (n[1].number, 0);
    EXPECT_EQ (n[1].velocity, 127);

    // The legacy fields follow the first routes.
    EXPECT_EQ (item.programChange, 127);
    EXPECT_EQ (item.legacyCcEvents, a.ccEvents);
    EXPECT_EQ (item.legacyNoteEvents, n);
}

// Each input must make the parse return false and leave the existing group, with its pc of 4,
// unchanged. The inputs are empty text, text that is not XML, the wrong root element, a truncated
// document and a DOCTYPE that declares an entity.
TEST (SongMidiEvents, NotADocumentLeavesTheSongAlone)
{
    PlaylistItem item;
    item.routeEvents = { group ("A", NamedMidiRouteKind::Output, 4) };
    item.notes = "keep";
    for (auto* text : { "", "not xml", "<OTHER/>", "<DAZOD_MIDI_ASSIGNMENTS><ROUTE id=\"A\"",
                        "<!DOCTYPE x [<!ENTITY e \"boom\">]><DAZOD_MIDI_ASSIGNMENTS/>",
                        // a processing instruction inside the content sent the parser round for ever
                        "<?xml version=\"1.0\"?><DAZOD_MIDI_ASSIGNMENTS>x<?p?>y</DAZOD_MIDI_ASSIGNMENTS>" })
    {
        EXPECT_FALSE (parseMidiAssignmentsXml (item, text, routesAB)) << text;
        ASSERT_EQ (item.routeEvents.size(), 1u);
        EXPECT_EQ (item.routeEvents[0].pc, 4);
    }

    // 100000 nested opening tags, with no closing tags.
    const auto deep = juce::String::repeatedString ("<DAZOD_MIDI_ASSIGNMENTS>", 100000);
    EXPECT_FALSE (parseMidiAssignmentsXml (item, deep, routesAB)) << "deep nesting is refused, not recursed into";
}

TEST (SongMidiEvents, AnOutputGroupStaysOnItsOwnRouteWhileThatRouteExists)
{
    PlaylistItem onB;
    ASSERT_TRUE (parseMidiAssignmentsXml (onB, document ("<ROUTE id=\"B\" type=\"1\" pc=\"7\"/>"), routesAB));
    ASSERT_EQ (onB.routeEvents.size(), 1u);
    EXPECT_EQ (onB.routeEvents[0].routeId, "B");

    // Route of the song deleted: its events move to the first output route, preferring the
    // group whose program is the song's program.
    PlaylistItem orphaned;
    // The song's program of 9 selects gone2, the group with pc 9, as the one that moves onto route
    // A; gone1 stays in the list under its own id.
    orphaned.programChange = 9;
    const auto text = document ("<ROUTE id=\"gone1\" type=\"1\" pc=\"3\"/><ROUTE id=\"gone2\" type=\"1\" pc=\"9\"/>");
    ASSERT_TRUE (parseMidiAssignmentsXml (orphaned, text, routesAB));
    ASSERT_EQ (orphaned.routeEvents.size(), 2u);
    EXPECT_EQ (orphaned.routeEvents[0].routeId, "gone1");
    EXPECT_EQ (orphaned.routeEvents[1].routeId, "A");
    EXPECT_EQ (orphaned.programChange, 9);
}

TEST (SongMidiEvents, StaleDuplicateOutputGroupsAreDropped)
{
    // A group on a missing route that has the same program as a group on a live route, and no
    // events of its own, is expected to be dropped.
    PlaylistItem same;
    ASSERT_TRUE (parseMidiAssignmentsXml (same, document ("<ROUTE id=\"A\" type=\"1\" pc=\"5\"/><ROUTE id=\"gone\" type=\"1\" pc=\"5\"/>"), routesAB));
    ASSERT_EQ (same.routeEvents.size(), 1u);
    EXPECT_EQ (same.routeEvents[0].routeId, "A");

    PlaylistItem different;
    // A different program (6 against 5) keeps both groups.
    ASSERT_TRUE (parseMidiAssignmentsXml (different, document ("<ROUTE id=\"A\" type=\"1\" pc=\"6\"/><ROUTE id=\"gone\" type=\"1\" pc=\"5\"/>"), routesAB));
    EXPECT_EQ (different.routeEvents.size(), 2u);

    PlaylistItem withEvents;
    // One CC event in the stale group is enough to keep it.
    ASSERT_TRUE (parseMidiAssignmentsXml (withEvents, document ("<ROUTE id=\"A\" type=\"1\" pc=\"5\"/><ROUTE id=\"gone\" type=\"1\" pc=\"5\"><CC/></ROUTE>"), routesAB));
    EXPECT_EQ (withEvents.routeEvents.size(), 2u);
}

TEST (SongMidiEvents, MigrationAndMirroring)
{
    PlaylistItem legacy;
    legacy.programChange = 0;
    legacy.legacyCcEvents.add ({ 1.0, 7, 90, false });
    legacy.legacyNoteEvents.add ({ 2.0, true, 1, 60, 100, false });

    auto noRoutes = legacy;
    // With no routes there is nowhere to put the events, so no groups are made.
    migrateLegacyMidiEvents (noRoutes, {});
    EXPECT_TRUE (noRoutes.routeEvents.empty());

    migrateLegacyMidiEvents (legacy, routesAB);
    // The CC events go to the first output route "A" and the notes to the first notes route "N",
    // which makes two groups.
    ASSERT_EQ (legacy.routeEvents.size(), 2u);
    EXPECT_EQ (legacy.routeEvents[0].routeId, "A");
    EXPECT_EQ (legacy.routeEvents[0].pc, 0) << "a legacy song always gets a program";
    EXPECT_EQ (legacy.routeEvents[0].ccEvents, legacy.legacyCcEvents);
    EXPECT_EQ (legacy.routeEvents[1].routeId, "N");
    EXPECT_EQ (legacy.routeEvents[1].type, NamedMidiRouteKind::Notes);
    EXPECT_EQ (legacy.routeEvents[1].noteEvents, legacy.legacyNoteEvents);

    // A song that has groups is not migrated again.
    migrateLegacyMidiEvents (legacy, routesAB);
    EXPECT_EQ (legacy.routeEvents.size(), 2u);

    // Edits of the first routes reach the legacy fields; other routes do not.
    legacy.routeEvents[0].pc = -1;
    legacy.routeEvents[0].ccEvents.add ({ 3.0, 10, 1, false });
    legacy.routeEvents[1].noteEvents.clear();
    legacy.routeEvents.push_back (group ("B", NamedMidiRouteKind::Output, 44));
    syncLegacyMidiEventsFromRoutes (legacy, routesAB);
    EXPECT_EQ (legacy.programChange, 0);
    // After the sync, legacyCcEvents holds route A's two CC events, and legacyNoteEvents is as
    // empty as route N's notes; route B's program 44 is not used while A comes first.
    EXPECT_EQ (legacy.legacyCcEvents.size(), 2);
    EXPECT_TRUE (legacy.legacyNoteEvents.isEmpty());

    legacy.routeEvents[0].pc = 12;
    // With "B" as the only output route, B becomes the first output route. Its program 44 and its
    // empty CC list go into the legacy fields, and route A is ignored.
    syncLegacyMidiEventsFromRoutes (legacy, { { "B" }, {} });
    EXPECT_EQ (legacy.programChange, 44);
    EXPECT_TRUE (legacy.legacyCcEvents.isEmpty());
}

TEST (SongMidiEvents, FindOrAddKeepsOneGroupPerRoute)
{
    PlaylistItem item;
    // Without the create flag a missing group is not added, and an empty id gets no group even
    // with the flag set.
    EXPECT_EQ (findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", false), nullptr);
    EXPECT_EQ (findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "", true), nullptr);
    auto* made = findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", true);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->pc, -1);
    // A second find-or-add returns the same group rather than adding another.
    EXPECT_EQ (findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", true), made);
    EXPECT_EQ (findRouteEvents (item, NamedMidiRouteKind::Output, "L"), nullptr);
    // Lookup needs both the kind and the id to match, and ids are compared case-sensitively.
    EXPECT_EQ (findRouteEvents (item, NamedMidiRouteKind::Lighting, "l"), nullptr);
}

//==============================================================================
// Through the playlist reader, with real media and sidecar files.

TEST (SongMidiEvents, ALegacySetlistMigratesWithItsSidecars)
{
    ScopedTestFolder folder;
    const auto media = folder.makeFile ("Old Song.mp3");
    // CRLF line ends are accepted. The line "2.5|7|90|", with its trailing '|', is expected not to
    // be read, which leaves the events at 1.5 s and 3 s; the second is clamped to controller 127
    // and value 0.
    folder.makeFile ("Old Song.cc.txt", "1.5|7|100\r\n2.5|7|90|\r\n3|200|-4");
    // Fields are time, on, channel, number and velocity. " ON " with spaces and capitals reads as
    // on, number 130 clamps to 127, and channel 17 clamps to 16.
    folder.makeFile ("Old Song.notes.txt", "1.0| ON |0|130|-3\n1.0|off|17|60|64");

    PlaylistReadOptions options;
    options.routes = routesAB;
    // A legacy line: the third field, 5, becomes the program of the migrated group on route A.
    const auto items = parsePlaylistText ({ media.getFullPathName() + "||5|0|0" }, options);
    ASSERT_EQ (items.size(), 1);
    const auto& song = items[0];

    ASSERT_EQ (song.routeEvents.size(), 2u);
    const auto& a = song.routeEvents[0];
    EXPECT_EQ (a.routeId, "A");
    EXPECT_EQ (a.pc, 5);
    ASSERT_EQ (a.ccEvents.size(), 2);
    EXPECT_EQ (a.ccEvents[1].controller, 127);
    EXPECT_EQ (a.ccEvents[1].value, 0);
    const auto& n = song.routeEvents[1].noteEvents;
    ASSERT_EQ (n.size(), 2);
    EXPECT_TRUE (n[0].on);
    EXPECT_EQ (n[0].number, 127);
    EXPECT_EQ (n[1].channel, 16);
    EXPECT_EQ (song.legacyCcEvents, a.ccEvents);
}

TEST (SongMidiEvents, AMalformedDocumentFallsBackToTheLegacyFieldsAndKeepsTheRestOfTheLine)
{
    PlaylistReadOptions options;
    options.mediaFileExists = [] (const juce::File&) { return true; };
    options.routes = routesAB;
    // The MIDIROUTES value is a broken document, and the test expects it to be ignored. The song
    // still gets one group on route A with the line's program 9. The key, cue, gain, lighting
    // route and notes fields after it are read, and the notes turn the escaped \n into a newline.
    const auto items = parsePlaylistText ({ "/m/a.mp3||9|4|-2|KEYSHIFT=2|MIDIROUTES=<DAZOD_MIDI_ASSIGNMENTS><ROUTE|LIGHTROUTE=L|NOTES=keep\\nme" }, options);
    ASSERT_EQ (items.size(), 1);
    const auto& song = items[0];
    ASSERT_EQ (song.routeEvents.size(), 1u);
    EXPECT_EQ (song.routeEvents[0].routeId, "A");
    EXPECT_EQ (song.routeEvents[0].pc, 9);
    EXPECT_EQ (song.keyShift, 2);
    EXPECT_EQ (song.lightingCue, 4);
    EXPECT_EQ (song.gainDb, -2.0f);
    EXPECT_EQ (song.lightingRoute, "L");
    EXPECT_EQ (song.notes, "keep\nme");
}

TEST (SongMidiEvents, TheCcSidecarOverridesTheDocumentOnlyWhenItCanBeRead)
{
    ScopedTestFolder folder;
    PlaylistItem song;
    song.path = folder.makeFile ("Song.wav");
    auto a = group ("A", NamedMidiRouteKind::Output, 3);
    a.ccEvents.add ({ 1.0, 7, 100, false });
    song.routeEvents = { a };
    // buildPlaylistText writes the song, with its one CC event on route A, into a single playlist
    // line.
    const auto line = buildPlaylistText ({ song });
    const auto sidecar = folder.get().getChildFile ("Song.cc.txt");

    PlaylistReadOptions options;
    options.routes = routesAB;

    // No sidecar: the document's events.
    EXPECT_EQ (parsePlaylistText ({ line }, options)[0].routeEvents[0].ccEvents.size(), 1);

    // An empty sidecar empties the first output route's CC events.
    sidecar.replaceWithText ("");
    EXPECT_TRUE (parsePlaylistText ({ line }, options)[0].routeEvents[0].ccEvents.isEmpty());

    // A sidecar that is not a regular file is not followed and wipes nothing.
    sidecar.deleteFile();
    // The sidecar is replaced by a named pipe. Opening a pipe to read blocks until a writer
    // appears, and the test expects the reader to neither wait on it nor empty the events.
    ASSERT_EQ (::mkfifo (sidecar.getFullPathName().toRawUTF8(), 0600), 0);
    const auto kept = parsePlaylistText ({ line }, options);
    ASSERT_EQ (kept[0].routeEvents[0].ccEvents.size(), 1);
    // The legacy CC field still mirrors route A's single event.
    EXPECT_EQ (kept[0].legacyCcEvents.size(), 1);
}

TEST (SongMidiEvents, AStartMarksOnlyEventsMoreThanAMillisecondBeforeItAsSent)
{
    // Event times around a start at 10 s, and whether the start counts them as sent.
    struct Case { double time; bool sent; };
    // The cut-off is one millisecond before the start: 9.998 is 2 ms early and counts as sent,
    // while 9.9995 is 0.5 ms early and is left to be sent.
    const Case cases[] = { { 0.0, true }, { 9.998, true }, { 9.9995, false }, { 10.0, false }, { 12.0, false } };

    PlaylistItem item;
    item.routeEvents.push_back (group ("A", NamedMidiRouteKind::Output, 3));
    item.routeEvents.push_back (group ("N", NamedMidiRouteKind::Notes, -1));
    for (auto c : cases)
    {
        // Every event starts with the opposite flag, so a stale flag from an earlier run shows.
        item.routeEvents[0].pcEvents.add ({ c.time, 5, ! c.sent });
        item.routeEvents[0].ccEvents.add ({ c.time, 7, 100, ! c.sent });
        MidiNoteEvent note;
        note.timeSeconds = c.time;
        note.sent = ! c.sent;
        item.routeEvents[1].noteEvents.add (note);
    }

    // The start at 10 s applies to every group and to all three event lists.
    markRouteEventsSentBefore (item, 10.0);

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].time);
        EXPECT_EQ (item.routeEvents[0].pcEvents[i].sent, cases[i].sent);
        EXPECT_EQ (item.routeEvents[0].ccEvents[i].sent, cases[i].sent);
        EXPECT_EQ (item.routeEvents[1].noteEvents[i].sent, cases[i].sent);
    }

    // A start at the top of the song leaves everything to be sent.
    markRouteEventsSentBefore (item, 0.0);
    for (auto& g : item.routeEvents)
    {
        for (auto& e : g.pcEvents) EXPECT_FALSE (e.sent);
        for (auto& e : g.ccEvents) EXPECT_FALSE (e.sent);
        for (auto& e : g.noteEvents) EXPECT_FALSE (e.sent);
    }
}
