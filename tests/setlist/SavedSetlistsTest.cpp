/*
 * Tests for the saved-setlists index, the Setlists and Save menus, and the manager panel. The
 * index keeps its data in a settings file of its own. The fixture builds a PropertiesFile in a
 * scoped test folder, a SetlistFiles over a SetlistModel driven by a manual clock, and a
 * SavedSetlists index that fetches the settings through a lambda. Problem reports are collected by
 * title. The save chooser is not shown: the fixture captures it so a test can answer it later with
 * answerChooser. Entries are strings made of a kind letter, a bar and a path or URI. The menu
 * tests flatten each built PopupMenu into plain records so that ids, texts and flags can be
 * compared by position.
 */
#include <gtest/gtest.h>

#include "common/TextFiles.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/SavedSetlists.h"
#include "setlist/SavedSetlistsManager.h"
#include "setlist/SetlistFiles.h"
#include "setlist/SetlistMenus.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ManualClock.h"

#include <vector>
#include "setlist/SetlistLoadWait.h"

// The saved-setlists index in a settings file of its own, duplicating through a chooser the
// test answers, the Setlists menu and the manager.

namespace
{
// Turns a brace list into a StringArray so a whole expected index can be compared in one
// EXPECT_EQ.
juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& i : items)
        a.add (i);
    return a;
}

class SavedSetlistsIndex : public ::testing::Test
{
protected:
    // Members are constructed in declaration order, so the folder exists before the settings file,
    // SetlistFiles and the index use it. Each test therefore starts with an empty Test.settings
    // inside its own folder.
    SavedSetlistsIndex()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "IndexTest";
        options.filenameSuffix = ".settings";
        options.folderName = folder.get().getFullPathName();
        settings = std::make_unique<juce::PropertiesFile> (folder.get().getChildFile ("Test.settings"), options);

        // Only the title of each problem is kept, so tests can assert which problems were reported
        // and in what order.
        index.onProblem = [this] (const juce::String& title, const juce::String&) { problems.add (title); };
        // Nothing is shown here: the title, the proposed file and the callback are stored so the
        // test can inspect them and then answer.
        index.chooseSaveFile = [this] (const juce::String& title, const juce::File& proposedFile,
                                       std::function<void (const juce::File&)> chosen)
        {
            chooserTitle = title;
            proposed = proposedFile;
            pendingAnswer = std::move (chosen);
        };
    }

    // Closes the chooser with a file, or none (cancelled).
    void answerChooser (const juce::File& chosen)
    {
        // A chooser must have been requested before it can be answered. The callback is moved into
        // a local before it runs, so a chooser opened by the answer itself can store a new
        // pendingAnswer without replacing the one being called.
        ASSERT_TRUE (pendingAnswer != nullptr);
        auto answer = std::move (pendingAnswer);
        answer (chosen);
    }

    // Writes the file into the test folder with the given text and returns its file entry: "F|"
    // followed by the full path.
    juce::String setlistEntry (const juce::String& name, const juce::String& text = "x")
    {
        return "F|" + folder.makeFile (name, text).getFullPathName();
    }

    // Reads the raw stored value, which can still hold entries that the read functions filter out.
    juce::String stored (const char* key) { return settings->getValue (key); }

    ScopedTestFolder folder;
    std::unique_ptr<juce::PropertiesFile> settings;
    SetlistModel setlist;
    ManualClock clock { 0 };
    SetlistFiles files { setlist, clock, {}, folder.get().getChildFile ("Autosave.txt") };
    // The index reaches the settings through a lambda rather than a pointer, so the test at the
    // end of this group can build an index whose lambda returns null.
    SavedSetlists index { files, [this] { return settings.get(); } };
    juce::StringArray problems;
    juce::File proposed;
    juce::String chooserTitle;
    std::function<void (const juce::File&)> pendingAnswer;
};
} // namespace

