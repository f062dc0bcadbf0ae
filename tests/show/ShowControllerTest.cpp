/*
 * Tests ShowController through ControllerRig, which holds the setlist, player, audio engine and
 * intermission player, and records the controller's outward calls as strings in calls. Each test
 * builds rows with the rig, starts one with play, then moves audio and timer time forward with the
 * rig's render and timer helpers before checking the player's state, the playlist rows, the
 * selection and the recorded calls. The cases cover starting and stopping rows, what stop and song
 * end do to the played row, the Pre-Show Check, pause, seeks and seeks still waiting for the audio
 * thread, key and tempo limits, Live Extend, tracking rows by index, refusal while intermission
 * music plays, and reloading a Performance EQ design mid-song.
 */
#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "show/ShowController.h"
#include "support/MediaFixtures.h"
#include "support/ShowControllerRig.h"
#include "support/SongEdits.h"

TEST (ShowController, AStartPlaysTheSelectedRowAndTellsTheEquipmentAndTheScreen)
{
    ControllerRig rig;
    rig.addSong ("one", 2.0);
    rig.addSong ("two", 2.0);

    // Row 1 is "two", so its start is the one recorded.
    rig.play (1);
    EXPECT_EQ (rig.show.getPlayingIndex(), 1);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isLoading());
    EXPECT_GT (rig.playStateChanges, 0);
    // The recorded order has the outputs released before the song starts.
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release outputs|start two");

    // With no row selected, a start leaves the song already playing as the playing row.
    rig.setlist.selectRow (-1);
    rig.show.startPlaylistItem();
    EXPECT_EQ (rig.show.getPlayingIndex(), 1) << "no selection starts nothing";
}

TEST (ShowController, ARowThatCannotStartIsNotThePlayingRow)
{
    ControllerRig rig;
    PlaylistItem missing;
    // The file is never written, so this row cannot start.
    missing.path = rig.dir.getChildFile ("gone.wav");
    rig.setlist.addSong (missing);

    rig.play (0);
    // A row whose start failed is never recorded as playing, so the stop below has no played row
    // to remove.
    EXPECT_EQ (rig.show.getPlayingIndex(), -1);
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isLoading());

    rig.show.stopPlayback();
    EXPECT_EQ (rig.playlist.size(), 1) << "stop never removes a song that never played";
}

TEST (ShowController, StopDoesWhatThePlayedSongBehaviourSaysToThePlayedRow)
{
    struct Case { PlayedSongBehaviour behaviour; int rowsAfter; bool markedPlayed; int selectedAfter; };
    // remove leaves two rows with "b" at row 0, unmarked and selected; greyOut and tick keep all
    // three rows, mark row 0 as played and move the selection on to row 1.
    for (const auto& c : { Case { PlayedSongBehaviour::remove, 2, false, 0 }, Case { PlayedSongBehaviour::greyOut, 3, true, 1 },
                           Case { PlayedSongBehaviour::tick, 3, true, 1 } })
    {
        ControllerRig rig;
        for (auto name : { "a", "b", "c" })
            rig.addSong (name, 2.0);
        rig.show.setPlayedSongBehaviour (c.behaviour);

        rig.play (0);
        rig.show.stopPlayback();
        EXPECT_FALSE (rig.player.isPlaying());
        EXPECT_FALSE (rig.player.isLoading());
        EXPECT_EQ (rig.show.getPlayingIndex(), -1);
        EXPECT_EQ (rig.playlist.size(), c.rowsAfter) << "behaviour " << (int) c.behaviour;
        EXPECT_EQ (rig.playlist.getReference (0).played, c.markedPlayed) << "behaviour " << (int) c.behaviour;
        EXPECT_EQ (rig.selected(), c.selectedAfter) << "behaviour " << (int) c.behaviour;
        EXPECT_TRUE (rig.calls.contains ("stop a"));
    }
}

