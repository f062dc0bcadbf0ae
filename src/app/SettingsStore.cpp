#include "app/SettingsStore.h"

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
    setAsideUnsafeSettingsFile (options.getDefaultFile());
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
        keepUnreadableSettingsFile (*file);

        settings.loadFrom (*file, countDisplays(), listMidiDevices());
        applyToParticipants (false);
    }

    save();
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
