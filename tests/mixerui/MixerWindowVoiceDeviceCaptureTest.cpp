#include "VenueTestRig.h"

// CREATE PROFILE through an input of the computer's audio device: 12 s on the Replay device, a
// different tone per register on the chosen input, named and stored in the vocal profile library.

using namespace venuetest;

namespace
{
// 14 s on eight inputs: input 1 a loud 1 kHz tone (a window listening there hears no registers),
// the voice on the given input, 120 Hz for 4 s, 1 kHz for 4 s, 9 kHz after.
juce::File makeVoiceWav (const juce::File& folder, int voiceChannel, bool silentMid = false)
{
    const double fs = ReplayStudio::sampleRate;
    const int n = (int) (14.0 * fs);
    juce::AudioBuffer<float> audio (8, n);
    audio.clear();
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        audio.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t));
        const double hz = t < 4.0 ? 120.0 : t < 8.0 ? 1000.0 : 9000.0;
        const bool quiet = silentMid && t >= 4.0 && t < 8.0;
        audio.setSample (voiceChannel, i, quiet ? 0.0f : 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * t));
    }
    auto file = folder.getChildFile ("voice-" + juce::String (voiceChannel) + (silentMid ? "-quiet" : "") + ".wav");
    juce::WavAudioFormat wav;
    EXPECT_TRUE (writeAudioFile (file, wav, audio, fs, 24));
    return file;
}

void pressCreate (VenueRig& rig, ExternalMixerSetupWindow& w)
{
    juce::MessageManager::callAsync ([]
    {
        if (auto* dialog = openDialog())
            dialog->exitModalState (1);
    });
    rig.pressedAtMs = rig.clock.now();
    static_cast<juce::Button*> (w.getControl (MixerControl::createProfileButton))->onClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// The device plays and the timer ticks at 15 Hz up to the given time.
void runFor (VenueRig& rig, ExternalMixerSetupWindow& w, double seconds)
{
    const auto start = rig.clock.now();
    for (int tick = 1; tick <= (int) (seconds * 15.0); ++tick)
    {
        const auto now = start + (juce::uint32) std::llround (tick * 1000.0 / 15.0);
        if (auto* device = rig.replay.device())
            device->pumpUntil ((juce::int64) (now - rig.pressedAtMs) * (juce::int64) ReplayStudio::sampleRate / 1000);
        rig.clock.set (now);
        w.runTimerTick();
        if (! w.getState().voiceCaptureRunning)
            return;
    }
}

int loudestBand (const DazodSpectralProfile& p)
{
    return (int) std::distance (p.bands.begin(), std::max_element (p.bands.begin(), p.bands.end()));
}
} // namespace

TEST (MixerWindowVoiceDeviceCapture, TwelveSecondsOfTheChosenInputBecomeANamedLibraryProfile)
{
    VenueRig rig;
    rig.liveSpace.measurementInputChannel = 3;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeVoiceWav (rig.folder.getFolder(), 2)));
    auto window = rig.make (DazodExternalMixerKind::none);
    static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();

    pressCreate (rig, *window);
    ASSERT_TRUE (window->getState().voiceCaptureRunning) << rig.status (*window, MixerControl::smartVocalStatusLabel);
    EXPECT_TRUE (rig.status (*window, MixerControl::smartVocalStatusLabel).startsWith ("VOICE PROFILE"));
    runFor (rig, *window, 13.0);
    ASSERT_FALSE (window->getState().voiceCaptureRunning);

    // The name dialog, answered.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
    auto* dialog = openDialog();
    EXPECT_EQ (dialog->getName(), "Save Vocal Profile");
    EXPECT_EQ (dialog->getTextEditorContents ("profileName"), "Performance EQ Vocal Profile");
    dialog->getTextEditor ("profileName")->setText ("Mara");
    answer (*dialog, 1);

    EXPECT_EQ (rig.status (*window, MixerControl::smartVocalStatusLabel), "VOCAL PROFILE CAPTURED - Mara");
    const auto& profile = window->getSession().working.settings.singers[16];   // the first free library slot
    ASSERT_TRUE (profile.configured);
    EXPECT_EQ (profile.name, "Mara");
    EXPECT_EQ (loudestBand (profile.voiceLow), 0);
    EXPECT_EQ (loudestBand (profile.voiceMid), 2);
    EXPECT_EQ (loudestBand (profile.voiceHigh), 4);
    EXPECT_GT (rig.commits, 0);

    // The device is back as it was and the window no longer listens.
    const auto setupAfter = rig.replay.devices.getAudioDeviceSetup();
    EXPECT_EQ (setupAfter.inputChannels, setupBefore.inputChannels);
    EXPECT_TRUE (window->getControl (MixerControl::createProfileButton)->isEnabled());
}

