/*
 * Holds one mixer setup's editable state without a window, moving values between the working song
 * and settings and what the controls show. The constructor takes over the opening's data,
 * normalises singers and rack, seeds the control values, clamps each source strip's gain into its
 * knob range, then loads rack, dynamics and singer values. The private load and refresh steps read
 * `working` into `controls`, passing ids and levels through what a box or slider would read back;
 * the collect and store steps write them back through free functions called with `::`. Page, kind
 * and EQ input changes reach the listeners, while commit and analysis go through the host, which
 * may be null.
 */
#include "mixersession/MixerSession.h"

#include "mixersession/LiveFxDelivery.h"
#include "mixersession/RackEdits.h"
#include "mixerlink/XAirModelTables.h"

#include <cmath>

namespace
{

// What a combo box of 1..count reads back for an id: the id when it holds it, else nothing.
int boxId (int id, int count) noexcept { return id >= 1 && id <= count ? id : 0; }

// What a slider of the range and step reads back for a value, as the slider snaps it.
float sliderValue (double value, double minimum, double maximum, double interval)
{
    // Snaps to the nearest step from minimum, halves rounding up: -17.96 with minimum -60 and step
    // 0.1 gives floor (420.4 + 0.5) = 420, so -60 + 42 = -18.
    if (interval > 0.0)
        value = minimum + interval * std::floor ((value - minimum) / interval + 0.5);
    // Then clamps into the range; any value at or below minimum, or a range whose maximum is not
    // above minimum, reads back as minimum.
    return (float) (value <= minimum || maximum <= minimum ? minimum : (value >= maximum ? maximum : value));
}

// Send sliders run from -60 dB in 0.1 dB steps up to 0 dB unless a caller passes another top, as
// the FLOW 8 rows do.
float sendSliderValue (double value, double maximum = 0.0) { return sliderValue (value, -60.0, maximum, 0.1); }
} // namespace

