/*
 * Runs the intermission music during a show. startIntermission checks the player, the host hooks
 * and every track's file before it plays from a chosen row or from settings.resumeIndex, then
 * sends the start cue and the first track's cue. Next, fade-out, the natural end and a device
 * interruption each move the player and keep resumeIndex pointing at the playlist row to play
 * next. Lighting recording drains midiRecorder, stamps each arrival with the playing track's time
 * and appends it to that track's midiEvents. fireDueEvents later sends each stored event once per
 * play, because sendTrackCue clears their sent flags.
 */
#include "intermission/IntermissionController.h"

#include "common/TextFiles.h"

// The intermission as the show runs it: start and its refusals, the cues, fade-out, Next, and
// the recorded lighting events of the playing track.

juce::String IntermissionController::buttonText (ButtonState s)
{
    // Idle breaks out of the switch and shares the default label after it.
    switch (s)
    {
        case ButtonState::playing: return "Intermission Playing";
        case ButtonState::paused:  return "Intermission Paused";
        case ButtonState::fading:  return "Intermission Fading...";
        case ButtonState::idle:    break;
    }
    return "Intermission Music";
}

juce::Colour IntermissionController::buttonColour (ButtonState s)
{
    // Idle breaks out of the switch and takes the colour after it, like buttonText.
    switch (s)
    {
        case ButtonState::playing: return juce::Colour (0xff0f6f5c);
        case ButtonState::paused:  return juce::Colour (0xff735a14);
        case ButtonState::fading:  return juce::Colour (0xff8a5200);
        case ButtonState::idle:    break;
    }
    return juce::Colour (0xff183b55);
}

void IntermissionController::tell (bool warning, const juce::String& title, const juce::String& message)
{
    // Without the hook a refusal is silent, and callers still learn it from the returned false.
    if (hooks.tell != nullptr)
        hooks.tell (warning, title, message);
}

bool IntermissionController::startIntermission (int trackIndex)
{
    // Playing, paused or fading all count as active, so a second start is refused without any
    // message.
    if (player.isActive())
        return false;
    if (hooks.isShowPlayingOrPaused != nullptr && hooks.isShowPlayingOrPaused())
    {
        tell (true, "Show Track Is Playing", "Stop the show playlist song before starting Intermission Music.");
        return false;
    }
    if (hooks.isPreShowCheckActive != nullptr && hooks.isPreShowCheckActive())
    {
        tell (true, "Exit Pre-Show Check", "Exit Pre-Show Check before starting Intermission Music.");
        return false;
    }
    if (playlist.isEmpty())
    {
        tell (false, "No Intermission Playlist", "Select or create an Intermission Music playlist first.");
        return false;
    }
    // The files are looked at again: one that came back plays, one that went refuses the start.
    refreshAvailability();
    // One unavailable track refuses the whole start, even when the start row itself can be played.
    for (auto& t : playlist)
        if (t.unavailable)
        {
            tell (true, "Music File Missing",
                  "At least one track in the Intermission playlist cannot be found. Open the editor and load or replace the missing music.");
            return false;
        }

    const int last = playlist.size() - 1;
    // The playlist is not empty here, so last is at least 0. With 5 tracks: trackIndex -1 and
    // resumeIndex 7 give row 4, trackIndex 9 gives row 4, and trackIndex 2 gives row 2.
    const int startIndex = trackIndex < 0 ? juce::jlimit (0, last, settings.resumeIndex) : std::min (trackIndex, last);

    if (hooks.resetShowLimiter != nullptr)
        hooks.resetShowLimiter();
    if (! startPlayback (startIndex))
    {
        tell (true, "Intermission Playback Failed", "Dazod could not open the selected Intermission Music track.");
        return false;
    }

    talkOver = false;
    // Ducking is off at every start. The duck level is clamped, so a stored -40 dB is applied as
    // -30 dB.
    player.setTalkOver (false, juce::jlimit (-30.0f, -6.0f, settings.talkOverDuckDb));
    // Route outputs are released before the start cue, so nothing from before the intermission is
    // left sounding.
    if (hooks.releaseRouteMidiOutputs != nullptr)
        hooks.releaseRouteMidiOutputs (true);
    if (hooks.sendCue != nullptr)
        hooks.sendCue (settings.startCue);
    // The first track's cue follows the start cue without a second release.
    sendTrackCue (getPlayingPlaylistIndex(), false);
    // A resume candidate that maps to no playlist row (-1) leaves the stored resumeIndex as it
    // was.
    if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
        settings.resumeIndex = resume;
    buttonState = ButtonState::playing;
    markDirty (lastTickMs);
    changed();
    return true;
}

