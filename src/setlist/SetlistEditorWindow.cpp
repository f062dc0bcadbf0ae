/*
 * Lays out and builds the setlist editor window. computeSetlistEditorLayout turns a content size
 * into rectangles; the content's resized applies them to its ten buttons and to the borrowed list
 * and drop hint. placeSetlistEditorWindow picks a display and centres a window of the default size
 * on it. The window owns the content and passes its close button to a callback instead of closing
 * itself.
 */
#include "setlist/SetlistEditorWindow.h"

#include <cstdint>

SetlistEditorLayout computeSetlistEditorLayout (int width, int height)
{
    SetlistEditorLayout out;
    // The working area is the content less 10 px all round; "left" is its height still free.
    const int x0 = 10, y0 = 10;
    // Clamping at 0 makes a tiny window give empty rectangles rather than negative sizes.
    const int w = std::max (width - 20, 0), h = std::max (height - 20, 0);
    int left = h;

    const int headerHeight = std::min (h, 40);
    // The width is a quarter of the working width kept within 120..170, and never more than the
    // whole width. For example, w = 880 gives 220, which becomes 170.
    const int collapseWidth = std::min (w, juce::jlimit (120, 170, w / 4));
    // The height leaves 4 px of the header free; a header under 5 px gives 0 rather than a
    // negative height.
    out.collapseButton = { x0 + w - collapseWidth, 12, collapseWidth, headerHeight < 5 ? 0 : headerHeight - 4 };
    left -= headerHeight;

    const int headerGap = std::min (left, 8);
    left -= headerGap;
    const int gridY = y0 + headerHeight + headerGap;

    // Narrow windows stack the buttons in more rows.
    const int columns = w < 620 ? 2 : (w < 900 ? 4 : 5);
    // Nine buttons need 5 rows in 2 columns, 3 rows in 4 and 2 rows in 5. Each row is 38 px with a
    // 6 px gap after it, less the last gap: 5 * 44 - 6 = 214.
    const int fullGridHeight = w < 620 ? 5 * 44 - 6 : (w < 900 ? 3 * 44 - 6 : 2 * 44 - 6);
    const int gridHeight = std::min (left, fullGridHeight);
    left -= gridHeight;

    // Each row and gap takes its height from gridLeft, so a window too short for the grid squeezes
    // rows down to zero instead of letting them run into the list.
    int gridLeft = gridHeight, rowY = gridY, placed = 0;
    while (placed < SetlistEditorLayout::numGridButtons)
    {
        if (placed > 0)
        {
            const int rowGap = std::min (gridLeft, 6);
            gridLeft -= rowGap;
            rowY += rowGap;
        }
        const int rowHeight = std::min (38, gridLeft);
        gridLeft -= rowHeight;

        // A last row with fewer buttons spreads them over the full width.
        const int n = std::min (columns, SetlistEditorLayout::numGridButtons - placed);
        // For example, w = 880 has 4 columns and rows of 4, 4 and 1 buttons: each = (880 - 18) / 4
        // = 215, while the last row's single button gets all 880 px.
        const int each = std::max ((w - 6 * (n - 1)) / n, 1);
        int rowLeft = w, x = x0;
        for (int i = 0; i < n; ++i)
        {
            if (i > 0)
            {
                const int gap = std::min (rowLeft, 6);
                rowLeft -= gap;
                x += gap;
            }
            // Capping at rowLeft stops a 1 px minimum in a very narrow window from pushing buttons
            // past the right edge.
            const int buttonWidth = std::min (each, rowLeft);
            out.gridButtons[(size_t) placed++] = { x, rowY, buttonWidth, rowHeight };
            x += buttonWidth;
            rowLeft -= buttonWidth;
        }
        rowY += rowHeight;
    }

    const int listGap = std::min (left, 8);
    left -= listGap;
    // The list takes all the height the header, grid and gaps leave.
    out.list = { x0, gridY + gridHeight + listGap, w, left };
    out.dropHint = out.list.reduced (20);
    return out;
}

