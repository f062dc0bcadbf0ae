/*
 * Drives the lighting part of the MIDI lighting panel for the selected song. The free functions
 * sort a song's lighting route into generic OSC cue, other OSC, or MIDI with a timeline sync mode.
 * They build a SongLightingView of texts and flags from that, and check typed cue values against
 * the route's kind. SongLightingEditor fills the panel's selectors from the routes, shows or hides
 * controls according to the view, and writes the user's choices back through the setlist's edit
 * calls. The show-name and section-cue edits run in asynchronous modal dialogs. Their callbacks
 * find the song again by identity, because the row can move or vanish while a dialog is open.
 */
#include "lighting/SongLightingEditor.h"

#include "lighting/LightingController.h"
#include "midi/MidiLightingPanel.h"
#include "midi/MidiManager.h"
#include "song/SongMidiEvents.h"
#include "setlist/SetlistModel.h"

namespace
{
bool isGenericOsc (const NamedMidiRoute* r) { return r != nullptr && r->usesOsc() && r->lightingOscProfile == (int) LightingOscProfile::GenericOscCue; }
// Any OSC route whose profile is not the generic cue profile counts as the other OSC kind. A null
// route is neither kind.
bool isMaestroOsc (const NamedMidiRoute* r) { return r != nullptr && r->usesOsc() && ! isGenericOsc (r); }
// Matches only MIDI routes. An OSC route never matches, even when its stored sync mode equals
// mode.
bool isMidiSync (const NamedMidiRoute* r, LightingTimelineSyncMode mode)
{
    return r != nullptr && ! r->usesOsc() && r->lightingTimelineSyncMode == (int) mode;
}

// Lighting routes that use OSC get an "[OSC]" tag after their label so that the Playback To list
// tells them apart. Input routes never get the tag.
juce::String routeLabel (const std::vector<NamedMidiRoute>& routes, NamedMidiRouteKind kind, int index)
{
    auto label = getMidiRouteLabel (routes[(size_t) index], kind, index);
    if (kind == NamedMidiRouteKind::Lighting && routes[(size_t) index].usesOsc())
        label << "  [OSC]";
    return label;
}

// Searches by identity, not by row, because the dialog callbacks run after rows may have moved.
// Returns null once the song is gone.
const PlaylistItem* songWithIdentity (const SetlistModel& setlist, juce::uint64 identity)
{
    for (const auto& item : setlist.getItems())
        if (item.identity.get() == identity)
            return &item;
    return nullptr;
}

// Returns the song's current row, or -1 when no song has that identity. That row is what the
// stored callbacks receive.
int rowOf (const SetlistModel& setlist, juce::uint64 identity)
{
    const auto& items = setlist.getItems();
    for (int i = 0; i < items.size(); ++i)
        if (items.getReference (i).identity.get() == identity)
            return i;
    return -1;
}
} // namespace

// Returns the first route whose id equals the song's lightingRoute. An empty lightingRoute matches
// nothing, even a route whose id is empty.
const NamedMidiRoute* findSongLightingRoute (const PlaylistItem& song, const std::vector<NamedMidiRoute>& routes)
{
    for (const auto& r : routes)
        if (song.lightingRoute.isNotEmpty() && r.id == song.lightingRoute)
            return &r;
    return nullptr;
}

// Recorded automation is in effect only on a MIDI route or a missing route. On an OSC route,
// lightingMode stays stored but is overridden, so it returns when the route goes back to MIDI.
bool isRecordedLightingEffective (const PlaylistItem& song, const std::vector<NamedMidiRoute>& routes)
{
    const auto* route = findSongLightingRoute (song, routes);
    return song.lightingMode && ! (route != nullptr && route->usesOsc());
}

