// What the setup window sends when the venue or its trim changes: the song's design as it is
// to sound in this room, never the design itself.
#include "mixerlink/DazodExternalMixerController.h"

#include "smartvocal/LiveSpaceTranslation.h"

// On an X Air it first re-applies each in-use effect slot with its parameters translated for the
// room. Then, for each configured singer, it re-sends the send to every in-use effect, adjusted
// for the room. A FLOW 8 gets only the sends. It stops at the first failure.
DazodExternalMixerController::LiveSpaceDelivery
DazodExternalMixerController::applyLiveSpaceDelivery (DazodExternalMixerKind kind, const SmartVocalFxSlots& slots,
                                                      const SmartVocalSingers& singers, int vocalChannelCount,
                                                      const DazodLiveSpaceSettings& liveSpace)
{
    LiveSpaceDelivery delivery;
    const bool xair = kind == DazodExternalMixerKind::xair;
    // Any other mixer kind gets the default delivery, and nothing is sent.
    if (! xair && kind != DazodExternalMixerKind::flow8)
        return delivery;

    // k is 1-based, and a slot counts only when it is both configured and enabled.
    const auto inUse = [&slots] (int k) { return slots[(size_t) k - 1].configured && slots[(size_t) k - 1].enabled; };
    const int effects = xair ? 4 : 2;

    if (xair)
    {
        for (int k = 1; k <= 4; ++k)
        {
            if (! inUse (k))
                continue;
            // This works on a copy, so the translated parameters never reach the caller's slots.
            auto slot = slots[(size_t) k - 1];
            slot.effectParam = translateFxParametersForLiveSpace (liveSpace, slot.algorithm, slot.effectParam);
            delivery.result = applySmartVocalFx (slot);
            if (delivery.result.failed())
                return delivery;
            delivery.slotsApplied[(size_t) k - 1] = true;
        }
    }

    // For example, a vocalChannelCount of 20 becomes 16 on an X Air.
    const int channels = xair ? juce::jlimit (1, 16, vocalChannelCount) : 7;
    for (int n = 1; n <= channels; ++n)
    {
        const auto& singer = singers[(size_t) n - 1];
        if (! singer.configured)
            continue;

        const bool parallel = singer.routingMode == DazodVocalRouting::parallel;
        // On the FLOW 8 each strip n is its own destination. On the X Air a parallel singer sends
        // from its parallel channel, clamped into range.
        const int destination = xair ? juce::jlimit (1, channels, parallel ? singer.parallelChannel : singer.channel) : n;
        for (int k = 1; k <= effects; ++k)
        {
            if (! inUse (k))
                continue;
            const float base = singer.fxSend[(size_t) k - 1];
            delivery.result = xair ? applyXAirFxSends (destination, k, liveSpaceAdjustedXAirSendDb (liveSpace, slots[(size_t) k - 1].algorithm, base),
                                                       singer.routingMode)
                                   : sendFlow8FxSend (destination, k, liveSpaceAdjustedSendDb (liveSpace, k, base));
            // A failed slot returns with sendFailed false, and this flag marks a send that failed.
            if (delivery.result.failed())
            {
                delivery.sendFailed = true;
                return delivery;
            }
        }
    }
    return delivery;
}
