/*
 * Renders the show's audio one device block at a time, choosing a single source per block in a
 * fixed order: silence while the song loads, the test tone, silence when outputs exist but none is
 * ticked, the intermission programme, or the song. Only the song passes through the key and tempo
 * shifter, the Performance EQ and the song gain; the song and the intermission both go through the
 * limiter. prepareToPlay sizes the shifter and EQ to the device's highest active output and sizes
 * the scratch buffers the callback reuses. The song and the events sink are read from atomics set
 * by the owner, and the meters decay from block to block.
 */
#include "show/ShowAudioEngine.h"

#include "common/CallbackPhases.h"
#include "settings/AppSettings.h"

ShowAudioEngine::ShowAudioEngine (juce::AudioDeviceManager& devices, ProgrammeSource& intermission)
    : deviceManager (devices), intermissionPlayer (intermission)
{
}

void ShowAudioEngine::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // Loaded once, so prepareSong and songPrepared reach the same object even if setSong swaps it
    // in between.
    auto* song = currentSong.load();

    preparedBlockSize = samplesPerBlockExpected;
    preparedSampleRate = sampleRate;
    if (song != nullptr)
        song->prepareSong (samplesPerBlockExpected, sampleRate);
    testToneSource.prepareToPlay (samplesPerBlockExpected, sampleRate);

    // Stays 2 with no device or no active output; active outputs 0 to 5 give a highest bit of 5,
    // so 6 channels.
    int channels = 2;
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto active = device->getActiveOutputChannels();
        if (active.getHighestBit() >= 0)
            channels = active.getHighestBit() + 1;
    }

    // The worker setting is read only here, so a later setShifterOnWorker takes effect at the next
    // prepare.
    keyTempoShifter.prepare (sampleRate, samplesPerBlockExpected, channels,
                             shifterOnWorker.load() ? KeyTempoShifter::Processing::onWorkerThread
                                                    : KeyTempoShifter::Processing::onAudioThread,
                             shifterWorkerLanes.load());
    performanceEqFilter.prepare (sampleRate, channels);
    // The intermission is always stereo; renderIntermission spreads its two channels over the
    // outputs.
    intermissionPlayer.prepareToPlay (samplesPerBlockExpected, sampleRate, 2);

    // Resized only when its shape differs, so repeated prepares at the same block size keep the
    // buffer; releaseResources empties it so the next prepare rebuilds it.
    if (intermissionScratchBuffer.getNumChannels() != 2 || intermissionScratchBuffer.getNumSamples() != samplesPerBlockExpected)
        intermissionScratchBuffer.setSize (2, samplesPerBlockExpected);

    // Room for the largest block the device may deliver, so the callback never allocates.
    callbackScratchBuffer.setSize (2, std::max (samplesPerBlockExpected, 8192), false, true, false);

    // Called last, after the shifter, EQ, intermission and scratch buffers are ready for the new
    // rate and block size.
    if (song != nullptr)
        song->songPrepared();
}

void ShowAudioEngine::releaseResources()
{
    if (auto* song = currentSong.load())
        song->releaseSong();
    keyTempoShifter.releaseResources();
    // The song's EQ design outlives a stop of the device: a device that restarts under a paused
    // song (a measurement input opened on it, another buffer size) gives it back to the song at
    // the next prepare, set up for the new rate with its filter memory cleared.
    intermissionPlayer.releaseResources();
    // The callback scratch buffer is kept, but this one is emptied; renderIntermission then does
    // nothing until the next prepare.
    if (intermissionScratchBuffer.getNumChannels() > 0)
        intermissionScratchBuffer.setSize (0, 0);
}

void ShowAudioEngine::applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    limiter.process (buffer, startSample, numSamples);
}

void ShowAudioEngine::restorePerformanceEqForSong (const PlaylistItem& item, PerformanceEq::Change change)
{
    // A design counts only when it is enabled, designed, and its source signature matches the
    // item's current media; any other case resets the filter to flat.
    const auto& eq = item.performanceEq.get();
    if (eq.enabled && eq.designed && eq.designSourceSignature == songMediaSignature (item))
    {
        // A change of venue, audience or furnishing reaches every stored design without a new
        // analysis; the song keeps its own design.
        auto layered = eq;
        // The venue curve goes onto the copy only, so the song's stored design is never changed;
        // with no loader set, the copy plays as stored.
        if (loadLiveSpaceSettings != nullptr)
            loadLiveSpaceSettings().applyVenueCurve (layered);
        performanceEqFilter.setState (layered, change);
    }
    else
        performanceEqFilter.reset (change);
}