SongLightingView describeSongLighting (const PlaylistItem* song, const std::vector<NamedMidiRoute>& routes, bool recording)
{
    SongLightingView v;
    const auto* route = song != nullptr ? findSongLightingRoute (*song, routes) : nullptr;
    v.selected = song != nullptr;
    v.osc = route != nullptr && route->usesOsc();
    v.maestroOsc = isMaestroOsc (route);
    v.recorded = song != nullptr && isRecordedLightingEffective (*song, routes);
    // The mode item is 0 without a song, 2 when recorded automation is in effect, and otherwise 1
    // (Single Cue). For example, a song with lightingMode on, assigned to an OSC route, shows item
    // 1.
    v.modeItem = song == nullptr ? 0 : v.recorded ? 2 : 1;

    if (song == nullptr)
        v.modeTooltip = "Select a song in the playlist before editing its lighting mode.";
    else if (v.osc)
        v.modeTooltip = "OSC Lighting uses Single Cue plus the song's section cue markers. The song's Recorded MIDI Automation choice/data is preserved and returns if this route is switched back to MIDI.";
    else
        v.modeTooltip = "Single Cue sends one lighting command at song start. Recorded Automation replays timed PC/CC/Note events and can re-sync safely after Live Extend or a seek.";

    // The order of this chain matters: generic OSC first, then the other OSC profile, then the two
    // MIDI sync modes. Any other MIDI route, or a missing one, gets the plain PC/CC/Note texts.
    // Each branch sets its fields through comma expressions.
    if (isGenericOsc (route))
        v.setButtonText = "Set OSC Cue", v.setButtonTooltip = "Store the integer cue/scene value sent to this route's Generic OSC cue address.",
        v.cueTooltip = "Generic OSC cue/scene integer";
    else if (v.maestroOsc)
        v.setButtonText = "Set Maestro Cue", v.setButtonTooltip = "Store this song's MaestroDMX OSC cue index. Cue indices start at 1.",
        v.cueTooltip = "MaestroDMX OSC cue index (1 or higher)";
    else if (isMidiSync (route, LightingTimelineSyncMode::MaestroDmxMidi))
        v.setButtonText = "Set Maestro Cue Note",
        v.setButtonTooltip = "MaestroDMX MIDI Single Cue uses a raw cue-select Note on channel 16. The published direct cue range is Notes 29-127.",
        v.cueTooltip = "MaestroDMX MIDI cue-select Note number (29-127)";
    else if (isMidiSync (route, LightingTimelineSyncMode::CueByMidiNote))
        v.setButtonText = "Set Cue Note", v.setButtonTooltip = "Store the MIDI Note used to select this song's lighting cue/scene.",
        v.cueTooltip = "MIDI Note number used by the lighting system for this cue/scene";
    else
        v.setButtonText = "Light PC/CC/Note",
        v.setButtonTooltip = "Store this song's Single Cue value using the Lighting Type configured for the selected MIDI route.",
        v.cueTooltip = "Single Cue MIDI value (0-127)";

    const auto show = song != nullptr ? song->lightingOscShow.trim() : juce::String();
    // A show name that is blank after trimming leaves the button with its default text.
    v.maestroShowText = show.isEmpty() ? juce::String ("Maestro Show...") : "Maestro Show: " + show;

    // Counts the events in the group of the song's current lightingRoute, so the count is 0 when
    // that route has no group yet. While a recording runs, the status shows the recording text
    // instead of the count.
    int events = 0;
    if (song != nullptr)
        if (const auto* group = findRouteEvents (*song, NamedMidiRouteKind::Lighting, song->lightingRoute))
            events = group->pcEvents.size() + group->ccEvents.size() + group->noteEvents.size();
    v.eventStatus = recording ? juce::String ("Recording...") : "Events: " + juce::String (events);
    return v;
}

LightingValueCheck checkSongLightingCue (const NamedMidiRoute* route, const juce::String& typed)
{
    // getIntValue reads a leading number, so "12abc" gives 12 and "-5" gives -5.
    const int value = typed.getIntValue();   // no digits read as 0
    if (isMaestroOsc (route))
    {
        // The other OSC kind refuses 0 and below and caps high values instead of refusing them, so
        // 1234567 is stored as 999999.
        if (value <= 0)
            return { false, 0, "MaestroDMX Cue Index", "Enter the MaestroDMX cue index starting at 1." };
        return { true, juce::jmin (value, 999999), {}, {} };
    }
    if (isGenericOsc (route))
        return { true, juce::jlimit (0, 999999, value), {}, {} };

    // MIDI values are clamped rather than refused: 200 becomes 127 and -5 becomes 0. Only the sync
    // mode with a floor of 29 refuses, and it checks after clamping, so 20 stays 20 and is
    // refused.
    const int note = juce::jlimit (0, 127, value);
    if (isMidiSync (route, LightingTimelineSyncMode::MaestroDmxMidi) && note <= 28)
        return { false, 0, "MaestroDMX Cue Note",
                 "MaestroDMX MIDI direct cue selection uses Notes 29-127 on channel 16. Enter the MIDI cue Note, not the cue number." };
    return { true, note, {}, {} };
}

