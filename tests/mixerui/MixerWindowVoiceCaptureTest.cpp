#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerWindowTestRig.h"
#include "support/MessagePump.h"

// CREATE PROFILE on an XR/MR mixer: 12 s of the singer through the mixer's analyser, against the
// fake mixer streaming the mic's meter and analyser frames, on the window's clock.

namespace
{
// An XR18 with Mara on channel 1 and an XR/MR song whose Performance EQ is designed with her.
struct CaptureRig : MixerWindowTestRig
{
    CaptureRig() : MixerWindowTestRig (5000)
    {
        size = { 1280, 760 };
        EXPECT_TRUE (mixer.start());
        useMixer (mixer);
        auto& singer = global.singers[0];
        singer.configured = true;
        singer.name = "Mara";
        singer.voice.valid = true;
        singer.voice.bands = { 0.1f, 0.2f, 0.3f, 0.2f, 0.2f };
        singer.voiceLow = singer.voiceMid = singer.voiceHigh = singer.voice;
        song = buildExternalMixerSongState (PlaylistItem());
        song.kind = DazodExternalMixerKind::xair;
        song.performanceEq.mode = PerformanceEqMode::withSinger;
        song.performanceEq.designed = true;
    }

    std::unique_ptr<ExternalMixerSetupWindow> make() { return MixerWindowTestRig::make (song); }

    // Every analyser band of one fifth at a level, the others at -120 dB.
    void sing (std::array<float, 5> fifthsDb, float meterDb)
    {
        for (int b = 1; b <= 100; ++b)
            mixer.setRtaBand (b, (juce::int16) (fifthsDb[(size_t) (b - 1) / 20] * 256.0f));
        mixer.setMeter (1, (juce::int16) (meterDb * 256.0f));
    }

    // 12.2 s on the window's clock, a tick each 100 ms with real time for the frames to arrive.
    void runCapture (ExternalMixerSetupWindow& window, const std::function<void (juce::uint32)>& atTime)
    {
        for (juce::uint32 t = 0; t <= 12200; t += 100)
        {
            atTime (t);
            // A fresh analyser frame for every tick, however loaded the machine is.
            const auto seen = window.getController().getRtaRevision();
            pumpMessagesUntil ([&] { return window.getController().getRtaRevision() != seen; }, 2000);
            clock.advance (100);
            window.runTimerTick();
        }
    }

    FakeXrMixer mixer { "XR18" };
    DazodExternalMixerSongState song;
};

} // namespace

TEST (MixerWindowVoiceCapture, TwelveSecondsOfAnalyserFramesBecomeTheSingersFingerprint)
{
    CaptureRig rig;
    auto window = rig.make();
    pressButton (*window, MixerControl::tabSingerSetup);
    static_cast<juce::ComboBox*> (window->getControl (MixerControl::micInputBox))->setSelectedId (1, juce::sendNotificationSync);
    rig.sing ({ -10.0f, -120.0f, -120.0f, -120.0f, -120.0f }, -20.0f);

    pressButton (*window, MixerControl::createProfileButton);
    ASSERT_EQ (smartVocalStatus (*window), "CALIBRATING: sing a comfortable LOW note / phrase...");
    EXPECT_TRUE (window->getState().voiceCaptureRunning);

    // The singer breathes across each change of register (the meter below the gate), so a frame
    // still on its way from the mixer when the register changes is not counted in the next one.
    rig.runCapture (*window, [&rig] (juce::uint32 t)
    {
        if (t == 3600 || t == 7600)
            rig.mixer.setMeter (1, (juce::int16) (-60 * 256));
        if (t == 4000)
            rig.sing ({ -10.0f, -10.0f, -120.0f, -120.0f, -120.0f }, -60.0f);
        if (t == 8000)
            rig.sing ({ -10.0f, -10.0f, -10.0f, -10.0f, -10.0f }, -60.0f);
        if (t == 4400 || t == 8400)
            rig.mixer.setMeter (1, (juce::int16) (-20 * 256));
    });

    EXPECT_FALSE (window->getState().voiceCaptureRunning);
    EXPECT_EQ (smartVocalStatus (*window), "VOICE PROFILE CAPTURED - LOW / MID / HIGH stored for this singer");
    ASSERT_GE (rig.commits, 1);
    const auto& singer = rig.committedSettings.singers[0];
    EXPECT_TRUE (singer.voice.valid);
    EXPECT_NEAR (singer.voiceLow.bands[0], 1.0f, 0.01f);
    EXPECT_NEAR (singer.voiceMid.bands[1], 0.5f, 0.01f);
    EXPECT_NEAR (singer.voiceHigh.bands[4], 0.2f, 0.01f);
    EXPECT_NEAR (singer.voice.bands[0], (1.0f + 0.5f + 0.2f) / 3.0f, 0.01f);
    EXPECT_FALSE (rig.committed.performanceEq.designed);
    EXPECT_EQ (rig.committed.performanceEq.designSummary, "REPROCESS: Singer Profile changed.");
    EXPECT_TRUE (window->getControl (MixerControl::createProfileButton)->isEnabled());
}

