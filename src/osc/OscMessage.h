#pragma once

#include "common/JuceHeaders.h"

#include <cstddef>
#include <optional>

// OSC 1.0 messages, one message to a datagram (no bundles), shared by the lighting sends and
// the mixer link. Every part is padded with zero bytes to a multiple of 4; numbers are
// big-endian.

// "," : no argument.
juce::MemoryBlock buildOscQuery (const juce::String& address);
// ",i" : one int32.
juce::MemoryBlock buildOscIntMessage (const juce::String& address, int value);
// ",f" : one float32.
juce::MemoryBlock buildOscFloatMessage (const juce::String& address, float value);
// ",s" : one string.
juce::MemoryBlock buildOscStringMessage (const juce::String& address, const juce::String& text);
// ",si" : a string, then an int32.
juce::MemoryBlock buildOscStringIntMessage (const juce::String& address, const juce::String& text, int value);

// A received datagram split into its address, its type tags as written and its first
// argument. It points into the bytes it was read from, which must outlive it. Only the first
// argument is read; a type is asked for by whether its letter appears anywhere in the tags.
struct OscReceivedMessage
{
    juce::String address;
    juce::String typeTags;                   // as written, usually starting with ","

    const juce::uint8* argument = nullptr;   // the first argument's first byte
    size_t bytesFromArgument = 0;            // from there to the end of the datagram

    bool hasTag (char letter) const;

    // Each is empty when the tags lack its letter or the argument does not fit in the datagram.
    std::optional<int> getInt() const;
    std::optional<float> getFloat() const;
    std::optional<juce::String> getString() const;

    struct Blob
    {
        const juce::uint8* data = nullptr;
        size_t size = 0;
    };
    std::optional<Blob> getBlob() const;
};

// Empty for a packet that is not a readable message: null or empty, an address or tag string
// without its terminating zero inside the datagram, text that is not UTF-8, or tags that end
// past the datagram. Never reads outside [data, data + length).
std::optional<OscReceivedMessage> readOscMessage (const void* data, size_t length);
