#pragma once

#include "settings/AppSettings.h"
#include "common/JuceHeaders.h"

#include <functional>
#include <vector>

// The application settings file and the values read from it. Each owner that keeps stored
// settings takes part: the root registers it once, and load and save call the participants
// in the order they were registered.
class SettingsStore
{
public:
    struct Participant
    {
        // Takes the stored values. Saving settles the saved devices and seeds an emptied
        // route list, so after a save the values are applied again unless loadOnly is set
        // (controls that show the settings, values only read at start-up).
        std::function<void (const AppSettings&)> apply;
        // Puts the participant's current values into the settings before a save.
        std::function<void (AppSettings&)> store;
        bool loadOnly = false;
    };

    SettingsStore();

    void addParticipant (Participant participant);

    // An owner with applySettings and storeSettings.
    template <typename Owner>
    void addOwner (Owner& owner, bool loadOnly = false)
    {
        addParticipant ({ [&owner] (const AppSettings& s) { owner.applySettings (s); },
                          [&owner] (AppSettings& s) { owner.storeSettings (s); },
                          loadOnly });
    }

    // Where the file lives. A file the parser must not read is moved aside first, and one that
    // holds a key twice is copied beside it (when no copy can be made, nothing writes it).
    void configure (const juce::PropertiesFile::Options& options = makeSettingsStoreOptions());

    // Reads the file, applies it to every participant, then saves at once: that completes
    // the move of older files to the current keys and creates a missing file. A file that
    // could not be read is copied aside before that save replaces it, and so is a singer,
    // route or Live Space document that did not read whole (the Live Space one is then stored
    // as read); the user is told what and where the copies are.
    void load();

    // Stores every participant's values and writes the file. Ignored while a load runs (the
    // controls report the values the load puts on them) or while saving is held.
    void save();

    bool isLoading() const noexcept { return loadInProgress; }

    // Holds saving while selectors are brought in line with the routes.
    void setSavingHeld (bool held) noexcept { saveHeld = held; }

    const AppSettings& getSettings() const noexcept { return settings; }
    juce::ApplicationProperties& getProperties() noexcept { return properties; }
    // The settings file, or null before configure (or when it cannot be opened).
    juce::PropertiesFile* getSettingsFile() { return configured ? properties.getUserSettings() : nullptr; }

    // What the load needs from outside: the number of displays and the MIDI devices present.
    std::function<int()> countDisplays;
    std::function<MidiDeviceLists()> listMidiDevices;
    // Tells the user of a settings file or document that could not be read whole: once, at the
    // end of the load, everything in one message.
    std::function<void (const juce::String& title, const juce::String& message)> tell;

private:
    void applyToParticipants (bool afterSave);
    // Keeps a copy of a stored document that did not read whole before the load's save writes
    // over it; readWhole is set once the copy is kept. Returns what the user is told: the
    // problem and where the copy is (empty when the document read whole).
    juce::String keepDamagedDocument (juce::PropertiesFile& file, const char* key, bool& readWhole,
                                      const juce::String& problem, const juce::String& what, const juce::String& items);

    juce::ApplicationProperties properties;
    AppSettings settings;   // every stored setting, also those no control shows yet
    std::vector<Participant> participants;
    bool loadInProgress = false;
    bool saveHeld = false;
    bool configured = false;
    juce::File setAsideFile;   // where configure moved a file the parser must not read
    RepeatedSettingsKeys repeatedKeys;   // what configure found held twice, and the copy it kept

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};
