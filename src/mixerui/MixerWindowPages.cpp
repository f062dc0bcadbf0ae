// The looks, choices, ranges, tooltips and first values of the venue,
// library, rack, send, effect parameter and dynamics controls.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowVisibility.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"

using namespace MixerWindowLook;

namespace
{
// Sets the fill colour. The off-state text colour changes only when whiteText is asked for;
// otherwise it stays as the button had it.
void colourButton (juce::TextButton& b, juce::Colour c, bool whiteText = false)
{
    b.setColour (juce::TextButton::buttonColourId, c);
    if (whiteText)
        b.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}

// Decibel slider in 0.1 dB steps with its text box on the right. The caller picks the range and
// the text box width.
void linearDbSlider (juce::Slider& s, double low, double high, int textBoxWidth)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, 22);
    s.setRange (low, high, 0.1);
    s.setTextValueSuffix (" dB");
    s.setColour (juce::Slider::trackColourId, accent);
    s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}

} // namespace

// Styles the dynamics controls and loads the song's gate, compressor and recall switches and the
// preferred vocal lead from the working session. Each value goes in with dontSendNotification, so
// no change handler runs for these loads.
void ExternalMixerSetupWindow::styleOtherPages()
{
    // Smart vocal dynamics
    styleSetupLabel (dynamicsHeading, accent, 13.0f, true);
    colourButton (autoVocalGainButton, positiveButton);
    colourButton (designDynamicsButton, secondaryButton);
    designDynamicsButton.setTooltip ("Optional per-song override: redesign and apply only this song's enabled Gate/Compressor settings. The global singer defaults are unchanged.");
    includeGateToggle.setToggleState (session.working.song.dynamics.gateEnabled, juce::dontSendNotification);
    includeCompressorToggle.setToggleState (session.working.song.dynamics.compressorEnabled, juce::dontSendNotification);
    recallDynamicsToggle.setToggleState (session.working.song.dynamics.recallOnPlay, juce::dontSendNotification);
    // The lead range is 0 to 10 dB in half-decibel steps, shown for example as "3.5 dB LEAD".
    setupRotarySlider (vocalLeadSlider, 0.0, 10.0, 0.5, " dB LEAD");
    vocalLeadSlider.setValue (session.working.settings.preferredVocalLeadDb, juce::dontSendNotification);
    vocalLeadSlider.setTooltip ("Reserved for a future processed-vocal balance calibration; FIX7 does not move the track fader from an 8-second sample.");
    styleSetupLabel (dynamicsStatusLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);
}

//==============================================================================
// What each page shows, the tab colours and the texts of the mixer family.
void ExternalMixerSetupWindow::updateVoiceSectionTexts()
{
    smartFxPage.rebuildRackChoicesForKind();

    // Everything the visibility rules read is gathered once, so a single pass decides every
    // control from the same state.
    MixerVisibilityInput in;
    in.mixerKind = getMixerKindIndex();
    in.page = session.getPage();
    in.advancedEqOpen = backingEqPage.getState().advancedEqOpen;
    in.parallelRouting = singerSetupPage.isParallelRouting();
    in.advancedFxEditorOpen = smartFxPage.isAdvancedFxEditorOpen();
    in.advancedFxWindowVisible = smartFxPage.isAdvancedFxWindowVisible();
    in.reverbWetEqPreset = reverbWetEqPreset.load();
    const auto v = computeMixerVisibility (in);

    // Only controls in the voice section are shown or hidden here; every other control keeps its
    // current visibility.
    for (int i = 0; i < numMixerControls; ++i)
        if (isVoiceSectionControl ((MixerControl) i))
            controlTable[(size_t) i]->setVisible (v.isVisible ((MixerControl) i));

    tabMixer.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::mixer));
    tabSingerSetup.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::singerSetup));
    tabSmartFx.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::smartFx));
    tabBackingEq.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::backingEq));
    // All four tabs take the colour the rules pick, but only the SMART FX tab can be made unusable
    // here.
    setUsable (tabSmartFx, v.smartFxTabEnabled);

    // Closing the advanced effect editor changes what the controls may do for the mixer kind, so
    // their enablement is worked out again right after.
    if (v.closeAdvancedFxWindow)
    {
        smartFxPage.closeAdvancedFxEditor();
        updateMixerKindEnablement();
    }
    if (v.resetReverbWetEqPreset)
        venueSection.resetReverbWetEq();
    if (v.refreshVocalProfileLibrary)
        libraryView.refresh();

    libraryView.showCaptureTexts (v.captureButtonText, v.captureButtonTooltip);
    smartFxPage.showSectionTexts (v);

    updateLiveDeliveryText();
    backingEqPage.refresh();
    // resized() places every control. Zero bounds are applied after it, because applying them
    // first would let the layout place those controls again.
    resized();
    for (int i = 0; i < numMixerControls; ++i)
        if (v.zeroBounds[(size_t) i])
            controlTable[(size_t) i]->setBounds ({});
    repaint();
}