TEST (ShowController, ASongEndContinuesIntoTheNextRowOrStops)
{
    for (const bool autoContinue : { true, false })
    {
        ControllerRig rig;
        rig.addSong ("first", 2.0);
        rig.addSong ("second", 2.0);
        ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.autoContinue = autoContinue; });

        rig.play (0);
        // Called directly, as if the player had reached the end of "first".
        rig.show.handleSongEnd();
        if (autoContinue)
        {
            EXPECT_TRUE (rig.player.isPlaying());
            // With autoContinue the finished row is removed, so "second" becomes row 0 and is the
            // one playing.
            EXPECT_EQ (rig.playlist.size(), 1) << "the played row leaves the set";
            EXPECT_EQ (rig.show.getPlayingIndex(), 0);
            EXPECT_EQ (rig.playlist.getReference (0).displayName, "second");
        }
        else
        {
            EXPECT_FALSE (rig.player.isPlaying());
            EXPECT_EQ (rig.show.getPlayingIndex(), -1);
        }
    }
}

TEST (ShowController, PreShowCheckKeepsPlayedRowsAndGivesTheSelectionBack)
{
    ControllerRig rig;
    rig.addSong ("a", 2.0);
    rig.addSong ("b", 2.0);
    // The selection before the check is row 1, which must come back after it.
    rig.setlist.selectRow (1);

    rig.show.setPreShowCheck (true);
    EXPECT_TRUE (rig.show.isPreShowCheckActive());
    // Playing row 0 moves the selection, and stopping would normally consume the row.
    rig.play (0);
    rig.show.stopPlayback();
    EXPECT_EQ (rig.playlist.size(), 2) << "nothing is consumed during the check";

    rig.show.setPreShowCheck (false);
    EXPECT_FALSE (rig.show.isPreShowCheckActive());
    // Leaving the check restores the selection held before it, not the row played during it.
    EXPECT_EQ (rig.selected(), 1);
}

TEST (ShowController, PauseHoldsThePositionAndResumeContinues)
{
    ControllerRig rig;
    rig.addSong ("song", 3.0);
    rig.play (0);
    // The song is audibly under way before it is paused.
    rig.renderUntilSound();

    rig.show.togglePauseResume();
    EXPECT_TRUE (rig.player.isPaused());
    EXPECT_FALSE (rig.player.isPlaying());
    const double held = rig.player.getPlayedSeconds();
    // A block rendered while paused leaves the played seconds where they were.
    rig.renderBlock();
    EXPECT_EQ (rig.player.getPlayedSeconds(), held);

    rig.show.togglePauseResume();
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isPaused());
}

TEST (ShowController, ASeekOnThePlayingSongChasesAndArmedLiveExtendFollowsItsSection)
{
    ControllerRig rig;
    // Sections follow: Verse at 0 s, Chorus at 1 s (marked for Live Extend), Outro at 3 s.
    rig.addSong ("sections", 4.0);
    for (auto [name, time, extend] : { std::tuple { "Verse", 0.0, false }, std::tuple { "Chorus", 1.0, true },
                                       std::tuple { "Outro", 3.0, false } })
    {
        PlaylistSection section;
        section.name = name;
        section.timeSeconds = time;
        section.liveExtend = extend;
        ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add (section); });
    }
    rig.play (0);

    // A seek on the playing song records "chase 0" and sets the played time straight away, with no
    // render in between.
    rig.show.seekCurrentSong (2.0, true);
    EXPECT_TRUE (rig.calls.contains ("chase 0"));
    EXPECT_NEAR (rig.player.getPlayedSeconds(), 2.0, 1.0e-9);

    // At 2 s the song is inside Chorus (1 s to 3 s), so arming names that section.
    rig.show.toggleLiveExtend();
    EXPECT_TRUE (rig.show.isLiveExtendArmed());
    EXPECT_EQ (rig.liveExtendText, "Chorus +1");

    // A second toggle disarms and clears the label text.
    rig.show.toggleLiveExtend();
    EXPECT_FALSE (rig.show.isLiveExtendArmed());
    EXPECT_EQ (rig.liveExtendText, "");
}

