// What one live edit in the mixer setup window costs in collecting: the song state (the
// selected singer's controls stored first, eight stem strips) plus the global settings (64
// singer profiles, the selected one given the current voice), as the window does on every
// edit, for an XR18 and for a FLOW 8. Prints the best of five runs per collection.
#include "mixersession/MixerWorkingState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

// Builds a working state that looks fully configured: eight singer profiles with the stored voice
// and setup 3 configured, eight song singers reading source channels 1 to 8, four enabled FX slots
// and four FLOW 8 outputs; prepareSingersAndRack then completes it for the kind.
MixerWorkingState makeState (DazodExternalMixerKind kind)
{
    MixerWorkingState state;
    state.song.kind = kind;
    state.multitrack = true;
    state.singerSlotCount = singerSlotCountFor (kind, 16);
    // The detected model reads XR18 for both kinds, FLOW 8 runs included.
    state.detectedModel = [] { return juce::String ("XR18"); };
    state.settings.voice.valid = true;
    state.settings.voice.bands = { 0.1f, 0.2f, 0.4f, 0.2f, 0.1f };
    state.settings.levelProfileValid = true;
    for (int n = 1; n <= 8; ++n)
    {
        // Profiles and song singers are indexed from zero, so singer n sits at n - 1.
        auto& p = state.settings.singers[(size_t) n - 1];
        p.configured = p.mixerSetupConfigured = true;
        p.name = "Singer " + juce::String (n);
        p.voice = state.settings.voice;
        p.mixerSetups[3].configured = true;
        p.mixerSetups[3].fxUse = { true, true, false, true };
        state.song.singers[(size_t) n - 1].configured = true;
        state.song.singers[(size_t) n - 1].profileSourceChannel = n;
    }
    for (int s = 1; s <= 4; ++s)
        state.song.fxSlots[(size_t) s - 1].configured = state.song.fxSlots[(size_t) s - 1].enabled = true;
    for (int i = 0; i < 4; ++i)
        state.flow8Outputs.add ({ "MIDI " + juce::String (i), "id-" + juce::String (i) });
    prepareSingersAndRack (state, kind);
    return state;
}

// Builds the controls one edit carries: eight externally controlled strips on channels 2 to 9,
// faders falling 3 dB per strip (strip 7 at -21 dB), plus the vocal, rack and FX choices.
MixerControlValues makeControls (DazodExternalMixerKind kind)
{
    MixerControlValues c;
    c.mixerKind = kind;
    c.recallOnPlay = true;
    // The address carries leading and trailing spaces.
    c.mixerIp = " 192.168.1.50 ";
    c.flow8OutputId = 3;
    for (int i = 0; i < 8; ++i)
    {
        SourceStripControls strip;
        strip.externalControl = true;
        strip.channelAId = 2 + i;
        strip.faderDb = -3.0f * (float) i;
        c.strips.push_back (strip);
    }
    c.singerProfileId = 2;
    c.vocalChannelId = 2;
    c.includeGate = c.includeCompressor = true;
    c.useGlobalRack = true;
    c.slotChoiceIds = { 1, 1, 3, 4 };
    c.routingId = 2;
    c.fxFeedId = 9;
    c.fxRackSlotId = 1;
    c.smartEffectId = 104;
    c.sendDb = -14.0f;
    c.fxParameters.assign (12, 10.0f);
    return c;
}

void measure (const char* name, DazodExternalMixerKind kind)
{
    constexpr int collections = 2000;
    // The state and controls are built once, outside the timed loop, so only the two collections
    // are timed.
    auto state = makeState (kind);
    const auto controls = makeControls (kind);
    // Starts far above any real run time, so the first run always becomes the best.
    double bestMs = 1.0e12;
    // Summing fields of each result into the printed checksum keeps the results in use, so the
    // optimiser cannot drop the calls.
    long long checksum = 0;
    for (int run = 0; run < 5; ++run)
    {
        const auto start = Clock::now();
        for (int i = 0; i < collections; ++i)
        {
            const auto song = collectSongState (state, controls, kind);
            const auto settings = collectGlobalSettings (state, controls);
            checksum += song.stems.size() + settings.xairHost.length() + (settings.singers[1].configured ? 1 : 0);
        }
        // The printed figure is bestMs * 1000 / 2000: a best run of 4 ms gives 2.00 us per edit.
        bestMs = std::min (bestMs, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    std::printf ("%s: collectSongState + collectGlobalSettings %.2f us per edit (best of 5 runs of %d; check %lld)\n",
                 name, bestMs * 1000.0 / collections, collections, checksum);
}
} // namespace

int main()
{
    measure ("XR18, 8 singers, 8 stems", DazodExternalMixerKind::xair);
    measure ("FLOW 8, 8 stems", DazodExternalMixerKind::flow8);
    return 0;
}
