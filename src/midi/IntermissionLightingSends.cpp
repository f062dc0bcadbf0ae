/*
 * Sends one program change, control change, note on or note off on a named lighting route, and can
 * schedule the note off that follows a note on. It returns false, sending nothing, when the type
 * or id is invalid, or when the route is missing, disabled, uses OSC, or has no output to open.
 */
#include "midi/MidiManager.h"

// The intermission's cues and recorded lighting events, on the named lighting routes.

bool MidiManager::sendOnLightingRoute (const juce::String& routeId, LightingRouteMessage type, int number, int value, int noteOffAfterMs)
{
    // Only values 1 to 4 of the enum send; none (0) and out-of-range casts do not.
    if ((int) type <= 0 || (int) type > 4 || routeId.isEmpty())
        return false;
    const auto* route = findNamedMidiRoute (routes, NamedMidiRouteKind::Lighting, routeId);
    if (route == nullptr || ! route->enabled || route->usesOsc())
        return false;
    const auto output = openMidiOutputForRoute (*route);
    if (output == nullptr)
        return false;

    // A route's channel of 0 goes out on 1; a number of 200 goes out as 127.
    const int channel = juce::jlimit (1, 16, route->channel);
    const int n = juce::jlimit (0, 127, number);
    {
        const juce::ScopedLock sl (getOutputLock());
        switch (type)
        {
            case LightingRouteMessage::programChange: output->sendMessageNow (juce::MidiMessage::programChange (channel, n)); break;
            case LightingRouteMessage::controlChange: output->sendMessageNow (juce::MidiMessage::controllerEvent (channel, n, juce::jlimit (0, 127, value))); break;
            // The velocity is at least 1, because in MIDI a note on with velocity 0 means note
            // off.
            case LightingRouteMessage::noteOn:        output->sendMessageNow (juce::MidiMessage::noteOn (channel, n, (juce::uint8) juce::jlimit (1, 127, value))); break;
            // Only noteOff can reach here, since the type was checked to be 1 to 4.
            default:                                  output->sendMessageNow (juce::MidiMessage::noteOff (channel, n, (juce::uint8) 0)); break;
        }
    }

    // The delayed call passes 0 as its delay, so the note off schedules nothing more; the weak
    // reference drops it if the manager has been deleted.
    if (type == LightingRouteMessage::noteOn && noteOffAfterMs > 0)
        juce::Timer::callAfterDelay (noteOffAfterMs, [weak = juce::WeakReference<MidiManager> (this), routeId, n]
        {
            // The route as it is then: its channel now, its device opened again if a stop closed it.
            if (auto* self = weak.get())
                self->sendOnLightingRoute (routeId, LightingRouteMessage::noteOff, n, 0, 0);
        });
    // True means the message went out now; the later note off can still fail on its own.
    return true;
}
