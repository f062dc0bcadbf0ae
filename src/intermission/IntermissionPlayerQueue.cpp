// The player's message-thread side of the queue: the poll that starts crossfades and stops at the
// end, the completion of a crossfade, jumps and queue replacement.
#include "intermission/IntermissionPlayer.h"

namespace
{
// The key prefers the track id and falls back to the file path. The prefixes keep an id from ever
// matching a path.
juce::String queueKey (const IntermissionQueueEntry& e)
{
    return e.id.isNotEmpty() ? "id:" + e.id : "file:" + e.path;
}

// Returns the first matching index, so when keys repeat the earliest entry wins, or -1 when none
// matches.
int findQueueKey (const std::vector<IntermissionQueueEntry>& q, const juce::String& key)
{
    for (size_t i = 0; i < q.size(); ++i)
        if (queueKey (q[i]) == key)
            return (int) i;
    return -1;
}
} // namespace

IntermissionPollResult IntermissionPlayer::poll()
{
    IntermissionPollResult result;

    // A finished fade-out is handled before anything else, even while paused, and reports a stop.
    if (fadeFinished.exchange (false))
    {
        stop();
        return { -1, true, true };
    }
    if (! active.load() || paused.load())
        return result;

    if (swapped.exchange (false))
    {
        // The audio thread has swapped decks. Finishing here unloads the old deck and loads the
        // one after.
        finishTransition();
        result.changed = true;
    }
    // After finishing, a transition may still be pending, and finishTransition may have
    // deactivated nothing, so timing is checked only when idle.
    if (! active.load() || isInTransition())
        return result;

    auto& current = currentDeck();
    const double P = current.getPosition(), L = current.playLengthSeconds, S = current.startOffsetSeconds;
    const double elapsed = std::max (P - S, 0.0);
    const double d = crossfadeEnabled ? crossfadeSeconds : 0.08;
    // e is the effective crossfade: the configured length, or 0.08 s when crossfade is disabled,
    // capped at the play length less 0.08. For example, a 6 s crossfade on a 4 s track gives 3.92.
    const double e = std::min (d, std::max (L - 0.08, 0.0));

    // A crossfade never runs past the audible end: the poll comes up to a block after the point
    // it waits for, and a track cut off at the end of its file while still heard would click.
    auto requestNext = [this, remaining = std::max (L - elapsed, 0.01)] (double seconds)
    {
        // The fade is cut to the time left, and the pending index comes from nextIndex.
        // pushHistoryFlag makes finishTransition append it to history.
        seconds = std::min (seconds, remaining);
        pushHistoryFlag = true;
        pendingHistoryCursor = -1;
        pendingIndex = nextIndex;
        retuneTransition = false;
        return startTransition (seconds, true);
    };

    if (e > 0.0 && incomingDeck().loaded && nextIndex >= 0)
    {
        if (L <= 0.0)
            return result;
        // For example, with L = 180 and e = 6, the crossfade is requested once 174 s have elapsed.
        if (elapsed >= L - e)
        {
            if (requestNext (e))
            {
                eventTrackIndex = nextIndex;
                return { nextIndex, false, true };
            }
            return result;
        }
    }

    // Fallback for a crossfade that could not start early: act only within 0.04 s of the end.
    if (L <= 0.0 || elapsed < L - 0.04)
        return result;

    // The audible end: the next track follows by a short crossfade, or the music ends.
    if (! validIndex (nextIndex) || isInTransition() || ! incomingDeck().loaded || ! requestNext (0.08))
    {
        // No next track, no loaded incoming deck, or a refused request ends the music.
        stop();
        return { -1, true, true };
    }
    eventTrackIndex = resumeCandidate = nextIndex;
    return { nextIndex, false, true };
}

void IntermissionPlayer::finishTransition()
{
    // The incoming deck here is the old track, since the audio thread has already flipped
    // deckAIsCurrent.
    incomingDeck().unload();
    transitionCompleted.exchange (false);

    // A retune transition keeps the current index and only drops the pending one.
    if (retuneTransition)
    {
        retuneTransition = false;
        pendingIndex = -1;
    }
    else
    {
        // A jump's pending index wins over the planned next track.
        const int c = pendingIndex >= 0 ? pendingIndex : nextIndex;
        currentIndex = c;
        pendingIndex = -1;
        eventTrackIndex = c;
        if (pushHistoryFlag)
        {
            // Entries ahead of the cursor are dropped before pushing, and a repeat of the last
            // entry is not pushed. For example, history [2,5,7] with cursor 1 and c = 9 becomes
            // [2,5,9] with cursor 2.
            if (historyCursor >= 0 && historyCursor + 1 < (int) history.size())
                history.resize ((size_t) historyCursor + 1);
            if (history.empty() || history.back() != c)
                history.push_back (c);
            historyCursor = (int) history.size() - 1;
        }
        else if (pendingHistoryCursor >= 0 && pendingHistoryCursor < (int) history.size())
        {
            // A jump to a history entry moves the cursor without changing the history.
            historyCursor = pendingHistoryCursor;
        }
        pendingHistoryCursor = -1;
        pushHistoryFlag = false;
        nextIndex = nextTrackIndex (currentIndex);
        prepareNextTempoRatio();
        resumeCandidate = nextIndex >= 0 ? nextIndex : currentIndex;
    }
    loadNextDeck();
}