TEST (MixerWindowVoiceDeviceCapture, ASilentRegisterOrAStalledDeviceFailsAndFreesTheButton)
{
    // MID silent: the segment has no gated sample.
    {
        VenueRig rig;
        ASSERT_TRUE (rig.replay.studio.loadWav (makeVoiceWav (rig.folder.getFolder(), 2, true)));
        auto window = rig.make (DazodExternalMixerKind::none);
        static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        pressCreate (rig, *window);
        runFor (rig, *window, 13.0);
        EXPECT_EQ (rig.status (*window, MixerControl::smartVocalStatusLabel),
                   "Vocal Profile needs usable LOW, MID and HIGH voice audio. Check the selected audio input and try again.");
        EXPECT_EQ (openDialog(), nullptr);
    }

    // The device stops after 3 s and never comes back: the capture ends 10 s after it last
    // moved, not never.
    {
        VenueRig rig;
        ASSERT_TRUE (rig.replay.studio.loadWav (makeVoiceWav (rig.folder.getFolder(), 2)));
        rig.replay.studio.stopAfterSamples = (juce::int64) (3.0 * ReplayStudio::sampleRate);
        auto window = rig.make (DazodExternalMixerKind::none);
        static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        pressCreate (rig, *window);
        runFor (rig, *window, 12.5);
        EXPECT_TRUE (window->getState().voiceCaptureRunning) << "still waiting for the device";
        runFor (rig, *window, 1.0);
        EXPECT_FALSE (window->getState().voiceCaptureRunning);
        EXPECT_TRUE (rig.status (*window, MixerControl::smartVocalStatusLabel).startsWith ("Vocal Profile needs usable"));
        EXPECT_TRUE (window->getControl (MixerControl::createProfileButton)->isEnabled());
    }
}

