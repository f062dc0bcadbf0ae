/*
 * Builds the MIDI / OSC lighting tab. The constructor sets up each control and sends every click
 * or selection change to the matching Actions callback, so the panel only displays and reports.
 * applyLayout takes rectangles from the main screen layout and stores the card areas relative to
 * the panel; paint shifts them back into screen coordinates. fillMidiDestinations keeps
 * midiDestinations parallel to the destination selector, so item id n always maps to entry n - 1,
 * and getSelectedMidiDestination and showMidiEventHints rely on that. showRecordingState and
 * showMidiEventHints only rewrite texts, tooltips and the Program Change field.
 */
#include "midi/MidiLightingPanel.h"
#include "ui/ControlSetup.h"
#include "ui/PanelPainting.h"
#include "midi/SongEventPlan.h"
#include "song/SongMidiEvents.h"

using namespace ControlSetup;

MidiLightingPanel::MidiLightingPanel()
{
    // Clicks between the controls reach the screen behind.
    setInterceptsMouseClicks (false, true);
    // The frame stays inside the bounds; clipping to them would shade its right edge a level
    // darker than the same frame drawn on the screen itself.
    setPaintingIsUnclipped (true);

    const auto white = juce::Colours::white;

    // Each lambda reads its member of actions when clicked, not when built, so the root can wire
    // or replace the actions any time after construction.
    setUpIconButton (recordCcButton, "circle.svg", "Record MIDI CC", juce::Colour (0xffdc645a), defaultButtonBackground,
                [this] { call (actions.recordCc); });
    setUpIconButton (setProgramChangeButton, "save.svg", "Set Program Change", white, defaultButtonBackground,
                [this] { call (actions.setProgramChange); });
    setUpIconButton (setLightingButton, "spotlight.svg", "Set Lighting", white, defaultButtonBackground,
                [this] { call (actions.setLighting); });
    setUpIconButton (recordNotesButton, "circle.svg", "Record MIDI note automation for this song",
                juce::Colour (0xff78b4ff), defaultButtonBackground, [this] { call (actions.recordNotes); });
    setUpIconButton (recordLightingButton, "circle.svg", "Record PC, CC and Note lighting messages while the song plays",
                juce::Colour (0xffdc645a), defaultButtonBackground, [this] { call (actions.recordLighting); });
    setUpIconButton (clearLightingButton, nullptr, {}, white, defaultButtonBackground,
                [this] { call (actions.clearLighting); });
    maestroShowButton.setTooltip ("Set the MaestroDMX show name for this song when the selected Lighting route uses OSC.");
    maestroShowButton.onClick = [this] { call (actions.maestroShow); };

    setUpLabel (midiDestinationLabel, "MIDI Destination:", juce::Justification::centredRight, 0.68f);
    midiDestinationSelector.setTextWhenNothingSelected ("Select MIDI destination");
    midiDestinationSelector.setTextWhenNoChoicesAvailable ("No MIDI output routes");
    midiDestinationSelector.onChange = [this] { call (actions.midiDestinationChanged); };
    setUpNumberField (programChangeField, 3, {});

    setUpLabel (playbackToLabel, "Playback To:", juce::Justification::centredLeft, 0.68f);
    lightingRouteSelector.setTextWhenNothingSelected ("Choose lighting route");
    lightingRouteSelector.setTextWhenNoChoicesAvailable ("No lighting routes");
    lightingRouteSelector.onChange = [this] { call (actions.lightingRouteChanged); };

    setUpLabel (recordFromLabel, "Record From:", juce::Justification::centredLeft, 0.68f);
    recordFromSelector.setTextWhenNothingSelected ("Choose MIDI input");
    recordFromSelector.setTextWhenNoChoicesAvailable ("No MIDI input routes");
    // This selector passes an argument, so it checks the callback itself. With nothing selected
    // the id is 0 and the callback receives -1.
    recordFromSelector.onChange = [this]
    {
        // Item ids are 1-based positions in the input route list.
        if (actions.recordFromChosen)
            actions.recordFromChosen (recordFromSelector.getSelectedId() - 1);
    };
    setUpLabel (lightingStatusLabel, {}, juce::Justification::centredLeft, 0.68f);

    // Item ids start at 1 because a ComboBox reserves id 0 for "nothing selected".
    lightingModeSelector.addItem ("Single Cue", 1);
    lightingModeSelector.addItem ("Recorded Automation", 2);
    lightingModeSelector.setTextWhenNothingSelected ("Select a track");
    lightingModeSelector.setTooltip ("Select a song, then choose Single Cue or Recorded Automation.");
    lightingModeSelector.onChange = [this] { call (actions.lightingModeChanged); };
    setUpNumberField (lightingCueField, 6, "0");

    // maestroShowButton is added outside tabControls, so setControlsVisible never touches it and
    // its visibility stays with whatever follows the lighting route.
    for (auto* c : tabControls())
        addAndMakeVisible (c);
    addAndMakeVisible (maestroShowButton);
}

