/*
 * Tests how SmartVocalHost analyses a song in the background and hands the result back. Each
 * request passes a seed from makeSeedAnalysis to startSmartVocalSongAnalysis, and the callback
 * records the delivered analysis together with whether it ran on the message thread. Short
 * synthetic WAV files stand in for songs. Replacing the reader factory or the tempo estimator lets
 * a test hold jobs open, serve endless audio or fix tempo answers. Pointing TMPDIR at a private
 * folder shows where multitrack renders land and that they are removed. The cases cover
 * measurement, a missing file, stem-only songs, metre, tempo choice across stems, concurrent
 * renders and shut-down.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "common/DazodFolders.h"
#include "common/WorkerThread.h"
#include "smartvocal/SmartVocalHost.h"
#include "support/MessagePump.h"

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>

using namespace analysistest;

namespace
{
// The mixer as the host sees it; the analyses never touch it.
struct FakeMixer final : SmartVocalMixer
{
    DazodExternalMixerGlobalSettings settings;
    // getGlobalSettings returns whatever setGlobalSettings stored last, so the host reads back its
    // own writes.
    DazodExternalMixerGlobalSettings getGlobalSettings() const override { return settings; }
    void setGlobalSettings (const DazodExternalMixerGlobalSettings& s) override { settings = s; }
    // Recalling a song always reports success.
    juce::Result recallSongNow (const PlaylistItem&) override { return juce::Result::ok(); }
};

// A host on its own: a setlist, a mixer that is never reached and the built-in readers.
struct HostRig
{
    // The built-in reader factory is the default; tests that need to block or fake file reads pass
    // their own.
    explicit HostRig (AudioReaderFactory readers = makeBasicAudioReaderFactory())
        : host (setlist, mixer, std::move (readers))
    {
    }

    struct Delivery
    {
        DazodExternalMixerAnalysis analysis;
        bool onMessageThread = false;
    };

    void request (const PlaylistItem& item)
    {
        // The callback stores the analysis and asks the MessageManager whether it is running on
        // the message thread, so a test can check where delivery happened.
        host.startSmartVocalSongAnalysis (item, SmartVocalHost::makeSeedAnalysis (item), [this] (DazodExternalMixerAnalysis a)
        {
            deliveries.push_back ({ std::move (a), juce::MessageManager::getInstance()->isThisTheMessageThread() });
        });
    }

    // Waits for the jobs, then a little longer so that a second delivery would show.
    bool waitForDeliveries (size_t count)
    {
        // Messages are pumped for up to 120 s until at least count deliveries exist and no job is
        // running. The extra 100 ms of dispatch afterwards lets a stray second delivery arrive
        // before the test counts.
        const bool arrived = pumpMessagesUntil ([&] { return deliveries.size() >= count && host.getRunningJobCount() == 0; }, 120000);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        return arrived;
    }

    SetlistModel setlist;
    FakeMixer mixer;
    // The host is declared after setlist and mixer, so both are constructed before the host's
    // constructor receives them.
    SmartVocalHost host;
    std::vector<Delivery> deliveries;
};

// A low sample rate keeps the written files small and the analyses quick.
constexpr double rate = 22050.0;

// Something like a backing track: beats in fours, a bass tone and a little noise, in stereo.
juce::AudioBuffer<float> makeBacking (double seconds)
{
    // Every fourth beat is accented at 0.8 against 0.45, giving the analysis a clear bar of four
    // at 120 BPM.
    auto audio = makeBeatTrack (120.0, seconds, rate, [] (int beat) { return beat % 4 == 0 ? 0.8f : 0.45f; });
    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // An 82 Hz sine sits under the beats. The right channel's noise is scaled by 0.7, so the
        // channels differ and the stereo measures have something to see.
        const float bass = 0.15f * (float) std::sin (twoPi * 82.0 * i / rate);
        for (int ch = 0; ch < 2; ++ch)
            audio.addSample (ch, i, bass + 0.02f * (random.nextFloat() * 2.0f - 1.0f) * (ch == 0 ? 1.0f : 0.7f));
    }
    return audio;
}

PlaylistItem singleFileSong (const juce::File& file)
{
    PlaylistItem item;
    item.path = file;
    item.loudnessMeasured = true;
    // The seed's -31.5 LUFS is marked as measured, so a delivered value other than -31.5 proves a
    // new measurement, while exactly -31.5 shows the seed came back.
    item.measuredLufs = -31.5f;
    item.targetLufs = -14.0f;
    item.gainDb = -2.0f;
    return item;
}

TrackTempoEstimate tempoOf (double bpm, double confidence)
{
    TrackTempoEstimate e;
    e.bpm = bpm;
    e.confidence = confidence;
    return e;
}

// Points the system temporary folder (TMPDIR) at a private folder for the life of the object.
struct ScopedTemporaryFolder
{
    // The old TMPDIR is saved before being replaced. The folder member is created during member
    // initialisation, before this body runs, so setenv can point at a folder that already exists.
    ScopedTemporaryFolder()
    {
        if (const char* old = std::getenv ("TMPDIR"))
            previous = old, hadPrevious = true;
        ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryFolder()
    {
        // The previous value is restored, or TMPDIR is removed if it was unset, before the folder
        // itself is deleted.
        if (hadPrevious)
            ::setenv ("TMPDIR", previous.c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
        folder.deleteRecursively();
    }

    juce::Array<juce::File> analysisFolders() const
    {
        // Only direct subfolders whose names start with DazodAnalysis- are returned; these are the
        // per-job folders that analyses create here.
        return folder.findChildFiles (juce::File::findDirectories, false, "DazodAnalysis-*");
    }

    juce::File folder = DazodFolders::createPrivateTemporaryFolder ("dazod-smartvocal-tmp");
    std::string previous;
    bool hadPrevious = false;
};
} // namespace

TEST (SmartVocalHostAnalysis, ASingleFileIsMeasuredAndDeliveredOnceOnTheMessageThread)
{
    ScratchFolder dir;
    const auto file = dir.file ("song.wav");
    ASSERT_TRUE (writeWav (file, makeBacking (30.0), rate));

    HostRig rig;
    const auto item = singleFileSong (file);
    rig.request (item);
    ASSERT_TRUE (rig.waitForDeliveries (1));
    ASSERT_EQ (rig.deliveries.size(), 1u);

    const auto& d = rig.deliveries.front();
    const auto& a = d.analysis;
    EXPECT_TRUE (d.onMessageThread);
    EXPECT_FALSE (a.multitrack);
    // The delivered analysis must carry the signature of the item it was asked about.
    EXPECT_EQ (a.mediaSignature, songMediaSignature (item));
    EXPECT_FLOAT_EQ (a.targetLufs, -14.0f);
    EXPECT_FLOAT_EQ (a.songGainDb, -2.0f);

    EXPECT_TRUE (a.loudnessValid);
    EXPECT_NE (a.integratedLufs, -31.5f) << "measured, not the seed's value";
    EXPECT_LT (a.integratedLufs, 0.0f);
    EXPECT_TRUE (a.peakValid);
    EXPECT_GT (a.peakDb, -20.0f);
    EXPECT_LE (a.peakDb, 0.0f);
    EXPECT_TRUE (a.programmeScoresValid);
    EXPECT_TRUE (a.programmeBands.valid);
    EXPECT_EQ (a.bedValid, a.bedBands.valid);
    EXPECT_TRUE (a.bedValid);
    EXPECT_TRUE (a.tonalMapValid);

    EXPECT_TRUE (a.sourceValid);
    EXPECT_GE (a.stereoLayout, 1);
    EXPECT_LE (a.stereoLayout, 5);
    EXPECT_GE (a.balance, -1.0f);
    EXPECT_LE (a.balance, 1.0f);

    EXPECT_TRUE (a.tempoValid);
    EXPECT_NEAR (a.bpm, 120.0f, 2.0f);
}

TEST (SmartVocalHostAnalysis, AFileDeletedAfterTheRequestWasMadeDeliversTheSeed)
{
    ScratchFolder dir;
    const auto file = dir.file ("gone.wav");
    ASSERT_TRUE (writeWav (file, makeBacking (5.0), rate));
    const auto item = singleFileSong (file);
    auto seed = SmartVocalHost::makeSeedAnalysis (item);
    // The job reports multitrack from what it actually analysed, so the seed's true must come back
    // false.
    seed.multitrack = true;   // the job says what it analysed
    ASSERT_TRUE (file.deleteFile());

    HostRig rig;
    rig.host.startSmartVocalSongAnalysis (item, seed, [&rig] (DazodExternalMixerAnalysis a) { rig.deliveries.push_back ({ a, true }); });
    ASSERT_TRUE (rig.waitForDeliveries (1));
    ASSERT_EQ (rig.deliveries.size(), 1u);

    const auto& a = rig.deliveries.front().analysis;
    EXPECT_FALSE (a.multitrack);
    EXPECT_TRUE (a.loudnessValid);
    EXPECT_FLOAT_EQ (a.integratedLufs, -31.5f);
    // Apart from the seeded loudness, every validity flag must be cleared when the file is gone.
    for (const bool flag : { a.peakValid, a.programmeScoresValid, a.bedValid, a.sourceValid, a.tonalMapValid,
                             a.tempoValid, a.gridValid, a.programmeBands.valid })
        EXPECT_FALSE (flag);
    EXPECT_EQ (a.failure, "the song's file is missing: " + file.getFullPathName()) << "the run shows why";
}

TEST (SmartVocalHostAnalysis, AMultitrackSongWithStemFilesOnlyIsMeasuredFromItsRenderedProgramme)
{
    ScratchFolder dir;
    PlaylistItem item;
    for (int s = 0; s < 3; ++s)
    {
        const auto stem = dir.file ("stem" + juce::String (s) + ".wav");
        // Stem s is a sine at 110 x (s + 1) Hz, so the three stems hold 110, 220 and 330 Hz.
        auto audio = makeSignal (2, rate, 12.0, [s] (int, int i) { return sine (110.0 * (s + 1), rate, i, 0.2f); });
        ASSERT_TRUE (writeWav (stem, audio, rate));
        item.stemFiles.add (stem);
    }
    item.path = item.stemFiles.getFirst();

    ScopedTemporaryFolder tmp;
    HostRig rig;
    rig.request (item);
    ASSERT_TRUE (rig.waitForDeliveries (1));
    ASSERT_EQ (rig.deliveries.size(), 1u);

    const auto& a = rig.deliveries.front().analysis;
    EXPECT_TRUE (a.multitrack);
    EXPECT_EQ (a.activeStems, 3);
    // A multitrack song must report layout 6 and its three stems, and the render leaves nothing in
    // the private TMPDIR.
    EXPECT_EQ (a.stereoLayout, 6);
    EXPECT_TRUE (a.loudnessValid);
    EXPECT_TRUE (a.peakValid);
    EXPECT_TRUE (a.programmeScoresValid);
    EXPECT_TRUE (tmp.analysisFolders().isEmpty()) << "the programme file and its folder are gone";
}

TEST (SmartVocalHostAnalysis, TheBeatGridCheckSeesTheBlockLevelsOfTheSongItMeasured)
{
    // The tempo estimate names 150 BPM without a metre; the check then decides from this song.
    struct Case { const char* name; int groupedIn; int numerator; float tactus; };
    // With accents every third beat, a 3/4 metre and a tactus of 150 / 3 = 50 BPM are expected.
    // With accents every fourth beat, no metre (numerator 0) is expected.
    for (const auto& c : { Case { "threes", 3, 3, 50.0f }, Case { "fours", 4, 0, 0.0f } })
    {
        SCOPED_TRACE (c.name);
        ScratchFolder dir;
        const auto file = dir.file (juce::String (c.name) + ".wav");
        const int group = c.groupedIn;
        ASSERT_TRUE (writeWav (file, makeBeatTrack (150.0, 40.0, rate, [group] (int beat) { return beat % group == 0 ? 0.9f : 0.25f; }, 0.08), rate));

        HostRig rig;
        // The estimator always answers 150 BPM at confidence 0.7 without any metre, so the metre
        // comes only from the host's own check of the audio.
        rig.host.setTempoEstimator ([] (const juce::File&, const TempoCancel&) { return tempoOf (150.0, 0.7); });
        rig.request (singleFileSong (file));
        ASSERT_TRUE (rig.waitForDeliveries (1));

        const auto& a = rig.deliveries.front().analysis;
        EXPECT_TRUE (a.tempoValid);
        EXPECT_FLOAT_EQ (a.bpm, 150.0f);
        EXPECT_EQ (a.meterNumerator, c.numerator);
        if (c.numerator == 3)
        {
            EXPECT_EQ (a.meterDenominator, 4);
            EXPECT_FLOAT_EQ (a.tactusBpm, c.tactus);
        }
    }
}

TEST (SmartVocalHostAnalysis, WithoutATempoInTheProgrammeTheMostConfidentStemIsTakenInOrder)
{
    struct Case { const char* name; TrackTempoEstimate first, second; float expectedBpm; };
    // Equal confidences keep the first stem's 100 BPM. A 250 BPM estimate is skipped despite its
    // higher confidence, leaving the second stem's 120.
    const Case cases[] = {
        { "a tie keeps the first stem", tempoOf (100.0, 0.6), tempoOf (130.0, 0.6), 100.0f },
        { "an estimate outside the range is ignored", tempoOf (250.0, 0.9), tempoOf (120.0, 0.3), 120.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder dir;
        PlaylistItem item;
        for (int s = 0; s < 2; ++s)
        {
            StemInfo stem;
            stem.path = dir.file ("stem" + juce::String (s) + ".wav");
            ASSERT_TRUE (writeWav (stem.path, makeSignal (2, rate, 3.0, [] (int, int i) { return sine (220.0, rate, i, 0.3f); }), rate));
            item.stems.add (stem);
        }
        item.path = item.stems.getFirst().path;

        // The programme has no tempo; each stem has the case's.
        const std::map<juce::String, TrackTempoEstimate> byStem { { "stem0.wav", c.first }, { "stem1.wav", c.second } };
        HostRig rig;
        // The estimator answers by file name. The rendered programme is not in the map, so it gets
        // an empty estimate and the host falls back to the stems.
        rig.host.setTempoEstimator ([byStem] (const juce::File& f, const TempoCancel&)
        {
            const auto it = byStem.find (f.getFileName());
            return it != byStem.end() ? it->second : TrackTempoEstimate {};
        });
        rig.request (item);
        ASSERT_TRUE (rig.waitForDeliveries (1));

        const auto& a = rig.deliveries.front().analysis;
        EXPECT_EQ (a.activeStems, 2);
        EXPECT_TRUE (a.tempoValid);
        EXPECT_FLOAT_EQ (a.bpm, c.expectedBpm);
    }
}

TEST (SmartVocalHostAnalysis, AnEmptyResultCallbackStartsNothing)
{
    ScratchFolder dir;
    const auto file = dir.file ("song.wav");
    ASSERT_TRUE (writeWav (file, makeBacking (2.0), rate));

    HostRig rig;
    const auto item = singleFileSong (file);
    // An empty std::function means nobody would receive the result, so no job may start.
    rig.host.startSmartVocalSongAnalysis (item, SmartVocalHost::makeSeedAnalysis (item), {});
    EXPECT_EQ (rig.host.getRunningJobCount(), 0);
}

TEST (SmartVocalHostAnalysis, TwoRequestsForOneSongRenderIntoTwoPrivateFilesAndLeaveAPlantedFileAlone)
{
    ScratchFolder dir;
    PlaylistItem item;
    item.stemFiles.add (dir.file ("stem.wav"));
    ASSERT_TRUE (writeWav (item.stemFiles[0], makeSignal (2, rate, 3.0, [] (int, int i) { return sine (220.0, rate, i, 0.3f); }), rate));
    item.path = item.stemFiles[0];

    ScopedTemporaryFolder tmp;
    // The planted file takes the plain programme name directly in TMPDIR. The test expects each
    // render to go into its own folder rather than overwrite it.
    const auto planted = tmp.folder.getChildFile ("Dazod_SmartVocal_Programme.wav");
    ASSERT_TRUE (planted.replaceWithText ("not a programme"));

    // Each render holds in its stem's opening until both jobs have made their files.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable changed;
        int stemOpens = 0;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    auto basic = makeBasicAudioReaderFactory();
    // Opening stem.wav counts the open, wakes the test, and then blocks until the gate opens or 30
    // s pass. Both jobs are thereby held with their render files already created.
    HostRig rig ([gate, basic] (const juce::File& f) -> std::unique_ptr<juce::AudioFormatReader>
    {
        if (f.getFileName() == "stem.wav")
        {
            std::unique_lock<std::mutex> l (gate->lock);
            ++gate->stemOpens;
            gate->changed.notify_all();
            gate->changed.wait_for (l, std::chrono::seconds (30), [&] { return gate->open; });
        }
        return basic (f);
    });
    rig.host.setTempoEstimator ([] (const juce::File&, const TempoCancel&) { return TrackTempoEstimate {}; });

    rig.request (item);
    rig.request (item);

    {
        std::unique_lock<std::mutex> l (gate->lock);
        // Once two opens are counted, both jobs are inside their renders at the same time, so
        // their files must coexist.
        ASSERT_TRUE (gate->changed.wait_for (l, std::chrono::seconds (30), [&] { return gate->stemOpens >= 2; }));
    }

    const auto folders = tmp.analysisFolders();
    ASSERT_EQ (folders.size(), 2);
    juce::StringArray files;
    for (const auto& f : folders)
        for (const auto& wav : f.findChildFiles (juce::File::findFiles, false, "*.wav"))
            files.add (wav.getFullPathName());
    ASSERT_EQ (files.size(), 2);
    EXPECT_NE (files[0], files[1]);
    // Both render files must keep the programme name prefix even though their paths differ.
    for (const auto& f : files)
        EXPECT_TRUE (juce::File (f).getFileName().startsWith ("Dazod_SmartVocal_Programme")) << f;

    {
        // The flag is set under the lock before notifying, so a waiter checking its predicate
        // cannot miss the change.
        const std::lock_guard<std::mutex> l (gate->lock);
        gate->open = true;
    }
    gate->changed.notify_all();

    ASSERT_TRUE (rig.waitForDeliveries (2));
    EXPECT_EQ (rig.deliveries.size(), 2u);
    for (const auto& d : rig.deliveries)
        EXPECT_TRUE (d.analysis.loudnessValid);
    EXPECT_TRUE (tmp.analysisFolders().isEmpty()) << "both cleaned up";
    EXPECT_EQ (planted.loadFileAsString(), "not a programme");
}

namespace
{
// An hour of a tone, made as it is read: a long song without a long file.
class HourOfToneReader final : public juce::AudioFormatReader
{
public:
    // The reader reports one hour of stereo float audio at 44.1 kHz but stores nothing, so a tiny
    // file on disk reads as a long song.
    HourOfToneReader() : juce::AudioFormatReader (nullptr, "tone")
    {
        sampleRate = 44100.0;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        numChannels = 2;
        lengthInSamples = (juce::int64) (3600.0 * sampleRate);
    }

    bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int num) override
    {
        for (int ch = 0; ch < numDest; ++ch)
        {
            // Null channel pointers are skipped, since a caller may ask for fewer channels than
            // the reader has.
            if (dest[ch] == nullptr)
                continue;
            // With usesFloatingPointData set, the int buffers are filled with floats. The phase is
            // taken from the absolute sample index, so consecutive reads continue the same sine.
            auto* out = reinterpret_cast<float*> (dest[ch]) + destOffset;
            for (int i = 0; i < num; ++i)
                out[i] = 0.3f * (float) std::sin (twoPi * 220.0 * (double) (start + i) / sampleRate);
        }
        return true;
    }
};
} // namespace

TEST (SmartVocalHostAnalysis, AShutDownWhileThreeJobsMeasureLongSongsJoinsThemAndDeliversNothing)
{
    ScratchFolder dir;
    // The counter is shared and atomic because the factory runs on the job threads while the test
    // reads it on the message thread.
    auto opened = std::make_shared<std::atomic<int>> (0);
    HostRig rig ([opened] (const juce::File&) -> std::unique_ptr<juce::AudioFormatReader>
    {
        ++*opened;
        return std::make_unique<HourOfToneReader>();
    });

    for (int i = 0; i < 3; ++i)
    {
        const auto file = dir.file ("long" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeWav (file, makeBacking (1.0), rate));
        rig.request (singleFileSong (file));
    }
    EXPECT_EQ (rig.host.getRunningJobCount(), 3);
    // Shut-down is requested only after all three readers are open, so it lands while each job is
    // still measuring.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return opened->load() >= 3; }));

    // An unchanged overrun count means every worker joined within the WorkerThread bound instead
    // of being abandoned.
    const int overrunsBefore = WorkerThread::getOverrunCount();
    rig.host.shutdown();
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore) << "every job ended within the bound";
    EXPECT_EQ (rig.host.getRunningJobCount(), 0);

    // Pumping messages for 300 ms flushes anything already posted; a delivery after shut-down
    // would show here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (rig.deliveries.empty());

    rig.request (singleFileSong (dir.file ("long0.wav")));
    EXPECT_EQ (rig.host.getRunningJobCount(), 0) << "nothing starts after the shut-down";
}
