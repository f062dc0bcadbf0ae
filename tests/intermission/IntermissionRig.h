#pragma once

// Offline renders of the intermission player: generated tracks, a block loop that lets the
// read-ahead catch up (the render never waits for it, an offline loop must) and polls as the
// timer would.

#include "intermission/IntermissionPlayer.h"
#include "support/MediaFixtures.h"

#include <thread>

struct IntermissionRig
{
    explicit IntermissionRig (int blockSizeToUse = 256, double rateToUse = 8000.0, AudioReaderFactory factory = makeBasicAudioReaderFactory())
        : player (std::move (factory)), blockSize (blockSizeToUse), rate (rateToUse), block (2, blockSizeToUse)
    {
        player.prepareToPlay (blockSize, rate, 2);
    }

    // A stereo WAV at the rig's rate: `lead` s of silence, `seconds` s of sine, `tail` s of silence.
    juce::File makeTrack (const juce::String& name, double seconds, double hz = 200.0, double lead = 0.0, double tail = 0.0, float amplitude = 0.5f)
    {
        const auto file = folder.getFile (name + ".wav");
        const int n = (int) std::llround ((lead + seconds + tail) * rate);
        const int a = (int) std::llround (lead * rate), b = (int) std::llround ((lead + seconds) * rate);
        juce::AudioBuffer<float> audio (2, n);
        audio.clear();
        for (int i = a; i < b; ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (i - a) / rate));
        juce::WavAudioFormat wav;
        file.deleteFile();
        auto out = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, 2, 24, {}, 0));
        if (writer != nullptr)
        {
            out.release();
            writer->writeFromAudioSampleBuffer (audio, 0, n);
        }
        return file;
    }

    static IntermissionQueueEntry entry (const juce::File& file, double bpm = 0.0)
    {
        IntermissionQueueEntry e;
        e.id = file.getFileNameWithoutExtension();
        e.path = file.getFullPathName();
        e.title = e.id;
        e.bpm = bpm;
        return e;
    }

    static IntermissionPlayer::StartOptions options (double crossfade = 1.0, bool enabled = true)
    {
        IntermissionPlayer::StartOptions o;
        o.crossfadeSeconds = crossfade;
        o.crossfadeEnabled = enabled;
        o.volumeDb = 0.0f;
        return o;
    }

    // One block: waits (bounded) for the read-ahead, renders, then polls as the timer would.
    IntermissionPollResult renderBlock()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! player.isReadAheadReady (blockSize) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        player.renderNextBlock (block, 0, blockSize);
        ++blocksRendered;
        return player.poll();
    }

    double blockSeconds() const { return blockSize / rate; }

    ScopedTempFolder folder;
    IntermissionPlayer player;
    int blockSize;
    double rate;
    juce::AudioBuffer<float> block;
    juce::int64 blocksRendered = 0;
};

// Counts discontinuities: a second difference far above what the generated tones (at most two
// of them, amplitude 0.5, up to maxHz) can make, and runs of exact silence longer than 10 ms
// inside the music.
struct ClickDetector
{
    ClickDetector (double rate, double maxHz)
        : threshold (4.0f * 0.5f * (float) std::pow (juce::MathConstants<double>::twoPi * maxHz / rate, 2.0) + 0.01f),
          maxSilentRun ((int) (rate * 0.01)) {}

    void feed (const juce::AudioBuffer<float>& b, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = b.getSample (0, i);
            if (seen >= 2 && std::abs (x - 2.0f * x1 + x2) > threshold)
                ++clicks;
            if (x == 0.0f && started)
            {
                if (++silentRun == maxSilentRun)
                    ++gaps;
            }
            else
                silentRun = 0;
            started = started || x != 0.0f;
            x2 = x1;
            x1 = x;
            ++seen;
        }
    }

    float threshold;
    int maxSilentRun;
    float x1 = 0, x2 = 0;
    juce::int64 seen = 0;
    int clicks = 0, gaps = 0, silentRun = 0;
    bool started = false;
};
