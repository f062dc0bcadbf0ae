#pragma once

#include "venue/DazodPerformanceEqState.h"

// The venue layer of a song's Performance EQ. It comes from the Live Space settings; until
// they exist the design is used as stored. Message thread.
class LiveSpaceVenueLayer
{
public:
    DazodPerformanceEqState apply (const DazodPerformanceEqState& design) const;
};
