/*
 * Turns dB levels and tempos into the FLOW 8's MIDI values and builds its control change, program
 * change and tap messages, with every channel, controller and value clamped into MIDI range. It
 * also recognises the device by its output name.
 */
#include "mixerlink/Flow8Commands.h"

#include <cmath>

int flow8Round (double value)
{
    return (int) std::nearbyint (value);
}

int flow8FaderDbToMidi (float db)
{
    const double d = std::isnan (db) ? -70.0 : juce::jlimit (-70.0, 10.0, (double) db);
    // NaN counts as -70 dB. For example, 0 dB gives 70/80*126 = 110.25, which rounds to 110, plus
    // 1 makes 111; -70 gives 1 and +10 gives 127.
    return juce::jmin (127, flow8Round ((d + 70.0) / 80.0 * 126.0) + 1);
}

int flow8GainDbToMidi (float db)
{
    const double d = std::isnan (db) ? -20.0 : juce::jlimit (-20.0, 60.0, (double) db);
    // For example, 0 dB gives 20/80*127 = 31.75, which rounds to 32.
    return juce::jlimit (0, 127, flow8Round ((d + 20.0) / 80.0 * 127.0));
}

int flow8SendDbToMidi (float db)
{
    if (std::isnan (db) || db <= -59.95f)
        return 0;
    return flow8FaderDbToMidi (db);
}

int flow8TapIntervalMs (float bpm)
{
    if (! (bpm > 0.0f))
        return 1200;
    // For example, 120 BPM gives 500 ms, and 300 BPM would give 200, which is raised to 240.
    return juce::jlimit (240, 1200, flow8Round (60000.0 / (double) bpm));
}

juce::MidiMessage flow8ControlChange (int channel, int controllerNumber, int value)
{
    return juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel), juce::jlimit (0, 127, controllerNumber),
                                               juce::jlimit (0, 127, value));
}

juce::MidiMessage flow8ProgramChange (int channel, int preset)
{
    return juce::MidiMessage::programChange (juce::jlimit (1, 16, channel), juce::jlimit (0, 127, preset));
}

juce::MidiMessage flow8TapNote()
{
    return juce::MidiMessage::noteOn (Flow8Map::tapChannel, Flow8Map::tapNote, (juce::uint8) Flow8Map::tapVelocity);
}

bool isFlow8OutputName (const juce::String& name)
{
    return name.contains ("FLOW 8") || name.contains ("FLOW8");
}
