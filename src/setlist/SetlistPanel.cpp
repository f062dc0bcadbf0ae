/*
 * Shows the setlist on the main screen: a list box whose rows read the model's songs, a drop hint,
 * and the setlist buttons, which forward to the actions. The panel listens to the model,
 * repainting one row for a song edit and refreshing the whole list for row changes. Selections
 * made in the list reach the model through selectedRowsChanged. applyLayout places the panel and
 * its controls from the screen layout, and paint draws the frame in screen coordinates by shifting
 * the origin by screenOrigin.
 */
#include "setlist/SetlistPanel.h"
#include "ui/ControlSetup.h"
#include "ui/PanelPainting.h"
#include "setlist/SetlistEditing.h"

using namespace ControlSetup;

//==============================================================================
// One setlist row: paints the song and turns mouse gestures into selection and
// drag-to-reorder. The list box recycles these, so everything comes from the row index.
class SetlistPanel::PlaylistRowComponent : public juce::Component,
                                           public juce::SettableTooltipClient
{
public:
    explicit PlaylistRowComponent (SetlistPanel& ownerToUse) : owner (ownerToUse)
    {
        setRepaintsOnMouseActivity (true);
    }

    // Called from refreshComponentForRow each time the list gives this component a row; a row past
    // the songs gets an empty tooltip.
    void setRow (int newRow, bool isSelected)
    {
        row = newRow;
        selected = isSelected;
        setTooltip (juce::isPositiveAndBelow (row, owner.songs.size())
                        ? owner.songs.getReference (row).getDisplayName() : juce::String());
        repaint();
    }

    // The song's identity is kept as well as its row, because rows can change before the drop.
    // Selecting through the list box makes the list report the selection to the model.
    void mouseDown (const juce::MouseEvent&) override
    {
        const bool inside = juce::isPositiveAndBelow (row, owner.songs.size());
        dragSong = inside ? owner.songs.getReference (row).identity.get() : 0;
        if (inside)
            owner.playlistBox.selectRow (row);
        dragFromRow = dragToRow = row;
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // The pointer is converted into list box coordinates. A position over no song row keeps
        // the last valid target.
        const auto p = e.getEventRelativeTo (&owner.playlistBox).getPosition();
        const int target = owner.playlistBox.getRowContainingPosition (p.x, p.y);
        if (! juce::isPositiveAndBelow (target, owner.songs.size()))
            return;
        dragToRow = target;
        // The selection follows the pointer, but nothing moves until the button is released.
        owner.playlistBox.selectRow (target);
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        // The drag state is cleared first, so every return below leaves the component ready for
        // the next press.
        const int pickedAt = dragFromRow, to = dragToRow;
        const auto song = dragSong;
        dragFromRow = dragToRow = -1;
        dragSong = 0;
        if (to == pickedAt)
            return;   // dropped on the row it was picked up from

        // A song end may have taken a played row out during the drag: move the song that was
        // picked up, wherever it is now.
        const int from = findSongRow (owner.songs, song);
        // to is still the row that was under the pointer at release; both rows are checked against
        // the current set.
        if (from < 0 || ! juce::isPositiveAndBelow (to, owner.songs.size()))
            return;
        // The move goes through the actions, which may be unset.
        if (from != to && owner.actions.moveRow)
            owner.actions.moveRow (from, to);
    }

    void paint (juce::Graphics& g) override
    {
        const int w = getWidth(), h = getHeight();
        const bool inside = juce::isPositiveAndBelow (row, owner.songs.size());
        const bool stage = owner.isShowMode();
        // Without these callbacks no row counts as playing, and played songs are treated as
        // removed, so neither greying nor ticking applies.
        const int playingRow = owner.state.playingRow != nullptr ? owner.state.playingRow() : -1;
        const auto playedSongBehaviour = owner.state.playedSongBehaviour != nullptr ? owner.state.playedSongBehaviour()
                                                                                    : PlayedSongBehaviour::remove;
        const bool playing = row == playingRow && playingRow >= 0;
        const bool played = inside && owner.songs.getReference (row).played;
        const bool greyed = played && playedSongBehaviour == PlayedSongBehaviour::greyOut;
        const bool ticked = played && playedSongBehaviour == PlayedSongBehaviour::tick;
        const bool hovered = isMouseOver (true);

        juce::Colour background (0xff000000);
        // Precedence is playing, then greyed, then selected, then hovered; a playing row keeps its
        // colour even when selected.
        if (playing)
            background = juce::Colour (0xff1d4ed8);
        else if (greyed)
            background = juce::Colour (0xff171b20);
        else if (selected)
            background = juce::Colour (0xff374151);
        else if (hovered)
            background = juce::Colour (0xff1f2937);
        g.fillAll (background);

        if (! inside)
            return;

        const auto& item = owner.songs.getReference (row);
        // A colour of 0 means untagged. Tagged rows get a strip at the left, and their title
        // starts at x 16 instead of 12.
        const bool tagged = item.colour != 0;
        if (tagged)
        {
            g.setColour (juce::Colour (item.colour));
            // The strip is the row height minus 10, but at least 1: a 36-pixel row gets a 26-pixel
            // strip.
            g.fillRoundedRectangle (3.0f, 5.0f, 6.0f, (float) std::max (h - 10, 1), 2.0f);
        }

        const auto title = buildSetlistRowTitle (item, row, stage, ticked);

        // The same precedence as the background: playing, selected, under the mouse.
        juce::Font titleFont (stage ? 21.0f : 15.0f);
        if (playing)
            titleFont = juce::Font (stage ? 27.0f : 19.0f, juce::Font::bold);
        else if (selected)
            titleFont = juce::Font (stage ? 25.0f : 18.0f, juce::Font::bold);
        else if (hovered)
            titleFont = juce::Font (stage ? 23.0f : 17.0f, juce::Font::bold);

        g.setFont (titleFont);
        g.setColour (greyed ? juce::Colours::white.withAlpha (0.42f) : juce::Colours::white);
        // The title leaves 194 pixels at the right for the length and status, with at least 40 for
        // itself: a 300-pixel row gives the title 106.
        g.drawText (title, tagged ? 16 : 12, 0, std::max (w - 194, 40), h, juce::Justification::centredLeft, true);

        if (item.durationSeconds > 0.0)
        {
            g.setFont (juce::Font (stage ? 15.0f : 12.0f));
            g.setColour (juce::Colours::white.withAlpha (0.68f));
            // The length appears only for a positive duration, right-aligned in the 62 pixels that
            // start 180 from the right edge.
            g.drawText (formatSetlistRowLength (item.durationSeconds), w - 180, 0, 62, h, juce::Justification::centredRight, false);
        }

        g.setFont (juce::Font (stage ? 16.0f : 12.5f, juce::Font::bold));
        g.setColour (juce::Colour (item.autoContinue ? 0xff67e8a5 : 0xffffc266));
        g.drawText (item.autoContinue ? "NEXT ->" : "STOP", w - 116, 0, 108, h, juce::Justification::centredRight, false);
    }

private:
    SetlistPanel& owner;
    int row = -1;
    bool selected = false;
    int dragFromRow = -1, dragToRow = -1;
    juce::uint64 dragSong = 0;   // the identity of the song picked up at dragFromRow

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistRowComponent)
};

