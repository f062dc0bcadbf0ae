/*
 * Turns raw file bytes into text and lines, and writes text files with CR LF line ends through a
 * temporary file. decodeTextBytes chooses a decoding from the byte order mark: UTF-16 in either
 * byte order, otherwise UTF-8 after skipping an optional UTF-8 mark. Bytes that are not valid
 * UTF-8 fall back to Latin-1. readTextFileLines chains loading, decoding and splitTextLines, and
 * replaceTextFileAtomically is the writing side.
 */
#include "setlist/TextFiles.h"

#include <algorithm>
#include <string>

namespace
{
juce::String decodeUtf16 (const juce::uint8* bytes, size_t numBytes, bool bigEndian)
{
    // Reads the 16-bit unit at byte i in the given byte order. Callers keep i + 1 below numBytes.
    const auto unitAt = [&] (size_t i) -> juce::uint32
    {
        return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1])
                         : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
    };

    std::vector<juce::juce_wchar> chars;
    chars.reserve (numBytes / 2 + 1);
    // Steps two bytes at a time, so a trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < numBytes; i += 2)
    {
        auto unit = unitAt (i);
        // A high surrogate followed by a low one makes one code point. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < numBytes)
        {
            const auto low = unitAt (i + 2);
            if (low >= 0xdc00 && low < 0xe000)
            {
                chars.push_back ((juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00)));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xd800 && unit < 0xe000)
            unit = 0xfffd;   // a lone surrogate
        // Zero units are skipped, since a NUL would end the UTF-32 string built below.
        if (unit != 0)
            chars.push_back ((juce::juce_wchar) unit);
    }
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

juce::String decodeLatin1 (const juce::uint8* bytes, size_t numBytes)
{
    std::vector<juce::juce_wchar> chars;
    chars.reserve (numBytes + 1);
    for (size_t i = 0; i < numBytes; ++i)
        if (bytes[i] != 0)
            chars.push_back ((juce::juce_wchar) bytes[i]);
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}
}

juce::String decodeTextBytes (const void* data, size_t numBytes)
{
    auto bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || numBytes == 0)
        return {};

    // NULs are left for decodeUtf16 to drop, since zero bytes are normal inside UTF-16 text.
    if (numBytes >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
        return decodeUtf16 (bytes + 2, numBytes - 2, false);
    if (numBytes >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff)
        return decodeUtf16 (bytes + 2, numBytes - 2, true);
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    // A NUL would end the text early; drop it and keep what follows.
    std::string text (reinterpret_cast<const char*> (bytes), numBytes);
    text.erase (std::remove (text.begin(), text.end(), '\0'), text.end());
    // Text too long for an int skips the UTF-8 check. Invalid UTF-8 reads as Latin-1, so a lone
    // 0xE9 byte becomes é instead of being lost.
    if (text.size() < (size_t) std::numeric_limits<int>::max()
        && juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()))
        return juce::String::fromUTF8 (text.data(), (int) text.size());

    return decodeLatin1 (reinterpret_cast<const juce::uint8*> (text.data()), text.size());
}

juce::StringArray splitTextLines (const juce::String& text)
{
    juce::StringArray lines;
    auto start = text.getCharPointer();
    auto p = start;
    while (! p.isEmpty())
    {
        const auto here = p;
        const auto c = p.getAndAdvance();
        if (c == '\n' || c == '\r')
        {
            lines.add (juce::String (start, here));
            // CR LF counts as one line end, and a lone CR or LF counts as one each. An empty line
            // between two ends is kept.
            if (c == '\r' && *p == '\n')
                ++p;
            start = p;
        }
    }
    // A last line without an end is added only when non-empty, so text ending in a newline gives
    // no trailing empty line.
    if (start != p)
        lines.add (juce::String (start, p));
    return lines;
}

// Unlike splitTextLines, this always adds the last part. "a||b|" gives "a", "", "b", "", and an
// empty text gives one empty part.
juce::StringArray splitAtEvery (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray parts;
    auto start = text.getCharPointer();
    auto p = start;
    while (! p.isEmpty())
    {
        const auto here = p;
        if (p.getAndAdvance() == separator)
        {
            parts.add (juce::String (start, here));
            start = p;
        }
    }
    parts.add (juce::String (start, p));
    return parts;
}

juce::StringArray readTextFileLines (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A missing or unreadable file reads as no lines, the same as an empty file.
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};
    return splitTextLines (decodeTextBytes (bytes.getData(), bytes.getSize()));
}

juce::Result replaceTextFileAtomically (const juce::File& file, const juce::String& text)
{
    const auto failed = juce::Result::fail ("Dazod could not write the file " + file.getFullPathName() + ".");
    // Converting to LF first keeps existing CR LF pairs from being doubled. Then every LF becomes
    // CR LF, and a lone CR stays as it is.
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");

    // TemporaryFile makes a uniquely named file beside the target and renames it over.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return failed;
        // FileOutputStream appends to an existing file, so the position is reset and the old
        // contents are cut off.
        out.setPosition (0);
        out.truncate();
        if (! out.write (crlf.toRawUTF8(), crlf.getNumBytesAsUTF8()))
            return failed;
        out.flush();
        if (out.getStatus().failed())
            return failed;
    }
    // The target is replaced only after the whole text was written and flushed without error.
    // Every earlier failure returns before this, leaving the target as it was.
    return temp.overwriteTargetFileWithTemporary() ? juce::Result::ok() : failed;
}