MixerSession::MixerSession (Opening o, Host* hostToUse)
    : host (hostToUse), kind (o.song.kind)
{
    working.song = std::move (o.song);
    working.settings = std::move (o.settings);
    analysis = std::move (o.analysis);
    sourceNames = std::move (o.sourceNames);
    working.multitrack = o.multitrack;
    liveSpace = std::move (o.liveSpace);
    working.flow8Outputs = o.flow8Outputs;
    // The model is captured by value, so the working state keeps answering it after the opening is
    // gone.
    working.detectedModel = [model = o.detectedModel] { return model; };
    // Clamped to 1..16 before it sizes the singer slots, whatever the model table reports.
    const int xairChannels = juce::jlimit (1, 16, xairChannelCount (o.detectedModel));

    // The frame's values, then the opening normalisation.
    controls.mixerKind = kind;
    controls.recallOnPlay = working.song.recallOnPlay;
    controls.mixerIp = working.settings.xairHost;
    // The kind's singer slots first: the opening chooses singers only among them.
    if (kind != DazodExternalMixerKind::none)
        working.singerSlotCount = singerSlotCountFor (kind, xairChannels);
    // Runs with the slot count already set; with no kind the count is left as the working state
    // holds it.
    prepareSingersAndRack (working, kind);

    // The pages' first values.
    controls.useGlobalRack = working.song.space.enabled;
    controls.recallGlobalRack = working.song.space.recallOnPlay;
    // Every send row starts at the -60 dB floor until the send rows are refreshed below.
    for (auto& row : controls.sendRows)
        row.sendDb = sendSliderValue (-60.0);
    controls.includeGate = working.song.dynamics.gateEnabled;
    controls.includeCompressor = working.song.dynamics.compressorEnabled;
    controls.recallDynamics = working.song.dynamics.recallOnPlay;
    refreshSingerHeader();

    // The FLOW 8 output box shows the output chosen from the listed ones by the stored MIDI
    // identifier and name.
    controls.flow8OutputId = chooseFlow8Output (working.flow8Outputs, working.settings.flow8MidiIdentifier,
                                                working.settings.flow8MidiName).selectedId;
    if (kind != DazodExternalMixerKind::none)
    {
        StripMixerFacts facts;
        facts.model = o.detectedModel;
        for (int i = 0; i < sourceNames.size(); ++i)
        {
            // One strip per source name, started from the song's recall for that source.
            auto strip = stripControlsFromRecall (kind, sourceStripStartRecall (working.song, working.multitrack, i));
            const int channel = strip.channelA();
            // Fills the headamp range into facts; the returned flag is stored as the line input
            // fact.
            facts.lineInput = getHeadampGainRange (o.detectedModel, channel, facts.headampMinDb, facts.headampMaxDb);
            facts.headampIndex = xairHeadampIndexForChannel (o.detectedModel, channel);
            facts.hasUsbReturnTrim = xairModelHasUsbReturnTrim (o.detectedModel);
            const auto section = stripGainSection (kind, strip, facts);
            // When the gain section changes the strip, gain recall may be switched off and the
            // gain is clamped into the knob range: with a -12..+20 dB knob a stored 30 dB becomes
            // 20.
            if (! section.unchanged)
            {
                if (section.recallGainOff)
                    strip.recallGain = false;
                strip.gainDb = juce::jlimit (section.knobMinDb, section.knobMaxDb, strip.gainDb);
            }
            controls.strips.push_back (strip);
        }
    }

    // What the controls show for the song's singer and rack.
    loadRackValues();
    // This first load runs before any default singer is chosen, so the XR/MR branch below may
    // replace it.
    loadDynamicsValues();
    refreshRackChoices();
    refreshSendRows();

    if (kind == DazodExternalMixerKind::xair)
    {
        // Only XR/MR looks for a default singer; the flag records whether the selection succeeded.
        if (working.settings.defaultSingerConfigured)
            openedOnDefaultSinger = selectDefaultSinger();
        else
            loadSingerSetupValues();
    }

    // The rack choices for the kind.
    if (kind != DazodExternalMixerKind::none)
    {
        // Rack choices, send rows and header are worked out again, since the default singer
        // selection may have changed the selected slots.
        refreshRackChoices();
        refreshSendRows();
        refreshSingerHeader();
    }
}

void MixerSession::adoptAnsweredSingerSlots (int xairChannelCount)
{
    // With no kind the slot count stays as it was.
    if (kind != DazodExternalMixerKind::none)
        working.singerSlotCount = singerSlotCountFor (kind, xairChannelCount);
}

int MixerSession::rackSlotCount() const noexcept
{
    return kind == DazodExternalMixerKind::flow8 ? 2 : 4;
}

//==============================================================================
DazodExternalMixerGlobalSettings MixerSession::collectGlobalSettings()
{
    return ::collectGlobalSettings (working, controls);
}

DazodExternalMixerSongState MixerSession::collectSongState()
{
    return ::collectSongState (working, controls, kind);
}

DazodSmartVocalDynamicsState MixerSession::collectVocalDynamicsState() const
{
    return ::collectVocalDynamicsState (working, controls);
}

void MixerSession::storeSingerSendControls()
{
    ::storeSingerSendControls (working, controls);
}

juce::Result MixerSession::commit (bool sendToMixer)
{
    // Without a host there is nowhere to store, so the result is ok and nothing is collected.
    if (host == nullptr)
        return juce::Result::ok();
    const auto settings = collectGlobalSettings();
    const auto song = collectSongState();
    return host->commitSongState (song, settings, sendToMixer);
}

//==============================================================================
void MixerSession::selectSingerAndFxSlot (int singerSlot, int fxSlot)
{
    ::selectSingerAndFxSlot (working, kind, singerSlot, fxSlot);
    // The free function changes only the working selection; the controls follow here.
    reloadSelection();
}

bool MixerSession::selectDefaultSinger()
{
    // A failed selection leaves every control value untouched.
    if (! ::selectDefaultSinger (working, kind))
        return false;
    reloadSelection();
    // Loaded after reloadSelection, and the send rows are then refreshed again so they follow the
    // singer set-up just loaded.
    loadSingerSetupValues();
    refreshSendRows();
    return true;
}

