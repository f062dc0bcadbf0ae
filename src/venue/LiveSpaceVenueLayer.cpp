/*
 * Lays the venue curve over a copy of the song's design, reading the settings afresh on every
 * apply; without a loader, default settings are used.
 */
#include "venue/LiveSpaceVenueLayer.h"

LiveSpaceVenueLayer::LiveSpaceVenueLayer (Loader loader) : loadSettings (std::move (loader)) {}

DazodPerformanceEqState LiveSpaceVenueLayer::apply (const DazodPerformanceEqState& design) const
{
    auto layered = design;
    const auto settings = loadSettings != nullptr ? loadSettings() : DazodLiveSpaceSettings();
    settings.applyVenueCurve (layered);
    return layered;
}
