/*
 * Checks that the audio and picture converters report a failure as a text and never as a crash.
 * Each test walks a table of cases: the valid ones must succeed with an empty text, and each
 * broken one must give a non-empty text. A converter whose open failed must also refuse to
 * convert, and a failed scaler must leave its output pointer null.
 */
#include <gtest/gtest.h>

#include "media/FFmpegDecoding.h"
#include "media/FFmpegVideoComponent.h"

extern "C"
{
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

// Converters that cannot be made come back as error texts: the caller shows or returns them.

TEST (FFmpegConverters, AudioConverterThatCannotOpenGivesAnErrorText)
{
    // The first two rows must open; each later row breaks one parameter, from a missing channel
    // count to a sample format past the last valid one.
    struct Case { const char* what; int channels; int sampleFormat; int sampleRate; bool opens; };
    const Case cases[] = {
        { "stereo 16-bit", 2, AV_SAMPLE_FMT_S16, 44100, true },
        { "mono planar float", 1, AV_SAMPLE_FMT_FLTP, 48000, true },
        { "no channels", 0, AV_SAMPLE_FMT_S16, 44100, false },
        { "no sample rate", 2, AV_SAMPLE_FMT_S16, 0, false },
        { "no sample format", 2, AV_SAMPLE_FMT_NONE, 44100, false },
        { "sample format out of range", 2, AV_SAMPLE_FMT_NB, 44100, false },
    };

    ffmpeg::silenceLibraryLog();

    for (const auto& c : cases)
    {
        AVCodecContext* decoder = avcodec_alloc_context3 (nullptr);
        ASSERT_NE (decoder, nullptr);
        // With the layout cleared first, the zero-channel case reaches open with no layout at all.
        // The other cases get only the default layout for their channel count.
        av_channel_layout_uninit (&decoder->ch_layout);

        if (c.channels > 0)
            av_channel_layout_default (&decoder->ch_layout, c.channels);

        decoder->sample_fmt = (AVSampleFormat) c.sampleFormat;
        decoder->sample_rate = c.sampleRate;

        ffmpeg::PlanarFloatConverter converter;
        const auto error = converter.open (*decoder);
        EXPECT_EQ (error.isEmpty(), c.opens) << c.what << ": " << error;

        if (! c.opens)
        {
            // A closed converter refuses to convert instead of touching a missing context.
            AVFrame* frame = av_frame_alloc();
            // The frame carries the same broken parameters as the decoder, so convert is asked to
            // handle exactly what open rejected.
            frame->nb_samples = 16;
            frame->format = c.sampleFormat;
            frame->sample_rate = c.sampleRate;
            av_channel_layout_copy (&frame->ch_layout, &decoder->ch_layout);
            juce::AudioBuffer<float> out;
            EXPECT_TRUE (converter.convert (*frame, out).isNotEmpty()) << c.what;
            av_frame_free (&frame);
        }

        avcodec_free_context (&decoder);
    }
}

TEST (FFmpegConverters, PictureScalerThatCannotBeMadeGivesAnErrorText)
{
    // An empty error means the scaler must be made; any other text must match the returned error
    // exactly.
    struct Case { const char* what; int width, height, pixelFormat; const char* error; };
    const Case cases[] = {
        { "yuv420p", 64, 48, AV_PIX_FMT_YUV420P, "" },
        { "rgb24", 64, 48, AV_PIX_FMT_RGB24, "" },
        { "no format", 64, 48, AV_PIX_FMT_NONE, "The video's picture format is not known." },
        { "format out of range", 64, 48, AV_PIX_FMT_NB + 5, "The video's picture format is not known." },
        { "hardware surfaces", 64, 48, AV_PIX_FMT_VAAPI, "The video's picture format cannot be converted." },
        { "no size", 0, 0, AV_PIX_FMT_YUV420P, "The video's picture format cannot be converted." },
    };

    for (const auto& c : cases)
    {
        SwsContext* scaler = reinterpret_cast<SwsContext*> (&scaler); // anything but null
        const auto error = createPictureScaler (c.width, c.height, c.pixelFormat, scaler);
        EXPECT_EQ (error, juce::String (c.error)) << c.what;
        // This is checked both ways, so a failure must also reset the pointer, which is why it
        // starts non-null. Freeing it afterwards works for either outcome, because sws_freeContext
        // accepts null.
        EXPECT_EQ (scaler != nullptr, error.isEmpty()) << c.what;
        sws_freeContext (scaler);
    }
}
