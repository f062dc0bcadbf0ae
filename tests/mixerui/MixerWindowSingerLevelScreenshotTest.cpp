/*
 * Renders the singer set-up page at two moments of an AUTO VOCAL GAIN run against a fake XR18, and
 * once on a FLOW 8 with no mixer at all. Each window is built directly with an injected
 * ManualClock, so the run's quiet and sing phases move on only when the test advances the clock
 * and calls runTimerTick. Meter and headamp values are set on the fake and polled until the
 * window's controller reports them. The commit callback accepts every commit and does nothing with
 * it.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "mixerui/MixerWindowTestRig.h"

#include <cmath>

// The singer set-up page during and after an AUTO VOCAL GAIN run against the fake XR18, and on
// a FLOW 8, rendered into images.

namespace
{

// Builds a window for a default song of the given kind; services.clock takes the clock's address,
// and both tests declare their clock before the window.
std::unique_ptr<ExternalMixerSetupWindow> makeWindow (DazodExternalMixerKind kind, const DazodExternalMixerGlobalSettings& global,
                                                     const MillisecondClock& clock)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    MixerWindowServices services;
    services.clock = &clock;
    MixerSession::Opening windowOpening;
    windowOpening.song = song;
    windowOpening.settings = global;
    windowOpening.analysis = DazodExternalMixerAnalysis();
    windowOpening.sourceNames = juce::StringArray ("Backing Track");
    windowOpening.liveSpace = DazodLiveSpaceSettings();
    MixerWindowCallbacks windowCallbacks;
    windowCallbacks.commitSongState = [] (const auto&, const auto&, bool) { return juce::Result::ok(); };
    return std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
}

void snapshot (ExternalMixerSetupWindow& w, const juce::String& name)
{
    saveScreenshotIfAsked (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f), name);
}
} // namespace

TEST (MixerWindowScreenshot, TheSingerSetupPageDuringAndAfterAnAutoVocalGainRun)
{
    FakeXrMixer mixer ("XR18");
    mixer.setName (1, "Anna Vox");
    // The headamp fraction (30 + 12) / 72 is the one the singers test reads back from the
    // controller as 30 dB; the calibration below starts from that gain.
    mixer.setHeadamp (1, (30.0f + 12.0f) / 72.0f);
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerGlobalSettings global;
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();
    ManualClock clock { 100000 };
    auto window = makeWindow (DazodExternalMixerKind::xair, global, clock);
    auto& w = *window;

    control<juce::Button> (w, MixerControl::connectButton).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return text (w, MixerControl::connectionStatusLabel).startsWith ("CONNECTED OK"); }));
    control<juce::Button> (w, MixerControl::tabSingerSetup).triggerClick();
    // Each poll moves the clock 100 ms so the window's clock-driven work proceeds; the profile
    // shows the mixer's channel name "Anna Vox" once names have been read.
    ASSERT_TRUE (pumpMessagesUntil ([&] { clock.advance (100); return control<juce::ComboBox> (w, MixerControl::singerProfileBox).getText() == "Anna Vox - Profile 1"; }, 30000));
    control<juce::Button> (w, MixerControl::includeGateToggle).setToggleState (true, juce::sendNotificationSync);
    control<juce::Button> (w, MixerControl::includeCompressorToggle).setToggleState (true, juce::sendNotificationSync);

    const auto meterReads = [&] (float db)
    {
        // Meter values go to the fake as dB × 256 in an int16, so -7.5 dB is sent as -1920; the
        // lambda then waits until the controller reads it back within 0.01 dB.
        mixer.setMeter (1, (juce::int16) juce::roundToInt (db * 256.0f));
        return eventually ([&] { return std::abs (w.getController().getChannelMeterDb (1) - db) < 0.01f; });
    };
    ASSERT_TRUE (meterReads (-58.0f));
    // The run needs a known input gain for channel 1, so the test waits until the controller can
    // report one.
    ASSERT_TRUE (eventually ([&] { clock.advance (100); float g = 0; return w.getController().getInputGainDb (1, 1, g); }));

    // onClick is called directly, so the handler runs now without the message loop, and the run
    // must already be in progress when it returns.
    control<juce::Button> (w, MixerControl::autoVocalGainButton).onClick();
    ASSERT_TRUE (w.getVocalDynamicsSection().isAutoGainRunning());
    w.runTimerTick();
    // 3000 ms is past the 2 s quiet capture, so the next tick is in the sing phase and shows the
    // -7.5 dB peak.
    clock.advance (3000);
    ASSERT_TRUE (meterReads (-7.5f));
    w.runTimerTick();
    EXPECT_EQ (text (w, MixerControl::dynamicsStatusLabel), "AUTO VOCAL GAIN: SING loud normal chorus - peak -7.5 dB");
    snapshot (w, "mixer-window-singer-auto-gain-sing");

    // Another 7000 ms brings the clock to 10 s after the press, where the run ends; the expected
    // 27.5 dB is the 30 dB gain lowered by 2.5 dB, the step that moves a -7.5 dB peak to -10 dB,
    // the peak the singers test's run ends on.
    clock.advance (7000);
    w.runTimerTick();
    EXPECT_FALSE (w.getVocalDynamicsSection().isAutoGainRunning());
    EXPECT_TRUE (text (w, MixerControl::dynamicsStatusLabel).startsWith ("VOCAL GAIN CALIBRATED - Ch 1 gain 27.5 dB"));
    snapshot (w, "mixer-window-singer-auto-gain-done");
}

TEST (MixerWindowScreenshot, TheSingerSetupPageOnAFlow8)
{
    ManualClock clock { 100000 };
    // No fake mixer and default global settings: the FLOW 8 page is drawn from the song and the
    // settings alone.
    auto window = makeWindow (DazodExternalMixerKind::flow8, {}, clock);
    auto& w = *window;
    control<juce::Button> (w, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Strip id 2 is FLOW 8 Input 2, as the heading check below confirms.
    control<juce::ComboBox> (w, MixerControl::singerProfileBox).setSelectedId (2, juce::sendNotificationSync);
    control<juce::Button> (w, MixerControl::includeCompressorToggle).setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (text (w, MixerControl::singerSetupHeading), "GLOBAL SINGER SETUP - FLOW 8 Input 2");
    EXPECT_TRUE (text (w, MixerControl::dynamicsStatusLabel).startsWith ("FLOW Input 2 | native compressor"));
    snapshot (w, "mixer-window-singer-setup-flow8");
}
