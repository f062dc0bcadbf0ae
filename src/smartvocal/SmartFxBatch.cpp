/*
 * Runs the Smart FX batch as a chain of message-thread steps: confirm builds the queue, start
 * resets the counts and calls runStep, runStep hands one song to the processSong hook, and
 * handleSongResult counts the outcome and posts the next runStep until finish closes the batch.
 * The running flag is checked by every step, so a result or posted step that arrives after finish
 * does nothing. Weak references turn callbacks that outlive the object into no-ops. Every visible
 * change goes through changed, which calls onChange. Two free helpers build the singer and venue
 * lines of the batch window.
 */
#include "smartvocal/SmartFxBatch.h"

#include "smartvocal/LiveSpaceTranslation.h"
#include "venue/VenueEstimate.h"

SmartFxBatch::SmartFxBatch (Hooks h) : hooks (std::move (h)) {}

SmartFxBatch::~SmartFxBatch() = default;

// The checks run in this order, so a running batch reports alreadyRunning even when no singer is
// ready. With onlyNew, rows that already have a design are skipped: 5 songs with 2 designed queue
// 3 and start at once.
SmartFxBatch::Confirm SmartFxBatch::confirm (bool singerReady, bool onlyNew, DazodExternalMixerKind batchKind)
{
    if (running)
        return Confirm::alreadyRunning;
    if (! singerReady)
        return Confirm::singerNotReady;
    const int songs = hooks.songCount != nullptr ? hooks.songCount() : 0;
    if (hooks.processSong == nullptr || songs <= 0)
        return Confirm::nothingToProcess;

    // The kind is kept for every processSong call of this batch. The queue is rebuilt even when
    // the caller will only be asked, so a later start() runs exactly this queue.
    kind = batchKind;
    queue.clear();
    for (int row = 0; row < songs; ++row)
    {
        if (onlyNew && hooks.rowHasSmartFxDesign != nullptr && hooks.rowHasSmartFxDesign (row))
            continue;
        // The title is taken now so that a song removed before its turn can still be named. A
        // missing identityAtRow hook queues identity 0 for every row.
        queue.push_back ({ hooks.identityAtRow != nullptr ? hooks.identityAtRow (row) : 0, row, titleFor (row) });
    }

    // Past the songs > 0 check this can only happen with onlyNew, because without it every row is
    // queued. Progress is set to 1 so the bar shows full.
    if (queue.empty())
    {
        status = "Every song in this setlist already has a Smart FX design.";
        log = "Nothing was changed.\n";
        progress = 1.0;
        changed();
        return Confirm::nothingToDo;
    }
    if (! onlyNew)
        return Confirm::askReprocessAll;
    start();
    return Confirm::started;
}

// Does nothing while running or with an empty queue, so a second yes cannot restart a batch that
// is under way.
void SmartFxBatch::start()
{
    if (running || queue.empty())
        return;
    running = true;
    stopAfterCurrent = false;
    queueIndex = 0;
    succeeded = needsAttention = 0;
    progress = 0.0;
    log.clear();
    status = "Starting Smart FX batch processing...";
    changed();
    runStep();
}

void SmartFxBatch::runStep()
{
    if (! running)
        return;
    // A stop request is honoured only here, between songs, so the song in progress is always
    // counted first.
    if (stopAfterCurrent || queueIndex >= queue.size())
    {
        finish (stopAfterCurrent);
        return;
    }

    const auto& song = queue[queueIndex];
    // Without findRow the queued row is used as it is. With findRow, a moved song is followed and
    // a removed one gives -1.
    const int row = hooks.findRow != nullptr ? hooks.findRow (song.identity, song.rowHint) : song.rowHint;
    const auto title = row >= 0 ? titleFor (row) : song.title;
    // The position is 1-based: the third song of 10 shows "3/10".
    const auto position = juce::String (queueIndex + 1) + "/" + juce::String (queue.size());
    status = "Processing " + position + " - " + title;
    appendLog ("[" + position + "] " + title + " ...");
    changed();

    juce::WeakReference<SmartFxBatch> self (this);
    auto completion = [self] (juce::Result result)
    {
        if (auto* b = self.get())
            b->handleSongResult (result);
    };
    // A song that is gone goes through the same completion, so it counts as needing attention and
    // the batch moves on.
    if (row < 0)
        completion (juce::Result::fail (songGoneText));
    else
        hooks.processSong (row, kind, completion);
}

