/*
 * Keeps the saved-setlists index, the pin list and the alias list as three LF-joined strings in
 * the settings file; each is read fresh on every call and rewritten whole on every change.
 * SetlistFiles feeds new entries through the onSetlistIndexed hook set in the constructor, which
 * puts them first. Readers drop "F|" entries whose files have vanished, and the pin list is
 * filtered against that index, so a vanished file loses its pin on read even though the stored
 * value still holds it. Opening and duplicating report problems through onProblem, and duplicating
 * waits on the asynchronous save chooser.
 */
#include "setlist/SavedSetlists.h"

#include "common/TextFiles.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistFiles.h"

namespace
{
// Settings keys of the three lists; every value is lines joined with LF.
const char* const entriesKey = "setlistLibraryEntriesV1";
const char* const aliasesKey = "setlistLibraryAliasesV1";
const char* const pinnedKey = "setlistLibraryPinnedV1";

// Used to drop whitespace-only index entries and alias lines before they are stored.
bool isBlank (const juce::String& s) { return s.trim().isEmpty(); }
} // namespace

// An empty value gives no lines rather than one empty line, so an unset key reads as an empty
// list; "a\r\nb\rc" gives a, b and c.
juce::StringArray splitIndexValue (const juce::String& value)
{
    if (value.isEmpty())
        return {};
    return splitAtEvery (value.replace ("\r\n", "\n").replace ("\r", "\n"), '\n');
}

