/*
 * Makes a shared set of encoded test files once. Stereo and mono sine-sweep WAVs are encoded with
 * the ffmpeg program into four codecs, and each result is decoded back as a reference. Helpers
 * read a whole buffer from an FFmpegMediaReader block by block, find the lag that best aligns it
 * with a reference and then measure the worst sample difference. Two further helpers give a file's
 * bytes or seeded noise bytes.
 */
#include "playback/FFmpegTestMedia.h"
#include "playback/FFmpegMediaReader.h"

#include <cmath>
#include <thread>

namespace
{
struct MediaSet
{
    ScopedTempFolder folder;
    std::vector<EncodedMedia> media;

    MediaSet()
    {
        // outputRate is the encoded file's rate; frameSamples is samples per codec frame.
        struct Codec
        {
            const char* name;
            const char* extension;
            juce::StringArray args;
            double outputRate;
            int frameSamples;
        };

        // Opus is resampled with "-ar 48000", hence its output rate of 48000.
        const Codec codecs[] = {
            { "aac", ".m4a", { "-c:a", "aac", "-b:a", "128k" }, 44100, 1024 },
            { "mp3", ".mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, 44100, 1152 },
            { "wma", ".wma", { "-c:a", "wmav2", "-b:a", "128k" }, 44100, 2048 },
            { "opus", ".mkv", { "-c:a", "libopus", "-b:a", "96k", "-ar", "48000" }, 48000, 960 },
        };

        std::vector<EncodedMedia> all;
        std::vector<juce::StringArray> encodeArgs;

        // Two channel counts times four codecs gives up to eight files.
        for (int channels : { 2, 1 })
        {
            const auto wav = folder.getFile ("sweep" + juce::String (channels) + ".wav");

            // If a sweep cannot be written, that channel count's codecs are skipped.
            if (! makeSweepWav (wav, 2.0, 44100.0, channels))
                continue;

            for (const auto& codec : codecs)
            {
                EncodedMedia m;
                m.name = juce::String (codec.name) + (channels == 2 ? "-stereo" : "-mono");
                m.file = folder.getFile (m.name + codec.extension);
                m.channels = channels;
                m.sampleRate = codec.outputRate;
                m.frameSamples = codec.frameSamples;

                // The "file:" prefix keeps ffmpeg from reading a path containing a colon as
                // another protocol.
                juce::StringArray args { "-i", "file:" + wav.getFullPathName() };
                args.addArray (codec.args);
                args.add ("file:" + m.file.getFullPathName());

                // all and encodeArgs are pushed together, so index i means the same file in both.
                all.push_back (m);
                encodeArgs.push_back (args);
            }
        }

        // The ffmpeg program takes a while to start: make the files side by side.
        std::vector<char> made (all.size(), 0);
        std::vector<std::thread> workers;

        for (size_t i = 0; i < all.size(); ++i)
            workers.emplace_back ([&, i]
            {
                // made holds char rather than bool, because a packed vector<bool> would share
                // bytes between threads; each worker writes only its own made[i] and all[i].
                made[i] = runFfmpeg (encodeArgs[i]) && decodeWithFfmpeg (all[i].file, all[i].channels, all[i].reference);
            });

        for (auto& w : workers)
            w.join();

        // Only files that both encoded and decoded are kept, so media may hold fewer than eight.
        for (size_t i = 0; i < all.size(); ++i)
            if (made[i])
                media.push_back (std::move (all[i]));
    }
};
} // namespace

const std::vector<EncodedMedia>& getEncodedTestMedia()
{
    // The static is built on the first call, with thread-safe initialisation; later calls reuse
    // the same files.
    static MediaSet set;
    return set.media;
}

const EncodedMedia& findEncodedTestMedia (const juce::String& name)
{
    for (const auto& m : getEncodedTestMedia())
        if (m.name == name)
            return m;

    // An unknown name gets a default-constructed EncodedMedia instead of a throw.
    static const EncodedMedia none;
    return none;
}

// Reads in blockSize steps with a shorter last block: 2500 samples in blocks of 1024 are read as
// 1024, 1024 and 452.
juce::AudioBuffer<float> readFromReader (FFmpegMediaReader& reader, int channels, int numSamples, int blockSize)
{
    juce::AudioBuffer<float> result (channels, numSamples);
    juce::AudioBuffer<float> block (channels, blockSize);

    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (blockSize, numSamples - done);
        juce::AudioSourceChannelInfo info (&block, 0, n);
        // The wait's result is not checked; the block is read either way.
        reader.waitForAudio (info, 2000);
        reader.getNextAudioBlock (info);

        for (int ch = 0; ch < channels; ++ch)
            result.copyFrom (ch, done, block, ch, 0, n);

        done += n;
    }

    return result;
}

// Brute-force search: for each lag, the sum of absolute differences over window samples is taken
// across the shared channels. Lags that run off either buffer are skipped; with strict less-than
// the earliest best lag wins, and 0 is returned if every lag is skipped.
int findLag (const juce::AudioBuffer<float>& got, const juce::AudioBuffer<float>& reference, int maxLag, int referenceStart, int window)
{
    int bestLag = 0;
    double bestError = std::numeric_limits<double>::max();

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        if (referenceStart + lag < 0 || referenceStart + lag + window > got.getNumSamples()
            || referenceStart + window > reference.getNumSamples())
            continue;

        double error = 0;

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
    // i is limited so both i and i + lag stay in range: for lag -3, i starts at 3.
    const int first = juce::jmax (0, -lag);
    const int last = juce::jmin (reference.getNumSamples(), got.getNumSamples() - lag);

    for (int ch = 0; ch < juce::jmin (got.getNumChannels(), reference.getNumChannels()); ++ch)
        for (int i = first; i < last; ++i)
            worst = juce::jmax (worst, std::abs (got.getSample (ch, i + lag) - reference.getSample (ch, i)));

    return worst;
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// The same seed always gives the same bytes.
juce::MemoryBlock noiseBytes (size_t size, int seed)
{
    juce::MemoryBlock data (size);
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        data[i] = (char) random.nextInt (256);

    return data;
}
