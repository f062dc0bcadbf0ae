/*
 * Reads a ZIP archive's central directory with every offset and length bounds-checked, unpacks
 * single entries while checking their size and CRC, and turns entry names into relative paths that
 * stay inside a destination. The constructor calls readDirectory once. That method finds the end
 * record in the file's tail, follows a ZIP64 locator when one is there, and walks the directory
 * header by header up to the entry cap. It then checks each entry's local header and marks entries
 * whose data overlap as damaged by setting dataStart to -1. copyEntry opens the file again on each
 * call, so the object keeps no stream open between calls, and the ZipEntryNames helpers check
 * paths before the import writes anything.
 */
#include "setlist/CheckedZip.h"
#include "common/TextFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <limits>
#include <sys/stat.h>

namespace
{
// Compared with u32 of a record's first four bytes, so each tag is the little-endian value those
// bytes form.
constexpr juce::uint32 localHeaderTag = 0x04034b50, directoryHeaderTag = 0x02014b50, endTag = 0x06054b50,
                       zip64EndTag = 0x06064b50, zip64LocatorTag = 0x07064b50;
// The end record has 22 fixed bytes followed by a comment of up to maxCommentSize bytes, so it
// starts somewhere in the last 22 + 65535 bytes of the file.
constexpr int endRecordSize = 22, maxCommentSize = 65535;
// 256 MiB; a larger directory is refused before any of it is read.
constexpr juce::int64 maxDirectoryBytes = (juce::int64) 256 << 20;

// Little-endian decoders, and the caller must have 2, 4 or 8 readable bytes at p; for example, the
// bytes 01 02 03 04 give u32 = 0x04030201.
juce::uint16 u16 (const juce::uint8* p) noexcept { return (juce::uint16) (p[0] | (p[1] << 8)); }
juce::uint32 u32 (const juce::uint8* p) noexcept { return (juce::uint32) u16 (p) | ((juce::uint32) u16 (p + 2) << 16); }
juce::uint64 u64 (const juce::uint8* p) noexcept { return (juce::uint64) u32 (p) | ((juce::uint64) u32 (p + 4) << 32); }

// Seeks, then reads exactly `bytes` bytes; a negative position, a failed seek or a short read all
// give false, so callers never use a partly filled buffer.
bool readAt (juce::InputStream& in, juce::int64 position, void* buffer, int bytes)
{
    return position >= 0 && in.setPosition (position) && in.read (buffer, bytes) == bytes;
}

// Replaces the 32-bit fields that hold 0xffffffff with the 64-bit values of the ZIP64 extra
// field (tag 1), which holds only those, in the order size, packed size, local header offset.
// False when a field says it is there and the extra field does not hold it whole.
bool readZip64Fields (const juce::uint8* extra, int extraLength, juce::int64& size, juce::int64& packedSize,
                      juce::int64& localOffset)
{
    // Pointers let the loop write the wide values back in place, and their order matches the order
    // in which the extra field stores them.
    juce::int64* fields[] = { &size, &packedSize, &localOffset };
    // Only fields holding exactly 0xffffffff are replaced; when none does, the extra field is not
    // examined at all.
    const bool anyWide = std::any_of (std::begin (fields), std::end (fields), [] (const juce::int64* f) { return *f == 0xffffffff; });
    if (! anyWide)
        return true;
    // Walks the tag/length blocks; the condition at + 4 <= extraLength keeps each 4-byte block
    // header inside the buffer.
    for (int at = 0; at + 4 <= extraLength;)
    {
        const int tag = u16 (extra + at), length = u16 (extra + at + 2);
        // A block whose stated length runs past the end of the extra field fails the entry.
        if (length > extraLength - at - 4)
            return false;
        if (tag == 1)
        {
            // Only marked fields take 8 bytes each, so when just the local offset is wide, it is
            // read from the block's first 8 bytes.
            int read = 0;
            for (auto* field : fields)
            {
                if (*field != 0xffffffff)
                    continue;
                // For example, with both size and packed size marked, 16 bytes are needed, and a
                // block of length 8 fails on the second field.
                if (read + 8 > length)
                    return false;
                const auto value = u64 (extra + at + 4 + read);
                // A value above the int64 maximum would turn negative after the cast, so it is
                // refused.
                if (value > (juce::uint64) std::numeric_limits<juce::int64>::max())
                    return false;
                *field = (juce::int64) value;
                read += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    // A field was marked wide, but no tag-1 block holds it.
    return false;
}

// The 256-entry lookup table for updateCrc's byte-at-a-time loop, built once on first use as a
// function-local static.
const std::array<juce::uint32, 256>& crcTable()
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Continues a running CRC, inverting it on entry and on exit, so that starting from 0 and feeding
// the data in chunks of any size gives the same value as one call over all of it, which is how
// copyEntry uses it.
juce::uint32 updateCrc (juce::uint32 crc, const char* data, size_t size) noexcept
{
    const auto& table = crcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ (juce::uint8) data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}
} // namespace

//==============================================================================
CheckedZip::CheckedZip (const juce::File& archive, juce::int64 maxEntriesToRead) : file (archive), maxEntries (maxEntriesToRead)
{
    // Only a file that isRegularFile accepts is opened; otherwise archiveOk stays false.
    if (isRegularFile (file))
        archiveOk = readDirectory();
    // A failed or capped read can leave entries partly filled, so they are cleared; callers see an
    // empty list, and isArchive or hasTooManyEntries tells them why.
    if (! archiveOk || tooManyEntries)
        entries.clear();
}

bool CheckedZip::readDirectory()
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    // Kept for getArchiveSize, which the import's packing-ratio check compares against.
    archiveSize = in.getTotalLength();
    if (archiveSize < endRecordSize)
        return false;

    // The end record is the last one in the final 64 KiB + 22 bytes whose comment fits the file.
    const auto tailStart = juce::jmax ((juce::int64) 0, archiveSize - endRecordSize - maxCommentSize);
    // At most 22 + 65535 bytes, so the size always fits the int that readAt takes.
    juce::MemoryBlock tail ((size_t) (archiveSize - tailStart));
    if (! readAt (in, tailStart, tail.getData(), (int) tail.getSize()))
        return false;
    const auto* t = static_cast<const juce::uint8*> (tail.getData());
    // Scans backwards and keeps the first match, which is the last signature in the tail whose 22
    // bytes plus the comment length at offset 20 fit inside the tail.
    juce::int64 end = -1;
    for (auto i = (juce::int64) tail.getSize() - endRecordSize; i >= 0 && end < 0; --i)
        if (u32 (t + i) == endTag && i + endRecordSize + u16 (t + i + 20) <= (juce::int64) tail.getSize())
            end = i;
    if (end < 0)
        return false;

    const auto* e = t + end;
    // Offsets 4 and 6 hold this disk's number and the directory's start disk; both must be 0.
    if (u16 (e + 4) != 0 || u16 (e + 6) != 0)
        return false;   // spanned over several disks
    // Offset 12 holds the 32-bit directory size and offset 16 its start; endPosition is the end
    // record's place in the whole file.
    juce::int64 directorySize = u32 (e + 12), directoryStart = u32 (e + 16);
    const auto endPosition = tailStart + end;

    // A ZIP64 end record holds the real directory place when the plain one cannot.
    if (endPosition >= 20)
    {
        juce::uint8 locator[20];
        if (readAt (in, endPosition - 20, locator, 20) && u32 (locator) == zip64LocatorTag)
        {
            juce::uint8 record[56];
            const auto recordPosition = (juce::int64) u64 (locator + 8);
            // A locator that is present but points at nothing valid fails the archive; the 32-bit
            // values are not used instead.
            if (recordPosition < 0 || recordPosition > endPosition - 56 || ! readAt (in, recordPosition, record, 56)
                || u32 (record) != zip64EndTag)
                return false;
            // Offsets 40 and 48 hold the 64-bit size and start; a value that turns negative on the
            // cast is caught by the range check below.
            directorySize = (juce::int64) u64 (record + 40);
            directoryStart = (juce::int64) u64 (record + 48);
        }
    }

    // The directory must lie wholly before the end record, and the check uses subtractions so no
    // sum can overflow; for example, start 100 and size 50 with endPosition 120 fail because 100 >
    // 70.
    if (directoryStart < 0 || directorySize < 0 || directorySize > endPosition || directoryStart > endPosition - directorySize)
        return false;
    if (directorySize > maxDirectoryBytes)
        return false;   // far more than any real package's names need; not read into memory

    // Walked by the directory's size: the entry count of the end record is only 16 bits. Read
    // through a buffer, header by header, so that a directory past the entry cap is refused
    // after cap + 1 headers, not after all of them.
    if (! in.setPosition (directoryStart))
        return false;
    // Buffers reads starting at the position just set, so memory stays bounded however large
    // directorySize is.
    juce::BufferedInputStream directory (in, 1 << 16);
    // Room for the largest name, extra field and comment together, each limited to 65535 bytes by
    // its 16-bit length.
    juce::HeapBlock<juce::uint8> variable (3 * 65535);
    juce::int64 pos = 0;
    std::vector<juce::int64> localOffsets;
    // pos counts consumed bytes against directorySize, and a header or variable part that would
    // cross that size fails the archive.
    while (pos < directorySize)
    {
        juce::uint8 h[46];
        if (directorySize - pos < 46 || directory.read (h, 46) != 46 || u32 (h) != directoryHeaderTag)
            return false;
        // Offsets 28, 30 and 32 of the fixed 46-byte header hold the three variable lengths.
        const int nameLength = u16 (h + 28), extraLength = u16 (h + 30), commentLength = u16 (h + 32);
        const int variableLength = nameLength + extraLength + commentLength;
        if (directorySize - pos - 46 < variableLength
            || (variableLength > 0 && directory.read (variable.get(), variableLength) != variableLength))
            return false;
        pos += 46 + variableLength;

        // The cap is tested only after a header has been read, so a cap of 1000 stops after the
        // 1001st header, and the constructor then clears the 1000 entries kept.
        if ((juce::int64) entries.size() >= maxEntries)
        {
            tooManyEntries = true;
            return true;
        }

        CheckedZipEntry entry;
        const auto flags = u16 (h + 8);
        // Bit 0 of the flags marks encryption; such an entry stays listed, but isReadable rejects
        // it.
        entry.encrypted = (flags & 1) != 0;
        // Offsets 10, 16, 20 and 24 hold the method, CRC, packed size and unpacked size.
        entry.method = u16 (h + 10);
        entry.crc = u32 (h + 16);
        entry.packedSize = u32 (h + 20);
        entry.size = u32 (h + 24);
        // The top four bits of the external attributes at offset 38 give the Unix file type; for
        // example, 0xA1FF0000 shifted right by 28 is 0xa, a symbolic link.
        entry.isSymbolicLink = ((u32 (h + 38) >> 28) & 0xf) == 0xa;
        const auto nameBytes = reinterpret_cast<const char*> (variable.get());
        entry.name = juce::String::fromUTF8 (nameBytes, nameLength);
        // Searched in the raw bytes rather than the converted String; relativePath returns empty
        // for such a name.
        entry.nameHasNul = std::find (nameBytes, nameBytes + nameLength, '\0') != nameBytes + nameLength;
        // Offset 42 holds the local header's place; readZip64Fields may replace it.
        juce::int64 localOffset = u32 (h + 42);
        // Sizes and places of 4 GiB and more are in the ZIP64 extra field; without it (or with
        // one too short for them) the entry cannot be read.
        if (! readZip64Fields (variable.get() + nameLength, extraLength, entry.size, entry.packedSize, localOffset))
        {
            // A method of -1 makes isReadable false, and the zero sizes add nothing to
            // getDeclaredTotal.
            entry.method = -1;
            entry.size = entry.packedSize = 0;   // unknown: only its damage is reported
        }
        // Kept parallel to entries, index for index, for the local-header pass below.
        localOffsets.push_back (localOffset);
        entries.push_back (entry);
    }

    // Every entry's packed bytes between its local header and the directory, none shared.
    std::vector<std::pair<juce::int64, size_t>> order;
    // An entry that fails any check in this loop keeps dataStart at -1 and is left out of order,
    // so it takes no part in the overlap test.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        juce::uint8 local[30];
        const auto offset = localOffsets[i];
        auto& entry = entries[i];
        // The 30-byte local header must end before the directory; its own name and extra lengths
        // at 26 and 28 set where the data starts, and they can differ from the directory's.
        if (offset > directoryStart - 30 || ! readAt (in, offset, local, 30) || u32 (local) != localHeaderTag)
            continue;
        const auto start = offset + 30 + u16 (local + 26) + u16 (local + 28);
        // The data must end at or before directoryStart; the test subtracts so that it cannot
        // overflow.
        if (start > directoryStart || entry.packedSize > directoryStart - start)
            continue;
        // A stored entry is copied byte for byte, so its packed and unpacked sizes must be equal.
        if (entry.method == 0 && entry.packedSize != entry.size)
            continue;
        entry.dataStart = start;
        order.emplace_back (offset, i);
    }
    // Sorted by local header offset, so each entry needs comparing only with the last one kept.
    std::sort (order.begin(), order.end());
    juce::int64 previousEnd = 0;
    size_t previous = entries.size();
    for (const auto& [offset, index] : order)
    {
        // A header that starts before the previous data ends means the two overlap, and both lose
        // dataStart; for example, A at 0 with data 30..1030 and B at 500 are both damaged.
        if (offset < previousEnd)
        {
            entries[index].dataStart = -1;
            if (previous < entries.size())
                entries[previous].dataStart = -1;
            continue;
        }
        // After a skipped overlap, previousEnd keeps the end of the last entry kept, so a third
        // entry inside that range is caught as well.
        previousEnd = entries[index].dataStart + entries[index].packedSize;
        previous = index;
    }
    return true;
}

juce::String CheckedZipEntry::relativePath() const
{
    // A name containing a NUL is refused outright; any other name goes through the shared path
    // rules.
    return nameHasNul ? juce::String() : ZipEntryNames::safeRelativePath (name);
}

juce::int64 CheckedZip::getDeclaredTotal() const noexcept
{
    // Adds the declared unpacked sizes, with 0 for entries whose ZIP64 fields failed.
    juce::int64 total = 0;
    for (const auto& entry : entries)
        total += entry.size;
    return total;
}

CheckedZip::Copy CheckedZip::copyEntry (size_t index, juce::OutputStream& out,
                                        const std::function<bool (juce::int64)>& keepGoing) const
{
    // An index out of range, a damaged or encrypted entry, or an unknown method all give damaged
    // before anything is written.
    if (index >= entries.size() || ! entries[index].isReadable())
        return Copy::damaged;
    const auto& entry = entries[index];

    auto source = std::make_unique<juce::FileInputStream> (file);
    if (! source->openedOk())
        return Copy::damaged;
    // Limits reading to the entry's packed range; each wrapping stream takes ownership of the one
    // it wraps, so releasing source hands it on.
    std::unique_ptr<juce::InputStream> in = std::make_unique<juce::SubregionStream> (source.release(), entry.dataStart,
                                                                                     entry.packedSize, true);
    // Method 8 is raw deflate, so the decompressor is told that format rather than a gzip or zlib
    // header.
    if (entry.method == 8)
        in = std::make_unique<juce::GZIPDecompressorInputStream> (in.release(), true,
                                                                  juce::GZIPDecompressorInputStream::deflateFormat);

    constexpr int bufferSize = 65536;
    juce::HeapBlock<char> buffer (bufferSize);
    juce::int64 written = 0;
    juce::uint32 crc = 0;
    for (;;)
    {
        // One byte beyond the declared size is enough to know the entry lies about it.
        const auto wanted = (int) juce::jmin ((juce::int64) bufferSize, entry.size - written + 1);
        const int got = in->read (buffer.get(), wanted);
        if (got <= 0)
            break;
        written += got;
        // For example, with a size of 100 and 100 bytes written, 1 more byte is asked for;
        // receiving it makes written 101 and fails the copy.
        if (written > entry.size)
            return Copy::damaged;
        crc = updateCrc (crc, buffer.get(), (size_t) got);
        if (! out.write (buffer.get(), (size_t) got))
            return Copy::writeFailed;
        // Called after each chunk has been written, with the running total; by then out already
        // holds those bytes.
        if (keepGoing && ! keepGoing (written))
            return Copy::stopped;
    }
    // The loop ends when the stream yields nothing more; a short result or a CRC mismatch is
    // damaged, even though its bytes are already in out.
    return written == entry.size && crc == entry.crc ? Copy::ok : Copy::damaged;
}

//==============================================================================
juce::String ZipEntryNames::safeRelativePath (const juce::String& entryName)
{
    // Empty names, NULs and names starting with either slash are refused before any splitting.
    if (entryName.isEmpty() || entryName.containsChar (0) || entryName.startsWithChar ('/')
        || entryName.startsWithChar ('\\'))
        return {};
    // Any name whose second character is ':' is refused, for example "C:x" or "a:b".
    if (entryName.length() >= 2 && entryName[1] == ':')
        return {};   // "C:..." names a drive

    juce::StringArray parts;
    // Backslashes become slashes, and empty parts and "." parts are dropped, so a\./b//c gives
    // a/b/c.
    parts.addTokens (entryName.replaceCharacter ('\\', '/'), "/", "");
    juce::StringArray kept;
    for (const auto& part : parts)
    {
        // A single ".." refuses the whole name, even when the result would stay inside, as in
        // "a/../b".
        if (part == "..")
            return {};
        if (part.isNotEmpty() && part != ".")
            kept.add (part);
    }
    // A name made only of separators and dots, such as "./", means the destination itself.
    return kept.isEmpty() ? juce::String (".") : kept.joinIntoString ("/");
}

juce::File ZipEntryNames::below (const juce::File& root, const juce::String& relativePath)
{
    // "." gives root unchanged; any other path is appended after a slash exactly as it stands.
    return relativePath == "." ? root : juce::File (root.getFullPathName() + "/" + relativePath);
}

juce::String ZipEntryNames::folderOf (const juce::String& relativePath)
{
    return relativePath.containsChar ('/') ? relativePath.upToLastOccurrenceOf ("/", false, false) : juce::String (".");
}

juce::String ZipEntryNames::shortened (const juce::String& entryName)
{
    auto shown = entryName.removeCharacters ("\r\n\t");
    // 77 characters plus "..." keep a long name at exactly 80.
    if (shown.length() > 80)
        shown = shown.substring (0, 77) + "...";
    return shown;
}

bool ZipEntryNames::createFoldersInside (const juce::File& root, const juce::String& relativeFolder)
{
    if (relativeFolder.isEmpty() || relativeFolder == ".")
        return true;
    auto folder = root.getFullPathName();
    for (const auto& part : juce::StringArray::fromTokens (relativeFolder, "/", ""))
    {
        folder << "/" << part;
        // lstat does not follow a link, so a link to a folder shows up as a link and is refused.
        struct stat info {};
        if (::lstat (folder.toRawUTF8(), &info) == 0)
        {
            if (! S_ISDIR (info.st_mode))
                return false;   // a file, or a symbolic link that could lead anywhere
            continue;
        }
        // mkdir can lose a race with another creator; EEXIST is accepted only when the path is now
        // a real folder.
        if (::mkdir (folder.toRawUTF8(), 0755) != 0
            && (errno != EEXIST || ::lstat (folder.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode)))
            return false;
    }
    return true;
}