// Trace of the adds: a, then b, then the URI, then a again moves a to the front (a, U, b). "F|"
// and "U" are refused. upperB is kept as a separate entry because the match is case-sensitive, and
// it goes to the front.
TEST_F (SavedSetlistsIndex, AddingMovesAnEntryToTheFrontAndReadingDropsVanishedFiles)
{
    const auto a = setlistEntry ("A.txt"), b = setlistEntry ("B.txt");
    const auto upperB = "F|" + folder.makeFile ("b.txt").getFullPathName();
    index.addSetlistToIndex (a);
    index.addSetlistToIndex (b);
    index.addSetlistToIndex ("U|content://docs/Set%20One.txt");
    index.addSetlistToIndex (a);
    index.addSetlistToIndex ("F|");   // too short
    index.addSetlistToIndex ("U");
    index.addSetlistToIndex (upperB);   // differs only in case: another entry
    EXPECT_EQ (index.readSetlistIndex(), list ({ upperB, a, "U|content://docs/Set%20One.txt", b }));

    // A vanished file drops out of what is read; the stored value keeps it until the next write.
    getSetlistEntryFile (a).deleteFile();
    // The filter applies only when reading. The stored key keeps a until something writes the
    // index again.
    EXPECT_EQ (index.readSetlistIndex(), list ({ upperB, "U|content://docs/Set%20One.txt", b }));
    EXPECT_TRUE (stored ("setlistLibraryEntriesV1").contains (a));

    // Writing drops blank lines and repeats; values with CR LF or CR read the same.
    index.writeSetlistIndex ({ b, "  ", b, "U|x/y" });
    // Writing drops the blank line and the second b, then joins the rest with LF.
    EXPECT_EQ (stored ("setlistLibraryEntriesV1"), b + "\nU|x/y");
    // The value mixes CR LF and CR on purpose; both split the same way as LF.
    settings->setValue ("setlistLibraryEntriesV1", b + "\r\nU|x/y\rU|z");
    EXPECT_EQ (index.readSetlistIndex(), list ({ b, "U|x/y", "U|z" }));

    // Every change is on disk at once.
    juce::PropertiesFile reread (settings->getFile(), {});
    // a with A.txt replaced by B.txt is exactly b, so this add moves b to the front. A
    // PropertiesFile loaded fresh from disk afterwards sees that, with no explicit save.
    index.addSetlistToIndex (a.replace ("A.txt", "B.txt"));
    juce::PropertiesFile after (settings->getFile(), {});
    EXPECT_TRUE (after.getValue ("setlistLibraryEntriesV1").startsWith (b));
}

TEST_F (SavedSetlistsIndex, PinsAndAliasesMatchExactlyAndSurviveEscaping)
{
    const auto a = setlistEntry ("Sunday Set.txt"), b = setlistEntry ("Friday.txt");
    index.addSetlistToIndex (a);
    index.addSetlistToIndex (b);

    // Pins are kept newest first: pinning a and then b reads back as b, a.
    index.setSetlistPinned (a, true);
    index.setSetlistPinned (b, true);
    EXPECT_EQ (index.readPinnedSetlists(), list ({ b, a }));
    // Pins and aliases match the entry string exactly, so a change of case finds nothing.
    EXPECT_FALSE (index.isSetlistPinned (a.toUpperCase()));
    index.setSetlistPinned (b, false);
    EXPECT_EQ (index.readPinnedSetlists(), list ({ a }));

    const juce::String alias ("Main | Set\nTwo");
    // The alias is trimmed. The bar and the newline inside it survive a round trip through the
    // stored value.
    index.setSetlistAlias (a, "  " + alias + "  ");
    EXPECT_EQ (index.getSetlistAlias (a), alias);
    EXPECT_EQ (index.getSetlistDisplayName (a), alias);
    EXPECT_EQ (index.getSetlistAlias (a.toLowerCase()), "");
    // With no alias, the display name is the file name without its extension.
    EXPECT_EQ (index.getSetlistDisplayName (b), "Friday");
    index.setSetlistAlias (a, "   ");   // removes it
    EXPECT_EQ (index.getSetlistDisplayName (a), "Sunday Set");

    struct Case { const char* entry; const char* name; };
    // For a URI entry the display name is the last path segment minus its last extension. An empty
    // segment, or an unknown kind letter, gives "Saved Setlist".
    for (const auto& c : { Case { "U|content://x/docs/Gig.final.txt", "Gig.final" }, Case { "U|content://x/Gig", "Gig" },
                           Case { "U|content://x/", "Saved Setlist" }, Case { "Z|odd", "Saved Setlist" } })
        EXPECT_EQ (index.getSetlistDisplayName (c.entry), c.name) << c.entry;

    // A pinned setlist whose file vanished leaves the pinned list at once, and the key at the next pin change.
    getSetlistEntryFile (a).deleteFile();
    EXPECT_TRUE (index.readPinnedSetlists().isEmpty());
    EXPECT_TRUE (stored ("setlistLibraryPinnedV1").isNotEmpty());
    index.setSetlistPinned (b, true);
    // Once a pin changes, the key is rewritten with only the live pins, escaped as playlist
    // fields.
    EXPECT_EQ (stored ("setlistLibraryPinnedV1"), escapePlaylistField (b));
}

