/*
 * Writes and reads OSC messages as raw datagram bytes. Each builder streams a padded address, a
 * padded type-tag string and at most two arguments into a MemoryOutputStream, then hands back its
 * bytes. readOscMessage finds the address and tag strings by their zero terminators and checks
 * every offset against the datagram length. It leaves the first argument as a pointer into the
 * caller's bytes, and each getter decodes that pointer on demand with its own length check.
 * paddedLength mirrors writePaddedString, so an offset the reader computes lands where the writer
 * put the next part.
 */
#include "osc/OscMessage.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Example: "/ab" has 3 bytes and gets 1 zero (4 in all), while "/abc" has 4 and gets 4 zeros (8 in
// all). A terminator is written even when the text already fills a multiple of 4.
void writePaddedString (juce::MemoryOutputStream& out, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    const auto numBytes = utf8.sizeInBytes() - 1;   // without the terminator
    out.write (utf8.getAddress(), numBytes);
    // One zero byte, then more until the length is a multiple of 4: 1 to 4 in all.
    const size_t zeros = 4 - (numBytes % 4);
    static const char padding[4] = {};
    out.write (padding, zeros);
}

juce::MemoryBlock finish (juce::MemoryOutputStream& out)
{
    out.flush();
    return out.getMemoryBlock();
}

// Positions are 64-bit and checked against the datagram's length before any byte is read:
// nothing read from the packet (a count, where a string ends) is trusted on its own.
using Position = std::uint64_t;

Position paddedLength (Position textBytes) noexcept
{
    // The length of a written string with its terminator and padding: adding 4 covers the
    // terminator and rounds up, and the mask drops the remainder. 2 text bytes give 6 & ~3 = 4 and
    // 4 give 8, the same sizes writePaddedString produces.
    return (textBytes + 4) & ~(Position) 3;
}

// The bytes before the first zero at or after `start`, or nothing when no zero occurs before `length`.
std::optional<Position> terminatedLength (const juce::uint8* data, Position start, Position length) noexcept
{
    if (start >= length)
        return std::nullopt;
    // memchr is bounded by the bytes left, so a string without its zero is never searched past the
    // datagram.
    const void* zero = std::memchr (data + start, 0, (size_t) (length - start));
    if (zero == nullptr)
        return std::nullopt;
    return (Position) (static_cast<const juce::uint8*> (zero) - (data + start));
}

std::optional<juce::String> utf8Text (const juce::uint8* text, Position numBytes)
{
    // JUCE takes the length as an int, so anything longer is refused rather than cut short.
    if (numBytes > (Position) std::numeric_limits<int>::max())
        return std::nullopt;
    const auto* chars = reinterpret_cast<const char*> (text);
    // Bytes that are not valid UTF-8 fail the whole read instead of turning into altered text.
    if (! juce::CharPointer_UTF8::isValidString (chars, (int) numBytes))
        return std::nullopt;
    return juce::String::fromUTF8 (chars, (int) numBytes);
}

juce::uint32 readBigEndian32 (const juce::uint8* p) noexcept
{
    // Most significant byte first, as OSC sends numbers, whatever the host's byte order.
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}
} // namespace

//==================================================================================
juce::MemoryBlock buildOscQuery (const juce::String& address)
{
    // 256 is only the starting capacity; a longer address or text makes the stream grow.
    juce::MemoryOutputStream out (256);
    writePaddedString (out, address);
    // A lone comma padded to 4 bytes is a type-tag string with no arguments.
    writePaddedString (out, ",");
    return finish (out);
}

juce::MemoryBlock buildOscIntMessage (const juce::String& address, int value)
{
    juce::MemoryOutputStream out (256);
    writePaddedString (out, address);
    writePaddedString (out, ",i");
    // The padded strings before it leave the int starting on a 4-byte boundary.
    out.writeIntBigEndian (value);
    return finish (out);
}

juce::MemoryBlock buildOscFloatMessage (const juce::String& address, float value)
{
    juce::MemoryOutputStream out (256);
    writePaddedString (out, address);
    writePaddedString (out, ",f");
    out.writeFloatBigEndian (value);
    return finish (out);
}

