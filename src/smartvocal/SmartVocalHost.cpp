/*
 * Stores what a mixer setup window or a Smart FX batch step designed and answers its questions
 * about songs in the setlist. A window's or batch's copy of the global settings is merged with the
 * mixer's current settings: only profiles, and for a batch only fields, that differ from the copy
 * the work began with replace the mixer's, so concurrent edits elsewhere survive. Songs are always
 * located by identity through findRow, with the row only a hint. Storing happens in a fixed order:
 * mixer settings, the song's state, the clean-up of singers whose profile was removed, the
 * settings save hook, and then any reload or recall.
 */
#include "smartvocal/SmartVocalHost.h"

#include "common/Hooks.h"
#include "song/SongStateTransfer.h"

#include <algorithm>
#include <utility>

namespace
{
bool sameSpectrum (const DazodSpectralProfile& a, const DazodSpectralProfile& b) { return a == b; }

bool sameMixerSetup (const DazodSingerMixerSetup& a, const DazodSingerMixerSetup& b)
{
    return a.configured == b.configured && a.micInputChannel == b.micInputChannel && a.dynamicsChannel == b.dynamicsChannel
           && a.routingMode == b.routingMode && a.parallelChannel == b.parallelChannel && a.gateEnabled == b.gateEnabled
           && a.compressorEnabled == b.compressorEnabled && a.dynamicsRecall == b.dynamicsRecall
           && a.useGlobalFxRack == b.useGlobalFxRack && a.fxUse == b.fxUse && a.fxSendDb == b.fxSendDb;
}

// Equal only when every mixer setup and every listed profile field match; a single differing field
// makes the profile count as changed, which decides whether the merge keeps the window's copy or
// the mixer's.
bool sameProfile (const DazodSingerProfile& a, const DazodSingerProfile& b)
{
    for (size_t i = 0; i < a.mixerSetups.size(); ++i)
        if (! sameMixerSetup (a.mixerSetups[i], b.mixerSetups[i]))
            return false;

    return a.configured == b.configured && a.channel == b.channel && a.name == b.name
           && a.mixerSetupConfigured == b.mixerSetupConfigured && a.defaultRoutingMode == b.defaultRoutingMode
           && a.defaultParallelChannel == b.defaultParallelChannel && a.defaultGateEnabled == b.defaultGateEnabled
           && a.defaultCompressorEnabled == b.defaultCompressorEnabled && a.defaultDynamicsRecall == b.defaultDynamicsRecall
           && sameSpectrum (a.voiceLow, b.voiceLow) && sameSpectrum (a.voiceMid, b.voiceMid)
           && sameSpectrum (a.voiceHigh, b.voiceHigh) && sameSpectrum (a.voice, b.voice)
           && a.levelProfileValid == b.levelProfileValid && a.calibratedGainDb == b.calibratedGainDb
           && a.performancePeakDb == b.performancePeakDb && a.performanceRmsDb == b.performanceRmsDb
           && a.noiseFloorDb == b.noiseFloorDb && a.preferredVocalLeadDb == b.preferredVocalLeadDb;
}

// Profiles `changed` left as they were in `started` become the mixer's current ones (another
// window or the batch may have changed them meanwhile); removed marks the profiles it removed.
bool takeOnlyChangedProfiles (DazodExternalMixerGlobalSettings& changed, const DazodExternalMixerGlobalSettings& started,
                              const DazodExternalMixerGlobalSettings& current, std::array<bool, numSingerProfiles>& removed)
{
    bool anyRemoved = false;
    // Index s is 0-based, so profile 3 is s == 2. Example: the window cleared profile 3
    // (configured true when started, false now), so removed[2] becomes true. It left profile 4
    // untouched while another window edited it, so changed equals started and profile 4 takes the
    // mixer's current copy. Entries of `removed` for untouched profiles keep whatever the caller
    // gave them, which is all false in both callers here.
    for (size_t s = 0; s < (size_t) numSingerProfiles; ++s)
    {
        if (sameProfile (changed.singers[s], started.singers[s]))
        {
            changed.singers[s] = current.singers[s];
            continue;
        }
        // A profile that was edited but is still configured is kept as the window has it and is
        // not marked removed.
        removed[s] = started.singers[s].configured && ! changed.singers[s].configured;
        anyRemoved = anyRemoved || removed[s];
    }
    return anyRemoved;
}

// Field needs operator==. A field the work did not touch takes the current value, and a field it
// changed keeps the new value even if someone else changed it too.
template <typename Field>
void takeIfChanged (Field& changed, const Field& started, const Field& current)
{
    if (changed == started)
        changed = current;
}

// The same for the settings outside the profiles, field by field.
void takeOnlyChangedFields (DazodExternalMixerGlobalSettings& changed, const DazodExternalMixerGlobalSettings& started,
                            const DazodExternalMixerGlobalSettings& current)
{
    // Each field is checked on its own, so a batch that changed only voice data still keeps a host
    // or port edited in a window meanwhile. Any field not listed here keeps the value from
    // `changed`.
    takeIfChanged (changed.xairHost, started.xairHost, current.xairHost);
    takeIfChanged (changed.xairPort, started.xairPort, current.xairPort);
    takeIfChanged (changed.lastXAirModel, started.lastXAirModel, current.lastXAirModel);
    takeIfChanged (changed.defaultSingerConfigured, started.defaultSingerConfigured, current.defaultSingerConfigured);
    takeIfChanged (changed.defaultSingerChannel, started.defaultSingerChannel, current.defaultSingerChannel);
    takeIfChanged (changed.flow8MidiIdentifier, started.flow8MidiIdentifier, current.flow8MidiIdentifier);
    takeIfChanged (changed.flow8MidiName, started.flow8MidiName, current.flow8MidiName);
    takeIfChanged (changed.voiceProfileName, started.voiceProfileName, current.voiceProfileName);
    takeIfChanged (changed.voiceLow, started.voiceLow, current.voiceLow);
    takeIfChanged (changed.voiceMid, started.voiceMid, current.voiceMid);
    takeIfChanged (changed.voiceHigh, started.voiceHigh, current.voiceHigh);
    takeIfChanged (changed.voice, started.voice, current.voice);
    takeIfChanged (changed.levelProfileValid, started.levelProfileValid, current.levelProfileValid);
    takeIfChanged (changed.levelChannel, started.levelChannel, current.levelChannel);
    takeIfChanged (changed.calibratedGainDb, started.calibratedGainDb, current.calibratedGainDb);
    takeIfChanged (changed.performancePeakDb, started.performancePeakDb, current.performancePeakDb);
    takeIfChanged (changed.performanceRmsDb, started.performanceRmsDb, current.performanceRmsDb);
    takeIfChanged (changed.noiseFloorDb, started.noiseFloorDb, current.noiseFloorDb);
    takeIfChanged (changed.preferredVocalLeadDb, started.preferredVocalLeadDb, current.preferredVocalLeadDb);
}
} // namespace

