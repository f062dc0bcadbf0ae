// What the Smart FX batch costs per song: 20 songs of 20 s (a chord with a beat and a noise tick
// each, in different keys and tempi) are first analysed one at a time on the host's analysis
// jobs alone, then designed by the batch window's RUN from start to finish, each song over a
// mixer session of its own (no window, no mixer controller) and stored into itself; three rounds, each on a fresh setlist of the same
// files. Prints the seconds per song for the analysis, the whole batch step and the design
// (whole minus analysis), as means and bests over the songs, and the totals. No display or
// device is needed.
#include "MixerWindowBenchRig.h"
#include "smartvocal/SmartVocalDesignFixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// A stereo song: a three-note chord, a kick-like pulse on every beat and a noise tick between.
bool writeSong (const juce::File& file, int index, double seconds)
{
    constexpr double rate = 44100.0;
    const double root = 110.0 * std::pow (2.0, (index % 12) / 12.0);
    const double beat = 60.0 / (84.0 + 4.0 * index);
    juce::AudioBuffer<float> audio (2, (int) (rate * seconds));
    juce::Random noise (1000 + index);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double t = i / rate;
        const double phase = std::fmod (t, beat) / beat;
        double s = 0.0;
        for (const double ratio : { 1.0, 1.26, 1.5 })
            s += 0.12 * std::sin (juce::MathConstants<double>::twoPi * root * 2.0 * ratio * t);
        s += 0.35 * std::exp (-phase * 30.0) * std::sin (juce::MathConstants<double>::twoPi * 60.0 * t);
        const double tick = std::abs (phase - 0.5) < 0.02 ? 0.15 * (noise.nextFloat() * 2.0f - 1.0f) : 0.0;
        audio.setSample (0, i, (float) (s + tick));
        audio.setSample (1, i, (float) (0.9 * s - tick));
    }
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    return w != nullptr && w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

struct Figures
{
    double mean = 0.0, best = 0.0, total = 0.0;
};

Figures figuresOf (const std::vector<double>& values)
{
    if (values.empty())
        return {};
    const double total = std::accumulate (values.begin(), values.end(), 0.0);
    return { total / (double) values.size(), *std::min_element (values.begin(), values.end()), total };
}

void printRow (const char* name, const Figures& f)
{
    std::printf ("  %-26s mean %6.3f s   best %6.3f s   total %7.2f s\n", name, f.mean, f.best, f.total);
}
} // namespace

int main()
{
    constexpr int songCount = 20, rounds = 3;
    constexpr double songSeconds = 20.0;
    MixerWindowBenchRig rig;

    // A ready default singer: the batch designs for its XR/MR set-up, with no mixer connected.
    rig.mixer.setGlobalSettings (SmartVocalDesignFixtures::withReadyDefaultSinger (rig.mixer.getGlobalSettings(), "Bench Singer"));

    juce::Array<juce::File> files;
    for (int i = 0; i < songCount; ++i)
    {
        files.add (rig.home.folder.getChildFile ("Song " + juce::String (i + 1) + ".wav"));
        if (! writeSong (files.getLast(), i, songSeconds))
        {
            std::fprintf (stderr, "could not write %s\n", files.getLast().getFullPathName().toRawUTF8());
            return 1;
        }
    }
    auto* messages = juce::MessageManager::getInstance();

    // Per song, the best of the rounds: the run least disturbed by the rest of the machine.
    std::vector<double> analysis ((size_t) songCount, 1.0e9), whole ((size_t) songCount, 1.0e9);
    double bestBatch = 1.0e9;
    juce::String endStatus;
    for (int round = 0; round < rounds; ++round)
    {
        // A fresh setlist of the same files: no song has a design yet.
        rig.setlist.clear();
        for (const auto& file : files)
        {
            PlaylistItem song;
            song.path = file;
            song.loudnessMeasured = true;
            song.measuredLufs = -16.0f;
            rig.setlist.addSong (song);
        }

        // The analysis alone, one song at a time as the batch asks for it.
        for (int row = 0; row < songCount; ++row)
        {
            const auto item = rig.setlist.getItems().getReference (row);
            bool done = false;
            const auto start = Clock::now();
            rig.smartVocal.startSmartVocalSongAnalysis (item, SmartVocalHost::makeSeedAnalysis (item),
                                                        [&done] (DazodExternalMixerAnalysis) { done = true; });
            while (! done)
                messages->runDispatchLoopUntil (1);
            analysis[(size_t) row] = std::min (analysis[(size_t) row], secondsSince (start));
        }

        // The whole batch from RUN: a song's step ends when the batch counts its result.
        auto window = rig.host.makeSmartVocalSetlistWindow();
        const auto& batch = window->getBatch();
        const auto runStart = Clock::now();
        auto songStart = runStart;
        window->getRunButton().onClick();
        int reported = 0;
        while (batch.isRunning())
        {
            messages->runDispatchLoopUntil (1);
            const int now = batch.getSucceeded() + batch.getNeedsAttention();
            if (now > reported)
            {
                const auto at = Clock::now();
                if (reported < songCount)
                    whole[(size_t) reported] = std::min (whole[(size_t) reported], std::chrono::duration<double> (at - songStart).count());
                songStart = at;
                reported = now;
            }
            if (secondsSince (runStart) > 600.0)
            {
                std::fprintf (stderr, "the batch did not finish within 10 minutes\n");
                return 1;
            }
        }
        bestBatch = std::min (bestBatch, secondsSince (runStart));
        if (batch.getSucceeded() != songCount || reported != songCount)
        {
            std::fprintf (stderr, "the batch ended with: %s\n%s", batch.getStatus().toRawUTF8(), batch.getLog().toRawUTF8());
            return 1;
        }
        endStatus = batch.getStatus();
        messages->runDispatchLoopUntil (20);   // whatever the last song posted is handled
    }

    std::vector<double> design;
    for (int i = 0; i < songCount; ++i)
        design.push_back (std::max (0.0, whole[(size_t) i] - analysis[(size_t) i]));

    std::printf ("Smart FX batch, %d songs of %.0f s (stereo 44.1 kHz WAV), designed for XR/MR without a mixer;\n"
                 "per song the best of %d rounds (totals are the sums of those bests)\n", songCount, songSeconds, rounds);
    printRow ("analysis alone", figuresOf (analysis));
    printRow ("whole batch step", figuresOf (whole));
    printRow ("design (whole - analysis)", figuresOf (design));
    std::printf ("  best batch from RUN to \"%s\": %.2f s (%.3f s per song)\n", endStatus.toRawUTF8(), bestBatch, bestBatch / songCount);
    return 0;
}
