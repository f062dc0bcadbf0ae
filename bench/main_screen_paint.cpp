// Cost of painting the main screen while a song plays, as a fraction of one core at 60
// repaints a second. While a song plays the main timer repaints the position bar every frame
// and the TRACK INFO panel with its meters every 33 ms; "every frame" also repaints the panel
// each frame, and "full window" repaints everything each frame, as an upper bound.

#include "../tests/support/MainScreenTestAccess.h"
#include "PrivateHome.h"
#include <chrono>
#include <cstdio>

namespace
{
// Paints `regions` every frame and `halfRateRegions` every second frame.
double secondsPerFrame (MainComponent& main, juce::Image& canvas, const juce::Array<juce::Rectangle<int>>& regions,
                        const juce::Array<juce::Rectangle<int>>& halfRateRegions, MainScreenTestAccess& access, int frames)
{
    const auto start = std::chrono::steady_clock::now();

    for (int frame = 0; frame < frames; ++frame)
    {
        // Meters and position move every frame, as they do while a song plays.
        main.getServices().audioEngine.setOutputPeaks (0.3f + 0.5f * (float) (frame % 30) / 30.0f, 0.8f - 0.4f * (float) (frame % 20) / 20.0f);
        main.getServices().showPlayer.setPlayedSeconds (20.0 + frame / 60.0);

        auto dirty = regions;
        if (frame % 2 == 0)
            dirty.addArray (halfRateRegions);

        for (const auto& region : dirty)
        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (region);
            main.paintEntireComponent (g, true);
        }
    }

    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / frames;
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 }, std::pair { 3840, 2160 } })
    {
        MainComponent main;
        MainScreenTestAccess access (main);
        juce::Array<juce::File> files;
        for (int i = 0; i < 5; ++i)
            files.add (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Song " + juce::String (i + 1) + ".wav"));
        access.loadSetlist (files);
        access.showPlaying (1);
        main.setSize (w, h);

        juce::Image canvas (juce::Image::ARGB, w, h, true);
        const juce::Array<juce::Rectangle<int>> bar { main.getPositionBarArea() }, meters { main.getTrackInfoPanel().getBounds() };
        const juce::Array<juce::Rectangle<int>> both { main.getPositionBarArea(), main.getTrackInfoPanel().getBounds() };
        const juce::Array<juce::Rectangle<int>> wholeWindow { main.getLocalBounds() };

        secondsPerFrame (main, canvas, both, {}, access, 30); // warm caches and glyphs
        const auto playing = secondsPerFrame (main, canvas, bar, meters, access, 600);
        const auto everyFrame = secondsPerFrame (main, canvas, both, {}, access, 600);
        const auto full = secondsPerFrame (main, canvas, wholeWindow, {}, access, 60);

        std::printf ("%dx%d at 60 Hz, fraction of a core: playing %.3f (%.3f ms a frame); meters every frame %.3f; "
                     "full window %.3f (%.2f ms a frame)\n",
                     w, h, playing * 60.0, playing * 1000.0, everyFrame * 60.0, full * 60.0, full * 1000.0);
    }

    return 0;
}
