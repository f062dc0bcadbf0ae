// Decode speed of the FFmpeg media reader and of the MP3/WMA audio format reader, as a multiple of
// real time, against the ffmpeg program decoding the same file to nothing (the most the libraries
// can do here). The program's start-up time is measured on its own and taken off.

#include "common/JuceHeaders.h"
#include "playback/FFmpegAudioFormat.h"
#include "playback/FFmpegMediaReader.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double clipSeconds = 120.0;

bool runFfmpeg (const juce::StringArray& args)
{
    juce::StringArray command { "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y" };
    command.addArray (args);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;

    process.readAllProcessOutput();
    return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
}

double secondsOf (const std::function<bool()>& work)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    return work() ? (juce::Time::getMillisecondCounterHiRes() - start) * 0.001 : -1.0;
}

double ffmpegProgramSeconds (const juce::File& file)
{
    // Best of three, minus the start-up of a run that decodes almost nothing.
    double best = 1.0e9, startup = 1.0e9;

    for (int i = 0; i < 3; ++i)
    {
        best = juce::jmin (best, secondsOf ([&] { return runFfmpeg ({ "-i", "file:" + file.getFullPathName(), "-f", "null", "-" }); }));
        startup = juce::jmin (startup, secondsOf ([&] { return runFfmpeg ({ "-i", "file:" + file.getFullPathName(), "-t", "0.05", "-f", "null", "-" }); }));
    }

    return juce::jmax (1.0e-3, best - startup);
}

double mediaReaderSeconds (const juce::File& file)
{
    double best = 1.0e9;

    for (int i = 0; i < 3; ++i)
    {
        best = juce::jmin (best, secondsOf ([&]
        {
            FFmpegMediaReader reader (192000, 102);

            if (! reader.loadFile (file))
                return false;

            reader.prepareToPlay (4096, reader.getSampleRate());
            reader.setNextReadPosition (0);
            juce::AudioBuffer<float> block (juce::jmax (1, reader.getNumChannels()), 4096);
            juce::AudioSourceChannelInfo info (&block, 0, 4096);

            while (reader.getNextReadPosition() < reader.getTotalLength())
            {
                reader.waitForAudio (info, 1000);
                reader.getNextAudioBlock (info);
            }

            return true;
        }));
    }

    return best;
}

double formatReaderSeconds (const juce::File& file)
{
    double best = 1.0e9;

    for (int i = 0; i < 3; ++i)
    {
        best = juce::jmin (best, secondsOf ([&]
        {
            juce::AudioFormatManager manager;
            registerDazodAudioFormats (manager);
            std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));

            if (reader == nullptr)
                return false;

            juce::AudioBuffer<float> block ((int) reader->numChannels, 4096);

            for (juce::int64 position = 0; position < reader->lengthInSamples; position += 4096)
                reader->read (&block, 0, 4096, position, true, true);

            return true;
        }));
    }

    return best;
}

void report (const char* what, double readerSeconds, double programSeconds)
{
    if (readerSeconds <= 0 || programSeconds <= 0)
    {
        std::printf ("%-34s failed\n", what);
        return;
    }

    std::printf ("%-34s %8.1fx real time   ffmpeg program %8.1fx   ratio %.2f\n", what,
                 clipSeconds / readerSeconds, clipSeconds / programSeconds, programSeconds / readerSeconds);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "/dazod-bench-XXXXXX").toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return 1;

    const juce::File folder (juce::String::fromUTF8 (pattern.c_str()));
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

    std::printf ("Decoding %.0f s of pink noise, best of three runs\n", clipSeconds);

    for (const auto& clip : clips)
    {
        const auto file = folder.getChildFile (clip.file);
        juce::StringArray args { "-f", "lavfi", "-i", source, "-ac", "2" };
        args.addArray (clip.codec);
        args.add ("file:" + file.getFullPathName());

        if (! runFfmpeg (args))
        {
            std::printf ("%-34s could not make the file\n", clip.name);
            continue;
        }

        const double program = ffmpegProgramSeconds (file);
        const double reader = clip.viaFormat ? formatReaderSeconds (file) : mediaReaderSeconds (file);
        report (clip.name, reader, program);
    }

    folder.deleteRecursively();
    return 0;
}
