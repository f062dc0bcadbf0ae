/*
 * Computes plain rectangles for a source strip and its meter, with no drawing. layOutSourceStrip
 * stacks rows from the top of the bounds inset by 10 px. Each row is cut to what height is left,
 * so a short strip squeezes its last rows to zero. Channel B and the gain rows are added only when
 * flagged visible. meterGeometry stacks the segments from the bottom up, and meterHoldLine places
 * the hold line at the fraction meterHoldFraction gives.
 */
#include "mixerui/SourceStripLayout.h"

#include "mixersession/SourceStripLogic.h"

namespace
{
// Rows are taken from the top of what is left; a short strip gives its last rows less.
struct Rows
{
    juce::Rectangle<int> area;

    // Once the area is used up, every later row has zero height at the bottom edge, never a
    // negative height.
    juce::Rectangle<int> take (int height)
    {
        return area.removeFromTop (juce::jmin (height, area.getHeight()));
    }
};

// A box sits 1 px inside its row at top and bottom, with width and height kept at zero or more.
// Example: a row at y 50 with height 26 gives y 51 and height 24.
juce::Rectangle<int> box (int x, int width, juce::Rectangle<int> row)
{
    return { x, row.getY() + 1, juce::jmax (0, width), juce::jmax (0, row.getHeight() - 2) };
}
}

SourceStripLayout layOutSourceStrip (juce::Rectangle<int> bounds, bool channelBVisible, bool gainSectionVisible)
{
    SourceStripLayout l;
    // Example: bounds 200 px wide leave w = 180 for every row.
    Rows rows { bounds.reduced (10) };
    const int x = rows.area.getX();
    const int w = rows.area.getWidth();

    l.title = rows.take (24);
    l.externalControl = rows.take (20);
    rows.take (2);
    l.mixerChannelLabel = rows.take (14);

    const auto channelRow = rows.take (26);
    if (channelBVisible)
    {
        // With w = 180, channel A starts at x + 2 and is 86 wide, and channel B starts at x + 92
        // and is 86 wide. For w below 10, A's width is 0.
        l.channelA = box (x + 2, w / 2 < 5 ? 0 : w / 2 - 4, channelRow);
        l.channelB = box (x + w / 2 + 2, w - w / 2 - 4, channelRow);
    }
    else
    {
        l.channelA = box (x + 2, w - 4, channelRow);
    }
    rows.take (2);

    if (gainSectionVisible)
    {
        l.gainLabel = rows.take (14);
        l.gainModeBox = box (x + 2, w - 4, rows.take (24));
        const auto knobRow = rows.take (70);
        // The knob takes at most 82 px at the row's left, and the two gain buttons share the rest
        // of the row beside it.
        const int knobWidth = juce::jmin (w, 82);
        l.gainKnob = knobRow.withWidth (knobWidth);
        const int buttonsX = x + 2 + knobWidth;
        const int buttonsWidth = juce::jmax (0, w - knobWidth - 4);
        // Example with a full 70 px row: LIVE GAIN is 22 high, the gap is 3 and CHECK takes 70 -
        // 22 - 3 - 2 = 43. Rows shorter than 24 px shrink LIVE GAIN first.
        const int liveHeight = juce::jmax (0, juce::jmin (knobRow.getHeight() - 2, 22));
        const int gap = juce::jmin (3, knobRow.getHeight() - liveHeight);
        l.liveGain = { buttonsX, knobRow.getY(), buttonsWidth, liveHeight };
        l.checkGain = { buttonsX, knobRow.getY() + liveHeight + gap, buttonsWidth,
                        juce::jmax (0, knobRow.getHeight() - liveHeight - gap - 2) };
        l.gainReadback = rows.take (24);
        rows.take (2);
    }

    // Without the gain section, the meter and fader get the 90 extra pixels it would have used.
    const auto meterBlock = rows.take (gainSectionVisible ? 130 : 220);
    const int h = meterBlock.getHeight();
    // The meter column is at most 62 px wide. The meter is 4 px narrower and 4 px shorter than its
    // block, and the fader label and fader fill what is right of the column after a gap of up to 5
    // px.
    const int meterColumn = juce::jmin (w, 62);
    l.meter = { x, meterBlock.getY() + 2, juce::jmax (0, meterColumn - 4), juce::jmax (0, h - 4) };
    const int gap = juce::jmin (w - meterColumn, 5);
    const int rightX = x + meterColumn + gap;
    const int rightWidth = w - meterColumn - gap;
    const int labelHeight = juce::jmin (h, 15);
    l.mixFaderLabel = { rightX, meterBlock.getY(), rightWidth, labelHeight };
    l.fader = { rightX + 3, meterBlock.getY() + labelHeight, juce::jmax (0, rightWidth - 6), h - labelHeight };

    l.meterText = rows.take (16);
    l.status = box (x + 4, w - 8, rows.take (24));
    rows.take (2);
    l.mute = box (x + 4, w - 8, rows.take (32));
    rows.take (2);

    const auto recallRow = rows.take (20);
    // Fader and mute recall share one row in halves, and gain recall takes its own full-width row
    // below.
    l.recallFader = recallRow.withWidth (w / 2);
    l.recallMute = { x + w / 2, recallRow.getY(), w - w / 2, recallRow.getHeight() };
    l.recallGain = rows.take (20);
    return l;
}

juce::Rectangle<float> sourceStripPanel (juce::Rectangle<int> bounds)
{
    const auto r = bounds.toFloat();
    return { r.getX() + 2.0f, r.getY() + 2.0f, juce::jmax (0.0f, r.getWidth() - 4.0f), juce::jmax (0.0f, r.getHeight() - 4.0f) };
}

MeterGeometry meterGeometry (juce::Rectangle<int> localBounds)
{
    MeterGeometry m;
    const auto b = localBounds.toFloat();
    // The frame is inset 6 px left and right and 4 px top and bottom. The segments sit inside it,
    // 9 px in from each side and 8 px from the top and bottom.
    m.frame = { b.getX() + 6.0f, b.getY() + 4.0f, juce::jmax (0.0f, b.getWidth() - 12.0f), juce::jmax (0.0f, b.getHeight() - 8.0f) };
    m.innerHeight = juce::jmax (m.frame.getHeight() - 16.0f, 0.0f);
    const float segmentWidth = juce::jmax (m.frame.getWidth() - 18.0f, 0.0f);
    m.bottom = m.frame.getY() + 8.0f + m.innerHeight;
    // 22 segments with 2 px between them; a meter too short for them draws them flat.
    const float segmentHeight = juce::jmax (0.0f, (m.innerHeight - 42.0f) / (float) stripMeterSegments);
    for (int i = 0; i < stripMeterSegments; ++i)
        m.segments[(size_t) i] = { m.frame.getX() + 9.0f, m.bottom - (float) (i + 1) * segmentHeight - 2.0f * (float) i,
                                   segmentWidth, segmentHeight };
    return m;
}

std::optional<juce::Rectangle<float>> meterHoldLine (const MeterGeometry& geometry, float holdDb)
{
    if (! meterShowsHoldMarker (holdDb))
        return std::nullopt;
    // The line rises from the bottom by innerHeight times the hold fraction, is 1.5 px tall and
    // spans the segments' width.
    const float y = geometry.bottom - geometry.innerHeight * meterHoldFraction (holdDb);
    return juce::Rectangle<float> (geometry.frame.getX() + 9.0f, y, juce::jmax (geometry.frame.getWidth() - 18.0f, 0.0f), 1.5f);
}
