// Hand edits of the song's effect rack: a slot's effect choice is staged for APPLY, while the
// Global FX section's parameters and send, and the Advanced FX editor's knobs, reach the mixer at
// once, translated for tonight's venue, the song keeping its own values.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/RackEdits.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"

//==============================================================================
void ExternalMixerSetupWindow::applyFxRackSlotChoice (int slotIndex)
{
    // Skips changes made while the window is loading its own controls, so a reload never counts as
    // an edit. Also ignores slot indexes outside the current rack.
    if (state.refreshingControls || slotIndex < 0 || slotIndex >= session.rackSlotCount())
        return;

    // Stores the singer's send controls first, because refreshFxSlotChoices below rewrites every
    // send slider from the singer's stored fxSend values, and any unstored slider moves would be
    // lost.
    storeSingerSendControls();
    const int n = slotIndex + 1;
    auto& w = session.working;
    // Stays empty unless the analysis produced a valid tempo, so applyRackChoice gets a tempo only
    // when one is known.
    std::optional<float> songTempo;
    if (session.analysis.tempoValid)
        songTempo = session.analysis.bpm;

    // The selected id of the slot's choice box and the recall toggle decide the new effect. When
    // applyRackChoice returns true, the Global rack toggle is switched on without notification, so
    // useGlobalRackToggled does not run.
    if (applyRackChoice (w.song.fxSlots[(size_t) slotIndex], currentKind(), n, smartFxPage.rackChoiceBox (n).getSelectedId(),
                         smartFxPage.recallGlobalRackToggle.getToggleState(), songTempo))
        smartFxPage.useGlobalRackToggle.setToggleState (true, juce::dontSendNotification);

    // Marks the choice as staged for APPLY. From now on keepGlobalFxEditStaged diverts Global FX
    // knob and send edits into the song instead of sending them live.
    state.fxEditStaged = true;
    // The slot number is 1-based and is written to both the working selection and the song, so the
    // two stay in step.
    w.selectedFxSlot = n;
    w.song.selectedFxSlot = n;
    selectSingerSlot (w.selectedSingerSlot, n);
    smartFxPage.updateFxSlotEditButtons();
    refreshFxSlotChoices();
    updateMixerKindEnablement();

    // Kind index 2 takes the FLOW text and every other kind takes the X Air text.
    showVocalStatus (getMixerKindIndex() == 2 ? RackEditText::flow8RackReady : RackEditText::xairRackReady,
                          MixerWindowLook::accent);
}

//==============================================================================
// The Global FX section (XR/MR)

bool ExternalMixerSetupWindow::keepGlobalFxEditStaged()
{
    // Returns true only while a rack choice is staged. In that case the Global FX controls are
    // copied into song.space and the caller sends nothing live.
    if (! state.fxEditStaged)
        return false;
    session.working.song.space = collectVocalSpaceState();
    showVocalStatus (RackEditText::designEdited, MixerWindowLook::accent);
    return true;
}

void ExternalMixerSetupWindow::sendGlobalFxParameterLive (int knob)
{
    // Live edits apply only to kind index 1, only with the Global rack toggle on, and only for a
    // knob index inside the page's parameter range.
    if (state.refreshingControls || getMixerKindIndex() != 1 || ! smartFxPage.useGlobalRackToggle.getToggleState()
        || knob < 0 || knob >= smartFxPage.fxParameterCount)
        return;

    if (keepGlobalFxEditStaged())
        return;

    auto& w = session.working;
    const auto space = collectVocalSpaceState();
    const auto definitions = buildXAirFxParameterCatalogue (space.algorithm);
    // The chosen algorithm may define fewer parameters than the page has knobs. A knob beyond its
    // catalogue is ignored.
    if (knob >= definitions.size())
        return;

    pushGlobalSettingsToController (false);
    // Rack slot numbers are 1-based. A stored fxSlot outside 1..4 is clamped into that range.
    const int m = juce::jlimit (1, 4, space.fxSlot);
    const float saved = space.effectParam[(size_t) knob];
    // Every parameter is translated for the venue and only this knob's result is used. The mixer
    // receives the venue value, while the song keeps the saved one.
    const float live = translateFxParametersForLiveSpace (session.liveSpace, space.algorithm, definitions, space.effectParam)[(size_t) knob];
    const auto& definition = definitions.getReference (knob);
    const auto result = controller->setXAirFxParameter (m, knob + 1, definition, live);
    // On failure nothing is written to the song, so the song and the mixer do not drift apart.
    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    w.song.space = space;
    storeGlobalFxParameterEdit (w.song.fxSlots[(size_t) m - 1], m, space.algorithm, knob, saved);
    // The sync remembers the translated value with a 1-based knob number, so the mixer's next
    // report of it is not read back as a desk edit.
    smartFxPage.getLiveFxSync().rememberLiveParameterEdit (knob + 1, live);
    showVocalStatus (RackEditText::liveParameterSent (m, definition.name), MixerWindowLook::success);
}

