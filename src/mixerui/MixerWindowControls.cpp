// Building the window's controls: their first texts, the frame and MIXER page looks, the
// children and listeners, and the table the layout places them by.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "ui/ControlSetup.h"

#include <set>

namespace
{
// Sets a label's text without notifying its listeners.
void setText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }
} // namespace

// The tab texts set here are replaced by styleFrameAndMixerPage, so whichever of the two runs last
// decides what the tabs show.
void ExternalMixerSetupWindow::createControls()
{
    // Frame and MIXER page
    setText (title, "Smart Mixer");
    setText (subtitle, "Dazod controls the real mixer live - while the existing Dazod track/stem mixer and LUFS system stay independent.");
    analyseAudioButton.setButtonText ("ANALYSE AUDIO");
    testPlayButton.setButtonText ("TEST PLAY - KEEPS SONG");
    stopButton.setButtonText ("STOP");
    tabMixer.setButtonText ("MIXER");
    tabBackingEq.setButtonText ("PERFORMANCE EQ");
    tabSmartFx.setButtonText ("SMART VOCAL");
    tabSingerSetup.setButtonText ("SINGER SETUP...");
    saveSingerProfileButton.setButtonText ("SAVE SINGER PROFILE");

    // Footer
    saveCloseButton.setButtonText ("SAVE & CLOSE");
    sendSongButton.setButtonText ("SEND SONG TO MIXER NOW");
    cancelButton.setButtonText ("CANCEL");
}

void ExternalMixerSetupWindow::styleFrameAndMixerPage()
{
    using namespace MixerWindowLook;

    styleSetupLabel (title, juce::Colours::white, 24.0f, true);
    styleSetupLabel (subtitle, juce::Colours::white.withAlpha (0.62f), 11.5f, false);
    subtitle.setMinimumHorizontalScale (0.7f);

    // These replace the tab texts from createControls: run after it, the tabs read SMART MIXER,
    // SMART BACKING EQ, SMART FX and SMART SINGER + VENUE SETUP.
    tabMixer.setButtonText ("SMART MIXER");
    tabBackingEq.setButtonText ("SMART BACKING EQ");
    tabSmartFx.setButtonText ("SMART FX");
    tabSingerSetup.setButtonText ("SMART SINGER + VENUE SETUP");
    // Only the mixer tab starts with the active colour; the other three start inactive.
    tabMixer.setColour (juce::TextButton::buttonColourId, activeTab);
    for (auto* tab : { &tabBackingEq, &tabSmartFx, &tabSingerSetup })
        tab->setColour (juce::TextButton::buttonColourId, inactiveTab);
    tabSingerSetup.setTooltip ("Global Singer Profile, measurement input and Venue / Live Space setup. These settings are reused by Smart FX and Smart Backing EQ.");

    saveSingerProfileButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    saveSingerProfileButton.setTooltip ("Save this singer/profile, Mic input, live vocal/dynamics channel, routing, parallel FX feed, Gate/Compressor defaults, Global FX Rack participation and FX1-FX4 Use slots. Per-song send dB amounts are NOT saved here.");
    saveCloseButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    sendSongButton.setColour (juce::TextButton::buttonColourId, secondaryButton);
    sendSongButton.setTooltip ("Resend this song's mixer mappings, effect rack, singer sends and dynamics, with the current Live Space translation, to the connected mixer. The Smart Backing EQ is internal to Dazod and is not recalled by this button.");
    cancelButton.setColour (juce::TextButton::buttonColourId, cancelColour);

    styleSetupLabel (audioIntelligenceLabel, juce::Colours::white.withAlpha (0.8f), 11.5f, false);
    analyseAudioButton.setColour (juce::TextButton::buttonColourId, neutralButton);
    testPlayButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    testPlayButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    testPlayButton.setTooltip ("Play this song for mixer/gain testing without removing it from the playlist");
    stopButton.setColour (juce::TextButton::buttonColourId, destructiveButton);
    stopButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    stopButton.setTooltip ("Stop mixer test playback");
}

