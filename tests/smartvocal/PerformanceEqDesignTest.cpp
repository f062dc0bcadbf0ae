#include <gtest/gtest.h>

#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "settings/GlobalMixerSettings.h"
#include "song/SmartVocalSongState.h"
#include "smartvocal/PerformanceEqDesign.h"

#include <cmath>

namespace
{
    constexpr double tonalMapBandHz[24] = { 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000,
                                         1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 12000 };

    // A tonal map that is flat but for the given level (dB) on the bands within a third of an
    // octave of a frequency.
    DazodExternalMixerAnalysis analysisWith (double centreHz = 1000.0, float db = 0.0f)
    {
        DazodExternalMixerAnalysis a;
        a.tonalMapValid = true;
        a.mediaSignature = "song-signature";
        double total = 0.0;
        for (size_t k = 0; k < 24; ++k)
        {
            const bool inside = std::abs (std::log2 (tonalMapBandHz[k] / centreHz)) < 0.34;
            a.tonalMap[k] = (float) std::pow (10.0, (inside ? db : 0.0f) / 10.0);
            total += a.tonalMap[k];
        }
        for (auto& share : a.tonalMap)
            share = (float) (share / total);
        a.bedBands = { true, { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f } };
        return a;
    }

    DazodSpectralProfile voiceShares (float a, float b, float c, float d, float e) { return { true, { a, b, c, d, e } }; }

    void expectBands (const DazodSpectralProfile& p, std::array<float, 5> expected)
    {
        ASSERT_TRUE (p.valid);
        for (size_t b = 0; b < 5; ++b)
            EXPECT_NEAR (p.bands[b], expected[b], 1e-6) << b;
    }

    DazodPerformanceEqState stateInMode (PerformanceEqMode mode)
    {
        DazodPerformanceEqState s;
        s.mode = mode;
        return s;
    }

    void expectDesignLayer (const std::array<float, 7>& layer, const std::array<double, 7>& expected, double tolerance = 1e-4)
    {
        for (size_t p = 0; p < 7; ++p)
            EXPECT_NEAR (layer[p], expected[p], tolerance) << "point " << p + 1;
    }
}

TEST (PerformanceEqDesign, AFlatTonalMapNeedsNoTrackCorrection)
{
    DazodPerformanceEqState state = stateInMode (PerformanceEqMode::backingOnly);
    state.strengthPercent = 40.0f;
    state.trim = { 1, -1, 2, 0, 3 };
    state.touchTrim[3] = -0.4f;
    ASSERT_TRUE (designPerformanceEq (analysisWith(), {}, {}, {}, state).wasOk());
    expectDesignLayer (state.track, { 0, 0, 0, 0, 0, 0, 0 }, 1e-5);
    EXPECT_TRUE (state.enabled);
    EXPECT_TRUE (state.designed);
    EXPECT_EQ (state.version, 4);
    EXPECT_EQ (state.designSummary, "Track");
    EXPECT_EQ (state.designSourceSignature, "song-signature");
    EXPECT_TRUE (state.spectrumValid);
    EXPECT_EQ (state.spectrum, analysisWith().tonalMap);
    EXPECT_FLOAT_EQ (state.strengthPercent, 40.0f) << "the user's settings are kept";
    EXPECT_EQ (state.trim, (std::array<float, 5> { 1, -1, 2, 0, 3 }));
    EXPECT_FLOAT_EQ (state.touchTrim[3], -0.4f);
    EXPECT_FALSE (state.usedVoice);
    EXPECT_FALSE (state.usedVenue);
}

