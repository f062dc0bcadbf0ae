/*
 * Builds the mixer window's delivery and venue status lines from song, rack and Live Space state,
 * and runs the live two-way effect sync. LiveFxSync records what the window just sent
 * (rememberDelivery, rememberLiveParameterEdit, rememberLiveSendEdit) as holds with deadlines. On
 * each tick, sync reads the mixer through a LiveFxReadout. A reading that disagrees with a pending
 * hold is skipped until it matches or the deadline passes; otherwise the send, effect type and
 * parameters are written back into the song. The caller receives the control changes in
 * LiveFxControlUpdates.
 */
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/MixerValueText.h"

#include "mixerlink/DazodExternalMixerController.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "venue/VenueEstimate.h"

#include <cmath>

namespace
{
// Blue marks delivery with Live Space on; amber marks the Live Space off line.
const juce::Colour deliveryBlue { 0xff49b6ff };
const juce::Colour waitingAmber { 0xffffcc4d };

// On XR/MR, algorithm types 10 to 12 count as delay and every other type counts as reverb, both
// for labels and for send compensation.
bool isXAirDelay (int type) { return type >= 10 && type <= 12; }


// Only zero and positive values get an explicit "+".
juce::String signedOneDecimal (float value) { return (value >= 0.0f ? "+" : "") + formatOneDecimal (value); }

// The names whose venue change the effect line reports.
bool isReportedParameter (const juce::String& name)
{
    // Covers decay, pre-delay, feedback, damping and high/low cut names; the feedback check below
    // catches any further feedback names.
    return parameterNameMatches (name, { "decay", "reverb time", "rev time", "rt60", "pre delay", "predelay", "pre-delay",
                                         "feedback", "feed back", "repeats", "damp", "high cut", "hi cut", "hicut",
                                         "low cut", "lo cut", "locut" })
        || parameterNameIsFeedback (name);
}

juce::String confidenceWord (float confidence)
{
    // Thresholds go from the top down, so 0.6 gives "Good" and 0.3 gives "Low".
    if (confidence >= 0.82f) return "High";
    if (confidence >= 0.58f) return "Good";
    if (confidence >= 0.35f) return "Basic";
    return "Low";
}

juce::String audienceText (int id)
{
    // Ids of 1 and below read as empty and ids of 4 and above as full.
    if (id <= 1) return "Empty / setup";
    if (id == 2) return "Small audience";
    if (id == 3) return "Medium audience";
    return "Full audience";
}

juce::String furnishingText (int id)
{
    // Same id scale as audienceText: 1 and below is the barest room, 4 and above the softest.
    if (id <= 1) return "Bare / reflective";
    if (id == 2) return "Typical furnished";
    if (id == 3) return "Soft furnished / carpeted";
    return "Very soft / absorbent";
}
} // namespace

bool isFxSlotInUse (const DazodSmartVocalFxSlotState& slot)
{
    return slot.configured && slot.enabled;
}

