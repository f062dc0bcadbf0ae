// The singer's send rows and the family-dependent lists of the singer section,
// brought back in line with the working state whenever it changes, and the venue section's
// delivery lines of the selected singer's sends and the rack.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/RackEdits.h"
#include "mixersession/SingerSetupStore.h"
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
        loadSingerMixerSetupControls();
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

void ExternalMixerSetupWindow::updateSingerSetupSummary()
{
    tabSingerSetup.setButtonText ("SMART SINGER + VENUE SETUP");
}

void ExternalMixerSetupWindow::updateGlobalSingerSetupHeader()
{
    auto& w = session.working;
    const bool flow8 = getMixerKindIndex() == 2;
    const int count = flow8 ? 7 : juce::jlimit (1, 16, w.singerSlotCount);
    const int h = juce::jlimit (1, count, w.selectedSingerSlot);

    int mic = h, dynamics = h;
    int feed = juce::jlimit (1, count, w.song.space.parallelChannel > 0 ? w.song.space.parallelChannel : h);
    if (! flow8)
    {
        auto& profile = w.settings.singers[(size_t) h - 1];
        makeDefaultSingerMixerSetup (profile, h);
        const auto& setup = currentModelMixerSetup (profile);
        mic = juce::jlimit (1, count, setup.micInputChannel);
        dynamics = juce::jlimit (1, count, setup.dynamicsChannel);
        feed = juce::jlimit (1, count, setup.parallelChannel);
    }

    RefreshingControls loading (state.refreshingControls);
    for (auto* box : { &singerProfileBox, &micInputBox, &vocalChannelBox, &fxFeedBox })
        box->clear (juce::dontSendNotification);
    for (int i = 1; i <= count; ++i)
    {
        if (flow8)
        {
            singerProfileBox.addItem (flow8StripName (i), i);
            fxFeedBox.addItem (flow8StripName (i), i);
            continue;
        }
        juce::String channelName;
        const auto channel = controller->getChannelName (i, channelName) && channelName.trim().isNotEmpty()
                           ? channelName.trim() + " - Ch " + juce::String (i) : "Ch " + juce::String (i);
        auto profileName = w.settings.singers[(size_t) i - 1].name.trim();
        if (profileName.isEmpty())
            profileName = "Singer profile " + juce::String (i);
        singerProfileBox.addItem (profileName + " - Profile " + juce::String (i), i);
        micInputBox.addItem (channel, i);
        vocalChannelBox.addItem (channel, i);
        fxFeedBox.addItem (channel, i);
    }

    singerProfileBox.setSelectedId (h, juce::dontSendNotification);
    if (! flow8)
    {
        micInputBox.setSelectedId (mic, juce::dontSendNotification);
        vocalChannelBox.setSelectedId (dynamics, juce::dontSendNotification);
    }
    fxFeedBox.setSelectedId (feed, juce::dontSendNotification);

    if (flow8)
    {
        singerSetupHeading.setText ("GLOBAL SINGER SETUP - FLOW 8 " + flow8StripName (h), juce::dontSendNotification);
        fillFlowVocalProfileBox();
    }
    else
    {
        auto name = w.settings.singers[(size_t) h - 1].name.trim();
        if (name.isEmpty())
            name = "Singer profile " + juce::String (h);
        singerSetupHeading.setText ("GLOBAL SINGER SETUP - " + name + " - " + currentMixerModelName(), juce::dontSendNotification);
    }
    updateSingerSetupSummary();
}

void ExternalMixerSetupWindow::fillFlowVocalProfileBox()
{
    if (getMixerKindIndex() != 2)
        return;

    RefreshingControls loading (state.refreshingControls);
    auto& w = session.working;
    const int strip = juce::jlimit (1, 7, w.selectedSingerSlot);
    auto& singer = w.song.singers[(size_t) strip - 1];
    const int r = singer.profileSourceChannel;

    vocalProfileBox.clear (juce::dontSendNotification);
    vocalProfileBox.addItem ("Generic / song only", 1);
    bool listed = false;
    for (int i = 1; i <= numSingerProfiles; ++i)
    {
        const auto& profile = w.settings.singers[(size_t) i - 1];
        if (! profile.configured || ! profile.voice.valid)
            continue;
        auto name = profile.name.trim();
        vocalProfileBox.addItem (name.isNotEmpty() ? name : "Saved singer profile " + juce::String (i), 1000 + i);
        listed = listed || i == r;
    }

    if (r > 0 && listed)
    {
        vocalProfileBox.setSelectedId (1000 + r, juce::dontSendNotification);
    }
    else
    {
        // A profile that is gone is no longer this strip's.
        if (r > 0)
            singer.profileSourceChannel = 0;
        vocalProfileBox.setSelectedId (1, juce::dontSendNotification);
    }
}

//==============================================================================
// Storing the singer page (XR/MR): the selected singer's set-up for this mixer model, its
// defaults, the default singer and the song's singer state.
juce::Result ExternalMixerSetupWindow::storeSingerSetup (bool commit)
{
    if (getMixerKindIndex() != 1)
        return juce::Result::ok();

    auto& w = session.working;
    auto stored = ::storeSingerSetup (w, readControlValues());
    w.settings = std::move (stored.settings);
    w.song = std::move (stored.song);
    w.selectedSingerSlot = stored.singerSlot;
    const int d = stored.singerSlot;

    selectSingerSlot (d, w.selectedFxSlot);
    ensureSingerSlotConfigured (d);
    pushGlobalSettingsToController (false);
    updateSingerSetupSummary();

    if (commit && state.callbacks.commitSongState != nullptr)
    {
        const auto global = ::collectGlobalSettings (w, readControlValues());
        const auto song = ::collectSongState (w, readControlValues(), currentKind());
        const auto result = state.callbacks.commitSongState (song, global, false);
        if (result.failed())
            setConnectionStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return result;
    }
    return juce::Result::ok();
}

//==============================================================================
// The live delivery lines; their texts are plain code (LiveFxDelivery).
int ExternalMixerSetupWindow::getSendFeedChannel() const
{
    return juce::jlimit (1, 16, routingBox.getSelectedId() == 2 ? fxFeedBox.getSelectedId() : singerProfileBox.getSelectedId());
}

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
