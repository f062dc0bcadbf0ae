#include <gtest/gtest.h>

#include "media/AudioReaderFactory.h"
#include "analysis/DurationScan.h"
#include "media/WavDataCheck.h"
#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegTestMedia.h"
#include "setlist/MediaImport.h"
#include "setlist/SetlistModel.h"
#include "show/SongAnalysis.h"
#include "support/MediaFixtures.h"
#include "support/SlowInputStream.h"

#include <cstdlib>

namespace
{
// Songs of known length in every format the scan measures, made once per test program.
struct ScanMedia
{
    ScopedTempFolder folder;
    juce::File wav, mp3, m4a, mp4, cdg;

    ScanMedia()
    {
        wav = folder.getFile ("song.wav");
        makeSineWav (wav, 1.5, 440.0, 44100.0, 2);
        mp3 = findEncodedTestMedia ("mp3-stereo").file;   // 2 s
        m4a = findEncodedTestMedia ("aac-stereo").file;   // 2 s
        mp4 = folder.getFile ("clip.mp4");
        runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=3",
                     "-f", "lavfi", "-i", "sine=frequency=500:duration=3",
                     "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                     "file:" + mp4.getFullPathName() });
        cdg = folder.getFile ("karaoke.cdg");
        writeBytes (cdg, 7200 * 4);   // 4 s of graphics packets
    }

