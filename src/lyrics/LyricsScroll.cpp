/*
 * Turns a song's position into a place for the notes' text and puts the text there. The clamp
 * functions hold each stored setting to its range before any sum uses it. computeLyricsScroll is
 * plain arithmetic. applyLyricsScroll finds the editor's viewport and content, moves the view by
 * whole pixels, then shifts the content up by the remaining fraction with a transform, and lastly
 * asks any LyricsTextPicture over the editor to redraw from the new place.
 */
#include "lyrics/LyricsScroll.h"
#include "lyrics/LyricsTextPicture.h"

#include <cmath>

int clampLyricsScrollSpeed (int percent) noexcept { return juce::jlimit (25, 300, percent); }
int clampLyricsScrollDelay (int seconds) noexcept { return juce::jlimit (0, 60, seconds); }
int clampLyricsTextSize (int percent) noexcept { return juce::jlimit (60, 180, percent); }

// Example: text size 150 in Show Mode gives 150 * 25 / 100 = 37.5; a stored 40 is read as 60 and
// gives 10.2 in Edit Mode.
float songNotesFontHeight (int textSizePercent, bool showMode) noexcept
{
    const float base = showMode ? 25.0f : 17.0f;
    return juce::jlimit (10.0f, 76.0f, (float) clampLyricsTextSize (textSizePercent) * base / 100.0f);
}

// A 1080-pixel display gives 1080 / 22 = 49.1, held to 42, so text size 100 draws at 42.
float lyricsWindowFontHeight (int textSizePercent, int displayHeight) noexcept
{
    const float base = juce::jlimit (34.0f, 42.0f, (float) displayHeight / 22.0f);
    return juce::jlimit (10.0f, 76.0f, (float) clampLyricsTextSize (textSizePercent) * base / 100.0f);
}

LyricsScrollStep computeLyricsScroll (double position, double length, int delaySeconds, int speedPercent, int range) noexcept
{
    LyricsScrollStep step;
    const double delay = (double) clampLyricsScrollDelay (delaySeconds);
    if (position <= delay)
    {
        step.holdAtTop = true;
        return step;
    }

    // The jmax keeps the divisor at least 1 when the song is no longer than the delay. Example:
    // position 40, length 200, delay 10 gives 30 / 190 = 0.158; at speed 200 that doubles to
    // 0.316, and f reaches 1 halfway through and stays there.
    const double progress = juce::jlimit (0.0, 1.0, (position - delay) / juce::jmax (length - delay, 1.0));
    const double f = juce::jlimit (0.0, 1.0, (double) clampLyricsScrollSpeed (speedPercent) / 100.0 * progress);
    if (range <= 0)
    {
        step.textFits = true;
        return step;
    }

    // Range 500 with f 0.158 gives target 78.9: the view goes to row 78 and the text is shifted up
    // by the remaining 0.9 of a pixel.
    step.target = juce::jlimit (0.0, (double) range, (double) range * f);
    step.viewY = juce::jlimit (0, range, (int) std::floor (step.target));
    step.shift = (float) (step.target - step.viewY);
    if (! (step.shift > 0.0001f && step.viewY < range))
        step.shift = 0.0f;
    return step;
}

juce::Viewport* findTextViewport (juce::TextEditor& editor) noexcept
{
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport;
    return nullptr;
}

int lyricsViewY (juce::TextEditor& editor) noexcept
{
    auto* viewport = findTextViewport (editor);
    auto* content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    return content != nullptr ? -content->getY() : 0;
}

namespace
{
void setShift (juce::Component& content, float shift)
{
    // A zero shift uses the identity transform, and the transform is set only when it differs, so
    // an unchanged step leaves the content alone.
    const auto transform = shift > 0.0f ? juce::AffineTransform::translation (0.0f, -shift) : juce::AffineTransform();
    if (content.getTransform() != transform)
        content.setTransform (transform);
}

// The view's whole-pixel place is the text's own top, not what the viewport reports: with a
// shift in place the viewport rounds its position through it, and a move made then would put
// the text a pixel off. So the view is read from the text and moved with the shift taken off.
void moveViewTo (juce::Viewport& viewport, juce::Component& content, int y)
{
    if (-content.getY() == y)
        return;
    // The shift is cleared before the move so the viewport places the text at a whole-pixel y; the
    // caller then sets the shift again, which is why applyLyricsScroll moves first and shifts
    // second.
    content.setTransform ({});
    viewport.setViewPosition (viewport.getViewPositionX(), y);
}

void updatePicture (juce::TextEditor& editor)
{
    if (auto* picture = LyricsTextPicture::findFor (editor))
        picture->update();
}
} // namespace

bool applyLyricsScroll (juce::TextEditor& editor, double position, double length, int delaySeconds, int speedPercent)
{
    if (length <= 0.0 || editor.isEmpty())
        return false;
    auto* viewport = findTextViewport (editor);
    auto* content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (content == nullptr)
        return false;

    const int range = content->getHeight() - viewport->getViewHeight();
    const auto step = computeLyricsScroll (position, length, delaySeconds, speedPercent, range);
    if (step.holdAtTop)
    {
        setShift (*content, 0.0f);
        moveViewTo (*viewport, *content, 0);
        updatePicture (editor);
        // Held at the top: true tells the caller there is text that will scroll later, false that
        // it already fits.
        return range > 0;
    }
    if (step.textFits)
        return false;

    moveViewTo (*viewport, *content, step.viewY);
    setShift (*content, step.shift);
    updatePicture (editor);
    return true;
}

void resetLyricsScroll (juce::TextEditor& editor)
{
    if (editor.isEmpty())
        return;
    if (auto* viewport = findTextViewport (editor))
    {
        viewport->setViewPosition (viewport->getViewPositionX(), 0);
        if (auto* content = viewport->getViewedComponent())
            content->setTransform ({});
    }
    updatePicture (editor);
}