juce::Rectangle<int> placeSetlistEditorWindow (const juce::Array<DisplayInfo>& displays,
                                               juce::Rectangle<int> mainScreenBounds)
{
    // The display with most of the main screen on it; for a main screen of no size, the one
    // under its corner.
    const DisplayInfo* chosen = nullptr;
    // The area is computed in 64 bits so that very large rectangles do not overflow an int.
    // Starting at 0 means that a display with no overlap is never chosen in this loop.
    std::int64_t chosenArea = 0;
    for (const auto& display : displays)
    {
        const auto common = display.totalArea.getIntersection (mainScreenBounds);
        const auto area = (std::int64_t) common.getWidth() * common.getHeight();
        if (area > chosenArea)
        {
            chosen = &display;
            chosenArea = area;
        }
    }
    // This runs only when nothing overlaps by a positive area; the last display that holds the
    // top-left corner wins.
    if (chosen == nullptr)
        for (const auto& display : displays)
            if (display.totalArea.contains (mainScreenBounds.getPosition()))
                chosen = &display;
    if (chosen == nullptr)
        return {};

    const auto user = chosen->userArea;
    // For example, a user area of 1280 x 720 gives 900 x 660, centred inside that area inset by 30
    // px.
    const int w = std::max (std::min (SetlistEditorWindow::defaultWidth, user.getWidth() - 60), 0);
    const int h = std::max (std::min (SetlistEditorWindow::defaultHeight, user.getHeight() - 60), 0);
    return user.reduced (30).withSizeKeepingCentre (w, h);
}

//==============================================================================
const std::array<const char*, SetlistEditorContent::numButtons> SetlistEditorContent::buttonTexts {
    "Save Setlist", "Songs & Setlists", "Remove Track", "Clear Setlist", "Move Up", "Move Down",
    "Play", "Pause / Resume", "Stop", "Collapse Setlist"
};

SetlistEditorContent::SetlistEditorContent (juce::ListBox& listToBorrow, juce::Component& dropHintToBorrow,
                                            std::function<void (int)> onButton)
    : list (listToBorrow), dropHint (dropHintToBorrow)
{
    // paint fills every pixel, so nothing behind the content needs drawing.
    setOpaque (true);

    // Adding takes them from the main screen. The hint keeps its visibility: the main timer
    // shows it only while the setlist is empty.
    addAndMakeVisible (list);
    addChildComponent (dropHint);

    for (int i = 0; i < numButtons; ++i)
    {
        auto button = std::make_unique<juce::TextButton> (buttonTexts[(size_t) i]);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1f2937));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        // onButton and i are copied into each lambda, so every button reports its own index.
        button->onClick = [onButton, i]
        {
            if (onButton != nullptr)
                onButton (i);
        };
        addAndMakeVisible (*button);
        buttons[(size_t) i] = std::move (button);
    }

    // This sets the row height on the main screen's own list object, not on a copy.
    list.setRowHeight (42);
}

// The list and the hint are only borrowed: a component's destructor lets its children go
// without deleting them.
SetlistEditorContent::~SetlistEditorContent() = default;

void SetlistEditorContent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff090d12));

    // The header band is painted 48 px tall with a 2 px accent line along its bottom edge.
    const int headerHeight = std::min (h, 48);
    g.setColour (juce::Colour (0xff0d131a));
    g.fillRect (0, 0, w, headerHeight);
    const int lineHeight = std::min (headerHeight, 2);
    g.setColour (juce::Colour (0xff49b6ff));
    g.fillRect (0, headerHeight - lineHeight, w, lineHeight);

    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText ("EXPANDED SETLIST", 12, 0, std::max (w - 24, 0), std::min (h, 46), juce::Justification::centredLeft, true);
}

void SetlistEditorContent::resized()
{
    const auto layout = computeSetlistEditorLayout (getWidth(), getHeight());
    // The last button, "Collapse Setlist", takes the header slot; indices 0..8 fill the grid in
    // the order of their texts.
    buttons.back()->setBounds (layout.collapseButton);
    for (int i = 0; i < SetlistEditorLayout::numGridButtons; ++i)
        buttons[(size_t) i]->setBounds (layout.gridButtons[(size_t) i]);
    list.setBounds (layout.list);
    dropHint.setBounds (layout.dropHint);
    // Brings the hint in front of its sibling list without taking keyboard focus.
    dropHint.toFront (false);
}

//==============================================================================
SetlistEditorWindow::SetlistEditorWindow (juce::ListBox& list, juce::Component& dropHint, std::function<void (int)> onButton,
                                          std::function<void()> onCloseRequestedToUse)
    : juce::DocumentWindow ("Dazod - Setlist Editor", juce::Colour (0xff090d12),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      onCloseRequested (std::move (onCloseRequestedToUse))
{
    setUsingNativeTitleBar (true);
    // The window owns the content and deletes it; false keeps the window from taking its size from
    // the content.
    setContentOwned (new SetlistEditorContent (list, dropHint, std::move (onButton)), false);
    setResizable (true, true);
    // At the smallest width of 520, the working width is 500, which is under 620, so the grid uses
    // 2 columns.
    setResizeLimits (520, 400, 2400, 1800);
}

void SetlistEditorWindow::closeButtonPressed()
{
    // With no callback set, the close button does nothing.
    if (onCloseRequested != nullptr)
        onCloseRequested();
}
