/*
 * Checks the main screen's transport bar and intermission header button while intermission music
 * plays. The JACK environment variables name a server that does not exist and forbid starting one,
 * so MainComponent opens no device. The test therefore prepares the component by hand and renders
 * the fade-out itself through getNextAudioBlock. After each block it advances the ManualClock and
 * calls timerCallback, as the running timer would.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "intermission/IntermissionRig.h"
#include "support/ManualClock.h"

#include <cstdlib>

// The main screen while intermission music plays: Stop is off and says why, Pause pauses and
// resumes the intermission player (and the Intermission Music button says so), Play of a show
// song is refused; after the fade-out the show's buttons are its own again.
TEST (IntermissionMainScreen, StopIsOffPauseReachesTheIntermissionAndPlayIsRefused)
{
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    // The clock is shared with MainComponent, so advancing it here moves the component's time.
    auto clock = std::make_shared<ManualClock> (1000);
    auto mc = std::make_unique<MainComponent> (clock);
    // No device opened, so the component is prepared by hand with the block size and rate used for
    // rendering below.
    mc->prepareToPlay (512, 48000.0);

    // The rig here only writes the audio files for the break track and the show song.
    IntermissionRig maker (512, 48000.0);
    IntermissionSettings settings;
    juce::Array<IntermissionTrack> tracks;
    IntermissionTrack t;
    t.id = t.title = "break";
    t.filePath = maker.makeTrack ("break", 8.0).getFullPathName();
    tracks.add (t);
    auto& intermission = mc->getServices().intermission;
    ASSERT_TRUE (intermission.loadPlaylistText (intermissionPlaylistText (settings, tracks), {}, 1000).loaded);

    PlaylistItem song;
    song.path = maker.makeTrack ("song", 3.0);
    song.displayName = "song";
    mc->getServices().setlistModel.addSong (song);
    mc->getPlaylistBox().updateContent();
    mc->getPlaylistBox().selectRow (0);

    juce::StringArray warnings;
    // Warning titles are collected so the refused Play can be checked by its title alone.
    mc->getServices().show.hooks.warn = [&] (const juce::String& title, const juce::String&) { warnings.add (title); };

    ASSERT_TRUE (mc->getServices().intermission.startIntermission (0));
    auto& bar = mc->getTransportBar();
    auto& button = mc->getHeaderBar().intermissionButton;
    EXPECT_FALSE (bar.stopButton.isEnabled());
    EXPECT_EQ (bar.stopButton.getTooltip(), "Show Stop is disabled during Intermission Music. Use Stop Intermission.");
    EXPECT_TRUE (bar.pauseButton.isEnabled());
    EXPECT_EQ (button.getButtonText(), "Intermission Playing");

    // The first pause pauses the intermission player, and the second resumes it; the bar's and the
    // header's texts follow each time.
    bar.actions.pause();
    EXPECT_TRUE (intermission.getPlayer().isPaused());
    EXPECT_EQ (bar.pauseButton.getButtonText(), "Resume");
    EXPECT_EQ (button.getButtonText(), "Intermission Paused");
    bar.actions.pause();
    EXPECT_FALSE (intermission.getPlayer().isPaused());
    EXPECT_EQ (bar.pauseButton.getButtonText(), "Pause");
    EXPECT_EQ (button.getButtonText(), "Intermission Playing");

    bar.actions.stop();
    EXPECT_TRUE (intermission.isActive()) << "the show's Stop does nothing to the intermission";

    bar.actions.play();
    EXPECT_FALSE (mc->getServices().showPlayer.isPlaying());
    EXPECT_EQ (warnings.joinIntoString ("|"), "Intermission Music Is Playing");

    mc->getServices().intermission.fadeOutIntermission();
    EXPECT_EQ (button.getButtonText(), "Intermission Fading...");
    EXPECT_FALSE (bar.pauseButton.isEnabled()) << "no pause during the fade-out";

    // The device is not running: render the fade as it would, with the timer's poll after each block.
    juce::AudioBuffer<float> block (2, 512);
    // A 512-sample block at 48000 Hz is about 10.7 ms, so the clock advances 11 ms per block. The
    // cap of 400 blocks is about 4.3 s of audio for the fade to finish.
    for (int i = 0; i < 400 && intermission.isActive(); ++i)
    {
        // Each render waits for the background read-ahead, so a block is never rendered before it
        // is filled.
        for (int wait = 0; wait < 20000 && ! intermission.getPlayer().isReadAheadReady (512); ++wait)
            juce::Thread::sleep (1);
        juce::AudioSourceChannelInfo info (&block, 0, 512);
        mc->getNextAudioBlock (info);
        clock->advance (11);
        mc->timerCallback();
    }
    ASSERT_FALSE (intermission.isActive());
    EXPECT_TRUE (bar.stopButton.isEnabled());
    EXPECT_EQ (bar.stopButton.getTooltip(), "Stop");
    EXPECT_EQ (button.getButtonText(), "Intermission Music");

    // The component is destroyed here, before the rig that wrote its track files, which is
    // declared after it and would otherwise go first.
    mc.reset();
}
