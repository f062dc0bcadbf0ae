// The song's mixer recall on play: levels, mutes and gains of its sources, then its vocal
// effects, sends and dynamics, adapted to the venue and to the singers' wiring.
#include "mixerlink/DazodExternalMixerController.h"

#include "mixerlink/MixerSendQueue.h"
#include "mixerlink/XAirCommands.h"
#include "mixerlink/XAirModelTables.h"
#include "song/PlaylistItem.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/SongStateTransfer.h"

#include <algorithm>

namespace
{
    // A slot takes part in a recall only when it is configured, enabled and asks for recall on
    // play; songWantsRecallOnPlay, both recall paths and xairRecallValues all judge slots by this,
    // so what is sent and what is awaited agree.
    bool slotRecalls (const DazodSmartVocalFxSlotState& slot) { return slot.configured && slot.enabled && slot.recallOnPlay; }

    // The singers' stored wiring for the mixer model, merged into the song's copy.
    void mergeSingerWiring (SmartVocalSingers& singers, const DazodExternalMixerGlobalSettings& settings, int modelIndex)
    {
        // Works on the song's copy of the singers: a singer that is not configured, or whose
        // profile or setup is not configured, keeps the song's own wiring.
        for (int n = 1; n <= smartVocalNumSingers; ++n)
        {
            auto& singer = singers[(size_t) n - 1];
            if (! singer.configured)
                continue;
            // The profile is the singer's profileSourceChannel, or its own number when that is
            // below 1, clamped to 1..smartVocalNumSingers. Example: singer 3 with
            // profileSourceChannel 0 reads profile 3; with 40 it reads profile
            // smartVocalNumSingers.
            const int p = juce::jlimit (1, smartVocalNumSingers, singer.profileSourceChannel < 1 ? n : singer.profileSourceChannel);
            const auto& profile = settings.singers[(size_t) p - 1];
            if (! profile.mixerSetupConfigured)
                continue;
            const DazodSingerMixerSetup* setup = nullptr;
            // The setup for the detected model is preferred; an index outside
            // 0..numSingerMixerSetups-1, or an unconfigured setup, falls back to setup 0, and with
            // neither the singer is left as the song had it.
            if (juce::isPositiveAndBelow (modelIndex, numSingerMixerSetups) && profile.mixerSetups[(size_t) modelIndex].configured)
                setup = &profile.mixerSetups[(size_t) modelIndex];
            else if (profile.mixerSetups[0].configured)
                setup = &profile.mixerSetups[0];
            if (setup == nullptr)
                continue;

            // The resolved profile is written back, and channels are clamped to 1..16 so a bad
            // stored value cannot address a strip the mixer lacks.
            singer.profileSourceChannel = p;
            singer.channel = juce::jlimit (1, 16, setup->dynamicsChannel);
            singer.routingMode = setup->routingMode;
            singer.parallelChannel = juce::jlimit (1, 16, setup->parallelChannel);
            singer.dynamics.vocalChannel = singer.channel;
            singer.dynamics.gateEnabled = setup->gateEnabled;
            singer.dynamics.compressorEnabled = setup->compressorEnabled;
            // Dynamics count as enabled when either the gate or the compressor is on; whether they
            // are recalled still follows the setup's own flag.
            singer.dynamics.enabled = setup->gateEnabled || setup->compressorEnabled;
            singer.dynamics.recallOnPlay = setup->dynamicsRecall;

            // Only when the setup uses the global rack and marks at least one slot as used are the
            // unused slots' sends pulled down to minSendDb; with no slot marked, the song's sends
            // stay as they are.
            const bool anyUsed = std::any_of (setup->fxUse.begin(), setup->fxUse.end(), [] (bool b) { return b; });
            if (setup->useGlobalFxRack && anyUsed)
                for (int s = 0; s < numSingerFxSlots; ++s)
                    if (! setup->fxUse[(size_t) s])
                        singer.fxSend[(size_t) s] = DazodSmartVocalSingerState::minSendDb;
        }
    }

    // Takes the state by value and returns the venue-adapted copy: effect parameters are
    // translated and the send level adjusted for the live space, by algorithm.
    DazodSmartVocalSpaceState forLiveSpace (DazodSmartVocalSpaceState space, const DazodLiveSpaceSettings& liveSpace)
    {
        space.effectParam = translateFxParametersForLiveSpace (liveSpace, space.algorithm, space.effectParam);
        space.sendDb = liveSpaceAdjustedXAirSendDb (liveSpace, space.algorithm, space.sendDb);
        return space;
    }
}

