// What each of the window's action buttons does.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"

#include <utility>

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

// Each of the frame's buttons has its own handler; the pages' buttons have theirs.
void ExternalMixerSetupWindow::setUpFrameButtons()
{
    analyseAudioButton.onClick = [this] { requestWholeSongAnalysis(); };
    testPlayButton.onClick = [this]
    {
        const auto result = commitWithSend (false);
        if (result.failed())
            connectionPanel.showStatus (result.getErrorMessage(), MixerWindowLook::failure);
        else if (state.callbacks.testPlaySong != nullptr)
            state.callbacks.testPlaySong (true);
    };
    stopButton.onClick = [this]
    {
        if (state.callbacks.testPlaySong != nullptr)
            state.callbacks.testPlaySong (false);
    };

    // Leaving for a page other than the singer page stores what the singer page shows.
    const std::pair<juce::TextButton*, MixerPage> tabs[] { { &tabMixer, MixerPage::mixer },
                                                           { &tabSmartFx, MixerPage::smartFx },
                                                           { &tabBackingEq, MixerPage::backingEq } };
    for (const auto& [tab, page] : tabs)
        tab->onClick = [this, page = page]
        {
            singerSetupPage.storeSingerOnSingerPage();
            session.setPage (page);
        };
    tabSingerSetup.onClick = [this]
    {
        backingEqPage.closeAdvancedView();
        session.setPage (MixerPage::singerSetup);
    };
    saveSingerProfileButton.onClick = [this] { singerSetupPage.saveSingerProfile(); };

    saveCloseButton.onClick = [this]
    {
        const auto result = commitWithSend (false);
        if (result.failed())
            connectionPanel.showStatus (result.getErrorMessage(), MixerWindowLook::failure);
        else
            endDialog (1);
    };
    sendSongButton.onClick = [this]
    {
        const auto result = commitWithSend (true);
        const int kind = getMixerKindIndex();
        if (result.wasOk())
        {
            smartFxPage.songSentToMixer();
            // Sends to a network mixer do not fail when nothing is there: say so when it never answered.
            if (kind == 1 && ! controller->isMixerAnswering())
                connectionPanel.showStatus ("SONG MIXER SETTINGS SENT - the mixer has not answered yet: check its IP address and CONNECT / TEST",
                                            MixerWindowLook::waiting);
            else
                connectionPanel.showStatus ("SONG MIXER SETTINGS SENT OK", MixerWindowLook::success);
        }
        else
        {
            connectionPanel.showStatus (result.getErrorMessage(), MixerWindowLook::failure);
        }
    };
    cancelButton.onClick = [this] { endDialog (0); };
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