TEST_F (SavedSetlistsIndex, RemovingAnEntryKeepsItsFileAndForgetsItsPinAndAlias)
{
    const auto a = setlistEntry ("Keep.txt");
    index.addSetlistToIndex (a);
    index.setSetlistPinned (a, true);
    index.setSetlistAlias (a, "Name");

    // Removing an entry also clears its pin and alias keys to empty strings, but leaves its file
    // on disk.
    index.removeFromIndex (a);
    EXPECT_TRUE (index.readSetlistIndex().isEmpty());
    EXPECT_EQ (stored ("setlistLibraryPinnedV1"), "");
    EXPECT_EQ (stored ("setlistLibraryAliasesV1"), "");
    EXPECT_TRUE (getSetlistEntryFile (a).existsAsFile());
}

TEST_F (SavedSetlistsIndex, OpeningLoadsTheSetUnderItsDisplayNameAndMovesItToTheFront)
{
    const auto mp3 = folder.makeFile ("Song.mp3");
    const auto a = setlistEntry ("Set A.txt", buildPlaylistLine (makeMediaFileItem (mp3)));
    const auto b = setlistEntry ("Set B.txt");
    index.addSetlistToIndex (a);
    index.addSetlistToIndex (b);
    index.setSetlistAlias (a, "Saturday");

    // The load runs asynchronously, so every open is followed by waitForSetlistLoad before any
    // check.
    index.openSavedSetlist (a, false);
    waitForSetlistLoad (files);
    EXPECT_EQ (setlist.getItems().size(), 1);
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Saturday");
    EXPECT_EQ (files.getLoadedSetlistFile(), getSetlistEntryFile (a));
    // a was second after b was added; opening it brings it to the front.
    EXPECT_EQ (index.readSetlistIndex()[0], a);

    getSetlistEntryFile (b).deleteFile();
    index.openSavedSetlist (b, false);
    waitForSetlistLoad (files);
    index.openSavedSetlist ("U|content://x/y.txt", false);
    waitForSetlistLoad (files);
    index.openSavedSetlist ("junk", false);
    waitForSetlistLoad (files);
    // Only two titles are reported: the deleted file and the URI. "junk" adds no problem, and the
    // set keeps the one song from the earlier open.
    EXPECT_EQ (problems, list ({ "Setlist File Missing", "Setlist Not Available" }));
    EXPECT_EQ (setlist.getItems().size(), 1);
}

TEST_F (SavedSetlistsIndex, DuplicatingWritesACopyUnderTheChosenNameAndIndexesIt)
{
    const auto a = setlistEntry ("Gig.txt", "line one\nline two");
    index.addSetlistToIndex (a);

    int done = 0;
    index.duplicateSavedSetlist (a, [&done] { ++done; });
    EXPECT_EQ (chooserTitle, "Duplicate Setlist");
    // The proposal sits next to the source and is named after it with " Copy" added.
    EXPECT_EQ (proposed, folder.get().getChildFile ("Gig Copy.txt"));
    answerChooser (folder.get().getChildFile ("More/Gig Two"));   // no extension, a new folder
    const auto copy = folder.get().getChildFile ("More/Gig Two.txt");
    ASSERT_TRUE (copy.existsAsFile());
    // The answer had no extension and named a folder that did not exist. The copy still lands as
    // Gig Two.txt in a newly made folder, with its text written with CR LF line ends.
    EXPECT_EQ (copy.loadFileAsString(), "line one\r\nline two");
    EXPECT_EQ (index.readSetlistIndex()[0], "F|" + copy.getFullPathName());
    EXPECT_EQ (files.getLoadedSetlistFile(), juce::File());   // not opened
    EXPECT_EQ (done, 1);

    // Cancelled: nothing written, still done.
    index.duplicateSavedSetlist (a, [&done] { ++done; });
    answerChooser ({});
    EXPECT_EQ (done, 2);

    // The copy cannot be written (a file where its folder should be).
    folder.makeFile ("Blocked");
    index.duplicateSavedSetlist (a, [&done] { ++done; });
    answerChooser (folder.get().getChildFile ("Blocked/Copy.txt"));
    EXPECT_EQ (done, 3);

    // None of these three calls has its chooser answered, yet done still rises from 3 to 6. Only
    // the URI and the missing file report problems; the empty entry reports none.
    index.duplicateSavedSetlist ("U|content://x/y.txt", [&done] { ++done; });
    index.duplicateSavedSetlist ("F|" + folder.get().getChildFile ("Gone.txt").getFullPathName(), [&done] { ++done; });
    index.duplicateSavedSetlist ({}, [&done] { ++done; });
    EXPECT_EQ (done, 6);
    EXPECT_EQ (problems, list ({ "Duplicate Failed", "Setlist Not Available", "Setlist File Missing" }));
    // The index holds only a and the first copy; no failed or cancelled duplicate was indexed.
    EXPECT_EQ (index.readSetlistIndex().size(), 2);
}

