/*
 * Estimates a file's tempo and rough metre. analyseTrackBpm opens the file through a reader
 * factory or, failing that, through an external decoder's WAV output, and uses a plausible tag
 * tempo before any audio analysis. analyseTempoOfReader turns up to 90 s of audio into a per-hop
 * onset envelope and a standardised novelty curve, then fills a LagTable from the autocorrelation
 * of a smoothed copy. The best-scoring lag, after a half-speed check and parabolic refinement,
 * gives the tempo. estimateMetre then rescores that tempo against its half, double and 1.5 times
 * through scoreTempoCandidate. Any failed step returns a default estimate, which means no result.
 */
#include "analysis/TrackTempoAnalysis.h"

#include "media/ExternalAudioDecoder.h"
#include "analysis/TempoMeterScoring.h"

#include <cmath>

namespace
{

// Both ends of the range count as plausible.
bool inRange (double bpm) noexcept { return bpm >= minTempoBpm && bpm <= maxTempoBpm; }
// Rounds to one decimal through llround, so 127.96 becomes 1279.6, then 1280, then 128.0.
double nearestTenth (double x) noexcept { return (double) std::llround (10.0 * x) / 10.0; }
// An empty cancel function means the work is never cancelled.
bool cancelled (const TempoCancel& cancel) { return cancel != nullptr && cancel(); }

// Normalised autocorrelation of the smoothed novelty, one entry per whole lag in frames, together
// with the filled lag range and the frame rate that turns a lag into BPM as fps x 60 / lag.
struct LagTable
{
    int minLag = 0, maxLag = 0;
    double fps = 0.0;
    std::vector<double> a;   // indexed by lag

    // Out-of-range lags read as 0, so the neighbour and multiple lookups below need no bounds
    // checks of their own.
    double at (int lag) const noexcept { return lag >= 0 && lag < (int) a.size() ? a[(size_t) lag] : 0.0; }

    // Adds 0.26 of the correlation at double the lag (only when that lag was filled) and 0.18 at
    // half the lag (rounded, not below minLag), then scales by a bump centred on 120 BPM. At 100
    // fps, lag 50 is 120 BPM, so z is 0 and the factor is 1.08; lag 25 is 240 BPM, so z is about
    // 1.14 and the factor about 1.02.
    double score (int lag) const noexcept
    {
        double s = at (lag);
        if (2 * lag <= maxLag)
            s += 0.26 * at (2 * lag);
        if (const int h = (int) std::lround (0.5 * lag); h >= minLag)
            s += 0.18 * at (h);
        const double z = (fps * 60.0 / lag - 120.0) / 105.0;
        return (1.0 + 0.08 * std::exp (-z * z)) * s;
    }

    // The height of the correlation peak at a lag, read off the parabola through its neighbours:
    // a beat period between two whole lags is not judged lower than one that falls on a lag.
    double peakHeight (int lag) const noexcept
    {
        const double a = at (lag - 1), b = at (lag), c = at (lag + 1), d = a - 2.0 * b + c;
        // A lag at either end lacks a neighbour, and a curvature d that is not clearly negative
        // means no local maximum, so the raw value stands.
        if (lag <= minLag || lag >= maxLag || d >= -1e-9)
            return b;
        // The vertex offset is clamped to half a lag. With neighbours 0.4, 0.6 and 0.5, d is -0.3,
        // p is about 0.17 and the height rises from 0.6 to about 0.604.
        const double p = juce::jlimit (-0.5, 0.5, 0.5 * (a - c) / d);
        return b - 0.25 * (a - c) * p;
    }

