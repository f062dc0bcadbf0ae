// The singer's send rows and the family-dependent lists of the singer section,
// brought back in line with the working state whenever it changes, and the venue section's
// delivery lines of the selected singer's sends and the rack.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/RackEdits.h"
#include "mixersession/SourceStripLogic.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"

namespace
{
template <typename Control>
Control& at (const std::array<juce::Component*, numMixerControls>& table, MixerControl first, int index)
{
    return *static_cast<Control*> (table[(size_t) mixerControlAt (first, index)]);
}

void setLiveDeliveryLine (juce::Label& label, const LiveDeliveryLine& line)
{
    label.setText (line.text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, line.colour);
}
} // namespace

void ExternalMixerSetupWindow::refreshFxSlotChoices()
{
    const int kind = getMixerKindIndex();
    auto& w = session.working;
    if (kind == 1 && showsSingerSetup (session.getPage()))
    {
        singerSetupPage.loadSingerMixerSetupControls();
        updateLiveDeliveryText();
        return;
    }

    const int g = juce::jlimit (1, kind == 2 ? 7 : juce::jmax (1, w.singerSlotCount), w.selectedSingerSlot);
    const auto& singer = w.song.singers[(size_t) g - 1];
    RefreshingControls loading (state.refreshingControls);

    for (int k = 0; k < 4; ++k)
    {
        auto& slider = smartFxPage.getSendSlider (k + 1);
        if (kind == 2 && k < 2)
            slider.setRange (-60.0, 10.0, 0.1);
        else if (kind != 2)
            slider.setRange (-60.0, 0.0, 0.1);
    }

    const int slots = session.rackSlotCount();
    for (int n = 1; n <= slots; ++n)
    {
        const auto& slot = w.song.fxSlots[(size_t) n - 1];
        const float send = singer.configured ? singer.fxSend[(size_t) n - 1] : -60.0f;
        const bool used = isFxSlotInUse (slot);
        const bool on = used && send > smartVocalSendOffDb;

        juce::String effect ("Off / unused");
        if (used && kind == 2)
            effect = (slot.autoChooseEffect ? "Auto -> " : "") + flow8FxPresetName (n, slot.flow8Preset);
        else if (used)
            effect = slot.autoChooseEffect ? juce::String ("Auto Reverb") : xairFxTypeName (slot.algorithm);

        at<juce::Label> (controlTable, MixerControl::sendLabel1, n - 1).setText ("FX" + juce::String (n) + " - " + effect, juce::dontSendNotification);
        auto& use = at<juce::Button> (controlTable, MixerControl::sendUse1, n - 1);
        setUsable (use, used);
        use.setToggleState (on, juce::dontSendNotification);
        auto& slider = smartFxPage.getSendSlider (n);
        setUsable (slider, on);
        slider.setValue (on ? send : -60.0f, juce::dontSendNotification);
    }

    const int selected = juce::jlimit (1, slots, w.selectedFxSlot);
    smartFxPage.getSelectedSlotSendSlider().setValue (singer.configured ? singer.fxSend[(size_t) selected - 1] : -60.0f, juce::dontSendNotification);
    updateLiveDeliveryText();
}

//==============================================================================
// The live delivery lines; their texts are plain code (LiveFxDelivery).
void ExternalMixerSetupWindow::liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery& delivery)
{
    for (size_t k = 0; k < delivery.slotsApplied.size(); ++k)
        if (delivery.slotsApplied[k])
            state.fxSlotAppliedLive[k] = true;

    // Until the mixer reports the send just delivered, its older reading must not flow back
    // into the song as if the singer's send had been moved at the desk.
    const int m = getSelectedRackSlot();
    const auto& singer = session.working.song.singers[(size_t) juce::jlimit (1, smartVocalNumSingers, session.working.selectedSingerSlot) - 1];
    if (currentKind() == DazodExternalMixerKind::xair && delivery.slotsApplied[(size_t) m - 1] && delivery.result.wasOk() && singer.configured)
        smartFxPage.getLiveFxSync().rememberLiveSendEdit (liveSpaceAdjustedXAirSendDb (session.liveSpace, session.working.song.fxSlots[(size_t) m - 1].algorithm,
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
    setLiveDeliveryLine (venueSection.getLiveDeliveryLabel(), buildSendDeliveryLine (kind, g, name, w.song.singers[(size_t) g - 1], w.song.fxSlots, live));

    // 4. The effect parameters the venue changes.
    venueSection.getFxDeliveryLabel().setText (buildFxDeliveryLine (kind, w.song.fxSlots, live), juce::dontSendNotification);
}
