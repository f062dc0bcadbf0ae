// What each of the window's action buttons does.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"

using namespace MixerWindowLook;

// The window's commits are the session's: what the controls show goes into it first, then the
// session collects and stores, as it does for the one-click run.
juce::Result ExternalMixerSetupWindow::commitWithSend (bool sendToMixer)
{
    if (currentKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);
    session.controls = readControlValues();
    return session.commit (sendToMixer);
}

void ExternalMixerSetupWindow::endDialog (int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void ExternalMixerSetupWindow::buttonClicked (juce::Button* button)
{
    auto& s = state;

    if (button == &analyseAudioButton)
    {
        requestWholeSongAnalysis();
    }
    else if (button == &testPlayButton)
    {
        const auto result = commitWithSend (false);
        if (result.failed())
            connectionPanel.showStatus (result.getErrorMessage(), failure);
        else if (s.callbacks.testPlaySong != nullptr)
            s.callbacks.testPlaySong (true);
    }
    else if (button == &stopButton)
    {
        if (s.callbacks.testPlaySong != nullptr)
            s.callbacks.testPlaySong (false);
    }
    else if (button == &tabMixer || button == &tabSmartFx || button == &tabBackingEq)
    {
        singerSetupPage.storeSingerOnSingerPage();
        session.setPage (button == &tabMixer ? MixerPage::mixer : button == &tabSmartFx ? MixerPage::smartFx : MixerPage::backingEq);
    }
    else if (button == &tabSingerSetup)
    {
        backingEqPage.closeAdvancedView();
        session.setPage (MixerPage::singerSetup);
    }
    else if (button == &saveSingerProfileButton)
    {
        singerSetupPage.saveSingerProfile();
    }
    else if (button == &saveCloseButton)
    {
        const auto result = commitWithSend (false);
        if (result.failed())
            connectionPanel.showStatus (result.getErrorMessage(), failure);
        else
            endDialog (1);
    }
    else if (button == &sendSongButton)
    {
        const auto result = commitWithSend (true);
        const int kind = getMixerKindIndex();
        if (result.wasOk())
        {
            smartFxPage.songSentToMixer();
            // Sends to a network mixer do not fail when nothing is there: say so when it never answered.
            if (kind == 1 && ! controller->isMixerAnswering())
                connectionPanel.showStatus ("SONG MIXER SETTINGS SENT - the mixer has not answered yet: check its IP address and CONNECT / TEST", waiting);
            else
                connectionPanel.showStatus ("SONG MIXER SETTINGS SENT OK", success);
        }
        else
        {
            connectionPanel.showStatus (result.getErrorMessage(), failure);
        }
    }
    else if (button == &cancelButton)
    {
        endDialog (0);
    }
}

//==============================================================================
// CONNECT / TEST reached the mixer: the singers it has, its channel names, what each page shows.
void ExternalMixerSetupWindow::mixerAnswered (DazodExternalMixerKind kind)
{
    if (kind == DazodExternalMixerKind::xair)
    {
        session.working.singerSlotCount = controller->xairChannelCount();
        adoptMixerChannelNames();
        smartFxPage.updateFxSlotStatusLabels();
        singerSetupPage.updateGlobalSingerSetupHeader();
        singerSetupPage.loadDefaultOrSelectedSinger();
        if (session.working.selectedSingerSlot > session.working.singerSlotCount)
            selectSingerAndFxSlot (1, session.working.selectedFxSlot);
        stripsPage.refreshGainSections();
        updateMixerKindEnablement();
    }
    else if (kind == DazodExternalMixerKind::flow8)
    {
        session.working.singerSlotCount = 7;
        singerSetupPage.updateGlobalSingerSetupHeader();
        if (session.working.selectedSingerSlot > 7)
            selectSingerAndFxSlot (1, juce::jmin (session.working.selectedFxSlot, 2));
        stripsPage.refreshGainSections();
        smartFxPage.updateFxSlotEditButtons();
        smartFxPage.refreshFxSlotChoices();
        updateMixerKindEnablement();
        vocalDynamicsSection.updateSingerLevelStatus();
    }
}

