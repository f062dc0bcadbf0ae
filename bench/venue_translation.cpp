// Prints the cost of one Live Space translation of an effect's parameters (it runs on every live
// edit and 15 times a second while the mixer window syncs) and of designing the Performance EQ
// of a 500-song setlist in mode 3 with two singers and a measured venue.
#include "BestTime.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "settings/GlobalMixerSettings.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/SmartVocalSongState.h"
#include "smartvocal/PerformanceEqDesign.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int repetitions = 5;
constexpr int translationCalls = 20000;
constexpr int setlistSongs = 500;


// A saved venue among a few others, as a gig list grows.
DazodLiveSpaceSettings measuredVenue()
{
    DazodLiveSpaceSettings s;
    for (int i = 0; i < 12; ++i)
    {
        DazodLiveSpaceVenue v;
        v.name = "Venue " + juce::String (i);
        v.measured = true;
        v.estimatedRt60Seconds = 0.6f + 0.1f * (float) i;
        v.confidence = 0.8f;
        v.bandDecay = { -14, -17, -19, -21, -24 };
        s.venues.add (v);
    }
    s.activeCustomName = "Venue 9";
    s.audienceLoadId = 3;
    s.manualTrimDb = 1.5f;
    return s;
}

juce::Array<DazodExternalMixerAnalysis> makeAnalyses()
{
    juce::Array<DazodExternalMixerAnalysis> analyses;
    for (int song = 0; song < setlistSongs; ++song)
    {
        DazodExternalMixerAnalysis a;
        a.tonalMapValid = true;
        a.sourceValid = true;
        a.occupancy = 0.3f + 0.001f * (float) song;
        a.vocalBandMasking = 0.5f;
        a.bedBands = { true, { 0.35f, 0.25f, 0.2f, 0.12f, 0.08f } };
        a.mediaSignature = "song " + juce::String (song);
        double total = 0.0;
        for (size_t k = 0; k < 24; ++k)
        {
            // A falling spectrum with a hump that moves from song to song.
            const double hump = 6.0 * std::exp (-0.5 * std::pow (((double) k - (double) (song % 20) - 2.0) / 1.5, 2.0));
            a.tonalMap[k] = (float) std::pow (10.0, (-0.8 * (double) k + hump) / 10.0);
            total += a.tonalMap[k];
        }
        for (auto& share : a.tonalMap)
            share = (float) (share / total);
        analyses.add (a);
    }
    return analyses;
}
} // namespace

int main()
{
    const auto liveSpace = measuredVenue();

    for (const int type : { 0, 10 })
    {
        auto params = xairFxDefaultParameters (type);
        volatile float sink = 0.0f;   // keeps the calls from being optimised away
        const double seconds = bestSeconds (repetitions, [&]
        {
            for (int i = 0; i < translationCalls; ++i)
            {
                params[1] += 1.0e-6f;   // a live edit
                sink += translateFxParametersForLiveSpace (liveSpace, type, params)[1];
            }
        });
        std::printf ("translateFxParametersForLiveSpace (%s): %.2f us per call (%d calls, best of %d)\n",
                     xairFxTypeName (type).toRawUTF8(), 1.0e6 * seconds / translationCalls, translationCalls, repetitions);
    }

    const auto analyses = makeAnalyses();
    DazodExternalMixerGlobalSettings global;
    global.singers[0].configured = global.singers[1].configured = true;
    global.singers[0].voice = { true, { 0.1f, 0.3f, 0.35f, 0.2f, 0.05f } };
    global.singers[1].voice = { true, { 0.05f, 0.2f, 0.4f, 0.25f, 0.1f } };
    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    song.singers[0].configured = true;
    song.singers[0].profileSourceChannel = 1;
    song.singers[1].configured = true;
    song.singers[1].profileSourceChannel = 2;

    int failures = 0;
    const double designSeconds = bestSeconds (repetitions, [&]
    {
        for (const auto& analysis : analyses)
        {
            DazodPerformanceEqState state;
            state.mode = PerformanceEqMode::withSingerAndVenue;
            if (designPerformanceEq (analysis, global, song, liveSpace, state).failed())
                ++failures;
        }
    });
    std::printf ("designPerformanceEq, mode 3: %.2f us per song, %.2f ms for a %d-song setlist (best of %d; %d failed)\n",
                 1.0e6 * designSeconds / setlistSongs, 1.0e3 * designSeconds, setlistSongs, repetitions, failures);
    return failures == 0 ? 0 : 1;
}
