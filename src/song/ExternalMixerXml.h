#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

#include <utility>
#include <vector>

// The EXTERNAL_MIXER element: a song's mixer recall, vocal effect design, singers and
// Performance EQ, stored as the last child of its MIDI assignments document.

// The element of the item; always complete, whatever the song's mixer kind.
std::unique_ptr<juce::XmlElement> makeExternalMixerElement (const PlaylistItem& item);

// The element as a text of its own.
juce::String buildExternalMixerXml (const PlaylistItem& item);

// Fills the item's mixer fields from the element, with defaults for what is missing and
// every value clamped. False, with the item unchanged, when the text is not an
// EXTERNAL_MIXER element.
bool readExternalMixerElement (PlaylistItem& item, const juce::String& text);
void readExternalMixerElement (PlaylistItem& item, const juce::XmlElement& element);

// What an element gives any song, read once: a reader of many songs that share one element
// applies it to each of them, with the same result as reading the element into each.
struct ExternalMixerReading
{
    PlaylistItem fields;                                                  // its mixer fields only
    std::vector<std::pair<int, DazodExternalMixerChannelRecall>> stemRecalls;   // by stem index, in order
};
ExternalMixerReading readExternalMixerReading (const juce::XmlElement& element);
void applyExternalMixerReading (PlaylistItem& item, const ExternalMixerReading& reading);

// The ten recall attributes in field order, and their reader (every field set, present or not).
void writeChannelRecall (juce::XmlElement& element, const DazodExternalMixerChannelRecall& recall);
void readChannelRecall (const juce::XmlElement& element, DazodExternalMixerChannelRecall& recall);
