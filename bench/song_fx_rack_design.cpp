// Prints the cost of designing a song's whole four-slot XR/MR effect rack with 16 configured
// singers (the rack voice, every slot and every singer's sends), without sending anything: what
// the one-click run and each song of the Smart FX batch spend before the mixer is reached.
#include "BestTime.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "smartvocal/SongFxRackDesign.h"

#include <cstdio>

using namespace SmartVocalDesignFixtures;

int main()
{
    constexpr int repetitions = 7, designsPerRun = 20;

    DazodExternalMixerGlobalSettings settings;
    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    for (int n = 0; n < 4; ++n)
    {
        auto& slot = song.fxSlots[(size_t) n];
        slot.configured = slot.enabled = true;
        slot.autoChooseEffect = true;
        slot.autoMayUseDelay = n == 2;
        slot.autoDelayOnly = n == 3;
    }
    for (int i = 0; i < 16; ++i)
    {
        settings.singers[(size_t) i] = singerProfile ("Singer " + juce::String (i + 1), i + 1, 0.005f * (float) i);
        auto& singer = song.singers[(size_t) i];
        singer.configured = true;
        singer.channel = i + 1;
        for (int n = 0; n < 4; ++n)
            singer.fxSend[(size_t) n] = -14.0f - (float) n;
    }

    const auto analysis = completeAnalysis();
    const auto liveSpace = liveVenue();
    SmartVocalRackOptions options;
    options.singerSlotCount = 16;

    bool completed = true;
    const auto measure = [&] (const DazodExternalMixerSongState& start)
    {
        return bestSeconds (repetitions, [&]
        {
            for (int d = 0; d < designsPerRun; ++d)
            {
                auto copy = start;
                completed = designSongFxRack (copy, analysis, settings, liveSpace, options, nullptr).completed && completed;
            }
        }) / designsPerRun;
    };

    // With every singer's sends designed, and with the sends off (the rack and its voice only).
    const double withSends = measure (song);
    auto sendsOff = song;
    for (int i = 0; i < 16; ++i)
        sendsOff.singers[(size_t) i].fxSend.fill (-60.0f);
    const double rackOnly = measure (sendsOff);

    std::printf ("song FX rack design, 4 XR/MR slots, 16 configured singers, nothing sent (best of %d runs of %d)%s\n",
                 repetitions, designsPerRun, completed ? "" : " - A DESIGN DID NOT COMPLETE");
    std::printf ("  rack and its voice only (sends off):   %.3f ms\n", 1000.0 * rackOnly);
    std::printf ("  rack and all 64 singer sends designed: %.3f ms\n", 1000.0 * withSends);
    return completed ? 0 : 1;
}