LiveDeliveryLine buildSendDeliveryLine (DazodExternalMixerKind kind, int singerSlot, const juce::String& profileName,
                                        const DazodSmartVocalSingerState& singer, const SmartVocalFxSlots& rack,
                                        const DazodLiveSpaceSettings& liveSpace)
{
    // FLOW 8 has two rack slots, and slot 2 is always the delay; XR/MR has four, typed by
    // algorithm.
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    auto name = profileName.trim();
    if (name.isEmpty())
        name = "Singer " + juce::String (singerSlot);

    juce::String detail;
    if (! singer.configured)
    {
        detail = "Singer not configured for this song";
    }
    else
    {
        juce::StringArray entries;
        for (int n = 1; n <= (flow8 ? 2 : 4); ++n)
        {
            const auto& slot = rack[(size_t) n - 1];
            const float send = singer.fxSend[(size_t) n - 1];
            // Skips unused slots and sends at or below the off level; the negated comparison also
            // skips NaN sends.
            if (! isFxSlotInUse (slot) || ! (send > smartVocalSendOffDb))
                continue;
            const bool delay = flow8 ? n == 2 : isXAirDelay (slot.algorithm);
            // Shows each send twice: as stored in the song and after the venue compensation
            // applied on the way out.
            const float live = flow8 ? liveSpaceAdjustedSendDb (liveSpace, n, send)
                                     : liveSpaceAdjustedXAirSendDb (liveSpace, slot.algorithm, send);
            entries.add ("FX" + juce::String (n) + (delay ? " Delay: " : " Reverb: ") + formatOneDecimal (send)
                         + " -> " + formatOneDecimal (live) + " dB");
        }
        detail = entries.isEmpty() ? juce::String ("No active singer FX sends for this song") : entries.joinIntoString (" | ");
    }

    return { "LIVE MIXER DELIVERY - " + name + " | " + detail,
             liveSpace.enabled ? deliveryBlue : juce::Colours::white.withAlpha (0.7f) };
}

juce::String buildFxDeliveryLine (DazodExternalMixerKind kind, const SmartVocalFxSlots& rack,
                                  const DazodLiveSpaceSettings& liveSpace)
{
    const juce::String heading = "LIVE FX PARAM DELIVERY - ";
    // With Live Space off nothing is translated, on FLOW 8 too.
    if (kind == DazodExternalMixerKind::flow8)
        return heading + (liveSpace.enabled ? "FLOW: send translation active; native preset rhythm/character stays song-owned"
                                            : "off - song parameters unchanged");

    juce::StringArray entries;
    // The parameter list is built only for XR/MR, and only when Live Space is on or
    // reverbWetEqPreset is not 1. Otherwise the fallbacks below decide the text.
    if (kind == DazodExternalMixerKind::xair && (liveSpace.enabled || reverbWetEqPreset.load() != 1))
    {
        // The entry cap counts across all slots, so early slots can use all five entries.
        for (int n = 1; n <= 4 && entries.size() < maxFxDeliveryEntries; ++n)
        {
            const auto& slot = rack[(size_t) n - 1];
            if (! isFxSlotInUse (slot))
                continue;
            const auto catalogue = buildXAirFxParameterCatalogue (slot.algorithm);
            const auto translated = translateFxParametersForLiveSpace (liveSpace, slot.algorithm, catalogue, slot.effectParam);
            for (int j = 0; j < juce::jmin (catalogue.size(), smartVocalNumFxParams) && entries.size() < maxFxDeliveryEntries; ++j)
            {
                const auto& definition = catalogue.getReference (j);
                const float saved = slot.effectParam[(size_t) j];
                const float sent = translated[(size_t) j];
                // Listed only if the translation moved the value by more than 45% of the
                // parameter's step (at least 0.0005) and the name is one the line reports; with a
                // step of 0.1, the change must exceed 0.045.
                if (! (std::abs (sent - saved) > juce::jmax (0.45f * definition.step, 0.0005f)) || ! isReportedParameter (definition.name))
                    continue;
                entries.add ("FX" + juce::String (n) + " " + definition.name + " " + formatFxParameterValue (saved, definition)
                             + " -> " + formatFxParameterValue (sent, definition));
            }
        }
    }

    // What the venue (or the wet EQ) changes is listed whenever there is something; Live Space
    // off with nothing changed says the song's parameters go out as they are.
    if (! entries.isEmpty())
        return heading + entries.joinIntoString (" | ");
    if (! liveSpace.enabled)
        return heading + "off - song parameters unchanged";
    // Reached with Live Space on when no reported parameter changed enough.
    return heading + "no adjustable decay/predelay/tone/feedback controls in the selected FX";
}

