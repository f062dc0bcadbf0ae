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

/** How a song's channels carry its sound. */
enum class AudioSourceLayout { unknown = 0, mono = 1, trueStereo = 2, split = 3, oneSided = 4, duplicatedMono = 5, multitrack = 6 };

/** Details of an analysis that measured blocks (any block score or the bed was wanted). */
struct AudioIntelligenceDetails
{
    bool valid = false;
    AudioSourceLayout sourceLayout = AudioSourceLayout::unknown;
    float fullness = 0.5f;
    float transientActivity = 0.5f;
    float dynamicMovement = 0.45f;
    float sustain = 0.45f;
    float vocalBandMasking = 0.45f;
    float stereoWidth = 0.45f;
    float channelAsymmetry = 0.0f;
    float channelCorrelation = 0.0f;
    /// -1 (all left) .. +1 (all right): (right energy - left energy) / both; 0 for silence or mono.
    float channelBalance = 0.0f;
    std::vector<float> blockLevels; ///< every 20 ms block in dB, -60..0, in time order
};

/** One file to measure. The loudness, peak, audible range and length are always measured;
    each optional measurement only when wanted (its work is skipped otherwise). */
struct AudioIntelligenceRequest
{
    juce::File file;
    bool bandBalance = false;
    bool transientActivity = false;
    bool dynamicMovement = false;
    bool stereoWidth = false;
    bool sustain = false;
    bool bedBandBalance = false;
    bool bedTransientActivity = false;
    bool bedDynamicMovement = false;
    bool bedStereoWidth = false;
    bool bedSustain = false;
    bool bedVocalResistance = false;
    bool tonalMap = false;
};

/** What an analysis found. A failed analysis, and a measurement not asked for, keep the
    defaults below. */
struct AudioIntelligenceResult
{
    bool ok = false;
    double lufs = 0.0;
    double peakDb = -100.0;
    double audibleStartSeconds = 0.0;
    double audibleEndSeconds = 0.0;
    double durationSeconds = 0.0;
    AudioBandBalance bandBalance;
    float transientActivity = 0.5f;
    float dynamicMovement = 0.5f;
    float stereoWidth = 0.5f;
    float sustain = 0.45f;
    AudioBandBalance bedBandBalance;
    float bedTransientActivity = 0.5f;
    float bedDynamicMovement = 0.5f;
    float bedStereoWidth = 0.5f;
    float bedSustain = 0.45f;
    float bedVocalResistance = 0.0f;
    AudioTonalMap tonalMap;
    AudioIntelligenceDetails details;
};

/** The cut-off frequencies between the 24 tonal-map bands (geometric means of the centres). */
const std::array<double, AudioTonalMap::numBands - 1>& tonalMapBandEdges();

/** Measures one file. Fails (ok false) for a missing or unreadable file, more than six
    channels, a channel layout outside the loudness channel table, less than 0.4 s of audio,
    or a loudness that is not finite within -100..+10 LUFS. */
AudioIntelligenceResult analyseAudioIntelligence (const AudioReaderFactory& openReader, const AudioIntelligenceRequest& request);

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
