// Prints the mixer monitor thread's CPU use while it is subscribed to a fake XR18 on loopback
// that streams the channel meters and the analyser bands every 20 ms and answers every poll:
// the monitor's share of one core over 10 s, the datagrams it took and its CPU per datagram.
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/XAirMonitor.h"

#include <cstdio>
#include <set>
#include <thread>

namespace
{
std::set<juce::String> threadIds()
{
    std::set<juce::String> ids;
    for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ids.insert (entry.getFileName());
    return ids;
}

// User + system CPU seconds of one thread of this process.
double threadCpuSeconds (const juce::String& tid)
{
    const auto stat = juce::File ("/proc/self/task/" + tid + "/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
    if (fields.size() < 13)
        return 0.0;
    // After the name: state is field 0, utime field 11, stime field 12.
    const auto ticks = fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
    return (double) ticks / (double) sysconf (_SC_CLK_TCK);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    FakeXrMixer mixer ("XR18");
    if (! mixer.start())
    {
        std::printf ("mixer monitor: the fake mixer could not bind a loopback port\n");
        return 1;
    }

    DazodExternalMixerController controller;
    auto settings = controller.getGlobalSettings();
    settings.xairHost = "127.0.0.1";
    settings.xairPort = mixer.getPort();
    controller.setGlobalSettings (settings);

    const auto before = threadIds();
    controller.startXAirMonitor();
    juce::String monitorTid;
    for (int attempt = 0; attempt < 200 && monitorTid.isEmpty(); ++attempt)
    {
        for (const auto& id : threadIds())
            if (before.count (id) == 0)
                monitorTid = id;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    if (monitorTid.isEmpty() || controller.getMonitor() == nullptr)
    {
        std::printf ("mixer monitor: the monitor thread did not start\n");
        return 1;
    }

    // Let the first burst of queries settle, then measure.
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto& monitor = *controller.getMonitor();
    const double cpu0 = threadCpuSeconds (monitorTid);
    const auto accepted0 = monitor.getAcceptedDatagrams();
    const auto frames0 = mixer.getMeterFramesSent();
    const auto t0 = juce::Time::getMillisecondCounterHiRes();

    std::this_thread::sleep_for (std::chrono::seconds (10));

    const double seconds = (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
    const double cpu = threadCpuSeconds (monitorTid) - cpu0;
    const auto accepted = monitor.getAcceptedDatagrams() - accepted0;
    const auto frames = mixer.getMeterFramesSent() - frames0;
    const bool subscribed = controller.hasChannelMeter (1) && controller.getRtaRevision() > 0;

    std::printf ("mixer monitor, subscribed to a fake XR18 on loopback (%s):\n", subscribed ? "meters and analyser arriving" : "NO METERS");
    std::printf ("  measured over %.1f s: %lld meter frames (channel meters + analyser), %lld datagrams taken\n",
                 seconds, (long long) frames, (long long) accepted);
    std::printf ("  monitor thread CPU: %.3f s = %.2f %% of one core, %.1f us per datagram\n",
                 cpu, 100.0 * cpu / seconds, accepted > 0 ? 1.0e6 * cpu / (double) accepted : 0.0);

    controller.stopXAirMonitor();
    mixer.stop();
    return subscribed ? 0 : 1;
}
