/*
 * Drives SmartFxBatch through FakeSetlist, whose hooks act as the host. The batch reads songs by
 * row and by identity, hands each song to processSong together with a completion callback, and
 * schedules its next step through post. The fake only queues posted steps until runPosted drains
 * them, so each test decides when the batch moves on. By keeping the completion callback, a test
 * can also change the setlist while a song is still being designed. The tests pin confirm's
 * answers, the status and log texts, progress, stopping, songs that move or vanish, stack depth,
 * and the singer and venue summary texts.
 */
#include <gtest/gtest.h>

#include "smartvocal/SmartFxBatch.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "venue/VenueEstimate.h"

#include <deque>

// The Smart FX batch's queue, counts, texts and pacing with a fake host.

namespace
{
// A setlist held in a vector, plus call records. hooks() binds its lambdas to this object, so the
// fake must outlive every batch built from those hooks.
struct FakeSetlist
{
    struct Song
    {
        // Song i gets identity 100 + i, so identities never equal row numbers and a test can tell
        // which of the two the batch used.
        juce::uint64 identity;
        juce::String title;
        // Read back through rowHasSmartFxDesign; only songs left false count as new work when the
        // batch runs in only-new mode.
        bool designed = false;
        // The result handed to done at once when no process override is set.
        juce::Result outcome = juce::Result::ok();
    };
    std::vector<Song> songs;
    // Steps the batch posted, kept in order and not run until runPosted.
    std::deque<std::function<void()>> posted;
    // One entry per processSong call, as (row, kind), in call order.
    std::vector<std::pair<int, DazodExternalMixerKind>> processed;
    // When set, it receives done in place of the immediate answer and may keep it, so the song
    // stays in progress until the test calls it.
    std::function<void (int row, std::function<void (juce::Result)>)> process;   // default: answers at once
    // depth counts processSong calls that are currently open; deepest keeps the highest value
    // seen. A value of 2 would mean the next song started from inside the previous song's
    // completion.
    int depth = 0, deepest = 0;

    explicit FakeSetlist (int count)
    {
        for (int i = 0; i < count; ++i)
            songs.push_back ({ (juce::uint64) (100 + i), "Song Title " + juce::String (i) });
    }

    SmartFxBatch::Hooks hooks()
    {
        SmartFxBatch::Hooks h;
        h.songCount = [this] { return (int) songs.size(); };
        h.identityAtRow = [this] (int row) { return songs[(size_t) row].identity; };
        // The second argument is ignored. The lookup is a linear scan by identity and gives -1 for
        // a song no longer in the list.
        h.findRow = [this] (juce::uint64 identity, int)
        {
            for (size_t i = 0; i < songs.size(); ++i)
                if (songs[i].identity == identity)
                    return (int) i;
            return -1;
        };
        // Out-of-range rows give an empty title instead of indexing past the vector.
        h.songTitleForRow = [this] (int row) { return juce::isPositiveAndBelow (row, (int) songs.size()) ? songs[(size_t) row].title : juce::String(); };
        h.rowHasSmartFxDesign = [this] (int row) { return songs[(size_t) row].designed; };
        h.processSong = [this] (int row, DazodExternalMixerKind kind, std::function<void (juce::Result)> done)
        {
            processed.push_back ({ row, kind });
            ++depth;
            deepest = std::max (deepest, depth);
            // With an override the answer may come later or never. Without one, done runs inside
            // this call, so depth is still raised while the batch reacts to it.
            if (process != nullptr)
                process (row, done);
            else
                done (songs[(size_t) row].outcome);
            --depth;
        };
        h.post = [this] (std::function<void()> f) { posted.push_back (std::move (f)); };
        return h;
    }

    // Runs until the queue is empty, including steps posted by the steps it runs. Each step is
    // moved out and popped before it is called, so anything it posts is queued behind the steps
    // already waiting.
    void runPosted()
    {
        while (! posted.empty())
        {
            auto f = std::move (posted.front());
            posted.pop_front();
            f();
        }
    }
};
} // namespace

