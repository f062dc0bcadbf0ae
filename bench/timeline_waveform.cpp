// Speed of the song timeline's waveform extraction: a 10-minute song (AAC in M4A, stereo, and an
// MP4 video's sound) decoded into the 2048-bin picture, with a partial picture every 262144
// frames, printed as a multiple of real time. Best of three runs, each timed from opening the file.

#include "common/DazodFolders.h"
#include "common/JuceHeaders.h"
#include "timeline/TimelineService.h"
#include "FfmpegBenchmark.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
// Used both as the generated length and to turn the best time into a multiple of real time.
constexpr double songSeconds = 600.0;
constexpr int runs = 3;

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-bench");
    if (folder == juce::File())
        return 1;

    // Pink noise at 44100 Hz, lasting songSeconds; both songs encode this same source.
    const auto audio = "anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:duration=" + juce::String (songSeconds);
    struct Song
    {
        const char* name;
        const char* file;
        juce::StringArray args;
    };
    // The output path, with a "file:" prefix, is appended to each argument list at run time.
    const Song songs[] = {
        { "AAC stereo (M4A)", "song.m4a", { "-f", "lavfi", "-i", audio, "-ac", "2", "-c:a", "aac", "-b:a", "192k" } },
        { "MP4 video, AAC sound", "song.mp4",
          { "-f", "lavfi", "-i", audio, "-f", "lavfi", "-i", "color=c=gray:s=320x240:r=25:d=" + juce::String (songSeconds), "-ac",
            "2", "-c:a", "aac", "-b:a", "192k", "-c:v", "libx264", "-preset", "ultrafast", "-shortest" } },
    };

    int failures = 0;
    for (const auto& song : songs)
    {
        const auto file = folder.getChildFile (song.file);
        auto args = song.args;
        args.add ("file:" + file.getFullPathName());
        if (! runFfmpeg (args))
        {
            std::printf ("%-22s could not be made\n", song.name);
            ++failures;
            continue;
        }

        // Stays at -1 until a run succeeds, and a failed run sets it back to -1.
        double best = -1.0;
        int pictures = 0;
        for (int i = 0; i < runs; ++i)
        {
            // A fresh state per run keeps flags and picture counts from carrying over between
            // runs.
            WaveformPeaksState state;
            const auto start = std::chrono::steady_clock::now();
            TimelineService::extractPeaks (file, state, nullptr);
            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            // One unfinished or failed run discards the song's result, which is reported below as
            // a failure.
            if (! state.finished.load() || state.failed.load())
            {
                best = -1.0;
                break;
            }
            pictures = state.publications.load();
            best = best < 0.0 ? seconds : std::min (best, seconds);
        }

        if (best <= 0.0)
        {
            std::printf ("%-22s extraction failed\n", song.name);
            ++failures;
            continue;
        }
        // For example, 600 s of audio extracted in 2.5 s prints as 240.0x.
        std::printf ("%-22s %6.1fx real time (%.2f s for %.0f s of audio, %d pictures of %d bins)\n", song.name,
                     songSeconds / best, best, songSeconds, pictures, TimelineService::numBins);
    }

    // The folder is removed whether or not any song failed.
    folder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
