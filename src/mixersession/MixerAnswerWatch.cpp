#include "mixersession/MixerAnswerWatch.h"

#include <algorithm>

void MixerAnswerWatch::watch (Line line, const juce::String& sentText, const juce::String& appliedText,
                              std::shared_ptr<const MixerDelivery> sends, bool needsAnswer)
{
    auto& w = watches[index (line)];
    // Sends of the line's earlier action that were never answered still report here.
    auto earlier = w.active ? std::move (w.sends) : decltype (w.sends) {};
    w = {};
    w.active = true;
    w.needsAnswer = needsAnswer;
    w.sentText = sentText;
    w.appliedText = appliedText;
    w.sends = std::move (earlier);
    if (sends != nullptr)
        w.sends.push_back (std::move (sends));
}

std::vector<MixerAnswerWatch::Upgrade> MixerAnswerWatch::tick (bool sendQueueIdle, juce::int64 acceptedDatagrams)
{
    std::vector<Upgrade> upgrades;
    for (size_t i = 0; i < watches.size(); ++i)
    {
        auto& w = watches[i];
        if (! w.active)
            continue;

        // A failed queued send is the line's outcome, answer or not.
        for (const auto& d : w.sends)
            if (d->isOut())
                if (const auto r = d->getResult(); r.failed())
                {
                    upgrades.push_back ({ lineAt (i), w.sentText, r.getErrorMessage(), true });
                    w = {};
                    break;
                }
        if (! w.active)
            continue;

        if (! w.sendsOut)
        {
            // What arrived before the last send left cannot be an answer to it.
            const bool out = sendQueueIdle && std::all_of (w.sends.begin(), w.sends.end(), [] (const auto& d) { return d->isOut(); });
            if (! out)
                continue;
            if (! w.needsAnswer)
            {
                upgrades.push_back ({ lineAt (i), w.sentText, w.appliedText });
                w = {};
                continue;
            }
            if (acceptedDatagrams < 0)
                continue;
            w.sendsOut = true;
            w.acceptedWhenOut = acceptedDatagrams;
            continue;
        }
        if (acceptedDatagrams < 0)
            continue;
        // A monitor started anew (CONNECT / TEST) counts from 0: its next datagram is the answer.
        if (acceptedDatagrams < w.acceptedWhenOut)
            w.acceptedWhenOut = acceptedDatagrams;
        if (acceptedDatagrams > w.acceptedWhenOut)
        {
            upgrades.push_back ({ lineAt (i), w.sentText, w.appliedText });
            w = {};
        }
    }
    return upgrades;
}
