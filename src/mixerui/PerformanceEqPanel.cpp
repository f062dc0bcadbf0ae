/*
 * Turns a song's Performance EQ state, the saved singer profiles, the backing analysis and the
 * venue settings into what the SMART BACKING EQ page shows. It also handles how a touch on the
 * graph edits the FINAL trims. computeLayerValues scales the stored curves by the page's
 * percentages, and everything else reads from that. describePerformanceEqPanel builds the
 * readiness lines, value lines, status and button enablement from it. GraphGeometry maps frequency
 * (log axis, 80 Hz to 12 kHz) and dB onto the plot. The touch functions share one TouchState in a
 * fixed order: pressGraph selects a point and starts a drag, dragGraph writes touchTrim only while
 * dragging, and releaseGraph ends it.
 */
#include "mixerui/PerformanceEqPanel.h"

#include "common/TextNumbers.h"
#include "dsp/PerformanceEq.h"
#include "venue/VenueEstimate.h"

#include <algorithm>
#include <cmath>

namespace eq_panel
{
namespace
{
    // Percent to a 0..1 factor, clamped: 150 gives 1, -20 gives 0.
    float fraction (float percent) { return juce::jlimit (0.0f, 1.0f, percent / 100.0f); }

    // Largest absolute value among the points; all zeros give 0.
    float largestMagnitude (const PointValues& values)
    {
        float largest = 0.0f;
        for (const auto v : values)
            largest = std::max (largest, std::abs (v));
        return largest;
    }

    // Two decimals with a sign on the positives; what would read as +-0.00 reads as 0.00.
    juce::String signedHundredths (float db)
    {
        // Written as a negated >= so a NaN also prints "0.00"; -0.004 prints "0.00" rather than a
        // negative zero.
        if (! (std::abs (db) >= 0.005f))
            return "0.00";
        return (db > 0.0f ? "+" : "") + formatFixed (db, 2);
    }

    // n is 1-based; anything outside 1..numSingerProfiles yields null, which hasUsableVoice treats
    // as no voice.
    const DazodSingerProfile* savedProfile (const DazodExternalMixerGlobalSettings& global, int n)
    {
        if (n < 1 || n > numSingerProfiles)
            return nullptr;
        return &global.singers[(size_t) n - 1];
    }

    bool hasUsableVoice (const DazodSingerProfile* profile)
    {
        return profile != nullptr && profile->configured && profile->voice.valid;
    }

    bool anySingerConfigured (const DazodExternalMixerSongState& song)
    {
        for (const auto& singer : song.singers)
            if (singer.configured)
                return true;
        return false;
    }

    bool isMode (const DazodPerformanceEqState& state, PerformanceEqMode mode) { return state.mode == mode; }

    juce::String venueReadiness (const DazodPerformanceEqState& state, const LayerValues& values,
                                 const DazodLiveSpaceSettings& liveSpace)
    {
        const auto est = estimateActiveVenue (liveSpace);
        auto line = "Venue: " + (est.name.isNotEmpty() ? est.name : juce::String ("Neutral / unknown"))
                  + (est.measured ? " [Measured]" : " [Preset]")
                  + " - " + audienceLoadName (liveSpace.audienceLoadId);
        if (! est.measured)
            line << " - " << furnishingName (liveSpace.furnishingId);

        // A designed singer-and-venue design built on a preset (not measured) venue whose venue
        // layer stays under 0.025 dB gets a note that it contributes nothing.
        const bool neutralPreset = state.designed && isMode (state, PerformanceEqMode::withSingerAndVenue)
                                   && state.usedVenue && ! state.usedMeasuredVenue
                                   && largestMagnitude (values.venue) < 0.025f;
        if (neutralPreset)
            line << " - 0.00 dB contribution (neutral preset; choose or measure a venue in SMART SINGER + VENUE SETUP)";
        return line;
    }

