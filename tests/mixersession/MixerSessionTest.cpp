#include <gtest/gtest.h>

#include "mixersession/MixerSession.h"

#include <vector>

// The session's one commit path: the song and settings it collected reach the host, with the
// mixer send only when asked, and a refusal's text comes back as it is.

namespace
{
struct CommitRecordingHost final : MixerSession::Host
{
    juce::Result commitSongState (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings&, bool send) override
    {
        sends.push_back (send);
        kinds.push_back (s.kind);
        return answer;
    }
    void requestSongAnalysis (AnalysisReceiver) override {}

    juce::Result answer = juce::Result::ok();
    std::vector<bool> sends;
    std::vector<DazodExternalMixerKind> kinds;
};
} // namespace

TEST (MixerSession, ACommitHandsTheCollectedSongToTheHostAndSendsOnlyWhenAsked)
{
    for (const auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        SCOPED_TRACE ((int) kind);
        CommitRecordingHost host;
        MixerSession::Opening opening;
        opening.song.kind = kind;
        MixerSession session (opening, &host);

        EXPECT_TRUE (session.commit().wasOk());
        EXPECT_TRUE (session.commit (true).wasOk());
        EXPECT_TRUE (session.commit (false).wasOk());
        EXPECT_EQ (host.sends, (std::vector<bool> { false, true, false }));
        EXPECT_EQ (host.kinds, (std::vector<DazodExternalMixerKind> (3, kind)));

        host.answer = juce::Result::fail ("FLOW 8 MIDI port could not be opened.");
        const auto refused = session.commit (true);
        EXPECT_TRUE (refused.failed());
        EXPECT_EQ (refused.getErrorMessage(), "FLOW 8 MIDI port could not be opened.");
    }

    MixerSession withoutHost (MixerSession::Opening {}, nullptr);
    EXPECT_TRUE (withoutHost.commit (true).wasOk());
}

// The opening chooses the default singer once, among the slots of the kind's mixer: on a
// 12-channel XR/MR a default singer on channel 14 falls to the last channel, never beyond it.
TEST (MixerSession, TheOpeningSelectsTheDefaultSingerAmongTheMixersOwnSlots)
{
    struct Case
    {
        const char* model;
        int modelIndex;               // the profile's set-up for this model
        std::vector<int> setUp;       // singer profiles set up for the model
        int expectedSlot;
        const char* expectedName;
    };
    const Case cases[] = {
        { "XR12", 5, { 12, 14 }, 12, "Singer 12" },
        { "XR18", 3, { 12, 14 }, 14, "Singer 14" },
        { "", 0, { 14 }, 14, "Singer 14" },      // no model known: 16 slots
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        MixerSession::Opening opening;
        opening.song.kind = DazodExternalMixerKind::xair;
        opening.detectedModel = c.model;
        opening.settings.defaultSingerConfigured = true;
        opening.settings.defaultSingerChannel = 14;
        for (int channel : c.setUp)
        {
            auto& profile = opening.settings.singers[(size_t) channel - 1];
            profile.configured = true;
            profile.name = "Singer " + juce::String (channel);
            profile.mixerSetups[(size_t) c.modelIndex].configured = true;
        }
        MixerSession session (opening, nullptr);

        const int count = juce::String (c.model) == "XR12" ? 12 : 16;
        EXPECT_EQ (session.working.singerSlotCount, count);
        EXPECT_EQ (session.working.settings.voiceProfileName, c.expectedName);
        EXPECT_EQ (session.working.selectedSingerSlot, c.expectedSlot);
        EXPECT_EQ (session.working.song.selectedVocalChannel, c.expectedSlot);
        EXPECT_EQ (session.controls.singerProfileId, c.expectedSlot);
        EXPECT_TRUE (session.working.song.singers[(size_t) c.expectedSlot - 1].configured);
    }
}

// A song with no singers yet takes the default singer's set-up at the opening; a default singer
// whose profile lies beyond the mixer's channels must not become a singer on a channel the mixer
// does not have.
TEST (MixerSession, ASongWithoutSingersTakesTheDefaultSingerOnlyOnTheMixersOwnChannels)
{
    struct Case
    {
        const char* model;
        int defaultChannel;
        int count;                    // the mixer's singer slots
        int expectedSlot;             // 0: any slot within the count
    };
    const Case cases[] = {
        { "", 9, 16, 9 },             // within the channels: the default singer is taken
        { "", 20, 16, 0 },
        { "", 64, 16, 0 },
        { "XR12", 14, 12, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " default " + juce::String (c.defaultChannel));
        MixerSession::Opening opening;
        opening.song.kind = DazodExternalMixerKind::xair;
        opening.detectedModel = c.model;
        opening.settings.defaultSingerConfigured = true;
        opening.settings.defaultSingerChannel = c.defaultChannel;
        auto& profile = opening.settings.singers[(size_t) c.defaultChannel - 1];
        profile.configured = true;
        profile.mixerSetupConfigured = true;
        profile.name = "Singer " + juce::String (c.defaultChannel);
        MixerSession session (opening, nullptr);

        EXPECT_EQ (session.working.singerSlotCount, c.count);
        EXPECT_GE (session.working.selectedSingerSlot, 1);
        EXPECT_LE (session.working.selectedSingerSlot, c.count);
        EXPECT_LE (session.working.song.selectedVocalChannel, c.count);
        for (int n = c.count + 1; n <= smartVocalNumSingers; ++n)
            EXPECT_FALSE (session.working.song.singers[(size_t) n - 1].configured) << "singer on channel " << n;
        if (c.expectedSlot > 0)
        {
            EXPECT_EQ (session.working.selectedSingerSlot, c.expectedSlot);
            EXPECT_TRUE (session.working.song.singers[(size_t) c.expectedSlot - 1].configured);
        }
    }
}

// A mixer's answer to CONNECT / TEST sets the singer slots: an XR/MR mixer's own channel count,
// always seven on a FLOW 8, and nothing without a mixer kind.
TEST (MixerSession, TheAnsweringMixerSetsTheSingerSlots)
{
    struct Case
    {
        DazodExternalMixerKind kind;
        int reportedChannels;
        int slots;
    };
    const Case cases[] {
        { DazodExternalMixerKind::xair, 12, 12 },
        { DazodExternalMixerKind::xair, 16, 16 },
        { DazodExternalMixerKind::flow8, 16, 7 },
        { DazodExternalMixerKind::flow8, 12, 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        SCOPED_TRACE (c.reportedChannels);
        MixerSession::Opening opening;
        opening.song.kind = c.kind;
        MixerSession session (opening, nullptr);
        session.working.singerSlotCount = 3;
        session.adoptAnsweredSingerSlots (c.reportedChannels);
        EXPECT_EQ (session.working.singerSlotCount, c.slots);
    }

    MixerSession withoutKind (MixerSession::Opening {}, nullptr);
    withoutKind.working.singerSlotCount = 3;
    withoutKind.adoptAnsweredSingerSlots (12);
    EXPECT_EQ (withoutKind.working.singerSlotCount, 3);
}
