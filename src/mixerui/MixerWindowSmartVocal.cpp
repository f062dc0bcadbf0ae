// Smart vocal design from the window: the whole-song analysis hand-off, the one-click run (also
// what the Smart FX batch drives in a hidden window), the song FX rack, a singer's effect sends
// and the vocal dynamics. The designs themselves are plain functions; the window runs their
// mixer commands on its own controller and writes the status lines.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/MixerSession.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "smartvocal/VocalDynamicsDesign.h"

#include <utility>

namespace
{
const juce::Colour amber { 0xffffcc4d }, red { 0xffff4d5a }, green { 0xff37d67a }, blue { 0xff49b6ff };
constexpr float offSendDb = -59.95f;

const juce::String notAnsweredNote { "the mixer has not answered yet: check its IP address and CONNECT / TEST" };

juce::String oneDecimal (float value) { return juce::String (value, 1); }
} // namespace

//==============================================================================
// Shared pieces

void ExternalMixerSetupWindow::showStatus (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

SmartVocalRackOptions ExternalMixerSetupWindow::makeRackOptions (int kind)
{
    SmartVocalRackOptions options;
    options.kind = kind;
    options.singerSlotCount = state.working.singerSlotCount;
    options.recallWithSong = recallGlobalRackToggle.getToggleState();
    if (kind == 2)
        for (int j = 1; j <= 7; ++j)
            options.flow8Profiles[(size_t) j - 1] = singerProfileForSlot (j);
    return options;
}

SmartVocalCommandSink ExternalMixerSetupWindow::makeMixerCommandSink()
{
    if (state.batchMode)
        return nullptr;

    auto* mixer = controller.get();
    return [mixer] (const SmartVocalMixerCommand& c) -> juce::Result
    {
        using Type = SmartVocalMixerCommand::Type;
        switch (c.type)
        {
            case Type::xairFxSlot:      return mixer->applySmartVocalFx (c.fx);
            case Type::xairFxSend:      return mixer->applyXAirFxSends (c.channel, c.slot, c.db, c.routing);
            case Type::flow8FxSlot:     return mixer->applyFlow8FxSlot (c.fx);
            case Type::flow8FxBusLevel: return mixer->sendFlow8FxBusLevel (c.slot, c.db);
            case Type::flow8FxSend:     return mixer->sendFlow8FxSend (c.channel, c.slot, c.db);
            case Type::flow8FxMute:     return mixer->sendFlow8FxMute (c.muted);
        }
        return juce::Result::ok();
    };
}

bool ExternalMixerSetupWindow::xairMixerAnswers() const
{
    const auto* monitor = controller->getMonitor();
    return controller->isMixerAnswering() && monitor != nullptr && monitor->getAcceptedDatagrams() > 0;
}

bool ExternalMixerSetupWindow::commitDesign (juce::Label& statusLabel)
{
    if (state.callbacks.commitSongState == nullptr)
        return true;

    const auto global = collectGlobalSettings();
    const auto song = collectSongState (getMixerKindIndex());
    const auto result = state.callbacks.commitSongState (song, global, false);
    if (result.failed())
    {
        showStatus (statusLabel, result.getErrorMessage(), red);
        return false;
    }
    return true;
}

//==============================================================================
// The analysis hand-off and the one-click run

void ExternalMixerSetupWindow::runPendingDesignSteps()
{
    if (pendingSmartVocalRun)
    {
        pendingSmartVocalRun = pendingFxRackDesign = pendingDynamicsDesign = false;
        const juce::ScopedValueSetter<bool> afterAnalysis (smartVocalRunAfterAnalysis, true);
        runSmartVocalForSong();
    }
    else
    {
        if (pendingFxRackDesign)
        {
            pendingFxRackDesign = false;
            designAndApplySongFxRack();
        }
        if (pendingDynamicsDesign)
        {
            pendingDynamicsDesign = false;
            designAndApplyVocalDynamics();
        }
    }

    if (pendingVocalFxSends)
    {
        pendingVocalFxSends = false;
        applyThisVocalFxSends();
    }

    if (state.pendingEqOptimise)
    {
        state.pendingEqOptimise = false;
        const auto held = std::exchange (state.playlistEqStatusAfterDesign, std::nullopt);
        if (optimiseSelectedSongEq() && held.has_value())
        {
            performanceEqStatusLabel.setColour (juce::Label::textColourId, held->colour);
            performanceEqStatusLabel.setText (held->text, juce::dontSendNotification);
        }
    }
    else
    {
        updatePerformanceEqPanel();
    }
}

void ExternalMixerSetupWindow::runSmartVocalForSong (bool)
{
    auto& w = state.working;
    const int family = juce::jmin (2, mixerKindBox.getSelectedId() - 1);
    if (family <= 0)
    {
        finishBatchRun (juce::Result::fail ("Choose Midas MR / Behringer XR or FLOW 8 for this setlist."));
        return;
    }

    if (family == 1)
    {
        const int count = juce::jmax (1, w.singerSlotCount);
        if (! w.settings.defaultSingerConfigured)
        {
            state.smartFxPageOpen = false;
            state.backingEqPageOpen = false;
            w.singerVenuePageOpen = true;
            updateVoiceSectionTexts();
            showStatus (smartVocalStatusLabel, "Open VOICE & VENUE and complete the global singer/mixer setup once first.", amber);
            finishBatchRun (juce::Result::fail ("Voice & Venue setup is not saved yet. Complete the singer/mixer setup once first."));
            return;
        }

        const int d = juce::jlimit (1, count, w.settings.defaultSingerChannel);
        const auto& defaultProfile = w.settings.singers[(size_t) d - 1];
        if (! defaultProfile.configured || ! defaultProfile.mixerSetupConfigured)
        {
            state.smartFxPageOpen = true;
            w.singerVenuePageOpen = true;
            w.selectedSingerSlot = d;
            selectSingerAndFxSlot (d, w.selectedFxSlot);
            updateVoiceSectionTexts();
            showStatus (smartVocalStatusLabel, "Complete VOICE & VENUE once, then Smart Vocal will handle each song automatically.", amber);
            finishBatchRun (juce::Result::fail ("The saved singer profile does not yet contain the complete mixer routing setup."));
            return;
        }

        int f = juce::jlimit (1, count, w.selectedSingerSlot);
        auto& profile = w.settings.singers[(size_t) f - 1];
        makeDefaultSingerMixerSetup (profile, f);
        if (! profile.configured || ! currentModelMixerSetup (profile).configured)
        {
            f = d;
            w.selectedSingerSlot = d;
        }
        applySingerMixerSetup (f);
        w.song.selectedVocalChannel = f;
        selectSingerAndFxSlot (f, w.selectedFxSlot);
    }

    const bool complete = isAnalysisComplete (state.analysis);
    const bool inFlight = state.wholeSongAnalysisRunning;

    // An analysis that came back incomplete ends the run, saying why; the next press asks again.
    if ((state.batchMode || smartVocalRunAfterAnalysis) && ! inFlight && state.wholeSongAnalysisRequested && ! complete)
    {
        if (! state.batchMode)
            showStatus (smartVocalStatusLabel, "WHOLE-SONG ANALYSIS FAILED - " + describeIncompleteAnalysis (state.analysis)
                                                   + " | press again to retry", red);
        finishBatchRun (juce::Result::fail ("Dazod could not obtain the complete whole-song Smart Vocal analysis for this file."));
        return;
    }

    if (! inFlight && complete)
    {
        {
            const juce::ScopedValueSetter<bool> oneCommit (smartVocalRunActive, true);
            designAndApplySongFxRack();
            designAndApplyVocalDynamics();
        }

        if (state.callbacks.commitSongState != nullptr)
        {
            const auto global = collectGlobalSettings();
            const auto song = collectSongState (family);
            const auto result = state.callbacks.commitSongState (song, global, false);
            if (result.failed())
            {
                setConnectionStatus (result.getErrorMessage(), red);
                return;
            }
        }

        updateSingerSetupSummary();

        if (state.batchMode)
        {
            const int slots = family == 2 ? 2 : 4;
            bool designed = false;
            for (int n = 0; n < slots; ++n)
            {
                const auto& slot = w.song.fxSlots[(size_t) n];
                designed = designed || (slot.configured && slot.enabled && slot.designedForTrack);
            }
            finishBatchRun (designed ? juce::Result::ok()
                                     : juce::Result::fail ("No enabled Smart Vocal FX rack slot was available to design for this song."));
        }
        return;
    }

    pendingSmartVocalRun = true;
    pendingFxRackDesign = pendingDynamicsDesign = false;
    showStatus (smartVocalStatusLabel, "Analysing the whole song - per-song vocal dynamics and FX rack will apply automatically when ready.", amber);
    if (! inFlight)
        requestWholeSongAnalysis();
}

std::unique_ptr<ExternalMixerSetupWindow> ExternalMixerSetupWindow::startBatchSongDesign (
    DazodExternalMixerSongState songState, DazodExternalMixerGlobalSettings globalSettings, const DazodExternalMixerAnalysis& seed,
    const juce::StringArray& sourceNames, bool multitrack, juce::AudioDeviceManager* deviceManager, DazodLiveSpaceSettings liveSpace,
    decltype (MixerWindowCallbacks::requestSongAnalysis) requestSongAnalysis, MixerBatchCompletion completion,
    std::function<void (ExternalMixerSetupWindow*)> release, MixerWindowServices services)
{
    if (completion == nullptr)
        return {};

    // The batch's save stores the design, once, when the window reports.
    auto commitNothing = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
    auto window = std::make_unique<ExternalMixerSetupWindow> (
        std::move (songState), std::move (globalSettings), seed, sourceNames, multitrack, deviceManager, std::move (liveSpace),
        nullptr, commitNothing, std::move (requestSongAnalysis), nullptr, nullptr, nullptr, true, std::move (services));

    auto* hidden = window.get();
    window->batchCompletion() = [hidden, completion = std::move (completion), release = std::move (release)]
                                (juce::Result result, DazodExternalMixerSongState designed, DazodExternalMixerGlobalSettings global)
    {
        completion (result, std::move (designed), std::move (global));
        // The window is still on the call stack: it goes once this has unwound.
        if (release != nullptr)
            juce::MessageManager::callAsync ([hidden, release] { release (hidden); });
    };
    window->runSmartVocalForSong (true);
    return window;
}

void ExternalMixerSetupWindow::finishBatchRun (const juce::Result& result)
{
    if (! state.batchMode || batchFinished)
        return;

    batchFinished = true;
    auto completion = std::move (state.batchCompletion);
    state.batchCompletion = nullptr;
    if (completion != nullptr)
        completion (result, collectSongState (getMixerKindIndex()), collectGlobalSettings());
}

//==============================================================================
// The song FX rack

void ExternalMixerSetupWindow::designAndApplySongFxRack()
{
    const int kind = juce::jmin (2, mixerKindBox.getSelectedId() - 1);
    if (kind != 1 && kind != 2)
        return;
    const bool flow8 = kind == 2;
    auto& song = state.working.song;

    storeSingerSendControls();
    sendSingerFxSendLive (false);

    bool anyInUse = false;
    for (int n = 0; n < rackSizeForKind (kind); ++n)
        anyInUse = anyInUse || isRackSlotInUse (song.fxSlots[(size_t) n]);
    if (! anyInUse)
    {
        showStatus (smartVocalStatusLabel, flow8 ? "Choose at least one FLOW FX rack slot. Off / unused slots are left untouched."
                                                 : "Choose at least one global FX rack slot. Off / unused slots are left untouched.", amber);
        finishBatchRun (juce::Result::fail (flow8 ? "No FLOW FX rack slot is enabled for this song."
                                                  : "No Global FX Rack slot is enabled for this song."));
        return;
    }

    const juce::String rackName = flow8 ? "FLOW FX Rack" : "Global FX Rack";
    if (state.wholeSongAnalysisRunning)
    {
        pendingFxRackDesign = true;
        showStatus (smartVocalStatusLabel, "Waiting for whole-song analysis - the " + rackName + " will apply automatically.", amber);
        return;
    }
    if (! isAnalysisComplete (state.analysis) && ! state.wholeSongAnalysisRequested)
    {
        pendingFxRackDesign = true;
        requestWholeSongAnalysis();
        showStatus (smartVocalStatusLabel, "Analysing the whole song - the " + rackName + " will apply automatically.", amber);
        return;
    }

    if (! state.batchMode)
        pushGlobalSettingsToController (false);

    const auto outcome = designSongFxRack (song, state.analysis, state.working.settings, state.liveSpace,
                                           makeRackOptions (kind), makeMixerCommandSink());
    for (size_t n = 0; n < outcome.slotDelivered.size(); ++n)
        if (outcome.slotDelivered[n])
            state.fxSlotAppliedLive[n] = true;

    if (! outcome.completed)
    {
        showStatus (smartVocalStatusLabel, outcome.error, red);
        return;
    }

    if (flow8 && ! commitDesign (smartVocalStatusLabel))
        return;

    state.fxEditStaged = false;
    updateFxSlotEditButtons();
    updateFxSlotStatusLabels();
    if (! flow8)
        selectSingerAndFxSlot (state.working.selectedSingerSlot, state.working.selectedFxSlot);
    refreshFxSlotChoices();

    // Closing the window must not lose a design that is already on the mixer; the one-click
    // run stores once for all its designs.
    if (! flow8 && ! smartVocalRunActive && ! state.batchMode && ! commitDesign (smartVocalStatusLabel))
        return;

    if (! flow8 && ! state.batchMode && ! xairMixerAnswers())
        showStatus (smartVocalStatusLabel, "SMART FX SENT - " + notAnsweredNote + " | "
                                               + outcome.summary.fromFirstOccurrenceOf ("SMART FX - ", false, false), amber);
    else
        showStatus (smartVocalStatusLabel, outcome.summary, green);
}

void ExternalMixerSetupWindow::applySongFxRackSlot (int index)
{
    const int kind = juce::jmin (2, mixerKindBox.getSelectedId() - 1);
    if ((kind != 1 && kind != 2) || index < 0 || index >= rackSizeForKind (kind))
        return;
    const bool flow8 = kind == 2;
    pushGlobalSettingsToController (false);
    const int n = index + 1;
    auto& w = state.working;

    if (! isRackSlotInUse (w.song.fxSlots[(size_t) index]))
    {
        showStatus (smartVocalStatusLabel, "FX" + juce::String (n) + " is Off / unused for this song.", amber);
        return;
    }

    const auto outcome = designSongFxRackSlot (w.song, n, state.analysis, w.settings, state.liveSpace,
                                               makeRackOptions (kind), makeMixerCommandSink());
    if (! outcome.completed)
    {
        showStatus (smartVocalStatusLabel, outcome.error, red);
        return;
    }
    if (outcome.slotDelivered[(size_t) index])
        state.fxSlotAppliedLive[(size_t) index] = true;

    if (flow8)
    {
        if (! commitDesign (smartVocalStatusLabel))
            return;
        updateFxSlotEditButtons();
        updateFxSlotStatusLabels();
        showStatus (smartVocalStatusLabel, "FLOW FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged", green);
        return;
    }

    if (n == w.selectedFxSlot)
    {
        selectSingerSlot (w.selectedSingerSlot, n);
        refreshFxRackControls();
        if (outcome.slotDelivered[(size_t) index])
            rememberLiveFxDelivery (w.song.space);   // the sync leaves what was just sent alone
    }
    updateFxSlotEditButtons();
    updateFxSlotStatusLabels();
    if (! state.batchMode && ! commitDesign (smartVocalStatusLabel))
        return;

    if (! state.batchMode && ! xairMixerAnswers())
        showStatus (smartVocalStatusLabel, "GLOBAL FX" + juce::String (n) + " SENT FOR THIS SONG - " + outcome.summary
                                               + " | singer sends unchanged | " + notAnsweredNote, amber);
    else
        showStatus (smartVocalStatusLabel, "GLOBAL FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged", green);
}

//==============================================================================
// A singer's effect sends

void ExternalMixerSetupWindow::sendSingerFxSendLive (bool sendNow)
{
    if (state.refreshingControls)
        return;

    auto& w = state.working;
    const int kindId = mixerKindBox.getSelectedId();
    const bool flow8 = kindId == 3;
    if (! flow8 && w.singerVenuePageOpen)
        storeSingerSetup (false);

    const int count = flow8 ? 7 : juce::jmax (1, w.singerSlotCount);
    const int g = juce::jlimit (1, count, w.selectedSingerSlot);
    const DazodSingerMixerSetup* setup = nullptr;
    bool profileConfigured = false;

    if (flow8)
    {
        w.song.singers[(size_t) g - 1].channel = g;
        const auto* profile = singerProfileForSlot (g);
        profileConfigured = profile != nullptr && profile->configured;
    }
    else
    {
        applySingerMixerSetup (g);
        auto& singer = w.song.singers[(size_t) g - 1];
        singer.profileSourceChannel = g;
        if (singer.channel <= 0)
        {
            const int id = vocalChannelBox.getSelectedId();
            singer.channel = juce::jlimit (1, count, id > 0 ? id : g);
        }
        auto& profile = w.settings.singers[(size_t) g - 1];
        makeDefaultSingerMixerSetup (profile, g);
        setup = &currentModelMixerSetup (profile);
        profileConfigured = profile.configured;
    }

    auto& singer = w.song.singers[(size_t) g - 1];
    const int rackSize = flow8 ? 2 : 4;
    const int feed = juce::jlimit (1, juce::jmax (1, w.singerSlotCount),
                                   singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    bool anyUsed = false;

    for (int n = 1; n <= rackSize; ++n)
    {
        const auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, n - 1)]);
        const bool uses = flow8 ? use.getToggleState() : (setup->useGlobalFxRack && setup->fxUse[(size_t) n - 1]);
        float send = singer.fxSend[(size_t) n - 1];
        if (uses)
        {
            const float v = (float) singerFxSendSliders[(size_t) n - 1]->getValue();
            send = v <= offSendDb ? -18.0f : juce::jmin (0.0f, v);
        }
        if (flow8 || uses)
            singer.fxSend[(size_t) n - 1] = send;
        anyUsed = anyUsed || uses;

        const auto& slot = w.song.fxSlots[(size_t) n - 1];
        const bool isDelay = flow8 ? n == 2 : isXAirDelayEffectType (slot.algorithm);
        const float value = (! uses || ! isRackSlotInUse (slot)) ? -60.0f : liveSendLevelDb (state.liveSpace, isDelay, send);

        if (! sendNow)
            continue;
        juce::Result result = juce::Result::ok();
        if (flow8)
            result = controller->sendFlow8FxSend (g, n, value);
        else if (kindId == 2)
            result = controller->applyXAirFxSends (feed, n, value, singer.routingMode);
        if (result.failed())
            showStatus (smartVocalStatusLabel, result.getErrorMessage(), red);
    }

    singer.configured = singer.configured || anyUsed || profileConfigured || singer.dynamics.enabled;

    w.song.selectedVocalChannel = g;
    const int fx = juce::jlimit (1, rackSize, w.selectedFxSlot);
    w.song.space.sendDb = singer.fxSend[(size_t) fx - 1];
    if (! flow8)
    {
        w.song.space.routingMode = singer.routingMode;
        w.song.space.parallelChannel = singer.parallelChannel;
    }

    selectedSlotSendSlider.setValue (w.song.space.sendDb, juce::dontSendNotification);
    updateLiveDeliveryText();
}