void ExternalMixerSetupWindow::sendGlobalFxSendLive()
{
    if (state.refreshingControls || getMixerKindIndex() != 1 || ! smartFxPage.useGlobalRackToggle.getToggleState())
        return;

    if (keepGlobalFxEditStaged())
        return;

    auto& w = session.working;
    pushGlobalSettingsToController (false);
    const int m = juce::jlimit (1, 4, fxRackSlotBox.getSelectedId());
    const bool parallel = routingBox.getSelectedId() == 2;
    // With routing id 2 (parallel) the feed box picks the channel, otherwise the singer profile
    // box does. Either value is clamped to 1..16.
    const int channel = juce::jlimit (1, 16, parallel ? fxFeedBox.getSelectedId() : singerProfileBox.getSelectedId());
    const float songDb = (float) smartFxPage.selectedSlotSendSlider.getValue();
    const float liveDb = liveSpaceAdjustedXAirSendDb (session.liveSpace, w.song.fxSlots[(size_t) m - 1].algorithm, songDb);
    const auto result = controller->applyXAirFxSends (channel, m, liveDb,
                                                      parallel ? DazodVocalRouting::parallel : DazodVocalRouting::direct);
    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // The song keeps the dB from the slider, and only the venue-adjusted value goes to the mixer
    // and the live sync.
    w.song.space.sendDb = songDb;
    smartFxPage.getLiveFxSync().rememberLiveSendEdit (liveDb);
    showVocalStatus (RackEditText::liveSendSent (channel, m, songDb, liveDb), MixerWindowLook::success);
}

//==============================================================================
// The Advanced FX editor's knobs: one parameter of one rack slot, stored in the song and sent.

void ExternalMixerSetupWindow::applyLiveSongFxEdit (int slotIndex, int parameterIndex, float value)
{
    const int kind = getMixerKindIndex();
    // Only kinds 1 and 2 have an editable rack. Kind 1 accepts smartVocalNumFxParams parameters,
    // and kind 2 accepts only parameters 0 and 1.
    if ((kind != 1 && kind != 2) || slotIndex < 0 || slotIndex >= session.rackSlotCount())
        return;
    if (parameterIndex < 0 || parameterIndex >= (kind == 1 ? smartVocalNumFxParams : 2))
        return;
    // Edits to an Off / unused slot are dropped, so nothing is sent for an effect the song does
    // not use.
    if (! isFxSlotInUse (session.working.song.fxSlots[(size_t) slotIndex]))
        return;

    if (kind == 1)
        applyLiveXAirSongFxEdit (slotIndex + 1, parameterIndex, value);
    else
        applyLiveFlow8SongFxEdit (slotIndex + 1, parameterIndex, value);
}

void ExternalMixerSetupWindow::applyLiveXAirSongFxEdit (int n, int i, float value)
{
    auto& w = session.working;
    auto& slot = w.song.fxSlots[(size_t) n - 1];
    const auto definitions = buildXAirFxParameterCatalogue (slot.algorithm);
    // An empty result from storeLiveXAirParameter means the value was not stored, and then nothing
    // is sent.
    if (! storeLiveXAirParameter (slot, i, value).has_value())
        return;

    smartFxPage.rackChoiceBox (n).setSelectedId (slot.algorithm + RackChoiceId::xairTypeBase, juce::dontSendNotification);
    pushGlobalSettingsToController (false);
    const auto translated = translateFxParametersForLiveSpace (session.liveSpace, slot.algorithm, definitions, slot.effectParam);

    // A slot this window has not delivered yet may run another effect on the mixer: all of it goes.
    juce::Result result = juce::Result::ok();
    // This is a reference into the window state, so the assignment below marks the slot as
    // delivered.
    auto& delivered = state.fxSlotAppliedLive[(size_t) n - 1];
    if (! delivered)
    {
        auto whole = slot;
        whole.effectParam = translated;
        result = controller->applySmartVocalFx (whole);
        // The flag is set only on success. After a failure the next edit sends the whole slot
        // again instead of one parameter.
        delivered = result.wasOk();
    }
    else
    {
        result = controller->setXAirFxParameter (n, i + 1, definitions.getReference (i), translated[(size_t) i]);
    }

    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // The Global FX controls and the live sync follow only the selected slot, so edits to other
    // slots leave them alone.
    if (n == w.selectedFxSlot)
    {
        selectSingerSlot (w.selectedSingerSlot, n);
        refreshFxRackControls();
        smartFxPage.getLiveFxSync().rememberLiveParameterEdit (i + 1, translated[(size_t) i]);
    }
    smartFxPage.updateFxSlotEditButtons();
    showVocalStatus (RackEditText::liveSongEdit (n, definitions.getReference (i).name), MixerWindowLook::success);
}

void ExternalMixerSetupWindow::applyLiveFlow8SongFxEdit (int n, int i, float value)
{
    auto& slot = session.working.song.fxSlots[(size_t) n - 1];
    makeSlotHandSet (slot);
    pushGlobalSettingsToController (false);

    juce::Result result = juce::Result::ok();
    auto& delivered = state.fxSlotAppliedLive[(size_t) n - 1];
    if (! delivered)
    {
        // The slot as stored goes first (its preset, then its parameters), then this edit.
        result = controller->applyFlow8FxSlot (slot);
        delivered = result.wasOk();
    }

    if (result.wasOk())
    {
        if (i == 0)
        {
            // The converted value is stored in the slot before it is sent, so the slot keeps it
            // whether or not the send succeeds.
            slot.flow8Parameter1Percent = flow8LiveParameter1 (value);
            result = controller->sendFlow8FxParameter1 (n, slot.flow8Parameter1Percent);
        }
        else
        {
            slot.flow8Parameter2B = flow8LiveParameter2 (value);
            result = controller->sendFlow8FxParameter2 (n, slot.flow8Parameter2B);
        }
    }

    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // The preset number is clamped to 1..16 before the rack choice box shows it.
    smartFxPage.rackChoiceBox (n).setSelectedId (RackChoiceId::flow8PresetBase + juce::jlimit (1, 16, slot.flow8Preset), juce::dontSendNotification);
    smartFxPage.updateFxSlotEditButtons();
    showVocalStatus (RackEditText::liveFlow8SongEdit (n, i), MixerWindowLook::success);
}
