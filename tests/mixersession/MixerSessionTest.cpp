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
