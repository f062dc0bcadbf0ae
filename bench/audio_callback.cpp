// Prints the main audio callback's cost per 512-sample block at 48 kHz, as a percentage of the
// block's real-time budget, for a playing WAV song with gain and the limiter on.
#include "common/DazodFolders.h"
#include "app/MainComponent.h"
#include "BenchMedia.h"
#include "PrivateHome.h"

#include <cstdlib>

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-bench-no-server", 1);

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    auto file = dir.getChildFile ("song.wav");
    writeSineWav (file, rate, 30, 0.9f);

    double percent = 0.0;
    {
        MainComponent mc;
        mc.prepareToPlay (block, rate);
        juce::BigInteger two;
        two.setRange (0, 2, true);
        mc.setEnabledOutputChannels (2, two);

        PlaylistItem item;
        item.path = file;
        item.gainDb = 3.0f; // pushes the sine into the limiter
        mc.getPlaylist().add (item);
        mc.getPlaylistBox().updateContent();
        mc.getPlaylistBox().selectRow (0);
        mc.startPlaylistItem();

        juce::AudioBuffer<float> out (2, block);
        juce::AudioSourceChannelInfo info (&out, 0, block);
        juce::Thread::sleep (200); // let the read-ahead fill

        const int blocks = 2000;
        const auto t0 = juce::Time::getHighResolutionTicks();
        for (int i = 0; i < blocks; ++i)
            mc.getNextAudioBlock (info);
        const auto t1 = juce::Time::getHighResolutionTicks();

        const double secondsPerBlock = juce::Time::highResolutionTicksToSeconds (t1 - t0) / blocks;
        percent = 100.0 * secondsPerBlock / (block / rate);
    }
    dir.deleteRecursively();

    std::printf ("audio callback, WAV song with gain and limiter, 512 samples at 48 kHz: %.3f %% of real time per block\n", percent);
    return 0;
}
