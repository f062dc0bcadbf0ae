/*
 * Shows the saved-setlists index in a resizable dialog: a list with a pinned marker, display name
 * and path per row, a name box, and buttons to open, pin, rename, duplicate and remove. Every edit
 * goes through SavedSetlists and is followed by reloadEntries, which re-reads entries, pins and
 * display names into the cached arrays that painting and the buttons use. Selection drives the
 * controls: they are enabled only while a valid row is selected, and the name box shows that row's
 * name. Opening closes the dialog first and hands the entry to the caller from the message loop;
 * removal asks first in an alert window this content owns.
 */
#include "setlist/SavedSetlistsManager.h"

namespace
{
const juce::Colour background { 0xff0d131a };
}

SavedSetlistsManagerContent::SavedSetlistsManagerContent (SavedSetlists& indexToShow,
                                                          std::function<void (const juce::String&)> open)
    : index (indexToShow), openEntry (std::move (open))
{
    // Opaque because paint fills the whole area.
    setOpaque (true);

    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    hintLabel.setFont (juce::Font (13.0f));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffaeb9c4));
    hintLabel.setJustificationType (juce::Justification::centredLeft);

    // Fits the two text lines painted per row, at y 4 to 26 and 26 to 44.
    listBox.setRowHeight (50);
    listBox.setColour (juce::ListBox::backgroundColourId, background);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff2e3c49));
    listBox.setOutlineThickness (1);

    nameBox.setTextToShowWhenEmpty ("Display name", juce::Colour (0xff7f8a95));
    nameBox.setSelectAllWhenFocused (true);

    openButton.onClick = [this] { openSelected(); };
    pinButton.onClick = [this] { togglePinOfSelected(); };
    renameButton.onClick = [this] { renameSelected(); };
    duplicateButton.onClick = [this] { duplicateSelected(); };
    removeButton.onClick = [this] { askToRemoveSelected(); };
    closeButton.onClick = [this] { closeDialog (0); };

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &hintLabel, &listBox, &nameBox, &openButton,
                                                            &pinButton, &renameButton, &duplicateButton, &removeButton,
                                                            &closeButton })
        addAndMakeVisible (c);

    setSize (780, 560);
    // Selects the first entry, if any, and sets the controls' enabled state before the dialog
    // shows.
    reloadEntries (false);
}

SavedSetlistsManagerContent::~SavedSetlistsManagerContent()
{
    // Detaches the list box from this content before the members are destroyed.
    listBox.setModel (nullptr);
}

juce::String SavedSetlistsManagerContent::getSelectedEntry() const
{
    // StringArray's operator[] gives an empty string for an out-of-range index, including -1 when
    // nothing is selected, so callers test isEmpty.
    return entries[listBox.getSelectedRow()];
}

void SavedSetlistsManagerContent::reloadEntries (bool keepSelection)
{
    // Noted before re-reading, because the arrays and the rows change under the selection.
    const auto noted = keepSelection ? getSelectedEntry() : juce::String();
    entries = index.readSetlistIndex();
    pinned = index.readPinnedSetlists();
    displayNames.clear();
    for (const auto& entry : entries)
        displayNames.add (index.getSetlistDisplayName (entry));
    listBox.updateContent();
    listBox.repaint();

    // If the noted entry vanished (removed, or its file missing) the first row is selected
    // instead.
    const int row = noted.isNotEmpty() ? entries.indexOf (noted) : -1;
    if (row >= 0)
        listBox.selectRow (row);
    else if (! entries.isEmpty())
        listBox.selectRow (0);
    else
        listBox.deselectAllRows();

    // Also when the selected row did not change.
    selectedRowsChanged (listBox.getSelectedRow());
}

void SavedSetlistsManagerContent::selectedRowsChanged (int)
{
    const auto entry = getSelectedEntry();
    // The same test that makes getSelectedEntry return an empty string.
    const bool valid = juce::isPositiveAndBelow (listBox.getSelectedRow(), entries.size());
    for (auto* c : std::initializer_list<juce::Component*> { &openButton, &pinButton, &renameButton, &duplicateButton,
                                                            &removeButton, &nameBox })
        c->setEnabled (valid);

    // No notification, so filling the box starts nothing.
    nameBox.setText (valid ? index.getSetlistDisplayName (entry) : juce::String(), juce::dontSendNotification);
    pinButton.setButtonText (valid && pinned.contains (entry, false) ? "Unpin" : "Pin");
}