TEST_F (SavedSetlistsIndex, WithoutASettingsFileReadsAreEmptyAndWritesDoNothing)
{
    // With the lambda returning null, every write is skipped and every read comes back empty.
    SavedSetlists none (files, [] { return (juce::PropertiesFile*) nullptr; });
    none.addSetlistToIndex (setlistEntry ("A.txt"));
    none.setSetlistPinned ("F|/x", true);
    none.setSetlistAlias ("F|/x", "y");
    EXPECT_TRUE (none.readSetlistIndex().isEmpty());
    EXPECT_TRUE (none.readPinnedSetlists().isEmpty());
    EXPECT_EQ (none.getSetlistAlias ("F|/x"), "");
}

//==============================================================================
namespace
{
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
    bool header;
};

// MenuItemIterator is built without recursion, so only the top level is walked. Separators are
// skipped, so vector positions count only items and headers.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (! i.isSeparator)
            items.push_back ({ i.itemID, i.text, i.isEnabled, i.isSectionHeader });
    }
    return items;
}

// Gives n entries: prefix followed by 0 to n-1, for example "F|/sets/0" and "F|/sets/1".
juce::StringArray entries (int n, const char* prefix = "F|/sets/")
{
    juce::StringArray e;
    for (int i = 0; i < n; ++i)
        e.add (prefix + juce::String (i));
    return e;
}

// Display name for the menu tests: "N" plus the last path segment, so "F|/sets/5" becomes "N5".
juce::String name (const juce::String& entry) { return "N" + entry.fromLastOccurrenceOf ("/", false, false); }
} // namespace

TEST (SetlistsMenu, OffersSixPinnedAndSixRecentStillIndexed)
{
    const juce::String star (juce::CharPointer_UTF8 ("\xe2\x98\x85  "));

    // Ten recent, none pinned: the six most recent.
    auto built = SetlistMenus::buildSetlistsMenu (entries (10), {}, name, {});
    // Only the first six of ten are offered. Item 0 is the header, so items 1 to 6 carry ids 1000
    // to 1005.
    EXPECT_EQ (built.offered, entries (6));
    auto items = itemsOf (built.menu);
    EXPECT_EQ (items[0].text, "Recent Setlists");
    EXPECT_EQ (items[1].id, 1000);
    EXPECT_EQ (items[6].id, 1005);
    EXPECT_EQ (items[6].text, "N5");

    // Eight pinned, two of them gone from the index; the recent ones continue the ids.
    auto index = entries (12);
    juce::StringArray pinned { "F|/gone/a", "F|/sets/11", "F|/gone/b", "F|/sets/10", "F|/sets/9", "F|/sets/8",
                               "F|/sets/7", "F|/sets/6" };
    // The two gone entries are skipped, leaving six live pins, which take ids 1000 to 1005. The
    // recent part then takes the first six unpinned index entries, 0 to 5, from id 1006 on, after
    // its own header at item 7.
    built = SetlistMenus::buildSetlistsMenu (index, pinned, name, {});
    EXPECT_EQ (built.offered, list ({ "F|/sets/11", "F|/sets/10", "F|/sets/9", "F|/sets/8", "F|/sets/7", "F|/sets/6",
                                                   "F|/sets/0", "F|/sets/1", "F|/sets/2", "F|/sets/3", "F|/sets/4", "F|/sets/5" }));
    items = itemsOf (built.menu);
    EXPECT_EQ (items[0].text, "Pinned Setlists");
    EXPECT_EQ (items[1].text, star + "N11");
    EXPECT_EQ (items[7].text, "Recent Setlists");
    EXPECT_EQ (items[8].id, 1006);

    // Every entry pinned: neither the recent part nor the empty-index item.
    built = SetlistMenus::buildSetlistsMenu (entries (2), entries (2), name, {});
    // With every entry pinned, the recent header and the noSetlists item are both left out.
    for (const auto& i : itemsOf (built.menu))
        EXPECT_TRUE (i.text != "Recent Setlists" && i.id != SetlistMenus::noSetlists) << i.text;
}