void IntermissionController::sendTrackCue (int playlistIndex, bool releaseOutputsFirst)
{
    // An out-of-range row sends nothing and also releases nothing.
    if (! juce::isPositiveAndBelow (playlistIndex, playlist.size()))
        return;
    if (releaseOutputsFirst && hooks.releaseRouteMidiOutputs != nullptr)
        hooks.releaseRouteMidiOutputs (true);
    auto& track = playlist.getReference (playlistIndex);
    // Its recorded events fire again from the start of this play.
    for (auto& e : track.midiEvents)
        e.sent = false;
    if (hooks.sendCue != nullptr)
        hooks.sendCue (track.cue);
}

bool IntermissionController::fadeOutIntermission()
{
    if (! player.isActive())
        return false;
    // Recording ends before the fade, while the player is still active, so the last arrivals are
    // stamped with a live position.
    endLightingRecording();
    talkOver = false;   // the player keeps ducking until it stops: the fade starts from the ducked level
    const bool started = player.startFadeOut();
    // The button shows fading only when the player accepted the fade, but listeners are told in
    // both cases.
    if (started)
        buttonState = ButtonState::fading;
    changed();
    return started;
}

bool IntermissionController::skipToNextTrack()
{
    // Next is refused during a transition or a fade, so a jump never cuts into one that is already
    // running.
    if (! player.isActive() || player.getQueue().empty() || player.isInTransition() || player.isFadingOut())
        return false;

    const auto& history = player.getHistory();
    const int cursor = player.getHistoryCursor();
    int index;
    // After stepping back through the history, Next walks forward through it without pushing a new
    // entry. For example, with 4 entries and the cursor at 1, it plays history[2] and moves the
    // cursor to 2. Otherwise it plays the planned next track, or the one after the current track,
    // and pushes it.
    if (cursor >= 0 && cursor + 1 < (int) history.size())
        index = player.jumpToTrack (history[(size_t) cursor + 1], false, cursor + 1);
    else
    {
        int target = player.getNextTrackIndex();
        if (target < 0)
            target = player.followingTrackIndex (player.getCurrentTrackIndex());
        index = player.jumpToTrack (target, true, -1);
    }
    if (index < 0)
        return false;

    // A track is already sounding, so its outputs are released before the new track's cue.
    sendTrackCue (playlistIndexOfQueue (index), true);
    if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
        settings.resumeIndex = resume;
    markDirty (lastTickMs);
    changed();
    return true;
}

void IntermissionController::addRecordedEvent (int playlistIndex, const IntermissionMidiEvent& event, juce::uint32 now)
{
    // appendRecordedEvent alone neither marks the playlist dirty nor notifies; that lets
    // takeRecordedMidi batch many arrivals into one notification.
    if (appendRecordedEvent (playlistIndex, event))
    {
        markDirty (now);
        changed();
    }
}

bool IntermissionController::appendRecordedEvent (int playlistIndex, const IntermissionMidiEvent& event)
{
    if (! juce::isPositiveAndBelow (playlistIndex, playlist.size()))
        return false;
    auto e = event;
    e.sent = false;   // the next poll passes it through to its route
    playlist.getReference (playlistIndex).midiEvents.push_back (e);
    return true;
}

bool IntermissionController::startLightingRecording (const juce::String& routeId)
{
    // Recording needs running music and a route to file the events under.
    if (! player.isActive() || routeId.isEmpty())
        return false;
    midiRecorder.takeArrivals ([] (const IntermissionMidiRecorder::Arrival&) {});   // nothing from before
    midiRecorder.takeDroppedCount();
    // The place is cleared; the next take reads it fresh while the player is active.
    recordingPlace = {};
    recordingRoute = routeId;
    midiRecorder.setRecording (true);
    changed();
    return true;
}

void IntermissionController::stopLightingRecording()
{
    endLightingRecording();
    autosavePlaylist();
    changed();
}

