/*
 * Drives the main screen's loudness analysis end to end through its real buttons, fields and
 * labels. It then checks the songs in the setlist model, the audio engine's song gain, the message
 * boxes and the pending setlist writes. AnalysisScreen wraps the bottom panel and services of one
 * MainComponent. Each test builds a fresh MainComponent, writes 1 kHz WAV tones into a scratch
 * folder, adds them as songs, and pumps the message loop until background results land.
 * MeasureGate replaces the playlist's measure function so a test can hold each song's measurement
 * until it releases it, which puts mid-run edits, cancels and shut-downs at a known point.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "analysis/AudioIntelligence.h"
#include "dsp/LoudnessAutoLevel.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "support/BareXServer.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"
#include "analysis/AnalysisTestSignals.h"
#include "support/MessagePump.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include "setlist/SetlistLoadWait.h"
#include "support/SongEdits.h"

// Analyse Track and Analyse Playlist as the main screen runs them: the buttons, the texts,
// the auto level written into the right songs, cancel, and shut-down during an analysis.

// The screen's loudness controls, and the analysis behind them through its own interface.
class AnalysisScreen
{
public:
    // Holds only a reference, so the wrapper must be destroyed before the MainComponent it wraps,
    // which is the order TearDown uses.
    explicit AnalysisScreen (MainComponent& c) : main (c) {}

    // Passing false sends no change message; the tests always set the target before clicking an
    // analyse button.
    void setTarget (const juce::String& text) { main.getBottomPanel().track.targetLufsField.setText (text, false); }
    // Calls the onClick std::function directly instead of simulating a mouse click, so the handler
    // runs at once on the test thread and no enabled check stands in the way.
    void clickAnalyseTrack() { main.getBottomPanel().track.analyseTrackButton.onClick(); }
    void clickAnalysePlaylist() { main.getBottomPanel().track.analysePlaylistButton.onClick(); }
    bool analyseTrackEnabled() { return main.getBottomPanel().track.analyseTrackButton.isEnabled(); }
    juce::String playlistButtonText() { return main.getBottomPanel().track.analysePlaylistButton.getButtonText(); }
    juce::String measuredText() { return main.getBottomPanel().track.measuredLufsLabel.getText(); }
    double sliderValue() { return main.getBottomPanel().track.songGainSlider.getValue(); }
    // sendNotificationSync runs the slider's listeners before setValue returns, so the song's gain
    // and the engine gain can be checked on the very next line.
    void moveSlider (double db) { main.getBottomPanel().track.songGainSlider.setValue (db, juce::sendNotificationSync); }
    bool playlistRunning() const { return main.getServices().songAnalysis.isPlaylistAnalysisRunning(); }
    void setPlayingRow (int row) { main.getServices().show.setPlayingIndex (row); }
    float songGainLinear() const { return main.getServices().audioEngine.getSongGainLinear(); }
    // The tests pass a MeasureGate wrapper around the real measurement here, so each song's
    // measurement can be held and released.
    void setMeasureFunction (LoudnessAnalysisRunner::MeasureFunction f) { main.getServices().songAnalysis.setMeasureFunction (std::move (f)); }
    AudioReaderFactory analysisReaders() const { return main.getServices().songAnalysis.getAnalysisReaders(); }
    bool savedSetlistWritePending() const { return main.getServices().setlistFiles.isSavedSetlistWritePending(); }
    juce::String pendingSetlistText() const { return main.getServices().setlistFiles.getPendingSetlistText(); }

private:
    MainComponent& main;
};

using namespace analysistest;

namespace
{
// Returns whether the condition became true before the timeout, which is 20 seconds by default;
// callers wrap it in ASSERT_TRUE so a stall fails the test instead of hanging it.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return pumpMessagesUntil (condition, timeoutMs);
}

void pumpFor (int ms)
{
    // Runs the JUCE message loop for a fixed time whatever happens, letting posted callbacks run
    // or, after the component is gone, be dropped.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Holds each measurement until the test lets it go; a shut-down releases a held one.
class MeasureGate
{
public:
    // Allowances add up: allow (1) followed by allow (100) lets 101 measurements through in total.
    // notify_all wakes every waiting measurement so each rechecks its number.
    void allow (int songs)
    {
        std::lock_guard<std::mutex> l (lock);
        allowed += songs;
        changed.notify_all();
    }

    // Counts the measurements that have entered the wrapper, including those still waiting, so
    // started() == n means call n has reached the gate.
    int started() const
    {
        std::lock_guard<std::mutex> l (lock);
        return startedCount;
    }

    // Captures this, so the gate must outlive every thread that can still call the returned
    // function.
    LoudnessAnalysisRunner::MeasureFunction wrap (AudioReaderFactory readers)
    {
        return [this, readers] (const LoudnessJobItem& item, double& lufs)
        {
            {
                std::unique_lock<std::mutex> l (lock);
                // Calls are numbered in arrival order. With allowed at 2, calls 1 and 2 go on and
                // call 3 waits, which tells the test exactly which song is in progress.
                const int mine = ++startedCount;
                changed.notify_all();
                while (mine > allowed)
                {
                    // The timed wait makes this exit check run every 5 ms even without a notify,
                    // so a thread told to stop returns false instead of waiting forever.
                    if (juce::Thread::currentThreadShouldExit())
                        return false;
                    changed.wait_for (l, std::chrono::milliseconds (5));
                }
            }
            // The lock is released before the real measurement, so allow and started stay
            // responsive while a song is being read.
            return measureSongLoudness (item, readers, lufs);
        };
    }

private:
    // Mutable so the const started() can lock it.
    mutable std::mutex lock;
    std::condition_variable changed;
    int allowed = 0, startedCount = 0;
};

// Measures a file directly with a basic reader factory, apart from the main component, to give the
// reference level the tests compare songs against. A failed analysis is recorded with the file
// name, and r.lufs is still returned.
double measure (const juce::File& file)
{
    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), { file });
    EXPECT_TRUE (r.ok) << file.getFileName();
    return r.lufs;
}

class MainComponentAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests that read message boxes skip when this is false; the slider test and the shut-down
        // test run either way.
        hasDisplay = prepareBareXServer();
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        // Built after the environment variable is set, so its audio setup sees the JACK server
        // name; JACK_DEFAULT_SERVER selects which server a JACK client connects to.
        mc = std::make_unique<MainComponent> (std::make_shared<ManualClock> (1000));
        access = std::make_unique<AnalysisScreen> (*mc);
    }

    void TearDown() override
    {
        // Closes any message box still open so none outlives the component destroyed next.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // The wrapper goes first because it refers to the component.
        access.reset();
        mc.reset();
        pumpFor (20);   // results posted by joined threads are dropped here
    }

    // A stereo 1 kHz tone of the given amplitude (or silence), written as 32-bit float WAV.
    juce::File tone (const juce::String& name, float amplitude, double seconds = 3.0)
    {
        const auto file = scratch.file (name);
        // 44100 Hz and two channels, with sample i taken from a 1000 Hz sine; amplitude 0 gives
        // the silent song the playlist test expects to fail.
        writeWav (file, makeSignal (2, 44100.0, seconds, [amplitude] (int, int i) { return sine (1000.0, 44100.0, i, amplitude); }), 44100.0);
        return file;
    }

    void addSongs (const juce::Array<juce::File>& files)
    {
        // Each file becomes a media item in the setlist model. The wait for the setlist files
        // service and the list box refresh let selectRow and rowOf see the new rows.
        for (const auto& file : files)
            mc->getServices().setlistModel.addSong (makeMediaFileItem (file));
        settleSetlistFiles (mc->getServices().setlistFiles);
        mc->getPlaylistBox().updateContent();
    }

    const PlaylistItem& song (int row) { return mc->getPlaylist().getReference (row); }
    void giveSong (int row, const std::function<void (PlaylistItem&)>& fields) { ::giveSong (mc->getServices().setlistModel, row, fields); }

    // A linear search by path that returns the first match or -1; the tests use it to find a song
    // again after rows were inserted, moved or removed.
    int rowOf (const juce::File& file)
    {
        for (int row = 0; row < mc->getPlaylist().size(); ++row)
            if (song (row).path == file)
                return row;
        return -1;
    }

    // The top message box, as "title. message", then closes it.
    juce::String takeMessageBox()
    {
        // Only an AlertWindow counts. Any other modal component, or none, gives an empty string,
        // which then fails the expected-text comparison.
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (alert == nullptr)
            return {};
        const auto text = alert->getDescription();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // A short pump lets the dismissal finish before the next check.
        pumpFor (5);
        return text;
    }

    bool waitForPlaylistEnd() { return pumpUntil ([this] { return ! access->playlistRunning(); }); }

    bool hasDisplay = false;
    ScratchFolder scratch;
    MeasureGate gate;   // outlives the main component, whose threads it holds
    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<AnalysisScreen> access;
};
} // namespace

TEST_F (MainComponentAnalysis, AnalyseTrackLevelsTheSelectedSongToTheTargetAndTheAudioFollows)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    const auto quiet = tone ("Quiet.wav", 0.05f);
    const auto m4a = scratch.file ("Loud.m4a");
    // FFmpeg's lavfi sine source makes a 3 s 1 kHz tone, encoded as stereo AAC; the "file:" prefix
    // makes FFmpeg take the path as a plain file.
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=3",
                              "-ac", "2", "-c:a", "aac", "file:" + m4a.getFullPathName() }));
    // Other.wav sits on row 0 so the check on song (0) shows that only the analysed song changes.
    addSongs ({ tone ("Other.wav", 0.2f), quiet, m4a });

    struct Case { juce::File file; const char* target; };
    // -40 lies outside the range the playlist clamps to, so this case shows that a single track
    // keeps the target unchanged.
    for (const auto& c : { Case { quiet, "-14.0" }, Case { m4a, "-40" } })
    {
        SCOPED_TRACE (c.file.getFileName());
        const int row = rowOf (c.file);
        mc->getPlaylistBox().selectRow (row);
        // The analysed row is also made the playing row so the engine gain check sees the new gain
        // reach the audio.
        access->setPlayingRow (row);
        access->setTarget (c.target);

        access->clickAnalyseTrack();
        // The label and button change before any result exists, so the click returns with the
        // measurement running in the background.
        EXPECT_EQ (access->measuredText(), "Analysing...");
        EXPECT_FALSE (access->analyseTrackEnabled());
        ASSERT_TRUE (pumpUntil ([this] { return access->analyseTrackEnabled(); }));

        const auto& item = song (row);
        const float target = juce::String (c.target).getFloatValue();   // a single song takes the target as typed
        ASSERT_TRUE (item.loudnessMeasured);
        // The expected gain is the target minus the measured level, limited to -24..+12 dB. For
        // example, a -40 target over a song measured at -10 LUFS asks for -30 dB and gets -24.
        EXPECT_EQ (item.targetLufs, target);
        // The gain goes in through the Volume slider, so it lands on the slider's 0.1 dB steps.
        EXPECT_NEAR (item.gainDb, juce::jlimit (-24.0f, 12.0f, target - item.measuredLufs), 0.051);
        // Slider and song agree exactly, so the stored gain is the slider's stepped value.
        EXPECT_FLOAT_EQ ((float) access->sliderValue(), item.gainDb);
        EXPECT_FLOAT_EQ (access->songGainLinear(), songGainLinearFor (item.gainDb)) << "the playing song's audio follows";
        EXPECT_EQ (access->measuredText(), "Measured: " + juce::String (item.measuredLufs, 1) + " LUFS");
        // A levelled song leaves a playlist autosave pending.
        EXPECT_TRUE (mc->getServices().setlistFiles.isPlaylistAutosavePending());
        EXPECT_EQ (takeMessageBox(), "Auto Level Complete. " + autoLevelCompleteMessage (item.measuredLufs, item.gainDb));
        EXPECT_FALSE (song (0).loudnessMeasured) << "no other song is touched";
    }

    // The song played at its new gain measures at the target.
    const auto& levelled = song (rowOf (quiet));
    const auto played = scratch.file ("Played.wav");
    ASSERT_TRUE (writeWavAtGain (quiet, songGainLinearFor (levelled.gainDb), played));
    // Rendering the quiet song at its stored gain and measuring the result on its own checks both
    // the gain arithmetic and the dB-to-linear conversion against the -14 target.
    EXPECT_NEAR (measure (played), -14.0, 0.1);

    // The M4A is read through FFmpeg and measures as its source tone does: the ffmpeg sine is
    // 1/8 full scale, spread to two channels at -3 dB.
    EXPECT_NEAR (song (rowOf (m4a)).measuredLufs, measure (tone ("Source.wav", 0.125f * 0.70710677f)), 0.3);
}

TEST_F (MainComponentAnalysis, VolumeSliderSetsTheSelectedSongsGainAndThePlayingSongHearsIt)
{
    addSongs ({ tone ("A.wav", 0.1f), tone ("B.wav", 0.1f) });
    // Row 0 plays throughout, so only moves made with row 0 selected should change the engine
    // gain.
    access->setPlayingRow (0);

    struct Case { int selected; double db; float expectedLinear; };
    // The second case selects row 1, so the engine keeps row 0's -6 dB; the third returns to row 0
    // and the engine follows to +12.
    for (const auto& c : { Case { 0, -6.0, songGainLinearFor (-6.0f) }, Case { 1, 3.5, songGainLinearFor (-6.0f) },
                           Case { 0, 12.0, songGainLinearFor (12.0f) } })
    {
        SCOPED_TRACE (c.db);
        mc->getPlaylistBox().selectRow (c.selected);
        access->moveSlider (c.db);
        EXPECT_FLOAT_EQ (song (c.selected).gainDb, (float) c.db);
        EXPECT_FLOAT_EQ (access->songGainLinear(), c.expectedLinear) << "only the playing song's gain reaches the audio";
        EXPECT_TRUE (mc->getServices().setlistFiles.isPlaylistAutosavePending());
    }
    // Row 1 still holds 3.5 dB after row 0 changed again, so each slider move writes only the
    // selected song.
    EXPECT_FLOAT_EQ (song (1).gainDb, 3.5f);
}

TEST_F (MainComponentAnalysis, AnalyseTrackWithoutSelectionOrMediaSaysSoAndChangesNothing)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    // Nothing is selected yet, so only the message box appears and the button stays enabled.
    access->clickAnalyseTrack();
    EXPECT_EQ (takeMessageBox(), "No Track Selected. Please select a track first.");
    EXPECT_TRUE (access->analyseTrackEnabled());

    const auto gone = scratch.file ("Gone.wav");
    // Gone.wav is a path that is never written, so the song exists but has no readable audio.
    addSongs ({ gone });
    // A non-zero gain shows that a failed analysis leaves the song's gain alone.
    giveSong (0, [&] (PlaylistItem& s) { s.gainDb = 3.0f; });
    mc->getPlaylistBox().selectRow (0);
    access->clickAnalyseTrack();
    ASSERT_TRUE (pumpUntil ([this] { return access->analyseTrackEnabled(); }));

    EXPECT_EQ (access->measuredText(), "Measurement Failed");
    EXPECT_EQ (takeMessageBox(), "LUFS Analysis Failed. Could not analyse the selected track or its complete multitrack mix.");
    EXPECT_FALSE (song (0).loudnessMeasured);
    EXPECT_EQ (song (0).gainDb, 3.0f);
    // Nothing changed, so no autosave is queued.
    EXPECT_FALSE (mc->getServices().setlistFiles.isPlaylistAutosavePending());
}

TEST_F (MainComponentAnalysis, AnalysedTrackFoundByIdentityOrReportedGone)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    const auto a = tone ("A.wav", 0.1f), b = tone ("B.wav", 0.3f);
    addSongs ({ a, b });
    mc->getPlaylistBox().selectRow (1);
    access->setTarget ("-16");
    access->clickAnalyseTrack();

    // Before the result can arrive, a new song is put on top: B moves to row 2.
    mc->getServices().setlistModel.insertSong (0, makeMediaFileItem (tone ("C.wav", 0.2f)));
    // Inserting on top before pumping any messages means the result comes back after B has moved
    // from row 1 to row 2.
    mc->getPlaylistBox().updateContent();
    ASSERT_TRUE (pumpUntil ([this] { return access->analyseTrackEnabled(); }));
    // The result follows B to row 2; row 1 now holds A, which sits at the selected row index, and
    // it stays untouched.
    EXPECT_TRUE (song (2).loudnessMeasured);
    EXPECT_NEAR (song (2).measuredLufs, measure (b), 0.01);
    EXPECT_FALSE (song (1).loudnessMeasured);
    EXPECT_EQ (song (1).gainDb, 0.0f) << "the song now selected keeps its gain";
    takeMessageBox();

    // A song removed while it is measured.
    mc->getPlaylistBox().selectRow (1);
    access->clickAnalyseTrack();
    // Row 1 is removed right after the click, before the background result can return, so the
    // result finds no matching song.
    mc->getServices().setlistModel.removeRow (1);
    mc->getPlaylistBox().updateContent();
    ASSERT_TRUE (pumpUntil ([this] { return access->analyseTrackEnabled(); }));
    EXPECT_EQ (access->measuredText(), "Track No Longer Available");
    EXPECT_FALSE (song (0).loudnessMeasured);
}

TEST_F (MainComponentAnalysis, AnalyseTrackReportsTheEditSoALoadedSetlistTakesTheLevelledSong)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    const auto a = tone ("A.wav", 0.1f), b = tone ("B.wav", 0.3f);
    const auto setlist = scratch.file ("Friday.txt");
    // The setlist file lists A then B, so both are rows 0 and 1 once loaded.
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ makeMediaFileItem (a), makeMediaFileItem (b) })).wasOk());
    mc->getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (mc->getServices().setlistFiles);
    ASSERT_EQ (mc->getPlaylist().size(), 2);
    // No write is pending before the analyses, so a pending write afterwards comes from the
    // levelling.
    ASSERT_FALSE (mc->getServices().setlistFiles.isSavedSetlistWritePending());

    // Both the selected song and one no longer selected when its result arrives.
    struct Case { juce::File file; int selectAfterStart; };
    // B keeps the selection throughout, while A loses it to row 1 right after the click, so A's
    // result arrives with another song selected.
    for (const auto& c : { Case { b, -1 }, Case { a, 1 } })
    {
        SCOPED_TRACE (c.file.getFileName());
        mc->getPlaylistBox().selectRow (rowOf (c.file));
        access->setTarget ("-14");
        access->clickAnalyseTrack();
        if (c.selectAfterStart >= 0)
            mc->getPlaylistBox().selectRow (c.selectAfterStart);
        ASSERT_TRUE (pumpUntil ([this] { return access->analyseTrackEnabled(); }));
        takeMessageBox();

        const auto& levelled = song (rowOf (c.file));
        ASSERT_TRUE (levelled.loudnessMeasured);
        EXPECT_TRUE (mc->getServices().setlistFiles.isSavedSetlistWritePending());

        PlaylistReadOptions options;
        // Sidecar files are turned off so the parsed songs come from the pending text alone.
        options.readSidecarFiles = false;
        const auto saved = parsePlaylistText (juce::StringArray::fromLines (mc->getServices().setlistFiles.getPendingSetlistText()), options);
        ASSERT_EQ (saved.size(), 2);
        // The parsed lines are looked up by the model row, which relies on the saved text keeping
        // the model's order.
        const auto& line = saved.getReference (rowOf (c.file));
        EXPECT_EQ (line.path, c.file);
        EXPECT_TRUE (line.loudnessMeasured);
        EXPECT_FLOAT_EQ (line.gainDb, levelled.gainDb);
        EXPECT_NEAR (line.measuredLufs, levelled.measuredLufs, 0.001);
    }
}

TEST_F (MainComponentAnalysis, AnalysePlaylistLevelsWhatItCanAndReportsTheRest)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    // Missing.wav is never written, Silent.wav has amplitude 0, and Vanishing.wav is deleted
    // mid-run.
    const auto a = tone ("A.wav", 0.1f), missing = scratch.file ("Missing.wav"), silent = tone ("Silent.wav", 0.0f),
               vanishing = tone ("Vanishing.wav", 0.2f), d = tone ("D.wav", 0.4f);
    addSongs ({ a, missing, silent, vanishing, d });
    // D is selected so that the slider and label afterwards show D's result.
    mc->getPlaylistBox().selectRow (4);
    access->setTarget ("-40");   // the playlist keeps targets within -30..-5

    access->setMeasureFunction (gate.wrap (access->analysisReaders()));
    access->clickAnalysePlaylist();
    EXPECT_TRUE (access->playlistRunning());
    EXPECT_FALSE (access->analyseTrackEnabled());
    EXPECT_EQ (access->playlistButtonText(), "Cancel Analysis");

    // Song 1 is held at the gate, so the run cannot move on while the button text is read.
    ASSERT_TRUE (pumpUntil ([this] { return gate.started() == 1; }));
    // "1/4" counts four songs out of five because the missing file was left out when the work list
    // was built.
    ASSERT_TRUE (pumpUntil ([this] { return access->playlistButtonText() == "Analysing 1/4"; }))
        << "the missing song is not in the work list";
    vanishing.deleteFile();   // goes missing after the work list was made
    // One allowance large enough for every remaining song lets the run finish.
    gate.allow (100);
    ASSERT_TRUE (waitForPlaylistEnd());

    for (const auto& file : { a, d })
    {
        const auto& item = song (rowOf (file));
        EXPECT_TRUE (item.loudnessMeasured);
        // The typed -40 is stored as -30, because the playlist clamps targets into its range.
        EXPECT_EQ (item.targetLufs, -30.0f);
        EXPECT_FLOAT_EQ (item.gainDb, autoLevelGainDb (-30.0f, measure (file)));
    }
    for (const auto& file : { missing, silent, vanishing })
        EXPECT_FALSE (song (rowOf (file)).loudnessMeasured) << file.getFileName();

    EXPECT_EQ (access->playlistButtonText(), "Analyse Playlist");
    EXPECT_TRUE (access->analyseTrackEnabled());
    EXPECT_NEAR (access->sliderValue(), song (4).gainDb, 0.051);
    EXPECT_EQ (access->measuredText(), "Measured: " + juce::String (song (4).measuredLufs, 1) + " LUFS");
    EXPECT_TRUE (mc->getServices().setlistFiles.isPlaylistAutosavePending());
    // A and D are levelled, while the silent and vanished songs are the two failures; the missing
    // song was never in the work list, so it is not counted.
    EXPECT_EQ (takeMessageBox(), "Playlist Auto Level Complete. 2 tracks auto-levelled.\n2 tracks could not be analysed.");
}

TEST_F (MainComponentAnalysis, PlaylistWithNothingToAnalyseStartsNothing)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    addSongs ({ scratch.file ("Missing.wav") });
    access->clickAnalysePlaylist();
    // An empty work list starts no run, so the button keeps its idle text.
    EXPECT_FALSE (access->playlistRunning());
    EXPECT_EQ (access->playlistButtonText(), "Analyse Playlist");
    EXPECT_EQ (takeMessageBox(), "No Tracks To Analyse. The current show playlist has no available audio or multitrack items for LUFS analysis.");
}

TEST_F (MainComponentAnalysis, CancelStopsBeforeTheNextSongAndKeepsTheAnalysedSongs)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    juce::Array<juce::File> files;
    // Amplitudes 0.1 to 0.4 give four different levels.
    for (int i = 0; i < 4; ++i)
        files.add (tone ("Song" + juce::String (i) + ".wav", 0.1f * (float) (i + 1)));
    addSongs (files);
    access->setTarget ("-14");
    access->setMeasureFunction (gate.wrap (access->analysisReaders()));

    access->clickAnalysePlaylist();
    // allow (1) lets song 1 finish; once started reaches 2, song 2 is held at the gate.
    gate.allow (1);
    ASSERT_TRUE (pumpUntil ([this] { return gate.started() == 2; }));
    ASSERT_TRUE (pumpUntil ([this] { return access->playlistButtonText() == "Analysing 2/4"; }));

    // A second click on the same button while a run is going asks it to cancel.
    access->clickAnalysePlaylist();
    EXPECT_EQ (access->playlistButtonText(), "Cancelling...");
    EXPECT_TRUE (access->playlistRunning()) << "the song being measured finishes";
    // Releases the held song 2; with the cancel in place, no third call should reach the gate.
    gate.allow (100);
    ASSERT_TRUE (waitForPlaylistEnd());

    EXPECT_EQ (gate.started(), 2) << "no song was started after the cancel";
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (song (row).loudnessMeasured, row < 2) << row;
    EXPECT_FLOAT_EQ (song (1).gainDb, autoLevelGainDb (-14.0f, measure (files[1])));
    EXPECT_EQ (access->playlistButtonText(), "Analyse Playlist");
    EXPECT_EQ (takeMessageBox(), "Playlist Analysis Cancelled. 2 tracks auto-levelled.\nAnalysis was cancelled after 2 of 4 tracks.");

    // The next run starts afresh.
    gate.allow (100);
    access->clickAnalysePlaylist();
    ASSERT_TRUE (waitForPlaylistEnd());
    EXPECT_EQ (takeMessageBox(), "Playlist Auto Level Complete. 4 tracks auto-levelled.");
}

TEST_F (MainComponentAnalysis, ResultsReachTheirSongsAfterRowsMoveOrGo)
{
    if (! hasDisplay)
        GTEST_SKIP() << "message boxes need an X display";

    const auto a = tone ("A.wav", 0.05f), b = tone ("B.wav", 0.1f), c = tone ("C.wav", 0.2f), d = tone ("D.wav", 0.4f);
    addSongs ({ a, b, c, d });
    access->setTarget ("-18");
    access->setMeasureFunction (gate.wrap (access->analysisReaders()));

    access->clickAnalysePlaylist();
    // A and B are let through; once started reaches 3, C is held at the gate while the rows
    // change.
    gate.allow (2);
    ASSERT_TRUE (pumpUntil ([this] { return gate.started() == 3; }));

    // Mid-run: B goes, D moves to the top, A and C swap.
    auto& list = mc->getServices().setlistModel;
    list.removeRow (1);     // A C D
    list.moveRow (2, 0);    // D A C
    list.moveRow (1, 2);    // D C A
    mc->getPlaylistBox().updateContent();
    // After the moves row 1 is C, so the selected song and the playing song are both C.
    mc->getPlaylistBox().selectRow (1);
    access->setPlayingRow (rowOf (c));

    gate.allow (100);
    ASSERT_TRUE (waitForPlaylistEnd());

    // Each surviving song is found again by path and must carry its own measurement, not one meant
    // for its old row.
    for (const auto& file : { a, c, d })
    {
        const auto& item = song (rowOf (file));
        EXPECT_TRUE (item.loudnessMeasured) << file.getFileName();
        EXPECT_NEAR (item.measuredLufs, measure (file), 0.01) << file.getFileName();
        EXPECT_FLOAT_EQ (item.gainDb, autoLevelGainDb (-18.0f, item.measuredLufs)) << file.getFileName();
    }
    // The engine follows C, the playing song, wherever its row went.
    EXPECT_FLOAT_EQ (access->songGainLinear(), songGainLinearFor (song (rowOf (c)).gainDb));
    EXPECT_NEAR (access->sliderValue(), song (1).gainDb, 0.051);
    // B, removed after its measurement was let through, is counted as the track that could not be
    // analysed.
    EXPECT_EQ (takeMessageBox(), "Playlist Auto Level Complete. 3 tracks auto-levelled.\n1 track could not be analysed.");
}

TEST_F (MainComponentAnalysis, DestroyingTheMainComponentDuringAnAnalysisNeitherHangsNorCrashes)
{
    // A song that takes a while to read, measured for real, and a playlist held by the gate.
    const auto longSong = tone ("Long.wav", 0.2f, 60.0);
    // A 60 s tone gives the single-track analysis plenty to read when the component is destroyed.
    addSongs ({ longSong, tone ("Short.wav", 0.2f) });
    mc->getPlaylistBox().selectRow (0);
    // Starts a real single-track measurement; the gated playlist run is started next, so both work
    // at once.
    access->clickAnalyseTrack();

    access->setMeasureFunction (gate.wrap (access->analysisReaders()));
    access->clickAnalysePlaylist();
    // The playlist thread is now held at the gate, where nothing will call allow.
    ASSERT_TRUE (pumpUntil ([this] { return gate.started() == 1; }));

    // The held thread can leave only through the thread-exit check in the gate's wait loop, and
    // the gate stays alive because the fixture destroys it after the component.
    access.reset();
    mc.reset();
    pumpFor (50);   // anything the threads posted finds no main component
    // Reaching this line without a hang or a crash is the whole check.
    SUCCEED();
}
