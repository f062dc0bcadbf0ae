#include <gtest/gtest.h>

#include "support/PlaybackHarness.h"

#include <atomic>
#include <thread>

// The audio callback runs on its own thread while the message thread starts and stops songs.
// Everything the callback reads of the playback state is handed over through atomics (a
// thread-sanitizer build reports any plain field shared here).
TEST (AudioThreadHandOver, SongsStartAndStopWhileTheCallbackRuns)
{
    PlaybackHarness h;
    const auto firstFile = h.makeWav ("first", 2.0), secondFile = h.makeWav ("second", 2.0);
    h.addSong (firstFile);
    h.addSong (secondFile, -6.0f);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (4, PlaybackHarness::block);
        while (! quit.load())
        {
            b.clear();
            juce::AudioSourceChannelInfo info (&b, 0, PlaybackHarness::block);
            h.main().getNextAudioBlock (info);
            ++blocks;
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        h.play (i % 2);
        EXPECT_TRUE (h.main().getServices().showPlayer.isPlaying());
        const int seen = blocks.load();
        while (blocks.load() < seen + 3)
            std::this_thread::yield();
        if (i % 3 == 2)
        {
            h.main().stopPlayback();
            EXPECT_FALSE (h.main().getServices().showPlayer.isPlaying());
            // Stop may take the played song out of the set.
            while (h.main().getPlaylist().size() < 2)
                h.addSong (firstFile);
        }
    }

    quit.store (true);
    audio.join();
    h.main().stopPlayback();
}
