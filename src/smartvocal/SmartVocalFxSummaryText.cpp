/*
 * Builds read-only text reports of a saved Smart Vocal FX design: a per-song breakdown, one-line
 * overview cells, an auto-pick count and a full setlist audit that combines them. SongView derives
 * a song's mixer family, slot count, vocal channel, singer and dynamics once. The append helpers
 * read through it to write the design, auto-chooser audit, dynamics and Live Space delivery
 * sections in that order. Every parameter value passes through parameterText, which brings it into
 * range before formatting. writeFullSetlistAuditText checks an existing file's permissions before
 * handing the text to the replacing write.
 */
#include "smartvocal/SmartVocalFxSummaryText.h"

#include "common/TextFiles.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/SongVocalChannel.h"
#include "song/XAirCompressorRatio.h"
#include "song/XAirFxCatalogue.h"
#include "venue/VenueEstimate.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A send at or below this level is shown as Off and is left out of the overview sends.
constexpr float sendOffDb = -59.95f;

juce::String f1 (float v) { return juce::String (v, 1); }
juce::String f2 (float v) { return juce::String (v, 2); }

// Up to six significant digits, no trailing zeros ("45", "62.5").
juce::String g0 (float v)
{
    // %g drops trailing zeros and switches to exponent form for very large or small values, so
    // 1234567 shows as "1.23457e+06".
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%g", (double) v);
    return juce::String (buffer);
}

// Nearest integer, a tie going to the even neighbour.
juce::String int0 (float v) { return juce::String ((long long) std::nearbyint ((double) v)); }

// These rules are 60 and 76 characters long: dashes under section headings, equals signs under
// titles.
juce::String dashLine() { return juce::String::repeatedString ("-", 60) + "\n"; }
juce::String equalsLine() { return juce::String::repeatedString ("=", 76) + "\n"; }

// A stored value is read as it stands (up to the float range); what is shown is first brought
// into the parameter's range, so a wild value can never overflow the integer it is shown as.
float shownParameterValue (const XAirFxParameterDefinition& def, float v)
{
    // A NaN or infinite value shows the definition's default, and the bounds are ordered first so
    // a definition with min above max still limits correctly.
    if (! std::isfinite (v))
        v = def.defaultValue;
    return juce::jlimit (juce::jmin (def.min, def.max), juce::jmax (def.min, def.max), v);
}

juce::String parameterText (const XAirFxParameterDefinition& def, float stored)
{
    const float v = shownParameterValue (def, stored);
    // Decimals follow the step: a step of 1 or more gives an integer, 0.1 up to 1 gives one
    // decimal, and anything finer gives two; for example, step 0.5 shows 2.5 as "2.5".
    juce::String text;
    if (def.kind == XAirFxParameterDefinition::choice)
    {
        // A choice value is rounded to an index and held inside the choice list, so 7.6 in a
        // three-entry list shows the last entry; with no choice list, the rounded number itself is
        // shown.
        const auto index = (long long) std::nearbyint ((double) v);
        if (def.choices.isEmpty())
            text = juce::String (index);
        else
            text = def.choices[(int) juce::jlimit ((long long) 0, (long long) def.choices.size() - 1, index)];
    }
    else if (def.step >= 1.0f)
        text = int0 (v);
    else if (def.step >= 0.1f)
        text = f1 (v);
    else
        text = f2 (v);
    return def.unit.isNotEmpty() ? text + " " + def.unit : text;
}

// What both reports derive from a song.
struct SongView
{
    // Members are initialised in declaration order and each reads the ones before it (slotCount
    // reads flow, singer reads channel, dynamics reads singer), so the field order below must not
    // change. The view holds references, so the song state must outlive it.
    explicit SongView (const DazodExternalMixerSongState& s)
        : state (s),
          flow (s.kind == DazodExternalMixerKind::flow8),
          slotCount (flow ? 2 : 4),
          channel (effectiveVocalChannel (s)),
          singer (s.singers[(size_t) channel - 1]),
          dynamics (singer.configured ? singer.dynamics : s.dynamics)
    {
    }

    // Slot numbers are 1-based, as in the reports; n runs from 1 to slotCount, which is two for
    // the flow family and four otherwise.
    const DazodSmartVocalFxSlotState& slot (int n) const { return state.fxSlots[(size_t) n - 1]; }
    // Only slots that are both configured and enabled appear in any report section.
    bool active (int n) const { return slot (n).configured && slot (n).enabled; }
    float send (int n) const { return singer.fxSend[(size_t) n - 1]; }

