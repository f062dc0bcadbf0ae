/*
 * Plays a queue of tracks through two decks: the message thread loads, starts, pauses and stops
 * them, and the audio thread mixes the current deck, plus the incoming one during a crossfade,
 * into the output with ramped gains. The threads coordinate only through atomic flags and a render
 * counter that each render call raises. Before the message thread touches deck state, it sets the
 * flags that silence the render and then waits in waitForRenderIdle until the counter is zero. A
 * crossfade is requested by raising transitionRequested, which the audio thread takes up at its
 * next chunk. When the equal-power curve completes, the audio thread flips deckAIsCurrent and
 * raises swapped for the poll to finish. prepareToPlay must run first, since start refuses an
 * unprepared player.
 */
#include "intermission/IntermissionPlayer.h"

#include "common/WorkerThread.h"

#include <cmath>
#include <thread>

namespace
{
// Gain is 10^(db/20), and anything at or below -100 dB gives exactly 0. For example, -6 dB gives
// about 0.501 and -18 dB about 0.126.
float dbToGain (float db) noexcept { return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f; }

// Adds src into dest with a gain ramping linearly from g0 to g1 across the n samples.
void addRamped (juce::AudioBuffer<float>& dest, int destStart, const juce::AudioBuffer<float>& src, int n, float g0, float g1) noexcept
{
    // Only channels 0 and 1 are mixed. renderNextBlock returns earlier for a buffer with fewer
    // than two, and prepareToPlay sizes the mix buffers to two channels.
    for (int ch = 0; ch < 2; ++ch)
        dest.addFromWithRamp (ch, destStart, src.getReadPointer (ch), n, g0, g1);
}

// Counts one render in progress for as long as it lives, so waitForRenderIdle sees a nonzero
// counter from the first line of renderNextBlock until every return path has left it.
struct RenderScope
{
    explicit RenderScope (std::atomic<int>& c) noexcept : counter (c) { counter.fetch_add (1); }
    ~RenderScope() { counter.fetch_sub (1); }
    std::atomic<int>& counter;
};
} // namespace

// A null factory is replaced by one built from the program's format manager. The reading thread
// starts here because both decks are constructed around it.
IntermissionPlayer::IntermissionPlayer (AudioReaderFactory factory)
    : openReader (factory != nullptr ? std::move (factory) : makeMediaAudioReaderFactory (makeDazodAudioFormatManager()))
{
    readingThread->startThread();
}

IntermissionPlayer::~IntermissionPlayer()
{
    // The reading thread stops first, within its bound. One stuck in a read that never returns
    // is let go, and the decks then leave it without waiting again.
    if (! stopOrLetGo (readingThread, 2000))
    {
        deckA.leaveReadingThread (0);
        deckB.leaveReadingThread (0);
    }

    // releaseResources waits for the render to go idle, so the decks are not being read when they
    // are unloaded next.
    releaseResources();
    deckA.unload();
    deckB.unload();
}

// Spins with yields instead of taking a lock. Callers first set flags that make the render return
// early, so any render that begins after the counter reaches zero leaves the decks alone.
void IntermissionPlayer::waitForRenderIdle() const noexcept
{
    while (renderCounter.load() != 0)
        std::this_thread::yield();
}

void IntermissionPlayer::prepareToPlay (int newBlockSize, double newSampleRate, int numChannels)
{
    // The sample rate is floored at 8000 Hz and the block size at 1, and fewer than 3 channels
    // count as 2. For example, a block size of 0 becomes 1, and numChannels 1 becomes 2.
    sampleRate = newSampleRate > 8000.0 ? newSampleRate : 8000.0;
    blockSize = newBlockSize >= 2 ? newBlockSize : 1;
    channels = numChannels >= 3 ? numChannels : 2;
    deckA.prepare (blockSize, sampleRate);
    deckB.prepare (blockSize, sampleRate);
    // The mix buffers are fixed at two channels and the prepared block size. renderNextBlock
    // splits longer blocks, so nothing is resized on the audio thread.
    mixCurrent.setSize (2, blockSize);
    mixIncoming.setSize (2, blockSize);
    prepared = true;
}

