#include "smartvocal/LiveSpaceTranslation.h"

#include <cmath>

namespace
{
    // The active saved venue, or null.
    const DazodLiveSpaceVenue* activeVenue (const DazodLiveSpaceSettings& liveSpace)
    {
        if (! liveSpace.enabled || liveSpace.activeCustomName.isEmpty())
            return nullptr;
        for (const auto& venue : liveSpace.venues)
            if (venue.name == liveSpace.activeCustomName)
                return &venue;
        return nullptr;
    }

    float adjusted (const DazodLiveSpaceSettings& liveSpace, bool isDelay, float sendDb)
    {
        if (std::isnan (sendDb) || sendDb <= -59.95f)
            return -60.0f;
        float compensation = 0.0f;
        if (const auto* venue = activeVenue (liveSpace))
            compensation = isDelay ? venue->delayCompDb : venue->reverbCompDb;
        if (std::isnan (compensation))
            compensation = 0.0f;
        return juce::jlimit (-60.0f, 0.0f, sendDb + compensation);
    }
}

SmartVocalFxParams translateFxParametersForLiveSpace (const DazodLiveSpaceSettings&, int, const SmartVocalFxParams& params)
{
    return params;
}

float liveSpaceAdjustedXAirSendDb (const DazodLiveSpaceSettings& liveSpace, int xairFxType, float sendDb)
{
    return adjusted (liveSpace, xairFxType >= 10 && xairFxType <= 12, sendDb);
}

float liveSpaceAdjustedSendDb (const DazodLiveSpaceSettings& liveSpace, int role, float sendDb)
{
    return adjusted (liveSpace, role == 2, sendDb);
}
