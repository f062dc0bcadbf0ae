/*
 * Runs SmartVocalRun against a MixerSession opened over a RecordingHost, so the one-click design
 * can be checked without a window. designWithTheRun starts a run. When the run asks for an
 * analysis, it begins one on the session, delivers the case's analysis and resumes the run. The
 * session's collected song state and settings are then turned into text by describe and compared
 * with one golden file per case. The other tests follow the analysis handshake through a failure
 * and a retry, and check which page the run opens when the default singer is not fully set up.
 */
#include <gtest/gtest.h>

#include "mixersession/SmartVocalRun.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "song/ExternalMixerXml.h"
#include "song/SongStateTransfer.h"

#include <optional>

// The one-click design over a session, with no window: the same songs designed by the run and
// by the window's batch path give the same stored song states and settings, field by field.

using namespace SmartVocalDesignFixtures;

namespace
{
// Records each commit: how many there were, the last song state and settings, and whether any
// asked to send. Analysis requests are only queued and never answered, so the tests hand analyses
// to the session themselves.
struct RecordingHost final : MixerSession::Host
{
    juce::Result commitSongState (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings& g, bool send) override
    {
        ++commits;
        song = s;
        settings = g;
        // Once any commit asks to send, sent stays true, so a single send fails the check in
        // designWithTheRun.
        sent = sent || send;
        return juce::Result::ok();
    }
    void requestSongAnalysis (AnalysisReceiver r) override { requests.push_back (std::move (r)); }

