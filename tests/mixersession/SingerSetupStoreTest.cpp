/*
 * Checks storeSingerSetup, which takes a MixerWorkingState and the singer page's control values
 * and returns updated global settings and song state. The working state carries the detected
 * model, the mixer's singer channel count and the selected singer slot, and these fill in whatever
 * the boxes leave at 0. One set of controls is written to the singer's set-up for the recognised
 * model, to the generic set-up at model index 0, to the singer's defaults and to the song's singer
 * entry. The default singer follows the stored singer.
 */
#include <gtest/gtest.h>

#include "mixerlink/XAirModelTables.h"
#include "mixersession/SingerSetupStore.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"

// Storing the singer page on an XR/MR mixer: the singer's set-up for the model in use, the generic
// one kept in step, the singer's defaults, the default singer and the song's singer state.

namespace
{
// Opens on the song state built from an empty playlist item, switched to XR/MR. detectedModel
// returns its own copy of model, and channels limits how high a chosen number may go.
MixerWorkingState workingState (const juce::String& model, int channels)
{
    MixerWorkingState w;
    w.song = buildExternalMixerSongState (PlaylistItem());
    w.song.kind = DazodExternalMixerKind::xair;
    w.singerSlotCount = channels;
    w.detectedModel = [model] { return model; };
    return w;
}

// In the cases below, routing 1 stores direct and routing 2 stores parallel. Send rows 1 and 3 are
// switched on, so fxUse must come out as false, true, false, true.
MixerControlValues controls (int singer, int mic, int dynamics, int routing, int feed, bool gate, bool compressor)
{
    MixerControlValues v;
    v.mixerKind = DazodExternalMixerKind::xair;
    v.singerProfileId = singer;
    v.micInputId = mic;
    v.vocalChannelId = dynamics;
    v.routingId = routing;
    v.fxFeedId = feed;
    v.includeGate = gate;
    v.includeCompressor = compressor;
    v.recallDynamics = false;
    v.singerUseGlobalRack = false;
    v.sendRows[1].use = v.sendRows[3].use = true;
    return v;
}
} // namespace

TEST (SingerSetupStore, TheStoredSetupForTheEdgeCasesOfTheSingerPage)
{
    struct Case
    {
        const char* name;
        juce::String model;
        int channels, selected;
        MixerControlValues controls;
        int singer, mic, dynamics, feed;
        DazodVocalRouting routing;
    };
    // A box left at 0 takes the selected singer slot, or 1 when no slot is selected. A value above
    // the channel count is pulled down to it, so 16 becomes 12 on XR12. A feed of 0 takes the
    // dynamics channel, so it becomes 8 in the XR16 case.
    const Case cases[] = {
        { "nothing chosen in the boxes", "XR18", 16, 3, controls (0, 0, 0, 1, 0, true, false), 3, 3, 3, 3, DazodVocalRouting::direct },
        { "chosen channels", "XR18", 16, 1, controls (2, 5, 6, 2, 9, true, false), 2, 5, 6, 9, DazodVocalRouting::parallel },
        { "a 12-channel mixer limits 16 to 12", "XR12", 12, 1, controls (16, 16, 16, 2, 16, false, true), 12, 12, 12, 12, DazodVocalRouting::parallel },
        { "no feed chosen takes the dynamics channel", "XR16", 16, 4, controls (4, 7, 8, 2, 0, false, true), 4, 7, 8, 8, DazodVocalRouting::parallel },
        { "no selection at all is singer 1", "", 16, 0, controls (0, 0, 0, 1, 0, false, false), 1, 1, 1, 1, DazodVocalRouting::direct },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto w = workingState (c.model, c.channels);
        w.selectedSingerSlot = c.selected;
        // This send amount must come through the store unchanged, showing that the set-up's send
        // rows set only fxUse.
        w.song.singers[(size_t) c.singer - 1].fxSend[1] = -14.0f;
        const auto stored = storeSingerSetup (w, c.controls);

        EXPECT_EQ (stored.singerSlot, c.singer);
        const auto& profile = stored.settings.singers[(size_t) c.singer - 1];
        EXPECT_TRUE (profile.configured);
        EXPECT_EQ (profile.channel, c.singer);
        EXPECT_EQ (profile.name, "Singer " + juce::String (c.singer));
        EXPECT_TRUE (profile.mixerSetupConfigured);

        // An empty model string resolves to index 0, so that case checks the generic set-up.
        const int model = currentMixerModelIndex (c.model, {});
        const auto& setup = profile.mixerSetups[(size_t) model];
        EXPECT_TRUE (setup.configured);
        EXPECT_EQ (setup.micInputChannel, c.mic);
        EXPECT_EQ (setup.dynamicsChannel, c.dynamics);
        EXPECT_EQ (setup.parallelChannel, c.feed);
        EXPECT_EQ (setup.routingMode, c.routing);
        EXPECT_EQ (setup.gateEnabled, c.controls.includeGate);
        EXPECT_EQ (setup.compressorEnabled, c.controls.includeCompressor);
        EXPECT_FALSE (setup.dynamicsRecall);
        EXPECT_FALSE (setup.useGlobalFxRack);
        EXPECT_EQ (setup.fxUse, (std::array<bool, 4> { false, true, false, true }));

        EXPECT_EQ (profile.defaultRoutingMode, c.routing);
        EXPECT_EQ (profile.defaultParallelChannel, c.feed);
        EXPECT_EQ (profile.defaultGateEnabled, c.controls.includeGate);
        EXPECT_EQ (profile.defaultCompressorEnabled, c.controls.includeCompressor);
        EXPECT_FALSE (profile.defaultDynamicsRecall);

        EXPECT_TRUE (stored.settings.defaultSingerConfigured);
        EXPECT_EQ (stored.settings.defaultSingerChannel, c.singer);
        // The detected model is expected to become lastXAirModel only when none was stored and a
        // model was detected; otherwise the earlier value stays.
        EXPECT_EQ (stored.settings.lastXAirModel, w.settings.lastXAirModel.isEmpty() && c.model.isNotEmpty() ? c.model : w.settings.lastXAirModel);

        const auto& singer = stored.song.singers[(size_t) c.singer - 1];
        EXPECT_TRUE (singer.configured);
        // The song's singer sits on the dynamics channel, while profileSourceChannel keeps the
        // singer number its profile came from.
        EXPECT_EQ (singer.channel, c.dynamics);
        EXPECT_EQ (singer.profileSourceChannel, c.singer);
        EXPECT_EQ (singer.routingMode, c.routing);
        EXPECT_EQ (singer.parallelChannel, c.feed);
        EXPECT_EQ (singer.dynamics.vocalChannel, c.dynamics);
        EXPECT_EQ (singer.dynamics.gateEnabled, c.controls.includeGate);
        EXPECT_EQ (singer.dynamics.compressorEnabled, c.controls.includeCompressor);
        // Gate and compressor both off: the song's dynamics for this singer are off.
        EXPECT_EQ (singer.dynamics.enabled, c.controls.includeGate || c.controls.includeCompressor);
        EXPECT_FALSE (singer.dynamics.recallOnPlay);
        EXPECT_EQ (singer.fxSend[1], -14.0f) << "the song's send amounts are not the set-up's";
        EXPECT_EQ (stored.song.selectedVocalChannel, c.singer);
        // The song-wide dynamics must equal those of the stored singer, which is also the selected
        // vocal channel.
        EXPECT_TRUE (stored.song.dynamics == singer.dynamics);
    }
}

