#pragma once

#include "common/JuceHeaders.h"

#include <array>

class MidiManager;

// The MIDI Learn tab: one button per performance control; a click arms learning for it, and
// the next accepted Note On, Control Change or Program Change is learned.
class MidiLearnSettingsPage : public juce::Component
{
public:
    explicit MidiLearnSettingsPage (MidiManager& midiToUse);

    void resized() override;

    juce::Label description;
    std::array<juce::TextButton, 8> learnButtons;

private:
    MidiManager& midi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnSettingsPage)
};