    juce::String effectName (int n) const
    {
        return flow ? flow8FxPresetName (n, slot (n).flow8Preset) : xairFxTypeName (slot (n).algorithm);
    }

    // The flow path adjusts a send by its slot number; the other path adjusts it by the slot's
    // effect algorithm.
    float liveSend (const DazodLiveSpaceSettings& live, int n) const
    {
        return flow ? liveSpaceAdjustedSendDb (live, n, send (n))
                    : liveSpaceAdjustedXAirSendDb (live, slot (n).algorithm, send (n));
    }

    const DazodExternalMixerSongState& state;
    const bool flow;
    const int slotCount;
    const int channel;
    const DazodSmartVocalSingerState& singer;
    // A singer without configuration falls back to the song-level dynamics.
    const DazodSmartVocalDynamicsState& dynamics;
};

// Caps the listing at smartVocalNumFxParams entries, the count the report loops use to index
// effectParam.
XAirFxParameterCatalogue reportedParameters (int algorithm)
{
    auto defs = buildXAirFxParameterCatalogue (algorithm);
    if (defs.size() > smartVocalNumFxParams)
        defs.removeRange (smartVocalNumFxParams, defs.size() - smartVocalNumFxParams);
    return defs;
}

// Writes the slot header with its tags, then either the flow preset's two parameters or the full
// parameter list, then the song send.
void appendSlotDesign (juce::String& text, const SongView& song, int n)
{
    const auto& slot = song.slot (n);
    text << "\nFX" << n << ": " << song.effectName (n)
         << (slot.autoChooseEffect ? "  [Auto selected]" : "")
         << (slot.designedForTrack ? "  [Designed for this track]" : "") << "\n";

    if (song.flow)
    {
        // Parameter 1 is shown as a percentage within 0..100, and a non-finite value shows as 0.
        text << "  Parameter 1 - " << flow8FxParameter1Label (n, slot.flow8Preset) << ": "
             << g0 (juce::jlimit (0.0f, 100.0f, std::isfinite (slot.flow8Parameter1Percent) ? slot.flow8Parameter1Percent : 0.0f)) << "%\n";
        text << "  Parameter 2: "
             << (slot.flow8Parameter2B ? flow8FxSwitchOnLabel (n, slot.flow8Preset) : flow8FxSwitchOffLabel (n, slot.flow8Preset))
             << "\n";
        // Tempo is reported only for flow slot 2, and only from 50 BPM up.
        if (n == 2 && slot.flow8TempoBpm >= 50.0f)
            text << "  Tempo / Tap: " << f1 (slot.flow8TempoBpm) << " BPM\n";
    }
    else
    {
        const auto defs = reportedParameters (slot.algorithm);
        for (int j = 0; j < defs.size(); ++j)
            text << "  " << defs[j].name << ": " << parameterText (defs.getReference (j), slot.effectParam[(size_t) j]) << "\n";
    }

    // The send is read only when the singer is configured; at or below sendOffDb it reads Off.
    if (song.singer.configured)
        text << "  Song send: " << (song.send (n) <= sendOffDb ? juce::String ("Off") : f1 (song.send (n)) + " dB") << "\n";
    else
        text << "  Song send: singer not configured\n";
}

// Lists each active auto-chosen slot with its mode; delay-only takes precedence over reverb +
// delay. The target summary and diagnostics are each taken from the first such slot where they are
// non-empty, so they may come from different slots. There are three outcomes: no auto slot, stored
// diagnostics (with the target when present), or auto slots without diagnostics.
void appendAutoAudit (juce::String& text, const SongView& song)
{
    text << "\nAUTO FX SELECTION AUDIT\n" << dashLine();
    bool anyAuto = false;
    juce::String target, diagnostics;
    for (int n = 1; n <= song.slotCount; ++n)
    {
        const auto& slot = song.slot (n);
        if (! song.active (n) || ! slot.autoChooseEffect)
            continue;
        anyAuto = true;
        const char* mode = slot.autoDelayOnly ? "Auto delay-only" : slot.autoMayUseDelay ? "Auto reverb + delay" : "Auto reverb";
        text << "FX" << n << ": " << song.effectName (n) << "  [" << mode << "]\n";
        if (target.isEmpty())
            target = slot.autoSelectionTargetSummary;
        if (diagnostics.isEmpty())
            diagnostics = slot.autoSelectionDiagnostics;
    }

    if (! anyAuto)
        text << "No automatic FX chooser was used for this song.\n";
    else if (diagnostics.isNotEmpty())
    {
        if (target.isNotEmpty())
            text << "\nDesign target: " << target << "\n";
        text << "Actual chooser diagnostics: " << diagnostics << "\n"
             << "These are captured from Smart Vocal's existing scoring engine; the FX Summary does not rescore or alter the song.\n";
    }
    else
    {
        text << "Exact chooser diagnostics were not stored when this older design was created.\n"
             << "Reprocess this song or setlist once with DOZ29I to capture the real chooser scores/reasons.\n";
    }
}

