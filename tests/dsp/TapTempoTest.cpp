#include <gtest/gtest.h>

#include "dsp/TapTempo.h"

namespace
{
// Taps at a fixed interval from a start time; returns the estimate after the last.
TapTempo::Estimate tapSteadily (TapTempo& tapper, double startMs, double intervalMs, int count)
{
    TapTempo::Estimate e;
    for (int i = 0; i < count; ++i)
        e = tapper.tap (startMs + i * intervalMs);
    return e;
}
} // namespace

TEST (TapTempo, SteadyTapsGiveTheirTempoFoldedIntoRange)
{
    struct Case { const char* name; double intervalMs; double bpm; };
    const Case cases[] = {
        { "100 BPM", 600.0, 100.0 },
        { "120 BPM", 500.0, 120.0 },
        { "35 BPM doubles", 60000.0 / 35.0, 70.0 },
        { "40 BPM doubles", 1500.0, 80.0 },
        { "200 BPM halves", 300.0, 100.0 },
        { "to the nearest tenth", 60000.0 / 128.04, 128.0 },
    };
    for (const auto& c : cases)
    {
        TapTempo tapper;
        const auto e = tapSteadily (tapper, 10000.0, c.intervalMs, 8);
        ASSERT_TRUE (e.hasBpm) << c.name;
        EXPECT_DOUBLE_EQ (e.bpm, c.bpm) << c.name;
        EXPECT_TRUE (e.steady) << c.name;
        EXPECT_EQ (e.confidence(), 1.0) << c.name;
    }
}

TEST (TapTempo, StatusLinesFollowTheSeries)
{
    TapTempo tapper;
    auto e = tapper.tap (1000.0);
    EXPECT_FALSE (e.hasBpm);
    EXPECT_EQ (e.statusText(), "Keep tapping in time with the beat...");

    e = tapper.tap (1500.0);
    EXPECT_EQ (e.statusText(), "Tap estimate: 120.0 BPM | keep tapping to settle (2 taps)");
    EXPECT_FALSE (e.steady);
    EXPECT_EQ (e.confidence(), 0.5);

    for (double t : { 2000.0, 2500.0, 3000.0 })
        e = tapper.tap (t);
    EXPECT_FALSE (e.steady);   // four agreeing intervals are not yet enough

    e = tapper.tap (3500.0);
    EXPECT_EQ (e.statusText(), "Tap BPM confirmed: 120.0 BPM | 6 steady taps");
    EXPECT_TRUE (e.steady);
}

TEST (TapTempo, APauseOver2500MsStartsANewSeries)
{
    TapTempo tapper;
    tapSteadily (tapper, 0.0, 500.0, 5);   // 120 BPM, last tap at 2000
    EXPECT_EQ (tapper.getTaps().size(), 5u);

    // Exactly 2500 ms keeps the series (the interval is simply out of range).
    auto e = tapper.tap (4500.0);
    EXPECT_EQ (e.taps, 6);
    EXPECT_DOUBLE_EQ (e.bpm, 120.0);

    // More than 2500 ms: the old taps are forgotten, the new series starts with this tap.
    e = tapper.tap (7001.0);
    EXPECT_EQ (e.taps, 1);
    EXPECT_EQ (e.statusText(), "Keep tapping in time with the beat...");
    e = tapper.tap (7001.0 + 750.0);
    EXPECT_DOUBLE_EQ (e.bpm, 80.0);
    EXPECT_EQ (e.taps, 2);
}

TEST (TapTempo, OutlyingIntervalsAreLeftOutAndOnlyTheLastTenTapsCount)
{
    TapTempo tapper;
    // A stumble (one interval of 900 ms) among 600 ms taps: the median ignores it.
    const double times[] = { 0, 600, 1200, 2100, 2700, 3300, 3900 };
    TapTempo::Estimate e;
    for (double t : times)
        e = tapper.tap (t);
    EXPECT_DOUBLE_EQ (e.bpm, 100.0);
    EXPECT_EQ (e.agreeingIntervals, 5);
    EXPECT_TRUE (e.steady);

    // Intervals shorter than 250 ms or longer than 2000 ms give no estimate.
    TapTempo fast;
    fast.tap (0.0);
    e = fast.tap (200.0);
    EXPECT_FALSE (e.hasBpm);
    EXPECT_TRUE (e.statusText().isEmpty());

    TapTempo many;
    tapSteadily (many, 0.0, 500.0, 14);
    EXPECT_EQ (many.getTaps().size(), (size_t) TapTempo::maxTaps);
    EXPECT_DOUBLE_EQ (many.getTaps().front(), 2000.0);
}

TEST (TapTempo, UnevenTapsGiveAnUnsteadyEstimate)
{
    TapTempo tapper;
    TapTempo::Estimate e;
    // Within the 18 % agreement but spread more than 5.5 % around their mean.
    for (double t : { 0.0, 500.0, 1060.0, 1520.0, 2080.0, 2540.0, 3100.0 })
        e = tapper.tap (t);
    ASSERT_TRUE (e.hasBpm);
    EXPECT_EQ (e.agreeingIntervals, 6);
    EXPECT_GT (e.spread, TapTempo::steadySpread);
    EXPECT_FALSE (e.steady);
    EXPECT_EQ (e.confidence(), 0.5);
    EXPECT_TRUE (e.statusText().startsWith ("Tap estimate: "));
}
