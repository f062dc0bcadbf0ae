#include "app/MainComponent.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistEditing.h"
#include "common/TextFiles.h"

void MainComponent::showSongColourMenu()
{
    const int row = services.setlistModel.getSelectedRow();
    if (row < 0)
        return;

    // The menu stays open while the list can change under it; its choice goes to the song
    // it was opened for, wherever that song is by then.
    const auto song = getPlaylist().getReference (row).identity.get();
    juce::WeakReference<MainComponent> owner (this);
    bottomPanel.track.showSongColourMenu ([owner, song] (const SongColourChoice* choice)
    {
        auto* self = owner.get();
        if (self == nullptr)
            return;

        if (! self->services.setlistModel.editSong (song, SongField::appearance,
                                                    [argb = choice->argb] (PlaylistItem& item) { item.colour = argb; }))
            return;

        self->getPlaylistBox().repaintRow (findSongRow (self->getPlaylist(), song));
        self->updateSongColourButton();
    });
}

void MainComponent::updateSongColourButton()
{
    const int row = services.setlistModel.getSelectedRow();
    bottomPanel.track.showSongColour (row >= 0, row >= 0 ? getPlaylist().getReference (row).colour : 0u);
}

void MainComponent::movePlaylistItem (int fromRow, int toRow)
{
    // Everything that names a song by its row follows the song; the playing song keeps playing.
    if (! services.setlistModel.moveRow (fromRow, toRow))
        return;

    getPlaylistBox().updateContent();
    selectRowAndRefresh (getPlaylistBox(), toRow);
    getPlaylistBox().repaint();
}

void MainComponent::removeSelectedPlaylistItem()
{
    if (services.show.isShowMode())
        return;
    int row = services.setlistModel.getSelectedRow();
    if (row < 0)
        return;

    // Stopping may itself take out the played row: the song to remove is found again.
    int removedAt = row;
    if (services.showPlayer.isBusy())
    {
        const auto song = getPlaylist().getReference (row).identity.get();
        stopPlayback();
        row = findSongRow (getPlaylist(), song);
        if (row >= 0)
            removedAt = row;
    }

    // A merge or reorder the edits before still owe the saved setlist is made with the song there
    // (on the pool, from a copy of the set as it is now).
    services.setlistFiles.settleSavedSetlistOnPool();
    services.setlistModel.removeRow (row);   // the tracked rows follow their songs

    getPlaylistBox().updateContent();
    if (! getPlaylist().isEmpty())
    {
        selectRowAndRefresh (getPlaylistBox(), std::min (removedAt, getPlaylist().size() - 1));
    }
    else
    {
        getPlaylistBox().deselectAllRows();
        bottomPanel.midiLighting.programChangeField.clear();
        bottomPanel.midiLighting.lightingCueField.clear();
        middlePanel.selectedSongLabel.setText ({}, juce::dontSendNotification);
        services.setlistFiles.forgetLoadedSetlist();
    }

    getPlaylistBox().repaint();
    services.songAnalysis.scanMissingDurations();
    services.presentation.updateSongNotesPanel();

    refreshHeaderBar();
    repaint();
}

void MainComponent::clearPlaylist()
{
    stopPlayback();
    services.setlistFiles.settleSavedSetlist();   // edits made just before still reach the saved setlist
    services.setlistModel.clear();   // forgets the playing, cue and edited rows

    services.setlistFiles.forgetSaveTarget();
    services.setlistFiles.forgetLoadedSetlist();
    refreshHeaderBar();

    getPlaylistBox().updateContent();
    getPlaylistBox().repaint();
    bottomPanel.midiLighting.programChangeField.clear();
    bottomPanel.midiLighting.lightingCueField.clear();
    middlePanel.selectedSongLabel.setText ({}, juce::dontSendNotification);

    positionStrip.setTimes ("0:00", "0:00");
    services.showPlayer.setPlayedSeconds (0.0);
    services.showPlayer.setSongLengthSeconds (0.0);

    repaint();
}
