#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"
#include "midi/MidiLightingPanel.h"
#include "show/TrackPanel.h"

// The bottom of the editing screen: two tab buttons over the TRACK panel or the
// MIDI / OSC Lighting panel. Show Mode hides all of it.
class BottomPanel : public juce::Component
{
public:
    BottomPanel();

    TrackPanel track;
    MidiLightingPanel midiLighting;

    // A tab button was pressed (0 Track, 1 MIDI / OSC Lighting); the root decides what follows.
    std::function<void (BottomPanelTab tab)> onTabClicked;

    BottomPanelTab getTab() const noexcept { return tab; }
    void setTab (BottomPanelTab newTab) { tab = newTab; }

    // Shows the tab buttons and the chosen tab's controls in Edit Mode; hides them all in Show Mode.
    void updateControlStates (bool showMode);

    void applyLayout (const MainScreenLayout&);
    void paint (juce::Graphics&) override;

    IconTextButton trackTabButton { "Track" }, midiLightingTabButton { "MIDI / OSC Lighting" };

private:
    BottomPanelTab tab = BottomPanelTab::track;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomPanel)
};
