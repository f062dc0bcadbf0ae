/*
 * Packs the current set into a Portable Show package, unpacks a package to open or import it, and
 * writes the set back into the package it was opened from. Each entry point checks the single
 * portableShowTask state, marks a task as started, and queues a pool job that works only on
 * captured copies. The job reports progress into the shared atomic portableShowProgress and posts
 * its result back with MessageManager::callAsync. There, endPortableShowTask clears the state
 * before the outcome callbacks run. saveUpdatesTarget is set when a package is opened, and it
 * decides whether Save Updates has a package to write to.
 */
#include "setlist/SetlistFiles.h"

#include "common/DazodFolders.h"
#include "song/PlaylistText.h"
#include "common/Hooks.h"
#include "setlist/PortableShow.h"

// Portable Show packages of the set: the packing and unpacking run on the Portable Show pool
// with copies of what they need; their outcome comes back to the message thread by a weak
// reference, so a job whose owner is gone does nothing.

namespace
{
// Shown when a request arrives while another task is active; the request is dropped, not queued.
const char* const busyMessage = "Dazod is still working on a Portable Show. Try again when it has finished.";
} // namespace

double SetlistFiles::getPortableShowProgress() const noexcept
{
    // The pool jobs store into this same shared atomic, so the value read here is the last value
    // the running job reported, or 0 just after a task starts.
    return portableShowProgress->load();
}

void SetlistFiles::startPortableShowTask (PortableShowTask task)
{
    // Progress is reset before listeners hear the state change, so a display that starts on the
    // notification does not show the previous task's last value.
    portableShowTask = task;
    portableShowProgress->store (0.0);
    shownProgressPercent = 0;
    callIfSet (onPortableShowStateChanged);
}

void SetlistFiles::endPortableShowTask()
{
    portableShowTask = PortableShowTask::none;
    // -1 marks that no task is running; startPortableShowTask sets it back to 0.
    shownProgressPercent = -1;
    callIfSet (onPortableShowStateChanged);
}

void SetlistFiles::waitForPortableShowJobs (int timeoutMs)
{
    // The job only signals this marker event. The event is shared so the job can still signal it
    // if the wait times out before the pool reaches it. The caller is not told whether the wait
    // timed out.
    auto reached = std::make_shared<juce::WaitableEvent>();
    portableShowPool.addJob ([reached] { reached->signal(); });
    reached->wait (timeoutMs);
}

//==============================================================================
void SetlistFiles::exportPortableShowTo (const juce::File& chosen)
{
    // An empty File means no target was chosen; nothing happens and no message is shown.
    if (chosen == juce::File())
        return;
    if (portableShowTask != PortableShowTask::none)
        return callIfSet (onInformation, "Portable Show", busyMessage);
    if (! canExportPortableShow())
        return;

    // The package extension is added only when it is missing. A chosen name "Gig" gets
    // packageExtension appended, while a name that already ends in it is kept as it is.
    const auto target = chosen.hasFileExtension (PortableShow::packageExtension) ? chosen
                                                                                  : chosen.withFileExtension (PortableShow::packageExtension);
    // The busy state is set before the job is queued, so a second export or open on the message
    // thread is refused even before this job starts.
    startPortableShowTask (PortableShowTask::exporting);
    juce::WeakReference<SetlistFiles> owner (this);
    // The job captures a copy of songs and the shared progress pointer, not this. Edits made to
    // the set while packing do not reach the package, and the job does not touch the object
    // directly.
    portableShowPool.addJob ([owner, target, copies = songs, progress = portableShowProgress]
    {
        const auto text = buildPlaylistText (copies, TextPages::huge);
        const auto result = PortableShow::exportPortableShow (target, copies, text, [progress] (double p) { progress->store (p); });
        juce::MessageManager::callAsync ([owner, result]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;
            // The busy state ends before the outcome is reported, so a task can be started again
            // from the information or problem callback.
            self->endPortableShowTask();
            if (result.wasOk())
                callIfSet (self->onInformation, "Portable Show Ready",
                           "The setlist, song settings, MIDI/lighting data, lyrics/notes and all referenced media were packaged successfully.");
            else
                callIfSet (self->onProblem, "Portable Show Export Failed", result.getErrorMessage());
        });
    });
}

bool SetlistFiles::canExportPortableShow()
{
    // When it refuses, this also tells the user why, so callers only need to return on false.
    if (! songs.isEmpty())
        return true;
    callIfSet (onInformation, "Portable Show", "Add at least one song before exporting a Portable Show.");
    return false;
}

