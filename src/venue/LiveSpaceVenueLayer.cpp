#include "venue/LiveSpaceVenueLayer.h"

DazodPerformanceEqState LiveSpaceVenueLayer::apply (const DazodPerformanceEqState& design) const
{
    return design;
}
