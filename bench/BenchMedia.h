#pragma once

#include "common/JuceHeaders.h"

// A stereo 440 Hz sine of the given length and amplitude as a 24-bit WAV file.
inline bool writeSineWav (const juce::File& file, double rate, double seconds, float amplitude)
{
    juce::AudioBuffer<float> audio (2, (int) (rate * seconds));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const float s = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);
        audio.setSample (0, i, s);
        audio.setSample (1, i, s);
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    return w != nullptr && w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
