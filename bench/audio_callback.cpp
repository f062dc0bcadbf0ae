// Prints the main audio callback's cost per 512-sample block at 48 kHz, as a percentage of the
// block's real-time budget, for a playing WAV song with gain and the limiter on: the mean, the
// 99th percentile and the worst of 10,000 blocks, at key 0 (the key and tempo stage is a plain
// delay) and at key +2 (the stretcher runs), each next to its goal. Blocks are rendered at four
// times the device's pace, so the read-ahead keeps up as it does on stage. The callback is the
// show's audio engine, which the main window hands every device block to.
#include "common/DazodFolders.h"
#include "BenchMedia.h"
#include "support/ShowPlayerRig.h"
#include "PrivateHome.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = ShowPlayerRig::rate;
constexpr int block = ShowPlayerRig::block;
constexpr int blocks = 10000;
constexpr double pace = 4.0; // times real time

struct Figures
{
    bool played = false;
    double mean = 0.0, p99 = 0.0, worst = 0.0;
};

Figures measure (const juce::File& file, int key)
{
    Figures f;
    ShowPlayerRig show { 2 };   // a stereo device, driven by hand
    auto& engine = show.engine;

    PlaylistItem item;
    item.path = file;
    item.gainDb = 3.0f; // pushes the sine into the limiter
    item.keyShift = key;
    const bool started = show.start (item);
    if (! started)
        return f;

    juce::AudioBuffer<float> out (2, block);
    juce::AudioSourceChannelInfo info (&out, 0, block);
    juce::Thread::sleep (300); // let the read-ahead fill

    const double budget = block / rate;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (budget / pace));
    std::vector<double> percents;
    percents.reserve (blocks);
    auto due = std::chrono::steady_clock::now();
    double peak = 0.0;

    for (int i = 0; i < blocks; ++i)
    {
        std::this_thread::sleep_until (due);
        due += interval;
        const auto t0 = juce::Time::getHighResolutionTicks();
        engine.getNextAudioBlock (info);
        const auto t1 = juce::Time::getHighResolutionTicks();
        percents.push_back (100.0 * juce::Time::highResolutionTicksToSeconds (t1 - t0) / budget);
        peak = std::max (peak, (double) out.getMagnitude (0, 0, block));
    }

    f.played = peak > 0.1;
    double sum = 0.0;
    for (double p : percents)
        sum += p;
    f.mean = sum / (double) percents.size();
    std::sort (percents.begin(), percents.end());
    f.p99 = percents[(size_t) (0.99 * (double) (percents.size() - 1))];
    f.worst = percents.back();

    return f;
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    auto file = dir.getChildFile ("song.wav");
    const double songSeconds = blocks * block / rate + 20.0;
    writeSineWav (file, rate, songSeconds, 0.9f);

    const auto atKey0 = measure (file, 0);
    const auto atKey2 = measure (file, 2);
    dir.deleteRecursively();

    std::printf ("audio callback, WAV song with gain and limiter, 512 samples at 48 kHz, %d blocks at %.0fx real time; %% of the block's budget:\n",
                 blocks, pace);
    for (const auto* f : { &atKey0, &atKey2 })
        if (! f->played)
            std::printf ("  warning: the song did not sound in one run; its figures do not count\n");

    std::printf ("  key 0 (plain delay):  mean %6.3f %% (goal <= 1.5 %%), p99 %6.3f %% (goal < 25 %%), worst %6.3f %% (goal < 25 %% on a quiet machine)\n",
                 atKey0.mean, atKey0.p99, atKey0.worst);
    std::printf ("  key +2 (stretcher):   mean %6.3f %% (goal < 100 %%, real time), p99 %6.3f %% (goal < 100 %%), worst %6.3f %% (goal < 100 %%)\n",
                 atKey2.mean, atKey2.p99, atKey2.worst);
    return 0;
}
