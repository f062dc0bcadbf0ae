// Prints the time to open the mixer setup window for a song, from the request to the first
// paint (the owner builds the copies and the callbacks, the window is constructed in its fixed
// order, then rendered into an image as its first paint), and the message-thread cost of one
// tick of its 15 Hz timer, for songs of each mixer kind with one and with eight sources.
// Medians over repeats; no display is needed.
#include "MixerWindowBenchRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
double medianOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    MixerWindowBenchRig rig;
    constexpr int opens = 25, ticks = 1500;

    std::printf ("mixer setup window, 1280 x 760, medians of %d opens and %d timer ticks\n", opens, ticks);
    for (const int sources : { 1, 8 })
    {
        for (const auto& k : MixerWindowBenchRig::kinds)
        {

            juce::Image canvas (juce::Image::ARGB, 1280, 760, true);
            std::vector<double> openMs, tickMs;
            for (int i = 0; i < opens; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                auto window = rig.openWindow (k.kind, sources > 1 ? sources : 0);
                {
                    juce::Graphics g (canvas);
                    window->paintEntireComponent (g, true);
                }
                openMs.push_back (millisecondsSince (start));

                // The ticks of an open window: the first asks for the analysis (nobody answers here).
                if (i == 0)
                {
                    window->runTimerTick();
                    for (int t = 0; t < ticks; ++t)
                    {
                        const auto tickStart = std::chrono::steady_clock::now();
                        window->runTimerTick();
                        tickMs.push_back (millisecondsSince (tickStart));
                    }
                }
            }

            std::printf ("  %-6s %d source%s: open to first paint %.2f ms; one timer tick %.2f us (%.4f %% of the message thread at 15 Hz)\n",
                         k.name, sources, sources == 1 ? " " : "s", medianOf (openMs), medianOf (tickMs) * 1000.0,
                         medianOf (tickMs) * 15.0 / 10.0);
        }
    }
    return 0;
}
