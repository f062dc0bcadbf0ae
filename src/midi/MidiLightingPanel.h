#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"
#include "song/MidiRouteEvents.h"
#include "song/NamedMidiRoutes.h"

struct PlaylistItem;

// The MIDI / OSC Lighting tab of the bottom panel: the selected song's program change, its
// CC and note recordings, and its lighting cue or recorded lighting. The panel only shows
// and reports; what a control does is an action the root wires.
class MidiLightingPanel : public juce::Component
{
public:
    struct Actions
    {
        std::function<void()> recordCc, setProgramChange, setLighting, recordNotes, recordLighting, clearLighting,
                              maestroShow, midiDestinationChanged, lightingRouteChanged, lightingModeChanged;
        std::function<void (int inputRouteIndex)> recordFromChosen;   // 0-based in the input route list
    };

    MidiLightingPanel();

    Actions actions;

    // Places the controls from the screen layout; the panel's own bounds are set by its parent.
    void applyLayout (const MainScreenLayout&);

    // The tab's controls but the Maestro Show button, which follows the lighting route.
    void setControlsVisible (bool visible);

    void paint (juce::Graphics&) override;

    juce::Label midiDestinationLabel;
    juce::ComboBox midiDestinationSelector;
    std::vector<MidiDestinationEntry> midiDestinations;   // one per selector item, in item order

    // The destination menu: every output route, then every notes route. The wanted route is
    // chosen (any kind); without one the current choice is kept when its route is still there,
    // else the first item. No change notification.
    void fillMidiDestinations (const NamedMidiRouteLists& routes, const juce::String& wantedRouteId = {});
    // The chosen destination, or null.
    const MidiDestinationEntry* getSelectedMidiDestination() const;
    // The Program Change field and the tooltips for the song (null: none selected) and the
    // chosen destination. Reads the song only.
    void showMidiEventHints (const PlaylistItem* song, const NamedMidiRouteLists& routes);
    // The recording buttons' texts.
    void showRecordingState (bool ccRecording, bool noteRecording);
    juce::TextEditor programChangeField;
    IconTextButton setProgramChangeButton { "Set PC" }, recordCcButton { "Record CC" },
                   recordNotesButton { "Record / Import Notes..." }, recordLightingButton { "Record Lighting" },
                   clearLightingButton { "Clear Lighting" }, setLightingButton { "Set Lighting" };
    juce::TextButton maestroShowButton { "Maestro Show..." };
    juce::Label playbackToLabel, recordFromLabel, lightingStatusLabel;
    juce::ComboBox lightingRouteSelector, recordFromSelector, lightingModeSelector;
    juce::TextEditor lightingCueField;

    // The open chooser of a target-line import (its answer finds the song by identity).
    std::unique_ptr<juce::FileChooser> noteImportChooser;

private:
    juce::Rectangle<int> programChangeCardArea, automationRecordingCardArea, lightingCueCardArea;
    juce::Point<int> screenOrigin;   // where the panel sits on the main screen

    std::vector<juce::Component*> tabControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLightingPanel)
};
