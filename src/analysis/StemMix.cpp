/*
 * Mixes a song's stems offline into one stereo stream, block by block, and measures the integrated
 * loudness of that mix. open reads every stem through the factory, takes the mix rate and the
 * length from the stems, and wraps each reader in a resampler. renderNextBlock pulls one block
 * from every resampler, applies each stem's gain and routing, and sums them into two channels.
 * renderAll repeats this until the end, a consumer failure or a thread exit, and closes only on
 * success. open must come first, and calling it again discards the earlier stems.
 */
#include "analysis/StemMix.h"
#include "dsp/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
// 1/√2, roughly -3 dB, applied to a stem that is sent to both sides.
constexpr float minusThreeDb = 0.70710677f;
}

// readerSource owns the reader until open's second loop hands it to the resampler. buffer holds
// one block at the stem's own channel count.
struct StemMixRenderer::Stem
{
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource; // until the resampler takes it over
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    double lengthSeconds = 0.0;
    int numChannels = 1;
    bool mono = false;
    float gain = 1.0f;
};

// The -1000 dB floor lies below the clamp, so -60 dB still gives 0.001 rather than silence. +20 dB
// is clamped to +12 dB, about 3.98.
float stemMixLinearGain (float gainDb)
{
    return juce::Decibels::decibelsToGain (juce::jlimit (-60.0f, 12.0f, gainDb), -1000.0f);
}

StemMixRenderer::StemMixRenderer() = default;

StemMixRenderer::~StemMixRenderer()
{
    close();
}

bool StemMixRenderer::open (const std::vector<StemMixInput>& inputs, const AudioReaderFactory& openReader)
{
    // Closing first makes a second open start from nothing. An early return leaves the stems
    // opened so far without resamplers, and close copes with that state.
    close();

    if (inputs.empty() || openReader == nullptr)
        return false;

    double longestSeconds = 0.0;
    bool anyHighRate = false;

    for (const auto& input : inputs)
    {
        if (! input.file.existsAsFile())
            return false;

        auto reader = openReader (input.file);
        // Writing the test as !(rate > 0) also rejects a NaN sample rate.
        if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->lengthInSamples < 1 || reader->numChannels < 1)
            return false;

        auto stem = std::make_unique<Stem>();
        stem->sampleRate = reader->sampleRate;
        stem->lengthSeconds = (double) reader->lengthInSamples / reader->sampleRate;
        stem->numChannels = juce::jmax (1, (int) reader->numChannels);
        stem->mono = input.mono;
        stem->gain = stemMixLinearGain (input.gainDb);
        stem->readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);

        longestSeconds = juce::jmax (longestSeconds, stem->lengthSeconds);
        // A 44.1 kHz stem mixed with a 96 kHz stem makes the mix run at 48 kHz.
        anyHighRate = anyHighRate || stem->sampleRate >= 46000.0;
        stems.push_back (std::move (stem));
    }

    mixRate = anyHighRate ? 48000.0 : 44100.0;
    // Every stem is padded to the longest one. A 180.5 s stem at 48 kHz gives 8,664,000 frames.
    totalFrames = (juce::int64) std::ceil (longestSeconds * mixRate);
    framesRendered = 0;

    // A second pass is needed because mixRate is known only after every stem has been read.
    for (auto& stem : stems)
    {
        stem->resampler = std::make_unique<juce::ResamplingAudioSource> (stem->readerSource.release(), true, stem->numChannels);
        // The ratio is source rate over mix rate: 96000 / 48000 = 2.0 reads two source samples for
        // each output frame.
        stem->resampler->setResamplingRatio (stem->sampleRate / mixRate);
        stem->resampler->prepareToPlay (blockFrames, mixRate);
        stem->buffer.setSize (stem->numChannels, blockFrames);
    }

    // A single scratch channel, reused within each block by every stem marked mono.
    downmix.setSize (1, blockFrames);
    return true;
}

int StemMixRenderer::renderNextBlock (juce::AudioBuffer<float>& stereo)
{
    jassert (stereo.getNumChannels() >= 2 && stereo.getNumSamples() >= blockFrames);

    // With 10000 total frames the calls return 4096, 4096, 1808 and then 0.
    const int frames = (int) std::min<juce::int64> (blockFrames, totalFrames - framesRendered);
    if (frames <= 0)
        return 0;

    // Only the first frames samples of channels 0 and 1 are cleared. Later samples and any further
    // channels keep what they held.
    stereo.clear (0, 0, frames);
    stereo.clear (1, 0, frames);

    for (auto& stem : stems)
    {
        stem->buffer.clear();
        stem->resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&stem->buffer, 0, frames));
        stem->buffer.applyGain (0, frames, stem->gain);

        // Channels beyond the second are dropped unless the stem is marked mono.
        if (stem->numChannels == 1)
        {
            stereo.addFrom (0, 0, stem->buffer, 0, 0, frames, minusThreeDb);
            stereo.addFrom (1, 0, stem->buffer, 0, 0, frames, minusThreeDb);
        }
        else if (stem->mono)
        {
            // A six-channel stem contributes each channel at 1/6 before the -3 dB send.
            const float share = 1.0f / (float) stem->numChannels;
            downmix.clear();
            for (int c = 0; c < stem->numChannels; ++c)
                downmix.addFrom (0, 0, stem->buffer, c, 0, frames, share);

            stereo.addFrom (0, 0, downmix, 0, 0, frames, minusThreeDb);
            stereo.addFrom (1, 0, downmix, 0, 0, frames, minusThreeDb);
        }
        else
        {
            stereo.addFrom (0, 0, stem->buffer, 0, 0, frames);
            stereo.addFrom (1, 0, stem->buffer, 1, 0, frames);
        }
    }

    framesRendered += frames;
    return frames;
}

// On a false return the renderer stays open at the block it reached, until close, the next open or
// destruction.
bool StemMixRenderer::renderAll (const std::function<bool (const juce::AudioBuffer<float>&, int)>& consume)
{
    juce::AudioBuffer<float> block (2, blockFrames);

    for (;;)
    {
        // Lets a shut-down join the analysis thread without waiting for the whole mix.
        if (juce::Thread::currentThreadShouldExit())
            return false;

        const int frames = renderNextBlock (block);
        if (frames == 0)
            break;

        if (! consume (block, frames))
            return false;
    }

    close();
    return true;
}

// Resources are released before the resamplers that own the readers are destroyed.
void StemMixRenderer::close()
{
    for (auto& stem : stems)
        if (stem->resampler != nullptr)
            stem->resampler->releaseResources();

    stems.clear();
    totalFrames = framesRendered = 0;
}

bool measureMultitrackMixLoudness (const std::vector<StemMixInput>& stemInputs,
                                   const AudioReaderFactory& openReader,
                                   double& lufs)
{
    // lufs reads 0 on every false return.
    lufs = 0.0;

    StemMixRenderer mix;
    if (! mix.open (stemInputs, openReader))
        return false;

    // At 48 kHz the minimum is ceil(48000 × 0.4) = 19200 frames.
    if (mix.getTotalFrames() < (juce::int64) std::ceil (mix.getMixRate() * 0.4))
        return false;

    LoudnessMeter meter;
    if (! meter.open (juce::AudioChannelSet::stereo(), 2, mix.getMixRate()))
        return false;

    // A false from the meter's addFrames stops the render and fails the measurement.
    if (! mix.renderAll ([&] (const juce::AudioBuffer<float>& block, int frames) { return meter.addFrames (block, frames); }))
        return false;

    double measured = 0.0;
    if (! meter.integratedLoudness (measured))
        return false;

    lufs = measured;
    return true;
}
