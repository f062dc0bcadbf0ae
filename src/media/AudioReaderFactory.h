#pragma once

#include "common/JuceHeaders.h"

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

/** The factory of the program's own analyses: the given formats by file extension (the
    FFmpeg-backed ones registered), then the audio stream of any other media FFmpeg can open
    (M4A, video ...), as the show plays them. Only regular files are opened, so a FIFO or a
    device in a setlist never blocks an analysis thread. A file known to be cut short (a WAV
    file holding less than its header names, a FLAC file whose audio ends early) gives no
    reader, so it fails the analysis rather than being measured with silence in its place. */
AudioReaderFactory makeMediaAudioReaderFactory (std::shared_ptr<const juce::AudioFormatManager> formats);

/** A format manager with every format the program reads (see registerDazodAudioFormats). */
std::shared_ptr<juce::AudioFormatManager> makeDazodAudioFormatManager();