// Both the constructor and setControlsVisible use this one list, so any control added here is
// created visible and then shown and hidden with the tab.
std::vector<juce::Component*> MidiLightingPanel::tabControls()
{
    return { &midiDestinationLabel, &midiDestinationSelector, &programChangeField, &setProgramChangeButton,
             &recordCcButton, &recordNotesButton, &lightingModeSelector, &playbackToLabel, &lightingRouteSelector,
             &recordFromLabel, &recordFromSelector, &lightingStatusLabel, &recordLightingButton,
             &clearLightingButton, &lightingCueField, &setLightingButton };
}

void MidiLightingPanel::setControlsVisible (bool visible)
{
    for (auto* c : tabControls())
        c->setVisible (visible);
}

void MidiLightingPanel::applyLayout (const MainScreenLayout& layout)
{
    // Card areas are stored relative to the panel, and screenOrigin is kept so paint can undo the
    // shift. Example: with the panel at (400, 600), a card at (420, 640) is stored as (20, 40).
    const auto origin = layout.midiLightingPanelArea.getPosition();
    screenOrigin = origin;
    programChangeCardArea = layout.programChangeCardArea - origin;
    automationRecordingCardArea = layout.automationRecordingCardArea - origin;
    lightingCueCardArea = layout.lightingCueCardArea - origin;

    using C = ScreenControl;
    // Each ScreenControl key picks that control's rectangle from the layout. The same origin used
    // for the cards is passed along.
    placePanelControls (layout, origin, {
        { C::midiDestinationLabel, &midiDestinationLabel }, { C::midiDestinationSelector, &midiDestinationSelector },
        { C::programChangeField, &programChangeField }, { C::setProgramChangeButton, &setProgramChangeButton },
        { C::recordCcButton, &recordCcButton }, { C::recordNotesButton, &recordNotesButton },
        { C::lightingModeSelector, &lightingModeSelector }, { C::playbackToLabel, &playbackToLabel },
        { C::lightingRouteSelector, &lightingRouteSelector }, { C::recordFromLabel, &recordFromLabel },
        { C::recordFromSelector, &recordFromSelector }, { C::lightingStatusLabel, &lightingStatusLabel },
        { C::recordLightingButton, &recordLightingButton }, { C::clearLightingButton, &clearLightingButton },
        { C::maestroShowButton, &maestroShowButton }, { C::lightingCueField, &lightingCueField },
        { C::setLightingButton, &setLightingButton } });
}

void MidiLightingPanel::paint (juce::Graphics& g)
{
    // Drawn in the main screen's coordinates, so the frame and card corners come out exactly as
    // when the screen painted them itself.
    g.setOrigin (-screenOrigin);
    // Shifting the origin by -screenOrigin and adding screenOrigin to each rectangle cancel out.
    // Example: the card stored at (20, 40) is drawn at (420, 640) in screen terms and lands at
    // local (20, 40).
    PanelPainting::drawMainPanel (g, getLocalBounds() + screenOrigin, "MIDI / OSC + LIGHTING");
    PanelPainting::drawPanelCard (g, programChangeCardArea + screenOrigin, "PROGRAM CHANGE");
    PanelPainting::drawPanelCard (g, automationRecordingCardArea + screenOrigin, "AUTOMATION RECORDING");
    PanelPainting::drawPanelCard (g, lightingCueCardArea + screenOrigin, "LIGHTING CUE");
}

