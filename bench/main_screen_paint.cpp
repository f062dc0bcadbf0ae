// Cost of painting the main screen while a song plays, as a fraction of one core at 60
// repaints a second. Each frame repaints what the main timer repaints during playback (the
// position bar and the TRACK INFO panel with its meters); a full-window repaint is shown too.

#include "../tests/support/MainScreenTestAccess.h"
#include "PrivateHome.h"
#include <chrono>
#include <cstdio>

namespace
{
double secondsPerFrame (MainComponent& main, juce::Image& canvas, const juce::Array<juce::Rectangle<int>>& regions,
                        MainScreenTestAccess& access, int frames)
{
    const auto start = std::chrono::steady_clock::now();

    for (int frame = 0; frame < frames; ++frame)
    {
        // Meters and position move every frame, as they do while a song plays.
        access.setPeaks (0.3f + 0.5f * (float) (frame % 30) / 30.0f, 0.8f - 0.4f * (float) (frame % 20) / 20.0f);
        access.setPosition (20.0 + frame / 60.0);

        for (const auto& region : regions)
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
        const juce::Array<juce::Rectangle<int>> playingRegions { access.positionBarArea(), access.trackInfoPanelArea() };
        const juce::Array<juce::Rectangle<int>> wholeWindow { main.getLocalBounds() };

        secondsPerFrame (main, canvas, playingRegions, access, 30); // warm caches and glyphs
        const auto playing = secondsPerFrame (main, canvas, playingRegions, access, 600);
        const auto full = secondsPerFrame (main, canvas, wholeWindow, access, 60);

        std::printf ("%dx%d: playing frame %.3f ms -> %.3f of a core at 60 Hz; full window %.2f ms -> %.3f of a core at 60 Hz\n",
                     w, h, playing * 1000.0, playing * 60.0, full * 1000.0, full * 60.0);
    }

    return 0;
}
