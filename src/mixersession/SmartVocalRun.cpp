/*
 * Runs the one-click smart vocal design against a MixerSession. First it checks the mixer kind
 * and, on XR/MR, the saved default singer, and picks the singer to design for. Then it either
 * waits for the whole-song analysis or designs the FX rack and the vocal dynamics and commits the
 * session. start and analysisDelivered both go through run and differ only in whether an
 * incomplete analysis ends the run. Statuses come back as texts in the Result, and mixer commands
 * go through the sink's callbacks, each skipped when empty. fail keeps the first failure of a run,
 * so the reported outcome is the earliest message.
 */
#include "mixersession/SmartVocalRun.h"
#include "mixersession/MixerValueText.h"

#include "smartvocal/VocalDynamicsDesign.h"
#include "song/XAirCompressorRatio.h"

namespace
{
// Shared tail of both XR/MR "SENT" statuses, shown until the mixer answers after a send.
const juce::String notAnsweredNote { "the mixer has not answered yet: check its IP address and CONNECT / TEST" };


// Marks the status as set, so the caller can tell a line this run wrote from one it left alone.
void show (SmartVocalRun::Status& status, const juce::String& text, SmartVocalRun::Tone tone)
{
    status.set = true;
    status.text = text;
    status.tone = tone;
}
} // namespace

SmartVocalRun::SmartVocalRun (MixerSession& sessionToUse, MixerSink sinkToUse)
    : session (sessionToUse), sink (std::move (sinkToUse))
{
}

SmartVocalRun::Result SmartVocalRun::start()
{
    return run (false);
}

SmartVocalRun::Result SmartVocalRun::analysisDelivered()
{
    return run (true);
}

// Resets the failure state as run does, then designs only the dynamics. designDynamics and
// applyDynamics never call fail, so the outcome stays ok here and any problem shows only in
// r.dynamics.
SmartVocalRun::Result SmartVocalRun::designDynamicsAlone()
{
    Result r;
    failedEarly = false;
    firstFailure = juce::Result::ok();
    designDynamics (r);
    r.finished = true;
    return r;
}

// On FLOW 8 the input comes from the singer/profile box and must be 1..6 with the compressor
// ticked. On XR/MR either gate or compressor is enough. The hint is written only when the answer
// is false.
bool SmartVocalRun::dynamicsUsable (Status& hint) const
{
    const bool flow8 = session.getKind() == DazodExternalMixerKind::flow8;
    const auto& c = session.controls;
    const int input = flow8 ? c.singerProfileId : c.vocalChannelId;
    const bool usable = flow8 ? (input >= 1 && input <= 6 && c.includeCompressor) : (c.includeGate || c.includeCompressor);
    if (! usable)
        show (hint, flow8 ? "Choose FLOW Input 1-6 and tick Include Smart Compressor first." : "Tick Include Smart Gate and/or Include Smart Compressor first.", Tone::amber);
    return usable;
}

// Every failure finishes the result, but only the first text of a run is kept. For example, if the
// rack fails with "No Global FX Rack slot..." and the later commit also fails, the outcome still
// carries the rack message.
void SmartVocalRun::fail (Result& r, const juce::String& text)
{
    r.finished = true;
    if (! failedEarly)
    {
        failedEarly = true;
        firstFailure = juce::Result::fail (text);
    }
    r.outcome = firstFailure;
}

