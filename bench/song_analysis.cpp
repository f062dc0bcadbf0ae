// Whole-song analysis speed of a 4-minute stereo song, as a multiple of real time, beside
// the ffmpeg program's own ebur128 filter on the same file.

#include "playback/AudioIntelligence.h"
#include "playback/ProgrammeRender.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double songSeconds = 240.0;
constexpr double sampleRate = 44100.0;

// Something like a song: a beat, a bass line, a chord pad and noise, with a quieter verse.
juce::AudioBuffer<float> makeSong()
{
    const int frames = (int) (songSeconds * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (42);
    const double twoPi = 6.283185307179586;
    const double beat = 60.0 / 120.0;

    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const double inBeat = std::fmod (t, beat);
        const float kick = (float) (std::exp (-inBeat / 0.05) * std::sin (twoPi * 60.0 * inBeat));
        const float bass = 0.2f * (float) std::sin (twoPi * (55.0 * (1 + ((int) (t / 2.0)) % 3)) * t);
        const float section = std::fmod (t, 32.0) < 16.0 ? 0.5f : 1.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            const float pad = 0.1f * (float) std::sin (twoPi * (220.0 + 110.0 * ch) * t);
            const float noise = 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            audio.setSample (ch, i, section * (0.5f * kick + bass + pad + noise));
        }
    }

    return audio;
}

bool writeSong (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

template <typename Work>
double secondsFor (Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

juce::String ffmpegProgram()
{
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("ffmpeg");
    return beside.existsAsFile() ? beside.getFullPathName() : juce::String ("ffmpeg");
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    // The song goes into a private folder of its own, removed at the end.
    auto folderFile = TemporaryProgrammeFile::create ("Dazod_Bench_Song");
    if (folderFile == nullptr)
    {
        std::printf ("could not create a temporary folder\n");
        return 1;
    }

    const auto file = folderFile->getFile();
    if (! file.deleteFile() || ! writeSong (file, makeSong()))
    {
        std::printf ("could not write the test song\n");
        return 1;
    }

    const auto readers = makeBasicAudioReaderFactory();
    double lufs = 0, peak = 0, start = 0, end = 0, duration = 0;

    const double loudnessOnly = secondsFor ([&] { analyseAudioIntelligence (readers, file, lufs, peak, start, end, duration); });

    AudioBandBalance bands, bedBands;
    AudioTonalMap tonal;
    float transient, movement, width, sustain, bedTransient, bedMovement, bedWidth, bedSustain, resistance;
    bool ok = false;
    const double whole = secondsFor ([&]
    {
        ok = analyseAudioIntelligence (readers, file, lufs, peak, start, end, duration, &bands, &transient, &movement,
                                       &width, &sustain, &bedBands, &bedTransient, &bedMovement, &bedWidth, &bedSustain,
                                       &resistance, &tonal);
    });

    if (! ok)
    {
        std::printf ("the analysis failed\n");
        return 1;
    }

    std::printf ("song: %.0f s stereo 16-bit WAV at %.0f Hz, %.2f LUFS, peak %.2f dBFS\n", duration, sampleRate, lufs, peak);
    std::printf ("loudness-only analysis: %.3f s (%.1f x real time)\n", loudnessOnly, songSeconds / loudnessOnly);
    std::printf ("whole-song analysis:    %.3f s (%.1f x real time)\n", whole, songSeconds / whole);

    juce::ChildProcess ffmpeg;
    juce::StringArray args { ffmpegProgram(), "-nostdin", "-hide_banner", "-nostats", "-i", "file:" + file.getFullPathName(),
                             "-af", "ebur128", "-f", "null", "-" };
    juce::String ffmpegOutput;
    const double ffmpegSeconds = secondsFor ([&]
    {
        if (ffmpeg.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            ffmpegOutput = ffmpeg.readAllProcessOutput();
            ffmpeg.waitForProcessToFinish (120000);
        }
    });

    const auto integrated = ffmpegOutput.fromLastOccurrenceOf ("Integrated loudness:", false, false)
                                        .fromFirstOccurrenceOf ("I:", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
    if (integrated.isEmpty())
    {
        std::printf ("ffmpeg ebur128: not available\n");
        return 0;
    }

    std::printf ("ffmpeg ebur128 filter:  %.3f s (%.1f x real time), %s LUFS\n", ffmpegSeconds, songSeconds / ffmpegSeconds,
                 integrated.toRawUTF8());
    std::printf ("whole-song analysis speed / ffmpeg ebur128 speed: %.2f\n", ffmpegSeconds / whole);
    return 0;
}
