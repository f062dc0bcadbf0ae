#include <gtest/gtest.h>

#include "media/ReadAheadAudioSource.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// Sample i of the source holds (i mod 65536) / 65536, exactly, so a block tells where it came from.
float counterValue (juce::int64 i) { return (float) (i % 65536) / 65536.0f; }

// A file reader stand-in whose reads can be held up, like a disk that does not answer.
class GatedCounterSource : public juce::PositionableAudioSource
{
public:
    explicit GatedCounterSource (juce::int64 length) : length (length) {}

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        {
            std::unique_lock<std::mutex> l (lock);
            ++readsStarted;
            changed.notify_all();
            // Bounded, so a broken test cannot hang the suite.
            changed.wait_for (l, std::chrono::seconds (20), [this] { return open; });
        }

        for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
            for (int i = 0; i < info.numSamples; ++i)
                info.buffer->setSample (ch, info.startSample + i, counterValue (position + i));
        position += info.numSamples;
    }

    void setNextReadPosition (juce::int64 p) override { position = p; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return length; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

    void setOpen (bool shouldBeOpen)
    {
        const std::lock_guard<std::mutex> l (lock);
        open = shouldBeOpen;
        changed.notify_all();
    }

    // Waits (bounded) until a read has started after `count` reads.
    bool waitForReadAfter (int count)
    {
        std::unique_lock<std::mutex> l (lock);
        return changed.wait_for (l, std::chrono::seconds (10), [&] { return readsStarted > count; });
    }

    int getReadsStarted()
    {
        const std::lock_guard<std::mutex> l (lock);
        return readsStarted;
    }

private:
    const juce::int64 length;
    juce::int64 position = 0; // reading thread only
    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    int readsStarted = 0;
};

constexpr int readAheadBlock = 512;
constexpr double readAheadRate = 48000.0;

struct Rig
{
    Rig() { thread.startThread(); }
    ~Rig()
    {
        gate->setOpen (true);
        readAhead.reset();
        thread.stopThread (10000);
    }

    juce::AudioBuffer<float> readBlock()
    {
        juce::AudioBuffer<float> b (2, readAheadBlock);
        b.clear();
        readAhead->getNextAudioBlock ({ &b, 0, readAheadBlock });
        return b;
    }

    // Reads until a block has sound (bounded), sleeping a little between blocks.
    juce::AudioBuffer<float> readUntilSound()
    {
        for (int i = 0; i < 2000; ++i)
        {
            auto b = readBlock();
            if (b.getMagnitude (0, 0, readAheadBlock) > 0.0f)
                return b;
            juce::Thread::sleep (2);
        }
        return juce::AudioBuffer<float> (2, readAheadBlock);
    }

    juce::TimeSliceThread thread { "test read-ahead" };
    GatedCounterSource* gate = new GatedCounterSource ((juce::int64) (readAheadRate * 20));
    std::unique_ptr<ReadAheadAudioSource> readAhead = std::make_unique<ReadAheadAudioSource> (
        std::unique_ptr<juce::PositionableAudioSource> (gate), thread, 2, 65536, readAheadRate);
};

void expectCounterFrom (const juce::AudioBuffer<float>& b, juce::int64 first, const char* what)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < readAheadBlock; ++i)
            ASSERT_EQ (b.getSample (ch, i), counterValue (first + i)) << what << ": channel " << ch << " sample " << i;
}
} // namespace

