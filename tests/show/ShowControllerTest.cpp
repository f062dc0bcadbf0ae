#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "show/ShowController.h"
#include "support/ShowPlayerRig.h"
#include "support/SongEdits.h"

namespace
{
// The show without a screen: a setlist model with no view, and every hook the controller calls
// written down in order.
struct ControllerRig : ShowPlayerRig, ShowController::Listener
{
    SetlistModel setlist;
    const juce::Array<PlaylistItem>& playlist = setlist.getItems();
    juce::StringArray calls;
    ShowController show { player, engine, intermission, setlist };

    ControllerRig()
    {
        auto& h = show.hooks;
        h.selectRowAndReveal = [this] (int row) { setlist.selectRow (row); };
        h.selectRowAndRefresh = [this] (int row) { setlist.selectRow (row); };
        h.releaseRouteMidiOutputs = [this] (bool) { calls.add ("release outputs"); };
        h.sendSongStartToOutsideEquipment = [this] (const PlaylistItem& item) { calls.add ("start " + item.displayName); };
        h.sendSongStopToOutsideEquipment = [this] (const PlaylistItem& item) { calls.add ("stop " + item.displayName); };
        h.sendLightingCue = [this] (const PlaylistItem&, int cue, bool) { calls.add ("cue " + juce::String (cue)); };
        h.chaseMidiStateAtPosition = [this] (int row, double) { calls.add ("chase " + juce::String (row)); };
        h.finishRecordingsAtStop = [] { return false; };
        show.addListener (this);
    }

    ~ControllerRig() override
    {
        show.removeListener (this);
        if (show.hasPlayingRow() || player.isPlaying())
            show.stopPlayback();
    }

    void playStateChanged() override { ++playStateChanges; }
    void liveExtendChanged() override { liveExtendText = show.getLiveExtendLabel(); }
    int playStateChanges = 0;
    juce::String liveExtendText;

    int addSong (const juce::String& name, double seconds)
    {
        PlaylistItem item;
        item.path = makeWav (name, seconds);
        item.displayName = name;
        setlist.addSong (item);
        return playlist.size() - 1;
    }

    void play (int row)
    {
        setlist.selectRow (row);
        show.startPlaylistItem();
    }

    int selected() const { return setlist.getSelectedRow(); }
};
} // namespace

TEST (ShowController, AStartPlaysTheSelectedRowAndTellsTheEquipmentAndTheScreen)
{
    ControllerRig rig;
    rig.addSong ("one", 2.0);
    rig.addSong ("two", 2.0);

    rig.play (1);
    EXPECT_EQ (rig.show.getPlayingIndex(), 1);
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isLoading());
    EXPECT_GT (rig.playStateChanges, 0);
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release outputs|start two");

    rig.setlist.selectRow (-1);
    rig.show.startPlaylistItem();
    EXPECT_EQ (rig.show.getPlayingIndex(), 1) << "no selection starts nothing";
}

TEST (ShowController, ARowThatCannotStartIsNotThePlayingRow)
{
    ControllerRig rig;
    PlaylistItem missing;
    missing.path = rig.dir.getChildFile ("gone.wav");
    rig.setlist.addSong (missing);

    rig.play (0);
    EXPECT_EQ (rig.show.getPlayingIndex(), -1);
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isLoading());

    rig.show.stopPlayback();
    EXPECT_EQ (rig.playlist.size(), 1) << "stop never removes a song that never played";
}

TEST (ShowController, StopDoesWhatThePlayedSongBehaviourSaysToThePlayedRow)
{
    struct Case { PlayedSongBehaviour behaviour; int rowsAfter; bool markedPlayed; int selectedAfter; };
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
        rig.show.handleSongEnd();
        if (autoContinue)
        {
            EXPECT_TRUE (rig.player.isPlaying());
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
    rig.setlist.selectRow (1);

    rig.show.setPreShowCheck (true);
    EXPECT_TRUE (rig.show.isPreShowCheckActive());
    rig.play (0);
    rig.show.stopPlayback();
    EXPECT_EQ (rig.playlist.size(), 2) << "nothing is consumed during the check";

    rig.show.setPreShowCheck (false);
    EXPECT_FALSE (rig.show.isPreShowCheckActive());
    EXPECT_EQ (rig.selected(), 1);
}

TEST (ShowController, PauseHoldsThePositionAndResumeContinues)
{
    ControllerRig rig;
    rig.addSong ("song", 3.0);
    rig.play (0);
    rig.renderUntilSound();

    rig.show.togglePauseResume();
    EXPECT_TRUE (rig.player.isPaused());
    EXPECT_FALSE (rig.player.isPlaying());
    const double held = rig.player.getPlayedSeconds();
    rig.renderBlock();
    EXPECT_EQ (rig.player.getPlayedSeconds(), held);

    rig.show.togglePauseResume();
    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.isPaused());
}

