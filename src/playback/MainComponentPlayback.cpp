#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"

void MainComponent::startPlaylistItem()
{
    if (intermissionPlayer.isActive())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Intermission Music Is Playing",
                                                "Stop Intermission Music and allow its fade-out to finish before starting a show playlist song.");
        return;
    }

    const int row = playlistBox.getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    const auto item = playlist.getReference (row);

    const auto plan = showPlayer.planStart (item);
    if (! plan.has_value())
        return; // the previous song, if any, keeps playing

    migrateLegacyMidiEvents (playlist.getReference (row));
    releaseRouteMidiOutputs (true);

    loadSongNotesEditor();
    playingIndex = row;
    presentationHidden = false;
    presentationHiddenIsVideo = false;
    updateVideoButtons();
    resetSongNotesScroll();

    showPlayer.loadSongSettings (item, *plan);
    songGainSlider.setValue (item.gainDb, juce::dontSendNotification);

    showPlayer.beginLoading();

    // The previous song is already retired by then. With nothing playing, the row that could not
    // start is not the playing one: Stop must not remove or mark a song that never played.
    if (! showPlayer.startEngines (item, *plan))
    {
        playingIndex = -1;
        playlistBox.repaint();
        updatePauseButton();
        showPlayer.endLoading();
        return;
    }

    updatePauseButton();

    // Events before the trimmed start are not fired at once; the rest are sent when due.
    const double m = std::max (item.trimStart, 0.0);
    auto& playingSong = playlist.getReference (playingIndex); // with the migrated route events
    {
        const juce::ScopedLock sl (midiOutputLock);
        markRouteEventsSentBefore (playingSong, m);
    }
    sendSongStartToOutsideEquipment (playingSong);

    // A start at the top sends the first section's cue; a later start chases the state instead.
    sectionCueTracking.row = playingIndex;
    sectionCueTracking.section = PlaybackTimes::sectionAt (item, m + 0.002);
    if (sectionCueTracking.section >= 0 && m <= 0.001)
        if (const int cue = item.sections.getReference (sectionCueTracking.section).cueIndex; cue >= 0)
            sendLightingCue (item, cue, true);
    if (m > 0.001)
        chaseMidiStateAtPosition (playingIndex, m);

    updateTimeDisplay();
    updateSongNotesPanel();

    showPlayer.endLoading();
}

void MainComponent::setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked)
{
    enabledOutputChannels = ticked;
    audioEngine.publishOutputs (numOutputs, ticked);
}
