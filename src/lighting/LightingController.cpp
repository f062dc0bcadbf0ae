/*
 * Sends a song's lighting cue, stop and show commands to the lighting route the song names, either
 * as OSC packets over UDP or as MIDI on that route's output. When no route output is found, it
 * falls back to one global lighting output that uses the message type, channel, velocity and CC
 * number loaded from the app settings. Blackout is a toggle whose believed state is kept per
 * receiver key, so stop and panic only ever turn it on. OSC sends run on a thread pool. Clearing a
 * song's automation writes the file before the song in memory is changed.
 */
#include "lighting/LightingController.h"

#include "settings/AppSettings.h"
#include "song/LightingAutomationFile.h"
#include "midi/MidiManager.h"
#include "midi/SongEventPlan.h"
#include "song/SongMidiEvents.h"
#include "osc/OscMessage.h"
#include "setlist/SetlistModel.h"

#include <algorithm>

namespace
{
constexpr auto lightingKind = NamedMidiRouteKind::Lighting;

// An OSC route with a profile of 0 or below takes the /show/... commands; other OSC routes get
// only the cue address.
bool isMaestroOsc (const NamedMidiRoute& route) { return route.usesOsc() && route.lightingOscProfile <= 0; }

void pressAndRelease (MidiOutputPort& out, int channel, int note, int velocity)
{
    // Velocity is held at 1 or above, because a note-on with velocity 0 means note-off in MIDI.
    out.sendMessageNow (juce::MidiMessage::noteOn (channel, note, (juce::uint8) juce::jlimit (1, 127, velocity)));
    out.sendMessageNow (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0));
}
} // namespace

LightingController::LightingController (SetlistModel& setlistToUse, MidiManager& midiToUse, UdpSender& udpToUse)
    : setlist (setlistToUse), midi (midiToUse), udp (udpToUse)
{
    // Lighting input reaches the recorder through this tap until the destructor removes it.
    midi.setLightingRecordingTap (&recorder);
    // The first lighting route drives the lighting output and channel that blackout and the
    // route-less cues use.
    midi.onFirstLightingRouteCopied = [this] (int channel, bool deviceChanged)
    {
        setMidiChannel (channel);
        if (deviceChanged)
            midiOutputChanged();
    };
}

// The pool goes first: its running send finishes while the sender still exists.
LightingController::~LightingController()
{
    // The callback is cleared first, so the MIDI manager cannot call back into the controller
    // while it is torn down.
    midi.onFirstLightingRouteCopied = nullptr;
    recorder.stop();
    midi.setLightingRecordingTap (nullptr);
}

const NamedMidiRoute* LightingController::findLightingRoute (const juce::String& routeId) const
{
    // An empty route id gives null without searching the routes.
    return routeId.isEmpty() ? nullptr : findNamedMidiRoute (midi.getRoutes(), lightingKind, routeId);
}

//==================================================================================
void LightingController::songStarted (const PlaylistItem& item)
{
    // A recording goes on into the next song, on that song's own timeline.
    if (recordingActive && findSongRow (setlist.getItems(), item.identity.get()) >= 0
        && std::find (recordedSongs.begin(), recordedSongs.end(), item.identity.get()) == recordedSongs.end())
        recordedSongs.push_back (item.identity.get());

    // A song that is not in the setlist, or is already listed, is not added to the recording.
    const auto* route = findLightingRoute (item.lightingRoute);

    // The show name goes out even for Recorded Automation, because the early return comes after
    // it.
    if (route != nullptr && isMaestroOsc (*route) && item.lightingOscShow.trim().isNotEmpty())
        sendOscString (*route, "/show/name", item.lightingOscShow.trim());

    // Recorded Automation on a MIDI route plays its events from the audio callback instead.
    if (item.lightingMode && ! (route != nullptr && route->usesOsc()))
        return;

    // OSC routes go through sendCue, which picks the generic cue address or the /show/cue/index
    // message.
    if (route != nullptr && route->usesOsc())
    {
        sendCue (item, item.lightingCue);
        return;
    }

    // No route, or a route with no open output, falls back to the global lighting output.
    if (route == nullptr || ! sendOnRouteOutput (*route, item.lightingCue, false))
        sendMidiValue (item.lightingCue);
}