    int commits = 0;
    bool sent = false;
    DazodExternalMixerSongState song;
    DazodExternalMixerGlobalSettings settings;
    std::vector<AnalysisReceiver> requests;
};

struct Designed
{
    // Starts as a failure, so a run that never finishes is described as failed and its state is
    // left out of the text.
    juce::Result result = juce::Result::fail ("not reported");
    DazodExternalMixerSongState song;
    DazodExternalMixerGlobalSettings settings;
    int analysisRequests = 0;
};

struct Case
{
    const char* name;
    DazodExternalMixerSongState song;
    DazodExternalMixerGlobalSettings settings;
    // seed is the analysis the session opens with. delivered is handed over only if the run asks;
    // with nothing to deliver, an asking run stays unfinished.
    DazodExternalMixerAnalysis seed;
    std::optional<DazodExternalMixerAnalysis> delivered;   // what the analysis brings back, when asked
    juce::StringArray sources { "Backing Track" };
    bool multitrack = false;
};

// A default singer on channel 1 whose generic set-up uses FX1 and FX2.
DazodExternalMixerGlobalSettings readySinger()
{
    DazodExternalMixerGlobalSettings g;
    g.xairHost = "10.0.0.7";
    g.flow8MidiName = "FLOW 8 MIDI";
    g.defaultSingerConfigured = true;
    g.defaultSingerChannel = 1;
    g.singers[0] = singerProfile ("Anna", 1, 0.0f);
    // Gate and compressor are on and dynamics sit on channel 1, so the design has a complete
    // generic set-up to read.
    auto& setup = g.singers[0].mixerSetups[0];
    setup.configured = true;
    setup.dynamicsChannel = 1;
    setup.useGlobalFxRack = true;
    setup.fxUse = { true, true, false, false };
    setup.compressorEnabled = true;
    setup.gateEnabled = true;
    return g;
}

DazodExternalMixerSongState freshSong (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    return song;
}

// Two automatic rack slots, the second limited to delays, plus singer 1 on channel 1 with its own
// send levels. Singer 1 is the selected vocal channel, and the song recalls on play.
DazodExternalMixerSongState rackSong (DazodExternalMixerKind kind)
{
    auto song = freshSong (kind);
    song.recallOnPlay = true;
    for (int n : { 0, 1 })
    {
        auto& slot = song.fxSlots[(size_t) n];
        slot.configured = slot.enabled = true;
        slot.autoChooseEffect = true;
    }
    song.fxSlots[1].autoDelayOnly = true;
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.fxSend[0] = -12.34f;
    singer.fxSend[1] = -20.0f;
    song.selectedVocalChannel = 1;
    return song;
}

DazodExternalMixerSongState flowSong()
{
    // The FLOW 8 variant turns slot 2 into preset 3 chosen by hand and switches the singer's
    // compressor on.
    auto song = rackSong (DazodExternalMixerKind::flow8);
    song.fxSlots[1].autoChooseEffect = false;
    song.fxSlots[1].flow8Preset = 3;
    song.singers[0].dynamics.compressorEnabled = true;
    return song;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    const auto complete = completeAnalysis();

    // The order of this list matters, because goldenFile names each file by the case's position.
    all.push_back ({ "XR/MR, ready default singer, new song", freshSong (DazodExternalMixerKind::xair), readySinger(), {}, complete });
    all.push_back ({ "XR/MR, ready default singer, song with a rack", rackSong (DazodExternalMixerKind::xair), readySinger(), {}, complete });
    {
        auto g = readySinger();
        g.singers[2] = singerProfile ("Guest", 3, 0.1f);   // a profile without a set-up
        auto song = rackSong (DazodExternalMixerKind::xair);
        song.selectedVocalChannel = 3;
        // Selects singer 3, whose profile has no set-up, and seeds a complete analysis, so nothing
        // needs delivering.
        all.push_back ({ "XR/MR, selected singer without a set-up", song, g, complete, std::nullopt });
    }
    all.push_back ({ "XR/MR, analysis already complete", rackSong (DazodExternalMixerKind::xair), readySinger(), complete, std::nullopt });
    all.push_back ({ "FLOW 8 song", flowSong(), readySinger(), {}, complete });
    all.push_back ({ "FLOW 8, new song", freshSong (DazodExternalMixerKind::flow8), readySinger(), {}, complete });
    {
        // Two stem recalls go into the song: channel 9 at -7.3 dB, and channel 11 also muted. The
        // golden text then shows how they come through the design.
        Case c { "XR/MR multitrack song", rackSong (DazodExternalMixerKind::xair), readySinger(), {}, complete };
        c.sources = { "Drums", "Keys", "Bass" };
        c.multitrack = true;
        DazodExternalMixerChannelRecall recall;
        recall.enabled = true;
        recall.channelA = 9;
        recall.levelDb = -7.3f;
        c.song.stems.add (recall);
        recall.channelA = 11;
        recall.muted = true;
        c.song.stems.add (recall);
        all.push_back (c);
    }
    all.push_back ({ "XR/MR, no default singer", rackSong (DazodExternalMixerKind::xair), DazodExternalMixerGlobalSettings(), {}, complete });
    {
        auto g = readySinger();
        g.singers[0].mixerSetupConfigured = false;
        for (auto& setup : g.singers[0].mixerSetups)
            setup.configured = false;
        all.push_back ({ "XR/MR, default singer without its routing", rackSong (DazodExternalMixerKind::xair), g, {}, complete });
    }
    {
        // The analysis to deliver has no valid bed and carries its own failure reason.
        auto incomplete = complete;
        incomplete.bedValid = false;
        incomplete.failure = "the song's file is missing: /nowhere/song.wav";
        all.push_back ({ "XR/MR, the analysis failed", rackSong (DazodExternalMixerKind::xair), readySinger(), {}, incomplete });
    }
    {
        auto song = rackSong (DazodExternalMixerKind::xair);
        for (auto& slot : song.fxSlots)
            slot.enabled = false;
        all.push_back ({ "XR/MR, no enabled rack slot", song, readySinger(), {}, complete });
    }
    {
        auto song = flowSong();
        for (auto& slot : song.fxSlots)
            slot.enabled = false;
        all.push_back ({ "FLOW 8, no enabled rack slot", song, readySinger(), {}, complete });
    }
    all.push_back ({ "mixer Off", rackSong (DazodExternalMixerKind::none), readySinger(), {}, complete });
    return all;
}

// flow8Outputs gives the session the FLOW 8 MIDI output list. In the main test its one output
// carries the same name as flow8MidiName in readySinger.
Designed designWithTheRun (const Case& c, const juce::Array<juce::MidiDeviceInfo>& outputs)
{
    RecordingHost host;
    MixerSession::Opening opening;
    opening.song = c.song;
    opening.settings = c.settings;
    opening.analysis = c.seed;
    opening.sourceNames = c.sources;
    opening.multitrack = c.multitrack;
    opening.liveSpace = liveVenue();
    opening.flow8Outputs = outputs;
    MixerSession session (opening, &host);
    SmartVocalRun run (session);

    Designed d;
    auto r = run.start();
    // An analysis is fed only when the run asks for one, the case has one to deliver, and the
    // session agrees to begin. Otherwise the run's first result stands.
    if (! r.finished && r.askForAnalysis && c.delivered.has_value() && session.beginAnalysis())
    {
        d.analysisRequests = 1;
        session.deliverAnalysis (*c.delivered);
        r = run.analysisDelivered();
    }
    if (r.finished)
        d.result = r.outcome;
    // The state is collected whether or not the run finished, but describe leaves it out for a
    // failed result.
    d.song = session.collectSongState();
    d.settings = session.collectGlobalSettings();
    EXPECT_FALSE (host.sent);
    return d;
}

juce::String storedText (const DazodExternalMixerSongState& song)
{
    PlaylistItem item;
    copySongStateIntoPlaylistItem (item, song);
    return buildExternalMixerXml (item);
}

// A design as text, every stored field of the song and the settings: what the golden files hold.
juce::String describe (const Designed& d)
{
    const auto& g = d.settings;
    juce::String text;
    text << "result: " << (d.result.wasOk() ? juce::String ("ok") : "failed - " + d.result.getErrorMessage()) << "\n"
         << "analysis requests: " << d.analysisRequests << "\n";
    if (d.result.failed())
        return text;   // a failed song stores nothing
    // The song is written as its playlist item's mixer XML, and the settings as one line of their
    // stored fields.
    text << "song:\n" << storedText (d.song) << "\n"
         << "settings: " << g.xairHost << " | " << g.xairPort << " | " << g.lastXAirModel << " | "
         << (int) g.defaultSingerConfigured << " " << g.defaultSingerChannel << " | " << g.flow8MidiIdentifier << " | "
         << g.flow8MidiName << " | " << g.voiceProfileName << " | " << (int) g.levelProfileValid << " " << g.levelChannel << " | "
         << g.calibratedGainDb << " " << g.performancePeakDb << " " << g.performanceRmsDb << " " << g.noiseFloorDb << " "
         << g.preferredVocalLeadDb << "\n";
    // Each singer prints its configured flag, set-up flag and channel, sixteen singers to a line.
    for (size_t i = 0; i < g.singers.size(); ++i)
        text << (int) g.singers[i].configured << (int) g.singers[i].mixerSetupConfigured << g.singers[i].channel << (i % 16 == 15 ? "\n" : " ");
    text << "singers:\n" << writeSingerProfilesXml (g) << "\n";
    // Carriage-return line feeds become plain line feeds, so the comparison does not depend on the
    // XML writer's line endings.
    return text.replace ("\r\n", "\n");
}

juce::File goldenFile (size_t index)
{
    // Files are numbered from 1 by case position, so the first case reads smart-fx-run-1.txt in
    // the mixersession fixtures folder.
    return juce::File (DAZOD_TEST_FIXTURES_DIR).getChildFile ("mixersession").getChildFile ("smart-fx-run-" + juce::String ((int) index + 1) + ".txt");
}
} // namespace

