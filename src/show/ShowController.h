#pragma once

#include "common/JuceHeaders.h"
#include "dsp/ProgrammeSource.h"
#include "settings/PlayedSongBehaviour.h"
#include "show/ShowPlayer.h"
#include "song/PlaylistItem.h"
#include "setlist/SetlistModel.h"

#include <functional>

struct AppSettings;

// The show as the performer runs it: which row plays, start, pause, stop, what a song's
// natural end does, seeks, Live Extend, Pre-Show Check, and the selected song's key, tempo
// and gain. Message thread only; the engines belong to the player.
//
// The controller touches no control. The screen listens and updates its buttons and labels;
// the setlist and the other subsystems are reached through hooks the root sets.
class ShowController
{
public:
    // What the controller asks of the setlist, the screen and the other subsystems, in the
    // order the show needs them. Set by the root before the first use; an empty hook is skipped.
    struct Hooks
    {
        // The setlist's list on the screen
        std::function<void (int row)> selectRowAndReveal;        // selected and scrolled into view
        std::function<void (int row)> selectRowAndRefresh;
        std::function<void()> deselectAllRows;
        std::function<void()> setlistRowsChanged;                // rows were added or removed

        // The warning shown when a start is refused
        std::function<void (const juce::String& title, const juce::String& message)> warn;

        // MIDI, lighting and outside equipment
        std::function<void (PlaylistItem&)> migrateLegacyMidiEvents;
        std::function<void (bool allNotesOff)> releaseRouteMidiOutputs;
        std::function<void (PlaylistItem&, double mediaSeconds)> markRouteEventsSentBefore;
        std::function<void (const PlaylistItem&)> sendSongStartToOutsideEquipment;
        std::function<void (const PlaylistItem&)> sendSongStopToOutsideEquipment;
        std::function<void (const PlaylistItem&, int cue, bool sectionCue)> sendLightingCue;
        std::function<void (const PlaylistItem&)> sendLightingPlayPause;
        std::function<void (int row, double mediaSeconds)> chaseMidiStateAtPosition;
        std::function<void (bool on)> setHeldRouteNotes;
        std::function<void()> blackoutAtStop;                    // turns it on, never off
        std::function<void()> stopLightingRecordingIfActive;
        std::function<bool()> finishRecordingsAtStop;            // true: a recording was running
        std::function<void()> finishNoteRecordingAtCheckEnd;
        std::function<bool()> isCcRecording;
        std::function<void (const PlaylistItem&)> muteEffectsForSong;

        // Song notes, video and presentation
        std::function<void()> loadSongNotesEditor;
        std::function<void()> songChosen;                        // presentation shown again, notes scrolled to the top
        std::function<void()> restoreScreenAfterStop;            // presentation closed, main window shown
        std::function<void()> updateSongNotesPanel;
        std::function<void()> updateStartEndEditButtons;
    };

