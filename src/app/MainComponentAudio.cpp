#include "app/MainComponent.h"

void MainComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // An open device calls this as it starts and then plays in real time; without one the
    // blocks are rendered by hand, faster than real time, and must come out the same each time.
    auto* device = deviceManager.getCurrentAudioDevice();
    services.audioEngine.setShifterOnWorker (device != nullptr && device->isOpen());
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
