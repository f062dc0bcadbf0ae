/*
 * Shows the notes in a borderless, always-on-top window whose content is one read-only, centred
 * text editor, with the performer's drawer as a separate child over its bottom edge. present()
 * sets only what changed, then tells the text picture; scrolling goes through the shared lyrics
 * scroll helpers. present, resetScroll and resized end by bringing the drawer to the front, over
 * the editor.
 */
#include "lyrics/FloatingLyricsWindow.h"
#include "lyrics/LyricsScroll.h"

FloatingLyricsWindow::FloatingLyricsWindow()
    : juce::DocumentWindow ("Dazod Lyrics", juce::Colours::black, 0, true)
{
    // JUCE's own title bar at zero height leaves no bar at all, and no buttons were asked for.
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setResizable (false, false);
    setAlwaysOnTop (true);

    editor.setMultiLine (true, true);
    editor.setReturnKeyStartsNewLine (true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setPopupMenuEnabled (false);
    editor.setScrollbarsShown (false);
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // The words move every frame and fill the window: with the editor opaque the window's own
    // background is not filled under it as well.
    editor.setOpaque (true);

    // The editor is a member, so the window must not own it; false keeps the window from resizing
    // to it.
    setContentNonOwned (&editor, false);
    // Component:: puts the drawer directly in the window, beside the content rather than inside
    // it.
    Component::addAndMakeVisible (drawer);
}

FloatingLyricsWindow::~FloatingLyricsWindow()
{
    clearContentComponent();
}

bool FloatingLyricsWindow::present (const juce::String& notes, float fontHeight)
{
    const bool textChanged = presentedText != notes;
    if (textChanged)
    {
        editor.setText (notes, false);
        presentedText = notes;
    }
    // presentedFontHeight starts at -1, so the first call sets the font even when empty notes
    // match the empty presentedText.
    const bool fontChanged = ! (fontHeight == presentedFontHeight);
    if (textChanged || fontChanged)
    {
        const juce::Font font (fontHeight, juce::Font::bold);
        editor.setFont (font);
        // setFont alone styles only text added later; this restyles the text already there.
        editor.applyFontToAllText (font, true);
        editor.setJustification (juce::Justification::centred);
        presentedFontHeight = fontHeight;
    }
    if (textChanged || fontChanged)
        picture.textChanged();
    drawer.toFront (false);
    return textChanged;
}

void FloatingLyricsWindow::resetScroll()
{
    resetLyricsScroll (editor);
    drawer.toFront (false);
}

void FloatingLyricsWindow::updateAutoScroll (double position, double length, int delaySeconds, int speedPercent)
{
    if (applyLyricsScroll (editor, position, length, delaySeconds, speedPercent))
        drawer.toFront (false);
}

void FloatingLyricsWindow::resized()
{
    juce::DocumentWindow::resized();
    const int h = drawer.preferredHeight();
    // A drawer taller than the window is pinned at y 0 rather than going above it.
    drawer.setBounds (0, juce::jmax (getHeight() - h, 0), getWidth(), h);
    drawer.setVisible (true);
    drawer.toFront (false);
}

void FloatingLyricsWindow::closeButtonPressed()
{
    setVisible (false);
}
