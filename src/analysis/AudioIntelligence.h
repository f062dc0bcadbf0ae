#pragma once

#include "common/JuceHeaders.h"
#include "media/AudioReaderFactory.h"

#include <array>
#include <vector>

/*  Whole-song analysis: one pass over a media file measures its integrated loudness
    (BS.1770 through libebur128), sample peak, audible range, spectral balance and a set
    of 0..1 programme scores. It blocks the calling thread until the file is read, so every
    caller runs it on a background thread of its own.

    A call made on a juce::Thread stops early (and fails) when that thread is asked to exit,
    so a shut-down never waits for a whole song.
*/

/** Five-band balance: below 180 Hz, 180-500, 500-1800, 1800-6000 and above 6000 Hz. */
struct AudioBandBalance
{
    bool valid = false;
    std::array<float, 5> share {};
};

/** 24-band balance centred from 50 Hz to 12 kHz. */
struct AudioTonalMap
{
    static constexpr int numBands = 24;
    bool valid = false;
    std::array<float, numBands> share {};
};

/** Details of the most recent analysis on the calling thread. */
struct AudioIntelligenceDetails
{
    bool valid = false;
    int sourceLayout = 0;   ///< 0 unknown, 1 mono, 2 true stereo, 3 split, 4 one-sided, 5 duplicated mono, 6 multitrack
    float fullness = 0.5f;
    float transientActivity = 0.5f;
    float dynamicMovement = 0.45f;
    float sustain = 0.45f;
    float vocalBandMasking = 0.45f;
    float stereoWidth = 0.45f;
    float channelAsymmetry = 0.0f;
    float channelCorrelation = 0.0f;
    std::vector<float> blockLevels; ///< every 20 ms block in dB, -60..0, in time order
};

/** One instance per thread; read it on the thread that made the call, straight after it. */
extern thread_local AudioIntelligenceDetails lastAudioIntelligenceDetails;

/** The cut-off frequencies between the 24 tonal-map bands (geometric means of the centres). */
const std::array<double, AudioTonalMap::numBands - 1>& tonalMapBandEdges();

/** Measures one file. Outputs lufs..durationSeconds are always written; the pointers are
    optional (null = not wanted, its work is skipped). Every output is set to its default at
    entry, so a failed call leaves the defaults. Returns false for a missing or unreadable
    file, more than six channels, a channel layout outside the loudness channel table, less
    than 0.4 s of audio, or a loudness that is not finite within -100..+10 LUFS. */
bool analyseAudioIntelligence (const AudioReaderFactory& openReader,
                               const juce::File& file,
                               double& lufs,
                               double& peakDb,
                               double& audibleStartSeconds,
                               double& audibleEndSeconds,
                               double& durationSeconds,
                               AudioBandBalance* bandBalance = nullptr,
                               float* transientActivity = nullptr,
                               float* dynamicMovement = nullptr,
                               float* stereoWidth = nullptr,
                               float* sustain = nullptr,
                               AudioBandBalance* bedBandBalance = nullptr,
                               float* bedTransientActivity = nullptr,
                               float* bedDynamicMovement = nullptr,
                               float* bedStereoWidth = nullptr,
                               float* bedSustain = nullptr,
                               float* bedVocalResistance = nullptr,
                               AudioTonalMap* tonalMap = nullptr);

/** Scope guard for a temporary file a background job made: deletes it (if it still is a
    file) when the guard leaves scope by any path; a failed delete is ignored. */
class TemporaryFileRemoval
{
public:
    explicit TemporaryFileRemoval (juce::File f) : file (std::move (f)) {}
    ~TemporaryFileRemoval();
    TemporaryFileRemoval (TemporaryFileRemoval&& other) noexcept : file (std::move (other.file)) { other.file = juce::File(); }
    TemporaryFileRemoval (const TemporaryFileRemoval&) = delete;
    TemporaryFileRemoval& operator= (const TemporaryFileRemoval&) = delete;
    TemporaryFileRemoval& operator= (TemporaryFileRemoval&&) = delete;

private:
    juce::File file;
};

[[nodiscard]] TemporaryFileRemoval deleteTemporaryFileIfExists (const juce::File& file);
