#include "analysis/AudioIntelligence.h"
#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>


// x86-64 builds carry a second copy of the filter bank for processors with 256-bit vectors.
// Not under the thread sanitizer: the loader runs the copy's chooser before the sanitizer's
// runtime is set up, and its instrumented code crashes the program before main.
#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define DAZOD_THREAD_SANITIZER 1
 #endif
#endif
#if defined (__SANITIZE_THREAD__)
 #define DAZOD_THREAD_SANITIZER 1
#endif
#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__)) && ! defined (DAZOD_THREAD_SANITIZER)
 #define DAZOD_AVX2_CLONE __attribute__ ((target_clones ("avx2", "default")))
#else
 #define DAZOD_AVX2_CLONE
#endif
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float audibleThreshold = 0.0025118864f; // -52 dBFS
constexpr int readChunkFrames = 16384;

float clamp01 (double x) { return (float) std::clamp (x, 0.0, 1.0); }

double onePoleCoefficient (double cutoffHz, double sampleRate)
{
    return 1.0 - std::exp (-twoPi * cutoffHz / sampleRate);
}

// Four doubles side by side. Arithmetic on them is element-wise, so each lane rounds exactly
// as the same scalar expression would.
constexpr int lanes = 4;
typedef double Lanes __attribute__ ((vector_size (lanes * sizeof (double))));

// By reference: a vector this wide passed by value would depend on the instruction set.
inline void loadLanes (Lanes& v, const double* p) { std::memcpy (&v, p, sizeof v); }
inline void storeLanes (double* p, const Lanes& v) { std::memcpy (p, &v, sizeof v); }

double levelDb (double sumOfSquares, double count)
{
    const double rms = count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0;
    return rms > 0.0 ? std::clamp (20.0 * std::log10 (rms), -60.0, 0.0) : -60.0;
}

// Four floats side by side for the frame peaks, with the scalar code's operations lane by lane.
typedef float PeakLanes __attribute__ ((vector_size (4 * sizeof (float))));
typedef int PeakMask __attribute__ ((vector_size (4 * sizeof (int))));

inline PeakLanes loadPeakLanes (const float* p) { PeakLanes v; std::memcpy (&v, p, sizeof v); return v; }