//==================================================================================
void MidiLightingPanel::fillMidiDestinations (const NamedMidiRouteLists& routes, const juce::String& wantedRouteId)
{
    // The previous entry is copied by value before the list is cleared, because the pointer points
    // into midiDestinations.
    const auto* current = getSelectedMidiDestination();
    const MidiDestinationEntry previous = current != nullptr ? *current : MidiDestinationEntry {};
    const bool byId = wantedRouteId.isNotEmpty();

    // Cleared without notification, so refilling never fires midiDestinationChanged.
    midiDestinationSelector.clear (juce::dontSendNotification);
    midiDestinations.clear();

    int chosen = 0;
    // Output routes come first, then notes routes, each label ending in its kind's suffix. Item
    // ids are 1-based positions in midiDestinations; for example, two outputs and one notes route
    // get ids 1, 2 and 3.
    for (const auto& [kind, suffix] : { std::pair<NamedMidiRouteKind, const char*> { NamedMidiRouteKind::Output, "  - MIDI" },
                                                 { NamedMidiRouteKind::Notes, "  - Notes" } })
    {
        const auto& list = routes.forKind (kind);
        for (size_t i = 0; i < list.size(); ++i)
        {
            midiDestinations.push_back ({ kind, list[i].id });
            const int itemId = (int) midiDestinations.size();
            midiDestinationSelector.addItem (getMidiRouteLabel (list[i], kind, (int) i) + suffix, itemId);
            // When a wanted id is given, the kind is ignored, so if an output and a notes route
            // share the id, the later item is chosen. Otherwise both the id and the kind must
            // equal the previous choice.
            if (byId ? list[i].id == wantedRouteId : (list[i].id == previous.routeId && kind == previous.kind))
                chosen = itemId;
        }
    }

    // With no match the first item is chosen. An empty list selects nothing and leaves the
    // no-choices text showing.
    if (chosen == 0 && ! midiDestinations.empty())
        chosen = 1;
    if (chosen > 0)
        midiDestinationSelector.setSelectedId (chosen, juce::dontSendNotification);
}

const MidiDestinationEntry* MidiLightingPanel::getSelectedMidiDestination() const
{
    // Selected id 0 (nothing chosen) gives index -1, which fails the range check and returns null.
    // The returned pointer stays valid only until the next fillMidiDestinations.
    const int index = midiDestinationSelector.getSelectedId() - 1;
    return juce::isPositiveAndBelow (index, (int) midiDestinations.size()) ? &midiDestinations[(size_t) index] : nullptr;
}

void MidiLightingPanel::showMidiEventHints (const PlaylistItem* song, const NamedMidiRouteLists& routes)
{
    const auto* destination = getSelectedMidiDestination();
    // Without a song or a destination the field is emptied but stays enabled, and each tooltip
    // names what is missing.
    if (song == nullptr || destination == nullptr)
    {
        programChangeField.setEnabled (true);
        setProgramChangeButton.setEnabled (true);
        programChangeField.clear();
        setProgramChangeButton.setTooltip ("Select a track and MIDI destination");
        recordCcButton.setTooltip ("Select a MIDI destination for CC automation");
        recordNotesButton.setTooltip ("Select a MIDI destination for note automation");
        return;
    }

    const auto* group = findRouteEvents (*song, destination->kind, destination->routeId);
    // A negative pc means no Program Change is set and shows as an empty field. A song with no
    // group for this route also shows empty.
    programChangeField.setText (group != nullptr && group->pc >= 0 ? juce::String (group->pc) : juce::String(), false);

    const auto* route = findNamedMidiRoute (routes, destination->kind, destination->routeId);
    // A route that is gone, or has no name, is called "selected destination" in the tooltips.
    const auto name = route != nullptr && route->name.isNotEmpty() ? route->name : juce::String ("selected destination");

    programChangeField.setEnabled (true);
    setProgramChangeButton.setEnabled (true);
    setProgramChangeButton.setTooltip ("Set Program Change for " + name + ". Leave the value blank and press Set PC to disable it.");
    // The event counts show 0 while the song has no group for this route.
    recordCcButton.setTooltip ("Record CC automation for " + name + " (" + juce::String (group != nullptr ? group->ccEvents.size() : 0) + " events)");
    recordNotesButton.setTooltip ("Record MIDI notes for " + name + " (" + juce::String (group != nullptr ? group->noteEvents.size() : 0) + " events)");
}

void MidiLightingPanel::showRecordingState (bool ccRecording, bool noteRecording)
{
    // Only the texts change; the buttons' enabled states stay as they are.
    recordCcButton.setText (ccRecording ? "Stop CC" : "Record CC");
    recordNotesButton.setText (noteRecording ? "Stop Notes" : "Record / Import Notes...");
}
