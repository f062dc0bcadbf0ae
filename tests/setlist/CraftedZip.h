#pragma once

#include "common/JuceHeaders.h"

#include <string>
#include <vector>

// ZIP archives written byte by byte, so that a test can give an entry the damage or the lies
// that no archiver writes: a wrong CRC, an unknown packing, flipped packed bytes, a local
// header past the end, a declared size other than the real one, entries sharing one stream,
// or an end record whose 16-bit entry count has wrapped.
namespace CraftedZip
{
inline juce::uint32 crc32 (const std::string& data)
{
    juce::uint32 crc = 0xffffffffu;
    for (const auto byte : data)
    {
        crc ^= (juce::uint8) byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string deflate (const std::string& data)
{
    juce::MemoryOutputStream packed;
    {
        juce::GZIPCompressorOutputStream zip (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        zip.write (data.data(), data.size());
        zip.flush();
    }
    return { static_cast<const char*> (packed.getData()), packed.getDataSize() };
}

struct Entry
{
    juce::String name;
    std::string data;
    bool deflated = true;
    juce::uint32 crcXor = 0;              // non-zero: the stored CRC is wrong
    int method = -1;                      // -1: 8 when deflated, else 0
    juce::int64 declaredSize = -1;        // -1: the data's size
    juce::int64 localOffset = -1;         // -1: where the local header really is
    int flipPackedByte = -1;              // >= 0: that byte of the packed data is inverted
    int sharesStreamOf = -1;              // >= 0: no data of its own, points at that entry's
    juce::uint32 externalAttributes = 0;
    // The directory gives its sizes and offset only in a ZIP64 extra field of this many bytes
    // (24 hold all three; fewer cut it short).
    int zip64ExtraBytes = -1;
};

// zip64End: the directory's place and the entry count are given only by a ZIP64 end record,
// the plain end record holding the "see ZIP64" values, as archivers write past 65,535 entries.
inline juce::MemoryBlock build (const std::vector<Entry>& entries, int countInEndRecord = -1, bool zip64End = false)
{
    juce::MemoryOutputStream out, directory;
    std::vector<juce::uint32> offsets;
    for (const auto& e : entries)
    {
        auto packed = e.deflated ? deflate (e.data) : e.data;
        if (e.flipPackedByte >= 0 && e.flipPackedByte < (int) packed.size())
            packed[(size_t) e.flipPackedByte] = (char) ~packed[(size_t) e.flipPackedByte];
        const auto crc = crc32 (e.data) ^ e.crcXor;
        const auto method = (juce::uint16) (e.method >= 0 ? e.method : (e.deflated ? 8 : 0));
        const auto declared = (juce::uint32) (e.declaredSize >= 0 ? e.declaredSize : (juce::int64) e.data.size());
        const auto nameLength = (juce::uint16) e.name.getNumBytesAsUTF8();

        auto offset = (juce::uint32) out.getPosition();
        if (e.sharesStreamOf >= 0)
            offset = offsets[(size_t) e.sharesStreamOf];
        else
        {
            out.writeInt (0x04034b50);
            out.writeShort (20); out.writeShort (0); out.writeShort ((short) method);
            out.writeShort (0); out.writeShort (0x21);
            out.writeInt ((int) crc); out.writeInt ((int) packed.size()); out.writeInt ((int) declared);
            out.writeShort ((short) nameLength); out.writeShort (0);
            out.write (e.name.toRawUTF8(), nameLength);
            out.write (packed.data(), packed.size());
        }
        offsets.push_back (offset);

        directory.writeInt (0x02014b50);
        directory.writeShort (0x0314); directory.writeShort (20);
        directory.writeShort (0); directory.writeShort ((short) method);
        directory.writeShort (0); directory.writeShort (0x21);
        const auto localOffset = e.localOffset >= 0 ? (juce::uint32) e.localOffset : offset;
        const bool wide = e.zip64ExtraBytes >= 0;
        directory.writeInt ((int) crc);
        directory.writeInt (wide ? -1 : (int) packed.size());
        directory.writeInt (wide ? -1 : (int) declared);
        directory.writeShort ((short) nameLength);
        directory.writeShort ((short) (wide ? 4 + e.zip64ExtraBytes : 0));
        directory.writeShort (0); directory.writeShort (0); directory.writeShort (0);
        directory.writeInt ((int) e.externalAttributes);
        directory.writeInt (wide ? -1 : (int) localOffset);
        directory.write (e.name.toRawUTF8(), nameLength);
        if (wide)
        {
            juce::MemoryOutputStream fields;
            fields.writeInt64 ((juce::int64) declared);
            fields.writeInt64 ((juce::int64) packed.size());
            fields.writeInt64 ((juce::int64) localOffset);
            directory.writeShort (1);
            directory.writeShort ((short) e.zip64ExtraBytes);
            directory.write (fields.getData(), (size_t) juce::jmin (24, e.zip64ExtraBytes));
        }
    }

    const auto directoryOffset = (juce::uint32) out.getPosition();
    out << directory.getMemoryBlock();
    auto count = (juce::uint16) (countInEndRecord >= 0 ? countInEndRecord : (int) entries.size());
    auto directorySize = (juce::uint32) directory.getDataSize(), directoryStart = directoryOffset;
    if (zip64End)
    {
        const auto recordOffset = out.getPosition();
        out.writeInt (0x06064b50);
        out.writeInt64 (44);
        out.writeShort (45); out.writeShort (45);
        out.writeInt (0); out.writeInt (0);
        out.writeInt64 ((juce::int64) entries.size()); out.writeInt64 ((juce::int64) entries.size());
        out.writeInt64 ((juce::int64) directorySize); out.writeInt64 ((juce::int64) directoryOffset);
        out.writeInt (0x07064b50);
        out.writeInt (0);
        out.writeInt64 (recordOffset);
        out.writeInt (1);
        count = 0xffff;
        directorySize = directoryStart = 0xffffffffu;
    }
    out.writeInt (0x06054b50);
    out.writeShort (0); out.writeShort (0);
    out.writeShort ((short) count); out.writeShort ((short) count);
    out.writeInt ((int) directorySize);
    out.writeInt ((int) directoryStart);
    out.writeShort (0);
    return out.getMemoryBlock();
}

// Breaks the tag of the directory header of entry index (an archive without a comment).
inline void breakDirectoryHeader (juce::MemoryBlock& zip, int index)
{
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    const auto u16 = [bytes] (size_t at) { return (size_t) (bytes[at] | (bytes[at + 1] << 8)); };
    const auto end = zip.getSize() - 22;
    auto at = u16 (end + 16) | (u16 (end + 18) << 16);
    for (int i = 0; i < index; ++i)
        at += 46 + u16 (at + 28) + u16 (at + 30) + u16 (at + 32);
    zip[at] = 'X';
}

inline juce::File write (const juce::File& file, const std::vector<Entry>& entries, int countInEndRecord = -1,
                         bool zip64End = false)
{
    const auto bytes = build (entries, countInEndRecord, zip64End);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace CraftedZip