// std::abs: the sign bit cleared.
inline PeakLanes absoluteOf (PeakLanes x)
{
    PeakMask bits;
    std::memcpy (&bits, &x, sizeof x);
    bits &= 0x7fffffff;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// std::max (a, b): b only where a < b.
inline PeakLanes greaterOf (PeakLanes a, PeakLanes b) { return a < b ? b : a; }

// The frame peaks of two channels: the louder of each frame's samples, never below 0.
void stereoFramePeaks (const float* l, const float* r, float* peaks, int n)
{
    const PeakLanes zero {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const PeakLanes p = greaterOf (greaterOf (zero, absoluteOf (loadPeakLanes (l + i))), absoluteOf (loadPeakLanes (r + i)));
        std::memcpy (peaks + i, &p, sizeof p);
    }

    for (; i < n; ++i)
        peaks[i] = std::max (std::max (0.0f, std::abs (l[i])), std::abs (r[i]));
}

// Frame peaks are never NaN (a NaN sample loses to the 0 each peak starts from), so their
// maximum does not depend on the order it is taken in: running maxima in lanes, then the highest.
float highestFramePeak (const float* peaks, int n, float top)
{
    PeakLanes first {}, second {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        first = greaterOf (first, loadPeakLanes (peaks + i));
        second = greaterOf (second, loadPeakLanes (peaks + i + 4));
    }

    for (; i < n; ++i)
        top = std::max (top, peaks[i]);
    for (int k = 0; k < 4; ++k)
        top = std::max (top, std::max (first[k], second[k]));
    return top;
}

// Whether every one (or none) of the eight peaks from p on reaches the audible level; tested
// eight at a time so that a long run is crossed without a branch per frame.
inline void audibleMasks (const float* p, std::uint64_t (&low)[2], std::uint64_t (&high)[2])
{
    const PeakLanes threshold = { audibleThreshold, audibleThreshold, audibleThreshold, audibleThreshold };
    const PeakMask a = loadPeakLanes (p) >= threshold, b = loadPeakLanes (p + 4) >= threshold;
    std::memcpy (low, &a, sizeof a);
    std::memcpy (high, &b, sizeof b);
}

bool allEightAudible (const float* p)
{
    std::uint64_t low[2], high[2];
    audibleMasks (p, low, high);
    return (low[0] & low[1] & high[0] & high[1]) == ~(std::uint64_t) 0;
}

bool noneOfEightAudible (const float* p)
{
    std::uint64_t low[2], high[2];
    audibleMasks (p, low, high);
    return (low[0] | low[1] | high[0] | high[1]) == 0;
}

// Which measurements the caller's outputs need.
struct Wanted
{
    bool anyOptional = false;
    bool blocks = false;
    bool bed = false;
    bool fiveBand = false;
    bool fileBands = false;
    bool tonal = false;
};

// Accumulates everything one pass measures. Fed frame by frame from planar float audio.
class WholeSongMeter
{
public:
    WholeSongMeter (const Wanted& w, int channels, double rate)
        : wanted (w), numChannels (channels), sampleRate (rate),
          blockSize (std::max<juce::int64> (1, (juce::int64) (rate / 50.0))),
          minimumRun (std::max<juce::int64> (1, std::llround (rate * 0.08))),
          longestDip (std::max<juce::int64> (1, std::llround (rate * 0.01)))
    {
        static constexpr double fiveBandCutoffs[4] = { 180.0, 500.0, 1800.0, 6000.0 };
        for (int i = 0; i < 4; ++i)
            fiveBandCoefficient[i] = onePoleCoefficient (fiveBandCutoffs[i], rate);

        // The padding lane's coefficient stays 0; its output is never read.
        const auto& edges = tonalMapBandEdges();
        for (size_t i = 0; i < edges.size(); ++i)
            tonalCoefficient[i] = onePoleCoefficient (edges[i], rate);

        if (wanted.blocks)
            blockLevels.reserve (18000);

        mix.resize ((size_t) maxStretch);
        framePeaks.resize ((size_t) maxStretch);
        splits.resize ((size_t) (rowsPerPass * rowLength));
    }

    void process (const float* const* channels, int numFrames)
    {
        // Stretches that end where a 20 ms block ends, so each measurement runs over a whole
        // stretch in a loop of its own while every sum still adds the same terms in the same order.
        for (int done = 0; done < numFrames;)
        {
            juce::int64 n = std::min<juce::int64> (numFrames - done, maxStretch);
            if (wanted.blocks)
                n = std::min (n, blockSize - blockFrames);

            processStretch (channels, done, (int) n);
            done += (int) n;
        }
    }

    // Once more for a final partial block.
    void finishBlocks()
    {
        if (wanted.blocks && blockFrames > 0)
            finishLevelBlock();
    }

    //==============================================================================
    const Wanted wanted;
    const int numChannels;
    const double sampleRate;
    const juce::int64 blockSize, minimumRun, longestDip;

    juce::int64 frameIndex = 0;
    float peak = 0.0f;

    // Audible runs
    juce::int64 runLength = 0, runStart = 0, dipLength = 0, firstAudible = -1, lastAudible = -1;

    // Whole-file sums
    double fileMid2 = 0, fileSide2 = 0, fileL2 = 0, fileR2 = 0, fileLR = 0;
    double fileBand[5] {};
    double tonalBand[AudioTonalMap::numBands] {};

    // Block sums
    double blockM2 = 0, blockMid2 = 0, blockSide2 = 0, blockL2 = 0, blockR2 = 0;
    double blockBand[5] {};
    juce::int64 blockFrames = 0;
    std::vector<float> blockLevels;
    int blockCount = 0;
    bool havePrevious = false;
    double previousLevel = 0.0;

    // Channel activity
    int leftActive = 0, rightActive = 0, eitherActive = 0, exactlyOneActive = 0;

    // Bed statistics
    double bedB = 0, bedBD = 0, bedBD2 = 0, bedBOnset = 0, bedBMid2 = 0, bedBSide2 = 0;
    double bedBand[5] {};
    double vocalLikelihoodSum = 0;
    int vocalLikelihoodCount = 0;
    int bedActive = 0, bedPairs = 0, bedSustained = 0, bedRun = 0;
    double bedPairSteadiness = 0;
    bool haveBedPrevious = false;
    double bedPrevious = 0.0;

private:
    static constexpr int maxStretch = 4096;

    void processStretch (const float* const* channels, int offset, int n)
    {
        float* const peaks = framePeaks.data();
        double* const m = mix.data();
        const bool wantMix = wanted.anyOptional;
        float top = peak;

        // The frame peaks and, when a measurement needs it, the mean of the channels: their sum
        // in double from 0 in channel order, divided by the count. Mono and stereo have loops
        // of their own; halving is exact, so it can be a multiplication.
        if (numChannels == 1)
        {
            const float* x = channels[0] + offset;
            for (int i = 0; i < n; ++i)
                peaks[i] = std::max (0.0f, std::abs (x[i]));
            top = highestFramePeak (peaks, n, top);

            if (wantMix)
                for (int i = 0; i < n; ++i)
                    m[i] = 0.0 + x[i];
        }
        else if (numChannels == 2)
        {
            const float* l = channels[0] + offset;
            const float* r = channels[1] + offset;
            stereoFramePeaks (l, r, peaks, n);
            top = highestFramePeak (peaks, n, top);

            // The mix is made in the loop of the stereo sums below.
        }
        else
        {
            std::fill (peaks, peaks + n, 0.0f);
            std::fill (m, m + n, 0.0);
            for (int c = 0; c < numChannels; ++c)
            {
                const float* x = channels[c] + offset;
                for (int i = 0; i < n; ++i)
                {
                    peaks[i] = std::max (peaks[i], std::abs (x[i]));
                    m[i] += x[i];
                }
            }

            const double divisor = numChannels;
            for (int i = 0; i < n; ++i)
            {
                m[i] /= divisor;
                top = std::max (top, peaks[i]);
            }
        }

        peak = top;
        trackAudibleRuns (peaks, n);
        frameIndex += n;

        if (! wanted.anyOptional)
            return;

        // Stereo makes its mix (and the mix's block sum) in the loop of its sums: one pass over
        // the stretch instead of three.
        if (numChannels == 2 && wanted.blocks)
            addStereoSums<true, true> (channels[0] + offset, channels[1] + offset, m, n);
        else if (numChannels == 2)
            addStereoSums<true, false> (channels[0] + offset, channels[1] + offset, m, n);
        else if (numChannels > 2)
            addStereoSums<false, false> (channels[0] + offset, channels[1] + offset, m, n);

        if (wanted.fiveBand || wanted.tonal)
            runFilterBanks (m, n);

        if (wanted.blocks)
        {
            if (numChannels != 2)
            {
                // In a local: the compiler cannot tell the member apart from the mix it reads.
                double sum = blockM2;
                for (int i = 0; i < n; ++i)
                    sum += m[i] * m[i];
                blockM2 = sum;
            }

            blockFrames += n;
            if (blockFrames >= blockSize)
                finishLevelBlock();
        }
    }

    // The sums of the first two channels; with makeMix (a stereo file) also the mix of the two,
    // and with mixBlockSum its sum of squares for the block level.
    template <bool makeMix, bool mixBlockSum>
    void addStereoSums (const float* left, const float* right, double* m, int n)
    {
        double mid2 = fileMid2, side2 = fileSide2, l2 = fileL2, r2 = fileR2, lr = fileLR;
        double bMid2 = blockMid2, bSide2 = blockSide2, bL2 = blockL2, bR2 = blockR2;
        double bM2 = blockM2;

        for (int i = 0; i < n; ++i)
        {
            const double l = left[i], r = right[i];

            if constexpr (makeMix)
            {
                const double x = (0.0 + l + r) * 0.5;
                m[i] = x;
                if constexpr (mixBlockSum)
                    bM2 += x * x;
            }

            const double mid = 0.5 * (l + r), side = 0.5 * (l - r);
            mid2 += mid * mid;
            side2 += side * side;
            l2 += l * l;
            r2 += r * r;
            lr += l * r;
            bMid2 += mid * mid;
            bSide2 += side * side;
            bL2 += l * l;
            bR2 += r * r;
        }

        fileMid2 = mid2; fileSide2 = side2; fileL2 = l2; fileR2 = r2; fileLR = lr;
        blockMid2 = bMid2; blockSide2 = bSide2; blockL2 = bL2; blockR2 = bR2;
        blockM2 = bM2;
    }

    // The one-pole splits of both banks, four bands to a vector. Each lane does the scalar
    // arithmetic of its band in the same order (no fused multiply-add), so the sums are the
    // same to the last bit. First every split's output of a run of frames is kept in a row
    // [0, split 0, split 1 ..., mix]; then each band's energy is the difference of neighbours.
    static constexpr int tonalSplits = AudioTonalMap::numBands - 1;
    static constexpr int tonalVectors = AudioTonalMap::numBands / lanes;
    static constexpr int fiveBandRow = 32;         // where a row's five-band part starts
    static constexpr int rowLength = 40;
    static constexpr int rowsPerPass = 64;

    static constexpr int rowLag = 8;

    // Each tonal band's energy in a row: the difference of neighbouring splits, squared.
    __attribute__ ((always_inline)) static inline void addTonalEnergies (const double* row, Lanes (&sums)[tonalVectors])
    {
        #pragma GCC unroll 8
        for (int j = 0; j < tonalVectors; ++j)
        {
            Lanes upper, lower;
            loadLanes (upper, row + 1 + j * lanes);
            loadLanes (lower, row + j * lanes);
            const Lanes b = upper - lower;
            sums[j] += b * b;
        }
    }

    // A second build for processors with 256-bit vectors, chosen when the program loads;
    // without fused multiply-add, which would round differently.
    DAZOD_AVX2_CLONE
    void runFilterBanks (const double* m, int n)
    {
        static_assert (AudioTonalMap::numBands == tonalVectors * lanes && fiveBandRow >= AudioTonalMap::numBands + 1);

        Lanes tonalCoef[tonalVectors], tonal[tonalVectors], tonalSums[tonalVectors];
        #pragma GCC unroll 8
        for (int j = 0; j < tonalVectors; ++j)
        {
            loadLanes (tonalCoef[j], tonalCoefficient + j * lanes);
            loadLanes (tonal[j], tonalState + j * lanes);
            loadLanes (tonalSums[j], tonalBand + j * lanes);
        }

        Lanes fiveCoef, five, fileSums, blockSums;
        loadLanes (fiveCoef, fiveBandCoefficient);
        loadLanes (five, fiveBandState);
        loadLanes (fileSums, fileBand);
        loadLanes (blockSums, blockBand);
        double fileTop = fileBand[4], blockTop = blockBand[4];

        const bool doTonal = wanted.tonal, doFive = wanted.fiveBand, toFile = wanted.fileBands, toBlock = wanted.bed;
        double* const rows = splits.data();

        for (int first = 0; first < n; first += rowsPerPass)
        {
            const int count = std::min (rowsPerPass, n - first);

            // The tonal sums of the row rowLag back ride in the filter loop, filling the time the
            // filters wait on their own previous outputs; that row was stored long enough ago
            // for its unaligned loads to read from the cache.
            for (int i = 0; i < count; ++i)
            {
                double* row = rows + i * rowLength;
                const double x = m[first + i];
                const Lanes mixed = { x, x, x, x };

                if (doTonal)
                {
                    #pragma GCC unroll 8
                    for (int j = 0; j < tonalVectors; ++j)
                    {
                        tonal[j] += (mixed - tonal[j]) * tonalCoef[j];
                        storeLanes (row + 1 + j * lanes, tonal[j]);
                    }
                    row[0] = 0.0;
                    row[tonalSplits + 1] = x;

                    if (i >= rowLag)
                        addTonalEnergies (rows + (i - rowLag) * rowLength, tonalSums);
                }

                if (doFive)
                {
                    five += (mixed - five) * fiveCoef;
                    row[fiveBandRow] = 0.0;
                    storeLanes (row + fiveBandRow + 1, five);
                    row[fiveBandRow + 5] = x;
                }
            }

            if (doTonal)
                for (int i = std::max (0, count - rowLag); i < count; ++i)
                    addTonalEnergies (rows + i * rowLength, tonalSums);

            // The five-band sums in a loop of their own: in the filter loop too they would need
            // more vector registers than there are, and a sum kept in memory lengthens its chain.
            if (doFive)
            {
                for (int i = 0; i < count; ++i)
                {
                    const double* row = rows + i * rowLength;
                    Lanes upper, lower;
                    loadLanes (upper, row + fiveBandRow + 1);
                    loadLanes (lower, row + fiveBandRow);
                    const Lanes b = upper - lower;
                    const Lanes energy = b * b;
                    const double top = row[fiveBandRow + 5] - row[fiveBandRow + 4];
                    const double topEnergy = top * top;

                    if (toFile)
                    {
                        fileSums += energy;
                        fileTop += topEnergy;
                    }
                    if (toBlock)
                    {
                        blockSums += energy;
                        blockTop += topEnergy;
                    }
                }
            }
        }

        #pragma GCC unroll 8
        for (int j = 0; j < tonalVectors; ++j)
        {
            storeLanes (tonalState + j * lanes, tonal[j]);
            storeLanes (tonalBand + j * lanes, tonalSums[j]);
        }

        storeLanes (fiveBandState, five);
        storeLanes (fileBand, fileSums);
        storeLanes (blockBand, blockSums);
        fileBand[4] = fileTop;
        blockBand[4] = blockTop;
    }

    // Run by run rather than frame by frame: a run's frames only lengthen it, and the last
    // of them is its end. A waveform passes through zero every half cycle, so a frame's peak
    // dips below the audible level inside sound too (always in mono): a dip shorter than
    // 10 ms belongs to the run, and only a longer quiet ends it.
    void trackAudibleRuns (const float* peaks, int n)
    {
        for (int i = 0; i < n;)
        {
            int j = i;

            if (peaks[i] >= audibleThreshold)
            {
                while (j + 8 <= n && allEightAudible (peaks + j))
                    j += 8;
                while (j < n && peaks[j] >= audibleThreshold)
                    ++j;

                if (runLength == 0)
                    runStart = frameIndex + i;
                else
                    runLength += dipLength;
                dipLength = 0;
                runLength += j - i;

                if (runLength >= minimumRun)
                {
                    if (firstAudible < 0)
                        firstAudible = runStart;
                    lastAudible = frameIndex + j - 1;
                }
            }
            else
            {
                while (j + 8 <= n && noneOfEightAudible (peaks + j))
                    j += 8;
                while (j < n && ! (peaks[j] >= audibleThreshold))
                    ++j;

                dipLength += j - i;
                if (dipLength >= longestDip)
                    runLength = dipLength = 0;
            }

            i = j;
        }
    }

    void finishLevelBlock()
    {
        const double frames = (double) blockFrames;
        const double d = levelDb (blockM2, frames);
        blockLevels.push_back ((float) d);

        if (numChannels >= 2)
        {
            const bool left = levelDb (blockL2, frames) > -48.0;
            const bool right = levelDb (blockR2, frames) > -48.0;
            leftActive += left ? 1 : 0;
            rightActive += right ? 1 : 0;
            eitherActive += (left || right) ? 1 : 0;
            exactlyOneActive += (left != right) ? 1 : 0;
        }

        const double rise = havePrevious ? d - previousLevel : 0.0;
        const bool onset = havePrevious && d > -38.0 && rise >= 4.5;

        if (wanted.bed)
            addBedBlock (d, rise, onset);

        previousLevel = d;
        havePrevious = true;
        ++blockCount;

        blockM2 = blockMid2 = blockSide2 = blockL2 = blockR2 = 0.0;
        std::fill (std::begin (blockBand), std::end (blockBand), 0.0);
        blockFrames = 0;
    }

    void addBedBlock (double d, double rise, bool onset)
    {
        const double midSide = blockMid2 + blockSide2;
        const double g = (numChannels >= 2 && midSide > 1e-12) ? std::clamp (blockMid2 / midSide, 0.0, 1.0) : 0.5;

        double bandSum = 0.0;
        for (double b : blockBand)
            bandSum += b;
        const double h = bandSum > 1e-12
                             ? std::clamp ((0.2 * blockBand[1] + blockBand[2] + 0.8 * blockBand[3]) / bandSum, 0.0, 1.0)
                             : 0.0;

        const double mc = numChannels >= 2 ? clamp01 ((g - 0.58) / 0.34) : 0.0;
        const double t = clamp01 ((h - 0.38) / 0.42);
        const double v = havePrevious ? clamp01 (1.0 - std::abs (d - previousLevel) / 5.0) : 0.45;
        const double u = havePrevious ? clamp01 (std::max (rise, 0.0) / 4.5) : 0.0;

        double a = clamp01 ((0.34 * t + 0.46 * mc + 0.2 * v - 0.22 * u - 0.58) / 0.3);
        if (mc < 0.35 || t < 0.3 || d <= -42.0)
            a *= 0.25;

        const double b = 1.0 - 0.55 * a;
        const double bedLevel = std::clamp (10.0 * std::log10 (std::max (b, 0.05)) + d, -60.0, 0.0);

        bedB += b;
        bedBD += b * bedLevel;
        bedBD2 += b * bedLevel * bedLevel;
        if (onset)
            bedBOnset += b;
        bedBMid2 += b * blockMid2;
        bedBSide2 += b * blockSide2;
        for (int k = 0; k < 5; ++k)
            bedBand[k] += b * blockBand[k];

        if (d > -42.0)
        {
            vocalLikelihoodSum += a;
            ++vocalLikelihoodCount;
        }

        const bool active = bedLevel > -42.0;
        if (active)
        {
            ++bedActive;

            if (haveBedPrevious && bedPrevious > -42.0)
            {
                const double step = std::abs (bedLevel - bedPrevious);
                ++bedPairs;
                bedPairSteadiness += clamp01 (1.0 - step / 3.5);
                bedRun = step <= 2.25 ? bedRun + 1 : 0;
                if (bedRun >= 8)
                    ++bedSustained;
            }
            else
            {
                bedRun = 0;
            }
        }
        else
        {
            bedRun = 0;
        }

        bedPrevious = bedLevel;
        haveBedPrevious = true;
    }

    double fiveBandCoefficient[4] {};
    double fiveBandState[4] {};
    double tonalCoefficient[AudioTonalMap::numBands] {};
    double tonalState[AudioTonalMap::numBands] {};

    std::vector<double> mix, splits;
    std::vector<float> framePeaks;
};

struct BlockDetails
{
    float transientActivity = 0, dynamicMovement = 0, sustain = 0, fullness = 0, vocalBandMasking = 0;
};

BlockDetails computeBlockDetails (const WholeSongMeter& meter, double lufs, double peakDb)
{
    BlockDetails out;
    const auto& levels = meter.blockLevels;
    const auto k = levels.size();

    auto sorted = levels;
    std::sort (sorted.begin(), sorted.end());
    const double p90 = sorted[std::min ((size_t) ((double) (k - 1) * 0.9), k - 1)];
    const double gate = std::max (p90 - 18.0, -60.0);

    int active = 0, pairs = 0, rises = 0, run = 0, sustained = 0;
    double activeSum = 0, activeSum2 = 0, smoothness = 0, presence = 0;
    bool previousActive = false;
    double previous = 0.0;

    for (float level : levels)
    {
        const double x = level;
        const bool isActive = x >= gate;

        if (isActive)
        {
            ++active;
            activeSum += x;
            activeSum2 += x * x;

            if (previousActive)
            {
                const double step = x - previous;
                ++pairs;
                smoothness += clamp01 (1.0 - std::abs (step) / 4.5);
                if (step >= 4.0)
                    ++rises;
                run = std::abs (step) <= 2.8 ? run + 1 : 0;
                if (run >= 8)
                    ++sustained;
            }
            else
            {
                run = 0;
            }
        }
        else
        {
            run = 0;
        }

        presence += clamp01 ((x - (gate - 10.0)) / 20.0);
        previousActive = isActive;
        previous = x;
    }

    const double count = (double) k;
    const double density = clamp01 (0.42 * presence / count + 0.58 * active / count);

    out.transientActivity = pairs > 0 ? clamp01 ((double) rises / pairs * 8.0) : 0.0f;

    if (active >= 2)
    {
        const double mean = activeSum / active;
        const double variance = std::max (activeSum2 / active - mean * mean, 0.0);
        out.dynamicMovement = clamp01 (std::sqrt (variance) / 10.0);
    }

    const double smooth = pairs > 0 ? clamp01 (smoothness / pairs) : 0.0;
    const double sustainedShare = active > 0 ? clamp01 ((double) sustained / active) : 0.0;
    out.sustain = clamp01 (0.48 * smooth + 0.3 * sustainedShare + 0.22 * (1.0 - out.transientActivity));

    double bandTotal = 0.0;
    for (double e : meter.fileBand)
        bandTotal += e;

    double evenness = 0.5;
    if (bandTotal > 1e-12)
    {
        double entropy = 0.0;
        for (double e : meter.fileBand)
        {
            const double p = e / bandTotal;
            if (p > 1e-12)
                entropy -= p * std::log (p);
        }
        evenness = clamp01 (entropy / std::log (5.0));
    }

    double crestScore = 0.5;
    if (std::isfinite (lufs) && std::isfinite (peakDb))
    {
        const double crest = std::clamp (peakDb - lufs, 4.0, 24.0);
        crestScore = clamp01 (1.0 - (crest - 6.0) / 14.0);
    }

    out.fullness = clamp01 (0.3 * evenness + 0.25 * density + 0.25 * crestScore + 0.2 * out.sustain);

    const auto& e = meter.fileBand;
    const double vocalShare = bandTotal > 1e-12 ? clamp01 ((0.18 * e[1] + e[2] + 0.82 * e[3]) / bandTotal) : 0.4;
    out.vocalBandMasking = clamp01 ((0.45 * out.fullness + 0.55) * clamp01 ((vocalShare - 0.18) / 0.58));
    return out;
}

void classifyStereoLayout (const WholeSongMeter& meter, double sideShare, AudioIntelligenceDetails& details)
{
    if (meter.numChannels < 2)
    {
        details.sourceLayout = AudioSourceLayout::mono;
        details.channelAsymmetry = 0.0f;
        details.channelCorrelation = 0.0f;
        details.channelBalance = 0.0f;
        return;
    }

    const double blocks = (double) meter.blockCount;
    const double aL = meter.leftActive / blocks, aR = meter.rightActive / blocks;
    const double asymmetry = std::abs (aL - aR);

    const double hi = std::max (meter.fileL2, meter.fileR2);
    const double balance = hi <= 1e-12 ? 1.0 : std::min (meter.fileL2, meter.fileR2) / hi;

    const double root = std::sqrt (std::max (meter.fileL2 * meter.fileR2, 1e-18));
    const double correlation = root <= 1e-12 ? 0.0 : std::clamp (meter.fileLR / root, -1.0, 1.0);

    const double oneSided = meter.eitherActive > 0 ? (double) meter.exactlyOneActive / meter.eitherActive : 0.0;

    auto layout = AudioSourceLayout::trueStereo;
    if (balance < 0.055 || std::min (aL, aR) < 0.06)
        layout = AudioSourceLayout::oneSided;
    else if (correlation > 0.985 && balance > 0.82 && sideShare < 0.035)
        layout = AudioSourceLayout::duplicatedMono;
    else if ((oneSided > 0.16 && asymmetry > 0.08 && correlation < 0.9) || (oneSided > 0.28 && correlation < 0.96))
        layout = AudioSourceLayout::split;

    details.sourceLayout = layout;
    details.channelAsymmetry = (float) asymmetry;
    details.channelCorrelation = (float) correlation;

    const double both = meter.fileL2 + meter.fileR2;
    details.channelBalance = both <= 1e-12 ? 0.0f : (float) std::clamp ((meter.fileR2 - meter.fileL2) / both, -1.0, 1.0);
}

template <size_t N>
bool toShares (const double (&energies)[N], std::array<float, N>& shares)
{
    double total = 0.0;
    for (double e : energies)
        total += e;

    if (total <= 1e-12)
        return false;

    for (size_t i = 0; i < N; ++i)
        shares[i] = (float) (energies[i] / total);
    return true;
}
} // namespace