void MixerSession::reloadSelection()
{
    loadRackValues();
    loadDynamicsValues();
    refreshRackChoices();
    refreshSendRows();
    refreshSingerHeader();
}

void MixerSession::loadRackValues()
{
    // The FLOW 8's profile box holds 7 entries, an XR/MR one the slot count within 1..16; ids
    // outside it read back as 0.
    const int shown = kind == DazodExternalMixerKind::flow8 ? 7 : juce::jlimit (1, 16, working.singerSlotCount);
    // Loaded into a copy so only the listed fields reach the controls, each passed through its box
    // or slider.
    auto v = controls;
    ::loadFxRackControls (working, v);
    controls.useGlobalRack = v.useGlobalRack;
    controls.recallGlobalRack = v.recallGlobalRack;
    controls.singerProfileId = boxId (v.singerProfileId, shown);
    controls.routingId = v.routingId;
    controls.fxFeedId = boxId (v.fxFeedId, shown);
    controls.fxRackSlotId = v.fxRackSlotId;
    controls.smartEffectId = v.smartEffectId;

    // The slider layout follows the effect just loaded; each value comes from the loaded
    // parameters, else the previous control value at that index, else the slider minimum. With two
    // loaded values and three sliders, the third keeps its shown value.
    const auto sliders = fxParameterSliders (fxParameterType (working.song.space, controls.smartEffectId));
    std::vector<float> parameters;
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& s = sliders[i];
        const double value = i < v.fxParameters.size() ? (double) v.fxParameters[i]
                                                       : (i < controls.fxParameters.size() ? (double) controls.fxParameters[i] : s.minimum);
        parameters.push_back (sliderValue (value, s.minimum, s.maximum, s.interval));
    }
    controls.fxParameters = parameters;
    controls.sendDb = sendSliderValue (v.sendDb);
}

void MixerSession::loadDynamicsValues()
{
    auto v = controls;
    ::loadDynamicsControls (working, kind, v);
    // Only XR/MR has a vocal channel box to fill.
    if (kind == DazodExternalMixerKind::xair)
        controls.vocalChannelId = boxId (v.vocalChannelId, juce::jlimit (1, 16, working.singerSlotCount));
    controls.includeGate = v.includeGate;
    controls.includeCompressor = v.includeCompressor;
    controls.recallDynamics = v.recallDynamics;
}

void MixerSession::loadSingerSetupValues()
{
    auto v = controls;
    // An empty profile box (id 0) falls back to the selected singer slot.
    if (v.singerProfileId <= 0)
        v.singerProfileId = working.selectedSingerSlot;
    ::loadSingerMixerSetupControls (working, kind, v);
    // Off XR/MR the loader runs but nothing is copied back.
    if (kind != DazodExternalMixerKind::xair)
        return;

    const int shown = juce::jlimit (1, 16, working.singerSlotCount);
    controls.singerProfileId = boxId (v.singerProfileId, shown);
    controls.micInputId = boxId (v.micInputId, shown);
    controls.vocalChannelId = boxId (v.vocalChannelId, shown);
    controls.fxFeedId = boxId (v.fxFeedId, shown);
    controls.routingId = v.routingId;
    controls.includeGate = v.includeGate;
    controls.includeCompressor = v.includeCompressor;
    controls.recallDynamics = v.recallDynamics;
    controls.singerUseGlobalRack = v.singerUseGlobalRack;
    for (size_t k = 0; k < controls.sendRows.size(); ++k)
    {
        auto row = v.sendRows[k];
        // Each row's send is re-snapped to the 0 dB top.
        row.sendDb = sendSliderValue (row.sendDb);
        controls.sendRows[k] = row;
    }
}

