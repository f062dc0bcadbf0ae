/*
 * Drives SetlistFiles the way the app does. Export, open, import and Save Updates run as
 * background tasks whose results reach the fixture through the message loop, so each test starts
 * one task and pumps messages until getPortableShowTask reads none. Every callback is recorded as
 * a line in said, and the tests compare those lines. The second part runs this same test binary as
 * a child that saves one package over and over, kills it at random moments and checks that the
 * package still unpacks whole each time.
 */
#include <gtest/gtest.h>

#include "common/DazodFolders.h"
#include "common/TextFiles.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/PortableShow.h"
#include "setlist/SetlistFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

#include <cstdlib>
#include <random>
#include <vector>

// Exporting, opening, importing and Save Updates as the setlist's owner runs them on its pool,
// and a Save Updates killed at random moments.

namespace
{
class PortableShowFlow : public ::testing::Test
{
protected:
    // Each callback appends one recognisable line to said, so a test can check what the user would
    // have been told and in what order.
    void SetUp() override
    {
        files.onInformation = [this] (const juce::String& title, const juce::String&) { said.add ("info " + title); };
        files.onProblem = [this] (const juce::String& title, const juce::String& message) { said.add ("problem " + title + ": " + message); };
        files.onOfferSongsToLibrary = [this] (bool imported) { said.add (imported ? "offer imported" : "offer opened"); };
        files.onSongLibraryEntries = [this] (int first, int count, bool add) { said.add ("library " + juce::String (first) + " " + juce::String (count) + (add ? " add" : "")); };
        // Each file's bytes repeat its own name 500 times, so after a reorder its content still
        // shows which song it came from.
        for (auto* name : { "One.mp3", "Two.mp3", "Three.mp3" })
            setlist.addSong (makeMediaFileItem (folder.makeFile ("media/" + juce::String (name), juce::String::repeatedString (name, 500))));
    }

    // Pumps messages until no task runs; the tests assert on the result before reading what was
    // said.
    bool idle() { return pumpMessagesUntil ([this] { return files.getPortableShowTask() == SetlistFiles::PortableShowTask::none; }); }

    ScopedTestFolder folder;
    ManualClock clock { 0 };
    SetlistModel setlist;
    // A reference into the model, so it always shows the set as the last load left it.
    const juce::Array<PlaylistItem>& songs = setlist.getItems();
    // Declared after setlist and clock because members are built in declaration order and files
    // takes both.
    SetlistFiles files { setlist, clock, {}, folder.get().getChildFile ("Autosave.txt") };
    juce::StringArray said;
};
} // namespace

