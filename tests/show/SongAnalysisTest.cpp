/*
 * Drives SongAnalysis against a SetlistModel with no screen, then pumps the message loop until the
 * background work reports back. Recorder turns each listener callback into a line in events, so a
 * test can compare the exact order of reports. Some callbacks also set fields that tests poll:
 * trackEnabled, playlistText and the scan counters. The tests cover single-track auto-levelling,
 * playlist runs whose rows shift mid-run, damaged media, cancelling on shut-down, and duration
 * scans that fold later requests into one rescan.
 */
#include <gtest/gtest.h>

#include "analysis/AudioIntelligence.h"
#include "dsp/LoudnessAutoLevel.h"
#include "show/SongAnalysis.h"
#include "setlist/MediaImport.h"
#include "analysis/AnalysisTestSignals.h"
#include "media/DamagedMedia.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/SongEdits.h"

#include <condition_variable>
#include <mutex>

// The song analysis on its own: a setlist model and a listener that records what it reports,
// no screen.

using namespace analysistest;

namespace
{
struct Recorder : SongAnalysis::Listener
{
    void analysisMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) override
    {
        events.add ("message: " + title + ". " + text);
    }
    void analyseTrackEnabledChanged (bool enabled) override { trackEnabled = enabled; events.add (enabled ? "enabled" : "disabled"); }
    void measuredLoudnessTextChanged (const juce::String& text) override { events.add ("measured: " + text); }
    void playlistAnalysisTextChanged (const juce::String& text) override { playlistText = text; events.add ("playlist: " + text); }
    void songAutoLevelled (int row) override { events.add ("levelled " + juce::String (row)); }
    void measuredSongGainReady (int row) override { events.add ("gain ready " + juce::String (row)); }
    void analysedSongsChanged (bool selected, bool edited) override
    {
        events.add (juce::String ("songs changed") + (selected ? " show selected" : "") + (edited ? " edited" : ""));
    }
    // Only counted, not added to events, so scan notifications never disturb the exact event lists
    // the loudness tests compare.
    void durationScanChanged() override { ++scanChanges; }
    // One entry per delivered batch, which lets a test tell the first scan from the rescan by each
    // batch's size.
    void durationsScanned (const std::vector<DurationScanResult>& results) override { scanned.push_back (results); }
    void durationScanFinished() override { ++scansFinished; }

    juce::StringArray events;
    // Starts true; each analyse call synchronously reports "disabled" before returning, so polling
    // for true afterwards waits for the run to end.
    bool trackEnabled = true;
    juce::String playlistText;
    int scanChanges = 0, scansFinished = 0;
    std::vector<std::vector<DurationScanResult>> scanned;
};

// Holds every measurement until the thread is asked to stop.
LoudnessAnalysisRunner::MeasureFunction heldForever (std::atomic<int>& started)
{
    // started is captured by reference, so the counter must outlive every worker thread; the
    // shut-down test declares it outside the analysis scope for this reason.
    return [&started] (const LoudnessJobItem&, double&)
    {
        ++started;
        // Polls every 2 ms and returns only once the owning thread is asked to exit, so the run
        // ends only when something stops that thread.
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (2);
        // Leaves the measured value untouched and returns false, so a released measurement never
        // counts as a success.
        return false;
    };
}

double measure (const juce::File& file)
{
    // Measures the file directly, outside SongAnalysis, giving an independent reference value; a
    // failure is recorded but r.lufs is still returned.
    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), { file });
    EXPECT_TRUE (r.ok) << file.getFileName();
    return r.lufs;
}

juce::File tone (const ScopedTempFolder& folder, const juce::String& name, float amplitude, double seconds = 3.0)
{
    const auto file = folder.getFile (name);
    // A stereo 1 kHz sine at 44.1 kHz; only the amplitude varies, so files differ in loudness
    // alone, e.g. 0.2 against 0.05 is 20·log10(4) ≈ 12 dB louder.
    writeWav (file, makeSignal (2, 44100.0, seconds, [amplitude] (int, int i) { return sine (1000.0, 44100.0, i, amplitude); }), 44100.0);
    return file;
}
} // namespace

