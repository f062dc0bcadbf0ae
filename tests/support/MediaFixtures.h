#pragma once

// Media files for tests, made in code (WAV) or with the ffmpeg program (compressed audio, video).

#include "common/JuceHeaders.h"

/** A private folder (unique name, created exclusively) removed with everything in it on destruction. */
class ScopedTempFolder
{
public:
    ScopedTempFolder();
    ~ScopedTempFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getFile (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTempFolder)
};

/** 16-bit WAV of a sine at `hz`, amplitude 0.5; every channel the same. */
bool makeSineWav (const juce::File& file, double seconds, double hz, double sampleRate, int channels);

/** 16-bit WAV of a rising sweep (200 Hz to 4 kHz, amplitude 0.5); channel c starts a quarter turn
    later than channel c - 1, so channels can be told apart and no two stretches look alike. */
bool makeSweepWav (const juce::File& file, double seconds, double sampleRate, int channels);

/** Runs `ffmpeg -hide_banner -nostdin -loglevel error -y <args>` (no shell). Returns true when it
    exited with 0; `output` (optional) receives what it printed. */
bool runFfmpeg (const juce::StringArray& args, juce::String* output = nullptr, int timeoutMs = 60000);

/** Decodes any media's audio with the ffmpeg program to 32-bit float at its own rate and channel
    count (`channels` must be that count). Returns false when ffmpeg failed. */
bool decodeWithFfmpeg (const juce::File& media, int channels, juce::AudioBuffer<float>& result);