LightingValueCheck checkSectionLightingCue (const NamedMidiRoute* route, const juce::String& typed)
{
    const auto text = typed.trim();
    // Unlike the song cue, the section cue input must be one to six digits and nothing else. Any
    // other input becomes -1, which every range below refuses; "1.5" and "1234567" both end up as
    // -1.
    const bool digits = text.isNotEmpty() && text.length() <= 6 && text.containsOnly ("0123456789");
    const int value = digits ? text.getIntValue() : -1;
    const auto check = [value] (int low, int high, const char* refusal) -> LightingValueCheck
    {
        if (value >= low && value <= high)
            return { true, value, {}, {} };
        return { false, 0, "Invalid Lighting Value", refusal };
    };
    // The route's kind picks the range, in the same order as describeSongLighting. Plain MIDI
    // routes and a null route fall through to 0..127.
    if (isGenericOsc (route))
        return check (0, 999999, "Enter a non-negative OSC cue value.");
    if (isMaestroOsc (route))
        return check (1, 999999, "Enter a MaestroDMX OSC cue index from 1 upward.");
    if (isMidiSync (route, LightingTimelineSyncMode::MaestroDmxMidi))
        return check (29, 127, "Enter a MaestroDMX MIDI cue-select Note from 29 to 127.");
    return check (0, 127, "Enter a MIDI value from 0 to 127.");
}

//==================================================================================
SongLightingEditor::SongLightingEditor (SetlistModel& s, MidiManager& m, LightingController& l, MidiLightingPanel& p)
    : setlist (s), midi (m), lighting (l), panel (p)
{
}

// Returns null when the selected row is out of range, for example -1 when nothing is selected.
const PlaylistItem* SongLightingEditor::selectedSong() const
{
    const int row = setlist.getSelectedRow();
    return juce::isPositiveAndBelow (row, setlist.getItems().size()) ? &setlist.getItems().getReference (row) : nullptr;
}

// Passes the selected row straight through. Callers check selectedSong first.
void SongLightingEditor::editSelectedSong (SongField field, const std::function<void (PlaylistItem&)>& change)
{
    setlist.editSongAt (setlist.getSelectedRow(), field, change);
}

void SongLightingEditor::tell (bool warning, const juce::String& title, const juce::String& text) const
{
    if (lighting.showMessage)
        lighting.showMessage (warning, title, text);
}

// Rebuilds both selectors from the current routes. Item ids are the route index plus one, so 0
// means nothing is chosen. Returns true only when the Record From choice changed the stored
// recording input route id.
bool SongLightingEditor::refreshRouteSummary()
{
    const auto& routes = midi.getRoutes();
    const auto* song = selectedSong();

    auto& playbackTo = panel.lightingRouteSelector;
    playbackTo.clear (juce::dontSendNotification);
    int chosen = 0;
    for (int i = 0; i < (int) routes.lighting.size(); ++i)
    {
        playbackTo.addItem (routeLabel (routes.lighting, NamedMidiRouteKind::Lighting, i), i + 1);
        if (song != nullptr && routes.lighting[(size_t) i].id == song->lightingRoute)
            chosen = i + 1;
    }
    // A song whose route is not in the list still shows the first route. Only a song with no route
    // at all is given that route's id, through an in-memory edit.
    if (chosen == 0 && ! routes.lighting.empty())
    {
        chosen = 1;
        if (song != nullptr && song->lightingRoute.isEmpty())   // saved with the next change of the set
            editSelectedSong (SongField::inMemory, [&routes] (PlaylistItem& s) { s.lightingRoute = routes.lighting.front().id; });
    }
    playbackTo.setSelectedId (chosen, juce::dontSendNotification);

    auto& recordFrom = panel.recordFromSelector;
    recordFrom.clear (juce::dontSendNotification);
    int input = 0;
    for (int i = 0; i < (int) routes.inputs.size(); ++i)
    {
        recordFrom.addItem (routeLabel (routes.inputs, NamedMidiRouteKind::Input, i), i + 1);
        if (routes.inputs[(size_t) i].id == lighting.getRecordingInputRouteId())
            input = i + 1;
    }
    // When the stored input route is not in the list, the first input whose status is 1 is
    // preferred, and failing that the first input.
    for (int i = 0; i < (int) routes.inputs.size() && input == 0; ++i)
        if (midi.getRouteStatus (routes.inputs[(size_t) i], NamedMidiRouteKind::Input) == 1)
            input = i + 1;
    if (input == 0 && ! routes.inputs.empty())
        input = 1;
    recordFrom.setSelectedId (input, juce::dontSendNotification);

    // With no inputs at all the stored id stays, so the method returns false.
    const auto inputId = input > 0 ? routes.inputs[(size_t) input - 1].id : lighting.getRecordingInputRouteId();
    if (inputId == lighting.getRecordingInputRouteId())
        return false;
    lighting.setRecordingInputRouteId (inputId);
    return true;
}

