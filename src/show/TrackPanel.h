#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "song/MarkerRules.h"
#include "ui/MainScreenLayout.h"
#include "show/ShowController.h"
#include "show/SongAnalysis.h"

struct SongColourChoice;

// The TRACK tab of the bottom panel: the selected song's level and loudness, its key and
// tempo, and its options. What a control does is an action the root wires to an owner; the
// panel shows what the show and the analysis report, and the root hands it the selected song's
// other values.
class TrackPanel : public juce::Component,
                   private ShowController::Listener,
                   private SongAnalysis::Listener
{
public:
    struct Actions
    {
        std::function<void()> keyDown, keyReset, keyUp, tempoDown, tempoReset, tempoUp, resetKeyTempo,
                              startEnd, sections, songColour, afterSong,
                              multitrackRouting, editMultitrack, smartMixer, analyseTrack, analysePlaylist;
        std::function<void (double gainDb)> gainChanged;
        std::function<void (float targetLufs)> targetLufsTyped;
        std::function<void (bool on)> limiterToggled;
    };

    TrackPanel();
    ~TrackPanel() override;

    Actions actions;

    // The song's gain as the show sets it, and the loudness texts and Analyse Track's state as
    // the analysis reports them.
    void listenTo (ShowController& show, SongAnalysis& analysis);

    // The selected song's colour on the Song Colour button (disabled with no song selected).
    void showSongColour (bool songSelected, juce::uint32 argb);
    // The colour menu under the Song Colour button; a chosen colour goes to `chosen`.
    void showSongColourMenu (std::function<void (const SongColourChoice* choice)> chosen);
    // After Song for the selected song (disabled with none selected): stop, or play the next song.
    void showAfterSong (bool songSelected, bool playNext);
    // The key, tempo, Start / End and reset buttons: their texts, tooltips and whether they work.
    void showAdjustmentStates (const MarkerRules::AdjustmentButtonStates& states);
    // The Peak Safe Limiter toggle as the settings have it.
    void showLimiterEnabled (bool on) { peakSafeLimiterToggle.setToggleState (on, juce::dontSendNotification); }

    // Places the controls from the screen layout; the panel's own bounds are set by its parent.
    void applyLayout (const MainScreenLayout&);
    void setControlsVisible (bool visible);
    void repaintPerformanceAdjustments() { repaint (performanceAdjustmentsCardArea); }

    void paint (juce::Graphics&) override;

    // Performance adjustments
    juce::Label keyLabel, tempoLabel;
    IconTextButton keyDownButton { "-" }, keyResetButton { "0 st" }, keyUpButton { "+" },
                   tempoDownButton { "-" }, tempoResetButton { "100%" }, tempoUpButton { "+" },
                   resetKeyTempoButton { "Reset Key + Tempo" }, startEndButton { "Start / End" },
                   sectionsButton { "Sections" };

    // Track options
    IconTextButton songColourButton { "Song Colour: None" }, afterSongButton { "After Song: STOP" },
                   multitrackRoutingButton { "Multitrack Routing" }, editMultitrackButton { "Edit Multitrack" },
                   smartMixerButton { "Smart Mixer" };

    // Audio and loudness
    juce::Label volumeLabel, targetLufsLabel;
    juce::Slider songGainSlider;
    juce::TextEditor targetLufsField;
    juce::TextButton analyseTrackButton { "Analyse Track" }, analysePlaylistButton { "Analyse Playlist" };
    juce::ToggleButton peakSafeLimiterToggle { "Peak Safe Limiter" };
    juce::Label measuredLufsLabel;

private:
    ShowController* shownShow = nullptr;
    SongAnalysis* shownAnalysis = nullptr;

    void songGainShown (double gainDb) override;
    void analyseTrackEnabledChanged (bool enabled) override;
    void measuredLoudnessTextChanged (const juce::String& text) override;
    void playlistAnalysisTextChanged (const juce::String& text) override;

    juce::Rectangle<int> audioLoudnessCardArea, performanceAdjustmentsCardArea, trackOptionsCardArea;
    juce::Point<int> screenOrigin;   // where the panel sits on the main screen

    std::vector<juce::Component*> allControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackPanel)
};