void IntermissionPlayer::releaseResources()
{
    // The device stopped under the music (a restart, a lost device): the message thread hears of it.
    if (active.exchange (false))
        interrupted.store (true);
    // The flags are cleared before the wait, so a render that starts during it returns silent, and
    // the decks are released only after the counter is zero.
    paused.store (false);
    deckAWasPlaying = deckBWasPlaying = false;
    transitionRunning.store (false);
    transitionRequested.store (false);
    transitionCompleted.store (false);
    fading.store (false);
    talkOverOn.store (false);
    waitForRenderIdle();
    deckA.release();
    deckB.release();
    mixCurrent.setSize (0, 0);
    mixIncoming.setSize (0, 0);
    // Clearing prepared makes start refuse until prepareToPlay runs again.
    prepared = false;
}

bool IntermissionPlayer::loadDeck (IntermissionDeck& deck, const IntermissionQueueEntry& entry, double ratio)
{
    // The ratio is limited to 1 ± strength. With strength 6, s is 0.06, so a ratio of 1.10 becomes
    // 1.06 and 0.90 becomes 0.94.
    const double s = tempoStrengthPercent / 100.0;
    return deck.load (entry, juce::jlimit (1.0 - s, 1.0 + s, ratio), openReader);
}

bool IntermissionPlayer::start (const std::vector<IntermissionQueueEntry>& newQueue, int startIndex, const StartOptions& o)
{
    if (! prepared || newQueue.empty())
        return false;

    // stop waits for the render to go idle and rewinds both decks before the queue and options are
    // replaced.
    stop();
    paused.store (false);
    deckAWasPlaying = deckBWasPlaying = false;
    queue = newQueue;
    shuffle = o.shuffle;
    crossfadeSeconds = juce::jlimit (0.0, 15.0, o.crossfadeSeconds);
    setMasterVolumeDb (o.volumeDb);
    talkOverOn.store (false);
    tempoMatch = o.tempoMatch;
    crossfadeEnabled = o.crossfadeEnabled;
    tempoBridge = o.tempoBridge;
    talkGain = talkTarget = 1.0f;
    talkRampRemaining = 0;
    // The strength is snapped to 4, 6 or 8 percent before loadDeck uses it for clamping.
    tempoStrengthPercent = snapTempoStrengthPercent (o.tempoStrengthPercent);

    const int count = (int) queue.size();
    // A negative index starts at 0, and one past the end starts at the last entry. For example, 10
    // in a queue of 4 starts at 3.
    currentIndex = startIndex >= 0 ? std::min (startIndex, count - 1) : 0;
    deckAIsCurrent.store (true);
    // History begins with just the starting track, with the cursor on it.
    history = { currentIndex };
    historyCursor = 0;
    pendingHistoryCursor = -1;
    pushHistoryFlag = false;

    nextIndex = nextTrackIndex (currentIndex);
    computeTempoRatios (currentIndex);

    // Only deck A must load for start to succeed. On failure it is unloaded and active stays
    // false.
    if (! loadDeck (deckA, queue[(size_t) currentIndex], getTempoRatio (currentIndex)))
    {
        deckA.unload();
        return false;
    }

    deckA.setPosition (deckA.startOffsetSeconds);
    deckA.start();
    // active is raised only after deck A is positioned and started. Until then the render returns
    // early.
    active.store (true);

    eventTrackIndex = currentIndex;
    pendingIndex = -1;
    resumeCandidate = nextIndex >= 0 ? nextIndex : currentIndex;
    // Runs after active is set, because loadNextDeck does nothing while inactive.
    loadNextDeck();
    return true;
}

// Returns -1 for an empty queue and 0 for a single track, so that track follows itself. Sequential
// order wraps; for example, with 3 tracks, 2 is followed by 0. With shuffle on, it draws up to 16
// random indices other than i and falls back to i + 1 when every draw repeats i.
int IntermissionPlayer::nextTrackIndex (int i)
{
    const int count = (int) queue.size();
    if (count == 0)
        return -1;
    if (count == 1)
        return 0;
    if (! shuffle)
        return (i + 1) % count;
    for (int draw = 0; draw < 16; ++draw)
        if (const int r = random.nextInt (count); r != i)
            return r;
    return (i + 1) % count;
}

void IntermissionPlayer::loadNextDeck()
{
    // The incoming deck is rendered only while a crossfade runs, so loading it here does not race
    // the render. If the load fails, the deck stays unloaded, and the poll then ends the music at
    // the current track's audible end.
    if (! active.load() || ! validIndex (nextIndex))
        return;
    prepareNextTempoRatio();
    loadDeck (incomingDeck(), queue[(size_t) nextIndex], getTempoRatio (nextIndex));
}

