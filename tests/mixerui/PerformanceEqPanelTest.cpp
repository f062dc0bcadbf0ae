/*
 * Checks the pure functions behind the performance EQ panel: computeLayerValues and displayScaleDb
 * for the numbers and scale, describePerformanceEqValues, describePerformanceEqPanel,
 * singerProfileReady and describeEqVocals for texts and enabled flags, and pressGraph, dragGraph,
 * releaseGraph and trimForDrag for touch editing. PanelRig gathers the song, global settings,
 * analysis, live space and flags the panel text is built from, and texts() rebuilds the whole
 * PanelTexts on every call so a test can change one field and read again. Touch tests carry one
 * TouchState through a press, drags and a release, in that order.
 */
#include <gtest/gtest.h>
#include "mixerui/PerformanceEqPanel.h"

#include "dsp/PerformanceEq.h"

using namespace eq_panel;

namespace
{
// Built from UTF-8 bytes through CharPointer_UTF8 so the symbol compares equal to the one inside
// the panel's status and scale texts.
const juce::String delta (juce::CharPointer_UTF8 ("\xce\x94"));
const juce::String plusMinus (juce::CharPointer_UTF8 ("\xc2\xb1"));

// A valid five-band profile; the tests use it wherever a singer or the global settings need a
// usable voice.
DazodSpectralProfile panelVoice()
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { 0.1f, 0.2f, 0.4f, 0.2f, 0.1f };
    return p;
}

// Designed and enabled with seven track values; its signature "sig-a" matches PanelRig's analysis,
// so the status reads ACTIVE unless a test changes one of them.
DazodPerformanceEqState designedState (PerformanceEqMode mode)
{
    DazodPerformanceEqState s;
    s.designed = true;
    s.enabled = true;
    s.mode = mode;
    s.track = { 1.0f, -0.5f, 0.25f, -1.0f, 0.5f, 0.0f, 0.75f };
    s.designSummary = "Track";
    s.designSourceSignature = "sig-a";
    return s;
}

// Holds every input of describePerformanceEqPanel; the constructor defaults to an xair mixer with
// a valid tonal map and the signature used by designedState.
struct PanelRig
{
    DazodExternalMixerSongState song;
    DazodExternalMixerGlobalSettings global;
    DazodExternalMixerAnalysis analysis;
    DazodLiveSpaceSettings liveSpace;
    PanelFlags flags;

    PanelRig()
    {
        flags.mixerKind = DazodExternalMixerKind::xair;
        analysis.tonalMapValid = true;
        analysis.mediaSignature = "sig-a";
    }

    // Recomputed on each call, so changes made to the rig between calls show up in the next
    // result.
    PanelTexts texts() const { return describePerformanceEqPanel (song, global, analysis, liveSpace, flags); }
};

void nameSinger (DazodExternalMixerGlobalSettings& global, int n, const juce::String& name, bool valid = true)
{
    // n is 1-based, so profile 3 is global.singers[2]; with valid false the profile is configured
    // and named but keeps no voice.
    auto& p = global.singers[(size_t) n - 1];
    p.configured = true;
    p.name = name;
    if (valid)
        p.voice = panelVoice();
}

void useSinger (DazodExternalMixerSongState& song, int slot, int profile)
{
    // slot is 1-based and profile is stored as profileSourceChannel, the 1-based profile number
    // that nameSinger filled.
    song.singers[(size_t) slot - 1].configured = true;
    song.singers[(size_t) slot - 1].profileSourceChannel = profile;
}
} // namespace

