#include <gtest/gtest.h>

#include "app/DazodApplication.h"
#include "app/MainComponent.h"
#include "app/UpdateManifest.h"
#include "support/BareXServer.h"

// The main window as the application opens it: its limits, full screen, and the centred
// window that leaving full screen gives back.

namespace
{
TEST (MainWindow, OpensFullScreenWithinItsLimitsAndLeavesToACentredWindow)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    NewProjectApplication::MainWindow window ("Dazod - Music + MIDI You Control");
    EXPECT_NE (dynamic_cast<MainComponent*> (window.getContentComponent()), nullptr);
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isFullScreen());
    EXPECT_TRUE (window.isResizable());
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_NE (window.getMaximiseButton(), nullptr);
    EXPECT_NE (window.getCloseButton(), nullptr);

    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 900);
    EXPECT_EQ (limits->getMinimumHeight(), 650);
    EXPECT_EQ (limits->getMaximumWidth(), 3840);
    EXPECT_EQ (limits->getMaximumHeight(), 2160);

    // The maximise button leaves full screen; what the X server reports back must not undo it.
    window.maximiseButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (window.isFullScreen());
    const auto bounds = window.getBounds();
    EXPECT_EQ (bounds.getWidth(), 1100);
    EXPECT_EQ (bounds.getHeight(), 750);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    ASSERT_NE (display, nullptr);
    EXPECT_LE (std::abs (bounds.getCentreX() - display->userArea.getCentreX()), 1);
    EXPECT_LE (std::abs (bounds.getCentreY() - display->userArea.getCentreY()), 1);

    // The window can be made neither smaller nor larger than its limits.
    window.setBoundsConstrained (bounds.withSize (400, 300));
    EXPECT_EQ (window.getWidth(), 900);
    EXPECT_EQ (window.getHeight(), 650);
    window.setBoundsConstrained (bounds.withSize (5000, 3000));
    EXPECT_EQ (window.getWidth(), 3840);
    EXPECT_EQ (window.getHeight(), 2160);
}

// One version, from the project's version: the application, the About box and the update
// check's user agent give the same.
TEST (MainWindow, TheApplicationHasOneVersion)
{
    NewProjectApplication app;
    EXPECT_EQ (app.getApplicationVersion(), "1.1.0");
    EXPECT_EQ (installedDazodVersion, app.getApplicationVersion());
    EXPECT_EQ (dazodVersion(), app.getApplicationVersion());
    EXPECT_TRUE (aboutDazodText().startsWith ("Dazod 1.1.0\n"));
}
} // namespace
