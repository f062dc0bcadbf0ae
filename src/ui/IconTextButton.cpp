/*
 * Draws a rounded button face whose colour follows the pressed and hover state, then an optional
 * icon and a bold white label that are centred together as one group. The label's font height is
 * fitted once for each width, height and text, and is cached in the fitted fields, so paintFace
 * and getLabelFontHeight share one measurement. The icon drawable is recoloured in place.
 * currentIconColour tracks the colour it holds now, so a replacement happens only when iconColour
 * changes.
 */
#include "ui/IconTextButton.h"

namespace
{
constexpr float cornerRadius = 7.0f;
const juce::Colour downColour { 0xff2563eb };
const juce::Colour highlightColour { 0xff2f3744 };
} // namespace

IconTextButton::IconTextButton (const juce::String& text)
    : juce::Button (text)
{
    setButtonText (text);
}

void IconTextButton::setText (const juce::String& newText)
{
    setButtonText (newText);
    repaint();
}

void IconTextButton::setIcon (std::unique_ptr<juce::Drawable> newIcon)
{
    icon = std::move (newIcon);
    // Resetting the tracked colour makes the next paint recolour the new drawable from white to
    // iconColour.
    currentIconColour = juce::Colours::white; // every icon drawable is made white
    // -1 never equals a real width, so the next fit measures again with the icon's space taken off
    // the text.
    fittedForWidth = -1;
    repaint();
}

float IconTextButton::availableTextWidth() const noexcept
{
    // Keeps 5 px of padding on each side. With an icon, its square (height minus 6, at most 16)
    // and a 4 px gap also come off: a 100 by 30 button with an icon gives 90 - 20 = 70.
    auto l = (float) juce::jmax (getWidth() - 10, 0);
    if (icon != nullptr)
        l -= juce::jmin ((float) juce::jmax (getHeight() - 6, 0), 16.0f) + 4.0f;
    return l;
}

void IconTextButton::fitLabelFont()
{
    const auto& text = getButtonText();
    if (fittedForWidth == getWidth() && fittedForHeight == getHeight() && fittedForText == text)
        return;

    const auto m = juce::jmax (availableTextWidth(), 1.0f);
    auto height = 12.0f;
    auto width = juce::Font (height, juce::Font::bold).getStringWidthFloat (text);

    // The height steps down by 0.5 from 12 and stops at 9. Text still too wide at 9 is squeezed by
    // drawFittedText in paintFace.
    while (width > m && height > 9.0f)
    {
        height = juce::jmax (height - 0.5f, 9.0f);
        width = juce::Font (height, juce::Font::bold).getStringWidthFloat (text);
    }

    fittedForText = text;
    fittedForWidth = getWidth();
    fittedForHeight = getHeight();
    fittedHeight = height;
    fittedTextWidth = width;
}

float IconTextButton::getLabelFontHeight()
{
    fitLabelFont();
    return fittedHeight;
}

void IconTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A control that cannot be used now is drawn faded, so it does not look like one that can.
    const bool faded = ! isEnabled();
    // One layer fades the face, icon and text as a whole, so the parts that overlap don't stack
    // their alpha.
    if (faded)
        g.beginTransparencyLayer (disabledAlpha);

    paintFace (g, highlighted, down);

    if (faded)
        g.endTransparencyLayer();
}

void IconTextButton::paintFace (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (down ? downColour : (highlighted ? highlightColour : backgroundColour));
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (bounds.reduced (1.0f), cornerRadius, 1.0f);

    const auto contentHeight = (float) juce::jmax (getHeight() - 6, 0);
    const auto iconSize = icon != nullptr ? juce::jmin (contentHeight, 16.0f) : 0.0f;

    fitLabelFont();
    const auto l = availableTextWidth();
    const auto m = juce::jmax (l, 1.0f);
    // Centres the text width in the text space. That space leaves out the icon and its gap, so the
    // icon and label together end up centred in the button.
    auto x = juce::jmax ((l - juce::jmin (m, fittedTextWidth)) / 2.0f, 0.0f) + 5.0f;

    if (icon != nullptr)
    {
        // replaceColour swaps only the colour the drawable holds now, so the tracked colour must
        // match it exactly.
        if (iconColour != currentIconColour)
        {
            icon->replaceColour (currentIconColour, iconColour);
            currentIconColour = iconColour;
        }

        const juce::Rectangle<float> square (x, ((float) getHeight() - iconSize) / 2.0f, iconSize, iconSize);
        icon->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
        x += iconSize + 4.0f;
    }

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (fittedHeight, juce::Font::bold));
    g.drawFittedText (getButtonText(),
                      juce::Rectangle<float> (x, 3.0f, m, contentHeight).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.85f);
}
