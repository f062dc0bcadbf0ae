// Speed of the smart vocal programme job: a 4-minute song of four stems (44.1 kHz stereo WAVs:
// drums, bass, chords, a lead line) through the whole job as the program runs it on its worker
// thread (the stems mixed into the programme file, the programme measured, its tempo found), as
// a multiple of real time; best of three runs.
#include "common/DazodFolders.h"
#include "smartvocal/SmartVocalHost.h"
#include "support/AudioFileWriter.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double songSeconds = 240.0;
constexpr double sampleRate = 44100.0;
constexpr double twoPi = 6.283185307179586;

struct NoMixer final : SmartVocalMixer
{
    DazodExternalMixerGlobalSettings getGlobalSettings() const override { return {}; }
    void setGlobalSettings (const DazodExternalMixerGlobalSettings&) override {}
    juce::Result recallSongNow (const PlaylistItem&) override { return juce::Result::ok(); }
};

// Stem 0 drums at 120 BPM, 1 bass, 2 a chord pad, 3 a lead line that comes and goes.
float stemSample (int stem, int channel, double t, juce::Random& random)
{
    switch (stem)
    {
        case 0:
        {
            const double inBeat = std::fmod (t, 0.5);
            const double hat = std::fmod (t, 0.25);
            return (float) (0.6 * std::exp (-inBeat / 0.05) * std::sin (twoPi * 60.0 * inBeat)
                            + 0.08 * std::exp (-hat / 0.01) * (random.nextFloat() * 2.0 - 1.0));
        }
        case 1:  return 0.25f * (float) std::sin (twoPi * 55.0 * (1 + ((int) (t / 2.0)) % 3) * t);
        case 2:  return 0.08f * (float) (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * (277.2 + 2.0 * channel) * t) + std::sin (twoPi * 329.6 * t));
        default: return std::fmod (t, 16.0) < 8.0 ? 0.15f * (float) std::sin (twoPi * (440.0 + 40.0 * std::sin (t)) * t) : 0.0f;
    }
}

bool writeStem (const juce::File& file, int stem)
{
    const int frames = (int) (songSeconds * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (stem + 1);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, stemSample (stem, ch, i / sampleRate, random));

    juce::WavAudioFormat wav;
    return writeAudioFile (file, wav, audio, sampleRate);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-smartvocal-bench");

    PlaylistItem song;
    for (int s = 0; s < 4; ++s)
    {
        StemInfo stem;
        stem.path = folder.getChildFile ("stem" + juce::String (s) + ".wav");
        stem.name = "stem " + juce::String (s);
        if (! writeStem (stem.path, s))
            return 1;
        song.stems.add (stem);
    }
    song.path = song.stems.getFirst().path;

    SetlistModel setlist;
    NoMixer mixer;
    SmartVocalHost host (setlist, mixer, makeMediaAudioReaderFactory (makeDazodAudioFormatManager()));

    double best = -1.0;
    DazodExternalMixerAnalysis last;
    for (int run = 0; run < 3; ++run)
    {
        bool delivered = false;
        const auto t0 = std::chrono::steady_clock::now();
        host.startSmartVocalSongAnalysis (song, SmartVocalHost::makeSeedAnalysis (song), [&] (DazodExternalMixerAnalysis a)
        {
            last = std::move (a);
            delivered = true;
        });
        while (! delivered)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        best = best < 0.0 ? seconds : std::min (best, seconds);
    }

    std::printf ("programme job, 4-minute song of 4 stems: %.2f s, %.1f x real time (best of 3)\n", best, songSeconds / best);
    std::printf ("  measured: loudness %s (%.1f LUFS), tempo %s (%.1f BPM), %d stems\n", last.loudnessValid ? "yes" : "no",
                 last.integratedLufs, last.tempoValid ? "yes" : "no", last.bpm, last.activeStems);

    host.shutdown();
    folder.deleteRecursively();
    return 0;
}