void ExternalMixerSetupWindow::applyThisVocalFxSends()
{
    const int kindId = mixerKindBox.getSelectedId();
    if (kindId != 2 && kindId != 3)
        return;

    if (state.wholeSongAnalysisRunning)
    {
        pendingVocalFxSends = true;
        showStatus (smartVocalStatusLabel, "Waiting for whole-song analysis - this vocal's FX sends will apply automatically.", amber);
        return;
    }
    if (! isAnalysisComplete (state.analysis) && ! state.wholeSongAnalysisRequested)
    {
        pendingVocalFxSends = true;
        requestWholeSongAnalysis();
        showStatus (smartVocalStatusLabel, "Analysing the whole song - this vocal's FX sends will apply automatically.", amber);
        return;
    }

    sendSingerFxSendLive (false);

    auto& w = state.working;
    const bool flow8 = kindId == 3;
    const int count = flow8 ? 7 : juce::jmax (1, w.singerSlotCount);
    const int g = juce::jlimit (1, count, w.selectedSingerSlot);
    const DazodSingerProfile* profile = nullptr;
    const DazodSingerMixerSetup* setup = nullptr;
    int feed = g;

    if (flow8)
    {
        profile = singerProfileForSlot (g);
    }
    else
    {
        auto& own = w.settings.singers[(size_t) g - 1];
        makeDefaultSingerMixerSetup (own, g);
        setup = &currentModelMixerSetup (own);
        profile = &own;
        const auto& singer = w.song.singers[(size_t) g - 1];
        feed = juce::jlimit (1, count, singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    }

    const auto outcome = designSingerFxSends (w.song, g, profile, setup, feed, state.analysis, w.settings, state.liveSpace,
                                              flow8 ? 2 : 1, makeMixerCommandSink());
    if (! outcome.completed)
    {
        showStatus (smartVocalStatusLabel, outcome.error, red);
        return;
    }

    // Both families store what reached the mixer, so closing the window keeps it.
    if (! outcome.entries.isEmpty() && (flow8 || ! state.batchMode) && ! commitDesign (smartVocalStatusLabel))
        return;

    refreshFxSlotChoices();
    if (outcome.entries.isEmpty())
        showStatus (smartVocalStatusLabel, "This vocal has no FX sends enabled. Tick Use beside the rack slots you want first.", amber);
    else if (! flow8 && ! state.batchMode && ! xairMixerAnswers())
        showStatus (smartVocalStatusLabel, "THIS VOCAL'S FX SENDS SENT - " + outcome.summary + " | " + notAnsweredNote, amber);
    else
        showStatus (smartVocalStatusLabel, "THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary, green);
}

void ExternalMixerSetupWindow::singerFxUseToggled (int row)
{
    if (state.refreshingControls || row < 1 || row > 4)
        return;

    const auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, row - 1)]);
    auto& slider = *singerFxSendSliders[(size_t) row - 1];
    if (use.getToggleState() && slider.getValue() <= offSendDb)
        slider.setValue (-18.0, juce::dontSendNotification);

    if (mixerKindBox.getSelectedId() == 2 && state.working.singerVenuePageOpen)
    {
        storeSingerSetup (false);
        sendSingerFxSendLive (true);
        storeSingerSetup (true);
    }
    else
    {
        sendSingerFxSendLive (true);
    }
    refreshFxSlotChoices();
}