TEST (ShowController, ThePlayingRowFollowsItsSongWhenTheSetlistChanges)
{
    ControllerRig rig;
    for (auto name : { "a", "b", "c" })
        rig.addSong (name, 2.0);
    rig.play (1);
    ASSERT_EQ (rig.show.getPlayingIndex(), 1);

    // Moving the playing row from 1 to 2 carries the playing index with it.
    ASSERT_TRUE (rig.setlist.moveRow (1, 2));
    EXPECT_EQ (rig.show.getPlayingIndex(), 2);
    // Removing a row above it shifts the index back to 1, still on "b".
    ASSERT_TRUE (rig.setlist.removeRow (0));
    EXPECT_EQ (rig.show.getPlayingIndex(), 1);
    EXPECT_EQ (rig.playlist.getReference (rig.show.getPlayingIndex()).displayName, "b");
}

// A row kept by index elsewhere (the song whose sections are edited, say) follows its song when
// the show takes the played row out, at a stop and at a song end that continues.
TEST (ShowController, RowsKeptByIndexFollowTheirSongsWhenThePlayedRowLeaves)
{
    for (const bool songEnd : { false, true })
    {
        SCOPED_TRACE (songEnd ? "song end" : "stop");
        int keptRow = -1;   // outlives the rig, which may still move it as it goes
        ControllerRig rig;
        for (auto name : { "a", "b", "c" })
            rig.addSong (name, 2.0);
        ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.autoContinue = songEnd; });
        // Row 2 is "c"; trackRow keeps this index up to date as rows move.
        keptRow = 2;
        rig.setlist.trackRow (keptRow);

        // Row 0 ("a") plays, then stop or a continuing song end takes it out.
        rig.play (0);
        if (songEnd)
            rig.show.handleSongEnd();
        else
            rig.show.stopPlayback();

        ASSERT_EQ (rig.playlist.size(), 2);
        // "a" leaving shifts the kept index from 2 to 1, still on "c".
        ASSERT_EQ (keptRow, 1);
        EXPECT_EQ (rig.playlist.getReference (keptRow).displayName, "c");
        if (songEnd)
            EXPECT_EQ (rig.playlist.getReference (rig.show.getPlayingIndex()).displayName, "b");
        rig.setlist.stopTrackingRow (keptRow);
    }
}

// While intermission music is active, fade-out included, Play and the Pre-Show Check are refused
// with their messages and nothing of the show moves; once it has stopped the show starts again.
TEST (ShowController, IntermissionMusicKeepsTheShowFromStarting)
{
    ControllerRig rig;
    rig.addSong ("song", 2.0);
    juce::StringArray warnings;
    rig.show.hooks.warn = [&] (const juce::String& title, const juce::String& message) { warnings.add (title + " / " + message); };

    IntermissionQueueEntry e;
    e.id = e.title = "break";
    // Six seconds, so the music is still going, or fading, through both passes of the loop.
    e.path = rig.makeWav ("break", 6.0).getFullPathName();
    IntermissionPlayer::StartOptions o;
    ASSERT_TRUE (rig.intermission.start ({ e }, 0, o));

    // The first pass runs with the music playing, the second after its fade-out has begun.
    for (const bool fading : { false, true })
    {
        SCOPED_TRACE (fading ? "fading out" : "playing");
        if (fading)
            ASSERT_TRUE (rig.intermission.startFadeOut());
        warnings.clear();
        rig.calls.clear();

        // Play is refused: nothing plays, no row is playing and no outward call is recorded.
        rig.play (0);
        EXPECT_FALSE (rig.player.isPlaying());
        EXPECT_EQ (rig.show.getPlayingIndex(), -1);
        EXPECT_TRUE (rig.calls.isEmpty()) << rig.calls.joinIntoString ("|");

        rig.show.setPreShowCheck (true);
        EXPECT_FALSE (rig.show.isPreShowCheckActive());
        // Both refusals warn, in order: the one for Play, then the one for the Pre-Show Check.
        EXPECT_EQ (warnings.joinIntoString ("|"),
                   "Intermission Music Is Playing / Stop Intermission Music and allow its fade-out to finish before starting a show playlist song."
                   "|Intermission Music Is Playing / Stop Intermission Music before entering Pre-Show Check.");
    }

    // Once the music has stopped, the same play goes through without a warning.
    rig.intermission.stop();
    warnings.clear();
    rig.play (0);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_TRUE (warnings.isEmpty());
}

