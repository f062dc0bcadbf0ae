// The looks, choices, ranges, tooltips and first values of the venue, singer,
// library, rack, send and effect parameter controls.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowVisibility.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"

using namespace MixerWindowLook;

namespace
{
void linearDbSlider (juce::Slider& s, double low, double high, int textBoxWidth)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, 22);
    s.setRange (low, high, 0.1);
    s.setTextValueSuffix (" dB");
    s.setColour (juce::Slider::trackColourId, accent);
    s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}

// The XR/MR effect types the boxes list: 0-12, then 21, each with id type + 100.
void addXAirEffectTypes (juce::ComboBox& box)
{
    for (int type = 0; type <= 12; ++type)
        box.addItem (xairFxTypeName (type), type + 100);
    box.addItem (xairFxTypeName (21), 121);
}

void fillIds (juce::ComboBox& box, int first, int last, const std::function<juce::String (int)>& name)
{
    for (int id = first; id <= last; ++id)
        box.addItem (name (id), id);
}
} // namespace

void ExternalMixerSetupWindow::styleOtherPages()
{
    // Singer setup
    styleSetupLabel (singerSetupHeading, accent, 14.0f, true);
    styleSetupLabel (singerSetupSummaryLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);
    singerSetupSummaryLabel.setMinimumHorizontalScale (0.62f);
    for (auto* l : { &singerProfileLabel, &micInputLabel, &vocalChannelLabel, &vocalProfileLabel, &routingLabel,
                     &fxFeedLabel, &fxRackSlotLabel, &smartEffectLabel })
        styleSetupLabel (*l, juce::Colours::white.withAlpha (0.62f), 9.5f, true);
    singerUseGlobalRackToggle.setTooltip ("Saved immediately per singer and XR/MR mixer model. New songs inherit this and the FX1-FX4 Use choices; only send dB amounts are per-song.");
    vocalProfileBox.setTooltip ("Choose a reusable Dazod Vocal Profile. FLOW users can create one by singing through the FLOW USB audio input or by importing an a cappella recording.");
    routingBox.addItem ("Direct vocal channel", 1);
    routingBox.addItem ("Parallel / gated FX channel", 2);
    fillIds (fxRackSlotBox, 1, 4, [] (int id) { return "FX " + juce::String (id); });
    smartEffectBox.addItem ("Auto - reverb", 1);
    smartEffectBox.addItem ("Auto - reverb + delay", 2);
    smartEffectBox.addItem ("Auto - delays only", 4);
    smartEffectBox.addSeparator();
    addXAirEffectTypes (smartEffectBox);
    styleSetupLabel (singerFxHeading, accent, 12.5f, true);
}

//==============================================================================
// What each page shows, the tab colours and the texts of the mixer family.
void ExternalMixerSetupWindow::updateVoiceSectionTexts()
{
    smartFxPage.rebuildRackChoicesForKind();

    MixerVisibilityInput in;
    in.mixerKind = getMixerKindIndex();
    in.page = session.getPage();
    in.advancedEqOpen = backingEqPage.getState().advancedEqOpen;
    in.parallelRouting = routingBox.getSelectedId() == 2;
    in.advancedFxEditorOpen = smartFxPage.isAdvancedFxEditorOpen();
    in.advancedFxWindowVisible = smartFxPage.isAdvancedFxWindowVisible();
    in.reverbWetEqPreset = reverbWetEqPreset.load();
    const auto v = computeMixerVisibility (in);

    for (int i = 0; i < numMixerControls; ++i)
        if (isVoiceSectionControl ((MixerControl) i))
            controlTable[(size_t) i]->setVisible (v.isVisible ((MixerControl) i));

    tabMixer.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::mixer));
    tabSingerSetup.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::singerSetup));
    tabSmartFx.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::smartFx));
    tabBackingEq.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::backingEq));
    setUsable (tabSmartFx, v.smartFxTabEnabled);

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

    updateSingerSetupSummary();
    updateLiveDeliveryText();
    backingEqPage.refresh();
    resized();
    for (int i = 0; i < numMixerControls; ++i)
        if (v.zeroBounds[(size_t) i])
            controlTable[(size_t) i]->setBounds ({});
    repaint();
}