void ExternalMixerSetupWindow::useGlobalRackToggled()
{
    if (! useGlobalRackToggle.getToggleState())
    {
        storeSingerSendControls();
        for (auto& slot : state.working.song.fxSlots)
            if (slot.configured)
                slot.enabled = false;
        updateFxSlotEditButtons();
    }
    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::recallGlobalRackToggled()
{
    const bool recall = recallGlobalRackToggle.getToggleState();
    for (auto& slot : state.working.song.fxSlots)
        if (slot.configured)
            slot.recallOnPlay = recall;
    storeSingerSendControls();
}

//==============================================================================
// Vocal dynamics

void ExternalMixerSetupWindow::designAndApplyVocalDynamics()
{
    auto& w = state.working;
    const bool flow8 = mixerKindBox.getSelectedId() == 3;
    const int input = flow8 ? singerProfileBox.getSelectedId() : vocalChannelBox.getSelectedId();

    const bool usable = flow8 ? (input >= 1 && input <= 6 && includeCompressorToggle.getToggleState())
                              : (includeGateToggle.getToggleState() || includeCompressorToggle.getToggleState());
    if (! usable)
    {
        showStatus (dynamicsStatusLabel, flow8 ? "Choose FLOW Input 1-6 and tick Smart Compressor first."
                                               : "Tick Smart Gate and/or Smart Compressor first.", amber);
        return;
    }

    if (state.wholeSongAnalysisRunning)
    {
        pendingDynamicsDesign = true;
        showStatus (dynamicsStatusLabel, "Waiting for whole-song analysis - Vocal Dynamics will apply automatically when ready.", amber);
        return;
    }
    if (! isAnalysisComplete (state.analysis) && ! state.wholeSongAnalysisRequested)
    {
        pendingDynamicsDesign = true;
        requestWholeSongAnalysis();
        showStatus (dynamicsStatusLabel, "Analysing the whole song - Vocal Dynamics will apply automatically when ready.", amber);
        return;
    }

    if (flow8)
    {
        auto d = collectVocalDynamicsState();
        d.enabled = true;
        d.gateEnabled = false;
        d.compressorEnabled = true;
        d.designedForTrack = true;
        const float amount = designFlow8CompressorAmount (state.analysis);
        d.compressorMixPercent = amount;
        w.song.dynamics = d;
        auto& singer = w.song.singers[(size_t) input - 1];
        singer.configured = true;
        singer.channel = input;
        singer.dynamics = d;
        showStatus (dynamicsStatusLabel, "FLOW VOCAL COMPRESSOR DESIGNED - " + juce::String (juce::roundToInt (amount)) + "% | applying now", blue);
        applyLiveVocalDynamics();
        return;
    }

    const auto d = computeVocalDynamicsTargets (collectVocalDynamicsState(), state.analysis, w.settings);
    w.song.dynamics = d;
    juce::String text = "VOCAL DYNAMICS DESIGNED - ";
    if (d.gateEnabled)
        text << "Gate " << oneDecimal (d.gateThresholdDb) << " dB ";
    if (d.compressorEnabled)
        text << "| Comp " << oneDecimal (d.compressorThresholdDb) << " dB @ " << xairCompressorRatioName (d.compressorRatioIndex);
    text << " | applying now - no singing/playback required";
    showStatus (dynamicsStatusLabel, text, blue);
    applyLiveVocalDynamics();
}

void ExternalMixerSetupWindow::applyLiveVocalDynamics()
{
    auto& w = state.working;
    if (! state.batchMode)
        pushGlobalSettingsToController (false);
    auto d = collectVocalDynamicsState();

    if (mixerKindBox.getSelectedId() != 3)
    {
        if (! d.enabled)
        {
            showStatus (dynamicsStatusLabel, "Enable Smart Gate and/or Smart Compressor first.", amber);
            return;
        }
        if (! state.batchMode)
        {
            const auto result = controller->applyXAirVocalDynamics (d);
            if (result.failed())
            {
                showStatus (dynamicsStatusLabel, result.getErrorMessage(), red);
                return;
            }
        }

        w.song.dynamics = d;
        const int count = juce::jmax (1, w.singerSlotCount);
        const int s = juce::jlimit (1, count, w.selectedSingerSlot);
        auto& singer = w.song.singers[(size_t) s - 1];
        singer.configured = true;
        singer.profileSourceChannel = s;
        singer.channel = juce::jlimit (1, count, d.vocalChannel);
        singer.dynamics = d;
        singer.dynamics.vocalChannel = singer.channel;

        juce::String details = "Ch " + juce::String (d.vocalChannel);
        if (d.gateEnabled)
            details << " | Gate " << oneDecimal (d.gateThresholdDb) << " dB";
        if (d.compressorEnabled)
            details << " | Comp " << oneDecimal (d.compressorThresholdDb) << " dB @ " << xairCompressorRatioName (d.compressorRatioIndex);
        details << " | Vocal Space unchanged";

        if (! state.batchMode && mixerKindBox.getSelectedId() == 2 && ! xairMixerAnswers())
            showStatus (dynamicsStatusLabel, "VOCAL DYNAMICS SENT - " + details + " | " + notAnsweredNote, amber);
        else
            showStatus (dynamicsStatusLabel, "VOCAL DYNAMICS APPLIED - " + details, green);
        return;
    }

    const int e = juce::jlimit (1, 7, d.vocalChannel);
    if (e == 7)
    {
        showStatus (dynamicsStatusLabel, "FLOW USB/BT has no channel compressor control. FX sends/fader/mute remain available.", amber);
        return;
    }
    if (! d.compressorEnabled)
    {
        showStatus (dynamicsStatusLabel, "Enable FLOW Smart Compressor first.", amber);
        return;
    }

    d.gateEnabled = false;
    d.enabled = true;
    if (! state.batchMode)
    {
        const auto result = controller->sendFlow8CompressorAmount (e, d.compressorMixPercent);
        if (result.failed())
        {
            showStatus (dynamicsStatusLabel, result.getErrorMessage(), red);
            return;
        }
    }

    w.song.dynamics = d;
    auto& singer = w.song.singers[(size_t) e - 1];
    singer.configured = true;
    singer.channel = e;
    singer.dynamics = d;
    singer.dynamics.vocalChannel = e;

    if (! commitDesign (dynamicsStatusLabel))
        return;

    showStatus (dynamicsStatusLabel, "FLOW VOCAL COMPRESSOR APPLIED - Input " + juce::String (e) + " | "
                                         + juce::String (juce::roundToInt (d.compressorMixPercent)) + "% | FX unchanged", green);
}
