/*
 * Checks the per-song CC and note sidecar files that sit beside a media file, and how a setlist
 * read loads them. midiSidecarFile names the sidecar. readCcAutomationFile and
 * readNoteAutomationFile parse rows leniently into legacyCcEvents and legacyNoteEvents, clamping
 * values and replacing what the item held, and writeCcAutomationFile writes CC events back. Reads
 * and writes happen only when the media and the sidecar are regular files. The setlist tests build
 * folders of many songs with sidecars of every odd kind, and compare each song with what a direct
 * look at its files would say.
 */
#include <gtest/gtest.h>

#include "song/LightingAutomationFile.h"
#include "song/MidiAutomationFiles.h"
#include "song/SongMidiEvents.h"
#include "common/TextFiles.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistTestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

TEST (MidiAutomationFiles, SidecarNamesReplaceTheLastExtension)
{
    PlaylistItem item;
    // An item with no path has no sidecar.
    EXPECT_EQ (midiSidecarFile (item, ".cc.txt"), juce::File());
    item.path = juce::File ("/m/my.song.wav");
    // Only the last extension is replaced, so "my.song.wav" keeps "my.song".
    EXPECT_EQ (midiSidecarFile (item, ".cc.txt"), juce::File ("/m/my.song.cc.txt"));
    item.path = juce::File ("/m/noext");
    // A name without an extension gets the suffix appended.
    EXPECT_EQ (midiSidecarFile (item, ".notes.txt"), juce::File ("/m/noext.notes.txt"));
}

TEST (MidiAutomationFiles, ReadsCcLinesClampedAndSkipsOthers)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    // This event is not in the file, so a successful read drops it.
    item.legacyCcEvents.add ({ 99.0, 1, 1, false });
    // The rows include a trailing empty field, a bare carriage return, out-of-range numbers, an
    // empty line, a comment after a space and fields padded with spaces.
    folder.makeFile ("song.cc.txt", "12.5|7|100|\r\n12.5|7|100\r3|200|-4\n\n # x\n 0.25 | 10 | 64 ");

    ASSERT_TRUE (readCcAutomationFile (item));
    ASSERT_EQ (item.legacyCcEvents.size(), 3);
    // The two rows at 12.5 give this one event.
    EXPECT_EQ (item.legacyCcEvents[0], (MidiCcEvent { 12.5, 7, 100, false }));
    // Controller 200 is lowered to 127 and value -4 is raised to 0.
    EXPECT_EQ (item.legacyCcEvents[1], (MidiCcEvent { 3.0, 127, 0, false }));
    // Spaces around each field are trimmed.
    EXPECT_EQ (item.legacyCcEvents[2], (MidiCcEvent { 0.25, 10, 64, false }));
}

TEST (MidiAutomationFiles, ReadsNoteLines)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    // Types are matched in any case and may be padded. The third row lacks a velocity.
    folder.makeFile ("song.notes.txt", "1.0| ON |0|130|-3\n1.0|off|17|60|64\n2|on|1|60");

    ASSERT_TRUE (readNoteAutomationFile (item));
    ASSERT_EQ (item.legacyNoteEvents.size(), 2);
    // Channel 0 becomes 1, note 130 becomes 127 and velocity -3 becomes 0.
    EXPECT_EQ (item.legacyNoteEvents[0], (MidiNoteEvent { 1.0, true, 1, 127, 0, false }));
    // Channel 17 becomes 16, and the row without a velocity is skipped.
    EXPECT_EQ (item.legacyNoteEvents[1], (MidiNoteEvent { 1.0, false, 16, 60, 64, false }));
}

