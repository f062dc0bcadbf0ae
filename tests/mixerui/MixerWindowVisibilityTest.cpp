/*
 * Drives computeMixerVisibility through tables of cases and one exhaustive sweep, checking the
 * visible and zeroBounds arrays, view flags, window actions, texts and tab colours of its result.
 * Inputs are built by on, which sets the page and kind and can let a lambda set further fields.
 * Results are turned into std::set by shown and zeroed, so expected pages can be written as unions
 * of named groups with operator+ and compared by set difference. The same named groups serve the
 * exact per-page cases and the rules of the final sweep, so editing a group changes both.
 * controlName and describeSet only make failure messages readable.
 */
#include <gtest/gtest.h>

#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowVisibility.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// What each page of the mixer setup window shows, its tab colours and texts, computed without a
// window: the pages' own cases control by control, and rules that hold for every combination of
// page, EQ view, kind, routing, Advanced FX window and wet-only reverb EQ.

namespace
{
using C = MixerControl;
using ControlSet = std::set<MixerControl>;

// Builds a name table with the DAZOD_MIXER_WINDOW_CONTROLS X-macro, which turns each entry's name
// into a string literal, and indexes it by the control's enum value. The static_assert stops the
// build if the macro's count and numMixerControls disagree, and that is what keeps the index in
// range.
const char* controlName (MixerControl c)
{
#define DAZOD_CONTROL_NAME(type, name) #name,
    static const char* const names[] = { DAZOD_MIXER_WINDOW_CONTROLS (DAZOD_CONTROL_NAME) };
#undef DAZOD_CONTROL_NAME
    static_assert (std::size (names) == (size_t) numMixerControls);
    return names[(size_t) c];
}

// Joins control names in the set's sorted order, each followed by a space, for failure messages;
// an empty set yields an empty string, so a side with no difference prints nothing.
std::string describeSet (const ControlSet& set)
{
    std::string s;
    for (auto c : set)
        s += std::string (controlName (c)) + " ";
    return s;
}

// Turns the per-control visible flags into a set so a whole page can be compared against a union
// of groups; index i maps straight to MixerControl i.
ControlSet shown (const MixerVisibility& v)
{
    ControlSet set;
    for (int i = 0; i < numMixerControls; ++i)
        if (v.visible[(size_t) i])
            set.insert ((MixerControl) i);
    return set;
}

// Same conversion for zeroBounds, which the FLOW 8 test checks separately from visibility.
ControlSet zeroed (const MixerVisibility& v)
{
    ControlSet set;
    for (int i = 0; i < numMixerControls; ++i)
        if (v.zeroBounds[(size_t) i])
            set.insert ((MixerControl) i);
    return set;
}

// Union of two sets. The left operand is taken by value so the constant groups are never altered,
// and a control present in both appears once, so overlapping groups such as libraryOpener and
// libraryView, which share libraryStatusLabel, can be summed without double counting.
ControlSet operator+ (ControlSet a, const ControlSet& b)
{
    a.insert (b.begin(), b.end());
    return a;
}

// The four tab buttons, expected on every page and for every kind.
const ControlSet tabs { C::tabMixer, C::tabSingerSetup, C::tabSmartFx, C::tabBackingEq };

// Controls of the EQ page in both its views; eqGraphLabels are expected only while the advanced
// view is closed and eqAdvanced only while it is open, as the EQ cases and the sweep's advancedEq
// rules require.
const ControlSet eqPage { C::eqHeading, C::eqDescription, C::usePerformanceEqToggle, C::processingModeLabel, C::eqModeBox,
                          C::eqReadiness1, C::eqReadiness2, C::eqReadiness3, C::performanceEqStatusLabel,
                          C::processSelectedSongButton, C::processPlaylistButton, C::abOptimisedButton, C::resetEqButton,
                          C::advancedTweaksButton, C::eqLayerAll, C::eqLayerBacking, C::eqLayerSinger, C::eqLayerVenue,
                          C::eqLayerFinal };
const ControlSet eqGraphLabels { C::eqGraphCaption, C::eqLayerValueBacking, C::eqLayerValueSinger, C::eqLayerValueVenue,
                                 C::eqLayerValueFinal };
const ControlSet eqAdvanced { C::eqAdvancedHeading, C::eqStrengthCaption, C::eqVoiceSpaceCaption, C::eqVenueAmountCaption,
                              C::eqStrengthSlider, C::eqVoiceSpaceSlider, C::eqVenueAmountSlider, C::eqTrimCaption,
                              C::eqTrimLabel1, C::eqTrimLabel2, C::eqTrimLabel3, C::eqTrimLabel4, C::eqTrimLabel5,
                              C::eqTrimSlider1, C::eqTrimSlider2, C::eqTrimSlider3, C::eqTrimSlider4, C::eqTrimSlider5 };

// Shown both on the singer view and on the rack, unlike venueFull, which only the singer view
// shows.
const ControlSet venueTop { C::venueHeading, C::liveSpaceStatusLabel };
const ControlSet venueFull { C::useLiveSpaceToggle, C::liveSpaceTrimLabel, C::liveSpaceTrimSlider,
                             C::venueSourceLabel, C::venueSourceBox, C::audienceLabel, C::audienceBox,
                             C::furnishingLabel, C::furnishingBox, C::measurementInputLabel, C::measurementInputBox,
                             C::micProfileLabel, C::micProfileBox, C::wirelessLabel, C::wirelessBox,
                             C::venueNameLabel, C::venueNameEditor, C::calibrateVenueButton, C::deleteVenueButton };
// Expected only on the XR/MR singer view; the wet-only reverb test pins this down.
const ControlSet reverbWetEq { C::reverbWetEqLabel, C::reverbWetEqBox };
// Expected only on the rack view, for XR/MR and FLOW 8 alike.
const ControlSet deliveryLines { C::liveDeliveryLabel, C::fxDeliveryLabel };

const ControlSet singerBase { C::singerSetupHeading, C::vocalProfileStatusLabel, C::createProfileButton,
                              C::importAcappellaButton, C::smartVocalStatusLabel };
// Expected on singer views for XR/MR and FLOW 8 but never with kind Off; singerXr and fxFeed are
// XR/MR groups, singerFlow the FLOW 8 one, and fxFeed also needs parallel routing.
const ControlSet singerMixer { C::singerProfileLabel, C::singerProfileBox, C::includeCompressorToggle,
                               C::recallDynamicsToggle, C::dynamicsStatusLabel };
const ControlSet singerXr { C::micInputLabel, C::micInputBox, C::vocalChannelLabel, C::vocalChannelBox,
                            C::routingLabel, C::routingBox, C::autoVocalGainButton, C::includeGateToggle };
const ControlSet fxFeed { C::fxFeedLabel, C::fxFeedBox };
const ControlSet singerFlow { C::vocalProfileLabel, C::vocalProfileBox };

// libraryStatusLabel belongs both to the opener on the Off singer page and to the library view
// itself; the sweep ties refreshVocalProfileLibrary to that label being shown.
const ControlSet libraryOpener { C::openLibraryButton, C::libraryStatusLabel };
const ControlSet libraryView { C::backToSingerButton, C::libraryHeading, C::libraryViewport, C::newProfileButton,
                               C::renameProfileButton, C::deleteProfileButton, C::libraryStatusLabel };

const ControlSet rack { C::rackHeading, C::useGlobalRackToggle, C::recallGlobalRackToggle, C::advancedFxButton,
                        C::viewFxSummaryButton, C::designRackButton };

// Card controls for 1-based slots first to last inclusive. The loop turns them into offsets
// first-1 to last-1 passed to mixerControlAt with each slot-1 control, so slotCards (3, 4) takes
// offsets 2 and 3, giving the title, choice and status of cards three and four. A first greater
// than last gives an empty set.
ControlSet slotCards (int first, int last)
{
    ControlSet set;
    for (int i = first - 1; i < last; ++i)
        set = set + ControlSet { mixerControlAt (C::slotTitle1, i), mixerControlAt (C::slotChoice1, i),
                                 mixerControlAt (C::slotStatus1, i) };
    return set;
}

// Same range rule for send rows; the XR/MR singer panel expects sendRows (1, 4) and the FLOW 8 one
// sendRows (1, 2).
ControlSet sendRows (int first, int last)
{
    ControlSet set;
    for (int i = first - 1; i < last; ++i)
        set = set + ControlSet { mixerControlAt (C::sendLabel1, i), mixerControlAt (C::sendUse1, i),
                                 mixerControlAt (C::sendSlider1, i) };
    return set;
}

// Never shown on any page.
const ControlSet neverShown { C::voiceVenueSetupButton, C::eqSetupSummaryHeading, C::eqSetupSingerLine, C::eqSetupVenueLine,
                              C::singerSetupSummaryLabel, C::autoSetFxSendsButton, C::dynamicsHeading,
                              C::designDynamicsButton, C::vocalLeadSlider, C::rackStatusLabel, C::fxRackSlotLabel,
                              C::fxRackSlotBox, C::smartEffectLabel, C::smartEffectBox, C::selectedSlotSendSlider,
                              C::fxParameterViewport, C::applyFxSlotButton };
// Shown only with the singer panel on the SMART FX page.
const ControlSet singerFxPanel = ControlSet { C::singerFxHeading, C::singerUseGlobalRackToggle } + sendRows (1, 4);

// Indexes the pages array in on, so its order must match that array; as an unscoped enum it also
// prints as a plain number in failure messages.
enum VisibilityPage { mixerPage, singerPage, smartFx, backingEq, singerOnSmartFx };

// Every field other than page and kind keeps the default that MixerVisibilityInput gives it, which
// is the baseline each case changes from.
MixerVisibilityInput on (VisibilityPage page, DazodExternalMixerKind kind)
{
    MixerVisibilityInput in;
    in.mixerKind = kind;
    const MixerPage pages[] = { MixerPage::mixer, MixerPage::singerSetup, MixerPage::smartFx, MixerPage::backingEq,
                                MixerPage::singerOnSmartFx };
    in.page = pages[page];
    return in;
}

// Hands the built input to a callable before returning it, so a case can set further fields in
// place; the parallel lambda, for instance, only sets parallelRouting.
template <typename Change>
MixerVisibilityInput on (VisibilityPage page, DazodExternalMixerKind kind, Change change)
{
    auto in = on (page, kind);
    change (in);
    return in;
}

// One exact expectation: name labels the failure message, and expected must equal the shown set
// with nothing missing or extra.
struct PageCase
{
    const char* name;
    MixerVisibilityInput input;
    ControlSet expected;
};
} // namespace