// The flow path reports only its compressor mix and returns early; the other path prints either
// the full gate and compressor settings or Off for each.
void appendDynamics (juce::String& text, const SongView& song)
{
    text << "\nVOCAL DYNAMICS\n" << dashLine();
    const auto& d = song.dynamics;
    if (song.flow)
    {
        text << "FLOW native compressor: " << (d.compressorEnabled ? g0 (d.compressorMixPercent) + "%" : juce::String ("Off")) << "\n";
        return;
    }

    if (d.gateEnabled)
        text << "Gate: " << f1 (d.gateThresholdDb) << " dB | Range " << f1 (d.gateRangeDb) << " dB | Attack "
             << f1 (d.gateAttackMs) << " ms | Hold " << f1 (d.gateHoldMs) << " ms | Release " << f1 (d.gateReleaseMs) << " ms\n";
    else
        text << "Gate: Off\n";

    if (d.compressorEnabled)
        text << "Compressor: " << f1 (d.compressorThresholdDb) << " dB @ " << xairCompressorRatioName (d.compressorRatioIndex)
             << " | Knee " << f1 (d.compressorKnee) << " | Makeup " << f1 (d.compressorMakeupDb) << " dB | Attack "
             << f1 (d.compressorAttackMs) << " ms | Hold " << f1 (d.compressorHoldMs) << " ms | Release "
             << f1 (d.compressorReleaseMs) << " ms | Mix " << g0 (d.compressorMixPercent) << "%\n";
    else
        text << "Compressor: Off\n";
}

// The venue header is always written first; then each active slot gets its saved send and, with
// Live Space on, the adjusted value after an arrow.
void appendDelivery (juce::String& text, const SongView& song, const DazodLiveSpaceSettings& live, bool anyActive)
{
    text << "\nLIVE SPACE - ACTUAL MIXER DELIVERY\n" << dashLine();
    const auto venue = estimateActiveVenue (live);
    text << "Live Space: " << (live.enabled ? "On\n" : "Off - saved song values are delivered unchanged\n");
    text << "Venue: " << venue.name << (venue.measured ? " [measured]\n" : " [Tessary prior]\n");
    text << "Natural decay reference: ~" << f2 (venue.estimatedRt60Seconds) << " s\n";
    text << "Audience: " << audienceLoadName (live.audienceLoadId) << "\n";
    // Furnishing is listed only for an estimated, unmeasured venue.
    if (! venue.measured)
        text << "Furnishing: " << furnishingName (live.furnishingId) << "\n";
    text << "Manual trim: " << f1 (live.manualTrimDb) << " dB\n";

    if (! anyActive)
    {
        text << "\nNo active FX slots to translate.\n";
        return;
    }

    for (int n = 1; n <= song.slotCount; ++n)
    {
        if (! song.active (n))
            continue;
        const auto& slot = song.slot (n);
        text << "\nFX" << n << " delivery\n";
        if (song.singer.configured)
        {
            const float s = song.send (n);
            if (s <= sendOffDb)
                text << "  Send: Off\n";
            else
            {
                text << "  Send: " << f1 (s) << " dB";
                if (live.enabled)
                    text << " -> " << f1 (song.liveSend (live, n)) << " dB";
                text << "\n";
            }
        }

        // Flow parameters are not translated, so only the send line above can change for them.
        if (song.flow)
        {
            text << "  FX parameter delivery: song preset/parameters unchanged; Live Space translates the send only on FLOW 8.\n";
            continue;
        }

        const auto defs = reportedParameters (slot.algorithm);
        // The translation is computed once per slot from the saved parameters, and the saved array
        // is only read.
        const auto translated = translateFxParametersForLiveSpace (live, slot.algorithm, slot.effectParam);
        for (int j = 0; j < defs.size(); ++j)
        {
            const auto& def = defs.getReference (j);
            const float saved = slot.effectParam[(size_t) j];
            text << "  " << def.name << ": " << parameterText (def, saved);
            // A translated value is shown only when Live Space is on and it differs by more than
            // 0.45 of a step, with a floor of 0.0005: step 1 needs a change above 0.45, and step
            // 0.1 a change above 0.045.
            if (live.enabled && std::abs (translated[(size_t) j] - saved) > juce::jmax (0.45f * def.step, 0.0005f))
                text << " -> " << parameterText (def, translated[(size_t) j]);
            text << "\n";
        }
    }
    text << "\nSaved Smart Vocal values are never overwritten by the Live Space figures above.\n";
}
} // namespace

