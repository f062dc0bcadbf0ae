#pragma once

// Compressed test media shared by the FFmpeg reader tests: made once per test program run.

#include "support/MediaFixtures.h"

struct EncodedMedia
{
    juce::String name;     // "aac-stereo" ...
    juce::File file;
    int channels = 2;
    double sampleRate = 44100;
    int frameSamples = 1024; // the codec's audio frame length
    juce::AudioBuffer<float> reference; // the ffmpeg program's decode of the file
};

/** Two seconds of sweep as AAC in M4A, MP3, WMA, Opus in MKV or 16-bit PCM in MKV, stereo or mono:
    "aac-stereo", "mp3-mono", "wma-stereo", "opus-mono", "pcm-stereo" ... Made on first use; a media without a file when the
    ffmpeg program failed. */
const EncodedMedia& findEncodedTestMedia (const juce::String& name);

/** Reads a media reader from its current position until `numSamples` were delivered,
    in blocks of `blockSize`, waiting for the decoder before each block. */
class FFmpegMediaReader;
juce::AudioBuffer<float> readFromReader (FFmpegMediaReader& reader, int channels, int numSamples, int blockSize = 4096);

/** The lag (within +-maxLag) at which `got` best matches `reference`: got[i + lag] ~ reference[i]. */
int findLag (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int maxLag, int referenceStart = 8192, int window = 4096);

/** Largest sample difference of the overlap of `got` (shifted by lag) and `reference`. */
float maxDifference (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int lag);

/** The file's bytes (empty when it cannot be read). */
juce::MemoryBlock fileBytes (const juce::File& file);

/** `size` bytes of noise from a fixed seed. */
juce::MemoryBlock noiseBytes (size_t size, int seed);

/** A CDG stream of `seconds`: every tenth of a second the palette is loaded (entry k has red k,
    green 15 - k) and the whole screen is filled with colour (second mod 16), so the picture
    tells the time. */
juce::MemoryBlock makeCdgBytes (int seconds);
