#pragma once

#include "common/JuceHeaders.h"
#include "media/AudioReaderFactory.h"

#include <functional>
#include <vector>

/*  The tempo of one audio or video file, with a confidence and a rough metre: a tempo tag
    when the file carries a plausible one, else an onset envelope of up to 90 s of the audio,
    its autocorrelation over the lags of 45..240 BPM with a mild prior around 120, checks of
    half and double tempo, and a check of the beat grouping.

    Plain computation on the calling thread with its own readers; nothing is shared. The
    cancel function is asked between reads, between lags and while an external decode runs.
*/

/** All zero / false: no result. */
struct TrackTempoEstimate
{
    double bpm = 0.0;               ///< 45..240, one decimal; 0 when none was found
    double confidence = 0.0;        ///< 0..1 (1 for a tag)
    bool fromTag = false;
    double beatBpm = 0.0;           ///< the beat-level tempo the metre check chose
    double feelBpm = 0.0;           ///< beatBpm x 2/3 for a compound metre, else beatBpm
    double beatConfidence = 0.0;
    double metreConfidence = 0.0;
    int metreNumerator = 0;         ///< 2, 3, 4 (over 4) or 6, 9, 12 (over 8); 0 when none
    int metreDenominator = 0;       ///< 4, 8 or 0
};

using TempoCancel = std::function<bool()>;

struct TrackTempoOptions
{
    /** Opens the file; null: the program's formats by extension (WAV, AIFF, FLAC, Ogg, MP3...). */
    AudioReaderFactory openReader;
    /** The decoder for files no reader opens; a non-existent file: none (such files get no tempo).
        Left empty, the ffmpeg program is looked for beside the executable and on the PATH. */
    juce::File externalDecoder;
    bool lookForExternalDecoder = true;
    int externalTimeoutMs = 120000;
};

/** The tempo a file's metadata names under "TBPM", "BPM", "bpm", "tempo" or "TEMPO" (first
    plausible one: digits and "." kept, 45..240), else 0. */
double readTagBpm (const juce::AudioFormatReader& reader);

TrackTempoEstimate analyseTrackBpm (const juce::File& file, const TempoCancel& cancel, const TrackTempoOptions& options = {});

/** The audio analysis of an open reader (no tag check). decodedExternally: the reader already
    starts 5 s in and ends at 90 s, so nothing more is skipped. */
TrackTempoEstimate analyseTempoOfReader (juce::AudioFormatReader& reader, bool decodedExternally, const TempoCancel& cancel);

/** The onset analysis' frame rate: the hop is the sample rate / 100 (nearest), 128..4096 samples. */
int tempoHopSamples (double sampleRate) noexcept;
