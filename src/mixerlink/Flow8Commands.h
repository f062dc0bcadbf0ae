#pragma once

#include "common/JuceHeaders.h"

#include <memory>

// The FLOW 8's USB MIDI map: strips 1-7 are the MIDI channel of their controls (1-4 the
// inputs, 5 "Input 5/6", 6 "Input 7/8", 7 "USB / BT"); the FX buses, the FX rack and the FX
// mute have channels of their own. Values round to the nearest integer, halves to even.

namespace Flow8Map
{
    constexpr int faderCc = 7, muteCc = 5, gainCc = 8, compressorCc = 11, fxSend1Cc = 16, fxSend2Cc = 17;
    constexpr int fxBus1Channel = 11, fxBus2Channel = 12;
    constexpr int fxSlot1Channel = 14, fxSlot2Channel = 15;
    constexpr int fxParameter1Cc = 1, fxParameter2Cc = 2;
    constexpr int fxMuteChannel = 16, fxMuteCc = 1;
    constexpr int tapChannel = 16, tapNote = 0, tapVelocity = 100;
    constexpr int slotPresetPauseMs = 20;
}

// -70..+10 dB to 1..127; never 0 (the sends use 0 for off).
int flow8FaderDbToMidi (float db);
// -20..+60 dB to 0..127.
int flow8GainDbToMidi (float db);
// 0 at or below -59.95 dB, else the fader value.
int flow8SendDbToMidi (float db);
// The beat between the two taps: round (60000 / bpm) within 240..1200 ms.
int flow8TapIntervalMs (float bpm);
// Rounds halves to the even neighbour.
int flow8Round (double value);

// One control change; the value is clamped to 0..127.
juce::MidiMessage flow8ControlChange (int channel, int controllerNumber, int value);
// The preset number itself is the program byte.
juce::MidiMessage flow8ProgramChange (int channel, int preset);
juce::MidiMessage flow8TapNote();

// An output the FLOW 8 is taken to be when nothing is stored: its name holds "FLOW 8" or
// "FLOW8", case-sensitive.
bool isFlow8OutputName (const juce::String& name);

class MidiBackend;
// The system's MIDI outputs (no inputs), for a controller given no backend.
std::unique_ptr<MidiBackend> makeSystemMidiOutputs();
