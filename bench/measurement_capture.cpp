// Prints the cost of the mixer window's measurement callback per 512-sample block at 48 kHz with
// the measurement and the voice path both running (a stereo voice pair, so both are at their
// dearest), as a share of the block's real-time budget, and the heap allocations it makes.
#include "dsp/MeasurementCapture.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "AllocationCounter.h"

int main()
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksPerRun = 1100;   // 11.7 s: inside one voice capture
    constexpr int runs = 20;

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    std::vector<float> left ((size_t) blockSize * 64), right (left.size()), out ((size_t) blockSize);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random);
    }

    MeasurementCapture capture;
    capture.deviceAboutToStart (fs);
    capture.beginMeasurement();

    double best = 1.0e9;
    long allocations = 0;
    for (int run = 0; run < runs; ++run)
    {
        capture.beginVoiceCapture (0, 1);
        // The window drains the block queue at every tick; each run starts with it empty.
        capture.drainMeasuredBlocks ([] (const MeasurementCapture::MeasuredBlock&) {});
        float* outputs[] = { out.data(), out.data() };
        const auto start = std::chrono::steady_clock::now();
        {
            allocation_counter::Scope counting;
            for (int b = 0; b < blocksPerRun; ++b)
            {
                const auto offset = (size_t) (b % 64) * blockSize;
                const float* inputs[] = { left.data() + offset, right.data() + offset };
                capture.processBlock (inputs, 2, outputs, 2, blockSize);
            }
        }
        allocations += allocation_counter::count;
        allocation_counter::count = 0;
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    const double perBlockUs = best / blocksPerRun * 1.0e6;
    const double budgetUs = blockSize / fs * 1.0e6;
    std::printf ("measurement callback, both paths, 512 samples at 48 kHz: %.2f us per block = %.3f %% of the %.0f us budget\n",
                 perBlockUs, 100.0 * perBlockUs / budgetUs, budgetUs);
    std::printf ("allocations in the callback over %d blocks: %ld\n", runs * blocksPerRun, allocations);
    std::printf ("(last level %.1f dB, blocks %lld)\n", (double) capture.getMeasurementLevelDb(),
                 (long long) capture.getMeasurementFrameCount());
    return allocations == 0 ? 0 : 1;
}
