/*
 * Checks that destroying MainComponent while three smart vocal analyses of a long generated audio
 * file are running joins those jobs within their time bound and that none of their result
 * callbacks runs afterwards. While the jobs run, the test also adds the song to the setlist and
 * commits a mixer song state for its row, so the component is busy with the same song when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "common/DazodFolders.h"
#include "common/WorkerThread.h"
#include "song/SongStateTransfer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

#include <cstdlib>

namespace
{
// JACK is pointed at a server that does not run and may not start one, so the component builds
// without an audio device.
void runWithoutAudioDevice()
{
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
}
} // namespace

// The running application's side: the analyses the mixer features ask for run on the root's
// host, and quitting while they work joins them before the owners go; nothing arrives later.
TEST (MainComponentSmartVocal, QuittingWhileThreeAnalysesRunJoinsThemAndDeliversNothing)
{
    runWithoutAudioDevice();
    // A private temporary folder keeps the audio file apart from other runs; it is deleted at the
    // end.
    const auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-smartvocal-quit");
    const auto file = dir.getChildFile ("long.wav");
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudioFile (file, wav, makeStereoSine (300.0, 22050.0, 220.0, 0.3f, 0.3f), 22050.0));

    int delivered = 0;
    // The overrun count is global, so the test compares against the value before rather than
    // against zero.
    const int overrunsBefore = WorkerThread::getOverrunCount();
    {
        MainComponent mc (std::make_shared<ManualClock> (1000));
        PlaylistItem item;
        item.path = file;
        // Three analyses of the same item are started; the count check below shows none is merged
        // with another.
        for (int i = 0; i < 3; ++i)
            mc.startSmartVocalSongAnalysis (item, SmartVocalHost::makeSeedAnalysis (item),
                                            [&delivered] (DazodExternalMixerAnalysis) { ++delivered; });
        EXPECT_EQ (mc.getServices().smartVocal.getRunningJobCount(), 3);

        mc.getServices().setlistModel.addSong (item);
        // A freshly added row has no smart FX design before any analysis has delivered.
        EXPECT_FALSE (mc.playlistRowHasSmartFxDesign (0));
        const auto ref = mc.getServices().smartVocal.songAtRow (0);
        const auto settings = mc.getServices().mixerController.getGlobalSettings();
        // The commit uses the same global settings as both of its settings arguments and must
        // succeed while the analyses are still running.
        EXPECT_TRUE (mc.commitSongStateForRow (ref, buildExternalMixerSongState (mc.getPlaylist()[0]), settings, settings, false).wasOk());
    }
    // The component is gone here; an unchanged count means destruction waited for each job to
    // finish within its bound.
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore) << "every job ended within its bound";

    // Runs the message loop for 300 ms so that any result posted to the message thread would be
    // delivered now.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (delivered, 0);
    dir.deleteRecursively();
}
