/*
 * Builds the TRACK panel's controls, sends each press or edit to the matching Actions callback,
 * and shows the values that the show, the analysis and the root push to it. The constructor sets
 * up every control and adds everything in allControls. applyLayout keeps the card areas relative
 * to the panel and places the controls, and paint draws them back in main-screen coordinates.
 * listenTo registers the panel with both owners, and the destructor unregisters it only from the
 * ones it was given. Methods that show a value use dontSendNotification, so a value shown from
 * outside never comes back out through an action.
 */
#include "show/TrackPanel.h"
#include "ui/ControlSetup.h"
#include "ui/PanelPainting.h"
#include "setlist/SetlistEditing.h"

using namespace ControlSetup;

TrackPanel::TrackPanel()
{
    // Clicks between the controls reach the screen behind.
    setInterceptsMouseClicks (false, true);
    // The frame stays inside the bounds; clipping to them would shade its right edge a level
    // darker than the same frame drawn on the screen itself.
    setPaintingIsUnclipped (true);

    const auto white = juce::Colours::white;

    setUpIconButton (multitrackRoutingButton, "route.svg", "Routing", white, defaultButtonBackground,
                [this] { call (actions.multitrackRouting); });
    setUpIconButton (editMultitrackButton, "sliders-horizontal.svg", "Edit selected multitrack", white, defaultButtonBackground,
                [this] { call (actions.editMultitrack); });
    setUpIconButton (smartMixerButton, "sliders-horizontal.svg",
                "Open Dazod Smart Mixer setup, batch Smart FX processing, or edit the selected song. "
                "Dazod internal levels and LUFS remain independent.",
                juce::Colour (0xff72c7ff), defaultButtonBackground, [this] { call (actions.smartMixer); });

    const auto keyTempoLabelFont = juce::Font (11.5f, juce::Font::bold);
    setUpLabel (keyLabel, "Key", juce::Justification::centredLeft, 0.62f, keyTempoLabelFont);
    setUpLabel (tempoLabel, "Tempo", juce::Justification::centredLeft, 0.62f, keyTempoLabelFont);

    // The key and tempo buttons have no icon, so they show only the text given in the header ("-",
    // "0 st", "+" and so on); showAdjustmentStates later replaces the texts of the reset buttons.
    setUpIconButton (keyDownButton, nullptr, "Lower this song by one semitone (live range: -3 to +3)",
                white, stepperBackground, [this] { call (actions.keyDown); });
    setUpIconButton (keyResetButton, nullptr, "Click to return this song to its original key",
                white, valueBackground, [this] { call (actions.keyReset); });
    setUpIconButton (keyUpButton, nullptr, "Raise this song by one semitone (live range: -3 to +3)",
                white, stepperBackground, [this] { call (actions.keyUp); });
    setUpIconButton (tempoDownButton, nullptr, "Slow this song by one percent (live range: 80% to 120%)",
                white, stepperBackground, [this] { call (actions.tempoDown); });
    setUpIconButton (tempoResetButton, nullptr, "Click to return this song to its original tempo",
                white, valueBackground, [this] { call (actions.tempoReset); });
    setUpIconButton (tempoUpButton, nullptr, "Speed this song up by one percent (live range: 80% to 120%)",
                white, stepperBackground, [this] { call (actions.tempoUp); });
    setUpIconButton (resetKeyTempoButton, nullptr, "Return the selected song to its original key and tempo",
                white, stepperBackground, [this] { call (actions.resetKeyTempo); });
    setUpIconButton (startEndButton, nullptr,
                "Edit this song's Start and End points without playing it. Drag the green and amber timeline "
                "markers; press Done when finished.",
                white, stepperBackground, [this] { call (actions.startEnd); });
    setUpIconButton (sectionsButton, nullptr,
                "Open the large Song Timeline waveform editor for musical sections, Live Extend and MIDI / OSC "
                "lighting cues.",
                white, defaultButtonBackground, [this] { call (actions.sections); });
    setUpIconButton (songColourButton, "circle.svg",
                "Choose the colour marker shown for this song in the setlist. Choose None to remove the marker.",
                white.withAlpha (0.45f), darkBlueBackground, [this] { call (actions.songColour); });
    setUpIconButton (afterSongButton, "play.svg",
                "Choose what Dazod does when this song reaches its natural end. STOP waits; PLAY NEXT hands "
                "directly to the next playlist item. The Stop button always stops immediately.",
                white, juce::Colour (0xff3a2227), [this] { call (actions.afterSong); });

    // Level and loudness
    setUpLabel (volumeLabel, "Volume:", juce::Justification::centredLeft);
    setUpSlider (songGainSlider, -24.0, 12.0, 0.1, 0.0, 70, 20, " dB");
    // Fires only for the user's own changes: songGainShown sets the value without notification, so
    // a gain reported by the show is not sent back as an edit.
    songGainSlider.onValueChange = [this]
    {
        // Each action may be left unset, so it is checked before it is called.
        if (actions.gainChanged)
            actions.gainChanged (songGainSlider.getValue());
    };

    setUpLabel (targetLufsLabel, "Target LUFS:", juce::Justification::centredLeft);
    targetLufsField.setJustification (juce::Justification::centredLeft);
    // Allows at most six characters, taken from digits, minus and point; the default "-15.0" uses
    // five. A partial entry such as "-" reads as 0 through getFloatValue and is passed on like
    // that.
    targetLufsField.setInputRestrictions (6, "-0123456789.");
    // False sends no change message, so the default target does not reach targetLufsTyped until
    // the user types.
    targetLufsField.setText ("-15.0", false);
    targetLufsField.onTextChange = [this]
    {
        if (actions.targetLufsTyped)
            actions.targetLufsTyped (targetLufsField.getText().getFloatValue());
    };

    analyseTrackButton.setTooltip ("Analyse and auto-level the selected audio track or complete multitrack mix.");
    analyseTrackButton.onClick = [this] { call (actions.analyseTrack); };
    analysePlaylistButton.setTooltip ("Analyse and auto-level every audio and multitrack item in the current show playlist.");
    analysePlaylistButton.onClick = [this] { call (actions.analysePlaylist); };

    setUpLabel (measuredLufsLabel, "Measured: -- LUFS", juce::Justification::centredLeft);

    // The toggle starts on without a callback; showLimiterEnabled later sets it from the settings,
    // also silently.
    peakSafeLimiterToggle.setToggleState (true, juce::dontSendNotification);
    peakSafeLimiterToggle.setTooltip ("Post-gain safety limiter with a -1.0 dBFS sample-peak ceiling.");
    peakSafeLimiterToggle.onClick = [this]
    {
        if (actions.limiterToggled)
            actions.limiterToggled (peakSafeLimiterToggle.getToggleState());
    };

    // allControls is the one list that both adding and setControlsVisible use. A new control must
    // go into it and into applyLayout's table, or it is never shown or never placed.
    for (auto* c : allControls())
        addAndMakeVisible (c);
}

