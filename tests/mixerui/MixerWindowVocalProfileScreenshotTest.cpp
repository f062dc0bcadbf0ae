/*
 * Opens the vocal profile library with five saved profiles, then runs a voice capture from a
 * recorded file, then reaches the dialog that names the result, saving a screenshot of each when
 * asked. The rig's global singer slots are filled first, and the song's first singer points at
 * slot 17. A 14 s tone is written to a WAV and loaded into the replay studio. The capture loop
 * then moves the rig's clock and the replay device together, so each timer tick of the window sees
 * audio up to its own time.
 */
#include "VenueTestRig.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"

// Pictures of the vocal profile library with five saved profiles, the singer page during a
// voice capture through an audio input, and the dialog that names the captured profile.

using namespace venuetest;

TEST (MixerWindowScreenshot, VocalProfileLibraryCaptureAndSaveDialog)
{
    VenueRig rig;
    const char* names[] = { "Mara", "Jonas", "Lead Vox", "Backing Duo", "Guest" };
    // Slots are 1-based: slots[i] - 1 indexes global.singers, so slot 2 is index 1 and slot 30 is
    // index 29.
    const int slots[] = { 2, 17, 18, 19, 30 };
    for (int i = 0; i < 5; ++i)
    {
        auto& p = rig.global.singers[(size_t) slots[i] - 1];
        p.configured = true;
        p.name = names[i];
        // Only the fifth entry, Guest in slot 30, has an invalid voice.
        p.voice.valid = i != 4;
        p.voice.bands = { 0.15f, 0.25f, 0.3f, 0.2f, 0.1f };
    }
    rig.songState.singers[0].configured = true;
    rig.songState.singers[0].profileSourceChannel = 17;

    // A 14 s voice on input 3, the MEASUREMENT INPUT.
    {
        const double fs = ReplayStudio::sampleRate;
        // Eight channels of 14 s each; after clear() only channel index 2 (input 3) gets the 440
        // Hz sine at amplitude 0.3, and the rest stays silent.
        juce::AudioBuffer<float> audio (8, (int) (14.0 * fs));
        audio.clear();
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (2, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / fs));
        const auto wav = rig.folder.getFile ("voice.wav");
        juce::WavAudioFormat format;
        ASSERT_TRUE (writeAudioFile (wav, format, audio, fs, 24));
        ASSERT_TRUE (rig.replay.studio.loadWav (wav));
    }

    auto window = rig.make (DazodExternalMixerKind::none);
    window->setSize (1280, 760);
    const auto shot = [&window] (const char* name)
    {
        saveScreenshotIfAsked (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), name);
    };
    control<juce::Button> (*window, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    control<juce::Button> (*window, MixerControl::openLibraryButton).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    ASSERT_TRUE ((window->getSession().getPage() == MixerPage::vocalProfileLibrary));
    EXPECT_EQ (control<juce::Label> (*window, MixerControl::libraryHeading).getText(),
               "VOCAL PROFILE LIBRARY - 5 saved - tick everyone singing this song");
    shot ("mixer-window-library-five-profiles");

    // NEW VOCAL PROFILE goes back to the singer page; CREATE PROFILE captures into a new slot.
    control<juce::Button> (*window, MixerControl::newProfileButton).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Queued before the capture starts: on the next message dispatch, whatever dialog openDialog()
    // returns then is dismissed with result 1.
    juce::MessageManager::callAsync ([]
    {
        if (auto* dialog = openDialog())
            dialog->exitModalState (1);
    });
    // Sample positions pumped below are measured from this moment.
    rig.pressedAtMs = rig.clock.now();
    // onClick is called directly because triggerClick posts the click, and the next line needs the
    // capture already running.
    control<juce::Button> (*window, MixerControl::createProfileButton).onClick();
    ASSERT_TRUE (window->getState().voiceCaptureRunning);
    const auto start = rig.clock.now();
    // 15 ticks per second for at most 13 s (195 ticks), ending early once the capture stops.
    for (int tick = 1; tick <= 15 * 13 && window->getState().voiceCaptureRunning; ++tick)
    {
        // Tick times are rounded to whole ms: tick 1 is start + 67 and tick 15 is start + 1000.
        const auto now = start + (juce::uint32) std::llround (tick * 1000.0 / 15.0);
        if (auto* device = rig.replay.device())
            device->pumpUntil ((juce::int64) (now - rig.pressedAtMs) * (juce::int64) ReplayStudio::sampleRate / 1000);
        rig.clock.set (now);
        window->runTimerTick();
        // Tick 75 is 5 s into the capture.
        if (tick == 15 * 5)
        {
            EXPECT_EQ (control<juce::Label> (*window, MixerControl::smartVocalStatusLabel).getText(),
                       "VOICE PROFILE: MID voice - sing comfortably...");
            shot ("mixer-window-voice-capture");
        }
    }

    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
    auto* dialog = openDialog();
    EXPECT_EQ (dialog->getName(), "Save Vocal Profile");
    saveScreenshotIfAsked (dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f), "mixer-window-save-vocal-profile-dialog");
    answer (*dialog, 0);
}
