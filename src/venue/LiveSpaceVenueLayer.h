#pragma once

#include "song/DazodPerformanceEqState.h"
#include "settings/LiveSpaceSettings.h"

#include <functional>

// The venue layer of a song's Performance EQ at its start: tonight's Live Space settings are
// read afresh and the venue curve is laid over a copy of the song's design, so a change of
// venue, audience or furnishing reaches every stored design without a new analysis. The song
// keeps its own design. Message thread.
class LiveSpaceVenueLayer
{
public:
    using Loader = std::function<DazodLiveSpaceSettings()>;

    // Without a loader the settings are the defaults a missing settings file gives.
    explicit LiveSpaceVenueLayer (Loader loadSettings = nullptr);

    DazodPerformanceEqState apply (const DazodPerformanceEqState& design) const;

private:
    Loader loadSettings;
};