std::vector<juce::Component*> TrackPanel::allControls()
{
    return { &volumeLabel, &songGainSlider, &targetLufsLabel, &targetLufsField, &analyseTrackButton,
             &analysePlaylistButton, &measuredLufsLabel, &peakSafeLimiterToggle, &multitrackRoutingButton,
             &editMultitrackButton, &smartMixerButton, &songColourButton, &afterSongButton, &keyLabel, &tempoLabel,
             &keyDownButton, &keyResetButton, &keyUpButton, &tempoDownButton, &tempoResetButton, &tempoUpButton,
             &resetKeyTempoButton, &startEndButton, &sectionsButton };
}

void TrackPanel::setControlsVisible (bool visible)
{
    for (auto* c : allControls())
        c->setVisible (visible);
}

// The layout gives every area in main-screen coordinates; subtracting the panel's origin makes
// them local. For example, a panel at (10, 500) with a card at (20, 520) stores the card at (10,
// 20), which is what repaintPerformanceAdjustments needs.
void TrackPanel::applyLayout (const MainScreenLayout& layout)
{
    const auto origin = layout.trackPanelArea.getPosition();
    screenOrigin = origin;
    audioLoudnessCardArea = layout.audioLoudnessCardArea - origin;
    performanceAdjustmentsCardArea = layout.performanceAdjustmentsCardArea - origin;
    trackOptionsCardArea = layout.trackOptionsCardArea - origin;

    using C = ScreenControl;
    // Pairs each layout entry with its control and hands over the panel's origin with them.
    placePanelControls (layout, origin, {
        { C::volumeLabel, &volumeLabel }, { C::songGainSlider, &songGainSlider },
        { C::targetLufsLabel, &targetLufsLabel }, { C::targetLufsField, &targetLufsField },
        { C::analyseTrackButton, &analyseTrackButton }, { C::measuredLufsLabel, &measuredLufsLabel },
        { C::peakSafeLimiterToggle, &peakSafeLimiterToggle }, { C::analysePlaylistButton, &analysePlaylistButton },
        { C::keyLabel, &keyLabel }, { C::keyDownButton, &keyDownButton }, { C::keyResetButton, &keyResetButton },
        { C::keyUpButton, &keyUpButton }, { C::tempoLabel, &tempoLabel }, { C::tempoDownButton, &tempoDownButton },
        { C::tempoResetButton, &tempoResetButton }, { C::tempoUpButton, &tempoUpButton },
        { C::resetKeyTempoButton, &resetKeyTempoButton }, { C::startEndButton, &startEndButton },
        { C::sectionsButton, &sectionsButton },
        { C::songColourButton, &songColourButton }, { C::afterSongButton, &afterSongButton },
        { C::multitrackRoutingButton, &multitrackRoutingButton }, { C::editMultitrackButton, &editMultitrackButton },
        { C::smartMixerButton, &smartMixerButton } });
}

