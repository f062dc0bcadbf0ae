#include <gtest/gtest.h>

#include "setlist/PlaylistFiles.h"
#include "common/TextFiles.h"
#include "setlist/SetlistTestFiles.h"

#include <cstdlib>
#include <random>
#include <thread>

// A process that is killed while it saves a setlist must leave the old file or the new one
// on the disk, never a mix or a truncated file. The writer runs in a child process (this test
// binary, running the disabled helper test below), which the parent kills at random moments.

namespace
{
const char* const targetVariable = "DAZOD_KILL_TEST_TARGET";

// A large setlist; the two versions differ in every line.
juce::String largeSetlistText (int version)
{
    juce::StringArray lines;
    for (int i = 0; i < 4000; ++i)
        lines.add ("/media/show/song " + juce::String (i) + ".mp3||" + juce::String (version) + "|0|0|KEYSHIFT=0|TEMPO=100"
                   "|LOUDNESS=1,-14.250000,-15.000000|TRIM=0.000000,0.000000|DISPLAYNAME=Song " + juce::String (i)
                   + " version " + juce::String (version) + "|NOTES=" + juce::String::repeatedString ("la ", 20));
    return lines.joinIntoString ("\n");
}

juce::MemoryBlock bytesOnDisk (const juce::String& text)
{
    const auto crlf = encodeWithCrLf (text);
    return { crlf.data(), crlf.size() };
}

juce::File startedMarkerFor (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + ".started");
}

void setVariable (const char* name, const juce::String& value)
{
    ::setenv (name, value.toRawUTF8(), 1);
}

// A save in progress holds its hidden temporary file beside the target until the rename.
int savesInProgress (const juce::File& folder)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*_temp*", juce::File::findFiles))
        count += entry.isHidden() ? 1 : 0;
    return count;
}
} // namespace

TEST (PlaylistFileKillHelper, DISABLED_SavesUntilKilled)
{
    const char* target = std::getenv (targetVariable);
    if (target == nullptr)
        GTEST_SKIP() << "run by PlaylistFileKill only";

    const juce::File file (juce::String::fromUTF8 (target));
    PlaylistFileWriter writer;
    const juce::String texts[] { largeSetlistText (1), largeSetlistText (2) };

    PlaylistFilesWriteRequest request;
    request.setlistRequested = true;
    request.setlistFile = file;
    for (int i = 0;; ++i)
    {
        request.setlistText = texts[(i + 1) % 2];
        request.generation = writer.takeGeneration();
        if (! writePlaylistFilesJob (request, writer).setlistWritten)
            FAIL();
        if (i == 0)
            startedMarkerFor (file).create();   // the parent kills from now on
    }
}

TEST (PlaylistFileKill, KilledSaveLeavesTheOldOrTheNewFile)
{
    ScopedTestFolder folder;
    const auto target = folder.get().getChildFile ("Large Setlist.txt");
    const juce::MemoryBlock versions[] { bytesOnDisk (largeSetlistText (1)), bytesOnDisk (largeSetlistText (2)) };
    ASSERT_TRUE (target.replaceWithData (versions[0].getData(), versions[0].getSize()));

    // The child's own private home goes into the test folder, so killed children leave nothing
    // behind; the variables are put back however the test ends.
    struct ChildEnvironment
    {
        ChildEnvironment (const juce::File& childTemp, const juce::File& target)
        {
            if (const char* tmp = std::getenv ("TMPDIR"))
                oldTmp = tmp;
            setVariable ("TMPDIR", childTemp.getFullPathName());
            setVariable (targetVariable, target.getFullPathName());
        }
        ~ChildEnvironment()
        {
            ::unsetenv (targetVariable);
            if (oldTmp.isNotEmpty())
                setVariable ("TMPDIR", oldTmp);
            else
                ::unsetenv ("TMPDIR");
        }
        juce::String oldTmp;
    };
    const auto childTemp = folder.get().getChildFile ("child-tmp");
    ASSERT_TRUE (childTemp.createDirectory().wasOk());
    const ChildEnvironment environment (childTemp, target);

    const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      "--gtest_filter=PlaylistFileKillHelper.DISABLED_SavesUntilKilled",
                                      "--gtest_also_run_disabled_tests" };

    std::mt19937 random (20261212);
    std::uniform_int_distribution<int> delayMs (0, 40);
    int killedInsideASave = 0;

    // Odd rounds kill at a random moment; even rounds kill as soon as a save's temporary file is
    // seen, so that kills land inside the write and not only between saves.
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        startedMarkerFor (target).deleteFile();

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (command, 0));
        const struct KillOnExit   // a failed assertion must not leave the helper saving forever
        {
            juce::ChildProcess& process;
            ~KillOnExit()
            {
                if (process.isRunning() && process.kill())
                    process.waitForProcessToFinish (10000);
            }
        } killOnExit { child };

        for (int waited = 0; ! startedMarkerFor (target).exists() && child.isRunning() && waited < 20000; waited += 2)
            juce::Thread::sleep (2);
        ASSERT_TRUE (startedMarkerFor (target).exists()) << "the helper did not start saving";

        if (round % 2 == 1)
            juce::Thread::sleep (delayMs (random));
        else
            for (int polls = 0; savesInProgress (folder.get()) == 0 && child.isRunning() && polls < 2000000; ++polls)
                std::this_thread::yield();

        ASSERT_TRUE (child.kill());
        child.waitForProcessToFinish (10000);

        // A kill that landed inside a save leaves that save's temporary file behind.
        if (savesInProgress (folder.get()) > 0)
        {
            ++killedInsideASave;
            for (const auto& entry : juce::RangedDirectoryIterator (folder.get(), false, ".*_temp*", juce::File::findFiles))
                entry.getFile().deleteFile();
        }

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (target.loadFileAsData (onDisk));
        const bool isOld = onDisk == versions[0];
        const bool isNew = onDisk == versions[1];
        EXPECT_TRUE (isOld || isNew) << "the file holds " << onDisk.getSize() << " bytes of neither version";

        // Start every round from the old version.
        ASSERT_TRUE (target.replaceWithData (versions[0].getData(), versions[0].getSize()));
    }

    std::cout << "[ INFO     ] " << killedInsideASave << " of 12 kills landed inside a save" << std::endl;
    EXPECT_GT (killedInsideASave, 0) << "no kill landed inside a write: the test did not test it";
}
