#include "midi/MidiManager.h"

#include "song/MidiAutomationFiles.h"
#include "song/SongMidiEvents.h"
#include "midi/TargetLineImport.h"
#include "song/PlaylistItem.h"
#include "setlist/SetlistModel.h"

// The CC and note recordings, Set PC and the target-line import: the message thread's side.
// The MIDI input thread appends to the capture lists in handleIncomingFrom.

namespace
{
// A recording starts empty with all its room reserved, so the MIDI thread never allocates;
// taking it keeps that room. Both under the recording lock.
template <typename Captured>
void setRecordingActive (std::vector<Captured>& captured, std::atomic<bool>& active, std::atomic<juce::uint32>& dropped,
                         bool on, juce::CriticalSection& lock)
{
    if (on)
    {
        const juce::ScopedLock sl (lock);
        captured.clear();
        captured.reserve (midiRecordingCapacity);
        dropped = 0;
    }
    active = on;
}

// The events timed against one song (any song for 0), in arrival order; the list is emptied.
template <typename Event, typename Captured>
juce::Array<Event> takeCaptured (std::vector<Captured>& captured, juce::CriticalSection& lock, juce::uint64 song)
{
    juce::Array<Event> taken;
    const juce::ScopedLock sl (lock);
    taken.ensureStorageAllocated ((int) captured.size());
    for (const auto& c : captured)
        if (song == 0 || c.song == song)
            taken.add (c.event);
    captured.clear();
    return taken;
}

// A recording taken over while its song still plays: what lies behind the playhead was heard
// already and stays sent; what lies ahead (recorded before a seek back) goes out when due.
template <typename Event>
void markTakenOver (juce::Array<Event>& events, std::optional<double> playingAt)
{
    for (auto& e : events)
        e.sent = playingAt.has_value() && e.timeSeconds <= *playingAt + 0.001;
}
} // namespace

void MidiManager::setCcRecordingActive (bool on)
{
    setRecordingActive (capturedCcEvents, ccRecordingActive, droppedCcEvents, on, ccRecordingLock);
}

void MidiManager::setNoteRecordingActive (bool on)
{
    setRecordingActive (capturedNoteEvents, noteRecordingActive, droppedNoteEvents, on, ccRecordingLock);
}

juce::Array<MidiCcEvent> MidiManager::takeCapturedCcEvents() { return takeCaptured<MidiCcEvent> (capturedCcEvents, ccRecordingLock, 0); }
juce::Array<MidiNoteEvent> MidiManager::takeCapturedNoteEvents() { return takeCaptured<MidiNoteEvent> (capturedNoteEvents, ccRecordingLock, 0); }

void MidiManager::tell (bool warning, const juce::String& title, const juce::String& text) const
{
    if (showMessage != nullptr)
        showMessage (warning, title, text);
}

double MidiManager::recordingPosition() const
{
    return songPositionSeconds != nullptr ? songPositionSeconds() : 0.0;
}

void MidiManager::eventsTakenOver (int row, const std::function<void (PlaylistItem&)>& change)
{
    if (! setlist->editSongAt (row, SongField::midiEvents, [this, &change] (PlaylistItem& song)
                               {
                                   change (song);
                                   syncLegacyMidiEventsFromRoutes (song);
                               }))
        return;
    // The playing song's plan follows; what the audio thread sent already stays sent.
    const auto& item = setlist->getItems().getReference (row);
    if (songActive && item.identity.get() == playingSongIdentity.load())
        songEventsChanged (item);
    if (onSongEventsEdited != nullptr)
        onSongEventsEdited (row, true);
}

//==================================================================================
void MidiManager::setSongProgramChange (const MidiDestinationEntry* destination, const juce::String& typedText)
{
    const int row = setlist != nullptr ? setlist->getSelectedRow() : -1;
    if (row < 0 || destination == nullptr || destination->routeId.isEmpty())
    {
        tell (false, "Select a MIDI Destination", "Choose a named MIDI destination before setting its Program Change.");
        return;
    }

    const auto text = typedText.trim();
    const int pc = text.isEmpty() ? -1 : juce::jlimit (0, 127, text.getIntValue());
    // Sent at the song's next start, not now. A per-song edit: it reaches the loaded saved
    // setlist too, which holds the song's assignments only in its line.
    setlist->editSongAt (row, SongField::midiEvents, [this, destination, pc] (PlaylistItem& item)
    {
        findOrAddRouteEvents (item, destination->kind, destination->routeId, true)->pc = pc;
        syncLegacyMidiEventsFromRoutes (item);
    });
    if (onSongEventsEdited != nullptr)
        onSongEventsEdited (row, true);
}

