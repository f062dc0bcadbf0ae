#pragma once

#include "common/JuceHeaders.h"
#include "support/MediaFixtures.h"

#include <random>

// Compressed songs made with the ffmpeg program, and copies damaged as files on a worn disk or a
// broken download are: garbage over a stretch of the audio, or the file cut short.
namespace damagedmedia
{
/** A stereo song of two sines; extraArgs go before the output (codec options). */
inline juce::File makeSong (const juce::File& file, double seconds, const juce::StringArray& codecArgs)
{
    const auto length = juce::String (seconds);
    juce::StringArray args { "-f", "lavfi", "-i", "sine=frequency=440:duration=" + length,
                             "-f", "lavfi", "-i", "sine=frequency=660:duration=" + length,
                             "-filter_complex", "amerge=inputs=2" };
    args.addArray (codecArgs);
    args.add ("file:" + file.getFullPathName());
    return runFfmpeg (args) ? file : juce::File();
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

inline juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& data)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (data.getData(), data.getSize());
    return file;
}

/** A copy with random bytes over the stretch [from, to) (fractions of the file's size). */
inline juce::File withGarbage (const juce::File& source, const juce::File& target, double from, double to)
{
    auto data = bytesOf (source);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    std::mt19937 random (7);
    for (auto i = (size_t) ((double) data.getSize() * from); i < (size_t) ((double) data.getSize() * to); ++i)
        bytes[i] = (juce::uint8) (random() & 0xff);
    return writeBytes (target, data);
}

/** A copy without its last bytes. */
inline juce::File cutShort (const juce::File& source, const juce::File& target, size_t bytesLeft)
{
    auto data = bytesOf (source);
    data.setSize (juce::jmin (bytesLeft, data.getSize()));
    return writeBytes (target, data);
}
} // namespace damagedmedia
