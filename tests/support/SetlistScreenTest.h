#pragma once

#include "support/BareXServer.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

// A main screen of 1100 x 750 on the playback harness, with the row components reachable and
// mouse events to drive them, for tests of the setlist on screen. Open menus and dialogs are
// closed after each test.
class SetlistScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hasDisplay = prepareBareXServer();
        main.setSize (1100, 750);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::Component& rowComponent (int row)
    {
        auto* c = main.getPlaylistBox().getComponentForRowNumber (row);
        EXPECT_NE (c, nullptr) << "row " << row;
        return c != nullptr ? *c : main;
    }

    static juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> p, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p, now, 1, dragged);
    }

    bool hasDisplay = false;
    PlaybackHarness harness;
    MainComponent& main = harness.main();
};
