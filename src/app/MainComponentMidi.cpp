/*
 * Connects the MIDI manager and the lighting controller to the screen by filling their callback
 * hooks, so they can read playback state and update the panels without holding the screen.
 * wireMidi must run before any of those hooks is called. The other methods serve panel controls:
 * each reads the destination chosen in the MIDI lighting panel and hands the work to the MIDI
 * manager. runLearnedMidiAction maps a learned control to a screen action.
 */
#include "app/MainComponent.h"

// The screen's side of MIDI: what the learned controls do, and the saves MIDI asks for.
void MainComponent::wireMidi()
{
    auto& midi = services.midi;
    // The playhead the audio thread publishes and sends the song's events by, so a recorded
    // event comes back at the time it was played in.
    midi.songPositionSeconds = [this] { return services.showPlayer.getPublishedMediaSeconds(); };
    midi.attachSetlist (&services.setlistModel);
    midi.playingRow = [this] { return services.show.getPlayingIndex(); };
    // Running means playing and not paused, so a paused song counts as not running for both the
    // MIDI manager and the lighting controller.
    midi.isSongRunning = [this] { return services.showPlayer.isPlaying() && ! services.showPlayer.isPaused(); };
    midi.showMessage = [] (bool warning, const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (warning ? juce::MessageBoxIconType::WarningIcon
                                                        : juce::MessageBoxIconType::InfoIcon, title, text);
    };
    // The row and flag are ignored: any edit refreshes the whole list and the hints for the
    // selected song.
    midi.onSongEventsEdited = [this] (int, bool)
    {
        getPlaylistBox().updateContent();
        getPlaylistBox().repaint();
        updateMidiEventHints();
    };
    midi.onRecordingStateChanged = [this]
    {
        bottomPanel.midiLighting.showRecordingState (services.midi.isCcRecordingActive(), services.midi.isNoteRecordingActive());
    };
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
    lighting.isSongRunning = [this] { return services.showPlayer.isPlaying() && ! services.showPlayer.isPaused(); };
    // The lighting controller reuses the same message-box callback, so both show messages the same
    // way.
    lighting.showMessage = midi.showMessage;
    lighting.onSongAutomationRecorded = [this] (int)
    {
        getPlaylistBox().updateContent();
        updateLightingControlStates();
    };
    lighting.onRecordingStateChanged = [this]
    {
        auto& panel = bottomPanel.midiLighting;
        const bool on = services.lighting.isRecordingActive();
        panel.recordLightingButton.setText (on ? "Stop Lighting" : "Record Lighting");
        panel.lightingStatusLabel.setText (on ? "Recording..." : juce::String(), juce::dontSendNotification);
        updateLightingControlStates();
    };
}

void MainComponent::runLearnedMidiAction (MidiLearnAction action)
{
    const int row = services.setlistModel.getSelectedRow();
    const int rows = getPlaylist().size();

    switch (action)
    {
        case MidiLearnAction::play:       startPlaylistItem(); break;
        // A learned stop does nothing while intermission is active.
        case MidiLearnAction::stop:       if (! services.intermission.isActive()) stopPlayback(); break;
        // Previous and next only move the selection within the list. With 5 rows, next from row 4
        // and previous from row 0 do nothing, and with no selection (-1) neither moves.
        case MidiLearnAction::previous:   if (row > 0) getPlaylistBox().selectRow (row - 1); break;
        case MidiLearnAction::next:       if (row >= 0 && row < rows - 1) getPlaylistBox().selectRow (row + 1); break;
        case MidiLearnAction::blackout:   services.lighting.toggleBlackout(); break;
        case MidiLearnAction::showMode:   setShowMode (! services.show.isShowMode()); break;
        case MidiLearnAction::panic:      panicMidiOutputs(); break;
        case MidiLearnAction::liveExtend: services.show.toggleLiveExtend(); break;
        case MidiLearnAction::none:       break;
    }
}

void MainComponent::panicMidiOutputs()
{
    services.midi.panicMidiOutputs();
    // A panic leaves the lights out: a receiver already blacked out is not toggled back on.
    services.lighting.blackoutAfterPanic();
}

void MainComponent::fillMidiDestinationMenu (const juce::String& wantedRouteId)
{
    bottomPanel.midiLighting.fillMidiDestinations (services.midi.getRoutes(), wantedRouteId);
    updateMidiEventHints();
    updateLightingControlStates();   // the lighting route boxes list the routes too
}

void MainComponent::updateMidiEventHints()
{
    const int row = services.setlistModel.getSelectedRow();
    // Before the hints are shown, a selected song with a chosen destination has its legacy MIDI
    // events migrated as an in-memory edit.
    if (row >= 0 && bottomPanel.midiLighting.getSelectedMidiDestination() != nullptr)
        services.setlistModel.editSongAt (row, SongField::inMemory, [this] (PlaylistItem& song) { services.midi.migrateLegacyMidiEvents (song); });
    const PlaylistItem* song = row >= 0 ? &getPlaylist().getReference (row) : nullptr;
    // song is null when nothing is selected, and showMidiEventHints receives it that way.
    bottomPanel.midiLighting.showMidiEventHints (song, services.midi.getRoutes());
}

void MainComponent::recordCcAutomation()
{
    services.midi.recordCcAutomation (bottomPanel.midiLighting.getSelectedMidiDestination());
}

void MainComponent::setProgramChangeFromField()
{
    services.midi.setSongProgramChange (bottomPanel.midiLighting.getSelectedMidiDestination(),
                                        bottomPanel.midiLighting.programChangeField.getText());
}

void MainComponent::showNoteRecordingMenu()
{
    // A file chooser opens only when recordOrImportNotes returns true; otherwise nothing more
    // happens here.
    if (! services.midi.recordOrImportNotes (bottomPanel.midiLighting.getSelectedMidiDestination()))
        return;

    // The song and route are kept now: the answer finds the song by identity when it comes.
    const auto song = services.midi.getImportSongIdentity();
    const auto routeId = services.midi.getImportRouteId();
    auto& importChooser = bottomPanel.midiLighting.noteImportChooser;
    // The chooser is kept in the panel's member, so it lives while the asynchronous dialog is
    // open; a new request destroys and replaces the previous one.
    importChooser = std::make_unique<juce::FileChooser> ("Import monophonic target MIDI for selected Dazod track",
                                                         juce::File(), "*.mid;*.midi");
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [weak = juce::Component::SafePointer<MainComponent> (this), song, routeId] (const juce::FileChooser& chooser)
    {
        // The SafePointer is null once the screen is deleted, and in that case the chosen file is
        // dropped.
        if (auto* self = weak.getComponent())
            self->services.midi.importMonophonicTargetMidi (chooser.getResult(), song, routeId);
    });
}
