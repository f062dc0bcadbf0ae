// The window's side of its working state: what the controls hold goes in, the selected singer
// and rack slot come back out into the controls.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerValueText.h"
#include "mixerlink/XAirModelTables.h"
#include "song/XAirFxCatalogue.h"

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

    singerSetupPage.readValues (v);
    vocalDynamicsSection.readValues (v);
    smartFxPage.readValues (v);
    return v;
}

//==============================================================================
// Collection

DazodExternalMixerGlobalSettings ExternalMixerSetupWindow::collectGlobalSettings()
{
    if (getMixerKindIndex() == 1 && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);
    return ::collectGlobalSettings (session.working, readControlValues());
}

DazodExternalMixerSongState ExternalMixerSetupWindow::collectSongState (DazodExternalMixerKind kind)
{
    return ::collectSongState (session.working, readControlValues(), kind);
}

void ExternalMixerSetupWindow::storeSingerSendControls()
{
    ::storeSingerSendControls (session.working, readControlValues());
}

//==============================================================================
// Singer slots and the rack

void ExternalMixerSetupWindow::reloadSelectionControls()
{
    RefreshingControls loading (state.refreshingControls);
    smartFxPage.refreshFxRackControls();
    vocalDynamicsSection.loadDynamicsControls();
    updateMixerKindEnablement();
    vocalDynamicsSection.updateEnablement();
    singerSetupPage.updateVocalProfileStatus();
    vocalDynamicsSection.updateSingerLevelStatus();
    smartFxPage.updateFxSlotEditButtons();
    smartFxPage.refreshFxSlotChoices();
    singerSetupPage.updateGlobalSingerSetupHeader();
}

void ExternalMixerSetupWindow::selectSingerAndFxSlot (int singerSlot, int fxSlot)
{
    ::selectSingerAndFxSlot (session.working, currentKind(), singerSlot, fxSlot);
    connectionPanel.pushSettings (false);
    reloadSelectionControls();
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
        singerSetupPage.updateGlobalSingerSetupHeader();
        singerSetupPage.updateVocalProfileStatus();
    }
}
