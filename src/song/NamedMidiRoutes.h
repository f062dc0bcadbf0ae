#pragma once

#include "common/JuceHeaders.h"

#include <vector>

enum class NamedMidiRouteKind
{
    Input = 0,
    Output = 1,
    Notes = 2,
    Lighting = 3
};

// The four kinds in list and file order.
constexpr NamedMidiRouteKind namedMidiRouteKinds[] = { NamedMidiRouteKind::Input, NamedMidiRouteKind::Output,
                                                      NamedMidiRouteKind::Notes, NamedMidiRouteKind::Lighting };

enum class LightingTimelineSyncMode
{
    GenericMidi = 0,
    CueByMidiNote = 1,
    MaestroDmxMidi = 2,
    NoLightingChase = 3
};

enum class LightingTransportMode
{
    Midi = 0,
    Osc = 1
};

enum class LightingOscProfile
{
    MaestroDmxOsc = 0,
    GenericOscCue = 1
};

// The MaestroDMX receiver announces itself under this local name.
extern const char* const defaultLightingOscHost;
constexpr int defaultLightingOscPort = 7672;
extern const char* const defaultLightingOscCueAddress;

// One named MIDI or OSC route. Every route carries the lighting fields; only lighting
// routes use them.
struct NamedMidiRoute
{
    juce::String id;
    juce::String name;
    juce::String deviceIdentifier;
    juce::String deviceName;
    int channel = 1;
    bool enabled = false;
    int lightingTimelineSyncMode = (int)LightingTimelineSyncMode::GenericMidi;
    int lightingTransportMode = (int)LightingTransportMode::Midi;
    int lightingOscProfile = (int)LightingOscProfile::MaestroDmxOsc;
    juce::String lightingOscHost{defaultLightingOscHost};
    int lightingOscPort = defaultLightingOscPort;
    juce::String lightingOscCueAddress{defaultLightingOscCueAddress};

    bool usesOsc() const noexcept { return lightingTransportMode == (int)LightingTransportMode::Osc; }
    bool hasDevice() const { return deviceIdentifier.isNotEmpty() || deviceName.isNotEmpty(); }

    bool operator== (const NamedMidiRoute& o) const
    {
        return id == o.id && name == o.name && deviceIdentifier == o.deviceIdentifier && deviceName == o.deviceName
               && channel == o.channel && enabled == o.enabled && lightingTimelineSyncMode == o.lightingTimelineSyncMode
               && lightingTransportMode == o.lightingTransportMode && lightingOscProfile == o.lightingOscProfile
               && lightingOscHost == o.lightingOscHost && lightingOscPort == o.lightingOscPort
               && lightingOscCueAddress == o.lightingOscCueAddress;
    }
    bool operator!= (const NamedMidiRoute& o) const { return ! (*this == o); }
};

// The four route lists in kind order.
struct NamedMidiRouteLists
{
    std::vector<NamedMidiRoute> inputs, outputs, notes, lighting;

    std::vector<NamedMidiRoute>& forKind (NamedMidiRouteKind kind);
    const std::vector<NamedMidiRoute>& forKind (NamedMidiRouteKind kind) const;

    bool operator== (const NamedMidiRouteLists& o) const
    {
        return inputs == o.inputs && outputs == o.outputs && notes == o.notes && lighting == o.lighting;
    }
    bool operator!= (const NamedMidiRouteLists& o) const { return ! (*this == o); }
};

// A fresh route id: the 32 lower-case hex digits of a random UUID.
juce::String makeNamedMidiRouteId();

// "Main MIDI", "MIDI Output 2", ... for a route without a name at that list index.
juce::String getDefaultMidiRouteName (NamedMidiRouteKind kind, int index);

// The label shown for a route: its name, else its default name.
juce::String getMidiRouteLabel (const NamedMidiRoute& route, NamedMidiRouteKind kind, int index);

// A route as the Add button makes it; the channel is the kind's current default channel.
NamedMidiRoute makeNewNamedMidiRoute (NamedMidiRouteKind kind, int index, int defaultChannel);

// The DAZOD_MIDI_ROUTES document.
juce::String writeNamedMidiRoutesXml (const NamedMidiRouteLists& lists);

// Far more routes in one list than a rig has; a document holding more keeps the first ones.
constexpr int maxNamedMidiRoutesPerList = 500;

// What a read of the route document found.
struct NamedMidiRoutesRead
{
    bool readWhole = true;   // false: writing the lists back would lose what was not read
    bool overCap = false;    // a list held more than maxNamedMidiRoutesPerList routes: the first were kept
};

// Returns false and leaves the lists untouched when the text is empty, malformed or has
// another root; otherwise replaces all four lists (a missing group leaves its list empty).
// A damaged document (cut off, too deep, too large) keeps the complete groups before the
// damage, when they hold a route; a list over maxNamedMidiRoutesPerList keeps its first routes.
// Either is not read whole, as a document that could not be read at all is not: writing the
// lists back would lose what was not read.
bool readNamedMidiRoutesXml (const juce::String& text, NamedMidiRouteLists& lists, NamedMidiRoutesRead* read = nullptr);

// A device picked by one of the four older single-device selectors.
struct SavedMidiDeviceSelection
{
    juce::String identifier;
    juce::String name;

    bool isEmpty() const { return identifier.isEmpty() && name.isEmpty(); }
    bool operator== (const SavedMidiDeviceSelection& other) const { return identifier == other.identifier && name == other.name; }
};

// What an empty list is seeded from: the single-device selections and channels.
struct LegacyMidiRouteSource
{
    SavedMidiDeviceSelection input, output, notes, lighting;
    int remoteListenChannel = 15;
    int midiChannel = 1;
    int lightingChannel = 16;
};

// Gives every empty list one route made from the older single-device settings, so that
// each list holds at least one route. Lists that hold routes are left alone.
void ensureDefaultMidiRoutes (NamedMidiRouteLists& lists, const LegacyMidiRouteSource& source);
