/*
 * Runs the ffmpeg program as a child process to decode part of a media file into a WAV file inside
 * a private temporary folder. findFfmpegProgram locates the executable, externalDecodeArguments
 * builds its argument list, and decodeWithExternalProgram starts the process, polls the cancel
 * function and a deadline, then checks the output. ExternalDecodeResult owns the folder and is
 * move-only: a move passes the folder on and empties the source, so only one object ever deletes
 * it.
 */
#include "media/ExternalAudioDecoder.h"

#include "common/DazodFolders.h"

#include <thread>
#include <unistd.h>

namespace
{
// ffmpeg reads "file:" URLs literally: no option parsing, no other protocol.
juce::String asFileUrl (const juce::File& f)
{
    return "file:" + f.getFullPathName();
}

juce::String secondsText (double s)
{
    // Whole seconds are written without decimals and others with three, for example 5.0 gives "5"
    // and 2.5 gives "2.500".
    return s == std::floor (s) ? juce::String ((juce::int64) s) : juce::String (s, 3);
}

bool isExecutableFile (const juce::File& f)
{
    // access with X_OK also requires execute permission, so a plain file named ffmpeg is skipped.
    return f.existsAsFile() && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
}
} // namespace

juce::File findFfmpegProgram()
{
    // A program beside the executable takes priority over any on the PATH.
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("ffmpeg");
    if (isExecutableFile (beside))
        return beside;

    // When PATH is unset the token list is empty, and the function returns an empty File.
    for (auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        // An empty or relative PATH entry would name a program in whatever folder we run in.
        if (dir.isEmpty() || ! juce::File::isAbsolutePath (dir))
            continue;
        const auto candidate = juce::File (dir).getChildFile ("ffmpeg");
        if (isExecutableFile (candidate))
            return candidate;
    }
    return {};
}

ExternalDecodeResult::~ExternalDecodeResult() { removeFolder(); }

ExternalDecodeResult::ExternalDecodeResult (ExternalDecodeResult&& o) noexcept
    : folder (std::move (o.folder)), wav (std::move (o.wav)), cancelled (o.cancelled), timeout (o.timeout)
{
    // The source is emptied so its destructor deletes nothing.
    o.folder = o.wav = juce::File();
}

ExternalDecodeResult& ExternalDecodeResult::operator= (ExternalDecodeResult&& o) noexcept
{
    if (this != &o)
    {
        // This object's own folder is removed before the other's is taken over, so it is not
        // leaked.
        removeFolder();
        folder = std::move (o.folder);
        wav = std::move (o.wav);
        cancelled = o.cancelled;
        timeout = o.timeout;
        o.folder = o.wav = juce::File();
    }
    return *this;
}

void ExternalDecodeResult::removeFolder()
{
    if (folder.isDirectory())
        folder.deleteRecursively (false);
    // Clearing both files makes ok() false from here on.
    folder = wav = juce::File();
}

juce::StringArray externalDecodeArguments (const ExternalDecodeRequest& r, const juce::File& output)
{
    // "-n": the output is never overwritten; it is a new name in a folder only we can write.
    return { r.program.getFullPathName(), "-nostdin", "-n", "-hide_banner", "-loglevel", "error",
             "-ss", secondsText (r.startSeconds), "-t", secondsText (r.lengthSeconds),
             "-i", asFileUrl (r.media),
             "-map", "0:a:0?", "-vn", "-ac", "1", "-ar", juce::String (r.sampleRate), "-c:a", "pcm_s16le",
             asFileUrl (output) };
}

ExternalDecodeResult decodeWithExternalProgram (const ExternalDecodeRequest& r, const std::function<bool()>& cancel)
{
    ExternalDecodeResult result;
    if (! r.program.existsAsFile() || ! r.media.existsAsFile())
        return result;

    result.folder = DazodFolders::createPrivateTemporaryFolder ("Dazod_Intermission_BPM_");
    if (result.folder == juce::File())
        return result;
    const auto output = result.folder.getChildFile ("decoded.wav");

    juce::ChildProcess process;
    // Stream flags of 0 mean none of the process's output is read.
    if (! process.start (externalDecodeArguments (r, output), 0))
    {
        result.removeFolder();
        return result;
    }

    // With the default timeoutMs of 120000, the deadline falls two minutes after the start.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + r.timeoutMs;
    bool stopped = false;
    while (process.isRunning())
    {
        // Cancel is checked first, so when cancel and the deadline both hold, only cancelled is
        // set.
        const bool cancelNow = cancel != nullptr && cancel();
        if (cancelNow || juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            result.cancelled = cancelNow;
            result.timeout = ! cancelNow;
            process.kill();
            stopped = true;
            break;
        }
        // A pollMs of 0 or less still sleeps 1 ms, so the loop does not spin.
        std::this_thread::sleep_for (std::chrono::milliseconds (std::max (1, r.pollMs)));
    }

    if (stopped)
    {
        // Reaped, so no zombie is left behind; a killed process ends at once.
        for (int i = 0; i < 500 && process.isRunning(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        result.removeFolder();
        return result;
    }

    // A WAV file of 44 bytes or less holds no more than a header, so it has no audio samples.
    if (process.getExitCode() != 0 || ! output.existsAsFile() || output.getSize() <= 44)
    {
        result.removeFolder();
        return result;
    }
    result.wav = output;
    return result;
}