TEST (ShowController, KeyAndTempoStepsMoveTheSelectedSongWithinItsLiveRange)
{
    ControllerRig rig;
    rig.addSong ("one", 1.0);
    rig.addSong ("two", 1.0);
    rig.setlist.selectRow (1);

    // From the song's own value, one step at a time, held at the ends of the live range.
    for (int i = 0; i < 5; ++i)
        rig.show.stepSelectedSongKey (+1);
    // Five +1 steps from the song's 0 stop at the upper end, 3.
    EXPECT_EQ (rig.playlist[1].keyShift, 3);
    rig.show.stepSelectedSongKey (-1);
    EXPECT_EQ (rig.playlist[1].keyShift, 2);

    ::giveSong (rig.setlist, 1, [] (PlaylistItem& s) { s.tempoPercent = 119; });
    // 119 goes to 120 and the second step is held at 120.
    rig.show.stepSelectedSongTempo (+1);
    rig.show.stepSelectedSongTempo (+1);
    EXPECT_EQ (rig.playlist[1].tempoPercent, 120);
    ::giveSong (rig.setlist, 1, [] (PlaylistItem& s) { s.tempoPercent = 81; });
    // 81 goes to 80 and the second step is held at 80.
    rig.show.stepSelectedSongTempo (-1);
    rig.show.stepSelectedSongTempo (-1);
    EXPECT_EQ (rig.playlist[1].tempoPercent, 80);
    EXPECT_EQ (rig.playlist[0].keyShift, 0) << "only the selected song moves";
    EXPECT_EQ (rig.playlist[0].tempoPercent, 100);

    // With no selection neither step touches row 1, which keeps 2 and 80.
    rig.setlist.selectRow (-1);
    rig.show.stepSelectedSongKey (+1);
    rig.show.stepSelectedSongTempo (+1);
    EXPECT_EQ (rig.playlist[1].keyShift, 2) << "no selection steps nothing";
    EXPECT_EQ (rig.playlist[1].tempoPercent, 80);
}

TEST (ShowController, ASeekAtTempo110LandsOnTheRequestedMediaTime)
{
    ControllerRig rig;
    rig.addSong ("song", 20.0);
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.tempoPercent = 110; });
    rig.play (0);
    rig.renderUntilSound();

    // A seek to 12 s of media lands at 12 / 1.1 ≈ 10.909 s of played time.
    rig.show.seekCurrentSong (12.0, false);
    advanceOneBlock (rig);
    // Media time = (played position - shifter latency) x tempo.
    const double expected = (12.0 / 1.1 + (double) rig.block / rig.rate - rig.engine.getShifterLatencySeconds()) * 1.1;
    EXPECT_NEAR (rig.player.getSongPositionSeconds(), expected, 0.002);
}

