/*
 * Checks layOutSourceStrip's rectangles for a 248x640 strip in the XR/MR layout and in the flow8
 * layout without channel B or gain section. It checks that every child keeps non-negative size and
 * stays inside the strip for sizes down to 0x0. It also checks meterGeometry's segments and where
 * meterHoldLine places the hold line for given levels.
 */
#include <gtest/gtest.h>

#include "mixerui/SourceStripLayout.h"

// A source strip's children and its meter's segments, by the strip's size and mixer kind.

namespace
{
using R = juce::Rectangle<int>;

// All twenty child rectangles, so the containment test covers every one.
std::vector<R> allOf (const SourceStripLayout& l)
{
    return { l.title, l.externalControl, l.mixerChannelLabel, l.channelA, l.channelB, l.gainLabel, l.gainModeBox,
             l.gainKnob, l.liveGain, l.checkGain, l.gainReadback, l.meter, l.mixFaderLabel, l.fader,
             l.meterText, l.status, l.mute, l.recallFader, l.recallMute, l.recallGain };
}
}

TEST (SourceStripLayout, XrMrStripWithItsGainSection)
{
    // true, true selects the layout with channel B and the gain section. A 10 px inset gives the
    // 228-wide rows, stacked down from y 10.
    const auto l = layOutSourceStrip ({ 0, 0, 248, 640 }, true, true);
    EXPECT_EQ (l.title, R (10, 10, 228, 24));
    EXPECT_EQ (l.externalControl, R (10, 34, 228, 20));
    EXPECT_EQ (l.mixerChannelLabel, R (10, 56, 228, 14));
    // Channel A and B share the 224-wide row: 110 + 4 + 110, from x 12 to 236.
    EXPECT_EQ (l.channelA, R (12, 71, 110, 24));
    EXPECT_EQ (l.channelB, R (126, 71, 110, 24));
    EXPECT_EQ (l.gainLabel, R (10, 98, 228, 14));
    EXPECT_EQ (l.gainModeBox, R (12, 113, 224, 22));
    EXPECT_EQ (l.gainKnob, R (10, 136, 82, 70));
    EXPECT_EQ (l.liveGain, R (94, 136, 142, 22));
    EXPECT_EQ (l.checkGain, R (94, 161, 142, 43));
    EXPECT_EQ (l.gainReadback, R (10, 206, 228, 24));
    EXPECT_EQ (l.meter, R (10, 234, 58, 126));
    EXPECT_EQ (l.mixFaderLabel, R (77, 232, 161, 15));
    EXPECT_EQ (l.fader, R (80, 247, 155, 115));
    EXPECT_EQ (l.meterText, R (10, 362, 228, 16));
    EXPECT_EQ (l.status, R (14, 379, 220, 22));
    EXPECT_EQ (l.mute, R (14, 405, 220, 30));
    EXPECT_EQ (l.recallFader, R (10, 438, 114, 20));
    EXPECT_EQ (l.recallMute, R (124, 438, 114, 20));
    EXPECT_EQ (l.recallGain, R (10, 458, 228, 20));
}

TEST (SourceStripLayout, Flow8StripHasNoChannelBNorGainSection)
{
    // Without them channel A takes the whole 224 width, and the gain rows collapse to empty
    // rectangles at the origin, so the meter moves up to y 100.
    const auto l = layOutSourceStrip ({ 0, 0, 248, 640 }, false, false);
    EXPECT_EQ (l.channelA, R (12, 71, 224, 24));
    for (const auto& r : { l.channelB, l.gainLabel, l.gainModeBox, l.gainKnob, l.liveGain, l.checkGain, l.gainReadback })
        EXPECT_TRUE (r.isEmpty() && r.getPosition() == juce::Point<int>()) << r.toString();
    EXPECT_EQ (l.meter, R (10, 100, 58, 216));   // the meter block is 220 high
    EXPECT_EQ (l.meterText.getY(), 318);
}

TEST (SourceStripLayout, EverySizeStaysInsideTheStrip)
{
    // Sizes go down to 0x0; empty rectangles are exempt from containment because they sit at the
    // origin.
    for (const auto size : { juce::Point<int> (248, 640), juce::Point<int> (120, 300), juce::Point<int> (30, 40), juce::Point<int> (0, 0) })
        for (const bool xr : { true, false })
        {
            const R bounds (0, 0, size.x, size.y);
            for (const auto& r : allOf (layOutSourceStrip (bounds, xr, xr)))
            {
                EXPECT_GE (r.getWidth(), 0);
                EXPECT_GE (r.getHeight(), 0);
                if (! r.isEmpty())
                    EXPECT_TRUE (bounds.contains (r)) << r.toString() << " in " << bounds.toString();
            }
        }
    // A 3x3 strip yields a zero-width panel rather than a negative one.
    EXPECT_EQ (sourceStripPanel ({ 0, 0, 3, 3 }).getWidth(), 0.0f);
}

TEST (SourceStripLayout, MeterSegmentsAndHoldLine)
{
    // For a 58x126 meter the frame is inset 6 across and 4 down. The segments fill from bottom 114
    // to top 12, 102 high: 22 segments with 21 gaps of 2 give 22h = 60, so each is 60/22 high.
    const auto m = meterGeometry ({ 0, 0, 58, 126 });
    EXPECT_EQ (m.frame, juce::Rectangle<float> (6.0f, 4.0f, 46.0f, 118.0f));
    EXPECT_FLOAT_EQ (m.bottom, 114.0f);
    const float g = 60.0f / 22.0f;
    EXPECT_NEAR (m.segments[0].getY(), 114.0f - g, 1.0e-4f);
    // Segments are centred: 15 + 28 + 15 = 58.
    EXPECT_FLOAT_EQ (m.segments[0].getX(), 15.0f);
    EXPECT_FLOAT_EQ (m.segments[0].getWidth(), 28.0f);
    EXPECT_NEAR (m.segments[21].getY(), 12.0f, 1.0e-4f);   // the top segment meets the inner top
    EXPECT_NEAR (m.segments[1].getBottom() + 2.0f, m.segments[0].getY(), 1.0e-4f);

    // Levels at or below -60 give no hold line. Above that the line maps linearly from 114 at -60
    // to 12 at 0, so -30 lands halfway at 63.
    EXPECT_FALSE (meterHoldLine (m, -70.0f).has_value());
    EXPECT_FALSE (meterHoldLine (m, -60.0f).has_value());
    const auto top = meterHoldLine (m, 0.0f);
    ASSERT_TRUE (top.has_value());
    EXPECT_FLOAT_EQ (top->getY(), 12.0f);
    EXPECT_FLOAT_EQ (top->getHeight(), 1.5f);
    EXPECT_FLOAT_EQ (meterHoldLine (m, -30.0f)->getY(), 63.0f);

    // A 5x5 meter clamps the frame width to zero and keeps every segment height non-negative.
    const auto tiny = meterGeometry ({ 0, 0, 5, 5 });
    EXPECT_EQ (tiny.frame.getWidth(), 0.0f);
    for (const auto& s : tiny.segments)
        EXPECT_GE (s.getHeight(), 0.0f);
}