TEST_F (PortableShowFlow, ExportOpenAndSaveUpdatesRoundTrip)
{
    const auto package = folder.get().getChildFile ("Show.korvushow");
    files.exportPortableShowTo (folder.get().getChildFile ("Show.zip"));   // the extension is put right
    // The task is already running when the call returns, so the export happens in the background.
    EXPECT_EQ (files.getPortableShowTask(), SetlistFiles::PortableShowTask::exporting);
    ASSERT_TRUE (idle());
    EXPECT_EQ (said, juce::StringArray ("info Portable Show Ready"));
    ASSERT_TRUE (package.existsAsFile());

    said.clear();
    // false opens the package in place; the import test passes true and a folder.
    files.openPortableShow (package, false);
    ASSERT_TRUE (idle());
    EXPECT_EQ (said, juce::StringArray ("offer opened"));
    ASSERT_EQ (songs.size(), 3);
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Show (Portable)");
    EXPECT_EQ (files.getSaveUpdatesTarget(), package);
    // Opened songs play from the cache folder, not from inside the package.
    EXPECT_TRUE (songs[0].path.isAChildOf (DazodFolders::getPortableShowCacheFolder()));

    files.addPortableShowSongsToLibrary();
    // said[0] is still the offer from the open, since said was not cleared; the library receives
    // songs 0 to 2 and then the user is told.
    EXPECT_EQ (said[1], "library 0 3 add");
    EXPECT_EQ (said[2], "info Song Library Updated");

    // Reordered and saved back; a second request while one runs does nothing.
    said.clear();
    // Moves Three to the front. The second saveUpdates arrives while the first still runs and is
    // ignored.
    setlist.moveRow (2, 0);
    files.saveUpdates();
    files.saveUpdates();
    ASSERT_TRUE (idle());
    EXPECT_EQ (said, juce::StringArray ("info Portable Show Updated"));
    const auto reread = PortableShow::unpackPortableShow (package, folder.get().getChildFile ("check"));
    ASSERT_TRUE (reread.result.wasOk());
    // The first media entry now holds Three's bytes, so Save Updates numbered the media in the new
    // order.
    EXPECT_EQ (folder.get().getChildFile ("check/Media/001_001_audio.mp3").loadFileAsString(),
               juce::String::repeatedString ("Three.mp3", 500));

    // The package went away after it was opened.
    said.clear();
    package.deleteFile();
    files.saveUpdates();
    ASSERT_TRUE (idle());
    EXPECT_EQ (said, juce::StringArray ("problem Save Updates Failed: The original Portable Show is no longer available at its opened location."));

    // A new load forgets the package.
    files.parsePlaylistText ({}, "x", false, {});
    // Loading other text drops the package as the Save Updates target.
    EXPECT_FALSE (files.hasSaveUpdatesTarget());
    said.clear();
    files.saveUpdates();
    // With no package to save to, the info message arrives at once, with no task to wait for.
    EXPECT_EQ (said, juce::StringArray ("info Save Updates"));
}

TEST_F (PortableShowFlow, ImportingUnpacksIntoTheChosenFolderAndLeavesOtherFiles)
{
    const auto package = folder.get().getChildFile ("Gig.korvushow");
    // Built directly, so this test starts from a finished package rather than an export task.
    ASSERT_TRUE (PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs)).wasOk());
    const auto target = folder.get().getChildFile ("Imported");
    // A file of the user's and an older playlist are in the import folder beforehand.
    folder.makeFile ("Imported/mine.txt", "kept");
    folder.makeFile ("Imported/playlist.txt", "old");

    files.openPortableShow (package, true, target);
    ASSERT_TRUE (idle());
    const auto kept = target.getChildFile ("playlist.txt.before-import");
    EXPECT_EQ (said, juce::StringArray ({ "info Portable Show", "offer imported" }));
    // The older playlist survives under a "before-import" name beside the new one.
    EXPECT_EQ (kept.loadFileAsString(), "old");
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Gig (Imported)");
    // An import gives no Save Updates target, unlike an open.
    EXPECT_FALSE (files.hasSaveUpdatesTarget());
    EXPECT_EQ (target.getChildFile ("mine.txt").loadFileAsString(), "kept");
    EXPECT_NE (target.getChildFile ("playlist.txt").loadFileAsString(), "old");
    ASSERT_EQ (songs.size(), 3);
    EXPECT_TRUE (songs[0].path.isAChildOf (target));

    said.clear();
    files.openPortableShow (folder.makeFile ("broken.korvushow", "no zip"), false);
    ASSERT_TRUE (idle());
    EXPECT_EQ (said, juce::StringArray ("problem Portable Show Import Failed: The selected file is not a valid Dazod Portable Show."));
    // A refused open leaves the set as it was.
    EXPECT_EQ (songs.size(), 3);   // the set is left as it was
}

//==============================================================================
namespace
{
// Tells the child which package to save; the child skips when this is not set.
const char* const packageVariable = "DAZOD_SAVE_UPDATES_KILL_PACKAGE";
}

