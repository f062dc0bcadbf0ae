/*
 * Checks the per-song mixer and vocal records. It covers their default values, the limits that
 * clampToValidRanges enforces, and copying mixer state from a PlaylistItem into a song state and
 * back. The copy back must change only the mixer fields and match stem recalls to stems by
 * position. It also checks that SongSingers copies share data until one of them changes, and that
 * a change never shows in another copy.
 */
#include <gtest/gtest.h>

#include "song/SongStateTransfer.h"

TEST (SmartVocalSongState, DefaultsOfEveryRecord)
{
    const DazodSmartVocalSpaceState space;
    EXPECT_FALSE (space.enabled);
    EXPECT_TRUE (space.recallOnPlay);
    EXPECT_EQ (space.parallelChannel, 5);
    EXPECT_EQ (space.sendDb, -15.0f);
    // The space record and an FX slot record both start from this same effect parameter list.
    const SmartVocalFxParams expected { 45, 2.2f, 50, 6500, 18, 0, 150, 9000, 1, 25, 100, 15, 0, 0, 0, 0 };
    EXPECT_EQ (space.effectParam, expected);

    const DazodSmartVocalDynamicsState dynamics;
    EXPECT_EQ (dynamics.gateThresholdDb, -48.0f);
    EXPECT_EQ (dynamics.compressorRatioIndex, 3);
    EXPECT_EQ (dynamics.compressorMakeupDb, 1.5f);

    const DazodSmartVocalFxSlotState slot;
    EXPECT_FALSE (slot.configured);
    EXPECT_EQ (slot.flow8Parameter1Percent, 50.0f);
    EXPECT_EQ (slot.effectParam, expected);

    const DazodSmartVocalSingerState singer;
    EXPECT_EQ (singer.channel, 1);
    // Every FX send of a new singer starts at -60 dB.
    for (auto send : singer.fxSend)
        EXPECT_EQ (send, -60.0f);

    const DazodPerformanceEqState eq;
    EXPECT_FALSE (eq.enabled || eq.designed);
    EXPECT_EQ (eq.mode, PerformanceEqMode::backingOnly);
    EXPECT_EQ (eq.version, 1);
    EXPECT_EQ (eq.venuePercent, 100.0f);

    const DazodExternalMixerChannelRecall recall;
    EXPECT_TRUE (recall.recallLevel && recall.recallMute);
    EXPECT_FALSE (recall.enabled || recall.recallGain);
}

TEST (SmartVocalSongState, ClampsToTheStoredRanges)
{
    DazodSmartVocalDynamicsState dynamics;
    dynamics.gateHoldMs = 0.0f;
    dynamics.compressorRatioIndex = 40;
    dynamics.vocalChannel = 30;
    // Clamping raises a 0 ms hold to 0.02, lowers ratio index 40 to 11 and lowers vocal channel 30
    // to 16.
    dynamics.clampToValidRanges();
    EXPECT_FLOAT_EQ (dynamics.gateHoldMs, 0.02f);
    EXPECT_EQ (dynamics.compressorRatioIndex, 11);
    EXPECT_EQ (dynamics.vocalChannel, 16);

    DazodSmartVocalSpaceState space;
    space.algorithm = 13;
    space.fxSlot = 9;
    space.sendDb = 40.0f;
    space.clampToValidRanges();
    // An out-of-range algorithm of 13 falls back to 0 rather than to the top value, while fxSlot 9
    // is limited to 4 and a 40 dB send to 10 dB.
    EXPECT_EQ (space.algorithm, 0);
    EXPECT_EQ (space.fxSlot, 4);
    EXPECT_EQ (space.sendDb, 10.0f);

    DazodSmartVocalFxSlotState slot;
    slot.algorithm = 13;
    slot.flow8TempoBpm = 900.0f;
    slot.clampToValidRanges();
    EXPECT_EQ (slot.algorithm, 13) << "a rack slot keeps its algorithm as stored";
    EXPECT_EQ (slot.flow8TempoBpm, 250.0f);

    DazodSmartVocalSingerState singer;
    singer.parallelChannel = 64;
    singer.fxSend[2] = 6.0f;
    singer.clampToValidRanges();
    // A parallel channel of 64 is kept, but a +6 dB send is limited to 0 dB.
    EXPECT_EQ (singer.parallelChannel, 64);
    EXPECT_EQ (singer.fxSend[2], 0.0f);

    DazodExternalMixerChannelRecall recall;
    recall.levelDb = 20.0f;
    recall.gainMode = 3;
    recall.channelA = -2;
    recall.clampToValidRanges();
    EXPECT_EQ (recall.levelDb, 10.0f);
    // gainMode 3 is left alone, while a negative channel becomes 0 and a 20 dB level becomes 10
    // dB.
    EXPECT_EQ (recall.gainMode, 3);
    EXPECT_EQ (recall.channelA, 0);

    DazodPerformanceEqState low, high;
    // Enum values 0 and 7 lie outside the valid modes and are pulled to the nearest end, version 0
    // rises to 1, trims are limited to plus or minus 3 dB and track gains to -6 dB.
    low.mode = static_cast<PerformanceEqMode> (0);
    low.version = 0;
    low.trim[0] = 5.0f;
    low.touchTrim[6] = -5.0f;
    low.track[2] = -9.0f;
    high.mode = static_cast<PerformanceEqMode> (7);
    high.version = 4;
    low.clampToValidRanges();
    high.clampToValidRanges();
    EXPECT_EQ (low.mode, PerformanceEqMode::backingOnly);
    EXPECT_EQ (high.mode, PerformanceEqMode::withSingerAndVenue);
    EXPECT_EQ (low.version, 1);
    EXPECT_EQ (high.version, 4);
    EXPECT_EQ (low.trim[0], 3.0f);
    EXPECT_EQ (low.touchTrim[6], -3.0f);
    EXPECT_EQ (low.track[2], -6.0f);
}