void SmartFxBatch::handleSongResult (const juce::Result& result)
{
    if (! running)
        return;
    if (result.wasOk())
    {
        ++succeeded;
        appendLog ("    COMPLETE - Smart FX design saved");
    }
    else
    {
        ++needsAttention;
        appendLog ("    NEEDS ATTENTION - " + result.getErrorMessage());
    }
    ++queueIndex;
    // For example, 3 done out of 4 gives 0.75. jmax keeps the divisor at least 1.
    progress = (double) queueIndex / (double) juce::jmax<size_t> (queue.size(), 1);
    changed();

    // The next song starts once this result's call stack has unwound.
    juce::WeakReference<SmartFxBatch> self (this);
    const auto next = [self]
    {
        if (auto* b = self.get())
            b->runStep();
    };
    // The host may supply its own scheduler, otherwise callAsync is used. Either way the next song
    // never starts inside processSong's call stack, even when the completion fires synchronously.
    if (hooks.post != nullptr)
        hooks.post (next);
    else
        juce::MessageManager::callAsync (next);
}

void SmartFxBatch::finish (bool stopped)
{
    running = false;
    stopAfterCurrent = false;
    progress = queue.empty() ? 0.0 : 1.0;
    // For example "Smart FX batch complete.  3 succeeded | 1 needs attention"; the attention part
    // is left out when it is zero.
    juce::String end = stopped ? "Smart FX batch stopped." : "Smart FX batch complete.";
    end << "  " << succeeded << " succeeded";
    if (needsAttention > 0)
        end << " | " << needsAttention << " needs attention";
    status = end;
    appendLog ({});
    appendLog (end);
    changed();
    // onFinished runs after onChange, once the status and counts already show the final figures.
    if (onFinished != nullptr)
        onFinished();
}

// Only sets a flag. The current song still completes and is counted, and the next runStep calls
// finish(true).
void SmartFxBatch::stopAfterCurrentSong()
{
    if (! running)
        return;
    stopAfterCurrent = true;
    status = "Stopping after the current song finishes...";
    changed();
}

void SmartFxBatch::appendLog (const juce::String& line)
{
    log << line << "\n";
}

void SmartFxBatch::changed()
{
    if (onChange != nullptr)
        onChange();
}

juce::String SmartFxBatch::titleFor (int row) const
{
    auto title = hooks.songTitleForRow != nullptr ? hooks.songTitleForRow (row) : juce::String();
    // An empty or missing title falls back to a 1-based name: row 0 gives "Song 1".
    return title.isNotEmpty() ? title : "Song " + juce::String (row + 1);
}

//==============================================================================
BatchSingerSummary describeBatchSinger (const DazodExternalMixerGlobalSettings& settings)
{
    BatchSingerSummary s;
    s.text = "No saved Singer Profile / Smart Singer + Venue Setup";
    // Kind 1 is chosen with a default singer, else 2.
    s.initialKind = settings.defaultSingerConfigured ? 1 : 2;
    if (settings.defaultSingerConfigured)
    {
        // The channel is clamped before it is used as an index, so a stored 20 reads singers[15]
        // and 0 reads singers[0].
        const int d = juce::jlimit (1, 16, settings.defaultSingerChannel);
        const auto& profile = settings.singers[(size_t) d - 1];
        // The default singer needs both a profile and a mixer set-up. Without a default singer, a
        // valid saved voice is ready on its own; with neither, ready stays false and the default
        // text stands.
        s.ready = profile.configured && profile.mixerSetupConfigured;
        const auto name = profile.name.trim();
        // An unnamed profile on channel 3 gives "Singer Profile 3 | XR/MR Ch3".
        s.text = (name.isNotEmpty() ? name : "Singer Profile " + juce::String (d)) + " | XR/MR Ch" + juce::String (d);
    }
    else if (settings.voice.valid)
    {
        s.ready = true;
        const auto name = settings.voiceProfileName.trim();
        s.text = name.isNotEmpty() ? name : juce::String ("Saved Vocal Profile");
    }
    return s;
}

juce::String describeBatchVenue (const DazodLiveSpaceSettings& settings)
{
    const auto venue = estimateActiveVenue (settings);
    juce::String text = (venue.measured ? "Saved measured venue: " : "Tessary prior: ") + venue.name;
    text << " | natural decay ~" << juce::String (venue.estimatedRt60Seconds, 2) << " s";
    if (venue.measured)
        text << " | confidence " << juce::String::formatted ("%g", (double) (venue.confidence * 100.0f)) << "%";
    // The audience and furnishing ids are clamped to 1..4 before naming. Furnishing is shown only
    // for an unmeasured venue.
    text << " | audience " << audienceLoadName (juce::jlimit (1, 4, settings.audienceLoadId));
    if (! venue.measured)
        text << " | " << furnishingName (juce::jlimit (1, 4, settings.furnishingId));
    // What the sends are moved by on their way to the mixer.
    text << " | Reverb " << juce::String (liveSpaceSendCompensationDb (settings, false), 1) << " dB";
    // The second argument selects the delay send instead of the reverb send.
    text << " | Delay " << juce::String (liveSpaceSendCompensationDb (settings, true), 1) << " dB";
    return text;
}