TEST (ShowController, ATempoChangeWhilePlayingKeepsTheMediaTimeAndPlaysFaster)
{
    ControllerRig rig;
    const auto m4a = rig.dir.getChildFile ("song.m4a");
    // An 8 s, 300 Hz sine encoded as AAC, so a compressed file is tested next to the WAV.
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000:duration=8",
                              "-ac", "2", "-c:a", "aac", "file:" + m4a.getFullPathName() }));

    for (const auto& file : { rig.makeWav ("song", 8.0), m4a })
    {
        SCOPED_TRACE (file.getFileName());
        // Clearing the set makes the current file row 0 on each pass.
        rig.setlist.clear();
        PlaylistItem item;
        item.path = file;
        rig.setlist.addSong (item);
        rig.play (0);
        rig.renderUntilSound();
        playUntil (rig, [&] { return rig.player.getSongPositionSeconds() > 1.0; }, 3.0);
        const double lengthBefore = rig.player.getSongLengthSeconds();
        const double before = rig.player.getSongPositionSeconds();

        // At 120% the reported length becomes lengthBefore / 1.2, while the media position stays
        // within 0.05 s of where it was.
        rig.show.setSelectedSongTempo (120);
        EXPECT_EQ (rig.playlist[0].tempoPercent, 120);
        EXPECT_NEAR (rig.player.getSongLengthSeconds(), lengthBefore / 1.2, 0.01);
        EXPECT_NEAR (rig.player.getSongPositionSeconds(), before, 0.05) << "the media time jumped";

        // Once the sound comes through at the new rate, a second of blocks plays 1.2 s of media.
        for (int i = 0; i < 20; ++i)
            advanceOneBlock (rig);
        // The 20 blocks before it let the new rate reach the output past the shifter's delay.
        const double from = rig.player.getSongPositionSeconds();
        // About one second of blocks: at 48000 Hz with 512-sample blocks the cast gives 93.
        const int blocks = (int) (rig.rate / rig.block);
        for (int i = 0; i < blocks; ++i)
            advanceOneBlock (rig);
        // Those blocks are expected to cover 1.2 times their own duration of media, within 0.03 s.
        EXPECT_NEAR (rig.player.getSongPositionSeconds() - from, blocks * rig.block / rig.rate * 1.2, 0.03);
        rig.show.stopPlayback();
    }
}

TEST (ShowController, KeyAndTempoEditsStayInTheirLiveRangesAndNeedASelectedRow)
{
    ControllerRig rig;
    rig.addSong ("song", 4.0);
    rig.play (0);
    rig.renderUntilSound();

    // Key requests are held to -3 ... 3: 4 keeps 3, -7 keeps -3, and 2 passes as it is.
    const std::pair<int, int> keys[] { { 4, 3 }, { -7, -3 }, { 2, 2 } };
    for (auto [asked, kept] : keys)
    {
        rig.show.setSelectedSongKey (asked);
        EXPECT_EQ (rig.playlist[0].keyShift, kept) << asked;
    }

    // The playing song's length follows the tempo that was kept.
    const std::pair<int, int> tempos[] { { 130, 120 }, { 70, 80 }, { 101, 101 } };
    for (auto [asked, kept] : tempos)
    {
        rig.show.setSelectedSongTempo (asked);
        EXPECT_EQ (rig.playlist[0].tempoPercent, kept) << asked;
        // A 4 s song at 120% lasts 4 × 100 / 120 ≈ 3.333 s.
        EXPECT_NEAR (rig.player.getSongLengthSeconds(), 4.0 * 100.0 / kept, 0.01) << asked;
    }

    // Without a selected row both edits are ignored, so the last kept values 2 and 101 remain.
    rig.setlist.selectRow (-1);
    rig.show.setSelectedSongKey (0);
    rig.show.setSelectedSongTempo (100);
    EXPECT_EQ (rig.playlist[0].keyShift, 2);
    EXPECT_EQ (rig.playlist[0].tempoPercent, 101);
}

