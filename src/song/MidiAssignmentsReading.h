#pragma once

#include "song/SongMidiEvents.h"
#include "song/ExternalMixerXml.h"

#include <optional>
#include <vector>

// A MIDI assignments document read once into what it gives any song: a reader of many songs
// that share one document applies it to each of them, with the same result as
// applyMidiAssignmentsDocument with the document.
struct MidiAssignmentsReading
{
    std::vector<MidiRouteEvents> groups;          // the usable routes, in document order
    std::optional<ExternalMixerReading> mixer;    // none without an EXTERNAL_MIXER element
};

MidiAssignmentsReading readMidiAssignmentsDocument (const juce::XmlElement& document);

// As applyMidiAssignmentsDocument; false, with the item unchanged, for no reading.
bool applyMidiAssignmentsReading (PlaylistItem& item, const MidiAssignmentsReading* reading,
                                  const SongMidiRoutes& routes, bool ccSidecarRead = false);
