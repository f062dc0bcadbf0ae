/*
 * Fills MIDI's and the lighting's callbacks with the screen's player, show, playlist and settings,
 * and turns learned MIDI actions into the screen's own actions. The lambdas capture this and read
 * the services each time they are called, so they see the state at that moment.
 */
#include "app/MainComponent.h"

// The screen's side of MIDI: what the learned controls do, and the saves MIDI asks for.
void MainComponent::wireMidi()
{
    auto& midi = services.midi;
    midi.songPositionSeconds = [this] { return services.showPlayer.getSongPositionSeconds(); };
    midi.onSettingsChanged = [this] { saveApplicationSettings(); };
    midi.onLearnedAction = [this] (MidiLearnAction action) { runLearnedMidiAction (action); };
    midi.sendLightingCue = [this] (const PlaylistItem& item, int cue) { services.lighting.sendCue (item, cue, true); };
    midi.lightingCueSettings = [this]
    {
        const auto& l = services.lighting;
        return LightingCueSettings { l.getMessageType(), l.getNoteVelocity(), l.getCcNumber() };
    };

    auto& lighting = services.lighting;
    lighting.playingRow = [this] { return services.show.getPlayingIndex(); };
    // A paused song counts as not running, even though the player reports it as playing.
    lighting.isSongRunning = [this] { return services.showPlayer.isPlaying() && ! services.showPlayer.isPaused(); };
}

void MainComponent::runLearnedMidiAction (MidiLearnAction action)
{
    const int row = getSelectedRow();
    const int rows = getPlaylist().size();

    switch (action)
    {
        case MidiLearnAction::play:       startPlaylistItem(); break;
        // A stop from MIDI is ignored while the intermission is active.
        case MidiLearnAction::stop:       if (! services.intermission.isActive()) stopPlayback(); break;
        // Moves stop at the ends: with 5 rows, "previous" on row 0 and "next" on row 4 do nothing,
        // and a negative row never moves down.
        case MidiLearnAction::previous:   if (row > 0) getPlaylistBox().selectRow (row - 1); break;
        case MidiLearnAction::next:       if (row >= 0 && row < rows - 1) getPlaylistBox().selectRow (row + 1); break;
        case MidiLearnAction::blackout:   toggleLightingBlackout(); break;
        // Each press flips show mode, so one learned control both turns it on and turns it off.
        case MidiLearnAction::showMode:   setShowMode (! isShowMode()); break;
        case MidiLearnAction::panic:      panicMidiOutputs(); break;
        case MidiLearnAction::liveExtend: toggleLiveExtend(); break;
        case MidiLearnAction::none:       break;
    }
}

void MainComponent::panicMidiOutputs()
{
    services.midi.panicMidiOutputs();
    // A panic leaves the lights out: a receiver already blacked out is not toggled back on.
    services.lighting.blackoutAfterPanic();
}