TEST (SmartFxBatch, NothingToDoWhenEverySongIsDesigned)
{
    FakeSetlist setlist (3);
    for (auto& s : setlist.songs)
        s.designed = true;
    SmartFxBatch batch (setlist.hooks());
    EXPECT_EQ (batch.confirm (true, true, DazodExternalMixerKind::xair), SmartFxBatch::Confirm::nothingToDo);
    EXPECT_EQ (batch.getStatus(), "Every song in this setlist already has a Smart FX design.");
    EXPECT_EQ (batch.getLog(), "Nothing was changed.\n");
    EXPECT_DOUBLE_EQ (batch.getProgress(), 1.0);
    EXPECT_TRUE (setlist.processed.empty());

    // Without only-new the caller asks first; not starting changes nothing.
    SmartFxBatch all (setlist.hooks());
    // With only-new off, confirm only reports that the caller must ask first. It neither starts
    // the batch nor sets a status.
    EXPECT_EQ (all.confirm (true, false, DazodExternalMixerKind::xair), SmartFxBatch::Confirm::askReprocessAll);
    EXPECT_FALSE (all.isRunning());
    EXPECT_TRUE (all.getStatus().isEmpty());
    EXPECT_TRUE (setlist.processed.empty());

    // A first argument of false is refused as singerNotReady before any song is looked at, and an
    // empty setlist gives nothingToProcess.
    EXPECT_EQ (all.confirm (false, true, DazodExternalMixerKind::xair), SmartFxBatch::Confirm::singerNotReady);
    FakeSetlist empty (0);
    SmartFxBatch none (empty.hooks());
    EXPECT_EQ (none.confirm (true, true, DazodExternalMixerKind::xair), SmartFxBatch::Confirm::nothingToProcess);
}

TEST (SmartFxBatch, EndTextsCountSuccessesAndFailures)
{
    struct Case { std::vector<bool> ok; const char* end; };
    const Case cases[] = {
        { { true, false, true }, "Smart FX batch complete.  2 succeeded | 1 needs attention" },
        { { true, true }, "Smart FX batch complete.  2 succeeded" },
    };
    for (const auto& c : cases)
    {
        FakeSetlist setlist ((int) c.ok.size());
        // The pattern {ok, fail, ok} yields 2 succeeded and 1 needing attention, and each
        // failure's error message appears in the log under its song.
        for (size_t i = 0; i < c.ok.size(); ++i)
            setlist.songs[i].outcome = c.ok[i] ? juce::Result::ok() : juce::Result::fail ("No Global FX Rack slot is enabled for this song.");
        SmartFxBatch batch (setlist.hooks());
        int finished = 0;
        batch.onFinished = [&finished] { ++finished; };
        ASSERT_EQ (batch.confirm (true, true, DazodExternalMixerKind::flow8), SmartFxBatch::Confirm::started);
        // With no override, every song answers at once, so one drain runs the whole batch to its
        // end. onFinished must then have fired exactly once.
        setlist.runPosted();
        EXPECT_FALSE (batch.isRunning());
        EXPECT_EQ (finished, 1);
        EXPECT_EQ (batch.getStatus(), c.end);
        EXPECT_DOUBLE_EQ (batch.getProgress(), 1.0);
        for (const auto& p : setlist.processed)
            EXPECT_EQ (p.second, DazodExternalMixerKind::flow8) << "every song with the batch's kind";
        if (c.ok.size() == 3)
            EXPECT_EQ (batch.getLog(), "[1/3] Song Title 0 ...\n    COMPLETE - Smart FX design saved\n"
                                       "[2/3] Song Title 1 ...\n    NEEDS ATTENTION - No Global FX Rack slot is enabled for this song.\n"
                                       "[3/3] Song Title 2 ...\n    COMPLETE - Smart FX design saved\n"
                                       "\nSmart FX batch complete.  2 succeeded | 1 needs attention\n");
    }
}

