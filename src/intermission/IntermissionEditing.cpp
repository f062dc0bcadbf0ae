/*
 * Edits the controller's intermission playlist (adding files, moving, deleting and clearing
 * tracks, and setting each track's gain, cue and tapped tempo and the target loudness) and drives
 * skip back, seek and talk over on the player. Moves and deletes change the playlist directly
 * while the player is idle. While it plays, refusalWhilePlaying screens them first, then
 * rebuildQueue hands the player a queue built from the changed playlist, and if the player turns
 * it down the copy taken before the change is put back. Edits that succeed call markDirty with the
 * caller's time, and many also call changed() so the window redraws.
 */
#include "intermission/IntermissionController.h"

#include "intermission/IntermissionAnalysis.h"
#include "common/TextFiles.h"

#include <optional>

namespace
{
// While the music plays, a track may be moved or removed only between transitions, and
// never the one playing.
std::optional<IntermissionController::EditResult> refusalWhilePlaying (const IntermissionPlayer& player, int row, int playingRow)
{
    // An idle player refuses nothing, so the edit goes straight to the playlist.
    if (! player.isActive())
        return std::nullopt;
    // Checked before the row test, so during a fade-out or transition even a row that is not
    // playing gets transition rather than protectedTrack.
    if (player.isFadingOut() || player.isInTransition())
        return IntermissionController::EditResult::transition;
    if (row == playingRow)
        return IntermissionController::EditResult::protectedTrack;
    return std::nullopt;
}
} // namespace

// The playlist edits of the Intermission Music window. Every edit finds its track by id, so an
// edit that arrives after the list changed lands on the track the user meant or on none.

bool IntermissionController::isAcceptedAudioFile (const juce::File& file)
{
    return file.hasFileExtension ("mp3;wav;mp4;m4a;aac;flac;ogg");
}

int IntermissionController::addFiles (const juce::Array<juce::File>& files, juce::uint32 now)
{
    // Nothing is added while the music plays; the count returned covers only new tracks, so 0
    // means either refused or nothing new.
    if (player.isActive())
        return 0;

    juce::StringArray added;
    for (const auto& file : files)
    {
        if (! isRegularFile (file) || ! isAcceptedAudioFile (file))
            continue;
        const auto path = file.getFullPathName();
        bool known = false;
        // Duplicates are judged by full path, and because each accepted track is added inside the
        // loop, the same file twice in one drop is added once.
        for (const auto& t : playlist)
            known = known || t.filePath == path;
        if (known)
            continue;

        IntermissionTrack t;
        t.id = makeIntermissionTrackId();
        t.filePath = path;
        t.title = file.getFileNameWithoutExtension();
        playlist.add (t);
        added.add (t.id);
    }
    // When every file was rejected or already listed, the playlist keeps its name and is not
    // marked dirty.
    if (added.isEmpty())
        return 0;

    // Any addition makes the list differ from a saved one, so it is renamed Unsaved.
    settings.name = "Unsaved";
    markDirty (now);
    changed();
    for (const auto& id : added)
        startBpmJob (id, false);
    startAnalysis (false);
    return added.size();
}

bool IntermissionController::rebuildQueue (juce::uint32 now)
{
    // An idle player has no queue to rebuild, so the playlist change stands as it is.
    if (! player.isActive())
        return true;
    if (player.isFadingOut() || player.isInTransition())
        return false;
    if (! player.replaceQueue (buildQueue()))
        return false;
    // The resume point follows the player's resume candidate mapped back to a playlist row; a
    // candidate with no row leaves resumeIndex as it was.
    if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
        settings.resumeIndex = resume;
    markDirty (now);
    changed();
    return true;
}

IntermissionController::EditResult IntermissionController::moveTrack (const juce::String& id, int delta, juce::uint32 now)
{
    const int s = findTrackById (id);
    // Only the sign of delta counts: any negative value moves the track up one row, anything else
    // down one, so delta 5 still moves a single row; a move past either end returns nothing.
    const int target = s + (delta < 0 ? -1 : 1);
    if (s < 0 || ! juce::isPositiveAndBelow (target, playlist.size()))
        return EditResult::nothing;
    if (const auto refused = refusalWhilePlaying (player, s, getPlayingPlaylistIndex()))
        return *refused;

    // Copy taken so a queue the player refuses can be undone by restoring the old order.
    const auto kept = playlist;
    playlist.move (s, target);
    if (! player.isActive())
    {
        markDirty (now);
        changed();
        return EditResult::done;
    }
    if (rebuildQueue (now))
        return EditResult::done;
    // Restored and announced with changed() so the window shows the old order again.
    playlist = kept;
    changed();
    return EditResult::notApplied;
}

IntermissionController::EditResult IntermissionController::deleteTrack (const juce::String& id, juce::uint32 now)
{
    const int s = findTrackById (id);
    if (s < 0)
        return EditResult::nothing;
    if (const auto refused = refusalWhilePlaying (player, s, getPlayingPlaylistIndex()))
        return *refused;

    const auto kept = playlist;
    const int keptResume = settings.resumeIndex;
    playlist.remove (s);
    if (! player.isActive())
    {
        // The resume point stays on the track it pointed at.
        settings.resumeIndex = juce::jlimit (0, std::max (playlist.size() - 1, 0), settings.resumeIndex > s ? settings.resumeIndex - 1 : settings.resumeIndex);
        markDirty (now);
        changed();
        return EditResult::done;
    }
    if (rebuildQueue (now))
    {
        // rebuildQueue may have set resumeIndex from the player or left it alone; the clamp keeps
        // it within the shortened list.
        settings.resumeIndex = juce::jlimit (0, std::max (playlist.size() - 1, 0), settings.resumeIndex);
        return EditResult::done;
    }
    playlist = kept;
    settings.resumeIndex = keptResume;
    changed();
    return EditResult::notApplied;
}

