#pragma once

#include "settings/AppSettings.h"
#include "common/DazodFolders.h"
#include "common/JuceHeaders.h"

#include <cstdlib>
#include <stdexcept>

// A private folder with a unique name, removed with everything in it.
class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder()
        : folder (DazodFolders::createPrivateTemporaryFolder ("dazod-settings-test"))
    {
        if (folder == juce::File())
            throw std::runtime_error ("could not make a temporary folder");
    }

    ~ScopedSettingsFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

// Points the user configuration folder at a test folder for the life of the object.
class ScopedXdgConfigHome
{
public:
    explicit ScopedXdgConfigHome (const juce::File& folder)
    {
        if (auto* old = std::getenv ("XDG_CONFIG_HOME"))
        {
            hadOld = true;
            oldValue = old;
        }
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedXdgConfigHome()
    {
        if (hadOld)
            setenv ("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

private:
    bool hadOld = false;
    std::string oldValue;
};

// The settings file of one simulated start, in a test folder.
inline std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::File& file)
{
    auto options = makeSettingsStoreOptions();
    options.millisecondsBeforeSaving = -1; // the tests save explicitly
    return std::make_unique<juce::PropertiesFile> (file, options);
}

inline juce::MidiDeviceInfo midiDevice (const juce::String& name, const juce::String& identifier)
{
    return juce::MidiDeviceInfo (name, identifier);
}
