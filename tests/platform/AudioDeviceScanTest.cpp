/*
 * Tests two things. The first is the order in which chooseDevicesToTry offers listed devices. The
 * second is AudioDeviceScanRound, which scans off the message thread using a fake "Slow" device
 * type whose scan blocks on a NeverReturningRead until the test releases it. The round skips the
 * types its maker cannot build. A round stuck on a scan is let go by stop after its bound, and its
 * thread finishes once the read is released.
 */
#include <gtest/gtest.h>

#include "common/WorkerThread.h"
#include "platform/AudioDeviceScan.h"
#include "support/MessagePump.h"
#include "support/NeverReturningRead.h"

#include <atomic>
#include <memory>

// Looking at the device types off the message thread, and which listed device is tried first.

TEST (AudioDeviceScan, TheWantedDeviceComesFirstThenItsTypesDefaultThenTheOtherTypes)
{
    // Each listing holds a type, its device names and a default index: ALSA's default 1 is hw:1,
    // JACK's default 0 is system, and Empty has no devices.
    const std::vector<AudioDeviceListing> listings {
        { "ALSA", { "hw:0", "hw:1" }, 1 },
        { "JACK", { "system", "recorder" }, 0 },
        { "Empty", {}, 0 },
    };
    using Choices = std::vector<AudioDeviceChoice>;
    // Every other type adds only its default, never its other devices: for JACK/recorder the order
    // is recorder, then JACK's default system, then ALSA's hw:1, and hw:0 never appears.
    const struct { const char* what; AudioDeviceChoice wanted; Choices tried; } cases[] = {
        { "the wanted device is listed", { "JACK", "recorder" },
          { { "JACK", "recorder" }, { "JACK", "system" }, { "ALSA", "hw:1" } } },
        { "it is its type's default", { "JACK", "system" },
          { { "JACK", "system" }, { "ALSA", "hw:1" } } },
        { "it is not listed: its type's default", { "JACK", "gone" },
          { { "JACK", "system" }, { "ALSA", "hw:1" } } },
        { "only a type was wanted", { "JACK", "" },
          { { "JACK", "system" }, { "ALSA", "hw:1" } } },
        { "the wanted type lists nothing", { "Empty", "x" },
          { { "ALSA", "hw:1" }, { "JACK", "system" } } },
        { "nothing was wanted: the listings' order", { "", "" },
          { { "ALSA", "hw:1" }, { "JACK", "system" } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseDevicesToTry (listings, c.wanted), c.tried) << c.what;

    // A default index out of range means the first device.
    EXPECT_EQ (chooseDevicesToTry ({ { "ALSA", { "hw:0" }, 5 } }, {}), Choices ({ { "ALSA", "hw:0" } }));
    // With no listings nothing is tried, even when a device was wanted.
    EXPECT_TRUE (chooseDevicesToTry ({}, { "JACK", "system" }).empty());
}

namespace
{
// A device type whose scan takes as long as the test wants: a server that is slow to answer.
struct SlowServer
{
    // Shared between the test and each SlowServerType, so the test can release a scan running on
    // the round's thread.
    std::shared_ptr<NeverReturningRead> answer = std::make_shared<NeverReturningRead>();
    // Atomic because the scan thread writes these while the test thread reads them.
    std::atomic<int> scans { 0 };
    std::atomic<bool> scannedOnMessageThread { false };
};

class SlowServerType final : public juce::AudioIODeviceType
{
public:
    explicit SlowServerType (std::shared_ptr<SlowServer> s) : juce::AudioIODeviceType ("Slow"), server (std::move (s)) {}

    void scanForDevices() override
    {
        // The first test expects this to stay false, which proves the scan ran off the message
        // thread.
        if (juce::MessageManager::existsAndIsCurrentThread())
            server->scannedOnMessageThread = true;
        // Blocks here until the test signals the answer.
        server->answer->read();
        ++server->scans;
        // Names appear only after a scan has finished, so a listing taken before the scan ends is
        // empty.
        listed = true;
    }
    // Only outputs are listed; asking for inputs gives an empty array.
    juce::StringArray getDeviceNames (bool input) const override { return listed && ! input ? juce::StringArray { "out 1", "out 2" } : juce::StringArray(); }
    int getDefaultDeviceIndex (bool) const override { return 1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }

private:
    std::shared_ptr<SlowServer> server;
    bool listed = false;
};

// The maker builds a type only for "Slow" and returns nullptr for any other name, such as "Local".
AudioDeviceTypeMaker slowServerMaker (std::shared_ptr<SlowServer> server)
{
    return [server] (const juce::String& name) -> std::unique_ptr<juce::AudioIODeviceType>
    {
        if (name == "Slow")
            return std::make_unique<SlowServerType> (server);
        return nullptr;
    };
}
} // namespace

TEST (AudioDeviceScan, ARoundScansOnItsOwnThreadOnlyTheTypesItCanMake)
{
    auto server = std::make_shared<SlowServer>();
    // Released before the round starts, so the scan returns at once.
    server->answer->released.signal();   // answers at once

    AudioDeviceScanRound round ({ "Local", "Slow" }, slowServerMaker (server));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return round.isDone(); }));
    const auto listings = round.takeListings();
    // "Local" has no maker, so only "Slow" is listed.
    ASSERT_EQ (listings.size(), 1u) << "the type it cannot make is left to the message thread";
    EXPECT_EQ (listings[0].typeName, "Slow");
    EXPECT_EQ (listings[0].outputs, juce::StringArray ({ "out 1", "out 2" }));
    EXPECT_EQ (listings[0].defaultOutput, 1);
    EXPECT_FALSE (server->scannedOnMessageThread.load());
    // The thread has already finished, so stopping succeeds within the bound.
    EXPECT_TRUE (round.stop (100));
}

// A server that never answers: the round never holds whoever stops it beyond the bound; its
// thread is let go (not killed) and ends by itself once the answer comes.
TEST (AudioDeviceScan, ARoundWaitingForAServerThatNeverAnswersIsLetGoAtItsBound)
{
    auto server = std::make_shared<SlowServer>();
    // A baseline, since other tests may have let threads go too.
    const int letGoBefore = WorkerThread::getLetGoRunningCount();
    {
        AudioDeviceScanRound round ({ "Slow" }, slowServerMaker (server));
        // Waits until the scan is inside read, so the round is really stuck.
        ASSERT_TRUE (server->answer->entered.wait (10000));
        EXPECT_FALSE (round.isDone());
        EXPECT_TRUE (round.takeListings().empty());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Returns false at the 200 ms bound; the elapsed-time check shows the call did not wait on
        // the stuck thread.
        EXPECT_FALSE (round.stop (200));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0);
        EXPECT_EQ (WorkerThread::getLetGoRunningCount(), letGoBefore + 1);
    }

    // The round is destroyed by now; releasing the read lets its let-go thread finish.
    ASSERT_TRUE (server->answer->releaseAndWaitForReturn());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return WorkerThread::getLetGoRunningCount() <= letGoBefore; }));
    // A use count of 1 means the thread dropped every copy of the server that the maker and the
    // type held.
    EXPECT_EQ (server.use_count(), 1) << "the let-go round released what it held";
}
