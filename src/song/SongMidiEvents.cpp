/*
 * Converts a song's per-route MIDI events to and from an XML assignments document, and keeps the
 * older single-route fields (programChange, legacyCcEvents, legacyNoteEvents) in step with them.
 * Reading goes from text to parseMidiAssignmentsDocument, then to readMidiAssignmentsDocument,
 * which keeps the valid groups and the mixer part, then to applyMidiAssignmentsReading. That last
 * step replaces the song's groups, reattaches an output group whose route was deleted, drops empty
 * duplicates, optionally lays sidecar CC events onto the first output route, and syncs the legacy
 * fields last. Writing builds the same document from item.routeEvents and appends the external
 * mixer element.
 */
#include "song/SongMidiEvents.h"
#include "song/MidiAssignmentsReading.h"
#include "song/ExternalMixerXml.h"
#include "common/DocumentXml.h"

namespace
{
const juce::Identifier rootTag { "DAZOD_MIDI_ASSIGNMENTS" }, routeTag { "ROUTE" }, pcTag { "PC_EVENT" },
                       ccTag { "CC" }, noteTag { "NOTE" };

// Clamps to the MIDI data-byte range: 200 becomes 127 and -5 becomes 0.
int dataByte (int value) { return juce::jlimit (0, 127, value); }

MidiRouteEvents readRouteElement (const juce::XmlElement& e)
{
    MidiRouteEvents group;
    group.routeId = e.getStringAttribute ("id");
    // Kept only when 1-3 (see readMidiAssignmentsDocument).
    group.type = static_cast<NamedMidiRouteKind> (intAttributeOr (e, "type", (int) NamedMidiRouteKind::Output));
    // -1 means the route has no program. Anything lower, such as -7, becomes -1.
    group.pc = juce::jlimit (-1, 127, intAttributeOr (e, "pc", -1));

    // Child tags other than the three event kinds are ignored. Events keep their document order
    // and are not sorted by time.
    for (auto* child : e.getChildIterator())
    {
        if (child->hasTagName (pcTag))
        {
            MidiProgramChangeEvent event;
            event.number = dataByte (intAttributeOr (*child, "number", 0));
            event.timeSeconds = doubleAttributeOr (*child, "time", 0.0);
            group.pcEvents.add (event);
        }
        else if (child->hasTagName (ccTag))
        {
            MidiCcEvent event;
            event.controller = dataByte (intAttributeOr (*child, "controller", 0));
            event.value = dataByte (intAttributeOr (*child, "value", 0));
            event.timeSeconds = doubleAttributeOr (*child, "time", 0.0);
            group.ccEvents.add (event);
        }
        else if (child->hasTagName (noteTag))
        {
            MidiNoteEvent event;
            event.on = boolAttributeOr (*child, "on", false);
            // Missing attributes default to channel 1, note 60 and velocity 100.
            event.channel = juce::jlimit (1, 16, intAttributeOr (*child, "channel", 1));
            event.number = dataByte (intAttributeOr (*child, "number", 60));
            event.velocity = dataByte (intAttributeOr (*child, "velocity", 100));
            event.timeSeconds = doubleAttributeOr (*child, "time", 0.0);
            group.noteEvents.add (event);
        }
    }
    return group;
}

// Points a song's output events that lost their route at the first output route. A group
// whose route still exists stays where it is, even when it is not the first route.
void retargetOrphanedOutputGroup (PlaylistItem& item, const SongMidiRoutes& routes)
{
    const auto first = routes.firstOutputId();
    // When there are no output routes, or the first route already has a group, nothing moves,
    // since moving would leave two groups on one route.
    if (first.isEmpty() || findRouteEvents (item, NamedMidiRouteKind::Output, first) != nullptr)
        return;

    MidiRouteEvents* chosen = nullptr;
    for (auto& group : item.routeEvents)
    {
        if (group.type != NamedMidiRouteKind::Output || routes.outputIds.contains (group.routeId))
            continue;
        // An orphan whose program matches the song's programChange wins, and otherwise the first
        // orphan does. For example, orphans with pc 5 and pc 9 and programChange 9 pick the
        // second.
        if (group.pc == item.programChange)
        {
            chosen = &group;
            break;
        }
        if (chosen == nullptr)
            chosen = &group;
    }

    // Only one orphan is moved. The others keep their dead ids and may be removed by
    // dropStaleDuplicates next.
    if (chosen != nullptr)
        chosen->routeId = first;
}

// Drops an empty output group left on a deleted route when a current route carries its program.
void dropStaleDuplicates (PlaylistItem& item, const SongMidiRoutes& routes)
{
    auto& groups = item.routeEvents;
    // An index loop is used because erase shifts later groups, so i advances only when nothing was
    // removed.
    for (size_t i = 0; i < groups.size();)
    {
        const auto& g = groups[i];
        bool stale = g.type == NamedMidiRouteKind::Output && ! routes.outputIds.contains (g.routeId) && g.pc >= 0
                  && g.pcEvents.isEmpty() && g.ccEvents.isEmpty() && g.noteEvents.isEmpty();

        if (stale)
        {
            stale = false;
            // A candidate is confirmed only when another group on a current output route carries
            // the same program. For example, an empty pc 12 group on a deleted route goes when a
            // live route's group also has pc 12.
            for (size_t j = 0; j < groups.size() && ! stale; ++j)
                stale = j != i && groups[j].type == NamedMidiRouteKind::Output && groups[j].pc == g.pc
                     && routes.outputIds.contains (groups[j].routeId);
        }

        if (stale)
            groups.erase (groups.begin() + (std::ptrdiff_t) i);
        else
            ++i;
    }
}
}