// Humps are cut by at most 3 dB (1.8 dB at 80 Hz, where the cut is scaled by 0.6, and 2.6 dB at
// 12 kHz); dips are filled by at most 0.75 dB (0.45 dB at 80 Hz, 0.65 dB at 12 kHz).
TEST (PerformanceEqDesign, TrackCorrectionsStayWithinTheirLimits)
{
    struct Case { double centreHz; float db; int point; double atLeast, atMost; };
    const Case cases[] = {
        { 180, 6, 1, -3.0, -0.3 },          // a real cut, not the most
        { 180, 25, 1, -3.0, -3.0 },         // the most there is
        { 80, 6, 0, -1.8, -0.1 },
        { 80, 25, 0, -1.8, -1.8 },
        { 12000, 25, 6, -2.6, -2.6 },
        { 1000, -30, 3, 0.75, 0.75 },
        { 2500, -30, 4, 0.75, 0.75 },
        { 80, -30, 0, 0.45, 0.45 },
        { 12000, -30, 6, 0.65, 0.65 },
    };
    for (const auto& c : cases)
    {
        auto state = stateInMode (PerformanceEqMode::backingOnly);
        ASSERT_TRUE (designPerformanceEq (analysisWith (c.centreHz, c.db), {}, {}, {}, state).wasOk());
        EXPECT_GE (state.track[(size_t) c.point], c.atLeast - 1e-5) << c.centreHz << " Hz " << c.db << " dB";
        EXPECT_LE (state.track[(size_t) c.point], c.atMost + 1e-5) << c.centreHz << " Hz " << c.db << " dB";
        for (const auto g : state.track)
        {
            EXPECT_GE (g, -3.0f);
            EXPECT_LE (g, 0.75f);
        }
    }
}

// Worked out by hand: on a flat tonal map every point's share is 1/24, so the tilt is 1; with
// voice and bed at 0.2 per band the masking is 0.2 everywhere: a1 = 0.16 / 0.45, a2 = 1,
// s = 0.452222; without a source analysis kD = 0.8075 and kC = 0.91.
TEST (PerformanceEqDesign, TheVoiceLayerMakesRoomWhereTheBedMasksTheVoice)
{
    DazodExternalMixerGlobalSettings global;
    global.voice = voiceShares (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);
    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;

    auto state = stateInMode (PerformanceEqMode::withSinger);
    ASSERT_TRUE (designPerformanceEq (analysisWith(), global, song, {}, state).wasOk());
    expectDesignLayer (state.voice, { 0, -1.557439, -1.757110, -1.996716, -1.996716, -1.437636, 0 });
    EXPECT_TRUE (state.usedVoice);
    EXPECT_FALSE (state.usedVenue);
    EXPECT_EQ (state.designSummary, "Track + Voice");

    // The song's own analysis: occupancy 0.8, masking 0.6; a bass-heavy bed against a mid voice.
    auto analysis = analysisWith();
    analysis.sourceValid = true;
    analysis.occupancy = 0.8f;
    analysis.vocalBandMasking = 0.6f;
    analysis.bedBands = voiceShares (0.5f, 0.3f, 0.1f, 0.05f, 0.05f);
    global.voice = voiceShares (0.05f, 0.25f, 0.4f, 0.25f, 0.05f);
    ASSERT_TRUE (designPerformanceEq (analysis, global, song, {}, state).wasOk());
    expectDesignLayer (state.voice, { 0, -2.054775, -2.318208, -2.112578, -1.342348, -0.966491, 0 });

    // Without a bed analysis the programme stands in; without either the design fails.
    analysis.bedBands = {};
    analysis.programmeBands = voiceShares (0.5f, 0.3f, 0.1f, 0.05f, 0.05f);
    ASSERT_TRUE (designPerformanceEq (analysis, global, song, {}, state).wasOk());
    expectDesignLayer (state.voice, { 0, -2.054775, -2.318208, -2.112578, -1.342348, -0.966491, 0 });
    analysis.programmeBands = {};
    const auto before = state;
    const auto r = designPerformanceEq (analysis, global, song, {}, state);
    EXPECT_EQ (r.getErrorMessage(), "Vocal-aware EQ needs the song's musical-bed analysis. Analyse the song again.");
    EXPECT_TRUE (state == before);
}

