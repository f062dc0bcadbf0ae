#pragma once

#include "common/JuceHeaders.h"

// How song notes scroll in time with the song and how large they are drawn; shared by the
// main screen's notes panel and the performer's lyrics window. Plain functions, message thread.

// The per-song values as every reader uses them, whatever was stored.
int clampLyricsScrollSpeed (int percent) noexcept;   // 25..300
int clampLyricsScrollDelay (int seconds) noexcept;   // 0..60
int clampLyricsTextSize (int percent) noexcept;      // 60..180

// The notes panel's font height: 25 in Show Mode, 17 in Edit Mode, scaled by the text size.
float songNotesFontHeight (int textSizePercent, bool showMode) noexcept;
// The lyrics window's: a base of the display's height / 22 kept within 34..42, scaled.
float lyricsWindowFontHeight (int textSizePercent, int displayHeight) noexcept;

// Where the text stands at a position of the song. Until the delay has passed it is held at
// the top; then it moves evenly so that at 100 % speed the end of the text comes with the
// end of the song (faster speeds get there sooner and stay). The whole pixels scroll the
// view, the rest is a sub-pixel shift of the text, so it glides instead of stepping.
struct LyricsScrollStep
{
    bool holdAtTop = false;   // before the delay: view at 0, no shift
    bool textFits = false;    // nothing to scroll (range <= 0): leave the view alone
    double target = 0.0;      // pixels, 0..range
    int viewY = 0;            // floor (target)
    float shift = 0.0f;       // target - viewY, applied as a shift up when above 0.0001
};
LyricsScrollStep computeLyricsScroll (double positionSeconds, double lengthSeconds, int delaySeconds,
                                      int speedPercent, int range) noexcept;

// The same on a text editor: its view goes to the step's place and its text is shifted by
// the rest. False when there was nothing to scroll (no length, no text view, text that fits).
bool applyLyricsScroll (juce::TextEditor& editor, double positionSeconds, double lengthSeconds,
                        int delaySeconds, int speedPercent);

// Back to the top with no shift (the horizontal place kept). Nothing for an empty editor.
void resetLyricsScroll (juce::TextEditor& editor);

// How far the editor's view stands scrolled down in whole pixels: where its text's top is.
// (The viewport's own figure is rounded through the text's shift and can be a pixel more.)
int lyricsViewY (juce::TextEditor& editor) noexcept;

// The editor's scrolling view, found among its children; null when it has none.
juce::Viewport* findTextViewport (juce::TextEditor& editor) noexcept;