    // What the screen shows of the show; called on the message thread.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void songGainShown (double gainDb) { juce::ignoreUnused (gainDb); }
        virtual void playStateChanged() {}          // started, paused, resumed or stopped: the pause button
        virtual void timesChanged() {}              // the elapsed and length texts
        virtual void positionJumped() {}            // a seek: the times and the position bar
        virtual void positionBarChanged() {}
        virtual void playingRowChanged() {}         // the setlist rows repaint
        virtual void headerChanged() {}             // the header repaints
        virtual void liveExtendChanged() {}
        virtual void preShowCheckChanged() {}
        virtual void songLengthChanged() {}
        virtual void songEndContinued() {}          // the next row plays: its colour and after-song buttons
        virtual void layoutChanged() {}
    };

    // The playing row, the cue tracking's row and the row the Pre-Show Check gives back are
    // tracked by the setlist, so they follow their songs when rows move or go.
    ShowController (ShowPlayer& player, ShowAudioEngine& engine, ProgrammeSource& intermission, SetlistModel& setlist);
    ~ShowController();

    Hooks hooks;
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==================================================================================
    void startPlaylistItem();
    void togglePauseResume();
    void stopPlayback();
    // Stops the song for an audition: it is neither removed nor marked played.
    void stopPlaybackKeepingSong();
    // The mixer window's TEST PLAY: the row is selected and started, and played songs are kept
    // (neither removed nor marked) until the playback stops; the played-song handling of before
    // the first test play then comes back, also after several test plays.
    void startTestPlay (int row);
    // Its STOP: stops a song that plays or is paused; with nothing playing, only a test play
    // still set is ended.
    void stopTestPlay();
    bool isTestPlayActive() const noexcept { return testPlayOverride; }
    // A song at this row that plays or is paused has its Performance EQ loaded again from the
    // song; the filter glides to it while the song plays on.
    void reloadPerformanceEqIfPlaying (int row);
    void handleSongEnd();
    void seekCurrentSong (double mediaSeconds, bool chase);
    void toggleLiveExtend();
    void resetLiveExtend();
    void setPreShowCheck (bool on);
    void setSelectedSongKey (int semitones);
    void setSelectedSongTempo (int percent);
    // The TRACK panel's - and +: a step from the selected song's key or tempo, kept in the live range.
    void stepSelectedSongKey (int semitones);
    void stepSelectedSongTempo (int percent);
    void setSelectedSongGainDb (double gainDb);
    void applyTempoChangeToPlayingSong (double oldRatio, double newRatio);

    // The timer's playback part while a song plays: Live Extend, section cues and the song's
    // end. positionDragged: the performer holds the position bar. False: the song ended here.
    bool tick (bool positionDragged);

    //==================================================================================
    double getPlaybackStartSeconds() const;
    double getPlaybackEndSeconds() const;
    int getPlayingIndex() const noexcept { return playingIndex; }
    void setPlayingIndex (int row) noexcept { playingIndex = row; }
    bool hasPlayingRow() const noexcept { return juce::isPositiveAndBelow (playingIndex, playlist.size()); }

    bool isLiveExtendArmed() const noexcept { return liveExtendArmed; }
    int getLiveExtendSectionIndex() const noexcept { return liveExtendSectionIndex; }
    juce::String getLiveExtendLabel() const { return liveExtendLabel; }
    void armLiveExtend (int row, int section) noexcept { playingIndex = row; liveExtendArmed = true; liveExtendSectionIndex = section; }

    PlayedSongBehaviour getPlayedSongBehaviour() const noexcept { return playedSongBehaviour; }
    void setPlayedSongBehaviour (PlayedSongBehaviour behaviour) noexcept { playedSongBehaviour = behaviour; }
    // Settings: what happens to a song that has played.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;
    bool isConsumingPlayedSongs() const noexcept { return consumePlayedSongs; }

    bool isPreShowCheckActive() const noexcept { return preShowCheckActive; }

    // Show Mode: the stage screen, on which nothing may be edited.
    void setShowMode (bool on) noexcept { showMode = on; }
    bool isShowMode() const noexcept { return showMode; }
    juce::Array<PlaylistItem>& getPreShowCheckCopy() noexcept { return preShowCheckCopy; }

private:

    ShowPlayer& player;
    ShowAudioEngine& engine;
    ProgrammeSource& intermissionPlayer;
    SetlistModel& setlist;
    const juce::Array<PlaylistItem>& playlist;   // the setlist's songs; edited through the setlist

    int playingIndex = -1;
    struct SectionCueTracking { int row = -1; int section = -1; } sectionCueTracking;

    bool liveExtendArmed = false;
    int liveExtendSectionIndex = -1;
    juce::String liveExtendLabel;

    PlayedSongBehaviour playedSongBehaviour = PlayedSongBehaviour::remove;
    bool consumePlayedSongs = true;
    bool testPlayOverride = false;
    bool consumePlayedSongsSaved = true;   // the handling before the first test play
    void endTestPlay();

    bool preShowCheckActive = false;
    bool showMode = false;
    juce::Array<PlaylistItem> preShowCheckCopy;
    int preShowCheckSelectedRow = -1;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (ShowController)
};
