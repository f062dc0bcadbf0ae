/*
 * Runs the MIDI side of playback. It filters and dispatches incoming messages on the MIDI thread,
 * opens route outputs for a song, and publishes an event plan that the audio thread sends from. It
 * also keeps the legacy single-device choices and the stored settings in step with the named
 * routes. State crosses threads through published snapshots (inputView for input routes and learn
 * slots, songPlan for song events), through atomics for recording flags, the learn target and seek
 * requests, and through routeOutputs' lock, which the message thread takes while sending and the
 * audio thread only tries. Results meant for the message thread, such as learned assignments and
 * learned actions, go through callAsync with a weak self reference.
 */
#include "midi/MidiManager.h"

#include "settings/AppSettings.h"
#include "song/LightingAutomationFile.h"
#include "song/MidiAutomationFiles.h"
#include "settings/MidiDeviceSelection.h"
#include "midi/MidiInputHandling.h"
#include "song/PlaylistItem.h"

#include <optional>

// selfReference backs the weak pointers that the async learn callbacks capture. A callback that
// runs after destruction finds null and does nothing.
MidiManager::MidiManager (MidiBackend& backendToUse)
    : backend (backendToUse), selfReference (this)
{
}

MidiManager::~MidiManager()
{
    // With false, the outputs are released on destruction without all-notes-off being sent.
    releaseRouteOutputs (false);
}

//==================================================================================
void MidiManager::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    // A null source means the message came from no device, and the input routes then let it
    // through unfiltered.
    if (source == nullptr)
    {
        handleIncomingFrom (nullptr, message);
        return;
    }

    // The device info is copied once, so every tap below compares against the same identifier and
    // name.
    const auto info = source->getDeviceInfo();
    handleIncomingFrom (&info, message);
}