//==================================================================================
void MidiManager::recordCcAutomation (const MidiDestinationEntry* destination)
{
    const bool running = isSongRunning != nullptr && isSongRunning();
    if (! running)
    {
        tell (true, "Playback Required", "Start playback before recording CC messages.");
        return;
    }

    if (ccRecordingActive.load())
    {
        stopCcRecording();
        return;
    }

    if (destination == nullptr || destination->routeId.isEmpty())
    {
        tell (false, "Select a MIDI Destination", "Choose the named destination that should receive this CC automation.");
        return;
    }

    const int row = playingRow != nullptr ? playingRow() : -1;
    if (setlist == nullptr || ! juce::isPositiveAndBelow (row, setlist->size()))
        return;

    ccDestination = *destination;
    ccSong = setlist->getItems().getReference (row).identity.get();

    // The recording replaces the destination's CC events: they are emptied (and the song's
    // ".cc.txt" with them) so the old ones are not sent over the new take.
    eventsTakenOver (row, [destination] (PlaylistItem& item)
                     { findOrAddRouteEvents (item, destination->kind, destination->routeId, true)->ccEvents.clear(); });
    writeCcAutomationFile (setlist->getItems().getReference (row));

    // Every device is listened to for the take, whatever the input routes say.
    setCcRecordingActive (true);
    reopenNamedMidiInputs();
    if (onRecordingStateChanged != nullptr)
        onRecordingStateChanged();
}

void MidiManager::stopCcRecording()
{
    if (! ccRecordingActive.load())
        return;
    ccRecordingActive = false;

    // The song the take was timed against, wherever it stands now; nothing when it is gone.
    // Events captured while another song played belong to that song's timeline, not this one.
    const auto events = takeCaptured<MidiCcEvent> (capturedCcEvents, ccRecordingLock, ccSong);
    const int row = setlist != nullptr ? findSongRow (setlist->getItems(), ccSong) : -1;
    if (row >= 0 && ccDestination.routeId.isNotEmpty())
    {
        auto taken = events;
        const bool playing = songActive && ccSong == playingSongIdentity.load();
        markTakenOver (taken, playing ? std::optional<double> (recordingPosition()) : std::nullopt);
        eventsTakenOver (row, [this, &taken] (PlaylistItem& item)
        {
            // The audio thread reads the song's groups only through its plan; the lock keeps a
            // chase from reading them half replaced.
            const juce::ScopedLock sl (getOutputLock());
            findOrAddRouteEvents (item, ccDestination.kind, ccDestination.routeId, true)->ccEvents.swapWith (taken);
        });
        writeCcAutomationFile (setlist->getItems().getReference (row));
    }

    ccDestination = {};
    ccSong = 0;
    reopenNamedMidiInputs();
    if (onRecordingStateChanged != nullptr)
        onRecordingStateChanged();

    if (const auto dropped = droppedCcEvents.load(); dropped > 0)
        tell (true, "CC Recording Full", describeFullRecording ("CC", dropped));
}

//==================================================================================
bool MidiManager::recordOrImportNotes (const MidiDestinationEntry* destination)
{
    const bool running = isSongRunning != nullptr && isSongRunning();
    const int playing = playingRow != nullptr ? playingRow() : -1;

    if (running)
    {
        if (noteRecordingActive.load())
        {
            stopNoteRecording (true);
            return false;
        }
        if (destination == nullptr || destination->routeId.isEmpty())
        {
            tell (false, "Select a MIDI Destination", "Choose the named destination that should receive this note automation.");
            return false;
        }
        if (setlist == nullptr || ! juce::isPositiveAndBelow (playing, setlist->size()))
            return false;

        noteDestination = *destination;
        noteSong = setlist->getItems().getReference (playing).identity.get();
        setNoteRecordingActive (true);
        if (onRecordingStateChanged != nullptr)
            onRecordingStateChanged();
        return false;
    }

    if (noteRecordingActive.load() || playing >= 0)
    {
        tell (true, "Playback Required", "Start playback before recording MIDI notes.");
        return false;
    }

    const int row = setlist != nullptr ? setlist->getSelectedRow() : -1;
    if (row < 0)
    {
        tell (false, "Select a Track", "Select the Dazod track or multitrack item that should receive the vocal target MIDI.");
        return false;
    }
    if (destination == nullptr || destination->kind != NamedMidiRouteKind::Notes || destination->routeId.isEmpty())
    {
        tell (false, "Select a MIDI Note Output",
              "Choose the named MIDI Note Output route that feeds Cantabile / Waves Tune, then press Record / Import Notes again.");
        return false;
    }

    importSongIdentity = setlist->getItems().getReference (row).identity.get();
    importRouteId = destination->routeId;
    return true;
}

