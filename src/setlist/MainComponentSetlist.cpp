/*
 * Shows the setlist in a list box, with MainComponent as its model. refreshComponentForRow hands
 * out recycled PlaylistRowComponents, which paint each song's state and turn a press, drag and
 * release into one movePlaylistItem call. The list box reports a selection to setlistModel.
 * setlistSelectionChanged then loads the chosen song's lighting, gain and name into the panels and
 * refreshes the editors and track info.
 */
#include "app/MainComponent.h"
#include "playback/LoudnessAnalysisRunner.h"
#include "setlist/SetlistEditing.h"

//==============================================================================
// One setlist row: paints the song and turns mouse gestures into selection and
// drag-to-reorder. The list box recycles these, so everything comes from the row index.
class MainComponent::PlaylistRowComponent : public juce::Component,
                                            public juce::SettableTooltipClient
{
public:
    explicit PlaylistRowComponent (MainComponent& ownerToUse) : owner (ownerToUse)
    {
        // Repaints on mouse enter and exit so the hover background follows the mouse.
        setRepaintsOnMouseActivity (true);
    }

    // Called on every refresh of a recycled component; a row outside the playlist gets no tooltip.
    void setRow (int newRow, bool isSelected)
    {
        row = newRow;
        selected = isSelected;
        setTooltip (juce::isPositiveAndBelow (row, owner.playlist.size())
                        ? owner.playlist.getReference (row).getDisplayName() : juce::String());
        repaint();
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        const bool inside = juce::isPositiveAndBelow (row, owner.playlist.size());
        // The media signature of the pressed song is kept, so mouseUp can find that song again
        // even if rows shift during the drag.
        dragSongKey = inside ? songMediaSignature (owner.playlist.getReference (row)) : juce::String();
        if (inside)
            owner.playlistBox.selectRow (row);
        dragFromRow = dragToRow = row;
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // The drag is measured in list-box coordinates because the pressed row stays put while the
        // mouse crosses others; positions off every row keep the last valid target.
        const auto p = e.getEventRelativeTo (&owner.playlistBox).getPosition();
        const int target = owner.playlistBox.getRowContainingPosition (p.x, p.y);
        if (! juce::isPositiveAndBelow (target, owner.playlist.size()))
            return;
        dragToRow = target;
        owner.playlistBox.selectRow (target);
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        int from = dragFromRow;
        const int to = dragToRow;
        // Both rows are reset before anything else, so a release with no matching press moves
        // nothing.
        dragFromRow = dragToRow = -1;
        if (! juce::isPositiveAndBelow (from, owner.playlist.size()) || ! juce::isPositiveAndBelow (to, owner.playlist.size()))
            return;

        // A song end may have taken a played row out during the drag: move the song that was
        // picked up, wherever it is now.
        from = findSongRowByIdentity (owner.playlist.size(),
                                      [this] (int r) { return songMediaSignature (owner.playlist.getReference (r)); },
                                      dragSongKey, from);
        // A negative result or a drop back on the same row moves nothing.
        if (from >= 0 && from != to)
            owner.movePlaylistItem (from, to);
    }

    void paint (juce::Graphics& g) override
    {
        const int w = getWidth(), h = getHeight();
        const bool inside = juce::isPositiveAndBelow (row, owner.playlist.size());
        const bool stage = owner.showMode;
        // The non-negative check stops a recycled component with row -1 from counting as playing
        // when nothing plays (index -1).
        const bool playing = row == owner.show.getPlayingIndex() && owner.show.getPlayingIndex() >= 0;
        const bool played = inside && owner.playlist.getReference (row).played;
        // Played-song behaviour 1 greys played rows and 2 ticks their titles; any other value
        // draws them like the rest.
        const bool greyed = played && owner.show.getPlayedSongBehaviour() == 1;
        const bool ticked = played && owner.show.getPlayedSongBehaviour() == 2;
        const bool hovered = isMouseOver (true);

        // Precedence: playing, then greyed, then selected, then hovered, else black.
        juce::Colour background (0xff000000);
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

        const auto& item = owner.playlist.getReference (row);
        // Colour 0 means no tag; a tag draws a bar at the left edge and moves the title from x 12
        // to 16.
        const bool tagged = item.colour != 0;
        if (tagged)
        {
            g.setColour (juce::Colour (item.colour));
            // The bar is at least 1 px tall: a row of height 8 gives 8 - 10 = -2, raised to 1.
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
        // The title leaves 194 px on the right for the length and the after-song label, but keeps
        // at least 40 px: a 200 px row gets 40 instead of 6.
        g.drawText (title, tagged ? 16 : 12, 0, std::max (w - 194, 40), h, juce::Justification::centredLeft, true);

        // The length shows only once known, that is positive.
        if (item.durationSeconds > 0.0)
        {
            g.setFont (juce::Font (stage ? 15.0f : 12.0f));
            g.setColour (juce::Colours::white.withAlpha (0.68f));
            g.drawText (formatSetlistRowLength (item.durationSeconds), w - 180, 0, 62, h, juce::Justification::centredRight, false);
        }

        g.setFont (juce::Font (stage ? 16.0f : 12.5f, juce::Font::bold));
        g.setColour (juce::Colour (item.autoContinue ? 0xff67e8a5 : 0xffffc266));
        // autoContinue shows a green "NEXT ->", otherwise an amber "STOP", in the rightmost 108
        // px.
        g.drawText (item.autoContinue ? "NEXT ->" : "STOP", w - 116, 0, 108, h, juce::Justification::centredRight, false);
    }

private:
    MainComponent& owner;
    int row = -1;
    bool selected = false;
    int dragFromRow = -1, dragToRow = -1;
    juce::String dragSongKey;   // the media of the song picked up at dragFromRow

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistRowComponent)
};