SongMidiRoutes SongMidiRoutes::fromRoutes (const std::vector<NamedMidiRoute>& outputs,
                                           const std::vector<NamedMidiRoute>& notes)
{
    SongMidiRoutes routes;
    // Only the ids are kept, in the order of the given route lists.
    for (const auto& r : outputs)
        routes.outputIds.add (r.id);
    for (const auto& r : notes)
        routes.notesIds.add (r.id);
    return routes;
}

MidiRouteEvents* findRouteEvents (PlaylistItem& item, NamedMidiRouteKind kind, const juce::String& routeId)
{
    // The first match wins, so a second group with the same kind and id is never found here.
    for (auto& group : item.routeEvents)
        if (group.type == kind && group.routeId == routeId)
            return &group;
    return nullptr;
}

const MidiRouteEvents* findRouteEvents (const PlaylistItem& item, NamedMidiRouteKind kind, const juce::String& routeId)
{
    // Reuses the non-const search and hands the result back as const, so the item is not changed
    // through it.
    return findRouteEvents (const_cast<PlaylistItem&> (item), kind, routeId);
}

MidiRouteEvents* findOrAddRouteEvents (PlaylistItem& item, NamedMidiRouteKind kind, const juce::String& routeId, bool create)
{
    if (auto* existing = findRouteEvents (item, kind, routeId))
        return existing;
    // An empty route id never gets a group, even when create is set.
    if (! create || routeId.isEmpty())
        return nullptr;

    MidiRouteEvents group;
    group.routeId = routeId;
    group.type = kind;
    group.pc = -1;
    item.routeEvents.push_back (std::move (group));
    // The pointer is into the routeEvents vector, so a later push_back may reallocate and leave it
    // dangling.
    return &item.routeEvents.back();
}