TEST (SongAnalysisAlone, AnalyseTrackLevelsTheSongToTheTargetAndReportsInOrder)
{
    ScopedTempFolder folder;
    SetlistModel setlist;
    auto& songs = setlist.getItems();
    setlist.addSong (makeMediaFileItem (tone (folder, "Other.wav", 0.2f)));
    const auto quiet = tone (folder, "Quiet.wav", 0.05f);
    setlist.addSong (makeMediaFileItem (quiet));

    SongAnalysis analysis (setlist);
    Recorder heard;
    analysis.addListener (&heard);

    // No song selected: said so, nothing started.
    analysis.analyseSelectedTrack (-14.0f);
    // With no row selected, only the message is sent; no "Analysing..." and no disable follow.
    EXPECT_EQ (heard.events, juce::StringArray ("message: No Track Selected. Please select a track first."));
    heard.events.clear();

    setlist.selectRow (1);
    analysis.analyseSelectedTrack (-14.0f);
    // These two reports arrive synchronously inside the call; everything after them comes through
    // the message loop.
    EXPECT_EQ (heard.events, juce::StringArray ("measured: Analysing...", "disabled"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return heard.trackEnabled; }, 20000));

    const auto& levelled = songs.getReference (1);
    ASSERT_TRUE (levelled.loudnessMeasured);
    EXPECT_EQ (levelled.targetLufs, -14.0f);
    EXPECT_FLOAT_EQ (levelled.gainDb, autoLevelGainDb (-14.0f, levelled.measuredLufs));
    EXPECT_FALSE (songs[0].loudnessMeasured) << "no other song is touched";
    EXPECT_EQ (heard.events, juce::StringArray ("measured: Analysing...", "disabled", "enabled", "levelled 1", "gain ready 1",
                                                "measured: Measured: " + juce::String (levelled.measuredLufs, 1) + " LUFS",
                                                "songs changed edited",
                                                "message: Auto Level Complete. " + autoLevelCompleteMessage (levelled.measuredLufs, levelled.gainDb)));

    // Played at its new gain, the song measures at the target.
    const auto played = folder.getFile ("Played.wav");
    // Renders the quiet file at the stored gain and measures it again; landing within 0.1 LU of
    // −14 shows the gain reached the target.
    ASSERT_TRUE (writeWavAtGain (quiet, songGainLinearFor (levelled.gainDb), played));
    EXPECT_NEAR (measure (played), -14.0, 0.1);
}

TEST (SongAnalysisAlone, PlaylistResultsFindTheirSongsByIdentityAndTheSummaryCountsTheRest)
{
    ScopedTempFolder folder;
    const auto a = tone (folder, "A.wav", 0.1f), b = tone (folder, "B.wav", 0.3f), gone = folder.getFile ("Gone.wav");
    SetlistModel setlist;
    auto& songs = setlist.getItems();
    for (const auto& f : { a, gone, b })
        setlist.addSong (makeMediaFileItem (f));

    SongAnalysis analysis (setlist);
    Recorder heard;
    analysis.addListener (&heard);

    // The run starts at once: the button text and track-enable state change before any result
    // arrives.
    analysis.analysePlaylist (-40.0);   // kept within -30..-5
    EXPECT_TRUE (analysis.isPlaylistAnalysisRunning());
    EXPECT_FALSE (heard.trackEnabled);
    EXPECT_EQ (heard.playlistText, "Cancel Analysis");

    // A new song goes on top before the results arrive: every row moves down one.
    setlist.insertSong (0, makeMediaFileItem (tone (folder, "C.wav", 0.2f)));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! analysis.isPlaylistAnalysisRunning(); }, 20000));

    EXPECT_FALSE (songs[0].loudnessMeasured) << "the new song was not in the run";
    EXPECT_FALSE (songs[2].loudnessMeasured);
    for (int row : { 1, 3 })
    {
        const auto& song = songs.getReference (row);
        ASSERT_TRUE (song.loudnessMeasured) << row;
        EXPECT_NEAR (song.measuredLufs, measure (song.path), 0.01) << row;
        EXPECT_FLOAT_EQ (song.gainDb, autoLevelGainDb (-30.0f, song.measuredLufs)) << row;
    }
    EXPECT_TRUE (heard.events.contains ("levelled 1"));
    EXPECT_TRUE (heard.events.contains ("levelled 3"));
    EXPECT_EQ (heard.playlistText, "Analyse Playlist");
    EXPECT_TRUE (heard.trackEnabled);
    // The selection/edit notice comes just before the summary message.
    EXPECT_EQ (heard.events[heard.events.size() - 2], "songs changed show selected edited");
    EXPECT_EQ (heard.events[heard.events.size() - 1], "message: Playlist Auto Level Complete. 2 tracks auto-levelled.");
}

