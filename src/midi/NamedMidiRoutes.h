/*
 * Holds the route kinds and one route's settings; a new route starts disabled on channel 1, with
 * no device.
 */
#pragma once

#include "app/JuceHeaders.h"

enum class NamedMidiRouteKind
{
    input = 0,
    output = 1,
    notes = 2,
    lighting = 3
};

// One named MIDI or OSC route.
struct NamedMidiRoute
{
    juce::String id;
    juce::String name;
    juce::String deviceIdentifier;
    juce::String deviceName;
    int channel = 1;
    bool enabled = false;
};
