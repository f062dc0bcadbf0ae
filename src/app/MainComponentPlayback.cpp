/*
 * Fills the show controller's hooks and the mixer controller's callbacks, then registers this
 * component as a show listener and answers its notifications. The show controller reaches the
 * setlist box, MIDI, lighting, mixer and presentation only through these hooks. The listener
 * methods turn each notification into a repaint, a time-display update or a header refresh. The
 * listener is added after every hook is set.
 */
#include "app/MainComponent.h"
#include "song/PlaybackTimes.h"
#include "setlist/SetlistEditing.h"
#include "settings/LiveSpaceSettings.h"

// The show controller reaches the setlist, the screen and the other subsystems through these.
void MainComponent::wireShowController()
{
    auto& h = services.show.hooks;
    h.selectRowAndReveal = [this] (int row) { getPlaylistBox().selectRow (row, true, true); };
    h.selectRowAndRefresh = [this] (int row) { selectRowAndRefresh (getPlaylistBox(), row); };
    h.deselectAllRows = [this] { getPlaylistBox().deselectAllRows(); };
    h.setlistRowsChanged = [this] { getPlaylistBox().updateContent(); };
    // The warning is shown asynchronously, so the show controller's call returns without waiting
    // for the user.
    h.warn = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };

    h.migrateLegacyMidiEvents = [this] (PlaylistItem& item) { services.midi.migrateLegacyMidiEvents (item); };
    h.releaseRouteMidiOutputs = [this] (bool allNotesOff) { services.midi.releaseRouteOutputs (allNotesOff); };
    h.markRouteEventsSentBefore = [this] (PlaylistItem& item, double mediaSeconds)
    {
        // Marking happens under the MIDI output lock, so it cannot interleave with other code that
        // holds the same lock.
        const juce::ScopedLock sl (services.midi.getOutputLock());
        markRouteEventsSentBefore (item, mediaSeconds);
    };
    h.sendSongStartToOutsideEquipment = [this] (const PlaylistItem& item)
    {
        // The song's route outputs, its start programs and its timed events first; then the
        // mixer recall (queued: it never delays the song), the lighting show name and the
        // song's lighting cue.
        services.midi.startSong (item);
        services.mixerController.startSongRecall (item);
        services.lighting.songStarted (item);
    };
    h.sendSongStopToOutsideEquipment = [this] (const PlaylistItem& item)
    {
        services.lighting.songStopped (item);
        services.mixerController.muteEffectsForSong (item);   // a FLOW 8 song's effects are muted again
    };
    h.sendLightingCue = [this] (const PlaylistItem& item, int cue, bool sectionCue) { services.lighting.sendCue (item, cue, sectionCue); };
    h.sendLightingPlayPause = [this] (const PlaylistItem& item) { services.lighting.sendPlayPause (item); };
    h.chaseMidiStateAtPosition = [this] (int row, double mediaSeconds) { chaseMidiStateAtPosition (row, mediaSeconds); };
    h.setHeldRouteNotes = [this] (bool on) { services.midi.setHeldRouteNotes (on); };
    h.blackoutAtStop = [this] { services.lighting.blackoutForStop(); };
    h.stopLightingRecordingIfActive = [this]
    {
        if (services.lighting.isRecordingActive())
            services.lighting.stopRecording();
    };
    h.finishRecordingsAtStop = [this]
    {
        // The flags are read before finishRecordingsAtStop. The returned value therefore tells
        // whether a CC or note recording was running when stop came.
        const bool recordingWasRunning = services.midi.isCcRecordingActive() || services.midi.isNoteRecordingActive();
        services.midi.finishRecordingsAtStop();
        return recordingWasRunning;
    };
    h.finishNoteRecordingAtCheckEnd = [this] { services.midi.finishNoteRecordingAtCheckEnd(); };
    h.isCcRecording = [this] { return services.midi.isCcRecordingActive(); };
    h.muteEffectsForSong = [this] (const PlaylistItem& item) { services.mixerController.muteEffectsForSong (item); };

    h.loadSongNotesEditor = [this] { services.presentation.loadSongNotesEditor(); };
    h.songChosen = [this]
    {
        // A newly chosen song clears hidden presentation parts, refreshes the video button and
        // starts its notes from the top.
        services.presentation.clearHidden();
        updateVideoButtons();
        services.presentation.resetSongNotesScroll();
    };
    h.restoreScreenAfterStop = [this]
    {
        // After stop, the presentation window is closed and the main screen is made visible and
        // laid out again.
        services.presentation.clearHidden();
        updateVideoButtons();
        services.presentation.closeVideoAndLyricsPresentation();
        setVisible (true);
        resized();
        repaint();
    };
    h.updateSongNotesPanel = [this] { services.presentation.updateSongNotesPanel(); };
    h.updateStartEndEditButtons = [this] { updateStartEndEditButtons(); };

    // The mixer recall at song start reads the venue afresh and reports a failure on the header.
    auto& mixer = services.mixerController;
    mixer.loadLiveSpaceSettings = [this] { return ::loadLiveSpaceSettings (services.settingsStore.getProperties()); };
    mixer.onSongRecallFinished = [this] (const juce::Result&)
    {
        // The Result argument is ignored; the text is read from the controller. An empty status
        // hides the label. Any other status is shown left-aligned in a fixed colour, with the same
        // text as its tooltip.
        const auto status = services.mixerController.getSongRecallStatus();
        auto& label = getHeaderBar().audioStatusLabel;
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colour (0xffffb020));
        label.setText (status, juce::dontSendNotification);
        label.setTooltip (status);
        label.setVisible (status.isNotEmpty());
    };

    // Registered last, once every hook above is in place.
    services.show.addListener (this);
}

void MainComponent::playStateChanged()
{
    // The timer is sped up only if it is already running. A stopped timer stays stopped, and a 1
    // ms timer is not restarted.
    updatePauseButton();
    // A start (or a resume) is followed to the millisecond from now on, not from the idle tick.
    if (isTimerRunning() && getTimerInterval() != 1)
        startTimer (1);
}
void MainComponent::timesChanged() { updateTimeDisplay(); }
// Only the bar area is repainted, not the whole screen.
void MainComponent::positionBarChanged() { repaint (positionStrip.getBarArea()); }
void MainComponent::playingRowChanged() { getPlaylistBox().repaint(); }
void MainComponent::headerChanged() { refreshHeaderBar(); }
void MainComponent::layoutChanged() { resized(); repaint(); }

void MainComponent::positionJumped()
{
    // A jump updates the time text and the bar at once, without waiting for the next timer tick.
    updateTimeDisplay();
    repaint (positionStrip.getBarArea());
}

void MainComponent::liveExtendChanged()
{
    transportBar.showLiveExtendLabel (services.show.getLiveExtendLabel());
}

void MainComponent::preShowCheckChanged()
{
    headerBar.setPreShowCheckActive (services.show.isPreShowCheckActive());
}

void MainComponent::songLengthChanged()
{
    // A new length updates the length text and redraws the bar at its new scale.
    positionStrip.setLengthText (PlaybackTimes::formatMinutesSeconds (services.showPlayer.getSongLengthSeconds()));
    repaint (positionStrip.getBarArea());
}

void MainComponent::songEndContinued()
{
    updateSongColourButton();
    updateAfterSongButton();
}

