// Prints the message-thread cost of the mixer window's live effect work as the window runs it:
// one live effect sync step (15 times a second) followed by the three delivery lines (after every
// change of sends, rack or venue), through the window. An XR/MR song with four rack slots in use
// and Live Space on, delivered to a fake XR18 on a loopback port that the window's own monitor
// listens to; measured once with nothing new from the mixer and once with a knob turned at the
// mixer before every step (the sync then reads the effect, the type and every parameter).
// No display is needed: build/bench/bench_mixer_live_sync
#include "mixerlink/FakeXrMixer.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "song/XAirFxCatalogue.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "BestTime.h"
#include "PrivateHome.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

// Runs the message loop until the condition holds or 10 s have passed.
template <typename Condition>
bool pumpUntil (Condition&& condition)
{
    const auto start = std::chrono::steady_clock::now();
    while (! condition())
    {
        if (microsecondsSince (start) > 10.0e6)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

void print (const char* what, int steps, const TimingFigures& f)
{
    std::printf ("  %s over %d steps: median %.1f us, 95th percentile %.1f us, worst %.1f us (median %.3f %% of the message thread at 15 Hz)\n",
                 what, steps, f.median, f.p95, f.worst, f.median * 15.0 / 1.0e4);
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    const int types[] = { 0, 10, 3, 21 };   // hall, stereo delay, room, delay + chamber
    FakeXrMixer mixer ("XR18");
    for (int n = 1; n <= 4; ++n)
        mixer.setFxType (n, types[n - 1]);
    if (! mixer.start())
    {
        std::printf ("mixer live sync: the fake mixer could not bind a loopback port\n");
        return 1;
    }

    auto state = buildExternalMixerSongState (PlaylistItem());
    state.kind = DazodExternalMixerKind::xair;
    SmartVocalDesignFixtures::useChosenEffects (state, { types[0], types[1], types[2], types[3] });
    for (int n = 1; n <= 4; ++n)
        state.singers[0].fxSend[(size_t) n - 1] = -12.0f - (float) n;
    state.singers[0].configured = true;
    state.space.fxSlot = 1;
    state.space.autoChooseEffect = false;
    state.space.algorithm = types[0];
    state.space.effectParam = state.fxSlots[0].effectParam;

    DazodExternalMixerGlobalSettings global;
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();
    global.singers[0].name = "Anna";

    // A measured venue among a dozen saved ones, Live Space off until the toggle delivers it.
    DazodLiveSpaceSettings live;
    live.enabled = false;
    SmartVocalDesignFixtures::addMeasuredVenues (live, 12);
    live.activeCustomName = "Venue 7";

    const SystemMillisecondClock clock;
    MixerWindowServices services;
    services.clock = &clock;
    MixerSession::Opening windowOpening;
    windowOpening.song = state;
    windowOpening.settings = global;
    windowOpening.analysis = DazodExternalMixerAnalysis();
    windowOpening.sourceNames = juce::StringArray { "Backing Track" };
    windowOpening.liveSpace = live;
    MixerWindowCallbacks windowCallbacks;
    windowCallbacks.commitSongState = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
    auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
    auto& controller = window->getController();

    const auto knowsRack = [&]
    {
        for (int n = 1; n <= 4; ++n)
        {
            int type = -1;
            if (! controller.getFxType (n, type) || type != types[n - 1])
                return false;
        }
        return true;
    };
    const bool heard = pumpUntil (knowsRack);

    // Live Space on: the translated rack and sends go out, and the slots count as delivered.
    static_cast<juce::Button*> (window->getControl (MixerControl::useLiveSpaceToggle))->triggerClick();
    const bool delivered = pumpUntil ([&] { return window->getSmartFxPage().getSlotsAppliedLive()[0]; });
    pumpUntil ([&] { float db = 0.0f; return controller.getChannelSendLevel (1, 4, db) && db > -20.0f; });

    constexpr int steps = 400;
    std::vector<double> idleUs, turnedUs;
    for (int i = 0; i < steps + 20; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto start = std::chrono::steady_clock::now();
        window->getSmartFxPage().runLiveSyncAndDeliveryText();
        if (i >= 20)
            idleUs.push_back (microsecondsSince (start));
    }

    int missed = 0;
    for (int i = 0; i < steps + 20; ++i)
    {
        const auto revision = controller.getFxRevision (1);
        mixer.setFxParameter (1, 1 + i % 10, (float) ((i * 37) % 100) / 100.0f);
        mixer.announce ("/fx/1/par/" + juce::String (1 + i % 10).paddedLeft ('0', 2));
        if (! pumpUntil ([&] { return controller.getFxRevision (1) != revision; }))
            ++missed;
        const auto start = std::chrono::steady_clock::now();
        window->getSmartFxPage().runLiveSyncAndDeliveryText();
        if (i >= 20)
            turnedUs.push_back (microsecondsSince (start));
    }

    std::printf ("mixer window live sync + delivery lines, XR/MR song with 4 rack slots in use, Live Space on with a measured venue among 12, "
                 "fake XR18 on loopback (%s, %s):\n",
                 heard ? "rack reported" : "RACK NOT REPORTED", delivered ? "delivered" : "NOT DELIVERED");
    print ("nothing new from the mixer: syncLiveFxControls + updateLiveDeliveryText", steps, timingFiguresOf (idleUs));
    print ("a knob turned at the mixer before each: syncLiveFxControls + updateLiveDeliveryText", steps, timingFiguresOf (turnedUs));
    const bool followed = window->getSmartFxPage().getLiveFxSync().getLastSyncedRevision() == controller.getFxRevision (1);
    std::printf ("  the sync read the mixer's last effect revision: %s\n", followed ? "yes" : "NO");
    if (missed > 0)
        std::printf ("  %d turns were not reported in time\n", missed);

    window.reset();
    mixer.stop();
    return heard && delivered && followed && missed == 0 ? 0 : 1;
}
