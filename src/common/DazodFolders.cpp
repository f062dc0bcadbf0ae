/*
 * Picks the folders the program reads and writes from XDG environment variables, each used only
 * when it holds an absolute path, with fixed home-relative fallbacks. It also makes uniquely named
 * private temporary folders with mkdtemp.
 */
#include "common/DazodFolders.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File folderFromEnvironment (const char* name)
{
    // An unset variable, or a value such as "docs" that is still relative after trimming, gives
    // the empty File, which every caller tests for before falling back.
    if (const char* value = std::getenv (name))
    {
        const juce::String path = juce::String::fromUTF8 (value).trim();
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return {};
}
} // namespace

namespace DazodFolders
{
juce::File getUserConfigFolder()
{
    auto dir = folderFromEnvironment ("XDG_CONFIG_HOME");
    return dir != juce::File() ? dir : juce::File ("~/.config");
}

juce::File getDazodFolder()
{
    return getUserConfigFolder().getChildFile ("Dazod");
}

juce::File getPortableShowCacheFolder()
{
    return getUserConfigFolder().getChildFile ("PortableShowCache");
}

juce::File getUserDocumentsFolder()
{
    auto dir = folderFromEnvironment ("XDG_DOCUMENTS_DIR");
    if (dir != juce::File())
        return dir;
    dir = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return dir != juce::File() ? dir : juce::File ("~/Documents");
}

juce::File getUserDesktopFolder()
{
    auto dir = folderFromEnvironment ("XDG_DESKTOP_DIR");
    if (dir == juce::File())
        dir = juce::File ("~/Desktop");
    // Even an absolute $XDG_DESKTOP_DIR is dropped when it is not an existing directory.
    return dir.isDirectory() ? dir : getUserDocumentsFolder();
}

juce::File createPrivateTemporaryFolder (const juce::String& prefix)
{
    auto base = folderFromEnvironment ("TMPDIR");
    if (base == juce::File() || ! base.isDirectory())
        base = juce::File ("/tmp");

    // mkdtemp makes the folder exclusively, readable by us alone.
    auto pattern = base.getChildFile (prefix.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_")
                                      + ".XXXXXXXX").getFullPathName().toStdString();
    // The filter leaves no path separator, so the prefix "my show/1" gives "myshow1.XXXXXXXX"
    // directly in base; mkdtemp rewrites the X's in place, which is why it gets a writable,
    // zero-terminated copy.
    std::vector<char> buffer (pattern.begin(), pattern.end());
    buffer.push_back (0);
    if (::mkdtemp (buffer.data()) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (buffer.data()));
}
} // namespace DazodFolders