bool IntermissionPlayer::startTransition (double seconds, bool seekToStart)
{
    // Refused while any transition flag is set, including a completed one that the poll has not
    // finished yet.
    if (isInTransition())
        return false;
    auto& incoming = incomingDeck();
    if (! incoming.loaded)
        return false;
    if (seekToStart)
        incoming.setPosition (incoming.startOffsetSeconds);
    incoming.resetShifter();
    incoming.start();
    // The duration is stored before the request flag is raised, so the audio thread reads it after
    // seeing the request. It is floored at 0.01 s.
    requestedCrossfadeSeconds.store (seconds > 0.01 ? seconds : 0.01);
    transitionRequested.store (true);
    return true;
}

void IntermissionPlayer::stop()
{
    // active is cleared first so the render goes silent. The decks are stopped and rewound only
    // after waitForRenderIdle.
    active.store (false);
    paused.store (false);
    transitionRunning.store (false);
    transitionRequested.store (false);
    transitionCompleted.store (false);
    fading.store (false);
    fadeFinished.store (false);
    swapped.store (false);
    talkOverOn.store (false);
    deckAWasPlaying = deckBWasPlaying = false;
    waitForRenderIdle();

    for (auto* deck : { &deckA, &deckB })
    {
        deck->stop();
        deck->setPosition (deck->startOffsetSeconds);
    }
    xfadeSeconds = 0.0;
    xfadeLength = 1;
    xfadeProgress = xfadeDelay = 0;
    currentIndex = nextIndex = pendingIndex = eventTrackIndex = -1;
    retuneTransition = false;
    pendingHistoryCursor = -1;
    pushHistoryFlag = false;
}

bool IntermissionPlayer::setPaused (bool p)
{
    // Refused while inactive or fading. Asking for the current state succeeds without doing
    // anything.
    if (! active.load() || fading.load())
        return false;
    if (p == paused.load())
        return true;

    if (p)
    {
        // paused is set before the wait, so the render is silent while the decks' playing states
        // are recorded and the decks are stopped.
        paused.store (true);
        waitForRenderIdle();
        deckAWasPlaying = deckA.isPlaying();
        deckBWasPlaying = deckB.isPlaying();
        deckA.stop();
        deckB.stop();
    }
    else
    {
        // Resuming restarts only the decks that were playing and are still loaded. paused is
        // cleared last, so the render sees both decks already started.
        if (deckAWasPlaying && deckA.loaded)
            deckA.start();
        if (deckBWasPlaying && deckB.loaded)
            deckB.start();
        deckAWasPlaying = deckBWasPlaying = false;
        paused.store (false);
    }
    return true;
}

bool IntermissionPlayer::startFadeOut()
{
    if (! active.load())
        return false;
    // A paused player is resumed first, because setPaused refuses once fading is set.
    if (paused.load())
        setPaused (false);
    // The fade is 1.25 s in samples; at 48000 Hz that is 60000. The length and remaining count are
    // stored before fading is raised.
    const auto length = std::max ((juce::int64) (sampleRate * 1.25), (juce::int64) 1);
    fadeLength.store (length);
    fadeRemaining.store (length);
    fadeFinished.store (false);
    fading.store (true);
    return true;
}

double IntermissionPlayer::getCurrentTrackPosition() const noexcept
{
    if (! active.load())
        return 0.0;
    // During a requested or running crossfade, this reports the incoming deck, which is the track
    // coming in. The result is measured from the start offset and floored at 0.
    const auto& deck = (transitionRequested.load() || transitionRunning.load()) ? getIncomingDeck() : getCurrentDeck();
    return std::max (deck.getPosition() - deck.startOffsetSeconds, 0.0);
}

double IntermissionPlayer::bpmAt (int index) const noexcept
{
    return validIndex (index) ? queue[(size_t) index].bpm : 0.0;
}

bool IntermissionPlayer::isReadAheadReady (int n) const noexcept
{
    return deckA.hasAudioFor (n) && deckB.hasAudioFor (n);
}

