// Prints the message thread's CPU use with the main screen at 1920 x 1080 on a display and a
// setlist of 20,000 songs (or the count given as the first argument; 0 measures an empty set
// idle only): over 10 s of playback (the 1 ms main timer, its position updates and the
// repaints it asks for) and over 10 s idle after the stop. Run under a display (xvfb-run).
// The audio callback runs on a thread of its own, paced like a 48 kHz device.
// Each stretch is measured twice: with runDispatchLoopUntil, whose loop wakes every
// millisecond on its own, and with the dispatching the application's loop does.
#include "common/DazodFolders.h"
#include "app/MainComponent.h"
#include "BenchMedia.h"
#include "MessageThreadLoad.h"
#include "PrivateHome.h"
#include "support/BareXServer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

int main (int argc, char** argv)
{
    const PrivateHome home;
    if (! prepareBareXServer())
    {
        std::printf ("main timer: needs a display (run under xvfb-run)\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-bench-no-server", 1);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int seconds = 10;
    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    auto file = dir.getChildFile ("song.wav");
    writeSineWav (file, rate, (2 * seconds + 5), 0.5f);

    const int setlistSongs = argc > 1 ? juce::jlimit (0, 1000000, std::atoi (argv[1])) : 20000;
    double percent = 0.0, idlePercent = 0.0, appPercent = 0.0, appIdlePercent = 0.0;
    {
        auto* mc = new MainComponent();
        juce::DocumentWindow window ("Dazod bench", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (false);
        window.setContentOwned (mc, false);
        window.setBounds (0, 0, 1920, 1080);
        window.setVisible (true);

        mc->prepareToPlay (block, rate);
        juce::BigInteger two;
        two.setRange (0, 2, true);
        mc->getServices().audioDevices.setEnabledOutputChannels (2, two);

        std::unique_ptr<PacedAudioThread> audio;
        if (setlistSongs > 0)
        {
            PlaylistItem item;
            item.path = file;
            juce::Array<PlaylistItem> songs;
            songs.add (item);
            // The rest of a large set: songs whose lengths are known, as after a load.
            item.durationSeconds = 2 * seconds + 5;
            for (int i = 1; i < setlistSongs; ++i)
                songs.add (item);
            mc->getServices().setlistModel.addSongs (std::move (songs));
            // The autosave the added songs ask for is written now, before the figures are taken.
            mc->getServices().setlistFiles.startPlaylistFilesWrite();
            mc->getPlaylistBox().updateContent();
            mc->getPlaylistBox().selectRow (0);
            mc->startPlaylistItem();

            audio = std::make_unique<PacedAudioThread> ([mc] (const juce::AudioSourceChannelInfo& info) { mc->getNextAudioBlock (info); }, block, rate);

            juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle
            percent = messageThreadPercentOver (seconds * 1000);
            appPercent = messageThreadPercentAsApplicationOver (seconds * 1000);

            mc->stopPlayback();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle
        idlePercent = messageThreadPercentOver (seconds * 1000);
        appIdlePercent = messageThreadPercentAsApplicationOver (seconds * 1000);

        audio.reset();
    }
    dir.deleteRecursively();

    std::printf ("main timer at 1920 x 1080, %d songs in the setlist, message thread over %d s each:\n", setlistSongs, seconds);
    if (setlistSongs > 0)
        std::printf ("  while a song plays: %.2f %% of one core (goal <= 3 %%)\n", percent);
    std::printf ("  idle:               %.2f %% of one core (goal <= 1 %%)\n", idlePercent);
    std::printf ("dispatched as the application's loop does (no wake-up of its own), the next %d s each:\n", seconds);
    if (setlistSongs > 0)
        std::printf ("  while a song plays: %.2f %% of one core\n", appPercent);
    std::printf ("  idle:               %.2f %% of one core\n", appIdlePercent);
    return 0;
}
