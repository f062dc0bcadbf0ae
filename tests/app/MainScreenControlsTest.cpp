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
    MainScreenTestAccess access (main);

    const std::pair<const char*, int> channelCases[] { { "0", 1 }, { "", 1 }, { "7", 7 }, { "99", 16 } };
    for (const auto& [text, expected] : channelCases)
    {
        type (access.lightingChannelField(), text);
        EXPECT_EQ (access.lightingMidiChannel(), expected) << text;
    }

    const std::pair<const char*, int> ccCases[] { { "200", 127 }, { "0", 0 }, { "64", 64 } };
    for (const auto& [text, expected] : ccCases)
    {
        type (access.ccNumberField(), text);
        EXPECT_EQ (access.lightingCCNumber(), expected) << text;
    }
}

TEST (MainScreenControls, MidiTabSelectsTheFirstRowAndShowsItsPanel)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });
    ASSERT_EQ (access.selectedRow(), -1);

    press (access.midiLightingTabButton());
    EXPECT_EQ (access.selectedRow(), 0);
    EXPECT_TRUE (access.setLightingButton().isVisible());
    EXPECT_FALSE (access.setLightingButton().getBounds().isEmpty());
    EXPECT_FALSE (access.songGainSlider().isVisible());

    access.selectTab (0);
    EXPECT_TRUE (access.songGainSlider().isVisible());
    EXPECT_FALSE (access.setLightingButton().isVisible());
}

TEST (MainScreenControls, AfterSongAndKeyResetEditTheSelectedSong)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });

    // Nothing selected: nothing changes.
    press (access.afterSongButton());
    EXPECT_FALSE (access.playlist()[0].autoContinue);
    EXPECT_FALSE (access.playlist()[1].autoContinue);

    access.playlist().getReference (1).keyShift = -2;
    main.resized();
    access.showPlaying (1);

    press (access.afterSongButton());
    EXPECT_TRUE (access.playlist()[1].autoContinue);
    press (access.afterSongButton());
    EXPECT_FALSE (access.playlist()[1].autoContinue);

    press (access.keyResetButton());
    EXPECT_EQ (access.playlist()[1].keyShift, 0);
    EXPECT_FALSE (access.playlist()[0].autoContinue);
}

TEST (MainScreenControls, PressingTestTwiceSoundsOneToneThatEnds)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    AudioSettingsPage page (main.getAudioDevices());

    press (page.getTestButton());
    EXPECT_TRUE (access.testToneActive());
    press (page.getTestButton());
    EXPECT_TRUE (access.testToneActive());

    // The tone ends by itself; allow the message loop plenty of time.
    for (int i = 0; i < 100 && access.testToneActive(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (access.testToneActive());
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
