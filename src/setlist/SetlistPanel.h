#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"
#include "setlist/SetlistModel.h"
#include "platform/WindowBlit.h"
#include "settings/PlayedSongBehaviour.h"

#include <functional>

// The SETLIST column of the main screen: its frame, the list of songs with their rows, the
// drop hint and the column's buttons. The list reports selections to the model; what a
// button or a row gesture does is an action the root wires. In Show Mode three of the
// buttons sit in the transport row, so the panel then reaches down to it. The list follows
// every change of the set the model tells: an edited song's row repaints, changed rows reload.
class SetlistPanel : public juce::Component,
                     public WindowBlit::PaintsOnlyPart,
                     private juce::ListBoxModel,
                     private SetlistModel::Listener
{
    // First: the list asks the model for rows from its construction on.
    SetlistModel& setlist;
    const juce::Array<PlaylistItem>& songs;

public:
    // What the rows and the frame show of the rest of the screen, read when they paint.
    struct ShowState
    {
        std::function<int()> playingRow;            // -1 when none plays
        std::function<PlayedSongBehaviour()> playedSongBehaviour;
        std::function<bool()> showMode;
        std::function<bool()> expanded;             // the setlist is open in its own window
    };

    struct Actions
    {
        std::function<void()> save, songsSetlists, clear, removeTrack, expand;
        std::function<void (int fromRow, int toRow)> moveRow;   // a row dragged onto another
    };

    SetlistPanel (SetlistModel&, ShowState);
    ~SetlistPanel() override;

    Actions actions;

    // The list and the setlist column's buttons
    juce::ListBox playlistBox { "Setlist", this };
    juce::Label dropHintLabel;
    IconTextButton saveSetlistButton { "Save Setlist" }, songsSetlistsButton { "Songs & Setlists" },
                   clearSetlistButton { "Clear Setlist" }, removeTrackButton { "Remove Track" },
                   expandSetlistButton { "Expand Setlist" };

    // Show Mode rows are taller; Save, Remove Track and Expand belong to editing.
    void setShowMode (bool showMode);
    // Save Setlist is disabled and says so while a save runs.
    void showSaving (bool saving);
    // The Save Setlist button says what a long file task is doing (empty: idle again).
    void showBusy (const juce::String& text);
    void setDropHintShown (bool shown);
    // The Expand Setlist button names what a press will do: expand, or collapse the window.
    void showExpanded (bool expanded);
    // The list and the drop hint come back from the setlist window, with rows for the mode.
    void takeListBack();

    void applyLayout (const MainScreenLayout&);
    void paint (juce::Graphics&) override;
    // Only the frame: the panel reaches over the middle of the screen to the transport row.
    juce::Rectangle<int> getOwnPaintedArea() const override;

private:
    class PlaylistRowComponent;

    ShowState state;

    // Where the layout put each control, in screen coordinates: a control the layout leaves
    // alone keeps its place on the screen when the panel itself moves.
    struct Slot { ScreenControl control; juce::Component* component; juce::Rectangle<int> onScreen; };
    std::vector<Slot> slots;
    juce::Rectangle<int> setlistPanelArea;   // the edit-mode frame; empty in Show Mode
    juce::Point<int> screenOrigin;           // where the panel sits on the main screen

    bool isShowMode() const { return state.showMode != nullptr && state.showMode(); }
    bool isExpanded() const { return state.expanded != nullptr && state.expanded(); }

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void setlistChanged (const SetlistChange&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistPanel)
};
