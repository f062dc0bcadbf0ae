// What each control does when the performer changes it, besides the buttons: the venue, the singer set-up, the rack and the dynamics.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "smartvocal/LiveSpaceTranslation.h"

void ExternalMixerSetupWindow::installControlCallbacks()
{
    // MIXER page
    mixerKindBox.onChange = [this] { mixerKindChanged(); };
    mixerIpEditor.onReturnKey = [this] { pushGlobalSettingsToController (false); };
    mixerIpEditor.onFocusLost = [this] { pushGlobalSettingsToController (false); };
    flow8OutputBox.onChange = [this] { pushGlobalSettingsToController (false); };

    installVenueHooks();
    installSingerHooks();
    installDynamicsHooks();
}

//==============================================================================
// VENUE / LIVE SPACE: every change is handed to the host at once, which stores it.
void ExternalMixerSetupWindow::installVenueHooks()
{
    auto& live = session.liveSpace;

    useLiveSpaceToggle.onClick = [this, &live]
    {
        live.enabled = useLiveSpaceToggle.getToggleState();
        commitLiveSpaceControls();
        updateLiveDeliveryText();
        applyLiveSpaceToMixer();
    };
    venueSourceBox.onChange = [this] { venueSourceChanged(); };

    liveSpaceTrimSlider.onDragStart = [this] { liveSpaceTrimThrottle.dragStarted(); };
    liveSpaceTrimSlider.onValueChange = [this] { liveSpaceTrimChanged(); };
    liveSpaceTrimSlider.onDragEnd = [this] { liveSpaceTrimDragEnded(); };

    measurementInputBox.onChange = [this, &live]
    {
        live.measurementInputChannel = juce::jlimit (1, 16, measurementInputBox.getSelectedId());
        commitLiveSpaceControls();
    };
    micProfileBox.onChange = [this, &live]
    {
        live.micProfileId = juce::jlimit (1, 17, micProfileBox.getSelectedId());
        commitLiveSpaceControls();
        updateLiveDeliveryText();
    };
    wirelessBox.onChange = [this, &live]
    {
        live.wirelessProfileId = juce::jlimit (1, 6, wirelessBox.getSelectedId());
        commitLiveSpaceControls();
        updateLiveDeliveryText();
    };
    audienceBox.onChange = [this] { audienceLoadChanged(); };
    furnishingBox.onChange = [this] { furnishingChanged(); };
    reverbWetEqBox.onChange = [this]
    {
        // The wet EQ acts on the XR/MR reverbs only; any other family keeps it neutral.
        if (currentKind() != DazodExternalMixerKind::xair)
        {
            reverbWetEqPreset.store (1);
            reverbWetEqBox.setSelectedId (1, juce::dontSendNotification);
            return;
        }
        reverbWetEqPreset.store (juce::jlimit (1, 6, reverbWetEqBox.getSelectedId()));
        updateLiveDeliveryText();
        applyLiveSpaceToMixer();
    };
    venueNameEditor.onFocusLost = [this] { venueNameEdited(); };
}

void ExternalMixerSetupWindow::liveSpaceTrimChanged()
{
    session.liveSpace.manualTrimDb = (float) liveSpaceTrimSlider.getValue();
    if (liveSpaceTrimThrottle.valueChanged (windowClock().now()))
        storeAndResendLiveSpaceTrim();
    else
        updateLiveDeliveryText();
}

void ExternalMixerSetupWindow::liveSpaceTrimDragEnded()
{
    if (liveSpaceTrimThrottle.dragEnded())
        storeAndResendLiveSpaceTrim();
}

void ExternalMixerSetupWindow::storeAndResendLiveSpaceTrim()
{
    liveSpaceTrimThrottle.ran (windowClock().now());
    session.liveSpace.manualTrimDb = (float) liveSpaceTrimSlider.getValue();
    commitLiveSpaceControls();
    updateLiveDeliveryText();
    applyLiveSpaceToMixer();
}