VenueEstimateLine buildVenueEstimateLine (const DazodLiveSpaceSettings& liveSpace)
{
    const auto venue = estimateActiveVenue (liveSpace);

    VenueEstimateLine result;
    // A measured venue already includes its furnishing, so the furnishing box is enabled only for
    // a built-in estimate.
    result.furnishingEnabled = ! venue.measured;
    result.furnishingCaption = venue.measured ? "ROOM FURNISHING - INCLUDED IN MEASUREMENT" : "ROOM FURNISHING - BUILT-IN ESTIMATE ONLY";

    if (! liveSpace.enabled)
    {
        result.line = { "LIVE SPACE OFF - song-designed sends go to the mixer unchanged.", waitingAmber };
        return result;
    }

    // The delay trim takes 72% of the manual trim, so a trim of +2 dB with a delay compensation of
    // -1 dB shows "+0.4 dB".
    const float reverb = liveSpace.manualTrimDb + venue.reverbCompDb;
    const float delay = 0.72f * liveSpace.manualTrimDb + venue.delayCompDb;
    juce::String text = (venue.measured ? "Using measured venue: " : "Using built-in estimate: ") + venue.name
                      + " | predicted performance decay ~" + juce::String (venue.estimatedRt60Seconds, 2) + " s";
    if (venue.measured)
        text << " | " << venue.clapCount << " claps";
    text << " | confidence " << confidenceWord (venue.confidence)
         << " | Reverb " << signedOneDecimal (reverb) << " dB"
         << " | Delay " << signedOneDecimal (delay) << " dB"
         << " | " << audienceText (liveSpace.audienceLoadId);
    if (! venue.measured)
        text << " | " << furnishingText (liveSpace.furnishingId);
    text << " | FX send + decay/predelay/tone/feedback translated at delivery only";
    result.line = { text, juce::Colours::white.withAlpha (0.82f) };
    return result;
}

juce::String venueCalibrationButtonText (DazodExternalMixerKind kind)
{
    return kind == DazodExternalMixerKind::xair ? "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS)"
                                                : "SELECT INPUT + MEASURE + SAVE VENUE (3 CLAPS)";
}

//==============================================================================
bool ControllerFxReadout::isMonitorRunning() const { return controller.isMonitorRunning(); }
// What this window sent and the mixer has not reported since is no reading: the older report
// must never replace it in the song.
bool ControllerFxReadout::getChannelSendLevel (int channel, int send, float& db) const { return controller.readBackChannelSendLevel (channel, send, db); }
bool ControllerFxReadout::getFxType (int slot, int& type) const { return controller.readBackFxType (slot, type); }
bool ControllerFxReadout::getFxParameter (int slot, int parameter, float& value, bool& isInteger) const
{
    return controller.readBackFxParameter (slot, parameter, value, isInteger);
}
juce::int64 ControllerFxReadout::getFxRevision (int slot) const { return controller.getFxRevision (slot); }

//==============================================================================
void LiveFxSync::rememberDelivery (const DazodSmartVocalSpaceState& space, const DazodLiveSpaceSettings& liveSpace)
{
    // One deadline, now plus applyHoldMs, covers every catalogue parameter, the send and the type
    // of this delivery.
    const auto hold = Hold { true, clock.now() + applyHoldMs };
    const auto catalogue = buildXAirFxParameterCatalogue (space.algorithm);
    const auto translated = translateFxParametersForLiveSpace (liveSpace, space.algorithm, catalogue, space.effectParam);
    // Only parameters that exist for this algorithm are updated; later entries keep their earlier
    // sent values and holds.
    for (int i = 0; i < juce::jmin (catalogue.size(), smartVocalNumFxParams); ++i)
    {
        parameterSent[(size_t) i] = translated[(size_t) i];
        parameterHold[(size_t) i] = hold;
    }
    // The send and parameters are stored as translated, because the mixer will report those values
    // and not the song's.
    sendSentDb = liveSpaceAdjustedXAirSendDb (liveSpace, space.algorithm, space.sendDb);
    sendHold = hold;
    typeSent = normaliseXAirFxType (space.algorithm);
    typeHold = hold;
}

