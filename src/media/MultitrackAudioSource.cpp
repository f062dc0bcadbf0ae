/*
 * Mixes stems, where each stem chains a ReadAheadAudioSource into a ResamplingAudioSource, and the
 * read-ahead is served by one thread from a shared pool. The resampler's ratio combines the file's
 * rate, the tempo and the device rate. getNextAudioBlock pulls each stem into its scratch buffer
 * and adds it to one output or a pair of outputs. Seeks and tempo changes clear the playing flag,
 * wait briefly for a block in flight via the rendering flag, reposition every stem and then
 * restore the flag. Gain, mute, solo and level are atomics, so control calls reach the audio
 * thread without locks.
 */
#include "media/MultitrackAudioSource.h"
#include "media/WavDataCheck.h"

#include "common/TextFiles.h"
#include "common/WorkerThread.h"
#include "media/FFmpegAudioFormat.h"
#include "media/ReadAheadAudioSource.h"

#include <cmath>

namespace
{
// Tempo is clamped to 0.8–1.2. Changes smaller than tempoTolerance are ignored, which avoids a
// needless pause and re-seek.
constexpr double minTempo = 0.8, maxTempo = 1.2;
constexpr double tempoTolerance = 0.0001;
constexpr int threadStopTimeoutMs = 3000;
} // namespace

int MultitrackAudioSource::readAheadThreadCount (int processorCount) noexcept
{
    // The count is half the processors, kept between 2 and 8. For example, 12 cores give 6 threads
    // and 32 cores give 8.
    return juce::jlimit (2, 8, juce::jmax (processorCount, 1) / 2);
}

float MultitrackAudioSource::gainFromDb (float gainDb) noexcept
{
    // The gain is clamped to [-60, 12] dB and then set to 10^(dB/20). For example, -6 dB gives
    // about 0.501, and -60 dB gives 0.001 rather than zero.
    return std::pow (10.0f, juce::jlimit (-60.0f, 12.0f, gainDb) * 0.05f);
}

MultitrackAudioSource::MultitrackAudioSource()
{
    registerDazodAudioFormats (formatManager);

    // The pool is created once; addStem shares it among the stems round-robin.
    const int count = readAheadThreadCount (juce::SystemStats::getNumCpus());
    for (int i = 0; i < count; ++i)
    {
        auto* thread = readAheadThreads.add (new juce::TimeSliceThread ("Dazod multitrack read-ahead " + juce::String (i + 1)));
        thread->startThread (juce::Thread::Priority::high);
    }
}

MultitrackAudioSource::~MultitrackAudioSource()
{
    playing = false;

    // The threads stop first, each within its bound: one stuck in a read that never returns is
    // let go, and its stems leave it without waiting again (what it reads into is kept).
    juce::Array<juce::TimeSliceThread*> letGo;

    for (auto* thread : readAheadThreads)
        if (! stopWithinBound (*thread, threadStopTimeoutMs, "it is let go and ends with the process."))
            letGo.add (thread);

    for (auto* stem : stems)
    {
        // The resampler holds the read-ahead source without owning it (it was built with false),
        // so the resampler is destroyed first.
        stem->resampler.reset();

        if (stem->readAhead != nullptr)
            stem->readAhead->leaveThread (letGo.contains (&stem->readAhead->getThread()) ? 0 : ReadAheadAudioSource::defaultLeaveBoundMs);

        stem->readAhead.reset();
    }

    stems.clear();

    // removeAndReturn takes each let-go thread out of the OwnedArray without deleting it, so the
    // array's destruction does not delete it.
    for (auto* thread : letGo)
        keepUntilExit (std::shared_ptr<void> (readAheadThreads.removeAndReturn (readAheadThreads.indexOf (thread))));
}

double MultitrackAudioSource::resamplingRatioFor (const Stem& stem) const noexcept
{
    // The ratio is source samples read per output sample, with the device rate floored at 1. For
    // example, a 48000 Hz file at tempo 1.1 on a 44100 Hz device gives about 1.197.
    return stem.fileRate * speedRatio / juce::jmax (sampleRate, 1.0);
}