TEST (MidiAutomationFiles, MissingOrUnreadableSidecarsChangeNothing)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    item.legacyCcEvents.add ({ 1.0, 7, 100, false });
    item.legacyNoteEvents.add ({ 1.0, true, 1, 60, 100, false });
    const auto before = item;

    // Neither sidecar exists yet, so both reads fail.
    EXPECT_FALSE (readCcAutomationFile (item));
    EXPECT_FALSE (readNoteAutomationFile (item));

    // A named pipe as the CC sidecar and a folder as the notes sidecar are not regular files, so
    // neither is read.
    ASSERT_EQ (::mkfifo (folder.get().getChildFile ("song.cc.txt").getFullPathName().toRawUTF8(), 0600), 0);
    folder.get().getChildFile ("song.notes.txt").createDirectory();
    EXPECT_FALSE (readCcAutomationFile (item));
    EXPECT_FALSE (readNoteAutomationFile (item));
    // Failed reads leave the events exactly as they were.
    EXPECT_TRUE (item == before);

    // Nothing beside a media path that is not a regular file is read either.
    PlaylistItem fifoSong;
    fifoSong.path = folder.get().getChildFile ("pipe.mp3");
    ASSERT_EQ (::mkfifo (fifoSong.path.getFullPathName().toRawUTF8(), 0600), 0);
    folder.makeFile ("pipe.cc.txt", "1|2|3");
    // The sidecar is a plain file here, but the media is a pipe, so the read still fails.
    EXPECT_FALSE (readCcAutomationFile (fifoSong));
    EXPECT_TRUE (fifoSong.legacyCcEvents.isEmpty());
}

TEST (MidiAutomationFiles, WritesFullPrecisionAtomically)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    item.legacyCcEvents.add ({ 1234.5678, 7, 100, false });
    // 0.1 + 0.2 is not exactly 0.3, so reading it back as an equal value checks that enough digits
    // were written.
    item.legacyCcEvents.add ({ 0.1 + 0.2, 11, 0, false });
    item.legacyCcEvents.add ({ 12.345678901, 1, 127, false });

    ASSERT_TRUE (writeCcAutomationFile (item).wasOk());
    const auto file = folder.get().getChildFile ("song.cc.txt");
    const auto text = file.loadFileAsString();
    // 1234.5678 is written as given, not padded to fixed decimals. Rows are joined by CRLF, with
    // none after the last row.
    EXPECT_TRUE (text.startsWith ("1234.5678|7|100\r\n")) << text;
    EXPECT_FALSE (text.endsWith ("\n"));
    // Only the media and the sidecar remain in the folder, so the write leaves no temporary file
    // behind.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no temporary file left";

    PlaylistItem back;
    back.path = item.path;
    ASSERT_TRUE (readCcAutomationFile (back));
    // The reread events match exactly, including the 0.1 + 0.2 time.
    EXPECT_EQ (back.legacyCcEvents, item.legacyCcEvents);

    // No events: an empty file, which empties that route's events at the next load.
    item.legacyCcEvents.clear();
    ASSERT_TRUE (writeCcAutomationFile (item).wasOk());
    EXPECT_EQ (file.getSize(), 0);

    // Media gone: nothing written.
    PlaylistItem gone;
    gone.path = folder.get().getChildFile ("gone.mp3");
    gone.legacyCcEvents.add ({ 1.0, 1, 1, false });
    EXPECT_TRUE (writeCcAutomationFile (gone).wasOk());
    EXPECT_FALSE (folder.get().getChildFile ("gone.cc.txt").exists());
}

TEST (MidiAutomationFiles, NothingIsWrittenBesideAMediaPathThatIsNotARegularFile)
{
    ScopedTestFolder folder;
    const auto pipe = folder.get().getChildFile ("pipe.mp3");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto directory = folder.get().getChildFile ("album.mp3");
    ASSERT_TRUE (directory.createDirectory().wasOk());

    // A pipe and a folder each stand in turn as the media path. For each one, both writers report
    // success and neither creates a sidecar.
    for (const auto& media : { pipe, directory })
    {
        SCOPED_TRACE (media.getFileName());
        PlaylistItem item;
        item.path = media;
        item.lightingRoute = "L";
        item.legacyCcEvents.add ({ 1.0, 7, 100, false });
        findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", true)->pcEvents.add ({ 2.0, 3, false });

        EXPECT_TRUE (writeCcAutomationFile (item).wasOk());
        EXPECT_TRUE (writeLightingAutomationFile (item).wasOk());
        EXPECT_FALSE (midiSidecarFile (item, ".cc.txt").exists());
        EXPECT_FALSE (midiSidecarFile (item, ".lighting.txt").exists());
    }
}