// Exact comparisons, so adding a control to a page means adding it here. Several cases pin down
// flags that must have no effect: the library page on XR/MR, parallel routing on FLOW 8, and
// advanced EQ outside the EQ page.
TEST (MixerWindowVisibility, EachPageShowsExactlyItsControls)
{
    // MixerPage::vocalProfileLibrary has no VisibilityPage entry, so the library cases start from
    // the singer page and then switch the page.
    const auto library = [] (auto& in) { in.page = MixerPage::vocalProfileLibrary; };
    const auto parallel = [] (auto& in) { in.parallelRouting = true; };
    const auto advanced = [] (auto& in) { in.advancedEqOpen = true; };

    const PageCase cases[] = {
        { "mixer page", on (mixerPage, DazodExternalMixerKind::xair), tabs + ControlSet { C::stripViewport } },

        { "Off, singer page", on (singerPage, DazodExternalMixerKind::none), tabs + venueTop + venueFull + singerBase + libraryOpener },
        { "Off, library", on (singerPage, DazodExternalMixerKind::none, library), tabs + libraryView },
        { "XR/MR, singer page, direct", on (singerPage, DazodExternalMixerKind::xair),
          tabs + ControlSet { C::saveSingerProfileButton } + venueTop + venueFull + reverbWetEq + singerBase + singerMixer + singerXr },
        { "XR/MR, singer page, parallel", on (singerPage, DazodExternalMixerKind::xair, parallel),
          tabs + ControlSet { C::saveSingerProfileButton } + venueTop + venueFull + reverbWetEq + singerBase + singerMixer + singerXr + fxFeed },
        { "XR/MR, library page has no library", on (singerPage, DazodExternalMixerKind::xair, library),
          tabs + ControlSet { C::saveSingerProfileButton } + venueTop + venueFull + reverbWetEq + singerBase + singerMixer + singerXr },
        { "FLOW 8, singer page", on (singerPage, DazodExternalMixerKind::flow8), tabs + venueTop + venueFull + singerBase + singerMixer + singerFlow },
        { "FLOW 8, singer page, parallel flag ignored", on (singerPage, DazodExternalMixerKind::flow8, parallel),
          tabs + venueTop + venueFull + singerBase + singerMixer + singerFlow },

        { "Off, SMART FX", on (smartFx, DazodExternalMixerKind::none), tabs },
        { "XR/MR, rack", on (smartFx, DazodExternalMixerKind::xair),
          tabs + rack + venueTop + deliveryLines + ControlSet { C::smartVocalStatusLabel } + slotCards (1, 4) },
        { "FLOW 8, rack", on (smartFx, DazodExternalMixerKind::flow8),
          tabs + rack + venueTop + deliveryLines + ControlSet { C::smartVocalStatusLabel } + slotCards (1, 2) },

        { "EQ page", on (backingEq, DazodExternalMixerKind::xair), tabs + eqPage + eqGraphLabels },
        { "EQ page, Off", on (backingEq, DazodExternalMixerKind::none), tabs + eqPage + eqGraphLabels },
        { "advanced EQ", on (backingEq, DazodExternalMixerKind::flow8, advanced), tabs + eqPage + eqAdvanced },
        { "advanced flag outside the EQ page", on (mixerPage, DazodExternalMixerKind::xair, advanced), tabs + ControlSet { C::stripViewport } },

        // The singer panel on the SMART FX page shows what its layout places and the status line.
        { "XR/MR, singer panel on SMART FX", on (singerOnSmartFx, DazodExternalMixerKind::xair),
          tabs + ControlSet { C::saveSingerProfileButton, C::singerSetupHeading, C::createProfileButton,
                              C::importAcappellaButton, C::smartVocalStatusLabel, C::singerFxHeading,
                              C::singerUseGlobalRackToggle }
              + singerMixer + singerXr + sendRows (1, 4) },
        { "XR/MR, singer panel on SMART FX, parallel", on (singerOnSmartFx, DazodExternalMixerKind::xair, parallel),
          tabs + ControlSet { C::saveSingerProfileButton, C::singerSetupHeading, C::createProfileButton,
                              C::importAcappellaButton, C::smartVocalStatusLabel, C::singerFxHeading,
                              C::singerUseGlobalRackToggle }
              + singerMixer + singerXr + fxFeed + sendRows (1, 4) },
        { "FLOW 8, singer panel on SMART FX", on (singerOnSmartFx, DazodExternalMixerKind::flow8),
          tabs + ControlSet { C::singerSetupHeading, C::createProfileButton, C::importAcappellaButton,
                              C::smartVocalStatusLabel, C::singerFxHeading }
              + singerMixer + singerFlow + sendRows (1, 2) },
        { "Off, both flags: no singer panel", on (singerOnSmartFx, DazodExternalMixerKind::none), tabs },
    };

    // std::set_difference needs sorted ranges, which std::set provides; the two differences split
    // a mismatch into what is missing and what is extra instead of reporting a bare inequality.
    for (const auto& c : cases)
    {
        const auto actual = shown (computeMixerVisibility (c.input));
        ControlSet missing, extra;
        std::set_difference (c.expected.begin(), c.expected.end(), actual.begin(), actual.end(), std::inserter (missing, missing.end()));
        std::set_difference (actual.begin(), actual.end(), c.expected.begin(), c.expected.end(), std::inserter (extra, extra.end()));
        EXPECT_TRUE (missing.empty() && extra.empty()) << c.name << "\n  missing: " << describeSet (missing)
                                                       << "\n  extra: " << describeSet (extra);
    }
}

