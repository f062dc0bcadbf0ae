/*
 * Checks that songs reaching the setlist by loading a setlist file or by importing dropped media
 * come with their MIDI automation. The fixture gives the routes one output route and one notes
 * route. SetlistFiles reads those routes through a lambda each time it asks, so it sees whatever
 * the fixture holds at that moment. The setlist items are read through a reference to the model's
 * own array, so they show the songs as soon as a load or import has added them.
 */
#include <gtest/gtest.h>

#include "setlist/MediaImport.h"
#include "setlist/SetlistFiles.h"
#include "setlist/SetlistModel.h"
#include "song/PlaylistText.h"
#include "song/SongMidiEvents.h"
#include "common/TextFiles.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"

#include "setlist/SetlistLoadWait.h"

// A loaded setlist and imported media bring their songs' MIDI automation along, on the
// routes the setlist files are given at that moment.

namespace
{
class SongMidiLoadAndImport : public ::testing::Test
{
protected:
    SongMidiLoadAndImport()
    {
        // These run in the constructor body, after the SetlistFiles member exists. That still
        // works because the lambda copies the routes only when it is called.
        routes.outputIds.add ("output-route-1");
        routes.notesIds.add ("notes-route-1");
    }

    juce::File media (const juce::String& name)
    {
        const auto file = folder.getFile (name);
        // This uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot
        // be used in a function that returns a File.
        EXPECT_TRUE (makeSineWav (file, 0.2, 440.0, 44100.0, 1));
        return file;
    }

    static void writeSidecar (const juce::File& mediaFile, const juce::String& suffix, const juce::String& text)
    {
        // The media's extension is replaced, so with the suffix ".cc.txt" the sidecar for
        // "Sidecar.wav" is "Sidecar.cc.txt" in the same folder.
        ASSERT_TRUE (mediaFile.withFileExtension (suffix).replaceWithText (text));
    }

    ScopedTempFolder folder;
    SongMidiRoutes routes;
    ManualClock clock { 1000 };
    SetlistModel setlist;
    // This is declared after setlist so that it binds to an array that already exists. It stays
    // bound for the fixture's life.
    const juce::Array<PlaylistItem>& songs = setlist.getItems();
    // This is declared last because it takes the setlist, the clock and the temporary folder,
    // which must already be built.
    SetlistFiles files { setlist, clock, [this] { return routes; }, folder.getFile ("Autosave/AutoSavePlaylist.txt") };
};
} // namespace

TEST_F (SongMidiLoadAndImport, LoadedSetlistKeepsAssignmentsToTheCurrentRoutesAndReadsSidecars)
{
    const auto assigned = media ("Assigned.wav"), withSidecar = media ("Sidecar.wav");
    // Only this song carries a group in its record. The other song gets its group only from its
    // sidecar.
    auto song = makeMediaFileItem (assigned);
    MidiRouteEvents group;
    group.routeId = routes.firstOutputId();
    group.type = NamedMidiRouteKind::Output;
    group.pc = 5;
    group.ccEvents.add ({ 2.0, 11, 64 });
    song.routeEvents.push_back (group);

    // Each sidecar line holds three fields separated by "|". They map in order onto the three
    // fields of the CC event, as the check of the second song shows.
    writeSidecar (withSidecar, ".cc.txt", "1.5|7|100\n");

    const auto setlistFile = folder.getFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlistFile, buildPlaylistText ({ song, makeMediaFileItem (withSidecar) })).wasOk());
    files.loadPlaylistFile (setlistFile);
    // The load is waited for before the model is read, so that the size check sees both songs.
    waitForSetlistLoad (files);
    ASSERT_EQ (songs.size(), 2);

    // std::as_const selects the const lookup, which returns a pointer to const and cannot change
    // the song.
    const auto* kept = findRouteEvents (std::as_const (songs.getReference (0)), NamedMidiRouteKind::Output, routes.firstOutputId());
    ASSERT_NE (kept, nullptr) << "the song's assignment to an existing route survives the load";
    EXPECT_EQ (kept->pc, 5);
    ASSERT_EQ (kept->ccEvents.size(), 1);
    EXPECT_EQ (kept->ccEvents[0], (MidiCcEvent { 2.0, 11, 64 }));

    // The sidecar's CC events land on the first output route, the same route the assigned group
    // names.
    const auto* fromSidecar = findRouteEvents (std::as_const (songs.getReference (1)), NamedMidiRouteKind::Output, routes.firstOutputId());
    ASSERT_NE (fromSidecar, nullptr);
    ASSERT_EQ (fromSidecar->ccEvents.size(), 1);
    EXPECT_EQ (fromSidecar->ccEvents[0], (MidiCcEvent { 1.5, 7, 100 }));
}

TEST_F (SongMidiLoadAndImport, ImportedMediaReadsItsCcAndNoteSidecars)
{
    const auto dropped = media ("Dropped.wav");
    // A whole-number time such as "3" is read as 3.0.
    writeSidecar (dropped, ".cc.txt", "3|1|2\n");
    // Two lines give two note events, one on and one off.
    writeSidecar (dropped, ".notes.txt", "1.0|on|1|60|100\n1.5|off|1|60|0\n");

    // The import is checked straight after the call with no wait, so it must add the song before
    // returning.
    files.importDroppedFiles ({ dropped.getFullPathName() });
    ASSERT_EQ (songs.size(), 1);
    const auto& item = songs.getReference (0);

    ASSERT_EQ (item.legacyCcEvents.size(), 1);
    EXPECT_EQ (item.legacyCcEvents[0], (MidiCcEvent { 3.0, 1, 2 }));
    EXPECT_EQ (item.legacyNoteEvents.size(), 2);

    const auto* group = findRouteEvents (item, NamedMidiRouteKind::Output, routes.firstOutputId());
    ASSERT_NE (group, nullptr) << "the recorded CC events play on the first output route";
    // The routed groups must equal the legacy lists read from the sidecars, not merely hold the
    // same number of events.
    EXPECT_EQ (group->ccEvents, item.legacyCcEvents);
    const auto* notes = findRouteEvents (item, NamedMidiRouteKind::Notes, routes.firstNotesId());
    ASSERT_NE (notes, nullptr) << "the recorded notes play on the first notes route";
    EXPECT_EQ (notes->noteEvents, item.legacyNoteEvents);
}
