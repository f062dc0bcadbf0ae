#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegDecoding.h"

namespace
{
constexpr int ioBufferSize = 32768;
constexpr double seekPrerollSeconds = 0.25; // decoders that carry state across frames settle within this
constexpr double decodeOnLimitSeconds = 10.0; // reads this far ahead are cheaper to decode than to seek
constexpr double endToleranceSeconds = 0.25; // encoder delay and padding, a last frame cut short

// A reader used on a background thread stops reading as soon as that thread is asked to exit, so
// the thread can be joined within its bound even while FFmpeg is in a long open or read.
bool readingThreadShouldStop()
{
    return juce::Thread::currentThreadShouldExit();
}

int interruptWhenThreadExits (void*)
{
    return readingThreadShouldStop() ? 1 : 0;
}

int readFromStream (void* opaque, uint8_t* buffer, int size)
{
    if (readingThreadShouldStop())
        return AVERROR_EXIT;

    auto* stream = static_cast<juce::InputStream*> (opaque);
    const int n = stream->read (buffer, size);
    return n > 0 ? n : AVERROR_EOF;
}

int64_t seekInStream (void* opaque, int64_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*> (opaque);

    if (whence == AVSEEK_SIZE)
        return stream->getTotalLength();

    whence &= ~AVSEEK_FORCE;
    juce::int64 target = offset;

    if (whence == SEEK_CUR)
        target += stream->getPosition();
    else if (whence == SEEK_END)
    {
        const auto length = stream->getTotalLength();

        if (length < 0)
            return -1;

        target += length;
    }
    else if (whence != SEEK_SET)
        return -1;

    if (target < 0 || ! stream->setPosition (target))
        return -1;

    return stream->getPosition();
}

// FFmpeg's positions in their native order map onto JUCE speaker types in the same order;
// a position without a JUCE counterpart becomes a discrete channel, which nothing that
// weighs channels by role accepts. Empty when the stream names no positions.
juce::AudioChannelSet speakerLayoutOf (const AVChannelLayout& channels)
{
    using CS = juce::AudioChannelSet;

    if (channels.order == AV_CHANNEL_ORDER_UNSPEC || channels.nb_channels <= 0)
        return {};

    CS set;
    for (int c = 0; c < channels.nb_channels; ++c)
    {
        auto type = (CS::ChannelType) (CS::discreteChannel0 + c);
        switch (av_channel_layout_channel_from_index (&channels, (unsigned int) c))
        {
            case AV_CHAN_FRONT_LEFT:            type = CS::left; break;
            case AV_CHAN_FRONT_RIGHT:           type = CS::right; break;
            case AV_CHAN_FRONT_CENTER:          type = CS::centre; break;
            case AV_CHAN_LOW_FREQUENCY:         type = CS::LFE; break;
            case AV_CHAN_BACK_LEFT:             type = CS::leftSurround; break;
            case AV_CHAN_BACK_RIGHT:            type = CS::rightSurround; break;
            case AV_CHAN_FRONT_LEFT_OF_CENTER:  type = CS::leftCentre; break;
            case AV_CHAN_FRONT_RIGHT_OF_CENTER: type = CS::rightCentre; break;
            case AV_CHAN_BACK_CENTER:           type = CS::centreSurround; break;
            case AV_CHAN_SIDE_LEFT:             type = CS::leftSurroundSide; break;
            case AV_CHAN_SIDE_RIGHT:            type = CS::rightSurroundSide; break;
            case AV_CHAN_TOP_CENTER:            type = CS::topMiddle; break;
            case AV_CHAN_TOP_FRONT_LEFT:        type = CS::topFrontLeft; break;
            case AV_CHAN_TOP_FRONT_CENTER:      type = CS::topFrontCentre; break;
            case AV_CHAN_TOP_FRONT_RIGHT:       type = CS::topFrontRight; break;
            case AV_CHAN_TOP_BACK_LEFT:         type = CS::topRearLeft; break;
            case AV_CHAN_TOP_BACK_CENTER:       type = CS::topRearCentre; break;
            case AV_CHAN_TOP_BACK_RIGHT:        type = CS::topRearRight; break;
            default:                            break;
        }

        // A JUCE set keeps its channels in type order: a stream in another order is not described.
        if (set.size() > 0 && (int) type <= (int) set.getTypeOfChannel (set.size() - 1))
            return {};

        set.addChannel (type);
    }

    return set;
}

class FFmpegAudioFormatReader : public juce::AudioFormatReader
{
public:
    FFmpegAudioFormatReader (juce::InputStream* stream, const juce::String& name)
        : juce::AudioFormatReader (stream, name)
    {
    }