TEST (PerformanceEqDesign, FailuresLeaveTheEarlierDesignExactlyAsItWas)
{
    // An earlier design for the backing only, then the mode set to add the singer with no profile anywhere.
    auto state = stateInMode (PerformanceEqMode::backingOnly);
    ASSERT_TRUE (designPerformanceEq (analysisWith (180, 6), {}, {}, {}, state).wasOk());
    state.mode = PerformanceEqMode::withSinger;
    state.designSummary = "REPROCESS: optimisation level changed.";
    state.designed = false;
    const auto before = state;

    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    auto r = designPerformanceEq (analysisWith(), {}, song, {}, state);
    EXPECT_EQ (r.getErrorMessage(),
               "This mode needs a Vocal Profile. Create or import it in SMART SINGER + VENUE SETUP first, or choose Backing only.");
    EXPECT_TRUE (state == before);

    auto notReady = analysisWith();
    notReady.tonalMapValid = false;
    r = designPerformanceEq (notReady, {}, song, {}, state);
    EXPECT_EQ (r.getErrorMessage(), "Track tonal analysis is not ready yet. Analyse the song first.");
    EXPECT_TRUE (state == before);

    state.mode = PerformanceEqMode::backingOnly;   // backing only never needs a profile
    EXPECT_TRUE (designPerformanceEq (analysisWith(), {}, song, {}, state).wasOk());
}

TEST (PerformanceEqDesign, VoiceProfileOfTheSongsSingers)
{
    DazodExternalMixerGlobalSettings global;
    global.singers[2].configured = true;
    global.singers[2].voice = voiceShares (0.1f, 0.2f, 0.3f, 0.3f, 0.1f);
    global.singers[4].configured = true;
    global.singers[4].voice = voiceShares (0.3f, 0.3f, 0.2f, 0.1f, 0.1f);
    global.singers[6].configured = false;   // a removed singer's voice is not used
    global.singers[6].voice = voiceShares (1, 0, 0, 0, 0);
    global.voice = voiceShares (0, 0, 0, 0, 1);

    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    song.singers[0].configured = true;
    song.singers[0].profileSourceChannel = 3;
    song.singers[1].configured = true;
    song.singers[1].profileSourceChannel = 3;   // the same singer again counts once
    song.singers[5].configured = true;
    song.singers[5].profileSourceChannel = 5;
    song.singers[6].configured = true;
    song.singers[6].profileSourceChannel = 7;
    song.singers[9].configured = false;
    song.singers[9].profileSourceChannel = 7;
    // (0.1 + 0.3, 0.2 + 0.3, 0.3 + 0.2, 0.3 + 0.1, 0.1 + 0.1) / 2
    expectBands (performanceEqVoiceProfile (song, global), { 0.2f, 0.25f, 0.25f, 0.2f, 0.1f });

    // Mixer off: the song's singers have no usable profile, so no fallback to the global voice.
    DazodExternalMixerSongState off;
    off.kind = DazodExternalMixerKind::none;
    off.singers[0].configured = true;
    off.singers[0].profileSourceChannel = 0;
    EXPECT_FALSE (performanceEqVoiceProfile (off, global).valid);

    // With a mixer the selected singer's saved profile, then the global voice, then its parts.
    DazodExternalMixerSongState fallback = off;
    fallback.kind = DazodExternalMixerKind::xair;
    fallback.selectedVocalChannel = 5;
    expectBands (performanceEqVoiceProfile (fallback, global), { 0.3f, 0.3f, 0.2f, 0.1f, 0.1f });
    fallback.selectedVocalChannel = 1;
    fallback.singers[0].profileSourceChannel = 3;
    global.singers[2].voice.valid = false;
    expectBands (performanceEqVoiceProfile (fallback, global), { 0, 0, 0, 0, 1 });
    global.voice.valid = false;
    global.voiceLow = voiceShares (0.6f, 0.4f, 0, 0, 0);
    global.voiceHigh = voiceShares (0, 0, 0.2f, 0.4f, 0.4f);
    global.voiceMid = { false, { 9, 9, 9, 9, 9 } };
    expectBands (performanceEqVoiceProfile (fallback, global), { 0.3f, 0.2f, 0.1f, 0.2f, 0.2f });
    global.voiceLow.valid = global.voiceHigh.valid = false;
    EXPECT_FALSE (performanceEqVoiceProfile (fallback, global).valid);

    // Mixer off and no singer named: the global voice.
    global.voice = voiceShares (0, 1, 0, 0, 0);
    expectBands (performanceEqVoiceProfile (DazodExternalMixerSongState(), global), { 0, 1, 0, 0, 0 });
}