TEST (MixerWindowVoiceDeviceCapture, ADeviceThatStopsAndStartsAgainMidCaptureResumesItWhereItStopped)
{
    // The device stops 3 s into the capture and comes back after a pause of 9 s, longer than
    // the whole capture: the recording goes on from 3 s and every register lands in its own part.
    VenueRig rig;
    const auto wav = makeVoiceWav (rig.folder.getFolder(), 2);
    ASSERT_TRUE (rig.replay.studio.loadWav (wav));
    const auto stopAt = (juce::int64) (3.0 * ReplayStudio::sampleRate);
    rig.replay.studio.stopAfterSamples = stopAt;
    auto window = rig.make (DazodExternalMixerKind::none);
    static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    pressCreate (rig, *window);
    runFor (rig, *window, 12.0);
    ASSERT_TRUE (window->getState().voiceCaptureRunning) << rig.status (*window, MixerControl::smartVocalStatusLabel);
    ASSERT_FALSE (rig.replay.device()->isPlaying()) << "the device stopped";
    // It stopped at the end of the block that reached 3 s.
    const auto stopped = rig.replay.device()->getPosition();
    EXPECT_GE (stopped, stopAt);
    EXPECT_EQ (window->getMeasurementCapture().getVoicePosition(), stopped);

    // It starts again from sample 0 of what it plays: play the voice from where it stopped.
    auto rest = rig.replay.studio.input;
    ASSERT_TRUE (rig.replay.studio.loadWav (wav));
    for (int c = 0; c < rest.getNumChannels(); ++c)
        rest.copyFrom (c, 0, rig.replay.studio.input, c, (int) stopped, rest.getNumSamples() - (int) stopped);
    rig.replay.studio.input = rest;
    rig.replay.studio.stopAfterSamples = -1;
    rig.replay.devices.closeAudioDevice();
    rig.replay.devices.restartLastAudioDevice();
    ASSERT_NE (rig.replay.device(), nullptr);
    ASSERT_TRUE (rig.replay.device()->isPlaying());
    rig.pressedAtMs = rig.clock.now();

    runFor (rig, *window, 9.5);
    ASSERT_FALSE (window->getState().voiceCaptureRunning);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }))
        << rig.status (*window, MixerControl::smartVocalStatusLabel);
    answer (*openDialog(), 1);
    EXPECT_EQ (rig.status (*window, MixerControl::smartVocalStatusLabel), "VOCAL PROFILE CAPTURED - Performance EQ Vocal Profile");
    const auto& profile = window->getSession().working.settings.singers[16];
    ASSERT_TRUE (profile.configured);
    EXPECT_EQ (loudestBand (profile.voiceLow), 0);
    EXPECT_EQ (loudestBand (profile.voiceMid), 2);
    EXPECT_EQ (loudestBand (profile.voiceHigh), 4);
}

TEST (MixerWindowVoiceDeviceCapture, APlayingSongOrARunningVenueMeasurementRefusesTheCapture)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeVoiceWav (rig.folder.getFolder(), 2)));
    rig.playing = true;
    auto window = rig.make (DazodExternalMixerKind::none);
    static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    pressCreate (rig, *window);
    EXPECT_FALSE (window->getState().voiceCaptureRunning);
    EXPECT_TRUE (rig.status (*window, MixerControl::smartVocalStatusLabel).startsWith ("Could not open the selected vocal audio input"));
}

namespace
{
// A FLOW 8 window on the singer page with the given strip selected.
std::unique_ptr<ExternalMixerSetupWindow> flowWindowOnStrip (VenueRig& rig, int strip)
{
    auto window = rig.make (DazodExternalMixerKind::flow8);
    static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    static_cast<juce::ComboBox*> (window->getControl (MixerControl::singerProfileBox))->setSelectedId (strip, juce::sendNotificationSync);
    EXPECT_EQ (window->getSession().working.selectedSingerSlot, strip);
    return window;
}

// A voice on device inputs 5 and 6, the second in or out of phase with the first.
juce::File makePairWav (const juce::File& folder, bool inPhase)
{
    auto file = makeVoiceWav (folder, 4);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    reader.reset();
    audio.copyFrom (5, 0, audio, 4, 0, audio.getNumSamples());
    if (! inPhase)
        audio.applyGain (5, 0, audio.getNumSamples(), -1.0f);
    auto pair = folder.getChildFile (inPhase ? "pair-in-phase.wav" : "pair-out-of-phase.wav");
    EXPECT_TRUE (writeAudioFile (pair, format, audio, ReplayStudio::sampleRate, 24));
    return pair;
}
} // namespace