// Disabled, so it runs only when the parent starts this binary with a filter naming it and
// --gtest_also_run_disabled_tests.
TEST (SaveUpdatesKillHelper, DISABLED_SavesUntilKilled)
{
    const char* path = std::getenv (packageVariable);
    if (path == nullptr)
        GTEST_SKIP() << "run by SaveUpdatesKill only";
    const juce::File package (juce::String::fromUTF8 (path));
    juce::Array<PlaylistItem> songs;
    // The parent test made these media files beside the package, so the child finds them there.
    for (int i = 0; i < 4; ++i)
        songs.add (makeMediaFileItem (package.getSiblingFile ("media/song " + juce::String (i) + ".mp3")));
    // The loop never ends on its own; the parent's kill ends it.
    for (int i = 0;; ++i)
    {
        // Swaps song 0 with songs 1, 2 and 3 in turn, so each save writes a different order.
        songs.swap (0, 1 + i % 3);
        if (PortableShow::saveUpdatesToPackage (package, songs, buildPlaylistText (songs)).failed())
            FAIL();
        // Marks the first completed save, so the parent kills only after the loop has begun.
        if (i == 0)
            package.getSiblingFile ("started").create();
    }
}

TEST (SaveUpdatesKill, AKilledSaveUpdatesLeavesAPackageThatOpens)
{
    ScopedTestFolder folder;
    juce::Array<PlaylistItem> songs;
    juce::Random random (7);
    for (int i = 0; i < 4; ++i)
    {
        // 300000 random bytes per song barely compress, so each save has real work for a kill to
        // interrupt.
        juce::MemoryBlock bytes (300000);
        for (size_t b = 0; b < bytes.getSize(); ++b)
            bytes[b] = (char) random.nextInt (256);
        const auto f = folder.get().getChildFile ("media/song " + juce::String (i) + ".mp3");
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.getData(), bytes.getSize());
        songs.add (makeMediaFileItem (f));
    }
    const auto package = folder.get().getChildFile ("Show.korvushow");
    ASSERT_TRUE (PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs)).wasOk());

    // Killed children leave their work folders in the test folder, not in the system's.
    const auto childTemp = folder.get().getChildFile ("child-tmp");
    ASSERT_TRUE (childTemp.createDirectory().wasOk());
    // Keeps the previous TMPDIR so it can be restored at the end.
    const juce::String oldTmp (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "");
    ::setenv ("TMPDIR", childTemp.getFullPathName().toRawUTF8(), 1);
    ::setenv (packageVariable, package.getFullPathName().toRawUTF8(), 1);
    // Runs this same test binary with only the helper selected.
    const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      "--gtest_filter=SaveUpdatesKillHelper.DISABLED_SavesUntilKilled",
                                      "--gtest_also_run_disabled_tests" };
    // A fixed seed makes the kill delays repeat from run to run.
    std::mt19937 randomDelay (20261213);
    std::uniform_int_distribution<int> delayMs (0, 120);
    for (int round = 0; round < 8; ++round)
    {
        // The marker from the previous round is deleted first, so the wait below sees only this
        // child's marker.
        SCOPED_TRACE (round);
        package.getSiblingFile ("started").deleteFile();
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (command, 0));
        // Waits in 2 ms steps, for at most 30 seconds, until the marker appears or the child
        // exits.
        for (int waited = 0; ! package.getSiblingFile ("started").exists() && child.isRunning() && waited < 30000; waited += 2)
            juce::Thread::sleep (2);
        juce::Thread::sleep (delayMs (randomDelay));
        // If the child had already stopped, the kill tested nothing; its output shows why.
        const bool wasRunning = child.isRunning();
        child.kill();
        child.waitForProcessToFinish (10000);
        EXPECT_TRUE (wasRunning) << child.readAllProcessOutput();

        const auto check = folder.get().getChildFile ("check");
        check.deleteRecursively();
        // Whenever the kill struck, the package must unpack with all four songs.
        const auto unpacked = PortableShow::unpackPortableShow (package, check);
        EXPECT_TRUE (unpacked.result.wasOk()) << unpacked.result.getErrorMessage();
        EXPECT_EQ (unpacked.lines.size(), 4);
    }
    ::unsetenv (packageVariable);
    // Restores TMPDIR, or removes it when there was none before.
    if (oldTmp.isNotEmpty())
        ::setenv ("TMPDIR", oldTmp.toRawUTF8(), 1);
    else
        ::unsetenv ("TMPDIR");
}