void LiveFxSync::rememberLiveParameterEdit (int parameter, float sentValue)
{
    // Parameters are 1-based; numbers outside 1..smartVocalNumFxParams are ignored.
    if (parameter < 1 || parameter > smartVocalNumFxParams)
        return;
    parameterSent[(size_t) parameter - 1] = sentValue;
    parameterHold[(size_t) parameter - 1] = { true, clock.now() + liveEditHoldMs };
}

void LiveFxSync::rememberLiveSendEdit (float sentDb)
{
    sendSentDb = sentDb;
    sendHold = { true, clock.now() + liveEditHoldMs };
}

bool LiveFxSync::isParameterHeld (int parameter) const noexcept
{
    return parameter >= 1 && parameter <= smartVocalNumFxParams && parameterHold[(size_t) parameter - 1].active;
}

bool LiveFxSync::syncSend (const LiveFxReadout& mixer, const LiveFxControls& controls, const DazodLiveSpaceSettings& liveSpace,
                           DazodExternalMixerSongState& song, LiveFxControlUpdates& updates, int slot, juce::uint32 now)
{
    float reported = 0.0f;
    // A missing or non-finite report leaves the song untouched for this tick.
    if (! mixer.getChannelSendLevel (juce::jlimit (1, 16, controls.feedChannel), slot, reported) || ! std::isfinite (reported))
        return false;

    if (sendHold.active)
    {
        // A hold ends once the report is within 0.15 dB of what was sent, or at its deadline.
        // Until then, an older report cannot overwrite the song.
        if (std::abs (reported - sendSentDb) <= sendToleranceDb || deadlineHasPassed (now, sendHold.until))
            sendHold.active = false;
        else
            return false;   // the delivery is still on its way
    }
    // While the user drags the send slider, the slider wins and the report is not taken.
    if (controls.sendSliderDragging)
        return false;

    const auto& rackSlot = song.fxSlots[(size_t) slot - 1];
    // The slot's own algorithm decides delay or reverb compensation if configured, otherwise the
    // space's algorithm does.
    const int type = rackSlot.configured ? rackSlot.algorithm : song.space.algorithm;
    // Undoes the venue compensation: a report of -12 dB with a +3 dB compensation stores -15 dB,
    // clamped to -60..0. A report at the off level stores the minimum send.
    const float songDb = reported <= smartVocalSendOffDb
                           ? DazodSmartVocalSingerState::minSendDb
                           : juce::jlimit (-60.0f, 0.0f, reported - liveSpaceSendCompensationDb (liveSpace, isXAirDelay (type)));
    bool changed = song.space.sendDb != songDb;
    song.space.sendDb = songDb;
    // The selected singer's send is written only for a valid, configured singer.
    if (controls.singerIndex >= 0 && controls.singerIndex < smartVocalNumSingers
        && song.singers[(size_t) controls.singerIndex].configured
        && song.singers[(size_t) controls.singerIndex].fxSend[(size_t) slot - 1] != songDb)
    {
        song.singers[(size_t) controls.singerIndex].fxSend[(size_t) slot - 1] = songDb;
        changed = true;
    }
    // The slider moves only when it is off by more than the tolerance, so it does not jitter on
    // small report noise.
    if (std::abs (controls.sendSliderDb - songDb) > sendToleranceDb)
        updates.sendSliderDb = songDb;
    return changed;
}