// face gates visibility only. When it is false the controls are hidden, but their enabled state,
// texts and mode item still follow the selected song.
void SongLightingEditor::refresh (bool face)
{
    const auto* song = selectedSong();
    const auto v = describeSongLighting (song, midi.getRoutes().lighting, lighting.isRecordingActive());
    const bool shown = face && v.selected;

    auto& mode = panel.lightingModeSelector;
    mode.setEnabled (v.selected);
    // Item 2, Recorded Automation, cannot be picked on an OSC route.
    mode.setItemEnabled (2, ! v.osc);
    mode.setSelectedId (v.modeItem, juce::dontSendNotification);
    mode.setTooltip (v.modeTooltip);

    panel.playbackToLabel.setVisible (shown);
    panel.lightingRouteSelector.setVisible (shown);
    panel.lightingRouteSelector.setEnabled (v.selected);

    // The cue field and its button belong to Single Cue, so they are hidden and disabled while
    // recorded automation is in effect.
    for (juce::Component* c : { (juce::Component*) &panel.lightingCueField, (juce::Component*) &panel.setLightingButton })
    {
        c->setVisible (shown && ! v.recorded);
        c->setEnabled (v.selected && ! v.recorded);
    }
    panel.setLightingButton.setText (v.setButtonText);
    panel.setLightingButton.setTooltip (v.setButtonTooltip);
    panel.lightingCueField.setTooltip (v.cueTooltip);

    panel.maestroShowButton.setVisible (shown && v.maestroOsc);
    panel.maestroShowButton.setEnabled (shown && v.maestroOsc);
    panel.maestroShowButton.setButtonText (v.maestroShowText);

    for (juce::Component* c : { (juce::Component*) &panel.recordFromLabel, (juce::Component*) &panel.recordFromSelector,
                                (juce::Component*) &panel.recordLightingButton, (juce::Component*) &panel.clearLightingButton,
                                (juce::Component*) &panel.lightingStatusLabel })
    {
        // The recording controls are visible only in recorded mode, but they are always enabled.
        c->setVisible (shown && v.recorded);
        c->setEnabled (true);
    }
    panel.lightingStatusLabel.setText (v.eventStatus, juce::dontSendNotification);
    panel.recordLightingButton.setText (lighting.isRecordingActive() ? "Stop Lighting" : "Record Lighting");
}

// Returns true whenever a song is selected, whether or not the chosen mode was accepted.
bool SongLightingEditor::modeChosen()
{
    const auto* song = selectedSong();
    if (song == nullptr)
        return false;
    const bool wantsRecorded = panel.lightingModeSelector.getSelectedId() == 2;
    const auto* route = findSongLightingRoute (*song, midi.getRoutes().lighting);
    // Choosing recorded mode on an OSC route is refused. lightingMode is forced off, the selector
    // goes back to item 1, and the user gets an information box.
    if (wantsRecorded && route != nullptr && route->usesOsc())
    {
        editSelectedSong (SongField::lighting, [] (PlaylistItem& s) { s.lightingMode = false; });
        panel.lightingModeSelector.setSelectedId (1, juce::dontSendNotification);
        tell (false, "OSC Uses Section Cues",
              "Recorded Lighting Automation is the existing MIDI event lane. For OSC routes, use the song cue plus section lighting cues; MIDI recording remains unchanged on MIDI routes.");
        return true;
    }
    editSelectedSong (SongField::lighting, [wantsRecorded] (PlaylistItem& s) { s.lightingMode = wantsRecorded; });
    return true;
}

