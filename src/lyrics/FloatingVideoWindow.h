#pragma once

#include "common/JuceHeaders.h"

#include <functional>

// The video's own window for a projector or second screen, "Dazod Video". It shows the video
// component without owning it (the presentation owns both) and, on a single display, the
// performer's drawer along its bottom edge. Its close button only asks: the owner docks the
// video later, never from inside the window's own call. Message thread.
class FloatingVideoWindow : public juce::DocumentWindow
{
public:
    // countDisplays reads the desktop's displays as they are now (the list may be replaced).
    FloatingVideoWindow (std::function<int()> countDisplays, std::function<void()> onCloseAsked);
    ~FloatingVideoWindow() override;

    // The video goes in as content without the window taking it or fitting itself to it.
    void showVideo (juce::Component& video);
    // Lets the video go again (it survives the window).
    void releaseVideo();

    // The performer's drawer: its height follows its open fraction (0 closed to 1 open).
    void setDrawer (std::unique_ptr<juce::Component> drawer, std::function<float()> openFraction);
    juce::Component* getDrawer() const noexcept { return drawer.get(); }
    static int drawerHeight (float openFraction) noexcept { return 32 + juce::roundToInt (62.0f * openFraction); }

    void resized() override;
    void closeButtonPressed() override;

    static constexpr int defaultWidth = 900, defaultHeight = 500;

private:
    std::function<int()> countDisplays;
    std::function<void()> onCloseAsked;
    std::unique_ptr<juce::Component> drawer;
    std::function<float()> drawerOpenFraction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingVideoWindow)
};