SmartVocalHost::SmartVocalHost (SetlistModel& setlistToUse, SmartVocalMixer& mixerToUse, AudioReaderFactory analysisReaders)
    : setlist (setlistToUse), mixer (mixerToUse), readers (std::move (analysisReaders))
{
    setTempoEstimator ({});
}

SmartVocalHost::~SmartVocalHost()
{
    // Stops and joins the jobs, dropping their pending records, while setlist, mixer and the job
    // map are still alive.
    shutdown();
}

//==================================================================================
SmartVocalHost::SongRef SmartVocalHost::songAtRow (int row) const
{
    // A row out of range gives identity 0, which findRow always reports as gone.
    const auto& songs = setlist.getItems();
    if (! juce::isPositiveAndBelow (row, songs.size()))
        return {};
    return { songs.getReference (row).identity.get(), row };
}

int SmartVocalHost::findRow (const SongRef& song) const
{
    const auto& songs = setlist.getItems();
    if (song.identity == 0)
        return -1;
    // The hint is trusted only when the song at that row still has the same identity; otherwise
    // the whole setlist is searched.
    if (juce::isPositiveAndBelow (song.rowHint, songs.size()) && songs.getReference (song.rowHint).identity.get() == song.identity)
        return song.rowHint;
    return findSongRow (songs, song.identity);
}

//==================================================================================
juce::Result SmartVocalHost::commitSongStateForRow (const SongRef& song, const DazodExternalMixerSongState& state,
                                                    const DazodExternalMixerGlobalSettings& settings,
                                                    const DazodExternalMixerGlobalSettings& settingsWhenOpened, bool sendToMixer)
{
    const int row = findRow (song);
    if (row < 0)
        return juce::Result::fail (songGoneText);

    // Only what this window changed replaces the mixer's profiles: a profile added or edited
    // elsewhere since the window opened stays, and only the window's own removals count.
    auto merged = settings;
    std::array<bool, numSingerProfiles> removed {};
    // Only profiles are merged here; the other global fields are taken as the window has them.
    const bool anyRemoved = takeOnlyChangedProfiles (merged, settingsWhenOpened, mixer.getGlobalSettings(), removed);

    // The mixer settings are stored before the song edit, so listeners of the edit already see the
    // merged profiles.
    mixer.setGlobalSettings (merged);
    setlist.editSong (song.identity, SongField::smartVocal,
                      [&state] (PlaylistItem& item) { copySongStateIntoPlaylistItem (item, state); });

    // This runs after the song's own state is stored, so the committed song itself also loses
    // singers that use a profile this window removed.
    if (anyRemoved)
        removeSingersOfProfiles (removed);

    callIfSet (hooks.saveSettings);

    // The row of the song may have moved with the clean-up: look again.
    if (const int nowRow = findRow (song); nowRow >= 0)
        callIfSet (hooks.reloadPlayingSongFilter, nowRow);

    // Without sendToMixer the commit succeeds even though nothing reaches the mixer.
    if (! sendToMixer)
        return juce::Result::ok();

    // Looked up again after the hooks ran. A failed recall is returned, but the stored state and
    // settings stay as written.
    const int recallRow = findRow (song);
    if (recallRow < 0)
        return juce::Result::fail (songGoneText);
    return mixer.recallSongNow (setlist.getItems().getReference (recallRow));
}

