/*
 * Tests drive PerformanceEqHost's playlist Performance EQ run on setlists built by PlaylistRig.
 * Each run starts from a template state and an "only new" flag, and the test waits for it by
 * pumping the message loop until the outcome callback has fired and the host reports no running
 * job. The rig records which rows had their playing filter reloaded and which programme files were
 * rendered. The tests check what a run stores into each song, which songs "only new" skips, and
 * how songs edited or moved mid-run are matched. They also check how failures are reported, that
 * concurrent runs render into separate folders, and that shutdown joins a run and drops its
 * result.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "smartvocal/PerformanceEqHost.h"
#include "support/MessagePump.h"

#include <mutex>
#include <set>
#include <optional>

using namespace analysistest;

// The playlist Performance EQ run on a setlist the tests make: single files, a multitrack song
// and one song standing twice, analysed and designed in the background and stored into the
// songs they were made for.
namespace
{
// Its global settings are a plain field, so a test can give it a valid voice before a withSinger
// run; recalling a song always succeeds.
struct FakeMixer final : SmartVocalMixer
{
    DazodExternalMixerGlobalSettings settings;
    DazodExternalMixerGlobalSettings getGlobalSettings() const override { return settings; }
    void setGlobalSettings (const DazodExternalMixerGlobalSettings& s) override { settings = s; }
    juce::Result recallSongNow (const PlaylistItem&) override { return juce::Result::ok(); }
};

// Every generated song is written at this rate, so a 3 s song is 66150 frames per channel.
constexpr double rate = 22050.0;

// A short backing-like signal; each song gets its own tone.
juce::AudioBuffer<float> makeSong (double seconds, double hz, int seed)
{
    // The frame count is seconds * rate truncated to int: 3.0 s gives 66150.
    juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
    // The noise is seeded per song, so the same seed rebuilds the same audio.
    juce::Random random (seed);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // The peak magnitude stays at most 0.2 + 0.1 + 0.03 = 0.33, well below full scale.
        const float tone = 0.2f * (float) std::sin (twoPi * hz * i / rate) + 0.1f * (float) std::sin (twoPi * 3.1 * hz * i / rate);
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, tone + 0.03f * (random.nextFloat() * 2.0f - 1.0f));
    }
    return audio;
}

// Members are declared in dependency order: setlist and mixer come before host, so they are built
// before the host's constructor receives them and are destroyed after it.
struct PlaylistRig
{
    PlaylistRig() : host (setlist, mixer, makeBasicAudioReaderFactory())
    {
        // Both hooks only record, so the tests can count reloads and check the rendered files
        // after the run.
        host.hooks.reloadPlayingSongFilter = [this] (int row) { reloadedRows.push_back (row); };
        host.hooks.programmeRendered = [this] (const juce::File& f)
        {
            // A test reads this list through renderCount, so both the append and the read hold the
            // same lock.
            const std::lock_guard<std::mutex> lock (renderedLock);
            rendered.push_back (f);
        };
    }

    // The file is written only the first time a name is asked for. A second item with the same
    // name therefore points at identical media.
    juce::File songFile (const juce::String& name, double hz)
    {
        const auto file = dir.file (name + ".wav");
        if (! file.existsAsFile())
            writeWav (file, makeSong (3.0, hz, (int) hz), rate);
        return file;
    }

    PlaylistItem single (const juce::String& name, double hz)
    {
        PlaylistItem item;
        item.path = songFile (name, hz);
        item.displayName = name;
        return item;
    }

    // Builds a two-stem song; with filesExist false, the stem paths are never written, which gives
    // the unreadable "Broken" song.
    PlaylistItem multitrack (const juce::String& name, bool filesExist = true)
    {
        PlaylistItem item;
        item.displayName = name;
        for (int s = 0; s < 2; ++s)
        {
            StemInfo stem;
            // Stem frequencies are 110 * (s + 2): 220 Hz for stem 0 and 330 Hz for stem 1, each
            // file seeded by its own frequency.
            stem.path = filesExist ? songFile (name + "-stem" + juce::String (s), 110.0 * (s + 2)) : dir.file ("missing-" + juce::String (s) + ".wav");
            stem.name = "Stem " + juce::String (s + 1);
            stem.outputChannel = 0;
            item.stems.add (stem);
        }
        // The item's main path is the first stem's file.
        item.path = item.stems.getReference (0).path;
        return item;
    }

    // Ten single files, a multitrack song and the first song standing a second time.
    void makeTwelveSongSetlist()
    {
        // Songs 1 to 10 sound at 90, 127, 164 ... 423 Hz, so each has distinct media.
        for (int i = 0; i < 10; ++i)
            setlist.addSong (single ("Song " + juce::String (i + 1), 90.0 + 37.0 * i));
        setlist.addSong (multitrack ("Stems"));
        // "Song 1" already exists, so songFile returns the first row's file, and row 11 shares row
        // 0's media.
        setlist.addSong (single ("Song 1", 90.0));
    }

    // Uses amounts away from the defaults, so the tests can see the run copy them into every
    // stored design.
    static DazodPerformanceEqState templateFor (PerformanceEqMode mode)
    {
        DazodPerformanceEqState t;
        t.mode = mode;
        t.strengthPercent = 80.0f;
        t.vocalSpacePercent = 60.0f;
        t.venuePercent = 40.0f;
        return t;
    }

    // Clearing the outcome first keeps waitForOutcome from accepting a previous run's result.
    void start (PerformanceEqMode mode, bool onlyNew)
    {
        outcome.reset();
        host.optimisePlaylistPerformanceEq (templateFor (mode), onlyNew, [this] (const PlaylistEqOutcome& o)
        {
            // The completion is expected on the message thread, where results reach the setlist.
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            outcome = o;
            ++completions;
        });
    }

    PlaylistEqOutcome run (PerformanceEqMode mode, bool onlyNew)
    {
        start (mode, onlyNew);
        return waitForOutcome();
    }

    PlaylistEqOutcome waitForOutcome()
    {
        // Waits for both the callback and a zero job count, with a 120 s limit. On timeout
        // value_or returns an empty outcome, so the later expectations fail instead of the
        // optional throwing.
        EXPECT_TRUE (pumpMessagesUntil ([this] { return outcome.has_value() && host.getRunningJobCount() == 0; }, 120000));
        return outcome.value_or (PlaylistEqOutcome());
    }

    const PlaylistItem& at (int row) const { return setlist.getItems().getReference (row); }
    // Dereferences performanceEq; the tests only call this on rows that hold a design state.
    const DazodPerformanceEqState& eqAt (int row) const { return *at (row).performanceEq; }

    size_t renderCount()
    {
        const std::lock_guard<std::mutex> lock (renderedLock);
        return rendered.size();
    }

    ScratchFolder dir;
    SetlistModel setlist;
    FakeMixer mixer;
    PerformanceEqHost host;
    std::optional<PlaylistEqOutcome> outcome;
    int completions = 0;
    std::vector<int> reloadedRows;
    std::mutex renderedLock;
    std::vector<juce::File> rendered;
};

// A voice marked valid; withSinger runs need one from the mixer's settings.
DazodSpectralProfile validVoice()
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { 0.1f, 0.25f, 0.35f, 0.2f, 0.1f };
    return p;
}
} // namespace

//==============================================================================
TEST (PerformanceEqHost, ReprocessAllDesignsEverySongIntoItsOwnSongWithTheChosenModeAndAmounts)
{
    PlaylistRig rig;
    rig.makeTwelveSongSetlist();
    // Row 3 gets its own trim before the run; the run must leave it in place.
    rig.setlist.editSongAt (3, SongField::smartVocal, [] (PlaylistItem& s) { s.performanceEq.edit().trim[2] = 1.5f; });

    const auto outcome = rig.run (PerformanceEqMode::backingOnly, false);
    EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    EXPECT_EQ (outcome.processed, 12);
    EXPECT_EQ (outcome.total, 12);
    EXPECT_EQ (outcome.failed, 0);

    for (int row = 0; row < 12; ++row)
    {
        SCOPED_TRACE (row);
        const auto& eq = rig.eqAt (row);
        EXPECT_TRUE (eq.designed);
        EXPECT_TRUE (eq.enabled);
        EXPECT_EQ (eq.mode, PerformanceEqMode::backingOnly);
        EXPECT_FLOAT_EQ (eq.strengthPercent, 80.0f);
        EXPECT_FLOAT_EQ (eq.vocalSpacePercent, 60.0f);
        EXPECT_FLOAT_EQ (eq.venuePercent, 40.0f);
        // The signature ties each design to the media it was made from.
        EXPECT_EQ (eq.designSourceSignature, songMediaSignature (rig.at (row)));
    }
    EXPECT_FLOAT_EQ (rig.eqAt (3).trim[2], 1.5f) << "a song keeps its own trims";
    // Rows 0 and 11 share one file (see songFile), so their designs must match.
    EXPECT_EQ (rig.eqAt (11).track, rig.eqAt (0).track) << "the same media, the same design, in each entry";
    EXPECT_NE (rig.eqAt (1).track, rig.eqAt (5).track);
    // Each of the 12 stored rows calls the reload hook once.
    EXPECT_EQ (rig.reloadedRows.size(), 12u) << "a stored row that plays gets its filter again";

    // The multitrack song's programme was rendered into a private file that is gone again.
    ASSERT_EQ (rig.renderCount(), 1u);
    // Only the multitrack song needs a rendered programme. Its file and the folder around it are
    // removed by the time the run completes.
    EXPECT_TRUE (rig.rendered[0].getFileName().startsWith (PerformanceEqHost::programmeFilePrefix));
    EXPECT_FALSE (rig.rendered[0].exists());
    EXPECT_FALSE (rig.rendered[0].getParentDirectory().exists());
}

TEST (PerformanceEqHost, NewOrUnoptimisedSkipsSongsWhoseDesignIsCurrentInTheChosenMode)
{
    PlaylistRig rig;
    rig.makeTwelveSongSetlist();
    ASSERT_EQ (rig.run (PerformanceEqMode::backingOnly, false).processed, 12);
    // A copy of row 4's design is kept to prove that the next run leaves it untouched.
    const auto designOfSong5 = rig.eqAt (4);

    // One song made stale: only that one runs.
    rig.setlist.editSongAt (2, SongField::smartVocal, [] (PlaylistItem& s) { s.performanceEq.edit().designed = false; });
    // Only the stale row is queued, so total counts 1, not 12.
    auto outcome = rig.run (PerformanceEqMode::backingOnly, true);
    EXPECT_TRUE (outcome.result.wasOk());
    EXPECT_EQ (outcome.processed, 1);
    EXPECT_EQ (outcome.total, 1);
    EXPECT_TRUE (rig.eqAt (2).designed);
    EXPECT_EQ (rig.eqAt (4).track, designOfSong5.track);

    // Everything current: nothing is analysed.
    const auto rendersBefore = rig.renderCount();
    // Nothing is stale: the run answers with zero queued, and no programme is rendered.
    outcome = rig.run (PerformanceEqMode::backingOnly, true);
    EXPECT_TRUE (outcome.result.wasOk());
    EXPECT_EQ (outcome.processed, 0);
    EXPECT_EQ (outcome.total, 0);
    EXPECT_EQ (rig.renderCount(), rendersBefore);

    // Another mode makes every design non-current for this run.
    rig.mixer.settings.voice = validVoice();
    // A design made in another mode is not current, so all 12 rows are queued again.
    outcome = rig.run (PerformanceEqMode::withSinger, true);
    EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    EXPECT_EQ (outcome.processed, 12);
    EXPECT_EQ (outcome.total, 12);
    for (int row = 0; row < 12; ++row)
    {
        EXPECT_EQ (rig.eqAt (row).mode, PerformanceEqMode::withSinger);
        EXPECT_TRUE (rig.eqAt (row).usedVoice);
    }
}

TEST (PerformanceEqHost, SongsChangedOrMovedDuringTheRunAreFoundByIdentityAndKeepTheirDesignWhenReplaced)
{
    PlaylistRig rig;
    rig.makeTwelveSongSetlist();
    // Identities are captured before the rows move, because the row indices change below.
    const auto replacedId = rig.at (3).identity.get();
    const auto firstId = rig.at (0).identity.get();
    const auto twinId = rig.at (11).identity.get();

    // The edits below happen while no messages are pumped, so they land before any result is
    // stored.
    rig.start (PerformanceEqMode::backingOnly, false);
    // While the run works: song 4's media is replaced, the first song moves to the end and the
    // twin to the top. Its results reach the setlist only on the message thread, after this.
    rig.setlist.editSongAt (3, SongField::media, [&rig] (PlaylistItem& s) { s.path = rig.songFile ("Replacement", 500.0); });
    // Moving row 0 to 11 shifts rows 1..11 up by one, so the twin goes from row 11 to row 10; the
    // next line then moves it to row 0.
    rig.setlist.moveRow (0, 11);
    rig.setlist.moveRow (10, 0);
    const auto outcome = rig.waitForOutcome();

    EXPECT_TRUE (outcome.result.wasOk());
    // 11 of 12 are stored: the replaced song's result is dropped because its media changed under
    // it.
    EXPECT_EQ (outcome.processed, 11);
    EXPECT_EQ (outcome.total, 12);

    // Looks songs up by identity rather than by row, since the rows were reordered.
    const auto byId = [&rig] (juce::uint64 id) -> const PlaylistItem& { return rig.at (findSongRow (rig.setlist.getItems(), id)); };
    EXPECT_FALSE (byId (replacedId).performanceEq->designed) << "a replaced song keeps what it had";
    for (const auto id : { firstId, twinId })
    {
        const auto& song = byId (id);
        EXPECT_TRUE (song.performanceEq->designed);
        EXPECT_EQ (song.performanceEq->designSourceSignature, songMediaSignature (song));
    }
    for (const auto& song : rig.setlist.getItems())
        if (song.identity.get() != replacedId)
            EXPECT_TRUE (song.performanceEq->designed) << song.getDisplayName();
}

TEST (PerformanceEqHost, FailuresAreCarriedToTheWindowWhetherOrNotASongWasStored)
{
    struct Case
    {
        const char* name;
        bool withGoodSongs;
        PerformanceEqMode mode;
        bool ok;
        int processed, total, failed;
        juce::String firstError;
    };
    const juce::String voiceText = "This mode needs a Vocal Profile. Create or import it in SMART SINGER + VENUE SETUP first, or choose Backing only.";
    // In the withSinger case every song fails, and the expected error is checked separately below.
    const Case cases[] = {
        { "a stem file is missing among good songs", true, PerformanceEqMode::backingOnly, true, 2, 3, 1, "Could not analyse Broken" },
        { "only the broken song", false, PerformanceEqMode::backingOnly, false, 0, 1, 1, "Could not analyse Broken" },
        { "mode 2 without any voice", true, PerformanceEqMode::withSinger, false, 0, 3, 3, "Broken" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlaylistRig rig;
        if (c.withGoodSongs)
            rig.setlist.addSong (rig.single ("First", 120.0));
        rig.setlist.addSong (rig.multitrack ("Broken", false));
        if (c.withGoodSongs)
            rig.setlist.addSong (rig.single ("Last", 240.0));

        const auto outcome = rig.run (c.mode, false);
        EXPECT_EQ (outcome.result.wasOk(), c.ok);
        EXPECT_EQ (outcome.processed, c.processed);
        EXPECT_EQ (outcome.total, c.total);
        EXPECT_EQ (outcome.failed, c.failed);
        // Without a voice, the first song in the setlist ("First") is named in the error, whatever
        // the case lists.
        if (c.mode == PerformanceEqMode::withSinger)
        {
            // The first song's design failed first.
            EXPECT_EQ (outcome.firstError, "First: " + voiceText);
            EXPECT_EQ (outcome.result.getErrorMessage(), "First: " + voiceText);
        }
        else
        {
            EXPECT_EQ (outcome.firstError, c.firstError);
            if (! c.ok)
                EXPECT_EQ (outcome.result.getErrorMessage(), c.firstError);
        }
    }

    // An empty setlist calls back during the start call itself, before any message is pumped, and
    // starts no job.
    PlaylistRig empty;
    empty.start (PerformanceEqMode::backingOnly, false);
    ASSERT_TRUE (empty.outcome.has_value()) << "an empty setlist answers at once";
    EXPECT_EQ (empty.outcome->result.getErrorMessage(), PerformanceEqHost::noSongsText);
    EXPECT_EQ (empty.host.getRunningJobCount(), 0);
}

TEST (PerformanceEqHost, TwoRunsAtOnceRenderIntoTheirOwnPrivateFiles)
{
    PlaylistRig rig;
    rig.setlist.addSong (rig.multitrack ("Stems A"));
    rig.setlist.addSong (rig.multitrack ("Stems B"));

    std::vector<PlaylistEqOutcome> outcomes;
    for (int i = 0; i < 2; ++i)
        rig.host.optimisePlaylistPerformanceEq (PlaylistRig::templateFor (PerformanceEqMode::backingOnly), false,
                                                [&outcomes] (const PlaylistEqOutcome& o) { outcomes.push_back (o); });
    // Both runs are working at the same time.
    EXPECT_EQ (rig.host.getRunningJobCount(), 2);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outcomes.size() == 2 && rig.host.getRunningJobCount() == 0; }, 120000));

    for (const auto& o : outcomes)
        EXPECT_EQ (o.processed, 2);
    // Two multitrack songs times two runs gives four renders.
    ASSERT_EQ (rig.renderCount(), 4u);
    std::set<juce::String> paths, folders;
    for (const auto& f : rig.rendered)
    {
        paths.insert (f.getFullPathName());
        folders.insert (f.getParentDirectory().getFullPathName());
        EXPECT_FALSE (f.exists());
    }
    EXPECT_EQ (paths.size(), 4u);
    // Distinct folders as well as distinct file names.
    EXPECT_EQ (folders.size(), 4u) << "each render has a private folder of its own";
}

TEST (PerformanceEqHost, ShutDownDuringARunJoinsItAndDropsItsResult)
{
    PlaylistRig rig;
    rig.makeTwelveSongSetlist();
    rig.start (PerformanceEqMode::backingOnly, false);
    ASSERT_EQ (rig.host.getRunningJobCount(), 1);

    // shutdown returns only after the running job has ended.
    rig.host.shutdown();
    EXPECT_EQ (rig.host.getRunningJobCount(), 0);
    // Pumps messages for 300 ms, so a completion already posted would be delivered here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (rig.completions, 0);
    for (const auto& song : rig.setlist.getItems())
        EXPECT_FALSE (song.performanceEq->designed);

    // Nothing starts afterwards.
    rig.start (PerformanceEqMode::backingOnly, false);
    // After shutdown a new start creates no job.
    EXPECT_EQ (rig.host.getRunningJobCount(), 0);
}
