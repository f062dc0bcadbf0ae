#include "app/SettingsStore.h"

#include "common/SettingsXml.h"
#include "platform/DisplayList.h"

SettingsStore::SettingsStore()
{
    countDisplays = [] { return DesktopDisplayList().getDisplays().size(); };
    listMidiDevices = [] { return MidiDeviceLists(); };
}

void SettingsStore::addParticipant (Participant participant)
{
    participants.push_back (std::move (participant));
}

void SettingsStore::configure (const juce::PropertiesFile::Options& options)
{
    setAsideFile = setAsideUnsafeSettingsFile (options.getDefaultFile());
    properties.setStorageParameters (options);
    configured = true;
}

void SettingsStore::load()
{
    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return;

    {
        const juce::ScopedValueSetter<bool> loading (loadInProgress, true);

        // The save at the end of the load replaces a damaged file; keep what was there.
        const auto unreadableCopy = keepUnreadableSettingsFile (*file);

        settings.loadFrom (*file, countDisplays(), listMidiDevices());
        keepDamagedDocument (*file, singerProfilesSettingsKey, settings.singerDocumentReadWhole, "singer profiles", "profiles");
        keepDamagedDocument (*file, routesSettingsKey, settings.routesDocumentReadWhole, "MIDI routes", "routes");
        applyToParticipants (false);

        for (const auto& copy : { setAsideFile, unreadableCopy })
            if (copy.existsAsFile())
                notify ("The settings file could not be read, so Dazod started from its default settings. "
                        "The old file was kept as \"" + copy.getFullPathName() + "\".");
        setAsideFile = juce::File();
    }

    save();
}

void SettingsStore::keepDamagedDocument (juce::PropertiesFile& file, const char* key, bool& readWhole,
                                         const juce::String& what, const juce::String& items)
{
    if (readWhole)
        return;

    const auto copy = keepDamagedSettingsDocument (file.getFile(), key, file.getValue (key));
    if (copy.existsAsFile())
    {
        readWhole = true;   // kept: the next save may write the document
        notify ("The saved " + what + " could not be read whole, so Dazod kept the complete " + items + " before the damage. "
                "A copy of the old document was kept as \"" + copy.getFullPathName() + "\".");
    }
    else
    {
        notify ("The saved " + what + " could not be read whole, and no copy of them could be written beside the "
                "settings file. Dazod leaves the stored " + items + " as they are; changes to " + what + " are not saved "
                "until Dazod is started again.");
    }
}

void SettingsStore::notify (const juce::String& message)
{
    if (tell != nullptr)
        tell ("Settings", message);
}

void SettingsStore::save()
{
    if (loadInProgress || saveHeld)
        return;

    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return;

    for (auto& participant : participants)
        if (participant.store)
            participant.store (settings);

    // A failed write is not reported: the values stay in memory and the next save retries.
    settings.saveTo (*file, listMidiDevices());

    applyToParticipants (true);
}

void SettingsStore::applyToParticipants (bool afterSave)
{
    for (auto& participant : participants)
        if (participant.apply && ! (afterSave && participant.loadOnly))
            participant.apply (settings);
}