SmartVocalRun::Result SmartVocalRun::run (bool afterDelivery)
{
    Result r;
    failedEarly = false;
    firstFailure = juce::Result::ok();
    auto& w = session.working;
    const auto kind = session.getKind();

    if (kind == DazodExternalMixerKind::none)
    {
        fail (r, "Choose Midas MR / Behringer XR or FLOW 8 for this setlist.");
        return r;
    }

    if (kind == DazodExternalMixerKind::xair)
    {
        // At least 1, so the jlimit ranges below stay valid when no singer slot count is stored.
        const int count = juce::jmax (1, w.singerSlotCount);
        if (! w.settings.defaultSingerConfigured)
        {
            r.page = PageToOpen::singerSetup;
            session.setPage (MixerPage::singerSetup);
            show (r.smartVocal, "Open SMART SINGER + VENUE SETUP and complete the global singer/mixer setup once first.", Tone::amber);
            fail (r, "SMART SINGER + VENUE SETUP is not saved yet. Complete the singer/mixer setup once first.");
            return r;
        }

        // The default singer channel is clamped into the slot range before indexing. For example,
        // a count of 4 and a stored channel of 9 give singer 4, at index 3.
        const int d = juce::jlimit (1, count, w.settings.defaultSingerChannel);
        const auto& defaultProfile = w.settings.singers[(size_t) d - 1];
        // A default singer without a full set-up sends the user to the singer page opened from
        // Smart FX, with that singer selected, and ends the run.
        if (! defaultProfile.configured || ! defaultProfile.mixerSetupConfigured)
        {
            session.setPage (MixerPage::singerOnSmartFx);
            w.selectedSingerSlot = d;
            r.page = PageToOpen::singerSetupFromSmartFx;
            session.selectSingerAndFxSlot (d, w.selectedFxSlot);
            show (r.smartVocal, "Complete SMART SINGER + VENUE SETUP once, then Smart Vocal will handle each song automatically.", Tone::amber);
            fail (r, "The saved singer profile does not yet contain the complete mixer routing setup.");
            return r;
        }

        // The selected singer when it has a set-up for this mixer model, else the default one.
        int f = juce::jlimit (1, count, w.selectedSingerSlot);
        auto& profile = w.settings.singers[(size_t) f - 1];
        makeDefaultSingerMixerSetup (profile, f, w.song);
        if (! profile.configured || ! currentModelMixerSetup (profile, currentMixerModelIndex (w)).configured)
        {
            f = d;
            w.selectedSingerSlot = d;
        }
        // The chosen singer's set-up becomes the working one and is recorded as the song's vocal
        // channel before any design reads them.
        applySingerMixerSetup (w, kind, f);
        w.song.selectedVocalChannel = f;
        session.selectSingerAndFxSlot (f, w.selectedFxSlot);
    }

    // Both are read once, so the whole run decides on one snapshot of the analysis state.
    const bool complete = isAnalysisComplete (session.analysis);
    const bool inFlight = session.analysisRunning;

    // An analysis that came back incomplete ends this run; the next press asks again.
    if (afterDelivery && ! inFlight && ! complete)
    {
        const auto why = session.analysisFailure.isNotEmpty() ? session.analysisFailure : describeIncompleteAnalysis (session.analysis);
        show (r.smartVocal, "WHOLE-SONG ANALYSIS FAILED - " + why + " | press again to retry", Tone::red);
        fail (r, analysisIncompleteText);
        return r;
    }

    // Only a finished, complete analysis designs: rack first, then dynamics, then one commit of
    // both.
    if (! inFlight && complete)
    {
        designRack (r);
        designDynamics (r);

        const auto stored = session.commit();
        r.finished = true;
        // A store failure goes to the connection line. It becomes the outcome only when nothing
        // failed before it.
        if (stored.failed())
        {
            show (r.connection, stored.getErrorMessage(), Tone::red);
            if (! failedEarly)
                fail (r, stored.getErrorMessage());
            return r;
        }

        if (failedEarly)
        {
            r.outcome = firstFailure;
            return r;
        }

        // FLOW 8 has two rack slots and XR/MR four. The run succeeds when at least one slot ends
        // up configured, enabled and designed for this track.
        const int slots = kind == DazodExternalMixerKind::flow8 ? 2 : 4;
        bool designed = false;
        for (int n = 0; n < slots; ++n)
        {
            const auto& slot = w.song.fxSlots[(size_t) n];
            designed = designed || (slot.configured && slot.enabled && slot.designedForTrack);
        }
        r.outcome = designed ? juce::Result::ok()
                             : juce::Result::fail ("No enabled Smart Vocal FX rack slot was available to design for this song.");
        return r;
    }

    // Still waiting: finished stays false, and a new analysis is asked for only when none is
    // already running.
    show (r.smartVocal, "Analysing the whole song - per-song vocal dynamics and FX rack will apply automatically when ready.", Tone::amber);
    r.askForAnalysis = ! inFlight;
    return r;
}

