#pragma once

#include "platform/DisplayList.h"
#include "common/JuceHeaders.h"

#include <array>
#include <functional>

// The setlist in a resizable window of its own, for arranging a long set on a large area.
// The main screen's own list and drop hint are moved in and back, never copied, so selection,
// dragging and row painting stay the main screen's. Message thread.

// Where the content's controls go for a content of width x height.
struct SetlistEditorLayout
{
    static constexpr int numGridButtons = 9;
    juce::Rectangle<int> collapseButton;
    std::array<juce::Rectangle<int>, numGridButtons> gridButtons;   // in the order of their texts
    juce::Rectangle<int> list, dropHint;
};

SetlistEditorLayout computeSetlistEditorLayout (int width, int height);

// The window's bounds on the display that holds most of the main screen (its screen bounds):
// at most 900 x 700, 30 px clear of the display's user area all round. Empty when no display
// holds any of it.
juce::Rectangle<int> placeSetlistEditorWindow (const juce::Array<DisplayInfo>& displays,
                                               juce::Rectangle<int> mainScreenBounds);

// The window's content: a header, ten buttons and the borrowed list with its drop hint.
class SetlistEditorContent : public juce::Component
{
public:
    static constexpr int numButtons = 10;
    static const std::array<const char*, numButtons> buttonTexts;   // the last is "Collapse Setlist"

    // Takes the list and the hint from their parents; onButton hears the index of a pressed button.
    SetlistEditorContent (juce::ListBox& list, juce::Component& dropHint, std::function<void (int)> onButton);
    ~SetlistEditorContent() override;

    juce::TextButton& getButton (int index) { return *buttons[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ListBox& list;
    juce::Component& dropHint;
    std::array<std::unique_ptr<juce::TextButton>, numButtons> buttons;
    // The rows' tooltips: the main screen's tooltip window shows only on its own window.
    juce::TooltipWindow tooltipWindow { this, 650 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistEditorContent)
};

// The desktop window around the content. Its close button only asks: the owner closes it
// later, never from inside the window's own call.
class SetlistEditorWindow : public juce::DocumentWindow
{
public:
    static constexpr int defaultWidth = 900, defaultHeight = 700;

    SetlistEditorWindow (juce::ListBox& list, juce::Component& dropHint, std::function<void (int)> onButton,
                         std::function<void()> onCloseRequested);

    // Null once the content is cleared.
    SetlistEditorContent* getContent() { return dynamic_cast<SetlistEditorContent*> (getContentComponent()); }

    void closeButtonPressed() override;

private:
    std::function<void()> onCloseRequested;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistEditorWindow)
};
