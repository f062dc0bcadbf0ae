#include "lyrics/FloatingVideoWindow.h"

FloatingVideoWindow::FloatingVideoWindow (std::function<int()> displayCount, std::function<void()> closeAsked)
    : juce::DocumentWindow ("Dazod Video", juce::Colours::black,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      countDisplays (std::move (displayCount)), onCloseAsked (std::move (closeAsked))
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (320, 180, 3840, 2160);
    centreWithSize (defaultWidth, defaultHeight);
}

FloatingVideoWindow::~FloatingVideoWindow()
{
    // The drawer goes first, then the window; the video is never the window's to delete.
    drawer.reset();
    releaseVideo();
}

void FloatingVideoWindow::showVideo (juce::Component& video)
{
    setContentNonOwned (&video, false);
    resized();
}

void FloatingVideoWindow::releaseVideo()
{
    clearContentComponent();
}

void FloatingVideoWindow::setDrawer (std::unique_ptr<juce::Component> newDrawer, std::function<float()> openFraction)
{
    drawer = std::move (newDrawer);
    drawerOpenFraction = std::move (openFraction);
    if (drawer != nullptr)
        Component::addChildComponent (*drawer);
    resized();
}

void FloatingVideoWindow::resized()
{
    juce::DocumentWindow::resized();
    if (drawer == nullptr)
        return;

    // On a single display the performer reaches the show from here; elsewhere the main
    // screen stays in view and the drawer would only cover the picture.
    if (countDisplays != nullptr && countDisplays() > 1)
    {
        drawer->setVisible (false);
        drawer->setBounds ({});
        return;
    }

    const int d = drawerHeight (drawerOpenFraction != nullptr ? drawerOpenFraction() : 0.0f);
    drawer->setBounds (0, juce::jmax (0, getHeight() - d), getWidth(), d);
    drawer->setVisible (true);
    drawer->toFront (false);
}

void FloatingVideoWindow::closeButtonPressed()
{
    if (onCloseAsked != nullptr)
        onCloseAsked();
}