void ExternalMixerSetupWindow::commitLiveSpaceControls()
{
    auto& live = session.liveSpace;
    const auto id = [] (const juce::ComboBox& box, int highest) { return juce::jlimit (1, highest, box.getSelectedId()); };

    live.enabled = useLiveSpaceToggle.getToggleState();
    live.manualTrimDb = (float) liveSpaceTrimSlider.getValue();
    live.measurementInputChannel = id (measurementInputBox, 16);
    live.micProfileId = id (micProfileBox, 17);
    live.wirelessProfileId = id (wirelessBox, 6);
    live.audienceLoadId = id (audienceBox, 4);
    live.furnishingId = id (furnishingBox, 4);
    const auto name = venueNameEditor.getText().trim();
    if (name.isNotEmpty())
        live.venueName = name;

    // The host answers whether the settings file took them.
    liveSpaceSaved = state.callbacks.onLiveSpaceChanged != nullptr ? state.callbacks.onLiveSpaceChanged (live) : true;
}

void ExternalMixerSetupWindow::venueNameEdited()
{
    const auto name = venueNameEditor.getText().trim();
    session.liveSpace.venueName = name.isNotEmpty() ? name : juce::String ("My Venue");
    commitLiveSpaceControls();
}

void ExternalMixerSetupWindow::applyLiveSpaceToMixer()
{
    const int kind = getMixerKindIndex();
    if (kind == 0)
        return;

    pushGlobalSettingsToController (false);
    const auto delivery = controller->applyLiveSpaceDelivery (currentKind(), session.working.song.fxSlots, session.working.song.singers,
                                                              kind == 1 ? session.working.singerSlotCount : 7, session.liveSpace);
    for (size_t k = 0; k < delivery.slotsApplied.size(); ++k)
        if (delivery.slotsApplied[k])
            state.fxSlotAppliedLive[k] = true;

    // Until the mixer reports the send just delivered, its older reading must not flow back
    // into the song as if the singer's send had been moved at the desk.
    const int m = juce::jlimit (1, 4, fxRackSlotBox.getSelectedId());
    const auto& singer = session.working.song.singers[(size_t) juce::jlimit (1, smartVocalNumSingers, session.working.selectedSingerSlot) - 1];
    if (kind == 1 && delivery.slotsApplied[(size_t) m - 1] && delivery.result.wasOk() && singer.configured)
        liveFxSync.rememberLiveSendEdit (liveSpaceAdjustedXAirSendDb (session.liveSpace, session.working.song.fxSlots[(size_t) m - 1].algorithm,
                                                                      singer.fxSend[(size_t) m - 1]));

    // The settings are stored either way; an XR/MR that is not listened to is not reported. A
    // FLOW 8 has nothing to listen to: its failed send is always shown.
    if (delivery.result.failed() && ((kind == 1 && controller->isMonitorRunning()) || kind == 2))
        setConnectionStatus ((delivery.sendFailed ? "LIVE SPACE saved, but live send update failed: "
                                                  : "LIVE SPACE saved, but live FX parameter update failed: ")
                                 + delivery.result.getErrorMessage(),
                             MixerWindowLook::failure);
}

DazodLiveSpaceSettings ExternalMixerSetupWindow::provideLiveSpaceSettings() const
{
    return session.liveSpace;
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
        forgetLiveFxSyncReading();
        syncLiveFxControls();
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
        updateDynamicsEnablement();
        updateSingerLevelStatus();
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
        forgetLiveFxSyncReading();
        syncLiveFxControls();
        smartFxPage.updateFxSlotEditButtons();
    });
}

//==============================================================================
// Dynamics
void ExternalMixerSetupWindow::installDynamicsHooks()
{
    // Dynamics toggles store even while the window refills them: their state is the singer's.
    const auto dynamicsToggled = [this] (bool gateOrCompressor)
    {
        storeSingerOnSingerPage();
        if (gateOrCompressor)
            updateDynamicsEnablement();
        updateSingerLevelStatus();
        updateSingerSetupSummary();
    };
    includeGateToggle.onClick = [dynamicsToggled] { dynamicsToggled (true); };
    includeCompressorToggle.onClick = [dynamicsToggled] { dynamicsToggled (true); };
    recallDynamicsToggle.onClick = [dynamicsToggled] { dynamicsToggled (false); };
    vocalLeadSlider.onValueChange = [this] { session.working.settings.preferredVocalLeadDb = (float) vocalLeadSlider.getValue(); };
}
