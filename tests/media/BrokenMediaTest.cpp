#include <gtest/gtest.h>

#include "analysis/AudioIntelligence.h"
#include "media/AudioReaderFactory.h"
#include "analysis/DurationScan.h"
#include "setlist/TrackInfo.h"
#include "support/MediaFixtures.h"
#include "support/PlaybackHarness.h"
#include "support/SongEdits.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

// Damaged media as a show meets it: files cut short, empty, or changed under a loaded set.
// Probes, duration and analysis give an answer without hanging; a start either plays what is
// there or starts nothing, and the next song still plays.

namespace
{
struct BrokenFile
{
    juce::String name;
    juce::File file, cdg;
};

juce::File cutCopy (const juce::File& source, const juce::File& target, juce::int64 bytes)
{
    juce::MemoryBlock data;
    source.loadFileAsData (data);
    data.setSize ((size_t) juce::jlimit<juce::int64> (0, (juce::int64) data.getSize(), bytes));
    juce::FileOutputStream out (target);   // replaceWithData would delete the file for no bytes
    out.write (data.getData(), data.getSize());
    return target;
}

// Sound files made once per test program: whole, cut at 40 %, cut inside the header, and empty.
const std::vector<BrokenFile>& brokenFiles()
{
    static ScopedTempFolder folder;
    static std::vector<BrokenFile> files = []
    {
        std::vector<BrokenFile> made;
        const auto wav = folder.getFile ("whole.wav");
        if (! makeSineWav (wav, 2.0, 440.0, 48000.0, 2))
            return made;

        const auto source = "file:" + wav.getFullPathName();
        std::vector<juce::File> wholes { wav };
        for (auto [ext, codec] : { std::pair { "flac", "flac" }, std::pair { "mp3", "libmp3lame" }, std::pair { "m4a", "aac" } })
        {
            const auto f = folder.getFile (juce::String ("whole.") + ext);
            if (runFfmpeg ({ "-i", source, "-c:a", codec, "file:" + f.getFullPathName() }))
                wholes.push_back (f);
        }
        const auto mp4 = folder.getFile ("whole.mp4");
        if (runFfmpeg ({ "-f", "lavfi", "-i", "color=c=gray:s=64x48:r=25:d=1", "-f", "lavfi",
                         "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264",
                         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "file:" + mp4.getFullPathName() }))
            wholes.push_back (mp4);

        for (const auto& whole : wholes)
        {
            const auto ext = whole.getFileExtension();
            made.push_back ({ "cut " + ext, cutCopy (whole, folder.getFile ("cut" + ext), whole.getSize() * 2 / 5), {} });
            made.push_back ({ "header of " + ext, cutCopy (whole, folder.getFile ("header" + ext), 64), {} });
            made.push_back ({ "empty " + ext, cutCopy (whole, folder.getFile ("empty" + ext), 0), {} });
        }

        // Karaoke graphics whose last packet of 24 bytes is cut short, and an empty one.
        if (wholes.size() > 2)
        {
            const auto mp3 = wholes[2];
            juce::MemoryBlock packets (24 * 150 + 10, true);
            const auto cdg = folder.getFile ("partial.cdg");
            cdg.replaceWithData (packets.getData(), packets.getSize());
            made.push_back ({ "CDG with a partial packet", mp3, cdg });
            const auto emptyCdg = cutCopy (cdg, folder.getFile ("empty.cdg"), 0);
            made.push_back ({ "empty CDG", mp3, emptyCdg });
        }
        return made;
    }();
    return files;
}
} // namespace

TEST (BrokenMedia, ProbesDurationsAndAnalysesAnswerWithoutHanging)
{
    const auto& files = brokenFiles();
    ASSERT_EQ (files.size(), 17u) << "every damaged file was made";
    auto formats = makeDazodAudioFormatManager();
    const auto readers = makeMediaAudioReaderFactory (formats);

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        const auto media = f.cdg != juce::File() ? f.cdg : f.file;
        const double seconds = measureMediaFileDuration (media, *formats);
        EXPECT_TRUE (std::isfinite (seconds));
        EXPECT_TRUE (seconds >= 0.0 && seconds < 3.0) << seconds;
        if (f.cdg != juce::File())
            EXPECT_EQ (seconds, cdgDurationSeconds (f.cdg.getSize()));
        else if (f.file.getSize() == 0)
            EXPECT_EQ (seconds, 0.0) << "not measurable";

        const auto format = readTrackInfoAudioFormat (f.file, *formats);
        if (f.file.getSize() == 0)
            EXPECT_EQ (format, TrackInfoAudioFormat()) << "an empty file keeps the dashes";

        if (const auto r = analyseAudioIntelligence (readers, { f.file }); r.ok)
        {
            EXPECT_TRUE (std::isfinite (r.lufs));
            EXPECT_TRUE (std::isfinite (r.durationSeconds));
        }
        // Every cut file names a longer length than it holds (an M4A or MP4 cut before its
        // index, written last, has nothing readable left): silence in place of the missing
        // part would be measured as the song.
        if (f.name.startsWith ("cut "))
            EXPECT_FALSE (analyseAudioIntelligence (readers, { f.file }).ok);
    }
}

