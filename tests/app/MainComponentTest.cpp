#include <gtest/gtest.h>

#include "common/DazodFolders.h"
#include "app/AppServices.h"
#include "app/MainComponent.h"
#include "support/ManualClock.h"

#include <atomic>
#include <cstdlib>

namespace
{
// No ALSA card exists here, and pointing JACK at a server that does not run leaves no device.
void withoutAudioDevice()
{
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
}
} // namespace

TEST (MainComponent, RunsWithoutAnAudioDevice)
{
    withoutAudioDevice();
    auto clock = std::make_shared<ManualClock> (1000);
    auto mc = std::make_unique<MainComponent> (clock);

    EXPECT_EQ (mc->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (mc->isTimerRunning());
    EXPECT_EQ (mc->getTimerInterval(), 1);

    clock->advance (40);
    mc->timerCallback();
    // No device: the service looks again for one by itself, and the pill says so.
    EXPECT_EQ (mc->getServices().audioDevices.getAudioStatus(), AudioDeviceService::statusLookingAgain);
    EXPECT_EQ (mc->getHeaderBar().getAudioStatus(), AudioDeviceService::statusLookingAgain);

    auto pools = mc->getJobPools();
    ASSERT_EQ (pools.size(), 7);
    for (auto* pool : pools)
        EXPECT_EQ (pool->getNumThreads(), 1);

    // Every pool runs a job it is given.
    for (int i = 0; i < pools.size(); ++i)
    {
        std::atomic<bool> ran { false };
        pools[i]->addJob ([&ran] { ran = true; });
        for (int wait = 0; wait < 3000 && ! ran.load(); ++wait)
            juce::Thread::sleep (10);
        EXPECT_TRUE (ran.load()) << "pool " << i << " ran no job within 30 s";
        // The job holds a reference to this frame's flag: it must be done before the next one.
        pools[i]->removeAllJobs (false, 30000);
    }

    // The audio callback renders silence before any song starts.
    mc->prepareToPlay (512, 48000.0);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, 0.5f);
    juce::AudioSourceChannelInfo info (&buffer, 0, 512);
    mc->getNextAudioBlock (info);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    mc.reset(); // orderly destruction: nothing may hang or crash
}

TEST (MainComponent, FirstStartWritesTheSettingsFileInTheConfigFolder)
{
    withoutAudioDevice();
    auto settingsFile = DazodFolders::getDazodFolder().getChildFile ("Dazod.settings");
    settingsFile.deleteFile();
    {
        MainComponent mc;
        EXPECT_EQ (mc.getServices().settingsStore.getProperties().getUserSettings()->getFile(), settingsFile);
        // No update server is configured for this build.
        EXPECT_EQ (mc.getServices().updateChecker.getManifestAddress(), juce::String());
        EXPECT_EQ (mc.getServices().updateChecker.describeServer(), "No update server is set, so Dazod never checks for updates.");
    }
    EXPECT_TRUE (settingsFile.existsAsFile());
    auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
}

// The header's set time follows every change of the songs, whoever made it: an edit of a
// song's trims, a row removed, the set replaced.
TEST (MainComponent, TheHeadersSetTimeFollowsEveryChangeOfTheSongs)
{
    withoutAudioDevice();
    auto mc = std::make_unique<MainComponent> (std::make_shared<ManualClock> (1000));
    auto& setlist = mc->getServices().setlistModel;
    const auto song = [] (const char* name, double seconds)
    {
        PlaylistItem item;
        item.path = juce::File ("/nonexistent/dazod").getChildFile (name);
        item.durationSeconds = seconds;
        return item;
    };
    setlist.addSong (song ("a.wav", 200.0));
    setlist.addSong (song ("b.wav", 100.0));
    EXPECT_EQ (mc->getHeaderBar().getSetTime(), "Set Time: 5:00");

    setlist.editSongAt (0, SongField::markers, [] (PlaylistItem& s) { s.trimStart = 20.0; s.trimEnd = 140.0; });
    EXPECT_EQ (mc->getHeaderBar().getSetTime(), "Set Time: 3:40");

    ASSERT_TRUE (setlist.removeRow (1));
    EXPECT_EQ (mc->getHeaderBar().getSetTime(), "Set Time: 2:00");

    juce::Array<PlaylistItem> other { song ("c.wav", 61.0) };
    setlist.replaceAll (other);
    EXPECT_EQ (mc->getHeaderBar().getSetTime(), "Set Time: 1:01");
}

TEST (MillisecondClock, DeadlinesAreSafeAcrossTheWrap)
{
    struct Case { juce::uint32 now, deadline; bool passed; };
    const Case cases[] = {
        { 100, 100, true },
        { 99, 100, false },
        { 0xFFFFFFF0u, 0xFFFFFFFFu, false },
        { 5, 0xFFFFFFF0u, true },         // counter wrapped past the deadline
        { 0xFFFFFFF0u, 10, false },       // deadline set just after the wrap
        { 0x7FFFFFFFu, 0, true },
    };
    for (auto& c : cases)
        EXPECT_EQ (deadlineHasPassed (c.now, c.deadline), c.passed) << c.now << " vs " << c.deadline;

    EXPECT_EQ (millisecondsSince (3, 0xFFFFFFFEu), 5u);
}
