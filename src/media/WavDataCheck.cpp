/*
 * Walks a WAV file's chunk list to find where the samples start, how many bytes the header
 * declares and how many the file really holds. A reader's length is then set from that. The stream
 * overload does the parsing, and the File overload opens a stream for it. framesPresent turns the
 * bytes into whole frames, and useRealWavLength applies them to a reader.
 */
#include "media/WavDataCheck.h"

namespace
{
juce::uint32 readTag (juce::InputStream& in)
{
    return (juce::uint32) in.readInt();
}

constexpr juce::uint32 tag (const char (&text)[5]) noexcept
{
    // The first character goes in the lowest byte, matching the little-endian readInt, so a tag
    // compares equal to the file's four bytes in order.
    return (juce::uint32) (juce::uint8) text[0] | ((juce::uint32) (juce::uint8) text[1] << 8)
         | ((juce::uint32) (juce::uint8) text[2] << 16) | ((juce::uint32) (juce::uint8) text[3] << 24);
}
} // namespace

WavDataExtent readWavDataExtent (juce::InputStream& in)
{
    WavDataExtent extent;
    const auto total = in.getTotalLength();

    // 12 bytes is the least that can hold the RIFF tag, its size and "WAVE".
    if (total < 12 || ! in.setPosition (0))
        return extent;

    const auto riff = readTag (in);
    const bool rf64 = riff == tag ("RF64") || riff == tag ("BW64");

    if (riff != tag ("RIFF") && ! rf64)
        return extent;

    in.readInt(); // the RIFF size: often wrong in files that are otherwise fine

    if (readTag (in) != tag ("WAVE"))
        return extent;

    juce::int64 ds64DataSize = -1;

    // Chunks are walked by their sizes; a chunk that claims more than the file holds ends the walk.
    while (in.getPosition() + 8 <= total)
    {
        const auto id = readTag (in);
        // Cast through uint32 so that sizes of 2^31 and above stay positive.
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        const auto bodyStart = in.getPosition();

        // The ds64 body starts with the 64-bit RIFF size, then the 64-bit data size.
        if (id == tag ("ds64") && size >= 24)
        {
            in.readInt64(); // RIFF size
            ds64DataSize = in.readInt64();
        }
        else if (id == tag ("fmt ") && size >= 16)
        {
            in.readShort(); // format tag
            in.readShort(); // channels
            // The fmt body is format (2 bytes), channels (2), rate (4), bytes per second (4),
            // block align (2).
            extent.sampleRate = (double) (juce::uint32) in.readInt();
            in.readInt();   // bytes per second
            extent.blockAlign = (int) (juce::uint16) in.readShort();
        }
        else if (id == tag ("data"))
        {
            extent.found = true;
            extent.dataStart = bodyStart;
            // This counts every byte from the data's start to the end of the file.
            extent.presentBytes = juce::jmax ((juce::int64) 0, total - bodyStart);

            // An RF64 size of 0xFFFFFFFF takes the ds64 size, which stays -1 if no ds64 came
            // first; in RIFF, 0 or 0xFFFFFFFF leaves declaredBytes at -1.
            if (rf64 && size == 0xffffffff)
                extent.declaredBytes = ds64DataSize;
            else if (size != 0 && size != 0xffffffff)
                extent.declaredBytes = size;

            return extent;
        }

        // Odd chunks carry a pad byte: a size of 7 moves on 8 bytes.
        const auto next = bodyStart + size + (size & 1);
        if (next > total || ! in.setPosition (next))
            break;
    }

    return extent;
}

WavDataExtent readWavDataExtent (const juce::File& file)
{
    if (auto in = file.createInputStream())
        return readWavDataExtent (*in);

    return {};
}

juce::int64 WavDataExtent::framesPresent() const noexcept
{
    // A fmt chunk placed after data is never read (the walk stops at data), so blockAlign stays 0
    // and this gives -1.
    if (! found || blockAlign <= 0)
        return -1;
    // Worked: 1,000,000 declared, 400,000 present and blockAlign 4 give 100,000 frames; with the
    // two sizes swapped, also 100,000.
    const auto bytes = declaredBytes >= 0 ? juce::jmin (declaredBytes, presentBytes) : presentBytes;
    return bytes / blockAlign;
}

void useRealWavLength (juce::AudioFormatReader& reader, const juce::File& file)
{
    // Only the name's extension is checked, not the content.
    if (! file.hasFileExtension ("wav;wave;bwf"))
        return;
    // -1 leaves the reader's own length untouched.
    if (const auto frames = readWavDataExtent (file).framesPresent(); frames >= 0)
        reader.lengthInSamples = frames;
}