void MixerSession::refreshRackChoices()
{
    // allRecall starts true and only used slots can clear it: slot 1 used without recall and slot
    // 2 unused give rack on, recall off; no used slot gives rack off, recall on.
    bool anyUsed = false, allRecall = true;
    for (int n = 1; n <= rackSlotCount(); ++n)
    {
        const auto& slot = working.song.fxSlots[(size_t) n - 1];
        controls.slotChoiceIds[(size_t) n - 1] = rackChoiceIdForSlot (slot, kind);
        const bool used = isFxSlotInUse (slot);
        anyUsed = anyUsed || used;
        if (used)
            allRecall = allRecall && slot.recallOnPlay;
    }
    controls.useGlobalRack = anyUsed;
    controls.recallGlobalRack = allRecall;
}

void MixerSession::setPage (MixerPage newPage)
{
    page = newPage;
    // Listeners hear of it even when the page was already open, so they can show it again.
    listeners.call ([] (Listener& l) { l.sessionChanged (Change::page); });
}

void MixerSession::setKind (DazodExternalMixerKind newKind)
{
    // The same kind again is no change, so listeners are not called.
    if (newKind == kind)
        return;
    kind = newKind;
    listeners.call ([] (Listener& l) { l.sessionChanged (Change::kind); });
}

void MixerSession::eqInputsChanged()
{
    listeners.call ([] (Listener& l) { l.sessionChanged (Change::eqInputs); });
}

void MixerSession::refreshSendRows()
{
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    // With XR/MR singer controls open, the rows come from the singer's own set-up instead.
    if (kind == DazodExternalMixerKind::xair && showsSingerSetup (page))
    {
        loadSingerSetupValues();
        return;
    }

    // The selected singer is clamped to 1..7 on a FLOW 8, else 1..slot count: a selection of 0
    // reads singer 1.
    const int g = juce::jlimit (1, flow8 ? 7 : juce::jmax (1, working.singerSlotCount), working.selectedSingerSlot);
    const auto& singer = working.song.singers[(size_t) g - 1];
    for (int n = 1; n <= rackSlotCount(); ++n)
    {
        const auto& slot = working.song.fxSlots[(size_t) n - 1];
        const float send = singer.configured ? singer.fxSend[(size_t) n - 1] : -60.0f;
        const bool used = isFxSlotInUse (slot);
        // A row is on only for a used slot whose send is above the off level; an unconfigured
        // singer reads -60 dB.
        const bool on = used && send > smartVocalSendOffDb;
        auto& row = controls.sendRows[(size_t) n - 1];
        row.useEnabled = used;
        row.use = on;
        row.sliderEnabled = on;
        // The FLOW 8's two sends reach +10 dB.
        row.sendDb = sendSliderValue (on ? send : -60.0f, flow8 ? 10.0 : 0.0);
    }

    const int selected = juce::jlimit (1, rackSlotCount(), working.selectedFxSlot);
    // The slot send is snapped with the 0 dB top, even on a FLOW 8.
    controls.sendDb = sendSliderValue (singer.configured ? singer.fxSend[(size_t) selected - 1] : -60.0f);
}

void MixerSession::refreshSingerHeader()
{
    // The four boxes are filled afresh: on a FLOW 8 the input and dynamics boxes stay empty.
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    const auto c = singerHeaderChannels (working, kind);
    controls.singerProfileId = c.singer;
    controls.micInputId = flow8 ? 0 : c.micInput;
    controls.vocalChannelId = flow8 ? 0 : c.vocalChannel;
    controls.fxFeedId = c.feed;
}

