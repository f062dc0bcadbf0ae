// Speed of the playlist Performance EQ run: a setlist of 20 songs (one-minute 44.1 kHz stereo
// WAVs, two of them multitrack songs of three stems) analysed and designed by the run as the
// program does it, in songs per minute; and the time of one repaint of the SMART BACKING EQ
// graph (designed in mode 3, advanced view with a selected point), best of many.
#include "BestTime.h"
#include "common/DazodFolders.h"
#include "mixerui/PerformanceEqGraph.h"
#include "smartvocal/PerformanceEqHost.h"
#include "support/AudioFileWriter.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace
{
constexpr double songSeconds = 60.0;
constexpr double sampleRate = 44100.0;
constexpr double twoPi = 6.283185307179586;

// The singer's voice the mode 3 designs make room for.
struct VoiceOnlyMixer final : SmartVocalMixer
{
    // Every call builds the same settings with the voice marked valid and five band values, and
    // setGlobalSettings ignores what it is given, so each design in the run sees this one voice.
    DazodExternalMixerGlobalSettings getGlobalSettings() const override
    {
        DazodExternalMixerGlobalSettings settings;
        settings.voice.valid = true;
        settings.voice.bands = { 0.1f, 0.25f, 0.35f, 0.2f, 0.1f };
        return settings;
    }
    void setGlobalSettings (const DazodExternalMixerGlobalSettings&) override {}
    juce::Result recallSongNow (const PlaylistItem&) override { return juce::Result::ok(); }
};

bool writeSong (const juce::File& file, double hz, int seed)
{
    // 60 * 44100 = 2,646,000 frames, both channels carrying the same signal plus independent
    // noise.
    const int frames = (int) (songSeconds * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (seed);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        // beat restarts every half second, so the 60 Hz thump decays with a 40 ms time constant
        // after each restart: at t = 1.27 s beat is 0.27 and the thump is scaled by exp(-6.75),
        // about 0.001.
        const double beat = std::fmod (t, 0.5);
        const float s = (float) (0.2 * std::sin (twoPi * hz * t) + 0.08 * std::sin (twoPi * 3.0 * hz * t)
                                 + 0.4 * std::exp (-beat / 0.04) * std::sin (twoPi * 60.0 * beat));
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, s + 0.03f * (random.nextFloat() * 2.0f - 1.0f));
    }
    juce::WavAudioFormat wav;
    return writeAudioFile (file, wav, audio, sampleRate);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-performance-eq-bench");

    SetlistModel setlist;
    for (int i = 0; i < 20; ++i)
    {
        PlaylistItem song;
        song.displayName = "Song " + juce::String (i + 1);
        // Songs 9 and 19 are the two multitrack songs, with stems at 80 * (s + 1) + i Hz: song 9
        // gives 89, 169 and 249 Hz, seeded 90, 91 and 92.
        if (i % 10 == 9)
        {
            for (int s = 0; s < 3; ++s)
            {
                StemInfo stem;
                stem.path = folder.getChildFile ("song" + juce::String (i) + "-stem" + juce::String (s) + ".wav");
                if (! writeSong (stem.path, 80.0 * (s + 1) + i, i * 10 + s))
                    return 1;
                song.stems.add (stem);
            }
            // A multitrack song's path is its first stem.
            song.path = song.stems.getFirst().path;
        }
        else
        {
            song.path = folder.getChildFile ("song" + juce::String (i) + ".wav");
            // Single songs sit at 70 + 23 * i Hz, from 70 Hz for song 0 to 484 Hz for song 18.
            if (! writeSong (song.path, 70.0 + 23.0 * i, i))
                return 1;
        }
        setlist.addSong (std::move (song));
    }

    VoiceOnlyMixer mixer;
    PerformanceEqHost host (setlist, mixer, makeMediaAudioReaderFactory (makeDazodAudioFormatManager()));
    DazodPerformanceEqState eqTemplate;
    eqTemplate.mode = PerformanceEqMode::withSingerAndVenue;

    std::optional<PlaylistEqOutcome> outcome;
    const auto start = std::chrono::steady_clock::now();
    // The run reports through the callback; the loop pumps the message thread in 5 ms slices and
    // ends only once the callback has stored an outcome.
    host.optimisePlaylistPerformanceEq (eqTemplate, false, [&outcome] (const PlaylistEqOutcome& o) { outcome = o; });
    while (! outcome.has_value())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // The time includes the message pumping; songs per minute is 20 * 60 / seconds, so a 30 s run
    // prints 40.
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("Playlist Performance EQ run, 20 songs of %.0f s (2 multitrack): %.1f s, %.1f songs per minute (%d designed, %d failed)\n",
                 songSeconds, seconds, 20.0 * 60.0 / seconds, outcome->processed, outcome->failed);
    // The host is shut down before the graph is timed, so its work does not overlap the repaint.
    host.shutdown();

    // One repaint of the graph.
    DazodPerformanceEqState eq;
    eq.designed = eq.enabled = eq.usedVoice = eq.usedVenue = true;
    eq.mode = PerformanceEqMode::withSingerAndVenue;
    // Track, voice and venue each hold seven band values, and the trim at index 4 matches the
    // selected point 4.
    eq.track = { -1.2f, -2.4f, -0.8f, 0.3f, 0.5f, -0.6f, 0.4f };
    eq.voice = { 0.0f, -1.1f, -1.6f, -2.0f, -1.3f, -0.7f, 0.0f };
    eq.venue = { 0.0f, -0.3f, -0.6f, 0.2f, 0.4f, 0.8f, 1.0f };
    eq.touchTrim[4] = 1.2f;
    eq_panel::GraphView view;
    view.advancedEqOpen = true;
    view.layer = eq_panel::finalLayer;
    view.selectedPoint = 4;
    juce::Image image (juce::Image::ARGB, 740, 330, true);
    // Each timed run paints the panel over the whole 740 x 330 image and then the graph into it
    // reduced by 14 px each side horizontally and 8 px vertically, which leaves 712 x 314.
    const double paint = bestSeconds (200, [&]
    {
        juce::Graphics g (image);
        eq_panel::paintGraphPanel (g, image.getBounds());
        eq_panel::paintPerformanceEqGraph (g, image.getBounds().reduced (14, 8), eq, view);
    });
    std::printf ("SMART BACKING EQ graph repaint (740 x 330, advanced view): %.3f ms\n", paint * 1000.0);

    folder.deleteRecursively();
    return 0;
}
