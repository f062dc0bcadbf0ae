/*
 * Each test drives TrackPanel's controls by calling their callbacks directly and watches the
 * panel's actions struct through a recorder that logs a name, and any value, for each action that
 * runs. The buttons are reached through a table of accessor functions, so one loop covers all
 * sixteen. The song-colour and after-song tests work the other way: they feed the panel a state
 * and read back a button's text and enabled flag.
 */
#include <gtest/gtest.h>
#include "show/TrackPanel.h"
#include "setlist/SetlistEditing.h"

// The TRACK panel on its own: every control reports its own action and nothing else, the
// typed and moved values reach the root as numbers, and an unwired panel stays quiet.

namespace
{
struct TrackPanelRecorder
{
    // Log of action names in call order, which the value test compares whole.
    std::vector<juce::String> heard;
    double gainDb = 0.0;
    float targetLufs = 0.0f;
    // Starts true so that the toggle test passes only if the callback really wrote false.
    bool limiterOn = true;

    void wire (TrackPanel& panel)
    {
        auto& a = panel.actions;
        // Each call returns a fresh closure for one name; the captured pointer is to a string
        // literal, which lives for the whole program.
        const auto note = [this] (const char* name) { return [this, name] { heard.push_back (name); }; };
        a.keyDown = note ("keyDown");
        a.keyReset = note ("keyReset");
        a.keyUp = note ("keyUp");
        a.tempoDown = note ("tempoDown");
        a.tempoReset = note ("tempoReset");
        a.tempoUp = note ("tempoUp");
        a.resetKeyTempo = note ("resetKeyTempo");
        a.startEnd = note ("startEnd");
        a.sections = note ("sections");
        a.songColour = note ("songColour");
        a.afterSong = note ("afterSong");
        a.multitrackRouting = note ("multitrackRouting");
        a.editMultitrack = note ("editMultitrack");
        a.smartMixer = note ("smartMixer");
        a.analyseTrack = note ("analyseTrack");
        a.analysePlaylist = note ("analysePlaylist");
        // Value actions log a tag as well as storing the value, so one log shows both which
        // actions fired and in what order.
        a.gainChanged = [this] (double db) { heard.push_back ("gain"); gainDb = db; };
        a.targetLufsTyped = [this] (float lufs) { heard.push_back ("target"); targetLufs = lufs; };
        a.limiterToggled = [this] (bool on) { heard.push_back ("limiter"); limiterOn = on; };
    }
};

using ButtonOf = juce::Button& (*) (TrackPanel&);
struct ButtonCase { const char* action; ButtonOf button; };

const ButtonCase buttonCases[] {
    { "keyDown", [] (TrackPanel& p) -> juce::Button& { return p.keyDownButton; } },
    { "keyReset", [] (TrackPanel& p) -> juce::Button& { return p.keyResetButton; } },
    { "keyUp", [] (TrackPanel& p) -> juce::Button& { return p.keyUpButton; } },
    { "tempoDown", [] (TrackPanel& p) -> juce::Button& { return p.tempoDownButton; } },
    { "tempoReset", [] (TrackPanel& p) -> juce::Button& { return p.tempoResetButton; } },
    { "tempoUp", [] (TrackPanel& p) -> juce::Button& { return p.tempoUpButton; } },
    { "resetKeyTempo", [] (TrackPanel& p) -> juce::Button& { return p.resetKeyTempoButton; } },
    { "startEnd", [] (TrackPanel& p) -> juce::Button& { return p.startEndButton; } },
    { "sections", [] (TrackPanel& p) -> juce::Button& { return p.sectionsButton; } },
    { "songColour", [] (TrackPanel& p) -> juce::Button& { return p.songColourButton; } },
    { "afterSong", [] (TrackPanel& p) -> juce::Button& { return p.afterSongButton; } },
    { "multitrackRouting", [] (TrackPanel& p) -> juce::Button& { return p.multitrackRoutingButton; } },
    { "editMultitrack", [] (TrackPanel& p) -> juce::Button& { return p.editMultitrackButton; } },
    { "smartMixer", [] (TrackPanel& p) -> juce::Button& { return p.smartMixerButton; } },
    { "analyseTrack", [] (TrackPanel& p) -> juce::Button& { return p.analyseTrackButton; } },
    { "analysePlaylist", [] (TrackPanel& p) -> juce::Button& { return p.analysePlaylistButton; } },
};

TEST (TrackPanel, EachButtonCallsItsOwnAction)
{
    for (const auto& c : buttonCases)
    {
        // A fresh panel and recorder per case, so nothing logged by one button carries over to the
        // next.
        TrackPanel panel;
        TrackPanelRecorder recorder;
        recorder.wire (panel);

        // Calling onClick directly tests only the wiring; the size check catches a button that
        // fires a second action as well as its own.
        c.button (panel).onClick();
        ASSERT_EQ (recorder.heard.size(), 1u) << c.action;
        EXPECT_EQ (recorder.heard.front(), c.action);
    }
}

TEST (TrackPanel, TypedAndMovedValuesReachTheRoot)
{
    TrackPanel panel;
    TrackPanelRecorder recorder;
    recorder.wire (panel);

    EXPECT_EQ (panel.targetLufsField.getText(), "-15.0") << "the field starts at the default target";
    // Passing false sends no change notice, so the text callback is called by hand to push the
    // typed value.
    panel.targetLufsField.setText ("-16.5", false);
    panel.targetLufsField.onTextChange();
    EXPECT_FLOAT_EQ (recorder.targetLufs, -16.5f);

    panel.songGainSlider.setValue (-3.2, juce::sendNotificationSync);
    EXPECT_NEAR (recorder.gainDb, -3.2, 1e-9);
    // 40 dB is past the slider's top; it clamps to 12 and still notifies, which is why "gain"
    // appears twice below.
    panel.songGainSlider.setValue (40.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (recorder.gainDb, 12.0) << "the slider keeps to its range";

    EXPECT_TRUE (panel.peakSafeLimiterToggle.getToggleState()) << "the limiter starts on";
    // The state changes silently first, so the click callback reads off and reports false.
    panel.peakSafeLimiterToggle.setToggleState (false, juce::dontSendNotification);
    panel.peakSafeLimiterToggle.onClick();
    EXPECT_FALSE (recorder.limiterOn);

    const std::vector<juce::String> expected { "target", "gain", "gain", "limiter" };
    EXPECT_EQ (recorder.heard, expected);
}

TEST (TrackPanel, AnUnwiredPanelIgnoresItsControls)
{
    TrackPanel panel;
    // With no actions assigned, every control is poked once; the test passes simply by returning
    // without a crash.
    for (const auto& c : buttonCases)
        c.button (panel).onClick();
    panel.songGainSlider.setValue (-6.0, juce::sendNotificationSync);
    panel.targetLufsField.onTextChange();
    panel.peakSafeLimiterToggle.onClick();
    SUCCEED();
}

TEST (TrackPanel, ItsControlsShowAndHideTogether)
{
    TrackPanel panel;
    for (bool visible : { false, true })
    {
        panel.setControlsVisible (visible);
        for (auto* child : panel.getChildren())
            EXPECT_EQ (child->isVisible(), visible) << child->getName();
    }
    // A fixed child count, so a control added without a matching test update makes this fail.
    EXPECT_EQ (panel.getNumChildComponents(), 24);
}
} // namespace

TEST (TrackPanel, TheSongColourButtonShowsTheSelectedSongsColour)
{
    TrackPanel panel;
    const struct { bool selected; juce::uint32 argb; const char* text; bool enabled; } cases[] {
        { false, 0u, "Song Colour: None", false },
        { true, 0u, "Song Colour: None", true },
        { true, getSongColourChoices()[1].argb, "Song Colour: Blue", true },
        { false, getSongColourChoices()[1].argb, "Song Colour: None", false },   // no song, no colour
    };
    for (const auto& c : cases)
    {
        panel.showSongColour (c.selected, c.argb);
        EXPECT_EQ (panel.songColourButton.getButtonText(), c.text);
        EXPECT_EQ (panel.songColourButton.isEnabled(), c.enabled) << c.text;
    }
}

TEST (TrackPanel, AfterSongShowsWhatTheSelectedSongDoesAtItsEnd)
{
    TrackPanel panel;
    const struct { bool selected, next; const char* text; bool enabled; } cases[] {
        { false, false, "After Song: STOP", false },
        { false, true, "After Song: STOP", false },   // no song, nothing follows
        { true, false, "After Song: STOP", true },
        { true, true, "After Song: PLAY NEXT ->", true },
    };
    for (const auto& c : cases)
    {
        panel.showAfterSong (c.selected, c.next);
        EXPECT_EQ (panel.afterSongButton.getButtonText(), c.text);
        EXPECT_EQ (panel.afterSongButton.isEnabled(), c.enabled) << c.text;
    }
}