LiveFxControlUpdates LiveFxSync::sync (const LiveFxReadout& mixer, const LiveFxControls& controls,
                                       const DazodLiveSpaceSettings& liveSpace, DazodExternalMixerSongState& song)
{
    LiveFxControlUpdates updates;
    const int m = juce::jlimit (1, 4, controls.rackSlot);
    // Nothing is read back unless the mixer is XR/MR and its monitor runs, no edit is staged, and
    // this slot was delivered from this window.
    if (! controls.kindIsXAir || ! mixer.isMonitorRunning() || controls.editStaged || ! controls.rackSlotAppliedLive)
        return updates;
    const auto now = clock.now();

    // The send is synced on every tick, even when the effect revision below has not changed.
    updates.songChanged = syncSend (mixer, controls, liveSpace, song, updates, m, now);

    const auto revision = mixer.getFxRevision (m);
    // Revision 0 counts as no report yet; a revision already read for the same slot needs no
    // second pass.
    if (revision == 0 || (m == lastSyncedSlot && revision == lastSyncedRevision))
        return updates;

    int type = -1;
    if (mixer.getFxType (m, type) && isXAirFxType (type))
    {
        if (typeHold.active)
        {
            // Returns before the last-synced values update, so the next tick reads this same
            // revision again.
            if (type != typeSent && ! deadlineHasPassed (now, typeHold.until))
                return updates;   // the type this window sent is still on its way: try again next tick
            typeHold.active = false;
        }

        auto& space = song.space;
        auto& rackSlot = song.fxSlots[(size_t) m - 1];
        // The rack slot follows the mixer only when it is configured and enabled; otherwise only
        // the space changes.
        const bool slotFollows = rackSlot.configured && rackSlot.enabled;
        if (space.fxSlot != m || space.algorithm != type || (slotFollows && rackSlot.algorithm != type))
            updates.songChanged = true;
        space.fxSlot = m;
        space.algorithm = type;
        if (slotFollows)
            rackSlot.algorithm = type;
        // Box ids of 100 and above name an explicit type and follow the report; the automatic
        // choices below 100 are left alone.
        if (controls.effectBoxId >= 100 && controls.effectBoxId != type + 100)
            updates.effectBoxId = type + 100;
        updates.refreshParameterControls = true;

        const auto catalogue = buildXAirFxParameterCatalogue (type);
        for (int p = 1; p <= juce::jmin (smartVocalNumFxParams, catalogue.size()); ++p)
        {
            const auto i = (size_t) p - 1;
            float position = 0.0f;
            bool isInteger = false;
            if (! mixer.getFxParameter (m, p, position, isInteger) || ! std::isfinite (position))
                continue;
            const auto& definition = catalogue.getReference (p - 1);
            // A report is a mixer value; limited to the parameter's range before the song takes it.
            const float value = definition.kind == XAirFxParameterDefinition::choice
                                  ? juce::jlimit (definition.min, definition.max, position)
                                  : definition.valueFromPosition (position);
            // The matching tolerance is 25% of a step, tighter than the 45% used to decide what
            // the delivery line lists.
            const float tolerance = juce::jmax (0.25f * definition.step, 0.0005f);

            if (parameterHold[i].active)
            {
                if (std::abs (value - parameterSent[i]) <= tolerance || deadlineHasPassed (now, parameterHold[i].until))
                    parameterHold[i].active = false;
                else
                    continue;
            }
            // Holds still expire above, but with Live Space on the mixer holds translated values,
            // so neither the song nor the sliders take them.
            if (liveSpace.enabled)
                continue;   // the mixer holds translated values; the song keeps its own

            if (space.effectParam[i] != value || (slotFollows && rackSlot.effectParam[i] != value))
                updates.songChanged = true;
            space.effectParam[i] = value;
            if (slotFollows)
                rackSlot.effectParam[i] = value;
            // A slider under the user's drag is never moved.
            if (! controls.parameterDragging[i] && std::abs (controls.parameterSliders[i] - value) > tolerance)
                updates.parameterSliders[i] = value;
        }

        updates.statusText = "LIVE FX" + juce::String (m) + " - " + xairFxTypeName (type)
                           + (liveSpace.enabled ? " | Live Space delivery translated; song values protected"
                                                : " | two-way controls synced");
    }

    // Also reached when the type read fails, so that revision of this slot is not read again.
    lastSyncedSlot = m;
    lastSyncedRevision = revision;
    return updates;
}
