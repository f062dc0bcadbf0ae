/*
 * Creates, names, saves and loads the lists of named MIDI routes for four kinds: inputs, outputs,
 * notes and lighting. NamedMidiRouteLists::forKind maps a kind to its vector. The writer and the
 * reader walk namedMidiRouteKinds and index groupTags by the kind's integer value, so the tag
 * order must follow the enum values. The reader builds into a fresh set of lists and replaces the
 * caller's lists only on success. ensureDefaultMidiRoutes then fills any kind that is still empty
 * with one route seeded from the older single-device settings.
 */
#include "song/NamedMidiRoutes.h"

#include "common/SettingsXml.h"

// Used by readRoute when a lighting route lacks these attributes, and the host is also used when
// an OSC route's host is blank.
const char* const defaultLightingOscHost = "maestrodmx.local";
const char* const defaultLightingOscCueAddress = "/show/cue/index";

namespace
{
// Indexed by (int) kind; the device and channel arrays in ensureDefaultMidiRoutes assume the same
// order.
const char* const groupTags[] = {"INPUTS", "OUTPUTS", "NOTES", "LIGHTING"};

int clampChannel (int channel)
{
    return juce::jlimit (1, 16, channel);
}
int clampPort (int port)
{
    return juce::jlimit (1, 65535, port);
}
} // namespace

std::vector<NamedMidiRoute>& NamedMidiRouteLists::forKind (NamedMidiRouteKind kind)
{
    // Output is reached through the break, so any value outside the three named cases also returns
    // outputs.
    switch (kind)
    {
        case NamedMidiRouteKind::Input:
            return inputs;
        case NamedMidiRouteKind::Notes:
            return notes;
        case NamedMidiRouteKind::Lighting:
            return lighting;
        case NamedMidiRouteKind::Output:
            break;
    }
    return outputs;
}

const std::vector<NamedMidiRoute>& NamedMidiRouteLists::forKind (NamedMidiRouteKind kind) const
{
    // Shares the non-const lookup and returns the same vector as const.
    return const_cast<NamedMidiRouteLists&> (*this).forKind (kind);
}

juce::String makeNamedMidiRouteId()
{
    // Returns new lower-case UUID text on each call.
    return juce::Uuid().toString().toLowerCase();
}

juce::String getDefaultMidiRouteName (NamedMidiRouteKind kind, int index)
{
    const auto n = juce::String (index + 1);

    switch (kind)
    {
        case NamedMidiRouteKind::Input:
            return "MIDI Input " + n;
        case NamedMidiRouteKind::Output:
            // The first route of each kind except inputs has its own name; for example, the output
            // at index 1 is "MIDI Output 2".
            return index == 0 ? juce::String ("Main MIDI") : "MIDI Output " + n;
        case NamedMidiRouteKind::Notes:
            return index == 0 ? juce::String ("MIDI Notes") : "Note Output " + n;
        case NamedMidiRouteKind::Lighting:
            return index == 0 ? juce::String ("Stage Lighting") : "Lighting " + n;
    }
    // This is reached only for a kind value outside the four cases.
    return "MIDI Route " + n;
}

juce::String getMidiRouteLabel (const NamedMidiRoute& route, NamedMidiRouteKind kind, int index)
{
    // An empty name falls back to the default for the route's position, so unnamed routes are
    // labelled by index.
    return route.name.isNotEmpty() ? route.name : getDefaultMidiRouteName (kind, index);
}

NamedMidiRoute makeNewNamedMidiRoute (NamedMidiRouteKind kind, int index, int defaultChannel)
{
    NamedMidiRoute route;
    route.id = makeNamedMidiRouteId();
    route.name = getDefaultMidiRouteName (kind, index);
    // The channel is clamped, so 0 becomes 1 and 20 becomes 16.
    route.channel = clampChannel (defaultChannel);
    return route;
}

juce::String writeNamedMidiRoutesXml (const NamedMidiRouteLists& lists)
{
    juce::XmlElement root ("DAZOD_MIDI_ROUTES");
    root.setAttribute ("version", 3);

    for (const auto kind : namedMidiRouteKinds)
    {
        auto* group = root.createNewChildElement (groupTags[(int) kind]);

        // Added at the front, last first: adding each at the end walks the whole list every time.
        const auto& routes = lists.forKind (kind);
        // Walking in reverse while prepending leaves the ROUTE elements in list order.
        for (auto r = routes.rbegin(); r != routes.rend(); ++r)
        {
            const auto& route = *r;
            auto* e = new juce::XmlElement ("ROUTE");
            group->prependChildElement (e);
            e->setAttribute ("id", route.id);
            e->setAttribute ("name", route.name);
            e->setAttribute ("deviceIdentifier", route.deviceIdentifier);
            e->setAttribute ("deviceName", route.deviceName);
            e->setAttribute ("channel", route.channel);
            setBoolAttribute (*e, "enabled", route.enabled);

            if (kind == NamedMidiRouteKind::Lighting)
            {
                // Lighting attributes are clamped on write to the same ranges the reader accepts.
                e->setAttribute ("lightingTimelineSyncMode", juce::jlimit (0, 3, route.lightingTimelineSyncMode));
                e->setAttribute ("lightingTransportMode", juce::jlimit (0, 1, route.lightingTransportMode));
                e->setAttribute ("lightingOscProfile", juce::jlimit (0, 1, route.lightingOscProfile));
                e->setAttribute ("lightingOscHost", route.lightingOscHost);
                e->setAttribute ("lightingOscPort", clampPort (route.lightingOscPort));
                e->setAttribute ("lightingOscCueAddress", route.lightingOscCueAddress);
            }
        }
    }

    return settingsDocumentText (root);
}