// With screenOrigin (10, 500), the local bounds plus the origin give (10, 500, w, h). The shifted
// graphics origin then draws that rectangle at the panel's (0, 0), and the cards likewise at their
// stored local places.
void TrackPanel::paint (juce::Graphics& g)
{
    // Drawn in the main screen's coordinates, so the frame and card corners come out exactly as
    // when the screen painted them itself.
    g.setOrigin (-screenOrigin);
    PanelPainting::drawMainPanel (g, getLocalBounds() + screenOrigin, "TRACK");
    PanelPainting::drawPanelCard (g, audioLoudnessCardArea + screenOrigin, "AUDIO & LOUDNESS");
    PanelPainting::drawPanelCard (g, performanceAdjustmentsCardArea + screenOrigin, "PERFORMANCE ADJUSTMENTS");
    PanelPainting::drawPanelCard (g, trackOptionsCardArea + screenOrigin, "TRACK OPTIONS");
}

// The pointers are null unless listenTo ran, so a panel that never listened unregisters from
// nothing; the show and the analysis it was given must still exist here.
TrackPanel::~TrackPanel()
{
    if (shownShow != nullptr)
        shownShow->removeListener (this);
    if (shownAnalysis != nullptr)
        shownAnalysis->removeListener (this);
}

// Keeps both owners so that the destructor can remove the panel from their listener lists.
void TrackPanel::listenTo (ShowController& show, SongAnalysis& analysis)
{
    shownShow = &show;
    shownAnalysis = &analysis;
    show.addListener (this);
    analysis.addListener (this);
}

// Silent updates, so showing a gain does not trigger gainChanged.
void TrackPanel::songGainShown (double gainDb) { songGainSlider.setValue (gainDb, juce::dontSendNotification); }
void TrackPanel::analyseTrackEnabledChanged (bool enabled) { analyseTrackButton.setEnabled (enabled); }
void TrackPanel::measuredLoudnessTextChanged (const juce::String& text) { measuredLufsLabel.setText (text, juce::dontSendNotification); }
void TrackPanel::playlistAnalysisTextChanged (const juce::String& text) { analysePlaylistButton.setButtonText (text); }

// An argb of 0 counts as no colour. With no song selected the button reads None with a faded white
// icon, whatever argb holds.
void TrackPanel::showSongColour (bool songSelected, juce::uint32 argb)
{
    juce::String name ("None");
    auto iconColour = juce::Colours::white.withAlpha (0.45f);
    if (songSelected && argb != 0)
    {
        name = getSongColourName (argb);
        iconColour = juce::Colour (argb);
    }

    songColourButton.setEnabled (songSelected);
    songColourButton.setText ("Song Colour: " + name);
    songColourButton.setColours (iconColour, juce::Colour (0xff1f2937));
}

// The chosen callback is moved into the menu's callback, which does not capture the panel, so it
// stays alive until the asynchronous menu closes.
void TrackPanel::showSongColourMenu (std::function<void (const SongColourChoice* choice)> chosen)
{
    juce::PopupMenu menu;
    for (const auto& choice : getSongColourChoices())
        menu.addItem (choice.menuId, choice.name);

    // A dismissed menu chooses nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&songColourButton),
                        [chosen = std::move (chosen)] (int result)
    {
        if (const auto* choice = findSongColourChoiceById (result); choice != nullptr && chosen)
            chosen (choice);
    });
}

// PLAY NEXT shows only when a song is selected and playNext is set; with no song, the button reads
// STOP in the dark red colour even if playNext is true.
void TrackPanel::showAfterSong (bool songSelected, bool playNext)
{
    const bool next = songSelected && playNext;
    afterSongButton.setEnabled (songSelected);
    afterSongButton.setText (next ? "After Song: PLAY NEXT ->" : "After Song: STOP");
    afterSongButton.setColours (juce::Colours::white, juce::Colour (next ? 0xff146c43 : 0xff3a2227));
    afterSongButton.setTooltip (next ? "Natural end: Dazod will continue directly into the next playlist item. Manual Stop still stops immediately."
                                     : "Natural end: Dazod will stop here. Click to continue into the next playlist item instead.");
}

void TrackPanel::showAdjustmentStates (const MarkerRules::AdjustmentButtonStates& s)
{
    // The enabled state is always set; the text is set only when it differs from the current one.
    auto apply = [] (IconTextButton& button, const juce::String& text, bool enabled)
    {
        if (button.getButtonText() != text)
            button.setText (text);
        button.setEnabled (enabled);
    };

    apply (keyResetButton, s.keyText, s.keyResetEnabled);
    apply (tempoResetButton, s.tempoText, s.tempoResetEnabled);
    keyDownButton.setEnabled (s.keyDownEnabled);
    keyUpButton.setEnabled (s.keyUpEnabled);
    tempoDownButton.setEnabled (s.tempoDownEnabled);
    tempoUpButton.setEnabled (s.tempoUpEnabled);

    // Both texts open the song timeline window.
    apply (startEndButton, s.startEndText, s.startEndEnabled);
    startEndButton.setTooltip (s.startEndTooltip);
    apply (resetKeyTempoButton, s.resetText, s.resetEnabled);
    resetKeyTempoButton.setTooltip (s.resetTooltip);
}
