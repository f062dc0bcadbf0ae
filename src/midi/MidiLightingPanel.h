#pragma once

#include "app/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "app/MainScreenLayout.h"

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
    juce::StringArray midiDestinationRouteIds;   // route id per selector item, in item order
    juce::TextEditor programChangeField;
    IconTextButton setProgramChangeButton { "Set PC" }, recordCcButton { "Record CC" },
                   recordNotesButton { "Record / Import Notes..." }, recordLightingButton { "Record Lighting" },
                   clearLightingButton { "Clear Lighting" }, setLightingButton { "Light PC/CC/Note" };
    juce::TextButton maestroShowButton { "Maestro Show..." };
    juce::Label playbackToLabel, recordFromLabel, lightingStatusLabel;
    juce::ComboBox lightingRouteSelector, recordFromSelector, lightingModeSelector;
    juce::TextEditor lightingCueField;

private:
    juce::Rectangle<int> programChangeCardArea, automationRecordingCardArea, lightingCueCardArea;
    juce::Point<int> screenOrigin;   // where the panel sits on the main screen

    std::vector<juce::Component*> tabControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLightingPanel)
};
