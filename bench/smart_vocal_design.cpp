// What designing a setlist's vocal effects costs: for 500 songs, each with its own analysis and
// a singer's voice, the effect recipe, the automatic choices, a four-slot XR/MR rack (each slot
// designed from the song as the mixer window does), both FLOW 8 slots with their sends, the
// source line and both design explanations, and the vocal gate and compressor. Prints the best
// of five runs, in total and per song.
#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/SmartVocalDesignText.h"
#include "smartvocal/VocalDynamicsDesign.h"
#include "smartvocal/XAirFxDesign.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A small fixed generator, so every run designs the same setlist.
struct Lcg
{
    unsigned state = 12345u;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / (float) (1u << 24);
    }
};

DazodSpectralProfile bands (Lcg& g)
{
    DazodSpectralProfile p;
    p.valid = true;
    float sum = 0.0f;
    for (auto& b : p.bands)
        sum += (b = 0.05f + g.next());
    for (auto& b : p.bands)
        b /= sum;
    return p;
}

DazodExternalMixerAnalysis makeSong (Lcg& g)
{
    DazodExternalMixerAnalysis a;
    a.loudnessValid = a.peakValid = true;
    a.integratedLufs = -20.0f + 12.0f * g.next();
    a.peakDb = a.integratedLufs + 4.0f + 16.0f * g.next();
    a.tempoValid = g.next() < 0.9f;
    a.bpm = 60.0f + 120.0f * g.next();
    a.gridValid = g.next() < 0.7f;
    a.gridBpm = a.bpm;
    a.tactusBpm = a.bpm / 2.0f;
    a.tempoConfidence = g.next();
    a.meterConfidence = g.next();
    a.meterNumerator = 4;
    a.meterDenominator = 4;
    a.programmeScoresValid = true;
    a.transient = g.next();
    a.movement = g.next();
    a.stereoSpread = g.next();
    a.sustain = g.next();
    a.programmeBands = bands (g);
    a.bedValid = g.next() < 0.5f;
    a.bedVocalResistance = g.next();
    a.bedBands = bands (g);
    a.sourceValid = g.next() < 0.5f;
    a.stereoLayout = (int) (7.0f * g.next());
    a.occupancy = g.next();
    a.sourceTransient = g.next();
    a.sourceMovement = g.next();
    a.vocalBandMasking = g.next();
    a.activeStems = 4;
    return a;
}

struct SongDesign
{
    std::array<DazodSmartVocalSpaceState, 4> rack;
    DazodSmartVocalFxSlotState fx1, fx2;
    float sends[2] {};
    juce::String source, xair, flow8;
    DazodSmartVocalDynamicsState dynamics;
};

void designSong (const DazodExternalMixerAnalysis& analysis, const DazodExternalMixerGlobalSettings& voice, SongDesign& out)
{
    const auto recipe = designSmartVocalFxRecipe (analysis, voice);
    (void) chooseAutoReverbType (recipe);
    (void) chooseAutoDelayType (recipe);

    DazodSmartVocalSpaceState slot;
    out.rack[0] = mapRecipeToXAirFxParameters (slot, analysis, voice);   // automatic reverb
    slot.autoDelayOnly = true;
    out.rack[1] = mapRecipeToXAirFxParameters (slot, analysis, voice);   // automatic delay
    slot.autoDelayOnly = false;
    slot.autoMayUseDelay = true;
    out.rack[2] = mapRecipeToXAirFxParameters (slot, analysis, voice);   // reverb + delay
    slot.autoChooseEffect = false;
    slot.algorithm = 5;
    out.rack[3] = mapRecipeToXAirFxParameters (slot, analysis, voice);   // a fixed plate

    designFlow8FxSlot (out.fx1, 1, recipe);
    designFlow8FxSlot (out.fx2, 2, recipe);
    out.sends[0] = designFlow8FxSendDb (out.fx1, 1, recipe);
    out.sends[1] = designFlow8FxSendDb (out.fx2, 2, recipe);

    out.source = describeSourceAnalysis (recipe, "Lead Vocal");
    out.xair = describeSmartVocalDesign (recipe, 1);
    out.flow8 = describeSmartVocalDesign (recipe, 2);

    DazodSmartVocalDynamicsState dynamics;
    dynamics.gateEnabled = dynamics.compressorEnabled = true;
    out.dynamics = computeVocalDynamicsTargets (dynamics, analysis, voice);
}
} // namespace

int main()
{
    constexpr int songCount = 500;
    Lcg g;
    std::vector<DazodExternalMixerAnalysis> songs;
    for (int i = 0; i < songCount; ++i)
        songs.push_back (makeSong (g));

    DazodExternalMixerGlobalSettings voice;
    voice.voice = bands (g);
    voice.voiceLow = bands (g);
    voice.voiceHigh = bands (g);
    voice.levelProfileValid = true;

    std::vector<SongDesign> designs ((size_t) songCount);
    double bestMs = 1.0e12;
    size_t textBytes = 0;
    for (int run = 0; run < 5; ++run)
    {
        const auto start = Clock::now();
        for (size_t i = 0; i < songs.size(); ++i)
            designSong (songs[i], voice, designs[i]);
        bestMs = std::min (bestMs, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    for (const auto& d : designs)
        textBytes += (size_t) (d.source.length() + d.xair.length() + d.flow8.length());

    std::printf ("smart vocal design of a %d-song setlist: %.2f ms (best of 5), %.1f us per song, %zu text characters\n",
                 songCount, bestMs, bestMs * 1000.0 / songCount, textBytes);
    return 0;
}