TEST (SongAnalysisAlone, ADamagedSongFailsItsAnalysisWithAMessageAndKeepsWhatItHad)
{
    ScopedTempFolder folder;
    const auto whole = damagedmedia::makeSong (folder.getFile ("Whole.m4a"), 6.0, { "-c:a", "aac", "-movflags", "+faststart" });
    ASSERT_TRUE (whole.existsAsFile());
    // A copy of the good song with garbage written into it.
    const auto damaged = damagedmedia::withGarbage (whole, folder.getFile ("Damaged.m4a"), 0.4, 0.6);

    SetlistModel setlist;
    auto& songs = setlist.getItems();
    setlist.addSong (makeMediaFileItem (damaged));
    setlist.addSong (makeMediaFileItem (whole));
    ::giveSong (setlist, 0, [] (PlaylistItem& song)
    {
        song.loudnessMeasured = true;
        song.measuredLufs = -11.5f;
        song.targetLufs = -16.0f;
        song.gainDb = -4.5f;
        song.durationSeconds = 6.0;
    });
    // A copy taken before the analysis, not a reference, so later edits to the row cannot change
    // it.
    const auto before = setlist.getItems().getReference (0);

    SongAnalysis analysis (setlist);
    Recorder heard;
    analysis.addListener (&heard);

    setlist.selectRow (0);
    analysis.analyseSelectedTrack (-14.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return heard.trackEnabled; }, 20000));
    EXPECT_EQ (heard.events, juce::StringArray ("measured: Analysing...", "disabled", "enabled", "measured: Measurement Failed",
                                                "message: LUFS Analysis Failed. Could not analyse the selected track or its complete multitrack mix."));

    // The playlist analysis levels the whole song and counts the damaged one as not analysed.
    heard.events.clear();
    analysis.analysePlaylist (-14.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! analysis.isPlaylistAnalysisRunning(); }, 20000));
    // The summary reports the unanalysable song on its own line after the levelled count.
    EXPECT_EQ (heard.events[heard.events.size() - 1],
               "message: Playlist Auto Level Complete. 1 track auto-levelled.\n1 track could not be analysed.");
    EXPECT_TRUE (songs[1].loudnessMeasured);

    const auto& after = songs.getReference (0);
    EXPECT_EQ (after.measuredLufs, before.measuredLufs);
    EXPECT_EQ (after.targetLufs, before.targetLufs);
    EXPECT_EQ (after.gainDb, before.gainDb);
    EXPECT_EQ (after.durationSeconds, before.durationSeconds);
    EXPECT_TRUE (after.loudnessMeasured);
}

TEST (SongAnalysisAlone, ShutDownCancelsARunningAnalysisAndItsResultsAreDropped)
{
    ScopedTempFolder folder;
    SetlistModel setlist;
    auto& songs = setlist.getItems();
    for (auto name : { "A.wav", "B.wav" })
        setlist.addSong (makeMediaFileItem (tone (folder, name, 0.2f)));

    std::atomic<int> started { 0 };
    Recorder heard;
    {
        SongAnalysis analysis (setlist);
        analysis.addListener (&heard);
        // Every measurement blocks until its thread is stopped, so both runs are still in flight
        // when shut-down is called.
        analysis.setMeasureFunction (heldForever (started));
        setlist.selectRow (0);
        analysis.analyseSelectedTrack (-14.0f);
        analysis.analysePlaylist (-14.0);
        // Two starts means both the single-track job and the playlist job are inside the measure
        // function.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return started.load() == 2; }));

        analysis.shutdownLoudness();   // joins the held threads
        heard.events.clear();
        // Gives any message posted before or during shut-down 50 ms to be delivered.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_TRUE (heard.events.isEmpty()) << "a result came back after the shut-down: " << heard.events.joinIntoString ("; ");
    }
    // Neither held measurement wrote back, even after the analysis object was destroyed.
    EXPECT_FALSE (songs[0].loudnessMeasured);
    EXPECT_FALSE (songs[1].loudnessMeasured);
}

