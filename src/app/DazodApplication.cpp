#include "app/DazodApplication.h"
#include "app/MainComponent.h"

NewProjectApplication::~NewProjectApplication()
{
    mainWindow.reset();
}

void NewProjectApplication::initialise (const juce::String&)
{
    auto window = std::make_unique<MainWindow> (getApplicationName());
    mainWindow = std::move (window);
}

void NewProjectApplication::shutdown()
{
    auto* window = mainWindow.release();
    delete window;
}

NewProjectApplication::MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name,
                            juce::Desktop::getInstance().getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons,
                            true)
{
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setResizeLimits (900, 650, 3840, 2160);
    setContentOwned (new MainComponent(), true);
    centreWithSize (1100, 750);
    // Full screen. The window is not showing yet, so a plain switch would not keep the centred
    // bounds for leaving full screen: they go in with it as the window state.
    restoreWindowStateFromString ("fs " + getBounds().toString());
    setVisible (true);
}

void NewProjectApplication::MainWindow::closeButtonPressed()
{
    // The close button and the system's quit request take the same road.
    if (auto* app = dynamic_cast<juce::JUCEApplication*> (juce::JUCEApplicationBase::getInstance()))
        app->systemRequestedQuit();
}
