// The mixer kind as the window follows it: a kind chosen, and what each kind enables.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixerui/MixerWindowLook.h"

void ExternalMixerSetupWindow::mixerKindChosen (DazodExternalMixerKind kind)
{
    // Before the kind changes, the strips are collected into the working song under the old kind,
    // but only when strips exist and the old kind is not none; otherwise the working song is kept
    // and only its kind is replaced.
    auto& w = session.working;
    if (stripsPage.getNumStrips() > 0 && session.getKind() != DazodExternalMixerKind::none)
        w.song = collectSongState (session.getKind());

    // The strips page hears the new kind and rebuilds its strips from the song.
    w.song.kind = kind;
    // The song already carries the new kind when the session is told, so the strips page rebuilds
    // from a song of the right kind.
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
    // The inputs come from the current kind, the Smart FX rack choice, the singer page's routing
    // and profile, the page shown, the capture and import states; one enablement result then
    // drives both pages and the two buttons.
    MixerKindEnablementInputs in;
    in.kind = currentKind();
    in.useGlobalRackForSong = smartFxPage.isUsingGlobalRack();
    MixerControlValues page;
    singerSetupPage.readValues (page);
    in.routingId = page.routingId;
    in.singerProfileId = page.singerProfileId;
    in.singerSetupPageOnItsOwn = showsSingerPageAlone (session.getPage());
    in.voiceCaptureRunning = state.voiceCaptureRunning;
    in.acappellaImportRunning = libraryView.isImportRunning();
    in.captureInputOpen = isCaptureCallbackAdded();
    const auto e = mixerKindEnablement (in);

    smartFxPage.showEnablement (e);
    singerSetupPage.showEnablement (e);
    smartFxPage.refreshFxParameterControls();
    setUsable (*getControl (MixerControl::createProfileButton), e.createProfile);
    setUsable (*getControl (MixerControl::importAcappellaButton), e.importAcappella);

    vocalDynamicsSection.updateEnablement();
    // Layout and painting are redone after every enablement change, since the pages may show or
    // hide parts.
    resized();
    repaint();
}