TEST (ShowController, ASeekOnThePlayingSongChasesAndArmedLiveExtendFollowsItsSection)
{
    ControllerRig rig;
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

    rig.show.seekCurrentSong (2.0, true);
    EXPECT_TRUE (rig.calls.contains ("chase 0"));
    EXPECT_NEAR (rig.player.getPlayedSeconds(), 2.0, 1.0e-9);

    rig.show.toggleLiveExtend();
    EXPECT_TRUE (rig.show.isLiveExtendArmed());
    EXPECT_EQ (rig.liveExtendText, "Chorus +1");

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

    ASSERT_TRUE (rig.setlist.moveRow (1, 2));
    EXPECT_EQ (rig.show.getPlayingIndex(), 2);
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
        keptRow = 2;
        rig.setlist.trackRow (keptRow);

        rig.play (0);
        if (songEnd)
            rig.show.handleSongEnd();
        else
            rig.show.stopPlayback();

        ASSERT_EQ (rig.playlist.size(), 2);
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
    e.path = rig.makeWav ("break", 6.0).getFullPathName();
    IntermissionPlayer::StartOptions o;
    ASSERT_TRUE (rig.intermission.start ({ e }, 0, o));

    for (const bool fading : { false, true })
    {
        SCOPED_TRACE (fading ? "fading out" : "playing");
        if (fading)
            ASSERT_TRUE (rig.intermission.startFadeOut());
        warnings.clear();
        rig.calls.clear();

        rig.play (0);
        EXPECT_FALSE (rig.player.isPlaying());
        EXPECT_EQ (rig.show.getPlayingIndex(), -1);
        EXPECT_TRUE (rig.calls.isEmpty()) << rig.calls.joinIntoString ("|");

        rig.show.setPreShowCheck (true);
        EXPECT_FALSE (rig.show.isPreShowCheckActive());
        EXPECT_EQ (warnings.joinIntoString ("|"),
                   "Intermission Music Is Playing / Stop Intermission Music and allow its fade-out to finish before starting a show playlist song."
                   "|Intermission Music Is Playing / Stop Intermission Music before entering Pre-Show Check.");
    }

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
    EXPECT_EQ (rig.playlist[1].keyShift, 3);
    rig.show.stepSelectedSongKey (-1);
    EXPECT_EQ (rig.playlist[1].keyShift, 2);

    ::giveSong (rig.setlist, 1, [] (PlaylistItem& s) { s.tempoPercent = 119; });
    rig.show.stepSelectedSongTempo (+1);
    rig.show.stepSelectedSongTempo (+1);
    EXPECT_EQ (rig.playlist[1].tempoPercent, 120);
    ::giveSong (rig.setlist, 1, [] (PlaylistItem& s) { s.tempoPercent = 81; });
    rig.show.stepSelectedSongTempo (-1);
    rig.show.stepSelectedSongTempo (-1);
    EXPECT_EQ (rig.playlist[1].tempoPercent, 80);
    EXPECT_EQ (rig.playlist[0].keyShift, 0) << "only the selected song moves";
    EXPECT_EQ (rig.playlist[0].tempoPercent, 100);

    rig.setlist.selectRow (-1);
    rig.show.stepSelectedSongKey (+1);
    rig.show.stepSelectedSongTempo (+1);
    EXPECT_EQ (rig.playlist[1].keyShift, 2) << "no selection steps nothing";
    EXPECT_EQ (rig.playlist[1].tempoPercent, 80);
}