// With kind Off, the SMART FX tab is disabled yet still lit when its page is selected, and no rack
// view opens. An open Advanced FX window is closed and the button keeps its closed text even
// though the editor flag is set, while the rack texts are null.
TEST (MixerWindowVisibility, KindOffOnSmartFxDisablesTheTabAndClosesTheAdvancedFxWindow)
{
    const auto v = computeMixerVisibility (on (smartFx, DazodExternalMixerKind::none, [] (auto& in) { in.advancedFxWindowVisible = true;
                                                                           in.advancedFxEditorOpen = true; }));
    EXPECT_FALSE (v.smartFxTabEnabled);
    EXPECT_FALSE (v.rackView);
    EXPECT_TRUE (v.closeAdvancedFxWindow);
    ASSERT_NE (v.advancedFxButtonText, nullptr);
    EXPECT_STREQ (v.advancedFxButtonText, "EDIT SELECTED SONG FX...");
    EXPECT_EQ (v.rackHeadingText, nullptr);
    EXPECT_EQ (v.designRackButtonText, nullptr);
    EXPECT_TRUE (v.tabActive[(size_t) MixerTab::smartFx]);
}

// Texts depend on the kind only: each case is checked on four pages and must match on all of them.
// The casts to -1 and 7 check that out-of-range kinds still produce one kind's texts: -1 gives
// those of Off and 7 those of FLOW 8.
TEST (MixerWindowVisibility, TextsFollowTheMixerFamily)
{
    struct TextCase
    {
        DazodExternalMixerKind kind;
        const char* capture;
        const char* tooltipStart;
        const char* rackHeading;
        const char* designButton;
    };
    const TextCase cases[] = {
        { DazodExternalMixerKind::none, "CAPTURE VOICE - CHOOSE INPUT + SING 12s", "Mixer-independent Vocal Profile capture. Choose the device/USB audio input", nullptr, nullptr },
        { DazodExternalMixerKind::xair, "CALIBRATE VOICE - 12s", "Capture this singer's LOW / MID / HIGH vocal fingerprint from the XR/MR RTA stream.",
          "SONG FX RACK - GLOBAL (PER SONG)", "REPROCESS SELECTED SONG SMART FX" },
        { DazodExternalMixerKind::flow8, "CHOOSE INPUT + SING 12s", "Choose the audio input carrying your microphone, then sing for 12 seconds. Normally choose the FLOW 8 USB audio device. FLOW EZ-GAIN remains untouched.",
          "SONG FX RACK - FLOW 8 NATIVE FX1 + FX2 (PER SONG)", "REPROCESS SELECTED SONG SMART FX" },
        { (DazodExternalMixerKind) -1, "CAPTURE VOICE - CHOOSE INPUT + SING 12s", "Mixer-independent", nullptr, nullptr },   // out of range: read within the kinds
        { (DazodExternalMixerKind) 7, "CHOOSE INPUT + SING 12s", "Choose the audio input", "SONG FX RACK - FLOW 8 NATIVE FX1 + FX2 (PER SONG)",
          "REPROCESS SELECTED SONG SMART FX" },
    };

    for (const auto& c : cases)
        for (auto page : { mixerPage, singerPage, smartFx, backingEq })
        {
            const auto v = computeMixerVisibility (on (page, c.kind));
            EXPECT_STREQ (v.captureButtonText, c.capture) << (int) c.kind;
            // Tooltips are compared by prefix only; the full Off tooltip is checked once after the
            // loop.
            EXPECT_TRUE (juce::String (v.captureButtonTooltip).startsWith (c.tooltipStart)) << (int) c.kind;
            // Null pointers are mapped to a marker string, so an expected absence and an
            // unexpected text both compare and print as plain strings.
            EXPECT_STREQ (v.rackHeadingText == nullptr ? "(none)" : v.rackHeadingText, c.rackHeading == nullptr ? "(none)" : c.rackHeading);
            EXPECT_STREQ (v.designRackButtonText == nullptr ? "(none)" : v.designRackButtonText, c.designButton == nullptr ? "(none)" : c.designButton);
        }

    // The Off tooltip is the same on every page, so checking it on the singer page alone is
    // enough.
    EXPECT_STREQ (computeMixerVisibility (on (singerPage, DazodExternalMixerKind::none)).captureButtonTooltip,
                  "Mixer-independent Vocal Profile capture. Choose the device/USB audio input carrying your microphone, "
                  "then sing LOW / MID / HIGH for 12 seconds. This does not change vocal gain.");
}

