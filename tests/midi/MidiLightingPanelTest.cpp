#include <gtest/gtest.h>
#include "midi/MidiLightingPanel.h"

// The MIDI / OSC Lighting panel on its own: every control reports its own action, and the
// chosen input route comes back as its position in the route list.

namespace
{
using ButtonOf = juce::Button& (*) (MidiLightingPanel&);
struct ButtonCase { const char* action; ButtonOf button; };

const ButtonCase buttonCases[] {
    { "recordCc", [] (MidiLightingPanel& p) -> juce::Button& { return p.recordCcButton; } },
    { "setProgramChange", [] (MidiLightingPanel& p) -> juce::Button& { return p.setProgramChangeButton; } },
    { "setLighting", [] (MidiLightingPanel& p) -> juce::Button& { return p.setLightingButton; } },
    { "recordNotes", [] (MidiLightingPanel& p) -> juce::Button& { return p.recordNotesButton; } },
    { "recordLighting", [] (MidiLightingPanel& p) -> juce::Button& { return p.recordLightingButton; } },
    { "clearLighting", [] (MidiLightingPanel& p) -> juce::Button& { return p.clearLightingButton; } },
    { "maestroShow", [] (MidiLightingPanel& p) -> juce::Button& { return p.maestroShowButton; } },
};

struct Recorder
{
    std::vector<juce::String> heard;
    std::vector<int> routeIndices;

    void wire (MidiLightingPanel& panel)
    {
        auto& a = panel.actions;
        const auto note = [this] (const char* name) { return [this, name] { heard.push_back (name); }; };
        a.recordCc = note ("recordCc");
        a.setProgramChange = note ("setProgramChange");
        a.setLighting = note ("setLighting");
        a.recordNotes = note ("recordNotes");
        a.recordLighting = note ("recordLighting");
        a.clearLighting = note ("clearLighting");
        a.maestroShow = note ("maestroShow");
        a.midiDestinationChanged = note ("midiDestinationChanged");
        a.lightingRouteChanged = note ("lightingRouteChanged");
        a.lightingModeChanged = note ("lightingModeChanged");
        a.recordFromChosen = [this] (int index) { routeIndices.push_back (index); };
    }
};

TEST (MidiLightingPanel, EachControlCallsItsOwnAction)
{
    for (const auto& c : buttonCases)
    {
        MidiLightingPanel panel;
        Recorder recorder;
        recorder.wire (panel);
        c.button (panel).onClick();
        EXPECT_EQ (recorder.heard, std::vector<juce::String> { c.action });
    }

    MidiLightingPanel panel;
    Recorder recorder;
    recorder.wire (panel);
    panel.midiDestinationSelector.onChange();
    panel.lightingRouteSelector.onChange();
    panel.lightingModeSelector.setSelectedId (2, juce::sendNotificationSync);
    const std::vector<juce::String> expected { "midiDestinationChanged", "lightingRouteChanged", "lightingModeChanged" };
    EXPECT_EQ (recorder.heard, expected);
}

TEST (MidiLightingPanel, TheRecordFromChoiceIsARoutePosition)
{
    MidiLightingPanel panel;
    Recorder recorder;
    recorder.wire (panel);
    for (int i = 0; i < 3; ++i)
        panel.recordFromSelector.addItem ("Input " + juce::String (i + 1), i + 1);

    panel.recordFromSelector.setSelectedId (3, juce::sendNotificationSync);
    panel.recordFromSelector.setSelectedId (1, juce::sendNotificationSync);
    panel.recordFromSelector.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (recorder.routeIndices, (std::vector<int> { 2, 0, -1 })) << "nothing chosen is -1; the root ignores it";
}

} // namespace
