// Whole-song analysis speed of a 4-minute stereo song (WAV, and the same as M4A), as a ratio to the
// ffmpeg program's ebur128 filter on the same file, timed by the program's own -benchmark (its
// decoding and measuring, without its start-up).

#include "analysis/AudioIntelligence.h"
#include "analysis/ProgrammeRender.h"

#include "FfmpegBenchmark.h"
#include "support/AudioFileWriter.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr double songSeconds = 240.0;
constexpr double sampleRate = 44100.0;
constexpr double goalRatio = 1.0;

// Something like a song: a beat, a bass line, a chord pad and noise, with a quieter verse.
juce::AudioBuffer<float> makeSong()
{
    const int frames = (int) (songSeconds * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (42);
    const double twoPi = 6.283185307179586;
    const double beat = 60.0 / 120.0;

    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const double inBeat = std::fmod (t, beat);
        const float kick = (float) (std::exp (-inBeat / 0.05) * std::sin (twoPi * 60.0 * inBeat));
        const float bass = 0.2f * (float) std::sin (twoPi * (55.0 * (1 + ((int) (t / 2.0)) % 3)) * t);
        const float section = std::fmod (t, 32.0) < 16.0 ? 0.5f : 1.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            const float pad = 0.1f * (float) std::sin (twoPi * (220.0 + 110.0 * ch) * t);
            const float noise = 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            audio.setSample (ch, i, section * (0.5f * kick + bass + pad + noise));
        }
    }

    return audio;
}

bool encodeM4a (const juce::File& wav, const juce::File& m4a)
{
    juce::ChildProcess process;
    if (! process.start ({ ffmpegProgramPath(), "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i", "file:" + wav.getFullPathName(),
                           "-c:a", "aac", "-b:a", "192k", "file:" + m4a.getFullPathName() },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;

    process.readAllProcessOutput();
    return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
}

void reportRatio (const char* what, const BenchTime& ours, const FfmpegBenchmarkTime& ffmpeg)
{
    const double ratio = ffmpeg.realSeconds / ours.realSeconds;
    std::printf ("  %-24s %.3f s (%6.1fx real time), CPU %.3f s; speed ratio to ffmpeg ebur128 %.2f (goal >= %.1f)%s;"
                 " CPU-time ratio %.2f\n", what, ours.realSeconds, songSeconds / ours.realSeconds, ours.cpuSeconds, ratio,
                 goalRatio, ratio >= goalRatio ? "" : " NOT MET", ffmpeg.userSeconds / ours.cpuSeconds);
}

// Loudness only (what Analyse Track and Analyse Playlist measure) and every measurement, each
// beside ffmpeg's ebur128 filter on the same file, timed by its own -benchmark.
bool measure (const char* title, const juce::File& file, const AudioReaderFactory& readers)
{
    AudioIntelligenceResult result;
    const auto loudnessOnly = bestTimesOf ([&] { result = analyseAudioIntelligence (readers, { file }); return result.ok; });

    AudioIntelligenceRequest request { file };
    request.bandBalance = request.transientActivity = request.dynamicMovement = request.stereoWidth = request.sustain = true;
    request.bedBandBalance = request.bedTransientActivity = request.bedDynamicMovement = request.bedStereoWidth = true;
    request.bedSustain = request.bedVocalResistance = request.tonalMap = true;
    const auto whole = bestTimesOf ([&] { result = analyseAudioIntelligence (readers, request); return result.ok; });

    if (! loudnessOnly.isValid() || ! whole.isValid())
    {
        std::printf ("%s: the analysis failed\n", title);
        return false;
    }

    // Frame logging below the log level, so that ffmpeg's time is its measuring, not its printing.
    const auto ffmpeg = ffmpegBenchmark (file, { "-af", "ebur128=framelog=verbose" });
    const auto integrated = ffmpeg.output.fromLastOccurrenceOf ("Integrated loudness:", false, false)
                                         .fromFirstOccurrenceOf ("I:", false, false).trim().upToFirstOccurrenceOf (" ", false, false);

    std::printf ("%s: %.0f s, %.2f LUFS, peak %.2f dBFS\n", title, result.durationSeconds, result.lufs, result.peakDb);

    if (! ffmpeg.isValid() || integrated.isEmpty())
    {
        std::printf ("  ffmpeg ebur128: not available\n");
        return true;
    }

    std::printf ("  %-24s rtime %.3f s (%6.1fx real time), utime %.3f s, %s LUFS\n", "ffmpeg -benchmark ebur128", ffmpeg.realSeconds,
                 songSeconds / ffmpeg.realSeconds, ffmpeg.userSeconds, integrated.toRawUTF8());
    reportRatio ("loudness-only analysis", loudnessOnly, ffmpeg);
    reportRatio ("whole-song analysis", whole, ffmpeg);
    return true;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    // The song goes into a private folder of its own, removed at the end.
    auto folderFile = TemporaryProgrammeFile::create ("Dazod_Bench_Song");
    if (folderFile == nullptr)
    {
        std::printf ("could not create a temporary folder\n");
        return 1;
    }

    const auto file = folderFile->getFile();
    juce::WavAudioFormat wav;
    if (! file.deleteFile() || ! writeAudioFile (file, wav, makeSong(), sampleRate))
    {
        std::printf ("could not write the test song\n");
        return 1;
    }

    std::printf ("Whole-song analysis, best of three runs each, as the program opens songs\n"
                 "(the machine may be shared: figures are noisy)\n");

    const auto readers = makeMediaAudioReaderFactory (makeDazodAudioFormatManager());
    bool ok = measure ("stereo 16-bit WAV at 44100 Hz", file, readers);

    const auto m4a = file.withFileExtension ("m4a");
    if (encodeM4a (file, m4a))
        ok = measure ("the same song as AAC (M4A) 192k", m4a, readers) && ok;
    else
        std::printf ("could not make the M4A file\n");

    m4a.deleteFile();
    return ok ? 0 : 1;
}