    // Snaps a guessed lag to the strongest lag within two of it, inside the filled range; ties
    // favour the clamped guess.
    int refine (int k) const noexcept
    {
        int best = juce::jlimit (minLag, maxLag, k);
        for (int lag = std::max (minLag, k - 2); lag <= std::min (maxLag, k + 2); ++lag)
            if (at (lag) > at (best))
                best = lag;
        return best;
    }
};

// Fills the beat-level tempo and the metre from candidate scores at the tempo, its half,
// its double and 1.5 times it.
void estimateMetre (TrackTempoEstimate& r, const std::vector<double>& novelty, double fps)
{
    const double b = r.bpm;
    // Needs a plausible tempo and at least 64 novelty frames; otherwise the beat and metre fields
    // keep their zeros.
    if (! inRange (b) || novelty.size() < 64)
        return;

    const auto primary = scoreTempoCandidate (novelty, fps, b, true);
    auto best = primary;

    // A half or double tempo replaces best only if it passes its gate: a weak primary periodicity
    // clearly beaten, or a confident compound grouping, or, for half tempo, also a clear triple
    // metre that differs from or beats the primary's. Its total must also beat the primary's by
    // 0.02 (half) or 0.03 (double) and beat the current best.
    auto tryAlternative = [&] (double x, bool half)
    {
        if (! inRange (x))
            return;
        const auto c = scoreTempoCandidate (novelty, fps, x, false);
        const double p = primary.periodicity;
        bool qualifies;
        if (half)
            qualifies = (p < 0.55 && c.periodicity > p + 0.08)
                        || (c.meter == 3 && c.meterScore > 0.55 && c.meterMargin > 0.12 && c.periodicity > p + 0.05
                            && (c.meter != primary.meter || c.meterScore > primary.meterScore + 0.1))
                        || (c.compound && c.compoundConfidence > 0.62);
        else
            qualifies = (p < 0.45 && c.periodicity > p + 0.1) || (c.compound && c.compoundConfidence > 0.62);
        const double margin = half ? 0.02 : 0.03;
        if (qualifies && c.total > primary.total + margin && c.total > best.total)
            best = c;
    };
    // Half is tried first, so double must also beat whatever half set.
    tryAlternative (0.5 * b, true);
    tryAlternative (2.0 * b, false);

    // 1.5 times the tempo can win on compound confidence alone, without beating any total.
    if (1.5 * b <= maxTempoBpm)
    {
        const auto c = scoreTempoCandidate (novelty, fps, 1.5 * b, false);
        if (c.compound && c.compoundConfidence > 0.6 && c.periodicity > 0.2
            && (! best.compound || c.compoundConfidence > best.compoundConfidence + 0.05))
            best = c;
    }

    const double g = nearestTenth (best.bpm);
    r.beatBpm = g;
    // Periodicity 0.5 and a meter score of 0.6, not compound, give 0.2 + 0.35 + 0.15 = 0.70.
    r.beatConfidence = juce::jlimit (0.0, 1.0, 0.4 * best.periodicity + 0.35
                                                   + 0.25 * std::max (best.compound ? best.compoundConfidence : 0.0, best.meterScore));

    // A compound grouping of 6, 9 or 12 is reported over 8, and its feel is two thirds of the beat
    // tempo (180 becomes 120); any other grouping falls through to the simple metre.
    if (best.compound && best.compoundConfidence >= 0.5
        && (best.compoundBeats == 6 || best.compoundBeats == 9 || best.compoundBeats == 12))
    {
        r.metreNumerator = best.compoundBeats;
        r.metreDenominator = 8;
        r.metreConfidence = best.compoundConfidence;
        r.feelBpm = nearestTenth (g * 2.0 / 3.0);
        return;
    }

    r.feelBpm = g;
    // Below these thresholds, numerator, denominator and metre confidence stay 0. A margin of 0.15
    // and a score of 0.6 give 0.4 x 0.5 + 0.6 x 0.6 = 0.56.
    if (best.meterScore >= 0.46 && best.meterMargin >= 0.07)
    {
        r.metreNumerator = best.meter;
        r.metreDenominator = 4;
        r.metreConfidence = juce::jlimit (0.0, 1.0, 0.4 * juce::jlimit (0.0, 1.0, best.meterMargin / 0.3) + 0.6 * best.meterScore);
    }
}

AudioReaderFactory defaultReaderFactory()
{
    // Built once on the first call and shared by every factory returned; C++ runs a function-local
    // static's initialisation only once.
    static const auto formats = std::shared_ptr<const juce::AudioFormatManager> (makeDazodAudioFormatManager());
    return makeAudioReaderFactory (formats);
}
} // namespace

int tempoHopSamples (double sampleRate) noexcept
{
    // One hop is about 10 ms: 44100 Hz gives 441 samples (100 frames a second), while 8000 Hz
    // would give 80, clamped up to 128.
    return juce::jlimit (128, 4096, (int) std::lround (sampleRate / 100.0));
}

double readTagBpm (const juce::AudioFormatReader& reader)
{
    // An empty or implausible value moves on to the next key, so a later key can still supply the
    // tempo.
    for (auto* key : { "TBPM", "BPM", "bpm", "tempo", "TEMPO" })
    {
        const auto value = reader.metadataValues.getValue (key, {}).trim();
        if (value.isEmpty())
            continue;
        // Every character but digits and dots is dropped, so "128 BPM" reads as 128; text without
        // digits parses to 0 and fails the range test.
        const double t = value.retainCharacters ("0123456789.").getDoubleValue();
        if (inRange (t))
            return t;
    }
    return 0.0;
}

