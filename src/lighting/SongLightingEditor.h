#pragma once

#include "common/JuceHeaders.h"
#include "song/NamedMidiRoutes.h"

#include <functional>
#include <vector>

class LightingController;
class MidiLightingPanel;
class MidiManager;
class SetlistModel;
struct PlaylistItem;
enum class SongField;

// What the song lighting editor shows for a song (null: none selected) on its lighting route.
struct SongLightingView
{
    bool selected = false, osc = false, maestroOsc = false, recorded = false;
    int modeItem = 0;   // 0 nothing, 1 Single Cue, 2 Recorded Automation
    juce::String modeTooltip, setButtonText, setButtonTooltip, cueTooltip, maestroShowText, eventStatus;
};

// The lighting route a song names, or null.
const NamedMidiRoute* findSongLightingRoute (const PlaylistItem& song, const std::vector<NamedMidiRoute>& lightingRoutes);
// Recorded Automation counts only on a MIDI route: an OSC route plays the song's cues.
bool isRecordedLightingEffective (const PlaylistItem& song, const std::vector<NamedMidiRoute>& lightingRoutes);
SongLightingView describeSongLighting (const PlaylistItem* song, const std::vector<NamedMidiRoute>& lightingRoutes,
                                       bool recording);

// A typed lighting value checked for the route it is for: the value, or a refusal.
struct LightingValueCheck
{
    bool ok = false;
    int value = 0;
    juce::String title, text;
};
// Set Lighting's Single Cue value.
LightingValueCheck checkSongLightingCue (const NamedMidiRoute* route, const juce::String& typed);
// A section's lighting cue (an empty entry is refused).
LightingValueCheck checkSectionLightingCue (const NamedMidiRoute* route, const juce::String& typed);

// The main screen's song lighting editor: the selected song's lighting mode, Playback To route,
// Single Cue, MaestroDMX show name, section cues and the Record From input. It holds nothing:
// the song, the routes and the recording input live in their owners, the controls in the panel.
// Every edit is of the selected song; a dialog's answer finds its song by identity.
class SongLightingEditor
{
public:
    SongLightingEditor (SetlistModel& setlist, MidiManager& midi, LightingController& lighting, MidiLightingPanel& panel);

    // The route boxes filled again; a selected song without a route takes the first one (in
    // memory). Returns true when the recording input changed (the settings keep it).
    bool refreshRouteSummary();
    // The controls follow the selected song; faceShown: the MIDI / OSC Lighting face is up.
    void refresh (bool faceShown);

    // The handlers. Each returns true when the selected song changed.
    bool modeChosen();
    bool routeChosen();
    bool storeCue();

    // The Maestro Show dialog; `stored` runs with the song's row after a name was stored.
    void editShowName (std::function<void (int row)> stored);
    // A section's cue dialog; `stored` as above.
    void editSectionCue (int sectionIndex, std::function<void (int row)> stored);

    // The dialogs' answers, for the song with that identity (gone: nothing). True when stored.
    static bool applyShowName (SetlistModel& setlist, juce::uint64 songIdentity, const juce::String& text);
    static bool applySectionCue (SetlistModel& setlist, const std::vector<NamedMidiRoute>& lightingRoutes,
                                 juce::uint64 songIdentity, int sectionIndex, const juce::String& typed,
                                 const std::function<void (const juce::String& title, const juce::String& text)>& refuse);

private:
    const PlaylistItem* selectedSong() const;
    // Edits the selected song through the setlist.
    void editSelectedSong (SongField field, const std::function<void (PlaylistItem&)>& change);
    void tell (bool warning, const juce::String& title, const juce::String& text) const;

    SetlistModel& setlist;
    MidiManager& midi;
    LightingController& lighting;
    MidiLightingPanel& panel;
};