// In these cases a visible window is closed on every page except the rack. The text reads OPEN
// only when the editor is open and the window is not being closed, so a hidden window on the
// singer page keeps OPEN.
TEST (MixerWindowVisibility, AdvancedFxButtonSaysWhetherTheEditorIsOpen)
{
    struct FxCase
    {
        VisibilityPage page;
        DazodExternalMixerKind kind;
        bool editorOpen, windowVisible;
        bool closes;
        const char* text;
    };
    const FxCase cases[] = {
        { smartFx, DazodExternalMixerKind::xair, true, true, false, "EDIT SELECTED SONG FX - OPEN" },
        { smartFx, DazodExternalMixerKind::flow8, true, true, false, "EDIT SELECTED SONG FX - OPEN" },
        { smartFx, DazodExternalMixerKind::xair, false, false, false, "EDIT SELECTED SONG FX..." },
        { singerPage, DazodExternalMixerKind::xair, true, true, true, "EDIT SELECTED SONG FX..." },       // leaving the rack closes it
        { backingEq, DazodExternalMixerKind::flow8, true, true, true, "EDIT SELECTED SONG FX..." },
        { singerOnSmartFx, DazodExternalMixerKind::xair, true, true, true, "EDIT SELECTED SONG FX..." },
        { singerPage, DazodExternalMixerKind::xair, true, false, false, "EDIT SELECTED SONG FX - OPEN" }, // a hidden window is left as it is
        { mixerPage, DazodExternalMixerKind::none, false, false, false, nullptr },
    };

    for (const auto& c : cases)
    {
        // The capture by reference lets the lambda copy the current case's two flags into the
        // input.
        const auto v = computeMixerVisibility (on (c.page, c.kind, [&] (auto& in) { in.advancedFxEditorOpen = c.editorOpen;
                                                                                    in.advancedFxWindowVisible = c.windowVisible; }));
        EXPECT_EQ (v.closeAdvancedFxWindow, c.closes) << c.page << " " << (int) c.kind;
        EXPECT_STREQ (v.advancedFxButtonText == nullptr ? "(none)" : v.advancedFxButtonText, c.text == nullptr ? "(none)" : c.text)
            << c.page << " " << (int) c.kind;
    }
}

