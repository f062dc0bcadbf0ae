#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/MixerDelivery.h"
#include "mixerlink/MixerSentValues.h"
#include "osc/OscMessage.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"

#include <algorithm>

// What the controller sent and has not heard back: which messages carry a value the monitor
// reports, and when the monitor's report of such a value stands again.

using Key = MixerSentValues::Key;
using Kind = Key::Kind;

TEST (MixerSentValues, OnlyWritesOfAValueTheMonitorReportsHaveAKey)
{
    struct Case { juce::MemoryBlock message; bool keyed; Kind kind; int first, second; };
    const Case cases[] = {
        { buildOscFloatMessage ("/ch/03/mix/07/level", 0.5f), true, Kind::sendLevel, 3, 1 },
        { buildOscFloatMessage ("/ch/16/mix/10/level", 0.5f), true, Kind::sendLevel, 16, 4 },
        { buildOscIntMessage ("/fx/2/type", 10), true, Kind::fxType, 2, 1 },
        { buildOscFloatMessage ("/fx/4/par/16", 0.1f), true, Kind::fxParameter, 4, 16 },
        { buildOscIntMessage ("/fx/1/par/03", 2), true, Kind::fxParameter, 1, 3 },
        { buildOscQuery ("/fx/1/type"), false, {}, 0, 0 },                     // the monitor's question
        { buildOscQuery ("/ch/03/mix/07/level"), false, {}, 0, 0 },
        { buildOscFloatMessage ("/ch/03/mix/06/level", 0.5f), false, {}, 0, 0 },   // no effect send
        { buildOscFloatMessage ("/ch/17/mix/07/level", 0.5f), false, {}, 0, 0 },
        { buildOscFloatMessage ("/ch/03/mix/fader", 0.5f), false, {}, 0, 0 },
        { buildOscIntMessage ("/fx/5/type", 1), false, {}, 0, 0 },
        { buildOscFloatMessage ("/fx/1/par/17", 0.1f), false, {}, 0, 0 },
        { buildOscFloatMessage ("/fx/1/par/1", 0.1f), false, {}, 0, 0 },
        { buildOscStringMessage ("/fx/1/type", "Hall"), false, {}, 0, 0 },
        { juce::MemoryBlock ("/fx/1/type", 10), false, {}, 0, 0 },             // no terminating zero
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 ((const char*) c.message.getData(), (int) juce::jmin ((size_t) 20, c.message.getSize())));
        const auto key = MixerSentValues::keyOf (c.message);
        ASSERT_EQ (key.has_value(), c.keyed);
        if (! c.keyed)
            continue;
        EXPECT_EQ (key->kind, c.kind);
        EXPECT_EQ (key->first, c.first);
        EXPECT_EQ (key->second, c.second);
    }
}

// A report taken before the value went out never stands for it; a queued value keeps every
// report from standing; the first report after it went out stands, whatever it says.
TEST (MixerSentValues, AReportStandsOnlyFromTheMixersFirstWordAfterTheValueWentOut)
{
    MixerSentValues sent;
    const Key send { Kind::sendLevel, 1, 1 }, other { Kind::sendLevel, 1, 2 };
    EXPECT_TRUE (sent.reportStands (send, 4));   // nothing sent: the mixer's word

    sent.queued (send);
    EXPECT_FALSE (sent.reportStands (send, 4));
    EXPECT_FALSE (sent.reportStands (send, 5));   // queued: even a new report is older than it
    EXPECT_TRUE (sent.reportStands (other, 5));
    sent.wentOut (send, true, 5);
    EXPECT_FALSE (sent.reportStands (send, 5));   // its echo was lost: the old report stays no word
    EXPECT_TRUE (sent.isHeld (send));
    EXPECT_TRUE (sent.reportStands (send, 6));
    EXPECT_FALSE (sent.isHeld (send));
    EXPECT_TRUE (sent.reportStands (send, 6));

    // Two queued, one direct from another thread between them: held until the last is out.
    sent.queued (send);
    sent.queued (send);
    sent.wentOut (send, true, 6);
    sent.wentOut (send, false, 6);
    EXPECT_FALSE (sent.reportStands (send, 7));
    sent.wentOut (send, true, 7);
    EXPECT_FALSE (sent.reportStands (send, 7));
    EXPECT_TRUE (sent.reportStands (send, 8));

    // A new monitor counts from nothing: its first report stands.
    sent.wentOut (send, false, 8);
    EXPECT_TRUE (sent.reportStands (send, 1));
}

// A value another controller sends (the main window's send of the song): no report stands
// while its delivery is still queued, nor the reports this side had when it first saw it out;
// the next one does. A send of this side's own takes over.
TEST (MixerSentValues, AValueSentElsewhereWaitsForItsDeliveryAndThenForTheMixersNextWord)
{
    MixerSentValues sent;
    const Key type { Kind::fxType, 2, 1 };
    auto delivery = std::make_shared<MixerDelivery>();
    delivery->workQueued();
    sent.sentElsewhere (type, delivery);
    EXPECT_FALSE (sent.reportStands (type, 3));
    EXPECT_FALSE (sent.reportStands (type, 4));   // reports while it is still on its way
    delivery->workDone (juce::Result::ok());
    EXPECT_FALSE (sent.reportStands (type, 4));   // first seen out: what came before is older
    EXPECT_FALSE (sent.reportStands (type, 4));
    EXPECT_TRUE (sent.reportStands (type, 5));

    sent.sentElsewhere (type, std::make_shared<MixerDelivery>());
    sent.wentOut (type, false, 7);
    EXPECT_FALSE (sent.reportStands (type, 7));
    EXPECT_TRUE (sent.reportStands (type, 8));
}

// The values a song's recall sets on an XR/MR mixer, as the recall wires its singers: the
// recalled slots' types and parameters, each configured singer's feed into them.
TEST (MixerSentValues, ASongsRecallNamesTheEffectsAndSendsItSets)
{
    DazodExternalMixerController controller;
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::xair;
    for (int n : { 1, 3 })
    {
        auto& slot = song.fxSlots[(size_t) n - 1];
        slot.configured = slot.enabled = true;
    }
    song.fxSlots[2].recallOnPlay = false;   // slot 3 is not recalled
    song.singers[1].configured = true;
    song.singers[1].channel = 5;
    song.singers[3].configured = true;
    song.singers[3].channel = 9;
    song.singers[3].routingMode = DazodVocalRouting::parallel;
    song.singers[3].parallelChannel = 12;

    const auto keys = controller.xairRecallValues (song);
    const auto has = [&keys] (Kind kind, int first, int second)
    {
        return std::any_of (keys.begin(), keys.end(), [&] (const Key& k) { return k.kind == kind && k.first == first && k.second == second; });
    };
    EXPECT_TRUE (has (Kind::fxType, 1, 1));
    EXPECT_TRUE (has (Kind::fxParameter, 1, 16));
    EXPECT_TRUE (has (Kind::sendLevel, 5, 1));
    EXPECT_TRUE (has (Kind::sendLevel, 12, 1));    // the parallel feed
    EXPECT_FALSE (has (Kind::sendLevel, 9, 1));
    EXPECT_FALSE (has (Kind::fxType, 3, 1));
    EXPECT_FALSE (has (Kind::sendLevel, 5, 3));
    EXPECT_EQ (keys.size(), 1u + 16u + 2u);

    song.kind = DazodExternalMixerKind::flow8;
    EXPECT_TRUE (controller.xairRecallValues (song).empty());
}
