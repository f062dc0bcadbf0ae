#pragma once

// FFmpeg pieces shared by the media decode thread and the FFmpeg audio format reader:
// opening an input, opening a stream's decoder, converting decoded audio to planar float
// and placing decoded audio frames on a sample timeline.

#include "common/JuceHeaders.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ffmpeg
{
/** FFmpeg writes nothing to the console: its failures come back as error texts. Safe to call often. */
void silenceLibraryLog();

/** FFmpeg's text for an error code. */
juce::String errorText (int errorCode);

/** Seconds per tick of a time base; 1 / 1000000 when the base is not usable. */
double secondsPerTick (AVRational timeBase) noexcept;

/** Finds the best stream of the type and opens its decoder into `context`.
    Returns the stream index, or -1 (context left null) when there is no usable stream. */
int openStreamDecoder (AVFormatContext* format, AVMediaType type, bool refcountedFrames, AVCodecContext*& context);

/** Opens the decoder of one stream into `context`; false (context null) when it cannot. */
bool openDecoderForStream (AVFormatContext* format, int index, bool refcountedFrames, AVCodecContext*& context);

/** Replaces an audio decoder with a fresh one for a seek. Flushing alone leaves state behind in
    some decoders (AAC), so the first and last frames after a seek would differ from a clean decode.
    Falls back to flushing when a fresh decoder cannot be opened. */
bool restartAudioDecoder (AVFormatContext* format, int index, AVCodecContext*& context);

/** Frees a format context whether it was opened or only allocated, and any custom I/O it had. */
void closeInput (AVFormatContext*& format);

/** Converts decoded audio frames of any sample format to planar float at the same rate.
    The converter follows the frame's own layout and format, so a decoder that changes its
    output mid-stream still converts. */
class PlanarFloatConverter
{
public:
    PlanarFloatConverter() = default;
    ~PlanarFloatConverter();

    /** Opens the converter for a decoder's current output. Returns an error text, empty on success. */
    juce::String open (const AVCodecContext& decoder);
    void close();

    /** Converts the frame into `buffer`, which is resized only when the frame's shape differs from
        the last one. Returns an error text, empty on success. */
    juce::String convert (const AVFrame& frame, juce::AudioBuffer<float>& buffer);

private:
    juce::String configure (const AVChannelLayout& layout, int sampleFormat, int sampleRate);

    SwrContext* context = nullptr;
    AVChannelLayout layout {};
    int format = -1, rate = 0;
    juce::HeapBlock<float*> outputPointers;
    int outputPointerCount = 0;

    JUCE_DECLARE_NON_COPYABLE (PlanarFloatConverter)
};

/** Where a decoded audio frame goes on the sample timeline of its stream.
    Decoders hand frames one after the other; their timestamps can be coarser than a sample
    (Matroska and ASF use milliseconds), so a frame that starts within one timestamp tick of
    where the previous frame ended is taken as contiguous, and only a real jump starts a new run. */
struct AudioFramePlacement
{
    juce::int64 startSample = 0; // sample index of the first sample kept
    int skipSamples = 0;         // leading samples of the frame that are dropped
    int numSamples = 0;          // samples kept (0: the whole frame lies before the floor)
};

class AudioFrameTimeline
{
public:
    /** sampleRate: the decoder's rate; secondsPerTick: the stream's time base; originSeconds: media
        time of sample 0. */
    void configure (double sampleRate, double secondsPerTick, double originSeconds) noexcept;

    /** Forget the previous frame (after a seek or a reset). */
    void restart() noexcept { expectedNext = -1; }

    /** Places a frame with the given timestamp (AV_NOPTS_VALUE when unknown) and length, dropping
        whatever lies before `floorSample`. */
    AudioFramePlacement place (juce::int64 timestamp, int frameSamples, juce::int64 floorSample) noexcept;

    juce::int64 secondsToSample (double seconds) const noexcept;
    double getSampleRate() const noexcept { return rate; }

private:
    double rate = 0, tickSeconds = 0, origin = 0;
    juce::int64 tolerance = 1;
    juce::int64 expectedNext = -1;
};
} // namespace ffmpeg
