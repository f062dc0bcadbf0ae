// The MIXER page's live control: the mixer kind and its connection row, the FLOW 8 outputs and
// the settings handed to the window's own controller.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixerui/MixerWindowLook.h"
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
    if (stripsPage.getNumStrips() > 0 && session.getKind() != DazodExternalMixerKind::none)
        w.song = collectSongState (session.getKind());

    // The strips page hears the new kind and rebuilds its strips from the song.
    const auto kind = mixerKindForBoxId (mixerKindBox.getSelectedId());
    w.song.kind = kind;
    session.setKind (kind);

    updateMixerModeDescription();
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
    in.useGlobalRackForSong = smartFxPage.useGlobalRackToggle.getToggleState();
    in.routingId = routingBox.getSelectedId();
    in.singerProfileId = singerProfileBox.getSelectedId();
    in.singerSetupPageOnItsOwn = showsSingerPageAlone (session.getPage());
    in.voiceCaptureRunning = state.voiceCaptureRunning;
    in.acappellaImportRunning = libraryView.isImportRunning();
    in.captureInputOpen = isCaptureCallbackAdded();
    const auto e = mixerKindEnablement (in);

    smartFxPage.showEnablement (e);
    setUsable (singerProfileBox, e.singerProfileBox);
    setUsable (micInputBox, e.micInputBox);
    setUsable (vocalChannelBox, e.vocalChannelBox);
    setUsable (routingBox, e.routingBox);
    setUsable (singerUseGlobalRackToggle, e.singerUseGlobalRackToggle);
    setUsable (vocalProfileBox, e.vocalProfileBox);
    setUsable (fxFeedBox, e.fxFeedBox);
    setUsable (fxRackSlotBox, e.fxRackSlotBox);
    setUsable (smartEffectBox, e.smartEffectBox);
    refreshFxParameterControls();
    setUsable (*getControl (MixerControl::createProfileButton), e.createProfile);
    setUsable (*getControl (MixerControl::importAcappellaButton), e.importAcappella);

    updateDynamicsEnablement();
    resized();
    repaint();
}
