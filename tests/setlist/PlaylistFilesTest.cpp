/*
 * Tests the playlist file helpers: where the autosave lives, the key that names a playlist line by
 * its media, the merge of the current set into saved setlist text, putting back saved lines the
 * set never loaded, and PlaylistFileWriter. The writer hands out increasing generations through
 * takeGeneration. Each replace carries one, and a write holding an older generation than one
 * already written to the same file is reported superseded and leaves the file alone.
 * writePlaylistFilesJob drives the autosave and setlist writes from one request, reports each part
 * on its own and hands back the text of a part that failed.
 */
#include <gtest/gtest.h>

#include "setlist/PlaylistFiles.h"
#include "common/TextFiles.h"
#include "setlist/SetlistTestFiles.h"

#include <cstdlib>

namespace
{
// No ignoreHiddenFiles flag is passed, so hidden entries are counted too, and a leftover temporary
// file could be one of those.
int countFilesIncludingHidden (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}
} // namespace

TEST (PlaylistAutosaveFile, IsInTheDocumentsFolder)
{
    // The expected folder comes from XDG_DOCUMENTS_DIR as the test's own environment sets it.
    const auto documents = juce::File (juce::String (std::getenv ("XDG_DOCUMENTS_DIR")));
    EXPECT_EQ (getPlaylistAutosaveFile(), documents.getChildFile ("DivarozeruRizude/AutoSavePlaylist.txt"));
}

TEST (PlaylistLineKey, IdentifiesSongsByTheirMedia)
{
    struct Case { const char* line; const char* key; };
    // An ordinary line keys as "A:" plus its trimmed first field. It adds "|C:" plus the trimmed
    // second field only when the line has at least five fields, so "/m/a.mp3|/m/a.cdg|0|0" keeps
    // just the audio while "/m/a.mp3||0|0|0" gains an empty "C:". An uppercase MULTI line keys as
    // "M:" plus each stem path up to its "::", each followed by a newline; stem numbers, names and
    // trailing settings play no part. A blank first field, a MULTI line with no stems, or a stem
    // with an empty path gives an empty key.
    const Case cases[] = {
        { "", "" },
        { "   ", "" },
        { "|/m/a.cdg|0|0|0", "" },
        { "/m/a.mp3|/m/a.cdg|0|0|0|KEYSHIFT=1", "A:/m/a.mp3|C:/m/a.cdg" },
        { "  /m/a.mp3 | /m/a.cdg |4|5|-3|KEYSHIFT=2  ", "A:/m/a.mp3|C:/m/a.cdg" },
        { "/m/a.mp3||0|0|0", "A:/m/a.mp3|C:" },
        { "/m/a.mp3|0|0|0", "A:/m/a.mp3" },
        { "MULTI|/s/1.wav::0::One|/s/2.wav::1::Two|0|0|0|MULTINAME=Set", "M:/s/1.wav\n/s/2.wav\n" },
        { "MULTI|/s/1.wav::5::Other|/s/2.wav::-1::Names|3|4|-6|MULTINAME=X|STEMCFG=M,1.000,1", "M:/s/1.wav\n/s/2.wav\n" },
        { "MULTI|::0::x|/s/2.wav::1::Two|0|0|0", "" },
        { "MULTI|0|0|0", "" },
        { "multi|/s/1.wav::0::One", "A:multi" },
        { "/m/a.mp3", "A:/m/a.mp3" },
        { "/m/a.mp3|/m/a.cdg|0|0", "A:/m/a.mp3" },
        { "/m/a.mp3| /c |0|0|", "A:/m/a.mp3|C:/c" },
        { "MULTI", "" },
        { "MULTI|/s/1.wav::0::One|", "M:/s/1.wav\n" },
    };
    // Streaming the line into the failure message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ (getPlaylistLineKey (c.line), juce::String (c.key)) << c.line;
}