bool LightingController::sendOnRouteOutput (const NamedMidiRoute& route, int value, bool sectionStyle)
{
    auto out = midi.findMidiOutputForRoute (lightingKind, route.id);
    // A false return lets callers fall back to the global output.
    if (out == nullptr)
        return false;

    const int mode = juce::jlimit (0, 3, route.lightingTimelineSyncMode);
    // MaestroDmxMidi mode always uses channel 16; the other modes use the route's channel, clamped
    // to 1 to 16.
    const int channel = mode == (int) LightingTimelineSyncMode::MaestroDmxMidi ? 16 : juce::jlimit (1, 16, route.channel);
    const int v = juce::jlimit (0, 127, value);

    // The audio thread sends the song's events on the same port under this lock.
    const juce::ScopedLock sl (midi.getOutputLock());

    // In MaestroDmxMidi mode, a section-style send below 29 sends nothing and reports false.
    if (mode == (int) LightingTimelineSyncMode::MaestroDmxMidi && sectionStyle && v < 29)
        return false;

    // Both note modes ignore the global message type and always press and release the note.
    if (mode == (int) LightingTimelineSyncMode::CueByMidiNote || mode == (int) LightingTimelineSyncMode::MaestroDmxMidi)
    {
        pressAndRelease (*out, channel, v, noteVelocity);
        return true;
    }

    // The other modes use the global message type, velocity and CC number on the route's own
    // channel.
    switch (messageType)
    {
        case LightingMessageType::note:          pressAndRelease (*out, channel, v, noteVelocity); break;   // a cue note is never left held
        case LightingMessageType::programChange: out->sendMessageNow (juce::MidiMessage::programChange (channel, v)); break;
        default:                                 out->sendMessageNow (juce::MidiMessage::controllerEvent (channel, juce::jlimit (0, 127, ccNumber), v)); break;
    }
    return true;
}

void LightingController::songStopped (const PlaylistItem& item)
{
    const auto* route = findLightingRoute (item.lightingRoute);
    if (route == nullptr)
        return;

    // Generic OSC routes get nothing at stop; MIDI routes get a MIDI Stop on the route's output,
    // under the same lock the audio thread uses.
    if (route->usesOsc())
    {
        if (isMaestroOsc (*route))
            sendOscCommand (*route, "/show/stop");
        return;
    }

    if (auto out = midi.openMidiOutputForRoute (*route))
    {
        const juce::ScopedLock sl (midi.getOutputLock());
        out->sendMessageNow (juce::MidiMessage::midiStop());
    }
}

bool LightingController::sendCue (const PlaylistItem& item, int value, bool)
{
    const auto* route = findLightingRoute (item.lightingRoute);
    if (route == nullptr)
        return false;

    if (route->usesOsc())
    {
        if (! isMaestroOsc (*route))
        {
            auto address = route->lightingOscCueAddress.trim();
            if (address.isEmpty())
                address = "/cue";
            else if (! address.startsWithChar ('/'))
                address = "/" + address;
            sendOscInt (*route, address, value);
            return true;
        }

        // A cue index below 1 is not sent and reports false.
        if (value < 1)
            return false;
        sendOscInt (*route, "/show/cue/index", value);
        // Play follows the cue only while the isSongRunning hook reports a song running.
        if (isSongRunning != nullptr && isSongRunning())
            sendOscCommand (*route, "/show/play");
        return true;
    }

    return sendOnRouteOutput (*route, value, true);
}

void LightingController::sendPlayPause (const PlaylistItem& item)
{
    if (const auto* route = findLightingRoute (item.lightingRoute); route != nullptr && isMaestroOsc (*route))
        sendOscCommand (*route, "/show/play_pause");
}