//==============================================================================
SetlistPanel::SetlistPanel (SetlistModel& model, ShowState stateToShow)
    : setlist (model), songs (model.getItems()), state (std::move (stateToShow))
{
    // The panel is removed as a listener again in the destructor.
    setlist.addListener (this);
    // Clicks between the controls reach the screen behind.
    setInterceptsMouseClicks (false, true);
    // The frame is drawn in the screen's coordinates, exactly as the screen drew it.
    setPaintingIsUnclipped (true);

    const auto white = juce::Colours::white;
    setUpIconButton (saveSetlistButton, "save.svg", "Save Setlist or export a transferable Dazod show",
                     white, defaultButtonBackground, [this] { call (actions.save); });
    setUpIconButton (songsSetlistsButton, "music.svg", "Open Songs & Setlists",
                     white, defaultButtonBackground, [this] { call (actions.songsSetlists); });
    setUpIconButton (clearSetlistButton, "trash-2.svg", "Clear Playlist",
                     juce::Colour (0xffdc645a), defaultButtonBackground, [this] { call (actions.clear); });
    setUpIconButton (removeTrackButton, "trash-2.svg", "Remove the selected track from this playlist",
                     juce::Colour (0xffeba55a), defaultButtonBackground, [this] { call (actions.removeTrack); });
    setUpIconButton (expandSetlistButton, "external-link.svg", "Undock the playlist into its own resizable editor window",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { call (actions.expand); });

    playlistBox.setRowHeight (36);   // Edit Mode rows; the mode switch changes it
    setUpLabel (dropHintLabel, "Drop media files here\nMP3  |  WAV  |  M4A  |  MP4  |  CDG  |  ZIP",
                juce::Justification::centred, 0.35f, juce::Font (16.0f));
    dropHintLabel.setInterceptsMouseClicks (false, false);

    using C = ScreenControl;
    // Each slot pairs a screen control with its component. onScreen starts empty until applyLayout
    // fills it.
    slots = { { C::playlistBox, &playlistBox, {} }, { C::dropHintLabel, &dropHintLabel, {} },
              { C::saveSetlistButton, &saveSetlistButton, {} }, { C::songsSetlistsButton, &songsSetlistsButton, {} },
              { C::clearSetlistButton, &clearSetlistButton, {} }, { C::removeTrackButton, &removeTrackButton, {} },
              { C::expandSetlistButton, &expandSetlistButton, {} } };

    // In the order the screen stacked them: the hint lies over the list.
    for (auto* c : std::initializer_list<juce::Component*> { &playlistBox, &dropHintLabel, &saveSetlistButton,
                                                              &songsSetlistsButton, &clearSetlistButton,
                                                              &removeTrackButton, &expandSetlistButton })
        addAndMakeVisible (c);
}