juce::String buildMidiAssignmentsXml (const PlaylistItem& item)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", 1);

    for (const auto& group : item.routeEvents)
    {
        // A group with no id is skipped, matching the reader, which drops such groups.
        if (group.routeId.isEmpty())
            continue;

        auto* route = root.createNewChildElement (routeTag);
        route->setAttribute ("id", group.routeId);
        route->setAttribute ("type", (int) group.type);
        route->setAttribute ("pc", group.pc);

        for (const auto& e : group.pcEvents)
        {
            auto* x = route->createNewChildElement (pcTag);
            setNumberAttribute (*x, "time", e.timeSeconds);
            x->setAttribute ("number", e.number);
        }
        for (const auto& e : group.ccEvents)
        {
            auto* x = route->createNewChildElement (ccTag);
            setNumberAttribute (*x, "time", e.timeSeconds);
            x->setAttribute ("controller", e.controller);
            x->setAttribute ("value", e.value);
        }
        for (const auto& e : group.noteEvents)
        {
            auto* x = route->createNewChildElement (noteTag);
            setNumberAttribute (*x, "time", e.timeSeconds);
            setOneOrZeroAttribute (*x, "on", e.on);
            x->setAttribute ("channel", e.channel);
            x->setAttribute ("number", e.number);
            x->setAttribute ("velocity", e.velocity);
        }
    }

    // The mixer element comes after every route, and release hands its ownership to root.
    root.addChildElement (makeExternalMixerElement (item).release());
    return root.toString();
}

bool haveSameMidiAssignments (const PlaylistItem& a, const PlaylistItem& b)
{
    // The stems' recalls only, as the mixer element writes them.
    const auto stemCount = [] (const PlaylistItem& i) { return i.stems.isEmpty() ? i.stemFiles.size() : i.stems.size(); };
    // Both songs must also agree on using stem records, so three stem records never equal three
    // plain stemFiles.
    if (stemCount (a) != stemCount (b) || a.stems.isEmpty() != b.stems.isEmpty())
        return false;
    for (int i = 0; i < a.stems.size(); ++i)
        if (! (a.stems.getReference (i).recall == b.stems.getReference (i).recall))
            return false;

    // routeEvents is compared as a vector, so the same groups in a different order are unequal.
    return a.routeEvents == b.routeEvents && a.mixerKind == b.mixerKind && a.mixerRecallOnPlay == b.mixerRecallOnPlay
        && a.trackRecall == b.trackRecall && a.vocalSpace == b.vocalSpace && a.vocalDynamics == b.vocalDynamics
        && a.fxSlots == b.fxSlots && a.singers == b.singers && a.selectedVocalChannel == b.selectedVocalChannel
        && a.selectedFxSlot == b.selectedFxSlot && a.performanceEq == b.performanceEq;
}

bool parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text, const SongMidiRoutes& routes,
                              bool ccSidecarRead)
{
    const auto root = parseMidiAssignmentsDocument (text);
    // When no document could be parsed, this returns false and leaves the item untouched.
    return applyMidiAssignmentsDocument (item, root.get(), routes, ccSidecarRead);
}

std::shared_ptr<const juce::XmlElement> parseMidiAssignmentsDocument (const juce::String& text)
{
    return parseEmbeddedDocument (text, rootTag.toString());
}

bool applyMidiAssignmentsDocument (PlaylistItem& item, const juce::XmlElement* root, const SongMidiRoutes& routes,
                                   bool ccSidecarRead)
{
    if (root == nullptr)
        return false;
    const auto reading = readMidiAssignmentsDocument (*root);
    return applyMidiAssignmentsReading (item, &reading, routes, ccSidecarRead);
}

MidiAssignmentsReading readMidiAssignmentsDocument (const juce::XmlElement& root)
{
    MidiAssignmentsReading reading;
    for (auto* route : root.getChildWithTagNameIterator (routeTag))
    {
        auto group = readRouteElement (*route);
        // A group without an id, or with a type outside Output through Lighting, is dropped
        // together with all its events.
        if (group.routeId.isNotEmpty() && group.type >= NamedMidiRouteKind::Output && group.type <= NamedMidiRouteKind::Lighting)
            reading.groups.push_back (std::move (group));
    }

    // Without an EXTERNAL_MIXER child, reading.mixer stays empty and the apply step leaves the
    // song's mixer settings as they were.
    if (auto* mixer = root.getChildByName ("EXTERNAL_MIXER"))
        reading.mixer = readExternalMixerReading (*mixer);
    return reading;
}

