#pragma once

#include "common/JuceHeaders.h"
#include <array>
#include <optional>

// Where every control of the main screen goes, and the rectangles the painting uses, as a
// plain function of the window size and the screen state. MainComponent::resized applies it.

// The controls the layout places, named as the main component's members.
enum class ScreenControl
{
    // header row
    showModeButton, helpButton, settingsButton, preShowCheckButton, intermissionButton, headerClickLabel,
    // setlist column
    songsSetlistsButton, expandSetlistButton, playlistBox, dropHintLabel,
    saveSetlistButton, removeTrackButton, clearSetlistButton,
    // middle and right columns
    selectedSongLabel, videoComponent, trackInfoTooltipLabel,
    // transport row
    playButton, pauseButton, stopButton, moveUpButton, moveDownButton, undockVideoButton, songNotesButton, liveExtendButton,
    // position strip
    positionLabel, lengthLabel,
    // song notes
    songNotesEditor, autoScrollToggle, findLyricsButton, notesTopButton,
    notesTextSizeLabel, notesTextSizeSlider, scrollSpeedLabel, scrollSpeedSlider, scrollDelayLabel, scrollDelaySlider,
    // bottom panel tabs
    trackTabButton, midiLightingTabButton,
    // TRACK tab
    volumeLabel, songGainSlider, targetLufsLabel, targetLufsField, analyseTrackButton, measuredLufsLabel,
    peakSafeLimiterToggle, analysePlaylistButton,
    keyLabel, keyDownButton, keyResetButton, keyUpButton, tempoLabel, tempoDownButton, tempoResetButton, tempoUpButton,
    resetKeyTempoButton, startEndButton, sectionsButton,
    songColourButton, afterSongButton, multitrackRoutingButton, editMultitrackButton, smartMixerButton,
    // MIDI / OSC Lighting tab
    midiDestinationLabel, midiDestinationSelector, programChangeField, setProgramChangeButton,
    recordCcButton, recordNotesButton,
    lightingModeSelector, playbackToLabel, lightingRouteSelector, recordFromLabel, recordFromSelector,
    lightingStatusLabel, recordLightingButton, clearLightingButton, maestroShowButton, lightingCueField, setLightingButton,

    count
};

// The bottom panel's two tabs.
enum class BottomPanelTab { track = 0, midiLighting = 1 };

struct MainScreenLayoutInput
{
    int width = 0, height = 0;
    bool showMode = false;
    bool setlistExpanded = false;
    bool preShowCheckActive = false;
    BottomPanelTab bottomPanelTab = BottomPanelTab::track;
    bool videoDocked = false;                     // the video component exists and is not undocked
    bool recordedLightingAutomation = false;      // the selected song's lighting mode
    bool maestroShowVisible = false;
};

struct MainScreenLayout
{
    using Rect = juce::Rectangle<int>;

    // Painted areas; an empty rectangle means "not shown". The header band runs across the
    // top of the screen, 64 px high at most.
    Rect headerArea, headerCaptionArea, preShowBannerArea, setlistPanelArea, trackInfoPanelArea,
         trackPanelArea, midiLightingPanelArea,
         audioLoudnessCardArea, performanceAdjustmentsCardArea, trackOptionsCardArea,
         programChangeCardArea, automationRecordingCardArea, lightingCueCardArea,
         notesPanelArea, positionBarArea;

    // Bounds of the child panels that hold the controls; empty when the panel is not shown.
    Rect bottomPanelArea;

    // Bounds of the controls this pass places. A control the pass leaves alone keeps its
    // bounds (no value); a control the pass hides gets an empty rectangle.
    std::array<std::optional<Rect>, (size_t) ScreenControl::count> controls;

    bool isPlaced (ScreenControl c) const { return controls[(size_t) c].has_value(); }
    Rect operator[] (ScreenControl c) const { return controls[(size_t) c].value_or (Rect()); }
    void place (ScreenControl c, Rect r) { controls[(size_t) c] = r; }
    void hide (ScreenControl c) { controls[(size_t) c] = Rect(); }
};

MainScreenLayout computeMainScreenLayout (const MainScreenLayoutInput&);

// A panel places the controls it owns at their rectangle minus its own origin on the screen,
// so they land on the same pixels as if the screen held them. Hidden ones stay empty.
void placePanelControls (const MainScreenLayout&, juce::Point<int> panelOrigin,
                         std::initializer_list<std::pair<ScreenControl, juce::Component*>> controls);