void IntermissionController::endLightingRecording (bool tellWhatWasLost)
{
    // Pending arrivals are flushed while recording is still on, because takeRecordedMidi ignores
    // everything once it is off.
    if (midiRecorder.isRecording())
        takeRecordedMidi (lastTickMs);
    midiRecorder.setRecording (false);
    recordingRoute.clear();
    // Taking the count also resets it, so each loss is reported once. For example, 1 gives "1 MIDI
    // message ... was" and 3 gives "3 MIDI messages ... were".
    if (const int dropped = midiRecorder.takeDroppedCount(); dropped > 0 && tellWhatWasLost)
        tell (true, "MIDI Not Recorded",
              juce::String (dropped) + (dropped == 1 ? " MIDI message" : " MIDI messages") + " arrived while Dazod was busy and "
                  + (dropped == 1 ? "was" : "were") + " not recorded.");
}

void IntermissionController::takeRecordedMidi (juce::uint32 now)
{
    if (! midiRecorder.isRecording())
        return;   // what came in after a stop is dropped by the next start
    // Once the music has stopped (its end, a device restart) the place last read stands for it.
    if (player.isActive())
        recordingPlace = { playlistIndexOfQueue (player.getEventTrackIndex()), player.getCurrentTrackPosition(),
                           juce::Time::getMillisecondCounterHiRes(), player.isPaused() };
    // One copy of the place serves every arrival in this batch, so all of them are measured from
    // the same reading.
    const auto place = recordingPlace;
    bool added = false;
    midiRecorder.takeArrivals ([&] (const IntermissionMidiRecorder::Arrival& a)
    {
        if (recordingRoute.isEmpty())
            return;
        IntermissionMidiEvent e;
        // The track's time when it arrived: the music played on from the place, unless it was paused.
        e.time = std::max (0.0, place.position + (place.paused ? 0.0 : (a.arrivedMs - place.readAtMs) / 1000.0));
        e.route = recordingRoute;
        e.type = a.type;
        e.number = a.number;
        e.value = a.value;
        // The append is evaluated first so it always runs. A row of -1 (no playing track) makes it
        // fail, and that arrival is dropped.
        added = appendRecordedEvent (place.row, e) || added;
    });
    if (added)
    {
        markDirty (now);
        changed();
    }
}

void IntermissionController::endOfMusic()
{
    // The order is: stop recording, undo ducking, release outputs, send the stop cue, then settle
    // the resume row.
    endLightingRecording();
    talkOver = false;
    player.setTalkOver (false, settings.talkOverDuckDb);
    if (hooks.releaseRouteMidiOutputs != nullptr)
        hooks.releaseRouteMidiOutputs (true);
    if (hooks.sendCue != nullptr)
        hooks.sendCue (settings.stopCue);
    const int resume = playlistIndexOfQueue (player.getResumeCandidate());
    // Example: no resume candidate, stored 7, 5 tracks gives 4; an empty playlist gives 0.
    settings.resumeIndex = juce::jlimit (0, std::max (playlist.size() - 1, 0), resume >= 0 ? resume : settings.resumeIndex);
    buttonState = ButtonState::idle;
    markDirty (lastTickMs);
    changed();
}

void IntermissionController::musicInterrupted()
{
    // The current row is read before endOfMusic, which overwrites resumeIndex; putting it back
    // afterwards makes the next start replay the interrupted track.
    const int interrupted = playlistIndexOfQueue (player.getCurrentTrackIndex());
    endOfMusic();
    if (interrupted >= 0)
        settings.resumeIndex = interrupted;
    tell (false, "Intermission Music Stopped",
          "The audio device restarted, so Intermission Music stopped. Start Intermission plays the interrupted track again.");
}

void IntermissionController::fireDueEvents()
{
    // While paused nothing fires, so the events are held until play resumes.
    if (player.isPaused())
        return;
    // A row that is not in the playlist (-1 or past the end) fires nothing.
    const int row = playlistIndexOfQueue (player.getEventTrackIndex());
    if (row < 0 || row >= playlist.size())
        return;
    const double t = player.getCurrentTrackPosition();
    // Index by index: a send may not add events, but the array must not be held across it.
    auto& events = playlist.getReference (row).midiEvents;
    for (size_t i = 0; i < events.size(); ++i)
        if (! events[i].sent && events[i].time <= t)
        {
            // Each event with time at or before the position goes out once; it is flagged before
            // the send.
            events[i].sent = true;
            // The hook receives a copy rather than a reference into the vector.
            const auto e = events[i];
            if (hooks.sendEvent != nullptr)
                hooks.sendEvent (e);
        }
}
