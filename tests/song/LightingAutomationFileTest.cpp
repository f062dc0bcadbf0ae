/*
 * Checks reading and writing of a song's lighting sidecar text file, whose rows hold seconds, a
 * type and pipe-separated data for one lighting route's program change, CC and note events. Each
 * test keeps the media file in a temporary folder so the sidecar path resolves beside it. Each
 * also names route "L", so readLightingAutomationFile and writeLightingAutomationFile work on the
 * group that findRouteEvents returns for that route. Reading replaces that group's events, and
 * writing puts two header lines before rows sorted by time.
 */
#include <gtest/gtest.h>

#include "song/LightingAutomationFile.h"
#include "song/SongMidiEvents.h"
#include "setlist/SetlistTestFiles.h"

#include <sys/stat.h>

namespace
{
// The media file has to exist and lightingRoute has to be set, because a routeless item is neither
// read nor written.
PlaylistItem songWithRoute (const ScopedTestFolder& folder)
{
    PlaylistItem item;
    item.path = folder.makeFile ("Song.mp3");
    item.lightingRoute = "L";
    return item;
}
}

TEST (LightingAutomationFile, ReadsEveryRowFormLeniently)
{
    ScopedTestFolder folder;
    auto item = songWithRoute (folder);
    // Type names are matched in any case and spaces around a row are dropped. Rows that are too
    // short or of an unknown type are skipped.
    folder.makeFile ("Song.lighting.txt",
                     "0.5|PC|3\r\n"                      // no header: every "#" line is a comment anywhere
                     "  2.5|noteon|0|60|200  \r\n"
                     "# a comment\n"
                     "-3|PC|5\n4|PC\n4|PC|\n"
                     "31.004120|cc|20|127|extra\n"
                     "7|CC|1\n"
                     "8|NOTEOFF|17|40|9\n"
                     "9|BOGUS|1|2|3\n");

    ASSERT_TRUE (readLightingAutomationFile (item));
    const auto* group = findRouteEvents (item, NamedMidiRouteKind::Lighting, "L");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->pcEvents.size(), 3);
    EXPECT_EQ (group->pcEvents[0], (MidiProgramChangeEvent { 0.5, 3, false }));
    // A negative time such as -3 is read as 0.0.
    EXPECT_EQ (group->pcEvents[1], (MidiProgramChangeEvent { 0.0, 5, false }));
    // The two rows at 4 seconds give this one event, with the empty data field read as program 0.
    EXPECT_EQ (group->pcEvents[2], (MidiProgramChangeEvent { 4.0, 0, false }));
    // Only one CC row survives. "7|CC|1" lacks a value and is skipped, while the extra field after
    // 127 is ignored.
    ASSERT_EQ (group->ccEvents.size(), 1);
    EXPECT_EQ (group->ccEvents[0], (MidiCcEvent { 31.00412, 20, 127, false }));
    ASSERT_EQ (group->noteEvents.size(), 2);
    // Channel 0 is raised to 1 and velocity 200 is lowered to 127.
    EXPECT_EQ (group->noteEvents[0], (MidiNoteEvent { 2.5, true, 1, 60, 127, false }));
    // Channel 17 is lowered to 16.
    EXPECT_EQ (group->noteEvents[1], (MidiNoteEvent { 8.0, false, 16, 40, 9, false }));
}

TEST (LightingAutomationFile, ReadingReplacesTheRouteEvents)
{
    ScopedTestFolder folder;
    auto item = songWithRoute (folder);
    auto* group = findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", true);
    group->ccEvents.add ({ 1.0, 1, 1, false });
    // The file holds only the two header lines, so it yields no rows at all.
    folder.makeFile ("Song.lighting.txt", "# Dazod Lighting Automation V1\r\n# seconds|type|data...");

    ASSERT_TRUE (readLightingAutomationFile (item));
    // Even with no rows, the read succeeds and clears the CC event added before it.
    EXPECT_TRUE (findRouteEvents (item, NamedMidiRouteKind::Lighting, "L")->ccEvents.isEmpty());
}

TEST (LightingAutomationFile, MissingUnreadableOrRoutelessChangesNothing)
{
    ScopedTestFolder folder;
    auto item = songWithRoute (folder);
    findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", true)->pcEvents.add ({ 1.0, 9, false });
    const auto before = item;

    // There is no sidecar yet, so the read fails.
    EXPECT_FALSE (readLightingAutomationFile (item));
    // A named pipe at the sidecar path is not a regular file, so it is not read either.
    ASSERT_EQ (::mkfifo (folder.get().getChildFile ("Song.lighting.txt").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (readLightingAutomationFile (item));
    EXPECT_TRUE (item == before);

    PlaylistItem routeless;
    routeless.path = folder.makeFile ("Other.mp3");
    folder.makeFile ("Other.lighting.txt", "1|PC|1");
    // Without lightingRoute no group is read, even though the file is there.
    EXPECT_FALSE (readLightingAutomationFile (routeless));
    EXPECT_TRUE (routeless.routeEvents.empty());
    EXPECT_TRUE (writeLightingAutomationFile (routeless).wasOk());
    // Writing a routeless item reports success but leaves the existing file as it was.
    EXPECT_EQ (folder.get().getChildFile ("Other.lighting.txt").loadFileAsString(), "1|PC|1");
}

TEST (LightingAutomationFile, WritesSortedRowsUnderTheHeader)
{
    ScopedTestFolder folder;
    auto item = songWithRoute (folder);
    const auto file = folder.get().getChildFile ("Song.lighting.txt");

    ASSERT_TRUE (writeLightingAutomationFile (item).wasOk());
    // With no events only the two header lines are written, with no line break after the last one.
    EXPECT_EQ (file.loadFileAsString(), "# Dazod Lighting Automation V1\r\n# seconds|type|data...");

    auto* group = findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, "L", true);
    group->noteEvents.add ({ 64.0, true, 16, 40, 127, false });
    group->ccEvents.add ({ 31.00412, 20, 127, false });
    group->pcEvents.add ({ 0.75, 12, false });
    group->noteEvents.add ({ 0.75, false, 16, 40, 0, false });
    ASSERT_TRUE (writeLightingAutomationFile (item).wasOk());

    // Rows come out in time order, with six decimals and upper-case types. At 0.75 the PC row
    // comes before the NOTEOFF row.
    EXPECT_EQ (file.loadFileAsString(),
               "# Dazod Lighting Automation V1\r\n# seconds|type|data...\r\n"
               "0.750000|PC|12\r\n0.750000|NOTEOFF|16|40|0\r\n31.004120|CC|20|127\r\n64.000000|NOTEON|16|40|127");

    PlaylistItem back;
    back.path = item.path;
    back.lightingRoute = "L";
    ASSERT_TRUE (readLightingAutomationFile (back));
    const auto* read = findRouteEvents (back, NamedMidiRouteKind::Lighting, "L");
    EXPECT_EQ (read->pcEvents, group->pcEvents);
    EXPECT_EQ (read->ccEvents, group->ccEvents);
    // Read-back notes are checked by count only.
    EXPECT_EQ (read->noteEvents.size(), 2);
}