juce::MemoryBlock buildOscStringMessage (const juce::String& address, const juce::String& text)
{
    juce::MemoryOutputStream out (256);
    writePaddedString (out, address);
    writePaddedString (out, ",s");
    writePaddedString (out, text);
    return finish (out);
}

juce::MemoryBlock buildOscStringIntMessage (const juce::String& address, const juce::String& text, int value)
{
    juce::MemoryOutputStream out (256);
    writePaddedString (out, address);
    writePaddedString (out, ",si");
    writePaddedString (out, text);
    out.writeIntBigEndian (value);
    return finish (out);
}

//==================================================================================
std::optional<OscReceivedMessage> readOscMessage (const void* data, size_t length)
{
    if (data == nullptr || length == 0)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto total = (Position) length;

    // The address ends at the first zero, and a datagram with no zero at all is no message.
    const auto addressLength = terminatedLength (bytes, 0, total);
    if (! addressLength.has_value())
        return std::nullopt;

    // The tags start after the address's padding; address "/a" (2 bytes) puts them at offset 4.
    const Position tagStart = paddedLength (*addressLength);
    const auto tagLength = terminatedLength (bytes, tagStart, total);   // none when tagStart >= length
    if (! tagLength.has_value())
        return std::nullopt;

    // The tag terminator lies inside the datagram, but its padding may not. The 7 bytes
    // "/a\0\0,i\0" give 4 + 4 = 8 > 7 and are refused, while argumentStart equal to total is
    // allowed and leaves zero argument bytes.
    const Position argumentStart = tagStart + paddedLength (*tagLength);
    if (argumentStart > total)
        return std::nullopt;

    // Both strings are decoded only after every offset has been checked.
    auto address = utf8Text (bytes, *addressLength);
    auto tags = utf8Text (bytes + tagStart, *tagLength);
    if (! address.has_value() || ! tags.has_value())
        return std::nullopt;

    OscReceivedMessage message;
    message.address = std::move (*address);
    message.typeTags = std::move (*tags);
    // No copy is made: the argument points into the caller's buffer.
    message.argument = bytes + argumentStart;
    message.bytesFromArgument = (size_t) (total - argumentStart);
    return message;
}

bool OscReceivedMessage::hasTag (char letter) const
{
    return typeTags.containsChar ((juce::juce_wchar) letter);
}

std::optional<int> OscReceivedMessage::getInt() const
{
    if (! hasTag ('i') || argument == nullptr || (Position) bytesFromArgument < 4)
        return std::nullopt;
    // The bits are taken as signed, so the bytes FF FF FF FF give -1.
    return (int) readBigEndian32 (argument);
}

std::optional<float> OscReceivedMessage::getFloat() const
{
    if (! hasTag ('f') || argument == nullptr || (Position) bytesFromArgument < 4)
        return std::nullopt;
    const auto bits = readBigEndian32 (argument);
    float value;
    // memcpy moves the 32 bits into the float without an aliasing cast, keeping the bit pattern
    // sent on the wire.
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

std::optional<juce::String> OscReceivedMessage::getString() const
{
    if (! hasTag ('s') || argument == nullptr)
        return std::nullopt;
    const auto available = (Position) bytesFromArgument;
    const auto textLength = terminatedLength (argument, 0, available);
    // The string must fit with its padding: "hi" plus its zero in 3 available bytes needs 4 and is
    // refused.
    if (! textLength.has_value() || paddedLength (*textLength) > available)
        return std::nullopt;
    return utf8Text (argument, *textLength);
}

std::optional<OscReceivedMessage::Blob> OscReceivedMessage::getBlob() const
{
    if (! hasTag ('b') || argument == nullptr)
        return std::nullopt;
    const auto available = (Position) bytesFromArgument;
    if (available < 4)
        return std::nullopt;
    // The count is a signed int32 on the wire: a negative one is no size at all.
    const auto count = (std::int32_t) readBigEndian32 (argument);
    // A count of 5 needs 9 bytes, 4 for the count and 5 of data; the 64-bit sum cannot overflow
    // for any int32 count.
    if (count < 0 || 4 + (Position) count > available)
        return std::nullopt;
    // The data starts right after the count and stays in the caller's buffer.
    return Blob { argument + 4, (size_t) count };
}