// Reset is raised whenever the kind is not XR/MR and the preset is not 1, on any page. The box and
// label show only on the XR/MR singer page, and elsewhere XR/MR keeps its preset without a reset.
TEST (MixerWindowVisibility, WetOnlyReverbEqGoesBackToNeutralOffXrMr)
{
    struct ReverbCase
    {
        VisibilityPage page;
        DazodExternalMixerKind kind;
        int preset;
        bool reset, shown;
    };
    const ReverbCase cases[] = {
        { singerPage, DazodExternalMixerKind::flow8, 4, true, false },    // XR/MR -> FLOW 8
        { singerPage, DazodExternalMixerKind::none, 6, true, false },    // XR/MR -> Off
        { mixerPage, DazodExternalMixerKind::flow8, 2, true, false },
        { singerPage, DazodExternalMixerKind::flow8, 1, false, false },   // already neutral
        { singerPage, DazodExternalMixerKind::xair, 4, false, true },
        { smartFx, DazodExternalMixerKind::xair, 4, false, false },      // XR/MR keeps its value outside the singer view
        { backingEq, DazodExternalMixerKind::xair, 6, false, false },
    };

    for (const auto& c : cases)
    {
        const auto v = computeMixerVisibility (on (c.page, c.kind, [&] (auto& in) { in.reverbWetEqPreset = c.preset; }));
        EXPECT_EQ (v.resetReverbWetEqPreset, c.reset) << c.page << " " << (int) c.kind << " " << c.preset;
        EXPECT_EQ (v.isVisible (C::reverbWetEqBox), c.shown) << c.page << " " << (int) c.kind;
        EXPECT_EQ (v.isVisible (C::reverbWetEqLabel), c.shown) << c.page << " " << (int) c.kind;
    }
}

