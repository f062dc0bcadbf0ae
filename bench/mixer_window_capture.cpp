// Prints the cost of the mixer window's own audio callback per 512-sample block at 48 kHz while a
// three-clap venue measurement listens through a device input and a voice capture records a
// stereo pair (both paths at their dearest), as a share of the block's real-time budget, and the
// heap allocations the callback makes (there must be none).
//
// The window is opened for a song with the mixer off, on a Replay device manager; the venue
// measurement is started by its button, as the performer starts it. The voice capture's own
// start comes with the voice profile feature: here its path is begun on the window's capture.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/BareXServer.h"
#include "support/ReplayAudioDevice.h"

#include "BestTime.h"
#include "PrivateHome.h"

#include <cstdio>
#include <random>
#include <vector>

#include "AllocationCounter.h"

int main()
{
    const PrivateHome home;
    if (! prepareBareXServer())
    {
        std::printf ("mixer window capture: needs a display for the input chooser (run under xvfb-run)\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;

    ReplayDeviceRig replay;
    juce::AudioBuffer<float> room (8, (int) ReplayStudio::sampleRate);
    room.clear();
    replay.studio.input = room;

    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::none;
    DazodLiveSpaceSettings live;
    live.measurementInputChannel = 1;
    MixerSession::Opening windowOpening;
    windowOpening.song = song;
    windowOpening.sourceNames = { "Backing Track" };
    windowOpening.liveSpace = live;
    MixerWindowCallbacks windowCallbacks;
    windowCallbacks.onLiveSpaceChanged = [] (const DazodLiveSpaceSettings&) { return true; };
    windowCallbacks.commitSongState = [] (const auto&, const auto&, bool) { return juce::Result::ok(); };
    ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), &replay.devices);

    // The input chooser is answered with its preselected input, the Replay device's.
    juce::MessageManager::callAsync ([]
    {
        if (auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
            dialog->exitModalState (1);
    });
    static_cast<juce::Button*> (window.getControl (MixerControl::calibrateVenueButton))->onClick();
    if (! window.getVenueSection().getVenueCalibration().isActive() || ! window.getMeasurementCapture().isMeasuring())
    {
        std::printf ("the venue measurement did not start\n");
        return 1;
    }
    // The window's callback is registered with the device; it is driven directly below so that
    // only its own work is timed.
    auto& capture = const_cast<MeasurementCapture&> (window.getMeasurementCapture());
    juce::AudioIODeviceCallback& callback = window.getCaptureInputDevice();

    constexpr double fs = ReplayStudio::sampleRate;
    constexpr int blockSize = 512;
    constexpr int blocksPerRun = 1100;   // 11.7 s: inside one 12 s voice capture
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    std::vector<float> left ((size_t) blockSize * 64), right (left.size()), out1 ((size_t) blockSize), out2 (out1.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random);
    }
    float* outputs[] = { out1.data(), out2.data() };

    long allocations = 0;
    const double best = bestSeconds (20, [&]
    {
        capture.beginVoiceCapture (0, 1);
        allocation_counter::Scope counting;
        for (int b = 0; b < blocksPerRun; ++b)
        {
            const auto offset = (size_t) (b % 64) * blockSize;
            const float* inputs[] = { left.data() + offset, right.data() + offset };
            callback.audioDeviceIOCallbackWithContext (inputs, 2, outputs, 2, blockSize, {});
        }
        allocations += allocation_counter::count;
        allocation_counter::count = 0;
    });

    const double perBlockUs = best / blocksPerRun * 1.0e6;
    const double budgetUs = blockSize / fs * 1.0e6;
    std::printf ("mixer window audio callback, venue measurement + voice capture, 512 samples at 48 kHz: "
                 "%.2f us per block = %.3f %% of the %.0f us budget\n",
                 perBlockUs, 100.0 * perBlockUs / budgetUs, budgetUs);
    std::printf ("allocations in the callback over %d blocks: %ld\n", 20 * blocksPerRun, allocations);
    std::printf ("(still measuring: %s, level %.1f dB, blocks %lld)\n", capture.isMeasuring() ? "yes" : "no",
                 (double) capture.getMeasurementLevelDb(), (long long) capture.getMeasurementFrameCount());
    return allocations == 0 ? 0 : 1;
}
