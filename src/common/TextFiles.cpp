#include "common/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String decodeUtf16 (const juce::uint8* bytes, size_t numBytes, bool bigEndian)
{
    const auto unitAt = [&] (size_t i) -> juce::uint32
    {
        return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1])
                         : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
    };

    std::vector<juce::juce_wchar> chars;
    chars.reserve (numBytes / 2 + 1);
    for (size_t i = 0; i + 1 < numBytes; i += 2)
    {
        auto unit = unitAt (i);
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
        if (unit != 0)
            chars.push_back ((juce::juce_wchar) unit);
    }
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

// What CharPointer_UTF8::isValidString accepts (overlong forms and surrogates too, nothing
// above U+10FFFF), for a text without NULs; runs of ASCII are passed over eight bytes at a time.
bool isValidUtf8WithoutNuls (const juce::uint8* bytes, size_t numBytes)
{
    size_t i = 0;
    while (i < numBytes)
    {
        std::uint64_t word;
        if (i + sizeof (word) <= numBytes)
        {
            std::memcpy (&word, bytes + i, sizeof (word));
            if ((word & 0x8080808080808080ull) == 0)
            {
                i += sizeof (word);
                continue;
            }
        }

        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        const size_t extra = lead >= 0xf8 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
        if (extra == 0 || extra > numBytes - i - 1)
            return false;
        juce::uint32 codePoint = lead & (0x3fu >> extra);
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }
        if (codePoint > 0x10ffff)
            return false;
        i += extra + 1;
    }
    return true;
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
    // Most texts have none, and are then read where they are.
    std::string withoutNuls;
    if (std::memchr (bytes, 0, numBytes) != nullptr)
    {
        withoutNuls.assign (reinterpret_cast<const char*> (bytes), numBytes);
        withoutNuls.erase (std::remove (withoutNuls.begin(), withoutNuls.end(), '\0'), withoutNuls.end());
        bytes = reinterpret_cast<const juce::uint8*> (withoutNuls.data());
        numBytes = withoutNuls.size();
    }

    if (numBytes < (size_t) std::numeric_limits<int>::max() && isValidUtf8WithoutNuls (bytes, numBytes))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes);

    return decodeLatin1 (bytes, numBytes);
}

std::string encodeWithCrLf (const juce::String& text)
{
    // One pass: String::replace copies the whole text once per line break, which takes
    // seconds on a long setlist.
    const char* utf8 = text.toRawUTF8();
    const size_t length = text.getNumBytesAsUTF8();
    std::string encoded;
    encoded.reserve (length + length / 16);
    for (size_t i = 0; i < length; ++i)
    {
        if (utf8[i] == '\n' || (utf8[i] == '\r' && i + 1 < length && utf8[i + 1] == '\n'))
        {
            encoded += "\r\n";
            i += utf8[i] == '\r' ? 1 : 0;
        }
        else
        {
            encoded += utf8[i];
        }
    }
    return encoded;
}

juce::StringArray splitTextLines (const juce::String& text)
{
    // ASCII bytes are looked at as they are; anything else is decoded as the String's own
    // pointer reads it, so that the lines end where a character-by-character reading ends them.
    juce::StringArray lines;
    const char* start = text.toRawUTF8();
    const char* p = start;
    for (;;)
    {
        const auto byte = (unsigned char) *p;
        if (byte == 0)
            break;

        const auto* const here = p;
        juce::juce_wchar c = byte;
        if (byte < 0x80)
        {
            ++p;
        }
        else
        {
            juce::CharPointer_UTF8 q (p);
            c = q.getAndAdvance();
            p = q.getAddress();
        }

        if (c == '\n' || c == '\r')
        {
            lines.add (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (here)));
            juce::CharPointer_UTF8 next (p);
            if (c == '\r' && *next == '\n')
                p = (++next).getAddress();
            start = p;
        }
    }
    if (start != p)
        lines.add (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (p)));
    return lines;
}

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

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<juce::StringArray> readTextFileLinesIfReadable (const juce::File& file)
{
    // Reading a FIFO blocks until a writer comes; a device such as /dev/zero never ends.
    if (! isRegularFile (file))
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;
    return splitTextLines (decodeTextBytes (bytes.getData(), bytes.getSize()));
}

juce::StringArray readTextFileLines (const juce::File& file)
{
    return readTextFileLinesIfReadable (file).value_or (juce::StringArray());
}

namespace
{
// A new file beside the target, made exclusively under a name nobody can predict, so that
// no file or link someone else placed in a shared folder is written through. -1 on failure.
int createTemporaryBeside (const juce::File& target, juce::File& created)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto random = ((juce::uint64) entropy() << 32) | (juce::uint64) entropy();
        const auto candidate = target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "_temp"
                                                      + juce::String::toHexString ((juce::int64) random)
                                                      + target.getFileExtension());
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            created = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}
} // namespace

std::unique_ptr<juce::TemporaryFile> writeTextBesideTarget (const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return {};

    const auto crlf = encodeWithCrLf (text);

    juce::File tempFile;
    const int fd = createTemporaryBeside (file, tempFile);
    if (fd < 0)
        return {};

    // Owns the temporary file from here on: it is removed unless it becomes the target.
    auto temp = std::make_unique<juce::TemporaryFile> (file, tempFile);

    // The bytes must be on the disk before the rename makes them the file, or a power cut
    // could leave an empty file under the old name.
    const bool written = writeAll (fd, crlf.data(), crlf.size()) && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (! written || ! closed)
        return {};
    return temp;
}

bool renameTemporaryOverTarget (const juce::TemporaryFile& temp)
{
    return std::rename (temp.getFile().getFullPathName().toRawUTF8(),
                        temp.getTargetFile().getFullPathName().toRawUTF8()) == 0;
}

juce::Result replaceTextFileAtomically (const juce::File& file, const juce::String& text)
{
    auto temp = writeTextBesideTarget (file, text);
    if (temp != nullptr && renameTemporaryOverTarget (*temp))
        return juce::Result::ok();
    return juce::Result::fail ("Dazod could not write the file " + file.getFullPathName() + ".");
}