// row is 0-based; an empty or whitespace-only name becomes "Song <row + 1>", so row 2 gives "Song
// 3".
juce::String smartVocalReportSongName (const juce::String& name, int row)
{
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() ? trimmed : "Song " + juce::String (row + 1);
}

// Sections always appear in the same order: design, auto audit, dynamics, Live Space delivery.
// anyActive from the slot loop tells the delivery section whether any slot needs translating.
juce::String buildSongDesignText (const juce::String& songName, const DazodExternalMixerSongState& state,
                                  const DazodLiveSpaceSettings& live)
{
    const SongView song (state);
    juce::String text;
    text << songName << "\n" << equalsLine() << "\n";
    text << "SMART VOCAL - SAVED SONG DESIGN\n" << dashLine();
    text << "Mixer family: " << (song.flow ? "Behringer FLOW 8\n" : "Midas MR / Behringer XR\n");
    text << "Vocal channel: " << song.channel
         << (song.singer.configured ? " (configured)\n" : " (no configured singer state found)\n");

    bool anyActive = false;
    for (int n = 1; n <= song.slotCount; ++n)
    {
        if (! song.active (n))
            continue;
        anyActive = true;
        appendSlotDesign (text, song, n);
    }
    if (! anyActive)
        text << "\nNo active Smart Vocal FX design is saved for this song.\n";

    appendAutoAudit (text, song);
    appendDynamics (text, song);
    appendDelivery (text, song, live, anyActive);
    return text;
}

// Compact one-line form of the dynamics section for the overview: gate and compressor both on give
// "Gate <threshold> | Comp <threshold> @ <ratio>", and both off give "Gate/Comp Off".
juce::String buildDynamicsCell (const DazodExternalMixerSongState& state)
{
    const SongView song (state);
    const auto& d = song.dynamics;
    if (song.flow)
        return d.compressorEnabled ? "Comp " + g0 (d.compressorMixPercent) + "%" : juce::String ("Comp Off");

    juce::StringArray items;
    if (d.gateEnabled)
        items.add ("Gate " + f1 (d.gateThresholdDb));
    if (d.compressorEnabled)
        items.add ("Comp " + f1 (d.compressorThresholdDb) + " @ " + xairCompressorRatioName (d.compressorRatioIndex));
    return items.isEmpty() ? juce::String ("Gate/Comp Off") : items.joinIntoString (" | ");
}

// Builds three overview cells per song. The rack lists every active slot and gets a note appended
// when none of them is designed for the track; sends are listed only for a configured singer and a
// level above sendOffDb.
SmartVocalOverviewCells buildOverviewCells (const DazodExternalMixerSongState& state, const DazodLiveSpaceSettings& live)
{
    const SongView song (state);
    juce::StringArray rack, sends;
    bool anyDesigned = false;
    for (int n = 1; n <= song.slotCount; ++n)
    {
        if (! song.active (n))
            continue;
        rack.add ("FX" + juce::String (n) + " " + song.effectName (n));
        anyDesigned = anyDesigned || song.slot (n).designedForTrack;
        const float s = song.send (n);
        if (song.singer.configured && s > sendOffDb)
            sends.add ("FX" + juce::String (n) + " " + f1 (s) + (live.enabled ? " -> " + f1 (song.liveSend (live, n)) : juce::String()));
    }
    if (! rack.isEmpty() && ! anyDesigned)
        rack.add ("(configured, not track-designed)");

    SmartVocalOverviewCells cells;
    cells.fxRack = rack.isEmpty() ? juce::String ("Not designed") : rack.joinIntoString (" | ");
    cells.sends = sends.isEmpty() ? juce::String ("No active send") : sends.joinIntoString (" | ");
    cells.dynamics = buildDynamicsCell (state);
    return cells;
}

