/*
 * Checks that a new controller starts with the default global settings and no running monitor, and
 * that settings handed to setGlobalSettings come back from getGlobalSettings with host and singer
 * entries intact and the port held within 1 to 65535.
 */
#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"

TEST (MixerControllerSettings, StartsWithTheDefaultGlobalSettings)
{
    DazodExternalMixerController controller;
    const auto settings = controller.getGlobalSettings();
    EXPECT_EQ (settings.xairPort, 10024);
    EXPECT_EQ (settings.voiceProfileName, "Main Vocal");
    EXPECT_FALSE (controller.isMonitorRunning());
}

TEST (MixerControllerSettings, SettingsAreCopiedWithThePortClamped)
{
    struct Case
    {
        int port;
        int expected;
    };
    // Requested port against stored port: 0 and -5 rise to 1, 70000 falls to 65535, and 10025 is
    // kept.
    const Case cases[] = {{0, 1}, {-5, 1}, {70000, 65535}, {10025, 10025}};

    for (auto& c : cases)
    {
        // A fresh controller for each case, so no case sees settings left by an earlier one.
        DazodExternalMixerController controller;
        DazodExternalMixerGlobalSettings settings;
        settings.xairHost = "10.0.0.2";
        settings.xairPort = c.port;
        // Singer 12 shows that array entries survive the round trip, not only the scalar fields.
        settings.singers[12].configured = true;
        settings.singers[12].name = "Lee";
        controller.setGlobalSettings (settings);

        const auto copy = controller.getGlobalSettings();
        EXPECT_EQ (copy.xairPort, c.expected) << c.port;
        EXPECT_EQ (copy.xairHost, "10.0.0.2");
        EXPECT_TRUE (copy.singers[12].configured);
        EXPECT_EQ (copy.singers[12].name, "Lee");
    }
}