TEST (ShowController, PauseAndResumeContinueAtTheSameMediaPosition)
{
    ControllerRig rig;
    rig.addSong ("song", 5.0);
    rig.play (0);
    rig.renderUntilSound();
    playUntil (rig, [&] { return rig.player.getSongPositionSeconds() > 1.0; }, 3.0);

    rig.show.togglePauseResume();
    ASSERT_TRUE (rig.player.isPaused());
    // Fifty paused blocks must leave this position exactly as it is.
    const double atPause = rig.player.getSongPositionSeconds();
    for (int i = 0; i < 50; ++i)
        advanceOneBlock (rig);
    EXPECT_NEAR (rig.player.getSongPositionSeconds(), atPause, 1e-9) << "the position moved while paused";
    // Nothing sounds while paused.
    EXPECT_EQ (rig.engine.getOutputPeakLeft(), 0.0f);

    rig.show.togglePauseResume();
    EXPECT_TRUE (rig.player.isPlaying());
    // Resume starts from the exact paused position, and one block moves it forward by less than
    // 0.05 s.
    EXPECT_NEAR (rig.player.getSongPositionSeconds(), atPause, 1e-9);
    advanceOneBlock (rig);
    EXPECT_GT (rig.player.getSongPositionSeconds(), atPause);
    EXPECT_LT (rig.player.getSongPositionSeconds(), atPause + 0.05);
}

TEST (ShowController, LiveExtendRepeatsTheArmedSectionOnce)
{
    ControllerRig rig;
    rig.addSong ("song", 10.0);
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Chorus", 0.0, true, -1 }); });
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Outro", 2.0, false, -1 }); });
    rig.play (0);
    rig.renderUntilSound();
    // Past 0.5 s the song is inside Chorus when the extend is armed.
    playUntil (rig, [&] { return rig.player.getSongPositionSeconds() > 0.5; }, 2.0);

    rig.show.toggleLiveExtend();
    ASSERT_TRUE (rig.show.isLiveExtendArmed());
    EXPECT_EQ (rig.show.getLiveExtendLabel(), "Chorus +1");

    // The highest position reached before the armed extend is used up shows where the jump back
    // happened.
    double highest = 0.0;
    ASSERT_TRUE (playUntil (rig, [&]
    {
        highest = std::max (highest, rig.player.getSongPositionSeconds());
        return ! rig.show.isLiveExtendArmed();
    }, 3.0));
    // The section ends at 2 s, so the jump comes near 1.94 s.
    EXPECT_NEAR (highest, 2.0 - 0.06, 0.03) << "the jump happens 0.06 s before the section end";
    // After the jump the song is back at the section start, and the label still names the repeated
    // section.
    EXPECT_LT (rig.player.getSongPositionSeconds(), 0.1);
    EXPECT_EQ (rig.show.getLiveExtendLabel(), "Chorus +1");

    // One arming repeats once: the song now plays through the section end.
    ASSERT_TRUE (playUntil (rig, [&] { return rig.player.getSongPositionSeconds() > 2.2; }, 3.0));
}

// The last section ends with the song, which ends 0.25 s before its end: the repeat comes
// before that, not never.
TEST (ShowController, LiveExtendRepeatsTheLastSectionBeforeTheSongEnds)
{
    ControllerRig rig;
    // A 4 s song whose last section, Outro, runs from 2 s to the end and is marked for Live
    // Extend.
    rig.addSong ("song", 4.0);
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.durationSeconds = 4.0; });   // as the duration scan or a saved set gives it
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Verse", 0.0, false, -1 }); });
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Outro", 2.0, true, -1 }); });
    rig.play (0);
    rig.renderUntilSound();
    // Past 2.3 s the song is well into Outro when the extend is armed.
    playUntil (rig, [&] { return rig.player.getSongPositionSeconds() > 2.3; }, 4.0);

    rig.show.toggleLiveExtend();
    ASSERT_TRUE (rig.show.isLiveExtendArmed());
    // Waits for either the extend to be used up or the song to stop, so a missed repeat ends the
    // wait instead of timing out.
    ASSERT_TRUE (playUntil (rig, [&] { return ! rig.show.isLiveExtendArmed() || ! rig.player.isPlaying(); }, 4.0));
    EXPECT_TRUE (rig.player.isPlaying()) << "the song ended instead of repeating its last section";
    EXPECT_EQ (rig.show.getLiveExtendLabel(), "Outro +1");
    EXPECT_LT (rig.player.getSongPositionSeconds(), 2.3);
    EXPECT_GE (rig.player.getSongPositionSeconds(), 1.5) << "back at the section's start";
}