bool applyMidiAssignmentsReading (PlaylistItem& item, const MidiAssignmentsReading* reading, const SongMidiRoutes& routes,
                                  bool ccSidecarRead)
{
    if (reading == nullptr)
        return false;
    // This is copied before anything changes, because syncLegacyMidiEventsFromRoutes at the end
    // overwrites legacyCcEvents. When ccSidecarRead is set, these copied events go to the first
    // output route.
    const auto sidecarCcEvents = item.legacyCcEvents;

    // Every group is replaced, so any group not in the document is lost.
    item.routeEvents = reading->groups;
    if (reading->mixer.has_value())
        applyExternalMixerReading (item, *reading->mixer);

    // Retargeting runs first, so a moved group already counts as being on a current route when
    // dropStaleDuplicates looks for a twin.
    retargetOrphanedOutputGroup (item, routes);
    dropStaleDuplicates (item, routes);

    // The sidecar's CC events replace whatever CC events the document gave the first output route,
    // creating that group if needed. Their sent flags are cleared so they fire again from the
    // start.
    if (ccSidecarRead && ! routes.outputIds.isEmpty())
    {
        auto* group = findOrAddRouteEvents (item, NamedMidiRouteKind::Output, routes.firstOutputId(), true);
        group->ccEvents = sidecarCcEvents;
        for (auto& e : group->ccEvents)
            e.sent = false;
    }

    syncLegacyMidiEventsFromRoutes (item, routes);
    return true;
}

void migrateLegacyMidiEvents (PlaylistItem& item, const SongMidiRoutes& routes)
{
    // Only a song with no groups at all is migrated, and one that already has any group is left as
    // it is.
    if (! item.routeEvents.empty())
        return;

    if (! routes.outputIds.isEmpty())
    {
        MidiRouteEvents group;
        group.routeId = routes.firstOutputId();
        group.type = NamedMidiRouteKind::Output;
        // The legacy program is clamped to 0-127, so a migrated output group always carries a
        // program, unlike the -1 of a new group.
        group.pc = juce::jlimit (0, 127, item.programChange);
        group.ccEvents = item.legacyCcEvents;
        item.routeEvents.push_back (std::move (group));
    }

    // A notes group is made only when the song has legacy note events to put in it.
    if (! routes.notesIds.isEmpty() && ! item.legacyNoteEvents.isEmpty())
    {
        MidiRouteEvents group;
        group.routeId = routes.firstNotesId();
        group.type = NamedMidiRouteKind::Notes;
        group.pc = -1;
        group.noteEvents = item.legacyNoteEvents;
        item.routeEvents.push_back (std::move (group));
    }
}

void syncLegacyMidiEventsFromRoutes (PlaylistItem& item, const SongMidiRoutes& routes)
{
    if (! routes.outputIds.isEmpty())
    {
        if (const auto* group = findRouteEvents (std::as_const (item), NamedMidiRouteKind::Output, routes.firstOutputId()))
        {
            // A route with no program (-1) is stored as program 0 in the legacy field.
            item.programChange = group->pc < 0 ? 0 : group->pc;
            item.legacyCcEvents = group->ccEvents;
        }
    }

    // When no matching group exists, the legacy fields keep their values.
    if (! routes.notesIds.isEmpty())
        if (const auto* group = findRouteEvents (std::as_const (item), NamedMidiRouteKind::Notes, routes.firstNotesId()))
            item.legacyNoteEvents = group->noteEvents;
}

void markRouteEventsSentBefore (PlaylistItem& item, double mediaSeconds)
{
    // An event counts as passed only when it lies more than 1 ms before the position. At
    // mediaSeconds 10.0, an event at 9.998 is marked sent, but one at 9.9995 is not and will still
    // play.
    auto passed = [mediaSeconds] (double eventTime) { return mediaSeconds - 0.001 > eventTime; };

    for (auto& group : item.routeEvents)
    {
        // Every flag is recomputed, so seeking backwards clears the sent flags of events after the
        // new position.
        for (auto& e : group.pcEvents)
            e.sent = passed (e.timeSeconds);
        for (auto& e : group.ccEvents)
            e.sent = passed (e.timeSeconds);
        for (auto& e : group.noteEvents)
            e.sent = passed (e.timeSeconds);
    }
}