static NamedMidiRoute readRoute (const juce::XmlElement& e, NamedMidiRouteKind kind)
{
    NamedMidiRoute route;
    // A route without an id attribute gets a fresh id.
    route.id = e.hasAttribute ("id") ? e.getStringAttribute ("id") : makeNamedMidiRouteId();
    route.name = e.getStringAttribute ("name");
    route.deviceIdentifier = e.getStringAttribute ("deviceIdentifier");
    route.deviceName = e.getStringAttribute ("deviceName");
    route.channel = readIntAttribute (e, "channel", 1, 1, 16);
    // A missing enabled attribute reads as off.
    route.enabled = e.getBoolAttribute ("enabled", false);
    // This is read for every kind, but only lighting routes write it, so other kinds get 0.
    route.lightingTimelineSyncMode = readIntAttribute (e, "lightingTimelineSyncMode", 0, 0, 3);

    if (kind == NamedMidiRouteKind::Lighting)
    {
        route.lightingTransportMode = readIntAttribute (e, "lightingTransportMode", 0, 0, 1);
        route.lightingOscProfile = readIntAttribute (e, "lightingOscProfile", 0, 0, 1);
        route.lightingOscHost = e.getStringAttribute ("lightingOscHost", defaultLightingOscHost);
        route.lightingOscPort = readIntAttribute (e, "lightingOscPort", defaultLightingOscPort, 1, 65535);
        route.lightingOscCueAddress = e.getStringAttribute ("lightingOscCueAddress", defaultLightingOscCueAddress);

        // An OSC route is forced on and gets the default host when its host is blank; otherwise
        // one timeline sync mode pins the channel to 16, whatever channel was stored.
        if (route.usesOsc())
        {
            route.enabled = true;
            if (route.lightingOscHost.trim().isEmpty())
                route.lightingOscHost = defaultLightingOscHost;
        }
        else if (route.lightingTimelineSyncMode == (int)LightingTimelineSyncMode::MaestroDmxMidi)
        {
            route.channel = 16;
        }
    }

    return route;
}

bool readNamedMidiRoutesXml (const juce::String& text, NamedMidiRouteLists& lists, NamedMidiRoutesRead* read)
{
    // Four groups are written; far more is not a document of ours.
    constexpr int maxGroups = 64;
    // The group limit is passed to readSettingsDocument, and its readWhole result starts the
    // reported state.
    auto document = readSettingsDocument (text, "DAZOD_MIDI_ROUTES", maxGroups);
    NamedMidiRoutesRead state;
    state.readWhole = document.readWhole;
    auto& root = document.root;

    NamedMidiRouteLists result;
    size_t routesRead = 0;

    if (root != nullptr)
        for (const auto kind : namedMidiRouteKinds)
            if (auto* group = root->getChildByName (groupTags[(int) kind]))
                for (auto* e : group->getChildWithTagNameIterator ("ROUTE"))
                {
                    auto& list = result.forKind (kind);
                    // Each kind is capped at maxNamedMidiRoutesPerList. The rest of that group is
                    // dropped and the read is marked partial and over the cap, but later groups
                    // are still read.
                    if ((int) list.size() == maxNamedMidiRoutesPerList)
                    {
                        state.readWhole = false;
                        state.overCap = true;
                        break;
                    }
                    list.push_back (readRoute (*e, kind));
                    ++routesRead;
                }

    // The state is reported to the caller even when the function then returns false.
    if (read != nullptr)
        *read = state;

    // A damaged document that kept no route counts as none, as an unreadable one does.
    if (root == nullptr || (! document.readWhole && routesRead == 0))
        return false;

    // The caller's lists change only here, so every failed read keeps the routes already in place.
    lists = std::move (result);
    return true;
}

void ensureDefaultMidiRoutes (NamedMidiRouteLists& lists, const LegacyMidiRouteSource& source)
{
    // Both arrays follow the Input, Output, Notes, Lighting order; the notes route always starts
    // on channel 1.
    const SavedMidiDeviceSelection* devices[] = {&source.input, &source.output, &source.notes, &source.lighting};
    const int channels[] = {source.remoteListenChannel, source.midiChannel, 1, source.lightingChannel};

    for (const auto kind : namedMidiRouteKinds)
    {
        auto& list = lists.forKind (kind);
        // Kinds that already have a route are kept, so a second call changes nothing.
        if (! list.empty())
            continue;

        auto route = makeNewNamedMidiRoute (kind, 0, channels[(int) kind]);
        route.deviceIdentifier = devices[(int) kind]->identifier;
        route.deviceName = devices[(int) kind]->name;
        // The new route is enabled only when a device was saved for that kind.
        route.enabled = ! devices[(int) kind]->isEmpty();
        list.push_back (std::move (route));
    }
}
