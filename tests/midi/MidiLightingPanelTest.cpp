/*
 * Drives MidiLightingPanel without a window. A Recorder fills each action callback with one that
 * logs its name, or logs the chosen index for the route choice. Each test then clicks a button,
 * fires a selector, or calls a fill or hint method, and checks what was logged or shown. The
 * destination menu is built from route lists, and the hint methods read a song's per-route events
 * to set the program field, tooltips and button text.
 */
#include <gtest/gtest.h>
#include "midi/MidiLightingPanel.h"
#include "song/PlaylistItem.h"

// The MIDI / OSC Lighting panel on its own: every control reports its own action, and the
// chosen input route comes back as its position in the route list.

namespace
{
using ButtonOf = juce::Button& (*) (MidiLightingPanel&);
// Pairs an action's name with a function returning the button that should call it.
struct ButtonCase { const char* action; ButtonOf button; };

// Captureless lambdas convert to the ButtonOf function pointer, so the table can be a plain array.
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
        // Builds one logging callback per action name. The name points to a string literal, so
        // capturing the pointer stays valid.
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
        // The route choice arrives as an int and is logged apart from the names.
        a.recordFromChosen = [this] (int index) { routeIndices.push_back (index); };
    }
};

TEST (MidiLightingPanel, EachControlCallsItsOwnAction)
{
    for (const auto& c : buttonCases)
    {
        // A fresh panel and recorder for each button means the log holds exactly one name when the
        // click calls only its own action.
        MidiLightingPanel panel;
        Recorder recorder;
        recorder.wire (panel);
        // Calling onClick directly avoids needing a visible, clickable button.
        c.button (panel).onClick();
        EXPECT_EQ (recorder.heard, std::vector<juce::String> { c.action });
    }

    MidiLightingPanel panel;
    Recorder recorder;
    recorder.wire (panel);
    panel.midiDestinationSelector.onChange();
    panel.lightingRouteSelector.onChange();
    // The mode selector is checked through a synchronous selection change rather than a direct
    // onChange call.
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

    // Ids 3, 1 and 0 map to positions 2, 0 and -1: the position is the id minus one, and id 0
    // means no selection.
    panel.recordFromSelector.setSelectedId (3, juce::sendNotificationSync);
    panel.recordFromSelector.setSelectedId (1, juce::sendNotificationSync);
    panel.recordFromSelector.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (recorder.routeIndices, (std::vector<int> { 2, 0, -1 })) << "nothing chosen is -1; the root ignores it";
}

} // namespace

// The destination menu lists the output routes, then the notes routes; a refill keeps the
// choice while its route is there; the hints show the song's program and event counts.
TEST (MidiLightingPanel, TheDestinationMenuListsTheRoutesAndTheHintsFollowTheSong)
{
    MidiLightingPanel panel;
    NamedMidiRouteLists routes;
    for (auto id : { "a", "b" })
    {
        NamedMidiRoute r;
        r.id = id;
        // Neither output has a name, so the menu labels them by position.
        routes.outputs.push_back (r);
    }
    NamedMidiRoute tune;
    tune.id = "t";
    tune.name = "Vocal Tune";
    routes.notes.push_back (tune);

    panel.fillMidiDestinations (routes);
    auto& menu = panel.midiDestinationSelector;
    ASSERT_EQ (menu.getNumItems(), 3);
    EXPECT_EQ (menu.getItemText (0), "Main MIDI  - MIDI");
    EXPECT_EQ (menu.getItemText (1), "MIDI Output 2  - MIDI");
    EXPECT_EQ (menu.getItemText (2), "Vocal Tune  - Notes");
    // Nothing was chosen before, so the first item, the first output, is selected.
    EXPECT_EQ (menu.getSelectedId(), 1);

    // Choosing the notes route silently and then refilling checks that the choice survives a
    // refill.
    menu.setSelectedId (3, juce::dontSendNotification);
    panel.fillMidiDestinations (routes);
    ASSERT_NE (panel.getSelectedMidiDestination(), nullptr);
    EXPECT_EQ (panel.getSelectedMidiDestination()->routeId, "t");
    EXPECT_EQ (panel.getSelectedMidiDestination()->kind, NamedMidiRouteKind::Notes);

    PlaylistItem song;
    MidiRouteEvents group;
    group.routeId = "t";
    group.type = NamedMidiRouteKind::Notes;
    // The group's program 9 and its single note event are what the hints below should show for
    // route "t".
    group.pc = 9;
    group.noteEvents.add ({ 1.0, true, 1, 60, 100, false });
    song.routeEvents.push_back (group);
    panel.showMidiEventHints (&song, routes);
    EXPECT_EQ (panel.programChangeField.getText(), "9");
    EXPECT_EQ (panel.recordNotesButton.getTooltip(), "Record MIDI notes for Vocal Tune (1 events)");
    // The tooltips name the route and count that group's events of each type: one note, no CC.
    EXPECT_EQ (panel.recordCcButton.getTooltip(), "Record CC automation for Vocal Tune (0 events)");

    routes.notes.clear();
    panel.fillMidiDestinations (routes);
    // With the notes route gone, the refill falls back to the first item.
    EXPECT_EQ (menu.getSelectedId(), 1);
    panel.showMidiEventHints (&song, routes);
    // The first output has no events group in the song, so the program field is emptied.
    EXPECT_EQ (panel.programChangeField.getText(), "");
    EXPECT_EQ (panel.recordCcButton.getTooltip(), "Record CC automation for selected destination (0 events)");

    // Without a song, the program button asks for a track and a destination.
    panel.showMidiEventHints (nullptr, routes);
    EXPECT_EQ (panel.setProgramChangeButton.getTooltip(), "Select a track and MIDI destination");

    // An active recording state switches the CC button's text to "Stop CC".
    panel.showRecordingState (true, true);
    EXPECT_EQ (panel.recordCcButton.getButtonText(), "Stop CC");
}

// Before the song lighting editor names it for a route, the cue button reads "Set Lighting".
TEST (MidiLightingPanel, TheCueButtonFirstReadsSetLighting)
{
    MidiLightingPanel panel;
    EXPECT_EQ (panel.setLightingButton.getButtonText(), "Set Lighting");
    EXPECT_EQ (panel.setLightingButton.getTooltip(), "Set Lighting");
}
