// Prints the worst audio callback that applies a seek of a playing song, over 200 seeks, for an
// M4A song and a WAV song, as a percentage of the block's real-time budget (512 samples at
// 48 kHz); and the worst ordinary block of the same run for comparison. Blocks are rendered at
// the device's pace, each seek handed to the audio thread as the show does.
#include "common/DazodFolders.h"
#include "BenchMedia.h"
#include "support/ShowPlayerRig.h"
#include "PrivateHome.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr double rate = ShowPlayerRig::rate;
constexpr int block = ShowPlayerRig::block;
constexpr int seeks = 200;
constexpr int blocksPerSeek = 8;

struct Figures
{
    bool started = false;
    double worstSeekPercent = 0.0, medianSeekPercent = 0.0, worstOrdinaryPercent = 0.0;
};

Figures measure (const juce::File& file)
{
    Figures f;
    ShowPlayerRig show { 2 };   // a stereo device, driven by hand
    auto& engine = show.engine;
    auto& player = show.player;

    PlaylistItem item;
    item.path = file;
    f.started = show.start (item);

    if (f.started)
    {
        juce::AudioBuffer<float> out (2, block);
        const double budgetSeconds = block / rate;
        auto renderTimed = [&]
        {
            const auto t0 = juce::Time::getHighResolutionTicks();
            engine.getNextAudioBlock ({ &out, 0, block });
            return 100.0 * juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0) / budgetSeconds;
        };

        // Play into the song first, at the device's pace.
        auto next = juce::Time::getMillisecondCounterHiRes();
        auto paced = [&]
        {
            next += 1000.0 * budgetSeconds;
            const double wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        };

        for (int i = 0; i < 50; ++i)
        {
            renderTimed();
            paced();
        }

        std::vector<double> seekPercents;
        for (int s = 0; s < seeks; ++s)
        {
            player.handSeekToAudioThread (1.0 + (s * 7919 % 2500) / 100.0);
            seekPercents.push_back (renderTimed());
            paced();
            for (int i = 1; i < blocksPerSeek; ++i)
            {
                f.worstOrdinaryPercent = std::max (f.worstOrdinaryPercent, renderTimed());
                paced();
            }
        }

        std::sort (seekPercents.begin(), seekPercents.end());
        f.worstSeekPercent = seekPercents.back();
        f.medianSeekPercent = seekPercents[seekPercents.size() / 2];
    }

    return f;
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    const auto wav = dir.getChildFile ("song.wav");
    const auto m4a = dir.getChildFile ("song.m4a");
    writeSineWav (wav, rate, 30, 0.5f);

    juce::ChildProcess ffmpeg;
    const bool encoded = ffmpeg.start (juce::StringArray { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i",
                                                           wav.getFullPathName(), "-c:a", "aac", m4a.getFullPathName() })
                         && ffmpeg.waitForProcessToFinish (120000) && ffmpeg.getExitCode() == 0;

    for (const auto& [name, file] : { std::pair<const char*, juce::File> { "M4A", m4a }, { "WAV", wav } })
    {
        if (juce::String (name) == "M4A" && ! encoded)
        {
            std::printf ("seek callback, M4A song: the ffmpeg program could not make the file\n");
            continue;
        }

        const auto f = measure (file);
        if (! f.started)
        {
            std::printf ("seek callback, %s song: the song did not start\n", name);
            continue;
        }

        std::printf ("seek callback, %s song, %d seeks, 512 samples at 48 kHz: worst %.1f %%, median %.1f %% of the block budget;"
                     " worst ordinary block %.1f %%\n",
                     name, seeks, f.worstSeekPercent, f.medianSeekPercent, f.worstOrdinaryPercent);
    }

    dir.deleteRecursively();
    return 0;
}
