#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerPage.h"
#include "song/SmartVocalSongState.h"

#include <array>
#include <vector>

// Every control that sits directly on the mixer setup window, in page order. The source strips
// and the vocal profile library rows live in scrolling containers and are laid out apart.
enum class MixerControl : int
{
    // Frame and MIXER page
    title, subtitle,
    mixerLabel, mixerKindBox, recallOnPlayToggle,
    mixerIpLabel, mixerIpEditor, flow8MidiLabel, flow8OutputBox, connectButton, connectionStatusLabel,
    audioIntelligenceLabel, analyseAudioButton, testPlayButton, stopButton,
    stripViewport,
    tabMixer, tabSingerSetup, tabSmartFx, tabBackingEq,
    saveSingerProfileButton,

    // SMART BACKING EQ page
    eqHeading, eqDescription, usePerformanceEqToggle, processingModeLabel, eqModeBox,
    eqReadiness1, eqReadiness2, eqReadiness3, performanceEqStatusLabel,
    processSelectedSongButton, processPlaylistButton, abOptimisedButton, resetEqButton,
    voiceVenueSetupButton, advancedTweaksButton,
    eqGraphCaption, eqLayerValueBacking, eqLayerValueSinger, eqLayerValueVenue, eqLayerValueFinal,
    eqLayerAll, eqLayerBacking, eqLayerSinger, eqLayerVenue, eqLayerFinal,
    eqAdvancedHeading,
    eqStrengthCaption, eqVoiceSpaceCaption, eqVenueAmountCaption,
    eqStrengthSlider, eqVoiceSpaceSlider, eqVenueAmountSlider,
    eqTrimCaption,
    eqTrimLabel1, eqTrimLabel2, eqTrimLabel3, eqTrimLabel4, eqTrimLabel5,
    eqTrimSlider1, eqTrimSlider2, eqTrimSlider3, eqTrimSlider4, eqTrimSlider5,
    eqSetupSummaryHeading, eqSetupSingerLine, eqSetupVenueLine,

    // Venue / Live Space
    venueHeading, useLiveSpaceToggle,
    venueSourceLabel, venueSourceBox,
    liveSpaceTrimLabel, liveSpaceTrimSlider,
    measurementInputLabel, measurementInputBox,
    micProfileLabel, micProfileBox,
    wirelessLabel, wirelessBox,
    audienceLabel, audienceBox,
    furnishingLabel, furnishingBox,
    reverbWetEqLabel, reverbWetEqBox,
    venueNameLabel, venueNameEditor,
    calibrateVenueButton, deleteVenueButton,
    liveDeliveryLabel, fxDeliveryLabel, liveSpaceStatusLabel,

    // Singer setup
    singerSetupHeading, singerSetupSummaryLabel,
    singerProfileLabel, singerProfileBox,
    micInputLabel, micInputBox,
    vocalChannelLabel, vocalChannelBox,
    singerUseGlobalRackToggle,
    vocalProfileLabel, vocalProfileBox,
    routingLabel, routingBox,
    fxFeedLabel, fxFeedBox,
    fxRackSlotLabel, fxRackSlotBox,
    smartEffectLabel, smartEffectBox,
    singerFxHeading,

    // Vocal profile library
    libraryHeading, libraryViewport,
    openLibraryButton, backToSingerButton, newProfileButton, renameProfileButton, deleteProfileButton,
    libraryStatusLabel,
    createProfileButton, importAcappellaButton,

    // Smart effects rack
    rackHeading, useGlobalRackToggle, recallGlobalRackToggle,
    slotTitle1, slotTitle2, slotTitle3, slotTitle4,
    slotStatus1, slotStatus2, slotStatus3, slotStatus4,
    slotChoice1, slotChoice2, slotChoice3, slotChoice4,
    advancedFxButton, viewFxSummaryButton,
    smartVocalStatusLabel, rackStatusLabel, vocalProfileStatusLabel,

    // Sends of the selected singer
    sendLabel1, sendLabel2, sendLabel3, sendLabel4,
    sendUse1, sendUse2, sendUse3, sendUse4,
    sendSlider1, sendSlider2, sendSlider3, sendSlider4,
    autoSetFxSendsButton, selectedSlotSendSlider,

    // Effect parameters of the selected slot
    fxParameterViewport,

    // Smart vocal actions and dynamics
    designRackButton, applyFxSlotButton,
    dynamicsHeading, autoVocalGainButton, designDynamicsButton,
    includeGateToggle, includeCompressorToggle, recallDynamicsToggle,
    vocalLeadSlider, dynamicsStatusLabel,

    // Footer
    saveCloseButton, sendSongButton, cancelButton,

    count
};

constexpr int numMixerControls = (int) MixerControl::count;

// The control at a base plus an index (slot cards, send rows, trims...).
inline MixerControl mixerControlAt (MixerControl first, int index) noexcept
{
    return (MixerControl) ((int) first + index);
}

// What the layout depends on.
struct MixerLayoutInput
{
    int width = 1280, height = 760;
    MixerPage page = MixerPage::mixer;
    bool advancedEqOpen = false;       // the SMART BACKING EQ page's ADVANCED TWEAKS view
    DazodExternalMixerKind mixerKind = DazodExternalMixerKind::none;
    bool parallelRouting = false;      // ROUTING is "Parallel / gated FX channel"
    int numStrips = 0;
    std::array<bool, 64> profileConfigured {};   // vocal profile library rows shown
    int stripScrollBarThickness = 12;
};

// Where everything goes: a rectangle per control (zero when not placed), the panels the window
// paints, the strips inside their container and the library rows inside theirs.
struct MixerWindowLayout
{
    std::array<juce::Rectangle<int>, numMixerControls> bounds {};

    juce::Rectangle<int> eqPanel, eqGraph, rackPanel, singerPanel, singerFxPanel, secondPanel;

    juce::Rectangle<int> stripContainer;            // in the strip viewport's coordinates
    std::vector<juce::Rectangle<int>> strips;       // in the container's coordinates

    juce::Rectangle<int> libraryContainer;          // in the library viewport's coordinates
    std::array<juce::Rectangle<int>, 64> libraryTicks {}, libraryNames {};

    // The caption of the measurement channel box on the venue panel.
    juce::String measurementCaption;

    const juce::Rectangle<int>& operator[] (MixerControl c) const { return bounds[(size_t) c]; }
    juce::Rectangle<int>& operator[] (MixerControl c) { return bounds[(size_t) c]; }
};

MixerWindowLayout computeMixerWindowLayout (const MixerLayoutInput& input);

// The library rows and their container for a library area of this width.
void layoutVocalProfileLibraryRows (MixerWindowLayout& layout, int libraryAreaWidth,
                                    const std::array<bool, 64>& profileConfigured);
