// Prints what a page switch of the mixer setup window costs the message thread: the click's
// handler (the page change, the visibility and texts of every page control, the layout and the
// repaint request) and the paint of the window that follows it, for each page and for songs of
// each mixer kind. Best times over repeats; no display is needed.
#include "BestTime.h"
#include "MixerWindowBenchRig.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
struct Step
{
    const char* page;
    MixerControl button;
};

double microseconds (double seconds) { return seconds * 1.0e6; }
} // namespace

int main()
{
    MixerWindowBenchRig rig;
    constexpr int width = 1280, height = 760, rounds = 200;

    std::printf ("mixer setup window page switch, %d x %d, 4 stems, best of %d switches to each page (microseconds)\n",
                 width, height, rounds);
    std::printf ("  %-7s %-34s %10s %10s %10s\n", "kind", "page (button clicked)", "switch", "paint", "together");

    for (const auto& k : MixerWindowBenchRig::kinds)
    {
        auto window = rig.openWindow (k.kind, 4);
        window->setSize (width, height);
        const bool withMixer = k.kind != DazodExternalMixerKind::none;

        // The pages in the order the tabs stand, each switched to from the one before. The
        // library (its own view only without a mixer) and the advanced EQ view are buttons on
        // their pages; leaving the advanced view is a switch of its own.
        std::vector<Step> steps { { "SMART MIXER", MixerControl::tabMixer },
                                  { "SMART SINGER + VENUE SETUP", MixerControl::tabSingerSetup } };
        if (! withMixer)
            steps.push_back ({ "  VOCAL PROFILE LIBRARY", MixerControl::openLibraryButton });
        if (withMixer)
            steps.push_back ({ "SMART FX", MixerControl::tabSmartFx });
        steps.push_back ({ "SMART BACKING EQ", MixerControl::tabBackingEq });
        steps.push_back ({ "  ADVANCED TWEAKS (on)", MixerControl::advancedTweaksButton });
        steps.push_back ({ "  ADVANCED TWEAKS (off)", MixerControl::advancedTweaksButton });

        std::vector<double> bestSwitch (steps.size(), 1.0e9), bestPaint (steps.size(), 1.0e9);
        juce::Image canvas (juce::Image::ARGB, width, height, true);
        const auto paint = [&]
        {
            juce::Graphics g (canvas);
            window->paintEntireComponent (g, true);
        };

        for (int round = 0; round < rounds; ++round)
        {
            for (size_t i = 0; i < steps.size(); ++i)
            {
                auto* button = static_cast<juce::Button*> (window->getControl (steps[i].button));
                // Every button of the window, the frame's and the pages', has its own handler.
                bestSwitch[i] = std::min (bestSwitch[i], bestSeconds (1, [&] { button->onClick(); }));
                bestPaint[i] = std::min (bestPaint[i], bestSeconds (1, paint));
            }
        }

        for (size_t i = 0; i < steps.size(); ++i)
            std::printf ("  %-7s %-34s %10.1f %10.1f %10.1f\n", k.name, steps[i].page, microseconds (bestSwitch[i]),
                         microseconds (bestPaint[i]), microseconds (bestSwitch[i] + bestPaint[i]));
        if (! withMixer)
            std::printf ("  %-7s %-34s %10s\n", k.name, "SMART FX", "tab off");
    }

    return 0;
}