void MidiManager::stopNoteRecording (bool store)
{
    if (! noteRecordingActive.load())
        return;
    noteRecordingActive = false;

    if (store)
    {
        const int row = setlist != nullptr ? findSongRow (setlist->getItems(), noteSong) : -1;
        auto taken = takeCaptured<MidiNoteEvent> (capturedNoteEvents, ccRecordingLock, noteSong);
        if (row >= 0 && noteDestination.routeId.isNotEmpty())
        {
            const bool playing = songActive && noteSong == playingSongIdentity.load();
            markTakenOver (taken, playing ? std::optional<double> (recordingPosition()) : std::nullopt);
            // Notes have no file of their own: the saved setlist's line holds them.
            eventsTakenOver (row, [this, &taken] (PlaylistItem& item)
            {
                const juce::ScopedLock sl (getOutputLock());
                findOrAddRouteEvents (item, noteDestination.kind, noteDestination.routeId, true)->noteEvents.swapWith (taken);
            });
        }
        if (const auto dropped = droppedNoteEvents.load(); dropped > 0)
            tell (true, "Note Recording Full", describeFullRecording ("note", dropped));
    }

    // A discarded take is emptied at the next start.
    noteDestination = {};
    noteSong = 0;
    if (onRecordingStateChanged != nullptr)
        onRecordingStateChanged();
}

void MidiManager::finishNoteRecordingAtCheckEnd() { stopNoteRecording (false); }

void MidiManager::finishRecordingsAtStop()
{
    stopCcRecording();
    stopNoteRecording (false);
}

//==================================================================================
void MidiManager::importMonophonicTargetMidi (const juce::File& file, juce::uint64 songIdentity, const juce::String& routeId)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    // The reading opens only a regular file: a FIFO is refused as unreadable, never waited on.
    const auto reading = readMonophonicTargetLine (file);
    using Outcome = TargetLineReading::Outcome;
    switch (reading.outcome)
    {
        case Outcome::unreadable:
            tell (true, "MIDI Import Failed", "Dazod could not read that MIDI file.");
            return;
        case Outcome::noNotes:
            tell (true, "No MIDI Notes Found", "That MIDI file contains no note events. Dazod did not change the song.");
            return;
        case Outcome::overlapping:
            tell (true, "Monophonic MIDI Required",
                  "This MIDI contains overlapping notes. Waves Tune Real-Time Target Pitch requires one note at a time, "
                  "so Dazod has left the existing song automation untouched. Clean/export it as monophonic MIDI first.");
            return;
        case Outcome::imported:
            break;
    }

    // The song chosen when the chooser opened, wherever it stands now.
    const int row = setlist != nullptr ? findSongRow (setlist->getItems(), songIdentity) : -1;
    if (row < 0)
        return;

    const auto* route = findNamedMidiRoute (routes, NamedMidiRouteKind::Notes, routeId);
    const int channel = route != nullptr && route->channel >= 1 ? std::min (route->channel, 16) : 1;

    auto events = targetLineNoteEvents (reading.rows, channel);
    eventsTakenOver (row, [this, &events, &routeId] (PlaylistItem& item)
    {
        const juce::ScopedLock sl (getOutputLock());
        findOrAddRouteEvents (item, NamedMidiRouteKind::Notes, routeId, true)->noteEvents.swapWith (events);
    });
    const auto& item = setlist->getItems().getReference (row);

    tell (false, "Target MIDI Imported",
          juce::String (reading.noteOnCount) + " monophonic target notes imported for:\n" + item.getDisplayName()
              + "\n\nDestination: " + (route != nullptr ? route->name : juce::String ("MIDI Note Output"))
              + "\n\nDazod will send these notes in sync with the song.");
}
