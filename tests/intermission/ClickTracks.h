/*
 * Builds audio for tempo tests, a click track with a short decaying 1 kHz burst on every beat and
 * a steady sine, and writes a buffer to a WAV file. Each generator writes the same sample to every
 * channel.
 */
#pragma once

// Generated rhythm for tempo tests: a click (10 ms of a decaying 1 kHz tone) on every beat.

#include "common/JuceHeaders.h"

#include <cmath>

inline juce::AudioBuffer<float> makeClickTrack (double bpm, double seconds, double rate, int channels = 1, float level = 0.8f)
{
    const int n = (int) std::llround (seconds * rate);
    juce::AudioBuffer<float> audio (channels, n);
    audio.clear();
    // 10 ms in samples, e.g. 480 at 48 kHz.
    const int clickLength = (int) (0.01 * rate);
    // Beats step by 60 / bpm seconds, 0.5 s at 120 BPM, and each start is rounded to the nearest
    // sample on its own.
    for (double beat = 0.0; beat * rate < n; beat += 60.0 / bpm)
    {
        const int start = (int) std::llround (beat * rate);
        // A click that starts near the end is cut off at the buffer's last sample.
        for (int i = 0; i < clickLength && start + i < n; ++i)
        {
            // The envelope falls from 1 to e^-5, under 0.7 %, over the click's length.
            const float x = level * (float) (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate) * std::exp (-5.0 * i / clickLength));
            for (int ch = 0; ch < channels; ++ch)
                audio.setSample (ch, start + i, x);
        }
    }
    return audio;
}

inline juce::AudioBuffer<float> makeTone (double hz, double seconds, double rate, int channels = 1, float level = 0.5f)
{
    const int n = (int) std::llround (seconds * rate);
    juce::AudioBuffer<float> audio (channels, n);
    // Every sample is written here, so the buffer needs no clearing first.
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return audio;
}

inline bool writeClickWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 16)
{
    // An existing file is deleted first, since FileOutputStream would otherwise write after its
    // old contents.
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file);
    if (! out->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream; releasing it only after the writer exists lets out delete
    // the stream when creation fails.
    out.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
