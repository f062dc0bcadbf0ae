#pragma once

#include "common/JuceHeaders.h"
#include "song/NamedMidiRoutes.h"
#include "song/PlaylistItem.h"

#include <memory>
#include <vector>

// A song's timed MIDI events grouped by named route, their MIDI assignments document
// (DAZOD_MIDI_ASSIGNMENTS, the "MIDIROUTES=" value of a setlist line), and the legacy
// per-song fields they are migrated from and mirrored into.

// The ids of the current output and note output routes, in list order: all that reading,
// migration and mirroring need to know of the route lists.
struct SongMidiRoutes
{
    juce::StringArray outputIds;
    juce::StringArray notesIds;

    static SongMidiRoutes fromRoutes (const std::vector<NamedMidiRoute>& outputs,
                                      const std::vector<NamedMidiRoute>& notes);

    juce::String firstOutputId() const { return outputIds.isEmpty() ? juce::String() : outputIds[0]; }
    juce::String firstNotesId() const { return notesIds.isEmpty() ? juce::String() : notesIds[0]; }
};

// The first group of that kind and id (exact, case-sensitive), or null. The pointer is valid
// until the item's group vector next changes.
MidiRouteEvents* findRouteEvents (PlaylistItem& item, NamedMidiRouteKind kind, const juce::String& routeId);
const MidiRouteEvents* findRouteEvents (const PlaylistItem& item, NamedMidiRouteKind kind, const juce::String& routeId);

// As findRouteEvents; with create set and a non-empty id a missing group is appended (pc -1).
MidiRouteEvents* findOrAddRouteEvents (PlaylistItem& item, NamedMidiRouteKind kind, const juce::String& routeId, bool create);

// The whole document as text, always with the song's EXTERNAL_MIXER element last. Reads only
// the item; safe on a job thread with a copy.
juce::String buildMidiAssignmentsXml (const PlaylistItem& item);

// True when the two songs hold everything buildMidiAssignmentsXml writes alike (compared by
// value), so that one's document serves for the other.
bool haveSameMidiAssignments (const PlaylistItem& a, const PlaylistItem& b);

// Replaces the item's groups by the document's content and reads its mixer element. False,
// with the item unchanged, when the text is not a DAZOD_MIDI_ASSIGNMENTS document.
// ccSidecarRead says whether the song's ".cc.txt" was just read into legacyCcEvents; that
// list then replaces the first output route's CC events.
bool parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text, const SongMidiRoutes& routes,
                              bool ccSidecarRead = false);

// The document as parsed by parseMidiAssignmentsDocument (null when the text is none), so
// that a reader of many songs with the same document parses it once.
std::shared_ptr<const juce::XmlElement> parseMidiAssignmentsDocument (const juce::String& text);
bool applyMidiAssignmentsDocument (PlaylistItem& item, const juce::XmlElement* document, const SongMidiRoutes& routes,
                                   bool ccSidecarRead = false);

// Builds groups from the legacy fields when the item has none.
void migrateLegacyMidiEvents (PlaylistItem& item, const SongMidiRoutes& routes);

// Copies the first output route's program and CC events and the first notes route's note
// events back into the legacy fields.
void syncLegacyMidiEventsFromRoutes (PlaylistItem& item, const SongMidiRoutes& routes);

// Song start at a media time: events more than 1 ms before it count as already sent, so
// they are not fired at once; the rest (one at the start time included) are sent when due.
void markRouteEventsSentBefore (PlaylistItem& item, double mediaSeconds);
