#pragma once

// What the venue tests expect of a measured venue, shared by the test files.
#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"

namespace generatedroom
{
// A hall livelier than the ceiling: stored at it, not High, with the note that gives the measured
// time (within noteTolerance of rt) and no band drop beyond -80 dB.
inline void expectStoredAtTheCeiling (const Result& r, double rt, double noteTolerance)
{
    const auto& venue = r.measurement.venue;
    EXPECT_FLOAT_EQ (venue.estimatedRt60Seconds, maximumVenueRt60);
    EXPECT_LT (venue.confidence, 0.82f) << "the ceiling is not the room's own time";
    EXPECT_TRUE (r.measurement.note.startsWith ("The room rings on for ")) << r.measurement.note;
    EXPECT_NEAR (r.measurement.note.fromFirstOccurrenceOf (" for ", false, false).getDoubleValue(), rt, noteTolerance * rt);
    EXPECT_TRUE (r.measurement.note.endsWith ("it is stored as 4.5 s.")) << r.measurement.note;
    for (const auto d : venue.bandDecay)
        EXPECT_GE (d, -80.0f);
}
// Each of the three claps made was heard, and nothing else: a clap up to 0.15 s after it was made.
inline void expectTheClapsMadeHeard (const Result& r, const std::vector<double>& clapsAt)
{
    testing::Message heard;
    for (const auto at : r.clapsHeardAt)
        heard << at << " s ";
    EXPECT_EQ (r.clapsHeardAt.size(), 3u) << heard;
    EXPECT_TRUE (onlyClapsMadeWereHeard (r, clapsAt)) << heard;
}
} // namespace generatedroom