//==============================================================================
void SmartVocalRun::designRack (Result& r)
{
    // The send controls and rows are stored into the working song first, so the rack design sees
    // what the page currently shows.
    const auto kind = session.getKind();
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    auto& w = session.working;
    auto& song = w.song;

    session.storeSingerSendControls();
    session.storeSingerSendRows();

    // Only the first fxSlotLimit(kind) slots count. With none in use, the rack is skipped without
    // touching any slot.
    bool anyInUse = false;
    for (int n = 0; n < fxSlotLimit (kind); ++n)
        anyInUse = anyInUse || isRackSlotInUse (song.fxSlots[(size_t) n]);
    if (! anyInUse)
    {
        show (r.smartVocal, flow8 ? "Choose at least one FLOW FX rack slot. Off / unused slots are left untouched."
                                  : "Choose at least one global FX rack slot. Off / unused slots are left untouched.", Tone::amber);
        fail (r, flow8 ? "No FLOW FX rack slot is enabled for this song." : "No Global FX Rack slot is enabled for this song.");
        return;
    }

    SmartVocalRackOptions options;
    options.kind = rackDesignKind (kind);
    options.singerSlotCount = w.singerSlotCount;
    options.recallWithSong = session.controls.recallGlobalRack;
    // FLOW 8 designs need the singer profile of each of its seven strips, from strip 1 at index 0
    // to strip 7 at index 6.
    if (flow8)
        for (int j = 1; j <= 7; ++j)
            options.flow8Profiles[(size_t) j - 1] = singerProfileForSlot (w, kind, j);

    const auto outcome = designSongFxRack (song, session.analysis, w.settings, session.liveSpace, options, sink.commands);
    // Delivery flags are OR-merged over the shorter of the two arrays, so a slot stays marked once
    // any design reached the sink.
    for (size_t n = 0; n < outcome.slotDelivered.size() && n < r.slotDelivered.size(); ++n)
        r.slotDelivered[n] = r.slotDelivered[n] || outcome.slotDelivered[n];

    // An incomplete design shows its error but does not call fail. The run's outcome is then
    // decided by the slot check after the commit.
    if (! outcome.completed)
    {
        show (r.smartVocal, outcome.error, Tone::red);
        return;
    }

    // FLOW 8 stores its rack at once. run commits again after the dynamics.
    if (flow8)
        if (const auto stored = session.commit(); stored.failed())
        {
            show (r.smartVocal, stored.getErrorMessage(), Tone::red);
            return;
        }

    r.rackDesigned = true;
    session.refreshRackChoices();
    if (! flow8)
        session.selectSingerAndFxSlot (w.selectedSingerSlot, w.selectedFxSlot);
    session.refreshSendRows();

    // What went to an XR/MR mixer is applied only once the mixer has answered after it.
    if (! flow8 && sink.commands != nullptr)
    {
        // fromFirstOccurrenceOf keeps what follows "SMART FX - ", or gives an empty string when
        // the summary lacks it.
        show (r.smartVocal, "SMART FX SENT - " + notAnsweredNote + " | "
                                + outcome.summary.fromFirstOccurrenceOf ("SMART FX - ", false, false), Tone::amber);
        r.smartVocal.appliedText = outcome.summary;
    }
    else
    {
        show (r.smartVocal, outcome.summary, Tone::green);
    }
}

//==============================================================================
void SmartVocalRun::designDynamics (Result& r)
{
    auto& w = session.working;
    const bool flow8 = session.getKind() == DazodExternalMixerKind::flow8;
    const int input = flow8 ? session.controls.singerProfileId : session.controls.vocalChannelId;
    // Unusable input leaves the hint in r.dynamics and designs nothing.
    if (! dynamicsUsable (r.dynamics))
        return;

    // FLOW 8 gets a compressor only, with its mix percentage derived from the analysis. The design
    // is stored on the song and on the singer at input - 1, which dynamicsUsable has kept within
    // 1..6.
    if (flow8)
    {
        auto d = session.collectVocalDynamicsState();
        d.enabled = true;
        d.gateEnabled = false;
        d.compressorEnabled = true;
        d.designedForTrack = true;
        const float amount = designFlow8CompressorAmount (session.analysis);
        d.compressorMixPercent = amount;
        w.song.dynamics = d;
        auto& singer = w.song.singers[(size_t) input - 1];
        singer.configured = true;
        singer.channel = input;
        singer.dynamics = d;
        // The percentage is rounded for display; for example 37.6 shows as 38%.
        show (r.dynamics, "FLOW VOCAL COMPRESSOR DESIGNED - " + juce::String (juce::roundToInt (amount)) + "% | applying now", Tone::blue);
        applyDynamics (r);
        return;
    }

    // XR/MR thresholds and ratio come from the page's current dynamics state, the analysis and the
    // global settings.
    const auto d = computeVocalDynamicsTargets (session.collectVocalDynamicsState(), session.analysis, w.settings);
    w.song.dynamics = d;
    juce::String text = "VOCAL DYNAMICS DESIGNED - ";
    if (d.gateEnabled)
        text << "Gate " << formatOneDecimal (d.gateThresholdDb) << " dB ";
    if (d.compressorEnabled)
        text << "| Comp " << formatOneDecimal (d.compressorThresholdDb) << " dB @ " << xairCompressorRatioName (d.compressorRatioIndex);
    text << " | applying now - no singing/playback required";
    show (r.dynamics, text, Tone::blue);
    applyDynamics (r);
}

