// Cost of the multitrack source mixing 8 stereo stems to 16 outputs, per 512-sample block at
// 48 kHz, as a percentage of the block's real-time budget. Blocks are paced at real time so
// the read-ahead threads work as they do on a device.
#include "media/MultitrackAudioSource.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "AllocationCounter.h"

namespace
{
// Blocks of 512 samples at 48 kHz last 512 / 48000 = 10.67 ms, the real-time budget each callback
// is measured against.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int stemCount = 8;
constexpr int stemSeconds = 8;
constexpr int measuredBlocks = 500; // about 5.3 s

// Writes a stereo 24-bit WAV whose left and right channels are sines 1 Hz apart, at 110 Hz times
// the stem's number: stem 0 gives 110 and 111 Hz, stem 7 gives 880 and 881 Hz.
juce::String writeStem (const juce::File& folder, int index)
{
    const auto file = folder.getChildFile ("stem" + juce::String (index + 1) + ".wav");
    // 48000 * 8 = 384,000 frames per stem.
    const int n = (int) rate * stemSeconds;
    juce::AudioBuffer<float> data (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            data.setSample (ch, i, 0.2f * (float) std::sin (2.0 * M_PI * (110.0 * (index + 1) + ch) * i / rate));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (data, 0, n);
    return file.getFullPathName();
}

void measure (const juce::StringArray& stems, double tempo)
{
    MultitrackAudioSource source;
    // Stem i is given 2 * i, so the eight stems start at 0, 2, ..., 14 across the 16-channel
    // output buffer.
    for (int i = 0; i < stems.size(); ++i)
        source.addStem (stems[i], 2 * i, false, -3.0f, false);

    source.prepareToPlay (blockSize, rate);
    source.setTempoRatio (tempo);
    source.seek (0.0);
    source.start();

    juce::AudioBuffer<float> out (2 * stemCount, blockSize);
    const auto blockDuration = std::chrono::duration<double> (blockSize / rate);
    auto next = std::chrono::steady_clock::now();
    double busy = 0.0;
    long allocations = 0;

    for (int b = 0; b < measuredBlocks; ++b)
    {
        // The schedule is absolute: next advances by one block each time, so a slow block shortens
        // the following sleep rather than pushing every later block back.
        std::this_thread::sleep_until (next);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);

        const auto start = std::chrono::steady_clock::now();
        {
            // Counting is scoped to the callback alone, so the sleeping and timing around it add
            // nothing to the figure.
            allocation_counter::Scope counting;
            source.getNextAudioBlock ({ &out, 0, blockSize });
        }
        busy += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // The count is read once for all 500 blocks, then reset so the next tempo starts from zero.
    allocations = allocation_counter::count;
    allocation_counter::count = 0;
    // The budget is 500 * 512 / 48000 = 5.33 s; a total busy time of 0.16 s prints as 3.00 %.
    std::printf ("  tempo %3.0f %%: %6.2f %% of real time, %ld allocations in the callback\n",
                 tempo * 100.0, 100.0 * busy / (measuredBlocks * blockSize / rate), allocations);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; a null
    // result ends the bench with 1.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dazod-bench-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return 1;

    const juce::File folder (juce::String (pattern.c_str()));
    juce::StringArray stems;
    for (int i = 0; i < stemCount; ++i)
        stems.add (writeStem (folder, i));

    std::printf ("MultitrackAudioSource, %d stereo stems to %d outputs, 512-sample blocks at 48 kHz, %d read-ahead threads\n",
                 stemCount, 2 * stemCount, MultitrackAudioSource::readAheadThreadCount (juce::SystemStats::getNumCpus()));
    for (double tempo : { 1.0, 1.1, 0.8 })
        measure (stems, tempo);

    folder.deleteRecursively();
    return 0;
}
