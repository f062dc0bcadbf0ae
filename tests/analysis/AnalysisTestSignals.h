#pragma once

#include "common/JuceHeaders.h"

#include <cmath>
#include <functional>

// Signals and files made by the analysis tests.
namespace analysistest
{
constexpr double twoPi = 6.283185307179586;

inline float dbToGain (double db) { return (float) std::pow (10.0, db / 20.0); }

// A folder of its own for one test, removed with the object.
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("dazod-analysis-test-" + juce::String::toHexString (juce::Random().nextInt64()), "", false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

// Writes 32-bit float WAV with the given channel layout.
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                      juce::AudioChannelSet layout = {})
{
    if (layout.size() == 0)
        layout = juce::AudioChannelSet::canonicalChannelSet (audio.getNumChannels());

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, layout, 32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Writes a WAV's audio as it sounds at the given gain (linear) to another WAV, to be measured.
inline bool writeWavAtGain (const juce::File& source, float gainLinear, const juce::File& played)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    if (reader == nullptr)
        return false;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    audio.applyGain (gainLinear);
    return writeWav (played, audio, reader->sampleRate);
}

// sample(channel, frameIndex) for every frame of every channel.
inline juce::AudioBuffer<float> makeSignal (int channels, double sampleRate, double seconds,
                                            const std::function<float (int, int)>& sample)
{
    const int frames = (int) std::llround (sampleRate * seconds);
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, sample (c, i));
    return audio;
}

inline float sine (double frequency, double sampleRate, int i, float amplitude)
{
    return amplitude * (float) std::sin (twoPi * frequency * (double) i / sampleRate);
}

// A decaying tone burst per beat; accent(beatIndex) gives each beat's peak amplitude.
inline juce::AudioBuffer<float> makeBeatTrack (double bpm, double seconds, double sampleRate,
                                               const std::function<float (int)>& accent,
                                               double decaySeconds = 0.06)
{
    const int frames = (int) std::llround (sampleRate * seconds);
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();

    const double beatSeconds = 60.0 / bpm;
    const int toneFrames = (int) (sampleRate * decaySeconds * 6.0);

    for (int beat = 0; beat * beatSeconds < seconds; ++beat)
    {
        const int start = (int) std::llround (beat * beatSeconds * sampleRate);
        const float amplitude = accent (beat);

        for (int i = 0; i < toneFrames && start + i < frames; ++i)
        {
            const double t = i / sampleRate;
            const float x = amplitude * (float) (std::exp (-t / decaySeconds) * std::sin (twoPi * 880.0 * t));
            audio.addSample (0, start + i, x);
            audio.addSample (1, start + i, x);
        }
    }

    return audio;
}
} // namespace analysistest
