// Prints the main audio callback's cost per 512-sample block at 48 kHz, as a percentage of the
// block's real-time budget, for a playing WAV song with gain and the limiter on: the mean, the
// 99th percentile and the worst of 10,000 blocks, at key 0 (the key and tempo stage is a plain
// delay) and at key +2, key -3 and tempo 85 % (the stretcher runs), each next to its goal. The
// engine is prepared as for a playing device, so the stretcher runs on its worker thread; the
// times the worker was found late (and the shifted sound faded to the dry one) are counted, with
// the worker's longest job and longest nap overrun, beside how long this machine keeps any
// real-time thread waiting after a nap.
// Key 0 blocks are rendered at four times the device's pace, the shifted ones at twice it (the
// worker has half the time it has on stage), so the read-ahead keeps up as it does on stage.
// A second run keeps two other cores busy. The callback is the show's audio engine, which the
// main window hands every device block to.
// Each block's phases are timed, with the page faults and involuntary switches the callback's
// thread took and the cores the callback and the worker's lanes ran on; the slowest blocks'
// breakdowns are printed.
#include "common/CallbackPhases.h"
#include "dsp/StretchWorker.h"
#include "common/DazodFolders.h"
#include "BenchMedia.h"
#include "support/ShowPlayerRig.h"
#include "PrivateHome.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = ShowPlayerRig::rate;
constexpr int block = ShowPlayerRig::block;
constexpr int blocks = 10000;
constexpr double plainPace = 4.0;   // times real time
constexpr double shiftedPace = 2.0;

constexpr int slowestKept = 3;

// One block's breakdown: microseconds per phase, and what the thread went through meanwhile.
struct BlockBreakdown
{
    double total = 0.0;
    double phaseUs[CallbackPhases::numPhases] {};
    long minorFaults = 0, majorFaults = 0, involuntarySwitches = 0, voluntarySwitches = 0;
    int callbackCore = -1, workerCores[2] { -1, -1 };
    int index = 0;
};

struct Figures
{
    std::vector<BlockBreakdown> slowest;
    // Each block the worker was found late at, and how far behind the device's pace the callback
    // was in the eight blocks up to it (ms).
    std::vector<std::pair<int, double>> lateBlocks;
    bool played = false;
    double mean = 0.0, p99 = 0.0, worst = 0.0;
    int late = 0;
    StretchWorkerTimings worker;
    int lookahead = 0, lanes = 0;
    bool onWorker = false, realtime = false;
};

// Two threads that keep other cores busy for as long as they live.
class BusyCores
{
public:
    explicit BusyCores (bool on)
    {
        if (! on)
            return;
        const int cores = (int) std::thread::hardware_concurrency();
        for (int i = 0; i < 2; ++i)
            threads.emplace_back ([this, core = cores - 1 - i]
            {
                if (core > 0)
                {
                    cpu_set_t set;
                    CPU_ZERO (&set);
                    CPU_SET (core, &set);
                    pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
                }
                volatile double x = 1.0;
                while (! stop.load (std::memory_order_relaxed))
                    x = std::sqrt (x + 1.0);
            });
    }

    ~BusyCores()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

Figures measure (const juce::File& file, int key, int tempoPercent, bool busy, int lanes)
{
    Figures f;
    ShowPlayerRig show { 2 };   // a stereo device, driven by hand
    auto& engine = show.engine;
    // As a playing device prepares it.
    engine.setShifterOnWorker (true, lanes);
    engine.prepareToPlay (block, rate);

    PlaylistItem item;
    item.path = file;
    item.gainDb = 3.0f; // pushes the sine into the limiter
    item.keyShift = key;
    item.tempoPercent = tempoPercent;
    const bool started = show.start (item);
    if (! started)
        return f;

    const BusyCores cores { busy };
    const bool shifted = key != 0 || tempoPercent != 100;
    const double pace = shifted ? shiftedPace : plainPace;
    const int lateBefore = engine.getShifter().getWorkerLateCount();

    juce::AudioBuffer<float> out (2, block);
    juce::AudioSourceChannelInfo info (&out, 0, block);
    juce::Thread::sleep (300); // let the read-ahead fill

    const double budget = block / rate;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (budget / pace));
    std::vector<double> percents;
    percents.reserve (blocks);
    auto due = std::chrono::steady_clock::now();
    double peak = 0.0;
    CallbackPhases stamps;
    CallbackPhases::installed.store (&stamps);

    std::vector<double> behindMs ((size_t) blocks, 0.0);
    int lateSoFar = lateBefore;