int IntermissionPlayer::jumpToTrack (int i, bool pushHistory, int historyIndex)
{
    // Refused for an invalid or current index, during any transition or fade, or while inactive.
    if (! validIndex (i) || i == currentIndex || isInTransition() || ! active.load() || fading.load())
        return -1;

    auto& incoming = incomingDeck();
    const auto& entry = queue[(size_t) i];
    // The incoming deck is reused when it already holds the same file.
    if (! incoming.loaded || incoming.path != entry.path)
    {
        // Ratios are recomputed when their count no longer matches the queue.
        if (tempoRatios.size() != queue.size())
            computeTempoRatios (currentIndex);
        if (! tempoComputed[(size_t) i])
            matchTempoRatio (currentIndex, i);
        if (! loadDeck (incoming, entry, getTempoRatio (i)))
            return -1;
    }

    const auto& current = currentDeck();
    const double remaining = std::max (current.playLengthSeconds - std::max (current.getPosition() - current.startOffsetSeconds, 0.0), 0.35);
    const double X = crossfadeEnabled ? (crossfadeSeconds > 0.0 ? crossfadeSeconds : 1.25) : 0.08;
    const double incomingLength = std::max (incoming.playLengthSeconds - 0.1, 0.35);
    // The fade is the shortest of the time left, the crossfade length (1.25 s when set to 0, 0.08
    // s when disabled) and the incoming length less 0.1, then clamped to 0.35–8 s. For example, 6
    // s with 20 s left gives 6, and disabled gives 0.35.
    const double g = juce::jlimit (0.35, 8.0, std::min ({ remaining, X, incomingLength }));

    pushHistoryFlag = pushHistory;
    pendingHistoryCursor = historyIndex;
    // Setting nextIndex too means the poll and getters see the jump target while the crossfade
    // runs.
    nextIndex = pendingIndex = i;
    retuneTransition = false;

    if (! startTransition (g, true))
        return -1;
    eventTrackIndex = resumeCandidate = i;
    return i;
}

bool IntermissionPlayer::replaceQueue (const std::vector<IntermissionQueueEntry>& newQueue)
{
    // Refused while inactive, for an empty queue, or during any transition or fade, because decks
    // and indices are rewritten below.
    if (! active.load() || newQueue.empty() || ! validIndex (currentIndex) || isInTransition() || fading.load())
        return false;

    // Keys are taken from the old queue before it is replaced, because indices change meaning
    // afterwards.
    const auto currentKey = queueKey (queue[(size_t) currentIndex]);
    const auto nextKey = validIndex (nextIndex) ? queueKey (queue[(size_t) nextIndex]) : juce::String();
    juce::StringArray historyKeys;
    // Only history up to the cursor is kept; forward entries are dropped.
    for (int h = 0; h <= historyCursor && h < (int) history.size(); ++h)
        if (validIndex (history[(size_t) h]))
            historyKeys.add (queueKey (queue[(size_t) history[(size_t) h]]));

    // The current track must be present in the new queue, or nothing changes.
    const int d = findQueueKey (newQueue, currentKey);
    if (d < 0)
        return false;

    const double keptRatio = currentDeck().tempoRatio;
    // The incoming deck may hold a track from the old queue. It is not rendered outside a
    // transition, so unloading it here is not read by the render.
    incomingDeck().unload();
    queue = newQueue;
    currentIndex = eventTrackIndex = d;
    pendingIndex = -1;
    pushHistoryFlag = false;
    pendingHistoryCursor = -1;
    retuneTransition = false;

    history.clear();
    // History is rebuilt by key. Tracks no longer present are skipped and adjacent repeats are
    // merged, and the current track always ends it.
    for (const auto& key : historyKeys)
        if (const int idx = findQueueKey (queue, key); idx >= 0 && (history.empty() || history.back() != idx))
            history.push_back (idx);
    if (history.empty() || history.back() != d)
        history.push_back (d);
    historyCursor = (int) history.size() - 1;

    // Sequential play follows the current track's new position. Shuffle keeps the previously
    // chosen next track if it is still present and is not the current one.
    if (! shuffle)
        nextIndex = nextTrackIndex (d);
    else if (const int found = nextKey.isNotEmpty() ? findQueueKey (queue, nextKey) : -1; found >= 0 && found != d)
        nextIndex = found;
    else
        nextIndex = nextTrackIndex (d);

    keepCurrentTempoRatio (keptRatio);
    resumeCandidate = nextIndex >= 0 ? nextIndex : d;
    loadNextDeck();
    return true;
}