void LightingController::sendMidiValue (int value)
{
    if (output == nullptr)
        return;

    const int v = juce::jlimit (0, 127, value);
    // The stored fields themselves are clamped in place, so storeSettings later writes back the
    // in-range values.
    midiChannel = juce::jlimit (1, 16, midiChannel);
    noteVelocity = juce::jlimit (1, 127, noteVelocity);
    ccNumber = juce::jlimit (0, 127, ccNumber);

    switch (messageType)
    {
        // Pressed and released: a lighting desk must not be left with a held note.
        case LightingMessageType::note:          pressAndRelease (*output, midiChannel, v, noteVelocity); break;
        case LightingMessageType::programChange: output->sendMessageNow (juce::MidiMessage::programChange (midiChannel, v)); break;
        case LightingMessageType::controlChange: output->sendMessageNow (juce::MidiMessage::controllerEvent (midiChannel, ccNumber, v)); break;
        default:                                 break;
    }
}

//==================================================================================
const PlaylistItem* LightingController::blackoutSong() const
{
    const auto& items = setlist.getItems();
    // The playing row wins; otherwise the selected row is used, and with neither no song is
    // chosen.
    const int playing = playingRow != nullptr ? playingRow() : -1;
    if (juce::isPositiveAndBelow (playing, items.size()))
        return &items.getReference (playing);
    if (const int selected = setlist.getSelectedRow(); juce::isPositiveAndBelow (selected, items.size()))
        return &items.getReference (selected);
    return nullptr;
}

juce::String LightingController::oscReceiverKey (const NamedMidiRoute& route)
{
    // Example: host " desk " with port 0 gives "osc desk:1".
    return "osc " + route.lightingOscHost.trim() + ":" + juce::String (juce::jlimit (1, 65535, route.lightingOscPort));
}

void LightingController::sendBlackout (bool onlyToTurnOn)
{
    const auto* song = blackoutSong();
    const auto* route = song != nullptr ? findLightingRoute (song->lightingRoute) : nullptr;

    if (route != nullptr && route->usesOsc())
    {
        // A generic receiver has no blackout address.
        if (! isMaestroOsc (*route) || route->lightingOscHost.trim().isEmpty())
            return;
        // A receiver with no entry starts as off, since operator[] inserts false.
        auto& on = blackoutStates[oscReceiverKey (*route)];
        if (onlyToTurnOn && on)
            return;
        sendOscCommand (*route, "/triggers/blackout/toggle");
        // The state flips only because a toggle was sent; nothing is read back from the desk.
        on = ! on;
        return;
    }

    // A MIDI blackout goes to the global output, not to the song's route output.
    if (output == nullptr)
        return;
    auto& on = blackoutStates[midiReceiverKey()];
    if (onlyToTurnOn && on)
        return;
    sendMidiValue (blackoutValue);
    on = ! on;
}

void LightingController::toggleBlackout() { sendBlackout (false); }

void LightingController::blackoutForStop() { sendBlackout (true); }

void LightingController::blackoutAfterPanic()
{
    // Without a global MIDI output nothing is sent, even when the song's route uses OSC.
    if (output != nullptr)
        sendBlackout (true);
}

bool LightingController::isBlackoutOn() const
{
    const auto* song = blackoutSong();
    const auto* route = song != nullptr ? findLightingRoute (song->lightingRoute) : nullptr;
    const auto key = route != nullptr && route->usesOsc() ? oscReceiverKey (*route) : midiReceiverKey();
    const auto found = blackoutStates.find (key);
    // A receiver never toggled reads as off.
    return found != blackoutStates.end() && found->second;
}

//==================================================================================
void LightingController::sendOscCommand (const NamedMidiRoute& route, const juce::String& address)
{
    // An empty host or an address without a leading slash is dropped without notice; the two sends
    // below apply the same rule.
    if (route.lightingOscHost.trim().isNotEmpty() && address.startsWithChar ('/'))
        queueOscPacket (route.lightingOscHost, route.lightingOscPort, buildOscQuery (address));
}

