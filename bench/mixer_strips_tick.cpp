// Prints the message-thread cost of the source strips' part of one mixer window timer tick:
// 16 mapped XR/MR strips reading their meters, fader, mute and gain from the window's controller
// (subscribed to a fake XR18 on loopback streaming meters), with the ballistics, status words and
// follow-ups; a gain check runs on every strip. The strip Components' repaint is not included.
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixersession/SourceStripLive.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    FakeXrMixer mixer ("XR18");
    if (! mixer.start())
    {
        std::printf ("mixer strips tick: the fake mixer could not bind a loopback port\n");
        return 1;
    }
    for (int c = 1; c <= 16; ++c)
        mixer.setMeter (c, (juce::int16) ((-40 + 2 * c) * 256));

    SystemMillisecondClock clock;
    DazodExternalMixerController controller { {}, &clock };
    auto settings = controller.getGlobalSettings();
    settings.xairHost = "127.0.0.1";
    settings.xairPort = mixer.getPort();
    controller.setGlobalSettings (settings);
    controller.startXAirMonitor();

    std::vector<std::unique_ptr<SourceStripLive>> strips;
    for (int c = 1; c <= 16; ++c)
    {
        auto strip = std::make_unique<SourceStripLive> (controller, clock, [] {});
        DazodExternalMixerChannelRecall recall;
        recall.enabled = true;
        recall.channelA = c;
        recall.gainMode = 1;
        strip->load (DazodExternalMixerKind::xair, recall);
        strips.push_back (std::move (strip));
    }

    bool metersArrived = false;
    for (int attempt = 0; attempt < 400 && ! metersArrived; ++attempt)
    {
        metersArrived = controller.hasChannelMeter (16);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    for (auto& s : strips)
        s->checkClicked (DazodExternalMixerKind::xair);

    const DazodExternalMixerAnalysis analysis;
    std::vector<double> microseconds;
    constexpr int ticks = 300;   // 20 s of ticks at 15 Hz, run back to back with a short pause
    for (int t = 0; t < ticks; ++t)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (auto& s : strips)
            s->tick (DazodExternalMixerKind::xair, false, false, true, analysis);
        microseconds.push_back ((juce::Time::getMillisecondCounterHiRes() - start) * 1000.0);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    std::sort (microseconds.begin(), microseconds.end());
    const auto at = [&] (double share) { return microseconds[(size_t) (share * (double) (microseconds.size() - 1))]; };
    std::printf ("mixer strips tick, 16 XR/MR strips with meters from a fake XR18 on loopback (%s):\n",
                 metersArrived ? "meters arriving" : "NO METERS");
    std::printf ("  one tick over %d ticks: median %.1f us, 95th percentile %.1f us, worst %.1f us\n",
                 ticks, at (0.5), at (0.95), microseconds.back());
    std::printf ("  status of strip 16: %s\n", strips.back()->status.word.toRawUTF8());

    strips.clear();
    controller.stopXAirMonitor();
    mixer.stop();
    return metersArrived ? 0 : 1;
}
