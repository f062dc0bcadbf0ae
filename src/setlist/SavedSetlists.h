#pragma once

#include "common/JuceHeaders.h"

#include <functional>
#include <memory>

class SetlistFiles;

// The saved-setlists index: the setlist files the performer saved, opened or duplicated,
// most recent first, with display names and pinned favourites, kept in the settings file.
// An entry is "F|" + a setlist file's full path, or "U|" + the address of a setlist that
// another platform indexed (listed, pinned and named, never opened here). Removing an
// entry never deletes its file. Message thread.
class SavedSetlists
{
public:
    // settingsFile gives the settings file, or null when it is not available: reads are
    // then empty and writes do nothing.
    SavedSetlists (SetlistFiles& files, std::function<juce::PropertiesFile*()> settingsFile);
    ~SavedSetlists();

    //==================================================================================
    // Set by the owner of the screen.

    // A message box the user must see: a title and full sentences.
    std::function<void (const juce::String& title, const juce::String& message)> onProblem;
    // Shows an asynchronous save chooser ("*.txt", asking before overwriting) with a title and
    // a proposed file; chosen receives the file, or an invalid one when the user cancelled.
    std::function<void (const juce::String& title, const juce::File& proposed, std::function<void (const juce::File& chosen)>)>
        chooseSaveFile;

    //==================================================================================
    juce::StringArray readSetlistIndex() const;
    void addSetlistToIndex (const juce::String& entry);
    void writeSetlistIndex (const juce::StringArray& entries);
    // Takes every exact copy of the entry out of the index, with its pin and its alias.
    void removeFromIndex (const juce::String& entry);

    juce::StringArray readPinnedSetlists() const;
    bool isSetlistPinned (const juce::String& entry) const;
    void setSetlistPinned (const juce::String& entry, bool pinned);

    juce::String getSetlistAlias (const juce::String& entry) const;
    void setSetlistAlias (const juce::String& entry, const juce::String& alias);
    juce::String getSetlistDisplayName (const juce::String& entry) const;

    void openSavedSetlist (const juce::String& entry, bool append);
    // Copies the setlist file under a name the user chooses; onDone runs in every case.
    void duplicateSavedSetlist (const juce::String& entry, std::function<void()> onDone);

private:
    juce::String readValue (const juce::String& key) const;
    void storeValue (const juce::String& key, const juce::String& value);

    SetlistFiles& files;
    std::function<juce::PropertiesFile*()> settingsFile;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SavedSetlists)
    JUCE_DECLARE_NON_COPYABLE (SavedSetlists)
};

// The lines of an index value: split at LF, CR LF or a lone CR; empty lines kept.
juce::StringArray splitIndexValue (const juce::String& value);

// The path of an "F|" entry, or an invalid file for any other entry.
juce::File getSetlistEntryFile (const juce::String& entry);

// The name of an entry without its alias: an "F|" file's name without extension, the last
// part of a "U|" address before its last "."; "Saved Setlist" when that is empty.
juce::String getSetlistEntryName (const juce::String& entry);

// The file "<name> Copy.txt" beside the source, which duplicating proposes.
juce::File proposeDuplicateFile (const juce::File& source);

// Writes a duplicate of a setlist's text to the chosen file (".txt" put on when it has
// another extension or none; its folder made). Returns the file written, or an invalid file.
juce::File writeDuplicateSetlist (const juce::String& text, const juce::File& chosen);