    static void writeBytes (const juce::File& file, size_t size)
    {
        juce::MemoryBlock bytes (size, true);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }
};

const ScanMedia& scanMedia()
{
    static ScanMedia media;
    return media;
}

PlaylistItem songFor (const juce::File& file)
{
    PlaylistItem item;
    if (file.hasFileExtension (".cdg"))
        item.cdgPath = file;
    else
        item.path = file;
    return item;
}

// Runs the message loop until the analysis's scan has delivered, within a bound.
bool waitForScan (const SongAnalysis& analysis)
{
    for (int i = 0; i < 2000 && analysis.isDurationScanRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return ! analysis.isDurationScanRunning();
}
} // namespace

TEST (DurationScan, EachMediaKindHasItsLength)
{
    const auto& media = scanMedia();
    juce::AudioFormatManager formats;
    registerDazodAudioFormats (formats);

    struct Case { const char* name; juce::File file; double seconds; double tolerance; };
    const Case cases[] = {
        { "wav", media.wav, 1.5, 0.001 },
        { "mp3", media.mp3, 2.0, 0.08 },     // encoder padding
        { "m4a", media.m4a, 2.0, 0.08 },
        { "mp4", media.mp4, 3.0, 0.1 },
        { "cdg", media.cdg, 4.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.file.existsAsFile()) << c.name;
        EXPECT_NEAR (measureMediaFileDuration (c.file, formats), c.seconds, c.tolerance) << c.name;
    }
}

TEST (DurationScan, CdgIsTimedFromItsSizeAndUnreadableMediaIsNotMeasurable)
{
    EXPECT_DOUBLE_EQ (cdgDurationSeconds (7200000), 1000.0);
    EXPECT_DOUBLE_EQ (cdgDurationSeconds (0), 0.0);

    ScopedTempFolder folder;
    juce::AudioFormatManager formats;
    registerDazodAudioFormats (formats);

    const auto empty = folder.getFile ("empty.cdg");
    ASSERT_TRUE (empty.create().wasOk());
    const auto junk = folder.getFile ("junk.mp3");
    const auto noise = noiseBytes (4096, 7);
    ASSERT_TRUE (junk.replaceWithData (noise.getData(), noise.getSize()));

    for (const auto& file : { empty, junk, folder.getFile ("gone.wav") })
    {
        EXPECT_EQ (measureMediaFileDuration (file, formats), 0.0) << file.getFileName();
        const auto result = scanDurationJob ({ "k", "s", { file } }, formats);
        EXPECT_EQ (result.seconds, -1.0) << file.getFileName();
    }
}

TEST (DurationScan, AMultitrackSongTakesItsLongestStemAndAVanishedStemCountsZero)
{
    ScopedTempFolder folder;
    const auto shortStem = folder.getFile ("drums.wav");
    const auto longStem = folder.getFile ("bass.wav");
    ASSERT_TRUE (makeSineWav (shortStem, 1.0, 200.0, 48000.0, 1));
    ASSERT_TRUE (makeSineWav (longStem, 2.5, 100.0, 48000.0, 1));

    juce::Array<PlaylistItem> items;
    PlaylistItem multi;
    multi.stemFiles = { shortStem, longStem, folder.getFile ("never-there.wav") };
    items.add (multi);

    auto jobs = planDurationScan (items);
    ASSERT_EQ (jobs.size(), 1u);
    EXPECT_EQ (jobs[0].files.size(), 2);

    // The long stem vanishes after the job was made: it counts 0.
    ASSERT_TRUE (longStem.deleteFile());
    juce::AudioFormatManager formats;
    registerDazodAudioFormats (formats);
    EXPECT_NEAR (scanDurationJob (jobs[0], formats).seconds, 1.0, 0.001);
}

TEST (DurationScan, PlanningSkipsKnownLengthsMarksMissingMediaAndMeasuresSharedMediaOnce)
{
    const auto& media = scanMedia();
    juce::Array<PlaylistItem> items;
    items.add (songFor (media.wav));
    items.add (songFor (media.wav));                                   // the same media twice
    items.add (songFor (juce::File ("/nonexistent/dazod/song.mp3")));  // all files missing
    auto known = songFor (media.mp3);
    known.durationSeconds = 123.0;
    items.add (known);
    items.add (songFor (media.cdg));                                   // a CDG companion alone

    const auto jobs = planDurationScan (items);
    ASSERT_EQ (jobs.size(), 2u);
    EXPECT_EQ (jobs[0].key, media.wav.getFullPathName());
    EXPECT_EQ (jobs[1].key, media.cdg.getFullPathName());
    EXPECT_FALSE (hasDurationMedia (items[2]));   // at once, without a thread: its length is -1
    EXPECT_TRUE (hasDurationMedia (items[3]));

    // Both rows of the shared media take the one result.
    const std::vector<DurationScanResult> result { { jobs[0].key, jobs[0].signature, 1.5 } };
    EXPECT_EQ (scannedDurationOf (items[0], result), 1.5);
    EXPECT_EQ (scannedDurationOf (items[1], result), 1.5);
    EXPECT_FALSE (scannedDurationOf (items[3], result).has_value());
}

TEST (DurationScan, ResultsFindTheirSongByItsMediaNotByRow)
{
    ScopedTempFolder folder;
    const auto a = folder.getFile ("a.wav");
    const auto b = folder.getFile ("b.wav");
    ASSERT_TRUE (makeSineWav (a, 1.0, 300.0, 44100.0, 1));
    ASSERT_TRUE (makeSineWav (b, 2.0, 300.0, 44100.0, 1));

    juce::Array<PlaylistItem> items { songFor (a), songFor (b) };
    const auto jobs = planDurationScan (items);
    ASSERT_EQ (jobs.size(), 2u);
    const std::vector<DurationScanResult> results { { jobs[0].key, jobs[0].signature, 1.0 },
                                                    { jobs[1].key, jobs[1].signature, 2.0 } };

    // Row a was removed and the remaining song moved up: it takes its own result.
    items.remove (0);
    EXPECT_EQ (scannedDurationOf (items[0], results), 2.0);

    // Media that changed while the scan ran is not written; the next scan measures it again.
    juce::Array<PlaylistItem> changed { songFor (a) };
    const auto before = planDurationScan (changed);
    ASSERT_TRUE (makeSineWav (a, 3.0, 300.0, 44100.0, 1));
    ASSERT_TRUE (a.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5)));
    EXPECT_FALSE (scannedDurationOf (changed[0], { { before[0].key, before[0].signature, 1.0 } }).has_value());
}

TEST (DurationScan, TheScannerStopsWithinItsBoundAndDeliversNothingAfterwards)
{
    const auto& media = scanMedia();
    std::vector<DurationScanJob> jobs;
    for (int i = 0; i < 200; ++i)
        jobs.push_back ({ "k" + juce::String (i), "s", { media.m4a } });

    std::atomic<int> deliveries { 0 };
    DurationScanner scanner;
    scanner.start (std::move (jobs), [&deliveries] (std::vector<DurationScanResult>) { ++deliveries; });
    EXPECT_TRUE (scanner.stop (DurationScanner::shutdownTimeoutMs));
    EXPECT_EQ (deliveries.load(), 0);

    // A finished scanner starts again.
    std::vector<DurationScanResult> got;
    juce::WaitableEvent done;
    scanner.start ({ { "w", "s", { media.wav } } }, [&] (std::vector<DurationScanResult> r) { got = std::move (r); done.signal(); });
    ASSERT_TRUE (done.wait (10000));
    EXPECT_TRUE (scanner.stop (DurationScanner::shutdownTimeoutMs));
    ASSERT_EQ (got.size(), 1u);
    EXPECT_NEAR (got[0].seconds, 1.5, 0.001);
}