TEST (SmartFxBatch, StopAfterTheCurrentSongAndSongsFoundByIdentity)
{
    // Stop during the last song.
    {
        FakeSetlist setlist (2);
        std::function<void (juce::Result)> pending;
        // Each song's done is kept in pending, so the test decides when that song finishes.
        setlist.process = [&pending] (int, std::function<void (juce::Result)> done) { pending = std::move (done); };
        SmartFxBatch batch (setlist.hooks());
        batch.confirm (true, true, DazodExternalMixerKind::xair);
        // Finishes song 0. The next drain runs the posted step that starts song 1, which refills
        // pending.
        pending (juce::Result::ok());
        setlist.runPosted();
        EXPECT_EQ (batch.getStatus(), "Processing 2/2 - Song Title 1");
        batch.stopAfterCurrentSong();
        EXPECT_EQ (batch.getStatus(), "Stopping after the current song finishes...");
        // The song in progress still finishes and counts. The batch then ends with the stopped
        // text instead of the complete text.
        pending (juce::Result::ok());
        setlist.runPosted();
        EXPECT_EQ (batch.getStatus(), "Smart FX batch stopped.  2 succeeded");
    }

    // One song removed and one moved while the batch runs: the moved one is designed at its new
    // row, the removed one is reported and the batch goes on.
    {
        FakeSetlist setlist (4);
        std::function<void (juce::Result)> pending;
        setlist.process = [&pending] (int, std::function<void (juce::Result)> done) { pending = std::move (done); };
        SmartFxBatch batch (setlist.hooks());
        batch.confirm (true, true, DazodExternalMixerKind::xair);
        // While song 0 is designed: song 1 goes, song 3 moves to the top.
        setlist.songs.erase (setlist.songs.begin() + 1);
        // Identities 100..103 become 100, 102, 103 after the erase, then 103, 100, 102 after the
        // rotate. Song 100 was already handed over at row 0.
        std::rotate (setlist.songs.begin(), setlist.songs.begin() + 2, setlist.songs.end());   // 103, 100, 102
        pending (juce::Result::ok());
        // Each pass drains posted steps. If that started another song (processed has grown past i
        // + 1), the pass answers it. Identity 101 is no longer found, so it is logged as
        // unavailable and no process call is made for it.
        for (int i = 0; i < 4 && batch.isRunning(); ++i)
        {
            setlist.runPosted();
            if (batch.isRunning() && pending != nullptr && setlist.processed.size() > (size_t) i + 1)
                pending (juce::Result::ok());
        }
        setlist.runPosted();
        ASSERT_FALSE (batch.isRunning());
        EXPECT_TRUE (batch.getLog().contains ("[2/4] Song Title 1 ...\n    NEEDS ATTENTION - The song is no longer available.\n"));
        std::vector<int> rows;
        for (const auto& p : setlist.processed)
            rows.push_back (p.first);
        // After the moves, 102 sits at row 2 and 103 at row 0. Rows are therefore looked up again
        // by identity each time, not taken from when the batch began.
        EXPECT_EQ (rows, (std::vector<int> { 0, 2, 0 })) << "song 100 at row 0, 102 at row 2, 103 now at row 0";
        EXPECT_EQ (batch.getStatus(), "Smart FX batch complete.  3 succeeded | 1 needs attention");
    }
}

TEST (SmartFxBatch, AThreeHundredSongBatchDoesNotGrowTheStack)
{
    FakeSetlist setlist (300);
    SmartFxBatch batch (setlist.hooks());
    // Only-new is off, so confirm only asks; start() then begins processing every song.
    batch.confirm (true, false, DazodExternalMixerKind::xair);
    batch.start();
    setlist.runPosted();
    EXPECT_EQ (setlist.processed.size(), 300u);
    // Each song answers inside processSong. A depth of 1 for all 300 shows that the next song
    // always begins from a posted step, not from inside the previous completion.
    EXPECT_EQ (setlist.deepest, 1) << "each song starts from a posted step";
    EXPECT_EQ (batch.getStatus(), "Smart FX batch complete.  300 succeeded");
}

