#pragma once

#include "common/JuceHeaders.h"
#include "common/TextFiles.h"

#include <cstdlib>
#include <string>

// A private folder made with a unique name for one test, removed with its contents afterwards.
class ScopedTestFolder
{
public:
    ScopedTestFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("dazod-test-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }

    ~ScopedTestFolder()
    {
        if (folder.isDirectory())
            folder.deleteRecursively();
    }

    const juce::File& get() const noexcept { return folder; }

    // Creates a small file (the readers only need it to exist) and returns it.
    juce::File makeFile (const juce::String& relativeName, const juce::String& contents = "x") const
    {
        auto file = folder.getChildFile (relativeName);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (contents);
        return file;
    }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (ScopedTestFolder)
};

// A text file's lines as the program reads them, joined with "\n".
inline juce::String fileText (const juce::File& file)
{
    return readTextFileLines (file).joinIntoString ("\n");
}
