/*
 * Wraps the FFmpeg calls that open a stream's decoder, replace it after a seek and close an input
 * together with any custom I/O it owns. PlanarFloatConverter keeps one libswresample context that
 * turns a decoded frame into planar float at the same rate. It sets itself up again whenever a
 * frame's channel count, sample format or rate differs from the ones it was last configured with.
 * AudioFrameTimeline maps frame timestamps to sample indexes and snaps a frame that starts near
 * the previous frame's end onto that end. It then trims whatever lies before a floor sample.
 * configure must run before place, and restart drops the link to the previous frame.
 */
#include "media/FFmpegDecoding.h"

#include <cmath>
#include <mutex>

namespace ffmpeg
{
void silenceLibraryLog()
{
    static std::once_flag once;
    // call_once sets the level once per process, even when several threads open media at the same
    // moment.
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}

juce::String errorText (int errorCode)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror (errorCode, text, sizeof (text));
    return juce::String::fromUTF8 (text);
}

double secondsPerTick (AVRational timeBase) noexcept
{
    // For example, {1, 44100} gives 1/44100 s per tick, while a zero or negative part falls back
    // to microseconds.
    if (timeBase.num > 0 && timeBase.den > 0)
        return (double) timeBase.num / (double) timeBase.den;

    return 1.0 / 1000000.0;
}

int openStreamDecoder (AVFormatContext* format, AVMediaType type, bool refcountedFrames, AVCodecContext*& context)
{
    context = nullptr;

    if (format == nullptr)
        return -1;

    // When no stream is found the index is negative, openDecoderForStream rejects it, and -1 comes
    // back.
    const int index = av_find_best_stream (format, type, -1, -1, nullptr, 0);
    return openDecoderForStream (format, index, refcountedFrames, context) ? index : -1;
}

bool openDecoderForStream (AVFormatContext* format, int index, bool refcountedFrames, AVCodecContext*& context)
{
    context = nullptr;

    if (format == nullptr || index < 0 || index >= (int) format->nb_streams)
        return false;

    const auto* codec = avcodec_find_decoder (format->streams[index]->codecpar->codec_id);

    if (codec == nullptr)
        return false;

    AVCodecContext* decoder = avcodec_alloc_context3 (codec);

    if (decoder == nullptr)
        return false;

    if (avcodec_parameters_to_context (decoder, format->streams[index]->codecpar) < 0)
    {
        avcodec_free_context (&decoder);
        return false;
    }

    // The decoder reads packet timestamps in the stream's time base.
    decoder->pkt_timebase = format->streams[index]->time_base;

    AVDictionary* options = nullptr;
    av_dict_set (&options, "refcounted_frames", refcountedFrames ? "1" : "0", 0);
    const int result = avcodec_open2 (decoder, codec, &options);
    av_dict_free (&options);

    if (result < 0)
    {
        avcodec_free_context (&decoder);
        return false;
    }

    context = decoder;
    return true;
}

bool restartAudioDecoder (AVFormatContext* format, int index, AVCodecContext*& context)
{
    AVCodecContext* fresh = nullptr;

    if (! openDecoderForStream (format, index, true, fresh))
    {
        // The old decoder is kept and only flushed, so the caller still has a working context.
        if (context != nullptr)
            avcodec_flush_buffers (context);

        return false;
    }

    // The old decoder is freed only once the fresh one has opened.
    avcodec_free_context (&context);
    context = fresh;
    return true;
}

void closeInput (AVFormatContext*& format)
{
    if (format == nullptr)
        return;

    // pb must be read before closing, because avformat_close_input frees the format context but
    // not a custom AVIOContext.
    AVIOContext* customIo = (format->flags & AVFMT_FLAG_CUSTOM_IO) != 0 ? format->pb : nullptr;
    avformat_close_input (&format);

    if (customIo != nullptr)
    {
        // avio_context_free does not free the I/O buffer, so it is released first.
        av_freep (&customIo->buffer);
        avio_context_free (&customIo);
    }
}

//==============================================================================
PlanarFloatConverter::~PlanarFloatConverter()
{
    close();
}

void PlanarFloatConverter::close()
{
    swr_free (&context);
    av_channel_layout_uninit (&layout);
    // A format of -1 and a rate of 0 match no frame, so the next convert reconfigures.
    format = -1;
    rate = 0;
}

juce::String PlanarFloatConverter::open (const AVCodecContext& decoder)
{
    return configure (decoder.ch_layout, decoder.sample_fmt, decoder.sample_rate);
}

