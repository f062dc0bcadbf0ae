#pragma once

#include "common/JuceHeaders.h"
#include "setlist/SavedSetlists.h"

// The Save and Setlists menus, built fresh from the state at each opening. Plain code:
// the screen shows them and dispatches the chosen id.
namespace SetlistMenus
{
// Item ids
enum
{
    locateExisting = 1,
    saveSetlist = 1,
    exportPortableShow = 2,
    openPortableShow = 3,
    saveUpdates = 3,            // in the Save menu
    importPortableShow = 4,
    saveUpdatesFromSetlists = 5,
    noSetlists = 900,
    openSongLibrary = 20,
    manageSavedSetlists = 21,
    firstOffered = 1000
};

constexpr int maxPinnedOffered = 6, maxRecentOffered = 6;

struct Availability
{
    bool saveUpdates = false;    // the set came from an opened Portable Show package
};

juce::PopupMenu buildSaveMenu (const Availability& availability);

struct SetlistsMenu
{
    juce::PopupMenu menu;
    juce::StringArray offered;   // item firstOffered + i opens offered[i]
};

// Up to six pinned setlists that are still indexed, then up to six recent unpinned ones,
// then the manager, the song library, Portable Show and Locate Existing Setlist.
SetlistsMenu buildSetlistsMenu (const juce::StringArray& index, const juce::StringArray& pinned,
                                const std::function<juce::String (const juce::String&)>& displayName,
                                const Availability& availability);
} // namespace SetlistMenus