SetlistPanel::~SetlistPanel()
{
    setlist.removeListener (this);
}

void SetlistPanel::setlistChanged (const SetlistChange& change)
{
    // A song edit repaints only its own row. Every other kind can change the row count or order,
    // so the whole list is rebuilt.
    if (change.kind == SetlistChange::Kind::song)
    {
        playlistBox.repaintRow (change.row);
        return;
    }
    playlistBox.updateContent();
    playlistBox.repaint();
}

void SetlistPanel::setShowMode (bool showMode)
{
    playlistBox.setRowHeight (showMode ? 58 : 36);
    saveSetlistButton.setVisible (! showMode);
    // These three controls stay visible in both modes.
    for (auto* c : std::initializer_list<juce::Component*> { &playlistBox, &songsSetlistsButton, &clearSetlistButton })
        c->setVisible (true);
    removeTrackButton.setVisible (! showMode);
    expandSetlistButton.setVisible (! showMode);

    // Rows are painted for the stage or for editing.
    playlistBox.updateContent();
    playlistBox.repaint();
}

void SetlistPanel::showSaving (bool saving)
{
    showBusy (saving ? "Saving..." : juce::String());
}

void SetlistPanel::showBusy (const juce::String& text)
{
    // Any non-empty text disables the button and shows that text; the empty string enables it and
    // restores its label.
    saveSetlistButton.setEnabled (text.isEmpty());
    saveSetlistButton.setText (text.isEmpty() ? juce::String ("Save Setlist") : text);
    saveSetlistButton.repaint();
}

void SetlistPanel::setDropHintShown (bool shown)
{
    if (dropHintLabel.isVisible() != shown)
        dropHintLabel.setVisible (shown);
}

void SetlistPanel::showExpanded (bool expanded)
{
    expandSetlistButton.setText (expanded ? "Collapse Setlist" : "Expand Setlist");
    expandSetlistButton.setTooltip (expanded ? "Collapse the expanded setlist back into the main Dazod layout"
                                             : "Expand the setlist into its own larger workspace");
    // Only the background changes here; the icon colour is passed back unchanged.
    expandSetlistButton.setColours (expandSetlistButton.iconColour, juce::Colour (expanded ? 0xff0f6f5c : 0xff183b55));
}

void SetlistPanel::takeListBack()
{
    // Where they stood before: the list at the back, the hint over it. The hint keeps its
    // visibility, which follows whether the setlist is empty.
    addAndMakeVisible (playlistBox, 0);
    addChildComponent (dropHintLabel, 1);
    // The row height is set again for the current mode: 58 in Show Mode, 36 in Edit Mode.
    playlistBox.setRowHeight (isShowMode() ? 58 : 36);
}

