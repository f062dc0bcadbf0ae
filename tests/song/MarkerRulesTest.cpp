/*
 * Checks MarkerRules, the stateless rules behind a song's START and END trim markers, its section
 * markers and its adjustment buttons. Each test is a table of cases that builds a PlaylistItem and
 * compares one function's result. The functions cover effective trim bounds, mapping between
 * pixels and time in a waveform area, and the value a dragged START or END bar stores. They also
 * cover how far a section marker may move, and the enabled state and texts of the key, tempo,
 * start/end and reset buttons.
 */
#include <gtest/gtest.h>

#include "song/MarkerRules.h"

namespace
{
// Builds an item with a duration of 200 s and sections that hold only times. The functions under
// test are given the length separately.
PlaylistItem songWith (double trimStart, double trimEnd, std::initializer_list<double> sectionTimes = {})
{
    PlaylistItem item;
    item.durationSeconds = 200.0;
    item.trimStart = trimStart;
    item.trimEnd = trimEnd;
    for (double t : sectionTimes)
    {
        PlaylistSection section;
        section.timeSeconds = t;
        item.sections.add (section);
    }
    return item;
}

TEST (MarkerRules, EffectiveStartAndEnd)
{
    struct Case { double trimStart, trimEnd, length, start, end; };
    // A negative START counts as 0 and an END of 0 counts as the natural end. Both bounds are
    // clamped to the length, and a length of 0 gives 0 for both. An END only 0.0005 s past START
    // counts as not after it.
    const Case cases[] {
        { -1.0, 0.0, 200.0, 0.0, 200.0 },      // no START, natural end
        { 10.0, 0.0, 200.0, 10.0, 200.0 },
        { 10.0, 150.0, 200.0, 10.0, 150.0 },
        { 10.0, 10.0005, 200.0, 10.0, 200.0 },  // an END not after START is the natural end
        { 250.0, 0.0, 200.0, 200.0, 200.0 },    // START beyond the length
        { 10.0, 300.0, 200.0, 10.0, 200.0 },    // END beyond the length
        { 10.0, 20.0, 0.0, 0.0, 0.0 },          // no length yet
    };
    for (const auto& c : cases)
    {
        const auto item = songWith (c.trimStart, c.trimEnd);
        EXPECT_DOUBLE_EQ (MarkerRules::getEffectiveTrimStart (item, c.length), c.start) << c.trimStart << " " << c.trimEnd;
        EXPECT_DOUBLE_EQ (MarkerRules::getEffectiveTrimEnd (item, c.length), c.end) << c.trimStart << " " << c.trimEnd;
    }
}

TEST (MarkerRules, PixelsAndTimes)
{
    // An area from x 100, 400 px wide, over 200 s.
    EXPECT_DOUBLE_EQ (MarkerRules::timeAtX (100, 100, 400, 200.0), 0.0);
    // 200 px into a 400 px area is half of 200 s, so 100 s. Positions left or right of the area
    // clamp to 0 and to the length, and a zero width or zero length gives 0.
    EXPECT_DOUBLE_EQ (MarkerRules::timeAtX (300, 100, 400, 200.0), 100.0);
    EXPECT_DOUBLE_EQ (MarkerRules::timeAtX (50, 100, 400, 200.0), 0.0);
    EXPECT_DOUBLE_EQ (MarkerRules::timeAtX (900, 100, 400, 200.0), 200.0);
    EXPECT_DOUBLE_EQ (MarkerRules::timeAtX (300, 100, 0, 200.0), 0.0);
    EXPECT_DOUBLE_EQ (MarkerRules::timeAtX (300, 100, 400, 0.0), 0.0);

    // 100 s of 200 s lies 200 px past the left edge at 100, so x is 300. Times outside 0..length
    // clamp to the edges, and a zero length gives the left edge.
    EXPECT_EQ (MarkerRules::xOfTime (100.0, 100, 400, 200.0), 300);
    EXPECT_EQ (MarkerRules::xOfTime (0.3, 100, 400, 200.0), 101);   // 0.6 px rounds up
    EXPECT_EQ (MarkerRules::xOfTime (-5.0, 100, 400, 200.0), 100);
    EXPECT_EQ (MarkerRules::xOfTime (500.0, 100, 400, 200.0), 500);
    EXPECT_EQ (MarkerRules::xOfTime (100.0, 100, 400, 0.0), 100);
}

TEST (MarkerRules, BarStartAndEndValues)
{
    struct Case { const char* what; double trimStart, trimEnd, t, expected; bool end; };
    // The bars keep 0.05 s apart. START at 30 moves an END dropped at 10 to 30.05, and END at 120
    // stops START at 119.95. With END unset, START stops at 200 - 0.05, and an END within 0.0005 s
    // of the length is stored as 0. START at 50 with END at 0.02 would give 0.02 - 0.05, so it is
    // held at 0.
    const Case cases[] {
        { "END near the natural end is stored as 0", 0.0, 0.0, 199.9995, 0.0, true },
        { "END inside the song", 0.0, 0.0, 150.0, 150.0, true },
        { "END at the length", 0.0, 0.0, 200.0, 0.0, true },
        { "END kept after START", 30.0, 0.0, 10.0, 30.05, true },
        { "END from a negative START", -1.0, 0.0, 0.0, 0.0, true },
        { "START before END", 0.0, 120.0, 100.0, 100.0, false },
        { "START stops before END", 0.0, 120.0, 150.0, 119.95, false },
        { "START with END unset", 0.0, 0.0, 200.0, 199.95, false },
        { "START never negative", -1.0, 0.0, 0.0, 0.0, false },
        { "START with END at the very start", 0.0, 0.02, 50.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        const auto item = songWith (c.trimStart, c.trimEnd, { 5.0, 199.0 });   // sections are not considered
        const double v = c.end ? MarkerRules::barEndValue (item, c.t, 200.0) : MarkerRules::barStartValue (item, c.t, 200.0);
        EXPECT_NEAR (v, c.expected, 1e-9) << c.what;
    }
}

TEST (MarkerRules, SectionMoveRanges)
{
    struct Case { const char* what; PlaylistItem item; int index; bool movable; double lower, upper; };
    // Neighbouring sections also keep 0.05 s apart. With sections at 10 and 10.08, the first may
    // go up to 10.03 and the second from 10.05 to 199.95. Three sections 0.05 s and 0.04 s apart
    // leave the middle one no room, so it cannot move. START and END also bound the range, as in
    // the 5 to 149.95 case.
    const Case cases[] {
        { "first of two close sections", songWith (0.0, 0.0, { 10.0, 10.08 }), 0, true, 0.0, 10.03 },
        { "second of two close sections", songWith (0.0, 0.0, { 10.0, 10.08 }), 1, true, 10.05, 199.95 },
        { "inside START and END", songWith (5.0, 150.0, { 30.0 }), 0, true, 5.0, 149.95 },
        { "squeezed between neighbours", songWith (0.0, 0.0, { 10.0, 10.05, 10.09 }), 1, false, 0, 0 },
        { "invalid index", songWith (0.0, 0.0, { 10.0 }), 1, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // The -1 values are checked only when the section can move.
        double lower = -1.0, upper = -1.0;
        EXPECT_EQ (MarkerRules::sectionMoveRange (c.item, c.index, 200.0, lower, upper), c.movable) << c.what;
        if (c.movable)
        {
            EXPECT_NEAR (lower, c.lower, 1e-9) << c.what;
            EXPECT_NEAR (upper, c.upper, 1e-9) << c.what;
        }
    }
}

TEST (MarkerRules, AdjustmentButtons)
{
    // Key text carries a sign unless the key is 0, and tempo text is a percentage.
    EXPECT_EQ (MarkerRules::keyDisplayText (2), "+2 st");
    EXPECT_EQ (MarkerRules::keyDisplayText (0), "0 st");
    EXPECT_EQ (MarkerRules::keyDisplayText (-1), "-1 st");
    EXPECT_EQ (MarkerRules::tempoDisplayText (97), "97%");

    struct Case { bool valid; int key, tempo; bool editing;
                  bool keyDown, keyUp, keyReset, tempoDown, tempoUp, tempoReset, startEnd, reset; const char* resetText; };
    // Without a valid song every button is off. In these cases key -3 turns key-down off and key 3
    // turns key-up off, while tempo 120 turns tempo-up off and tempo 80 turns tempo-down off. The
    // key and tempo resets turn on once their value differs from 0 or 100. While a valid song is
    // being edited, start/end reads "Done" and reset switches to clearing START and END.
    const Case cases[] {
        { false, 2, 90, false, false, false, false, false, false, false, false, false, "Reset Key + Tempo" },
        { false, 0, 100, true, false, false, false, false, false, false, false, false, "Reset Key + Tempo" },
        { true, 0, 100, false, true, true, false, true, true, false, true, false, "Reset Key + Tempo" },
        { true, -3, 120, false, false, true, true, true, false, true, true, true, "Reset Key + Tempo" },
        { true, 3, 80, false, true, false, true, false, true, true, true, true, "Reset Key + Tempo" },
        { true, 0, 101, false, true, true, false, true, true, true, true, true, "Reset Key + Tempo" },
        { true, 0, 100, true, true, true, false, true, true, false, true, true, "Clear Start + End" },
    };
    for (const auto& c : cases)
    {
        const auto s = MarkerRules::adjustmentButtonStates (c.valid, c.key, c.tempo, c.editing);
        const auto where = juce::String (c.valid ? "valid " : "none ") + juce::String (c.key) + " " + juce::String (c.tempo)
                           + (c.editing ? " editing" : "");
        EXPECT_EQ (s.keyDownEnabled, c.keyDown) << where;
        EXPECT_EQ (s.keyUpEnabled, c.keyUp) << where;
        EXPECT_EQ (s.keyResetEnabled, c.keyReset) << where;
        EXPECT_EQ (s.tempoDownEnabled, c.tempoDown) << where;
        EXPECT_EQ (s.tempoUpEnabled, c.tempoUp) << where;
        EXPECT_EQ (s.tempoResetEnabled, c.tempoReset) << where;
        EXPECT_EQ (s.startEndEnabled, c.startEnd) << where;
        EXPECT_EQ (s.resetEnabled, c.reset) << where;
        EXPECT_EQ (s.resetText, c.resetText) << where;
        EXPECT_EQ (s.startEndText, c.editing && c.valid ? "Done" : "Start / End") << where;
    }
    // Without a valid song the texts show the neutral "0 st" and "100%", whatever key and tempo
    // are passed.
    EXPECT_EQ (MarkerRules::adjustmentButtonStates (false, 3, 90, false).keyText, "0 st");
    EXPECT_EQ (MarkerRules::adjustmentButtonStates (false, 3, 90, false).tempoText, "100%");
}
} // namespace