//==============================================================================
void SavedSetlistsManagerContent::closeDialog (int result)
{
    // Content outside a dialog window closes nothing.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void SavedSetlistsManagerContent::openSelected()
{
    const auto entry = getSelectedEntry();
    if (entry.isEmpty())
        return;
    // Copied into locals so the deferred call reads nothing from this content.
    auto open = openEntry;
    closeDialog (1);
    // The dialog goes when its modal state ends; this content may be gone after the call.
    juce::MessageManager::callAsync ([open, entry]
    {
        if (open)
            open (entry);
    });
}

void SavedSetlistsManagerContent::togglePinOfSelected()
{
    const auto entry = getSelectedEntry();
    if (entry.isEmpty())
        return;
    // Uses the index's current pin state, not the cached pinned list.
    index.setSetlistPinned (entry, ! index.isSetlistPinned (entry));
    reloadEntries (true);
}

void SavedSetlistsManagerContent::renameSelected()
{
    const auto entry = getSelectedEntry();
    const auto name = nameBox.getText().trim();
    if (entry.isEmpty() || name.isEmpty())
        return;   // a blank name never removes an alias
    // A name equal to the entry's own name is still stored as an alias.
    index.setSetlistAlias (entry, name);
    reloadEntries (true);
}

void SavedSetlistsManagerContent::duplicateSelected()
{
    const auto entry = getSelectedEntry();
    if (entry.isEmpty())
        return;
    // The chooser answers later, after this content may be gone. Reloading without keeping the
    // selection lands on row 0, which is the new copy when one was written, since it joins the
    // index at the front.
    juce::WeakReference<SavedSetlistsManagerContent> self (this);
    index.duplicateSavedSetlist (entry, [self]
    {
        if (auto* content = self.get())
            content->reloadEntries (false);
    });
}

void SavedSetlistsManagerContent::askToRemoveSelected()
{
    const auto entry = getSelectedEntry();
    if (entry.isEmpty())
        return;

    // Owned here so the box lives as long as it is modal; a box already open is replaced.
    removeQuestion = std::make_unique<juce::AlertWindow> (
        "Delete Saved Setlist from Dazod?",
        "This removes the setlist from Dazod's Saved Setlists list. The original playlist file is NOT deleted.",
        juce::MessageBoxIconType::QuestionIcon, this);
    removeQuestion->addButton ("Delete from Saved", 1, juce::KeyPress (juce::KeyPress::returnKey));
    removeQuestion->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<SavedSetlistsManagerContent> self (this);
    // The last argument leaves deletion to removeQuestion rather than to the box itself.
    removeQuestion->enterModalState (true, juce::ModalCallbackFunction::create ([self, entry] (int result)
    {
        auto* content = self.get();
        if (content == nullptr)
            return;

        // The box is still inside its own callback: it goes from the message loop.
        juce::MessageManager::callAsync ([self]
        {
            if (auto* c = self.get())
                c->removeQuestion.reset();
        });

        // Result 1 comes from "Delete from Saved" or Return; Cancel and Escape give 0.
        if (result == 1)
            content->removeEntry (entry);
    }), false);
}

void SavedSetlistsManagerContent::removeEntry (const juce::String& entry)
{
    index.removeFromIndex (entry);
    // The removed row is gone, so selection goes back to the first row.
    reloadEntries (false);
}

//==============================================================================
void SavedSetlistsManagerContent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void SavedSetlistsManagerContent::resized()
{
    auto area = getLocalBounds().reduced (18);
    titleLabel.setBounds (area.removeFromTop (34));
    hintLabel.setBounds (area.removeFromTop (34));
    area.removeFromTop (8);

    const int remaining = area.getHeight();
    // The list takes all but 92 pixels, never less than 160 and never more than remains. At 780 by
    // 560: 524 inner height, 448 after the labels and gap, so the list gets 356, leaving 88 for
    // two gaps, the name row and the bottom row.
    listBox.setBounds (area.removeFromTop (juce::jmin (remaining, juce::jmax (160, remaining - 92))));
    area.removeFromTop (10);

    auto row = area.removeFromTop (32);
    // At 780 wide the name box gets 744 minus 440, that is 304, leaving room for the 382 pixels of
    // buttons and gaps; each jmin keeps widths from going negative when the window is narrow.
    nameBox.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), juce::jmax (180, row.getWidth() - 440))));
    const std::pair<juce::Button*, int> buttons[] { { &pinButton, 78 }, { &renameButton, 92 }, { &duplicateButton, 100 }, { &removeButton, 86 } };
    for (const auto& [button, width] : buttons)
    {
        row.removeFromLeft (juce::jmin (row.getWidth(), button == &pinButton ? 8 : 6));
        button->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), width)));
    }

    area.removeFromTop (10);
    auto bottom = area.removeFromTop (36);
    // Open sits at the left of the bottom row and Close at its right.
    openButton.setBounds (bottom.removeFromLeft (juce::jmin (bottom.getWidth(), 110)));
    closeButton.setBounds (bottom.removeFromRight (juce::jmin (bottom.getWidth(), 100)));
}

void SavedSetlistsManagerContent::paintListBoxItem (int row, juce::Graphics& g, int width, int, bool selected)
{
    // Guards against rows beyond the cached arrays.
    if (! juce::isPositiveAndBelow (row, entries.size()))
        return;
    const auto& entry = entries.getReference (row);

    if (selected)
        g.fillAll (juce::Colour (0xff173c55));

    const auto star = pinned.contains (entry, false) ? juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85  ")) : juce::String();
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    // displayNames was built in the same order as entries, so one row index serves both.
    g.drawText (star + displayNames[row], 12, 4, width - 24, 22, juce::Justification::centredLeft, true);

    juce::String second;
    // The second line shows an "F|" entry's full path or the last part of a "U|" address; any
    // other entry leaves it blank.
    if (entry.startsWith ("F|"))
        second = entry.substring (2);
    else if (entry.startsWith ("U|"))
        second = entry.fromLastOccurrenceOf ("/", false, false);
    g.setColour (juce::Colour (0xff8fa0af));
    g.setFont (juce::Font (11.5f));
    g.drawText (second, 12, 26, width - 24, 18, juce::Justification::centredLeft, true);
}

//==============================================================================
juce::DialogWindow* launchSavedSetlistsManager (SavedSetlists& index, std::function<void (const juce::String&)> openEntry)
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog takes ownership of the content; the returned window is already showing.
    options.content.setOwned (new SavedSetlistsManagerContent (index, std::move (openEntry)));
    options.dialogTitle = "Saved Setlists";
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    return options.launchAsync();
}