TEST (SavedSetlistMerge, EditsReplaceTheirOwnLinesAndKeepEveryOtherLine)
{
    // B was skipped at load (its drive is not mounted) and D was removed from the set;
    // neither may leave the saved file.
    const juce::String saved = "/m/a.mp3||0|0|0|KEYSHIFT=0\n"
                               "/offline/b.mp3||0|0|0|KEYSHIFT=0\n"
                               "/m/c.mp3||0|0|0|KEYSHIFT=0\n"
                               "/m/d.mp3||0|0|0|KEYSHIFT=0";

    // One merge scenario; every case runs against the same four saved lines.
    struct Case
    {
        const char* name;
        juce::String current;
        // When true, a current line with no saved counterpart is appended after the saved text;
        // only the import case sets it.
        bool appendMissing;
        // The value the merge must return: whether it altered the text.
        bool changed;
        juce::String expected;
    };
    // In "one song edited" only C's line differs (KEYSHIFT=2), so it replaces C's saved line in
    // place while A, B and D keep their places. A matches its saved line exactly and counts as no
    // change. E has no saved line and is dropped unless appendMissing is set, in which case it
    // goes after D.
    const Case cases[] = {
        { "one song edited",
          "/m/a.mp3||0|0|0|KEYSHIFT=0\n/m/c.mp3||0|0|0|KEYSHIFT=2", false, true,
          "/m/a.mp3||0|0|0|KEYSHIFT=0\n/offline/b.mp3||0|0|0|KEYSHIFT=0\n/m/c.mp3||0|0|0|KEYSHIFT=2\n/m/d.mp3||0|0|0|KEYSHIFT=0" },
        { "nothing edited",
          "/m/a.mp3||0|0|0|KEYSHIFT=0\n/m/c.mp3||0|0|0|KEYSHIFT=0", false, false, saved },
        { "a new song is not added by an edit",
          "/m/a.mp3||0|0|0|KEYSHIFT=0\n/m/e.mp3||0|0|0|KEYSHIFT=0", false, false, saved },
        { "a new song is added after an import",
          "/m/a.mp3||0|0|0|KEYSHIFT=0\n/m/e.mp3||0|0|0|KEYSHIFT=0", true, true,
          saved + "\n/m/e.mp3||0|0|0|KEYSHIFT=0" },
        { "an empty set changes nothing", "", true, false, saved },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh copy, because the merge writes into the text it is given.
        auto text = saved;
        EXPECT_EQ (mergePlaylistIntoSavedText (text, c.current, c.appendMissing), c.changed) << c.name;
        EXPECT_EQ (text, c.expected) << c.name;
    }
}

TEST (SavedSetlistMerge, ReadsSavedTextWithAnyLineEnds)
{
    // One text mixes CRLF, a lone CR and no line end at all. The result is joined with "\n" alone,
    // so reading treats any of the three as the end of a line.
    juce::String text = "/m/a.mp3||0|0|0|TEMPO=100\r\n/m/b.mp3||0|0|0|TEMPO=100\r/m/c.mp3||0|0|0|TEMPO=100";
    EXPECT_TRUE (mergePlaylistIntoSavedText (text, "/m/b.mp3||0|0|0|TEMPO=90", false));
    EXPECT_EQ (text, "/m/a.mp3||0|0|0|TEMPO=100\n/m/b.mp3||0|0|0|TEMPO=90\n/m/c.mp3||0|0|0|TEMPO=100");
}

// keepNotLoadedLines takes the current set, the saved text and the away lines (saved lines the set
// did not load). It returns the current set with each away line placed after the saved line that
// came before it, as the cases trace.
TEST (SavedSetlistSave, KeepsTheLinesNotLoadedAfterTheirNeighboursInTheSet)
{
    // Lines by letter: "/m/x.mp3||0|0|0"; a trailing "'" marks the line as edited in the set.
    auto text = [] (const char* letters)
    {
        juce::StringArray lines;
        for (auto* c = letters; *c != 0; ++c)
        {
            // The mark makes no line of its own; its letter has already read it through c[1].
            if (*c == '\'')
                continue;
            // At the last letter c[1] is the terminating zero, so the look-ahead stays inside the
            // string; a letter followed by the mark gains "|KEYSHIFT=1".
            lines.add ("/m/" + juce::String::charToString (*c) + ".mp3||0|0|0" + (c[1] == '\'' ? "|KEYSHIFT=1" : ""));
        }
        return lines.joinIntoString ("\n");
    };

    // away lists the saved lines the set did not load; expected is the current set after they are
    // put back.
    struct Case { const char* saved; const char* away; const char* current; const char* expected; };
    // Tracing the first case: B followed A in the saved text, so it goes after A. E followed C, so
    // it goes right after the edited C', ahead of D. D is new to the set and stays last of the
    // loaded lines, giving "ABC'ED".
    const Case cases[] = {
        { "ABCE", "BE", "AC'D", "ABC'ED" },       // edited and added songs; each away line after its neighbour
        { "BAC", "B", "AC", "BAC" },              // no neighbour before it: first
        { "ABCD", "BC", "DA", "DABC" },           // consecutive away lines stay together, in order, after A
        { "ABCD", "C", "AD", "ACD" },             // the neighbour before it left the set: the one before that
        { "AXBX", "XX", "B", "XBX" },             // the same song twice away, its neighbour A removed
        { "AB", "", "AB", "AB" },                 // nothing away
        { "AB", "C", "AB", "AB" },                // a line the saved text no longer holds is not brought back
    };
    for (const auto& c : cases)
    {
        juce::StringArray away;
        // Splitting an empty away string can leave one empty entry; dropping empty strings makes
        // "nothing away" an empty array.
        away.addTokens (text (c.away), "\n", "");
        away.removeEmptyStrings();
        EXPECT_EQ (keepNotLoadedLines (text (c.current), text (c.saved), away), text (c.expected))
            << c.saved << " / " << c.away << " / " << c.current;
    }
}

// ".txt" is added unless the name already ends in it. Any other extension, such as ".v2", stays
// and gets ".txt" after it.
TEST (SetlistExtension, IsAddedUnlessPresent)
{
    EXPECT_EQ (withSetlistExtension (juce::File ("/s/Friday")).getFullPathName(), "/s/Friday.txt");
    EXPECT_EQ (withSetlistExtension (juce::File ("/s/Friday.txt")).getFullPathName(), "/s/Friday.txt");
    EXPECT_EQ (withSetlistExtension (juce::File ("/s/Show.v2")).getFullPathName(), "/s/Show.v2.txt");
}

