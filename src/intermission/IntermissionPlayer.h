#pragma once

#include "common/JuceHeaders.h"

// One start or stop cue of the intermission settings.
struct IntermissionCue
{
    juce::String route;
    int type = 0;
    int number = 0;
    int value = 127;
};

// One track of the intermission playlist.
struct IntermissionTrack
{
    juce::String filePath;
    double bpm = 0.0;
};

// The intermission engine: two decks with crossfade, shared with the audio thread through atomics.
class IntermissionPlayer
{
public:
    IntermissionPlayer() = default;
    ~IntermissionPlayer() { releaseResources(); }

    void prepareToPlay (int blockSize, double sampleRate, int numChannels)
    {
        juce::ignoreUnused (blockSize, numChannels);
        currentSampleRate = sampleRate;
    }

    void releaseResources() { active.store (false); }

    // Clears the state flags; the audio callback then renders the show path again.
    void stop()
    {
        active.store (false);
        paused.store (false);
        fadingOut.store (false);
        currentTrackIndex.store (-1);
    }

    bool isActive() const noexcept { return active.load(); }
    bool isPaused() const noexcept { return paused.load(); }
    bool isFadingOut() const noexcept { return fadingOut.load(); }
    int getCurrentTrackIndex() const noexcept { return currentTrackIndex.load(); }

private:
    std::atomic<bool> active { false }, paused { false }, fadingOut { false };
    std::atomic<int> currentTrackIndex { -1 };
    double currentSampleRate = 44100.0;
    double crossfadeSeconds = 6.0;
};
