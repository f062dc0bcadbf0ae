#pragma once

#include "common/JuceHeaders.h"

// Writes a buffer as an audio file in the given format (WAV, FLAC, Ogg Vorbis ...).
inline bool writeAudioFile (const juce::File& file, juce::AudioFormat& format,
                            const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 16)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (file);
    if (! static_cast<juce::FileOutputStream*> (out.get())->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (out.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    out.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Stereo sine whose channels differ only in amplitude, so routing can be checked by level.
inline juce::AudioBuffer<float> makeStereoSine (double seconds, double sampleRate, double hz,
                                                float leftAmplitude, float rightAmplitude)
{
    const int n = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const float s = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
        b.setSample (0, i, s * leftAmplitude);
        b.setSample (1, i, s * rightAmplitude);
    }
    return b;
}

// A stereo 300 Hz sine WAV (amplitude 0.4) of the given length in the folder.
inline juce::File makeSineWav (const juce::File& folder, const juce::String& name, double seconds, double sampleRate)
{
    auto file = folder.getChildFile (name + ".wav");
    juce::WavAudioFormat wav;
    writeAudioFile (file, wav, makeStereoSine (seconds, sampleRate, 300.0, 0.4f, 0.4f), sampleRate);
    return file;
}
