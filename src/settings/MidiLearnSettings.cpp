/*
 * Stores one learned MIDI assignment per action as four properties named from a key prefix.
 */
#include "settings/MidiLearnSettings.h"

// Slot i holds the key of MidiLearnAction i + 1, since none has no key.
const char* const midiLearnSettingsKeys[numMidiLearnActions] = {
    "learnPlay", "learnStop", "learnPrevious", "learnNext",
    "learnBlackout", "learnShowMode", "learnPanic", "learnLiveExtend"};

MidiLearnAssignment readMidiLearnAssignment (const juce::PropertiesFile& file, const juce::String& key)
{
    MidiLearnAssignment a;
    // A missing key reads as not assigned.
    a.assigned = file.getBoolValue (key + "Assigned", false);
    // Clamped like every stored MIDI value: type 0 (none) or 1-3, channel 1-16, number 0-127.
    a.type = juce::jlimit (0, 3, file.getIntValue (key + "Type", 0));
    a.channel = juce::jlimit (1, 16, file.getIntValue (key + "Channel", 1));
    a.number = juce::jlimit (0, 127, file.getIntValue (key + "Number", 0));
    return a;
}

void writeMidiLearnAssignment (juce::PropertiesFile& file, const juce::String& key, const MidiLearnAssignment& assignment)
{
    // Values are written as given; only the reader clamps them.
    file.setValue (key + "Assigned", assignment.assigned);
    file.setValue (key + "Type", assignment.type);
    file.setValue (key + "Channel", assignment.channel);
    file.setValue (key + "Number", assignment.number);
}