    for (int i = 0; i < blocks; ++i)
    {
        std::this_thread::sleep_until (due);
        // How far behind the device's pace this block starts: a callback held up runs the blocks
        // it missed back to back.
        behindMs[(size_t) i] = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - due).count();
        due += interval;
        for (auto& t : stamps.stampNs)
            t = 0;
        rusage before {}, after {};
        getrusage (RUSAGE_THREAD, &before);
        const auto t0 = juce::Time::getHighResolutionTicks();
        engine.getNextAudioBlock (info);
        const auto t1 = juce::Time::getHighResolutionTicks();
        getrusage (RUSAGE_THREAD, &after);
        const double percent = 100.0 * juce::Time::highResolutionTicksToSeconds (t1 - t0) / budget;
        percents.push_back (percent);
        peak = std::max (peak, (double) out.getMagnitude (0, 0, block));

        if (const int lateNow = engine.getShifter().getWorkerLateCount(); lateNow != lateSoFar)
        {
            lateSoFar = lateNow;
            double behind = 0.0;
            for (int k = std::max (0, i - 8); k <= i; ++k)
                behind = std::max (behind, behindMs[(size_t) k]);
            f.lateBlocks.push_back ({ i, behind });
        }

        if ((int) f.slowest.size() < slowestKept || percent > f.slowest.back().total)
        {
            BlockBreakdown b;
            b.total = percent;
            b.index = i;
            // A phase not reached this block took no time: it ends where the one before it ended.
            std::int64_t last = stamps.stampNs[CallbackPhases::begin];
            for (int p = 1; p < CallbackPhases::numPhases; ++p)
            {
                const auto at = stamps.stampNs[p] != 0 ? stamps.stampNs[p] : last;
                b.phaseUs[p] = (double) (at - last) / 1000.0;
                last = at;
            }
            b.minorFaults = after.ru_minflt - before.ru_minflt;
            b.majorFaults = after.ru_majflt - before.ru_majflt;
            b.involuntarySwitches = after.ru_nivcsw - before.ru_nivcsw;
            b.voluntarySwitches = after.ru_nvcsw - before.ru_nvcsw;
            b.callbackCore = sched_getcpu();
            for (int lane = 0; lane < 2; ++lane)
                b.workerCores[lane] = engine.getShifter().getWorkerCore (lane);
            if ((int) f.slowest.size() == slowestKept)
                f.slowest.pop_back();
            f.slowest.insert (std::upper_bound (f.slowest.begin(), f.slowest.end(), b,
                                                [] (const BlockBreakdown& x, const BlockBreakdown& y) { return x.total > y.total; }),
                              b);
        }
    }

    CallbackPhases::installed.store (nullptr);

    f.played = peak > 0.1;
    f.late = engine.getShifter().getWorkerLateCount() - lateBefore;
    f.worker = engine.getShifter().getWorkerTimings();
    f.lookahead = engine.getShifter().getWorkerLookaheadSamples();
    f.onWorker = engine.getShifter().isProcessingOnWorker();
    f.lanes = engine.getShifter().getWorkerLanes();
    f.realtime = engine.getShifter().isWorkerRealtime();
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

// The callback runs on a real-time thread, as a real-time audio server runs it, where allowed.
bool makeThisThreadRealtime()
{
    sched_param param {};
    param.sched_priority = 70;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

// How long this machine leaves a real-time thread (at the worker's step) waiting after a 1 ms
// nap: lateness that no code of ours can cause or cure. Microseconds: 99th percentile and worst.
std::pair<double, double> realtimeNapOverruns (double seconds)
{
    std::vector<double> overrunsUs;
    std::thread probe ([&]
    {
        sched_param param {};
        param.sched_priority = 69;
        pthread_setschedparam (pthread_self(), SCHED_RR, &param);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            const auto before = std::chrono::steady_clock::now();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            const auto slept = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - before).count();
            overrunsUs.push_back (std::max (0.0, slept - 1000.0));
        }
    });
    probe.join();
    if (overrunsUs.empty())
        return { 0.0, 0.0 };
    std::sort (overrunsUs.begin(), overrunsUs.end());
    return { overrunsUs[(size_t) (0.99 * (double) (overrunsUs.size() - 1))], overrunsUs.back() };
}

