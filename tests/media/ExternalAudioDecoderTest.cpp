#include <gtest/gtest.h>

#include "media/ExternalAudioDecoder.h"
#include "analysis/TrackTempoAnalysis.h"
#include "support/MediaFixtures.h"

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace
{
// A stand-in for the decoder: writes each argument on a line of its own and its process id,
// then waits (as a decoder stuck on a bad file would) or exits at once with the given code.
juce::File makeFakeDecoder (const ScopedTempFolder& folder, const juce::String& behaviour)
{
    const auto script = folder.getFile ("fake-ffmpeg");
    const auto log = folder.getFile ("arguments.txt"), pid = folder.getFile ("pid.txt");
    script.replaceWithText ("#!/bin/sh\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.getFullPathName() + "'\n"
                            "echo $$ > '" + pid.getFullPathName() + "'\n"
                            + behaviour + "\n",
                            false, false, "\n");
    ::chmod (script.getFullPathName().toRawUTF8(), 0700);
    return script;
}

bool processExists (int pid)
{
    return pid > 0 && ::kill (pid, 0) == 0;
}
} // namespace

// The program gets an argument list (no shell: a name with quotes, spaces and ";" arrives whole),
// both paths as "file:" URLs (a name that starts with "-" is no option), "-n" in place of "-y",
// and an output in a folder of its own that only we can open.
TEST (ExternalAudioDecoder, RunsWithAnArgumentListIntoAPrivateFolder)
{
    ScopedTempFolder folder;
    ExternalDecodeRequest r;
    r.program = makeFakeDecoder (folder, "exit 3");
    r.media = folder.getFile ("-y; touch 'gotcha' $(id).mp4");
    ASSERT_TRUE (r.media.replaceWithText ("not really a video"));

    const auto result = decodeWithExternalProgram (r, {});
    EXPECT_FALSE (result.ok()) << "an exit code other than 0 is a failure";

    const auto args = juce::StringArray::fromLines (folder.getFile ("arguments.txt").loadFileAsString().trimEnd());
    ASSERT_EQ (args.size(), 21) << args.joinIntoString ("|");
    const auto inputAt = args.indexOf ("-i");
    ASSERT_GE (inputAt, 0);
    EXPECT_EQ (args[inputAt + 1], "file:" + r.media.getFullPathName());
    EXPECT_TRUE (args.contains ("-n"));
    EXPECT_FALSE (args.contains ("-y"));
    for (auto a : { "-nostdin", "-hide_banner", "-vn", "pcm_s16le", "0:a:0?" })
        EXPECT_TRUE (args.contains (a)) << a;
    EXPECT_EQ (args[args.indexOf ("-ss") + 1], "5");
    EXPECT_EQ (args[args.indexOf ("-t") + 1], "90");
    EXPECT_EQ (args[args.indexOf ("-ar") + 1], "11025");

    const auto output = args[args.size() - 1];
    ASSERT_TRUE (output.startsWith ("file:"));
    const juce::File outputFile (output.fromFirstOccurrenceOf ("file:", false, false));
    const auto privateFolder = outputFile.getParentDirectory();
    EXPECT_TRUE (privateFolder.getFileName().startsWith ("Dazod_Intermission_BPM_"));
    EXPECT_NE (privateFolder.getFileName(), "Dazod_Intermission_BPM_") << "the folder's name is not predictable";
    EXPECT_FALSE (privateFolder.exists()) << "the private folder is removed after a failure";
    EXPECT_FALSE (folder.getFile ("gotcha").exists());

    // While a decode runs its folder is ours alone.
    ExternalDecodeRequest slow = r;
    slow.program = makeFakeDecoder (folder, "exec sleep 30");
    std::atomic<bool> stop { false };
    mode_t mode = 0;
    const auto pidFile = folder.getFile ("pid.txt");
    pidFile.deleteFile();
    std::thread watcher ([&]
    {
        for (int i = 0; i < 6000 && ! pidFile.existsAsFile(); ++i)
            juce::Thread::sleep (5);
        juce::Thread::sleep (20);
        const auto lines = juce::StringArray::fromLines (folder.getFile ("arguments.txt").loadFileAsString().trimEnd());
        const juce::File out (lines[lines.size() - 1].fromFirstOccurrenceOf ("file:", false, false));
        struct stat st {};
        if (::stat (out.getParentDirectory().getFullPathName().toRawUTF8(), &st) == 0)
            mode = st.st_mode & 0777;
        stop = true;
    });
    decodeWithExternalProgram (slow, [&] { return stop.load(); });
    watcher.join();
    EXPECT_EQ (mode, (mode_t) 0700);
}

// Cancelling, or the time limit, kills the program and reaps it (no process, no zombie is left)
// within a poll or two; the private folder goes with it. A starved machine may not start the
// program within a short limit: the limit is then tried again, longer, until the program had
// run far enough to say who it is.
TEST (ExternalAudioDecoder, CancelAndTimeLimitKillTheProgram)
{
    for (const bool byCancel : { true, false })
    {
        SCOPED_TRACE (byCancel ? "cancel" : "time limit");
        int pid = 0;
        for (const int limitMs : { 300, 2000, 8000, 20000 })
        {
            SCOPED_TRACE (limitMs);
            ScopedTempFolder folder;
            ExternalDecodeRequest r;
            r.program = makeFakeDecoder (folder, "exec sleep 60");
            r.media = folder.getFile ("song.mp4");
            ASSERT_TRUE (r.media.replaceWithText ("x"));
            r.timeoutMs = byCancel ? 120000 : limitMs;

            const auto pidFile = folder.getFile ("pid.txt");
            std::atomic<bool> cancel { false };
            std::thread canceller;
            if (byCancel)
                canceller = std::thread ([&]
                {
                    for (int i = 0; i < 6000 && ! pidFile.existsAsFile(); ++i)
                        juce::Thread::sleep (5);
                    juce::Thread::sleep (50);
                    cancel = true;
                });

            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto result = decodeWithExternalProgram (r, [&] { return cancel.load(); });
            const auto took = juce::Time::getMillisecondCounterHiRes() - started;
            if (canceller.joinable())
                canceller.join();

            EXPECT_FALSE (result.ok());
            EXPECT_EQ (result.wasCancelled(), byCancel);
            EXPECT_EQ (result.timedOut(), ! byCancel);
            EXPECT_LT (took, 50000.0) << "the program ran to its own end";
            pid = pidFile.loadFileAsString().trim().getIntValue();
            EXPECT_FALSE (processExists (pid)) << "the program was left running (or unreaped)";
            if (pid > 0 || byCancel)
                break;
        }
        EXPECT_GT (pid, 0);
    }
}

// A real decode: a file named like an option is read as a file; the result is a mono 11025 Hz WAV.
TEST (ExternalAudioDecoder, DecodesAFileWhoseNameStartsWithADash)
{
    ScopedTempFolder folder;
    const auto media = folder.getFile ("-i.m4a");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=f=440:d=8", "-c:a", "aac", "file:" + media.getFullPathName() }));

    ExternalDecodeRequest r;
    r.program = findFfmpegProgram();
    ASSERT_TRUE (r.program.existsAsFile());
    r.media = media;
    juce::File folderSeen;
    {
        const auto result = decodeWithExternalProgram (r, {});
        ASSERT_TRUE (result.ok());
        folderSeen = result.getFolder();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (result.getWavFile().createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 11025.0);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_NEAR ((double) reader->lengthInSamples / 11025.0, 3.0, 0.2) << "5 s skipped of 8";
    }
    EXPECT_FALSE (folderSeen.exists()) << "the decoded file is removed with its result";
}
