#pragma once

// The ffmpeg program's own timing of its work on a file: its -benchmark line ("bench: utime=...
// stime=... rtime=..."), which counts decoding and filtering but not the program's start-up or
// the opening of the input. Benchmarks compare against that, not against whole processes.

#include "common/JuceHeaders.h"

#include <chrono>
#include <functional>

struct FfmpegBenchmarkTime
{
    double realSeconds = -1.0, userSeconds = -1.0;
    juce::String output; // the program's log of the fastest run (for filter results)

    bool isValid() const noexcept { return realSeconds > 0.0; }
};

inline juce::String ffmpegProgramPath()
{
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("ffmpeg");
    return beside.existsAsFile() ? beside.getFullPathName() : juce::String ("ffmpeg");
}

/** Runs ffmpeg on the file with the given options before the null output, best real time of
    `runs`. Invalid when the program fails or prints no benchmark line. */
inline FfmpegBenchmarkTime ffmpegBenchmark (const juce::File& file, const juce::StringArray& options, int runs = 3)
{
    FfmpegBenchmarkTime best;

    for (int i = 0; i < runs; ++i)
    {
        juce::StringArray command { ffmpegProgramPath(), "-hide_banner", "-nostdin", "-nostats", "-benchmark",
                                    "-i", "file:" + file.getFullPathName() };
        command.addArray (options);
        command.addArray ({ "-f", "null", "-" });

        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
            return {};

        const auto line = output.fromLastOccurrenceOf ("bench: utime=", true, false).upToFirstOccurrenceOf ("\n", false, false);
        const double user = line.fromFirstOccurrenceOf ("utime=", false, false).getDoubleValue();
        const double real = line.fromFirstOccurrenceOf ("rtime=", false, false).getDoubleValue();

        if (real <= 0.0)
            return {};

        if (! best.isValid() || real < best.realSeconds)
            best = { real, user, output };
    }

    return best;
}

/** Wall-clock seconds of `work`; -1 when it reports failure. Best of `runs`. */
inline double bestSecondsOf (const std::function<bool()>& work, int runs = 3)
{
    double best = -1.0;

    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        if (! work())
            return -1.0;

        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        best = best < 0.0 ? seconds : juce::jmin (best, seconds);
    }

    return best;
}
