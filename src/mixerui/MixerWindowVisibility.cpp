/*
 * Decides, from a snapshot of the page, the mixer kind and the open-window flags, which
 * mixer-window controls show, which tabs light up, and the kind's button texts, without touching
 * any component. computeMixerVisibility first derives the views from the page, then fills the
 * visible array section by section through Shower. It also sets flags the caller acts on: closing
 * the Advanced FX window, resetting the reverb EQ preset, refreshing the profile library, and zero
 * bounds for FLOW 8's unused slots.
 */
#include "mixerui/MixerWindowVisibility.h"

#include "mixerui/MixerWindowLook.h"
#include "mixersession/MixerWorkingState.h"
#include "mixersession/RackEdits.h"

#include <initializer_list>

namespace
{
using C = MixerControl;

// Writes one condition to every listed control; it sets rather than combines. A control listed in
// an always-false call stays hidden whatever the page.
struct Shower
{
    MixerVisibility& result;

    void operator() (bool condition, std::initializer_list<MixerControl> controls) const noexcept
    {
        for (auto c : controls)
            result.visible[(size_t) c] = condition;
    }
};

// The slot card and the send row of rack slot i (1..4).
MixerControl slotTitle (int i) noexcept { return mixerControlAt (C::slotTitle1, i - 1); }
// Slot i is offset i - 1 from the group's first control, so slot 3 is offset 2.
MixerControl slotChoice (int i) noexcept { return mixerControlAt (C::slotChoice1, i - 1); }
MixerControl slotStatus (int i) noexcept { return mixerControlAt (C::slotStatus1, i - 1); }
MixerControl sendLabel (int i) noexcept { return mixerControlAt (C::sendLabel1, i - 1); }
MixerControl sendUse (int i) noexcept { return mixerControlAt (C::sendUse1, i - 1); }
MixerControl sendSlider (int i) noexcept { return mixerControlAt (C::sendSlider1, i - 1); }

// The default case covers the no-mixer kind and any other kind, and leaves the rack heading text
// at its default.
void setTexts (MixerVisibility& r, DazodExternalMixerKind kind) noexcept
{
    switch (kind)
    {
        case DazodExternalMixerKind::xair:
            r.captureButtonText = "CALIBRATE VOICE - 12s";
            r.captureButtonTooltip = "Capture this singer's LOW / MID / HIGH vocal fingerprint from the XR/MR RTA stream.";
            r.rackHeadingText = "SONG FX RACK - GLOBAL (PER SONG)";
            break;
        case DazodExternalMixerKind::flow8:
            r.captureButtonText = "CHOOSE INPUT + SING 12s";
            r.captureButtonTooltip = "Choose the audio input carrying your microphone, then sing for 12 seconds. "
                                     "Normally choose the FLOW 8 USB audio device. FLOW EZ-GAIN remains untouched.";
            r.rackHeadingText = "SONG FX RACK - FLOW 8 NATIVE FX1 + FX2 (PER SONG)";
            break;
        default:
            r.captureButtonText = "CAPTURE VOICE - CHOOSE INPUT + SING 12s";
            r.captureButtonTooltip = "Mixer-independent Vocal Profile capture. Choose the device/USB audio input carrying "
                                     "your microphone, then sing LOW / MID / HIGH for 12 seconds. This does not change vocal gain.";
            break;
    }
}
} // namespace

juce::Colour MixerVisibility::tabColour (MixerTab tab) const noexcept
{
    return tabActive[(size_t) tab] ? MixerWindowLook::activeTab : MixerWindowLook::inactiveTab;
}

// The range checks depend on enum order: the four tabs and everything from eqHeading to
// dynamicsStatusLabel must stay contiguous, or the answer changes.
bool isVoiceSectionControl (MixerControl c) noexcept
{
    if (c == C::stripViewport || c == C::saveSingerProfileButton)
        return true;
    if ((int) c >= (int) C::tabMixer && (int) c <= (int) C::tabBackingEq)
        return true;
    return (int) c >= (int) C::eqHeading && (int) c <= (int) C::dynamicsStatusLabel;
}