void SetlistFiles::openPortableShow (const juce::File& package, bool import, const juce::File& importFolder)
{
    if (! package.existsAsFile())
        return;
    if (portableShowTask != PortableShowTask::none)
        return callIfSet (onInformation, "Portable Show", busyMessage);

    // Opening unpacks into a new cache folder named after the package plus the current time in
    // milliseconds. For example, Gig opened at time 1234 goes to Gig_1234, so repeated opens of
    // one package do not reuse a folder. An import unpacks into the folder the caller chose.
    const auto destination = import ? importFolder
                                    : DazodFolders::getPortableShowCacheFolder().getChildFile (
                                          package.getFileNameWithoutExtension() + "_" + juce::String (juce::Time::currentTimeMillis()));
    // An import with no folder chosen stops here, before the busy state is entered.
    if (destination == juce::File())
        return;

    startPortableShowTask (import ? PortableShowTask::importing : PortableShowTask::opening);
    juce::WeakReference<SetlistFiles> owner (this);
    portableShowPool.addJob ([owner, package, destination, import, progress = portableShowProgress]
    {
        auto unpacked = PortableShow::unpackPortableShow (package, destination, {}, [progress] (double p) { progress->store (p); });
        // The unpack result is moved into the message-thread callback, since the job has no
        // further use for it.
        juce::MessageManager::callAsync ([owner, package, import, unpacked = std::move (unpacked)]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;
            self->endPortableShowTask();
            // On failure the current set is left untouched, because nothing has been parsed yet.
            if (unpacked.result.failed())
                return callIfSet (self->onProblem, "Portable Show Import Failed", unpacked.result.getErrorMessage());

            // The set is replaced only here, on the message thread, from the playlist lines the
            // job read. The name gets " (Imported)" or " (Portable)" appended to the package's
            // file name.
            self->parsePlaylistText (unpacked.lines,
                                     package.getFileNameWithoutExtension() + (import ? " (Imported)" : " (Portable)"), false, {});
            // An empty result returns before saveUpdatesTarget is touched, so that target stays as
            // it was before this open.
            if (self->songs.isEmpty())
                return callIfSet (self->onProblem, "Portable Show Import Failed",
                                  "The Portable Show opened, but no playable tracks could be resolved.");

            // Only an opened package becomes the Save Updates target. An import clears the target,
            // so Save Updates then asks the user to open a package first.
            self->saveUpdatesTarget = import ? juce::File() : package;
            callIfSet (self->onCaptionChanged);
            if (unpacked.keptPlaylist != juce::File())
                callIfSet (self->onInformation, "Portable Show",
                           "The folder already held a playlist.txt. Dazod kept it as \"" + unpacked.keptPlaylist.getFullPathName() + "\".");
            callIfSet (self->onOfferSongsToLibrary, import);
        });
    });
}

void SetlistFiles::addPortableShowSongsToLibrary()
{
    if (songs.isEmpty())
        return;
    // The whole set is passed in one call, starting at row 0 and counting songs.size() rows.
    callIfSet (onSongLibraryEntries, 0, songs.size(), true);
    const int n = songs.size();
    // The wording follows the count: 1 gives "1 track is now available", and 3 gives "3 tracks are
    // now available".
    callIfSet (onInformation, "Song Library Updated",
               juce::String (n) + (n == 1 ? " track is now available in Song Library." : " tracks are now available in Song Library."));
}

//==============================================================================
void SetlistFiles::saveUpdates()
{
    // The checks run in this order: no target, no songs, a save already queued, another task
    // running.
    if (saveUpdatesTarget == juce::File())
        return callIfSet (onInformation, "Save Updates", "Open a Portable Show first. Export Portable Show creates a new package instead.");
    if (songs.isEmpty())
        return callIfSet (onInformation, "Save Updates", "The current Portable Show has no songs to save.");
    // exchange sets the flag and returns its old value, so a second call while a save is pending
    // returns silently, without the busy message.
    if (saveUpdatesInProgress.exchange (true))
        return;   // one is queued or running
    if (portableShowTask != PortableShowTask::none)
    {
        // The exchange above has just set the flag, so it is put back here; otherwise every later
        // Save Updates would return at the check above.
        saveUpdatesInProgress = false;
        return callIfSet (onInformation, "Portable Show", busyMessage);
    }

    startPortableShowTask (PortableShowTask::savingUpdates);
    juce::WeakReference<SetlistFiles> owner (this);
    // The playlist text is built now, on the message thread, from the same songs that are copied.
    // The target package is captured by value with them.
    portableShowPool.addJob ([owner, package = saveUpdatesTarget, copies = songs, text = buildPlaylistText (songs),
                              progress = portableShowProgress]
    {
        // The new package is complete beside the old one before it takes its name.
        const auto result = PortableShow::saveUpdatesToPackage (package, copies, text,
                                                                [progress] (double p) { progress->store (p); });
        juce::MessageManager::callAsync ([owner, result]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;
            // Both the save flag and the task state are cleared before the outcome is shown.
            self->saveUpdatesInProgress = false;
            self->endPortableShowTask();
            // An empty error message is replaced with a generic one, so the problem dialog does
            // not show blank text.
            if (result.wasOk())
                callIfSet (self->onInformation, "Portable Show Updated",
                           "Save Updates completed. The currently opened Portable Show now contains the latest setlist and "
                           "song-owned settings.");
            else
                callIfSet (self->onProblem, "Save Updates Failed",
                           result.getErrorMessage().isNotEmpty() ? result.getErrorMessage()
                                                                 : juce::String ("Dazod could not update the Portable Show."));
        });
    });
}
