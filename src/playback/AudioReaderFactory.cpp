/*
 * Builds reader factories as lambdas that share ownership of one format manager and ask it for a
 * reader per file. The basic factory registers its formats on a fresh manager before sharing it,
 * so the manager is only read afterwards.
 */
#include "playback/AudioReaderFactory.h"
#include "playback/FFmpegAudioFormat.h"

AudioReaderFactory makeAudioReaderFactory (std::shared_ptr<const juce::AudioFormatManager> formats)
{
    return [formats = std::move (formats)] (const juce::File& file) -> std::unique_ptr<juce::AudioFormatReader>
    {
        // A null manager, or a path that is not an existing file, gives null without consulting
        // any format.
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
