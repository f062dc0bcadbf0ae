// The window's side of its working state: what the controls hold goes in, the selected singer
// and rack slot come back out into the controls.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerValueText.h"
#include "mixerlink/XAirModelTables.h"
#include "song/XAirFxCatalogue.h"

namespace
{

juce::ComboBox& choiceBox (const std::array<juce::Component*, numMixerControls>& table, int slotIndex)
{
    return *static_cast<juce::ComboBox*> (table[(size_t) mixerControlAt (MixerControl::slotChoice1, slotIndex)]);
}
} // namespace

void ExternalMixerSetupWindow::setUsable (juce::Component& control, bool usable)
{
    control.setEnabled (usable && pendingControls.count (&control) == 0);
}

MixerControlValues ExternalMixerSetupWindow::readControlValues() const
{
    MixerControlValues v;
    v.mixerKindId = mixerKindBoxId (currentKind());
    v.recallOnPlay = connectionPanel.getRecallOnPlay();
    v.mixerIp = connectionPanel.getMixerAddress();
    v.flow8OutputId = connectionPanel.getFlow8OutputId();
    v.strips = stripsPage.readStripValues();

    v.singerProfileId = singerProfileBox.getSelectedId();
    v.vocalChannelId = vocalChannelBox.getSelectedId();
    v.includeGate = includeGateToggle.getToggleState();
    v.includeCompressor = includeCompressorToggle.getToggleState();
    v.recallDynamics = recallDynamicsToggle.getToggleState();
    v.micInputId = micInputBox.getSelectedId();
    v.singerUseGlobalRack = singerUseGlobalRackToggle.getToggleState();
    for (int k = 0; k < 4; ++k)
    {
        const auto& use = *static_cast<const juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, k)]);
        auto& row = v.sendRows[(size_t) k];
        row.use = use.getToggleState();
        row.useEnabled = use.isEnabled();
        row.sendDb = (float) smartFxPage.sendSliders[(size_t) k]->getValue();
        row.sliderEnabled = smartFxPage.sendSliders[(size_t) k]->isEnabled();
    }

    v.useGlobalRack = smartFxPage.useGlobalRackToggle.getToggleState();
    v.recallGlobalRack = smartFxPage.recallGlobalRackToggle.getToggleState();
    for (int k = 0; k < 4; ++k)
        v.slotChoiceIds[(size_t) k] = choiceBox (controlTable, k).getSelectedId();
    v.routingId = routingBox.getSelectedId();
    v.fxFeedId = fxFeedBox.getSelectedId();
    v.fxRackSlotId = fxRackSlotBox.getSelectedId();
    v.smartEffectId = smartEffectBox.getSelectedId();
    v.sendDb = (float) smartFxPage.selectedSlotSendSlider.getValue();
    for (int i = 0; i < smartFxPage.fxParameterCount; ++i)
        v.fxParameters.push_back ((float) smartFxPage.fxParameterSliders[(size_t) i].getValue());
    return v;
}

//==============================================================================
// Collection

DazodExternalMixerGlobalSettings ExternalMixerSetupWindow::collectGlobalSettings()
{
    if (getMixerKindIndex() == 1 && showsSingerSetup (session.getPage()))
        storeSingerSetup (false);
    return ::collectGlobalSettings (session.working, readControlValues());
}

DazodExternalMixerSongState ExternalMixerSetupWindow::getSongState()
{
    return collectSongState (currentKind());
}

DazodExternalMixerSongState ExternalMixerSetupWindow::collectSongState (DazodExternalMixerKind kind)
{
    return ::collectSongState (session.working, readControlValues(), kind);
}

DazodSmartVocalDynamicsState ExternalMixerSetupWindow::collectVocalDynamicsState() const
{
    return ::collectVocalDynamicsState (session.working, readControlValues());
}

DazodSmartVocalSpaceState ExternalMixerSetupWindow::collectVocalSpaceState() const
{
    return ::collectVocalSpaceState (session.working, readControlValues());
}

void ExternalMixerSetupWindow::storeSingerSendControls()
{
    ::storeSingerSendControls (session.working, readControlValues());
}

void ExternalMixerSetupWindow::ensureSingerSlotConfigured (int slot)
{
    ::ensureSingerSlotConfigured (session.working, slot);
}

DazodSingerProfile* ExternalMixerSetupWindow::singerProfileForSlot (int slot)
{
    return ::singerProfileForSlot (session.working, currentKind(), slot);
}

//==============================================================================
// Singer slots and the rack

int ExternalMixerSetupWindow::currentMixerModelIndex() const
{
    return ::currentMixerModelIndex (session.working);
}

juce::String ExternalMixerSetupWindow::currentMixerModelName() const
{
    return ::currentMixerModelName (currentMixerModelIndex());
}

