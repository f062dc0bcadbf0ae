// The mixer kind as the window follows it: a kind chosen, and what each kind enables.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixerui/MixerWindowLook.h"

void ExternalMixerSetupWindow::mixerKindChosen (DazodExternalMixerKind kind)
{
    auto& w = session.working;
    if (stripsPage.getNumStrips() > 0 && session.getKind() != DazodExternalMixerKind::none)
        w.song = collectSongState (session.getKind());

    // The strips page hears the new kind and rebuilds its strips from the song.
    w.song.kind = kind;
    session.setKind (kind);

    updateMixerModeDescription();
    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::updateMixerModeDescription()
{
    connectionPanel.showKind();
    setUsable (sendSongButton, mixerConnectionRow (currentKind()).recallControlsEnabled);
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