bool IntermissionController::removeTrack (const juce::String& id, juce::uint32 now)
{
    // Every result other than done, refusals included, comes back as false.
    return deleteTrack (id, now) == EditResult::done;
}

IntermissionController::EditResult IntermissionController::clearPlaylist (juce::uint32 now)
{
    // Clearing is refused outright while the music plays, with no between-transitions window as
    // moves and deletes have.
    if (player.isActive())
        return EditResult::playing;
    playlist.clear();
    settings.resumeIndex = 0;
    settings.name = "Unsaved";
    markDirty (now);
    changed();
    return EditResult::done;
}

IntermissionController::EditResult IntermissionController::clearTrackAutomation (const juce::String& id, juce::uint32 now)
{
    if (player.isActive())
        return EditResult::playing;
    const int s = findTrackById (id);
    if (s < 0)
        return EditResult::nothing;
    // Removes all MIDI lighting events recorded or edited for the track.
    playlist.getReference (s).midiEvents.clear();
    markDirty (now);
    return EditResult::done;
}

void IntermissionController::setTrackGain (const juce::String& id, float gainDb, juce::uint32 now)
{
    if (const int s = findTrackById (id); s >= 0)
    {
        // Same range the deck clamps a track's gain to when it loads it.
        playlist.getReference (s).trackGainDb = juce::jlimit (-24.0f, 12.0f, gainDb);
        markDirty (now);
    }
}

void IntermissionController::setTrackCue (const juce::String& id, const IntermissionCue& cue, juce::uint32 now)
{
    if (const int s = findTrackById (id); s >= 0)
    {
        auto c = cue;
        // The cue type is forced into the four values 0 to 3, and number and value into the MIDI
        // data range 0 to 127.
        c.type = static_cast<LightingRouteMessage> (juce::jlimit (0, 3, (int) c.type));
        c.number = juce::jlimit (0, 127, c.number);
        c.value = juce::jlimit (0, 127, c.value);
        playlist.getReference (s).cue = c;
        markDirty (now);
    }
}

void IntermissionController::setTappedBpm (const juce::String& id, double bpm, double confidence, juce::uint32 now)
{
    if (const int s = findTrackById (id); s >= 0)
    {
        auto& t = playlist.getReference (s);
        // A tapped 260 BPM is stored as 240; the tap is marked as the user's and as a known tempo,
        // whatever analysis said before.
        t.bpm = juce::jlimit (45.0, 240.0, bpm);
        t.bpmSource = IntermissionTempoSource::user;
        t.bpmState = IntermissionTempoState::known;
        t.bpmConfidence = juce::jlimit (0.0, 1.0, confidence);
        markDirty (now);
    }
}

void IntermissionController::setTargetLufs (float target, juce::uint32 now)
{
    settings.targetLUFS = juce::jlimit (-30.0f, -5.0f, target);
    // Only tracks with a measured loudness get a new gain from the new target; the others keep
    // their gain.
    for (auto& t : playlist)
        if (t.hasMeasuredLUFS)
            t.trackGainDb = intermissionTrackGainDb (settings.targetLUFS, t.measuredLUFS);
    markDirty (now);
}

bool IntermissionController::skipToPreviousTrack()
{
    const int cursor = player.getHistoryCursor();
    // A cursor below 1 has no earlier history entry to return to.
    if (! player.isActive() || player.getQueue().empty() || player.isInTransition() || player.isFadingOut() || cursor < 1)
        return false;
    const auto& history = player.getHistory();
    if (cursor - 1 >= (int) history.size())
        return false;

    // Jumps to the history entry just before the cursor, passing cursor - 1 along; a negative
    // index means the player did not jump.
    const int index = player.jumpToTrack (history[(size_t) cursor - 1], false, cursor - 1);
    if (index < 0)
        return false;
    // The cue sent is the one of the track now playing, translated from its queue index to its
    // playlist row.
    sendTrackCue (playlistIndexOfQueue (index), true);
    if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
        settings.resumeIndex = resume;
    // No caller time is passed in here, so the last timer tick's time stands in for it.
    markDirty (lastTickMs);
    changed();
    return true;
}

bool IntermissionController::seekCurrentTrack (double seconds)
{
    if (! player.seekCurrentTrack (seconds))
        return false;
    // What lies before the new position stays sent; what lies after it fires again.
    const int row = playlistIndexOfQueue (player.getCurrentTrackIndex());
    // The queue entry may map to no playlist row, and then there are no events to reset.
    if (juce::isPositiveAndBelow (row, playlist.size()))
        for (auto& e : playlist.getReference (row).midiEvents)
            e.sent = e.time <= seconds;
    changed();
    return true;
}

bool IntermissionController::toggleTalkOver()
{
    // Turning it off always works; turning it on needs an active player that is not fading out, so
    // a toggle pressed while idle leaves it off. The duck level sent is clamped to -30..-6 dB.
    talkOver = ! talkOver && player.isActive() && ! player.isFadingOut();
    player.setTalkOver (talkOver, juce::jlimit (-30.0f, -6.0f, settings.talkOverDuckDb));
    changed();
    return talkOver;
}
