// Prints the message-thread cost of one mixer setup window timer tick (runTimerTick) refreshing
// 16 source strips with meters: the window of a 16-stem multitrack XR/MR song, every strip mapped
// to channels 1-16 with External control on, its own monitor subscribed to a fake XR18 on a
// loopback port that streams "/meters/1" from a 16-channel WAV whose levels sweep. Median, 95th
// percentile and worst over many ticks; then the same with the strips' viewport (the strips the
// window shows at 1280 x 760) rendered into an image after each tick, as their repaints would be.
// No display is needed: build/bench/bench_mixer_window_tick
#include "mixerlink/FakeXrMixer.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerStripsPage.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "BestTime.h"
#include "PrivateHome.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int stripCount = 16;

// Each channel a 220 Hz tone whose level sweeps between -42 and -2 dB at its own pace.
bool writeSweepingWav (const juce::File& file)
{
    constexpr double rate = 48000.0, seconds = 4.0;
    const int samples = (int) (rate * seconds);
    juce::AudioBuffer<float> buffer (stripCount, samples);
    for (int c = 0; c < stripCount; ++c)
    {
        const double period = 1.0 + 0.17 * c;
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / rate;
            const double db = -22.0 + 20.0 * std::sin (juce::MathConstants<double>::twoPi * (t / period + 0.07 * c));
            buffer.setSample (c, i, (float) (std::pow (10.0, db / 20.0) * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
        }
    }
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                            (unsigned int) stripCount, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, samples);
}

} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto wav = home.folder.getChildFile ("meters.wav");
    FakeXrMixer mixer ("XR18");
    if (! writeSweepingWav (wav) || ! mixer.streamMetersFromWav (wav, 1) || ! mixer.start())
    {
        std::printf ("mixer window tick: the fake mixer could not stream meters on a loopback port\n");
        return 1;
    }

    PlaylistItem song;
    song.path = home.folder.getChildFile ("Song.wav");
    juce::StringArray sources;
    for (int c = 1; c <= stripCount; ++c)
    {
        StemInfo stem;
        stem.path = home.folder.getChildFile ("Stem " + juce::String (c) + ".wav");
        stem.name = "Stem " + juce::String (c);
        stem.recall.enabled = true;
        stem.recall.channelA = c;
        song.stems.add (stem);
        song.stemFiles.add (stem.path);
        sources.add (stem.name);
    }
    auto state = buildExternalMixerSongState (song);
    state.kind = DazodExternalMixerKind::xair;

    DazodExternalMixerGlobalSettings global;
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();

    const SystemMillisecondClock clock;
    MixerWindowServices services;
    services.clock = &clock;
    MixerSession::Opening windowOpening;
    windowOpening.song = state;
    windowOpening.settings = global;
    windowOpening.analysis = DazodExternalMixerAnalysis();
    windowOpening.sourceNames = sources;
    windowOpening.multitrack = true;
    windowOpening.liveSpace = DazodLiveSpaceSettings();
    MixerWindowCallbacks windowCallbacks;
    windowCallbacks.commitSongState = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
    auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);

    // The window's own monitor subscribes; wait for the meters of all 16 channels.
    auto& controller = window->getController();
    const auto waitStart = std::chrono::steady_clock::now();
    bool metersArrived = false;
    while (! metersArrived && microsecondsSince (waitStart) < 10.0e6)
    {
        metersArrived = true;
        for (int c = 1; c <= stripCount; ++c)
            metersArrived = metersArrived && controller.hasChannelMeter (c);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    auto* viewport = static_cast<juce::Viewport*> (window->getControl (MixerControl::stripViewport));
    auto* stripArea = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    int strips = 0;
    if (stripArea != nullptr)
        for (auto* child : stripArea->getChildren())
            strips += dynamic_cast<SourceStrip*> (child) != nullptr ? 1 : 0;

    // Between ticks the message loop runs (the monitor's meters keep changing meanwhile); the
    // window's own 15 Hz timer also ticks there, uncounted.
    constexpr int ticks = 600;
    std::vector<double> tickUs, tickPaintUs;
    juce::Image canvas (juce::Image::ARGB, juce::jmax (1, viewport != nullptr ? viewport->getWidth() : 1),
                        juce::jmax (1, viewport != nullptr ? viewport->getHeight() : 1), true);
    for (int t = 0; t < 2 * ticks; ++t)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (6);
        const auto start = std::chrono::steady_clock::now();
        window->runTimerTick();
        if (t < ticks)
        {
            tickUs.push_back (microsecondsSince (start));
            continue;
        }
        if (viewport != nullptr)
        {
            juce::Graphics g (canvas);
            viewport->paintEntireComponent (g, true);
        }
        tickPaintUs.push_back (microsecondsSince (start));
    }

    const auto tick = timingFiguresOf (tickUs), painted = timingFiguresOf (tickPaintUs);
    std::printf ("mixer window timer tick, 16-stem XR/MR song, %d strips on channels 1-16, meters streaming from a fake XR18 on loopback (%s):\n",
                 strips, metersArrived ? "meters arriving" : "NO METERS");
    std::printf ("  runTimerTick over %d ticks: median %.1f us, 95th percentile %.1f us, worst %.1f us (median %.3f %% of the message thread at 15 Hz)\n",
                 ticks, tick.median, tick.p95, tick.worst, tick.median * 15.0 / 1.0e4);
    std::printf ("  runTimerTick + rendering the %d x %d strip viewport over %d ticks: median %.1f us, 95th percentile %.1f us, worst %.1f us\n",
                 canvas.getWidth(), canvas.getHeight(), ticks, painted.median, painted.p95, painted.worst);

    juce::StringPairArray statuses;
    if (stripArea != nullptr)
        for (auto* child : stripArea->getChildren())
            if (auto* strip = dynamic_cast<SourceStrip*> (child))
            {
                const auto word = strip->statusLabel.getText();
                statuses.set (word, juce::String (statuses[word].getIntValue() + 1));
            }
    juce::String last;
    for (const auto& word : statuses.getAllKeys())
        last << (last.isEmpty() ? "" : ", ") << statuses[word] << " x " << word;
    std::printf ("  status words after the last tick: %s\n", last.toRawUTF8());

    window.reset();
    mixer.stop();
    return metersArrived && strips == stripCount ? 0 : 1;
}
