/*
 * Loads and saves the settings file through juce::ApplicationProperties and passes the values to
 * registered participants in registration order. configure must run first: it moves aside a file
 * that cannot be parsed and records keys held twice. load then reads the file, keeps copies of
 * damaged parts, applies the values and saves once, gathering every problem into one notice.
 * loadInProgress makes saves triggered during the load do nothing. save collects values from each
 * participant's store callback, writes them, then re-applies them to every participant not marked
 * loadOnly.
 */
#include "app/SettingsStore.h"

#include "common/SettingsXml.h"
#include "platform/DisplayList.h"
#include "settings/LiveSpaceSettings.h"

SettingsStore::SettingsStore()
{
    // Defaults query the real desktop and MIDI system; both members are public and can be replaced
    // before load.
    countDisplays = [] { return DesktopDisplayList().getDisplays().size(); };
    listMidiDevices = [] { return MidiDeviceLists(); };
}

void SettingsStore::addParticipant (Participant participant)
{
    participants.push_back (std::move (participant));
}

void SettingsStore::configure (const juce::PropertiesFile::Options& options)
{
    // Cleared so a second configure does not report keys found in an earlier file; the call below
    // fills it through the pointer.
    repeatedKeys = {};
    setAsideFile = setAsideUnsafeSettingsFile (options.getDefaultFile(), &repeatedKeys);
    // A file holding a key twice is never written over before a copy of it is kept.
    auto storage = options;
    // If keys repeat and no copy could be kept, doNotSave stops JUCE from writing over the only
    // record of every copy.
    if (! repeatedKeys.keys.isEmpty() && ! repeatedKeys.copy.existsAsFile())
        storage.doNotSave = true;
    properties.setStorageParameters (storage);
    // getSettingsFile returns null until this is set.
    configured = true;
}

namespace
{
juce::String repeatedKeysText (const RepeatedSettingsKeys& repeated)
{
    juce::String text = "The settings file holds some settings more than once with different values ("
                      + quotedNames (repeated.keys) + "), as a file merged or edited by hand can; Dazod uses the last copy of each.";
    if (repeated.copy.existsAsFile())
        return text + " The file as it was, with every copy, was kept as \"" + repeated.copy.getFullPathName() + "\".";
    return text + " No copy of it could be written beside it, so Dazod does not write the settings file until it is "
                  "started again: changes made now are not kept.";
}
} // namespace

void SettingsStore::load()
{
    auto* file = properties.getUserSettings();
    // Without a file, load does nothing and skips the closing save too.
    if (file == nullptr)
        return;

    // Everything the load has to say, said once when it is done.
    juce::StringArray notices;
    {
        // The setter holds loadInProgress true only within this block, so saves triggered by apply
        // callbacks are dropped. The final save after the block still runs.
        const juce::ScopedValueSetter<bool> loading (loadInProgress, true);

        // The save at the end of the load replaces a damaged file; keep what was there.
        const auto unreadableCopy = keepUnreadableSettingsFile (*file);
        // One loop reports both copies, the file configure moved aside and an unreadable one kept
        // now. An empty juce::File is neither a folder nor a file, so it adds no notice.
        for (const auto& copy : { setAsideFile, unreadableCopy })
        {
            if (copy.isDirectory())
                notices.add ("A folder stood where the settings file belongs, so Dazod started from its default settings. "
                             "The folder was moved to \"" + copy.getFullPathName() + "\".");
            else if (copy.existsAsFile())
                notices.add ("The settings file could not be read, so Dazod started from its default settings. "
                             "The old file was kept as \"" + copy.getFullPathName() + "\".");
        }
        // Cleared so a later load does not report the same move again.
        setAsideFile = juce::File();
        if (! repeatedKeys.keys.isEmpty())
            notices.add (repeatedKeysText (repeatedKeys));

        settings.loadFrom (*file, countDisplays(), listMidiDevices());

        juce::String singerProblem = "The saved singer profiles could not be read whole, so Dazod kept the complete profiles before the damage.";
        // The misplaced-profiles message wins over the too-many message; with neither, the generic
        // message stays.
        if (settings.singersNotPlaced > 0)
            singerProblem = "The saved singer profiles could not be read whole: " + juce::String (settings.singersNotPlaced)
                          + " of them came to the channel of another profile, and Dazod kept one profile per channel (one that "
                            "names its channel exactly over one whose channel is no whole number from 1 to "
                          + juce::String (numSingerProfiles) + ").";
        else if (settings.singerDocumentOverCap)
            singerProblem = "The saved singer profiles could not be read whole: there were more than " + juce::String (numSingerProfiles)
                          + ", and Dazod kept the first " + juce::String (numSingerProfiles) + ".";
        // An empty return (document read whole) is added too; removeEmptyStrings drops these
        // before the user is told.
        notices.add (keepDamagedDocument (*file, singerProfilesSettingsKey, settings.singerDocumentReadWhole, singerProblem, "singer profiles", "profiles"));

        const auto routesProblem = settings.routesDocumentOverCap
            ? "The saved MIDI routes could not be read whole: a list held more than " + juce::String (maxNamedMidiRoutesPerList)
                  + " routes, and Dazod kept the first " + juce::String (maxNamedMidiRoutesPerList) + " of each list."
            : juce::String ("The saved MIDI routes could not be read whole, so Dazod kept the complete routes before the damage.");
        notices.add (keepDamagedDocument (*file, routesSettingsKey, settings.routesDocumentReadWhole, routesProblem, "MIDI routes", "routes"));

        // Read afresh by its users, so settled here: the venues in use are the ones stored.
        notices.add (settleLiveSpaceDocument (*file));
        // false applies to every participant, including loadOnly ones, which only ever receive
        // values here.
        applyToParticipants (false);
    }

    notices.removeEmptyStrings();
    // Without a tell callback the notices are dropped.
    if (! notices.isEmpty() && tell != nullptr)
        tell ("Settings", notices.joinIntoString ("\n\n"));

    // Runs after the block above has reset loadInProgress, so this save is not ignored.
    save();
}

juce::String SettingsStore::keepDamagedDocument (juce::PropertiesFile& file, const char* key, bool& readWhole,
                                                 const juce::String& problem, const juce::String& what, const juce::String& items)
{
    // A document that read whole needs no copy and produces no notice.
    if (readWhole)
        return {};

    const auto copy = keepDamagedSettingsDocument (file.getFile(), key, file.getValue (key));
    if (copy.existsAsFile())
    {
        // The flag is set only when the copy exists; if the copy fails, readWhole stays false.
        readWhole = true;   // kept: the next save may write the document
        return problem + " A copy of the old document was kept as \"" + copy.getFullPathName() + "\".";
    }
    return "The saved " + what + " could not be read whole, and no copy of them could be written beside the settings file. "
           "Dazod leaves the stored " + items + " as they are; changes to " + what + " are not saved until Dazod is started again.";
}

void SettingsStore::save()
{
    // A save asked for now is dropped, not queued; a later save call writes the current values.
    if (loadInProgress || saveHeld)
        return;

    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return;

    // Every store callback runs before the write, so the file holds each participant's latest
    // values.
    for (auto& participant : participants)
        if (participant.store)
            participant.store (settings);

    // A failed write is not reported: the values stay in memory and the next save retries.
    settings.saveTo (*file, listMidiDevices());

    // true skips loadOnly participants, so controls that only show settings are not reset after
    // each save.
    applyToParticipants (true);
}

void SettingsStore::applyToParticipants (bool afterSave)
{
    for (auto& participant : participants)
        if (participant.apply && ! (afterSave && participant.loadOnly))
            participant.apply (settings);
}