namespace
{
class BrokenMediaPlayback : public ::testing::Test, public PlaybackHarness
{
protected:
    // The damaged song in row 0, a good one in row 1.
    void startDamaged (const BrokenFile& f)
    {
        withAudioRunning ([this] { mc->stopPlayback(); });
        mc->getServices().setlistModel.clear();
        addSong (f.file);
        giveSong (0, [&] (PlaylistItem& s) { s.cdgPath = f.cdg; });
        addSong (good);
        withAudioRunning ([this] { play (0); });
    }

    // Runs fn while another thread plays the audio callback, as a device does: a stopping
    // transport waits for the callback to fade it out.
    template <typename Fn>
    void withAudioRunning (Fn&& fn)
    {
        std::atomic<bool> done { false };
        std::thread audio ([this, &done]
        {
            while (! done.load())
            {
                renderBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
        fn();
        done.store (true);
        audio.join();
    }

    // Plays on for a while: audio blocks and timer ticks.
    void playOn()
    {
        for (int i = 0; i < 40; ++i)
        {
            renderBlock();
            clock->advance (10);
            mc->timerCallback();
            EXPECT_TRUE (std::isfinite (mc->getServices().showPlayer.getSongPositionSeconds()));
        }
    }

    // Stop, then the good song plays.
    void stopAndPlayTheNext()
    {
        withAudioRunning ([this] { mc->stopPlayback(); });
        EXPECT_FALSE (mc->getServices().showPlayer.isPlaying());

        // Stop may take a played song out of the set.
        int next = -1;
        for (int row = 0; row < mc->getPlaylist().size(); ++row)
            if (song (row).path == good)
                next = row;
        ASSERT_GE (next, 0);
        withAudioRunning ([&] { play (next); });
        ASSERT_TRUE (mc->getServices().showPlayer.isPlaying());
        EXPECT_GT (renderUntilSound().getMagnitude (0, 0, block), 0.05f) << "the next song sounds";
    }

    juce::File good = makeWav ("good", 3.0);
};
} // namespace

TEST_F (BrokenMediaPlayback, ADamagedSongPlaysWhatItHasOrStartsNothing)
{
    for (const auto& f : brokenFiles())
    {
        SCOPED_TRACE (f.name);
        startDamaged (f);
        if (f.file.getSize() == 0 && f.cdg == juce::File())
            EXPECT_FALSE (mc->getServices().showPlayer.isPlaying()) << "an empty file starts nothing";
        if (f.name == "cut .wav" || f.name == "cut .mp3" || f.cdg != juce::File())
            EXPECT_TRUE (mc->getServices().showPlayer.isPlaying()) << "what is there plays";
        EXPECT_FALSE (mc->getServices().showPlayer.isLoading());
        playOn();
        stopAndPlayTheNext();
    }
}

// A file that changes under the set: replaced by a folder or a FIFO before its start, removed
// or cut short while it plays.
TEST_F (BrokenMediaPlayback, MediaChangedUnderTheSetNeverStopsTheShow)
{
    const auto source = dir.getChildFile ("source.wav");
    ASSERT_TRUE (makeSineWav (source, 3.0, 440.0, 48000.0, 2));

    // Each engine meets each change once: the framework's reader, FFmpeg's reader, the video engine.
    const std::pair<const char*, std::vector<juce::String>> cases[] = {
        { ".wav", { "folder", "FIFO", "removed", "cut" } },
        { ".mp3", { "FIFO", "cut" } },
        { ".m4a", { "FIFO", "removed", "cut" } },
        { ".mp4", { "folder", "FIFO", "cut" } },
    };
    for (const auto& [extension, changes] : cases)
    {
        const juce::String ext (extension);
        const auto whole = dir.getChildFile ("whole" + ext);
        ASSERT_TRUE (runFfmpeg ({ "-i", "file:" + source.getFullPathName(), "file:" + whole.getFullPathName() }));
        for (const auto& change : changes)
        {
            SCOPED_TRACE (ext + " " + change);
            const auto f = dir.getChildFile ("song" + ext);
            ASSERT_TRUE (f.deleteRecursively());
            ASSERT_TRUE (whole.copyFileTo (f));
            if (change == "folder" || change == "FIFO")
            {
                // An open of a FIFO waits for a writer, for good.
                ASSERT_TRUE (f.deleteFile());
                ASSERT_TRUE (change == "folder" ? f.createDirectory().wasOk()
                                                : ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0);
                startDamaged ({ change, f, {} });
                EXPECT_FALSE (mc->getServices().showPlayer.isPlaying());
            }
            else
            {
                startDamaged ({ change, f, {} });
                ASSERT_TRUE (mc->getServices().showPlayer.isPlaying());
                renderUntilSound();
                if (change == "removed")
                    ASSERT_TRUE (f.deleteFile());
                else
                    ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 1000), 0);
            }
            playOn();
            stopAndPlayTheNext();
        }
    }
}
