// Cost of the intermission player's render during a crossfade with tempo match (both decks
// stretched, the bridge moving both tracks), per 512-sample stereo block at 48 kHz, as a
// percentage of the block's real-time budget, and the heap allocations made while rendering.
#include "intermission/IntermissionPlayer.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "BenchMedia.h"
#include "AllocationCounter.h"

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    const auto folder = juce::File::createTempFile ("intermission_bench");
    folder.createDirectory();
    const auto a = folder.getChildFile ("a.wav"), b = folder.getChildFile ("b.wav");
    if (! writeSineWav (a, rate, 40.0, 0.4f) || ! writeSineWav (b, rate, 40.0, 0.4f))
        return 1;

    IntermissionPlayer player (makeBasicAudioReaderFactory());
    player.prepareToPlay (blockSize, rate, 2);
    std::vector<IntermissionQueueEntry> queue (2);
    queue[0].path = a.getFullPathName();
    // Different tempos, 118 and 126 BPM, force the tempo match to stretch both decks.
    queue[0].bpm = 118.0;
    queue[1].path = b.getFullPathName();
    queue[1].bpm = 126.0;
    IntermissionPlayer::StartOptions o;
    o.crossfadeSeconds = 15.0;
    o.tempoMatch = o.tempoBridge = true;
    o.tempoStrengthPercent = 8;
    if (! player.start (queue, 0, o))
        return 1;

    juce::AudioBuffer<float> block (2, blockSize);
    double seconds = 0.0;
    long blocks = 0, allocations = 0;
    // 80 s of blocks, 7500 of them, covers both 40 s tracks and the 15 s crossfade.
    for (int i = 0; i < (int) (80.0 * rate / blockSize); ++i)
    {
        // Waiting for the read-ahead stays outside the timing, so disk and decoding are not
        // counted.
        while (! player.isReadAheadReady (blockSize))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        const auto t0 = std::chrono::steady_clock::now();
        {
            allocation_counter::Scope counting;
            player.renderNextBlock (block, 0, blockSize);
            // The count is cleared after each block, so only allocations made inside
            // renderNextBlock are added.
            allocations += allocation_counter::count;
            allocation_counter::count = 0;
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Only blocks where the incoming deck rendered, the crossfade itself, are timed.
        if (player.getLastBlockGains().incomingRendered)
        {
            seconds += std::chrono::duration<double> (t1 - t0).count();
            ++blocks;
        }
        player.poll();
    }
    player.stop();
    folder.deleteRecursively();

    std::printf ("IntermissionPlayer, 512-sample stereo blocks at 48 kHz during crossfades with tempo match (ratios %.4f, %.4f)\n",
                 player.getTempoRatio (0), player.getTempoRatio (1));
    // Without a crossfade block the percentage below would divide by zero.
    if (blocks == 0)
        return 1;
    // The budget is blocks times 512 over 48000: 1000 blocks give 10.67 s, so 0.107 s spent prints
    // 1.00 %.
    std::printf ("  %ld crossfade blocks: %6.2f %% of real time, %ld allocations while rendering\n", blocks,
                 100.0 * seconds / (blocks * blockSize / rate), allocations);
    return 0;
}
