#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "lighting/LightingController.h"

TEST (LightingController, SettingsComeBackAsTheyWereApplied)
{
    LightingController lighting;

    AppSettings applied;
    applied.lightingMessageType = 2;
    applied.lightingMidiChannel = 3;
    applied.lightingNoteVelocity = 90;
    applied.lightingCCNumber = 21;
    applied.lightingBlackoutValue = 0;
    applied.lightingRecordingInputRouteId = "abc";
    lighting.applySettings (applied);

    EXPECT_FALSE (lighting.usesNoteVelocity());
    EXPECT_TRUE (lighting.usesCcNumber());
    EXPECT_FALSE (lighting.isRecordingActive());

    AppSettings stored;
    lighting.storeSettings (stored);
    EXPECT_EQ (stored.lightingMessageType, 2);
    EXPECT_EQ (stored.lightingMidiChannel, 3);
    EXPECT_EQ (stored.lightingNoteVelocity, 90);
    EXPECT_EQ (stored.lightingCCNumber, 21);
    EXPECT_EQ (stored.lightingBlackoutValue, 0);
    EXPECT_EQ (stored.lightingRecordingInputRouteId, "abc");

    // The defaults are those of a fresh settings file.
    AppSettings defaults, fresh;
    LightingController().storeSettings (fresh);
    EXPECT_EQ (fresh.lightingMessageType, defaults.lightingMessageType);
    EXPECT_EQ (fresh.lightingMidiChannel, defaults.lightingMidiChannel);
    EXPECT_EQ (fresh.lightingNoteVelocity, defaults.lightingNoteVelocity);
    EXPECT_EQ (fresh.lightingCCNumber, defaults.lightingCCNumber);
    EXPECT_EQ (fresh.lightingBlackoutValue, defaults.lightingBlackoutValue);
}

TEST (LightingController, ValuesAreClampedToTheirRangesWhenSet)
{
    LightingController lighting;
    struct Case { int typed; int type, channel, velocity, cc, blackout; };
    const Case cases[] = {
        { -5, 0, 1, 1, 0, 0 },
        { 1, 1, 1, 1, 1, 1 },
        { 16, 2, 16, 16, 16, 16 },
        { 500, 2, 16, 127, 127, 127 },
    };

    for (const auto& c : cases)
    {
        lighting.setMessageType (c.typed);
        lighting.setMidiChannel (c.typed);
        lighting.setNoteVelocity (c.typed);
        lighting.setCcNumber (c.typed);
        lighting.setBlackoutValue (c.typed);
        EXPECT_EQ (lighting.getMessageType(), c.type) << c.typed;
        EXPECT_EQ (lighting.getMidiChannel(), c.channel) << c.typed;
        EXPECT_EQ (lighting.getNoteVelocity(), c.velocity) << c.typed;
        EXPECT_EQ (lighting.getCcNumber(), c.cc) << c.typed;
        EXPECT_EQ (lighting.getBlackoutValue(), c.blackout) << c.typed;
        EXPECT_EQ (lighting.usesNoteVelocity(), c.type == 0) << c.typed;
        EXPECT_EQ (lighting.usesCcNumber(), c.type == 2) << c.typed;
    }

    EXPECT_EQ (lighting.getOscPool().getNumThreads(), 1);
}