// True when any one part of the song asks to be recalled on play; startSongRecall posts nothing
// when this is false.
bool DazodExternalMixerController::songWantsRecallOnPlay (const DazodExternalMixerSongState& song)
{
    if (song.recallOnPlay)
        return true;
    for (const auto& slot : song.fxSlots)
        if (slotRecalls (slot))
            return true;
    for (const auto& singer : song.singers)
        if (singer.configured && singer.dynamics.enabled && singer.dynamics.recallOnPlay)
            return true;
    return (song.space.enabled && song.space.recallOnPlay) || (song.dynamics.enabled && song.dynamics.recallOnPlay);
}

juce::Result DazodExternalMixerController::recallSong (const DazodExternalMixerSongState& song, const DazodLiveSpaceSettings& liveSpace)
{
    // Other mixer kinds have nothing to recall, and that counts as success.
    if (song.kind != DazodExternalMixerKind::xair && song.kind != DazodExternalMixerKind::flow8)
        return juce::Result::ok();

    ChannelRecalls recalls;
    // Stems, when present, replace the single track; the track is recalled only for a song without
    // stems.
    if (song.stems.isEmpty())
        recalls.add (song.track);
    else
        recalls = song.stems;

    if (song.kind == DazodExternalMixerKind::xair)
    {
        // Gains the mixer cannot take are left out and reported; the rest of the song goes out.
        juce::StringArray skipped;
        // A hard failure is appended after the skipped gains, so the joined message lists the
        // skipped gains first; the result is ok only when nothing was skipped and nothing failed.
        const auto result = recallXAirSong (song, recalls, liveSpace, skipped);
        if (result.failed())
            skipped.add (result.getErrorMessage());
        return skipped.isEmpty() ? juce::Result::ok() : juce::Result::fail (skipped.joinIntoString (" "));
    }

    // FLOW 8 path: unlike XR/MR, the first failure ends the recall at once.
    if (song.recallOnPlay)
        if (const auto r = applyChannelRecall (song.kind, recalls); r.failed())
            return r;

    // FLOW 8: the song's own states; its two effect engines are rack slots 1 and 2.
    const bool anyFlowSlot = song.fxSlots[0].configured || song.fxSlots[1].configured;
    // Only the first seven singers are looked at, one per strip on this path.
    const bool anyFlowSinger = std::any_of (song.singers.begin(), song.singers.begin() + 7, [] (const auto& s) { return s.configured; });
    if (! anyFlowSlot && ! anyFlowSinger)
        return juce::Result::ok();

    // Each recalled engine gets its effect state, then its bus level at 0 dB.
    for (int s = 1; s <= 2; ++s)
    {
        const auto& slot = song.fxSlots[(size_t) s - 1];
        if (! slotRecalls (slot))
            continue;
        if (const auto r = applyFlow8FxSlot (slot); r.failed())
            return r;
        if (const auto r = sendFlow8FxBusLevel (s, 0.0f); r.failed())
            return r;
    }

    for (int strip = 1; strip <= 7; ++strip)
    {
        const auto& singer = song.singers[(size_t) strip - 1];
        if (! singer.configured)
            continue;
        // Each configured strip's send to every recalled engine is adjusted for the venue by
        // engine number before it goes out.
        for (int s = 1; s <= 2; ++s)
            if (slotRecalls (song.fxSlots[(size_t) s - 1]))
                if (const auto r = sendFlow8FxSend (strip, s, liveSpaceAdjustedSendDb (liveSpace, s, singer.fxSend[(size_t) s - 1])); r.failed())
                    return r;
        // Compressor amounts go only to strips 1-6; strip 7 gets sends only.
        if (strip <= 6 && singer.dynamics.enabled && singer.dynamics.recallOnPlay && singer.dynamics.compressorEnabled)
            if (const auto r = sendFlow8CompressorAmount (strip, singer.dynamics.compressorMixPercent); r.failed())
                return r;
    }

    // The effects are unmuted last, after slots and sends, and only when at least one engine was
    // recalled.
    if (slotRecalls (song.fxSlots[0]) || slotRecalls (song.fxSlots[1]))
        if (const auto r = sendFlow8FxMute (false); r.failed())
            return r;
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::recallXAirSong (const DazodExternalMixerSongState& song, const ChannelRecalls& recalls,
                                                         const DazodLiveSpaceSettings& liveSpace, juce::StringArray& skipped)
{
    // Channels go first; gains the mixer cannot take collect in skipped, and only a hard failure
    // stops the song here.
    if (song.recallOnPlay)
        if (const auto r = recallXAirChannels (recalls, skipped); r.failed())
            return r;

    // Singers carry the stored wiring for the current model, so channels and routing match the
    // venue's setup.
    const auto singers = singersAsWired (song.singers);
    const auto firstSinger = std::find_if (singers.begin(), singers.end(), [] (const auto& s) { return s.configured; });
    const bool anySlot = std::any_of (song.fxSlots.begin(), song.fxSlots.end(), [] (const auto& s) { return s.configured; });

    // With no configured singer and no configured slot, the song's single space and dynamics
    // states are used instead.
    if (firstSinger == singers.end() && ! anySlot)
    {
        if (song.space.enabled && song.space.recallOnPlay)
            if (const auto r = applySmartVocalSpace (forLiveSpace (song.space, liveSpace)); r.failed())
                return r;
        if (song.dynamics.enabled && song.dynamics.recallOnPlay)
            if (const auto r = applyXAirVocalDynamics (song.dynamics); r.failed())
                return r;
        return juce::Result::ok();
    }

    // The mixer has four effect slots: rack slots 5-16 are not recalled on it.
    for (int t = 1; t <= 4; ++t)
    {
        // Slot t is sent to effect slot t; configured but not recalled slots are skipped.
        const auto& slot = song.fxSlots[(size_t) t - 1];
        if (! slotRecalls (slot))
            continue;

        DazodSmartVocalSpaceState space;
        space.enabled = space.recallOnPlay = true;
        space.fxSlot = t;
        space.autoChooseEffect = slot.autoChooseEffect;
        space.autoMayUseDelay = slot.autoMayUseDelay;
        space.autoDelayOnly = slot.autoDelayOnly;
        space.algorithm = slot.algorithm;
        space.effectParam = slot.effectParam;
        space.designedForTrack = slot.designedForTrack;
        // The first configured singer's channel, routing and send to slot t drive the full effect
        // recall; with no singer, channel 1 direct at minSendDb stands in so the type and
        // parameters still go out.
        if (firstSinger != singers.end())
        {
            space.vocalChannel = firstSinger->channel;
            space.routingMode = firstSinger->routingMode;
            space.parallelChannel = firstSinger->parallelChannel;
            space.sendDb = firstSinger->fxSend[(size_t) t - 1];
        }
        else
        {
            space.vocalChannel = 1;
            space.routingMode = DazodVocalRouting::direct;
            space.parallelChannel = 1;
            space.sendDb = DazodSmartVocalSingerState::minSendDb;
        }
        if (const auto r = applySmartVocalSpace (forLiveSpace (space, liveSpace)); r.failed())
            return r;

        // Every later configured singer gets only its send to slot t; the type and parameters go
        // out once per slot, through the first singer.
        if (firstSinger != singers.end())
            for (auto it = std::next (firstSinger); it != singers.end(); ++it)
            {
                if (! it->configured)
                    continue;
                const int feed = it->routingMode == DazodVocalRouting::parallel ? it->parallelChannel : it->channel;
                // The send is adjusted by the slot's algorithm, as forLiveSpace does for the first
                // singer's send.
                const float sendDb = liveSpaceAdjustedXAirSendDb (liveSpace, slot.algorithm, it->fxSend[(size_t) t - 1]);
                if (const auto r = applyXAirFxSends (feed, t, sendDb, it->routingMode); r.failed())
                    return r;
            }
    }

    // Dynamics go to each singer's merged channel, not the channel stored in the song's dynamics
    // state.
    for (const auto& singer : singers)
    {
        if (! (singer.configured && singer.dynamics.enabled && singer.dynamics.recallOnPlay))
            continue;
        auto dynamics = singer.dynamics;
        dynamics.vocalChannel = singer.channel;
        if (const auto r = applyXAirVocalDynamics (dynamics); r.failed())
            return r;
    }
    return juce::Result::ok();
}

// The detected model wins; without one the last model stored in the settings is used, upper-cased
// for the table lookup.
SmartVocalSingers DazodExternalMixerController::singersAsWired (const SmartVocalSingers& songSingers) const
{
    auto singers = songSingers;
    const auto current = getGlobalSettings();
    auto model = getDetectedModel().trim();
    if (model.isEmpty())
        model = current.lastXAirModel.trim();
    mergeSingerWiring (singers, current, xairModelIndex (model.toUpperCase()));
    return singers;
}

// Lists the values recallXAirSong may send, following its branches, so awaitReportsOf can hold
// their reports; dynamics, faders and gains have no key here and are not awaited.
std::vector<MixerSentValues::Key> DazodExternalMixerController::xairRecallValues (const DazodExternalMixerSongState& song) const
{
    using Kind = MixerSentValues::Key::Kind;
    std::vector<MixerSentValues::Key> keys;
    if (song.kind != DazodExternalMixerKind::xair)
        return keys;
    const auto effect = [&keys] (int slot)
    {
        keys.push_back ({ Kind::fxType, slot, 1 });
        for (int p = 1; p <= 16; ++p)
            keys.push_back ({ Kind::fxParameter, slot, p });
    };
    const auto feedOf = [] (DazodVocalRouting routing, int channel, int parallel)
    {
        return routing == DazodVocalRouting::parallel ? parallel : channel;
    };

    // As recallXAirSong sends them.
    const auto singers = singersAsWired (song.singers);
    const bool anySinger = std::any_of (singers.begin(), singers.end(), [] (const auto& s) { return s.configured; });
    const bool anySlot = std::any_of (song.fxSlots.begin(), song.fxSlots.end(), [] (const auto& s) { return s.configured; });
    if (! anySinger && ! anySlot)
    {
        const auto& space = song.space;
        if (space.enabled && space.recallOnPlay && space.fxSlot >= 1 && space.fxSlot <= 4)
        {
            effect (space.fxSlot);
            keys.push_back ({ Kind::sendLevel, feedOf (space.routingMode, space.vocalChannel, space.parallelChannel), space.fxSlot });
        }
        return keys;
    }
    for (int t = 1; t <= 4; ++t)
    {
        if (! slotRecalls (song.fxSlots[(size_t) t - 1]))
            continue;
        effect (t);
        // Without singers recallXAirSong feeds channel 1, so that send level is the one awaited.
        if (! anySinger)
            keys.push_back ({ Kind::sendLevel, 1, t });
        for (const auto& singer : singers)
            if (singer.configured)
                keys.push_back ({ Kind::sendLevel, feedOf (singer.routingMode, singer.channel, singer.parallelChannel), t });
    }
    return keys;
}

// Every key shares the one delivery: each report stays held until the delivery is seen out and the
// mixer reports that value again after it.
void DazodExternalMixerController::awaitReportsOf (const std::vector<MixerSentValues::Key>& keys,
                                                   const std::shared_ptr<const MixerDelivery>& delivery)
{
    for (const auto& key : keys)
        shared->sentValues.sentElsewhere (key, delivery);
}

//==================================================================================
void DazodExternalMixerController::startSongRecall (const PlaylistItem& item)
{
    // A failure shown for the last song does not stay up over this one, and the last song's
    // recall, if it is still running, reports nothing when it ends.
    juce::uint64 generation = 0;
    {
        // Bumping the generation under the lock is what lets an earlier recall's job see that a
        // later song has started and leave the status alone.
        const juce::ScopedLock sl (statusLock);
        generation = ++songRecallGeneration;
        songRecallStatus = {};
    }
    auto song = buildExternalMixerSongState (item);
    // With nothing to recall the callback still fires with ok, so the previous song's text is
    // cleared.
    if ((song.kind != DazodExternalMixerKind::xair && song.kind != DazodExternalMixerKind::flow8) || ! songWantsRecallOnPlay (song))
    {
        if (onSongRecallFinished != nullptr)
            onSongRecallFinished (juce::Result::ok());   // the header drops the last song's text now
        return;
    }
    // Disabling the track stops a multitrack song without stems from recalling the whole-mix
    // track.
    if (item.isMultitrack() && song.stems.isEmpty())
        song.track.enabled = false;   // a multitrack song recalls its stems only

    const auto liveSpace = loadLiveSpaceSettings != nullptr ? loadLiveSpaceSettings() : DazodLiveSpaceSettings();
    const auto songName = item.getDisplayName();
    // The FLOW 8 output is opened here, before the recall is posted.
    if (song.kind == DazodExternalMixerKind::flow8)
        openFlow8Output();

    // The song starts now; the mixer follows on the send thread.
    postSongRecall (std::move (song), liveSpace, songName, generation);
}

void DazodExternalMixerController::postSongRecall (DazodExternalMixerSongState song, const DazodLiveSpaceSettings& liveSpace,
                                                   const juce::String& songName, juce::uint64 generation)
{
    // A weak token: the deferred message-thread call checks it before touching the owner, which
    // may be gone by then.
    std::weak_ptr<std::atomic<bool>> token = alive;
    // The song is moved into the job; posted in order with later sends.
    postInOrder ([owner = this, token, song = std::move (song), liveSpace, songName, generation] (DazodExternalMixerController& link)
    {
        // On the job's own handle: the owner may be destroyed while the recall is stuck.
        const auto result = link.recallSong (song, liveSpace);
        {
            const juce::ScopedLock sl (link.statusLock);
            // A stale recall still returns its result to its delivery but neither sets the status
            // nor calls back.
            if (generation != link.songRecallGeneration)
                return result;   // a later song has started: this one's result no longer shows here
            link.songRecallStatus = result.wasOk() ? juce::String()
                                                   : "Mixer recall for \"" + songName + "\" failed: " + result.getErrorMessage();
        }
        // The callback runs on the message thread, and only if the owner is still alive, has a
        // callback, and no later song has started in the meantime.
        juce::MessageManager::callAsync ([owner, token, result, generation]
        {
            if (const auto a = token.lock(); a == nullptr || ! a->load() || owner->onSongRecallFinished == nullptr)
                return;
            {
                const juce::ScopedLock sl (owner->statusLock);
                if (generation != owner->songRecallGeneration)
                    return;
            }
            owner->onSongRecallFinished (result);
        });
        return result;   // to the delivery of a send to the mixer now; never to the next send
    }, false);
}

bool DazodExternalMixerController::recallWaitsForModel (const DazodExternalMixerSongState& song) const
{
    // Only an XR/MR channel recall with no known model can need to learn it.
    if (song.kind != DazodExternalMixerKind::xair || ! song.recallOnPlay || currentModel().isNotEmpty())
        return false;
    const auto needsModel = [] (const DazodExternalMixerChannelRecall& r)
    {
        // Mirrors gainDependsOnModel and adds the checks that the recall is enabled and recalls
        // its gain.
        return r.enabled && r.recallGain && (r.gainMode == 1 || r.gainMode == 2) && ! xairRecallChannels (r).isEmpty();
    };
    if (song.stems.isEmpty())
        return needsModel (song.track);
    return std::any_of (song.stems.begin(), song.stems.end(), needsModel);
}

juce::Result DazodExternalMixerController::recallSongNow (const PlaylistItem& item)
{
    auto song = buildExternalMixerSongState (item);
    if (item.isMultitrack() && song.stems.isEmpty())
        song.track.enabled = false;   // a multitrack song recalls its stems only
    if (song.kind == DazodExternalMixerKind::flow8)
        openFlow8Output();
    const auto liveSpace = loadLiveSpaceSettings != nullptr ? loadLiveSpaceSettings() : DazodLiveSpaceSettings();

    // Learning the model may take seconds with a silent mixer, which the message thread never
    // waits for: the whole recall goes to the send thread in order, and its outcome shows where
    // a song start's does, and on the line of the open MixerDelivery scope that waits for it.
    if (onMessageThread() && recallWaitsForModel (song))
    {
        // Same bookkeeping as a song start, so this recall's outcome shows in the status and a
        // later song overrides it; ok is returned before anything is sent.
        juce::uint64 generation = 0;
        {
            const juce::ScopedLock sl (statusLock);
            generation = ++songRecallGeneration;
            songRecallStatus = {};
        }
        postSongRecall (std::move (song), liveSpace, item.getDisplayName(), generation);
        return juce::Result::ok();
    }
    // Otherwise the recall runs on the calling thread and its result is returned directly.
    return recallSong (song, liveSpace);
}

juce::String DazodExternalMixerController::getSongRecallStatus() const
{
    // The status is written by the send-thread job, so it is read under the same lock.
    const juce::ScopedLock sl (statusLock);
    return songRecallStatus;
}

void DazodExternalMixerController::muteEffectsForSong (const PlaylistItem& item)
{
    // Only FLOW 8 songs with engine 1 or 2 configured and enabled are muted.
    if (item.mixerKind != DazodExternalMixerKind::flow8)
        return;
    const auto enabled = [] (const DazodSmartVocalFxSlotState& slot) { return slot.configured && slot.enabled; };
    if (! enabled (item.fxSlots.get()[0]) && ! enabled (item.fxSlots.get()[1]))
        return;

    openFlow8Output();
    // Queued behind the song's recall, so the unmute it may still send cannot come after this.
    std::weak_ptr<std::atomic<bool>> token = alive;
    // The job sends the mute only while the alive token holds, using a controller built on the
    // shared block rather than this object.
    sendQueue->post ([block = shared, token]
    {
        if (const auto a = token.lock(); a != nullptr && a->load())
            DazodExternalMixerController (block).sendFlow8FxMute (true);
    });
}

bool DazodExternalMixerController::isSendQueueIdle() const
{
    // Asks the send queue whether it is idle; this says nothing about sends made directly on other
    // threads.
    return sendQueue->isIdle();
}
