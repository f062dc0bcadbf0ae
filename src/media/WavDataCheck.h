#pragma once

#include "common/JuceHeaders.h"

/*  Whether a WAV file's audio ends before its header says it does.

    A WAV file cut short (a copy that stopped, a recording that crashed) still opens: readers
    take the length from the header and give silence for the missing part, which a whole-song
    measurement would count as the song. The header's data size is compared with the bytes the
    file really has. RIFF and RF64/BW64 (sizes in the ds64 chunk) are read; a data size of 0 or
    0xFFFFFFFF without a ds64 chunk (a recording whose header was never finished) names no
    length, so nothing is said to be missing.
*/
struct WavDataExtent
{
    bool found = false;          // a WAVE file with a data chunk
    juce::int64 dataStart = 0;   // byte offset of the first sample
    juce::int64 declaredBytes = -1; // -1: the header names no length
    juce::int64 presentBytes = 0;   // what the file holds after dataStart
    int blockAlign = 0;
    double sampleRate = 0.0;

    bool endsEarly() const noexcept { return found && declaredBytes > presentBytes; }

    // Whole frames of audio the file really holds: the header's length when the bytes are all
    // there, what follows the data chunk's start when the header names none (a recording whose
    // header was never finished), and the bytes present when the header names more. -1 when the
    // file is no WAVE file with a data chunk.
    juce::int64 framesPresent() const noexcept;
};

WavDataExtent readWavDataExtent (juce::InputStream& stream);
WavDataExtent readWavDataExtent (const juce::File& file);

// A WAV reader takes its length from the header; this gives it the file's real extent instead,
// so that a header that lies about the size is not measured as hours of silence. Other files
// keep their reader's length.
void useRealWavLength (juce::AudioFormatReader& reader, const juce::File& file);
