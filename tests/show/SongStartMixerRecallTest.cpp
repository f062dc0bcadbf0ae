#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "support/MessagePump.h"
#include "support/PlaybackHarness.h"

// The main screen's song start with a mixer recall: the song plays at once, and a recall that
// fails is shown under the header's caption rather than dropped.

TEST (SongStartMixerRecall, AFailedRecallIsShownWhileTheSongPlaysOn)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);

    PlaybackHarness h;
    auto& controller = h.main().getServices().mixerController;
    auto settings = controller.getGlobalSettings();
    settings.xairHost = "127.0.0.1";
    settings.xairPort = mixer.getPort();
    controller.setGlobalSettings (settings);

    const int row = h.addSong (h.makeWav ("recall", 4.0));
    h.giveSong (row, [] (PlaylistItem& song)
    {
        song.displayName = "Song A";
        song.mixerKind = DazodExternalMixerKind::xair;
        song.mixerRecallOnPlay = true;
        song.trackRecall.edit().enabled = true;
        song.trackRecall.edit().channelA = 1;
        song.trackRecall.edit().recallGain = true;
        song.trackRecall.edit().gainMode = 1;   // needs the mixer's model, which a silent mixer never names
        song.trackRecall.edit().gainDb = 10.0f;
    });

    auto& status = h.main().getHeaderBar().audioStatusLabel;
    EXPECT_FALSE (status.isVisible());
    h.play (row);
    ASSERT_TRUE (h.main().getServices().showPlayer.isPlaying());
    h.advanceOneBlock();
    EXPECT_GT (h.main().getServices().showPlayer.getSongPositionSeconds(), 0.0);   // the song did not wait for the mixer

    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().isNotEmpty(); }, 30000));
    EXPECT_EQ (status.getText(),
               "Mixer recall for \"Song A\" failed: Dazod could not learn the XR/MR mixer model, so no gain was sent.");
    EXPECT_TRUE (status.isVisible());
    EXPECT_TRUE (h.main().getServices().showPlayer.isPlaying());
    EXPECT_GT (mixer.countReceived ("/xinfo"), 1);   // asked again within the recall's bound
    EXPECT_EQ (mixer.countReceivedStartingWith ("/headamp/"), 0);
}