IntermissionPlayer::BlockGains IntermissionPlayer::getLastBlockGains() const noexcept
{
    return { lastCurrentStart.load(), lastCurrentEnd.load(), lastIncomingStart.load(), lastIncomingEnd.load(), lastIncomingRendered.load() };
}

//======================================================================================
void IntermissionPlayer::renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    RenderScope scope (renderCounter);

    // The output is cleared first, so every early return below leaves silence on channels 0 and 1.
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;
    for (int ch = 0; ch < 2; ++ch)
        buffer.clear (ch, start, n);

    // After releaseResources the mix buffers are empty, so this check also keeps an unprepared
    // player silent.
    if (! active.load() || paused.load() || blockSize <= 0 || mixCurrent.getNumSamples() < blockSize)
        return;

    // A block longer than prepared is rendered in prepared-size pieces (the mix buffers never grow here).
    for (int done = 0; done < n;)
    {
        // For example, with a prepared block of 512, a 700-sample request renders as 512 then 188.
        const int piece = std::min (n - done, blockSize);
        renderChunk (buffer, start + done, piece);
        done += piece;
    }
}

void IntermissionPlayer::renderChunk (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    // Once the fade-out has used up its samples, the chunk stays silent and the poll is told to
    // stop.
    if (fading.load() && fadeRemaining.load() <= 0)
    {
        fadeFinished.store (true);
        return;
    }

    // The current deck is read once per chunk. Only this thread flips it, and only at the end of
    // this function.
    const bool aCurrent = deckAIsCurrent.load();
    auto& current = aCurrent ? deckA : deckB;
    auto& incoming = aCurrent ? deckB : deckA;

    // exchange consumes a request exactly once. A request whose incoming deck is not loaded is
    // dropped.
    if (transitionRequested.exchange (false))
    {
        const double requested = requestedCrossfadeSeconds.load();
        if (incoming.loaded && requested > 0.0)
        {
            xfadeSeconds = std::max (requested, 0.01);
            // The crossfade length in samples; for example, 6 s at 48000 Hz gives 288000.
            xfadeLength = std::max ((juce::int64) std::llround (xfadeSeconds * sampleRate), (juce::int64) 1);
            xfadeProgress = 0;
            // When the incoming deck is stretched, the shifter's latency is waited out first.
            // During that time, incoming gains stay 0 and progress does not advance.
            xfadeDelay = (incoming.isStretched() && incoming.isShifterPrepared()) ? incoming.getShifterLatencySamples() : 0;
            transitionRunning.store (true);
        }
    }

    const bool incomingRendered = transitionRunning.load() && incoming.loaded;

    mixCurrent.clear (0, n);
    mixIncoming.clear (0, n);
    current.render (mixCurrent, n);
    if (incomingRendered)
        incoming.render (mixIncoming, n);

    // Talk-over: ramps over 0.16 s toward the duck, from wherever the gain is.
    const float target = talkOverOn.load() ? dbToGain (talkOverDuckDb.load()) : 1.0f;
    // Whenever the target changes by more than 0.0001, a new 0.16 s ramp starts from the present
    // gain; at 48000 Hz that is 7680 samples.
    if (std::abs (target - talkTarget) > 0.0001f)
    {
        talkTarget = target;
        talkRampRemaining = std::max ((juce::int64) std::llround (0.16 * sampleRate), (juce::int64) 1);
    }
    const float g0 = talkGain;
    float g1 = talkTarget;
    if (talkRampRemaining > 0)
    {
        // Each chunk covers k of the remaining ramp samples, so the gain moves linearly over the
        // whole ramp. For example, ducking from 1 to 0.126 over 7680 samples, a 512-sample chunk
        // ends at about 0.942.
        const auto k = std::min (talkRampRemaining, (juce::int64) n);
        g1 = g0 + (talkTarget - g0) * (float) k / (float) talkRampRemaining;
        talkRampRemaining -= k;
    }
    talkGain = g1;

    const float master = dbToGain (masterVolumeDb.load());
    const float currentTrack = dbToGain (current.trackGainDb);
    // The current deck's gain combines talk-over, master and track gain. It is applied at the
    // chunk's start and end and ramped between them.
    float curStart = g0 * master * currentTrack, curEnd = g1 * master * currentTrack;
    float incStart = 0.0f, incEnd = 0.0f;
    bool completed = false;

    if (incomingRendered && xfadeSeconds > 0.0)
    {
        if (xfadeDelay > 0)
        {
            // The incoming shifter is still filling: its audio is rendered and discarded.
            xfadeDelay = std::max (xfadeDelay - (juce::int64) n, (juce::int64) 0);
        }
        else
        {
            // The equal-power curve uses cos for the current deck and sin for the incoming one
            // over an angle from 0 to π/2. At the midpoint, with p0 = 144000 of L = 288000, both
            // are about 0.707, so the summed power stays constant.
            const auto L = std::max (xfadeLength, (juce::int64) 1);
            const auto p0 = juce::jlimit ((juce::int64) 0, L, xfadeProgress);
            const auto p1 = juce::jlimit ((juce::int64) 0, L, p0 + n);
            const double a0 = (double) p0 / (double) L * juce::MathConstants<double>::halfPi;
            const double a1 = (double) p1 / (double) L * juce::MathConstants<double>::halfPi;
            const float incomingTrack = dbToGain (incoming.trackGainDb);
            curStart *= (float) std::cos (a0);
            curEnd *= (float) std::cos (a1);
            incStart = (float) std::sin (a0) * g0 * master * incomingTrack;
            incEnd = (float) std::sin (a1) * g1 * master * incomingTrack;
            xfadeProgress = p1;
            completed = p1 >= L;
        }
    }

    addRamped (buffer, start, mixCurrent, n, curStart, curEnd);
    if (incomingRendered)
        addRamped (buffer, start, mixIncoming, n, incStart, incEnd);

    // Published for getLastBlockGains.
    lastCurrentStart.store (curStart);
    lastCurrentEnd.store (curEnd);
    lastIncomingStart.store (incStart);
    lastIncomingEnd.store (incEnd);
    lastIncomingRendered.store (incomingRendered);

    if (fading.load())
    {
        // The fade-out scales the first m samples linearly from R/F to (R - m)/F and zeroes the
        // rest. For example, with F = 60000, R = 300 and n = 512, the gain runs from 0.005 to 0,
        // the last 212 samples are zeroed, and fadeFinished is set.
        const auto F = std::max (fadeLength.load(), (juce::int64) 1);
        const auto R = std::max (fadeRemaining.load(), (juce::int64) 0);
        const auto m = std::min (R, (juce::int64) n);
        fadeRemaining.exchange (std::max (R - m, (juce::int64) 0));
        const float fadeStart = (float) R / (float) F, fadeEnd = (float) (R - m) / (float) F;
        if (R - m <= 0)
            fadeFinished.store (true);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* d = buffer.getWritePointer (ch, start);
            // A single sample takes the end gain directly, which avoids dividing by m - 1 = 0.
            if (m == 1)
                d[0] *= fadeEnd;
            else
                for (int j = 0; j < (int) m; ++j)
                    d[j] *= fadeStart + (fadeEnd - fadeStart) * (float) j / (float) (m - 1);
            for (int j = (int) m; j < n; ++j)
                d[j] = 0.0f;
        }
    }

    // transitionCompleted stays set, so isInTransition remains true until the poll's
    // finishTransition clears it. That call also unloads the old deck, which is now the incoming
    // one.
    if (completed)
    {
        transitionCompleted.store (true);
        deckAIsCurrent.store (! aCurrent);
        transitionRunning.store (false);
        xfadeSeconds = 0.0;
        xfadeLength = 1;
        xfadeProgress = xfadeDelay = 0;
        swapped.store (true);
    }
}

bool IntermissionPlayer::seekCurrentTrack (double seconds)
{
    // Refused while inactive, fading or in any transition phase, and for an unloaded deck or one
    // with no play length.
    if (! active.load() || fading.load() || isInTransition())
        return false;
    auto& deck = currentDeck();
    if (! deck.loaded || deck.playLengthSeconds <= 0.0)
        return false;

    // The deck is positioned only while the render does not read it.
    const bool wasPaused = paused.load();
    // The render is silenced temporarily so the deck is not read while it moves, and the previous
    // pause state is restored afterwards.
    paused.store (true);
    waitForRenderIdle();
    // The target is clamped to 0 to play length and offset by the start. For example, 500 s on a
    // 180 s track lands at the start offset plus 180.
    deck.setPosition (deck.startOffsetSeconds + juce::jlimit (0.0, deck.playLengthSeconds, seconds));
    paused.store (wasPaused);
    return true;
}