MixerVisibility computeMixerVisibility (const MixerVisibilityInput& in) noexcept
{
    MixerVisibility r;
    const Shower show { r };

    const auto kind = withinMixerKinds (in.mixerKind);
    const bool mixer = kind != DazodExternalMixerKind::none;
    const bool fx = showsSmartFx (in.page), eq = in.page == MixerPage::backingEq, singer = showsSingerSetup (in.page);
    const bool libraryOpen = in.page == MixerPage::vocalProfileLibrary;

    // Views
    r.mixerPage = ! fx && ! eq && ! singer;
    r.singerView = singer && ! eq && ! fx && ! (kind == DazodExternalMixerKind::none && libraryOpen);
    r.libraryView = singer && ! eq && ! fx && kind == DazodExternalMixerKind::none && libraryOpen;
    r.rackView = mixer && fx && ! eq && ! singer;
    r.eqPage = eq;
    r.advancedEq = eq && in.advancedEqOpen;
    // Set only when the page counts as both Smart FX and singer setup and a mixer is chosen.
    r.singerPanelOnSmartFx = mixer && fx && singer && ! eq;

    const bool singerView = r.singerView, rackView = r.rackView;
    const bool panel = r.singerPanelOnSmartFx;

    // Tabs, SAVE SINGER PROFILE, the strips
    show (true, { C::tabMixer, C::tabSingerSetup, C::tabSmartFx, C::tabBackingEq });
    // The Smart FX tab always shows but is enabled only when a mixer is chosen.
    r.smartFxTabEnabled = mixer;
    show (singer && kind == DazodExternalMixerKind::xair, { C::saveSingerProfileButton });
    show (r.mixerPage, { C::stripViewport });

    r.tabActive[(size_t) MixerTab::mixer] = r.mixerPage;
    r.tabActive[(size_t) MixerTab::singerSetup] = singer;
    r.tabActive[(size_t) MixerTab::smartFx] = fx && ! eq && ! singer;
    r.tabActive[(size_t) MixerTab::backingEq] = eq;

    // SMART BACKING EQ page
    show (r.eqPage, { C::eqHeading, C::eqDescription, C::usePerformanceEqToggle, C::processingModeLabel, C::eqModeBox,
                      C::eqReadiness1, C::eqReadiness2, C::eqReadiness3, C::performanceEqStatusLabel,
                      C::processSelectedSongButton, C::processPlaylistButton, C::abOptimisedButton, C::resetEqButton,
                      C::advancedTweaksButton,
                      C::eqLayerAll, C::eqLayerBacking, C::eqLayerSinger, C::eqLayerVenue, C::eqLayerFinal });
    // The graph caption and layer values give way to the advanced tweaks when those are open.
    show (r.eqPage && ! in.advancedEqOpen, { C::eqGraphCaption, C::eqLayerValueBacking, C::eqLayerValueSinger,
                                             C::eqLayerValueVenue, C::eqLayerValueFinal });
    show (r.advancedEq, { C::eqAdvancedHeading,
                          C::eqStrengthCaption, C::eqVoiceSpaceCaption, C::eqVenueAmountCaption,
                          C::eqStrengthSlider, C::eqVoiceSpaceSlider, C::eqVenueAmountSlider,
                          C::eqTrimCaption,
                          C::eqTrimLabel1, C::eqTrimLabel2, C::eqTrimLabel3, C::eqTrimLabel4, C::eqTrimLabel5,
                          C::eqTrimSlider1, C::eqTrimSlider2, C::eqTrimSlider3, C::eqTrimSlider4, C::eqTrimSlider5 });
    // These controls are always hidden.
    show (false, { C::voiceVenueSetupButton, C::eqSetupSummaryHeading, C::eqSetupSingerLine, C::eqSetupVenueLine });

    // The Advanced FX window belongs to the rack view.
    r.closeAdvancedFxWindow = ! rackView && in.advancedFxWindowVisible;
    const bool editorOpen = in.advancedFxEditorOpen && ! r.closeAdvancedFxWindow;

    // Rack
    show (rackView, { C::rackHeading, C::useGlobalRackToggle, C::recallGlobalRackToggle,
                      C::advancedFxButton, C::viewFxSummaryButton, C::designRackButton });

    // Venue
    show (singerView || rackView, { C::venueHeading, C::liveSpaceStatusLabel });
    show (rackView, { C::liveDeliveryLabel, C::fxDeliveryLabel });
    show (singerView, { C::useLiveSpaceToggle, C::liveSpaceTrimLabel, C::liveSpaceTrimSlider,
                        C::venueSourceLabel, C::venueSourceBox, C::audienceLabel, C::audienceBox,
                        C::furnishingLabel, C::furnishingBox, C::measurementInputLabel, C::measurementInputBox,
                        C::micProfileLabel, C::micProfileBox, C::wirelessLabel, C::wirelessBox,
                        C::venueNameLabel, C::venueNameEditor, C::calibrateVenueButton, C::deleteVenueButton });
    show (singerView && kind == DazodExternalMixerKind::xair, { C::reverbWetEqLabel, C::reverbWetEqBox });
    // Kinds other than X Air ask for the reverb wet EQ preset to be reset whenever it holds any
    // value but 1.
    r.resetReverbWetEqPreset = kind != DazodExternalMixerKind::xair && in.reverbWetEqPreset != 1;

    // Singer: the singer view, or the singer panel on the SMART FX page, which shows the
    // controls its layout places (the same kind rules) with the status line the run writes to.
    const bool singerControls = singerView || panel;
    show (singerView, { C::vocalProfileStatusLabel });
    show (singerControls, { C::singerSetupHeading, C::createProfileButton, C::importAcappellaButton });
    show (singerControls && mixer, { C::singerProfileLabel, C::singerProfileBox, C::includeCompressorToggle,
                                     C::recallDynamicsToggle, C::dynamicsStatusLabel });
    show (singerControls && kind == DazodExternalMixerKind::xair, { C::micInputLabel, C::micInputBox, C::vocalChannelLabel, C::vocalChannelBox,
                                         C::routingLabel, C::routingBox, C::autoVocalGainButton, C::includeGateToggle });
    show (singerControls && kind == DazodExternalMixerKind::xair && in.parallelRouting, { C::fxFeedLabel, C::fxFeedBox });
    show (singerControls && kind == DazodExternalMixerKind::flow8, { C::vocalProfileLabel, C::vocalProfileBox });
    show (singerView || rackView || panel, { C::smartVocalStatusLabel });
    show (false, { C::singerSetupSummaryLabel, C::autoSetFxSendsButton, C::dynamicsHeading, C::designDynamicsButton,
                   C::vocalLeadSlider, C::rackStatusLabel,
                   C::fxRackSlotLabel, C::fxRackSlotBox, C::smartEffectLabel, C::smartEffectBox,
                   C::selectedSlotSendSlider, C::fxParameterViewport, C::applyFxSlotButton });
    // The singer's FX slot heading, send rows and rack toggle live only in the panel's FX part.
    show (panel, { C::singerFxHeading });
    show (panel && kind == DazodExternalMixerKind::xair, { C::singerUseGlobalRackToggle });

    // Vocal profile library
    show (singerView && kind == DazodExternalMixerKind::none, { C::openLibraryButton });
    show (r.libraryView, { C::backToSingerButton, C::libraryHeading, C::libraryViewport,
                           C::newProfileButton, C::renameProfileButton, C::deleteProfileButton });
    // With no mixer, the library status line shows in both the singer view and the library view,
    // and the library is refreshed whenever it shows.
    const bool libraryStatus = r.libraryView || (singerView && kind == DazodExternalMixerKind::none);
    show (libraryStatus, { C::libraryStatusLabel });
    r.refreshVocalProfileLibrary = libraryStatus;

    // Slot cards and send rows
    for (int i = 1; i <= 4; ++i)
    {
        // X Air uses all four slots; every other kind uses slots 1 and 2. For FLOW 8, slots 3 and
        // 4 are hidden and also given zero bounds, so i = 3 produces six zero-sized controls.
        const bool slotInUse = kind == DazodExternalMixerKind::xair || i <= 2;
        show (rackView && slotInUse, { slotTitle (i), slotChoice (i), slotStatus (i) });
        show (panel && slotInUse, { sendLabel (i), sendUse (i), sendSlider (i) });

        if (kind == DazodExternalMixerKind::flow8 && i >= 3)
            for (auto c : { slotTitle (i), slotChoice (i), slotStatus (i), sendLabel (i), sendUse (i), sendSlider (i) })
                r.zeroBounds[(size_t) c] = true;
    }

    // Texts of the kind
    setTexts (r, kind);
    // With a mixer, the rack texts come from RackEditText and the editor state. Without one, the
    // Advanced FX text is reset only when the window is being closed.
    if (mixer)
    {
        r.designRackButtonText = RackEditText::designButton.toRawUTF8();
        r.advancedFxButtonText = editorOpen ? "EDIT SELECTED SONG FX - OPEN" : "EDIT SELECTED SONG FX...";
    }
    else if (r.closeAdvancedFxWindow)
    {
        r.advancedFxButtonText = "EDIT SELECTED SONG FX...";
    }

    return r;
}
