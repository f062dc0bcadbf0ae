#include <gtest/gtest.h>

#include "support/AudioFileWriter.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineService.h"
#include "common/WorkerThread.h"

#include <atomic>
#include <memory>
#include <mutex>

// The timeline's waveform pictures: which files make up a song's picture, and the decoding of a
// file into 2048 minimum / maximum pairs with a partial picture every 262144 frames.

namespace
{
constexpr juce::int64 framesPerPicture = (juce::int64) TimelineService::framesPerBlock * TimelineService::blocksPerPicture;

// An AAC song of a 440 Hz sine at amplitude 0.5, 44100 Hz mono.
juce::File makeSineM4a (const ScopedTempFolder& folder, const juce::String& name, double seconds)
{
    const auto file = folder.getFile (name);
    const bool made = runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + juce::String (seconds),
                                   "-af", "volume=4", "-ac", "1", "-c:a", "aac", "file:" + file.getFullPathName() });
    return made ? file : juce::File();
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 120000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

TEST (TimelineService, ASongIsDecodedIntoTheFixedPictureWithPartialPicturesOnTheWay)
{
    ScopedTempFolder folder;
    const auto file = makeSineM4a (folder, "song.M4A", 20.0);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (TimelineService::needsDecoder (file)) << "the extension is compared in lower case";

    WaveformPeaksState state;
    TimelineService::extractPeaks (file, state, nullptr);
    ASSERT_TRUE (state.finished.load());
    EXPECT_FALSE (state.failed.load());
    EXPECT_TRUE (state.hasPeaks.load());
    EXPECT_TRUE (state.takeChanged());
    EXPECT_FALSE (state.takeChanged()) << "read and cleared in one step";
    EXPECT_NEAR (state.durationSeconds.load(), 20.0, 0.1);

    // 882000 frames: partial pictures after 262144, 524288 and 786432 frames, then the whole.
    const auto total = (juce::int64) (state.durationSeconds.load() * 44100.0);
    const auto blocksRead = (total + TimelineService::framesPerBlock - 1) / TimelineService::framesPerBlock;
    EXPECT_EQ (state.publications.load(), (int) (blocksRead / TimelineService::blocksPerPicture) + 1);

    const auto peaks = state.copyPeaks();
    ASSERT_EQ (peaks.size(), (size_t) TimelineService::numBins);
    for (size_t i = 4; i < peaks.size() - 4; ++i)   // the codec's first and last frames ramp
    {
        // The codec overshoots the sine's 0.5 a little here and there.
        EXPECT_GT (peaks[i].second, 0.4f) << "bin " << i;
        EXPECT_LT (peaks[i].second, 0.75f) << "bin " << i;
        EXPECT_LT (peaks[i].first, -0.4f) << "bin " << i;
        EXPECT_GT (peaks[i].first, -0.75f) << "bin " << i;
    }
}

TEST (TimelineService, AStoppedExtractionKeepsItsLastPartialPictureAndIsNotFinished)
{
    ScopedTempFolder folder;
    const auto file = makeSineM4a (folder, "song.m4a", 20.0);
    ASSERT_TRUE (file.existsAsFile());

    WaveformPeaksState state;
    TimelineService::extractPeaks (file, state, [&state] { return state.publications.load() >= 2; });
    EXPECT_FALSE (state.finished.load()) << "a stopped extraction is not finished";
    EXPECT_FALSE (state.failed.load());
    EXPECT_EQ (state.publications.load(), 2) << "it stopped at the next block";

    // The second partial picture covers the first 524288 frames; untouched bins are (0, 0).
    const auto peaks = state.copyPeaks();
    ASSERT_EQ (peaks.size(), (size_t) TimelineService::numBins);
    const double total = state.durationSeconds.load() * 44100.0;
    const int covered = (int) (2.0 * (double) framesPerPicture * TimelineService::numBins / total);
    EXPECT_GT (peaks[(size_t) covered - 2].second, 0.4f);
    for (size_t i = (size_t) covered + 1; i < peaks.size(); ++i)
    {
        ASSERT_EQ (peaks[i].first, 0.0f) << "bin " << i;
        ASSERT_EQ (peaks[i].second, 0.0f) << "bin " << i;
    }

    // Cancelled from the start: nothing is published.
    WaveformPeaksState cancelled;
    cancelled.cancelled = true;
    TimelineService::extractPeaks (file, cancelled, nullptr);
    EXPECT_FALSE (cancelled.hasPeaks.load());
    EXPECT_FALSE (cancelled.finished.load());
}