void MultitrackAudioSource::addStem (const juce::String& path, int outputChannel, bool mono, float gainDb, bool muted)
{
    // Each failed check skips the file without leaving a slot, so later stems take lower indices.
    if (! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);

    if (! isRegularFile (file))
        return;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        return;

    // This runs before lengthInSamples is copied below, so stem->length takes whatever this call
    // leaves in the reader.
    useRealWavLength (*reader, file);

    auto stem = std::make_unique<Stem>();
    stem->path = path;
    stem->fileRate = reader->sampleRate;
    stem->length = reader->lengthInSamples;
    stem->channels = juce::jmax (1, (int) reader->numChannels);
    stem->outputChannel = outputChannel;
    stem->mono = mono;
    stem->gain = gainFromDb (gainDb);
    stem->muted = muted;

    // stems.size() is the index this stem will get. For example, with 4 threads, stem 5 uses
    // thread 1.
    auto& thread = *readAheadThreads[stems.size() % readAheadThreads.size()];
    const double fileRate = reader->sampleRate;
    // fileRate was read while the reader was still held here. The AudioFormatReaderSource is given
    // true, so it deletes the reader.
    stem->readAhead = std::make_unique<ReadAheadAudioSource> (std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true),
                                                              thread, stem->channels, readAheadSamples, fileRate);
    // The first block waits for the start's audio like any seek.
    stem->readAhead->setNextReadPosition (0);
    stem->resampler = std::make_unique<juce::ResamplingAudioSource> (stem->readAhead.get(), false, stem->channels);

    // When the source is not yet prepared, prepareToPlay prepares the stem later.
    if (prepared)
        prepareStem (*stem);

    stems.add (stem.release());
}

void MultitrackAudioSource::prepareStem (Stem& stem)
{
    // Scratch holds two blocks or 8192 samples, whichever is larger. getNextAudioBlock skips a
    // stem for any block longer than its scratch.
    const int scratchLength = juce::jmax (2 * blockSize, 8192);
    stem.scratch.setSize (stem.channels, scratchLength);
    stem.scratch.clear();
    stem.downmix.setSize (1, scratchLength);
    stem.downmix.clear();

    const double ratio = resamplingRatioFor (stem);
    stem.resampler->setResamplingRatio (ratio);

    // The resampler sizes its buffer from the block it expects; expect enough for the
    // largest scratch block at the fastest tempo so a tempo change never reallocates.
    const double fastestRatio = stem.fileRate * maxTempo / juce::jmax (sampleRate, 1.0);
    // fastestRatio / ratio reduces to 1.2 / tempo. So at tempo 1 with a scratch of 8192 samples,
    // the resampler expects ceil(9830.4) + 1 = 9832 samples.
    const int expected = juce::jmax (blockSize, (int) std::ceil (scratchLength * fastestRatio / juce::jmax (ratio, 0.0001)) + 1);
    stem.resampler->prepareToPlay (expected, sampleRate);
}

void MultitrackAudioSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    blockSize = juce::jmax (samplesPerBlockExpected, 1);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    for (auto* stem : stems)
        if (stem->resampler != nullptr)
            prepareStem (*stem);

    prepared = true;

    // Playback that releaseResources interrupted resumes here.
    if (resumeAfterRelease)
    {
        playing = true;
        resumeAfterRelease = false;
    }
}

void MultitrackAudioSource::releaseResources()
{
    // A single exchange both records whether playback was on and stops it.
    resumeAfterRelease = playing.exchange (false);

    for (auto* stem : stems)
        if (stem->resampler != nullptr)
            stem->resampler->releaseResources();

    prepared = false;
}

void MultitrackAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Every return path below clears this flag again, which is what lets pauseRendering end its
    // wait.
    rendering = true;
    info.clearActiveBufferRegion();

    if (! playing.load())
    {
        for (auto* stem : stems)
            stem->level = stem->level.load() * meterDecay;

        rendering = false;
        return;
    }

    // While any stem awaits audio, the whole mix stays silent, so the stems remain aligned.
    if (holdWhileAnyStemAwaitsAudio (info.numSamples))
    {
        for (auto* stem : stems)
            stem->level = stem->level.load() * meterDecay;

        rendering = false;
        return;
    }

    bool anySolo = false;
    for (auto* stem : stems)
        anySolo = anySolo || stem->soloed.load();

    auto& out = *info.buffer;
    const int numOutputs = out.getNumChannels();
    const int n = info.numSamples;

    for (auto* stem : stems)
    {
        if (stem->resampler == nullptr || stem->outputChannel < 0)
            continue;

        auto& scratch = stem->scratch;

        // A block longer than the scratch, or a scratch with too few channels, skips the stem for
        // this block without pulling it.
        if (scratch.getNumSamples() < n || scratch.getNumChannels() < stem->channels)
        {
            stem->level = stem->level.load() * meterDecay;
            continue;
        }

        scratch.clear (0, n);
        stem->resampler->getNextAudioBlock ({ &scratch, 0, n });
        scratch.applyGain (0, n, stem->gain.load());

        // Muted and non-soloed stems have already been pulled at this point. They therefore
        // advance with the rest and stay in step when they are heard again.
        if (stem->muted.load() || (anySolo && ! stem->soloed.load()))
        {
            stem->level = 0.0f;
            continue;
        }

        const int o = stem->outputChannel;
        float peak = 0.0f;

        if (o < numOutputs)
        {
            if (stem->channels == 1)
            {
                out.addFrom (o, info.startSample, scratch, 0, 0, n);
                peak = scratch.getMagnitude (0, 0, n);
            }
            else if (stem->mono || o + 1 >= numOutputs)
            {
                auto& downmix = stem->downmix;
                downmix.clear (0, n);
                const float share = 1.0f / (float) stem->channels;

                for (int ch = 0; ch < stem->channels; ++ch)
                    downmix.addFrom (0, 0, scratch, ch, 0, n, share);

                out.addFrom (o, info.startSample, downmix, 0, 0, n);
                peak = downmix.getMagnitude (0, 0, n);
            }
            else
            {
                // Only the first two file channels reach the pair.
                out.addFrom (o, info.startSample, scratch, 0, 0, n);
                out.addFrom (o + 1, info.startSample, scratch, 1, 0, n);
                peak = juce::jmax (scratch.getMagnitude (0, 0, n), scratch.getMagnitude (1, 0, n));
            }
        }

        // The meter holds peaks with decay. For example, a previous level of 0.5 and a peak of 0.2
        // give max(0.42, 0.2) = 0.42.
        stem->level = juce::jmax (stem->level.load() * meterDecay, peak);
    }

    rendering = false;
}

bool MultitrackAudioSource::holdWhileAnyStemAwaitsAudio (int numSamples)
{
    bool any = false;
    for (auto* stem : stems)
        any = any || (stem->readAhead != nullptr && stem->readAhead->isAwaitingAudio());

    if (! any)
        return false;

    // Only the waiting stems are pulled: they play silence, keep their position and count
    // toward their hold limit, so a stem that never delivers lets the others go on. Pulled
    // directly, not through the resampler, which would keep the silence and delay the stem.
    for (auto* stem : stems)
    {
        if (stem->readAhead == nullptr || ! stem->readAhead->isAwaitingAudio())
            continue;

        // The pull is capped at the scratch length, so a block longer than the scratch only partly
        // advances a waiting stem.
        const int n = juce::jmin (numSamples, stem->scratch.getNumSamples());
        if (n > 0 && stem->scratch.getNumChannels() >= stem->channels)
            stem->readAhead->getNextAudioBlock ({ &stem->scratch, 0, n });
    }

    return true;
}

// The wait lasts about 500 one-millisecond sleeps at most, and returns even if the block has not
// finished.
void MultitrackAudioSource::pauseRendering()
{
    // A block already under way would move some stems after they were sought; let it finish.
    for (int waited = 0; rendering.load() && waited < 500; ++waited)
        juce::Thread::sleep (1);
}

void MultitrackAudioSource::seekStem (Stem& stem, double mediaSeconds)
{
    if (stem.readAhead == nullptr)
        return;

    // The seek is converted to file samples and clamped to [0, length]. For example, 12.5 s at
    // 48000 Hz gives 600000.
    const auto position = juce::jlimit ((juce::int64) 0, stem.length,
                                        (juce::int64) std::llround (juce::jmax (mediaSeconds, 0.0) * stem.fileRate));
    // Never waits: the stems hold together until the new position's audio is read.
    stem.readAhead->setNextReadPosition (position);

    // The flush drops the samples the resampler buffered from the old position.
    if (stem.resampler != nullptr)
        stem.resampler->flushBuffers();
}