TEST (SetlistsMenu, AnEmptyIndexSaysSoAndTheFixedItemsFollow)
{
    SetlistMenus::Availability availability;
    auto items = itemsOf (SetlistMenus::buildSetlistsMenu ({}, {}, name, availability).menu);
    std::vector<juce::String> texts;
    for (const auto& i : items)
        texts.push_back (i.text);
    ASSERT_GE (items.size(), 9u);
    EXPECT_EQ (texts[0], "Saved Setlists");
    // With an empty index, the disabled item with id 900 stands in the list's place.
    EXPECT_EQ (items[1].id, 900);
    EXPECT_FALSE (items[1].enabled);
    EXPECT_EQ (items[2].text, "Manage Saved Setlists...");
    EXPECT_EQ (items[2].id, 21);
    EXPECT_EQ (items[4].text, "Open Song Library...");
    EXPECT_EQ (items[4].id, 20);
    EXPECT_EQ (items.back().text, "Locate Existing Setlist...");
    EXPECT_EQ (items.back().id, 1);
    for (const auto& i : items)
        EXPECT_NE (i.text, "Save Updates");

    // "Save Updates" appears, with id 5, only when availability allows it.
    availability.saveUpdates = true;
    bool found = false;
    for (const auto& i : itemsOf (SetlistMenus::buildSetlistsMenu ({}, {}, name, availability).menu))
        found = found || (i.text == "Save Updates" && i.id == 5);
    EXPECT_TRUE (found);

    // In the Save menu "Save Updates" takes the middle place, with id 3, between ids 1 and 2.
    const auto save = itemsOf (SetlistMenus::buildSaveMenu (availability));
    ASSERT_EQ (save.size(), 3u);
    EXPECT_EQ (save[0].id, 1);
    EXPECT_EQ (save[1].id, 3);
    EXPECT_EQ (save[1].text, "Save Updates");
    EXPECT_EQ (save[2].id, 2);
}

//==============================================================================
TEST_F (SavedSetlistsIndex, TheManagerFollowsItsOwnActions)
{
    const auto a = setlistEntry ("Alpha.txt"), b = setlistEntry ("Beta.txt");
    index.addSetlistToIndex (a);
    index.addSetlistToIndex (b);

    SavedSetlistsManagerContent manager (index, {});
    // The manager lists entries in index order and selects the first; the name box shows its
    // display name, the file name without extension.
    ASSERT_EQ (manager.getShownEntries(), list ({ b, a }));
    EXPECT_EQ (manager.getSelectedEntry(), b);
    EXPECT_EQ (manager.nameBox.getText(), "Beta");

    manager.togglePinOfSelected();
    EXPECT_EQ (manager.pinButton.getButtonText(), "Unpin");
    EXPECT_TRUE (index.isSetlistPinned (b));

    manager.nameBox.setText ("   ");
    // A name that is blank after trimming leaves the alias unchanged; any other name is stored
    // trimmed.
    manager.renameSelected();   // a blank name changes nothing
    EXPECT_EQ (index.getSetlistAlias (b), "");
    manager.nameBox.setText ("  Late Show ");
    manager.renameSelected();
    EXPECT_EQ (index.getSetlistAlias (b), "Late Show");
    EXPECT_EQ (manager.getSelectedEntry(), b);

    manager.removeEntry (b);
    manager.removeEntry (a);
    EXPECT_TRUE (manager.getShownEntries().isEmpty());
    // With nothing shown, every control that acts on a selection is disabled and only Close stays
    // enabled.
    for (auto* c : std::initializer_list<juce::Component*> { &manager.openButton, &manager.pinButton, &manager.renameButton,
                                                            &manager.duplicateButton, &manager.removeButton, &manager.nameBox })
        EXPECT_FALSE (c->isEnabled());
    EXPECT_TRUE (manager.closeButton.isEnabled());
    EXPECT_EQ (manager.pinButton.getButtonText(), "Pin");
    EXPECT_TRUE (getSetlistEntryFile (a).existsAsFile());
    EXPECT_TRUE (getSetlistEntryFile (b).existsAsFile());
}
