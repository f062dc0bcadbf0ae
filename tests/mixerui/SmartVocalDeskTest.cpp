/*
 * Tests SmartVocalDesk with a fresh SmartVocalDeskRig per case, so every frame counter starts at
 * zero. The session is opened from an empty PlaylistItem with only the mixer kind changed.
 * RecordingDeskFrame counts each call the desk makes, so a test checks what the desk asked of its
 * frame and how often. The SENT-to-APPLIED test runs a FakeXrMixer on localhost, so the
 * controller's monitor can report the mixer answering.
 */
#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/SmartVocalDesk.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"

#include <memory>
#include <vector>

// The smart vocal desk on a session with no window around it: the run's status lines in their
// tones, a SENT line that waits for the mixer's answer, the one-click run's wait for the
// whole-song analysis and what the desk asks of its frame on the way.

namespace
{
// Each override only counts the call or keeps its last argument, so the tests read the desk's
// requests back from these fields; readControlValues hands back default-constructed values.
struct RecordingDeskFrame final : SmartVocalDesk::Frame
{
    MixerControlValues readControlValues() const override
    {
        // reads is mutable because readControlValues is const but must still count.
        ++reads;
        return {};
    }
    void pushMixerSettings() override { ++pushes; }
    void storeSingerSetupControls() override { ++singerStores; }
    // Returns commitResult, which AFailedStoreOfADesignIsShownRed sets to a failure to reach the
    // red path of commitDesign.
    juce::Result commitDesignedSong() override { ++commits; return commitResult; }
    void showRunChanges() override { ++runChanges; }
    void showRunPage() override { ++pages; }
    // Only the text is kept; the colour argument is dropped, so tests cannot check the connection
    // line's tone.
    void showConnectionStatus (const juce::String& text, juce::Colour) override { connectionLine = text; }
    void requestWholeSongAnalysis() override { ++analysisRequests; }
    void dropPendingDynamicsDesign() override { ++dynamicsDrops; }
    void dynamicsAnalysisDelivered() override { ++dynamicsDeliveries; }
    // The one-click test expects one delivery when the run starts, with rackDesigned false, and a
    // second when the failed analysis ends it.
    void rackDesignDelivered (const std::array<bool, 4>& slots, bool rackDesigned) override
    {
        lastSlotsDelivered = slots;
        wholeRackDesigned = rackDesigned;
        ++rackDeliveries;
    }
    void runPendingVocalFxSends() override { ++vocalFxSends; }

    mutable int reads = 0;
    int pushes = 0, singerStores = 0, commits = 0, runChanges = 0, pages = 0, analysisRequests = 0;
    int dynamicsDrops = 0, dynamicsDeliveries = 0, vocalFxSends = 0, rackDeliveries = 0;
    std::array<bool, 4> lastSlotsDelivered {};
    bool wholeRackDesigned = false;
    juce::Result commitResult = juce::Result::ok();
    juce::String connectionLine;
};

struct SmartVocalDeskRig
{
    // The session is built before the desk because the desk takes it by reference.
    explicit SmartVocalDeskRig (DazodExternalMixerKind kind, const DazodExternalMixerGlobalSettings& settings = {})
    {
        MixerSession::Opening opening;
        opening.song = buildExternalMixerSongState (PlaylistItem());
        opening.song.kind = kind;
        opening.settings = settings;
        opening.sourceNames = { "Backing Track" };
        session = std::make_unique<MixerSession> (std::move (opening), nullptr);
        // The desk holds references to controller, state, both labels and frame, which are
        // declared earlier, so they are destroyed after it; controller likewise needs clock and
        // midi declared before it.
        desk = std::make_unique<SmartVocalDesk> (*session, controller, state, vocalLine, dynamicsLine, frame);
    }

    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { {}, &clock, &midi };
    MixerWindowState state;
    juce::Label vocalLine, dynamicsLine;
    RecordingDeskFrame frame;
    std::unique_ptr<MixerSession> session;
    std::unique_ptr<SmartVocalDesk> desk;
};

// The label's text colour is how these tests read the tone a status line was shown in.
juce::Colour deskLineColour (const juce::Label& label) { return label.findColour (juce::Label::textColourId); }

// Builds a status with set true. A non-empty applied text turns it into a SENT line: "FX SENT"
// green with "FX APPLIED" is shown in the waiting colour, not success.
SmartVocalRun::Status deskStatus (const juce::String& text, SmartVocalRun::Tone tone, const juce::String& applied = {})
{
    SmartVocalRun::Status s;
    s.set = true;
    s.text = text;
    s.tone = tone;
    s.appliedText = applied;
    return s;
}
} // namespace

