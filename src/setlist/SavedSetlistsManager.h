#pragma once

#include "common/JuceHeaders.h"
#include "setlist/SavedSetlists.h"

#include <functional>

// The Saved Setlists manager: the whole index, for opening, pinning, renaming,
// duplicating and removing (which never deletes a file). It lives in a modal dialog that
// owns it; Open and Close end that dialog.
class SavedSetlistsManagerContent : public juce::Component,
                                    private juce::ListBoxModel
{
public:
    // openEntry opens the chosen setlist in replace mode once the dialog is closing.
    SavedSetlistsManagerContent (SavedSetlists& index, std::function<void (const juce::String& entry)> openEntry);
    ~SavedSetlistsManagerContent() override;

    // Reads the index again; the noted entry stays selected when asked and still listed,
    // otherwise the first row.
    void reloadEntries (bool keepSelection);

    const juce::StringArray& getShownEntries() const noexcept { return entries; }
    juce::String getSelectedEntry() const;

    void openSelected();
    void togglePinOfSelected();
    void renameSelected();
    void duplicateSelected();
    void askToRemoveSelected();
    void removeEntry (const juce::String& entry);   // what "Delete from Saved" does
    juce::AlertWindow* getRemoveQuestion() const noexcept { return removeQuestion.get(); }

    juce::ListBox listBox { "Saved Setlists", this };
    juce::TextEditor nameBox;
    juce::TextButton openButton { "Open" }, pinButton { "Pin" }, renameButton { "Rename" },
        duplicateButton { "Duplicate" }, removeButton { "Remove" }, closeButton { "Close" };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override { return entries.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void closeDialog (int result);

    SavedSetlists& index;
    std::function<void (const juce::String&)> openEntry;
    juce::StringArray entries, pinned, displayNames;   // as the last reload read them
    juce::Label titleLabel { {}, "Saved Setlists" };
    juce::Label hintLabel { {}, "Pin favourites for one-tap access. Delete from Saved removes the setlist from Dazod's saved "
                                "list only; the original playlist file stays safe." };
    std::unique_ptr<juce::AlertWindow> removeQuestion;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SavedSetlistsManagerContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedSetlistsManagerContent)
};

// Launches the manager as a modal dialog that deletes itself when it ends; returns it.
juce::DialogWindow* launchSavedSetlistsManager (SavedSetlists& index, std::function<void (const juce::String&)> openEntry);
