#include <gtest/gtest.h>

#include "setlist/SetlistTestFiles.h"
#include "common/TextFiles.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
mode_t modeOf (const juce::File& f)
{
    struct stat info {};
    EXPECT_EQ (::lstat (f.getFullPathName().toRawUTF8(), &info), 0);
    return info.st_mode;
}
} // namespace

// The temporary file of an atomic write sits beside its target under a hidden name with a
// random part, is a new regular file made by this write alone (never a file or link that
// was already there), gets the permissions any new file gets, and goes when it is dropped.
TEST (TextFileTemporary, EachWriteMakesItsOwnNewHiddenFileBesideTheTarget)
{
    ScopedTestFolder folder;
    const auto target = folder.get().getChildFile ("Set.txt");

    // What a plainly created file gets under the current umask.
    const auto plain = folder.get().getChildFile ("plain");
    const int fd = ::open (plain.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE (fd, 0);
    ::close (fd);

    std::set<juce::String> names;
    std::vector<std::unique_ptr<juce::TemporaryFile>> held;
    for (int i = 0; i < 50; ++i)
    {
        auto temp = writeTextBesideTarget (target, "line " + juce::String (i));
        ASSERT_NE (temp, nullptr);
        const auto f = temp->getFile();
        EXPECT_EQ (f.getParentDirectory(), folder.get());
        EXPECT_TRUE (f.getFileName().startsWith (".Set_temp")) << f.getFileName();
        EXPECT_TRUE (f.hasFileExtension ("txt"));
        EXPECT_TRUE (S_ISREG (modeOf (f)));
        EXPECT_EQ (modeOf (f) & 0777, modeOf (plain) & 0777);
        EXPECT_EQ (readTextFileLines (f).joinIntoString ("\n"), "line " + juce::String (i));
        names.insert (f.getFileName());
        held.push_back (std::move (temp));   // kept, so that every later name must differ
    }
    EXPECT_EQ (names.size(), held.size());
    EXPECT_FALSE (target.exists());

    held.clear();
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the plain file stays";
}

TEST (TextFileTemporary, AFolderThatCannotBeWrittenGivesNoFileAndLeavesTheOldOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";

    ScopedTestFolder folder;
    const auto target = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (target, "old").wasOk());
    ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0500), 0);

    EXPECT_EQ (writeTextBesideTarget (target, "new"), nullptr);
    const auto result = replaceTextFileAtomically (target, "new");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("Dazod could not write the file "));

    ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0700), 0);
    EXPECT_EQ (readTextFileLines (target).joinIntoString ("\n"), "old");
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