TEST (TimelineService, SamplesBeyondFullScaleAreClampedAndFilesNothingReadsFail)
{
    ScopedTempFolder folder;

    // Float samples at 1.5 on the right channel: the bins hold at most 1.
    const auto loud = folder.getFile ("loud.wav");
    juce::AudioBuffer<float> audio (2, 44100);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        audio.setSample (0, i, 0.25f);
        audio.setSample (1, i, i % 2 == 0 ? 1.5f : -1.5f);
    }
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudioFile (loud, wav, audio, 44100.0, 32));
    WaveformPeaksState clipped;
    TimelineService::extractPeaks (loud, clipped, nullptr);
    ASSERT_TRUE (clipped.finished.load());
    const auto peaks = clipped.copyPeaks();
    ASSERT_EQ (peaks.size(), (size_t) TimelineService::numBins);
    EXPECT_EQ (peaks[100].second, 1.0f);
    EXPECT_EQ (peaks[100].first, -1.0f);

    const auto text = folder.getFile ("notes.m4a");
    ASSERT_TRUE (text.replaceWithText ("not a song"));
    for (const auto& file : { text, folder.getFile ("missing.m4a") })
    {
        WaveformPeaksState state;
        TimelineService::extractPeaks (file, state, nullptr);
        EXPECT_TRUE (state.failed.load()) << file.getFileName();
        EXPECT_TRUE (state.finished.load()) << file.getFileName();
        EXPECT_TRUE (state.takeChanged()) << file.getFileName();
        EXPECT_FALSE (state.hasPeaks.load()) << file.getFileName();
    }
}

TEST (TimelineService, ClosingTheWindowStopsALongDecodeWithinABlock)
{
    ScopedTempFolder folder;
    const auto file = makeSineM4a (folder, "long.m4a", 600.0);
    ASSERT_TRUE (file.existsAsFile());

    TimelineService service;
    auto state = service.startExtraction (file);
    ASSERT_TRUE (waitFor ([&] { return state->publications.load() >= 1; }));
    state->cancelled = true;   // what the window's destructor does
    const int atCancel = state->publications.load();
    ASSERT_TRUE (waitFor ([&] { return service.getPool().getNumJobs() == 0; }));
    EXPECT_FALSE (state->finished.load());
    EXPECT_LE (state->publications.load(), atCancel + 1) << "no more than the picture being made when it was cancelled";
}

namespace
{
// Keeps what JUCE and our stops write to the log, from any thread.
class RecordingLogger final : public juce::Logger
{
public:
    RecordingLogger() { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    bool contains (const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lines.joinIntoString ("\n").contains (text);
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        lines.add (message);
    }

    std::mutex lock;
    juce::StringArray lines;
};

// A thumbnail's slice on the cache's thread that takes long: a reader on a starved machine or a
// share that stopped answering. It is called once and holds the thread until released or
// until holdMs have passed (-1: until released).
struct LongThumbnailSlice final : juce::TimeSliceClient
{
    explicit LongThumbnailSlice (int holdMsToUse) : holdMs (holdMsToUse) {}

    int useTimeSlice() override
    {
        entered.signal();
        release.wait (holdMs);
        returned = true;
        return -1;   // done: the thread drops it
    }

