/*
 * Checks how mixerKindEnablement turns one MixerKindEnablementInputs record into flags for which
 * smart vocal controls are usable, and how voiceCaptureBusyText explains a refused voice capture.
 * The record holds the mixer kind, the rack, routing and singer choices, and flags for captures,
 * imports, measurements and the singer setup page. The first test changes one record step by step
 * across kinds, so each check also sees every field set before it. The other two tests build a
 * fresh record for each table row.
 */
#include <gtest/gtest.h>

#include "mixersession/MixerKindEnablement.h"

// The smart vocal controls each mixer kind makes usable.

TEST (MixerKindEnablement, ByKindRackAndRouting)
{
    using K = DazodExternalMixerKind;
    // One record is reused through the whole test, so a later step keeps routingId and the rack
    // toggle from the steps before it unless it sets them again.
    MixerKindEnablementInputs in;

    in.kind = K::none;
    in.useGlobalRackForSong = true;   // not read without a mixer
    // With no mixer kind every listed control is expected off, including both create and import.
    auto e = mixerKindEnablement (in);
    EXPECT_FALSE (e.useGlobalRackToggle || e.singerProfileBox || e.recallGlobalRackToggle || e.micInputBox || e.vocalProfileBox
                  || e.fxRackSlotBox || e.slotChoiceBoxes[0] || e.designGlobalRack || e.createProfile || e.importAcappella);

    in.kind = K::xair;
    // XR/MR with the global rack on: nearly every control is usable and all four slot choice boxes
    // are on, while the vocal profile box, the FX feed box and the send slider stay off.
    e = mixerKindEnablement (in);
    EXPECT_TRUE (e.useGlobalRackToggle && e.recallGlobalRackToggle && e.micInputBox && e.vocalChannelBox && e.routingBox
                 && e.singerUseGlobalRackToggle && e.fxRackSlotBox && e.smartEffectBox && e.fxParameterSliders
                 && e.applyCurrentFxSlot && e.designGlobalRack && e.autoSetSends && e.createProfile && e.importAcappella);
    EXPECT_FALSE (e.vocalProfileBox || e.fxFeedBox || e.sendSlider);
    EXPECT_EQ (e.slotChoiceBoxes, (std::array<bool, 4> { true, true, true, true }));
    // Changing only routingId to 2 is expected to turn the FX feed box on, where the default
    // routing leaves it off.
    in.routingId = 2;
    EXPECT_TRUE (mixerKindEnablement (in).fxFeedBox);
    // Turning the song's global rack off disables the rack slot, the sliders, recall, design and
    // auto sends, but the global rack toggle itself stays usable.
    in.useGlobalRackForSong = false;
    e = mixerKindEnablement (in);
    EXPECT_FALSE (e.recallGlobalRackToggle || e.fxRackSlotBox || e.fxParameterSliders || e.designGlobalRack || e.autoSetSends);
    EXPECT_TRUE (e.useGlobalRackToggle);

    // On a FLOW 8 the vocal profile box is usable instead of the mic input, routing, feed and rack
    // slot controls, and only the first two slot choice boxes are on.
    in.kind = K::flow8;
    in.useGlobalRackForSong = true;
    e = mixerKindEnablement (in);
    EXPECT_TRUE (e.vocalProfileBox && e.recallGlobalRackToggle && e.designGlobalRack);
    EXPECT_FALSE (e.micInputBox || e.routingBox || e.fxFeedBox || e.fxRackSlotBox || e.fxParameterSliders);
    EXPECT_EQ (e.slotChoiceBoxes, (std::array<bool, 4> { true, true, false, false }));
}

TEST (MixerKindEnablement, CaptureAndImportButtons)
{
    using K = DazodExternalMixerKind;
    // Each row holds the kind, the singer strip id, six busy or page flags, and the expected
    // createProfile and importAcappella states.
    struct Case { K kind; int singer; bool capture, inputOpen, importing, venue, autoGain, ownPage; bool create, import; };
    // The rows show createProfile turned off by anything that holds the capture path, and also on
    // a FLOW 8 for strip 7 or strip 0. importAcappella is blocked only by a running capture, an
    // open capture input or a running import. With no mixer, both need the singer setup page on
    // its own.
    const Case cases[] = {
        { K::xair, 0, false, false, false, false, false, false, true, true },
        { K::xair, 0, true, false, false, false, false, false, false, false },    // a capture runs
        { K::xair, 0, false, true, false, false, false, false, false, false },    // its input is open
        { K::xair, 0, false, false, true, false, false, false, false, false },    // an import runs
        { K::xair, 0, false, false, false, true, false, false, false, true },     // the venue measurement has the analyser
        { K::xair, 0, false, false, false, false, true, false, false, true },     // AUTO VOCAL GAIN runs
        { K::flow8, 6, false, false, false, false, false, false, true, true },
        { K::flow8, 6, false, true, false, true, false, false, false, false },    // the venue measurement has the input
        { K::flow8, 7, false, false, false, false, false, false, false, true },   // the FLOW 8's USB strip is no singer
        { K::flow8, 0, false, false, false, false, false, false, false, true },
        { K::none, 0, false, false, false, false, false, true, true, true },      // the singer setup page on its own
        { K::none, 0, false, false, false, false, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        MixerKindEnablementInputs in;
        in.kind = c.kind;
        in.singerProfileId = c.singer;
        in.voiceCaptureRunning = c.capture;
        in.captureInputOpen = c.inputOpen;
        in.acappellaImportRunning = c.importing;
        in.venueCalibrationRunning = c.venue;
        in.autoGainRunning = c.autoGain;
        in.singerSetupPageOnItsOwn = c.ownPage;
        const auto e = mixerKindEnablement (in);
        // The trace names the kind by number, the singer and the flags set, so a failing row can
        // be told apart.
        const auto where = juce::String ((int) c.kind) + " " + juce::String (c.singer) + (c.importing ? " import" : "")
                         + (c.venue ? " venue" : "") + (c.autoGain ? " gain" : "");
        EXPECT_EQ (e.createProfile, c.create) << where;
        EXPECT_EQ (e.importAcappella, c.import) << where;
    }
}

// What a refused voice capture says: the measurement that holds the analyser, the input or the
// singer, the venue's first; nothing when none does (a capture already running is simply not
// started again).
TEST (MixerKindEnablement, WhyAVoiceCaptureWaits)
{
    // Rows set the flags in combination to check precedence: venue first, then AUTO VOCAL GAIN,
    // then the import. A running capture with nothing else gives an empty text.
    struct Case { bool venue, autoGain, importing, capture; const char* text; };
    const Case cases[] = {
        { false, false, false, true, "" },
        { true, false, false, false, "A venue measurement is running - let it finish, then capture the voice." },
        { true, true, true, false, "A venue measurement is running - let it finish, then capture the voice." },
        { false, true, true, false, "AUTO VOCAL GAIN is running - let it finish, then capture the voice." },
        { false, false, true, false, "An a cappella import is being analysed - let it finish, then capture the voice." },
    };
    for (const auto& c : cases)
    {
        MixerKindEnablementInputs in;
        in.kind = DazodExternalMixerKind::xair;
        in.venueCalibrationRunning = c.venue;
        in.autoGainRunning = c.autoGain;
        in.acappellaImportRunning = c.importing;
        in.voiceCaptureRunning = c.capture;
        EXPECT_EQ (voiceCaptureBusyText (in), juce::String (c.text));
    }
}