//==============================================================================
const std::array<double, AudioTonalMap::numBands - 1>& tonalMapBandEdges()
{
    static const auto edges = []
    {
        static constexpr double centres[AudioTonalMap::numBands] = { 50, 63, 80, 100, 125, 160, 200, 250,
                                                                    315, 400, 500, 630, 800, 1000, 1250, 1600,
                                                                    2000, 2500, 3150, 4000, 5000, 6300, 8000, 12000 };
        std::array<double, AudioTonalMap::numBands - 1> e {};
        for (size_t i = 0; i < e.size(); ++i)
            e[i] = std::sqrt (centres[i] * centres[i + 1]);
        return e;
    }();
    return edges;
}

AudioIntelligenceResult analyseAudioIntelligence (const AudioReaderFactory& openReader, const AudioIntelligenceRequest& want)
{
    AudioIntelligenceResult r;
    const auto& file = want.file;

    if (! file.existsAsFile() || openReader == nullptr)
        return r;

    const auto reader = openReader (file);
    if (reader == nullptr)
        return r;

    const double sampleRate = reader->sampleRate;
    const int numChannels = (int) reader->numChannels;
    if (! (sampleRate > 0.0) || numChannels < 1 || numChannels > 6)
        return r;

    // A file that names no speaker positions is taken in the usual layout for its channel count.
    auto layout = reader->getChannelLayout();
    if (layout.size() != numChannels || layout.isDiscreteLayout())
        layout = juce::AudioChannelSet::canonicalChannelSet (numChannels);

    LoudnessMeter loudness;
    if (! loudness.open (layout, numChannels, sampleRate))
        return r;

    Wanted wanted;
    const bool bedWanted = want.bedBandBalance || want.bedTransientActivity || want.bedDynamicMovement
                        || want.bedStereoWidth || want.bedSustain || want.bedVocalResistance;
    wanted.bed = bedWanted;
    wanted.blocks = bedWanted || want.transientActivity || want.dynamicMovement || want.stereoWidth || want.sustain;
    wanted.fileBands = want.bandBalance;
    wanted.fiveBand = want.bandBalance || bedWanted;
    wanted.tonal = want.tonalMap;
    wanted.anyOptional = wanted.blocks || wanted.fiveBand || wanted.tonal;

    WholeSongMeter meter (wanted, numChannels, sampleRate);

    // libebur128's filtering, the largest single cost, runs beside the decode and the other
    // measurements. Every early return below stops and joins the feed's thread.
    LoudnessFeed feed (loudness, numChannels, readChunkFrames);
    const juce::int64 totalFrames = reader->lengthInSamples;

    for (juce::int64 position = 0; position < totalFrames; position += readChunkFrames)
    {
        // Lets a shut-down join this thread without waiting for the whole song.
        if (juce::Thread::currentThreadShouldExit())
            return r;

        auto* chunk = feed.nextBuffer();
        if (chunk == nullptr)
            return r;

        const int frames = (int) std::min<juce::int64> (readChunkFrames, totalFrames - position);
        if (! reader->read (chunk, 0, frames, position, true, numChannels > 1))
            return r;

        feed.submit (frames);
        meter.process (chunk->getArrayOfReadPointers(), frames);
    }

    if (! feed.finish())
        return r;

    meter.finishBlocks();

    const juce::int64 decodedFrames = meter.frameIndex;
    double integrated = 0.0;
    if (decodedFrames < (juce::int64) (sampleRate * 0.4) || ! loudness.integratedLoudness (integrated))
        return r;

    r.lufs = integrated;
    r.durationSeconds = (double) decodedFrames / sampleRate;
    r.peakDb = meter.peak > 0.0f ? std::max (20.0 * std::log10 ((double) meter.peak), -100.0) : -100.0;

    r.audibleStartSeconds = 0.0;
    r.audibleEndSeconds = r.durationSeconds;
    if (meter.firstAudible >= 0)
    {
        const double start = std::max ((double) meter.firstAudible / sampleRate - 0.2, 0.0);
        const double end = std::min ((double) (meter.lastAudible + 1) / sampleRate + 0.25, r.durationSeconds);
        if (end - start >= 0.4)
        {
            r.audibleStartSeconds = start;
            r.audibleEndSeconds = end;
        }
    }

    const bool haveBlocks = wanted.blocks && meter.blockCount > 0;
    double sideShare = 0.0;

    if (haveBlocks)
    {
        const double sum = meter.fileSide2 + meter.fileMid2;
        sideShare = (meter.numChannels >= 2 && sum > 1e-12) ? clamp01 (2.0 * meter.fileSide2 / sum) : 0.0;
        if (want.stereoWidth)
            r.stereoWidth = (float) sideShare;
    }

    if (wanted.bed && meter.bedB > 1e-9)
    {
        if (want.bedBandBalance)
            r.bedBandBalance.valid = toShares (meter.bedBand, r.bedBandBalance.share);

        const double bedTransient = clamp01 (meter.bedBOnset / meter.bedB * 8.0);
        if (want.bedTransientActivity)
            r.bedTransientActivity = (float) bedTransient;

        if (want.bedDynamicMovement)
        {
            const double mean = meter.bedBD / meter.bedB;
            const double variance = std::max (meter.bedBD2 / meter.bedB - mean * mean, 0.0);
            r.bedDynamicMovement = clamp01 (std::sqrt (variance) / 12.0);
        }

        if (want.bedStereoWidth)
        {
            const double sum = meter.bedBSide2 + meter.bedBMid2;
            r.bedStereoWidth = sum > 1e-12 ? clamp01 (2.0 * meter.bedBSide2 / sum) : 0.0f;
        }

        if (want.bedSustain)
        {
            const double sustainedShare = meter.bedActive > 0 ? clamp01 ((double) meter.bedSustained / meter.bedActive) : 0.0;
            const double steadiness = meter.bedPairs > 0 ? clamp01 (meter.bedPairSteadiness / meter.bedPairs) : 0.0;
            r.bedSustain = clamp01 (0.3 * sustainedShare + 0.48 * steadiness + 0.22 * (1.0 - bedTransient));
        }

        if (want.bedVocalResistance)
            r.bedVocalResistance = meter.vocalLikelihoodCount > 0
                                      ? clamp01 (meter.vocalLikelihoodSum / meter.vocalLikelihoodCount)
                                      : 0.0f;
    }

    if (haveBlocks)
    {
        const auto block = computeBlockDetails (meter, r.lufs, r.peakDb);

        if (want.transientActivity) r.transientActivity = block.transientActivity;
        if (want.dynamicMovement)   r.dynamicMovement = block.dynamicMovement;
        if (want.sustain)           r.sustain = block.sustain;

        auto& details = r.details;
        classifyStereoLayout (meter, sideShare, details);
        details.valid = true;
        details.fullness = block.fullness;
        details.transientActivity = block.transientActivity;
        details.dynamicMovement = block.dynamicMovement;
        details.sustain = block.sustain;
        details.vocalBandMasking = block.vocalBandMasking;
        details.stereoWidth = want.stereoWidth ? clamp01 (sideShare) : 0.45f;
        details.blockLevels = meter.blockLevels;
    }

    if (want.bandBalance)
        r.bandBalance.valid = toShares (meter.fileBand, r.bandBalance.share);

    if (want.tonalMap)
        r.tonalMap.valid = toShares (meter.tonalBand, r.tonalMap.share);

    r.ok = true;
    return r;
}

//==============================================================================
TemporaryFileRemoval::~TemporaryFileRemoval()
{
    if (file != juce::File() && file.existsAsFile())
        file.deleteFile();
}

TemporaryFileRemoval deleteTemporaryFileIfExists (const juce::File& file)
{
    return TemporaryFileRemoval (file);
}