TEST (MixerWindowVoiceCapture, ASilentMidPhaseFailsAndTheSingerKeepsItsSavedVoice)
{
    CaptureRig rig;
    const auto saved = rig.global.singers[0].voice;
    auto window = rig.make();
    pressButton (*window, MixerControl::tabSingerSetup);
    static_cast<juce::ComboBox*> (window->getControl (MixerControl::micInputBox))->setSelectedId (1, juce::sendNotificationSync);
    rig.sing ({ -10.0f, -10.0f, -10.0f, -10.0f, -10.0f }, -20.0f);

    pressButton (*window, MixerControl::createProfileButton);
    rig.runCapture (*window, [&rig] (juce::uint32 t)
    {
        // Quiet from a little before MID to a little after it, so no late meter lets a frame in.
        if (t == 3600)
            rig.mixer.setMeter (1, (juce::int16) (-60 * 256));
        if (t == 8400)
            rig.mixer.setMeter (1, (juce::int16) (-20 * 256));
    });

    EXPECT_EQ (smartVocalStatus (*window), "Calibration needs usable LOW, MID and HIGH RTA frames. Check the selected vocal source and try again.");
    EXPECT_TRUE (window->getControl (MixerControl::createProfileButton)->isEnabled()) << "usable again at once";

    pressButton (*window, MixerControl::saveCloseButton);
    ASSERT_GE (rig.commits, 1);
    EXPECT_EQ (rig.committedSettings.singers[0].voice, saved);
}

TEST (MixerWindowVoiceCapture, AnalyserFramesAndMetersFromAnotherSenderChangeNothing)
{
    CaptureRig rig;
    const auto saved = rig.global.singers[0].voice;
    auto window = rig.make();
    pressButton (*window, MixerControl::tabSingerSetup);
    static_cast<juce::ComboBox*> (window->getControl (MixerControl::micInputBox))->setSelectedId (1, juce::sendNotificationSync);
    rig.sing ({ -10.0f, -10.0f, -10.0f, -10.0f, -10.0f }, -70.0f);   // the mixer hears nobody

    pressButton (*window, MixerControl::createProfileButton);
    ASSERT_TRUE (eventually ([&] { return rig.mixer.hasSubscriber(); }, 10000));
    // Loud frames and a loud mic meter from another address and another port of this one.
    std::array<juce::int16, 100> loud {};
    loud.fill ((juce::int16) (-6 * 256));
    std::array<juce::int16, 16> meters {};
    meters.fill ((juce::int16) (-6 * 256));
    int sentForeign = 0;
    rig.runCapture (*window, [&] (juce::uint32)
    {
        for (auto from : { FakeXrMixer::From::foreignAddress, FakeXrMixer::From::foreignPort })
        {
            sentForeign += rig.mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", meters.data(), 16), from) ? 1 : 0;
            rig.mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/4", loud.data(), 100), from);
        }
    });

    EXPECT_GT (sentForeign, 0);
    EXPECT_EQ (smartVocalStatus (*window), "Calibration needs usable LOW, MID and HIGH RTA frames. Check the selected vocal source and try again.");
    pressButton (*window, MixerControl::saveCloseButton);
    EXPECT_EQ (rig.committedSettings.singers[0].voice, saved);
}
