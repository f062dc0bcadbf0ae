#include <gtest/gtest.h>
#include "app/AudioSettingsPage.h"
#include "support/MainScreenTestAccess.h"

namespace
{
// onClick and onTextChange run as the user's action would, without a message loop.
void press (juce::Button& button) { button.onClick(); }

void type (juce::TextEditor& field, const juce::String& text)
{
    field.setText (text, false);
    field.onTextChange();
}

TEST (MainScreenControls, NumericSettingFieldsClampWhatIsTyped)
{
    MainComponent main;

    const std::pair<const char*, int> channelCases[] { { "0", 1 }, { "", 1 }, { "7", 7 }, { "99", 16 } };
    for (const auto& [text, expected] : channelCases)
    {
        type (main.getLegacyMidiPage().lightingChannelField, text);
        EXPECT_EQ (main.getServices().lighting.getMidiChannel(), expected) << text;
    }

    const std::pair<const char*, int> ccCases[] { { "200", 127 }, { "0", 0 }, { "64", 64 } };
    for (const auto& [text, expected] : ccCases)
    {
        type (main.getLegacyMidiPage().ccNumberField, text);
        EXPECT_EQ (main.getServices().lighting.getCcNumber(), expected) << text;
    }
}

TEST (MainScreenControls, MidiTabSelectsTheFirstRowAndShowsItsPanel)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });
    ASSERT_EQ (main.getSelectedRow(), -1);

    press (main.getBottomPanel().midiLightingTabButton);
    EXPECT_EQ (main.getSelectedRow(), 0);
    EXPECT_TRUE (main.getBottomPanel().midiLighting.setLightingButton.isVisible());
    EXPECT_FALSE (main.getBottomPanel().midiLighting.setLightingButton.getBounds().isEmpty());
    EXPECT_FALSE (main.getBottomPanel().track.songGainSlider.isVisible());

    access.selectTab (0);
    EXPECT_TRUE (main.getBottomPanel().track.songGainSlider.isVisible());
    EXPECT_FALSE (main.getBottomPanel().midiLighting.setLightingButton.isVisible());
}

TEST (MainScreenControls, AfterSongAndKeyResetEditTheSelectedSong)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });

    // Nothing selected: nothing changes.
    press (main.getBottomPanel().track.afterSongButton);
    EXPECT_FALSE (main.getPlaylist()[0].autoContinue);
    EXPECT_FALSE (main.getPlaylist()[1].autoContinue);

    main.getPlaylist().getReference (1).keyShift = -2;
    main.resized();
    access.showPlaying (1);

    press (main.getBottomPanel().track.afterSongButton);
    EXPECT_TRUE (main.getPlaylist()[1].autoContinue);
    press (main.getBottomPanel().track.afterSongButton);
    EXPECT_FALSE (main.getPlaylist()[1].autoContinue);

    press (main.getBottomPanel().track.keyResetButton);
    EXPECT_EQ (main.getPlaylist()[1].keyShift, 0);
    EXPECT_FALSE (main.getPlaylist()[0].autoContinue);
}

TEST (MainScreenControls, PressingTestTwiceSoundsOneToneThatEnds)
{
    MainComponent main;
    AudioSettingsPage page (main.getAudioDevices());

    press (page.getTestButton());
    EXPECT_TRUE (main.getServices().audioDevices.isTestToneRequested());
    press (page.getTestButton());
    EXPECT_TRUE (main.getServices().audioDevices.isTestToneRequested());

    // The tone ends by itself; allow the message loop plenty of time.
    for (int i = 0; i < 100 && main.getServices().audioDevices.isTestToneRequested(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (main.getServices().audioDevices.isTestToneRequested());
}

TEST (MainScreenControls, TestToneEndingAfterTheComponentIsGoneDoesNothing)
{
    {
        MainComponent main;
        AudioSettingsPage page (main.getAudioDevices());
        press (page.getTestButton());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
    SUCCEED();
}
} // namespace