void ShowAudioEngine::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    CallbackPhases::mark (CallbackPhases::begin);
    // Cleared first, so every early return below leaves silence in the block.
    bufferToFill.clearActiveBufferRegion();
    auto& buffer = *bufferToFill.buffer;
    const int start = bufferToFill.startSample;
    const int n = bufferToFill.numSamples;

    auto* song = currentSong.load();

    // While loading, the song is not touched at all, and the meters drop straight to zero instead
    // of decaying.
    if (song != nullptr && song->isSongLoading())
    {
        outputPeakLeft.store (0.0f);
        outputPeakRight.store (0.0f);
        return;
    }

    // One snapshot per block, so the tone, the intermission and the song all see the same ticked
    // outputs.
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

        // A block longer than the scratch buffer, which has at least 8192 samples, gets no tone
        // and stays silent.
        if (n <= callbackScratchBuffer.getNumSamples())
        {
            juce::AudioSourceChannelInfo scratch (&callbackScratchBuffer, 0, n);
            scratch.clearActiveBufferRegion();
            testToneSource.getNextAudioBlock (scratch);
            // The tone is rendered once into scratch channel 0 and copied to every ticked output.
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

    // The generator is muted once when the request ends, so the next request sets it up again.
    if (testToneSounding)
    {
        testToneSource.setAmplitude (0.0f);
        testToneSounding = false;
    }

    // With no published outputs (numToggles 0) this check is skipped and playback continues.
    if (outputs.numToggles > 0 && ! anyTicked)
    {
        bufferToFill.clearActiveBufferRegion();
        outputPeakLeft.store (0.0f);
        outputPeakRight.store (0.0f);
        return;
    }

    // The intermission skips the shifter, EQ and song gain, and its meters are always measured.
    if (intermissionPlayer.isActive())
    {
        renderIntermission (bufferToFill, outputs);
        applyPeakSafeLimiter (buffer, start, n);
        updateMeters (bufferToFill, true);
        return;
    }

    renderShowSong (bufferToFill, outputs);
    CallbackPhases::mark (CallbackPhases::song);

    // A loaded song that is paused or stopped gets no processing, and its meters are not measured,
    // so they only decay.
    const bool playing = song != nullptr && song->isSongPlaying();
    if (playing)
    {
        keyTempoShifter.process (buffer, start, n);
        performanceEqFilter.process (buffer, start, n);
        CallbackPhases::mark (CallbackPhases::eq);
        const float gain = songGainLinear.load();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.applyGain (ch, start, n, gain);
        applyPeakSafeLimiter (buffer, start, n);
        CallbackPhases::mark (CallbackPhases::gainAndLimiter);
    }

    updateMeters (bufferToFill, playing);
    CallbackPhases::mark (CallbackPhases::meters);

    // Events are sent after the block is rendered, using the media time the song reports for it.
    if (playing)
        if (auto* events = songEvents.load())
            events->sendDueEvents (song->getEventMediaSeconds());
}

void ShowAudioEngine::renderShowSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs) noexcept
{
    if (auto* song = currentSong.load())
        song->renderSong (info, outputs, callbackScratchBuffer);
}

void ShowAudioEngine::renderIntermission (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs) noexcept
{
    auto& buffer = *info.buffer;
    auto& mix = intermissionScratchBuffer;
    // Nothing is rendered before prepare or after release; the block stays cleared.
    if (mix.getNumChannels() < 2 || mix.getNumSamples() <= 0)
        return;

    // A block larger than prepared is rendered piece by piece through the prepared buffer.
    for (int done = 0; done < info.numSamples;)
    {
        // A 1024-sample block with a 512-sample buffer renders as 512 plus 512; a 700-sample block
        // renders as 512 plus 188.
        const int n = std::min (info.numSamples - done, mix.getNumSamples());
        intermissionPlayer.renderNextBlock (mix, 0, n);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            // Even outputs take the left channel and odd outputs the right, so outputs 0 and 2
            // both carry left.
            if (outputs.isTicked (ch))
                buffer.copyFrom (ch, info.startSample + done, mix, ch % 2, 0, n);
            else
                buffer.clear (ch, info.startSample + done, n);
        }
        done += n;
    }
}

void ShowAudioEngine::updateMeters (const juce::AudioSourceChannelInfo& info, bool measure) noexcept
{
    float left = 0.0f, right = 0.0f;
    auto& buffer = *info.buffer;
    // A cleared buffer is known to be silent, so it is not scanned.
    if (measure && buffer.getNumChannels() > 0 && info.numSamples > 0 && ! buffer.hasBeenCleared())
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float peak = buffer.getMagnitude (ch, info.startSample, info.numSamples);
            // Even channels feed the left meter and odd channels the right; a single-channel
            // device shows the same peak on both.
            if (ch % 2 == 0)
                left = std::max (left, peak);
            else
                right = std::max (right, peak);
        }
        if (buffer.getNumChannels() == 1)
            right = left;
    }

    // Each block keeps the larger of the new peak and 0.86 times the old one, so a peak of 1.0
    // falls to 0.86 and then to about 0.74 over silent blocks.
    outputPeakLeft.store (std::max (outputPeakLeft.load() * 0.86f, left));
    outputPeakRight.store (std::max (outputPeakRight.load() * 0.86f, right));
}

void ShowAudioEngine::applySettings (const AppSettings& s)
{
    // Only the limiter's on/off state is carried by the settings.
    limiter.enabled = s.peakSafeLimiterEnabled;
}

void ShowAudioEngine::storeSettings (AppSettings& s) const
{
    s.peakSafeLimiterEnabled = limiter.enabled;
}