void LightingController::sendOscInt (const NamedMidiRoute& route, const juce::String& address, int value)
{
    if (route.lightingOscHost.trim().isNotEmpty() && address.startsWithChar ('/'))
        queueOscPacket (route.lightingOscHost, route.lightingOscPort, buildOscIntMessage (address, value));
}

void LightingController::sendOscString (const NamedMidiRoute& route, const juce::String& address, const juce::String& text)
{
    if (route.lightingOscHost.trim().isNotEmpty() && address.startsWithChar ('/'))
        queueOscPacket (route.lightingOscHost, route.lightingOscPort, buildOscStringMessage (address, text));
}

void LightingController::queueOscPacket (const juce::String& host, int port, const juce::MemoryBlock& bytes)
{
    const auto target = host.trim();
    if (target.isEmpty() || bytes.isEmpty())
        return;

    // The name lookup and the write happen on the pool's thread, never on the message thread.
    oscPool.addJob ([sender = &udp, target, port = juce::jlimit (1, 65535, port), bytes]
    {
        sender->send (target, port, bytes.getData(), bytes.getSize());   // a lost datagram is not retried
    });
}

void LightingController::midiOutputChanged()
{
    output.reset();
    // The old output is released before the newly chosen one is fetched.
    output = midi.lightingOutputChosen();
    // Another receiver: what was sent to the last one says nothing about it.
    blackoutStates.erase (midiReceiverKey());
}


juce::Result LightingController::clearSongAutomation()
{
    const int row = setlist.getSelectedRow();
    // With no selected song there is nothing to clear, and the call succeeds without writing.
    if (row < 0)
        return juce::Result::ok();

    const auto& song = setlist.getItems().getReference (row);

    // The file is written from a cleared copy first: when it fails, the old file is still whole
    // and is read again when the song is selected, the song keeps the events it holds, and the
    // performer hears that nothing was cleared.
    auto cleared = song;
    // A song with no lighting group for its route is written back as it is.
    if (auto* group = findRouteEvents (cleared, NamedMidiRouteKind::Lighting, cleared.lightingRoute))
    {
        group->pcEvents.clear();
        group->ccEvents.clear();
        group->noteEvents.clear();
    }
    const auto written = writeLightingAutomationFile (cleared);
    if (written.failed())
    {
        tell (true, "Clear Lighting Failed",
              written.getErrorMessage() + " The recorded lighting of \"" + song.getDisplayName() + "\" was not cleared.");
        return written;
    }

    MidiRouteEvents before;   // emptied without a copy, freed outside the lock
    // Swapping under the lock means a chase reads either the whole group or none of it.
    setlist.editSongAt (row, SongField::lighting, [this, &before] (PlaylistItem& item)
    {
        if (auto* group = findRouteEvents (item, NamedMidiRouteKind::Lighting, item.lightingRoute))
        {
            // A chase reads the song's groups under this lock.
            const juce::ScopedLock sl (midi.getOutputLock());
            group->pcEvents.swapWith (before.pcEvents);
            group->ccEvents.swapWith (before.ccEvents);
            group->noteEvents.swapWith (before.noteEvents);
        }
    });

    // Listeners hear of the cleared row only after both the file and the song have changed.
    if (onSongAutomationCleared)
        onSongAutomationCleared (row);

    return written;
}

void LightingController::applySettings (const AppSettings& s)
{
    // Values are copied as they are; sendMidiValue clamps them when it first sends.
    messageType = s.lightingMessageType;
    midiChannel = s.lightingMidiChannel;
    noteVelocity = s.lightingNoteVelocity;
    ccNumber = s.lightingCCNumber;
    blackoutValue = s.lightingBlackoutValue;
    recordingInputRouteId = s.lightingRecordingInputRouteId;
}

void LightingController::storeSettings (AppSettings& s) const
{
    s.lightingMessageType = messageType;
    s.lightingMidiChannel = midiChannel;
    s.lightingNoteVelocity = noteVelocity;
    s.lightingCCNumber = ccNumber;
    s.lightingBlackoutValue = blackoutValue;
    s.lightingRecordingInputRouteId = recordingInputRouteId;
}
