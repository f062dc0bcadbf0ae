/*
 * Declares the JUCE application object, which names itself, reports its version through
 * dazodVersion() and owns a single main window through a unique pointer. Further instances may
 * start alongside it, and a system quit request ends it at once through quit(). Most other
 * lifecycle callbacks are empty, and backButtonPressed returns false.
 */
#pragma once

#include "common/JuceHeaders.h"
#include "common/ProductInfo.h"

class MainComponent;

// The application object: one main window holding the main component.
class NewProjectApplication : public juce::JUCEApplication
{
public:
    NewProjectApplication() = default;
    ~NewProjectApplication() override;

    const juce::String getApplicationName() override { return "Dazod - Music + MIDI You Control"; }
    const juce::String getApplicationVersion() override { return dazodVersion(); }
    // Returning true lets the platform start another process; anotherInstanceStarted does nothing
    // with its command line.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    // Owned here, so destroying the pointer destroys the window.
    std::unique_ptr<MainWindow> mainWindow;
};
