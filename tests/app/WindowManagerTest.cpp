/*
 * Tests WindowManager against a bare X server, skipping when no display can be prepared. Each test
 * drives a fresh manager through its public calls and pumps the message loop wherever the manager
 * defers work, such as closing the settings window or removing an answered question. The test
 * supplies the settings window through a factory and hands the intermission window over directly.
 */
#include <gtest/gtest.h>

#include "app/WindowManager.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/ScreenDriving.h"

TEST (WindowManager, TheSettingsWindowIsMadeOnceRaisedAtFullSizeAndClosedFromTheLoop)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    WindowManager windows;
    windows.openSettingsWindow();
    // Until makeSettingsWindow is set, opening does nothing rather than failing.
    EXPECT_EQ (windows.getSettingsWindow(), nullptr) << "nothing to show without a window to make";

    int made = 0;
    // The counter shows that a second open reuses the window instead of calling the factory again.
    windows.makeSettingsWindow = [&made]
    {
        ++made;
        return std::make_unique<juce::DocumentWindow> ("Settings", juce::Colours::black, 0);
    };

    windows.openSettingsWindow();
    auto* window = windows.getSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());

    // Shrinking first proves that reopening restores settingsWidth by settingsHeight.
    window->setBounds (10, 10, 300, 200);
    windows.openSettingsWindow();
    EXPECT_EQ (windows.getSettingsWindow(), window);
    EXPECT_EQ (made, 1);
    EXPECT_EQ (window->getWidth(), WindowManager::settingsWidth);
    EXPECT_EQ (window->getHeight(), WindowManager::settingsHeight);

    windows.closeSettingsWindowLater();
    EXPECT_EQ (windows.getSettingsWindow(), window) << "not from inside the window's own callback";
    // The deletion is queued, so the pointer clears only after the loop has run.
    EXPECT_TRUE (pumpMessagesUntil ([&windows] { return windows.getSettingsWindow() == nullptr; }));
}

TEST (WindowManager, TheClearQuestionRunsTheClearOnlyForClearAndGoesAfterEitherAnswer)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    struct Case { const char* answer; int clears; };
    // Each answer gets a fresh manager: Cancel must never run the callback, and Clear must run it
    // once.
    for (const auto& c : { Case { "Cancel", 0 }, Case { "Clear", 1 } })
    {
        WindowManager windows;
        EXPECT_EQ (windows.getClearSetlistQuestion(), nullptr);

        int clears = 0;
        windows.askToClearSetlist (nullptr, [&clears] { ++clears; });
        auto* box = windows.getClearSetlistQuestion();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "Clear Playlist");

        auto* button = findButton (*box, c.answer);
        ASSERT_NE (button, nullptr) << c.answer;
        button->triggerClick();
        // The box must go for either answer, but only once messages are pumped.
        EXPECT_TRUE (pumpMessagesUntil ([&windows] { return windows.getClearSetlistQuestion() == nullptr; })) << c.answer;
        EXPECT_EQ (clears, c.clears) << c.answer;
    }
}

TEST (WindowManager, TheIntermissionWindowIsHiddenAndClosedThroughTheManager)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    WindowManager windows;
    windows.hideIntermissionWindow();   // none yet: nothing happens

    auto window = std::make_unique<juce::DocumentWindow> ("Intermission Music", juce::Colours::black, 0);
    window->setSize (300, 200);
    window->setVisible (true);
    // The manager takes the window, so the test reads it back only through getIntermissionWindow.
    windows.setIntermissionWindow (std::move (window));

    windows.hideIntermissionWindow();
    ASSERT_NE (windows.getIntermissionWindow(), nullptr);
    // Hiding keeps the window, while closeIntermissionWindow deletes it.
    EXPECT_FALSE (windows.getIntermissionWindow()->isVisible());

    windows.closeIntermissionWindow();
    EXPECT_EQ (windows.getIntermissionWindow(), nullptr);
}
