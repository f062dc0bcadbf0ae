#pragma once

#include "common/JuceHeaders.h"

/** MP3 and WMA files through FFmpeg, as a JUCE audio format (read only).
    Its reader decodes on the thread that reads it and gives sample-exact reads: sequential reads
    decode on, a jump backwards or far ahead seeks the demuxer a little early and decodes up to the
    wanted sample.
    A read over audio that cannot be decoded (a damaged packet with more audio after it, a read
    error, a file cut short of the length its header names) returns false, with silence there.
    On a juce::Thread that is asked to exit, the reader stops reading at once (opening included). */
class FFmpegAudioFormat : public juce::AudioFormat
{
public:
    FFmpegAudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** Like createReaderFor, but says why a stream could not be opened. */
    std::unique_ptr<juce::AudioFormatReader> openReader (std::unique_ptr<juce::InputStream> sourceStream, juce::String& error);

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};

/** Registers the JUCE basic formats and the FFmpeg format; every format manager the program makes
    goes through this. */
void registerDazodAudioFormats (juce::AudioFormatManager& manager);
