#pragma once

#include "common/JuceHeaders.h"
#include "lyrics/LyricsTextPicture.h"
#include "lyrics/PerformanceControlDrawer.h"

// "Dazod Lyrics": the playing song's notes for the performer, large, bold and centred on black,
// with the performer's drawer along the bottom edge. It has no title bar or buttons; the
// system's close command only hides it. Message thread.
class FloatingLyricsWindow : public juce::DocumentWindow
{
public:
    FloatingLyricsWindow();
    ~FloatingLyricsWindow() override;

    // Puts the notes in at this font height; only what changed is set again. True when the
    // text itself changed (the caller then returns it to the top).
    bool present (const juce::String& notes, float fontHeight);

    // Back to the top with no shift; the drawer stays in front.
    void resetScroll();
    // The scroll rule on this window's text (nothing when it has nothing to scroll).
    void updateAutoScroll (double positionSeconds, double lengthSeconds, int delaySeconds, int speedPercent);

    juce::TextEditor& getEditor() noexcept { return editor; }
    PerformanceControlDrawer& getDrawer() noexcept { return drawer; }

    void resized() override;
    void closeButtonPressed() override;

private:
    juce::TextEditor editor;
    LyricsTextPicture picture { editor };
    PerformanceControlDrawer drawer { PerformanceControlDrawer::Kind::lyrics };
    juce::String presentedText;
    float presentedFontHeight = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingLyricsWindow)
};
