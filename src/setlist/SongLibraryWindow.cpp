/*
 * Builds the Song Library window: a content component that lists the library's songs, filtered by
 * a search box, and a document window that owns it. refreshList loads the entries from SongLibrary
 * into shownEntries, and visibleRows maps each list row to an index in that array, so every row
 * lookup goes through both arrays. The buttons call the caller's Actions callbacks, and import and
 * create are passed the add-to-setlist toggle's state. Removal goes to the library and then
 * refreshes the list. The window's close button only calls the close action.
 */
#include "setlist/SongLibraryWindow.h"

#include "ui/ControlSetup.h"

namespace
{
const juce::Colour background { 0xff0d131a };
}

SongLibraryContent::SongLibraryContent (SongLibrary& libraryToShow, Actions actionsToUse)
    : library (libraryToShow), actions (std::move (actionsToUse))
{
    setOpaque (true);

    titleLabel.setFont (juce::Font (21.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (titleLabel);

    searchBox.setTextToShowWhenEmpty ("Search songs...", juce::Colours::white.withAlpha (0.45f));
    searchBox.setTooltip ("Search the reusable Song Library");
    // Each change of the search text rebuilds the whole visible list through refreshList, which
    // keeps the selected song where it can.
    searchBox.onTextChange = [this] { refreshList(); };
    addAndMakeVisible (searchBox);

    listBox.setRowHeight (42);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff111820));
    addAndMakeVisible (listBox);

    importButton.setTooltip ("Import one or more supported tracks into Song Library: audio, video, karaoke CDG "
                             "or karaoke ZIP files. With \"Add imported / created songs to current setlist\" "
                             "ticked they are added to the setlist too.");
    importButton.onClick = [this]
    {
        if (actions.importTracks)
            actions.importTracks (addToSetToggle.getToggleState());
    };
    createMultitrackButton.onClick = [this]
    {
        if (actions.createMultitrackSong)
            actions.createMultitrackSong (addToSetToggle.getToggleState());
    };
    // Without a create callback the button is marked as not available. Its onClick still checks
    // for the callback.
    if (! actions.createMultitrackSong)
        ControlSetup::setNotAvailableYet (createMultitrackButton);

    // Ticked at start, so imported or created songs also go to the current setlist unless the user
    // unticks it.
    addToSetToggle.setToggleState (true, juce::dontSendNotification);
    addToSetToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    addToSetButton.onClick = [this] { addSelectedToSet(); };
    removeButton.onClick = [this] { removeSelectedFromLibrary(); };
    closeButton.setTooltip ("Close Song Library");
    closeButton.onClick = [this] { ControlSetup::call (actions.close); };

    for (auto* c : std::initializer_list<juce::Component*> { &importButton, &createMultitrackButton, &addToSetToggle,
                                                            &addToSetButton, &removeButton, &closeButton })
        addAndMakeVisible (c);

    // refreshList runs only after every child is set up, because it reads the search box text and
    // selects a row in the list box.
    setSize (760, 560);
    refreshList();
}

SongLibraryContent::~SongLibraryContent()
{
    // shownEntries and visibleRows are declared after the list box, so they are destroyed before
    // it. Clearing the model first stops the list box from querying them.
    listBox.setModel (nullptr);
}

void SongLibraryContent::refreshList()
{
    // The selection is read before shownEntries is replaced. Its key and title are copied because
    // the pointer points into the array that the next lines overwrite.
    const auto* selected = getSelectedEntry();
    const auto selectedKey = selected != nullptr ? selected->key : juce::String();
    const auto selectedTitle = selected != nullptr ? selected->title : juce::String();

    shownEntries = library.loadSongLibraryFile();
    visibleRows = filterSongLibrary (shownEntries, searchBox.getText());
    listBox.updateContent();

    // The list may have been re-sorted: the song, not the row number, stays selected.
    int toSelect = -1;
    // A row whose key matches is taken first, and a later row replaces it only if its title
    // matches too. Example: the key is in rows 2 and 5, and only row 5 has the title; row 2 is
    // taken, then row 5 wins. An empty key matches nothing.
    for (int r = 0; r < visibleRows.size() && selectedKey.isNotEmpty(); ++r)
    {
        const auto& e = shownEntries.getReference (visibleRows[r]);
        if (e.key == selectedKey && (toSelect < 0 || e.title == selectedTitle))
            toSelect = r;
    }
    // With no match, or no earlier selection, the first visible row is selected. An empty filtered
    // list deselects everything.
    if (toSelect < 0 && ! visibleRows.isEmpty())
        toSelect = 0;

    if (toSelect >= 0)
        listBox.selectRow (toSelect);
    else
        listBox.deselectAllRows();
    repaint();
}

