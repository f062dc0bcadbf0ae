/*
 * Keeps the transport bar's Pause and Stop buttons and the After Song toggle in step with the show
 * player, the intermission player and the selected song.
 */
#include "app/MainComponent.h"

void refreshIntermissionWindow (WindowManager& windows);   // MainComponentIntermission.cpp

void MainComponent::updatePauseButton()
{
    const bool intermissionActive = services.intermission.getPlayer().isActive();
    // Resume shows when the song is paused, or when intermission music is active and paused. The
    // second flag is set during play, pause, or intermission music that is not fading out.
    const bool resume = services.showPlayer.isPaused() || (intermissionActive && services.intermission.getPlayer().isPaused());
    transportBar.showPauseState (resume, services.showPlayer.isPlaying() || services.showPlayer.isPaused()
                                             || (intermissionActive && ! services.intermission.getPlayer().isFadingOut()));
}

void MainComponent::updateStopButton()
{
    transportBar.showStopState (services.intermission.getPlayer().isActive());
    // Every change that reaches the Stop button also reaches the Intermission Music window.
    refreshIntermissionWindow (windows);
}

void MainComponent::updateAfterSongButton()
{
    // The first selected row may be -1 or past the end of the playlist, so it is range-checked
    // before use.
    const int row = getPlaylistBox().getSelectedRow (0);
    const bool valid = juce::isPositiveAndBelow (row, getPlaylist().size());
    bottomPanel.track.showAfterSong (valid, valid && getPlaylist().getReference (row).autoContinue);
}

void MainComponent::flipSelectedSongAutoContinue()
{
    const int row = getPlaylistBox().getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, getPlaylist().size()))
        return;
    // The change goes through the setlist model, and the toggle and list are refreshed afterwards.
    services.setlistModel.editSongAt (row, SongField::afterSong, [] (PlaylistItem& song) { song.autoContinue = ! song.autoContinue; });
    updateAfterSongButton();
    getPlaylistBox().repaint();
}
