/*
 * Tests the mixer window's venue features end to end against a VenueRig: a Replay audio device or
 * a FakeXrMixer supplies the room recording, the rig's clock drives the calibration through the
 * window's timer tick, and the rig records settings writes, song commits and the status label.
 * Most tests press CALIBRATE VENUE with pressCalibrate, move time on with runCalibration, then
 * check the calibration's state, the stored and file-backed venue list, the status text and
 * colour, and that the device setup from before the press is back. Later groups drive the VENUE
 * SOURCE, audience and furnishing boxes through choose and check commits, the Performance EQ
 * layers and the send levels that reach a FLOW 8 over MIDI or the fake XR mixer. Threads stand in
 * for the device where the hand-over between audio and message threads is under test.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "settings/AppSettings.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/ModalDialogs.h"
#include "support/RecordingMidiBackend.h"
#include "support/ReplayAudioDevice.h"
#include "mixerui/VenueTestRig.h"
#include "venue/VenueEstimate.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

// The venue in the mixer window: the three-clap calibration heard through the window's own
// audio callback on a Replay device, the VENUE SOURCE, audience and furnishing boxes, and what
// goes wrong on the way (a playing song, a refused device, a settings file that will not take
// the venue, a song commit that fails).


using namespace venuetest;

//==============================================================================
TEST (MixerWindowVenue, ThreeClapsThroughTheDeviceInputSaveTheVenueAndGiveTheDeviceBack)
{
    // Two room decay times, each with a fresh rig, so the estimate is checked at more than one
    // value; SCOPED_TRACE tags any failure with the time.
    for (const double rt : { 1.5, 2.5 })
    {
        SCOPED_TRACE (rt);
        VenueRig rig;
        ASSERT_TRUE (rig.replay.openError.isEmpty()) << rig.replay.openError;
        ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (rt))));
        // Taken before the window exists so the end of the test can show the measurement put the
        // show's device setup back exactly.
        const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
        auto window = rig.make();
        // Padded on both sides; the saved name "Hall" below shows the window trims it.
        control<juce::TextEditor> (*window, MixerControl::venueNameEditor).setText ("  Hall ", false);

        rig.pressCalibrate (*window);
        EXPECT_EQ (rig.chooserTitle, "Choose Microphone Audio Input");
        EXPECT_EQ (rig.chooserChoice, "Replay Input  [Replay]");
        ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
        EXPECT_TRUE (window->isCaptureCallbackAdded());
        // The start's prompt, unless the window's own timer already ran a step on a slow machine.
        const auto started = rig.status (*window);
        // Either text is accepted: the start prompt if no tick has run yet, or the QUIET countdown
        // once one has.
        EXPECT_TRUE (started == "VENUE CALIBRATION via Replay Input input 3: place the measurement mic at audience-ear height. "
                                "QUIET for 2 seconds..."
                     || started.startsWith ("VENUE CALIBRATION: QUIET - measuring room noise...")) << started;
        EXPECT_FALSE (control<juce::Button> (*window, MixerControl::calibrateVenueButton).isEnabled());
        // Only input 3 is open; it reaches the callback as the first channel.
        const auto open = rig.replay.devices.getAudioDeviceSetup();
        EXPECT_EQ (open.inputDeviceName, "Replay Input");
        // inputChannels is a bit mask: 1 << 2 is 4, bit index 2, which is input 3 counting from
        // one, matching micInputChannel below.
        EXPECT_EQ (open.inputChannels.toInteger(), 1 << 2);

        // Runs the calibration on for 21 s, long enough for all three claps and the end of the
        // measurement.
        rig.runCalibration (*window, 21.0);
        ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
        EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 3);

        const auto text = rig.status (*window);
        EXPECT_TRUE (text.startsWith ("SAVED VENUE: Hall | Tessary natural decay ~")) << text;
        EXPECT_TRUE (text.endsWith (" dB | High confidence")) << text;
        EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::success);
        EXPECT_TRUE (control<juce::Button> (*window, MixerControl::calibrateVenueButton).isEnabled());

        // Saved in the settings file, active and switched on.
        const auto fromFile = loadLiveSpaceSettings (rig.properties);
        ASSERT_EQ (fromFile.venues.size(), 1);
        const auto& venue = fromFile.venues.getReference (0);
        EXPECT_EQ (venue.name, "Hall");
        EXPECT_TRUE (venue.measured);
        // Within 5 % of the room's decay: for 2.5 s that is plus or minus 0.125 s.
        EXPECT_NEAR (venue.estimatedRt60Seconds, rt, 0.05 * rt);
        EXPECT_GE (venue.confidence, 0.82f);
        EXPECT_EQ (venue.clapCount, 3);
        EXPECT_EQ (venue.micInputChannel, 3);
        EXPECT_EQ (fromFile.activeCustomName, "Hall");
        EXPECT_TRUE (fromFile.enabled);
        // 1000 is the id of the first saved venue in the VENUE SOURCE list, as the list test
        // further down shows.
        EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::venueSourceBox).getSelectedId(), 1000);
        EXPECT_EQ (rig.commits, 1);

        // The device is back as the show had it, and the window no longer listens.
        EXPECT_EQ (rig.replay.devices.getCurrentAudioDeviceType(), "Replay");
        // Whole-setup equality: the input device, its channels and every other field changed for
        // the measurement must be restored.
        EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
        EXPECT_FALSE (window->isCaptureCallbackAdded());
        EXPECT_FALSE (window->getMeasurementCapture().isMeasuring());
        // Printed so a run shows how close the estimate came, not only that it was within
        // tolerance.
        std::printf ("room RT %.1f s: measured %.3f s\n", rt, venue.estimatedRt60Seconds);
    }
}

TEST (MixerWindowVenue, AnOpenAirStageIsSavedAtTheFloorAndTheStatusSaysWhatWasMeasured)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (0.1))));
    auto window = rig.make();
    control<juce::TextEditor> (*window, MixerControl::venueNameEditor).setText ("Open Air", false);
    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
    rig.runCalibration (*window, 21.0);
    ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());

    const auto text = rig.status (*window);
    // The room's 0.1 s is under the 0.15 s floor, so the status names the floor and then explains
    // the difference.
    EXPECT_TRUE (text.startsWith ("SAVED VENUE: Open Air | Tessary natural decay ~0.15 s | ")) << text;
    EXPECT_TRUE (text.contains (" dB | Good confidence  The room dies away in 0.1")) << text;
    EXPECT_TRUE (text.endsWith (", faster than the 0.15 s the effects are set for; it is stored as 0.15 s.")) << text;
    EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::success);
    ASSERT_EQ (rig.stored.venues.size(), 1);
    // The stored value is the floor itself, not the measured 0.1 s.
    EXPECT_FLOAT_EQ (rig.stored.venues.getReference (0).estimatedRt60Seconds, 0.15f);
}

TEST (MixerWindowVenue, TwoClapsTheGapAndTheTimeLimit)
{
    // One scenario: the claps as pairs for makeRoomWav with the clap time first in seconds, the
    // clap count the calibration should reach, and whether a venue is stored.
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> claps;
        int clapsCounted;
        bool saved;
    };
    // In the second case the clap 2 s after the first is not counted, so three claps in the
    // recording still give a count of two.
    const Case cases[] = {
        { "two claps, then the 22 s limit", { { 2.5, 1.5 }, { 5.5, 1.5 } }, 2, true },
        { "a clap 2 s after the first is ignored", { { 2.5, 1.5 }, { 4.5, 0.3 }, { 7.5, 1.5 } }, 2, true },
        { "one clap is not enough", { { 2.5, 1.5 } }, 1, false },
        { "silence", {}, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VenueRig rig;
        ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), c.claps)));
        const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
        auto window = rig.make();
        // Only spaces, trimmed to nothing, so the venue is saved under the default name checked
        // below.
        control<juce::TextEditor> (*window, MixerControl::venueNameEditor).setText ("  ", false);
        rig.pressCalibrate (*window);
        ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());

        // Still waiting just before 22 s, done just after.
        rig.runCalibration (*window, 21.9);
        EXPECT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
        // 21.9 + 0.2 = 22.1 s, just past the 22 s limit, so the end here comes from the limit and
        // not from a third clap.
        rig.runCalibration (*window, 0.2);
        ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
        EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), c.clapsCounted);

        if (c.saved)
        {
            ASSERT_EQ (rig.stored.venues.size(), 1);
            const auto& venue = rig.stored.venues.getReference (0);
            EXPECT_EQ (venue.name, "Measured Venue") << "an empty name";
            EXPECT_EQ (venue.clapCount, 2);
            // 0.2 + 0.48 x 2/3 + the frames' term.
            EXPECT_GT (venue.confidence, 0.2f + 0.32f);
            EXPECT_LT (venue.confidence, 0.95f);
            EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::success);
        }
        else
        {
            // On failure nothing is written to the settings and the song is not committed.
            EXPECT_EQ (rig.status (*window), venuecalibration::failureText);
            EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::failure);
            EXPECT_EQ (rig.liveSpaceWrites, 0);
            EXPECT_EQ (rig.commits, 0);
        }
        // Saved or not, the device setup comes back and the capture callback is removed.
        EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
        EXPECT_FALSE (window->isCaptureCallbackAdded());
    }
}

// A fan switched on after the first clap: heard once, it stays, and the window says so in red
// long before the 22 s are out, stores nothing and gives the device back.
TEST (MixerWindowVenue, ASteadyNoiseEndsTheCalibrationAtOnceWithItsReason)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), { { 2.5, 1.5 } }, 12.0, false, 5.0)));
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
    auto window = rig.make();
    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
    // Half the 22 s limit, so an end by now can only come from the steady-noise check.
    rig.runCalibration (*window, 11.0);
    ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
    EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 1) << "the clap; the step, heard as one, is no clap of the room";
    EXPECT_EQ (rig.status (*window), venueDecayProblemText (VenueDecayProblem::levelStays));
    EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::failure);
    EXPECT_EQ (rig.liveSpaceWrites, 0);
    EXPECT_EQ (rig.commits, 0);
    EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
    EXPECT_FALSE (window->isCaptureCallbackAdded());
}

TEST (MixerWindowVenue, TheClapThresholdFollowsTheRoomNoise)
{
    // The two points lie on a line of slope one half: a room 20 dB quieter (-60 against -40)
    // lowers the threshold by only 10 dB (-34 against -24).
    EXPECT_FLOAT_EQ (venuecalibration::clapThresholdDb (-40.0f), -24.0f);
    EXPECT_FLOAT_EQ (venuecalibration::clapThresholdDb (-60.0f), -34.0f);
}

TEST (MixerWindowVenue, ASavedVenueOfTheSameNameIsReplacedAndOneDifferingInCaseAdded)
{
    // "Hall" matches the saved Hall exactly and "hall" differs only in case; the counts below show
    // the name match is case-sensitive.
    for (const auto* name : { "Hall", "hall" })
    {
        SCOPED_TRACE (name);
        VenueRig rig;
        rig.liveSpace.venues.add (measured ("Hall", 0.5f));
        // Marks the old Hall's programme EQ cache valid so a replacement can be seen to drop it.
        rig.liveSpace.venues.getReference (0).programmeEqValid = true;
        rig.liveSpace.venues.add (measured ("Barn", 0.7f));
        ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5))));
        auto window = rig.make();
        control<juce::TextEditor> (*window, MixerControl::venueNameEditor).setText (name, false);
        rig.pressCalibrate (*window);
        rig.runCalibration (*window, 21.0);

        const auto& venues = rig.stored.venues;
        const bool replaced = juce::String (name) == "Hall";
        // Replacing keeps two venues; adding a new one makes three.
        ASSERT_EQ (venues.size(), replaced ? 2 : 3);
        // The replaced Hall keeps its place at the front and Barn stays second.
        EXPECT_EQ (venues[0].name, "Hall");
        EXPECT_EQ (venues[1].name, "Barn");
        if (replaced)
        {
            // 0.225 s is 15 % of 1.5 s.
            EXPECT_NEAR (venues[0].estimatedRt60Seconds, 1.5f, 0.225f);
            EXPECT_FALSE (venues[0].programmeEqValid) << "replaced whole";
        }
        else
        {
            // The old Hall keeps its 0.5 s when the new name differs in case.
            EXPECT_FLOAT_EQ (venues[0].estimatedRt60Seconds, 0.5f);
            EXPECT_EQ (venues[2].name, "hall");
        }
        // Whichever name was measured becomes the active venue.
        EXPECT_EQ (rig.stored.activeCustomName, name);
    }
}

//==============================================================================
// Faults on the way
TEST (MixerWindowVenue, NoInputIsOpenedWhileASongOrIntermissionMusicPlays)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5), 3.0)));
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
    const int opensBefore = rig.replay.studio.opens;
    auto window = rig.make();
    // Tells the rig a song is playing; the press must refuse before any input is opened.
    rig.playing = true;

    rig.pressCalibrate (*window);
    EXPECT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_EQ (rig.status (*window), ExternalMixerSetupWindow::programmePlayingText);
    EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::failure);
    // opens counts device opens on the Replay studio; unchanged means the press never reopened the
    // device.
    EXPECT_EQ (rig.replay.studio.opens, opensBefore) << "the show's device is not touched";
    EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
    EXPECT_FALSE (window->isCaptureCallbackAdded());
}

TEST (MixerWindowVenue, ARefusedOpenSaysSoAndPutsTheSetupBackOrSaysThatItCouldNot)
{
    // With one refusal only the measurement's open fails and the restore succeeds; with two the
    // restore is refused as well.
    for (const int refusals : { 1, 2 })
    {
        SCOPED_TRACE (refusals);
        VenueRig rig;
        ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5), 3.0)));
        const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
        auto window = rig.make();
        // Armed only after the window is made, so only opens from the press onward are refused.
        rig.replay.studio.failNextOpens = refusals;

        rig.pressCalibrate (*window);
        EXPECT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
        EXPECT_FALSE (window->isCaptureCallbackAdded());
        const auto text = rig.status (*window);
        EXPECT_TRUE (text.startsWith (venuecalibration::inputUnavailableText + "  Replay device refused to open")) << text;
        EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::failure);
        if (refusals == 1)
        {
            EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
            // After a single refusal a device is open again, the one from before.
            EXPECT_NE (rig.replay.devices.getCurrentAudioDevice(), nullptr);
            EXPECT_FALSE (text.contains ("could not be put back"));
        }
        else
        {
            // The restore was refused too: said in red, not passed over.
            EXPECT_TRUE (text.contains ("The audio device setup in use before the measurement could not be put back: "
                                        "Replay device refused to open")) << text;
        }
    }
}

TEST (MixerWindowVenue, NoInputDevicesOrACancelledChooserStartNothing)
{
    VenueRig rig;
    // With no inputs the press stops before any chooser and says why on the Smart Vocal status
    // label.
    rig.replay.studio.noInputs = true;
    auto window = rig.make();
    rig.pressCalibrate (*window);
    EXPECT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_TRUE (rig.status (*window, MixerControl::smartVocalStatusLabel).startsWith ("No audio input devices are visible to Dazod."));

    rig.replay.studio.noInputs = false;
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
    // Answers the chooser with 0: the chooser still appears, as its title shows, but no
    // calibration starts and the setup is left as it was.
    rig.pressCalibrate (*window, 0);
    EXPECT_EQ (rig.chooserTitle, "Choose Microphone Audio Input");
    EXPECT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
}

TEST (MixerWindowVenue, TheDeviceStoppingMidCaptureEndsInTheFailureAndTheSetupComesBack)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5))));
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
    auto window = rig.make();
    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
    // The device gives up 4 s in, after the first clap.
    rig.replay.studio.stopAfterSamples = (juce::int64) (4.0 * ReplayStudio::sampleRate);

    // Runs past the 22 s limit; only the clap before the stop is counted, one is not enough, so
    // the result is the failure text.
    rig.runCalibration (*window, 23.0);
    ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 1);
    // Once capture has ended the capture reports a sample rate of 0.
    EXPECT_EQ (window->getMeasurementCapture().getMeasurementSampleRate(), 0.0);
    EXPECT_EQ (rig.status (*window), venuecalibration::failureText);
    rig.replay.studio.stopAfterSamples = -1;
    EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
    EXPECT_FALSE (window->isCaptureCallbackAdded());
}

TEST (MixerWindowVenue, AVenueTheSettingsFileDoesNotTakeIsShownInRed)
{
    VenueRig rig;
    // Settings writes fail from here on, so the measured venue cannot reach the file.
    rig.makeSettingsUnwritable();
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5))));
    auto window = rig.make();
    control<juce::TextEditor> (*window, MixerControl::venueNameEditor).setText ("Hall", false);
    rig.pressCalibrate (*window);
    rig.runCalibration (*window, 21.0);

    const auto text = rig.status (*window);
    EXPECT_TRUE (text.startsWith ("VENUE MEASURED BUT NOT SAVED (the settings file could not be written): Hall | Tessary natural decay ~"))
        << text;
    EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::failure);
    // The venue is in use until Dazod closes.
    EXPECT_EQ (rig.stored.activeCustomName, "Hall");
}

TEST (MixerWindowVenue, ASongCommitThatFailsAfterTheCalibrationIsShown)
{
    VenueRig rig;
    // Every song commit through the rig returns this failure.
    rig.commitResult = juce::Result::fail ("The song is gone.");
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5))));
    auto window = rig.make();
    // Cleared, so the venue is saved under the default name.
    control<juce::TextEditor> (*window, MixerControl::venueNameEditor).clear();
    rig.pressCalibrate (*window);
    rig.runCalibration (*window, 21.0);

    const auto text = rig.status (*window);
    EXPECT_TRUE (text.startsWith ("SAVED VENUE: Measured Venue")) << text;
    // The venue is saved; only the song update failed, its reason ends the status, and the status
    // turns red.
    EXPECT_TRUE (text.endsWith ("The song could not be updated with the venue: The song is gone.")) << text;
    EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::failure);
}

TEST (MixerWindowVenue, ClosingTheWindowDuringAMeasurementGivesTheDeviceBack)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5))));
    const auto setupBefore = rig.replay.devices.getAudioDeviceSetup();
    auto window = rig.make();
    rig.pressCalibrate (*window);
    // After 5 s the first clap is counted but the measurement is still running when the window is
    // destroyed.
    rig.runCalibration (*window, 5.0);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 1);

    // Destroying the window mid-measurement must undo the device change just as ending the
    // measurement does.
    window.reset();
    EXPECT_EQ (rig.replay.devices.getCurrentAudioDeviceType(), "Replay");
    EXPECT_TRUE (rig.replay.devices.getAudioDeviceSetup() == setupBefore);
    // The device goes on for the show; nothing calls into the closed window (the sanitizer
    // build would name it).
    auto* device = rig.replay.device();
    ASSERT_NE (device, nullptr);
    // Plays ten more blocks after the window is gone; the device must keep running.
    EXPECT_TRUE (device->pumpUntil (device->getPosition() + 10 * ReplayStudio::blockSize));
}

TEST (MixerWindowVenue, TheCaptureCallbackRunsOnWithTheMessageThreadBusyAndTheDeviceLockHeld)
{
    VenueRig rig;
    auto window = rig.make();
    auto& callback = window->getCaptureInputDevice();
    // Starts the window's capture callback on the Replay device directly, with no calibration
    // pressed.
    callback.audioDeviceAboutToStart (rig.replay.device());

    std::atomic<bool> done { false };
    {
        // The message thread is busy here and the device manager's callback lock is held.
        const juce::ScopedLock held (rig.replay.devices.getAudioCallbackLock());
        // This thread is not the one holding the lock, so a callback that waited for it would
        // block here and join would never return.
        std::thread audio ([&callback, &done]
        {
            // Outputs start at 1.0 so a callback that leaves them alone is told apart from one
            // that clears them.
            std::vector<float> in (512, 0.25f), out (512, 1.0f);
            const float* inputs[] = { in.data() };
            float* outputs[] = { out.data() };
            // 2000 blocks of 512 frames with a constant 0.25 input.
            for (int i = 0; i < 2000; ++i)
                callback.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 512, {});
            done = out[0] == 0.0f;
        });
        // Joined inside the scope so the lock stays held for the whole run.
        audio.join();
    }
    EXPECT_TRUE (done) << "the capture clears its outputs and returns without waiting";
}

// The device thread plays the room into the window, beside a playing song, while the message
// thread runs the calibration and reads what the callback publishes (the sanitizer build checks
// the hand-over).
TEST (MixerWindowVenue, TheCalibrationReadsTheAudioThreadsLevelsWhileItRuns)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5), 5.0)));
    auto window = rig.make();
    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
    auto* device = rig.replay.device();
    ASSERT_NE (device, nullptr);

    // A song starts beside the measurement: the show's own callback on the same device.
    juce::ToneGeneratorAudioSource tone;
    tone.setFrequency (440.0);
    tone.setAmplitude (0.5f);
    juce::AudioSourcePlayer show;
    show.setSource (&tone);
    // Added to the same device manager, so the device calls the show's callback beside the
    // window's capture.
    rig.replay.devices.addAudioCallback (&show);

    std::atomic<bool> finished { false };
    // The device plays in steps of a few blocks with a breath between, as a real one keeps
    // time, so the message thread gets to read while it plays, also on a loaded machine.
    std::thread audio ([device, &finished]
    {
        // Four seconds of samples, played eight blocks at a time.
        const auto end = (juce::int64) (4.0 * ReplayStudio::sampleRate);
        for (juce::int64 to = 8 * ReplayStudio::blockSize; to < end; to += 8 * ReplayStudio::blockSize)
        {
            device->pumpUntil (to);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        device->pumpUntil (end);
        finished = true;
    });
    // The clock follows what the device has played, one tick per 67 ms of it.
    int ticks = 0;
    // Ticks only once the device has played far enough: with 200 ms played, the ticks for 67 and
    // 134 ms run and the third waits, since 3 x 67 = 201 is more than 200.
    while (! finished.load())
    {
        const auto playedMs = device->getPosition() * 1000 / (juce::int64) ReplayStudio::sampleRate;
        if ((ticks + 1) * 67 > playedMs)
        {
            std::this_thread::yield();
            continue;
        }
        rig.clock.advance (67);
        window->runTimerTick();
        // Each level read while the audio thread is writing must be at least -150 dB.
        EXPECT_GE (window->getMeasurementCapture().getMeasurementLevelDb(), -150.0f);
        ++ticks;
    }
    audio.join();
    EXPECT_GT (ticks, 0);
    // Each block the device rendered reached the capture as one frame, none lost and none counted
    // twice.
    EXPECT_EQ (window->getMeasurementCapture().getMeasurementFrameCount(), (juce::int64) device->blocksRendered.load());
    // Four seconds in, the calibration is still running.
    EXPECT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
    // The window adds no sound and takes none away: the song is what the device plays.
    EXPECT_GT (device->lastOutputs().getMagnitude (0, 0, ReplayStudio::blockSize), 0.4f);
    // Removed before tone and show go out of scope, so the device is left with no pointer to them.
    rig.replay.devices.removeAudioCallback (&show);
    show.setSource (nullptr);
}

//==============================================================================
// VENUE SOURCE, audience and furnishing
TEST (MixerWindowVenue, TheVenueSourceListSelectsTheFirstOfTwoSavedVenuesOfOneName)
{
    VenueRig rig;
    // Built-in estimate 3 is active beforehand; it is kept when a saved venue is chosen.
    rig.liveSpace.activeBuiltInId = 3;
    rig.liveSpace.venues.add (measured ("Hall", 1.1f));
    rig.liveSpace.venues.add (measured ("Barn", 0.6f));
    // A second venue named Hall, third in the list.
    rig.liveSpace.venues.add (measured ("Hall", 2.0f));
    rig.liveSpace.activeCustomName = "Hall";
    auto window = rig.make();

    auto& box = control<juce::ComboBox> (*window, MixerControl::venueSourceBox);
    EXPECT_TRUE (box.isEnabled());
    // Ten items: seven built-in estimates, items 0 to 6, and the three saved venues, items 7 to 9
    // with ids 1000 to 1002.
    EXPECT_EQ (box.getNumItems(), 10);
    EXPECT_EQ (box.getItemText (0), "Built-in estimate: " + venueTypeName (1));
    EXPECT_EQ (box.getItemText (7), "Measured / saved: Hall");
    EXPECT_EQ (box.getItemId (9), 1002);
    EXPECT_EQ (box.getSelectedId(), 1000) << "the first Hall, the one the estimate uses";

    // Id 1001 is Barn, the second saved venue: the custom name changes, the built-in id stays, and
    // the song is committed once.
    choose (*window, MixerControl::venueSourceBox, 1001);
    EXPECT_EQ (rig.stored.activeCustomName, "Barn");
    EXPECT_EQ (rig.stored.activeBuiltInId, 3);
    EXPECT_EQ (rig.commits, 1);

    // Ids below 1000 are built-in ids: choosing 6 stores 6 and clears the custom name.
    choose (*window, MixerControl::venueSourceBox, 6);
    EXPECT_EQ (rig.stored.activeBuiltInId, 6);
    EXPECT_TRUE (rig.stored.activeCustomName.isEmpty());
    EXPECT_EQ (rig.commits, 2);
    // One settings write per choice.
    EXPECT_EQ (rig.liveSpaceWrites, 2);
}

TEST (MixerWindowVenue, AVenueChangeKeepsTheLayersOfAModeTwoSongAndRefreshesAModeThreeOne)
{
    // Once per Performance EQ mode, each starting from a designed EQ whose venue layer is all
    // 0.25.
    for (const auto mode : { PerformanceEqMode::withSinger, PerformanceEqMode::withSingerAndVenue })
    {
        VenueRig rig;
        auto& eq = rig.songState.performanceEq;
        eq.mode = mode;
        eq.designed = true;
        eq.venue.fill (0.25f);
        auto window = rig.make();

        // Chooses built-in estimate 7 as the venue source.
        choose (*window, MixerControl::venueSourceBox, 7);
        ASSERT_EQ (rig.commits, 1);
        const auto& after = rig.committed.performanceEq;
        if (mode == PerformanceEqMode::withSinger)
        {
            EXPECT_EQ (after.venue[3], 0.25f) << "mode 2 keeps its layers";
        }
        else
        {
            // The expected layer comes from applying the stored venue's curve to the state the
            // song had; the committed one must equal it.
            DazodPerformanceEqState expected = eq;
            rig.stored.applyVenueCurve (expected);
            EXPECT_EQ (after.venue, expected.venue);
            EXPECT_NE (after.venue[3], 0.25f);
            EXPECT_EQ (after.venueName, venueTypeName (7));
        }
    }
}

TEST (MixerWindowVenue, AnAudienceChangeRecomputesAMeasuredVenuesLayerAndCachesItForTheNewAudience)
{
    VenueRig rig;
    rig.songState.performanceEq.mode = PerformanceEqMode::withSingerAndVenue;
    rig.songState.performanceEq.designed = true;
    auto hall = measured ("Hall", 1.8f);
    hall.programmeEqValid = true;
    hall.programmeEqAudienceLoadId = 2;
    // A cache made for audience 2 and filled with 0.5, so reusing it would show.
    hall.programmeEq.fill (0.5f);
    rig.liveSpace.venues.add (hall);
    rig.liveSpace.activeCustomName = "Hall";
    rig.liveSpace.audienceLoadId = 2;
    auto window = rig.make();

    // Moving to audience 3 must recompute the Hall's layer rather than reuse the audience-2 cache,
    // then store the result as the cache for audience 3.
    choose (*window, MixerControl::audienceBox, 3);
    ASSERT_EQ (rig.stored.venues.size(), 1);
    const auto& cached = rig.stored.venues.getReference (0);
    EXPECT_EQ (rig.stored.audienceLoadId, 3);
    EXPECT_TRUE (cached.programmeEqValid);
    EXPECT_EQ (cached.programmeEqAudienceLoadId, 3);
    EXPECT_EQ (cached.programmeEq, rig.committed.performanceEq.venue);
    EXPECT_NE (cached.programmeEq[5], 0.5f) << "recomputed, not the cache made for audience 2";

    // A furnishing change commits the song again, two commits in all.
    choose (*window, MixerControl::furnishingBox, 4);
    EXPECT_EQ (rig.stored.furnishingId, 4);
    EXPECT_EQ (rig.commits, 2);
}

TEST (MixerWindowVenue, ASongCommitThatFailsOnAVenueChangeIsShown)
{
    VenueRig rig;
    rig.commitResult = juce::Result::fail ("The song is gone.");
    auto window = rig.make();
    // The commit fails, and its reason goes to the connection status label rather than the venue
    // status.
    choose (*window, MixerControl::furnishingBox, 1);
    EXPECT_EQ (rig.status (*window, MixerControl::connectionStatusLabel), "The song could not be updated with the venue: The song is gone.");
    EXPECT_EQ (rig.statusColour (*window, MixerControl::connectionStatusLabel), MixerWindowLook::failure);
    EXPECT_EQ (rig.liveSpaceWrites, 1) << "the venue is stored either way";
}

TEST (MixerWindowVenue, Flow8SendsAreCompensatedAndAFailedSendIsShown)
{
    struct Case { const char* what; bool withOutput; };
    // Two cases: the FLOW 8 output opens and both sends go out, or it cannot be opened and the
    // status says the live update failed.
    for (const auto& c : { Case { "sent", true }, Case { "the MIDI output does not open", false } })
    {
        SCOPED_TRACE (c.what);
        VenueRig rig;
        juce::MidiDeviceInfo flow8 ("FLOW 8 MIDI", "flow8-id");
        rig.midi.outputs.add (flow8);
        rig.global.flow8MidiIdentifier = flow8.identifier;
        rig.global.flow8MidiName = flow8.name;
        if (! c.withOutput)
            rig.midi.unopenableOutputs.add (flow8.identifier);
        // The 4.0 here is the +4 dB the send expectations below add.
        rig.liveSpace.venues.add (measured ("Club", 0.6f, 4.0f));
        rig.liveSpace.activeCustomName = "Club";
        auto& slot = rig.songState.fxSlots[0];
        slot.configured = slot.enabled = true;
        auto& first = rig.songState.singers[0];
        first.configured = true;
        // The first singer's send sits at -60 dB, which the first expectation treats as off.
        first.fxSend[0] = -60.0f;
        auto& second = rig.songState.singers[1];
        second.configured = true;
        second.fxSend[0] = -2.0f;
        auto window = rig.make (DazodExternalMixerKind::flow8);
        // Clears what the window sent while opening, so only the messages caused by the change
        // below are counted.
        rig.midi.clearSent();

        choose (*window, MixerControl::furnishingBox, 3);
        const auto status = rig.status (*window, MixerControl::connectionStatusLabel);
        if (! c.withOutput)
        {
            EXPECT_TRUE (status.startsWith ("LIVE SPACE saved, but live send update failed: ")) << status;
            EXPECT_EQ (rig.statusColour (*window, MixerControl::connectionStatusLabel), MixerWindowLook::failure);
            continue;
        }
        std::vector<int> values;
        // Only controller messages are counted, one per configured singer's send.
        for (const auto& sent : rig.midi.sentMessages())
            if (sent.message.isController())
                values.push_back (sent.message.getControllerValue());
        ASSERT_EQ (values.size(), 2u) << status;
        EXPECT_EQ (values[0], flow8SendDbToMidi (-60.0f)) << "an off send is not compensated";
        EXPECT_EQ (values[1], flow8SendDbToMidi (0.0f)) << "-2 dB + 4 dB, at most 0 dB";
    }
}

TEST (MixerWindowVenue, XrSendsAreCompensatedOnTheMixer)
{
    VenueRig rig;
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    rig.liveSpace.venues.add (measured ("Club", 0.6f, 4.0f));
    rig.liveSpace.activeCustomName = "Club";
    auto& slot = rig.songState.fxSlots[0];
    slot.configured = slot.enabled = true;
    auto& first = rig.songState.singers[0];
    first.configured = true;
    // Channels 1 and 2 are the /ch/01 and /ch/02 addresses checked below.
    first.channel = 1;
    first.fxSend[0] = -60.0f;
    auto& second = rig.songState.singers[1];
    second.configured = true;
    second.channel = 2;
    second.fxSend[0] = -2.0f;
    auto window = rig.make (DazodExternalMixerKind::xair);
    // Waits up to 10 s for the window to subscribe to the fake mixer.
    ASSERT_TRUE (eventually ([&mixer] { return mixer.hasSubscriber(); }, 10000));

    // The effect's type change waits on the window's clock, on the send thread: the clock runs
    // on until what follows it has gone out.
    std::atomic<bool> stop { false };
    std::thread clockRuns ([&rig, &stop]
    {
        while (! stop.load())
        {
            rig.clock.advance (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    choose (*window, MixerControl::furnishingBox, 3);

    // The monitor's queries of these addresses carry no value: wait for the written levels.
    const bool written = eventually ([&mixer] { return mixer.lastFloatReceived ("/ch/01/mix/07/level") >= 0.0f
                                                    && mixer.lastFloatReceived ("/ch/02/mix/07/level") >= 0.0f; }, 10000);
    // Stopped and joined before the ASSERT below: a failed ASSERT returns from the test, and
    // destroying a still joinable std::thread ends the program.
    stop = true;
    clockRuns.join();
    ASSERT_TRUE (written) << rig.status (*window, MixerControl::connectionStatusLabel);
    // The expected dB goes through dbToXAirFader to the fader value the mixer received; 1e-4
    // allows for float rounding.
    EXPECT_NEAR (mixer.lastFloatReceived ("/ch/01/mix/07/level"), dbToXAirFader (-60.0f), 1.0e-4f) << "an off send is not compensated";
    EXPECT_NEAR (mixer.lastFloatReceived ("/ch/02/mix/07/level"), dbToXAirFader (0.0f), 1.0e-4f) << "-2 dB + 4 dB, at most 0 dB";
}

TEST (MixerWindowVenue, WithTheMixerOffAVenueChangeIsStoredAndCommittedButNothingIsSent)
{
    VenueRig rig;
    juce::MidiDeviceInfo flow8 ("FLOW 8 MIDI", "flow8-id");
    rig.midi.outputs.add (flow8);
    rig.global.flow8MidiIdentifier = flow8.identifier;
    rig.songState.fxSlots[0].configured = rig.songState.fxSlots[0].enabled = true;
    rig.songState.singers[0].configured = true;
    // No mixer connection, although a FLOW 8 output is listed and configured.
    auto window = rig.make (DazodExternalMixerKind::none);
    rig.midi.clearSent();
    choose (*window, MixerControl::venueSourceBox, 2);
    EXPECT_EQ (rig.liveSpaceWrites, 1);
    EXPECT_EQ (rig.commits, 1);
    EXPECT_TRUE (rig.midi.sentMessages().empty());
}

//==============================================================================
// The XR/MR path: the mixer's pre-fader meter and its analyser, streamed by the fake mixer from
// the same room recording the device path plays.
TEST (MixerWindowVenue, TheMixerAnalyserPathMeasuresTheSameRoomAndIgnoresForeignOrBrokenFrames)
{
    struct Case { const char* what; bool silent; };
    // The silent case plays a silent room while loud meters arrive from elsewhere and a blob lies
    // about its size; none of it may count.
    for (const auto& c : { Case { "three claps", false }, Case { "a silent channel, loud foreign and broken frames", true } })
    {
        SCOPED_TRACE (c.what);
        VenueRig rig;
        FakeXrMixer mixer ("XR18");
        ASSERT_TRUE (mixer.start());
        rig.global.xairHost = "127.0.0.1";
        rig.global.xairPort = mixer.getPort();
        const auto wav = makeRoomWav (rig.folder.getFolder(), threeClaps (1.5), 12.0, c.silent);
        // Meter and analyser blocks cut from the same recording; equal counts mean block b of each
        // describes the same moment.
        const auto meters = FakeXrMixer::wavMeterBlocks (wav);
        const auto frames = FakeXrMixer::wavAnalyserBlocks (wav, 2);
        ASSERT_FALSE (meters.empty());
        ASSERT_EQ (meters.size(), frames.size());

        auto window = rig.make (DazodExternalMixerKind::xair);
        ASSERT_TRUE (eventually ([&mixer] { return mixer.hasSubscriber(); }, 10000));
        control<juce::TextEditor> (*window, MixerControl::venueNameEditor).setText ("Club", false);
        // No device chooser for the mixer's own analyser.
        control<juce::Button> (*window, MixerControl::calibrateVenueButton).onClick();
        ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
        EXPECT_EQ (rig.status (*window), venuecalibration::mixerStartText);
        EXPECT_EQ (openDialog(), nullptr);

        std::array<juce::int16, 16> loud;
        loud.fill (0);
        auto& controller = window->getController();
        const auto start = rig.clock.now();
        // Fifteen ticks a second for up to 23 s, 345 ticks, past the 22 s limit; the loop stops as
        // soon as the calibration ends.
        for (int tick = 1; tick <= 23 * 15 && window->getVenueSection().getVenueCalibration().isActive(); ++tick)
        {
            // Tick 1 is 66.7 ms, rounded to 67; tick 15 is exactly 1000 ms.
            const auto ms = (juce::uint32) std::llround (tick * 1000.0 / 15.0);
            // The block for this time, held at the last block once the recording is used up.
            const auto b = juce::jmin ((size_t) (ms / FakeXrMixer::wavMeterBlockMs), meters.size() - 1);
            // Index 2 of the block goes to channel 3, the third meter.
            mixer.setMeter (3, meters[b][2]);
            for (int band = 0; band < 100; ++band)
                mixer.setRtaBand (band + 1, frames[b][(size_t) band]);
            if (c.silent)
            {
                // A desk elsewhere shouting on the same network, and blobs that lie about their size.
                mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", loud.data(), 16), FakeXrMixer::From::foreignPort);
                if (mixer.canSendFromForeignAddress())
                    mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", loud.data(), 16), FakeXrMixer::From::foreignAddress);
                mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", loud.data(), 16, 7));
            }
            const auto revision = controller.getRtaRevision();
            // Waits until the controller's analyser revision has moved on by at least two since
            // the values were set.
            ASSERT_TRUE (eventually ([&] { return controller.getRtaRevision() >= revision + 2; }, 10000));
            // Set from the start rather than advanced, so the rounding of each step does not add
            // up.
            rig.clock.set (start + ms);
            window->runTimerTick();
        }
        ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());

        if (c.silent)
        {
            // A silent channel leaves the noise floor at -100 dB: the loud meters from the foreign
            // port and address and the broken blob changed nothing.
            EXPECT_FLOAT_EQ (window->getVenueSection().getVenueCalibration().getNoiseFloorDb(), -100.0f);
            EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 0);
            EXPECT_EQ (rig.status (*window), venuecalibration::failureText);
            EXPECT_EQ (rig.liveSpaceWrites, 0);
            continue;
        }
        EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 3);
        ASSERT_EQ (rig.stored.venues.size(), 1);
        const auto& venue = rig.stored.venues.getReference (0);
        EXPECT_EQ (venue.name, "Club");
        EXPECT_NEAR (venue.estimatedRt60Seconds, 1.5f, 0.225f);
        EXPECT_EQ (venue.clapCount, 3);
        EXPECT_TRUE (rig.status (*window).startsWith ("SAVED VENUE: Club | ")) << rig.status (*window);
        EXPECT_EQ (rig.statusColour (*window), MixerWindowLook::success);
        EXPECT_FALSE (window->isCaptureCallbackAdded()) << "the computer's device is not used";
        std::printf ("mixer path, room RT 1.5 s: measured %.3f s\n", venue.estimatedRt60Seconds);
    }
}