void SetlistPanel::applyLayout (const MainScreenLayout& layout)
{
    // Only controls placed by this layout take a new rectangle; an unplaced control keeps its last
    // one.
    for (auto& slot : slots)
        if (layout.isPlaced (slot.control))
            slot.onScreen = layout[slot.control];

    // The frame: the column in Edit Mode, around the list in Show Mode (no column there).
    setlistPanelArea = layout.setlistPanelArea;
    // Without a column area, the frame is the list's rectangle grown by 4 on each side.
    const auto frame = setlistPanelArea.isEmpty() ? layout[ScreenControl::playlistBox].expanded (4) : setlistPanelArea;

    // The panel covers its frame and the controls this layout shows; in Show Mode three
    // buttons stand in the transport row.
    auto area = frame;
    for (const auto& slot : slots)
        if (layout.isPlaced (slot.control) && ! slot.onScreen.isEmpty())
            area = area.getUnion (slot.onScreen);

    // Child rectangles are shifted by screenOrigin. For example, a control at screen (120, 80) in
    // a panel at (100, 50) goes to (20, 30).
    screenOrigin = area.getPosition();
    setBounds (area);
    for (const auto& slot : slots)
        if (slot.component->getParentComponent() == this)   // not the list lent to the setlist window
            slot.component->setBounds (slot.onScreen.isEmpty() ? slot.onScreen : slot.onScreen - screenOrigin);
}

juce::Rectangle<int> SetlistPanel::getOwnPaintedArea() const
{
    // This is the same frame that paint draws, converted into panel coordinates.
    const auto frame = isShowMode() ? (playlistBox.getBounds() + screenOrigin).expanded (4) : setlistPanelArea;
    return frame - screenOrigin;
}

void SetlistPanel::paint (juce::Graphics& g)
{
    using PanelPainting::drawMainPanel;

    // Drawn in the main screen's coordinates, as the screen drew it before the panel existed.
    g.setOrigin (-screenOrigin);

    if (isShowMode())
    {
        drawMainPanel (g, (playlistBox.getBounds() + screenOrigin).expanded (4), "SETLIST");
        return;
    }

    const bool expanded = isExpanded();
    drawMainPanel (g, setlistPanelArea, expanded ? "SETLIST - EXPANDED" : "SETLIST");
    if (expanded)
    {
        auto text = setlistPanelArea.reduced (14);
        // Room is left for the header and the bottom area: up to 48 pixels off the top and up to
        // 96 off the bottom, never more than the height that remains.
        text.removeFromTop (juce::jmax (juce::jmin (48, text.getHeight()), 0));
        text.removeFromBottom (juce::jmin (96, text.getHeight()));
        g.setColour (juce::Colours::white.withAlpha (0.46f));
        g.setFont (juce::Font (14.0f));
        g.drawFittedText ("Expanded setlist is open in its own workspace.", text, juce::Justification::centred, 2);
    }
}

//==============================================================================
int SetlistPanel::getNumRows()
{
    return songs.size();
}

// Drawn under each row component, which covers it whenever the list has made one.
void SetlistPanel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The selected background differs from the row component's own colours.
    g.fillAll (rowIsSelected ? juce::Colour (0xff555555) : juce::Colours::black);
    if (! juce::isPositiveAndBelow (rowNumber, songs.size()))
        return;

    g.setColour (juce::Colours::white);
    g.drawText (buildSetlistListText (songs.getReference (rowNumber)), 4, 0, width - 8, height,
                juce::Justification::centredLeft, true);
}

juce::Component* SetlistPanel::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing)
{
    // The list passes back a component it made earlier, or null. Anything that is not a row
    // component is deleted and replaced.
    auto* rowComponent = dynamic_cast<PlaylistRowComponent*> (existing);
    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new PlaylistRowComponent (*this);
    }
    rowComponent->setRow (rowNumber, isRowSelected);
    return rowComponent;
}

// The list reports every selection to the model, which holds it for everyone else.
void SetlistPanel::selectedRowsChanged (int lastRowSelected)
{
    // The model stores the reported row and notifies its listeners.
    setlist.setSelectedRow (lastRowSelected);
}