TEST (PlaylistFilesJob, WritesTheRequestedFilesAndReportsEachPart)
{
    ScopedTestFolder folder;
    PlaylistFileWriter writer;

    PlaylistFilesWriteRequest request;
    // Neither parent folder exists yet in the fresh test folder, so the success below shows that
    // the job creates them.
    request.autosaveFile = folder.get().getChildFile ("Docs/DivarozeruRizude/AutoSavePlaylist.txt");
    request.autosaveRequested = true;
    request.autosaveText = "line one\nline two";
    request.setlistRequested = true;
    request.setlistFile = folder.get().getChildFile ("Friday.txt");
    request.setlistText = "saved";
    // Every request carries a fresh generation from the same writer; the next test shows that an
    // older one is dropped as superseded.
    request.generation = writer.takeGeneration();

    auto result = writePlaylistFilesJob (request, writer);
    EXPECT_TRUE (result.autosaveWritten);
    EXPECT_TRUE (result.setlistWritten);
    EXPECT_EQ (fileText (request.autosaveFile), "line one\nline two");
    // fileText reads the text back with "\n" line ends, while the raw bytes show the autosave is
    // written with CRLF.
    EXPECT_EQ (request.autosaveFile.loadFileAsString(), "line one\r\nline two");
    EXPECT_EQ (fileText (request.setlistFile), "saved");

    // A folder that cannot be made fails that part only; the texts come back for a retry.
    folder.makeFile ("Blocked");
    // "Blocked" is a plain file, so no folder of that name can be made for the autosave.
    request.autosaveFile = folder.get().getChildFile ("Blocked/AutoSavePlaylist.txt");
    request.setlistText = "saved again";
    request.generation = writer.takeGeneration();
    result = writePlaylistFilesJob (request, writer);
    EXPECT_FALSE (result.autosaveWritten);
    // The autosave's text comes back in the result for a retry, and the setlist part, which does
    // not depend on it, is still written.
    EXPECT_EQ (result.autosaveText, "line one\nline two");
    EXPECT_TRUE (result.setlistWritten);
    EXPECT_EQ (fileText (request.setlistFile), "saved again");

    // Parts not requested, and a setlist request without a file, count as written.
    PlaylistFilesWriteRequest nothing;
    // No autosave is requested and the setlist request has no file, yet both parts report written.
    nothing.setlistRequested = true;
    result = writePlaylistFilesJob (nothing, writer);
    EXPECT_TRUE (result.autosaveWritten);
    EXPECT_TRUE (result.setlistWritten);
}

TEST (PlaylistFileWriter, AnOlderWriteNeverReplacesANewerOne)
{
    ScopedTestFolder folder;
    PlaylistFileWriter writer;
    const auto file = folder.get().getChildFile ("AutoSavePlaylist.txt");

    // The job queued first finishes last, as a job still running after the shut-down flush would.
    const auto older = writer.takeGeneration();
    // This generation is taken second, so it outranks older for every file.
    const auto newer = writer.takeGeneration();
    EXPECT_EQ (writer.replace (file, "newer text", newer), PlaylistFileWriter::Outcome::written);
    // The older job arrives after the newer one has landed; it is dropped and the file keeps the
    // newer text.
    EXPECT_EQ (writer.replace (file, "older text", older), PlaylistFileWriter::Outcome::superseded);
    EXPECT_EQ (fileText (file), "newer text");
    // The only entry is the file itself.
    EXPECT_EQ (countFilesIncludingHidden (folder.get()), 1) << "the dropped write leaves no temporary file";

    // Other files keep their own order.
    EXPECT_EQ (writer.replace (folder.get().getChildFile ("Other.txt"), "x", older), PlaylistFileWriter::Outcome::written);
}

TEST (PlaylistFileWriter, AFailedWriteLeavesTheOldFileWhole)
{
    ScopedTestFolder folder;
    PlaylistFileWriter writer;
    const auto file = folder.get().getChildFile ("Set.txt");
    // Writes the file that the later failure must leave as it was.
    ASSERT_EQ (writer.replace (file, "old", writer.takeGeneration()), PlaylistFileWriter::Outcome::written);

    // A folder in place of the temporary file's target cannot be renamed over.
    const auto blocked = folder.get().getChildFile ("Folder.txt");
    // Creating "inside" makes Folder.txt a non-empty directory, which a temporary file cannot be
    // renamed over.
    ASSERT_TRUE (blocked.getChildFile ("inside").createDirectory().wasOk());
    EXPECT_EQ (writer.replace (blocked, "new", writer.takeGeneration()), PlaylistFileWriter::Outcome::failed);
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (fileText (file), "old");
    // The two entries are Set.txt and the blocking folder; there is no third.
    EXPECT_EQ (countFilesIncludingHidden (folder.get()), 2) << "no temporary file is left";
}
