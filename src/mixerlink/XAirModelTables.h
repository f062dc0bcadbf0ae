#pragma once

#include "common/JuceHeaders.h"
#include "song/XAirCompressorRatio.h"

// The XR/MR family differs by model in channel count, line-only inputs, the channel to
// preamp ("headamp") mapping and the per-channel USB return trim. The model is the name the
// mixer reports ("XR12", "mr18", ...); it is upper-cased and compared exactly. An empty name
// (not learned yet) and an unknown one both read as a 16-channel mixer with headamp = channel;
// only the empty one counts as having the USB return trim.

constexpr int xairNumChannels = 16;
constexpr int xairNumHeadamps = 24;
constexpr int xairNumModelIndexes = 7;

// 0 generic, 1 MR18, 2 MR12, 3 XR18, 4 XR16, 5 XR12, 6 X18: the index of a singer's mixer setup.
int xairModelIndex (const juce::String& model);
juce::String xairModelDisplayName (int modelIndex);

// 12 for MR12 / XR12, otherwise 16.
int xairChannelCount (const juce::String& model);

// True for the line-only inputs; false for a channel outside 1-16.
bool xairChannelIsLineInput (const juce::String& model, int channel);

// The preamp number 1-24 of a channel, or 0 when it has none (also outside 1-16).
int xairHeadampIndexForChannel (const juce::String& model, int channel);

// -12..+20 dB on a line-only input, -12..+60 dB otherwise (also outside 1-16). Returns whether
// the channel is line-only.
bool getHeadampGainRange (const juce::String& model, int channel, float& minimumDb, float& maximumDb);

bool xairModelHasUsbReturnTrim (const juce::String& model);

// Fader law of channel faders, sends and bus faders: 0..1 to -90..+10 dB and back.
float xairFaderToDb (float value);
float dbToXAirFader (float db);

// Analogue gain: the normalised preamp value of a gain within the channel's range, and back.
float xairHeadampGainToValue (float gainDb, float maximumDb);
float xairHeadampValueToGain (float value, float minimumDb, float maximumDb);

// USB return trim: -18..+18 dB to 0..1, and back.
float xairUsbTrimToValue (float trimDb);
float xairUsbValueToTrim (float value);

// The logarithmic position 0..1 of a value between a minimum and a maximum.
float xairLogNormalise (float value, float minimum, float maximum);


// Effect choice menus list the types under ids 101-112 and 121; every other id is 0.
int fxTypeIdFromMenuId (int menuId);

// The model named in an "/xinfo" reply: the first of "MR18", "MR12", "XR18", "XR16", "XR12",
// "X18" in the reply's printable bytes, upper-cased; empty when none occurs. Reads only the
// given bytes.
juce::String parseXInfoModel (const void* data, int numBytes);
