#include <gtest/gtest.h>

#include "smartvocal/LiveSpaceTranslation.h"

TEST (LiveSpaceTranslation, SendsFollowTheActiveSavedVenueAndStayWithinTheirRange)
{
    DazodLiveSpaceSettings venue;
    DazodLiveSpaceVenue hall;
    hall.name = "Hall";
    hall.reverbCompDb = -4.0f;
    hall.delayCompDb = 2.0f;
    venue.venues.add (hall);
    venue.activeCustomName = "Hall";

    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 3, -59.95f), -60.0f);   // off stays off
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 3, -20.0f), -24.0f);    // a reverb
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 11, -20.0f), -18.0f);   // a delay
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 10, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 3, -58.0f), -60.0f);
    EXPECT_FLOAT_EQ (liveSpaceAdjustedSendDb (venue, 2, -20.0f), -18.0f);
    EXPECT_FLOAT_EQ (liveSpaceAdjustedSendDb (venue, 1, -20.0f), -24.0f);

    venue.enabled = false;
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 3, -20.0f), -20.0f);
    venue.enabled = true;
    venue.activeCustomName = "Gone";
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (venue, 3, 6.0f), 0.0f);

    SmartVocalFxParams params {};
    params[3] = 0.7f;
    EXPECT_EQ (translateFxParametersForLiveSpace (venue, 3, params), params);
}