TEST (PerformanceEqPanel, TheScaleZoomsTo3dBUntilOneValueOfAnyLayerPasses2Point8)
{
    // Each case starts from a backingOnly state with the track cleared, applies edit, and gives
    // the expected scale and the word that starts its text.
    struct Case { const char* what; std::function<void (DazodPerformanceEqState&)> edit; float scale; const char* text; };
    const Case cases[] = {
        { "all within 2.8", [] (DazodPerformanceEqState& s) { s.track[2] = 2.8f; s.track[4] = -2.8f; }, 3.0f, "Zoom " },
        { "a final of 3.1 from a touch trim", [] (DazodPerformanceEqState& s) { s.track[3] = 2.6f; s.touchTrim[3] = 0.5f; }, 6.0f, "Scale " },
        { "a backing of -2.9", [] (DazodPerformanceEqState& s) { s.track[0] = -2.9f; }, 6.0f, "Scale " },
        { "a singer of 3 halved by its amount", [] (DazodPerformanceEqState& s) {
              // voice[3] = 3 at vocalSpacePercent 50 gives a singer value of 1.5, inside 2.8, so
              // the zoomed 3 dB scale stays.
              s.mode = PerformanceEqMode::withSinger; s.usedVoice = true; s.track = {}; s.voice[3] = 3.0f; s.vocalSpacePercent = 50.0f; }, 3.0f, "Zoom " },
        { "an unused venue layer of 5", [] (DazodPerformanceEqState& s) { s.venue[3] = 5.0f; }, 3.0f, "Zoom " },
    };
    for (const auto& c : cases)
    {
        // backingOnly is kept in most cases, so the venue value of 5 in the last case is left out
        // of the layers and does not widen the scale.
        auto s = designedState (PerformanceEqMode::backingOnly);
        s.track = {};
        c.edit (s);
        const auto values = computeLayerValues (s);
        EXPECT_EQ (displayScaleDb (values), c.scale) << c.what;
        // Expected text is the case's word, then plusMinus, then "3 dB" or "6 dB", so "Zoom " goes
        // with 3 dB and "Scale " with 6 dB.
        EXPECT_EQ (displayScaleText (displayScaleDb (values)), juce::String (c.text) + plusMinus + (c.scale > 3 ? "6 dB" : "3 dB")) << c.what;
    }
}

TEST (PerformanceEqPanel, LayerValuesScaleByTheAmountsAndLeaveOutLayersTheModeDoesNotUse)
{
    auto s = designedState (PerformanceEqMode::withSingerAndVenue);
    s.track = { 2, 2, 2, 2, 2, 2, 2 };
    s.voice = { 0, -2, -2, -2, -2, -2, 0 };
    s.venue = { 1, 1, 1, 1, 1, 1, 1 };
    s.usedVoice = s.usedVenue = true;
    // Strength scales every layer: backing[1] = 2 × 0.5 = 1, singer[1] = −2 × 0.5 × 0.5 = −0.5,
    // venue[1] = 1 × 0.5 × 1 = 0.5, so final[1] = 1 − 0.5 + 0.5 = 1.
    s.strengthPercent = 50.0f;
    s.vocalSpacePercent = 50.0f;
    s.venuePercent = 150.0f;   // counts as 100 %
    auto v = computeLayerValues (s);
    EXPECT_FLOAT_EQ (v.backing[1], 1.0f);
    EXPECT_FLOAT_EQ (v.singer[1], -0.5f);
    EXPECT_FLOAT_EQ (v.venue[1], 0.5f);
    // The graph's FINAL layer must match the gains the EQ itself applies.
    EXPECT_EQ (v.final, computePerformanceEqGains (s));
    EXPECT_FLOAT_EQ (v.final[1], v.backing[1] + v.singer[1] + v.venue[1]);

    s.mode = PerformanceEqMode::withSinger;
    // withSinger keeps the singer layer but zeroes every venue value.
    v = computeLayerValues (s);
    EXPECT_FLOAT_EQ (v.singer[1], -0.5f);
    EXPECT_EQ (v.venue, PointValues {});

    s.mode = PerformanceEqMode::backingOnly;
    v = computeLayerValues (s);
    EXPECT_EQ (v.singer, PointValues {});
    EXPECT_EQ (v.venue, PointValues {});
}