//==============================================================================
int MainComponent::getNumRows()
{
    return playlist.size();
}

// Drawn under each row component, which covers it whenever the list has made one.
void MainComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Plain fallback text, drawn only where no row component covers the row.
    g.fillAll (rowIsSelected ? juce::Colour (0xff555555) : juce::Colours::black);
    if (! juce::isPositiveAndBelow (rowNumber, playlist.size()))
        return;

    g.setColour (juce::Colours::white);
    g.drawText (buildSetlistListText (playlist.getReference (rowNumber)), 4, 0, width - 8, height,
                juce::Justification::centredLeft, true);
}

juce::Component* MainComponent::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing)
{
    // A recycled component of any other type is deleted and replaced; the list box keeps the one
    // returned.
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
void MainComponent::selectedRowsChanged (int lastRowSelected)
{
    setlistModel.setSelectedRow (lastRowSelected);
}

void MainComponent::setlistSelectionChanged (int lastRowSelected)
{
    // Any selection outside the playlist, such as -1, clears the song label and the program change
    // field.
    const bool inside = juce::isPositiveAndBelow (lastRowSelected, playlist.size());

    if (inside)
    {
        auto& item = playlist.getReference (lastRowSelected);
        // Legacy events are migrated before the hints update, so the hints show the migrated
        // events.
        migrateLegacyMidiEvents (item);
        updateMidiEventHints();
        bottomPanel.midiLighting.lightingCueField.setText (juce::String (item.lightingCue), false);
        // Id 2 means lighting mode on and 1 off; no notification, so filling the controls does not
        // write back to the song.
        bottomPanel.midiLighting.lightingModeSelector.setSelectedId (item.lightingMode ? 2 : 1, juce::dontSendNotification);
        // The automation file is not read while a lighting recording is active.
        if (item.lightingMode && ! lighting.isRecordingActive())
            readLightingAutomationFile (item);
        bottomPanel.track.songGainSlider.setValue (item.gainDb, juce::dontSendNotification);
        middlePanel.selectedSongLabel.setText (item.getDisplayName(), juce::dontSendNotification);
    }
    else
    {
        middlePanel.selectedSongLabel.setText ({}, juce::dontSendNotification);
        bottomPanel.midiLighting.programChangeField.clear();
    }

    // The start/end editor gets -1 when no song is selected.
    startEndEditor.selectionChanged (inside ? lastRowSelected : -1);

    updateStartEndEditButtons();
    updateSongColourButton();
    updateAfterSongButton();
    updateTrackInfoPanel();
    resetSongNotesScroll();
    updateSongNotesPanel();
    resized();
    repaint (trackInfoPanelArea);
}