TrackTempoEstimate analyseTempoOfReader (juce::AudioFormatReader& reader, bool decodedExternally, const TempoCancel& cancel)
{
    const double R = reader.sampleRate;
    const juce::int64 N = reader.lengthInSamples;
    if (R <= 0.0 || N <= 0 || reader.numChannels == 0)
        return {};

    // Long files skip their intro; the window is at most 90 s and at least 8 s.
    const juce::int64 skip = (! decodedExternally && N > (juce::int64) (25.0 * R)) ? (juce::int64) (5.0 * R) : 0;
    // At 44100 Hz, a 3-minute file starts 5 s in and reads 90 s, a 10 s file reads all of it, and
    // a 6 s file is under the 8 s minimum.
    const juce::int64 M = std::min ((juce::int64) (90.0 * R), std::max ((juce::int64) 0, N - skip));
    if (M < (juce::int64) (8.0 * R))
        return {};

    // Onset envelope: per hop, the log of the level plus the log of the sample-to-sample change.
    const int channels = juce::jlimit (1, 2, (int) reader.numChannels);
    const int H = tempoHopSamples (R);
    const double F = R / H;
    const int blockLength = 32 * H;
    juce::AudioBuffer<float> block (channels, blockLength);
    std::vector<double> envelope;
    envelope.reserve ((size_t) (M / H + 1));
    // previous, both sums and inHop carry across blocks, so hops span block edges; samples in a
    // final partial hop are dropped.
    double previous = 0.0, sumSquares = 0.0, sumChange = 0.0;
    int inHop = 0;
    for (juce::int64 done = 0; done < M;)
    {
        if (cancelled (cancel))
            return {};
        const int n = (int) std::min ((juce::int64) blockLength, M - done);
        // A failed read gives no result rather than an estimate from partial audio.
        if (! reader.read (block.getArrayOfWritePointers(), channels, skip + done, n))
            return {};
        for (int i = 0; i < n; ++i)
        {
            double x = block.getSample (0, i);
            if (channels == 2)
                x = 0.5 * (x + block.getSample (1, i));
            sumSquares += x * x;
            sumChange += std::abs (x - previous);
            previous = x;
            if (++inHop == H)
            {
                const double rms = std::sqrt (sumSquares / H), flux = sumChange / H;
                // log1p keeps a silent hop at 0.
                envelope.push_back (std::log1p (40.0 * rms) + 0.6 * std::log1p (80.0 * flux));
                sumSquares = sumChange = 0.0;
                inHop = 0;
            }
        }
        done += n;
    }
    // Fewer than 600 frames, which is 6 s at 100 frames a second, are too short to judge.
    if (envelope.size() < 600)
        return {};

    // Novelty: the rise above the mean of the last 12 frames, standardised, negatives dropped.
    const int T = (int) envelope.size();
    std::vector<double> novelty ((size_t) T);
    double running = 0.0;
    for (int j = 0; j < T; ++j)
    {
        running += envelope[(size_t) j];
        if (j >= 12)
            running -= envelope[(size_t) (j - 12)];
        // The first 12 frames divide by the count seen so far, so no missing frames are averaged
        // in as zeros.
        const double mean = running / std::min (j + 1, 12);
        novelty[(size_t) j] = std::max (envelope[(size_t) j] - mean, 0.0);
    }
    double mu = 0.0;
    for (auto v : novelty)
        mu += v;
    mu /= T;
    double var = 0.0;
    for (auto v : novelty)
        var += (v - mu) * (v - mu);
    const double sigma = std::sqrt (var / T);
    // A steady sound only ripples with the hop's phase against its waveform (under 0.002 for
    // any tone); the softest clicks worth a tempo stand well above 0.004.
    if (! (sigma > 0.004))
        return {};
    // Only frames above the mean remain, as multiples of sigma, so every value is at least 0 and
    // the correlations below are non-negative.
    for (auto& v : novelty)
        v = std::max ((v - mu) / sigma, 0.0);

    // Onsets spread over three frames: a beat period between two whole lags then correlates at
    // both, and a sharp click track is not taken at half or double its tempo.
    std::vector<double> spread ((size_t) T);
    {
        // Binomial weights summing to 1; frames past either end repeat the edge frame.
        constexpr double kernel[] = { 1.0 / 16, 4.0 / 16, 6.0 / 16, 4.0 / 16, 1.0 / 16 };
        for (int j = 0; j < T; ++j)
            for (int k = -2; k <= 2; ++k)
                spread[(size_t) j] += kernel[k + 2] * novelty[(size_t) juce::jlimit (0, T - 1, j + k)];
    }

    LagTable lags;
    lags.fps = F;
    lags.minLag = std::max ((int) std::floor (F * 60.0 / maxTempoBpm), 1);
    // At 100 fps, if the tempo bounds are 45 and 240, lags run 25..134. The T / 3 cap keeps at
    // least two thirds of the curve overlapping at every lag.
    lags.maxLag = std::min ((int) std::ceil (F * 60.0 / minTempoBpm), T / 3);
    // A span of two lags or fewer gives no result.
    if (lags.minLag + 2 >= lags.maxLag)
        return {};

    lags.a.assign ((size_t) lags.maxLag + 1, 0.0);
    for (int L = lags.minLag; L <= lags.maxLag; ++L)
    {
        if (cancelled (cancel))
            return {};
        double cross = 0.0, early = 0.0, late = 0.0;
        for (int n = L; n < T; ++n)
        {
            const double x = spread[(size_t) n], y = spread[(size_t) (n - L)];
            cross += x * y;
            early += y * y;
            late += x * x;
        }
        // Cosine similarity of the curve with its shifted self, in 0..1; the 1e-12 turns an
        // all-zero overlap into 0 instead of a division by zero.
        lags.a[(size_t) L] = cross / (std::sqrt (early * late) + 1e-12);
    }

    int best = -1;
    double bestScore = 0.0;
    // Strict greater-than keeps the shortest lag among equal scores.
    for (int L = lags.minLag; L <= lags.maxLag; ++L)
        if (const double s = lags.score (L); best < 0 || s > bestScore)
        {
            best = L;
            bestScore = s;
        }
    if (best < 0 || bestScore <= 0.05)
        return {};

    // A fast tempo whose double period correlates clearly better is taken at half speed.
    if (F * 60.0 / best >= 135.0 && 2 * best <= lags.maxLag)
    {
        const int l2 = lags.refine (2 * best), l1 = lags.refine (best);
        if (lags.at (l2) > 0.05 && lags.peakHeight (l2) >= 1.04 * lags.peakHeight (l1))
        {
            best = l2;
            bestScore = lags.score (l2);
        }
    }

    double lag = best;
    if (best > lags.minLag && best < lags.maxLag)
    {
        const double a = lags.at (best - 1), b = lags.at (best), c = lags.at (best + 1), d = a - 2.0 * b + c;
        // Neighbours 0.5, 0.7 and 0.6 around lag 50 move it to about 50.17, so at 100 fps the
        // tempo is 119.6 rather than 120.
        if (std::abs (d) > 1e-9)
            lag = best + juce::jlimit (-0.5, 0.5, 0.5 * (a - c) / d);
    }

    const double tempo = F * 60.0 / lag;
    // Interpolation can push the tempo just past a bound; such a result is dropped.
    if (! inRange (tempo))
        return {};

    TrackTempoEstimate r;
    r.bpm = nearestTenth (tempo);

    double second = -1.0;
    for (int L = lags.minLag; L <= lags.maxLag; ++L)
        if (std::abs (L - best) > 2)
            second = std::max (second, lags.score (L));
    // The lead over the best lag more than two away, relative to the best score (floored at 0.05):
    // 0.6 against 0.45 gives 0.25. With no positive rival the confidence is 0.5.
    r.confidence = second > 0.0 ? juce::jlimit (0.0, 1.0, (bestScore - second) / std::max (bestScore, 0.05)) : 0.5;

    // The metre is judged on the standardised novelty, not on the smoothed copy.
    estimateMetre (r, novelty, F);
    return r;
}