TEST (PerformanceEqPanel, ValueLinesSignThePositivesAndShowTinyValuesAsZero)
{
    auto designed = designedState (PerformanceEqMode::backingOnly);
    DazodPerformanceEqState undesigned;
    // 1.234 shows as +1.23, while 0.004 and −0.0049 round to zero and show as 0.00 with no sign.
    const PointValues values { 1.234f, -0.5f, 0.004f, -0.0049f, 0.0f, 2.5f, -6.0f };

    struct Case { const DazodPerformanceEqState* state; bool enabled; const char* expected; };
    // A designed but disabled state shows the given reason after "   - "; an undesigned state
    // shows the optimise hint whether enabled or not.
    const Case cases[] = {
        { &designed, true, "FINAL   +1.23     -0.50     0.00     0.00     0.00     +2.50     -6.00 dB" },
        { &designed, false, "FINAL   - not designed" },
        { &undesigned, true, "FINAL   - optimise this song to see the generated values" },
        { &undesigned, false, "FINAL   - optimise this song to see the generated values" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describePerformanceEqValues (*c.state, "FINAL", values, c.enabled, "not designed"), c.expected);
}

TEST (PerformanceEqPanel, ModeOneSaysTheSingerIsNotUsedAndDisablesTheSingerAndVenueButtons)
{
    PanelRig rig;
    rig.song.performanceEq = designedState (PerformanceEqMode::backingOnly);
    // The mode decides: though usedVoice is set, backingOnly still reports the singer as not used
    // and disables its button.
    rig.song.performanceEq.usedVoice = true;   // left from an earlier design in mode 2
    const auto t = rig.texts();
    EXPECT_EQ (t.valueLines[1], "SINGER   - not used at Level 1");
    EXPECT_EQ (t.valueLines[2], "VENUE   - not used until Level 3");
    EXPECT_EQ (t.valueLines[0], "BACKING   +1.00     -0.50     +0.25     -1.00     +0.50     0.00     +0.75 dB");
    EXPECT_TRUE (t.valueLines[3].startsWith ("FINAL   +1.00"));
    EXPECT_TRUE (t.layerButtonsEnabled[allLayers]);
    EXPECT_TRUE (t.layerButtonsEnabled[backingLayer]);
    EXPECT_FALSE (t.layerButtonsEnabled[singerLayer]);
    EXPECT_FALSE (t.layerButtonsEnabled[venueLayer]);
    EXPECT_TRUE (t.layerButtonsEnabled[finalLayer]);
    // Status is "ACTIVE - " plus the design summary because the song's signature matches the
    // analysis.
    EXPECT_EQ (t.status, "ACTIVE - Track");
}

TEST (PerformanceEqPanel, SingerAndVenueLinesSayWhyTheyAreEmpty)
{
    struct Case { const char* what; PerformanceEqMode mode; bool usedVoice, usedVenue, profile; const char* singer; const char* venue; };
    // In mode 2 without a used voice, the singer line depends on whether the global voice profile
    // exists; mode 3 shows the singer values once usedVoice is set.
    const Case cases[] = {
        { "mode 2, no voice, a profile", PerformanceEqMode::withSinger, false, false, true,
          "SINGER   - no material masking correction", "VENUE   - not used until Level 3" },
        { "mode 2, no voice, no profile", PerformanceEqMode::withSinger, false, false, false,
          "SINGER   - Singer Profile not available", "VENUE   - not used until Level 3" },
        { "mode 3, no venue", PerformanceEqMode::withSingerAndVenue, true, false, true,
          "SINGER   0.00     -1.00     0.00     0.00     0.00     0.00     0.00 dB", "VENUE   - no venue contribution" },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        auto s = designedState (c.mode);
        s.voice[1] = -1.0f;
        s.usedVoice = c.usedVoice;
        s.usedVenue = c.usedVenue;
        rig.song.performanceEq = s;
        // Only the global voice is set here, which is enough for the "no material masking
        // correction" wording.
        if (c.profile)
            rig.global.voice = panelVoice();
        const auto t = rig.texts();
        EXPECT_EQ (t.valueLines[1], c.singer) << c.what;
        EXPECT_EQ (t.valueLines[2], c.venue) << c.what;
        // The singer button follows usedVoice; the venue button stays off in every case because
        // usedVenue is never set.
        EXPECT_EQ (t.layerButtonsEnabled[singerLayer], c.usedVoice) << c.what;
        EXPECT_FALSE (t.layerButtonsEnabled[venueLayer]) << c.what;
    }
}

TEST (PerformanceEqPanel, StatusLineCases)
{
    struct Case
    {
        const char* what;
        std::function<void (PanelRig&)> edit;
        juce::String expected;
    };
    const Case cases[] = {
        { "undesigned after a mode change", [] (PanelRig& r) {
              // A summary starting with REPROCESS on an undesigned song gets " Press PROCESS
              // SELECTED SONG to update it." added.
              r.song.performanceEq.designSummary = "REPROCESS: optimisation level changed."; },
          "REPROCESS: optimisation level changed. Press PROCESS SELECTED SONG to update it." },
        { "never designed", [] (PanelRig&) {}, "Choose a level, then PROCESS SELECTED SONG or PROCESS PLAYLIST." },
        { "designed for other audio, though enabled", [] (PanelRig& r) {
              r.song.performanceEq = designedState (PerformanceEqMode::backingOnly);
              // "sig-b" no longer matches the design's "sig-a", so the EQ is reported bypassed
              // although enabled stays true.
              r.analysis.mediaSignature = "sig-b"; },
          "Backing balance/source changed - old Smart Backing EQ is safely bypassed until recalculated." },
        { "designed, the analysis without a signature", [] (PanelRig& r) {
              r.song.performanceEq = designedState (PerformanceEqMode::backingOnly);
              // With an empty analysis signature no mismatch is reported and the design counts as
              // active.
              r.analysis.mediaSignature = {}; },
          "ACTIVE - Track" },
        { "bypassed, no summary", [] (PanelRig& r) {
              r.song.performanceEq = designedState (PerformanceEqMode::backingOnly);
              r.song.performanceEq.enabled = false;
              r.song.performanceEq.designSummary = {}; },
          "BYPASSED - Smart Backing EQ ready" },
        { "mode 2 names the largest singer change", [] (PanelRig& r) {
              auto s = designedState (PerformanceEqMode::withSinger);
              s.usedVoice = true;
              // Largest magnitude in the voice layer is 2.345, shown to two decimals as 2.35.
              s.voice = { 0, -1.0f, -2.345f, 0.5f, 0, 0, 0 };
              s.designSummary = "Track + Voice";
              r.song.performanceEq = s; },
          "ACTIVE - Track + Voice | Voice max " + delta + " 2.35 dB" },
        { "mode 3 adds the venue", [] (PanelRig& r) {
              auto s = designedState (PerformanceEqMode::withSingerAndVenue);
              s.usedVoice = s.usedVenue = true;
              s.voice[2] = -1.5f;
              s.venue = { 0.2f, -0.8f, 0, 0, 0, 0, 0 };
              // The venue layer is shown scaled: its largest magnitude 0.8 at venuePercent 50
              // gives 0.40, while the voice −1.5 gives 1.50.
              s.venuePercent = 50.0f;
              s.designSummary = "Track + Voice + Venue Preset";
              r.song.performanceEq = s; },
          "ACTIVE - Track + Voice + Venue Preset | Voice max " + delta + " 1.50 dB | Venue max " + delta + " 0.40 dB" },
        { "a playlist run wins over everything", [] (PanelRig& r) {
              r.song.performanceEq = designedState (PerformanceEqMode::backingOnly);
              r.analysis.mediaSignature = "sig-b";
              // A mismatched signature is set as well, to show the playlist message takes priority
              // over it.
              r.flags.playlistEqProcessing = true; },
          "Optimising playlist..." },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        c.edit (rig);
        EXPECT_EQ (rig.texts().status, c.expected) << c.what;
    }
}

TEST (PerformanceEqPanel, ReadinessLinesForTheAnalysisAndTheSinger)
{
    {
        PanelRig rig;
        // The in-flight message comes first; with no analysis running, tonalMapValid picks Ready
        // or Not ready.
        rig.flags.analysisInFlight = true;
        EXPECT_EQ (rig.texts().readiness[0], "Backing Analysis: analysing...");
        rig.flags.analysisInFlight = false;
        EXPECT_EQ (rig.texts().readiness[0], "Backing Analysis: Ready - detailed 24-band tonal map");
        rig.analysis.tonalMapValid = false;
        EXPECT_EQ (rig.texts().readiness[0], "Backing Analysis: Not ready - PROCESS SELECTED SONG will analyse this song");
    }
    {
        PanelRig rig;
        EXPECT_EQ (rig.texts().readiness[1], "Singer Profile: Not set - open SMART SINGER + VENUE SETUP or use Backing only");
        // The global mid band alone is enough for Ready.
        rig.global.voiceMid = panelVoice();
        EXPECT_EQ (rig.texts().readiness[1], "Singer Profile: Ready - independent of mixer gain calibration");
        // Without a mixer the singer line becomes the EQ VOCALS caption that describeEqVocals
        // builds.
        rig.flags.mixerKind = DazodExternalMixerKind::none;
        EXPECT_EQ (rig.texts().readiness[1], "EQ VOCALS: none selected - choose one or more saved profiles");
        nameSinger (rig.global, 3, "Anna");
        useSinger (rig.song, 1, 3);
        EXPECT_EQ (rig.texts().readiness[1], "EQ VOCALS: Anna");
    }
}

TEST (PerformanceEqPanel, SingerReadinessFollowsTheSongsSingersThenTheSelectedChannelThenTheGlobalVoice)
{
    struct Case { const char* what; std::function<void (PanelRig&)> edit; bool ready; };
    const Case cases[] = {
        { "nothing", [] (PanelRig&) {}, false },
        { "a song singer with a saved voice", [] (PanelRig& r) { nameSinger (r.global, 9, "B"); useSinger (r.song, 2, 9); }, true },
        { "a song singer naming a profile without voice, mixer off", [] (PanelRig& r) {
              // With the mixer off, a song singer pointing at a profile without voice is not
              // ready, and the global voice is not used as a fallback.
              nameSinger (r.global, 9, "B", false); useSinger (r.song, 2, 9); r.global.voice = panelVoice(); r.flags.mixerKind = DazodExternalMixerKind::none; }, false },
        { "the same with a mixer falls back to the global voice", [] (PanelRig& r) {
              // The same setup with the default xair mixer falls back to the global voice.
              nameSinger (r.global, 9, "B", false); useSinger (r.song, 2, 9); r.global.voice = panelVoice(); }, true },
        { "the selected channel's own profile", [] (PanelRig& r) { r.song.selectedVocalChannel = 5; nameSinger (r.global, 5, "E"); }, true },
        { "the selected channel takes another's profile", [] (PanelRig& r) {
              // useSinger marks slot 5 configured with profile 0, then its source is replaced by
              // 7, so the readiness comes from profile 7.
              r.song.selectedVocalChannel = 5; useSinger (r.song, 5, 0); r.song.singers[4].profileSourceChannel = 7;
              nameSinger (r.global, 7, "G"); }, true },
        { "a profile out of range", [] (PanelRig& r) { useSinger (r.song, 1, 65); }, false },
        { "the global high band alone", [] (PanelRig& r) { r.global.voiceHigh = panelVoice(); }, true },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        c.edit (rig);
        EXPECT_EQ (singerProfileReady (rig.song, rig.global, rig.flags.mixerKind), c.ready) << c.what;
    }
}

TEST (PerformanceEqPanel, TheVenueLineNamesTheEstimateAndANeutralPresetContribution)
{
    PanelRig rig;
    // The three ids are read into the venue, audience and furnishing names of the expected text.
    rig.liveSpace.activeBuiltInId = 2;
    rig.liveSpace.audienceLoadId = 3;
    rig.liveSpace.furnishingId = 4;
    EXPECT_EQ (rig.texts().readiness[2], "Venue: Indoor Bar / Restaurant [Preset] - Medium audience - Very soft / absorbent");

    auto s = designedState (PerformanceEqMode::withSingerAndVenue);
    s.usedVenue = true;
    // The largest magnitude here is 0.024, under the 0.025 limit, so the venue layer counts as
    // neutral.
    s.venue = { 0.02f, -0.024f, 0, 0, 0, 0, 0.01f };
    rig.song.performanceEq = s;
    EXPECT_EQ (rig.texts().readiness[2], "Venue: Indoor Bar / Restaurant [Preset] - Medium audience - Very soft / absorbent"
                                         " - 0.00 dB contribution (neutral preset; choose or measure a venue in SMART SINGER + VENUE SETUP)");
    EXPECT_TRUE (rig.texts().layerButtonsEnabled[venueLayer]);

    // A value of 0.025 dB is a contribution; so is the same layer at half its amount below it.
    rig.song.performanceEq.venue[1] = -0.025f;
    EXPECT_FALSE (rig.texts().readiness[2].contains ("contribution"));
    // At venuePercent 50 the −0.025 becomes −0.0125, so the neutral note returns: the limit
    // applies to scaled values.
    rig.song.performanceEq.venuePercent = 50.0f;
    EXPECT_TRUE (rig.texts().readiness[2].contains ("0.00 dB contribution"));

    // A venue built from a measurement is never called a neutral preset.
    rig.song.performanceEq.usedMeasuredVenue = true;
    EXPECT_FALSE (rig.texts().readiness[2].contains ("contribution"));

    // A measured room keeps its own furnishing.
    DazodLiveSpaceVenue hall;
    hall.name = "Town Hall";
    hall.measured = true;
    rig.liveSpace.venues.add (hall);
    // The active custom name picks the measured venue from the list; it is tagged [Measured] and
    // the furnishing name is no longer added.
    rig.liveSpace.activeCustomName = "Town Hall";
    EXPECT_EQ (rig.texts().readiness[2], "Venue: Town Hall [Measured] - Medium audience");
}

TEST (PerformanceEqPanel, EqVocalsCaption)
{
    struct Case { const char* what; std::function<void (PanelRig&)> edit; const char* expected; };
    const Case cases[] = {
        { "two named singers, one sung on two slots, one trimmed", [] (PanelRig& r) {
              // Names are trimmed, profile 4 is named once though two slots use it, and Anna comes
              // before Ben, so the order follows the song slots, not the profile numbers.
              nameSinger (r.global, 4, "  Anna ");
              nameSinger (r.global, 2, "Ben");
              useSinger (r.song, 1, 4);
              useSinger (r.song, 2, 2);
              useSinger (r.song, 3, 4); },
          "EQ VOCALS: Anna + Ben" },
        { "an unnamed profile", [] (PanelRig& r) { nameSinger (r.global, 5, " "); useSinger (r.song, 1, 5); }, "EQ VOCALS: Profile 5" },
        { "a profile without a voice is left out", [] (PanelRig& r) {
              nameSinger (r.global, 5, "Mute", false); nameSinger (r.global, 6, "Cleo");
              useSinger (r.song, 1, 5); useSinger (r.song, 2, 6); },
          "EQ VOCALS: Cleo" },
        { "no global voice", [] (PanelRig&) {}, "EQ VOCALS: none selected - choose one or more saved profiles" },
        { "mixer off with a singer but no usable profile", [] (PanelRig& r) {
              // Without a mixer the global voice gives no legacy fallback, so the caption stays at
              // none selected.
              r.global.voice = panelVoice(); r.flags.mixerKind = DazodExternalMixerKind::none; useSinger (r.song, 1, 0); },
          "EQ VOCALS: none selected - choose one or more saved profiles" },
        { "legacy fallback", [] (PanelRig& r) { r.global.voice = panelVoice(); r.global.voiceProfileName = " Lead "; },
          "EQ VOCALS: Lead (legacy fallback)" },
        { "legacy fallback without a name", [] (PanelRig& r) { r.global.voice = panelVoice(); r.global.voiceProfileName = {}; },
          "EQ VOCALS: legacy/global Vocal Profile (legacy fallback)" },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        c.edit (rig);
        EXPECT_EQ (describeEqVocals (rig.song, rig.global, rig.flags.mixerKind), c.expected) << c.what;
    }
}

TEST (PerformanceEqPanel, APlaylistRunLocksTheSongControlsAndProcessPlaylistNeedsItsCallback)
{
    PanelRig rig;
    auto t = rig.texts();
    EXPECT_TRUE (t.songControlsEnabled);
    // PROCESS PLAYLIST needs the playlist callback to be present.
    EXPECT_FALSE (t.processPlaylistEnabled);
    rig.flags.hasPlaylistEqCallback = true;
    EXPECT_TRUE (rig.texts().processPlaylistEnabled);
    // While a playlist runs, both the song controls and PROCESS PLAYLIST are off.
    rig.flags.playlistEqProcessing = true;
    t = rig.texts();
    EXPECT_FALSE (t.songControlsEnabled);
    EXPECT_FALSE (t.processPlaylistEnabled);
    // Every layer button is off because the default song has no design.
    for (const auto on : t.layerButtonsEnabled)
        EXPECT_FALSE (on);   // nothing designed
}

TEST (PerformanceEqTouch, TheDragTrimIsLimitedTo3dBInTenthSteps)
{
    struct Case { float startY, pointerY, perDb, startTrim, expected; };
    // The trim is startTrim + (startY − pointerY) / perDb, rounded to a tenth and clamped to ±3
    // dB: 200 to 205 from 0.2 gives 0.2 − 0.5 = −0.3, and 200 to 230 from −0.5 gives −3.5, clamped
    // to −3.
    const Case cases[] = {
        { 200, 150, 10, 1.0f, 3.0f },      // 50 px up at 10 px per dB from 1.0: clamped, not 6.0
        { 200, 187, 10, 0.0f, 1.3f },
        { 200, 187.6f, 10, 0.0f, 1.2f },   // 1.24 dB to the nearest tenth
        { 200, 187.4f, 10, 0.0f, 1.3f },
        { 200, 230, 10, -0.5f, -3.0f },
        { 200, 205, 10, 0.2f, -0.3f },
        { 200, 199, 0, 0.0f, 1.0f },       // never fewer than 1 px per dB
        { 200, 200, 10, 2.96f, 3.0f },
    };
    for (const auto& c : cases)
    {
        const float t = trimForDrag (c.startY, c.pointerY, c.perDb, c.startTrim);
        EXPECT_NEAR (t, c.expected, 1e-5f) << c.startY << " -> " << c.pointerY;
    }
    // A NaN pointer keeps the starting trim.
    EXPECT_EQ (trimForDrag (200, std::numeric_limits<float>::quiet_NaN(), 10, 1.0f), 1.0f);
}

namespace
{
// Same graph rectangle for every touch test, so press points and the rectangle given to pressGraph
// agree.
const juce::Rectangle<int> panelGraph { 20, 40, 640, 260 };

juce::Point<float> pressAt (int point, float db, const DazodPerformanceEqState& s)
{
    // Uses the scale the panel would pick for this state, so the point lines up with what
    // pressGraph computes.
    return graphGeometry (panelGraph, displayScaleDb (computeLayerValues (s))).pointAt (point, db);
}
} // namespace

TEST (PerformanceEqTouch, APressActsOnlyOnTheAdvancedViewOfADesignedSongInsideTheGraph)
{
    const auto designed = designedState (PerformanceEqMode::backingOnly);
    const auto inside = pressAt (3, 0.0f, designed);

    struct Case { const char* what; bool advanced; bool isDesigned; juce::Rectangle<int> bounds; juce::Point<float> at; };
    // Each case breaks one condition: basic view, undesigned state, empty bounds, or a press left
    // of the graph.
    const Case cases[] = {
        { "not the advanced view", false, true, panelGraph, inside },
        { "not designed", true, false, panelGraph, inside },
        { "no graph", true, true, {}, inside },
        { "outside the graph", true, true, panelGraph, { 10.0f, 50.0f } },
    };
    for (const auto& c : cases)
    {
        auto s = designed;
        s.designed = c.isDesigned;
        TouchState touch;
        touch.layer = backingLayer;
        const auto outcome = pressGraph (touch, c.bounds, s, c.advanced, c.at);
        // None is handled, and the TouchState keeps its layer, no selected point and no drag.
        EXPECT_FALSE (outcome.handled) << c.what;
        EXPECT_EQ (touch.layer, backingLayer) << c.what;
        EXPECT_EQ (touch.selectedPoint, -1) << c.what;
        EXPECT_FALSE (touch.dragging) << c.what;
    }
}

TEST (PerformanceEqTouch, APressWithTheBackingLayerShowsFinalAndSelectsTheNearestPoint)
{
    auto s = designedState (PerformanceEqMode::backingOnly);
    s.touchTrim[4] = 0.7f;
    TouchState touch;
    touch.layer = backingLayer;
    const auto geo = graphGeometry (panelGraph, 3.0f);
    // Nearer to 2.5k than to 1k or 6k, well above the curve.
    const float x = geo.xForFrequency (2500.0) - 10.0f;
    const auto outcome = pressGraph (touch, panelGraph, s, true, { x, geo.plot.getY() + 5.0f });
    EXPECT_TRUE (outcome.handled);
    EXPECT_TRUE (outcome.layerChanged);
    EXPECT_EQ (touch.layer, finalLayer);
    EXPECT_EQ (touch.selectedPoint, 4);
    EXPECT_TRUE (touch.dragging);
    EXPECT_FLOAT_EQ (touch.dragStartY, geo.plot.getY() + 5.0f);
    // The drag starts from that point's own trim of 0.7.
    EXPECT_FLOAT_EQ (touch.dragStartTrim, 0.7f);
    // At 3 dB the plot spans −3 to +3 dB, so pixelsPerDb is the plot height over 6.
    EXPECT_FLOAT_EQ (touch.pixelsPerDb, geo.plot.getHeight() / 6.0f);

    // ALL stays ALL; the far left picks the lowest point.
    TouchState all;
    const auto second = pressGraph (all, panelGraph, s, true, { geo.plot.getX() + 1.0f, geo.plot.getCentreY() });
    EXPECT_FALSE (second.layerChanged);
    EXPECT_EQ (all.layer, allLayers);
    EXPECT_EQ (all.selectedPoint, 0);
}

TEST (PerformanceEqTouch, APressInTheGraphsMarginSwitchesTheLayerButSelectsNothing)
{
    auto s = designedState (PerformanceEqMode::backingOnly);
    TouchState touch;
    touch.layer = venueLayer;
    const auto geo = graphGeometry (panelGraph, 3.0f);
    // Two pixels below the frame's top is above the plot, so the layer switches to finalLayer but
    // no point is picked and no drag starts.
    const auto outcome = pressGraph (touch, panelGraph, s, true, { geo.plot.getCentreX(), geo.frame.getY() + 2.0f });
    EXPECT_TRUE (outcome.handled);
    EXPECT_EQ (touch.layer, finalLayer);
    EXPECT_EQ (touch.selectedPoint, -1);
    EXPECT_FALSE (touch.dragging);
}

TEST (PerformanceEqTouch, TheScaleOfTheGraphSetsThePixelsPerDb)
{
    auto s = designedState (PerformanceEqMode::backingOnly);
    // A track value of 4 forces the 6 dB scale, so the plot spans 12 dB.
    s.track[0] = 4.0f;
    TouchState touch;
    const auto geo = graphGeometry (panelGraph, 6.0f);
    pressGraph (touch, panelGraph, s, true, { geo.plot.getCentreX(), geo.plot.getCentreY() });
    EXPECT_FLOAT_EQ (touch.pixelsPerDb, geo.plot.getHeight() / 12.0f);

    // A graph too short for 1 px per dB still moves 1 dB per pixel.
    TouchState flat;
    // A plot this short gives less than 1 px per dB, which pressGraph raises to 1.
    const juce::Rectangle<int> low { 0, 0, 400, 54 };
    const auto flatGeo = graphGeometry (low, 6.0f);
    ASSERT_FALSE (flatGeo.plot.isEmpty());
    pressGraph (flat, low, s, true, flatGeo.plot.getCentre());
    EXPECT_TRUE (flat.dragging);
    EXPECT_FLOAT_EQ (flat.pixelsPerDb, 1.0f);
}

TEST (PerformanceEqTouch, ADragMovesTheSelectedTrimTheFinalCurveFollowsAndReleaseCommitsOnce)
{
    auto s = designedState (PerformanceEqMode::backingOnly);
    s.touchTrim[3] = 1.0f;
    TouchState touch;
    const auto start = pressAt (3, 0.0f, s);
    ASSERT_TRUE (pressGraph (touch, panelGraph, s, true, start).handled);
    ASSERT_EQ (touch.selectedPoint, 3);
    // 10 px per dB is set by hand to keep the drag numbers simple.
    touch.pixelsPerDb = 10.0f;

    // 50 px up from a start trim of 1.0 would be 6.0; the clamp leaves 3.0, and final[3] becomes
    // −1 + 3 = 2.
    EXPECT_TRUE (dragGraph (touch, s, start.y - 50.0f));
    EXPECT_FLOAT_EQ (s.touchTrim[3], 3.0f);
    EXPECT_FLOAT_EQ (computeLayerValues (s).final[3], -1.0f + 3.0f);
    // Each drag starts from the press's trim of 1.0, not the current 3.0: 7 px down gives 1 − 0.7
    // = 0.3.
    EXPECT_TRUE (dragGraph (touch, s, start.y + 7.0f));
    EXPECT_FLOAT_EQ (s.touchTrim[3], 0.3f);
    for (int i = 0; i < 7; ++i)
        if (i != 3)
            EXPECT_EQ (s.touchTrim[(size_t) i], 0.0f);

    // Only the first release reports a commit; later drags and releases do nothing until the next
    // press.
    EXPECT_TRUE (releaseGraph (touch));
    EXPECT_FALSE (releaseGraph (touch));
    EXPECT_FALSE (dragGraph (touch, s, start.y - 20.0f));
    EXPECT_FLOAT_EQ (s.touchTrim[3], 0.3f);

    // No point, no drag: a release after a press in the margin commits nothing.
    TouchState margin;
    // Five pixels below the graph's top lies in the margin, so no point is selected and neither
    // drag nor release reports a change.
    pressGraph (margin, panelGraph, s, true, { start.x, (float) panelGraph.getY() + 5.0f });
    EXPECT_FALSE (dragGraph (margin, s, 0.0f));
    EXPECT_FALSE (releaseGraph (margin));
}
