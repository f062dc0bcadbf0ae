#pragma once

#include "dsp/ProgrammeSource.h"
#include "common/JuceHeaders.h"
#include "intermission/IntermissionDeck.h"
#include "intermission/IntermissionPlaylist.h"
#include "media/AudioReaderFactory.h"

#include <atomic>
#include <vector>

struct IntermissionPollResult
{
    int newTrackIndex = -1;   // a track that started playing, -1 = none
    bool stopped = false;
    bool changed = false;
};

// The intermission player: its queue on two decks with equal-power crossfades, master volume,
// per-track gain, talk-over duck, fade-out and tempo match.
//
// Only renderNextBlock runs on the audio thread. The threads share atomics and a render counter:
// the message thread clears the flags that make the render silent and then waits for the counter
// to reach 0 before it stops, pauses or releases decks; decks are loaded only while the render does
// not read them (the incoming deck is rendered only while a crossfade runs). No lock is taken.
class IntermissionPlayer final : public ProgrammeSource
{
public:
    // The reader factory opens the audio of a track (null: every format the program reads).
    explicit IntermissionPlayer (AudioReaderFactory openReader = {});
    ~IntermissionPlayer() override;

    // Message thread, while the audio thread does not render (device start and stop).
    void prepareToPlay (int blockSize, double sampleRate, int numChannels) override;
    void releaseResources() override;

    // Audio thread: the player's output into channels 0 and 1 (replacing what is there).
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept override;

    //==================================================================================
    // Message thread.
    struct StartOptions
    {
        bool shuffle = false;
        double crossfadeSeconds = 6.0;
        float volumeDb = -6.0f;
        bool tempoMatch = false, crossfadeEnabled = true, tempoBridge = false;
        int tempoStrengthPercent = 6;
    };
    bool start (const std::vector<IntermissionQueueEntry>& queue, int startIndex, const StartOptions& options);
    void stop();
    bool setPaused (bool shouldPause);
    int jumpToTrack (int index, bool pushHistory, int historyIndex);
    bool replaceQueue (const std::vector<IntermissionQueueEntry>& queue);
    IntermissionPollResult poll();
    bool setTempoOptions (bool tempoMatch, bool tempoBridge, int strengthPercent);
    // The queue index that follows i (shuffled when shuffle is on).
    int followingTrackIndex (int i) { return nextTrackIndex (i); }
    // Moves the current track to transportSeconds after its start (clamped to its play length),
    // holding the render meanwhile. Refused during a crossfade or the fade-out.
    bool seekCurrentTrack (double seconds);
    // Fades to silence over 1.25 s; the poll then stops the player. A paused player resumes first.
    bool startFadeOut();

    void setMasterVolumeDb (float db) noexcept { masterVolumeDb.store (juce::jlimit (-36.0f, 6.0f, db)); }
    void setTalkOver (bool on, float duckDb) noexcept { talkOverDuckDb.store (duckDb); talkOverOn.store (on); }
    void setCrossfade (bool enabled, double seconds) noexcept { crossfadeEnabled = enabled; crossfadeSeconds = juce::jlimit (0.0, 15.0, seconds); }

    bool isActive() const noexcept override { return active.load(); }
    // Whether the device stopped while the music played (releaseResources ended it); asking clears it.
    bool takeInterruption() noexcept { return interrupted.exchange (false); }
    bool isPaused() const noexcept { return paused.load(); }
    bool isFadingOut() const noexcept { return fading.load(); }
    bool isInTransition() const noexcept { return transitionRunning.load() || transitionRequested.load() || transitionCompleted.load(); }
    int getCurrentTrackIndex() const noexcept { return currentIndex; }
    int getNextTrackIndex() const noexcept { return nextIndex; }
    int getResumeCandidate() const noexcept { return resumeCandidate; }
    int getEventTrackIndex() const noexcept { return eventTrackIndex; }
    const std::vector<int>& getHistory() const noexcept { return history; }
    int getHistoryCursor() const noexcept { return historyCursor; }
    const std::vector<IntermissionQueueEntry>& getQueue() const noexcept { return queue; }
    double getCurrentTrackPosition() const noexcept;
    double getCurrentTrackBpm() const noexcept { return bpmAt (currentIndex); }
    double getNextTrackBpm() const noexcept { return bpmAt (nextIndex); }
    bool trackHasBpm (int index) const noexcept { return bpmAt (index) > 0.0; }
    const IntermissionDeck& getCurrentDeck() const noexcept { return deckAIsCurrent.load() ? deckA : deckB; }
    const IntermissionDeck& getIncomingDeck() const noexcept { return deckAIsCurrent.load() ? deckB : deckA; }

