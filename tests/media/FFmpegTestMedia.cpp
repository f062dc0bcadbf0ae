/*
 * Makes encoded test media on demand and provides helpers that compare decoded audio. MediaSet
 * encodes a two-second sweep WAV with the ffmpeg program for one codec and channel count, then
 * decodes it back with ffmpeg to get the reference. Each result is cached under a mutex.
 * readFromReader pulls blocks from a reader. findLag and maxDifference align a read with its
 * reference and measure the error. The byte helpers make noise and CDG data.
 */
#include "media/FFmpegTestMedia.h"
#include "media/FFmpegMediaReader.h"

#include <cmath>
#include <map>
#include <mutex>

namespace
{
// Made on first use, one file at a time: each test process makes only what its tests read.
struct MediaSet
{
    // outputRate is the sample rate after encoding, and frameSamples is the length of one codec
    // frame, which the seek tests use as their tolerance.
    struct Codec
    {
        const char* name;
        const char* extension;
        juce::StringArray args;
        double outputRate;
        int frameSamples;
    };

    ScopedTempFolder folder;
    std::mutex mutex;
    // The map owns every made entry, so a returned pointer stays valid for the set's lifetime.
    std::map<juce::String, std::unique_ptr<EncodedMedia>> made;

    MediaSet()
    {
        // JUCE's leak counter of AudioBuffer is a static made on first use: make it before this set,
        // so that it is destroyed after the set's buffers at exit.
        juce::AudioBuffer<float> first;
    }

    const EncodedMedia* get (const juce::String& name)
    {
        // The names are built from each codec name plus "-stereo" or "-mono", for example
        // "opus-mono".
        static const Codec codecs[] = {
            { "aac", ".m4a", { "-c:a", "aac", "-b:a", "128k" }, 44100, 1024 },
            { "mp3", ".mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, 44100, 1152 },
            { "wma", ".wma", { "-c:a", "wmav2", "-b:a", "128k" }, 44100, 2048 },
            { "opus", ".mkv", { "-c:a", "libopus", "-b:a", "96k", "-ar", "48000" }, 48000, 960 },
            // Interleaved 16-bit samples: the one decoder here whose output is converted, not copied.
            { "pcm", ".mkv", { "-c:a", "pcm_s16le" }, 44100, 1024 },
        };

        // Making runs under the lock, so two threads asking for the same name don't encode it
        // twice.
        const std::lock_guard<std::mutex> l (mutex);

        if (auto it = made.find (name); it != made.end())
            return it->second.get();

        for (const auto& codec : codecs)
        {
            for (int channels : { 2, 1 })
            {
                const auto thisName = juce::String (codec.name) + (channels == 2 ? "-stereo" : "-mono");

                if (thisName != name)
                    continue;

                // One sweep WAV per channel count is shared by every codec.
                const auto wav = folder.getFile ("sweep" + juce::String (channels) + ".wav");

                if (! wav.existsAsFile() && ! makeSweepWav (wav, 2.0, 44100.0, channels))
                    return nullptr;

                auto m = std::make_unique<EncodedMedia>();
                m->name = name;
                m->file = folder.getFile (name + codec.extension);
                m->channels = channels;
                m->sampleRate = codec.outputRate;
                m->frameSamples = codec.frameSamples;

                juce::StringArray args { "-i", "file:" + wav.getFullPathName() };
                args.addArray (codec.args);
                args.add ("file:" + m->file.getFullPathName());

                // A failure returns null without caching anything, so a later call tries again.
                if (! runFfmpeg (args) || ! decodeWithFfmpeg (m->file, channels, m->reference))
                    return nullptr;

                return (made[name] = std::move (m)).get();
            }
        }

        return nullptr;
    }
};
} // namespace

const EncodedMedia& findEncodedTestMedia (const juce::String& name)
{
    // Built on the first call, so only the media that tests actually ask for is ever made.
    static MediaSet set;

    if (const auto* m = set.get (name))
        return *m;

    // Returned for unknown names or failed encodes. Tests detect it because its file does not
    // exist.
    static const EncodedMedia none;
    return none;
}

juce::AudioBuffer<float> readFromReader (FFmpegMediaReader& reader, int channels, int numSamples, int blockSize)
{
    juce::AudioBuffer<float> result (channels, numSamples);
    juce::AudioBuffer<float> block (channels, blockSize);

    for (int done = 0; done < numSamples;)
    {
        // The last block may be shorter, for example 88200 samples in 1024-sample blocks ends with
        // 136.
        const int n = juce::jmin (blockSize, numSamples - done);
        juce::AudioSourceChannelInfo info (&block, 0, n);
        // Waits up to 2 s before each block, so a slow decoder adds waiting rather than gaps of
        // silence.
        reader.waitForAudio (info, 2000);
        reader.getNextAudioBlock (info);

        for (int ch = 0; ch < channels; ++ch)
            result.copyFrom (ch, done, block, ch, 0, n);

        done += n;
    }

    return result;
}

// A positive lag means got runs later than reference. The compared window starts at referenceStart
// in the reference and at referenceStart + lag in got.
int findLag (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int maxLag, int referenceStart, int window)
{
    int bestLag = 0;
    double bestError = std::numeric_limits<double>::max();

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        // Lags whose window falls outside either buffer are skipped, and if none fits the result
        // is 0.
        if (referenceStart + lag < 0 || referenceStart + lag + window > got.getNumSamples()
            || referenceStart + window > reference.getNumSamples())
            continue;

        double error = 0;

        // Only channels present in both buffers are compared.
        for (int ch = 0; ch < juce::jmin (got.getNumChannels(), reference.getNumChannels()); ++ch)
        {
            const float* a = got.getReadPointer (ch, referenceStart + lag);
            const float* b = reference.getReadPointer (ch, referenceStart);

            for (int i = 0; i < window; ++i)
                error += std::abs (a[i] - b[i]);
        }

        if (error < bestError)
        {
            bestError = error;
            bestLag = lag;
        }
    }

