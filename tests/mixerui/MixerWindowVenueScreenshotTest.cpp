#include <gtest/gtest.h>

#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/VenueTestRig.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"

using namespace venuetest;

// The SMART SINGER + VENUE SETUP page during a three-clap venue measurement through a device
// input: the QUIET phase, the prompt for the second clap, and the saved venue.
TEST (MixerWindowScreenshot, VenueCalibrationQuietSecondClapAndSaved)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), threeClaps (1.5), 14.0)));
    rig.liveSpace.venues.add (measured ("Old Barn", 0.7f));
    auto window = rig.make();
    // Typed, then the editor loses the focus, which stores the name.
    auto& name = control<juce::TextEditor> (*window, MixerControl::venueNameEditor);
    name.setText ("Hall", false);
    name.onFocusLost();
    control<juce::Button> (*window, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (showsSingerSetup (window->getSession().getPage()));

    const auto shot = [&window] (const char* name)
    {
        saveScreenshotIfAsked (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), name);
    };

    rig.pressCalibrate (*window);
    ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive());
    rig.runCalibration (*window, 1.0);
    EXPECT_EQ (rig.status (*window), "VENUE CALIBRATION: QUIET - measuring room noise... 1s");
    shot ("mixer-window-venue-quiet");

    // The first clap at 2.5 s, its decay recorded until 4.7 s.
    rig.runCalibration (*window, 4.0);
    EXPECT_EQ (window->getVenueSection().getVenueCalibration().getClapCount(), 1);
    EXPECT_TRUE (rig.status (*window).startsWith ("VENUE CALIBRATION: CLAP 2 of 3 - ")) << rig.status (*window);
    shot ("mixer-window-venue-clap-2");

    rig.runCalibration (*window, 8.0);
    ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_TRUE (rig.status (*window).startsWith ("SAVED VENUE: Hall")) << rig.status (*window);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::venueSourceBox).getText(), "Measured / saved: Hall");
    shot ("mixer-window-venue-saved");
}

// The same page after a fan was switched on during the claps: the calibration stopped at once
// with the reason in red.
TEST (MixerWindowScreenshot, VenueCalibrationStoppedByASteadyNoise)
{
    VenueRig rig;
    ASSERT_TRUE (rig.replay.studio.loadWav (makeRoomWav (rig.folder.getFolder(), { { 2.5, 1.5 } }, 12.0, false, 5.0)));
    auto window = rig.make();
    control<juce::Button> (*window, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (showsSingerSetup (window->getSession().getPage()));

    rig.pressCalibrate (*window);
    rig.runCalibration (*window, 11.0);
    ASSERT_FALSE (window->getVenueSection().getVenueCalibration().isActive());
    EXPECT_EQ (rig.status (*window), venueDecayProblemText (VenueDecayProblem::levelStays));
    saveScreenshotIfAsked (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), "mixer-window-venue-steady-noise");
}
