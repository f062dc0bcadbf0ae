#include <gtest/gtest.h>

#include "common/SettingsXml.h"
#include "venue/VenueCalibration.h"

// A measurement is stored under the name the settings keep (trimmed, at most
// maxStoredNameLength characters): the venue it replaces is the venue of that name, however the
// name was typed, and a very long typed name is not carried into the venue, its status and designs.
TEST (MeasuredVenueName, AMeasuredVenueIsStoredUnderItsStoredName)
{
    DazodLiveSpaceSettings live;
    DazodLiveSpaceVenue clubA;
    clubA.name = "Club A";
    clubA.estimatedRt60Seconds = 1.0f;
    live.venues.add (clubA);
    const auto longName = juce::String::repeatedString ("x", 100000);

    for (const auto& typed : { juce::String ("  Club A  "), longName })
    {
        SCOPED_TRACE (typed.substring (0, 20));
        venuecalibration::readControls (live, 1, 1, 1, typed);
        EXPECT_LE (live.venueName.length(), maxStoredNameLength);
        DazodLiveSpaceVenue venue;
        venue.name = live.venueName;
        venue.estimatedRt60Seconds = 2.0f;
        venuecalibration::storeMeasuredVenue (live, venue);
    }
    ASSERT_EQ (live.venues.size(), 2);
    EXPECT_EQ (live.venues[0].name, "Club A");
    EXPECT_EQ (live.venues[0].estimatedRt60Seconds, 2.0f);
    EXPECT_EQ (live.venues[1].name, longName.substring (0, maxStoredNameLength));
    EXPECT_EQ (live.activeCustomName, live.venues[1].name);
    EXPECT_LT (venuecalibration::savedText (live.venues[1]).length(), 300);
}
