#pragma once

#include "common/JuceHeaders.h"

// This build's version, from the project's version in CMakeLists.txt.
inline juce::String dazodVersion() { return JUCE_APPLICATION_VERSION_STRING; }

// No vendor web site or support address is configured for this build; texts that would give one
// say so instead of showing an address that leads nowhere.
inline constexpr const char* noVendorAddressNote = "no web address configured";