TEST (DurationScan, FFmpegGivesUpOpeningOnAThreadAskedToExit)
{
    // Both ways the scan opens compressed media (the MP3 format's reader, the media reader for
    // M4A and video) stop inside FFmpeg once their thread is asked to exit.
    struct Opener : juce::Thread
    {
        Opener() : juce::Thread ("opener") {}
        void run() override
        {
            const auto& media = scanMedia();
            juce::AudioFormatManager formats;
            registerDazodAudioFormats (formats);
            for (const auto& file : { media.mp3, media.m4a, media.mp4 })
            {
                lengths.add (measureMediaFileDuration (file, formats));
                signalThreadShouldExit();
                lengthsWhenAskedToExit.add (measureMediaFileDuration (file, formats));
            }
        }
        juce::Array<double> lengths, lengthsWhenAskedToExit;
    } opener;

    scanMedia();
    opener.startThread();
    ASSERT_TRUE (opener.waitForThreadToExit (60000));
    ASSERT_EQ (opener.lengths.size(), 3);
    EXPECT_GT (opener.lengths[0], 1.0);   // the first open ran before the request
    EXPECT_EQ (opener.lengthsWhenAskedToExit, juce::Array<double> ({ 0.0, 0.0, 0.0 }));
}

TEST (DurationScan, StoppingTheScannerStopsAFileThatIsSlowToOpenAndJoinsTheThread)
{
    const auto& media = scanMedia();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (media.mp3.loadFileAsData (bytes));

    // Every read waits 25 ms for 8 bytes: opening the file alone takes many seconds. Shared, so
    // that a thread that outlived the scanner would not write to this test's stack.
    struct Seen
    {
        std::atomic<int> slowReads { 0 };
        std::atomic<bool> returned { false }, delivered { false };
    };
    auto seen = std::make_shared<Seen>();
    auto slowReadCount = std::shared_ptr<std::atomic<int>> (seen, &seen->slowReads);

    DurationScanner scanner ([seen, bytes, slowReadCount] (const juce::File&)
    {
        FFmpegAudioFormat format;
        juce::String error;
        const auto reader = format.openReader (std::make_unique<SlowInputStream> (bytes, 0, 8, 25, slowReadCount), error);
        seen->returned = true;
        return reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
    });

    scanner.start ({ { "k", "s", { media.mp3 } } }, [seen] (std::vector<DurationScanResult>) { seen->delivered = true; });
    for (int i = 0; i < 2000 && seen->slowReads.load() < 3; ++i)
        juce::Thread::sleep (5);
    ASSERT_GE (seen->slowReads.load(), 3) << "the scan is opening the file";

    scanner.stop (DurationScanner::shutdownTimeoutMs);

    // The thread was joined after the open gave up: it was not left running.
    EXPECT_TRUE (seen->returned.load());
    EXPECT_FALSE (seen->delivered.load());
}

//==============================================================================
// The scan as the song analysis runs it over a setlist of its own, no screen.

TEST (DurationScanOfTheSetlist, DurationsFillInOffTheMessageThreadAndTheSetTimeFollows)
{
    const auto& media = scanMedia();
    SetlistModel setlist;
    SongAnalysis analysis (setlist);
    for (const auto& file : { media.wav, media.mp3, media.m4a, media.mp4, media.cdg })
        setlist.addSong (songFor (file));

    ASSERT_TRUE (setlist.hasItemsNeedingDurationScan());
    analysis.scanMissingDurations();

    // Nothing is measured on the message thread: the lengths arrive through its queue.
    EXPECT_TRUE (analysis.isDurationScanRunning());
    for (const auto& item : setlist.getItems())
        EXPECT_EQ (item.durationSeconds, 0.0);

    // A request during the scan is remembered, not started beside it.
    analysis.scanMissingDurations();

    ASSERT_TRUE (waitForScan (analysis));
    const double expected[] = { 1.5, 2.0, 2.0, 3.0, 4.0 };
    double total = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (setlist.getItems()[i].durationSeconds, expected[i], 0.1) << i;
        total += setlist.getItems()[i].durationSeconds;
    }
    EXPECT_FALSE (setlist.hasItemsNeedingDurationScan());
    EXPECT_NEAR (setlist.computeSetTimeSeconds(), total, 1e-9);
}

