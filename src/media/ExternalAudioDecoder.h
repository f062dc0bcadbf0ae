#pragma once

#include "common/JuceHeaders.h"

#include <functional>

/*  Decodes a window of a media file's first audio stream through the ffmpeg program into a
    mono 16-bit WAV file, for files no reader of ours opens (video containers and the like).

    The program runs from an argument list, never through a shell. Its output goes into a
    private folder made for this one decode (unique name, ours alone), removed with the
    decoded file when the result is destroyed. Both paths reach ffmpeg as "file:" URLs, so
    a name that starts with "-" or holds a ":" is always a file. The process is killed (and
    reaped) when the caller cancels or the time limit passes.
*/

/** The ffmpeg program: beside the running executable, else the first on the PATH; a
    non-existent file when there is none. */
juce::File findFfmpegProgram();

struct ExternalDecodeRequest
{
    juce::File program;              ///< the ffmpeg program
    juce::File media;                ///< the file to decode
    double startSeconds = 5.0;       ///< skipped at the start
    double lengthSeconds = 90.0;     ///< at most this much is decoded
    int sampleRate = 11025;          ///< mono, 16-bit PCM at this rate
    int timeoutMs = 120000;          ///< the process is killed after this long
    int pollMs = 20;                 ///< how often cancel and the deadline are looked at
};

class ExternalDecodeResult
{
public:
    ExternalDecodeResult() = default;
    ~ExternalDecodeResult();
    ExternalDecodeResult (ExternalDecodeResult&&) noexcept;
    ExternalDecodeResult& operator= (ExternalDecodeResult&&) noexcept;

    bool ok() const noexcept { return wav != juce::File(); }
    const juce::File& getWavFile() const noexcept { return wav; }
    const juce::File& getFolder() const noexcept { return folder; }
    bool wasCancelled() const noexcept { return cancelled; }
    bool timedOut() const noexcept { return timeout; }

private:
    friend ExternalDecodeResult decodeWithExternalProgram (const ExternalDecodeRequest&, const std::function<bool()>&);
    void removeFolder();

    juce::File folder, wav;
    bool cancelled = false, timeout = false;

    JUCE_DECLARE_NON_COPYABLE (ExternalDecodeResult)
};

/** The argument list the program is started with (the program itself first). */
juce::StringArray externalDecodeArguments (const ExternalDecodeRequest& request, const juce::File& output);

/** Runs the decode and waits for it. The result holds the WAV file when the program exited with
    0 and left more than a header; otherwise no file (and its private folder is already gone).
    cancel may be empty; it is asked every pollMs while the program runs. */
ExternalDecodeResult decodeWithExternalProgram (const ExternalDecodeRequest& request, const std::function<bool()>& cancel);