// Only parallelRouting changes between the two computations, so the FX feed appearing is due to
// that flag alone.
TEST (MixerWindowVisibility, RoutingParallelShowsTheFxFeedAtOnce)
{
    auto in = on (singerPage, DazodExternalMixerKind::xair);
    EXPECT_FALSE (computeMixerVisibility (in).isVisible (C::fxFeedBox));
    in.parallelRouting = true;
    const auto v = computeMixerVisibility (in);
    EXPECT_TRUE (v.isVisible (C::fxFeedBox));
    EXPECT_TRUE (v.isVisible (C::fxFeedLabel));
}

// FLOW 8 marks cards 3 and 4 and send rows 3 and 4 as zero bounds on every page, even on pages
// where those controls are hidden anyway; XR/MR and Off mark none.
TEST (MixerWindowVisibility, FlowRackHasTwoCardsAndZeroBoundsForTheOthers)
{
    for (auto page : { mixerPage, singerPage, smartFx, backingEq, singerOnSmartFx })
    {
        const auto flow = computeMixerVisibility (on (page, DazodExternalMixerKind::flow8));
        EXPECT_EQ (zeroed (flow), slotCards (3, 4) + sendRows (3, 4)) << page;
        EXPECT_TRUE (zeroed (computeMixerVisibility (on (page, DazodExternalMixerKind::xair))).empty()) << page;
        EXPECT_TRUE (zeroed (computeMixerVisibility (on (page, DazodExternalMixerKind::none))).empty()) << page;
    }
}