void MixerSession::storeSingerSendRows()
{
    auto& w = working;
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    // Same clamping as refreshSendRows, so the rows written are those that were shown.
    const int count = flow8 ? 7 : juce::jmax (1, w.singerSlotCount);
    const int g = juce::jlimit (1, count, w.selectedSingerSlot);
    const DazodSingerMixerSetup* setup = nullptr;
    bool profileConfigured = false;

    if (flow8)
    {
        // On a FLOW 8 a singer's channel is its slot, and only the slot's profile says whether it
        // is configured.
        w.song.singers[(size_t) g - 1].channel = g;
        const auto* profile = singerProfileForSlot (w, kind, g);
        profileConfigured = profile != nullptr && profile->configured;
    }
    else
    {
        applySingerMixerSetup (w, kind, g);
        auto& singer = w.song.singers[(size_t) g - 1];
        singer.profileSourceChannel = g;
        // A singer without a channel takes the vocal channel box, or its slot when the box is
        // empty, clamped to the slot count.
        if (singer.channel <= 0)
            singer.channel = juce::jlimit (1, count, controls.vocalChannelId > 0 ? controls.vocalChannelId : g);
        auto& profile = w.settings.singers[(size_t) g - 1];
        makeDefaultSingerMixerSetup (profile, g, w.song);
        // The set-up for the current model is taken from the settings' profile; only this branch
        // reads it in the loop below.
        setup = &currentModelMixerSetup (profile, currentMixerModelIndex (w));
        profileConfigured = profile.configured;
    }

    auto& singer = w.song.singers[(size_t) g - 1];
    const int rackSize = flow8 ? 2 : 4;
    bool anyUsed = false;
    for (int n = 1; n <= rackSize; ++n)
    {
        const auto& row = controls.sendRows[(size_t) n - 1];
        // A FLOW 8 row uses its slot by its toggle; elsewhere the singer's set-up must use the
        // global rack and that slot.
        const bool uses = flow8 ? row.use : (setup->useGlobalFxRack && setup->fxUse[(size_t) n - 1]);
        float send = singer.fxSend[(size_t) n - 1];
        if (uses)
            send = row.sendDb <= smartVocalSendOffDb ? -18.0f : juce::jmin (0.0f, row.sendDb);
        // On a FLOW 8 every row is written, an unused one with the send it already had; elsewhere
        // only used slots change.
        if (flow8 || uses)
            singer.fxSend[(size_t) n - 1] = send;
        anyUsed = anyUsed || uses;
    }

    // Configured is only ever turned on here, never cleared.
    singer.configured = singer.configured || anyUsed || profileConfigured || singer.dynamics.enabled;
    w.song.selectedVocalChannel = g;
    const int fx = juce::jlimit (1, rackSize, w.selectedFxSlot);
    // The song's rack send follows the selected slot, clamped to the rack size.
    w.song.space.sendDb = singer.fxSend[(size_t) fx - 1];
    if (! flow8)
    {
        // Routing is copied from the singer only off a FLOW 8.
        w.song.space.routingMode = singer.routingMode;
        w.song.space.parallelChannel = singer.parallelChannel;
    }
    controls.sendDb = sendSliderValue (w.song.space.sendDb);
}

//==============================================================================
bool MixerSession::beginAnalysis()
{
    // Refused without a host or while one is on its way; the flags are set before the caller asks
    // the host.
    if (host == nullptr || analysisRunning)
        return false;
    analysisRequested = true;
    analysisRunning = true;
    analysisFailure.clear();
    return true;
}

void MixerSession::deliverAnalysis (DazodExternalMixerAnalysis result)
{
    analysis = std::move (result);
    analysisRunning = false;
    // Empty when the result is complete, so a later complete delivery clears an earlier failure.
    analysisFailure = describeIncompleteAnalysis (analysis);
}

juce::String describeIncompleteAnalysis (const DazodExternalMixerAnalysis& a)
{
    if (a.loudnessValid && a.programmeScoresValid && a.bedValid && a.programmeBands.valid)
        return {};
    // A failure text given by the analysis is preferred to the list of missing parts.
    if (a.failure.isNotEmpty())
        return a.failure;
    juce::StringArray missing;
    if (! a.loudnessValid)
        missing.add ("loudness");
    if (! a.programmeBands.valid)
        missing.add ("tonal map");
    if (! a.programmeScoresValid)
        missing.add ("tail and dynamics scores");
    if (! a.bedValid)
        missing.add ("backing bed");
    // Invalid loudness and bed give "the song's audio could not be read in full - no loudness,
    // backing bed".
    return "the song's audio could not be read in full - no " + missing.joinIntoString (", ");
}
