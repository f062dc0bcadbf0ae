#include "app/MainComponent.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistEditing.h"
#include "common/TextFiles.h"

void MainComponent::showSongColourMenu()
{
    const int row = getSelectedRow();
    if (row < 0)
        return;

    juce::PopupMenu menu;
    for (const auto& choice : getSongColourChoices())
        menu.addItem (choice.menuId, choice.name);

    // The menu stays open while the list can change under it; its choice goes to the song
    // it was opened for, wherever that song is by then.
    const auto song = getPlaylist().getReference (row).identity.get();
    juce::WeakReference<MainComponent> owner (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&bottomPanel.track.songColourButton),
                        [owner, song] (int result)
    {
        auto* self = owner.get();
        const auto* choice = findSongColourChoiceById (result);
        if (self == nullptr || choice == nullptr)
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
    juce::String name ("None");
    auto iconColour = juce::Colours::white.withAlpha (0.45f);

    const int row = getSelectedRow();
    if (row >= 0)
    {
        if (const auto colour = getPlaylist().getReference (row).colour; colour != 0)
        {
            name = getSongColourName (colour);
            iconColour = juce::Colour (colour);
        }
    }

    bottomPanel.track.songColourButton.setEnabled (row >= 0);
    bottomPanel.track.songColourButton.setText ("Song Colour: " + name);
    bottomPanel.track.songColourButton.setColours (iconColour, juce::Colour (0xff1f2937));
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
    if (isShowMode())
        return;
    int row = getSelectedRow();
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
    scanMissingDurations();
    updateSongNotesPanel();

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
