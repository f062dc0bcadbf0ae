// Cost of painting the main screen while a song plays, as a fraction of one core at 60
// repaints a second. While a song plays the main timer repaints the position bar every frame
// and the TRACK INFO panel with its meters every 33 ms; "every frame" also repaints the panel
// each frame, and "full window" repaints everything each frame, as an upper bound. The song
// really plays: between frames the audio callback renders a block offline and the main timer
// runs, so the meters, the position and the TRACK INFO texts are the program's own; only the
// painting is timed.

#include "../tests/support/MainScreenTestAccess.h"
#include "../tests/support/PlaybackHarness.h"
#include "PrivateHome.h"
#include <chrono>
#include <cstdio>

namespace
{
// Paints `regions` every frame and `halfRateRegions` every second frame.
double secondsPerFrame (PlaybackHarness& harness, juce::Image& canvas, const juce::Array<juce::Rectangle<int>>& regions,
                        const juce::Array<juce::Rectangle<int>>& halfRateRegions, int frames)
{
    auto& main = harness.main();
    std::chrono::steady_clock::duration painting {};

    for (int frame = 0; frame < frames; ++frame)
    {
        harness.advanceOneBlock();

        auto dirty = regions;
        if (frame % 2 == 0)
            dirty.addArray (halfRateRegions);

        const auto start = std::chrono::steady_clock::now();
        for (const auto& region : dirty)
        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (region);
            main.paintEntireComponent (g, true);
        }
        painting += std::chrono::steady_clock::now() - start;
    }

    return std::chrono::duration<double> (painting).count() / frames;
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 }, std::pair { 3840, 2160 } })
    {
        PlaybackHarness harness;   // no device: the benchmark renders the audio callback itself
        auto& main = harness.main();
        MainScreenTestAccess access (main);
        juce::Array<juce::File> files;
        for (int i = 0; i < 5; ++i)
            files.add (harness.makeWav ("Song " + juce::String (i + 1), 40.0));
        access.loadSetlist (files);
        main.setSize (w, h);
        access.giveSongTrimsAndSections (1, 2.0, 38.0);
        harness.play (1);
        for (int i = 0; i < 2000 && main.getServices().showPlayer.getSongPositionSeconds() < 3.0; ++i)
            harness.advanceOneBlock();
        if (! main.getServices().showPlayer.isPlaying() || main.getServices().showPlayer.getSongPositionSeconds() < 3.0 || ! access.waitForTrackInfoFormat())
        {
            std::printf ("%dx%d: the song did not play\n", w, h);
            return 1;
        }

        juce::Image canvas (juce::Image::ARGB, w, h, true);
        const juce::Array<juce::Rectangle<int>> bar { main.getPositionStrip().getBarArea() }, meters { main.getTrackInfoPanel().getBounds() };
        const juce::Array<juce::Rectangle<int>> both { main.getPositionStrip().getBarArea(), main.getTrackInfoPanel().getBounds() };
        const juce::Array<juce::Rectangle<int>> wholeWindow { main.getLocalBounds() };

        secondsPerFrame (harness, canvas, both, {}, 30); // warm caches and glyphs
        const auto playing = secondsPerFrame (harness, canvas, bar, meters, 600);
        const auto everyFrame = secondsPerFrame (harness, canvas, both, {}, 600);
        const auto full = secondsPerFrame (harness, canvas, wholeWindow, {}, 60);

        std::printf ("%dx%d at 60 Hz, fraction of a core: playing %.3f (%.3f ms a frame); meters every frame %.3f; "
                     "full window %.3f (%.2f ms a frame)\n",
                     w, h, playing * 60.0, playing * 1000.0, everyFrame * 60.0, full * 60.0, full * 1000.0);
    }

    return 0;
}
