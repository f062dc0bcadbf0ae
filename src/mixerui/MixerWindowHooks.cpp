// What each control does when the performer changes it, besides the buttons and the pages' own
// controls: the dynamics; and what the singer set-up page's handlers ask of the window.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"

void ExternalMixerSetupWindow::installControlCallbacks()
{
    installDynamicsHooks();
}

//==============================================================================
// Singer set-up: the page's controls have their own handlers; what they ask of the window.
void ExternalMixerSetupWindow::followFxSelection (bool slotChanged)
{
    smartFxPage.forgetLiveFxSyncReading();
    smartFxPage.syncLiveFxControls();
    if (slotChanged)
        smartFxPage.updateFxSlotEditButtons();
}

void ExternalMixerSetupWindow::showSingerDynamics()
{
    updateDynamicsEnablement();
    updateSingerLevelStatus();
}

void ExternalMixerSetupWindow::routingChanged()
{
    updateVoiceSectionTexts();
    resized();
}

//==============================================================================
// Dynamics
void ExternalMixerSetupWindow::installDynamicsHooks()
{
    // Dynamics toggles store even while the window refills them: their state is the singer's.
    const auto dynamicsToggled = [this] (bool gateOrCompressor)
    {
        singerSetupPage.storeSingerOnSingerPage();
        if (gateOrCompressor)
            updateDynamicsEnablement();
        updateSingerLevelStatus();
    };
    includeGateToggle.onClick = [dynamicsToggled] { dynamicsToggled (true); };
    includeCompressorToggle.onClick = [dynamicsToggled] { dynamicsToggled (true); };
    recallDynamicsToggle.onClick = [dynamicsToggled] { dynamicsToggled (false); };
    vocalLeadSlider.onValueChange = [this] { session.working.settings.preferredVocalLeadDb = (float) vocalLeadSlider.getValue(); };
}
