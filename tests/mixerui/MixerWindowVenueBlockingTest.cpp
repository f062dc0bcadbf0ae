#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/VenueTestRig.h"

// While a venue measurement runs, nothing in the window gives its buttons back or starts it
// over: a refresh of the delivery text keeps CALIBRATE VENUE and DELETE SAVED VENUE off, and a
// second press of the mixer path leaves the running measurement alone.
using namespace venuetest;

namespace
{
    bool usable (ExternalMixerSetupWindow& w, MixerControl c) { return control<juce::Button> (w, c).isEnabled(); }
}

TEST (MixerWindowVenueBlocking, ADeliveryTextRefreshDuringADeviceCalibrationKeepsTheVenueButtonsOff)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.openError.isEmpty()) << rig.replay.openError;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (0.9))));
    rig.liveSpace.venues.add (measured ("Hall", 0.9f));
    rig.liveSpace.activeCustomName = "Hall";
    auto window = rig.make();
    ASSERT_TRUE (usable (*window, MixerControl::calibrateVenueButton));
    ASSERT_TRUE (usable (*window, MixerControl::deleteVenueButton));

    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
    rig.runCalibration (*window, 1.0);
    window->getSmartFxPage().runLiveSyncAndDeliveryText();
    EXPECT_FALSE (usable (*window, MixerControl::calibrateVenueButton));
    EXPECT_FALSE (usable (*window, MixerControl::deleteVenueButton));

    // Once it has ended they come back.
    rig.runCalibration (*window, 21.0);
    ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    window->getSmartFxPage().runLiveSyncAndDeliveryText();
    EXPECT_TRUE (usable (*window, MixerControl::calibrateVenueButton));
    EXPECT_TRUE (usable (*window, MixerControl::deleteVenueButton));
}

TEST (MixerWindowVenueBlocking, ASecondPressOnTheMixerPathDoesNotRestartTheMeasurement)
{
    VenueRig rig;
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    rig.liveSpace.venues.add (measured ("Hall", 0.9f));
    rig.liveSpace.activeCustomName = "Hall";
    auto window = rig.make (DazodExternalMixerKind::xair);
    ASSERT_TRUE (eventually ([&mixer] { return mixer.hasSubscriber(); }, 10000));

    auto& button = control<juce::Button> (*window, MixerControl::calibrateVenueButton);
    button.onClick();
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive()) << rig.status (*window);
    const auto start = rig.clock.now();

    // QUIET ends only once the room was read: the meter and an analyser frame since the press.
    auto& controller = window->getController();
    const auto channel = window->getSession().liveSpace.measurementInputChannel;
    const auto revisionAtPress = controller.getRtaRevision();
    ASSERT_TRUE (eventually ([&] { return controller.hasChannelMeter (channel) && controller.getRtaRevision() > revisionAtPress; }));

    // 1.5 s into QUIET a refresh and a second press change nothing.
    rig.clock.set (start + 1500);
    window->runTimerTick();
    window->getSmartFxPage().runLiveSyncAndDeliveryText();
    EXPECT_FALSE (usable (*window, MixerControl::calibrateVenueButton));
    EXPECT_FALSE (usable (*window, MixerControl::deleteVenueButton));
    button.onClick();
    EXPECT_TRUE (window->getVenueSection().getVenueCalibration().isActive());

    // Measured from the first press, QUIET is over at 2 s; a restart would still be in it.
    rig.clock.set (start + 2100);
    window->runTimerTick();
    EXPECT_EQ (window->getVenueSection().getVenueCalibration().getPhase(), VenueCalibration::Phase::waitingForClap) << rig.status (*window);
    EXPECT_EQ (rig.status (*window), venuecalibration::clapPromptText (0));
}