TEST (SingerSetupStore, ARecognisedModelAlsoWritesTheGenericSetupAndNoModelLeavesTheOthers)
{
    // In each pass, singer 2 gets a name and a configured set-up in every model index, with
    // channels of 10 plus the index, so any overwrite shows.
    for (const juce::String model : { "XR18", "" })
    {
        SCOPED_TRACE (model);
        auto w = workingState (model, 16);
        auto& before = w.settings.singers[1];
        before.configured = before.mixerSetupConfigured = true;
        before.name = "Anna";
        for (int m = 0; m < xairNumModelIndexes; ++m)
        {
            auto& s = before.mixerSetups[(size_t) m];
            s.configured = true;
            s.micInputChannel = s.dynamicsChannel = s.parallelChannel = 10 + m;
        }
        const auto original = before;

        // Stores singer 2 with mic 4, dynamics 5, feed 6, and gate and compressor on.
        const auto stored = storeSingerSetup (w, controls (2, 4, 5, 1, 6, true, true));
        const auto& after = stored.settings.singers[1];
        EXPECT_EQ (after.name, "Anna");
        const int recognised = currentMixerModelIndex (model, {});
        // XR18 resolves to index 3 and an empty model to index 0. The generic set-up at 0 is
        // written in both passes, and the name survives.
        EXPECT_EQ (recognised, model.isEmpty() ? 0 : 3);
        EXPECT_EQ (after.mixerSetups[(size_t) recognised].micInputChannel, 4);
        EXPECT_EQ (after.mixerSetups[0].micInputChannel, 4);
        EXPECT_EQ (after.mixerSetups[0].dynamicsChannel, 5);
        EXPECT_TRUE (after.mixerSetups[0].configured);
        // Model indexes other than the generic one and the recognised one keep their earlier
        // channels.
        for (int m = 1; m < xairNumModelIndexes; ++m)
            if (m != recognised)
                EXPECT_EQ (after.mixerSetups[(size_t) m].micInputChannel, original.mixerSetups[(size_t) m].micInputChannel) << "model " << m;
        // The other singers are untouched.
        for (int n = 0; n < numSingerProfiles; ++n)
            if (n != 1)
                EXPECT_FALSE (stored.settings.singers[(size_t) n].configured || stored.settings.singers[(size_t) n].mixerSetupConfigured) << "singer " << n + 1;
    }
}
