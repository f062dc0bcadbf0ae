#include <gtest/gtest.h>

#include "common/DazodFolders.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"

// The fake XR/MR peer keeps what it is sent and reports it in its later replies, as the mixer
// does, and streams meters from a WAV file's levels.

namespace
{
struct FakeRig
{
    bool start()
    {
        if (! mixer.start())
            return false;
        auto settings = controller.getGlobalSettings();
        settings.xairHost = "127.0.0.1";
        settings.xairPort = mixer.getPort();
        controller.setGlobalSettings (settings);
        controller.startXAirMonitor();
        return controller.isMonitorRunning();
    }

    FakeXrMixer mixer { "XR18" };
    ManualClock clock { 1000 };
    DazodExternalMixerController controller { {}, &clock };
};

DazodExternalMixerChannelRecall channel (int c, int gainMode = 0)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = true;
    r.channelA = c;
    r.gainMode = gainMode;
    return r;
}
} // namespace

TEST (FakeXrMixer, ReportsTheFaderMuteAndGainsItWasSent)
{
    FakeRig rig;
    ASSERT_TRUE (rig.start());
    auto& c = rig.controller;
    float db = 0.0f;
    ASSERT_TRUE (eventually ([&] { return c.getChannelFader (3, db); }));
    EXPECT_EQ (db, 0.0f);   // the fake's fader before anything was sent

    constexpr auto xair = DazodExternalMixerKind::xair;
    ASSERT_TRUE (c.setChannelFader (xair, channel (3), -20.0f).wasOk());
    ASSERT_TRUE (c.setChannelMute (xair, channel (4), true).wasOk());
    ASSERT_TRUE (c.setInputGain (xair, channel (5, 1), 30.0f).wasOk());
    ASSERT_TRUE (c.setInputGain (xair, channel (6, 2), -6.0f).wasOk());
    ASSERT_TRUE (eventually ([&] { return rig.mixer.countReceived ("/ch/06/preamp/rtntrim") >= 2; }));

    // A new monitor asks everything again and hears the values the mixer was sent.
    c.stopXAirMonitor();
    c.startXAirMonitor();
    bool muted = false;
    ASSERT_TRUE (eventually ([&] { return c.getChannelFader (3, db) && std::abs (db + 20.0f) < 0.1f; }));
    ASSERT_TRUE (eventually ([&] { return c.getChannelMuted (4, muted) && muted; }));
    ASSERT_TRUE (eventually ([&] { return c.getInputGainDb (5, 1, db) && std::abs (db - 30.0f) < 0.1f; }));
    ASSERT_TRUE (eventually ([&] { return c.getInputGainDb (6, 2, db) && std::abs (db + 6.0f) < 0.1f; }));

    // A change at the desk reaches the subscribed monitor at once.
    rig.mixer.setFader (3, 0.5f);
    ASSERT_TRUE (rig.mixer.announce ("/ch/03/mix/fader"));
    ASSERT_TRUE (eventually ([&] { return c.getChannelFader (3, db) && db == -10.0f; }));
    EXPECT_FALSE (rig.mixer.announce ("/nothing/here"));
}

TEST (FakeXrMixer, StreamsMetersFromTheLevelsOfAWav)
{
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("fake-xr-wav");
    ASSERT_TRUE (folder.isDirectory());
    const auto wav = folder.getChildFile ("levels.wav");
    juce::WavAudioFormat format;
    // 0.2 s: left at half scale (-6.0 dB), right at a twentieth (-26.0 dB), then a silent 50 ms.
    auto audio = makeStereoSine (0.25, 48000.0, 1000.0, 0.5f, 0.05f);
    audio.clear (9600, 2400);
    ASSERT_TRUE (writeAudioFile (wav, format, audio, 48000.0, 24));

    const auto blocks = FakeXrMixer::wavMeterBlocks (wav);
    ASSERT_EQ (blocks.size(), 5u);
    ASSERT_EQ (blocks[0].size(), 2u);
    EXPECT_NEAR (blocks[0][0] / 256.0, -6.02, 0.05);
    EXPECT_NEAR (blocks[3][1] / 256.0, -26.02, 0.05);
    EXPECT_EQ (blocks[4][0], (juce::int16) (-128 * 256));
    EXPECT_TRUE (FakeXrMixer::wavMeterBlocks (folder.getChildFile ("missing.wav")).empty());

    FakeRig rig;
    ASSERT_TRUE (rig.start());
    ASSERT_TRUE (rig.mixer.streamMetersFromWav (wav, 5));
    auto& c = rig.controller;
    ASSERT_TRUE (eventually ([&] { return std::abs (c.getChannelMeterDb (5) + 6.0f) < 0.1f
                                          && std::abs (c.getChannelMeterDb (6) + 26.0f) < 0.1f; }));
    ASSERT_TRUE (eventually ([&] { return c.getChannelMeterDb (5) <= -127.0f; }));   // the silent block, then again
    ASSERT_TRUE (eventually ([&] { return std::abs (c.getChannelMeterDb (5) + 6.0f) < 0.1f; }));
    EXPECT_EQ (c.getChannelMeterDb (1), -20.0f);   // the other channels keep their levels

    rig.mixer.stopWavMeters();
    rig.mixer.setMeter (5, (juce::int16) (-40 * 256));
    ASSERT_TRUE (eventually ([&] { return c.getChannelMeterDb (5) == -40.0f; }));
    folder.deleteRecursively();
}