// The golden files hold what the Smart FX batch stored for each song when it still designed in a
// hidden mixer window (DAZOD_WRITE_SMART_FX_GOLDEN=1 rewrites them from the run).
TEST (SmartVocalRun, DesignsEachSongAsTheBatchWindowDid)
{
    juce::Array<juce::MidiDeviceInfo> outputs;
    outputs.add ({ "FLOW 8 MIDI", "flow-id" });
    const auto all = cases();
    // Any non-empty value makes the test write each golden file before comparing, so a rewrite run
    // compares the text with itself.
    const bool writeGolden = juce::SystemStats::getEnvironmentVariable ("DAZOD_WRITE_SMART_FX_GOLDEN", {}).isNotEmpty();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& c = all[i];
        SCOPED_TRACE (c.name);
        const auto designed = designWithTheRun (c, outputs);
        if (writeGolden)
        {
            goldenFile (i).getParentDirectory().createDirectory();
            ASSERT_TRUE (goldenFile (i).replaceWithText (describe (designed), false, false, "\n"));
        }
        EXPECT_EQ (describe (designed), goldenFile (i).loadFileAsString());
    }
}

TEST (SmartVocalRun, AnIncompleteAnalysisEndsTheRunWithWhyAndTheNextStartAsksAgain)
{
    RecordingHost host;
    MixerSession::Opening opening;
    opening.song = rackSong (DazodExternalMixerKind::xair);
    opening.settings = readySinger();
    opening.sourceNames = { "Backing Track" };
    MixerSession session (opening, &host);
    SmartVocalRun run (session);

    // The rack song opens with no analysis, so the first press asks for one and shows the pending
    // message.
    auto r = run.start();
    ASSERT_FALSE (r.finished);
    ASSERT_TRUE (r.askForAnalysis);
    EXPECT_EQ (r.smartVocal.text, "Analysing the whole song - per-song vocal dynamics and FX rack will apply automatically when ready.");
    ASSERT_TRUE (session.beginAnalysis());
    EXPECT_FALSE (run.start().askForAnalysis) << "one on its way";

    // Unreadable: the run ends, saying why, and asks for nothing.
    DazodExternalMixerAnalysis unreadable;
    unreadable.failure = "the song's file could not be read: /shows/Broken.wav";
    // The session receives a result that holds only a failure reason.
    session.deliverAnalysis (unreadable);
    r = run.analysisDelivered();
    EXPECT_TRUE (r.finished);
    EXPECT_FALSE (r.askForAnalysis);
    // The outcome carries the fixed analysisIncompleteText, while the status line carries the
    // session's own reason and a red tone. Nothing is committed.
    EXPECT_EQ (r.outcome.getErrorMessage(), SmartVocalRun::analysisIncompleteText);
    EXPECT_EQ (r.smartVocal.text, "WHOLE-SONG ANALYSIS FAILED - the song's file could not be read: /shows/Broken.wav | press again to retry");
    EXPECT_EQ (r.smartVocal.tone, SmartVocalRun::Tone::red);
    EXPECT_EQ (host.commits, 0);

    // Without a reason of its own, what is missing is said.
    auto partial = completeAnalysis();
    partial.bedValid = false;
    // describeIncompleteAnalysis names the missing bed and gives an empty string for a complete
    // analysis.
    EXPECT_EQ (describeIncompleteAnalysis (partial), "the song's audio could not be read in full - no backing bed");
    EXPECT_EQ (describeIncompleteAnalysis (completeAnalysis()), "");

    // The next press asks again; a complete analysis designs and stores once.
    r = run.start();
    EXPECT_TRUE (r.askForAnalysis);
    ASSERT_TRUE (session.beginAnalysis());
    session.deliverAnalysis (completeAnalysis());
    r = run.analysisDelivered();
    EXPECT_TRUE (r.finished);
    EXPECT_TRUE (r.outcome.wasOk()) << r.outcome.getErrorMessage();
    EXPECT_EQ (host.commits, 1);
    // The stored rack slot is marked designedForTrack, and the earlier failure is cleared from the
    // session.
    EXPECT_TRUE (host.song.fxSlots[0].designedForTrack);
    EXPECT_TRUE (session.analysisFailure.isEmpty());
}