// For every kind, the active tab gets one ARGB value and every other tab another; the singer panel
// on SMART FX lights the singer setup tab rather than SMART FX.
TEST (MixerWindowVisibility, TabColoursMarkThePageShown)
{
    struct TabCase
    {
        VisibilityPage page;
        MixerTab active;
    };
    const TabCase cases[] = { { mixerPage, MixerTab::mixer }, { singerPage, MixerTab::singerSetup },
                              { smartFx, MixerTab::smartFx }, { backingEq, MixerTab::backingEq },
                              { singerOnSmartFx, MixerTab::singerSetup } };

    for (const auto& c : cases)
        for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
        {
            const auto v = computeMixerVisibility (on (c.page, kind));
            // The loop steps through tab indices up to MixerTab::count, so a new tab is covered
            // without changes here.
            for (int t = 0; t < (int) MixerTab::count; ++t)
                EXPECT_EQ (v.tabColour ((MixerTab) t).getARGB(),
                           (MixerTab) t == c.active ? 0xff17653fu : 0xff25303au) << c.page << " tab " << t;
        }
}

// A sweep of 12 x 3 x 16 = 576 inputs. flags covers six MixerPage values twice, first without and
// then with the advanced EQ flag, and the four bits of extras switch parallel routing, the editor
// flag, window visibility and a preset of 3 instead of 1. For example, flags 7 with extras 5 gives
// page value 1, advanced EQ open, parallel routing, the window visible with its editor closed, and
// preset 1.
TEST (MixerWindowVisibility, RulesHoldForEveryCombination)
{
    int combinations = 0;

    for (int flags = 0; flags < 12; ++flags)
        for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
            for (int extras = 0; extras < 16; ++extras)
            {
                MixerVisibilityInput in;
                // flags % 6 reaches page values 0 to 5, which include the library page that no tab
                // opens.
                in.page = (MixerPage) (flags % 6);
                in.advancedEqOpen = flags >= 6;
                in.mixerKind = kind;
                in.parallelRouting = (extras & 1) != 0;
                in.advancedFxEditorOpen = (extras & 2) != 0;
                in.advancedFxWindowVisible = (extras & 4) != 0;
                in.reverbWetEqPreset = (extras & 8) != 0 ? 3 : 1;
                ++combinations;

                const auto v = computeMixerVisibility (in);
                const auto set = shown (v);
                const auto where = "flags " + std::to_string (flags) + " kind " + std::to_string ((int) kind)
                                   + " extras " + std::to_string (extras);
                // none is true when no control of a group is shown, which is how the rules below
                // state that a hidden view hides all of its parts.
                const auto has = [&] (MixerControl c) { return set.count (c) != 0; };
                const auto none = [&] (const ControlSet& s) { return std::none_of (s.begin(), s.end(), has); };

                // Only the controls it governs, and always the four tabs.
                for (auto c : set)
                    EXPECT_TRUE (isVoiceSectionControl (c)) << where << " " << controlName (c);
                // The tabs must be shown in all 576 combinations, even while the SMART FX tab is
                // disabled; that tab is enabled only when the kind is not Off.
                for (auto c : tabs)
                    EXPECT_TRUE (has (c)) << where;
                EXPECT_EQ (v.smartFxTabEnabled, kind != DazodExternalMixerKind::none) << where;

                // One view at most, and the controls of the views not shown stay hidden.
                const int views = (int) v.mixerPage + (int) v.singerView + (int) v.libraryView + (int) v.rackView
                                  + (int) v.eqPage + (int) v.singerPanelOnSmartFx;
                EXPECT_LE (views, 1) << where;
                // The strip viewport follows the mixer view flag both ways: it is shown with that
                // view and hidden without it.
                EXPECT_EQ (has (C::stripViewport), v.mixerPage) << where;
                if (! v.eqPage)
                    EXPECT_TRUE (none (eqPage + eqGraphLabels + eqAdvanced)) << where;
                if (! v.advancedEq)
                    EXPECT_TRUE (none (eqAdvanced)) << where;
                // The advanced EQ view hides the graph labels, and since eqAdvanced is also hidden
                // off the EQ page, the advanced view can only appear on that page.
                if (v.advancedEq)
                    EXPECT_TRUE (none (eqGraphLabels)) << where;
                // Every rack part, including all four slot cards, must be hidden without the rack
                // view, whatever the kind.
                if (! v.rackView)
                    EXPECT_TRUE (none (rack + deliveryLines + slotCards (1, 4))) << where;
                if (! v.singerView)
                    EXPECT_TRUE (none (venueFull + reverbWetEq + ControlSet { C::vocalProfileStatusLabel, C::openLibraryButton })) << where;
                // venueTop is the one venue group shared by two views, so it is hidden only when
                // neither the singer view nor the rack is shown.
                if (! v.singerView && ! v.rackView)
                    EXPECT_TRUE (none (venueTop)) << where;
                if (! v.libraryView)
                    EXPECT_TRUE (none (ControlSet { C::backToSingerButton, C::libraryHeading, C::libraryViewport,
                                                    C::newProfileButton, C::renameProfileButton, C::deleteProfileButton })) << where;
                // Checked on every combination, so no flag may bring any of these controls into
                // view.
                EXPECT_TRUE (none (neverShown)) << where;
                if (! v.singerPanelOnSmartFx)
                    EXPECT_TRUE (none (singerFxPanel)) << where;

                // The status line the smart vocal run writes to is seen wherever that run can be.
                EXPECT_EQ (has (C::smartVocalStatusLabel), v.singerView || v.rackView || v.singerPanelOnSmartFx) << where;

                // Kind Off has no rack and no mixer-bound singer control.
                if (kind == DazodExternalMixerKind::none)
                {
                    EXPECT_FALSE (v.rackView) << where;
                    EXPECT_FALSE (v.singerPanelOnSmartFx) << where;
                    // With kind Off, no combination of the other flags may show a rack part or any
                    // singer control bound to a mixer.
                    EXPECT_TRUE (none (rack + slotCards (1, 4) + singerMixer + singerXr + fxFeed + singerFlow + reverbWetEq)) << where;
                }

                // SAVE SINGER PROFILE follows the singer flag on XR/MR, whatever the other flags.
                EXPECT_EQ (has (C::saveSingerProfileButton), showsSingerSetup (in.page) && kind == DazodExternalMixerKind::xair) << where;

                // Actions for the window.
                EXPECT_EQ (v.closeAdvancedFxWindow, ! v.rackView && in.advancedFxWindowVisible) << where;
                // Reset is decided by the kind and the preset alone, never by the page, which
                // matches the mixer-page case of the wet-only reverb test.
                EXPECT_EQ (v.resetReverbWetEqPreset, kind != DazodExternalMixerKind::xair && in.reverbWetEqPreset != 1) << where;
                // The library is refreshed exactly when its status label is shown, whether on the
                // singer page's opener or in the library view.
                EXPECT_EQ (v.refreshVocalProfileLibrary, has (C::libraryStatusLabel)) << where;

                // Pages a tab opens light exactly their own tab.
                if (in.page != MixerPage::singerOnSmartFx)
                {
                    // tabActive is summed over its four entries, and each page other than the
                    // singer panel on SMART FX must light exactly one; that page's tab is covered
                    // by the tab colour test.
                    const int lit = (int) v.tabActive[0] + (int) v.tabActive[1] + (int) v.tabActive[2] + (int) v.tabActive[3];
                    EXPECT_EQ (lit, 1) << where;
                }
            }

    // Confirms the loops ran the full grid, so a shortened loop bound shows up as a count
    // mismatch.
    EXPECT_EQ (combinations, 12 * 3 * 16);
}