    const int holdMs;
    juce::WaitableEvent entered, release;
    std::atomic<bool> returned { false };
};

constexpr const char* killedText = "killing thread by force";
} // namespace

// The framework gives the cache's thread 2 s when the cache goes and then kills it. Quitting
// while a slice runs 2.6 s: our own stop waits for it, so the thread ends by itself.
TEST (TimelineService, TheThumbnailThreadBusyPastTheFrameworksTwoSecondsEndsByItselfAtQuit)
{
    RecordingLogger log;
    auto slice = std::make_shared<LongThumbnailSlice> (2600);
    {
        TimelineService service;
        service.getThumbnailCache().getTimeSliceThread().addTimeSliceClient (slice.get());
        ASSERT_TRUE (slice->entered.wait (10000));
    }
    EXPECT_TRUE (slice->returned.load()) << "the slice was cut off";
    EXPECT_FALSE (log.contains (killedText));
}

// A slice that never returns by itself: the shut-down ends within its bound, the thread is let
// go with its cache (never killed) and ends by itself once the read returns.
TEST (TimelineService, AThumbnailSliceStuckInAReadHoldsTheQuitOnlyWithinTheBound)
{
    RecordingLogger log;
    auto slice = std::make_shared<LongThumbnailSlice> (-1);
    const int overrunsBefore = WorkerThread::getOverrunCount();
    {
        TimelineService service;
        service.getThumbnailCache().getTimeSliceThread().addTimeSliceClient (slice.get());
        ASSERT_TRUE (slice->entered.wait (10000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (service.shutdown (300));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
        EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore + 1);
        EXPECT_TRUE (log.contains ("overran its 300 ms stop bound"));
    }
    EXPECT_FALSE (log.contains (killedText)) << "the service's destruction killed the thread";
    EXPECT_FALSE (slice->returned.load());

    slice->release.signal();
    EXPECT_TRUE (waitFor ([&] { return slice->returned.load(); }, 10000));
    EXPECT_FALSE (log.contains (killedText));
}

TEST (TimelineService, TheFilesOfASongsPicture)
{
    ScopedTempFolder folder;
    juce::Array<juce::File> files;
    for (int i = 0; i < 4; ++i)
    {
        files.add (folder.getFile ("stem" + juce::String (i) + ".wav"));
        ASSERT_TRUE (files.getLast().replaceWithText ("x"));
    }
    const auto missing = folder.getFile ("gone.wav");

    auto multitrack = [&] (std::initializer_list<std::pair<int, const char*>> stems)
    {
        PlaylistItem item;
        for (auto [index, flags] : stems)
        {
            StemInfo stem;
            stem.path = index >= 0 ? files[index] : missing;
            stem.muted = juce::String (flags).contains ("m");
            stem.soloed = juce::String (flags).contains ("s");
            item.stems.add (stem);
            item.stemFiles.add (files[item.stemFiles.size()]);
        }
        return item;
    };
    auto paths = [&] (std::initializer_list<int> indexes)
    {
        juce::StringArray list;
        for (int i : indexes)
            list.add (files[i].getFullPathName());
        return list;
    };

    struct Case { const char* what; PlaylistItem item; juce::StringArray expected; };
    PlaylistItem single;
    single.path = files[2];
    PlaylistItem gone;
    gone.path = missing;
    PlaylistItem onlyStemFiles;
    onlyStemFiles.stemFiles = { files[1], missing, files[3], files[1] };

    const Case cases[] {
        { "the unmuted stems", multitrack ({ { 0, "" }, { 1, "m" }, { 2, "" } }), paths ({ 0, 2 }) },
        { "the soloed stems", multitrack ({ { 0, "s" }, { 1, "m" }, { 2, "sm" } }), paths ({ 0, 2 }) },
        { "every stem when all are muted", multitrack ({ { 0, "m" }, { 1, "m" } }), paths ({ 0, 1 }) },
        { "a missing stem falls back to its stem file", multitrack ({ { 3, "" }, { -1, "" } }), paths ({ 3, 1 }) },
        { "each file once", multitrack ({ { 0, "" }, { 0, "" } }), paths ({ 0 }) },
        { "stem files without stems", onlyStemFiles, paths ({ 1, 3 }) },
        { "a single file", single, paths ({ 2 }) },
        { "no file there", gone, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (waveformSourcesOf (c.item), c.expected) << c.what;
}
} // namespace
