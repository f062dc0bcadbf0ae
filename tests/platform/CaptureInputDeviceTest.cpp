// Listening on the shared device: the two inputs share one registration, the show's setup comes
// back when an input closes, and a refused restore is said rather than passed over.
#include <gtest/gtest.h>

#include "platform/CaptureInputDevice.h"
#include "support/ReplayAudioDevice.h"

#include <atomic>

namespace
{
struct CountingSink final : CaptureBlockSink
{
    void deviceAboutToStart (double rate) noexcept override { sampleRate = rate; }
    void deviceStopped() noexcept override { sampleRate = 0.0; }
    void processBlock (const float* const*, int numInputs, float* const*, int, int numSamples) noexcept override
    {
        inputs = numInputs;
        samples += numSamples;
    }
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> inputs { 0 };
    std::atomic<long> samples { 0 };
};
} // namespace

TEST (CaptureInputDevice, TwoInputsShareOneRegistrationAndTheShowsSetupComesBack)
{
    ReplayDeviceRig rig;
    ASSERT_TRUE (rig.openError.isEmpty()) << rig.openError;
    const auto showSetup = rig.devices.getAudioDeviceSetup();
    CountingSink sink;
    CaptureInputDevice input (&rig.devices, sink);

    ASSERT_EQ (input.open (CaptureInputDevice::Input::measurement, "Replay", ReplayStudio::inputName, { 2 }), "");
    EXPECT_EQ (rig.devices.getAudioDeviceSetup().inputChannels.toInteger(), 1 << 2);
    EXPECT_TRUE (input.holdsSavedSetup (CaptureInputDevice::Input::measurement));
    EXPECT_FALSE (input.isListening());

    input.listen (CaptureInputDevice::Input::measurement);
    input.listen (CaptureInputDevice::Input::voice);
    input.listen (CaptureInputDevice::Input::voice);
    EXPECT_TRUE (input.isListening (CaptureInputDevice::Input::voice));
    EXPECT_EQ (sink.sampleRate.load(), ReplayStudio::sampleRate);
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_TRUE (rig.device()->pumpUntil (rig.device()->getPosition() + 4 * ReplayStudio::blockSize));
    const long heard = sink.samples.load();
    EXPECT_EQ (heard, 4 * ReplayStudio::blockSize) << "one registration: each block reaches the sink once";
    EXPECT_EQ (sink.inputs.load(), 1);

    // The voice input closes (it saved nothing): the measurement still listens.
    EXPECT_EQ (input.close (CaptureInputDevice::Input::voice), "");
    EXPECT_TRUE (input.isListening());
    EXPECT_TRUE (rig.device()->pumpUntil (rig.device()->getPosition() + ReplayStudio::blockSize));
    EXPECT_EQ (sink.samples.load(), heard + ReplayStudio::blockSize);

    // The measurement closes: nothing listens, and the show's setup is back.
    EXPECT_EQ (input.close (CaptureInputDevice::Input::measurement), "");
    EXPECT_FALSE (input.isListening());
    EXPECT_TRUE (rig.devices.getAudioDeviceSetup() == showSetup);
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_TRUE (rig.device()->pumpUntil (rig.device()->getPosition() + ReplayStudio::blockSize));
    EXPECT_EQ (sink.samples.load(), heard + ReplayStudio::blockSize) << "no block after the close";

    // A second close does nothing.
    EXPECT_EQ (input.close (CaptureInputDevice::Input::measurement), "");
}

TEST (CaptureInputDevice, RefusedOpensAndRestoresAreSaidAndLeaveNothingHeld)
{
    ReplayDeviceRig rig;
    ASSERT_TRUE (rig.openError.isEmpty()) << rig.openError;
    CountingSink sink;
    CaptureInputDevice input (&rig.devices, sink);

    // The open and then the restore are refused.
    rig.studio.failNextOpens = 2;
    EXPECT_EQ (input.open (CaptureInputDevice::Input::voice, "Replay", ReplayStudio::inputName, { 0 }), rig.studio.openError);
    EXPECT_EQ (input.close (CaptureInputDevice::Input::voice), rig.studio.openError);
    EXPECT_FALSE (input.holdsSavedSetup (CaptureInputDevice::Input::voice));
    EXPECT_EQ (input.close (CaptureInputDevice::Input::voice), "") << "said once";

    // Without a device manager nothing opens and nothing listens.
    CaptureInputDevice none (nullptr, sink);
    EXPECT_EQ (none.open (CaptureInputDevice::Input::measurement, "Replay", ReplayStudio::inputName, { 0 }), "No audio device manager.");
    none.listen (CaptureInputDevice::Input::measurement);
    EXPECT_FALSE (none.isListening());
}