void SmartVocalHost::removeSingersOfProfiles (const std::array<bool, numSingerProfiles>& removed)
{
    // profileSourceChannel is 1-based; 0 or anything above numSingerProfiles never matches.
    // Example: channel 3 is matched when removed[2] is set.
    const auto usesRemoved = [&removed] (const DazodSmartVocalSingerState& singer)
    {
        return singer.configured && juce::isPositiveAndBelow (singer.profileSourceChannel - 1, numSingerProfiles)
               && removed[(size_t) singer.profileSourceChannel - 1];
    };

    // Collected first: each edit is told on its own and listeners may read the setlist.
    juce::Array<juce::uint64> affected;
    for (const auto& item : setlist.getItems())
        if (std::any_of (item.singers.begin(), item.singers.end(), usesRemoved))
            affected.add (item.identity.get());

    for (const auto identity : affected)
    {
        setlist.editSong (identity, SongField::smartVocal, [&usesRemoved] (PlaylistItem& item)
        {
            // A matching singer is reset to a default-constructed state, which clears its
            // configuration and routing entirely.
            for (size_t n = 0; n < item.singers.size(); ++n)
                if (usesRemoved (std::as_const (item.singers)[n]))
                    item.singers[n] = DazodSmartVocalSingerState();

            const bool anyProfiled = std::any_of (std::as_const (item.singers).begin(), std::as_const (item.singers).end(),
                                                  [] (const DazodSmartVocalSingerState& s) { return s.configured && s.profileSourceChannel > 0; });
            // A song with no external mixer kind that is left without any profiled singer gets
            // singer 1 configured on channel 1, so it keeps one vocal channel.
            if (! anyProfiled && item.mixerKind == DazodExternalMixerKind::none)
            {
                DazodSmartVocalSingerState first;
                first.configured = true;
                first.channel = 1;
                item.singers[0] = first;
            }

            // Any Performance EQ design other than backing-only depended on the voice profiles, so
            // it is marked undesigned and tagged with the reprocess text.
            if (item.performanceEq->mode != PerformanceEqMode::backingOnly)
            {
                auto& eq = item.performanceEq.edit();
                eq.designed = false;
                eq.designSummary = reprocessText;
            }
        });
    }
}

void SmartVocalHost::saveSmartVocalDesignForRow (const SongRef& song, const juce::Result& result, const DazodExternalMixerSongState& state,
                                                 const DazodExternalMixerGlobalSettings& settings,
                                                 const DazodExternalMixerGlobalSettings& settingsWhenStarted,
                                                 const std::function<void (const juce::Result&)>& completion)
{
    // Each return path calls complete exactly once, including the early failures.
    const auto complete = [&completion] (const juce::Result& r) { callIfSet (completion, r); };

    if (result.failed())
    {
        complete (result);
        return;
    }

    if (findRow (song) < 0)
    {
        complete (juce::Result::fail (batchSongGoneText));
        return;
    }

    // A batch runs for minutes: only what this song's design changed replaces the mixer's
    // settings, so a profile edited in a window meanwhile is kept.
    const auto current = mixer.getGlobalSettings();
    auto merged = settings;
    std::array<bool, numSingerProfiles> removed {};
    const bool anyRemoved = takeOnlyChangedProfiles (merged, settingsWhenStarted, current, removed);
    takeOnlyChangedFields (merged, settingsWhenStarted, current);

    mixer.setGlobalSettings (merged);
    setlist.editSong (song.identity, SongField::smartVocal,
                      [&state] (PlaylistItem& item) { copySongStateIntoPlaylistItem (item, state); });
    if (anyRemoved)
        removeSingersOfProfiles (removed);
    callIfSet (hooks.saveSettings);
    complete (juce::Result::ok());
}

void SmartVocalHost::testPlaySongForRow (const SongRef& song, bool start)
{
    if (! start)
    {
        callIfSet (hooks.stopTestPlay);
        return;
    }

    // A song that is gone starts nothing and reports nothing. Stopping does not need the song.
    if (const int row = findRow (song); row >= 0)
        callIfSet (hooks.startTestPlay, row);
}

bool SmartVocalHost::playlistRowHasSmartFxDesign (int row) const
{
    const auto& songs = setlist.getItems();
    if (! juce::isPositiveAndBelow (row, songs.size()))
        return false;

    const auto state = buildExternalMixerSongState (songs.getReference (row));
    // A FLOW 8 rack has two slots, so slots 3 and 4 of its state are ignored. Every other kind
    // checks four.
    const size_t slots = state.kind == DazodExternalMixerKind::flow8 ? 2 : 4;
    for (size_t s = 0; s < slots; ++s)
    {
        const auto& slot = state.fxSlots[s];
        // Only a slot that is configured, enabled and designed for the track counts; a manually
        // set effect does not.
        if (slot.configured && slot.enabled && slot.designedForTrack)
            return true;
    }
    return false;
}