// A singer set-up still to do sends the user to its page: the run opens it in the session, and
// whoever shows the session hears of the change.
TEST (SmartVocalRun, AnUnfinishedSingerSetUpOpensItsPageInTheSession)
{
    struct PageWatch final : MixerSession::Listener
    {
        // Counts only page changes, so other session changes leave the count alone.
        void sessionChanged (MixerSession::Change what) override { changes += what == MixerSession::Change::page ? 1 : 0; }
        int changes = 0;
    };

    auto noSinger = readySinger();
    // The first variant clears the default singer and its profile. The second keeps the singer but
    // marks its mixer set-up unconfigured.
    noSinger.defaultSingerConfigured = false;
    noSinger.singers[0] = DazodSingerProfile();
    auto noMixerSetUp = readySinger();
    noMixerSetUp.singers[0].mixerSetupConfigured = false;

    struct Case { const char* name; DazodExternalMixerGlobalSettings settings; MixerPage page; SmartVocalRun::PageToOpen toOpen; };
    const Case cases[] = {
        { "no default singer", noSinger, MixerPage::singerSetup, SmartVocalRun::PageToOpen::singerSetup },
        { "a default singer without its mixer set-up", noMixerSetUp, MixerPage::singerOnSmartFx,
          SmartVocalRun::PageToOpen::singerSetupFromSmartFx },
        { "a complete default singer", readySinger(), MixerPage::smartFx, SmartVocalRun::PageToOpen::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingHost host;
        MixerSession::Opening opening;
        opening.song = freshSong (DazodExternalMixerKind::xair);
        opening.settings = c.settings;
        opening.sourceNames = { "Backing Track" };
        MixerSession session (opening, &host);
        EXPECT_EQ (session.getPage(), MixerPage::mixer);
        // The move to Smart FX happens before the listener is added, so it is not counted.
        session.setPage (MixerPage::smartFx);

        PageWatch watch;
        session.addListener (&watch);
        SmartVocalRun run (session);
        const auto r = run.start();
        session.removeListener (&watch);

        EXPECT_EQ (r.page, c.toOpen);
        EXPECT_EQ (session.getPage(), c.page);
        // A page to open means exactly one page change heard. A complete singer leaves the page on
        // Smart FX, and no case commits anything.
        EXPECT_EQ (watch.changes, c.toOpen == SmartVocalRun::PageToOpen::none ? 0 : 1);
        EXPECT_EQ (host.commits, 0);
    }
}
