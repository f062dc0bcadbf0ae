#pragma once

#include "support/MediaFixtures.h"

// Songs of a real song's length for the main-screen pictures: a stereo M4A made with the ffmpeg
// program, and small mono WAVs. Each returns the file, or a missing one when it could not be made.
inline juce::File makeM4aSong (const juce::File& folder, const juce::String& name, int seconds, int hz)
{
    const auto file = folder.getChildFile (name + ".m4a");
    const bool made = runFfmpeg ({ "-f", "lavfi", "-i",
                                   "sine=frequency=" + juce::String (hz) + ":duration=" + juce::String (seconds) + ":sample_rate=44100",
                                   "-af", "volume=4", "-ac", "2", "-c:a", "aac", "-b:a", "64k", file.getFullPathName() });
    return made ? file : folder.getChildFile ("not made.m4a");
}

inline juce::File makeWavSong (const juce::File& folder, const juce::String& name, int seconds, int hz)
{
    const auto file = folder.getChildFile (name + ".wav");
    return makeSineWav (file, seconds, hz, 22050.0, 1) ? file : folder.getChildFile ("not made.wav");
}
