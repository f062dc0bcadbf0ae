#include "media/AudioReaderFactory.h"
#include "media/FFmpegAudioFormat.h"
#include "media/WavDataCheck.h"

#include "common/TextFiles.h"

AudioReaderFactory makeAudioReaderFactory (std::shared_ptr<const juce::AudioFormatManager> formats)
{
    return [formats = std::move (formats)] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
    {
        if (formats == nullptr || ! file.existsAsFile())
            return {};

        // createReaderFor is not marked const, but it only reads the registered formats.
        return std::unique_ptr<juce::AudioFormatReader> (
            const_cast<juce::AudioFormatManager&> (*formats).createReaderFor (file));
    };
}

AudioReaderFactory makeBasicAudioReaderFactory()
{
    auto formats = std::make_shared<juce::AudioFormatManager>();
    registerDazodAudioFormats (*formats);
    return makeAudioReaderFactory (std::move (formats));
}

AudioReaderFactory makeMediaAudioReaderFactory (std::shared_ptr<const juce::AudioFormatManager> formats)
{
    return [formats = std::move (formats)] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
    {
        if (! isRegularFile (file))
            return {};

        // Readers give silence for a cut file's missing part, which would be measured as the
        // song. A WAV file's header names its length; a FLAC file is read through FFmpeg, which
        // fails when the audio ends before the length its header names.
        if (file.hasFileExtension ("wav;wave;bwf") && readWavDataExtent (file).endsEarly())
            return {};

        if (formats != nullptr && ! file.hasFileExtension ("flac"))
            for (int i = 0; i < formats->getNumKnownFormats(); ++i)
                if (auto* format = formats->getKnownFormat (i); format->canHandleFile (file))
                    if (auto stream = file.createInputStream())
                        if (auto* reader = format->createReaderFor (stream.release(), true))
                        {
                            useRealWavLength (*reader, file);
                            return std::unique_ptr<juce::AudioFormatReader> (reader);
                        }

        // A format object per open: nothing is shared between analysis threads.
        FFmpegAudioFormat ffmpegFormat;
        juce::String error;
        return ffmpegFormat.openReader (file.createInputStream(), error);
    };
}

std::shared_ptr<juce::AudioFormatManager> makeDazodAudioFormatManager()
{
    auto formats = std::make_shared<juce::AudioFormatManager>();
    registerDazodAudioFormats (*formats);
    return formats;
}