DazodSingerMixerSetup& ExternalMixerSetupWindow::currentModelMixerSetup (DazodSingerProfile& profile) const
{
    return ::currentModelMixerSetup (profile, currentMixerModelIndex());
}

bool ExternalMixerSetupWindow::selectSingerSlot (int singerSlot, int fxSlot)
{
    return ::selectSingerSlot (session.working, singerSlot, fxSlot);
}

void ExternalMixerSetupWindow::reloadSelectionControls()
{
    RefreshingControls loading (state.refreshingControls);
    refreshFxRackControls();
    loadDynamicsControls();
    vocalLeadSlider.setValue (session.working.settings.preferredVocalLeadDb, juce::dontSendNotification);
    updateMixerKindEnablement();
    updateDynamicsEnablement();
    updateVocalProfileStatus();
    updateSingerLevelStatus();
    smartFxPage.updateFxSlotEditButtons();
    refreshFxSlotChoices();
    updateGlobalSingerSetupHeader();
}

void ExternalMixerSetupWindow::selectSingerAndFxSlot (int singerSlot, int fxSlot)
{
    ::selectSingerAndFxSlot (session.working, currentKind(), singerSlot, fxSlot);
    pushGlobalSettingsToController (false);
    reloadSelectionControls();
}

void ExternalMixerSetupWindow::loadSingerVoiceProfile (int slot)
{
    ::loadSingerVoiceProfile (session.working, slot);
    pushGlobalSettingsToController (false);
}

void ExternalMixerSetupWindow::makeDefaultSingerMixerSetup (DazodSingerProfile& profile, int slot)
{
    ::makeDefaultSingerMixerSetup (profile, slot, session.working.song);
}

int ExternalMixerSetupWindow::applySingerMixerSetup (int singerSlot)
{
    return (int) ::applySingerMixerSetup (session.working, currentKind(), singerSlot);
}

void ExternalMixerSetupWindow::selectDefaultSinger (bool alreadySelected)
{
    if (! alreadySelected && ! ::selectDefaultSinger (session.working, currentKind()))
        return;

    pushGlobalSettingsToController (false);
    reloadSelectionControls();
    loadSingerMixerSetupControls();
    refreshFxSlotChoices();
    updateSingerSetupSummary();
}

void ExternalMixerSetupWindow::loadDefaultOrSelectedSinger()
{
    if (session.working.settings.defaultSingerConfigured)
        selectDefaultSinger();
    else
        loadSingerMixerSetupControls();
}

void ExternalMixerSetupWindow::showSingerSetupControlValues (const MixerControlValues& v)
{
    RefreshingControls loading (state.refreshingControls);
    singerProfileBox.setSelectedId (v.singerProfileId, juce::dontSendNotification);
    micInputBox.setSelectedId (v.micInputId, juce::dontSendNotification);
    vocalChannelBox.setSelectedId (v.vocalChannelId, juce::dontSendNotification);
    fxFeedBox.setSelectedId (v.fxFeedId, juce::dontSendNotification);
    routingBox.setSelectedId (v.routingId, juce::dontSendNotification);
    includeGateToggle.setToggleState (v.includeGate, juce::dontSendNotification);
    includeCompressorToggle.setToggleState (v.includeCompressor, juce::dontSendNotification);
    recallDynamicsToggle.setToggleState (v.recallDynamics, juce::dontSendNotification);
    singerUseGlobalRackToggle.setToggleState (v.singerUseGlobalRack, juce::dontSendNotification);

    for (int k = 0; k < 4; ++k)
    {
        const auto& row = v.sendRows[(size_t) k];
        auto& label = *static_cast<juce::Label*> (controlTable[(size_t) mixerControlAt (MixerControl::sendLabel1, k)]);
        auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, k)]);
        auto& slider = *smartFxPage.sendSliders[(size_t) k];
        label.setText ("FX" + juce::String (k + 1) + " - singer slot", juce::dontSendNotification);
        setUsable (use, row.useEnabled);
        use.setToggleState (row.use, juce::dontSendNotification);
        slider.setRange (-60.0, 0.0, 0.1);
        slider.setValue (row.sendDb, juce::dontSendNotification);
        setUsable (slider, row.sliderEnabled);
    }
}

void ExternalMixerSetupWindow::loadSingerMixerSetupControls()
{
    auto v = readControlValues();
    if (v.singerProfileId <= 0)
        v.singerProfileId = session.working.selectedSingerSlot;
    ::loadSingerMixerSetupControls (session.working, currentKind(), v);
    if (currentKind() == DazodExternalMixerKind::xair)
        showSingerSetupControlValues (v);
}

