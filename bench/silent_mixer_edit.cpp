// Prints how long the message thread is held while the mixer window edits an XR/MR mixer that
// does not answer (a fake XR18 on loopback in its silent mode, watched by the window's monitor):
// for six seconds at the window's 15 Hz, strip 1's gain knob moves at every tick and eight
// mapped strips tick; every second a four-slot rack of effects is applied (each slot a type
// change with its pause), and once the song is sent to the mixer with a gain recall. Each
// step's time on the message thread is measured; the messages posted back run in between.
// Goal: no block above 20 ms.
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixersession/SourceStripLive.h"
#include "song/PlaylistItem.h"
#include "song/XAirFxCatalogue.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
PlaylistItem songWithGainRecall()
{
    PlaylistItem item;
    item.displayName = "Silent song";
    item.mixerKind = DazodExternalMixerKind::xair;
    item.mixerRecallOnPlay = true;
    auto& r = item.trackRecall.edit();
    r.enabled = r.recallGain = r.recallLevel = r.recallMute = true;
    r.channelA = 1;
    r.gainMode = 1;
    r.gainDb = 12.0f;
    r.levelDb = -10.0f;
    auto& space = item.vocalSpace.edit();
    space.enabled = space.recallOnPlay = true;
    space.vocalChannel = 3;
    space.fxSlot = 1;
    space.algorithm = 10;
    space.sendDb = -15.0f;
    space.effectParam = xairFxDefaultParameters (10);
    return item;
}

struct Blocks
{
    std::vector<double> ms;
    double longest = 0.0;
    const char* longestWhat = "";

    template <typename Step>
    void time (const char* what, Step&& step)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        step();
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        ms.push_back (took);
        if (took > longest)
        {
            longest = took;
            longestWhat = what;
        }
    }
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    FakeXrMixer mixer ("XR18");
    if (! mixer.start())
    {
        std::printf ("silent mixer edit: the fake mixer could not bind a loopback port\n");
        return 1;
    }
    mixer.setMode (FakeXrMixer::Mode::silent);

    SystemMillisecondClock clock;
    DazodExternalMixerController controller { {}, &clock };
    auto settings = controller.getGlobalSettings();
    settings.xairHost = "127.0.0.1";
    settings.xairPort = mixer.getPort();
    controller.setGlobalSettings (settings);
    controller.startXAirMonitor();

    std::vector<std::unique_ptr<SourceStripLive>> strips;
    for (int c = 1; c <= 8; ++c)
    {
        auto strip = std::make_unique<SourceStripLive> (controller, clock, [] {});
        DazodExternalMixerChannelRecall recall;
        recall.enabled = true;
        recall.channelA = c;
        recall.gainMode = 1;
        strip->load (DazodExternalMixerKind::xair, recall);
        strips.push_back (std::move (strip));
    }

    const auto song = songWithGainRecall();
    const DazodExternalMixerAnalysis analysis;
    Blocks blocks;
    constexpr int tickMs = 67;
    constexpr int ticks = 90;   // six seconds at 15 Hz
    const auto begin = juce::Time::getMillisecondCounterHiRes();
    for (int t = 0; t < ticks; ++t)
    {
        const auto tickStart = juce::Time::getMillisecondCounterHiRes();
        blocks.time ("a gain knob move", [&] { strips[0]->gainMoved (DazodExternalMixerKind::xair, 20.0f + (float) (t % 10), false); });
        blocks.time ("a tick of eight strips", [&]
        {
            for (auto& s : strips)
                s->tick (DazodExternalMixerKind::xair, false, false, true, analysis);
        });
        if (t % 15 == 7)
            blocks.time ("a four-slot rack applied", [&]
            {
                for (int slot = 1; slot <= 4; ++slot)
                {
                    DazodSmartVocalFxSlotState fx;
                    fx.configured = fx.enabled = true;
                    fx.fxSlot = slot;
                    fx.algorithm = (t / 15) % 2 == 0 ? 10 : 0;
                    fx.effectParam = xairFxDefaultParameters (fx.algorithm);
                    controller.applySmartVocalFx (fx);
                }
            });
        if (t == 30)
            blocks.time ("SEND SONG TO MIXER NOW", [&] { controller.recallSongNow (song); });

        const auto used = juce::Time::getMillisecondCounterHiRes() - tickStart;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (1, tickMs - (int) used));
    }
    const auto wall = juce::Time::getMillisecondCounterHiRes() - begin;

    double total = 0.0;
    int over20 = 0;
    for (auto m : blocks.ms)
    {
        total += m;
        over20 += m > 20.0 ? 1 : 0;
    }
    auto sorted = blocks.ms;
    std::sort (sorted.begin(), sorted.end());
    std::printf ("silent mixer edit, eight XR/MR strips against a fake XR18 that does not answer, %d ticks at 15 Hz:\n", ticks);
    std::printf ("  longest message-thread block %.1f ms (%s); goal: none above 20 ms\n", blocks.longest, blocks.longestWhat);
    std::printf ("  steps over 20 ms: %d of %d; median step %.3f ms\n", over20, (int) sorted.size(), sorted[sorted.size() / 2]);
    std::printf ("  message thread held %.1f %% of %.1f s\n", 100.0 * total / wall, wall / 1000.0);
    std::printf ("  strip 1: %s - %s\n", strips[0]->status.word.toRawUTF8(), strips[0]->readback.toRawUTF8());

    strips.clear();
    controller.stopXAirMonitor();
    mixer.stop();
    return 0;
}
