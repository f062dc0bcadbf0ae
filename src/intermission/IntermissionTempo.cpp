// Tempo match: each queue entry gets a ratio so that consecutive tracks meet at one tempo, within
// 1 +/- the strength; the bridge moves the playing and the next track both to their geometric mean.
#include "intermission/IntermissionPlayer.h"

double IntermissionPlayer::getTempoRatio (int index) const noexcept
{
    // Gives 1.0 (no stretch) for an invalid index or while the ratios are not sized to the queue.
    return validIndex (index) && tempoRatios.size() == queue.size() ? tempoRatios[(size_t) index] : 1.0;
}

void IntermissionPlayer::setTempoRatio (int index, double ratio)
{
    if (! validIndex (index) || tempoRatios.size() != queue.size())
        return;
    const double s = tempoStrengthPercent / 100.0;
    // Example: strength 6 allows 0.94 to 1.06, so a requested 1.10 is stored as 1.06.
    tempoRatios[(size_t) index] = juce::jlimit (1.0 - s, 1.0 + s, ratio);
    tempoComputed[(size_t) index] = true;
}

void IntermissionPlayer::matchTempoRatio (int from, int to)
{
    // The to track's ratio makes its played tempo equal the from track's played tempo: from 120
    // bpm at 1.0 and to at 124 bpm gives 120/124, about 0.968. When either track lacks a tempo,
    // the to track plays at 1.0.
    if (trackHasBpm (from) && trackHasBpm (to))
        setTempoRatio (to, getTempoRatio (from) * bpmAt (from) / bpmAt (to));
    else if (validIndex (to) && tempoRatios.size() == queue.size())
    {
        tempoRatios[(size_t) to] = 1.0;
        tempoComputed[(size_t) to] = true;
    }
}

void IntermissionPlayer::computeTempoRatios (int anchor)
{
    const int count = (int) queue.size();
    // Every call starts over with all ratios at 1.0 and none computed.
    tempoRatios.assign ((size_t) count, 1.0);
    tempoComputed.assign ((size_t) count, false);
    if (count == 0)
        return;
    if (! tempoMatch)
    {
        // With tempo match off, every track plays unstretched and counts as decided.
        tempoComputed.assign ((size_t) count, true);
        return;
    }

    const int b = juce::jlimit (0, count - 1, anchor);
    if (count == 1)
    {
        tempoComputed[(size_t) b] = true;
        return;
    }

    // The partner is the planned next track, or else the track after the anchor in queue order.
    int d = nextIndex >= 0 ? nextIndex : (b + 1) % count;
    if (! tempoBridge)
    {
        setTempoRatio (b, 1.0);
        matchTempoRatio (b, d);
    }
    else if (trackHasBpm (b) && trackHasBpm (d))
    {
        // Example: 120 and 130 bpm meet at about 124.9, so the ratios are about 1.041 and 0.961,
        // each still clamped to the strength.
        const double m = std::sqrt (bpmAt (b) * bpmAt (d));
        setTempoRatio (b, m / bpmAt (b));
        setTempoRatio (d, m / bpmAt (d));
    }
    else
    {
        // Without both tempos the anchor keeps 1.0.
        tempoComputed[(size_t) b] = true;
        matchTempoRatio (b, d);
    }

    // In queue order the chain is known; shuffled, each next track is decided when it comes.
    if (! shuffle)
        for (int i = 2; i < count; ++i)
        {
            // Each later track matches the one before it, so the ratios compound around the queue
            // from the anchor, clamped at each step.
            const int n = (b + i) % count;
            matchTempoRatio (d, n);
            d = n;
        }
}

void IntermissionPlayer::keepCurrentTempoRatio (double ratio)
{
    const int count = (int) queue.size();
    tempoRatios.assign ((size_t) count, 1.0);
    tempoComputed.assign ((size_t) count, false);
    if (count == 0 || ! validIndex (currentIndex))
        return;

    // The given ratio is held for the current track, and the rest of the queue is rebuilt from it.
    setTempoRatio (currentIndex, ratio);
    if (! validIndex (nextIndex))
        return;
    if (tempoMatch)
        matchTempoRatio (currentIndex, nextIndex);
    else
        setTempoRatio (nextIndex, 1.0);

    if (! shuffle)
    {
        int prev = nextIndex;
        for (int i = 2; i < count; ++i)
        {
            const int e = (currentIndex + i) % count;
            if (tempoMatch)
                matchTempoRatio (prev, e);
            else
            {
                tempoRatios[(size_t) e] = 1.0;
                tempoComputed[(size_t) e] = true;
            }
            prev = e;
        }
    }
}

void IntermissionPlayer::prepareNextTempoRatio()
{
    if (! validIndex (nextIndex))
        return;
    // Ratios sized to another queue are rebuilt first, so the index below is in range.
    if (tempoRatios.size() != queue.size())
        computeTempoRatios (currentIndex);
    // A ratio already decided is kept; in a shuffled queue only the next entry is decided here,
    // once it is known.
    if (tempoComputed[(size_t) nextIndex])
        return;
    if (! tempoMatch)
        setTempoRatio (nextIndex, 1.0);
    else
        matchTempoRatio (currentIndex, nextIndex);
}

bool IntermissionPlayer::setTempoOptions (bool match, bool bridge, int strengthPercent)
{
    // Changing options mid-transition or mid-fade is refused; the caller sees false and nothing
    // changes.
    if (isInTransition() || fading.load())
        return false;

    tempoMatch = match;
    tempoBridge = bridge;
    tempoStrengthPercent = snapTempoStrengthPercent (strengthPercent);

    if (! active.load() || ! validIndex (currentIndex))
        return true;

    computeTempoRatios (currentIndex);
    const double d = getTempoRatio (currentIndex);
    auto& current = currentDeck();
    auto& incoming = incomingDeck();

    // When the current track's ratio stays the same (within 0.0001), only the waiting deck is
    // reloaded with the new options.
    if (std::abs (d - current.tempoRatio) < 0.0001)
    {
        incoming.unload();
        loadNextDeck();
        return true;
    }

    // The playing track changes speed by a short crossfade into a re-stretched copy of itself,
    // at the same point of the music.
    const double S = current.startOffsetSeconds, P = current.getPosition(), g = current.tempoRatio;
    if (! loadDeck (incoming, queue[(size_t) currentIndex], d))
        return false;
    // Example: start offset 2 s, position 32 s, old ratio 1.0 and new ratio 0.96 give 30 × 1.0 /
    // 0.96 = 31.25 s into the re-stretched copy, capped at its length.
    const double t = std::max (P - S, 0.0) * g / d;
    incoming.setPosition (std::min (t, incoming.playLengthSeconds) + incoming.startOffsetSeconds);
    // The transition lands on the same track without a history entry, and the retune flag marks it
    // as a speed change.
    pendingIndex = currentIndex;
    pushHistoryFlag = false;
    pendingHistoryCursor = -1;
    retuneTransition = true;
    return startTransition (0.4, false);
}