juce::String PlanarFloatConverter::configure (const AVChannelLayout& newLayout, int sampleFormat, int sampleRate)
{
    // Closing first leaves the converter closed if this call fails, so a later convert tries
    // again.
    close();

    if (newLayout.nb_channels <= 0 || sampleRate <= 0 || sampleFormat < 0)
        return "The audio has no channels or no sample rate.";

    AVChannelLayout useLayout {};

    // An unspecified order names no speakers; the converter still needs a layout it can map.
    if (newLayout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default (&useLayout, newLayout.nb_channels);
    else if (av_channel_layout_copy (&useLayout, &newLayout) < 0)
        return "The audio channel layout could not be read.";

    // Layout and rate are the same on both sides; only the sample format changes, to FLTP.
    int result = swr_alloc_set_opts2 (&context, &useLayout, AV_SAMPLE_FMT_FLTP, sampleRate,
                                      &useLayout, (AVSampleFormat) sampleFormat, sampleRate, 0, nullptr);

    if (result >= 0 && context != nullptr)
        result = swr_init (context);

    if (result < 0 || context == nullptr)
    {
        swr_free (&context);
        av_channel_layout_uninit (&useLayout);
        return "The audio converter could not be opened (" + errorText (result) + ").";
    }

    // layout takes over the copy made into useLayout, and close uninitialises it.
    layout = useLayout;
    format = sampleFormat;
    rate = sampleRate;
    return {};
}

juce::String PlanarFloatConverter::convert (const AVFrame& frame, juce::AudioBuffer<float>& buffer)
{
    const int channels = frame.ch_layout.nb_channels;

    if (channels <= 0 || frame.nb_samples <= 0)
        return "The audio frame is empty.";

    // A frame with no rate of its own takes the last configured one, so a sample_rate of 0 with
    // rate 48000 is treated as 48000.
    const int frameRate = frame.sample_rate > 0 ? frame.sample_rate : rate;

    // The channel count, format and rate are compared, not the channel order.
    if (context == nullptr || channels != layout.nb_channels || frame.format != format || frameRate != rate)
        if (auto error = configure (frame.ch_layout, frame.format, frameRate); error.isNotEmpty())
            return error;

    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != frame.nb_samples)
        buffer.setSize (channels, frame.nb_samples, false, false, true);

    // The pointer array only grows; it is reused for fewer channels.
    if (outputPointerCount < channels)
    {
        outputPointers.malloc ((size_t) channels);
        outputPointerCount = channels;
    }

    for (int ch = 0; ch < channels; ++ch)
        outputPointers[ch] = buffer.getWritePointer (ch);

    // The output room equals the input count, which is enough because the rates are equal.
    const int converted = swr_convert (context, reinterpret_cast<uint8_t**> (outputPointers.get()), frame.nb_samples,
                                       const_cast<const uint8_t**> (frame.extended_data), frame.nb_samples);

    if (converted < 0)
        return "The audio could not be converted (" + errorText (converted) + ").";

    // Same rate in and out: the converter holds nothing back, but keep the shape honest anyway.
    if (converted < frame.nb_samples)
        buffer.setSize (channels, converted, true, false, true);

    return {};
}

//==============================================================================
void AudioFrameTimeline::configure (double sampleRate, double tick, double originSeconds) noexcept
{
    rate = sampleRate;
    tickSeconds = tick;
    origin = originSeconds;
    // One timestamp tick of rounding either way is not a gap.
    tolerance = juce::jmax ((juce::int64) 1, (juce::int64) std::ceil (tick * sampleRate) + 1);
    // -1 means there is no previous frame to continue from.
    expectedNext = -1;
}

juce::int64 AudioFrameTimeline::secondsToSample (double seconds) const noexcept
{
    // For example, 1.5 s with origin 0 at 48000 Hz rounds to sample 72000.
    return (juce::int64) std::llround ((seconds - origin) * rate);
}

AudioFramePlacement AudioFrameTimeline::place (juce::int64 timestamp, int frameSamples, juce::int64 floorSample) noexcept
{
    AudioFramePlacement p;

    juce::int64 start;

    // A frame without a timestamp continues the previous one, or starts at the floor if it is the
    // first frame.
    if (timestamp == AV_NOPTS_VALUE)
        start = expectedNext >= 0 ? expectedNext : floorSample;
    else
        start = secondsToSample ((double) timestamp * tickSeconds);

    // For example, with expectedNext at 44100 and a frame stamped 1.001 s at 44100 Hz, the frame
    // maps to 44144, and 44 ≤ 46 snaps it back to 44100.
    if (expectedNext >= 0 && std::abs (start - expectedNext) <= tolerance)
        start = expectedNext;

    const juce::int64 end = start + frameSamples;
    // This is updated even for a frame dropped below, so the next frame still chains on.
    expectedNext = end;

    if (end <= floorSample)
    {
        // numSamples stays 0 and startSample is reported, so the caller can tell a dropped frame
        // from a frame with a negative start.
        p.startSample = start;
        return p;
    }

    // For example, start 1000, 1152 samples and floor 1500 give skip 500, startSample 1500 and
    // numSamples 652; a start past the floor skips nothing.
    const juce::int64 skip = juce::jmax ((juce::int64) 0, floorSample - start);
    p.skipSamples = (int) skip;
    p.startSample = start + skip;
    p.numSamples = frameSamples - (int) skip;
    return p;
}
} // namespace ffmpeg
