// Decode speed of the FFmpeg media reader and of the MP3/WMA audio format reader, as a ratio to the
// ffmpeg program decoding the same file to nothing, timed by its own -benchmark (decoding only: no
// start-up, no opening of the input). Opening the file is left out of our times as well.

#include "common/DazodFolders.h"
#include "common/JuceHeaders.h"
#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegMediaReader.h"
#include "FfmpegBenchmark.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Length of the generated clip and the numerator of every "x real time" figure: 120 s decoded in 2
// s prints 60.0x.
constexpr double clipSeconds = 120.0;
// The ratio is ffmpeg's real seconds over the reader's, so 1.0 means the reader decodes at least
// as fast as ffmpeg; only media-reader clips are held to it.
constexpr double goalRatio = 1.0;
// Each reader is timed this many times and the best kept; ffmpeg's benchmark gets the same count.
constexpr int runs = 3;

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Best of three whole-file reads, each timed from the first positioning (which starts the decoder).
double mediaReaderSeconds (const juce::File& file)
{
    // -1 marks "no run yet", so the first run's time is kept as it is and later runs only lower
    // it.
    double best = -1.0;

    for (int i = 0; i < runs; ++i)
    {
        FFmpegMediaReader reader (192000, 102);

        // One failed load anywhere gives -1, which the report prints as failed.
        if (! reader.loadFile (file))
            return -1.0;

        // The clock starts after loadFile, so opening is left out, but preparing and the first
        // positioning are counted.
        const auto start = std::chrono::steady_clock::now();
        reader.prepareToPlay (4096, reader.getSampleRate());
        reader.setNextReadPosition (0);
        // jmax keeps at least one channel in the buffer should the reader report none.
        juce::AudioBuffer<float> block (juce::jmax (1, reader.getNumChannels()), 4096);
        juce::AudioSourceChannelInfo info (&block, 0, 4096);

        // The loop ends only once getNextAudioBlock has moved the read position to the total
        // length; each block is waited for first so it is taken decoded.
        while (reader.getNextReadPosition() < reader.getTotalLength())
        {
            reader.waitForAudio (info, 1000);
            reader.getNextAudioBlock (info);
        }

        const double seconds = secondsSince (start);
        best = best < 0.0 ? seconds : juce::jmin (best, seconds);
    }

    return best;
}

double formatReaderSeconds (const juce::File& file)
{
    double best = -1.0;

    for (int i = 0; i < runs; ++i)
    {
        juce::AudioFormatManager manager;
        registerDazodAudioFormats (manager);
        // A null reader means no registered format took the file; that run and the whole clip
        // count as failed.
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));

        if (reader == nullptr)
            return -1.0;

        const auto start = std::chrono::steady_clock::now();
        juce::AudioBuffer<float> block ((int) reader->numChannels, 4096);

        // The last read may run past the end: a length of 5,292,000 samples takes 1292 reads, the
        // last one 32 samples long.
        for (juce::int64 position = 0; position < reader->lengthInSamples; position += 4096)
            reader->read (&block, 0, 4096, position, true, true);

        const double seconds = secondsSince (start);
        best = best < 0.0 ? seconds : juce::jmin (best, seconds);
    }

    return best;
}

void report (const char* what, double readerSeconds, const FfmpegBenchmarkTime& program, bool hasGoal)
{
    // A reader time of -1 from a failed load is caught here, as is an invalid ffmpeg time.
    if (readerSeconds <= 0 || ! program.isValid())
    {
        std::printf ("%-34s failed\n", what);
        return;
    }

    // Above 1 the reader is faster: ffmpeg 0.5 s against the reader's 0.4 s gives 1.25.
    const double ratio = program.realSeconds / readerSeconds;
    std::printf ("%-34s %7.1fx real time (%.3f s); ffmpeg -benchmark %7.1fx (rtime %.3f s, utime %.3f s)\n", what,
                 clipSeconds / readerSeconds, readerSeconds, clipSeconds / program.realSeconds, program.realSeconds,
                 program.userSeconds);

    if (hasGoal)
        std::printf ("%-34s decode speed ratio to ffmpeg %.2f (goal >= %.1f)%s\n", "", ratio, goalRatio,
                     ratio >= goalRatio ? "" : "  NOT MET");
    else
        std::printf ("%-34s decode speed ratio to ffmpeg %.2f\n", "", ratio);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    // An empty File means no folder was made, and there is nowhere to write the clips.
    if (folder == juce::File())
        return 1;
    // ffmpeg's lavfi pink-noise source; its duration is clipSeconds, so the real-time multiples
    // match the clip.
    const auto source = "anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:duration=" + juce::String (clipSeconds);

    struct Clip
    {
        const char* name;
        const char* file;
        juce::StringArray codec;
        bool viaFormat;
    };

    const Clip clips[] = {
        { "AAC stereo (M4A), media reader", "clip.m4a", { "-c:a", "aac", "-b:a", "192k" }, false },
        { "MP3 stereo, audio format reader", "clip.mp3", { "-c:a", "libmp3lame", "-b:a", "192k" }, true },
        { "WMA stereo, audio format reader", "clip.wma", { "-c:a", "wmav2", "-b:a", "192k" }, true },
        { "Opus stereo (MKV), media reader", "clip.mkv", { "-c:a", "libopus", "-b:a", "128k" }, false },
    };

    std::printf ("Decoding %.0f s of pink noise, best of %d runs each; ffmpeg timed by its -benchmark rtime\n"
                 "(the machine may be shared: figures are noisy)\n", clipSeconds, runs);

    for (const auto& clip : clips)
    {
        const auto file = folder.getChildFile (clip.file);
        // "-ac 2" makes every clip stereo, and the "file:" prefix makes ffmpeg read the output
        // path as a plain file.
        juce::StringArray args { "-f", "lavfi", "-i", source, "-ac", "2" };
        args.addArray (clip.codec);
        args.add ("file:" + file.getFullPathName());

        if (! runFfmpeg (args))
        {
            std::printf ("%-34s could not make the file\n", clip.name);
            continue;
        }

        const auto program = ffmpegBenchmark (file, {}, runs);
        // viaFormat picks the reader, and only the media reader gets the goal line.
        const double reader = clip.viaFormat ? formatReaderSeconds (file) : mediaReaderSeconds (file);
        report (clip.name, reader, program, ! clip.viaFormat);
    }

    // The clips are removed together after the loop, including any that failed to encode.
    folder.deleteRecursively();
    return 0;
}
