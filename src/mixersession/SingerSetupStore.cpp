/*
 * Builds the copies of the global settings and song that storing the singer set-up page yields,
 * leaving the working state untouched. It picks the singer slot, fills that profile's set-up for
 * the current model from the page's controls, copies it into the generic set-up and the profile
 * defaults, then writes the same values into that slot of the song and makes it the selected vocal
 * channel.
 */
#include "mixersession/SingerSetupStore.h"

#include "mixerlink/XAirModelTables.h"

StoredSingerSetup storeSingerSetup (const MixerWorkingState& working, const MixerControlValues& controls)
{
    StoredSingerSetup out { working.settings, working.song, 1 };
    // Held to 1..16 so every channel limit below stays valid even when singerSlotCount is 0.
    const int count = juce::jlimit (1, 16, working.singerSlotCount);
    const auto limit = [count] (int channel) { return juce::jlimit (1, count, channel); };

    // No profile selected falls back to the window's slot; e.g. selected slot 20 with 16 channels
    // gives 16.
    int d = controls.singerProfileId > 0 ? controls.singerProfileId : working.selectedSingerSlot;
    d = d <= 0 ? 1 : juce::jmin (d, count);

    auto& profile = out.settings.singers[(size_t) d - 1];
    profile.configured = true;
    profile.channel = d;
    if (profile.name.trim().isEmpty())
        profile.name = "Singer " + juce::String (d);

    // Runs first so an older profile has its generic set-up before the model's set-up is written.
    makeDefaultSingerMixerSetup (profile, d, working.song);
    const int model = juce::jlimit (0, xairNumModelIndexes - 1, currentMixerModelIndex (working));
    auto& setup = currentModelMixerSetup (profile, model);
    setup.configured = true;
    // An unselected box uses the singer's own channel (the feed uses the dynamics channel), then
    // held to the count: mic 12 with 8 channels gives 8.
    setup.micInputChannel = limit (controls.micInputId > 0 ? controls.micInputId : d);
    setup.dynamicsChannel = limit (controls.vocalChannelId > 0 ? controls.vocalChannelId : d);
    // Any routing id but 2 is direct.
    setup.routingMode = controls.routingId == 2 ? DazodVocalRouting::parallel : DazodVocalRouting::direct;
    setup.parallelChannel = limit (controls.fxFeedId > 0 ? controls.fxFeedId : setup.dynamicsChannel);
    setup.gateEnabled = controls.includeGate;
    setup.compressorEnabled = controls.includeCompressor;
    setup.dynamicsRecall = controls.recallDynamics;
    setup.useGlobalFxRack = controls.singerUseGlobalRack;
    for (size_t k = 0; k < 4; ++k)
        setup.fxUse[k] = controls.sendRows[k].use;

    // The generic set-up follows the last recognised model, so a mixer not yet recognised
    // starts from what the singer last used.
    if (model != 0)
    {
        profile.mixerSetups[0] = setup;
        profile.mixerSetups[0].configured = true;
    }

    profile.mixerSetupConfigured = true;
    profile.defaultRoutingMode = setup.routingMode;
    profile.defaultParallelChannel = setup.parallelChannel;
    profile.defaultGateEnabled = setup.gateEnabled;
    profile.defaultCompressorEnabled = setup.compressorEnabled;
    profile.defaultDynamicsRecall = setup.dynamicsRecall;

    out.settings.defaultSingerConfigured = true;
    out.settings.defaultSingerChannel = d;
    // An unset callback or an empty model leaves the last known model.
    const auto detected = working.detectedModel != nullptr ? working.detectedModel().trim() : juce::String();
    if (detected.isNotEmpty())
        out.settings.lastXAirModel = detected;

    auto& singer = out.song.singers[(size_t) d - 1];
    singer.configured = true;
    singer.channel = setup.dynamicsChannel;
    singer.profileSourceChannel = d;
    singer.routingMode = setup.routingMode;
    singer.parallelChannel = setup.parallelChannel;
    singer.dynamics.vocalChannel = setup.dynamicsChannel;
    singer.dynamics.gateEnabled = setup.gateEnabled;
    singer.dynamics.compressorEnabled = setup.compressorEnabled;
    // Dynamics count as on when either the gate or the compressor is.
    singer.dynamics.enabled = setup.gateEnabled || setup.compressorEnabled;
    singer.dynamics.recallOnPlay = setup.dynamicsRecall;

    out.singerSlot = d;
    out.song.selectedVocalChannel = d;
    // The song's top-level dynamics become a copy of this singer's.
    out.song.dynamics = singer.dynamics;
    return out;
}