    ~FFmpegAudioFormatReader() override
    {
        av_packet_free (&packet);
        av_frame_free (&frame);
        avcodec_free_context (&decoder);
        ffmpeg::closeInput (format);
    }

    /** Returns an error text, empty on success. */
    juce::String open()
    {
        ffmpeg::silenceLibraryLog();
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        format = avformat_alloc_context();

        if (packet == nullptr || frame == nullptr || format == nullptr)
            return "There is not enough memory to open the audio.";

        auto* ioBuffer = static_cast<uint8_t*> (av_malloc (ioBufferSize));
        auto* io = ioBuffer != nullptr ? avio_alloc_context (ioBuffer, ioBufferSize, 0, input, readFromStream, nullptr, seekInStream)
                                       : nullptr;

        if (io == nullptr)
        {
            av_free (ioBuffer);
            return "There is not enough memory to open the audio.";
        }

        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->interrupt_callback.callback = &interruptWhenThreadExits;

        AVDictionary* options = nullptr;
        av_dict_set (&options, "protocol_whitelist", "file", 0);
        int result = avformat_open_input (&format, "", nullptr, &options);
        av_dict_free (&options);

        if (result < 0)
        {
            // avformat_open_input frees the context but not custom I/O.
            av_freep (&io->buffer);
            avio_context_free (&io);
            format = nullptr;
            return "The audio could not be opened (" + ffmpeg::errorText (result) + ").";
        }

        // Lengths the container's header names (not guessed from the bit rate or the other streams).
        std::vector<int64_t> headerDurations;
        for (unsigned int i = 0; i < format->nb_streams; ++i)
            headerDurations.push_back (format->streams[i]->duration);

        if ((result = avformat_find_stream_info (format, nullptr)) < 0)
            return "The audio streams could not be read (" + ffmpeg::errorText (result) + ").";

        streamIndex = ffmpeg::openStreamDecoder (format, AVMEDIA_TYPE_AUDIO, true, decoder);

        if (streamIndex < 0 || decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)
            return "The file has no audio that can be decoded.";

        if (auto error = converter.open (*decoder); error.isNotEmpty())
            return error;

        const auto* stream = format->streams[streamIndex];
        // The file's tags (a tempo tag among them), the container's first; capped in count and length.
        for (const auto* tags : { format->metadata, stream->metadata })
            for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get (tags, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr && metadataValues.size() < 128;)
                if (const auto key = juce::String::fromUTF8 (e->key).substring (0, 64); ! metadataValues.containsKey (key))
                    metadataValues.set (key, juce::String::fromUTF8 (e->value).substring (0, 256));

        tick = ffmpeg::secondsPerTick (stream->time_base);
        sampleRate = decoder->sample_rate;
        numChannels = (unsigned int) decoder->ch_layout.nb_channels;
        layout = speakerLayoutOf (decoder->ch_layout);
        bitsPerSample = 32;
        usesFloatingPointData = true;

        // Sample 0 is the first sample the decoder hands out, as in any other decode of the file.
        juce::int64 firstTimestamp = AV_NOPTS_VALUE;

        if (! receiveFrame (firstTimestamp))
            return "The file has no audio frames that can be decoded.";

        origin = firstTimestamp != AV_NOPTS_VALUE ? (double) firstTimestamp * tick : 0.0;
        timeline.configure (sampleRate, tick, origin);

        if (! placeFrame (firstTimestamp, 0))
            return "The audio could not be converted.";

        double seconds = 0.0;

        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        {
            seconds = (double) stream->duration * tick - juce::jmax (0.0, origin - startSeconds (stream));
            lengthIsDeclared = (size_t) streamIndex < headerDurations.size()
                               && headerDurations[(size_t) streamIndex] != AV_NOPTS_VALUE
                               && headerDurations[(size_t) streamIndex] > 0;
        }
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        {
            seconds = (double) format->duration * 0.000001;
        }

        lengthInSamples = juce::jmax ((juce::int64) 0, (juce::int64) std::llround (seconds * sampleRate));
        return {};
    }

