/*
 * Turns a song's route event groups into a SongEventPlan and steps it on the audio thread.
 * buildSongEventPlan resolves each group's route and open output, flattens its events into one
 * events array with a parallel sent array, and records each group's slice. sendDueEvents walks
 * every slice at a media time, sending each due event and setting its flag. markPlanSentUpTo
 * rewrites the flags for a seek.
 */
#include "midi/SongEventPlan.h"

#include "midi/MidiRouteOutputs.h"

const NamedMidiRoute* findNamedMidiRoute (const NamedMidiRouteLists& routes, NamedMidiRouteKind kind, const juce::String& id)
{
    // Only kind values 0..3 are looked up; any other value cast into the enum gives null instead
    // of being passed to forKind.
    if (! juce::isPositiveAndBelow ((int) kind, 4))
        return nullptr;
    for (const auto& route : routes.forKind (kind))
        if (route.id == id)
            return &route;
    return nullptr;
}

std::unique_ptr<SongEventPlan> buildSongEventPlan (const std::vector<MidiRouteEvents>& groups,
                                                   bool recordedLightingAutomation,
                                                   const NamedMidiRouteLists& routes,
                                                   const MidiRouteOutputs& outputs,
                                                   const juce::String& silencedLightingRoute)
{
    auto plan = std::make_unique<SongEventPlan>();
    // The plan keeps the generation the outputs table had when it was built.
    plan->outputsGeneration = outputs.getGeneration();

    // Clamps every data byte: a stored 200 becomes 127 and -1 becomes 0.
    const auto data = [] (int v) { return juce::jlimit (0, 127, v); };

    for (const auto& g : groups)
    {
        // Lighting groups are dropped when the song does not use recorded automation, or when they
        // belong to the silenced route. An empty silenced name silences none.
        if (g.type == NamedMidiRouteKind::Lighting
            && (! recordedLightingAutomation || (silencedLightingRoute.isNotEmpty() && g.routeId == silencedLightingRoute)))
            continue;
        // Kinds outside Output..Lighting, such as Input, have nothing to send.
        if (g.type < NamedMidiRouteKind::Output || g.type > NamedMidiRouteKind::Lighting)
            continue;

        const auto* route = findNamedMidiRoute (routes, g.type, g.routeId);
        if (route == nullptr)
            continue;

        SongEventPlan::Group group;
        // OSC lighting groups need no MIDI output; their events are kept only so they are flagged
        // when due.
        group.markOnly = g.type == NamedMidiRouteKind::Lighting && route->usesOsc();
        if (! group.markOnly)
        {
            group.output = outputs.findForRoute (*route);
            // A MIDI group whose route has no open output is dropped whole, and its events stay
            // unsent.
            if (group.output == nullptr)
                continue;
        }

        const int channel = juce::jlimit (1, 16, route->channel);
        group.firstEvent = (int) plan->events.size();

        const auto add = [&] (double seconds, bool sent, const juce::MidiMessage& m)
        {
            // The time is stored in both units here, so the audio-thread pass only multiplies the
            // current time once.
            plan->events.push_back ({ seconds, seconds * 1000.0, m });
            // The flag starts from the event's own sent state, so anything already sent before a
            // rebuild is not sent again.
            plan->sent.push_back (sent ? 1 : 0);
        };

        // Within a group, program changes come first, then control changes, then notes. At equal
        // times the pass therefore sends them in that order. Note Offs carry velocity 0.
        for (const auto& e : g.pcEvents)
            add (e.timeSeconds, e.sent, juce::MidiMessage::programChange (channel, data (e.number)));
        for (const auto& e : g.ccEvents)
            add (e.timeSeconds, e.sent, juce::MidiMessage::controllerEvent (channel, data (e.controller), data (e.value)));
        for (const auto& e : g.noteEvents)
            add (e.timeSeconds, e.sent,
                 e.on ? juce::MidiMessage::noteOn (channel, data (e.number), (juce::uint8) data (e.velocity))
                      : juce::MidiMessage::noteOff (channel, data (e.number), (juce::uint8) 0));

        group.numEvents = (int) plan->events.size() - group.firstEvent;
        plan->groups.push_back (std::move (group));
    }

    return plan;
}

int sendDueEvents (SongEventPlan& plan, double seconds) noexcept
{
    // An event is due when nowMs >= timeMs. At 1.5 s, an event at 1500 ms is due and one at 1500.5
    // ms is not.
    const double nowMs = seconds * 1000.0;
    int handled = 0;

    for (const auto& group : plan.groups)
    {
        const int end = group.firstEvent + group.numEvents;
        for (int i = group.firstEvent; i < end; ++i)
        {
            auto& sent = plan.sent[(size_t) i];
            const auto& event = plan.events[(size_t) i];
            // The three kinds are appended without sorting by time, so every pass scans each
            // group's whole slice.
            if (sent != 0 || nowMs < event.timeMs)
                continue;

            // markOnly groups have no output; their due events are only flagged.
            if (! group.markOnly)
                group.output->sendMessageNow (event.message);
            sent = 1;
            ++handled;
        }
    }

    return handled;
}

void markPlanSentUpTo (SongEventPlan& plan, double seconds, bool alsoClearLater) noexcept
{
    // 1 ms of slack: a seek to 2.0 s also marks an event at 2.0009 s as sent.
    const double limit = seconds + 0.001;
    for (size_t i = 0; i < plan.events.size(); ++i)
    {
        if (plan.events[i].timeSeconds <= limit)
            plan.sent[i] = 1;
        else if (alsoClearLater)
            plan.sent[i] = 0;
    }
}