// The audio thread's calls return while the reading thread is stuck in a read: they share
// nothing a read can hold.
TEST (ReadAheadAudioSource, TheAudioThreadNeverWaitsForAReadInProgress)
{
    Rig rig;
    rig.readAhead->setNextReadPosition (0);
    rig.readUntilSound();
    juce::Thread::sleep (200); // the buffer fills

    // Playing on frees room, and the reading thread's next read is held up.
    const int before = rig.gate->getReadsStarted();
    rig.gate->setOpen (false);
    for (int i = 0; i < 40; ++i)
        rig.readBlock();
    ASSERT_TRUE (rig.gate->waitForReadAfter (before)) << "the reading thread never read";

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        for (int i = 0; i < 50; ++i)
        {
            rig.readBlock();
            rig.readAhead->setNextReadPosition ((juce::int64) (readAheadRate * (i % 7)));
        }
        done = true;
    });

    // A generous bound: the calls need microseconds; a lock held by the read would keep them
    // waiting until the gate opens.
    for (int i = 0; i < 1000 && ! done; ++i)
        juce::Thread::sleep (10);
    const bool finishedWhileHeld = done.load();
    rig.gate->setOpen (true);
    audio.join();

    EXPECT_TRUE (finishedWhileHeld) << "the audio thread waited for the disk read";
}

// After a seek: silence with the position held where the seek put it (never audio from before
// it), then the samples of exactly that position.
TEST (ReadAheadAudioSource, AfterASeekSilenceThenTheNewPositionsSamples)
{
    Rig rig;
    rig.readAhead->setNextReadPosition (1000);
    auto first = rig.readUntilSound();
    expectCounterFrom (first, 1000, "the start");
    EXPECT_EQ (rig.readAhead->getNextReadPosition(), 1000 + readAheadBlock);

    // The buffer is full of what follows; then the disk stops answering and the song is sought.
    const int before = rig.gate->getReadsStarted();
    rig.gate->setOpen (false);
    const juce::int64 target = 300000;
    rig.readAhead->setNextReadPosition (target);
    ASSERT_TRUE (rig.gate->waitForReadAfter (before));

    for (int i = 0; i < 20; ++i)
    {
        const auto b = rig.readBlock();
        EXPECT_EQ (b.getMagnitude (0, readAheadBlock), 0.0f) << "block " << i << " played audio from before the seek";
        EXPECT_EQ (b.getMagnitude (1, 0, readAheadBlock), 0.0f);
        EXPECT_EQ (rig.readAhead->getNextReadPosition(), target) << "the position holds until the audio is there";
    }
    EXPECT_TRUE (rig.readAhead->isAwaitingAudio());

    rig.gate->setOpen (true);
    const auto b = rig.readUntilSound();
    expectCounterFrom (b, target, "after the seek");
    expectCounterFrom (rig.readBlock(), target + readAheadBlock, "the block after");
    EXPECT_FALSE (rig.readAhead->isAwaitingAudio());
}

// Seeks back and forth faster than the reader answers: only the last one is heard.
TEST (ReadAheadAudioSource, ManySeeksInARowPlayTheLastOne)
{
    Rig rig;
    rig.readAhead->setNextReadPosition (0);
    rig.readUntilSound();

    for (int i = 0; i < 200; ++i)
    {
        rig.readAhead->setNextReadPosition ((juce::int64) ((i * 7919) % 800000));
        rig.readBlock();
    }

    const juce::int64 target = 123456;
    rig.readAhead->setNextReadPosition (target);
    expectCounterFrom (rig.readUntilSound(), target, "the last seek");
}

// A read that never comes back does not freeze the position for good: after a second it moves on.
TEST (ReadAheadAudioSource, APositionHeldForAReaderThatNeverAnswersMovesOnAfterASecond)
{
    Rig rig;
    rig.readAhead->setNextReadPosition (0);
    rig.readUntilSound();

    const int before = rig.gate->getReadsStarted();
    rig.gate->setOpen (false);
    rig.readAhead->setNextReadPosition (96000);
    ASSERT_TRUE (rig.gate->waitForReadAfter (before));

    const int blocksInASecond = (int) (readAheadRate / readAheadBlock) + 1;
    for (int i = 0; i < blocksInASecond; ++i)
        rig.readBlock();
    EXPECT_EQ (rig.readAhead->getNextReadPosition(), 96000);

    for (int i = 0; i < 10; ++i)
        rig.readBlock();
    EXPECT_EQ (rig.readAhead->getNextReadPosition(), 96000 + 10 * readAheadBlock);
}