    // The stream's speaker positions, so that loudness weights each channel by its role.
    juce::AudioChannelSet getChannelLayout() override
    {
        return layout.size() == (int) numChannels ? layout : juce::AudioChannelSet::canonicalChannelSet ((int) numChannels);
    }

    // Once the audio is found damaged (a packet that would not decode with more audio after it, a
    // read error, a stream that ends well before the length its header names; a seek clears it),
    // reads give silence there and return false, so that a whole-file reader (the analyses) does
    // not take the silence for the song. Playback ignores the result.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        auto clear = [&] (int offset, int num)
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + offset, num);
        };

        int done = 0;
        bool sought = false;

        while (done < numSamples)
        {
            const auto wanted = startSampleInFile + done;
            const auto decodedEnd = decodedStart + decoded.getNumSamples() - decodedOffset;

            if (wanted < 0 || (sought && wanted < decodedStart))
            {
                // Before the file, or before the first sample a seek could reach: silence.
                const auto limit = wanted < 0 ? (juce::int64) 0 : decodedStart;
                const int gap = (int) juce::jmin ((juce::int64) (numSamples - done), limit - wanted);
                clear (done, gap);
                done += gap;
                continue;
            }

            if (wanted >= decodedStart && wanted < decodedEnd)
            {
                const int offset = decodedOffset + (int) (wanted - decodedStart);
                const int num = (int) juce::jmin ((juce::int64) (numSamples - done), decodedEnd - wanted);

                for (int ch = 0; ch < numDestChannels; ++ch)
                    if (destChannels[ch] != nullptr)
                        juce::FloatVectorOperations::copy (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done,
                                                           decoded.getReadPointer (juce::jmin (ch, decoded.getNumChannels() - 1), offset), num);

                done += num;
                continue;
            }

            if (wanted >= decodedEnd && wanted - decodedEnd < (juce::int64) (decodeOnLimitSeconds * sampleRate))
            {
                if (decodeNext (0))
                    continue;

                if (endOfStream)
                {
                    clear (done, numSamples - done);
                    checkEndAgainstDeclaredLength();
                    return ! damaged;
                }
            }

            if (sought || ! seekTo (wanted))
            {
                clear (done, numSamples - done);
                return ! damaged;
            }

            sought = true;
        }

        return ! damaged;
    }