void ExternalMixerSetupWindow::addControlsAsChildren()
{
    // A page's controls are its own children: the page takes their place in the order.
    for (auto* control : controlTable)
    {
        // A control with no parent, or already parented to the window, is added directly; a
        // control inside a page adds its page instead. The first such control adds the page, and
        // later controls of that page find it parented to the window and add nothing. Each table
        // entry is dereferenced, so buildControlTable must have filled every slot first.
        if (auto* page = control->getParentComponent(); page == nullptr || page == this)
            addAndMakeVisible (control);
        else if (page->getParentComponent() != this)
            addAndMakeVisible (page);
    }
}

// The controls whose features are built; every other control is off and says it is not
// available yet, so that nothing silently does nothing.
void ExternalMixerSetupWindow::disablePendingControls()
{
    // Lookups use the MixerControl value, which equals the control's index in controlTable; a
    // control left out of this set is treated as pending if it is interactive.
    static const std::set<MixerControl> built {
        MixerControl::analyseAudioButton, MixerControl::cancelButton,
        MixerControl::mixerKindBox, MixerControl::mixerIpEditor, MixerControl::flow8OutputBox, MixerControl::connectButton,
        MixerControl::recallOnPlayToggle, MixerControl::testPlayButton, MixerControl::stopButton,
        MixerControl::tabMixer, MixerControl::tabSingerSetup, MixerControl::tabSmartFx, MixerControl::tabBackingEq,
        MixerControl::saveSingerProfileButton, MixerControl::saveCloseButton, MixerControl::sendSongButton,
        // Venue: stored and delivered live
        MixerControl::useLiveSpaceToggle, MixerControl::liveSpaceTrimSlider, MixerControl::measurementInputBox,
        MixerControl::micProfileBox, MixerControl::wirelessBox, MixerControl::reverbWetEqBox, MixerControl::venueNameEditor,
        // Singer set-up and dynamics
        MixerControl::singerProfileBox, MixerControl::micInputBox, MixerControl::vocalChannelBox, MixerControl::vocalProfileBox,
        MixerControl::routingBox, MixerControl::fxFeedBox, MixerControl::fxRackSlotBox,
        MixerControl::includeGateToggle, MixerControl::includeCompressorToggle, MixerControl::recallDynamicsToggle,
        MixerControl::vocalLeadSlider,
        // Vocal profile library
        MixerControl::openLibraryButton, MixerControl::backToSingerButton, MixerControl::newProfileButton,
        MixerControl::renameProfileButton, MixerControl::deleteProfileButton, MixerControl::importAcappellaButton,
        // Voice capture through the XR/MR analyser (the device path comes with the capture input)
        MixerControl::createProfileButton,
        // Rack slot choices (staged for APPLY) and the Global FX section's live send
        MixerControl::slotChoice1, MixerControl::slotChoice2, MixerControl::slotChoice3, MixerControl::slotChoice4,
        MixerControl::selectedSlotSendSlider,
        // The singer's Global FX Rack participation (stored, its sends delivered)
        MixerControl::singerUseGlobalRackToggle,
        // Singer level: the one-pass auto vocal gain
        MixerControl::autoVocalGainButton,
        // The FX summary and the Advanced FX Tweaks editor
        MixerControl::viewFxSummaryButton, MixerControl::advancedFxButton,
        // Smart vocal design: the one-click run, the singer's sends, the rack toggles, the dynamics
        MixerControl::designRackButton, MixerControl::autoSetFxSendsButton, MixerControl::designDynamicsButton,
        MixerControl::sendUse1, MixerControl::sendUse2, MixerControl::sendUse3, MixerControl::sendUse4,
        MixerControl::sendSlider1, MixerControl::sendSlider2, MixerControl::sendSlider3, MixerControl::sendSlider4,
        MixerControl::useGlobalRackToggle, MixerControl::recallGlobalRackToggle,
        // SMART BACKING EQ: designs, shows and trims the song's Performance EQ; PROCESS PLAYLIST runs in the host
        MixerControl::usePerformanceEqToggle, MixerControl::eqModeBox, MixerControl::processSelectedSongButton,
        MixerControl::processPlaylistButton, MixerControl::abOptimisedButton, MixerControl::resetEqButton,
        MixerControl::advancedTweaksButton, MixerControl::eqLayerAll, MixerControl::eqLayerBacking,
        MixerControl::eqLayerSinger, MixerControl::eqLayerVenue, MixerControl::eqLayerFinal,
        MixerControl::eqStrengthSlider, MixerControl::eqVoiceSpaceSlider, MixerControl::eqVenueAmountSlider,
        MixerControl::eqTrimSlider1, MixerControl::eqTrimSlider2, MixerControl::eqTrimSlider3,
        MixerControl::eqTrimSlider4, MixerControl::eqTrimSlider5,
        // Venue measurement and the venue choice
        MixerControl::calibrateVenueButton, MixerControl::deleteVenueButton, MixerControl::venueSourceBox,
        MixerControl::audienceBox, MixerControl::furnishingBox
    };

    for (int i = 0; i < numMixerControls; ++i)
    {
        auto* control = controlTable[(size_t) i];
        // Only buttons, combo boxes, sliders and text editors count as interactive; labels and
        // other components are left as they are, whether listed or not.
        const bool interactive = dynamic_cast<juce::Button*> (control) != nullptr
                              || dynamic_cast<juce::ComboBox*> (control) != nullptr
                              || dynamic_cast<juce::Slider*> (control) != nullptr
                              || dynamic_cast<juce::TextEditor*> (control) != nullptr;
        // Each interactive control missing from the set is marked not available and remembered in
        // pendingControls; for example, a button whose enumerator is absent from the set ends up
        // disabled and recorded there.
        if (interactive && built.count ((MixerControl) i) == 0)
        {
            ControlSetup::setNotAvailableYet (*control);
            pendingControls.insert (control);
        }
    }

}