TEST (SmartVocalDesk, ARunsStatusShowsInItsToneAndAnAppliedTextSaysSentOnItsOwnLine)
{
    using Tone = SmartVocalRun::Tone;
    // One row per run status: which line it goes to, what it should show and whether the desk
    // should then wait for the mixer's answer.
    struct Case
    {
        bool dynamics;
        SmartVocalRun::Status status;
        juce::String text;
        juce::Colour colour;
        bool awaitingVocal, awaitingDynamics;
    };
    const Case cases[] = {
        { false, {}, "before", juce::Colours::white, false, false },   // not set: the line is left alone
        { false, deskStatus ("wait", Tone::amber), "wait", MixerWindowLook::waiting, false, false },
        { false, deskStatus ("bad", Tone::red), "bad", MixerWindowLook::failure, false, false },
        { true, deskStatus ("good", Tone::green), "good", MixerWindowLook::success, false, false },
        { true, deskStatus ("note", Tone::blue), "note", MixerWindowLook::accent, false, false },
        { false, deskStatus ("FX SENT", Tone::green, "FX APPLIED"), "FX SENT", MixerWindowLook::waiting, true, false },
        { true, deskStatus ("DYN SENT", Tone::green, "DYN APPLIED"), "DYN SENT", MixerWindowLook::waiting, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        SmartVocalDeskRig rig (DazodExternalMixerKind::xair);
        auto& line = c.dynamics ? rig.dynamicsLine : rig.vocalLine;
        // Each line starts as "before" in white, so an unset status is seen to leave both text and
        // colour untouched.
        SmartVocalDesk::showStatus (line, "before", juce::Colours::white);

        rig.desk->showRunStatus (line, c.status);
        EXPECT_EQ (line.getText(), c.text);
        EXPECT_EQ (deskLineColour (line), c.colour);
        // Only the vocal line's SENT case sets isAwaitingVocalAnswer; the dynamics SENT case
        // leaves it false.
        EXPECT_EQ (rig.desk->isAwaitingVocalAnswer(), c.awaitingVocal);

        // No monitor, no answer: the line still says SENT after the timer's step.
        rig.desk->runTimerStep();
        EXPECT_EQ (line.getText(), c.text);
        EXPECT_EQ (rig.desk->isAwaitingVocalAnswer(), c.awaitingVocal);
    }
}

TEST (SmartVocalDesk, ASentLineBecomesAppliedOnceTheMixerAnswersUnlessWrittenOver)
{
    FakeXrMixer mixer;
    // The fake mixer must be listening before its port goes into the settings.
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerGlobalSettings settings;
    settings.xairHost = "127.0.0.1";
    settings.xairPort = mixer.getPort();
    SmartVocalDeskRig rig (DazodExternalMixerKind::xair, settings);
    // The settings go both into the session's opening and to the controller; the monitor started
    // here is what later lets isMixerAnswering turn true.
    rig.controller.setGlobalSettings (settings);
    rig.controller.startXAirMonitor();
    ASSERT_TRUE (eventually ([&] { return rig.controller.isMixerAnswering(); }));

    rig.desk->showSentUntilAnswered (rig.vocalLine, "SENT", "APPLIED");
    // The dynamics line is written over right after its SENT, so it must keep "something else";
    // writing over a line drops its pending APPLIED text.
    rig.desk->showSentUntilAnswered (rig.dynamicsLine, "DYN SENT", "DYN APPLIED");
    SmartVocalDesk::showStatus (rig.dynamicsLine, "something else", juce::Colours::white);
    EXPECT_TRUE (rig.desk->isAwaitingVocalAnswer());

    // Each poll runs one timer step. The step is what turns the vocal SENT into APPLIED in the
    // success colour once the mixer answers, and it ends the wait.
    EXPECT_TRUE (eventually ([&]
    {
        rig.desk->runTimerStep();
        return rig.vocalLine.getText() == "APPLIED";
    }));
    EXPECT_EQ (deskLineColour (rig.vocalLine), MixerWindowLook::success);
    EXPECT_FALSE (rig.desk->isAwaitingVocalAnswer());
    EXPECT_EQ (rig.dynamicsLine.getText(), "something else");
    // The monitor is stopped before the rig and the fake mixer go out of scope.
    rig.controller.stopXAirMonitor();
}

TEST (SmartVocalDesk, TheOneClickRunWaitsForTheAnalysisAndItsDeliveryRunsWhatWaits)
{
    SmartVocalDeskRig rig (DazodExternalMixerKind::flow8);
    auto& f = rig.frame;

    // On a flow8 session the run reads the controls once, pushes once, drops the pending dynamics
    // design, shows its changes, requests the analysis and delivers the rack once. It then waits
    // with the amber line and stores no singer set-up.
    rig.desk->runForSong();
    EXPECT_TRUE (rig.desk->isRunWaitingForAnalysis());
    EXPECT_EQ (rig.vocalLine.getText(), "Analysing the whole song - per-song vocal dynamics and FX rack will apply automatically when ready.");
    EXPECT_EQ (deskLineColour (rig.vocalLine), MixerWindowLook::waiting);
    EXPECT_EQ (f.reads, 1);
    EXPECT_EQ (f.pushes, 1);
    EXPECT_EQ (f.singerStores, 0);
    EXPECT_EQ (f.dynamicsDrops, 1);
    EXPECT_EQ (f.runChanges, 1);
    EXPECT_EQ (f.analysisRequests, 1);

    EXPECT_EQ (f.rackDeliveries, 1);
    EXPECT_FALSE (f.wholeRackDesigned);

    // An incomplete analysis ends the waiting run with why; the sends waiting on the SMART FX
    // page get their turn after it.
    rig.session->deliverAnalysis ({});
    rig.desk->analysisDelivered();
    EXPECT_FALSE (rig.desk->isRunWaitingForAnalysis());
    EXPECT_TRUE (rig.vocalLine.getText().startsWith ("WHOLE-SONG ANALYSIS FAILED - ")) << rig.vocalLine.getText();
    EXPECT_EQ (deskLineColour (rig.vocalLine), MixerWindowLook::failure);
    EXPECT_EQ (f.dynamicsDrops, 2);
    EXPECT_EQ (f.dynamicsDeliveries, 0);
    EXPECT_EQ (f.vocalFxSends, 1);
    EXPECT_EQ (f.analysisRequests, 1);

    // The failure delivers the rack a second time but requests no second analysis.
    EXPECT_EQ (f.rackDeliveries, 2);

    // With no run waiting, the dynamics design takes the analysis, then the waiting sends.
    rig.desk->analysisDelivered();
    EXPECT_EQ (f.dynamicsDeliveries, 1);
    EXPECT_EQ (f.vocalFxSends, 2);
    EXPECT_EQ (f.rackDeliveries, 2);
}

TEST (SmartVocalDesk, ARunThatCannotStartAsksTheFrameOnlyForWhatItShows)
{
    // No mixer: nothing pushed, nothing shown of the selection. XR/MR with no saved singer:
    // the singer page opens, its set-up taken from the controls first.
    struct Case { DazodExternalMixerKind kind; MixerPage page; int pushes, singerStores, runChanges, pages; };
    // With kind none on the mixer page the run only reads the controls. With xair on the singer
    // page and no saved singer it pushes, stores the singer controls, shows its changes and opens
    // the run page once each. Neither case waits, drops a design or requests analysis.
    for (const auto& c : { Case { DazodExternalMixerKind::none, MixerPage::mixer, 0, 0, 0, 0 },
                           Case { DazodExternalMixerKind::xair, MixerPage::singerSetup, 1, 1, 1, 1 } })
    {
        SCOPED_TRACE ((int) c.kind);
        SmartVocalDeskRig rig (c.kind);
        // The page is set before the run because the run's outcome depends on the page it starts
        // from.
        rig.session->setPage (c.page);
        rig.desk->runForSong();
        EXPECT_FALSE (rig.desk->isRunWaitingForAnalysis());
        EXPECT_EQ (rig.frame.reads, 1);
        EXPECT_EQ (rig.frame.pushes, c.pushes);
        EXPECT_EQ (rig.frame.singerStores, c.singerStores);
        EXPECT_EQ (rig.frame.runChanges, c.runChanges);
        EXPECT_EQ (rig.frame.pages, c.pages);
        EXPECT_EQ (rig.frame.dynamicsDrops, 0);
        EXPECT_EQ (rig.frame.analysisRequests, 0);
    }
}

TEST (SmartVocalDesk, AFailedStoreOfADesignIsShownRed)
{
    for (const bool fails : { false, true })
    {
        SmartVocalDeskRig rig (DazodExternalMixerKind::xair);
        SmartVocalDesk::showStatus (rig.vocalLine, "before", juce::Colours::white);
        if (fails)
            rig.frame.commitResult = juce::Result::fail ("The song could not be stored.");
        // commitDesign returns whether the frame's commit succeeded. On failure the result's
        // message replaces the line in the failure colour. On success the line keeps "before" in
        // white.
        EXPECT_EQ (rig.desk->commitDesign (rig.vocalLine), ! fails);
        EXPECT_EQ (rig.vocalLine.getText(), fails ? "The song could not be stored." : "before");
        EXPECT_EQ (deskLineColour (rig.vocalLine), fails ? MixerWindowLook::failure : juce::Colours::white);
    }
}