private:
    static double startSeconds (const AVStream* stream)
    {
        return stream->start_time != AV_NOPTS_VALUE ? (double) stream->start_time * ffmpeg::secondsPerTick (stream->time_base) : 0.0;
    }

    /** Next decoded frame of the audio stream into `frame`; false at the end or on a hard error. */
    bool receiveFrame (juce::int64& timestamp)
    {
        for (;;)
        {
            const int result = avcodec_receive_frame (decoder, frame);

            if (result >= 0)
            {
                if (frame->nb_samples <= 0)
                {
                    av_frame_unref (frame);
                    continue;
                }

                timestamp = frame->best_effort_timestamp;
                return true;
            }

            if (result != AVERROR (EAGAIN))
            {
                // An error while the decoder hands out its last frames is a short last frame.
                if (result != AVERROR_EOF && ! drainSent)
                    damaged = true;

                endOfStream = true;
                return false;
            }

            if (drainSent)
            {
                endOfStream = true;
                return false;
            }

            const int read = av_read_frame (format, packet);

            if (read < 0)
            {
                // A read error (or a cancel) is damage; the end of the file is not. Either way the
                // decoder hands out what it still holds.
                if (read != AVERROR_EOF || (format->pb != nullptr && format->pb->error != 0))
                    damaged = true;

                drainSent = true;
                avcodec_send_packet (decoder, nullptr);
                continue;
            }

            if (packet->stream_index == streamIndex && packet->size > 0)
            {
                // A packet that would not decode is only harmless as the last one (a cut last frame):
                // with more audio after it, the file is damaged inside.
                if (undecodedPacket)
                    damaged = true;

                const int sent = avcodec_send_packet (decoder, packet);
                undecodedPacket = sent < 0 && sent != AVERROR (EAGAIN);
            }

            av_packet_unref (packet);
        }
    }

    /** Converts the received frame and places it; false when the conversion failed. */
    bool placeFrame (juce::int64 timestamp, juce::int64 floorSample)
    {
        const auto placement = timeline.place (timestamp, frame->nb_samples, floorSample);

        if (placement.numSamples <= 0)
        {
            av_frame_unref (frame);
            decodedStart = placement.startSample;
            decodedOffset = decoded.getNumSamples(); // nothing of this frame is kept
            return true;
        }

        const auto error = converter.convert (*frame, decoded);
        av_frame_unref (frame);

        if (error.isNotEmpty())
        {
            decoded.setSize (decoded.getNumChannels(), 0);
            decodedOffset = 0;
            damaged = true;
            return false;
        }

        decodedStart = placement.startSample;
        decodedOffset = placement.skipSamples;
        return true;
    }

    bool decodeNext (juce::int64 floorSample)
    {
        juce::int64 timestamp = AV_NOPTS_VALUE;

        while (receiveFrame (timestamp))
            if (placeFrame (timestamp, floorSample))
                return true;

        return false;
    }

    bool seekTo (juce::int64 target)
    {
        const double seconds = origin + (double) target / sampleRate - seekPrerollSeconds;

        const auto timestamp = (juce::int64) std::floor (seconds / tick);

        // Some demuxers (MP3) cannot seek before their first timestamp: then go to the start.
        if (av_seek_frame (format, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0
            && av_seek_frame (format, streamIndex, juce::jmax ((juce::int64) 0, timestamp), AVSEEK_FLAG_BACKWARD) < 0)
            return false;

        ffmpeg::restartAudioDecoder (format, streamIndex, decoder);
        timeline.restart();
        endOfStream = false;
        drainSent = false;
        damaged = false;
        undecodedPacket = false;
        decodedStart = 0;
        decoded.setSize (decoded.getNumChannels(), 0, false, false, true);
        decodedOffset = 0;

        // Decode up to the frame that holds the target; earlier frames are dropped on the way.
        while (decodeNext (target))
        {
            const auto end = decodedStart + decoded.getNumSamples() - decodedOffset;

            if (end > target)
                return true;
        }

        return false;
    }

    // Called once the stream has ended: audio that stops well short of the length the header
    // names was cut off (a truncated file, or a stretch the demuxer skipped as unreadable).
    void checkEndAgainstDeclaredLength()
    {
        const auto decodedEnd = decodedStart + decoded.getNumSamples() - decodedOffset;

        if (lengthIsDeclared && decodedEnd < lengthInSamples - (juce::int64) (endToleranceSeconds * sampleRate))
            damaged = true;
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    double tick = 0.0, origin = 0.0;
    ffmpeg::PlanarFloatConverter converter;
    ffmpeg::AudioFrameTimeline timeline;

    juce::AudioChannelSet layout;        // empty when the stream names no positions
    juce::AudioBuffer<float> decoded;    // the last decoded frame
    juce::int64 decodedStart = 0;        // sample index of decoded[decodedOffset]
    int decodedOffset = 0;
    bool endOfStream = false, drainSent = false;
    bool damaged = false, undecodedPacket = false;
    bool lengthIsDeclared = false;
};
} // namespace

FFmpegAudioFormat::FFmpegAudioFormat()
    : juce::AudioFormat ("FFmpeg compressed audio", juce::StringArray (".mp3", ".wma"))
{
}

std::unique_ptr<juce::AudioFormatReader> FFmpegAudioFormat::openReader (std::unique_ptr<juce::InputStream> sourceStream, juce::String& error)
{
    error.clear();

    if (sourceStream == nullptr)
    {
        error = "There is no audio to open.";
        return {};
    }

    auto reader = std::make_unique<FFmpegAudioFormatReader> (sourceStream.release(), getFormatName());
    error = reader->open();

    if (error.isNotEmpty())
        return {};

    return reader;
}

juce::AudioFormatReader* FFmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<FFmpegAudioFormatReader> (sourceStream, getFormatName());

    if (reader->open().isEmpty())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr; // the caller keeps its stream to try another format

    return nullptr;
}

void registerDazodAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    manager.registerFormat (new FFmpegAudioFormat(), false);
}
