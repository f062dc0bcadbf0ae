/*
 * Checks the plain-text sidecar files beside a song's media file that hold its legacy CC and note
 * automation. Sidecar names come from the media path. Reading parses pipe-separated lines into the
 * item's event arrays and clamps out-of-range numbers. Writing must round-trip every value and
 * leave no extra file in the folder. Both reading and writing are expected to do nothing when the
 * media path or the sidecar is not a regular file.
 */
#include <gtest/gtest.h>

#include "lighting/LightingAutomationFile.h"
#include "midi/MidiAutomationFiles.h"
#include "midi/SongMidiEvents.h"
#include "setlist/SetlistTestFiles.h"

#include <sys/stat.h>

TEST (MidiAutomationFiles, SidecarNamesReplaceTheLastExtension)
{
    PlaylistItem item;
    // An item with no path gives an empty File, not a sidecar name.
    EXPECT_EQ (midiSidecarFile (item, ".cc.txt"), juce::File());
    item.path = juce::File ("/m/my.song.wav");
    // Only the last extension is replaced: "my.song.wav" keeps "my.song" and gains ".cc.txt".
    EXPECT_EQ (midiSidecarFile (item, ".cc.txt"), juce::File ("/m/my.song.cc.txt"));
    item.path = juce::File ("/m/noext");
    EXPECT_EQ (midiSidecarFile (item, ".notes.txt"), juce::File ("/m/noext.notes.txt"));
}

TEST (MidiAutomationFiles, ReadsCcLinesClampedAndSkipsOthers)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    // This stale event must be gone after the read, which shows that reading replaces the array
    // rather than appending to it.
    item.legacyCcEvents.add ({ 99.0, 1, 1, false });
    // Lines end at "\r\n", a lone "\r" or "\n". Blank lines and "#" lines are skipped, and spaces
    // around fields are trimmed. The two 12.5 lines yield a single event.
    folder.makeFile ("song.cc.txt", "12.5|7|100|\r\n12.5|7|100\r3|200|-4\n\n # x\n 0.25 | 10 | 64 ");

    ASSERT_TRUE (readCcAutomationFile (item));
    ASSERT_EQ (item.legacyCcEvents.size(), 3);
    EXPECT_EQ (item.legacyCcEvents[0], (MidiCcEvent { 12.5, 7, 100, false }));
    // Controller 200 clamps to 127 and value -4 clamps to 0.
    EXPECT_EQ (item.legacyCcEvents[1], (MidiCcEvent { 3.0, 127, 0, false }));
    EXPECT_EQ (item.legacyCcEvents[2], (MidiCcEvent { 0.25, 10, 64, false }));
}

TEST (MidiAutomationFiles, ReadsNoteLines)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    // "ON" and "off" match without regard to case once trimmed. Channel 0 clamps to 1, channel 17
    // to 16, note 130 to 127 and velocity -3 to 0. The four-field line "2|on|1|60" is dropped.
    folder.makeFile ("song.notes.txt", "1.0| ON |0|130|-3\n1.0|off|17|60|64\n2|on|1|60");

    ASSERT_TRUE (readNoteAutomationFile (item));
    ASSERT_EQ (item.legacyNoteEvents.size(), 2);
    EXPECT_EQ (item.legacyNoteEvents[0], (MidiNoteEvent { 1.0, true, 1, 127, 0, false }));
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

    EXPECT_FALSE (readCcAutomationFile (item));
    EXPECT_FALSE (readNoteAutomationFile (item));

    // A FIFO with no writer blocks a plain open for reading, so these calls returning false show
    // that non-regular sidecars are turned away rather than read.
    ASSERT_EQ (::mkfifo (folder.get().getChildFile ("song.cc.txt").getFullPathName().toRawUTF8(), 0600), 0);
    folder.get().getChildFile ("song.notes.txt").createDirectory();
    EXPECT_FALSE (readCcAutomationFile (item));
    EXPECT_FALSE (readNoteAutomationFile (item));
    EXPECT_TRUE (item == before);

    // Nothing beside a media path that is not a regular file is read either.
    PlaylistItem fifoSong;
    // Here the media itself is a FIFO, while its sidecar is an ordinary file holding a valid line.
    fifoSong.path = folder.get().getChildFile ("pipe.mp3");
    ASSERT_EQ (::mkfifo (fifoSong.path.getFullPathName().toRawUTF8(), 0600), 0);
    folder.makeFile ("pipe.cc.txt", "1|2|3");
    EXPECT_FALSE (readCcAutomationFile (fifoSong));
    EXPECT_TRUE (fifoSong.legacyCcEvents.isEmpty());
}

TEST (MidiAutomationFiles, WritesFullPrecisionAtomically)
{
    ScopedTestFolder folder;
    PlaylistItem item;
    item.path = folder.makeFile ("song.mp3");
    item.legacyCcEvents.add ({ 1234.5678, 7, 100, false });
    // 0.1 + 0.2 is not exactly 0.3, so the read-back comparison below only holds if every digit
    // needed to round-trip the double is written.
    item.legacyCcEvents.add ({ 0.1 + 0.2, 11, 0, false });
    item.legacyCcEvents.add ({ 12.345678901, 1, 127, false });

    ASSERT_TRUE (writeCcAutomationFile (item).wasOk());
    const auto file = folder.get().getChildFile ("song.cc.txt");
    const auto text = file.loadFileAsString();
    // Lines are joined with "\r\n", and the last line has no line ending.
    EXPECT_TRUE (text.startsWith ("1234.5678|7|100\r\n")) << text;
    EXPECT_FALSE (text.endsWith ("\n"));
    // The two files are song.mp3 and song.cc.txt.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no temporary file left";

    PlaylistItem back;
    back.path = item.path;
    ASSERT_TRUE (readCcAutomationFile (back));
    EXPECT_EQ (back.legacyCcEvents, item.legacyCcEvents);

    // No events: an empty file, which empties that route's events at the next load.
    item.legacyCcEvents.clear();
    ASSERT_TRUE (writeCcAutomationFile (item).wasOk());
    EXPECT_EQ (file.getSize(), 0);

    // Media gone: nothing written.
    PlaylistItem gone;
    gone.path = folder.get().getChildFile ("gone.mp3");
    gone.legacyCcEvents.add ({ 1.0, 1, 1, false });
    // A missing media file still counts as success.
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

    for (const auto& media : { pipe, directory })
    {
        SCOPED_TRACE (media.getFileName());
        PlaylistItem item;
        item.path = media;
        item.lightingRoute = "L";
        item.legacyCcEvents.add ({ 1.0, 7, 100, false });
        // A lighting program change gives the lighting write an event to put out, just as the CC
        // event does for the CC write.
        findOrAddRouteEvents (item, midiRouteKindLighting, "L", true)->pcEvents.add ({ 2.0, 3, false });

        EXPECT_TRUE (writeCcAutomationFile (item).wasOk());
        EXPECT_TRUE (writeLightingAutomationFile (item).wasOk());
        EXPECT_FALSE (midiSidecarFile (item, ".cc.txt").exists());
        EXPECT_FALSE (midiSidecarFile (item, ".lighting.txt").exists());
    }
}