// --normal-priority runs the callback at normal priority, as a device thread without real-time
// rights runs it (the worker then follows it at normal priority too). --one-lane gives the worker
// one lane where the machine would give it two, to see what the second lane is worth.
int main (int argc, char** argv)
{
    bool normalPriority = false;
    int lanes = 0;
    for (int i = 1; i < argc; ++i)
    {
        normalPriority = normalPriority || juce::String (argv[i]) == "--normal-priority";
        if (juce::String (argv[i]) == "--one-lane")
            lanes = 1;
    }

    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    auto file = dir.getChildFile ("song.wav");
    const double songSeconds = blocks * block / rate + 20.0;
    writeSineWav (file, rate, songSeconds, 0.9f);

    struct Case { const char* name; int key; int tempo; };
    const Case cases[] = { { "key 0 (plain delay)", 0, 100 }, { "key +2", 2, 100 }, { "key -3", -3, 100 }, { "tempo 85 %", 0, 85 } };

    const bool realtimeCallback = ! normalPriority && makeThisThreadRealtime();
    std::printf ("audio callback, WAV song with gain and limiter, 512 samples at 48 kHz, %d blocks (key 0 at %.0fx real time, shifted at %.0fx); %% of the block's budget:\n",
                 blocks, plainPace, shiftedPace);
    std::printf ("the callback's thread: %s\n", realtimeCallback ? "real-time (FIFO 70)" : normalPriority ? "normal priority (asked for)" : "normal priority (real-time not allowed)");
    const auto [napP99, napWorst] = realtimeNapOverruns (10.0);
    std::printf ("this machine: a real-time thread's 1 ms nap overran by %.0f us at the 99th percentile, %.1f ms at worst (10 s)\n",
                 napP99, napWorst / 1000.0);

    for (const bool busy : { false, true })
    {
        std::printf (busy ? "run 2: two other cores kept busy\n" : "run 1: no extra load\n");
        for (const auto& c : cases)
        {
            const auto f = measure (file, c.key, c.tempo, busy, lanes);
            if (! f.played)
                std::printf ("  warning: the song did not sound in this run; its figures do not count\n");
            const bool plain = c.key == 0 && c.tempo == 100;
            std::printf ("  %-20s mean %6.3f %% (goal <= %s %%), p99 %6.3f %% (goal <= %s %%), worst %6.3f %% (goal <= %s %%)",
                         c.name, f.mean, plain ? "1.5" : "3", f.p99, plain ? "25" : "8", f.worst,
                         busy ? "60" : "25");
            if (plain)
                std::printf ("\n");
            else
            {
                // A callback held up for more than a block runs the blocks it missed back to back,
                // faster than any worker: on a device that hold-up is a dropout by itself.
                const double blockMs = 1000.0 * block / rate / shiftedPace;
                const auto afterHoldUp = std::count_if (f.lateBlocks.begin(), f.lateBlocks.end(),
                                                        [&] (const auto& l) { return l.second > blockMs; });
                std::printf (", worker %s%s in %d lane%s, %d samples ahead, late %d times (%d of them after the callback itself was held up for over a block)\n",
                             f.onWorker ? "on" : "off", f.realtime ? " (real-time priority)" : " (normal priority)", f.lanes,
                             f.lanes == 1 ? "" : "s", f.lookahead, f.late, (int) afterHoldUp);
                std::printf ("    worker: longest job %.1f ms, longest nap overrun %.1f ms, %d naps overran by over 1 ms; "
                             "the lookahead lasts %.1f ms at this pace\n",
                             f.worker.longestJobUs / 1000.0, f.worker.longestOversleepUs / 1000.0, f.worker.oversleepsOver1Ms,
                             1000.0 * f.lookahead / rate / shiftedPace);
                for (const auto& [at, behind] : f.lateBlocks)
                    std::printf ("    late at block %5d; the callback ran up to %.1f ms behind the device's pace in the 8 blocks before\n", at, behind);
            }
            for (const auto& b : f.slowest)
            {
                std::printf ("    slow block %5d: %6.2f %% =", b.index, b.total);
                for (int p = 1; p < CallbackPhases::numPhases; ++p)
                    std::printf (" %s %.0f us%s", CallbackPhases::names[p], b.phaseUs[p], p + 1 < CallbackPhases::numPhases ? "," : ";");
                std::printf (" faults %ld+%ld, switches %ld involuntary %ld voluntary, cores %d (callback) %d, %d (worker lanes)\n",
                             b.minorFaults, b.majorFaults, b.involuntarySwitches, b.voluntarySwitches, b.callbackCore,
                             b.workerCores[0], b.workerCores[1]);
            }
        }
    }

    dir.deleteRecursively();
    return 0;
}