TEST (ShowController, LiveExtendOutsideAnExtendSectionDoesNothing)
{
    ControllerRig rig;
    rig.addSong ("song", 5.0);
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Verse", 0.0, false, -1 }); });
    rig.play (0);
    rig.renderUntilSound();
    rig.show.toggleLiveExtend();
    EXPECT_FALSE (rig.show.isLiveExtendArmed());
}

// An armed Live Extend is given up without a jump by a second press, by a section too short
// to repeat, by its section disappearing, and by Stop.
TEST (ShowController, LiveExtendDisarmsWithoutAJump)
{
    ControllerRig rig;
    rig.show.setPlayedSongBehaviour (PlayedSongBehaviour::tick); // the row stays for the next case
    rig.addSong ("song", 5.0);
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Verse", 0.0, true, -1 }); });
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Tag", 1.0, true, -1 }); });
    ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.durationSeconds = 1.03; }); // the last section ends 0.03 s after it starts

    // Each case seeks to mediaSeconds, arms, checks the label, then runs action, which has to
    // disarm without a jump.
    struct Case { const char* name; double mediaSeconds; const char* label; std::function<void()> action; };
    const Case cases[] = {
        { "second press", 0.3, "Verse +1", [&] { rig.show.toggleLiveExtend(); } },
        { "short last section", 1.3, "Tag +1", [&] { timerTick (rig); } },
        { "section removed", 0.3, "Verse +1", [&] { ::giveSong (rig.setlist, 0, [] (PlaylistItem& s) { s.sections.clear(); }); timerTick (rig); } },
        { "stop", 0.3, "Verse +1", [&] { rig.show.stopPlayback(); } },
    };
    // Copied once so each case can put the sections back, since the "section removed" case clears
    // them.
    const auto sections = rig.playlist[0].sections;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ::giveSong (rig.setlist, 0, [&] (PlaylistItem& s) { s.sections = sections; });
        rig.play (0);
        rig.renderUntilSound();
        // One block after the seek, so the position read next reflects it.
        rig.show.seekCurrentSong (c.mediaSeconds, false);
        advanceOneBlock (rig);
        const double before = rig.player.getSongPositionSeconds();

        rig.show.toggleLiveExtend();
        ASSERT_TRUE (rig.show.isLiveExtendArmed());
        EXPECT_EQ (rig.show.getLiveExtendLabel(), c.label);
        c.action();
        EXPECT_FALSE (rig.show.isLiveExtendArmed());
        EXPECT_EQ (rig.show.getLiveExtendLabel(), "");
        // If still playing, the position must not lie behind where it was before arming.
        if (rig.player.isPlaying())
            EXPECT_GE (rig.player.getSongPositionSeconds(), before) << "jumped back";
        // Stops before the next case; tick keeps the row for it.
        rig.show.stopPlayback();
    }
}

// While a device runs, seeks reach the transport through the audio thread. A seek still
// waiting there is where a pause stands, and it never carries over into the next song.
TEST (ShowController, ASeekStillWaitingForTheAudioThreadIsKeptByPauseAndDroppedByTheNextSong)
{
    ControllerRig rig;
    rig.addSong ("first", 10.0);
    rig.addSong ("second", 10.0);
    rig.play (0);
    rig.renderUntilSound();

    // The seek is only handed over and is not yet applied by a rendered block.
    rig.player.handSeekToAudioThread (6.0);
    rig.show.togglePauseResume();
    ASSERT_TRUE (rig.player.isPaused());
    // Pausing takes the waiting seek as its position: 6 s less the shifter latency.
    EXPECT_NEAR (rig.player.getSongPositionSeconds(), 6.0 - rig.engine.getShifterLatencySeconds(), 1e-9);
    rig.show.togglePauseResume();
    // Resumed at the seek: the song plays on from 6 s, not from where it was before it.
    EXPECT_TRUE (playUntil (rig, [&] { return rig.player.getSongPositionSeconds() > 6.0; }, 1.0));
    // The song carries on from the seek and not from where it stood before it.
    EXPECT_LT (rig.player.getSongPositionSeconds(), 6.2);

    // Another waiting seek, then a different song is started.
    rig.player.handSeekToAudioThread (6.0);
    rig.play (1);
    // A negative value means no seek is waiting any more.
    EXPECT_LT (rig.player.getPendingTransportSeek(), 0.0);
    rig.renderUntilSound();
    // The new song starts near 0 s, not at the 6 s meant for the first.
    EXPECT_LT (rig.player.getSongPositionSeconds(), 0.5) << "the first song's seek moved the second";
}

