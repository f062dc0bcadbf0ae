#pragma once

#include "common/JuceHeaders.h"
#include "setlist/SongLibrary.h"

#include <functional>

// The Song Library window's content: search, the list, and adding, importing and removing
// songs. It shows the library's cache and follows it through refreshList.
class SongLibraryContent : public juce::Component,
                           private juce::ListBoxModel
{
public:
    struct Actions
    {
        std::function<void (const SongLibraryEntry&)> addToSet;
        std::function<void (bool addToSet)> importTracks;
        std::function<void (bool addToSet)> createMultitrackSong;
        std::function<void()> close;
    };

    SongLibraryContent (SongLibrary& library, Actions actions);
    ~SongLibraryContent() override;

    // Reloads the entries from the library and filters them by the search text. The
    // selected song stays selected (found by its key and title); otherwise the first row.
    void refreshList();

    void addSelectedToSet();
    void removeSelectedFromLibrary();

    // The entry of the selected visible row, or null.
    const SongLibraryEntry* getSelectedEntry() const;
    const juce::Array<int>& getVisibleRows() const noexcept { return visibleRows; }
    const SongLibraryEntries& getShownEntries() const noexcept { return shownEntries; }

    juce::TextEditor searchBox;
    juce::ListBox listBox { "Song Library", this };
    juce::TextButton importButton { "Import Track(s)" }, createMultitrackButton { "Create Multitrack Song" };
    juce::ToggleButton addToSetToggle { "Add imported / created songs to current setlist" };
    juce::TextButton addToSetButton { "Add to Setlist" }, removeButton { "Remove from Library" }, closeButton { "X" };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override { return visibleRows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    SongLibrary& library;
    Actions actions;
    juce::Label titleLabel { {}, "Song Library" };
    SongLibraryEntries shownEntries;
    juce::Array<int> visibleRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongLibraryContent)
};

// "Dazod Song Library": its close button asks to be closed, never closes itself.
class SongLibraryWindow : public juce::DocumentWindow
{
public:
    SongLibraryWindow (SongLibrary& library, SongLibraryContent::Actions actions);

    SongLibraryContent& getContent() { return *static_cast<SongLibraryContent*> (getContentComponent()); }
    void closeButtonPressed() override;

private:
    std::function<void()> onClose;
};