bool SongLightingEditor::routeChosen()
{
    const auto* song = selectedSong();
    const int index = panel.lightingRouteSelector.getSelectedId() - 1;
    const auto& routes = midi.getRoutes().lighting;
    if (song == nullptr || ! juce::isPositiveAndBelow (index, (int) routes.size()))
        return false;
    // findOrAddRouteEvents creates the song's lighting group for the new route if there is none
    // yet.
    editSelectedSong (SongField::lighting, [id = routes[(size_t) index].id] (PlaylistItem& s)
    {
        s.lightingRoute = id;
        findOrAddRouteEvents (s, NamedMidiRouteKind::Lighting, s.lightingRoute, true);
    });
    return true;
}

// Does nothing in recorded mode. A refused value raises a warning. An accepted value is written
// back to the field as stored, so "200" on a plain MIDI route shows 127.
bool SongLightingEditor::storeCue()
{
    const auto* song = selectedSong();
    const auto& routes = midi.getRoutes().lighting;
    if (song == nullptr || isRecordedLightingEffective (*song, routes))
        return false;
    const auto check = checkSongLightingCue (findSongLightingRoute (*song, routes), panel.lightingCueField.getText());
    if (! check.ok)
    {
        tell (true, check.title, check.text);
        return false;
    }
    editSelectedSong (SongField::lighting, [cue = check.value] (PlaylistItem& s) { s.lightingCue = cue; });
    panel.lightingCueField.setText (juce::String (check.value), false);
    return true;
}

void SongLightingEditor::editShowName (std::function<void (int row)> stored)
{
    const auto* song = selectedSong();
    if (song == nullptr)
        return;
    if (! isMaestroOsc (findSongLightingRoute (*song, midi.getRoutes().lighting)))
    {
        tell (false, "MaestroDMX OSC Route Required", "Choose a Lighting route set to OSC / MaestroDMX first.");
        return;
    }

    // The window is created with new and handed to enterModalState with deleteWhenDismissed set,
    // so it frees itself once dismissed.
    auto* dialog = new juce::AlertWindow ("MaestroDMX Show",
                                          "Enter the exact saved MaestroDMX show name for this Dazod song. Leave it blank if Dazod should keep the currently loaded Maestro show.",
                                          juce::MessageBoxIconType::QuestionIcon, &panel);
    dialog->addTextEditor ("showName", song->lightingOscShow, "Maestro show name");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The panel goes before the setlist it shows: while it is there, so is the song list.
    juce::Component::SafePointer<MidiLightingPanel> screen (&panel);
    auto& songs = setlist;
    // Only the identity is captured, not the song pointer. The callback edits whichever row holds
    // that song when Save is pressed.
    const auto identity = song->identity.get();
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([screen, &songs, identity, dialog, stored] (int result)
    {
        // Acts only on Save and only while the panel still exists. stored runs only when
        // applyShowName reports that the edit was made.
        if (result == 1 && screen != nullptr && applyShowName (songs, identity, dialog->getTextEditorContents ("showName")) && stored)
            stored (rowOf (songs, identity));
    }), true);
}

bool SongLightingEditor::applyShowName (SetlistModel& songs, juce::uint64 identity, const juce::String& text)
{
    // Trimmed before it is stored. A blank name is allowed and stored as empty.
    return songs.editSong (identity, SongField::lighting, [show = text.trim()] (PlaylistItem& s) { s.lightingOscShow = show; });
}

