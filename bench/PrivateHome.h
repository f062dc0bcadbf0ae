#pragma once

#include "common/DazodFolders.h"

#include <cstdlib>

// Points HOME, the configuration and the documents folders at a private folder for the
// benchmark's run, so that the main component's settings and setlist autosave never land
// in the user's real folders. Made before JUCE starts; removed at the end.
struct PrivateHome
{
    PrivateHome()
    {
        folder = DazodFolders::createPrivateTemporaryFolder ("dazod-bench-home");
        if (folder == juce::File())
            std::abort();   // never fall back to the real folders
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DOCUMENTS_DIR", folder.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateHome() { folder.deleteRecursively(); }

    juce::File folder;
};