//==============================================================================
// A setlist read answers "is this media or sidecar file there" for a folder its songs keep
// asking about from one listing of it. These sets have enough songs in one folder for that.
namespace
{
// Builds a setlist row from the media path and three zero fields, plus a LIGHTROUTE field naming
// route light-1 when asked.
juce::String setlistLineFor (const juce::File& media, bool withLightingRoute = false)
{
    return media.getFullPathName() + "|0|0|0" + (withLightingRoute ? "|LIGHTROUTE=light-1" : "");
}

// The target is stored as given, so a relative name resolves against the link's own folder.
bool makeSymbolicLink (const juce::File& link, const juce::String& target)
{
    return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

// Searches by path in order. The returned pointer points into songs and stays valid only as long
// as that array is not changed.
const PlaylistItem* songWithPath (const juce::Array<PlaylistItem>& songs, const juce::File& path)
{
    for (const auto& song : songs)
        if (song.path == path)
            return &song;
    return nullptr;
}
} // namespace

TEST (SetlistFolderSidecars, EachSongOfASharedFolderReadsOnlyTheSidecarsThatAreFilesBesideIt)
{
    ScopedTestFolder folder;
    const auto& dir = folder.get();
    juce::StringArray lines;
    // Fourteen songs share one folder. The media for songs 7, 8 and 9 is not written as files here
    // but set up further down.
    for (int i = 0; i < 14; ++i)
    {
        const auto media = dir.getChildFile ("song" + juce::String (i) + ".mp3");
        if (i != 7 && i != 8 && i != 9)
            media.replaceWithText ("x");
        lines.add (setlistLineFor (media, i == 5));
    }

    folder.makeFile ("song1.cc.txt", "1.5|7|100");
    folder.makeFile ("song2.notes.txt", "2|on|1|60|100");
    dir.getChildFile ("song3.cc.txt").createDirectory();                     // a folder named like a sidecar
    ASSERT_EQ (::mkfifo (dir.getChildFile ("song4.cc.txt").getFullPathName().toRawUTF8(), 0600), 0);
    folder.makeFile ("song5.lighting.txt", "# header\n# seconds|type|data...\n1|PC|5");
    ASSERT_TRUE (makeSymbolicLink (dir.getChildFile ("song6.cc.txt"), "song1.cc.txt"));   // a link to a sidecar
    dir.getChildFile ("song7.mp3").createDirectory();                        // a folder named like media
    ASSERT_TRUE (makeSymbolicLink (dir.getChildFile ("song8.mp3"), "song0.mp3"));         // a link to media
    ASSERT_TRUE (makeSymbolicLink (dir.getChildFile ("song9.mp3"), "gone.mp3"));          // a dangling link
    folder.makeFile ("SONG10.CC.TXT", "9|9|9");                              // another name
    folder.makeFile ("song11.mp3.cc.txt", "9|9|9");                          // not the sidecar's name
    folder.makeFile ("song12.cc.txt/inside.txt", "9|9|9");                   // a folder with a file in it

    juce::StringArray skipped;
    // The setlist read decides which songs exist and loads each song's sidecars.
    const auto songs = parsePlaylistText (lines, {}, &skipped);

    // Song 7, a folder, and song 9, a dangling link, are skipped. Song 8 stays because its link
    // leads to a regular file, which leaves 14 - 2 = 12 songs.
    EXPECT_EQ (skipped, juce::StringArray (lines[7], lines[9]));
    ASSERT_EQ (songs.size(), 12);

    const auto song = [&] (int i) { return songWithPath (songs, dir.getChildFile ("song" + juce::String (i) + ".mp3")); };
    for (int i : { 0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13 })
    {
        SCOPED_TRACE (i);
        const auto* s = song (i);
        ASSERT_NE (s, nullptr);

        // Song 6 reads song 1's CC sidecar through its link. Songs 3, 4, 11 and 12 get none,
        // because their candidates are a folder, a pipe, a wrong name and a folder holding a file.
        const bool hasCc = i == 1 || i == 6
                        || (i == 10 && isRegularFile (dir.getChildFile ("song10.cc.txt")));   // a name-folding file system
        ASSERT_EQ (s->legacyCcEvents.size(), hasCc ? 1 : 0);
        // Song 10's file holds other values, so only songs 1 and 6 are checked for these.
        if (hasCc && i != 10)
            EXPECT_EQ (s->legacyCcEvents[0], (MidiCcEvent { 1.5, 7, 100, false }));

        ASSERT_EQ (s->legacyNoteEvents.size(), i == 2 ? 1 : 0);
        if (i == 2)
            EXPECT_EQ (s->legacyNoteEvents[0], (MidiNoteEvent { 2.0, true, 1, 60, 100, false }));

        const auto* lighting = findRouteEvents (*s, NamedMidiRouteKind::Lighting, "light-1");
        // Only song 5 names the light-1 route and has a lighting sidecar, with one PC row.
        EXPECT_EQ (lighting != nullptr && lighting->pcEvents.size() == 1, i == 5);
    }
}

TEST (SetlistFolderSidecars, SongsInAMissingOrClosedFolderAreThereExactlyWhenTheirFilesCanBeLookedAt)
{
    ScopedTestFolder folder;
    const auto& dir = folder.get();

    struct Case { const char* name; bool made; mode_t mode; };
    // The four cases are a folder that does not exist, one that may be searched but not listed,
    // one that is closed and one that is open.
    const Case cases[] = { { "missing", false, 0 }, { "searchable-only", true, 0311 }, { "closed", true, 0 },
                           { "open", true, 0755 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sub = dir.getChildFile (c.name);
        juce::StringArray lines;
        for (int i = 0; i < 12; ++i)
            lines.add (setlistLineFor (sub.getChildFile ("song" + juce::String (i) + ".mp3")));

        if (c.made)
        {
            sub.createDirectory();
            // Every other song gets media, so 6 of the 12 media files exist when the folder can be
            // looked into.
            for (int i = 0; i < 12; i += 2)   // every other song's media is there
                sub.getChildFile ("song" + juce::String (i) + ".mp3").replaceWithText ("x");
            sub.getChildFile ("song0.cc.txt").replaceWithText ("1.5|7|100");
            ASSERT_EQ (::chmod (sub.getFullPathName().toRawUTF8(), c.mode), 0);
        }

        // What a look at each file answers (a closed folder hides its files but from root).
        int expectedSongs = 0;
        // The expected counts come from checking each path on its own. The setlist read, which
        // looks at the folder as a whole, must agree with that per-file answer.
        for (int i = 0; i < 12; ++i)
            expectedSongs += isRegularFile (sub.getChildFile ("song" + juce::String (i) + ".mp3")) ? 1 : 0;
        const auto ccThere = isRegularFile (sub.getChildFile ("song0.cc.txt"));

        juce::StringArray skipped;
        const auto songs = parsePlaylistText (lines, {}, &skipped);
        // Every line either yields a song or is skipped, never both.
        EXPECT_EQ (songs.size(), expectedSongs);
        EXPECT_EQ (skipped.size(), 12 - expectedSongs);
        // Song 0's CC events follow whether its sidecar can be looked at.
        if (const auto* first = songWithPath (songs, sub.getChildFile ("song0.mp3")))
            EXPECT_EQ (first->legacyCcEvents.size(), ccThere ? 1 : 0);

        ::chmod (sub.getFullPathName().toRawUTF8(), 0755);   // so the folder can be removed
    }
}