void MidiManager::handleIncomingFrom (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message)
{
    // The taps in their fixed order; a tap that takes a message ends its handling.
    const auto position = [this] { return songPositionSeconds != nullptr ? songPositionSeconds() : 0.0; };
    // Loaded once, so steps 1 and 6 see the same recording even if another thread swaps it
    // meanwhile.
    auto* songLightingRecording = lightingTap.load();

    // 1. CC recording: the Control Changes of every enabled input, before the input routes;
    //    meanwhile they do nothing else. A running lighting recording keeps those of its own
    //    route: a lighting desk's controllers are not the song's CC automation, and would be
    //    sent to the output route on the next play.
    if (ccRecordingActive.load() && message.isController()
        && ! (songLightingRecording != nullptr && songLightingRecording->takes (source, message)))
    {
        // The song and time are read before the lock is taken, so the locked section only appends.
        const auto song = playingSongIdentity.load();
        const double time = position();
        const juce::ScopedLock sl (ccRecordingLock);
        // The vector's capacity is a hard limit: this check means push_back never reallocates on
        // the MIDI thread. Overflow only increments droppedCcEvents, which describeFullRecording
        // can report.
        if (capturedCcEvents.size() < capturedCcEvents.capacity())
            capturedCcEvents.push_back ({ song, { time, message.getControllerNumber(), message.getControllerValue(), false } });
        else
            droppedCcEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // One snapshot serves steps 2 to 4, so the routes and learn slots cannot change in the middle
    // of one message.
    const auto& view = inputView.acquire();

    // 2. The input routes.
    if (! passesInputRoutes (view.inputs, source, message))
        return;

    // 3. MIDI learn: an armed control takes the next note, controller or program.
    if (const int target = learnTarget.load(); target > 0 && target <= numMidiLearnActions && learnTypeOf (message) != 0)
    {
        // The compare-exchange lets only one message claim the armed target; any later message
        // sees 0 and goes on to step 4. Messages that learnTypeOf rejects, such as a Note Off,
        // never reach this point and leave learning armed.
        int expected = target;
        if (learnTarget.compare_exchange_strong (expected, 0))
        {
            // The message thread stores it and saves; a learned message does not trigger its action.
            juce::MessageManager::callAsync ([weak = selfReference, action = (MidiLearnAction) target,
                                              assignment = learnAssignmentFrom (message)]
            {
                // Null once the manager is destroyed, and the stored assignment is then dropped.
                if (auto* self = weak.get())
                    self->learned (action, assignment);
            });
            return;
        }
    }

    // 4. MIDI learn: a learned control fires, also on the route a lighting recording listens to.
    for (int slot = 0; slot < numMidiLearnActions; ++slot)
        if (midiLearnMatches (message, view.learn[(size_t) slot]))
        {
            // Slot s belongs to action s + 1, which matches learned storing action a at index a -
            // 1. Only the first matching slot fires.
            juce::MessageManager::callAsync ([weak = selfReference, action = (MidiLearnAction) (slot + 1)]
            {
                if (auto* self = weak.get())
                    if (self->onLearnedAction != nullptr)
                        self->onLearnedAction (action);
            });
            return;
        }

    // 5. The intermission music's lighting recording, while it runs during the music.
    if (auto* tap = intermissionTap.load())
        if (tap->capture (source, message, 0.0, 0))
            return;

    // 6. The song's lighting recording takes what comes in on its input route.
    if (songLightingRecording != nullptr && songLightingRecording->capture (source, message, position(), playingSongIdentity.load()))
        return;

    // 7. Note recording.
    if (noteRecordingActive.load() && (message.isNoteOn (true) || message.isNoteOff (true)))
    {
        const auto song = playingSongIdentity.load();
        const double time = position();
        // A Note On with velocity 0 passes the isNoteOn(true) test above but fails
        // isNoteOn(false), so it is stored as off with velocity 0.
        const bool on = message.isNoteOn (false);
        const juce::ScopedLock sl (ccRecordingLock);
        // Notes share ccRecordingLock and the same capacity rule as CC capture; when the buffer is
        // full, droppedNoteEvents is incremented instead.
        if (capturedNoteEvents.size() < capturedNoteEvents.capacity())
            capturedNoteEvents.push_back ({ song, { time, on, message.getChannel(), message.getNoteNumber(),
                                                    on ? (int) message.getVelocity() : 0, false } });
        else
            droppedNoteEvents.fetch_add (1, std::memory_order_relaxed);
    }
}

// Example: "CC" with 1 dropped gives "The CC recording ran out of room: 1 later message was not
// recorded."
juce::String describeFullRecording (const juce::String& what, juce::uint32 dropped)
{
    return "The " + what + " recording ran out of room: " + juce::String (dropped)
           + (dropped == 1 ? " later message was" : " later messages were") + " not recorded.";
}

void MidiManager::learned (MidiLearnAction action, MidiLearnAssignment assignment)
{
    // Runs on the message thread through callAsync. Action numbers start at 1, so index action - 1
    // holds the assignment, and publishing the view lets it fire on the next message.
    learnAssignments[(size_t) action - 1] = assignment;
    publishInputView();
    settingsChanged();
}

void MidiManager::settingsChanged() const
{
    // Skipped while copyingFirstRoute is set, so a first-route copy that runs several handlers
    // does not save once per handler.
    if (! copyingFirstRoute && onSettingsChanged != nullptr)
        onSettingsChanged();
}

void MidiManager::publishInputView()
{
    // The view is built whole and then handed over in one publish call, together with the current
    // routes and learn slots.
    auto view = std::make_unique<InputView>();
    view->inputs = routes.inputs;
    view->learn = learnAssignments;
    inputView.publish (std::move (view));
}

void MidiManager::setRoutes (const NamedMidiRouteLists& newRoutes)
{
    // If a song is playing, its plan is rebuilt with carryOver, so events already due are not sent
    // again under the new routes.
    routes = newRoutes;
    publishInputView();
    if (songActive)
        publishPlan (true);
}

//==================================================================================
namespace
{
// Ready only for what can be seen: an OSC target that can be addressed, or a MIDI device the
// system lists at this moment. A device that is not there is never reported ready.
int routeStatusAgainst (const NamedMidiRoute& route, NamedMidiRouteKind kind,
                        const juce::Array<juce::MidiDeviceInfo>& presentDevices)
{
    // Returns 0 for a route that is disabled or has no device, 1 when it is ready, and 2 when it
    // is enabled but cannot be reached.
    if (! route.enabled)
        return 0;

    // An OSC lighting route is judged by its host and port alone: a blank host, or a port outside
    // 1..65535, gives 2.
    if (kind == NamedMidiRouteKind::Lighting && route.usesOsc())
        return route.lightingOscHost.trim().isNotEmpty() && route.lightingOscPort >= 1 && route.lightingOscPort <= 65535
                   ? 1 : 2;

    if (! route.hasDevice())
        return 0;

    return findMidiDeviceIndex (presentDevices, route.deviceIdentifier, route.deviceName) >= 0 ? 1 : 2;
}
} // namespace

int MidiManager::getRouteStatus (const NamedMidiRoute& route, NamedMidiRouteKind kind) const
{
    // Input routes are checked against the input devices; every other kind is checked against the
    // outputs.
    const bool input = kind == NamedMidiRouteKind::Input;
    return routeStatusAgainst (route, kind, input ? backend.getAvailableInputs() : backend.getAvailableOutputs());
}

int MidiManager::getOverallRouteStatus() const
{
    // The system's device lists are asked once per look, and only when a route needs them.
    std::optional<juce::Array<juce::MidiDeviceInfo>> inputs, outputs;
    // Fills each optional the first time it is needed. For example, three output routes cost a
    // single output query, and with no device routes no query is made.
    const auto presentFor = [&] (NamedMidiRouteKind kind) -> const juce::Array<juce::MidiDeviceInfo>&
    {
        auto& list = kind == NamedMidiRouteKind::Input ? inputs : outputs;
        if (! list.has_value())
            list = kind == NamedMidiRouteKind::Input ? backend.getAvailableInputs() : backend.getAvailableOutputs();
        return *list;
    };

    int status = 0;
    for (const auto kind : namedMidiRouteKinds)
        for (auto& route : routes.forKind (kind))
            if (route.enabled)
            {
                // OSC lighting routes and routes without a device get an empty list, which
                // routeStatusAgainst never reads for them.
                const bool needsDevices = route.hasDevice() && ! (kind == NamedMidiRouteKind::Lighting && route.usesOsc());
                static const juce::Array<juce::MidiDeviceInfo> none;
                const int routeStatus = routeStatusAgainst (route, kind, needsDevices ? presentFor (kind) : none);
                // 2 overrides everything and 1 overrides only 0, so one missing device makes the
                // whole status 2. Example: route statuses 1, 0, 2 give 2.
                if (routeStatus == 2)
                    status = 2;
                else if (routeStatus == 1 && status == 0)
                    status = 1;
            }

    return status;
}

//==================================================================================
MidiRouteOutputs::SharedOutputs MidiManager::sharedOutputs() const
{
    // Pairs each shared legacy port with the identifier its choice saved; panicMidiOutputs matches
    // ports to devices by these identifiers.
    return { programOutput, notesOutput,
             getLegacyChoice (LegacyMidiSelector::output).savedIdentifier,
             getLegacyChoice (LegacyMidiSelector::notesOutput).savedIdentifier };
}

std::shared_ptr<MidiOutputPort> MidiManager::openMidiOutputForRoute (const NamedMidiRoute& route)
{
    return routeOutputs.openForRoute (route, sharedOutputs());
}

std::shared_ptr<MidiOutputPort> MidiManager::findMidiOutputForRoute (NamedMidiRouteKind kind, const juce::String& routeId) const
{
    const auto* route = findNamedMidiRoute (routes, kind, routeId);
    return route != nullptr ? routeOutputs.findForRoute (*route) : nullptr;
}

void MidiManager::prepareSongMidiOutputs (const PlaylistItem& item)
{
    // The previous song's outputs are released first, without all-notes-off.
    routeOutputs.release (false);

    for (const auto& group : item.routeEvents)
    {
        // A group with nothing to send opens no port, and neither does an OSC lighting group,
        // which sends over OSC instead.
        const bool hasSomething = group.pc >= 0 || ! group.pcEvents.isEmpty() || ! group.ccEvents.isEmpty()
                                  || ! group.noteEvents.isEmpty();
        if (! hasSomething)
            continue;
        if (const auto* route = findNamedMidiRoute (routes, group.type, group.routeId))
            if (! (group.type == NamedMidiRouteKind::Lighting && route->usesOsc()))
                openMidiOutputForRoute (*route);
    }

    // Single-cue lighting, or section cues, go out on the song's lighting route.
    const bool lightingCues = ! item.lightingMode
                              || std::any_of (item.sections.begin(), item.sections.end(),
                                              [] (const auto& s) { return s.cueIndex >= 0; });
    // A lighting port is opened when the song plays a single cue (lightingMode false) or any
    // section has a cue index of 0 or more. An OSC lighting route never opens one.
    if (item.lightingRoute.isNotEmpty() && lightingCues)
        if (const auto* route = findNamedMidiRoute (routes, NamedMidiRouteKind::Lighting, item.lightingRoute))
            if (! route->usesOsc())
                openMidiOutputForRoute (*route);
}

void MidiManager::startSong (const PlaylistItem& item)
{
    // The ports must be open before the Program Changes below look them up.
    prepareSongMidiOutputs (item);

    {
        // The Program Changes go out at once under the outputs lock, before any plan is published.
        // A pc outside 0..127 is skipped, and the route channel is clamped to 1..16.
        const juce::ScopedLock sl (routeOutputs.getLock());
        for (const auto& group : item.routeEvents)
            if (group.pc >= 0 && group.pc <= 127)
                if (const auto* route = findNamedMidiRoute (routes, group.type, group.routeId))
                    if (auto output = routeOutputs.findForRoute (*route))
                        output->sendMessageNow (juce::MidiMessage::programChange (juce::jlimit (1, 16, route->channel), group.pc));
    }

    // playingGroups is assigned from the item, and the plan is built from it here and when
    // songEventsChanged, setRoutes or setSilencedLightingRoute rebuild it.
    playingGroups = item.routeEvents;
    playingRecordedLighting = item.lightingMode;
    songActive = true;
    // Captured CC and note events are tagged with this identity. Storing 0 on release marks that
    // no song is playing.
    playingSongIdentity.store (item.identity.get());
    // Without carryOver, the audio thread starts the new plan with its pass position reset and the
    // plan's seek base adopted.
    publishPlan (false);
}

void MidiManager::songEventsChanged (const PlaylistItem& item)
{
    // Ignored when no song is playing. Otherwise the plan is rebuilt with carryOver, keeping what
    // was already sent.
    if (! songActive)
        return;
    playingGroups = item.routeEvents;
    playingRecordedLighting = item.lightingMode;
    publishPlan (true);
}

void MidiManager::publishPlan (bool carryOver)
{
    // Built without the output lock: only this thread changes the table, and the audio thread
    // must not find the lock taken for as long as a plan of thousands of events takes to build.
    auto plan = songActive ? buildSongEventPlan (playingGroups, playingRecordedLighting, routes, routeOutputs,
                                                 silencedLightingRoute)
                           : std::make_unique<SongEventPlan>();
    // The seek generation at build time lets sendDueSongEvents tell whether a seek arrived after
    // this plan was built.
    plan->seekGenerationBase = seekGeneration.load();
    plan->carryOver = carryOver;
    songPlan.publish (std::move (plan));
}

void MidiManager::releaseRouteOutputs (bool allNotesOff)
{
    playingSongIdentity.store (0);
    // Clearing songActive first makes publishPlan publish an empty plan, so the audio thread has
    // nothing left to send when the outputs are released.
    if (songActive)
    {
        songActive = false;
        playingGroups.clear();
        publishPlan (false);
    }
    // Under the outputs' lock the table moves to a new generation: an older plan the audio
    // thread still holds sends nothing from then on.
    routeOutputs.release (allNotesOff);
}

void MidiManager::setSilencedLightingRoute (const juce::String& routeId)
{
    // An unchanged id leaves the plan as it is.
    if (silencedLightingRoute == routeId)
        return;
    silencedLightingRoute = routeId;
    if (songActive)
        publishPlan (true);
}

void MidiManager::resetSentFlagsForSeek (double mediaSeconds)
{
    // The position is stored before the generation is bumped, so a reader that sees the new
    // generation with acquire ordering also sees this position.
    seekSeconds.store (mediaSeconds);
    seekGeneration.fetch_add (1, std::memory_order_acq_rel);
}

void MidiManager::sendDueSongEvents (double mediaSeconds) noexcept
{
    // Runs on the audio thread. It takes the latest plan, never waits for the outputs lock, and
    // writes only the plan's sent flags and its own pass state.
    songPlan.acquire();
    auto& plan = songPlan.readerValue();

    // This block runs once per newly adopted plan. With carryOver, every event at or before the
    // last pass is marked sent; a last pass at 12.5 s marks events up to 12500 ms. Without
    // carryOver, the pass restarts far in the past and the plan's seek base becomes the applied
    // generation.
    if (songPlan.takeAdoptedFlag())
    {
        if (plan.carryOver)
        {
            // What was due at the last pass went out with the plan before.
            const double lastMs = lastPassSeconds * 1000.0;
            for (size_t i = 0; i < plan.events.size(); ++i)
                if (plan.events[i].timeMs <= lastMs)
                    plan.sent[i] = 1;
        }
        else
        {
            appliedSeekGeneration = plan.seekGenerationBase;
            lastPassSeconds = -1.0e9;
        }
    }

    // A seek newer than the applied generation marks everything up to the seek position as sent,
    // then sets the last pass just after it; a seek to 30 s makes lastPassSeconds 30.001.
    if (const auto generation = seekGeneration.load (std::memory_order_acquire); generation != appliedSeekGeneration)
    {
        const double seconds = seekSeconds.load();
        markPlanSentUpTo (plan, seconds, true);
        appliedSeekGeneration = generation;
        lastPassSeconds = seconds + 0.001;
    }

    // An empty plan, as published after release, has nothing to send and never touches the lock.
    if (plan.groups.empty())
        return;

    // Only a try-lock here, so the audio thread never waits for the message thread.
    const juce::ScopedTryLock tl (routeOutputs.getLock());
    if (! tl.isLocked())
    {
        // The message thread is sending or changing the table: this block's events stay due.
        carriedOverBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // A plan built against an older output table sends nothing, and lastPassSeconds stays where it
    // was.
    if (routeOutputs.getGeneration() != plan.outputsGeneration)
        return;

    // lastPassSeconds moves only after a real send, so a block that skipped sending leaves its
    // events due for the next pass.
    sendDueEvents (plan, mediaSeconds);
    lastPassSeconds = mediaSeconds;
}

void MidiManager::panicMidiOutputs()
{
    // One device list serves the whole pass. Routes sharing a device silence it once, tracked by
    // identifier in handled.
    const auto devices = backend.getAvailableOutputs();
    juce::StringArray handled;

    for (const auto* list : { &routes.outputs, &routes.notes })
        for (const auto& route : *list)
        {
            if (! route.enabled)
                continue;
            const int index = findMidiDeviceIndex (devices, route.deviceIdentifier, route.deviceName);
            if (index < 0 || handled.contains (devices.getReference (index).identifier))
                continue;
            const auto identifier = devices.getReference (index).identifier;
            handled.add (identifier);

            // A port already open for a route is preferred, then the shared legacy ports; only if
            // neither matches is a temporary port opened.
            std::shared_ptr<MidiOutputPort> output;
            for (const auto& entry : routeOutputs.getEntries())
                if (entry.deviceIdentifier == identifier)
                    output = entry.output;
            const auto shared = sharedOutputs();
            if (output == nullptr && shared.main != nullptr && shared.mainIdentifier == identifier)
                output = shared.main;
            if (output == nullptr && shared.notes != nullptr && shared.notesIdentifier == identifier)
                output = shared.notes;
            if (output == nullptr)
                output = backend.openOutput (identifier);   // temporary: closed when this goes
            if (output == nullptr)
                continue;

            // Under the lock, so the messages never interleave with the audio thread's sends.
            const juce::ScopedLock sl (routeOutputs.getLock());
            // For each of the 16 channels: all notes off, the sustain pedal (controller 64)
            // released, then all notes off once more after the release.
            for (int channel = 1; channel <= 16; ++channel)
            {
                output->sendMessageNow (juce::MidiMessage::allNotesOff (channel));
                output->sendMessageNow (juce::MidiMessage::controllerEvent (channel, 64, 0));
                output->sendMessageNow (juce::MidiMessage::allNotesOff (channel));
            }
        }
}

void MidiManager::chaseStateAtPosition (PlaylistItem& item, double p)
{
    // x is 1 ms after p, so an event exactly at p counts as already passed.
    const double x = p + 0.001;
    constexpr auto lightingKind = NamedMidiRouteKind::Lighting;

    // The audio thread's plan takes the same position at its next block.
    resetSentFlagsForSeek (p);

    // Default cue settings are used when no provider is wired.
    const auto lighting = lightingCueSettings != nullptr ? lightingCueSettings() : LightingCueSettings {};
    const int sectionCue = sectionCueAt (item, p + 0.002);
    const auto* songLightingRoute = item.lightingRoute.isEmpty() ? nullptr
                                                                 : findNamedMidiRoute (routes, NamedMidiRouteKind::Lighting, item.lightingRoute);

    {
        const juce::ScopedLock sl (routeOutputs.getLock());

        bool sectionCueSent = false;
        // On an OSC song lighting route, a section cue is sent here once, and sectionCueSent then
        // stops the per-group OSC cue below.
        if (songLightingRoute != nullptr && songLightingRoute->usesOsc() && sectionCue >= 0)
        {
            if (sendLightingCue != nullptr)
                sendLightingCue (item, sectionCue);
            sectionCueSent = true;
        }

        for (auto& group : item.routeEvents)
        {
            // Only kinds from Output through Lighting, in enum order, are chased; other kinds are
            // skipped.
            if (group.type < NamedMidiRouteKind::Output || group.type > lightingKind)
                continue;
            const auto* route = findNamedMidiRoute (routes, group.type, group.routeId);
            if (route == nullptr)
                continue;

            const bool songsLightingGroup = group.type == lightingKind && group.routeId == item.lightingRoute;

            // OSC lighting groups send no MIDI; only their flags advance to x. For the song's own
            // lighting route with the profile compared here, the latest cue at or before x is sent
            // again if it is 1 or more. The profile is clamped to 0..1 first.
            if (group.type == lightingKind && route->usesOsc())
            {
                markGroupSentUpTo (group, x);
                const bool maestro = juce::jlimit (0, 1, route->lightingOscProfile) == (int) LightingOscProfile::MaestroDmxOsc;
                if (songsLightingGroup && maestro && ! sectionCueSent && sendLightingCue != nullptr)
                    if (const int cue = maestroOscCueAt (group, x); cue >= 1)
                        sendLightingCue (item, cue);
                continue;
            }

            // A route whose port is not open is skipped before any flag changes.
            const auto output = routeOutputs.findForRoute (*route);
            if (output == nullptr)
                continue;   // its flags stay as they were

            markGroupSentUpTo (group, x);
            // Only the song's own lighting group receives the section cue; every other group gets
            // -1.
            for (const auto& message : chaseMessagesForGroup (group, *route, x, songsLightingGroup ? sectionCue : -1, lighting))
                output->sendMessageNow (message);
        }
    }

    // Outside the lock: the copy allocates, and the audio thread tries the lock every block.
    if (songActive)
        playingGroups = item.routeEvents;
}

void MidiManager::setHeldRouteNotes (bool resume, std::optional<double> mediaSeconds)
{
    // Does nothing without a playing song.
    if (! songActive)
        return;

    // Every event due by then has been sent by the audio thread.
    const double position = mediaSeconds.has_value() ? *mediaSeconds
                                                     : (songPositionSeconds != nullptr ? songPositionSeconds() : 0.0);
    // x is 1 ms past the position so that events due exactly now are included. The resume flag is
    // passed to heldNoteMessages, which builds each group's messages.
    const double x = position + 0.001;

    const juce::ScopedLock sl (routeOutputs.getLock());
    for (const auto& group : playingGroups)
    {
        // Only output and notes groups are handled; lighting groups are skipped.
        if (group.type != NamedMidiRouteKind::Output && group.type != NamedMidiRouteKind::Notes)
            continue;
        const auto* route = findNamedMidiRoute (routes, group.type, group.routeId);
        const auto output = route != nullptr ? routeOutputs.findForRoute (*route) : nullptr;
        if (output == nullptr)
            continue;
        for (const auto& message : heldNoteMessages (group, *route, x, resume))
            output->sendMessageNow (message);
    }
}

//==================================================================================
void MidiManager::refreshLegacyDevices()
{
    // The input choice lists input devices and every other choice lists outputs. selectedItemId
    // resets to 0 because old ids may not match the new lists.
    for (size_t i = 0; i < legacyChoices.size(); ++i)
    {
        auto& legacy = legacyChoices[i];
        legacy.devices = i == (size_t) LegacyMidiSelector::input ? backend.getAvailableInputs() : backend.getAvailableOutputs();
        legacy.selectedItemId = 0;
    }
}

MidiManager::LegacyDeviceChoice& MidiManager::choice (LegacyMidiSelector which)
{
    return legacyChoices[(size_t) which];
}

const MidiManager::LegacyDeviceChoice& MidiManager::getLegacyChoice (LegacyMidiSelector which) const
{
    return legacyChoices[(size_t) which];
}

void MidiManager::setLegacySelectedItem (LegacyMidiSelector which, int itemId)
{
    choice (which).selectedItemId = itemId;
}

MidiDeviceLists MidiManager::getDeviceLists() const
{
    // The lists the choices were filled from, so that item ids and devices agree.
    return {getLegacyChoice (LegacyMidiSelector::input).devices, getLegacyChoice (LegacyMidiSelector::output).devices};
}

void MidiManager::reopenLegacyOutput (LegacyMidiSelector which, std::shared_ptr<MidiOutputPort>& output, bool refuseGmSynth)
{
    // A route output on this device keeps its own share until the song's outputs are released.
    output.reset();
    // The old share is dropped before storeChoiceAndOpen opens the new port, so this pointer never
    // holds both at once.
    output = storeChoiceAndOpen (which, refuseGmSynth);
    settingsChanged();
}

std::unique_ptr<MidiOutputPort> MidiManager::lightingOutputChosen()
{
    // Like the notes output, the lighting output never opens the system's software GM synth.
    auto output = storeChoiceAndOpen (LegacyMidiSelector::lightingOutput, true);
    settingsChanged();
    return output;
}

std::unique_ptr<MidiOutputPort> MidiManager::storeChoiceAndOpen (LegacyMidiSelector which, bool refuseGmSynth)
{
    std::unique_ptr<MidiOutputPort> output;
    auto& c = choice (which);
    SavedMidiDeviceSelection saved { c.savedIdentifier, c.savedName };
    storeSelectedMidiDevice (c.selectedItemId, c.devices, saved);
    c.savedIdentifier = saved.identifier;
    c.savedName = saved.name;

    // Ids below 2 open nothing, and ids from 2 map to devices[id - 2]; id 4, for example, opens
    // the third device. missingMidiDeviceItemId, a saved device that is not in the list, also
    // opens nothing.
    const int index = c.selectedItemId - 2;
    if (c.selectedItemId != missingMidiDeviceItemId && juce::isPositiveAndBelow (index, c.devices.size()))
    {
        const auto& device = c.devices.getReference (index);
        // With refuseGmSynth, a device whose name contains the text checked here is not opened,
        // and the result is null.
        if (! (refuseGmSynth && device.name.contains ("Microsoft GS")))
            output = backend.openOutput (device.identifier);
    }
    return output;
}

void MidiManager::programOutputChanged() { reopenLegacyOutput (LegacyMidiSelector::output, programOutput, false); }

void MidiManager::notesOutputChanged() { reopenLegacyOutput (LegacyMidiSelector::notesOutput, notesOutput, true); }

void MidiManager::inputSelectionChanged()
{
    // Stores the selection and reopens the inputs. Unlike the output handlers, it does not call
    // settingsChanged.
    auto& c = choice (LegacyMidiSelector::input);
    SavedMidiDeviceSelection saved { c.savedIdentifier, c.savedName };
    storeSelectedMidiDevice (c.selectedItemId, c.devices, saved);
    c.savedIdentifier = saved.identifier;
    c.savedName = saved.name;
    reopenNamedMidiInputs();
}

juce::StringArray MidiManager::wantedInputs (const juce::Array<juce::MidiDeviceInfo>& devices) const
{
    juce::StringArray wanted;

    // A CC recording takes the Control Changes of every device.
    if (ccRecordingActive.load())
    {
        // While CC recording runs, every listed input is wanted, whatever the routes say.
        for (const auto& device : devices)
            wanted.addIfNotAlreadyThere (device.identifier);
        return wanted;
    }

    // With no input routes the legacy input choice decides, and only when something was saved.
    if (routes.inputs.empty())
    {
        const auto& c = getLegacyChoice (LegacyMidiSelector::input);
        const int index = findMidiDeviceIndex (devices, c.savedIdentifier, c.savedName);
        if (index >= 0 && (c.savedIdentifier.isNotEmpty() || c.savedName.isNotEmpty()))
            wanted.add (devices.getReference (index).identifier);
        return wanted;
    }

    // Otherwise each enabled route whose device is present adds that device once.
    for (const auto& route : routes.inputs)
        if (route.enabled && route.hasDevice())
            if (const int index = findMidiDeviceIndex (devices, route.deviceIdentifier, route.deviceName); index >= 0)
                wanted.addIfNotAlreadyThere (devices.getReference (index).identifier);
    return wanted;
}

void MidiManager::reopenNamedMidiInputs()
{
    // Only the devices no longer wanted are closed; enabling one that is open changes nothing.
    const auto devices = backend.getAvailableInputs();
    const auto wanted = wantedInputs (devices);
    // Unwanted devices are switched off first, then every wanted one is enabled.
    for (const auto& device : devices)
        if (! wanted.contains (device.identifier))
            backend.setInputEnabled (device.identifier, false);
    for (const auto& identifier : wanted)
        backend.setInputEnabled (identifier, true);
}

void MidiManager::syncLegacySelectorsFromFirstRoute (NamedMidiRouteKind kind)
{
    const auto& list = routes.forKind (kind);
    if (list.empty() || copyingFirstRoute)
        return;

    const auto route = list.front();
    // An OSC lighting route has no device to copy.
    if (kind == NamedMidiRouteKind::Lighting && route.usesOsc())
        return;

    // Each choice's handler below would save; the edit that asked for the copy saves once.
    const juce::ScopedValueSetter<bool> copying (copyingFirstRoute, true);
    // Clamped to 1..16; a route channel of 0 becomes 1.
    const int channel = juce::jlimit (1, 16, route.channel);

    const auto which = kind == NamedMidiRouteKind::Input    ? LegacyMidiSelector::input
                     : kind == NamedMidiRouteKind::Notes    ? LegacyMidiSelector::notesOutput
                     : kind == NamedMidiRouteKind::Lighting ? LegacyMidiSelector::lightingOutput
                                                            : LegacyMidiSelector::output;
    auto& c = choice (which);
    const int itemId = getRouteDeviceItemId (route, c.devices);
    // deviceChanged decides whether the matching handler runs below, as a user's pick in that
    // selector would.
    bool deviceChanged = itemId != c.selectedItemId;
    c.selectedItemId = itemId;
    // A device the choice's list lacks becomes the saved one, so its missing item names it.
    if (itemId == missingMidiDeviceItemId && ! (SavedMidiDeviceSelection { c.savedIdentifier, c.savedName }
                                                == SavedMidiDeviceSelection { route.deviceIdentifier, route.deviceName }))
    {
        c.savedIdentifier = route.deviceIdentifier;
        c.savedName = route.deviceName;
        deviceChanged = true;
    }

    // As a selector does: its handler runs when the choice changed.
    switch (which)
    {
        case LegacyMidiSelector::input:
            // The input and program choices take the route's channel even when the device is
            // unchanged. The notes choice takes none, and lighting passes both the channel and
            // deviceChanged to its callback.
            remoteListenChannel = channel;
            if (deviceChanged)
                inputSelectionChanged();
            break;
        case LegacyMidiSelector::output:
            programChannel = channel;
            if (deviceChanged)
                programOutputChanged();
            break;
        case LegacyMidiSelector::notesOutput:
            if (deviceChanged)
                notesOutputChanged();
            break;
        case LegacyMidiSelector::lightingOutput:
            if (onFirstLightingRouteCopied != nullptr)
                onFirstLightingRouteCopied (channel, deviceChanged);
            break;
    }

    // Called even when nothing changed, so views showing the choices always refresh.
    if (onLegacyChoicesChanged != nullptr)
        onLegacyChoicesChanged();
}

//==================================================================================
SongMidiRoutes MidiManager::getSongMidiRoutes() const
{
    // Only output and notes routes take part in song MIDI assignments.
    return SongMidiRoutes::fromRoutes (routes.outputs, routes.notes);
}

juce::String MidiManager::buildMidiAssignmentsXml (const PlaylistItem& item) const
{
    return ::buildMidiAssignmentsXml (item);
}

bool MidiManager::parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const
{
    // The ".cc.txt" override belongs to the setlist reader, which knows whether it read one.
    return ::parseMidiAssignmentsXml (item, text, getSongMidiRoutes());
}

void MidiManager::migrateLegacyMidiEvents (PlaylistItem& item) const
{
    ::migrateLegacyMidiEvents (item, getSongMidiRoutes());
}

void MidiManager::syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const
{
    ::syncLegacyMidiEventsFromRoutes (item, getSongMidiRoutes());
}

void MidiManager::readCcAutomationFile (PlaylistItem& item) const
{
    ::readCcAutomationFile (item);
}

void MidiManager::readNoteAutomationFile (PlaylistItem& item) const
{
    ::readNoteAutomationFile (item);
}

void MidiManager::readLightingAutomationFile (PlaylistItem& item) const
{
    ::readLightingAutomationFile (item);
}

void MidiManager::writeCcAutomationFile (const PlaylistItem& item) const
{
    // A failed write leaves the old file whole and is not reported.
    ::writeCcAutomationFile (item);
}

//==================================================================================
void MidiManager::applySettings (const AppSettings& s)
{
    // Captured before the saved devices are overwritten, so the input check below can compare old
    // and new.
    const auto legacyInputBefore = SavedMidiDeviceSelection { getLegacyChoice (LegacyMidiSelector::input).savedIdentifier,
                                                              getLegacyChoice (LegacyMidiSelector::input).savedName };
    for (size_t i = 0; i < legacyChoices.size(); ++i)
    {
        legacyChoices[i].savedIdentifier = s.savedMidiDevices[i].identifier;
        legacyChoices[i].savedName = s.savedMidiDevices[i].name;
    }

    programChannel = s.dazodMidiChannel;
    remoteListenChannel = s.dazodRemoteListenChannel;

    // Compared before the assignment below overwrites the old slots.
    const bool learnChanged = learnAssignments != s.midiLearn;
    learnAssignments = s.midiLearn;

    // Inputs count as changed when the input routes differ, or, with no input routes, when the
    // legacy saved input did.
    const bool inputsChanged = routes.inputs != s.routes.inputs
                               || (s.routes.inputs.empty() && ! (legacyInputBefore == s.savedMidiDevices[(size_t) LegacyMidiSelector::input]));
    // setRoutes already republishes the input view, so a learn-only change republishes it only
    // when the routes are equal.
    if (routes != s.routes)
        setRoutes (s.routes);
    else if (learnChanged)
        publishInputView();

    // An input closed and opened again loses what arrives meanwhile: only a change reopens.
    if (! settingsApplied || inputsChanged)
        reopenNamedMidiInputs();
    // Set after the first call, so only the first apply reopens the inputs unconditionally.
    settingsApplied = true;
}

void MidiManager::storeSettings (AppSettings& s) const
{
    // The item ids are saved alongside the devices, so a selector can be restored to the same
    // position; channels, learn slots and routes are copied whole.
    for (size_t i = 0; i < legacyChoices.size(); ++i)
    {
        s.savedMidiDevices[i] = { legacyChoices[i].savedIdentifier, legacyChoices[i].savedName };
        s.selectorItemIds[i] = legacyChoices[i].selectedItemId;
    }

    s.dazodMidiChannel = programChannel;
    s.dazodRemoteListenChannel = remoteListenChannel;
    s.midiLearn = learnAssignments;
    s.routes = routes;
}
