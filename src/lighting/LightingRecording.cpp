#include "lighting/LightingController.h"

#include "song/LightingAutomationFile.h"
#include "midi/MidiManager.h"
#include "midi/RouteChase.h"
#include "midi/SongEventPlan.h"
#include "song/SongMidiEvents.h"
#include "setlist/SetlistModel.h"

// Record Lighting and its end: the message thread's side of the lighting recording. The MIDI
// input thread appends through the recorder.

void LightingController::tell (bool warning, const juce::String& title, const juce::String& text) const
{
    if (showMessage != nullptr)
        showMessage (warning, title, text);
}

void LightingController::recordAutomation (const juce::String& playbackToRouteId)
{
    if (! (isSongRunning != nullptr && isSongRunning()))
    {
        tell (true, "Playback Required", "Start the song before recording lighting automation.");
        return;
    }

    if (recordingActive)
    {
        stopRecording();
        return;
    }

    const auto& routes = midi.getRoutes();
    const auto* target = findLightingRoute (playbackToRouteId);
    const auto* input = recordingInputRouteId.isEmpty() ? nullptr
                                                        : findNamedMidiRoute (routes, NamedMidiRouteKind::Input, recordingInputRouteId);
    if (target == nullptr || input == nullptr)
    {
        tell (false, "Choose Lighting Routes", "Choose Record From and Playback To before recording lighting.");
        return;
    }

    const int row = playingRow != nullptr ? playingRow() : -1;
    if (! juce::isPositiveAndBelow (row, setlist.size()))
        return;

    // The playing song, which need not be the selected one.
    setlist.editSongAt (row, SongField::lighting, [id = target->id] (PlaylistItem& song)
    {
        song.lightingMode = true;
        song.lightingRoute = id;
    });
    const auto& item = setlist.getItems().getReference (row);
    recordingTargetRouteId = target->id;
    recordedSongs = { item.identity.get() };

    // The route's earlier events are neither sent nor marked while it is recorded onto.
    midi.setSilencedLightingRoute (recordingTargetRouteId);
    midi.songEventsChanged (item);

    recorder.start (*input);
    recordingActive = true;

    if (onSongAutomationRecorded != nullptr)
        onSongAutomationRecorded (row);
    if (onRecordingStateChanged != nullptr)
        onRecordingStateChanged();
}

void LightingController::keepPastEventsSent (PlaylistItem& item)
{
    // What lies behind the playhead of a playing song was heard already: it stays sent, so it
    // is not fired all at once; what lies ahead goes out when due.
    if (midi.getPlayingSongIdentity() != item.identity.get() || midi.songPositionSeconds == nullptr)
        return;

    const double x = midi.songPositionSeconds() + 0.001;
    {
        const juce::ScopedLock sl (midi.getOutputLock());
        if (auto* group = findRouteEvents (item, NamedMidiRouteKind::Lighting, item.lightingRoute))
            markGroupSentUpTo (*group, x);
    }
    midi.songEventsChanged (item);
}

void LightingController::stopRecording()
{
    if (! recordingActive)
        return;
    recordingActive = false;
    recorder.stop();
    midi.setSilencedLightingRoute ({});

    if (recordingTargetRouteId.isNotEmpty())
    {
        // Each song by identity, wherever it stands now, with the events timed against it.
        for (const auto song : recordedSongs)
        {
            auto events = recorder.take (song);
            const int row = findSongRow (setlist.getItems(), song);
            if (row < 0)
                continue;

            // A later song that only played while the recording ran, with nothing played in
            // for it, keeps the lighting it had.
            const bool nothingRecorded = events.programChanges.isEmpty() && events.controllers.isEmpty() && events.notes.isEmpty();
            if (nothingRecorded && song != recordedSongs.front())
                continue;

            setlist.editSongAt (row, SongField::lighting, [this, &events] (PlaylistItem& item)
            {
                item.lightingMode = true;
                item.lightingRoute = recordingTargetRouteId;
                {
                    // A chase reads the song's groups under this lock.
                    const juce::ScopedLock sl (midi.getOutputLock());
                    auto* group = findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, recordingTargetRouteId, true);
                    group->pcEvents.swapWith (events.programChanges);
                    group->ccEvents.swapWith (events.controllers);
                    group->noteEvents.swapWith (events.notes);
                }
                keepPastEventsSent (item);
            });

            // A failed write leaves the old file whole; the setlist keeps the recording.
            writeLightingAutomationFile (setlist.getItems().getReference (row));
            if (onSongAutomationRecorded != nullptr)
                onSongAutomationRecorded (row);
        }
    }

    recordingTargetRouteId = {};
    recordedSongs.clear();
    if (onRecordingStateChanged != nullptr)
        onRecordingStateChanged();

    if (const auto dropped = recorder.getDroppedEvents(); dropped > 0)
        tell (true, "Lighting Recording Full", describeFullRecording ("lighting", dropped));
}

void LightingController::reloadSongAutomation (int row)
{
    if (recordingActive || ! juce::isPositiveAndBelow (row, setlist.size()))
        return;
    if (! setlist.getItems().getReference (row).lightingMode)
        return;
    // What the file holds is the song's own recording, read in again.
    setlist.editSongAt (row, SongField::inMemory, [this] (PlaylistItem& item)
    {
        if (readLightingAutomationFile (item))
            keepPastEventsSent (item);
    });
}
