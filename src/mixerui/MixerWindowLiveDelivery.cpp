// The VENUE / LIVE SPACE delivery lines and the live effect sync of the mixer window. The texts
// and the sync rules are plain code (LiveFxDelivery); here values only move between them and
// the controls.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/LiveFxDelivery.h"
#include "smartvocal/LiveSpaceTranslation.h"

namespace
{
void setLine (juce::Label& label, const LiveDeliveryLine& line)
{
    label.setText (line.text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, line.colour);
}

bool isDragged (const juce::Slider& slider) { return slider.getThumbBeingDragged() >= 0; }
} // namespace

void ExternalMixerSetupWindow::rememberLiveFxDelivery (const DazodSmartVocalSpaceState& space)
{
    liveFxSync.rememberDelivery (space, session.liveSpace);
}

void ExternalMixerSetupWindow::forgetLiveFxSyncReading()
{
    liveFxSync.forgetLastReading();
}

bool ExternalMixerSetupWindow::isVoiceMeasurementBusy() const
{
    // A voice capture or the auto vocal gain owns the input (or the mixer's analyser) while it runs.
    return state.voiceCaptureRunning || captureInput.isListening (CaptureInput::voice) || capture.isVoiceCaptureActive()
        || state.autoGainActive;
}

void ExternalMixerSetupWindow::liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery& delivery)
{
    for (size_t k = 0; k < delivery.slotsApplied.size(); ++k)
        if (delivery.slotsApplied[k])
            state.fxSlotAppliedLive[k] = true;

    // Until the mixer reports the send just delivered, its older reading must not flow back
    // into the song as if the singer's send had been moved at the desk.
    const int m = juce::jlimit (1, 4, fxRackSlotBox.getSelectedId());
    const auto& singer = session.working.song.singers[(size_t) juce::jlimit (1, smartVocalNumSingers, session.working.selectedSingerSlot) - 1];
    if (currentKind() == DazodExternalMixerKind::xair && delivery.slotsApplied[(size_t) m - 1] && delivery.result.wasOk() && singer.configured)
        liveFxSync.rememberLiveSendEdit (liveSpaceAdjustedXAirSendDb (session.liveSpace, session.working.song.fxSlots[(size_t) m - 1].algorithm,
                                                                      singer.fxSend[(size_t) m - 1]));
}

void ExternalMixerSetupWindow::updateLiveDeliveryText()
{
    RefreshingControls loading (state.refreshingControls);
    const auto& live = session.liveSpace;
    const auto& w = session.working;

    // 1. The Live Space controls as stored, the venue estimate and the venue buttons.
    venueSection.showLiveSpace();

    // 2-3. The selected singer's sends as stored and as they go out.
    const auto kind = currentKind();
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    const int g = juce::jlimit (1, flow8 ? 7 : juce::jlimit (1, smartVocalNumSingers, w.singerSlotCount), w.selectedSingerSlot);
    juce::String name;
    if (flow8)
    {
        if (const auto* profile = singerProfileForSlot (g))
            name = profile->name;
    }
    else if (g <= (int) w.settings.singers.size())
    {
        name = w.settings.singers[(size_t) g - 1].name;
    }
    setLine (venueSection.getLiveDeliveryLabel(), buildSendDeliveryLine (kind, g, name, w.song.singers[(size_t) g - 1], w.song.fxSlots, live));

    // 4. The effect parameters the venue changes.
    venueSection.getFxDeliveryLabel().setText (buildFxDeliveryLine (kind, w.song.fxSlots, live), juce::dontSendNotification);
}

LiveFxControls ExternalMixerSetupWindow::readLiveFxControls() const
{
    LiveFxControls c;
    c.kindIsXAir = getMixerKindIndex() == 1;
    c.editStaged = state.fxEditStaged;
    c.rackSlot = juce::jlimit (1, 4, fxRackSlotBox.getSelectedId());
    c.rackSlotAppliedLive = state.fxSlotAppliedLive[(size_t) c.rackSlot - 1];
    c.feedChannel = juce::jlimit (1, 16, routingBox.getSelectedId() == 2 ? fxFeedBox.getSelectedId() : singerProfileBox.getSelectedId());
    c.singerIndex = juce::jlimit (1, smartVocalNumSingers, session.working.selectedSingerSlot) - 1;
    c.sendSliderDb = (float) smartFxPage.selectedSlotSendSlider.getValue();
    c.sendSliderDragging = isDragged (smartFxPage.selectedSlotSendSlider);
    c.effectBoxId = smartEffectBox.getSelectedId();
    for (size_t i = 0; i < smartFxPage.fxParameterSliders.size(); ++i)
    {
        c.parameterSliders[i] = (float) smartFxPage.fxParameterSliders[i].getValue();
        c.parameterDragging[i] = isDragged (smartFxPage.fxParameterSliders[i]);
    }
    return c;
}

void ExternalMixerSetupWindow::showLiveFxControlUpdates (const LiveFxControlUpdates& updates)
{
    {
        RefreshingControls loading (state.refreshingControls);
        if (updates.sendSliderDb.has_value())
            smartFxPage.selectedSlotSendSlider.setValue (*updates.sendSliderDb, juce::dontSendNotification);
        if (updates.effectBoxId.has_value())
            smartEffectBox.setSelectedId (*updates.effectBoxId, juce::dontSendNotification);
    }
    // The knobs take the reported type's ranges before they take its values.
    if (updates.refreshParameterControls)
        refreshFxParameterControls();
    {
        RefreshingControls loading (state.refreshingControls);
        for (size_t i = 0; i < smartFxPage.fxParameterSliders.size(); ++i)
            if (updates.parameterSliders[i].has_value())
                smartFxPage.fxParameterSliders[i].setValue (*updates.parameterSliders[i], juce::dontSendNotification);
    }
    // A design waiting for the mixer's answer keeps its line: this reading is that answer.
    if (updates.statusText.has_value() && ! answerWatch.isWatching (MixerAnswerWatch::Line::smartVocal))
    {
        smartFxPage.getVocalStatusLine().setText (*updates.statusText, juce::dontSendNotification);
        smartFxPage.getVocalStatusLine().setColour (juce::Label::textColourId, juce::Colour (0xff49b6ff));
    }
    // The send line shows the song's sends, which the mixer may just have changed.
    if (updates.songChanged)
        updateLiveDeliveryText();
}

void ExternalMixerSetupWindow::syncLiveFxControls()
{
    if (getMixerKindIndex() != 1)
        return;
    const ControllerFxReadout mixer (*controller);
    showLiveFxControlUpdates (liveFxSync.sync (mixer, readLiveFxControls(), session.liveSpace, session.working.song));
}
