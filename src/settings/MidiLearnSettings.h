#pragma once

#include "common/JuceHeaders.h"
#include "settings/MidiLearn.h"

// The settings key of each learned action, in slot order (Play first).
extern const char* const midiLearnSettingsKeys[numMidiLearnActions];

// key + "Assigned", "Type", "Channel", "Number"; read as stored, without clamping.
MidiLearnAssignment readMidiLearnAssignment (const juce::PropertiesFile& file, const juce::String& key);
void writeMidiLearnAssignment (juce::PropertiesFile& file, const juce::String& key, const MidiLearnAssignment& assignment);