TEST (SongAnalysisAlone, DurationScanFillsTheRowsByTheirMediaAndCollapsesRequestsIntoOneRescan)
{
    ScopedTempFolder folder;
    struct Case { const char* name; double seconds; };
    const Case cases[] = { { "one.wav", 1.0 }, { "two.wav", 2.0 }, { "half.wav", 0.5 } };
    SetlistModel setlist;
    auto& songs = setlist.getItems();
    for (const auto& c : cases)
    {
        ASSERT_TRUE (makeSineWav (folder.getFile (c.name), c.seconds, 300.0, 44100.0, 2));
        setlist.addSong (makeMediaFileItem (folder.getFile (c.name)));
    }
    setlist.addSong (makeMediaFileItem (folder.getFile ("missing.wav")));

    SongAnalysis analysis (setlist);
    Recorder heard;
    analysis.addListener (&heard);

    // Files that exist get background jobs; the missing one is settled at once.
    analysis.scanMissingDurations();
    EXPECT_TRUE (analysis.isDurationScanRunning());
    EXPECT_EQ (songs[3].durationSeconds, -1.0) << "no media: not measurable, without a job";
    // Two change notifications have already been sent before the call returns.
    EXPECT_EQ (heard.scanChanges, 2);

    // During the scan a song is added and a row moves (the first song goes to the end); the
    // request for the new song waits for the running scan instead of starting beside it.
    ASSERT_TRUE (makeSineWav (folder.getFile ("added.wav"), 1.5, 300.0, 44100.0, 2));
    setlist.addSong (makeMediaFileItem (folder.getFile ("added.wav")));
    // Moving the first song to the end shifts every row, so scan results must find their rows by
    // media, not by index.
    setlist.moveRow (0, songs.size() - 1);
    // While a scan runs, this request is held for a single rescan; no change notification is sent
    // and no second scan starts beside it.
    analysis.scanMissingDurations();
    EXPECT_EQ (heard.scanChanges, 2);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! analysis.isDurationScanRunning() && heard.scansFinished >= 2; }));
    ASSERT_EQ (heard.scanned.size(), 2u);
    EXPECT_EQ (heard.scanned[0].size(), 3u);
    // The first batch held the three original files and the rescan held only the added one;
    // missing.wav was never sent to a job.
    EXPECT_EQ (heard.scanned[1].size(), 1u) << "the rescan measured only the added song";

    // Looks songs up by file name because the move reordered the rows; a name that is not found
    // gives 0.0.
    const auto lengthOf = [&songs] (const juce::String& name)
    {
        for (const auto& song : songs)
            if (song.path.getFileName() == name)
                return song.durationSeconds;
        return 0.0;
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lengthOf (c.name), c.seconds, 0.001) << c.name;
    EXPECT_NEAR (lengthOf ("added.wav"), 1.5, 0.001);
    EXPECT_EQ (lengthOf ("missing.wav"), -1.0);
}

TEST (SongAnalysisAlone, StoppingTheScanDropsItsResults)
{
    ScopedTempFolder folder;
    SetlistModel setlist;
    auto& songs = setlist.getItems();
    // Eight two-second files give the scan enough work to still be running when it is stopped.
    for (int i = 0; i < 8; ++i)
    {
        const auto file = folder.getFile ("song" + juce::String (i) + ".wav");
        ASSERT_TRUE (makeSineWav (file, 2.0, 300.0, 44100.0, 2));
        setlist.addSong (makeMediaFileItem (file));
    }

    Recorder heard;
    {
        SongAnalysis analysis (setlist);
        analysis.addListener (&heard);
        analysis.scanMissingDurations();
        ASSERT_TRUE (analysis.isDurationScanRunning());
        analysis.stopDurationScan();
        analysis.removeListener (&heard);
    }
    // Pumped after the analysis is destroyed, so any result it had already posted would have had a
    // chance to reach the recorder.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (heard.scanned.empty());
    EXPECT_EQ (heard.scansFinished, 0);
}