void ExternalMixerSetupWindow::loadDynamicsControls()
{
    auto v = readControlValues();
    ::loadDynamicsControls (session.working, currentKind(), v);
    if (currentKind() == DazodExternalMixerKind::xair)
        vocalChannelBox.setSelectedId (v.vocalChannelId, juce::dontSendNotification);
    includeGateToggle.setToggleState (v.includeGate, juce::dontSendNotification);
    includeCompressorToggle.setToggleState (v.includeCompressor, juce::dontSendNotification);
    recallDynamicsToggle.setToggleState (v.recallDynamics, juce::dontSendNotification);
    vocalLeadSlider.setValue (session.working.settings.preferredVocalLeadDb, juce::dontSendNotification);
}

void ExternalMixerSetupWindow::showRackControlValues (const MixerControlValues& v)
{
    smartFxPage.useGlobalRackToggle.setToggleState (v.useGlobalRack, juce::dontSendNotification);
    smartFxPage.recallGlobalRackToggle.setToggleState (v.recallGlobalRack, juce::dontSendNotification);
    singerProfileBox.setSelectedId (v.singerProfileId, juce::dontSendNotification);
    routingBox.setSelectedId (v.routingId, juce::dontSendNotification);
    fxFeedBox.setSelectedId (v.fxFeedId, juce::dontSendNotification);
    fxRackSlotBox.setSelectedId (v.fxRackSlotId, juce::dontSendNotification);
    smartEffectBox.setSelectedId (v.smartEffectId, juce::dontSendNotification);
}

void ExternalMixerSetupWindow::refreshFxRackControls()
{
    auto v = readControlValues();
    ::loadFxRackControls (session.working, v);
    showRackControlValues (v);
    refreshFxParameterControls();
    smartFxPage.selectedSlotSendSlider.setValue (v.sendDb, juce::dontSendNotification);
    for (int i = 0; i < smartFxPage.fxParameterCount && i < (int) v.fxParameters.size(); ++i)
        smartFxPage.fxParameterSliders[(size_t) i].setValue (v.fxParameters[(size_t) i], juce::dontSendNotification);
}

void ExternalMixerSetupWindow::refreshFxParameterControls()
{
    RefreshingControls loading (state.refreshingControls);
    const int type = fxParameterType (session.working.song.space, smartEffectBox.getSelectedId());
    const auto sliders = ::fxParameterSliders (type);
    const auto definitions = buildXAirFxParameterCatalogue (type);
    smartFxPage.fxParameterCount = (int) sliders.size();

    for (int i = 0; i < (int) smartFxPage.fxParameterSliders.size(); ++i)
    {
        auto& knob = smartFxPage.fxParameterSliders[(size_t) i];
        knob.setVisible (i < smartFxPage.fxParameterCount);
        if (i >= smartFxPage.fxParameterCount)
            continue;

        const auto& s = sliders[(size_t) i];
        const double previous = knob.getValue();
        knob.setTextValueSuffix ({});
        knob.setRange (s.minimum, s.maximum, s.interval);
        if (s.skewMidPoint.has_value())
            knob.setSkewFactorFromMidPoint (*s.skewMidPoint);
        else
            knob.setSkewFactor (1.0);
        knob.textFromValueFunction = makeFxParameterValueText (definitions.getReference (i));
        knob.setTooltip (s.tooltip);
        knob.setValue (juce::jlimit (s.minimum, s.maximum, previous), juce::dontSendNotification);
        knob.updateText();
    }
    resized();
}

void ExternalMixerSetupWindow::updateDynamicsEnablement()
{
    const auto e = dynamicsEnablement (readControlValues(), state.autoGainActive);
    setUsable (includeGateToggle, e.gate);
    setUsable (vocalLeadSlider, e.vocalLead);
    setUsable (includeCompressorToggle, e.compressor);
    setUsable (recallDynamicsToggle, e.recallDynamics);
    setUsable (designDynamicsButton, e.designDynamics);
    setUsable (autoVocalGainButton, e.autoVocalGain);
    resized();
}

void ExternalMixerSetupWindow::adoptMixerChannelNames()
{
    const auto channelName = [this] (int channel, juce::String& name) { return controller->getChannelName (channel, name); };
    const bool changed = ::adoptMixerChannelNames (session.working, currentKind(), controller->isMonitorRunning(), channelName);

    juce::String reported;
    if (currentKind() == DazodExternalMixerKind::xair)
        for (int n = 1; n <= 16; ++n)
            if (juce::String name; channelName (n, name))
                reported << n << '=' << name.trim() << '\n';
    const bool namesMoved = reported != channelNamesShown;
    channelNamesShown = reported;

    if (changed || namesMoved)
    {
        updateGlobalSingerSetupHeader();
        updateVocalProfileStatus();
    }
}
