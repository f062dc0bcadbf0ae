#pragma once

#include "common/JuceHeaders.h"
#include "support/AudioFileWriter.h"

#include <atomic>
#include <memory>

// "Replay": an audio device type for tests. Its input device plays a WAV file the test made
// (one device channel per file channel, at least eight, silent beyond the file), its output
// device takes the sound and drops it. Only the enabled input channels reach the callback,
// packed in channel order, as JUCE's ALSA device gives them. Nothing runs by itself: the test
// renders blocks with pump() on its own thread, so a test with a hand-moved clock stays exact.
// Switches: no inputs at all, refused opens, the device stopping after some samples.
struct ReplayStudio
{
    static constexpr const char* typeName = "Replay";
    static constexpr const char* inputName = "Replay Input";
    static constexpr const char* outputName = "Replay Output";
    static constexpr int minimumInputs = 8, outputs = 2;
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    juce::AudioBuffer<float> input;        // what the input device plays, from sample 0 on each open
    bool noInputs = false;                 // the type lists no input device
    bool unplugged = false;                // the type's next scan finds no device at all
    int failNextOpens = 0;                 // so many next open() calls refuse with openError
    juce::int64 stopAfterSamples = -1;     // the running device stops by itself after this many samples
    juce::String openError { "Replay device refused to open" };
    int opens = 0;

    bool loadWav (const juce::File& wav)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
        if (reader == nullptr)
            return false;
        input.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&input, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    int inputCount() const { return juce::jmax (minimumInputs, input.getNumChannels()); }
};

class ReplayAudioDevice final : public juce::AudioIODevice
{
public:
    ReplayAudioDevice (ReplayStudio& studioToUse, const juce::String& outputDevice, const juce::String& inputDevice)
        : juce::AudioIODevice (outputDevice.isNotEmpty() ? outputDevice : inputDevice, ReplayStudio::typeName),
          studio (studioToUse), hasInput (inputDevice.isNotEmpty()), hasOutput (outputDevice.isNotEmpty())
    {
    }

    ~ReplayAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override
    {
        juce::StringArray names;
        if (hasOutput)
            for (int c = 1; c <= ReplayStudio::outputs; ++c)
                names.add ("Output " + juce::String (c));
        return names;
    }

    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        if (hasInput)
            for (int c = 1; c <= studio.inputCount(); ++c)
                names.add ("Input " + juce::String (c));
        return names;
    }

    juce::Array<double> getAvailableSampleRates() override { return { ReplayStudio::sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { ReplayStudio::blockSize }; }
    int getDefaultBufferSize() override { return ReplayStudio::blockSize; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int) override
    {
        close();
        ++studio.opens;
        if (studio.failNextOpens > 0)
        {
            --studio.failNextOpens;
            return lastError = studio.openError;
        }
        activeInputs = inputChannels;
        activeInputs.setRange (getInputChannelNames().size(), juce::jmax (0, activeInputs.getHighestBit() + 1), false);
        activeOutputs = outputChannels;
        activeOutputs.setRange (getOutputChannelNames().size(), juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
        position = 0;
        opened = true;
        lastError.clear();
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr || callback != nullptr)
            return;
        newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
    }

    void stop() override
    {
        if (auto* c = std::exchange (callback, nullptr))
            c->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return ReplayStudio::blockSize; }
    double getCurrentSampleRate() override { return ReplayStudio::sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Renders whole blocks until the device has played up to the given sample; false when it
    // is not running (never started, or stopped by the stop switch).
    bool pumpUntil (juce::int64 sample)
    {
        while (position < sample)
            if (! pumpBlock())
                return false;
        return true;
    }

    bool pumpBlock()
    {
        if (callback == nullptr)
            return false;
        if (studio.stopAfterSamples >= 0 && position >= studio.stopAfterSamples)
        {
            stop();
            return false;
        }

        const int n = ReplayStudio::blockSize;
        const int numInputs = activeInputs.countNumberOfSetBits();
        const int numOutputs = activeOutputs.countNumberOfSetBits();
        inputs.setSize (juce::jmax (1, numInputs), n, false, false, true);
        outputs.setSize (juce::jmax (1, numOutputs), n, false, false, true);
        inputs.clear();
        outputs.clear();

        // Packed: the k-th enabled device channel is the k-th array entry.
        int packed = 0;
        for (int channel = 0; channel <= activeInputs.getHighestBit(); ++channel)
        {
            if (! activeInputs[channel])
                continue;
            if (channel < studio.input.getNumChannels())
                for (int i = 0; i < n; ++i)
                {
                    const auto at = position.load() + i;
                    if (at < studio.input.getNumSamples())
                        inputs.setSample (packed, i, studio.input.getSample (channel, (int) at));
                }
            ++packed;
        }

        callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), numInputs,
                                                    outputs.getArrayOfWritePointers(), numOutputs, n, {});
        position += n;
        ++blocksRendered;
        return true;
    }

    // Readable from another thread than the one that pumps.
    juce::int64 getPosition() const noexcept { return position.load(); }
    const juce::AudioBuffer<float>& lastOutputs() const noexcept { return outputs; }
    std::atomic<int> blocksRendered { 0 };

private:
    ReplayStudio& studio;
    const bool hasInput, hasOutput;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
    std::atomic<juce::int64> position { 0 };
    juce::String lastError;
    juce::AudioBuffer<float> inputs, outputs;
};

class ReplayAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit ReplayAudioDeviceType (ReplayStudio& studioToUse) : juce::AudioIODeviceType (ReplayStudio::typeName), studio (studioToUse) {}

    // The list stays what the last scan found, as a real type's does.
    void scanForDevices() override
    {
        ++scans;
        listed = ! studio.unplugged;
    }

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        if (! listed)
            return {};
        if (wantInputNames)
            return studio.noInputs ? juce::StringArray() : juce::StringArray { ReplayStudio::inputName };
        return { ReplayStudio::outputName };
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        if (device == nullptr)
            return -1;
        return getDeviceNames (asInput).indexOf (asInput ? juce::String (ReplayStudio::inputName) : device->getName());
    }

    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override
    {
        const bool outputKnown = outputDeviceName.isEmpty() || outputDeviceName == ReplayStudio::outputName;
        const bool inputKnown = inputDeviceName.isEmpty() || (! studio.noInputs && inputDeviceName == ReplayStudio::inputName);
        if (! outputKnown || ! inputKnown || (outputDeviceName.isEmpty() && inputDeviceName.isEmpty()))
            return nullptr;
        return new ReplayAudioDevice (studio, outputDeviceName, inputDeviceName);
    }

    int scans = 0;

private:
    ReplayStudio& studio;
    bool listed = true;
};

// A device manager that knows only the Replay type, running its output as a show would.
struct ReplayDeviceRig
{
    ReplayDeviceRig()
    {
        devices.addAudioDeviceType (std::make_unique<ReplayAudioDeviceType> (studio));
        devices.setCurrentAudioDeviceType (ReplayStudio::typeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = ReplayStudio::outputName;
        setup.sampleRate = ReplayStudio::sampleRate;
        setup.bufferSize = ReplayStudio::blockSize;
        setup.useDefaultInputChannels = false;
        setup.useDefaultOutputChannels = true;
        openError = devices.setAudioDeviceSetup (setup, true);
    }

    ReplayAudioDevice* device() { return dynamic_cast<ReplayAudioDevice*> (devices.getCurrentAudioDevice()); }

    ReplayStudio studio;
    juce::AudioDeviceManager devices;
    juce::String openError;
};