    return bestLag;
}

float maxDifference (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int lag)
{
    float worst = 0;
    const int first = juce::jmax (0, -lag);
    // Compares only the overlap. With lag 3 and a reference of 88200 samples, i runs over 0..88199
    // against got[3..88202]. With lag -3, i starts at 3.
    const int last = juce::jmin (reference.getNumSamples(), got.getNumSamples() - lag);

    for (int ch = 0; ch < juce::jmin (got.getNumChannels(), reference.getNumChannels()); ++ch)
        for (int i = first; i < last; ++i)
            worst = juce::jmax (worst, std::abs (got.getSample (ch, i + lag) - reference.getSample (ch, i)));

    return worst;
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    // A file that cannot be loaded gives an empty block.
    file.loadFileAsData (data);
    return data;
}

juce::MemoryBlock noiseBytes (size_t size, int seed)
{
    juce::MemoryBlock data (size);
    // A fixed seed gives the same bytes on every call.
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        data[i] = (char) random.nextInt (256);

    return data;
}

juce::MemoryBlock makeCdgBytes (int seconds)
{
    juce::MemoryBlock data;
    // An instruction of -1 writes an all-zero packet; any other writes 0x09, the instruction and a
    // 16-byte payload.
    auto packet = [&] (int instruction, const uint8_t* payload)
    {
        uint8_t p[24] = {};

        if (instruction >= 0)
        {
            p[0] = 0x09;
            p[1] = (uint8_t) instruction;

            for (int i = 0; i < 16; ++i)
                p[4 + i] = payload[i];
        }

        data.append (p, sizeof (p));
    };

    // Each tenth of a second holds 2 + 1 + 27 = 30 packets, giving 300 per second.
    for (int tenth = 0; tenth < seconds * 10; ++tenth)
    {
        for (int high = 0; high < 2; ++high)
        {
            uint8_t palette[16] = {};

            for (int i = 0; i < 8; ++i)
            {
                const int k = i + 8 * high;
                // For k = 0 the colour is (15 << 4) | 5 = 245, split into 245 >> 6 = 3 and 245 &
                // 0x3f = 53.
                const int colour = (k << 8) | ((15 - k) << 4) | 5;
                palette[2 * i] = (uint8_t) ((colour >> 6) & 0x3f);
                palette[2 * i + 1] = (uint8_t) (colour & 0x3f);
            }

            packet (high == 0 ? 30 : 31, palette);
        }

        // The first byte changes once a second and cycles through 16 values.
        const uint8_t preset[16] = { (uint8_t) ((tenth / 10) % 16), 0 };
        packet (1, preset);

        // 27 empty packets pad the tenth to 30.
        for (int i = 3; i < 30; ++i)
            packet (-1, nullptr);
    }

    return data;
}
