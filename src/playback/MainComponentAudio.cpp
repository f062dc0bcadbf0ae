#include "app/MainComponent.h"

void MainComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    mainTransport.prepareToPlay (samplesPerBlockExpected, sampleRate);
    keyTempoShifter.prepare (sampleRate, samplesPerBlockExpected, 2);
}

void MainComponent::releaseResources()
{
    mainTransport.releaseResources();
}

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    bufferToFill.clearActiveBufferRegion();

    if (songLoading.load())
        return;
}