const SongLibraryEntry* SongLibraryContent::getSelectedEntry() const
{
    // Both the row and the entry index are bounds-checked, so a stale row gives null rather than a
    // reference past either array.
    const int row = listBox.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, visibleRows.size()))
        return nullptr;
    const int index = visibleRows[row];
    return juce::isPositiveAndBelow (index, shownEntries.size()) ? &shownEntries.getReference (index) : nullptr;
}

void SongLibraryContent::addSelectedToSet()
{
    if (const auto* entry = getSelectedEntry(); entry != nullptr && actions.addToSet)
        actions.addToSet (*entry);
}

void SongLibraryContent::removeSelectedFromLibrary()
{
    if (const auto* entry = getSelectedEntry())
    {
        // The key is copied before the library changes and before refreshList replaces
        // shownEntries, which entry points into.
        const auto key = entry->key;
        library.removeFromLibrary (key);
        refreshList();
    }
}

//==============================================================================
void SongLibraryContent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void SongLibraryContent::resized()
{
    // The rows are stacked from the top: the title bar with the close button on its right, the
    // search box, the import row and the toggle. The bottom button row is taken next, and the list
    // fills the space between. There is a 14-pixel margin around everything and 8-pixel gaps
    // between rows.
    auto area = getLocalBounds().reduced (14);

    auto top = area.removeFromTop (42);
    closeButton.setBounds (top.removeFromRight (52).reduced (2));
    titleLabel.setBounds (top);

    area.removeFromTop (8);
    searchBox.setBounds (area.removeFromTop (40));

    area.removeFromTop (8);
    auto importRow = area.removeFromTop (42);
    // The left button is half the row width less the 8-pixel gap, at least 100 and never wider
    // than the row. Example: a 732-wide row gives (732 - 8) / 2 = 362. The bottom row reuses this
    // width, so its two columns line up with these.
    const int leftWidth = juce::jmin (importRow.getWidth(), juce::jmax (100, (importRow.getWidth() - 8) / 2));
    importButton.setBounds (importRow.removeFromLeft (leftWidth));
    importRow.removeFromLeft (8);
    createMultitrackButton.setBounds (importRow);

    area.removeFromTop (4);
    addToSetToggle.setBounds (area.removeFromTop (34));
    area.removeFromTop (8);

    auto bottom = area.removeFromBottom (42);
    addToSetButton.setBounds (bottom.removeFromLeft (juce::jmin (bottom.getWidth(), leftWidth)));
    bottom.removeFromLeft (8);
    removeButton.setBounds (bottom);

    area.removeFromBottom (8);
    listBox.setBounds (area);
}

void SongLibraryContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A row or index out of range paints nothing instead of reading past either array.
    if (! juce::isPositiveAndBelow (row, visibleRows.size()) || ! juce::isPositiveAndBelow (visibleRows[row], shownEntries.size()))
        return;
    const auto& e = shownEntries.getReference (visibleRows[row]);

    // The selected row gets the highlight. Otherwise odd rows get a darker stripe and even rows
    // keep the list background.
    if (selected)
        g.fillAll (juce::Colour (0xff234a68));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xff151e28));

    int x = 12;
    // A non-zero colour draws a 6-pixel bar starting at x 4 and moves the title from x 12 to 16.
    if (e.colour != 0)
    {
        g.setColour (juce::Colour (e.colour));
        g.fillRoundedRectangle (4.0f, 7.0f, 6.0f, (float) juce::jmax (1, height - 14), 2.0f);
        x = 16;
    }

    const bool hasDuration = e.durationSeconds > 0.0;
    // The title leaves room for the 62-pixel duration column only when there is a duration, and
    // its width is at least 20. Example: width 700 with a colour bar gives 700 - 62 - 16 - 12 =
    // 610.
    const int d = hasDuration ? 62 : 0;
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f, selected ? juce::Font::bold : juce::Font::plain));
    g.drawText (e.title, x, 0, juce::jmax (20, width - d - x - 12), height, juce::Justification::centredLeft, true);

    if (hasDuration)
    {
        g.setColour (juce::Colours::white.withAlpha (0.62f));
        g.setFont (juce::Font (12.5f));
        // The duration is right-aligned in a 62-wide box that ends 10 pixels from the right edge.
        g.drawText (formatLibraryDuration (e.durationSeconds), width - 10 - 62, 0, 62, height,
                    juce::Justification::centredRight, false);
    }
}

//==============================================================================
SongLibraryWindow::SongLibraryWindow (SongLibrary& library, SongLibraryContent::Actions actions)
    : juce::DocumentWindow ("Dazod Song Library", background, juce::DocumentWindow::closeButton),
      onClose (actions.close)
{
    // The window owns the content and resizes it. centreWithSize uses the same 760 by 560 as the
    // content's own size.
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setContentOwned (new SongLibraryContent (library, std::move (actions)), true);
    centreWithSize (760, 560);
}

void SongLibraryWindow::closeButtonPressed()
{
    // The close is posted by whoever owns the window, never done inside this call.
    ControlSetup::call (onClose);
}
