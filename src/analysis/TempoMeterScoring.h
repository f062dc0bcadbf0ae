#pragma once

#include <vector>


// The tempo range every tempo estimate keeps to.
inline constexpr double minTempoBpm = 45.0;
inline constexpr double maxTempoBpm = 240.0;
/*  Rhythm judges that work on envelopes a whole-song analysis has already
    produced. They are pure functions on local vectors: no I/O, no shared
    state, safe to call from any thread (they run on analysis threads).
*/

/** How well one candidate tempo explains an onset envelope. */
struct TempoCandidateScore
{
    double bpm = 0.0;
    double periodicity = 0.0;        ///< envelope autocorrelation at the beat period, 0..1
    double beatSalience = 0.0;       ///< how much the best beat grid stands out, 0..1
    double meterScore = 0.0;         ///< score of the best bar grouping, 0..1
    double meterMargin = 0.0;        ///< best grouping minus the runner-up, >= 0
    int meter = 0;                   ///< 2, 3 or 4 beats per bar, 0 when not scored
    bool compound = false;           ///< a dotted grouping at 1.5 x the period fits better
    int compoundBeats = 0;           ///< 6, 9 or 12 when compound
    double compoundConfidence = 0.0; ///< 0..1 when compound
    double total = 0.0;              ///< overall score used to compare candidates
};

/** Raw (not mean-removed) normalised autocorrelation of e at lag nint(lag), 0..1. */
double envelopeAutocorrelation (const std::vector<double>& e, double lagFrames);

/** The best-phase series of beat strengths at the given period; salience is 0..1. */
std::vector<double> beatGridSeries (const std::vector<double>& e, double periodFrames, double& salience);

/** Mean-removed normalised autocorrelation at an integer lag, 0..1. */
double lagCorrelation (const std::vector<double>& x, int lag);
double lagCorrelation (const std::vector<float>& x, int lag);

/** Accent-and-periodicity score of grouping a beat series in bars of n, 0..1. */
double meterScore (const std::vector<double>& beats, int beatsPerBar);

/** The same idea on a window of z-scored beat strengths, with its own weighting. */
double meterWindowScore (const std::vector<float>& z, int start, int length, int beatsPerBar);

double medianOf (std::vector<double> values);

/** Scores one candidate tempo against an onset envelope of framesPerSecond values per second.
    isCurrentEstimate gives the caller's present answer a small bonus so that ties keep it. */
TempoCandidateScore scoreTempoCandidate (const std::vector<double>& onsetEnvelope,
                                         double framesPerSecond,
                                         double bpm,
                                         bool isCurrentEstimate);

/** Tracks beats at a known tempo through 20 ms block levels (dB) and answers whether the
    song moves in bars of three. confidence is 0 unless at least 60 beats were tracked. */
bool detectTripleMeter (const std::vector<float>& blockLevelsDb, double bpm, float& confidence);