// Counts active, auto-chosen, track-designed slots by effect name over all rows. Names and counts
// are parallel arrays kept in order of first appearance, and names match case-sensitively; with no
// songState callback, nothing is counted.
juce::String buildAutoPickDistributionText (const SmartVocalReportRows& rows)
{
    juce::StringArray names;
    juce::Array<int> counts;
    if (rows.songState != nullptr)
    {
        for (int row = 0; row < rows.numRows; ++row)
        {
            // The state is copied into a local, which outlives the SongView built from it in this
            // iteration.
            const auto state = rows.songState (row);
            const SongView song (state);
            for (int n = 1; n <= song.slotCount; ++n)
            {
                const auto& slot = song.slot (n);
                if (! (song.active (n) && slot.autoChooseEffect && slot.designedForTrack))
                    continue;
                const auto name = song.effectName (n);
                const int index = names.indexOf (name, false);
                if (index >= 0)
                    counts.set (index, counts[index] + 1);
                else
                {
                    names.add (name);
                    counts.add (1);
                }
            }
        }
    }

    if (names.isEmpty())
        return "AUTO PICK DISTRIBUTION: No track-designed Auto FX are saved.";
    juce::StringArray entries;
    for (int i = 0; i < names.size(); ++i)
        entries.add (names[i] + " x" + juce::String (counts[i]));
    return "AUTO PICK DISTRIBUTION: " + entries.joinIntoString ("  |  ");
}

// Missing callbacks fall back to a default song state, an empty name (hence "Song N") or default
// Live Space settings. Live Space is read once and shared by every overview cell and breakdown.
juce::String buildFullSetlistAuditText (const SmartVocalReportRows& rows, juce::Time now)
{
    const auto stateOf = [&rows] (int row)
    { return rows.songState != nullptr ? rows.songState (row) : DazodExternalMixerSongState(); };
    const auto nameOf = [&rows] (int row)
    { return smartVocalReportSongName (rows.songName != nullptr ? rows.songName (row) : juce::String(), row); };

    juce::String text;
    text << "DAZOD SMART VOCAL - FULL SETLIST FX AUDIT\n" << equalsLine();
    text << "Songs: " << rows.numRows << "\n";
    // The time comes from the caller, so the text depends only on the arguments.
    text << "Generated: " << now.toString (true, true, true, false) << "\n";
    text << "Read-only export: no song state or mixer values are changed.\n\n";
    text << buildAutoPickDistributionText (rows) << "\n";

    const auto live = rows.liveSpace != nullptr ? rows.liveSpace() : DazodLiveSpaceSettings();
    text << "\nSETLIST OVERVIEW\n" << dashLine();
    for (int i = 0; i < rows.numRows; ++i)
    {
        const auto cells = buildOverviewCells (stateOf (i), live);
        text << (i + 1) << ". " << nameOf (i) << "\n"
             << "   FX: " << cells.fxRack << "\n"
             << "   Sends: " << cells.sends << "\n"
             << "   Dynamics: " << cells.dynamics << "\n";
    }

    text << "\n\nFULL SONG BREAKDOWNS\n" << equalsLine();
    for (int i = 0; i < rows.numRows; ++i)
    {
        if (i > 0)
            text << "\n\n";
        text << buildSongDesignText (nameOf (i), stateOf (i), live);
    }
    return text;
}

// The name is timestamped to the second, so two exports within the same second get the same name.
juce::String fullSetlistAuditFileName (juce::Time when)
{
    return "Dazod_Smart_Vocal_Full_Setlist_Audit_" + when.formatted ("%Y%m%d_%H%M%S") + ".txt";
}

juce::Result writeFullSetlistAuditText (const juce::File& file, const juce::String& text)
{
    // A rename would replace a file the user protected; refuse it as an in-place write would,
    // also when running with rights that ignore the protection.
    struct stat info {};
    // stat fails when the file does not exist, and the write then goes ahead. An existing path is
    // refused when it is a directory, has no write bit for anyone, or access denies writing.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && (S_ISDIR (info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0))
        return juce::Result::fail ("The file cannot be written: " + file.getFullPathName());
    return replaceTextFileAtomically (file, text);
}