    // Tempo match: one ratio per queue index (IntermissionTempo.cpp).
    double getTempoRatio (int index) const noexcept;
    void setTempoRatio (int index, double ratio);
    void matchTempoRatio (int from, int to);
    void computeTempoRatios (int anchor);
    void keepCurrentTempoRatio (double ratio);
    void prepareNextTempoRatio();
    int getTempoStrengthPercent() const noexcept { return tempoStrengthPercent; }

    // Whether both playing decks have the next n samples read (offline renders wait for this).
    bool isReadAheadReady (int n) const noexcept;

    // What the last rendered block applied: the gains at its start and end (audio thread writes).
    struct BlockGains { float currentStart = 0, currentEnd = 0, incomingStart = 0, incomingEnd = 0; bool incomingRendered = false; };
    BlockGains getLastBlockGains() const noexcept;

private:
    IntermissionDeck& currentDeck() noexcept { return deckAIsCurrent.load() ? deckA : deckB; }
    IntermissionDeck& incomingDeck() noexcept { return deckAIsCurrent.load() ? deckB : deckA; }
    double bpmAt (int index) const noexcept;
    bool validIndex (int i) const noexcept { return i >= 0 && i < (int) queue.size(); }
    int nextTrackIndex (int i);
    bool loadDeck (IntermissionDeck& deck, const IntermissionQueueEntry& entry, double ratio);
    void loadNextDeck();
    bool startTransition (double seconds, bool seekToStart);
    void finishTransition();
    void waitForRenderIdle() const noexcept;
    void renderChunk (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;

    AudioReaderFactory openReader;
    // Held by pointer: one stuck in a read that never returns is let go at the end (kept).
    std::unique_ptr<juce::TimeSliceThread> readingThread = std::make_unique<juce::TimeSliceThread> ("Intermission read-ahead");
    IntermissionDeck deckA { *readingThread }, deckB { *readingThread };
    std::vector<IntermissionQueueEntry> queue;
    std::atomic<bool> deckAIsCurrent { true };
    juce::AudioBuffer<float> mixCurrent, mixIncoming;

    std::atomic<int> renderCounter { 0 };
    std::atomic<bool> active { false }, paused { false }, transitionRequested { false }, transitionRunning { false },
        transitionCompleted { false }, fading { false }, swapped { false }, fadeFinished { false }, talkOverOn { false },
        interrupted { false };
    bool deckAWasPlaying = false, deckBWasPlaying = false;
    std::atomic<juce::int64> fadeRemaining { 0 }, fadeLength { 1 };
    std::atomic<float> masterVolumeDb { -6.0f }, talkOverDuckDb { -18.0f };
    std::atomic<double> requestedCrossfadeSeconds { 0.0 };
    juce::Random random;

    int blockSize = 0, channels = 2;
    double sampleRate = 44100.0;
    double crossfadeSeconds = 6.0;

    // Audio thread only, from the taking of a request on.
    double xfadeSeconds = 0.0;
    juce::int64 xfadeLength = 1, xfadeProgress = 0, xfadeDelay = 0;
    float talkGain = 1.0f, talkTarget = 1.0f;
    juce::int64 talkRampRemaining = 0;
    std::atomic<float> lastCurrentStart { 0 }, lastCurrentEnd { 0 }, lastIncomingStart { 0 }, lastIncomingEnd { 0 };
    std::atomic<bool> lastIncomingRendered { false };

    std::vector<double> tempoRatios;
    std::vector<bool> tempoComputed;
    std::vector<int> history;
    int historyCursor = -1, pendingHistoryCursor = -1;
    bool pushHistoryFlag = false;
    int currentIndex = -1, nextIndex = -1, pendingIndex = -1, resumeCandidate = 0, eventTrackIndex = -1;
    bool shuffle = false, tempoMatch = false, tempoBridge = false, crossfadeEnabled = true;
    int tempoStrengthPercent = 6;
    bool retuneTransition = false, prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntermissionPlayer)
};
