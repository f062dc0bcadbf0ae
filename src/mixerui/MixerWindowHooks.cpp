// What each control does when the performer changes it, besides the buttons: the singer set-up and the rack.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"

void ExternalMixerSetupWindow::installControlCallbacks()
{
    installSingerHooks();
}

//==============================================================================
// Singer set-up
void ExternalMixerSetupWindow::storeSingerOnSingerPage()
{
    if (showsSingerSetup (session.getPage()))
        storeSingerSetup (true);
}

void ExternalMixerSetupWindow::installSingerHooks()
{
    // Hooks that ignore the values the window itself loads into their controls.
    const auto guarded = [this] (std::function<void()> action)
    {
        return [this, action = std::move (action)]
        {
            if (! state.refreshingControls)
                action();
        };
    };

    singerProfileBox.onChange = guarded ([this]
    {
        storeSingerSendControls();
        const int id = singerProfileBox.getSelectedId();
        const int slot = id > 0 ? juce::jmin (id, session.working.singerSlotCount) : 1;
        selectSingerAndFxSlot (slot, session.working.selectedFxSlot);
        if (showsSingerSetup (session.getPage()) && currentKind() == DazodExternalMixerKind::xair)
            loadSingerMixerSetupControls();
        smartFxPage.forgetLiveFxSyncReading();
        smartFxPage.syncLiveFxControls();
        updateSingerSetupSummary();
    });
    micInputBox.onChange = guarded ([this]
    {
        storeSingerOnSingerPage();
        updateSingerSetupSummary();
    });
    vocalChannelBox.onChange = guarded ([this]
    {
        storeSingerOnSingerPage();
        vocalDynamicsSection.updateEnablement();
        vocalDynamicsSection.updateSingerLevelStatus();
        updateSingerSetupSummary();
    });
    singerUseGlobalRackToggle.onClick = guarded ([this]
    {
        if (showsSingerSetup (session.getPage()))
        {
            storeSingerSetup (false);
            sendSingerFxSendLive (true);
            storeSingerSetup (true);
        }
        refreshFxSlotChoices();
        updateSingerSetupSummary();
    });
    vocalProfileBox.onChange = guarded ([this]
    {
        if (currentKind() != DazodExternalMixerKind::flow8)
            return;
        const int n = juce::jlimit (1, 7, session.working.selectedSingerSlot);
        const int id = vocalProfileBox.getSelectedId();
        auto& singer = session.working.song.singers[(size_t) n - 1];
        singer.profileSourceChannel = id > 1000 ? juce::jlimit (1, 64, id - 1000) : 0;
        singer.configured = true;
        updateVocalProfileStatus();
    });
    routingBox.onChange = [this]
    {
        if (! state.refreshingControls)
        {
            sendSingerFxSendLive (false);
            storeSingerOnSingerPage();
        }
        updateMixerKindEnablement();
        updateVoiceSectionTexts();
        resized();
        updateSingerSetupSummary();
    };
    fxFeedBox.onChange = guarded ([this]
    {
        sendSingerFxSendLive (false);
        storeSingerOnSingerPage();
        updateSingerSetupSummary();
    });
    fxRackSlotBox.onChange = guarded ([this]
    {
        storeSingerSendControls();
        selectSingerAndFxSlot (session.working.selectedSingerSlot, juce::jlimit (1, 4, fxRackSlotBox.getSelectedId()));
        smartFxPage.forgetLiveFxSyncReading();
        smartFxPage.syncLiveFxControls();
        smartFxPage.updateFxSlotEditButtons();
    });
}