// A stored Performance EQ design for the playing song (a playlist EQ run storing its results)
// reaches the playing filter while the song plays on: no silent block, no step in the wave.
TEST (ShowController, ANewEqDesignForThePlayingSongPlaysOnWithoutAGapOrAClick)
{
    ControllerRig rig;
    // addSong returns the row it added, and the EQ designs below are written to it.
    const int row = rig.addSong ("song", 20.0);
    // Sets every track gain to db and signs the design with this row's own media, so the engine
    // accepts it.
    const auto designWith = [&rig, row] (float db)
    {
        giveSong (rig.setlist, row, [db] (PlaylistItem& item)
        {
            auto& eq = item.performanceEq.edit();
            eq.enabled = eq.designed = true;
            eq.track.fill (db);
            eq.designSourceSignature = songMediaSignature (item);
        });
    };
    designWith (2.0f);
    rig.play (row);
    ASSERT_TRUE (rig.player.isPlaying());
    rig.renderUntilSound();

    // Blocks that find the read-ahead empty (the test renders faster than real time) do not
    // move the song and are rendered again.
    juce::AudioBuffer<float> out (1, 120 * rig.block);
    // The new design arrives halfway through the 120 kept blocks.
    const int changeAt = 60;
    for (int b = 0; b < 120; ++b)
    {
        if (b == changeAt)
        {
            designWith (-2.0f);
            // The stored design is changed first, then the controller is asked to reload it for
            // the playing row.
            rig.show.reloadPerformanceEqIfPlaying (row);
        }
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const double before = rig.player.getSongPositionSeconds();
            auto block = rig.renderBlock();
            // A block is kept only when it moved the song on; otherwise it is rendered again after
            // a 1 ms sleep, up to 200 times.
            if (rig.player.getSongPositionSeconds() != before)
            {
                out.copyFrom (0, b * rig.block, block, 0, 0, rig.block);
                break;
            }
            juce::Thread::sleep (1);
        }
        // No kept block may be silent across the change.
        EXPECT_GT (out.getMagnitude (0, b * rig.block, rig.block), 0.01f) << "block " << b;
    }

    // The largest sample-to-sample step is taken in three ranges: before the change, the 20 blocks
    // after it, and the rest; a click would show up as a larger step in the middle range.
    float before = 0.0f, during = 0.0f, after = 0.0f;
    for (int i = 1; i < out.getNumSamples(); ++i)
    {
        const float step = std::abs (out.getSample (0, i) - out.getSample (0, i - 1));
        // The middle range starts one sample early, so the first step that can include new-design
        // output already counts as during.
        auto& range = i < changeAt * rig.block - 1 ? before : i < (changeAt + 20) * rig.block ? during : after;
        range = juce::jmax (range, step);
    }
    // The steps around the change may exceed those on either side by no more than 2%.
    EXPECT_LE (during, 1.02f * juce::jmax (before, after));
    // The cut design is expected to have shrunk the steps to under half their size before the
    // change.
    EXPECT_LT (after, 0.5f * before) << "the cut design sounds";
    EXPECT_TRUE (rig.engine.isPerformanceEqActive());
    // Band 3 now holds the -2 dB of the new design, like every band the fill set.
    EXPECT_FLOAT_EQ (rig.engine.getPerformanceEqGains()[3], -2.0f);
}