TEST (MixerWindowVoiceDeviceCapture, AFlow8PairStripAveragesItsTwoInputsAndNamesTheStrip)
{
    // In phase: the average is the voice, and the profile is suggested as the strip's.
    {
        VenueRig rig;
        ASSERT_TRUE (rig.replay.studio.loadWav (makePairWav (rig.folder.getFolder(), true)));
        auto window = flowWindowOnStrip (rig, 5);
        pressCreate (rig, *window);
        EXPECT_TRUE (rig.status (*window, MixerControl::smartVocalStatusLabel).startsWith ("FLOW PROFILE"));
        runFor (rig, *window, 13.0);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
        EXPECT_EQ (openDialog()->getTextEditorContents ("profileName"), "FLOW Vocal 5");
        answer (*openDialog(), 1);
        EXPECT_EQ (rig.status (*window, MixerControl::smartVocalStatusLabel), "FLOW VOCAL PROFILE CAPTURED - FLOW Vocal 5");
        EXPECT_EQ (window->getSession().working.song.singers[4].profileSourceChannel, 17);
    }

    // Out of phase: the two inputs cancel, so the strip's average is silence.
    {
        VenueRig rig;
        ASSERT_TRUE (rig.replay.studio.loadWav (makePairWav (rig.folder.getFolder(), false)));
        auto window = flowWindowOnStrip (rig, 5);
        pressCreate (rig, *window);
        runFor (rig, *window, 13.0);
        EXPECT_EQ (rig.status (*window, MixerControl::smartVocalStatusLabel),
                   "FLOW Vocal Profile needs usable LOW, MID and HIGH voice audio. Check the selected FLOW input and try again.");
    }
}

TEST (MixerWindowVoiceDeviceCapture, TheUsbStripTheWrongPageAndARunningMeasurementStartNothing)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeVoiceWav (rig.folder.getFolder(), 2)));

    auto flow = flowWindowOnStrip (rig, 7);
    pressCreate (rig, *flow);
    EXPECT_FALSE (flow->getState().voiceCaptureRunning);
    EXPECT_EQ (rig.status (*flow, MixerControl::smartVocalStatusLabel),
               "FLOW USB/BT is a playback strip, not a FLOW recording input. Select Input 1-4, 5/6 or 7/8, or use IMPORT A CAPPELLA.");
    flow.reset();

    // Without a mixer, only the singer and venue page captures.
    auto off = rig.make (DazodExternalMixerKind::none);
    const auto before = rig.status (*off, MixerControl::smartVocalStatusLabel);
    const int opensBefore = rig.replay.studio.opens;
    pressCreate (rig, *off);
    EXPECT_FALSE (off->getState().voiceCaptureRunning);
    EXPECT_EQ (rig.status (*off, MixerControl::smartVocalStatusLabel), before);
    EXPECT_EQ (rig.replay.studio.opens, opensBefore) << "no input was opened";

    // A venue measurement holds the input: the voice waits for it.
    static_cast<juce::Button*> (off->getControl (MixerControl::tabSingerSetup))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    rig.pressCalibrate (*off);
    ASSERT_TRUE (off->getVenueSection().getVenueCalibration().isActive());
    pressCreate (rig, *off);
    EXPECT_FALSE (off->getState().voiceCaptureRunning);
    EXPECT_EQ (rig.status (*off, MixerControl::smartVocalStatusLabel), "A venue measurement is running - let it finish, then capture the voice.");
}

TEST (MixerWindowVoiceDeviceCapture, ClosingTheWindowDuringACapturePutsTheDeviceBack)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeVoiceWav (rig.folder.getFolder(), 2)));
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
    auto window = rig.make (DazodExternalMixerKind::none);
    static_cast<juce::Button*> (window->getControl (MixerControl::tabSingerSetup))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    pressCreate (rig, *window);
    ASSERT_TRUE (window->getState().voiceCaptureRunning);
    runFor (rig, *window, 3.0);
    EXPECT_NE (rig.replay.devices.getAudioDeviceSetup().inputChannels, setupBefore.inputChannels);

    window.reset();
    EXPECT_EQ (rig.replay.devices.getAudioDeviceSetup().inputChannels, setupBefore.inputChannels);
    // The device plays on without calling into the gone window.
    if (auto* device = rig.replay.device())
        device->pumpUntil ((juce::int64) (20.0 * ReplayStudio::sampleRate));
}
