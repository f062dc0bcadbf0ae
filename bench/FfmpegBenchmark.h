#pragma once

// The ffmpeg program's own timing of its work on a file: its -benchmark line ("bench: utime=...
// stime=... rtime=..."), which counts decoding and filtering but not the program's start-up or
// the opening of the input. Benchmarks compare against that, not against whole processes.

#include "common/JuceHeaders.h"

#include <chrono>
#include <ctime>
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

/** Runs the ffmpeg program quietly with these arguments (an argument list, no shell), for making
    a benchmark's media; false when it fails or outlasts the limit (it is then killed). */
inline bool runFfmpeg (const juce::StringArray& args, int timeoutMs = 600000)
{
    juce::StringArray command { ffmpegProgramPath(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y" };
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    process.readAllProcessOutput();
    const bool finished = process.waitForProcessToFinish (timeoutMs);
    if (! finished)
        process.kill();
    return finished && process.getExitCode() == 0;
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

struct BenchTime
{
    double realSeconds = -1.0, cpuSeconds = -1.0; // wall clock, and user + system time of the process

    bool isValid() const noexcept { return realSeconds > 0.0; }
};

inline double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** The times of `work`, best of `runs` each; invalid when it reports failure. */
inline BenchTime bestTimesOf (const std::function<bool()>& work, int runs = 3)
{
    BenchTime best;

    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();

        if (! work())
            return {};

        const double cpu = processCpuSeconds() - cpuStart;
        const double real = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        best.realSeconds = best.realSeconds < 0.0 ? real : juce::jmin (best.realSeconds, real);
        best.cpuSeconds = best.cpuSeconds < 0.0 ? cpu : juce::jmin (best.cpuSeconds, cpu);
    }

    return best;
}
