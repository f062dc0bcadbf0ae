#include <gtest/gtest.h>

#include "venue/LiveSpaceVenueLayer.h"

// Without Live Space settings the venue layer leaves every design, with or without a venue
// part, exactly as the song stored it.
TEST (LiveSpaceVenueLayer, WithoutLiveSpaceSettingsTheStoredDesignPlays)
{
    DazodPerformanceEqState plain;
    DazodPerformanceEqState withVenue;
    withVenue.enabled = true;
    withVenue.designed = true;
    withVenue.mode = 3;
    withVenue.venuePercent = 60.0f;
    withVenue.venue = { 1.0f, -2.0f, 0.5f, 0.0f, -1.0f, 2.5f, -3.0f };
    withVenue.usedVenue = true;
    withVenue.venueName = "Hall";

    const LiveSpaceVenueLayer layer;
    for (const auto& design : { plain, withVenue })
        EXPECT_TRUE (layer.apply (design) == design) << design.mode;
}