    juce::String statusLine (const DazodPerformanceEqState& state, const LayerValues& values,
                             const DazodExternalMixerAnalysis& analysis, bool playlistEqProcessing)
    {
        if (playlistEqProcessing)
            return "Optimising playlist...";

        // A changed media signature only counts when both signatures are non-empty; an empty one
        // on either side skips this line.
        if (state.designed && analysis.mediaSignature.isNotEmpty() && state.designSourceSignature.isNotEmpty()
            && analysis.mediaSignature != state.designSourceSignature)
            return "Backing balance/source changed - old Smart Backing EQ is safely bypassed until recalculated.";

        if (state.designed)
        {
            const auto delta = juce::String (juce::CharPointer_UTF8 ("\xce\x94"));
            auto line = juce::String (state.enabled ? "ACTIVE - " : "BYPASSED - ")
                      + (state.designSummary.isNotEmpty() ? state.designSummary : juce::String ("Smart Backing EQ ready"));
            // Voice max is added whenever the mode is not backing-only, venue max only in the
            // singer-and-venue mode; both use the scaled layer values, not the stored curves.
            if (! isMode (state, PerformanceEqMode::backingOnly))
                line << " | Voice max " << delta << " " << formatFixed (largestMagnitude (values.singer), 2) << " dB";
            if (isMode (state, PerformanceEqMode::withSingerAndVenue))
                line << " | Venue max " << delta << " " << formatFixed (largestMagnitude (values.venue), 2) << " dB";
            return line;
        }

        // An undesigned state whose summary starts with "REPROCESS:" shows that summary with the
        // button to press; any other undesigned state gets the generic prompt.
        if (state.designSummary.startsWith ("REPROCESS:"))
            return state.designSummary + " Press " + processSelectedSongText + " to update it.";

        return "Choose a level, then " + processSelectedSongText + " or " + processPlaylistText + ".";
    }
}

LayerValues computeLayerValues (const DazodPerformanceEqState& state)
{
    // Backing = s·track, singer = s·v·voice, venue = s·e·venue. E.g. strength 50 %, vocal space 80
    // % and voice[i] 2 dB give 0.5·0.8·2 = 0.8 dB. The final layer comes from
    // computePerformanceEqGains, not from adding these here.
    const float s = fraction (state.strengthPercent);
    const float v = fraction (state.vocalSpacePercent);
    const float e = fraction (state.venuePercent);
    const bool singerUsed = ! isMode (state, PerformanceEqMode::backingOnly) && state.usedVoice;
    const bool venueUsed = isMode (state, PerformanceEqMode::withSingerAndVenue) && state.usedVenue;

    LayerValues values;
    for (size_t i = 0; i < (size_t) numPoints; ++i)
    {
        values.backing[i] = s * state.track[i];
        values.singer[i] = singerUsed ? s * v * state.voice[i] : 0.0f;
        values.venue[i] = venueUsed ? s * e * state.venue[i] : 0.0f;
    }
    values.final = computePerformanceEqGains (state);
    return values;
}

float displayScaleDb (const LayerValues& values)
{
    // The negated <= sends NaN to the 6 dB scale too; a single value of 2.9 dB anywhere in the
    // four layers switches the whole graph to ±6.
    for (const auto* series : { &values.backing, &values.singer, &values.venue, &values.final })
        for (const auto v : *series)
            if (! (std::abs (v) <= 2.8f))
                return 6.0f;
    return 3.0f;
}

juce::String displayScaleText (float scaleDb)
{
    const auto plusMinus = juce::String (juce::CharPointer_UTF8 ("\xc2\xb1"));
    // Only scales above 3 read "Scale ±6 dB"; exactly 3 reads "Zoom ±3 dB".
    return scaleDb > 3.0f ? "Scale " + plusMinus + "6 dB" : "Zoom " + plusMinus + "3 dB";
}

bool singerProfileReady (const DazodExternalMixerSongState& song,
                         const DazodExternalMixerGlobalSettings& global,
                         DazodExternalMixerKind mixerKind)
{
    // First choice: any configured singer whose profile source points at a saved profile with a
    // valid voice.
    for (const auto& singer : song.singers)
        if (singer.configured && hasUsableVoice (savedProfile (global, singer.profileSourceChannel)))
            return true;

    // With no mixer and at least one configured singer, none of the fallbacks below count.
    if (mixerKind == DazodExternalMixerKind::none && anySingerConfigured (song))
        return false;

    // The selected vocal channel, or the saved singer it takes its voice from.
    int n = juce::jlimit (1, numSingerProfiles, song.selectedVocalChannel);
    // E.g. selectedVocalChannel 0 is clamped to 1; if slot 1 is configured with source 4, profile
    // 4 is checked instead, and a source above the profile count is capped at the last profile.
    if (const auto& slot = song.singers[(size_t) n - 1]; slot.configured && slot.profileSourceChannel > 0)
        n = std::min (slot.profileSourceChannel, numSingerProfiles);
    if (hasUsableVoice (savedProfile (global, n)))
        return true;

    // Last fallback: any valid global voice, either the single one or one of the low, mid or high
    // ones.
    return global.voice.valid || global.voiceLow.valid || global.voiceMid.valid || global.voiceHigh.valid;
}

juce::String describePerformanceEqValues (const DazodPerformanceEqState& state,
                                          const juce::String& title,
                                          const PointValues& values,
                                          bool enabled,
                                          const juce::String& disabledText)
{
    // Undesigned comes first, so the disabled text shows only for designed songs.
    if (! state.designed)
        return title + "   - optimise this song to see the generated values";
    if (! enabled)
        return title + "   - " + disabledText;

    juce::StringArray parts;
    for (const auto v : values)
        parts.add (signedHundredths (v));
    return title + "   " + parts.joinIntoString ("     ") + " dB";
}

juce::String describeEqVocals (const DazodExternalMixerSongState& song,
                               const DazodExternalMixerGlobalSettings& global,
                               DazodExternalMixerKind mixerKind)
{
    // met skips repeats of a profile number, so two singers drawing on profile 2 list it once. A
    // number is marked before the voice check, so an unusable profile is also not retried.
    std::array<bool, numSingerProfiles> met {};
    juce::StringArray names;
    for (const auto& singer : song.singers)
    {
        const int n = singer.profileSourceChannel;
        if (! singer.configured || n < 1 || n > numSingerProfiles || met[(size_t) n - 1])
            continue;
        met[(size_t) n - 1] = true;
        const auto* profile = savedProfile (global, n);
        if (! hasUsableVoice (profile))
            continue;
        const auto name = profile->name.trim();
        // A blank profile name shows as "Profile n".
        names.add (name.isNotEmpty() ? name : "Profile " + juce::String (n));
    }

    if (! names.isEmpty())
        return "EQ VOCALS: " + names.joinIntoString (" + ");

    // The legacy global voice is offered only when no saved singer matched, the mixer-less
    // configured case does not apply, and global.voice is valid.
    if ((mixerKind == DazodExternalMixerKind::none && anySingerConfigured (song)) || ! global.voice.valid)
        return "EQ VOCALS: none selected - choose one or more saved profiles";

    const auto legacyName = global.voiceProfileName.trim();
    return "EQ VOCALS: " + (legacyName.isNotEmpty() ? legacyName : juce::String ("legacy/global Vocal Profile"))
         + " (legacy fallback)";
}

PanelTexts describePerformanceEqPanel (const DazodExternalMixerSongState& song,
                                       const DazodExternalMixerGlobalSettings& global,
                                       const DazodExternalMixerAnalysis& analysis,
                                       const DazodLiveSpaceSettings& liveSpace,
                                       const PanelFlags& flags)
{
    const auto& state = song.performanceEq;
    const auto values = computeLayerValues (state);
    // The same readiness test decides both the second readiness line and the singer value line's
    // reason.
    const bool singerReady = singerProfileReady (song, global, flags.mixerKind);
    const bool modeOne = isMode (state, PerformanceEqMode::backingOnly);
    const bool modeThree = isMode (state, PerformanceEqMode::withSingerAndVenue);

    PanelTexts texts;

    if (flags.analysisInFlight)
        texts.readiness[0] = "Backing Analysis: analysing...";
    else if (analysis.tonalMapValid)
        texts.readiness[0] = "Backing Analysis: Ready - detailed 24-band tonal map";
    else
        texts.readiness[0] = "Backing Analysis: Not ready - " + processSelectedSongText + " will analyse this song";

    // Without a mixer the line names the actual vocal profiles (describeEqVocals); with one it
    // only says a profile is ready.
    if (flags.mixerKind == DazodExternalMixerKind::none && singerReady)
        texts.readiness[1] = describeEqVocals (song, global, flags.mixerKind);
    else if (singerReady)
        texts.readiness[1] = "Singer Profile: Ready - independent of mixer gain calibration";
    else
        texts.readiness[1] = "Singer Profile: Not set - open SMART SINGER + VENUE SETUP or use Backing only";

    texts.readiness[2] = venueReadiness (state, values, liveSpace);

    // These match the graph's conditions for drawing the singer and venue curves, plus a design,
    // so the value lines and layer buttons agree with what the graph can show.
    const bool singerShown = state.designed && ! modeOne && state.usedVoice;
    const bool venueShown = state.designed && modeThree && state.usedVenue;
    // Backing-only mode is reported first; only in other modes does readiness pick between a zero
    // correction and a missing profile.
    const juce::String singerWhyNot = modeOne ? "not used at Level 1"
                                    : singerReady ? "no material masking correction"
                                                  : "Singer Profile not available";
    texts.valueLines[0] = describePerformanceEqValues (state, "BACKING", values.backing, state.designed, "not designed");
    texts.valueLines[1] = describePerformanceEqValues (state, "SINGER", values.singer, singerShown, singerWhyNot);
    texts.valueLines[2] = describePerformanceEqValues (state, "VENUE", values.venue, venueShown,
                                                       modeThree ? "no venue contribution" : "not used until Level 3");
    texts.valueLines[3] = describePerformanceEqValues (state, "FINAL", values.final, state.designed, "not designed");

    texts.status = statusLine (state, values, analysis, flags.playlistEqProcessing);

    // While the playlist is being processed, song controls and the playlist button are both off;
    // the playlist button also needs a callback to call.
    texts.songControlsEnabled = ! flags.playlistEqProcessing;
    texts.processPlaylistEnabled = flags.hasPlaylistEqCallback && ! flags.playlistEqProcessing;
    // The ALL, BACKING and FINAL buttons follow the design alone; SINGER and VENUE follow whether
    // their curve would show.
    texts.layerButtonsEnabled[allLayers] = state.designed;
    texts.layerButtonsEnabled[backingLayer] = state.designed;
    texts.layerButtonsEnabled[singerLayer] = singerShown;
    texts.layerButtonsEnabled[venueLayer] = venueShown;
    texts.layerButtonsEnabled[finalLayer] = state.designed;
    return texts;
}

float GraphGeometry::xForFrequency (double hz) const
{
    // Log axis, 80 Hz at the plot's left, 12 kHz at its right: 1 kHz lands at (3 − 1.903) / (4.079
    // − 1.903) ≈ 0.504 of the width.
    const double low = std::log10 (80.0), high = std::log10 (12000.0);
    return plot.getX() + (float) ((std::log10 (hz) - low) / (high - low)) * plot.getWidth();
}

float GraphGeometry::yForDb (float db) const
{
    // A non-positive scale falls back to 3 and a non-finite value draws on the centre line; values
    // are clamped to the scale. E.g. scale 3, plot height 120: 1.5 dB sits 30 px above centre, and
    // 5 dB is pinned at the top.
    const float s = scaleDb > 0.0f ? scaleDb : 3.0f;
    const float shown = std::isfinite (db) ? juce::jlimit (-s, s, db) : 0.0f;
    return plot.getCentreY() - shown * plot.getHeight() / (2.0f * s);
}

juce::Point<float> GraphGeometry::pointAt (int index, float db) const
{
    // An index outside 0..6 is clamped to the nearest end point instead of reading past the
    // frequency table.
    const auto i = (size_t) juce::jlimit (0, numPoints - 1, index);
    return { xForFrequency (performance_eq::pointFrequencies[i]), yForDb (db) };
}

GraphGeometry graphGeometry (juce::Rectangle<int> graphBounds, float scaleDb)
{
    GraphGeometry geometry;
    geometry.frame = graphBounds.toFloat().reduced (4.0f);
    geometry.plot = geometry.frame.reduced (44.0f, 21.0f);
    geometry.scaleDb = scaleDb;
    return geometry;
}

PressOutcome pressGraph (TouchState& touch, juce::Rectangle<int> graphBounds,
                         const DazodPerformanceEqState& state, bool advancedEqViewShown,
                         juce::Point<float> position)
{
    PressOutcome outcome;
    // When not handled, the outcome is left all false so the press can go elsewhere: outside the
    // advanced view, undesigned, an empty graph or a press outside it.
    if (! advancedEqViewShown || ! state.designed || graphBounds.isEmpty() || ! graphBounds.toFloat().contains (position))
        return outcome;
    outcome.handled = true;

    // Only the FINAL points can be trimmed, so a press shows them.
    if (touch.layer != allLayers && touch.layer != finalLayer)
    {
        touch.layer = finalLayer;
        outcome.layerChanged = true;
    }

    // Built exactly as paintPerformanceEqGraph builds it, so press positions match the drawn
    // points and scale.
    const auto geometry = graphGeometry (graphBounds, displayScaleDb (computeLayerValues (state)));
    // A press in the frame's margins is still handled, and may have switched the layer, but
    // selects nothing and starts no drag.
    if (! geometry.plot.contains (position))
        return outcome;

    // Nearest by x alone; a press halfway between two points keeps the lower index, since only a
    // strictly smaller distance replaces it.
    int nearest = 0;
    float nearestDistance = std::abs (position.x - geometry.xForFrequency (performance_eq::pointFrequencies[0]));
    for (int i = 1; i < numPoints; ++i)
    {
        const float distance = std::abs (position.x - geometry.xForFrequency (performance_eq::pointFrequencies[(size_t) i]));
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }

    touch.selectedPoint = nearest;
    touch.dragging = true;
    touch.dragStartY = position.y;
    touch.dragStartTrim = state.touchTrim[(size_t) nearest];
    // Pixels per dB of the current scale, at least 1: plot height 120 at ±3 dB gives 20 px per dB.
    touch.pixelsPerDb = std::max (geometry.plot.getHeight() / (2.0f * geometry.scaleDb), 1.0f);
    return outcome;
}

float trimForDrag (float dragStartY, float pointerY, float pixelsPerDb, float dragStartTrim)
{
    const float limit = DazodPerformanceEqState::trimLimitDb;
    const float perDb = std::isfinite (pixelsPerDb) ? std::max (pixelsPerDb, 1.0f) : 1.0f;
    // Screen y grows downward, so moving up raises the trim. E.g. start y 100, pointer at 60, 20
    // px/dB, start trim 0.5 gives 40/20 + 0.5 = 2.5 dB, then clamped to the limit and rounded to
    // 0.1.
    const float trim = (dragStartY - pointerY) / perDb + dragStartTrim;
    if (! std::isfinite (trim))
        return std::isfinite (dragStartTrim) ? juce::jlimit (-limit, limit, dragStartTrim) : 0.0f;
    return std::round (juce::jlimit (-limit, limit, trim) * 10.0f) / 10.0f;
}

bool dragGraph (TouchState& touch, DazodPerformanceEqState& state, float pointerY)
{
    // Without an active drag on a valid point, the state is left untouched and false tells the
    // caller nothing changed.
    if (! touch.dragging || touch.selectedPoint < 0 || touch.selectedPoint >= numPoints)
        return false;
    state.touchTrim[(size_t) touch.selectedPoint] = trimForDrag (touch.dragStartY, pointerY, touch.pixelsPerDb, touch.dragStartTrim);
    return true;
}

bool releaseGraph (TouchState& touch)
{
    // Only dragging is cleared; selectedPoint stays, so the bubble keeps showing the point after
    // release.
    if (! touch.dragging)
        return false;
    touch.dragging = false;
    return true;
}
} // namespace eq_panel
