#include <gtest/gtest.h>

#include "support/PlaybackHarness.h"

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Opens the FIFOs for writing when the start has not come back by the deadline, so that a
// start blocked in open() returns and the test fails instead of hanging.
class FifoRescue
{
public:
    explicit FifoRescue (juce::StringArray pathsToOpen) : paths (std::move (pathsToOpen))
    {
        thread = std::thread ([this]
        {
            std::unique_lock<std::mutex> sl (lock);
            if (wake.wait_for (sl, std::chrono::seconds (20), [this] { return done; }))
                return;
            rescued = true;
            for (const auto& p : paths)
                if (const int fd = ::open (p.toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
        });
    }

    ~FifoRescue() { finish(); }

    void finish()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            done = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> rescued { false };

private:
    juce::StringArray paths;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

juce::File makeFifo (const juce::File& dir, const juce::String& name)
{
    const auto f = dir.getChildFile (name);
    EXPECT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
    return f;
}
} // namespace

// A song whose media was replaced by a FIFO after the setlist was read: starting it must not
// block the message thread in open(), whichever engine would play it.
TEST (StartSongFifo, AFifoInASongsPlaceIsNotOpened)
{
    struct Case
    {
        const char* media;
        bool mediaIsFifo;
        const char* companion;   // empty: none
        bool plays;
    };
    const Case cases[] = {
        { "song.wav", true, "", false },
        { "song.m4a", true, "", false },
        { "song.mp4", true, "", false },
        { "song.cdg", true, "", false },
        { "song", false, "song.cdg", true },   // the audio plays; the FIFO companion is left out
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.media) + " + " + c.companion);
        PlaybackHarness h;
        const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-fifo");

        juce::StringArray fifos;
        const auto media = c.mediaIsFifo ? makeFifo (folder, c.media) : h.makeWav (c.media, 1.0);
        if (c.mediaIsFifo)
            fifos.add (media.getFullPathName());
        const int row = h.addSong (media);
        if (juce::String (c.companion).isNotEmpty())
        {
            const auto companion = makeFifo (folder, c.companion);
            fifos.add (companion.getFullPathName());
            h.giveSong (row, [&] (PlaylistItem& s) { s.cdgPath = companion; });
        }

        FifoRescue rescue (fifos);
        h.play (row);
        rescue.finish();

        EXPECT_FALSE (rescue.rescued.load()) << "the start blocked on a FIFO";
        EXPECT_EQ (h.main().getServices().showPlayer.isPlaying(), c.plays);
        EXPECT_EQ (h.main().getServices().show.getPlayingIndex(), c.plays ? row : -1);
        folder.deleteRecursively();
    }
}
