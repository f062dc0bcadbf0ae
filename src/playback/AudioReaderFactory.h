#pragma once

#include "app/JuceHeaders.h"

#include <functional>
#include <memory>

/*  How the analyses open media. The analyses run on their own threads and open their
    own readers, never the playback engine's. A factory is passed in so that the program
    can offer every format it knows (the FFmpeg-backed formats included) while tests and
    benchmarks use the built-in ones.
*/

/** Opens a reader for a media file; null when no format can read it. Must be safe to call
    from any thread. */
using AudioReaderFactory = std::function<std::unique_ptr<juce::AudioFormatReader> (const juce::File&)>;

/** A factory over a format manager whose formats are all registered before it is shared;
    after that the manager is only read, which JUCE allows from several threads. */
AudioReaderFactory makeAudioReaderFactory (std::shared_ptr<const juce::AudioFormatManager> formats);

/** A factory over JUCE's basic formats (WAV, AIFF, FLAC, Ogg). */
AudioReaderFactory makeBasicAudioReaderFactory();
