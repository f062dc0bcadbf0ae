/*
 * Builds the Save and Setlists popup menus from plain inputs: the setlist index, the pinned list,
 * a function that gives each entry its label, and whether Save Updates is available. Offered
 * setlists get ids counting up from firstOffered, and each entry is recorded at the same position
 * in offered. This lets the chosen id map straight back to its entry.
 */
#include "setlist/SetlistMenus.h"

namespace SetlistMenus
{
juce::PopupMenu buildSaveMenu (const Availability& availability)
{
    juce::PopupMenu menu;
    menu.addItem (saveSetlist, "Save Setlist...");
    if (availability.saveUpdates)
        menu.addItem (saveUpdates, "Save Updates");
    menu.addItem (exportPortableShow, "Export Portable Show...");
    return menu;
}

SetlistsMenu buildSetlistsMenu (const juce::StringArray& index, const juce::StringArray& pinned,
                                const std::function<juce::String (const juce::String&)>& displayName,
                                const Availability& availability)
{
    SetlistsMenu result;
    auto& menu = result.menu;
    const juce::String star (juce::CharPointer_UTF8 ("\xe2\x98\x85  "));

    int pinnedShown = 0;
    for (const auto& entry : pinned)
    {
        // Only pinned entries that are still in the index, matched case-sensitively, count towards
        // maxPinnedOffered. A pinned entry that is no longer indexed neither shows nor uses up a
        // place.
        if (pinnedShown == maxPinnedOffered)
            break;
        if (! index.contains (entry, false))
            continue;
        // The header is added together with the first entry shown, so a section with no entries
        // gets no header.
        if (pinnedShown++ == 0)
            menu.addSectionHeader ("Pinned Setlists");
        result.offered.add (entry);
        // The id is taken after the add, so the first offered entry gets firstOffered and the next
        // gets firstOffered + 1. The count carries on into the recent section.
        menu.addItem (firstOffered + result.offered.size() - 1, star + displayName (entry));
    }

    int recentShown = 0;
    for (const auto& entry : index)
    {
        if (recentShown == maxRecentOffered)
            break;
        // Every pinned entry is skipped here, shown above or not, so one that missed the pinned
        // limit does not appear as recent either.
        if (pinned.contains (entry, false))
            continue;
        if (recentShown++ == 0)
            menu.addSectionHeader ("Recent Setlists");
        result.offered.add (entry);
        menu.addItem (firstOffered + result.offered.size() - 1, displayName (entry));
    }

    // A non-empty index always shows at least one entry above, pinned or recent, so the disabled
    // placeholder appears only for an empty index.
    if (index.isEmpty())
    {
        menu.addSectionHeader ("Saved Setlists");
        menu.addItem (noSetlists, "No indexed setlists yet", false);
    }

    menu.addSeparator();
    menu.addItem (manageSavedSetlists, "Manage Saved Setlists...");
    menu.addSeparator();
    menu.addSectionHeader ("Songs");
    menu.addItem (openSongLibrary, "Open Song Library...");
    menu.addSeparator();
    menu.addSectionHeader ("Portable Show");
    if (availability.saveUpdates)
        menu.addItem (saveUpdatesFromSetlists, "Save Updates");
    menu.addItem (openPortableShow, "Open Portable Show...");
    menu.addItem (importPortableShow, "Import Portable Show to Local Folder...");
    menu.addSeparator();
    menu.addItem (locateExisting, "Locate Existing Setlist...");
    return result;
}
} // namespace SetlistMenus
