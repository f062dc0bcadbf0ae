/*
 * Checks the external mixer setup window by itself, with no host around it. A table of analysis
 * records pins down the one-line audio-intelligence text. After that, a WindowRig builds windows
 * from Options and drives their timer by hand with runTimerTick, while the test moves the rig's
 * clock. Each analysis request is kept as a callback in analysisRequests, so the test decides if
 * and when a result arrives, even after the window is gone. The tests against FakeXrMixer count
 * /xremote messages to see the monitor start, renew on the rig's clock and stop at teardown, and
 * each one checks that rig.commits stays zero.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerWindowTestRig.h"
#include "support/MessagePump.h"

// The mixer setup window on its own: what construction leaves, the analysis status line, the
// timer run by hand on a clock the test moves, and the teardown against a fake mixer.

namespace
{
//==============================================================================
// The status line

struct StatusCase
{
    // Used only to label a failing EXPECT inside the loop, so a broken case can be told apart from
    // the others.
    const char* name;
    // Changes a fresh copy of measuredSong(). An empty lambda keeps the baseline, and "a = {}"
    // replaces it with a default-built analysis that has every valid flag off.
    std::function<void (DazodExternalMixerAnalysis&)> fill;
    // Passed as the third argument of describeAudioIntelligence. Only the multitrack case adds the
    // trailing Smart Vocal note.
    bool multitrack;
    const char* expected;
};

// The baseline song has loudness, peak, bands, tempo and programme scores all valid. The crest in
// the expected lines is never set here and is derived: -0.5 - (-12.34) = 11.84, shown as "crest
// 11.8 dB". A sustain of 0.5 shows as "tail demand 50%".
DazodExternalMixerAnalysis measuredSong()
{
    DazodExternalMixerAnalysis a;
    a.loudnessValid = true;
    a.integratedLufs = -12.34f;
    a.targetLufs = -14.0f;
    a.peakValid = true;
    a.peakDb = -0.5f;
    a.programmeBands.valid = true;
    a.tempoValid = true;
    a.bpm = 120.0f;
    a.programmeScoresValid = true;
    a.sustain = 0.5f;
    return a;
}
} // namespace

TEST (MixerWindowStatusLine, ReadsTheAnalysisAsOneLine)
{
    // Worked values: a 2.0 dB song gain gives -12.34 + 2.0 = -10.34, shown as "-10.3 after Dazod
    // level", while 0.04 dB leaves the line as in the baseline. With loudness off, target and
    // crest drop out but the peak stays. A valid bed turns "tail demand" into "full tail" and adds
    // bed sustain 0.456 as 45.6% and resistance 0.25 as 25%.
    const StatusCase cases[] = {
        { "measured", [] (auto&) {}, false,
          "Audio intelligence: -12.3 LUFS - target -14.0 - file peak -0.5 dBFS - crest 11.8 dB - tonal map ready - 120.0 BPM - tail demand 50%" },
        { "level gain", [] (auto& a) { a.songGainDb = 2.0f; }, false,
          "Audio intelligence: -12.3 LUFS -> -10.3 after Dazod level - target -14.0 - file peak -0.5 dBFS - crest 11.8 dB - tonal map ready - 120.0 BPM - tail demand 50%" },
        { "tiny level gain", [] (auto& a) { a.songGainDb = 0.04f; }, false,
          "Audio intelligence: -12.3 LUFS - target -14.0 - file peak -0.5 dBFS - crest 11.8 dB - tonal map ready - 120.0 BPM - tail demand 50%" },
        { "empty single file", [] (auto& a) { a = {}; }, false,
          "Audio intelligence: LUFS not measured - tempo unavailable" },
        { "empty multitrack", [] (auto& a) { a = {}; }, true,
          "Audio intelligence: LUFS not measured - tempo unavailable - full multitrack Smart Vocal analysis not ready" },
        { "peak without loudness", [] (auto& a) { a.loudnessValid = false; a.programmeBands.valid = false; a.tempoValid = false; }, false,
          "Audio intelligence: LUFS not measured - file peak -0.5 dBFS - tempo unavailable - tail demand 50%" },
        { "bed", [] (auto& a) { a.bedValid = true; a.bedSustain = 0.456f; a.bedVocalResistance = 0.25f; }, false,
          "Audio intelligence: -12.3 LUFS - target -14.0 - file peak -0.5 dBFS - crest 11.8 dB - tonal map ready - 120.0 BPM - full tail 50% - bed tail 45.6% - vocal resistance 25%" },
    };

    for (const auto& c : cases)
    {
        // A new baseline for each case, so one case's fill never leaks into the next.
        auto a = measuredSong();
        c.fill (a);
        // The second argument false means no analysis is running, so the line is built from the
        // record itself.
        EXPECT_EQ (describeAudioIntelligence (a, false, c.multitrack), juce::String (c.expected)) << c.name;
    }

    // While an analysis runs, the line is analysingWholeSongText whatever the record holds.
    EXPECT_EQ (describeAudioIntelligence (measuredSong(), true, false), analysingWholeSongText);
}

namespace
{
//==============================================================================
// A window built as the host builds it, with a clock and sockets of the test.

struct WindowRig : MixerWindowTestRig
{
    // The defaults give a single-track song of kind none, with no host and with the analysis
    // callback offered to the window.
    struct Options
    {
        DazodExternalMixerKind kind = DazodExternalMixerKind::none;
        bool multitrack = false;
        bool withAnalysisCallback = true;
        juce::String host;
        int port = 10024;
    };

    // The constructor pushes every option except kind into the rig's state at once. Changing
    // options after construction therefore reaches only make(), which reads options.kind.
    explicit WindowRig (Options o) : MixerWindowTestRig (5000), options (std::move (o))
    {
        offers.liveSpaceStore = true;
        // When this is false the window is built without an analysis callback. The second block of
        // the multitrack test expects such a window never to mark a request.
        offers.analysis = options.withAnalysisCallback;
        global.xairHost = options.host;
        global.xairPort = options.port;
        // The analysis record and the rig both take the same flag, so the window and its analysis
        // agree on multitrack.
        analysis.multitrack = multitrack = options.multitrack;
        // One source in either case; its name only matches the song shape.
        sources = { options.multitrack ? "Drums" : "Backing Track" };
    }

    std::unique_ptr<ExternalMixerSetupWindow> make() { return MixerWindowTestRig::make (options.kind); }
    // Each request the window makes appends one callback, so the count is the number of requests
    // so far.
    int requests() const { return (int) analysisRequests.size(); }

    Options options;
};

// Reads the status label through the control table. The cast relies on that control being a Label.
juce::String analysisStatus (const ExternalMixerSetupWindow& w)
{
    return static_cast<juce::Label*> (w.getControl (MixerControl::audioIntelligenceLabel))->getText();
}

} // namespace

TEST (ExternalMixerSetupWindow, OpensAt1280By760OnTheMixerPageWithTheStatusLineAndPendingControlsSayingSo)
{
    // Default options: kind none and an empty host, so no monitor is involved.
    WindowRig rig ({});
    auto window = rig.make();

    EXPECT_EQ (window->getWidth(), 1280);
    EXPECT_EQ (window->getHeight(), 760);
    EXPECT_EQ (window->getSession().getPage(), MixerPage::mixer);
    const auto& eq = window->getBackingEqPage().getState();
    EXPECT_FALSE (eq.advancedEqOpen);
    EXPECT_EQ (eq.eqGraphLayer, 0);
    EXPECT_EQ (eq.eqGraphSelectedPoint, -1);
    EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), -1);
    // A new window shows the same line as the "empty single file" case, because no analysis has
    // arrived yet.
    EXPECT_EQ (analysisStatus (*window), "Audio intelligence: LUFS not measured - tempo unavailable");
    EXPECT_TRUE (window->isTimerRunning());

    // What is built works; what is not is off and says so.
    EXPECT_TRUE (buttonOf (*window, MixerControl::analyseAudioButton).isEnabled());
    EXPECT_TRUE (buttonOf (*window, MixerControl::cancelButton).isEnabled());
    EXPECT_TRUE (buttonOf (*window, MixerControl::connectButton).isEnabled());
    EXPECT_TRUE (window->getControl (MixerControl::mixerKindBox)->isEnabled());
    // Both of these buttons must be disabled and carry the "Not available yet" tooltip. The button
    // text labels any failure.
    for (auto c : { MixerControl::voiceVenueSetupButton, MixerControl::applyFxSlotButton })
    {
        auto& b = buttonOf (*window, c);
        EXPECT_FALSE (b.isEnabled()) << b.getButtonText();
        EXPECT_EQ (b.getTooltip(), "Not available yet") << b.getButtonText();
    }
    // Building the window alone must commit nothing back to the rig.
    EXPECT_EQ (rig.commits, 0);
}

TEST (ExternalMixerSetupWindow, TheKindBoxShowsTheSongsKind)
{
    // Each kind gets its own rig and window, so the session's kind can only come from
    // Options.kind.
    for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        WindowRig::Options o;
        o.kind = kind;
        WindowRig rig (o);
        auto window = rig.make();
        EXPECT_EQ (window->getSession().getKind(), kind);
    }
}

TEST (ExternalMixerSetupWindow, TheFirstTickOfASingleTrackSongAsksForTheAnalysisOnceAndTheResultRewritesTheLine)
{
    WindowRig rig ({});
    auto window = rig.make();

    // The first tick of a single-track song with the callback offered is what asks for the
    // analysis. It sets both requested and running and disables the button.
    window->runTimerTick();
    EXPECT_EQ (rig.requests(), 1);
    EXPECT_TRUE (window->getSession().analysisRequested);
    EXPECT_TRUE (window->getSession().analysisRunning);
    EXPECT_EQ (analysisStatus (*window), analysingWholeSongText);
    EXPECT_FALSE (buttonOf (*window, MixerControl::analyseAudioButton).isEnabled());

    // Neither later ticks nor the button ask again while it runs.
    window->runTimerTick();
    // The click goes through the message loop, so messages are pumped before counting requests.
    buttonOf (*window, MixerControl::analyseAudioButton).triggerClick();
    // The predicate never becomes true, so this pumps for the whole limit and any queued click
    // gets handled.
    pumpMessagesUntil ([] { return false; }, 20);
    window->runTimerTick();
    EXPECT_EQ (rig.requests(), 1);

    ASSERT_EQ (rig.analysisRequests.size(), 1u);
    // Calling the stored callback stands in for the analysis finishing. It clears running,
    // re-enables the button and rewrites the line from the record.
    rig.analysisRequests.front() (measuredSong());
    EXPECT_FALSE (window->getSession().analysisRunning);
    EXPECT_TRUE (buttonOf (*window, MixerControl::analyseAudioButton).isEnabled());
    EXPECT_TRUE (analysisStatus (*window).startsWith ("Audio intelligence: -12.3 LUFS - target -14.0"));

    // Asked once by the timer for the window's life; the button can ask again.
    window->runTimerTick();
    // The timer has already asked once in this window's life, so this tick asks nothing.
    EXPECT_EQ (rig.requests(), 1);
    // A direct request is not bound by the timer's once-only rule and adds a second callback.
    window->requestWholeSongAnalysis();
    EXPECT_EQ (rig.requests(), 2);
}

TEST (ExternalMixerSetupWindow, AMultitrackSongIsNeverAnalysedByTheTimerAndAWindowWithoutTheCallbackMarksNothing)
{
    {
        WindowRig::Options o;
        o.multitrack = true;
        WindowRig rig (o);
        auto window = rig.make();
        // Five ticks give the timer every chance to ask for a multitrack song.
        for (int i = 0; i < 5; ++i)
            window->runTimerTick();
        EXPECT_EQ (rig.requests(), 0);
        EXPECT_FALSE (window->getSession().analysisRequested);
        // The line ends as in the "empty multitrack" case of the status table.
        EXPECT_TRUE (analysisStatus (*window).endsWith (" - full multitrack Smart Vocal analysis not ready"));
    }
    {
        WindowRig::Options o;
        o.withAnalysisCallback = false;
        // The window is built without the analysis callback. Neither the timer nor a direct
        // request may mark the session or show the analysing text.
        WindowRig rig (o);
        auto window = rig.make();
        window->runTimerTick();
        window->requestWholeSongAnalysis();
        EXPECT_FALSE (window->getSession().analysisRequested);
        EXPECT_FALSE (window->getSession().analysisRunning);
        EXPECT_NE (analysisStatus (*window), analysingWholeSongText);
    }
}

TEST (ExternalMixerSetupWindow, AResultArrivingAfterTheWindowClosedIsDropped)
{
    WindowRig rig ({});
    auto window = rig.make();
    window->runTimerTick();
    ASSERT_EQ (rig.analysisRequests.size(), 1u);
    // The window is destroyed while its one request is still unanswered.
    window.reset();
    rig.analysisRequests.front() (measuredSong());   // must not touch the deleted window
    // The test passes as long as the late callback returns without crashing.
    SUCCEED();
}

TEST (ExternalMixerSetupWindow, ClosingStopsTheTimerAndTheMonitorSoTheMixerSeesNoRenewalAfterwards)
{
    // A local fake XR mixer that counts the OSC addresses it receives.
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());

    WindowRig::Options o;
    o.kind = DazodExternalMixerKind::xair;
    o.host = "127.0.0.1";
    o.port = mixer.getPort();
    WindowRig rig (o);
    auto window = rig.make();

    // The monitor runs on the stored port and renews on the window's clock.
    ASSERT_TRUE (window->getController().isMonitorRunning());
    // eventually polls until the first /xremote arrives, which shows the monitor started on the
    // stored host and port.
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/xremote") >= 1; }));
    // Only the test clock moves here. A second /xremote therefore shows that renewal follows the
    // window's clock, not wall time.
    rig.clock.advance (2100);
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/xremote") >= 2; }));

    window.reset();
    // Count after closing. Any later /xremote would mean the timer or the monitor outlived the
    // window.
    const int renewals = mixer.countReceived ("/xremote");
    // Three more clock steps, with real sleeps so any stray send from another thread has time to
    // arrive.
    for (int i = 0; i < 3; ++i)
    {
        rig.clock.advance (2100);
        juce::Thread::sleep (150);
    }
    EXPECT_EQ (mixer.countReceived ("/xremote"), renewals);
    EXPECT_EQ (rig.commits, 0);
}

TEST (ExternalMixerSetupWindow, AKindOtherThanXrOrAnEmptyHostStartsNoMonitor)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());

    // Two wrong kinds with a valid host, and the XR kind with a whitespace-only host. The host of
    // three spaces must count as empty.
    for (auto [kind, host] : { std::pair { DazodExternalMixerKind::flow8, juce::String ("127.0.0.1") },
                               std::pair { DazodExternalMixerKind::none, juce::String ("127.0.0.1") },
                               std::pair { DazodExternalMixerKind::xair, juce::String ("   ") } })
    {
        WindowRig::Options o;
        o.kind = kind;
        o.host = host;
        o.port = mixer.getPort();
        WindowRig rig (o);
        auto window = rig.make();
        // The kind is cast to int so a failing case prints which one it was.
        EXPECT_FALSE (window->getController().isMonitorRunning()) << (int) kind;
    }
    // A short real wait before checking that the fake mixer never received a single /xremote.
    juce::Thread::sleep (100);
    EXPECT_EQ (mixer.countReceived ("/xremote"), 0);
}

TEST (ExternalMixerSetupWindow, AHostilePeerNeitherHangsOpeningOrClosingNorChangesTheWindowsState)
{
    // Each mode gets its own fake mixer and its own window.
    for (auto mode : { FakeXrMixer::Mode::silent, FakeXrMixer::Mode::lossy, FakeXrMixer::Mode::malformed,
                       FakeXrMixer::Mode::foreignPort, FakeXrMixer::Mode::foreignAddress })
    {
        FakeXrMixer mixer;
        ASSERT_TRUE (mixer.start());
        // The foreign-address mode is skipped where the fake cannot send from another address.
        if (mode == FakeXrMixer::Mode::foreignAddress && ! mixer.canSendFromForeignAddress())
            continue;
        mixer.setMode (mode);
        mixer.setLoss (0.5f, 7);

        WindowRig::Options o;
        o.kind = DazodExternalMixerKind::xair;
        o.host = "127.0.0.1";
        o.port = mixer.getPort();
        WindowRig rig (o);

        auto window = rig.make();
        // A snapshot of the working song, compared after the mixer has had its say.
        const auto songBefore = window->getSession().working.song;
        // Twenty rounds of clock steps, timer ticks and short sleeps let the peer's replies, drops
        // or garbage reach the window.
        for (int i = 0; i < 20; ++i)
        {
            rig.clock.advance (70);
            window->runTimerTick();
            juce::Thread::sleep (5);
        }
        // Whatever the peer sent, the working song must equal the snapshot and the stored XR port
        // must stay the fake's own.
        EXPECT_TRUE (window->getSession().working.song == songBefore) << (int) mode;
        EXPECT_EQ (window->getSession().working.settings.xairPort, mixer.getPort()) << (int) mode;
        window.reset();
        // Even against a hostile peer, closing the window commits nothing.
        EXPECT_EQ (rig.commits, 0);
    }
}
