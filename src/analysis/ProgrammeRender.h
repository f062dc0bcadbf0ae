#pragma once

#include "common/JuceHeaders.h"
#include "analysis/StemMix.h"

#include <memory>

/*  The "programme" of a multitrack song: its stems mixed offline into one stereo 32-bit
    float WAV file, so that the whole-song analysis can measure what the audience hears.
*/

/** The 44-byte RIFF/WAVE header of a stereo IEEE-float file with the given sizes. */
juce::MemoryBlock makeStereoFloatWavHeader (juce::uint32 sampleRate, juce::uint32 dataBytes);

/** Mixes the stems into outputFile (deleted first when it exists). True when the whole file
    was written, its size fields patched and the stream flushed. A failure may leave a
    partial file; the caller owns it either way. Stops early (false) when the calling
    juce::Thread is asked to exit. */
bool renderProgrammeWav (const std::vector<StemMixInput>& stems,
                         const AudioReaderFactory& openReader,
                         const juce::File& outputFile);

/** A programme file in a private folder of its own (mode 0700, unique unpredictable name)
    under the system temporary folder, created exclusively. The file and the folder are
    removed when this object is destroyed. */
class TemporaryProgrammeFile
{
public:
    /** Null when the folder or the file cannot be created. The file's name starts with
        namePrefix (for example "Dazod_SmartVocal_Programme") and ends with ".wav". */
    static std::unique_ptr<TemporaryProgrammeFile> create (const juce::String& namePrefix);

    ~TemporaryProgrammeFile();

    const juce::File& getFile() const noexcept { return file; }

private:
    TemporaryProgrammeFile (juce::File folderToUse, juce::File fileToUse);

    juce::File folder, file;

    JUCE_DECLARE_NON_COPYABLE (TemporaryProgrammeFile)
};