TEST (DurationScanOfTheSetlist, ARowRemovedDuringTheScanIsNotWritten)
{
    ScopedTempFolder folder;
    const auto a = folder.getFile ("first.wav");
    const auto b = folder.getFile ("second.wav");
    ASSERT_TRUE (makeSineWav (a, 1.0, 300.0, 44100.0, 2));
    ASSERT_TRUE (makeSineWav (b, 2.0, 300.0, 44100.0, 2));

    SetlistModel setlist;
    SongAnalysis analysis (setlist);
    setlist.addSong (songFor (a));
    setlist.addSong (songFor (b));
    analysis.scanMissingDurations();
    ASSERT_TRUE (analysis.isDurationScanRunning());

    // The first row goes while its length is being measured; the second moves up.
    setlist.removeRow (0);

    ASSERT_TRUE (waitForScan (analysis));
    ASSERT_EQ (setlist.getItems().size(), 1);
    EXPECT_NEAR (setlist.getItems()[0].durationSeconds, 2.0, 0.001);

    // The removed song's length went nowhere: no row of the set holds it.
    for (const auto& item : setlist.getItems())
    {
        EXPECT_NE (item.path, a);
        EXPECT_NE (item.durationSeconds, 1.0);
    }
}

TEST (DurationScanOfTheSetlist, ASongWithAllFilesMissingGetsMinusOneWithoutAScan)
{
    SetlistModel setlist;
    SongAnalysis analysis (setlist);
    setlist.addSong (songFor (juce::File ("/nonexistent/dazod/gone.wav")));
    analysis.scanMissingDurations();
    EXPECT_FALSE (analysis.isDurationScanRunning());
    EXPECT_EQ (setlist.getItems()[0].durationSeconds, -1.0);
}

TEST (DurationScanOfTheSetlist, DestroyingTheAnalysisDuringAScanDropsItsResults)
{
    const auto& media = scanMedia();
    {
        SetlistModel setlist;
        SongAnalysis analysis (setlist);
        for (int i = 0; i < 20; ++i)
        {
            auto item = songFor (media.m4a);
            setlist.addSong (item);
        }
        setlist.addSong (songFor (media.mp4));
        analysis.scanMissingDurations();
        ASSERT_TRUE (analysis.isDurationScanRunning());
    }
    // Whatever the scan posted finds neither the analysis nor its setlist.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// A recorder that crashed leaves a WAV header that names no length (0 or all ones) or the
// length it meant to write: the song lasts as long as the audio the file really holds.
TEST (DurationScan, AWavHeaderThatLiesAboutItsSizeGetsTheRealLength)
{
    ScopedTempFolder folder;
    const auto whole = folder.getFile ("whole.wav");
    ASSERT_TRUE (makeSineWav (whole, 1.0, 440.0, 48000.0, 2));
    const auto extent = readWavDataExtent (whole);
    ASSERT_TRUE (extent.found);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));

    juce::AudioFormatManager formats;
    registerDazodAudioFormats (formats);
    const auto readers = makeMediaAudioReaderFactory (makeDazodAudioFormatManager());

    struct Case { const char* name; juce::uint32 declared; bool analysed; };
    const Case cases[] = {
        { "true size", (juce::uint32) extent.presentBytes, true },
        { "all ones", 0xffffffffu, true },
        { "zero", 0u, true },
        { "an hour more than there is", (juce::uint32) (extent.presentBytes + 3600 * 48000 * 4), false },
    };
    for (const auto& [name, declared, analysed] : cases)
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock patched (bytes);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (declared);
        patched.copyFrom (&littleEndian, (int) extent.dataStart - 4, 4);
        const auto file = folder.getFile (juce::String (name).replaceCharacter (' ', '-') + ".wav");
        ASSERT_TRUE (file.replaceWithData (patched.getData(), patched.getSize()));

        EXPECT_NEAR (measureMediaFileDuration (file, formats), 1.0, 0.001);
        // The analysis reads no more than is there (a file cut short it refuses outright).
        const auto reader = readers (file);
        ASSERT_EQ (reader != nullptr, analysed);
        if (reader != nullptr)
            EXPECT_EQ (reader->lengthInSamples, 48000);
    }
}