TrackTempoEstimate analyseTrackBpm (const juce::File& file, const TempoCancel& cancel, const TrackTempoOptions& options)
{
    if (! file.existsAsFile())
        return {};

    const auto openReader = options.openReader != nullptr ? options.openReader : defaultReaderFactory();
    if (auto reader = openReader (file); reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples > 0)
    {
        // A tag within the bounds sets all three tempos with confidence 1 and leaves the metre
        // fields at 0.
        if (const double t = readTagBpm (*reader); inRange (t))
        {
            TrackTempoEstimate r;
            r.bpm = r.beatBpm = r.feelBpm = t;
            r.confidence = r.beatConfidence = 1.0;
            r.fromTag = true;
            return r;
        }
        return analyseTempoOfReader (*reader, false, cancel);
    }

    // Only a file no reader opens gets here. An explicit program is used first, then a search if
    // one is allowed, else an empty File.
    ExternalDecodeRequest request;
    request.program = options.externalDecoder != juce::File() ? options.externalDecoder
                      : options.lookForExternalDecoder        ? findFfmpegProgram()
                                                              : juce::File();
    request.media = file;
    request.timeoutMs = options.externalTimeoutMs;
    const auto decoded = decodeWithExternalProgram (request, cancel);
    if (! decoded.ok())
        return {};

    juce::WavAudioFormat wav;
    // Passing true frees the stream if the WAV cannot be opened; on success the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (decoded.getWavFile().createInputStream().release(), true));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return {};
    // No intro is skipped for decoded output.
    return analyseTempoOfReader (*reader, true, cancel);
}