// Only an absolute path yields a file: "F|notes.txt" gives an invalid file, never one resolved
// against the working folder.
juce::File getSetlistEntryFile (const juce::String& entry)
{
    if (! entry.startsWith ("F|"))
        return {};
    const auto path = entry.substring (2);
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::String getSetlistEntryName (const juce::String& entry)
{
    juce::String name;
    if (entry.startsWith ("F|"))
    {
        // A relative path cannot become a juce::File, so its name comes from the string helper
        // instead.
        name = juce::File::isAbsolutePath (entry.substring (2)) ? juce::File (entry.substring (2)).getFileNameWithoutExtension()
                                                                : fileNameWithoutExtension (entry.substring (2));
    }
    else if (entry.startsWith ("U|"))
    {
        // "U|a/b/Gig.v2.txt" gives "Gig.v2": the last part after "/", cut before its last ".".
        name = entry.fromLastOccurrenceOf ("/", false, false);
        if (name.containsChar ('.'))
            name = name.upToLastOccurrenceOf (".", false, false);
    }
    return name.isNotEmpty() ? name : juce::String ("Saved Setlist");
}

juce::File proposeDuplicateFile (const juce::File& source)
{
    // "/s/Show.csv" proposes "/s/Show Copy.txt"; the copy is always a .txt whatever the source
    // extension.
    return source.getSiblingFile (source.getFileNameWithoutExtension() + " Copy.txt");
}

juce::File writeDuplicateSetlist (const juce::String& text, const juce::File& chosen)
{
    // An invalid file is what a cancelled chooser delivers.
    if (chosen == juce::File())
        return {};
    // Another extension is replaced, not appended: "Set.csv" becomes "Set.txt".
    const auto file = chosen.hasFileExtension ("txt") ? chosen : chosen.withFileExtension ("txt");
    if (file.getParentDirectory().createDirectory().failed())
        return {};
    // Any failure gives an invalid file, which callers compare against juce::File().
    return replaceTextFileAtomically (file, text).wasOk() ? file : juce::File();
}

//==============================================================================
SavedSetlists::SavedSetlists (SetlistFiles& setlistFiles, std::function<juce::PropertiesFile*()> settings)
    : files (setlistFiles), settingsFile (std::move (settings))
{
    // Every setlist file the set is saved to or loaded from joins the index.
    files.onSetlistIndexed = [this] (const juce::String& entry) { addSetlistToIndex (entry); };
}

SavedSetlists::~SavedSetlists()
{
    // The hook captures this, so it is cleared before the index is destroyed.
    files.onSetlistIndexed = nullptr;
}

juce::String SavedSetlists::readValue (const juce::String& key) const
{
    // An empty settings function and a null settings file both read as an empty value.
    auto* file = settingsFile ? settingsFile() : nullptr;
    return file != nullptr ? file->getValue (key) : juce::String();
}

void SavedSetlists::storeValue (const juce::String& key, const juce::String& value)
{
    auto* file = settingsFile ? settingsFile() : nullptr;
    if (file == nullptr)
        return;
    // An unchanged value is not saved again; the containsKey test makes sure an absent key is
    // still stored when the new value is empty, because getValue gives "" for a missing key too.
    if (file->containsKey (key) && file->getValue (key) == value)
        return;
    file->setValue (key, value);
    file->saveIfNeeded();
}

//==============================================================================
juce::StringArray SavedSetlists::readSetlistIndex() const
{
    auto entries = splitIndexValue (readValue (entriesKey));
    // Walks backwards so removing an entry does not skip the next. Dropped entries stay in the
    // stored value until the next write.
    for (int i = entries.size(); --i >= 0;)
        if (entries[i].startsWith ("F|") && ! getSetlistEntryFile (entries[i]).existsAsFile())
            entries.remove (i);
    return entries;
}

void SavedSetlists::addSetlistToIndex (const juce::String& entry)
{
    // Anything shorter than a prefix plus one character is refused, so "F|" alone never enters the
    // index.
    if (entry.length() < 3)
        return;
    auto entries = readSetlistIndex();
    // Case-sensitive removal, then insertion at the front: adding A to [B, A] gives [A, B].
    entries.removeString (entry, false);
    entries.insert (0, entry);
    writeSetlistIndex (entries);
}

void SavedSetlists::writeSetlistIndex (const juce::StringArray& list)
{
    juce::StringArray entries;
    // Keeps the first copy of each entry in its order, so duplicates in the given list never reach
    // the store.
    for (const auto& entry : list)
        if (! isBlank (entry) && ! entries.contains (entry, false))
            entries.add (entry);
    storeValue (entriesKey, entries.joinIntoString ("\n"));
}

void SavedSetlists::removeFromIndex (const juce::String& entry)
{
    auto entries = readSetlistIndex();
    entries.removeString (entry, false);
    writeSetlistIndex (entries);
    // The alias must go too: aliases are not filtered against the index, so re-adding the entry
    // later would bring its old name back.
    setSetlistPinned (entry, false);
    setSetlistAlias (entry, {});
}

//==============================================================================
juce::StringArray SavedSetlists::readPinnedSetlists() const
{
    const auto index = readSetlistIndex();
    juce::StringArray pinned;
    for (const auto& line : splitIndexValue (readValue (pinnedKey)))
    {
        const auto entry = unescapePlaylistField (line).trim();
        // A pin counts only while its entry is in the current index, so pinning an entry not in
        // the index is stored but never read back.
        if (entry.isNotEmpty() && ! pinned.contains (entry, false) && index.contains (entry, false))
            pinned.add (entry);
    }
    return pinned;
}

bool SavedSetlists::isSetlistPinned (const juce::String& entry) const
{
    return readPinnedSetlists().contains (entry, false);
}

void SavedSetlists::setSetlistPinned (const juce::String& entry, bool pinned)
{
    if (entry.isEmpty())
        return;
    // Rebuilding from the filtered read also drops stored pins of entries no longer in the index.
    auto list = readPinnedSetlists();
    list.removeString (entry, false);
    if (pinned)
        list.insert (0, entry);

    juce::StringArray lines;
    for (const auto& e : list)
        lines.add (escapePlaylistField (e));
    storeValue (pinnedKey, lines.joinIntoString ("\n"));
}

//==============================================================================
juce::String SavedSetlists::getSetlistAlias (const juce::String& entry) const
{
    if (entry.isEmpty())
        return {};
    for (const auto& line : splitIndexValue (readValue (aliasesKey)))
    {
        const auto bar = line.indexOfChar ('|');
        // Lines with no "|" or an empty key before it are skipped; the first "|" splits the key
        // from the alias, and the first match wins.
        if (bar <= 0)
            continue;
        if (unescapePlaylistField (line.substring (0, bar)) == entry)
            return unescapePlaylistField (line.substring (bar + 1)).trim();
    }
    return {};
}

void SavedSetlists::setSetlistAlias (const juce::String& entry, const juce::String& alias)
{
    if (entry.isEmpty())
        return;

    juce::StringArray lines;
    for (const auto& line : splitIndexValue (readValue (aliasesKey)))
    {
        const auto bar = line.indexOfChar ('|');
        // Every line for this entry is dropped; lines without a key pass through unchanged.
        if (bar > 0 && unescapePlaylistField (line.substring (0, bar)) == entry)
            continue;
        lines.add (line);
    }
    // An empty or blank alias stores nothing, which removes the entry's alias.
    if (alias.trim().isNotEmpty())
        lines.add (escapePlaylistField (entry) + "|" + escapePlaylistField (alias.trim()));

    // Removes the empty lines that splitIndexValue keeps.
    for (int i = lines.size(); --i >= 0;)
        if (isBlank (lines[i]))
            lines.remove (i);
    storeValue (aliasesKey, lines.joinIntoString ("\n"));
}

juce::String SavedSetlists::getSetlistDisplayName (const juce::String& entry) const
{
    const auto alias = getSetlistAlias (entry);
    return alias.isNotEmpty() ? alias : getSetlistEntryName (entry);
}

//==============================================================================
void SavedSetlists::openSavedSetlist (const juce::String& entry, bool append)
{
    // The lambda lets every report tolerate an unset onProblem.
    auto problem = [this] (const juce::String& title, const juce::String& message)
    {
        if (onProblem)
            onProblem (title, message);
    };

    if (entry.startsWith ("F|"))
    {
        const auto file = getSetlistEntryFile (entry);
        if (! file.existsAsFile())
        {
            problem ("Setlist File Missing",
                     "Dazod cannot find this playlist at its saved location. Use Locate Existing Setlist to locate it again.");
            return;
        }

        // The display name, alias included, is what the loaded setlist is opened under; entries
        // with other prefixes do nothing here.
        files.loadPlaylistFile (file, getSetlistDisplayName (entry), append);
    }
    else if (entry.startsWith ("U|"))
    {
        problem ("Setlist Not Available", "This setlist was indexed on Android. Browse to the desktop playlist file instead.");
    }
}

void SavedSetlists::duplicateSavedSetlist (const juce::String& entry, std::function<void()> onDone)
{
    // Every return path calls finish, so onDone can run before this call returns.
    auto finish = [onDone] { if (onDone) onDone(); };
    if (entry.isEmpty())
        return finish();

    auto problem = [this] (const juce::String& title, const juce::String& message)
    {
        if (onProblem)
            onProblem (title, message);
    };

    if (! entry.startsWith ("F|"))
    {
        problem ("Setlist Not Available",
                 "This saved setlist points to an Android document and cannot be duplicated on this desktop.");
        return finish();
    }

    const auto source = getSetlistEntryFile (entry);
    // A missing file, an unreadable one and an unset chooser all lead to the same message.
    const auto lines = source.existsAsFile() ? readTextFileLinesIfReadable (source) : std::nullopt;
    if (! lines || ! chooseSaveFile)
    {
        problem ("Setlist File Missing", "Dazod cannot find the original setlist file.");
        return finish();
    }

    // The copy's lines are joined with LF whatever line endings the source used.
    const auto text = lines->joinIntoString ("\n");
    // The chooser answers later; if the index is gone by then nothing is written, but finish still
    // runs.
    juce::WeakReference<SavedSetlists> owner (this);
    chooseSaveFile ("Duplicate Setlist", proposeDuplicateFile (source), [owner, text, finish] (const juce::File& chosen)
    {
        if (auto* self = owner.get(); self != nullptr && chosen != juce::File())
        {
            const auto written = writeDuplicateSetlist (text, chosen);
            if (written == juce::File())
            {
                if (self->onProblem)
                    self->onProblem ("Duplicate Failed", "Dazod could not create the duplicate setlist.");
            }
            else
            {
                // The written path, with ".txt" put on, joins the index at the front, not the path
                // the user chose.
                self->addSetlistToIndex ("F|" + written.getFullPathName());
            }
        }
        finish();
    });
}
