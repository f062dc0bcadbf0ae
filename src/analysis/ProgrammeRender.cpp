/*
 * Renders the complete stem mix of a multitrack song into a stereo 32-bit float WAV file. The
 * 44-byte header is written first with zero sizes, the samples are streamed out block by block as
 * interleaved little-endian frames, and then the two size fields are patched in place.
 * TemporaryProgrammeFile makes a private folder with mkdtemp and a file inside it with mkstemps,
 * and its destructor deletes both.
 */
#include "analysis/ProgrammeRender.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// 536870911 frames × 8 bytes = 4294967288 bytes, which fits the data-size field; the RIFF field,
// 36 bytes larger, is checked again after rendering.
constexpr juce::int64 maxProgrammeFrames = 536870911; // keeps the data size within 32 bits
constexpr int bytesPerFrame = 8;

// Least significant byte first, as WAV requires, whatever the host's byte order.
void putUint32 (char* dest, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        dest[i] = (char) ((value >> (8 * i)) & 0xff);
}

void putUint16 (char* dest, juce::uint16 value)
{
    dest[0] = (char) (value & 0xff);
    dest[1] = (char) ((value >> 8) & 0xff);
}

juce::File systemTemporaryRoot()
{
    if (const char* tmp = std::getenv ("TMPDIR"); tmp != nullptr && *tmp != '\0')
        if (juce::File::isAbsolutePath (tmp) && juce::File (tmp).isDirectory())
            return juce::File (tmp);

    return juce::File ("/tmp");
}
} // namespace

// At 48000 Hz the byte rate is 48000 × 8 = 384000, with format 3 (float), 2 channels and 8-byte
// frames.
juce::MemoryBlock makeStereoFloatWavHeader (juce::uint32 sampleRate, juce::uint32 dataBytes)
{
    juce::MemoryBlock header (44, true);
    auto* h = static_cast<char*> (header.getData());

    std::memcpy (h + 0, "RIFF", 4);
    // The RIFF size counts everything after its own field: the 36 header bytes that follow plus
    // the data.
    putUint32 (h + 4, 36u + dataBytes);
    std::memcpy (h + 8, "WAVE", 4);
    std::memcpy (h + 12, "fmt ", 4);
    putUint32 (h + 16, 16);
    putUint16 (h + 20, 3);               // IEEE float
    putUint16 (h + 22, 2);               // channels
    putUint32 (h + 24, sampleRate);
    putUint32 (h + 28, sampleRate * bytesPerFrame);
    putUint16 (h + 32, bytesPerFrame);   // block align
    putUint16 (h + 34, 32);              // bits per sample
    std::memcpy (h + 36, "data", 4);
    putUint32 (h + 40, dataBytes);
    return header;
}

bool renderProgrammeWav (const std::vector<StemMixInput>& stems,
                         const AudioReaderFactory& openReader,
                         const juce::File& outputFile)
{
    StemMixRenderer mix;
    if (! mix.open (stems, openReader))
        return false;

    const auto frames = mix.getTotalFrames();
    // An empty mix is refused, and so is one too long for the 32-bit size fields.
    if (frames < 1 || frames > maxProgrammeFrames)
        return false;

    // An old file is removed first, so none of its bytes can remain past the new data.
    if (outputFile.exists() && ! outputFile.deleteFile())
        return false;

    juce::FileOutputStream out (outputFile, 16384);
    if (! out.openedOk())
        return false;

    const auto rate = (juce::uint32) mix.getMixRate();
    // Placeholder sizes, patched once the real data length is known.
    if (! out.write (makeStereoFloatWavHeader (rate, 0).getData(), 44))
        return false;

    // Scratch space for one callback of StemMixRenderer::blockFrames interleaved frames.
    juce::HeapBlock<char> bytes ((size_t) StemMixRenderer::blockFrames * bytesPerFrame);
    juce::uint64 dataBytes = 0;

    const bool rendered = mix.renderAll ([&] (const juce::AudioBuffer<float>& block, int n)
    {
        const float* left = block.getReadPointer (0);
        const float* right = block.getReadPointer (1);
        char* dest = bytes.get();

        // Each float's bits are copied into an integer and written with putUint32, so the samples
        // come out little-endian on any host.
        for (int i = 0; i < n; ++i, dest += bytesPerFrame)
        {
            juce::uint32 l, r;
            std::memcpy (&l, left + i, 4);
            std::memcpy (&r, right + i, 4);
            putUint32 (dest, l);
            putUint32 (dest + 4, r);
        }

        dataBytes += (juce::uint64) n * bytesPerFrame;
        // The write's success is handed back to renderAll.
        return out.write (bytes.get(), (size_t) n * bytesPerFrame);
    });

    if (! rendered)
        return false;

    // 36 is added here because the RIFF field holds the data size plus the header bytes after it.
    if (36u + dataBytes > 0xffffffffull)
        return false;

    char field[4];
    putUint32 (field, (juce::uint32) (36u + dataBytes));
    // Offset 4 is the RIFF size and offset 40 is the data size, as laid out by
    // makeStereoFloatWavHeader.
    if (! out.setPosition (4) || ! out.write (field, 4))
        return false;

    putUint32 (field, (juce::uint32) dataBytes);
    if (! out.setPosition (40) || ! out.write (field, 4))
        return false;

    // The stream's status is checked only after the flush, so an error in the buffered tail is
    // caught too.
    out.flush();
    return out.getStatus().wasOk();
}

//==============================================================================
TemporaryProgrammeFile::TemporaryProgrammeFile (juce::File folderToUse, juce::File fileToUse)
    : folder (std::move (folderToUse)), file (std::move (fileToUse))
{
}

TemporaryProgrammeFile::~TemporaryProgrammeFile()
{
    // The file goes first; deleting the folder recursively then also removes anything else left in
    // it.
    file.deleteFile();
    folder.deleteRecursively();
}

std::unique_ptr<TemporaryProgrammeFile> TemporaryProgrammeFile::create (const juce::String& namePrefix)
{
    // mkdtemp makes the folder exclusively with mode 0700, so nobody else can place or
    // swap files in it.
    auto folderTemplate = systemTemporaryRoot().getChildFile ("DazodAnalysis-XXXXXX").getFullPathName().toStdString();
    // mkdtemp replaces the XXXXXX in place, inside the std::string's own buffer.
    if (mkdtemp (folderTemplate.data()) == nullptr)
        return nullptr;

    const juce::File folder (juce::String (folderTemplate.c_str()));

    auto fileTemplate = folder.getChildFile (namePrefix + "_XXXXXX.wav").getFullPathName().toStdString();
    // A suffix length of 4 keeps ".wav" after the random part; the file is created exclusively and
    // the descriptor is closed because only the path is needed.
    const int fd = mkstemps (fileTemplate.data(), 4);
    if (fd < 0)
    {
        // No file exists at this point, so the empty folder is removed to leave nothing behind.
        folder.deleteRecursively();
        return nullptr;
    }
    ::close (fd);

    return std::unique_ptr<TemporaryProgrammeFile> (
        new TemporaryProgrammeFile (folder, juce::File (juce::String (fileTemplate.c_str()))));
}
