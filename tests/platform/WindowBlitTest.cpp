#include <gtest/gtest.h>
#include "platform/WindowBlit.h"

// Which part of a component the window system may draw into straight: what no component
// above it covers and its parents do not clip away.

namespace
{
// See-through, painting itself only in `painted`, like a panel that reaches over others.
struct PartPainter : juce::Component, WindowBlit::PaintsOnlyPart
{
    juce::Rectangle<int> painted;
    juce::Rectangle<int> getOwnPaintedArea() const override { return painted; }
};

// The same pixels, however the lists split them into rectangles.
::testing::AssertionResult sameArea (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    auto onlyA = a, onlyB = b;
    onlyA.subtract (b);
    onlyB.subtract (a);
    if (onlyA.isEmpty() && onlyB.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << a.getBounds().toString() << " in " << a.getNumRectangles()
                                         << " rectangles; extra " << onlyA.getBounds().toString() << ", missing "
                                         << onlyB.getBounds().toString();
}
} // namespace

TEST (WindowBlit, TheUncoveredAreaLeavesOutWhatLiesAboveAndWhatTheParentsClip)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Component& root, juce::Component& target, juce::Component& above)> setUp;
        juce::RectangleList<int> expected;   // in the target's coordinates (target at 10,10 size 100x100)
    };
    const std::vector<Case> cases {
        { "nothing above", [] (auto&, auto&, auto& above) { above.setVisible (false); }, { { 0, 0, 100, 100 } } },
        { "a sibling over the bottom", [] (auto&, auto&, auto& above) { above.setBounds (0, 90, 200, 40); },
          { { 0, 0, 100, 80 } } },
        { "a sibling beneath covers nothing",
          [] (auto& root, auto&, auto& above) { above.setBounds (0, 90, 200, 40); above.toBehind (root.getChildComponent (0)); },
          { { 0, 0, 100, 100 } } },
        { "the parent clips the right part", [] (auto& root, auto&, auto& above) { above.setVisible (false); root.setSize (60, 200); },
          { { 0, 0, 50, 100 } } },
    };

    for (const auto& c : cases)
    {
        juce::Component root, target, above;
        root.setSize (200, 200);
        root.addAndMakeVisible (target);
        root.addAndMakeVisible (above);
        target.setBounds (10, 10, 100, 100);
        c.setUp (root, target, above);
        EXPECT_TRUE (sameArea (WindowBlit::uncoveredArea (target), c.expected)) << c.what;
    }
}

TEST (WindowBlit, APanelReachingOverCoversOnlyWhatItPaintsAndItsChildren)
{
    juce::Component root, target;
    root.setSize (300, 300);
    root.addAndMakeVisible (target);
    target.setBounds (100, 0, 200, 200);

    PartPainter panel;
    root.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 300, 300);
    panel.painted = { 0, 0, 120, 300 };   // its frame reaches 20 into the target
    juce::Component button;
    panel.addAndMakeVisible (button);
    button.setBounds (250, 180, 40, 40);  // one of its controls over the target's corner

    juce::RectangleList<int> expected ({ 20, 0, 180, 200 });
    expected.subtract ({ 150, 180, 40, 20 });
    EXPECT_TRUE (sameArea (WindowBlit::uncoveredArea (target), expected));

    // An opaque panel covers all it spans, whatever it says it paints.
    panel.setOpaque (true);
    EXPECT_TRUE (WindowBlit::uncoveredArea (target).isEmpty());
}
