#include "app/MainComponent.h"

void MainComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    services.audioEngine.prepareToPlay (samplesPerBlockExpected, sampleRate);

    // A device that opened without toggles (none was open at construction) gets them, built
    // on the message thread; later device changes rebuild them through the device controls.
    juce::WeakReference<MainComponent> weakThis (this);
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* self = weakThis.get())
            self->services.audioDevices.rebuildOutputChannelsIfMissing();
    });
}
