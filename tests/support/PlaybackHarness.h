#pragma once

#include "common/DazodFolders.h"
#include "app/MainComponent.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"
#include "support/SongEdits.h"

#include <cstdlib>

// A main component without an audio device, driven by hand: the test plays the audio thread
// (getNextAudioBlock) and the message thread's timer (timerCallback) with a manual clock.
class PlaybackHarness
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    PlaybackHarness()
    {
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        clock = std::make_shared<ManualClock> (5000);
        mc = std::make_unique<MainComponent> (clock);
        mc->prepareToPlay (block, rate);
        juce::BigInteger four;
        four.setRange (0, 4, true);
        mc->getServices().audioDevices.setEnabledOutputChannels (4, four);
    }

    ~PlaybackHarness()
    {
        mc.reset();
        dir.deleteRecursively();
    }

    MainComponent& main() { return *mc; }

    int addSong (const juce::File& file, float gainDb = 0.0f)
    {
        PlaylistItem item;
        item.path = file;
        item.gainDb = gainDb;
        mc->getServices().setlistModel.addSong (item);
        settleSetlistFiles (mc->getServices().setlistFiles);
        mc->getPlaylistBox().updateContent();
        return mc->getPlaylist().size() - 1;
    }

    const PlaylistItem& song (int row) { return mc->getPlaylist().getReference (row); }
    // The song's fields as the set holds them before the test acts.
    void giveSong (int row, const std::function<void (PlaylistItem&)>& fields) { ::giveSong (mc->getServices().setlistModel, row, fields); }

    void play (int row)
    {
        mc->getPlaylistBox().selectRow (row);
        mc->startPlaylistItem();
    }

    juce::AudioBuffer<float> renderBlock (int channels = 4)
    {
        juce::AudioBuffer<float> b (channels, block);
        b.clear();
        juce::AudioSourceChannelInfo info (&b, 0, block);
        mc->getNextAudioBlock (info);
        return b;
    }

    // The next block that has sound in it: blocks that find the read-ahead empty (the test
    // renders faster than real time) are silent and do not move the song, so render again.
    juce::AudioBuffer<float> renderSoundingBlock (int channels = 4)
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            auto b = renderBlock (channels);
            // Output 1 is the last to sound: it passes the key and tempo stage's fixed delay.
            if (b.getMagnitude (0, 0, block) > 0.0f)
                return b;
            juce::Thread::sleep (1);
        }
        return juce::AudioBuffer<float> (channels, block);
    }

    // Renders blocks until sound arrives from the read-ahead (bounded), returning that block.
    juce::AudioBuffer<float> renderUntilSound (int channels = 4, int maxBlocks = 400)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            auto b = renderBlock (channels);
            // Output 1 is the last to sound: it passes the key and tempo stage's fixed delay.
            if (b.getMagnitude (0, 0, block) > 0.0f)
                return b;
            juce::Thread::sleep (5);
        }
        return juce::AudioBuffer<float> (channels, block);
    }

    // One block of audio and the timer ticks that fall into it. The test renders faster than
    // real time, so a block that finds the read-ahead empty (position held) is rendered again
    // once the read-ahead has caught up. The position tells, not the sound: the key and tempo
    // stage still sounds its delayed tail over a block the song did not play.
    void advanceOneBlock()
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const double before = mc->getServices().showPlayer.getSongPositionSeconds();
            renderBlock();
            if (mc->getServices().showPlayer.getSongPositionSeconds() != before || ! mc->getServices().showPlayer.isPlaying())
                break;
            juce::Thread::sleep (1);
        }
        const auto ms = (juce::uint32) std::lround (1000.0 * block / rate);
        for (juce::uint32 i = 0; i < ms; ++i)
        {
            clock->advance (1);
            mc->timerCallback();
        }
    }

    // A stereo sine WAV (amplitude 0.4) of the given length.
    juce::File makeWav (const juce::String& name, double seconds)
    {
        return makeSineWav (dir, name, seconds, rate);
    }

    juce::File dir = DazodFolders::createPrivateTemporaryFolder ("dazod-playback");
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<MainComponent> mc;
};