void ExternalMixerSetupWindow::buildControlTable()
{
// Each list macro expands this once per control, storing the address of the window member named
// name at the index of the MixerControl enumerator with the same name, so a member and its
// enumerator must share that name.
#define DAZOD_CONTROL_ENTRY(type, name) controlTable[(size_t) MixerControl::name] = &name;
    DAZOD_MIXER_WINDOW_CONTROLS_TITLE (DAZOD_CONTROL_ENTRY)
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_STRIPS (DAZOD_CONTROL_ENTRY)
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_EQ (DAZOD_CONTROL_ENTRY)
    DAZOD_MIXER_WINDOW_CONTROLS_AFTER_LIBRARY (DAZOD_CONTROL_ENTRY)
#undef DAZOD_CONTROL_ENTRY
    connectionPanel.addToControlTable (controlTable);
    stripsPage.addToControlTable (controlTable);
    backingEqPage.addToControlTable (controlTable);
    libraryView.addToControlTable (controlTable);
    venueSection.addToControlTable (controlTable);
    singerSetupPage.addToControlTable (controlTable);
    smartFxPage.addToControlTable (controlTable);
    vocalDynamicsSection.addToControlTable (controlTable);
}

namespace
{
// Each listed control expands to + 1, so three controls give 0 + 1 + 1 + 1 = 3.
#define DAZOD_COUNT_CONTROL(type, name) + 1
constexpr int listedControls = 0 DAZOD_MIXER_WINDOW_CONTROLS (DAZOD_COUNT_CONTROL);
#undef DAZOD_COUNT_CONTROL
// The build fails when the full control list and numMixerControls disagree, so every enumerator
// has exactly one listed control.
static_assert (listedControls == numMixerControls, "every layout control is a window member and the other way round");
} // namespace