TEST (SmartVocalSongState, CopyIntoAnItemTouchesOnlyTheMixerBlock)
{
    PlaylistItem item;
    item.path = juce::File ("/m/a.wav");
    item.notes = "keep";
    item.programChange = 9;
    for (int i = 0; i < 3; ++i)
    {
        StemInfo stem;
        stem.path = juce::File ("/m/" + juce::String (i) + ".wav");
        stem.recall.channelA = 10 + i;
        item.stems.add (stem);
    }

    // The built state holds one recall per stem, in stem order.
    auto state = buildExternalMixerSongState (item);
    ASSERT_EQ (state.stems.size(), 3);
    EXPECT_EQ (state.stems[2].channelA, 12);

    state.kind = DazodExternalMixerKind::flow8;
    state.fxSlots[1].autoSelectionTargetSummary = "bright";
    state.singers[5].configured = true;
    state.selectedVocalChannel = 99;
    state.selectedFxSlot = 0;
    state.performanceEq.designSummary = "Track";
    // Removing the third recall leaves the state with fewer recalls than the item has stems.
    state.stems.remove (2);
    state.stems.getReference (0).channelA = 1;

    // Only the mixer block is copied, so notes and programChange keep their values.
    copySongStateIntoPlaylistItem (item, state);
    EXPECT_EQ (item.mixerKind, DazodExternalMixerKind::flow8);
    EXPECT_EQ (item.fxSlots.get()[1].autoSelectionTargetSummary, "bright");
    EXPECT_TRUE (item.singers[5].configured);
    EXPECT_EQ (item.selectedVocalChannel, 99);
    EXPECT_EQ (item.selectedFxSlot, 0);
    EXPECT_EQ (item.performanceEq->designSummary, "Track");
    EXPECT_EQ (item.stems[0].recall.channelA, 1);
    // The item keeps all three stems, and a stem with no matching recall gets the default recall.
    EXPECT_EQ (item.stems[2].recall, DazodExternalMixerChannelRecall()) << "a stem without a recall in the state gets the default";
    EXPECT_EQ (item.notes, "keep");
    EXPECT_EQ (item.programChange, 9);

    for (int i = 0; i < 3; ++i)
        state.stems.add (DazodExternalMixerChannelRecall());
    copySongStateIntoPlaylistItem (item, state);
    // With six recalls and three stems, the recalls past the last stem are ignored.
    EXPECT_EQ (item.stems.size(), 3) << "extra recalls are dropped";
    EXPECT_EQ (buildExternalMixerSongState (item).stems.size(), 3);
}

namespace
{
// Copies of a song share its singers until one of them changes a channel; a change never
// shows in another copy, whichever copy makes it.
TEST (SongSingers, CopiesShareUntilOneChanges)
{
    SongSingers a;
    EXPECT_EQ (a.get(), SmartVocalSingers {});
    EXPECT_FALSE (a[5].configured);

    // Changing b through operator[] must not change a, even though b began as a copy of it.
    SongSingers b = a;
    b[5].configured = true;
    b[5].channel = 6;
    EXPECT_FALSE (a[5].configured);
    EXPECT_NE (a, b);

    SongSingers c = b;
    EXPECT_EQ (c, b);
    c[5].channel = 9;
    EXPECT_EQ (b[5].channel, 6);
    // Writing through the range loop changes only b, so c keeps the default parallel channel.
    for (auto& singer : b)
        singer.parallelChannel = 7;
    EXPECT_EQ (c[0].parallelChannel, SmartVocalSingers {}[0].parallelChannel);
    EXPECT_EQ (b[63].parallelChannel, 7);

    // A whole array in, and back to the defaults.
    SmartVocalSingers plain {};
    plain[63].configured = true;
    // Assigning a plain array copies it, so a later change to plain does not show in a.
    a = plain;
    EXPECT_TRUE (a[63].configured);
    plain[63].configured = false;
    EXPECT_TRUE (a[63].configured);
    const SmartVocalSingers& out = a;
    EXPECT_TRUE (out[63].configured);
    // Resetting a leaves c untouched, and c still has singer 5 configured as copied from b.
    a.resetToDefaults();
    EXPECT_EQ (a, SongSingers {});
    EXPECT_TRUE (c[5].configured);
}
} // namespace
