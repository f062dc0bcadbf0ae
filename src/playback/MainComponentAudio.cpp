#include "app/MainComponent.h"

void MainComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    preparedBlockSize = samplesPerBlockExpected;
    preparedSampleRate = sampleRate;
    mainTransport.prepareToPlay (samplesPerBlockExpected, sampleRate);
    testToneSource.prepareToPlay (samplesPerBlockExpected, sampleRate);

    int channels = 2;
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto active = device->getActiveOutputChannels();
        if (active.getHighestBit() >= 0)
            channels = active.getHighestBit() + 1;
    }

    keyTempoShifter.prepare (sampleRate, samplesPerBlockExpected, channels);
    performanceEqFilter.prepare (sampleRate, channels);
    intermission.getPlayer().prepareToPlay (samplesPerBlockExpected, sampleRate, 2);
    if (presentation.getVideo() != nullptr)
        presentation.getVideo()->prepareToPlay (samplesPerBlockExpected, sampleRate);

    if (intermissionScratchBuffer.getNumChannels() != 2 || intermissionScratchBuffer.getNumSamples() != samplesPerBlockExpected)
        intermissionScratchBuffer.setSize (2, samplesPerBlockExpected);

    // Room for the largest block the device may deliver, so the callback never allocates.
    callbackScratchBuffer.setSize (2, std::max (samplesPerBlockExpected, 8192), false, true, false);

    if (readerSource != nullptr && readerSource->getAudioFormatReader() != nullptr
        && readerSource->getAudioFormatReader()->sampleRate > 0.0)
        songLengthSeconds = (double) readerSource->getTotalLength() / readerSource->getAudioFormatReader()->sampleRate;

    // A device that opened without toggles (none was open at construction) gets them, built
    // on the message thread; later device changes rebuild them through the device controls.
    juce::WeakReference<MainComponent> weakThis (this);
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* self = weakThis.get())
            if (! self->outputTogglesBuilt && self->deviceManager.getCurrentAudioDevice() != nullptr)
                self->rebuildOutputChannelToggles();
    });
}

void MainComponent::releaseResources()
{
    mainTransport.releaseResources();
    keyTempoShifter.releaseResources();
    performanceEqFilter.releaseResources();
    intermission.getPlayer().releaseResources();
    if (intermissionScratchBuffer.getNumChannels() > 0)
        intermissionScratchBuffer.setSize (0, 0);
}

void MainComponent::applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    limiter.process (buffer, startSample, numSamples);
}

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    bufferToFill.clearActiveBufferRegion();
    auto& buffer = *bufferToFill.buffer;
    const int start = bufferToFill.startSample;
    const int n = bufferToFill.numSamples;

    if (songLoading.load())
    {
        outputPeakLeft.store (0.0f);
        outputPeakRight.store (0.0f);
        return;
    }

    const auto outputs = outputSelection.read();
    const bool anyTicked = outputs.anyTicked();

    if (testToneActive.load())
    {
        // The tone generator is set up and silenced here, on the thread that renders it.
        if (! testToneSounding)
        {
            testToneSource.setFrequency (440.0);
            testToneSource.setAmplitude (0.2f);
            testToneSounding = true;
        }

        if (n <= callbackScratchBuffer.getNumSamples())
        {
            juce::AudioSourceChannelInfo scratch (&callbackScratchBuffer, 0, n);
            scratch.clearActiveBufferRegion();
            testToneSource.getNextAudioBlock (scratch);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                if (outputs.isTicked (ch))
                    buffer.copyFrom (ch, start, callbackScratchBuffer, 0, 0, n);
                else
                    buffer.clear (ch, start, n);
            }
        }
        return;
    }

    if (testToneSounding)
    {
        testToneSource.setAmplitude (0.0f);
        testToneSounding = false;
    }

    if (outputs.numToggles > 0 && ! anyTicked)
    {
        bufferToFill.clearActiveBufferRegion();
        outputPeakLeft.store (0.0f);
        outputPeakRight.store (0.0f);
        return;
    }

    if (intermission.getPlayer().isActive())
    {
        // The intermission player arrives with its own feature; until then it renders silence.
        updateMeters (bufferToFill, true);
        return;
    }

    renderShowSong (bufferToFill, outputs);

    if (songPlaying)
    {
        keyTempoShifter.process (buffer, start, n);
        performanceEqFilter.process (buffer, start, n);
        const float gain = songGainLinear.load();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.applyGain (ch, start, n, gain);
        applyPeakSafeLimiter (buffer, start, n);
    }

    updateMeters (bufferToFill, songPlaying);
}

void MainComponent::renderShowSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs)
{
    auto& buffer = *info.buffer;
    const int start = info.startSample;
    const int n = info.numSamples;

    // A copy for this block: the source is never destroyed here.
    auto multitrack = std::atomic_load (&multitrackSource);

    auto silenceUnticked = [&]
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (! outputs.isTicked (ch))
                buffer.clear (ch, start, n);
    };

    if (multitrack != nullptr)
    {
        multitrack->getNextAudioBlock (info);
        silenceUnticked();
        songPositionSeconds.store (multitrack->getCurrentPositionSeconds());
    }
    else if (videoEngineActive && presentation.getVideo() != nullptr && presentation.getVideo()->isMediaOpen())
    {
        presentation.getVideo()->renderAudioBlock (info);
        silenceUnticked();
        songPositionSeconds.store (presentation.getVideo()->getCurrentPositionSeconds());
    }
    else if (transportEngineAttached.load())
    {
        if (n > callbackScratchBuffer.getNumSamples())
            return; // a block larger than the device promised: stay silent rather than allocate

        // A seek asked for by the message thread is applied between blocks.
        const double seek = pendingTransportSeekSeconds.exchange (-1.0);
        if (seek >= 0.0)
            mainTransport.setPosition (seek);

        // A paused song is not pulled, so it stays on the sample where it was paused.
        if (! songPlaying)
            return;

        juce::AudioSourceChannelInfo scratch (&callbackScratchBuffer, 0, n);
        scratch.clearActiveBufferRegion();
        mainTransport.getNextAudioBlock (scratch);

        const int limit = std::min (outputs.numToggles, buffer.getNumChannels());
        for (int ch = 0; ch < limit; ++ch)
        {
            if (outputs.isTicked (ch))
                buffer.copyFrom (ch, start, callbackScratchBuffer, ch % 2, 0, n);
            else
                buffer.clear (ch, start, n);
        }
        songPositionSeconds.store (mainTransport.getCurrentPosition());
    }
}

void MainComponent::updateMeters (const juce::AudioSourceChannelInfo& info, bool measure) noexcept
{
    float left = 0.0f, right = 0.0f;
    auto& buffer = *info.buffer;
    if (measure && buffer.getNumChannels() > 0 && info.numSamples > 0 && ! buffer.hasBeenCleared())
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float peak = buffer.getMagnitude (ch, info.startSample, info.numSamples);
            if (ch % 2 == 0)
                left = std::max (left, peak);
            else
                right = std::max (right, peak);
        }
        if (buffer.getNumChannels() == 1)
            right = left;
    }

    outputPeakLeft.store (std::max (outputPeakLeft.load() * 0.86f, left));
    outputPeakRight.store (std::max (outputPeakRight.load() * 0.86f, right));
}