// Worked out by hand from the venue estimate: type 7, full audience, bare: rt 2.30724 s,
// live = 1.40724 / 1.65, a = 0.26, u = 0.48 + 0.42 x 0.72.
TEST (PerformanceEqDesign, VenueLayerOfABuiltInVenueType)
{
    DazodLiveSpaceSettings s;
    s.activeBuiltInId = 7;
    s.audienceLoadId = 4;
    s.furnishingId = 1;

    DazodExternalMixerGlobalSettings global;
    global.voice = voiceShares (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);
    auto state = stateInMode (PerformanceEqMode::withSingerAndVenue);
    ASSERT_TRUE (designPerformanceEq (analysisWith(), global, {}, s, state).wasOk());
    expectDesignLayer (state.venue, { 0, -0.300279, -0.700652, -0.498354, -0.162275, 0.203424, 0.219698 });
    EXPECT_TRUE (state.usedVenue);
    EXPECT_FALSE (state.usedMeasuredVenue);
    EXPECT_EQ (state.venueName, "Very Live / Reflective Room");
    EXPECT_EQ (state.designSummary, "Track + Voice + Venue Preset");
    EXPECT_TRUE (state.enabled);
    EXPECT_EQ (state.version, 4);

    // Outdoor bar, empty, soft furnished: rt 0.45 s, dry = 0.45 / 0.7, a = 0.18, u = 0.48 + 0.42 x 0.44.
    s.activeBuiltInId = 5;
    s.audienceLoadId = 1;
    s.furnishingId = 3;
    s.applyVenueCurve (state);
    expectDesignLayer (state.venue, { 0, 0, 0.076927, 0.191121, 0.317281, 0.264970, 0.129237 });
    EXPECT_EQ (state.venueName, "Outdoor Bar / Patio");

    // Modes 1 and 2 clear the venue layer and keep the summary.
    state.mode = PerformanceEqMode::withSinger;
    state.designSummary = "Track + Voice";
    s.applyVenueCurve (state);
    expectDesignLayer (state.venue, { 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_FALSE (state.usedVenue);
    EXPECT_TRUE (state.venueName.isEmpty());
    EXPECT_EQ (state.designSummary, "Track + Voice");
}

TEST (PerformanceEqDesign, VenueLayerOfAMeasuredVenueAndItsAudienceCache)
{
    DazodLiveSpaceVenue hall;
    hall.name = "Hall";
    hall.measured = true;
    hall.estimatedRt60Seconds = 1.0f;
    hall.confidence = 0.5f;
    hall.bandDecay = { -10, -18, -18, -18, -26 };
    hall.programmeEqValid = true;
    hall.programmeEqAudienceLoadId = 2;
    hall.programmeEq = { 1.5f, -2.5f, 0.25f, 0, 0, 0, 1 };

    DazodLiveSpaceSettings s;
    s.venues.add (hall);
    s.activeCustomName = "Hall";
    s.audienceLoadId = 2;

    auto state = stateInMode (PerformanceEqMode::withSingerAndVenue);
    state.designed = true;
    state.usedVoice = true;
    s.applyVenueCurve (state);
    expectDesignLayer (state.venue, { 1.5, -2.5, 0.25, 0, 0, 0, 1 }, 0.0);
    EXPECT_TRUE (state.usedMeasuredVenue);
    EXPECT_EQ (state.venueName, "Hall");
    EXPECT_EQ (state.designSummary, "Track + Voice + Measured Live Space");

    // Cached for audience 2, played for 3: made afresh. rt 0.87 s (dry 0.03 / 0.7), a = 0.26,
    // u = 0.72 + 0.28 x 0.5; band decays' mean -18: t = -2.2, 0, 0, 0, +0.75 at q = 0.85.
    s.audienceLoadId = 3;
    s.applyVenueCurve (state);
    const double dry = 0.03 / 0.7, a = 0.26, u = 0.86;
    expectDesignLayer (state.venue, { -1.87, 0, 0.18 * dry * u, (0.38 * dry + 0.24 * a) * u, (0.58 * dry + 0.58 * a) * u,
                                (0.34 * dry + a) * u, 1.08 * a * u + 0.6375 });
}
