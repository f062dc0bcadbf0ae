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
#include <utility>
#include <vector>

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

// The length of the UTF-8 sequence at bytes[i] (1 for ASCII); 0 when there is none. Overlong
// forms are refused (one may be a NUL or a line feed in disguise, which would end the text or
// split a line where the lines were not counted), and so are surrogates and anything above
// U+10FFFF.
size_t utf8SequenceAt (const juce::uint8* bytes, size_t numBytes, size_t i)
{
    const auto lead = bytes[i];
    if (lead < 0x80)
        return 1;

    const size_t extra = lead >= 0xf8 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
    if (extra == 0 || extra > numBytes - i - 1)
        return 0;
    juce::uint32 codePoint = lead & (0x3fu >> extra);
    for (size_t k = 1; k <= extra; ++k)
    {
        if ((bytes[i + k] & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
    }
    static constexpr juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
    if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint < 0xe000))
        return 0;
    return extra + 1;
}

// Whether the text (without NULs) is UTF-8 throughout; runs of ASCII are passed over eight
// bytes at a time.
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

        const auto length = utf8SequenceAt (bytes, numBytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Appends one line's bytes as UTF-8: as they are when they are UTF-8; otherwise each byte
// that starts no UTF-8 character is read as Latin-1 (the characters around it keep theirs).
// NULs are dropped (they would end the text early).
void appendLineAsUtf8 (std::string& out, const juce::uint8* bytes, size_t numBytes)
{
    const bool hasNul = std::memchr (bytes, 0, numBytes) != nullptr;
    if (! hasNul && isValidUtf8WithoutNuls (bytes, numBytes))
    {
        out.append (reinterpret_cast<const char*> (bytes), numBytes);
        return;
    }

    std::string withoutNuls;
    if (hasNul)
    {
        withoutNuls.assign (reinterpret_cast<const char*> (bytes), numBytes);
        withoutNuls.erase (std::remove (withoutNuls.begin(), withoutNuls.end(), '\0'), withoutNuls.end());
        bytes = reinterpret_cast<const juce::uint8*> (withoutNuls.data());
        numBytes = withoutNuls.size();
        if (isValidUtf8WithoutNuls (bytes, numBytes))
        {
            out.append (withoutNuls);
            return;
        }
    }

    for (size_t i = 0; i < numBytes;)
    {
        if (const auto length = utf8SequenceAt (bytes, numBytes, i); length > 0)
        {
            out.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
            continue;
        }
        const auto b = bytes[i++];
        out += (char) (0xc0 | (b >> 6));
        out += (char) (0x80 | (b & 0x3f));
    }
}

bool isLineEnd (juce::uint8 b) { return b == '\n' || b == '\r'; }

// Where the text's lines are, as splitTextLines finds them: [start, end) of each, without
// its line end. An empty text has none; a final line end adds no empty line.
std::vector<std::pair<size_t, size_t>> findLines (const juce::uint8* bytes, size_t numBytes)
{
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    for (size_t i = 0; i < numBytes; ++i)
    {
        if (! isLineEnd (bytes[i]))
            continue;
        lines.emplace_back (start, i);
        if (bytes[i] == '\r' && i + 1 < numBytes && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < numBytes)
        lines.emplace_back (start, numBytes);
    return lines;
}

enum class Encoding { utf8, utf16le, utf16be };

// The encoding its byte-order mark names; the marks are passed over (a file that two
// writers each gave one has two).
Encoding skipByteOrderMarks (const juce::uint8*& bytes, size_t& numBytes)
{
    if (numBytes >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
    {
        bytes += 2;
        numBytes -= 2;
        return Encoding::utf16le;
    }
    if (numBytes >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff)
    {
        bytes += 2;
        numBytes -= 2;
        return Encoding::utf16be;
    }
    while (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }
    return Encoding::utf8;
}

juce::String withoutLeadingByteOrderMarks (juce::String text)
{
    int marks = 0;
    for (auto p = text.getCharPointer(); *p == 0xfeff; ++p)
        ++marks;
    return marks > 0 ? text.substring (marks) : text;
}
} // namespace

juce::String decodeTextBytes (const void* data, size_t numBytes)
{
    auto bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || numBytes == 0)
        return {};

    const auto encoding = skipByteOrderMarks (bytes, numBytes);
    if (encoding != Encoding::utf8)
        return withoutLeadingByteOrderMarks (decodeUtf16 (bytes, numBytes, encoding == Encoding::utf16be));

    // Most texts are UTF-8 without NULs through and through, and are read where they are.
    if (numBytes < (size_t) std::numeric_limits<int>::max() && std::memchr (bytes, 0, numBytes) == nullptr
        && isValidUtf8WithoutNuls (bytes, numBytes))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes);

    // Line by line: one stray byte makes only its own line Latin-1, and every other line
    // keeps its characters (and is written back with the same bytes).
    std::string utf8;
    utf8.reserve (numBytes + numBytes / 8);
    size_t end = 0;
    for (const auto& [start, lineEnd] : findLines (bytes, numBytes))
    {
        utf8.append (reinterpret_cast<const char*> (bytes + end), start - end);   // the line ends before it
        appendLineAsUtf8 (utf8, bytes + start, lineEnd - start);
        end = lineEnd;
    }
    utf8.append (reinterpret_cast<const char*> (bytes + end), numBytes - end);
    return juce::String::fromUTF8 (utf8.data(), (int) std::min (utf8.size(), (size_t) std::numeric_limits<int>::max()));
}

std::optional<TextFileLines> readTextFileLinesAndBytesIfReadable (const juce::File& file)
{
    if (! isRegularFile (file))
        return std::nullopt;

    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return std::nullopt;

    TextFileLines result;
    auto bytes = static_cast<const juce::uint8*> (block.getData());
    auto numBytes = block.getSize();
    if (numBytes == 0)
        return result;

    if (skipByteOrderMarks (bytes, numBytes) != Encoding::utf8)
    {
        // Written back as UTF-8 in any case: the line's text is all there is to keep.
        result.lines = splitTextLines (decodeTextBytes (block.getData(), block.getSize()));
        for (const auto& line : result.lines)
            result.bytes.emplace_back (line.toStdString());
        return result;
    }

    std::string utf8;
    for (const auto& [start, end] : findLines (bytes, numBytes))
    {
        utf8.clear();
        appendLineAsUtf8 (utf8, bytes + start, end - start);
        result.lines.add (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
        result.bytes.emplace_back (reinterpret_cast<const char*> (bytes + start), end - start);
    }
    return result;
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
    return writeBytesBesideTarget (file, encodeWithCrLf (text));
}

std::unique_ptr<juce::TemporaryFile> writeBytesBesideTarget (const juce::File& file, const std::string& crlf)
{
    if (file == juce::File())
        return {};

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
