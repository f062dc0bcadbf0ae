/*
 * Supplies the presentation controller with what it reads from, or asks of, the main screen. This
 * covers a show-state snapshot, song lookups by row or identity, the lyrics service address, song
 * edits, transport presses and video docking callbacks. The controller holds only these callbacks,
 * so each call sees current state. updateVideoButtons copies the controller's chosen look onto the
 * transport bar's undock button.
 */
#include "app/MainComponent.h"
#include "common/Hooks.h"

// The screen's side of the presentation: what it reads of the show, where the video is hosted,
// and the video button's look.

void MainComponent::wirePresentation()
{
    auto& p = services.presentation;
    // A new snapshot is built on every call; nothing is cached.
    p.readShowState = [this]
    {
        PresentationController::ShowState state;
        state.showMode = services.show.isShowMode();
        state.songActive = services.showPlayer.isPlaying() || services.showPlayer.isPaused();
        state.songIsVideo = services.showPlayer.isVideoEngineActive() || services.showPlayer.isCdgFollowMode();
        const int row = services.show.getPlayingIndex();
        const auto& items = services.setlistModel.getItems();
        // A playing index outside the list, such as -1, counts as a song without notes.
        state.playingSongHasNotes = juce::isPositiveAndBelow (row, items.size()) && items.getReference (row).notes.containsNonWhitespaceChars();
        state.paused = services.showPlayer.isPaused();
        // When no song is playing or paused, the playing row reads -1 even if the show still holds
        // an index.
        state.playingRow = state.songActive ? row : -1;
        state.selectedRow = services.setlistModel.getSelectedRow();
        // The playhead the main timer follows, never the engine itself.
        state.positionSeconds = services.showPlayer.getPlayedSeconds();
        state.lengthSeconds = services.showPlayer.getSongLengthSeconds();
        state.startSeconds = services.show.getPlaybackStartSeconds();
        state.endSeconds = services.show.getPlaybackEndSeconds();
        state.tempoRatio = services.showPlayer.getSongTempoRatio();
        state.liveExtendText = transportBar.liveExtendButton.getButtonText();
        state.mainScreenHeight = getHeight();
        return state;
    };
    p.songAt = [this] (int row) -> const PlaylistItem*
    {
        const auto& items = getPlaylist();
        return juce::isPositiveAndBelow (row, items.size()) ? &items.getReference (row) : nullptr;
    };
    p.rowOfSong = [this] (juce::uint64 identity) { return findSongRow (getPlaylist(), identity); };
    p.lyricsServiceAddress = [this]
    {
        auto* file = services.settingsStore.getProperties().getUserSettings();
        // A missing settings file or an empty or blank setting falls back to the default address.
        const auto address = file != nullptr ? file->getValue (LyricsSearch::addressKey).trim() : juce::String();
        return address.isNotEmpty() ? address : juce::String (LyricsSearch::defaultAddress);
    };
    // The set is written after a quiet moment, the library entry with the library's own pause.
    p.editSongAt = [this] (int row, bool save, const std::function<void (PlaylistItem&)>& change)
    {
        // save selects the notes/lyrics field. Without it, the edit stays in memory only.
        return services.setlistModel.editSongAt (row, save ? SongField::notesLyrics : SongField::inMemory, change);
    };
    // Presses go through the transport bar's own actions, so presentation buttons behave exactly
    // like the transport bar's. callIfSet skips an action that has not been set.
    p.pressPlay = [this] { callIfSet (transportBar.actions.play); };
    p.pressPause = [this] { callIfSet (transportBar.actions.pause); };
    p.pressStop = [this] { callIfSet (transportBar.actions.stop); };
    p.pressLiveExtend = [this] { services.show.toggleLiveExtend(); };
    p.attachSongNotesPanel (&middlePanel.songNotes);
    p.onVideoButtonChanged = [this] { updateVideoButtons(); };
    p.onVideoUndocked = [this]
    {
        resized();
        repaint();
    };
    p.onVideoDocked = [this]
    {
        // The video is hosted in the middle panel only if the controller has one.
        if (auto* video = services.presentation.getVideo())
            middlePanel.hostVideo (*video);
        resized();
        services.presentation.updateSongNotesPanel();
        repaint();
    };
    p.onMainScreenForward = [this]
    {
        setVisible (true);
        resized();
        repaint();
        // The top-level window is raised only when it is a different component from this one.
        if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        {
            top->setVisible (true);
            top->toFront (true);
        }
        grabKeyboardFocus();
    };
}

void MainComponent::updateVideoButtons()
{
    const auto look = services.presentation.getVideoButtonLook();
    auto& button = transportBar.undockVideoButton;
    button.setText (look.text);
    button.setTooltip (look.tooltip);
    button.repaint();
}