void MultitrackAudioSource::seek (double playedSeconds)
{
    const bool wasPlaying = playing.exchange (false);
    pauseRendering();

    // Played time is converted to media time. For example, 10 s played at tempo 1.1 is 11 s of
    // media.
    const double media = juce::jmax (playedSeconds, 0.0) * speedRatio;
    for (auto* stem : stems)
        seekStem (*stem, media);

    playing = wasPlaying;
}

void MultitrackAudioSource::setNextReadPosition (juce::int64 newPosition)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    seek ((double) juce::jmax ((juce::int64) 0, newPosition) / rate);
}

void MultitrackAudioSource::setTempoRatio (double ratio)
{
    ratio = juce::jlimit (minTempo, maxTempo, ratio);

    if (std::abs (ratio - speedRatio) < tempoTolerance)
        return;

    const bool wasPlaying = playing.exchange (false);
    pauseRendering();

    // The media position is read before speedRatio changes. Every stem is then re-sought to that
    // position, so all stems restart together under the new ratio.
    const double media = getMediaPositionSeconds();
    speedRatio = ratio;

    for (auto* stem : stems)
    {
        if (stem->resampler != nullptr)
            stem->resampler->setResamplingRatio (resamplingRatioFor (*stem));

        seekStem (*stem, media);
    }

    playing = wasPlaying;
}

bool MultitrackAudioSource::hasAudioFor (int numSamples) const noexcept
{
    for (auto* stem : stems)
    {
        if (stem->readAhead == nullptr)
            continue;

        // The varispeed filter reads a few samples beyond what it plays.
        const auto needed = (int) std::ceil (juce::jmax (numSamples, 0) * resamplingRatioFor (*stem)) + 8;
        if (! stem->readAhead->hasAudioFor (needed))
            return false;
    }
    // With no stems this returns true.
    return true;
}

void MultitrackAudioSource::start()
{
    // Clearing this flag stops a later release-and-prepare cycle from overriding a start or stop
    // made in between.
    resumeAfterRelease = false;
    playing = true;
}

void MultitrackAudioSource::stop()
{
    playing = false;
    resumeAfterRelease = false;

    // Stopping zeroes the meters at once instead of letting them decay.
    for (auto* stem : stems)
        stem->level = 0.0f;
}

double MultitrackAudioSource::getMediaPositionSeconds() const
{
    double media = 0.0;

    for (auto* stem : stems)
        if (stem->fileRate > 0.0 && stem->readAhead != nullptr)
            media = juce::jmax (media, (double) stem->readAhead->getNextReadPosition() / stem->fileRate);

    return media;
}

double MultitrackAudioSource::getCurrentPositionSeconds() const
{
    // For example, 11 s of media at tempo 1.1 is 10 s of played time.
    return getMediaPositionSeconds() / juce::jmax (speedRatio, 0.0001);
}

juce::int64 MultitrackAudioSource::getNextReadPosition() const
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    return (juce::int64) std::llround (getCurrentPositionSeconds() * rate);
}

double MultitrackAudioSource::getLengthSeconds() const
{
    double longest = 0.0;

    for (auto* stem : stems)
        if (stem->fileRate > 0.0)
            longest = juce::jmax (longest, (double) stem->length / stem->fileRate / juce::jmax (speedRatio, 0.0001));

    return longest;
}

juce::int64 MultitrackAudioSource::getTotalLength() const
{
    return (juce::int64) std::llround (getLengthSeconds() * sampleRate);
}

MultitrackAudioSource::Stem* MultitrackAudioSource::findStem (int index, const juce::String& path) const
{
    auto* stem = stems[index];
    // OwnedArray's operator[] gives nullptr for an index out of range. The path must also match.
    return stem != nullptr && stem->path == path ? stem : nullptr;
}

void MultitrackAudioSource::setStemGain (int index, const juce::String& path, float gainDb)
{
    if (auto* stem = findStem (index, path))
        stem->gain = gainFromDb (gainDb);
}

void MultitrackAudioSource::setStemMute (int index, const juce::String& path, bool muted)
{
    if (auto* stem = findStem (index, path))
        stem->muted = muted;
}

void MultitrackAudioSource::setStemSolo (int index, const juce::String& path, bool soloed)
{
    if (auto* stem = findStem (index, path))
        stem->soloed = soloed;
}

float MultitrackAudioSource::getStemLevel (int index, const juce::String& path) const
{
    auto* stem = findStem (index, path);
    return stem != nullptr ? stem->level.load() : 0.0f;
}
