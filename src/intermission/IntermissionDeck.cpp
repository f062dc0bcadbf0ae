#include "intermission/IntermissionDeck.h"

#include "media/ReadAheadAudioSource.h"

IntermissionDeck::IntermissionDeck (juce::TimeSliceThread& readingThread) : thread (readingThread) {}

IntermissionDeck::~IntermissionDeck() { unload(); }

void IntermissionDeck::prepare (int blockSize, double sampleRate)
{
    // A device that starts its callback again with the same settings (JACK does when its port
    // connections change) finds the deck as it left it: preparing the resampler again would drop
    // the samples it has taken from the read-ahead and zero its filter, a step in the waveform of
    // a track that plays on, and preparing the shifter would restart its latency.
    if (blockSize == preparedBlockSize && sampleRate == deviceRate && shifter.isPrepared())
        return;

    preparedBlockSize = blockSize;
    deviceRate = sampleRate;
    shifter.prepare (sampleRate, blockSize, 2);
    if (readAhead != nullptr)
        setUpResampler();
}

void IntermissionDeck::setUpResampler()
{
    // Rebuilt for a new device rate too, so a loaded track keeps its pitch and speed.
    const double sourceRate = sourceSamplesPerTransportSecond();
    if (std::abs (sourceRate - deviceRate) <= 1.0e-6)
    {
        resampler.reset();
        return;
    }
    if (resampler == nullptr)
        resampler = std::make_unique<juce::ResamplingAudioSource> (readAhead.get(), false, 2);
    resampler->setResamplingRatio (sourceRate / deviceRate);
    resampler->prepareToPlay (std::max (preparedBlockSize, 1), deviceRate);
}

void IntermissionDeck::release()
{
    unload();
    shifter.releaseResources();
    preparedBlockSize = 0;
}

bool IntermissionDeck::load (const IntermissionQueueEntry& entry, double ratio, const AudioReaderFactory& openReader)
{
    const juce::File file (juce::File::isAbsolutePath (entry.path) ? juce::File (entry.path) : juce::File());
    if (! file.existsAsFile() || openReader == nullptr)
        return false;

    auto reader = openReader (file);
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0)
        return false;

    const double rate = reader->sampleRate;
    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    // Seconds of audio read ahead, so a slow disk or a decoder's hiccup never reaches the audio thread.
    const int bufferSamples = (int) std::max (65536.0, rate * 3.0);
    auto source = std::make_unique<ReadAheadAudioSource> (std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true),
                                                          thread, channels, bufferSamples, rate);

    unload();
    readAhead = std::move (source);
    fileRate = rate;
    path = entry.path;
    tempoRatio = ratio;
    trackGainDb = juce::jlimit (-24.0f, 12.0f, entry.trackGainDb);

    setUpResampler();

    const double L = getLengthSeconds();
    const double D = entry.sourceDurationSeconds > 0.0 ? entry.sourceDurationSeconds : ratio * L;
    const double start = entry.audibleStartSeconds < 0.0 ? 0.0 : std::min (entry.audibleStartSeconds, D);
    const double end = std::min (start < entry.audibleEndSeconds ? entry.audibleEndSeconds : D, D);
    startOffsetSeconds = start / ratio;
    endOffsetSeconds = end / ratio;
    playLengthSeconds = std::max (endOffsetSeconds - startOffsetSeconds, 0.0);

    if (playLengthSeconds < 0.05)
    {
        startOffsetSeconds = 0.0;
        endOffsetSeconds = L;
        playLengthSeconds = L;
    }

    // Asked for even at sample 0: a new read-ahead has read nothing yet, and only a position
    // asked for holds the deck (silent, at its start) until the audio is there. Left alone, a
    // deck started before the first read came back would run on in silence and then cut in
    // part-way through the waveform.
    readAhead->setNextReadPosition ((juce::int64) std::llround (startOffsetSeconds * sourceSamplesPerTransportSecond()));
    shifter.setKeySemitones (0);
    shifter.setTempoRatio ((float) juce::jlimit (0.8, 1.2, ratio));
    shifter.reset();
    loaded = playLengthSeconds > 0.0;
    return loaded;
}

void IntermissionDeck::leaveReadingThread (int boundMs)
{
    if (readAhead != nullptr)
        readAhead->leaveThread (boundMs);
}

void IntermissionDeck::unload()
{
    playing.store (false);
    resampler.reset();
    readAhead.reset();   // leaves the reading thread, waiting (bounded) for a read in progress
    path.clear();
    playLengthSeconds = startOffsetSeconds = endOffsetSeconds = 0.0;
    tempoRatio = 1.0;
    trackGainDb = 0.0f;
    loaded = false;
    shifter.setTempoRatio (1.0f);
    shifter.reset();
}

void IntermissionDeck::setPosition (double transportSeconds)
{
    if (readAhead == nullptr)
        return;
    const auto sample = (juce::int64) std::llround (std::max (transportSeconds, 0.0) * sourceSamplesPerTransportSecond());
    if (readAhead->getNextReadPosition() != sample)
    {
        readAhead->setNextReadPosition (sample);
        if (resampler != nullptr)
            resampler->flushBuffers();
    }
}

double IntermissionDeck::getPosition() const noexcept
{
    return readAhead != nullptr ? (double) readAhead->getNextReadPosition() / sourceSamplesPerTransportSecond() : 0.0;
}

double IntermissionDeck::getLengthSeconds() const noexcept
{
    return readAhead != nullptr ? (double) readAhead->getTotalLength() / sourceSamplesPerTransportSecond() : 0.0;
}

bool IntermissionDeck::hasAudioFor (int n) const noexcept
{
    if (readAhead == nullptr || ! playing.load())
        return true;
    return readAhead->hasAudioFor ((int) std::ceil (n * sourceSamplesPerTransportSecond() / deviceRate) + 64);
}

void IntermissionDeck::render (juce::AudioBuffer<float>& mix, int n) noexcept
{
    if (readAhead == nullptr || ! playing.load())
        return;

    juce::AudioSourceChannelInfo info (&mix, 0, n);
    if (resampler != nullptr)
        resampler->getNextAudioBlock (info);
    else
        readAhead->getNextAudioBlock (info);

    if (readAhead->getNextReadPosition() >= readAhead->getTotalLength())
        playing.store (false);

    if (isStretched())
        shifter.process (mix, 0, n);
}
