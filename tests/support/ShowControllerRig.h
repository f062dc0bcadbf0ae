#pragma once

#include "intermission/IntermissionPlayer.h"
#include "setlist/SetlistModel.h"
#include "show/ShowController.h"
#include "support/ShowPlayerRig.h"

#include <cmath>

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

    // A row for this media file at this gain.
    int addSongFile (const juce::File& file, float gainDb = 0.0f)
    {
        PlaylistItem item;
        item.path = file;
        item.gainDb = gainDb;
        setlist.addSong (item);
        return playlist.size() - 1;
    }

    // The next block that has sound in it: blocks that find the read-ahead empty (the test
    // renders faster than real time) are silent and do not move the song, so render again.
    juce::AudioBuffer<float> renderSoundingBlock()
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            auto b = renderBlock();
            // Output 1 is the last to sound: it passes the key and tempo stage's fixed delay.
            if (b.getMagnitude (0, 0, block) > 0.0f)
                return b;
            juce::Thread::sleep (1);
        }
        return juce::AudioBuffer<float> (4, block);
    }

    void play (int row)
    {
        setlist.selectRow (row);
        show.startPlaylistItem();
    }

    int selected() const { return setlist.getSelectedRow(); }
};

// One tick of the message thread's timer as it reaches the show while a song plays: the
// player follows its engine, then Live Extend, section cues and the song's end are handled.
inline void timerTick (ControllerRig& rig)
{
    if (! rig.player.isPlaying())
        return;
    rig.player.followPlayingEngine (rig.clock->now());
    rig.show.tick (false);
}

// One block of the audio thread and the timer ticks that fall into it. The test renders
// faster than real time, so a block that finds the read-ahead empty (position held) is
// rendered again once it has caught up.
inline void advanceOneBlock (ControllerRig& rig)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const double before = rig.player.getSongPositionSeconds();
        rig.renderBlock();
        if (rig.player.getSongPositionSeconds() != before || ! rig.player.isPlaying())
            break;
        juce::Thread::sleep (1);
    }
    const auto ms = (juce::uint32) std::lround (1000.0 * rig.block / rig.rate);
    for (juce::uint32 i = 0; i < ms; ++i)
    {
        rig.clock->advance (1);
        timerTick (rig);
    }
}

// Plays blocks and timer ticks until the condition holds (bounded by seconds of audio).
template <typename Condition>
bool playUntil (ControllerRig& rig, Condition condition, double maxSeconds)
{
    const int maxBlocks = (int) (maxSeconds * rig.rate / rig.block);
    for (int i = 0; i < maxBlocks; ++i)
    {
        if (condition())
            return true;
        advanceOneBlock (rig);
    }
    return condition();
}
