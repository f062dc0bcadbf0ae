/*
 * Makes test media. The WAV generators pass a per-sample function to one templated writer that
 * fills a float buffer and writes it as 16-bit WAV. runFfmpeg starts the ffmpeg program directly
 * with quiet, overwrite-always options. decodeWithFfmpeg uses it to dump raw interleaved floats
 * next to the media, then splits them into channels. ScopedTempFolder makes a unique folder with
 * mkdtemp and deletes it on destruction.
 */
#include "support/MediaFixtures.h"

#include <cmath>
#include <cstdlib>

ScopedTempFolder::ScopedTempFolder()
{
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    auto pattern = (base + "/dazod-test-XXXXXX").toStdString();

    // mkdtemp fills in the XXXXXX in place and creates the folder. On failure, folder stays a
    // default File, which the destructor checks for and skips.
    if (char* made = mkdtemp (pattern.data()))
        folder = juce::File (juce::String::fromUTF8 (made));
}

ScopedTempFolder::~ScopedTempFolder()
{
    if (folder != juce::File() && folder.isDirectory())
        folder.deleteRecursively();
}

namespace
{
template <typename SampleAt>
bool writeWav (const juce::File& file, double seconds, double sampleRate, int channels, SampleAt sampleAt)
{
    // createOutputStream writes after any existing content, so an older file is removed first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());

    if (out == nullptr)
        return false;

    juce::WavAudioFormat wav;
    // If this fails, the stream is still owned by out and freed on return; it is released only
    // once a writer exists.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), sampleRate, (unsigned int) channels, 16, {}, 0));

    if (writer == nullptr)
        return false;

    out.release(); // the writer owns the stream now

    // Frames are rounded, e.g. 1.5 s at 48000 Hz gives 72000 samples per channel.
    const int total = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (channels, total);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < total; ++i)
            buffer.setSample (ch, i, sampleAt (ch, i));

    return writer->writeFromAudioSampleBuffer (buffer, 0, total);
}
} // namespace

bool makeSineWav (const juce::File& file, double seconds, double hz, double sampleRate, int channels)
{
    return writeWav (file, seconds, sampleRate, channels, [=] (int, int i)
    {
        return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
    });
}

bool makeSweepWav (const juce::File& file, double seconds, double sampleRate, int channels)
{
    const double f0 = 200.0, f1 = 4000.0;
    // The phase is the integral of f0 + k·t, so frequency rises linearly; e.g. over 2 s, k = 1900
    // Hz/s and it reaches 4000 Hz at the end.
    const double k = (f1 - f0) / seconds;

    return writeWav (file, seconds, sampleRate, channels, [=] (int ch, int i)
    {
        const double t = i / sampleRate;
        const double phase = juce::MathConstants<double>::twoPi * (f0 * t + 0.5 * k * t * t) + ch * juce::MathConstants<double>::halfPi;
        return 0.5f * (float) std::sin (phase);
    });
}

bool runFfmpeg (const juce::StringArray& args, juce::String* output, int timeoutMs)
{
    juce::StringArray command { "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y" };
    command.addArray (args);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;

    // All output is read before the timed wait, so the timeout covers only the time after ffmpeg's
    // output has ended.
    const auto text = process.readAllProcessOutput();

    if (output != nullptr)
        *output = text;

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return false;
    }

    return process.getExitCode() == 0;
}

bool decodeWithFfmpeg (const juce::File& media, int channels, juce::AudioBuffer<float>& result)
{
    // For example, song.mp3 decodes to song-mp3.f32, so files that share a base name but differ in
    // extension do not collide.
    const auto raw = media.getSiblingFile (media.getFileNameWithoutExtension() + "-" + media.getFileExtension().substring (1) + ".f32");

    // The "file:" prefix makes ffmpeg read the path as a local file even if it contains a colon;
    // -vn drops any video stream.
    if (! runFfmpeg ({ "-i", "file:" + media.getFullPathName(), "-vn", "-f", "f32le", "-c:a", "pcm_f32le",
                       "file:" + raw.getFullPathName() }))
        return false;

    juce::MemoryBlock data;

    if (! raw.loadFileAsData (data) || channels <= 0)
        return false;

    // Bytes divided by 4 and by the channel count; e.g. 768000 bytes in stereo give 96000 frames,
    // and a trailing partial frame is dropped.
    const int frames = (int) (data.getSize() / sizeof (float) / (size_t) channels);
    const auto* interleaved = static_cast<const float*> (data.getData());
    result.setSize (channels, frames);

    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            result.setSample (ch, i, interleaved[i * channels + ch]);

    raw.deleteFile();
    return true;
}
