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

// While a venue measurement holds the analyser, AUTO VOCAL GAIN has the singer at the mic, or an
// a cappella import is being analysed, CALIBRATE VOICE stays off through the window's refreshes;
// a press that still reaches it is refused with the reason and leaves the analyser where it
// points. Once the other measurement ends the button is usable again.
TEST (MixerWindowVoiceCapture, AnotherMeasurementKeepsTheCaptureOffAndRefusesItsPress)
{
    enum class Holder { venue, autoGain, import };
    struct Case { const char* what; Holder holder; const char* refusal; };
    const Case cases[] = {
        { "venue measurement", Holder::venue, "A venue measurement is running - let it finish, then capture the voice." },
        { "auto vocal gain", Holder::autoGain, "AUTO VOCAL GAIN is running - let it finish, then capture the voice." },
        { "a cappella import", Holder::import, "An a cappella import is being analysed - let it finish, then capture the voice." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CaptureRig rig;
        rig.offers.vocalFileAnalysis = true;
        rig.liveSpace.measurementInputChannel = 5;
        auto window = rig.make();
        pressButton (*window, MixerControl::tabSingerSetup);
        choose (*window, MixerControl::micInputBox, 1);
        rig.sing ({ -10.0f, -10.0f, -10.0f, -10.0f, -10.0f }, -20.0f);
        auto& controller = window->getController();
        auto& create = buttonOf (*window, MixerControl::createProfileButton);
        ASSERT_TRUE (create.isEnabled());

        switch (c.holder)
        {
            case Holder::venue:
                press (*window, MixerControl::calibrateVenueButton);
                ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << text (*window, MixerControl::liveSpaceStatusLabel);
                ASSERT_TRUE (eventually ([&] { return rig.mixer.countReceived ("/-stat/rta/source") == 1; }, 10000));
                // The room is read from the meter and the analyser: both arrive before the clock moves.
                ASSERT_TRUE (eventually ([&] { pump (5); return controller.hasChannelMeter (5) && controller.getRtaRevision() > 0; }, 10000));
                break;
            case Holder::autoGain:
                controller.startXAirMonitor();
                ASSERT_TRUE (eventually ([&] { pump (5); return controller.hasChannelMeter (1); }, 10000));
                press (*window, MixerControl::autoVocalGainButton);
                ASSERT_TRUE (window->getVocalDynamicsSection().isAutoGainRunning());
                break;
            case Holder::import:
                window->getVocalProfileLibraryView().analyseAcappellaFile (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                                               .getChildFile ("Mara dry.wav"));
                ASSERT_TRUE (window->getVocalProfileLibraryView().isImportRunning());
                break;
        }
        const int sourcesSent = rig.mixer.countReceived ("/-stat/rta/source");
        EXPECT_FALSE (create.isEnabled());

        // Another singer looked at and back: the window works out its buttons again.
        choose (*window, MixerControl::singerProfileBox, 2);
        choose (*window, MixerControl::singerProfileBox, 1);
        EXPECT_FALSE (create.isEnabled());

        press (*window, MixerControl::createProfileButton);
        EXPECT_FALSE (window->getState().voiceCaptureRunning);
        EXPECT_EQ (smartVocalStatus (*window), c.refusal);
        pump (200);
        EXPECT_EQ (rig.mixer.countReceived ("/-stat/rta/source"), sourcesSent) << "the analyser stays where it points";

        // The other measurement ends.
        switch (c.holder)
        {
            case Holder::venue:
                EXPECT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
                // No clap ever comes: it gives up after its 22 s.
                for (int t = 0; t < 24; ++t)
                {
                    rig.clock.advance (1000);
                    window->runTimerTick();
                }
                ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
                break;
            case Holder::autoGain:
                rig.clock.advance (10100);
                window->runTimerTick();
                ASSERT_FALSE (window->getVocalDynamicsSection().isAutoGainRunning());
                break;
            case Holder::import:
                rig.vocalFileReceivers[0] (juce::Result::fail ("The vocal file could not be read."), DazodSpectralProfile());
                pump (20);
                ASSERT_FALSE (window->getVocalProfileLibraryView().isImportRunning());
                break;
        }
        EXPECT_TRUE (create.isEnabled());
    }
}