void SongLightingEditor::editSectionCue (int sectionIndex, std::function<void (int row)> stored)
{
    const auto* song = selectedSong();
    if (song == nullptr || ! juce::isPositiveAndBelow (sectionIndex, song->sections.size()))
        return;
    // A song without a route gets a warning. A route id that matches no route returns silently.
    if (song->lightingRoute.isEmpty())
    {
        tell (true, "Lighting Route Needed", "Choose this song's Lighting Playback To route first, then set the section lighting cue.");
        return;
    }
    const auto& routes = midi.getRoutes().lighting;
    const auto* route = findSongLightingRoute (*song, routes);
    if (route == nullptr)
        return;
    // The group is made before the chase-disabled check, so even a refused edit leaves the song
    // with a lighting group for its route.
    editSelectedSong (SongField::inMemory, [] (PlaylistItem& s) { findOrAddRouteEvents (s, NamedMidiRouteKind::Lighting, s.lightingRoute, true); });
    if (isMidiSync (route, LightingTimelineSyncMode::NoLightingChase))
    {
        tell (false, "Lighting Chase Disabled",
              "This MIDI Lighting route is set to No lighting chase. Choose a chase mode if you want section re-entry cues.");
        return;
    }

    // The last three cases depend on the controller's message type rather than on the route.
    juce::String message, label;
    if (isGenericOsc (route))
        message = "Enter the integer cue/scene value Dazod should send to this route's Generic OSC cue address when the section is entered.", label = "OSC cue value";
    else if (isMaestroOsc (route))
        message = "Enter the MaestroDMX cue index for this section. OSC cue indices start at 1 and are not limited by MIDI's 0-127 range.", label = "Maestro cue index";
    else if (isMidiSync (route, LightingTimelineSyncMode::MaestroDmxMidi))
        message = "Enter the MaestroDMX direct cue-select MIDI Note for this section (29-127). Cue 1 starts at Note 29.", label = "Maestro cue MIDI Note";
    else if (isMidiSync (route, LightingTimelineSyncMode::CueByMidiNote))
        message = "Enter the MIDI Note (0-127) that selects this section's lighting cue/scene.", label = "Lighting MIDI Note";
    else if (lighting.getMessageType() == LightingMessageType::programChange)
        message = "Enter the Program Change value (0-127) to send when this section is entered.", label = "Lighting Program";
    else if (lighting.getMessageType() == LightingMessageType::controlChange)
        message = "Enter the CC value (0-127) to send on the configured Lighting CC number when this section is entered.", label = "Lighting CC value";
    else
        message = "Enter the MIDI Note (0-127) to send when this section is entered.", label = "Lighting MIDI Note";

    const int cue = song->sections.getReference (sectionIndex).cueIndex;
    auto* dialog = new juce::AlertWindow ("Section Lighting Cue", message, juce::MessageBoxIconType::QuestionIcon, &panel);
    // A negative cueIndex opens the dialog with an empty field.
    dialog->addTextEditor ("cueValue", cue >= 0 ? juce::String (cue) : juce::String(), label);
    if (auto* field = dialog->getTextEditor ("cueValue"))
        field->setInputRestrictions (route->usesOsc() ? 6 : 3, "0123456789");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<MidiLightingPanel> screen (&panel);
    auto& songs = setlist;
    auto& owner = lighting;
    const auto routeCopy = *route;   // the kind the dialog was opened for
    const auto identity = song->identity.get();
    // [=] copies screen, dialog, routeCopy, identity, sectionIndex and stored, so nothing else
    // from this call is needed after it returns.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([=, &songs, &owner] (int result)
    {
        if (result != 1 || screen == nullptr)
            return;
        const auto refuse = [&owner] (const juce::String& title, const juce::String& text)
        {
            if (owner.showMessage)
                owner.showMessage (true, title, text);
        };
        // The value is checked against the route copied when the dialog opened, not against the
        // current routes, and a refusal appears in a warning box.
        if (applySectionCue (songs, { routeCopy }, identity, sectionIndex, dialog->getTextEditorContents ("cueValue"), refuse) && stored)
            stored (rowOf (songs, identity));
    }), true);
}

// Finds the song by identity and checks the value against its route in routes. If the song's route
// id is not among them, the first route is used instead. For example, when the song's route
// changed while the dialog was open, the single routeCopy still decides the range. Returns whether
// the setlist edit succeeded.
bool SongLightingEditor::applySectionCue (SetlistModel& songs, const std::vector<NamedMidiRoute>& routes, juce::uint64 identity,
                                          int sectionIndex, const juce::String& typed,
                                          const std::function<void (const juce::String&, const juce::String&)>& refuse)
{
    const auto* song = songWithIdentity (songs, identity);
    if (song == nullptr || ! juce::isPositiveAndBelow (sectionIndex, song->sections.size()))
        return false;
    const auto* route = findSongLightingRoute (*song, routes);
    const auto check = checkSectionLightingCue (route != nullptr ? route : (routes.empty() ? nullptr : &routes.front()), typed);
    if (! check.ok)
    {
        if (refuse)
            refuse (check.title, check.text);
        return false;
    }
    return songs.editSong (identity, SongField::lighting,
                           [sectionIndex, cue = check.value] (PlaylistItem& s) { s.sections.getReference (sectionIndex).cueIndex = cue; });
}