TEST (SmartFxBatch, SingerSummaries)
{
    DazodExternalMixerGlobalSettings none;
    none.voice.valid = false;
    auto s = describeBatchSinger (none);
    EXPECT_EQ (s.text, "No saved Singer Profile / Smart Singer + Venue Setup");
    EXPECT_FALSE (s.ready);
    EXPECT_EQ (s.initialKind, 2);

    DazodExternalMixerGlobalSettings notSetUp;
    notSetUp.defaultSingerConfigured = true;
    notSetUp.defaultSingerChannel = 20;
    notSetUp.singers[15].configured = true;
    s = describeBatchSinger (notSetUp);
    // The defaults name singer channel 20 while the configured profile is at index 15, and the
    // text reads Profile 16 / Ch16. That profile has no mixer setup yet, so the singer is not
    // ready.
    EXPECT_EQ (s.text, "Singer Profile 16 | XR/MR Ch16") << "channel 20 is shown as 16";
    EXPECT_FALSE (s.ready);
    EXPECT_EQ (s.initialKind, 1);

    notSetUp.singers[15].mixerSetupConfigured = true;
    // Once its mixer setup is marked, the profile counts as ready and its name is shown trimmed.
    notSetUp.singers[15].name = " Mara ";
    s = describeBatchSinger (notSetUp);
    EXPECT_EQ (s.text, "Mara | XR/MR Ch16");
    EXPECT_TRUE (s.ready);

    DazodExternalMixerGlobalSettings voiceOnly;
    voiceOnly.voice.valid = true;
    // A name that is all spaces falls back to the generic vocal-profile text.
    voiceOnly.voiceProfileName = "  ";
    s = describeBatchSinger (voiceOnly);
    EXPECT_EQ (s.text, "Saved Vocal Profile");
    EXPECT_TRUE (s.ready);
}

TEST (SmartFxBatch, VenueSummariesShowWhatIsDelivered)
{
    // A built-in prior with a trim: the delay send moves by 0.72 of the trim, the reverb by all of it.
    DazodLiveSpaceSettings builtIn;
    builtIn.activeBuiltInId = 3;
    builtIn.audienceLoadId = 2;
    builtIn.furnishingId = 4;
    builtIn.manualTrimDb = 2.5f;
    // Trim 2.5 dB moves the delay by 0.72 × 2.5 = 1.8 dB and the reverb by the full 2.5 dB. Both
    // still print as 7.3 dB.
    EXPECT_EQ (describeBatchVenue (builtIn), "Tessary prior: Hotel Function Room | natural decay ~0.55 s | audience Small audience | Very soft / absorbent"
                                              " | Reverb 7.3 dB | Delay 7.3 dB");

    DazodLiveSpaceSettings measured;
    DazodLiveSpaceVenue hall;
    hall.name = "Hall";
    hall.measured = true;
    hall.confidence = 0.873f;
    hall.estimatedRt60Seconds = 1.5f;
    hall.reverbCompDb = -3.0f;
    hall.delayCompDb = -1.5f;
    measured.venues.add (hall);
    measured.activeCustomName = "Hall";
    measured.audienceLoadId = 4;
    measured.manualTrimDb = -2.0f;
    // The delay figure is the estimate's compensation plus 0.72 x -2 dB, as the sends get it.
    const auto estimate = estimateActiveVenue (measured);
    // 0.72 × −2 dB = −1.44 dB. So the estimate's own delay compensation must sit near 4.74 dB for
    // the printed 3.3 dB.
    ASSERT_NEAR (estimate.delayCompDb - 1.44f, 3.3f, 0.05f);
    EXPECT_EQ (describeBatchVenue (measured), "Saved measured venue: Hall | natural decay ~1.17 s | confidence 87.3% | audience Full audience"
                                               " | Reverb 0.7 dB | Delay 3.3 dB");

    // Live Space off: nothing is moved on the way to the mixer.
    measured.enabled = false;
    // Only the final gain figures are pinned when Live Space is off; the rest of the text is not
    // checked.
    EXPECT_TRUE (describeBatchVenue (measured).endsWith (" | Reverb 0.0 dB | Delay 0.0 dB")) << describeBatchVenue (measured);
}
