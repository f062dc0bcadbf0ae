// The MIXER page's live control: the mixer kind and its connection row, the FLOW 8 outputs,
// the settings handed to the window's own controller, and the source strips.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/SourceStrip.h"
#include "platform/MidiBackend.h"

void ExternalMixerSetupWindow::pushGlobalSettingsToController (bool startMonitor)
{
    pushSettingsToController (*controller, session.working.settings, mixerIpEditor.getText(),
                              flow8OutputForId (session.working.flow8Outputs, flow8OutputBox.getSelectedId()),
                              currentKind(), startMonitor);
}

void ExternalMixerSetupWindow::refreshFlow8MidiOutputs()
{
    auto devices = services.midiBackend != nullptr ? services.midiBackend->getAvailableOutputs()
                                                   : juce::MidiOutput::getAvailableDevices();
    session.working.flow8Outputs = devices;
    const auto choice = chooseFlow8Output (devices, session.working.settings.flow8MidiIdentifier, session.working.settings.flow8MidiName);

    flow8OutputBox.clear (juce::dontSendNotification);
    for (const auto& item : choice.items)
        flow8OutputBox.addItem (item.text, item.id);
    flow8OutputBox.setSelectedId (choice.selectedId, juce::dontSendNotification);
}

void ExternalMixerSetupWindow::mixerKindChanged()
{
    // The one place the kind is read from its box: the session holds it from here on.
    auto& w = session.working;
    if (! sourceStrips.isEmpty() && session.getKind() != DazodExternalMixerKind::none)
        w.song = collectSongState (session.getKind());

    const auto kind = mixerKindForBoxId (mixerKindBox.getSelectedId());
    session.setKind (kind);
    w.song.kind = kind;

    updateMixerModeDescription();
    rebuildSourceStrips();
    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::updateMixerModeDescription()
{
    const auto kind = currentKind();
    const auto row = mixerConnectionRow (kind);
    mixerIpLabel.setVisible (row.ipVisible);
    mixerIpEditor.setVisible (row.ipVisible);
    flow8MidiLabel.setVisible (row.flow8OutputVisible);
    flow8OutputBox.setVisible (row.flow8OutputVisible);
    connectButton.setVisible (row.connectVisible);
    setUsable (recallOnPlayToggle, row.recallControlsEnabled);
    setUsable (sendSongButton, row.recallControlsEnabled);

    connectionStatusLabel.setText (mixerModeDescription (kind), juce::dontSendNotification);
    connectionStatusLabel.setColour (juce::Label::textColourId, MixerWindowLook::mutedText);
    if (row.stopMonitor)
        controller->stopXAirMonitor();

    updateVoiceSectionTexts();
}

void ExternalMixerSetupWindow::updateMixerKindEnablement()
{
    MixerKindEnablementInputs in;
    in.kind = currentKind();
    in.useGlobalRackForSong = useGlobalRackToggle.getToggleState();
    in.routingId = routingBox.getSelectedId();
    in.singerProfileId = singerProfileBox.getSelectedId();
    in.singerSetupPageOnItsOwn = showsSingerPageAlone (session.getPage());
    in.voiceCaptureRunning = state.voiceCaptureRunning;
    in.acappellaImportRunning = libraryView.isImportRunning();
    in.captureInputOpen = isCaptureCallbackAdded();
    const auto e = mixerKindEnablement (in);

    setUsable (useGlobalRackToggle, e.useGlobalRackToggle);
    setUsable (singerProfileBox, e.singerProfileBox);
    setUsable (advancedFxButton, e.advancedFxButton);
    setUsable (viewFxSummaryButton, e.viewFxSummaryButton);
    setUsable (recallGlobalRackToggle, e.recallGlobalRackToggle);
    setUsable (micInputBox, e.micInputBox);
    setUsable (vocalChannelBox, e.vocalChannelBox);
    setUsable (routingBox, e.routingBox);
    setUsable (singerUseGlobalRackToggle, e.singerUseGlobalRackToggle);
    setUsable (vocalProfileBox, e.vocalProfileBox);
    setUsable (fxFeedBox, e.fxFeedBox);
    setUsable (fxRackSlotBox, e.fxRackSlotBox);
    setUsable (smartEffectBox, e.smartEffectBox);
    for (int k = 0; k < 4; ++k)
        setUsable (*controlTable[(size_t) mixerControlAt (MixerControl::slotChoice1, k)], e.slotChoiceBoxes[(size_t) k]);
    refreshFxParameterControls();
    for (auto& knob : fxParameterSliders)
        setUsable (knob, e.fxParameterSliders);
    setUsable (applyFxSlotButton, e.applyCurrentFxSlot);
    setUsable (selectedSlotSendSlider, e.sendSlider);
    setUsable (designRackButton, e.designGlobalRack);
    setUsable (autoSetFxSendsButton, e.autoSetSends);
    setUsable (*getControl (MixerControl::createProfileButton), e.createProfile);
    setUsable (*getControl (MixerControl::importAcappellaButton), e.importAcappella);

    updateDynamicsEnablement();
    resized();
    repaint();
}

//==============================================================================
// Source strips

void ExternalMixerSetupWindow::rebuildSourceStrips()
{
    sourceStrips.clear();
    const auto kind = currentKind();
    if (kind == DazodExternalMixerKind::none)
    {
        stripContainer.setSize (1, 1);
    }
    else
    {
        for (int i = 0; i < session.sourceNames.size(); ++i)
        {
            const auto recall = sourceStripStartRecall (session.working.song, session.working.multitrack, i);
            auto* strip = sourceStrips.add (new SourceStrip (session.sourceNames[i], *controller, windowClock(),
                                                             [this] { pushGlobalSettingsToController (false); }));
            installStripCallbacks (*strip);
            stripContainer.addAndMakeVisible (strip);
            loadStripControls (*strip, recall);
        }
    }
    resized();
    repaint();
}

void ExternalMixerSetupWindow::installStripCallbacks (SourceStrip& strip)
{
    auto* s = &strip;
    strip.externalControlToggle.onClick = [this, s] { updateSourceStripEnablement (*s); };
    strip.channelABox.onChange = [this, s] { updateStripGainReadback (*s); };
    strip.channelBBox.onChange = [this, s] { updateStripGainReadback (*s); };
    strip.gainModeBox.onChange = [this, s] { updateStripGainReadback (*s); };
    strip.fader.onValueChange = [this, s] { sendStripLiveFader (*s, false); };
    strip.fader.onDragEnd = [this, s] { sendStripLiveFader (*s, true); };
    strip.gainKnob.onValueChange = [this, s] { sendStripLiveGain (*s, false); };
    strip.gainKnob.onDragEnd = [this, s] { sendStripLiveGain (*s, true); };
    strip.liveGainButton.onClick = [this, s] { sendStripLiveGain (*s, true); };
    strip.muteButton.onClick = [this, s] { sendStripMute (*s); };
    strip.checkGainButton.onClick = [this, s]
    {
        s->pullControls();
        s->live.checkClicked (currentKind());
        s->showLive (currentKind());
    };
}

void ExternalMixerSetupWindow::fillStripChannelChoices (juce::ComboBox& box, int which, const DazodExternalMixerChannelRecall& recall)
{
    const auto kind = currentKind();
    box.clear (juce::dontSendNotification);
    for (const auto& item : stripChannelChoices (kind, which))
        box.addItem (item.text, item.id);
    box.setSelectedId (stripChannelIdFor (kind, which, which == 0 ? recall.channelA : recall.channelB), juce::dontSendNotification);
}

void ExternalMixerSetupWindow::loadStripControls (SourceStrip& strip, const DazodExternalMixerChannelRecall& recall)
{
    const auto kind = currentKind();
    fillStripChannelChoices (strip.channelABox, 0, recall);
    fillStripChannelChoices (strip.channelBBox, 1, recall);
    strip.live.load (kind, recall);
    strip.showLive (kind);
}

DazodExternalMixerChannelRecall ExternalMixerSetupWindow::stripChannelRecall (const SourceStrip& strip, int kind) const
{
    return ::stripChannelRecall (readStripValues (strip), (DazodExternalMixerKind) juce::jlimit (0, 2, kind));
}

void ExternalMixerSetupWindow::updateSourceStripEnablement (SourceStrip& strip)
{
    updateStripGainReadback (strip);
}

void ExternalMixerSetupWindow::updateStripGainReadback (SourceStrip& strip)
{
    strip.pullControls();
    strip.live.refreshGainSection (currentKind());
    strip.showLive (currentKind());
}

void ExternalMixerSetupWindow::setStripStatusLabel (SourceStrip& strip, const juce::String& text, juce::Colour colour)
{
    strip.live.status = { text, colour };
    strip.showLive (currentKind());
}

void ExternalMixerSetupWindow::showMixerResult (const juce::Result& result)
{
    if (result.wasOk())
        return;
    connectionStatusLabel.setText (result.getErrorMessage(), juce::dontSendNotification);
    connectionStatusLabel.setColour (juce::Label::textColourId, MixerWindowLook::failure);
}

void ExternalMixerSetupWindow::sendStripLiveGain (SourceStrip& strip, bool force)
{
    strip.pullControls();
    showMixerResult (strip.live.gainMoved (currentKind(), (float) strip.gainKnob.getValue(), force));
    strip.showLive (currentKind());
}

void ExternalMixerSetupWindow::sendStripLiveFader (SourceStrip& strip, bool force)
{
    strip.pullControls();
    showMixerResult (strip.live.faderMoved (currentKind(), (float) strip.fader.getValue(), force));
    strip.showLive (currentKind());
}

void ExternalMixerSetupWindow::sendStripMute (SourceStrip& strip)
{
    strip.pullControls();
    showMixerResult (strip.live.muteClicked (currentKind(), strip.muteButton.getToggleState()));
    strip.showLive (currentKind());
}

void ExternalMixerSetupWindow::updatePreFaderMeterStatus (SourceStrip& strip)
{
    strip.pullControls();
    const auto result = strip.live.tick (currentKind(), strip.fader.isMouseButtonDown(), strip.gainKnob.isMouseButtonDown(),
                                         session.working.multitrack, session.analysis);
    showMixerResult (result);
    strip.showLive (currentKind());
}

void ExternalMixerSetupWindow::finishGainCheck (SourceStrip& strip)
{
    // The live side finishes a check whose 8 s are up within its tick.
    updatePreFaderMeterStatus (strip);
}

void ExternalMixerSetupWindow::runStripTimerSteps()
{
    for (auto* strip : sourceStrips)
        updatePreFaderMeterStatus (*strip);
}