void SmartVocalRun::applyDynamics (Result& r)
{
    auto& w = session.working;
    // The state is collected again from the session rather than taken from designDynamics, so it
    // reflects the controls as they stand now.
    auto d = session.collectVocalDynamicsState();

    if (session.getKind() != DazodExternalMixerKind::flow8)
    {
        if (! d.enabled)
        {
            show (r.dynamics, "Tick Include Smart Gate and/or Include Smart Compressor first.", Tone::amber);
            return;
        }
        // A failed send returns before anything is stored, so the song keeps its previous
        // dynamics.
        if (sink.xairDynamics != nullptr)
            if (const auto sent = sink.xairDynamics (d); sent.failed())
            {
                show (r.dynamics, sent.getErrorMessage(), Tone::red);
                return;
            }

        w.song.dynamics = d;
        const int count = juce::jmax (1, w.singerSlotCount);
        // Selected slot and channel are both clamped to 1..count. For example, with 4 slots a
        // vocal channel of 12 is stored as 4.
        const int s = juce::jlimit (1, count, w.selectedSingerSlot);
        auto& singer = w.song.singers[(size_t) s - 1];
        singer.configured = true;
        singer.profileSourceChannel = s;
        singer.channel = juce::jlimit (1, count, d.vocalChannel);
        singer.dynamics = d;
        singer.dynamics.vocalChannel = singer.channel;

        juce::String details = "Ch " + juce::String (d.vocalChannel);
        if (d.gateEnabled)
            details << " | Gate " << formatOneDecimal (d.gateThresholdDb) << " dB";
        if (d.compressorEnabled)
            details << " | Comp " << formatOneDecimal (d.compressorThresholdDb) << " dB @ " << xairCompressorRatioName (d.compressorRatioIndex);
        details << " | Vocal Space unchanged";

        // "SENT" only when an XR/MR send was actually made. With no sink, the state was only
        // stored, so it reads as applied.
        if (session.getKind() == DazodExternalMixerKind::xair && sink.xairDynamics != nullptr)
        {
            show (r.dynamics, "VOCAL DYNAMICS SENT - " + details + " | " + notAnsweredNote, Tone::amber);
            r.dynamics.appliedText = "VOCAL DYNAMICS APPLIED - " + details;
        }
        else
        {
            show (r.dynamics, "VOCAL DYNAMICS APPLIED - " + details, Tone::green);
        }
        return;
    }

    // Channel 7 is the FLOW 8's USB/BT strip, which has no compressor to set.
    const int e = juce::jlimit (1, 7, d.vocalChannel);
    if (e == 7)
    {
        show (r.dynamics, "FLOW USB/BT has no channel compressor control. FX sends/fader/mute remain available.", Tone::amber);
        return;
    }
    if (! d.compressorEnabled)
    {
        show (r.dynamics, "Tick Include Smart Compressor first.", Tone::amber);
        return;
    }

    // FLOW 8 dynamics are compressor-only, so the gate is forced off in what gets stored.
    d.gateEnabled = false;
    d.enabled = true;
    if (sink.flow8Compressor != nullptr)
        if (const auto sent = sink.flow8Compressor (e, d.compressorMixPercent); sent.failed())
        {
            show (r.dynamics, sent.getErrorMessage(), Tone::red);
            return;
        }

    w.song.dynamics = d;
    auto& singer = w.song.singers[(size_t) e - 1];
    singer.configured = true;
    singer.channel = e;
    singer.dynamics = d;
    singer.dynamics.vocalChannel = e;

    // Committed here because the FLOW 8 path stores per-input state straight away.
    if (const auto stored = session.commit(); stored.failed())
    {
        show (r.dynamics, stored.getErrorMessage(), Tone::red);
        return;
    }

    show (r.dynamics, "FLOW VOCAL COMPRESSOR APPLIED - Input " + juce::String (e) + " | "
                          + juce::String (juce::roundToInt (d.compressorMixPercent)) + "% | FX unchanged", Tone::green);
}
