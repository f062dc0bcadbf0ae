// Cost of key and tempo correction per 512-sample stereo block at 48 kHz, as a percentage of
// the block's real-time budget (mean and worst block), and the heap allocations made while
// processing; also for live changes that bring the stretcher in from key 0 and fade it out again,
// and for the worker in one lane and in two (with what the whole process spends and the prepare).
#include "dsp/KeyTempoShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>

#include "AllocationCounter.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 4000; // about 43 s of audio

juce::AudioBuffer<float> makeMusicLikeBlock (std::mt19937& generator, int blockIndex)
{
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (blockIndex * blockSize + i) / rate;
            block.setSample (ch, i, (float) (0.3 * std::sin (2.0 * M_PI * 220.0 * t) + 0.2 * std::sin (2.0 * M_PI * 330.0 * t))
                                        + noise (generator));
        }
    return block;
}

struct Figures
{
    double percentOfRealTime = 0.0;
    double worstPercent = 0.0;
    long allocations = 0;
    double prepareMs = 0.0;
    double processCpuPercent = 0.0; // every thread of the process, of the sound's own duration
};

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

// keyAt (block index) is the key asked for from that block on.
// On the worker thread the loop waits for the worker after each block, outside the timing, as a
// device's pace gives it time to: the figures are the audio thread's share.
template <typename KeyAt>
Figures runShifterWith (KeyAt keyAt, float tempo, int channels,
                        KeyTempoShifter::Processing processing = KeyTempoShifter::Processing::onAudioThread, int lanes = 0)
{
    KeyTempoShifter shifter;
    shifter.setKeySemitones (keyAt (0));
    shifter.setTempoRatio (tempo);
    const auto prepareStart = std::chrono::steady_clock::now();
    shifter.prepare (rate, blockSize, channels, processing, lanes);
    const double prepareMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - prepareStart).count();
    const double cpuBefore = processCpuSeconds();

    std::mt19937 generator (1);
    const auto stereo = makeMusicLikeBlock (generator, 0);
    juce::AudioBuffer<float> source (channels, blockSize);
    for (int ch = 0; ch < channels; ++ch)
        source.copyFrom (ch, 0, stereo, ch % 2, 0, blockSize);
    juce::AudioBuffer<float> block (channels, blockSize);
    double seconds = 0.0;
    Figures figures;

    for (int b = 0; b < blocks; ++b)
    {
        block.makeCopyOf (source, true);
        shifter.setKeySemitones (keyAt (b));

        const auto start = std::chrono::steady_clock::now();
        {
            allocation_counter::Scope counting;
            shifter.process (block, 0, blockSize);
        }
        const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        seconds += took;
        figures.worstPercent = std::max (figures.worstPercent, 100.0 * took / (blockSize / rate));
        shifter.waitForWorker (1000);
    }

    figures.percentOfRealTime = 100.0 * seconds / (blocks * blockSize / rate);
    figures.prepareMs = prepareMs;
    figures.processCpuPercent = 100.0 * (processCpuSeconds() - cpuBefore) / (blocks * blockSize / rate);
    figures.allocations = allocation_counter::count;
    allocation_counter::count = 0;
    return figures;
}

Figures runShifter (int key, float tempo, int channels = 2)
{
    // A live key change half way.
    return runShifterWith ([key] (int b) { return b < blocks / 2 ? key : -key; }, tempo, channels);
}

double runRawStretcher (int options)
{
    RubberBand::RubberBandStretcher stretcher ((size_t) rate, 2, options, 1.0, std::pow (2.0, 2.0 / 12.0));
    stretcher.setMaxProcessSize (blockSize);
    std::mt19937 generator (1);
    const auto source = makeMusicLikeBlock (generator, 0);
    juce::AudioBuffer<float> out (2, 16384);
    const float* in[2] = { source.getReadPointer (0), source.getReadPointer (1) };
    float* outs[2] = { out.getWritePointer (0), out.getWritePointer (1) };

    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        stretcher.process (in, blockSize, false);
        for (int available; (available = stretcher.available()) > 0;)
            stretcher.retrieve (outs, (size_t) juce::jmin (available, 16384));
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return 100.0 * seconds / (blocks * blockSize / rate);
}
} // namespace

int main()
{
    using RB = RubberBand::RubberBandStretcher;
    const int common = RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionPitchHighConsistency;

    std::printf ("KeyTempoShifter, 512-sample stereo blocks at 48 kHz (%d blocks)\n", blocks);

    struct Setting { const char* name; int key; float tempo; };
    for (const auto& s : { Setting { "key +2, tempo 100 %", 2, 1.0f },
                           Setting { "key 0, tempo 100 % (dry)", 0, 1.0f },
                           Setting { "key +1, tempo 80 %", 1, 0.8f } })
    {
        const auto f = runShifter (s.key, s.tempo);
        std::printf ("  %-28s %6.2f %% of real time, worst block %6.2f %%, %ld allocations while processing\n", s.name,
                     f.percentOfRealTime, f.worstPercent, f.allocations);
    }

    // Key 0 and +2 in turn, 100 blocks each: the stretcher is brought in and faded out 20 times.
    const auto inAndOut = runShifterWith ([] (int b) { return (b / 100) % 2 == 0 ? 0 : 2; }, 1.0f, 2);
    std::printf ("  %-28s %6.2f %% of real time, worst block %6.2f %%, %ld allocations while processing\n",
                 "key 0 / +2 every 100 blocks", inAndOut.percentOfRealTime, inAndOut.worstPercent, inAndOut.allocations);

    // The worker in one lane and in two: the audio thread's share, what the whole process spends
    // (the loop's waits included) and how long the device's start spends preparing it.
    for (const int lanes : { 1, 2 })
    {
        const auto onWorker = runShifterWith ([] (int b) { return b < blocks / 2 ? 2 : -2; }, 1.0f, 2,
                                              KeyTempoShifter::Processing::onWorkerThread, lanes);
        std::printf ("  %-28s %6.2f %% of real time, worst block %6.2f %%, %ld allocations while processing\n",
                     lanes == 1 ? "key +2, worker in one lane" : "key +2, worker in two lanes", onWorker.percentOfRealTime,
                     onWorker.worstPercent, onWorker.allocations);
        std::printf ("  %-28s %6.2f %% of real time on all threads, prepared in %.0f ms\n", "", onWorker.processCpuPercent,
                     onWorker.prepareMs);
    }

    // The show path shifts every output up to the highest active one.
    const auto eight = runShifter (2, 1.0f, 8);
    std::printf ("  %-28s %6.2f %% of real time, worst block %6.2f %%, %ld allocations while processing\n", "key +2, 8 outputs",
                 eight.percentOfRealTime, eight.worstPercent, eight.allocations);

    std::printf ("Rubber Band engines alone at +2 semitones, stereo:\n");
    std::printf ("  R2 (faster)                  %6.2f %%\n", runRawStretcher (common | RB::OptionEngineFaster));
    std::printf ("  R3 (finer)                   %6.2f %%\n", runRawStretcher (common | RB::OptionEngineFiner));
    std::printf ("  R3 short window (in use)     %6.2f %%\n",
                 runRawStretcher (common | RB::OptionEngineFiner | RB::OptionWindowShort | RB::OptionChannelsTogether));
    return 0;
}
