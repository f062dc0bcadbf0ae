// While a venue measurement holds the device input, the voice captures that would open the same
// input are off, and they come back once the measurement gives the input back.
#include "mixerui/VenueTestRig.h"

using namespace venuetest;

TEST (MixerWindowCaptureInput, AVenueMeasurementOnTheDeviceHoldsTheVoiceCapturesOff)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.openError.isEmpty()) << rig.replay.openError;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.0))));
    auto window = rig.make();
    window->setSize (1280, 760);
    press (*window, MixerControl::tabSingerSetup);

    auto& createProfile = control<juce::Button> (*window, MixerControl::createProfileButton);
    auto& importAcappella = control<juce::Button> (*window, MixerControl::importAcappellaButton);
    ASSERT_TRUE (createProfile.isEnabled());
    ASSERT_TRUE (importAcappella.isEnabled());

    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->isCaptureCallbackAdded()) << rig.status (*window);
    EXPECT_FALSE (createProfile.isEnabled());
    EXPECT_FALSE (importAcappella.isEnabled());

    // A refresh of the enablement while the input is held keeps them off.
    press (*window, MixerControl::tabSingerSetup);
    EXPECT_FALSE (createProfile.isEnabled());
    EXPECT_FALSE (importAcappella.isEnabled());

    rig.runCalibration (*window, 21.0);
    ASSERT_FALSE (window->isCaptureCallbackAdded());
    EXPECT_TRUE (createProfile.isEnabled());
    EXPECT_TRUE (importAcappella.isEnabled());
}

TEST (MixerWindowCaptureInput, ADeviceSetupThatCannotBePutBackAsTheWindowClosesIsReportedOutsideIt)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5))));
    auto window = rig.make();
    juce::StringArray reports;
    window->setClosingCaptureFailureReport ([&reports] (const juce::String& error) { reports.add (error); });
    rig.pressCalibrate (*window);
    rig.runCalibration (*window, 3.0);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());

    // The show's setup refuses to open again as the window goes.
    rig.replay.studio.failNextOpens = 1;
    window.reset();
    ASSERT_EQ (reports.size(), 1);
    EXPECT_TRUE (reports[0].startsWith ("The audio device setup in use before the measurement could not be put back: ")) << reports[0];

    // A window that closes with the device given back says nothing.
    auto second = rig.make();
    second->setClosingCaptureFailureReport ([&reports] (const juce::String& error) { reports.add (error); });
    second.reset();
    EXPECT_EQ (reports.size(), 1);
}
