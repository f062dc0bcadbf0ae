/*
 * Checks that live-space settings rebuild a stored Performance EQ design's venue layer for
 * tonight's room, both directly and at song start through the playback harness. The first test
 * passes copies of one design through applyVenueCurve: the venue gains, flags, name and summary
 * change, while the track gains and source signature stay. The fixture test saves settings to the
 * settings store before each play and reads the engine's gains. A design whose signature does not
 * match its song's media plays flat.
 */
#include <gtest/gtest.h>

#include "support/PlaybackHarness.h"
#include "settings/LiveSpaceSettings.h"

namespace
{
    // A stored design in mode 3 whose venue layer was made for another night.
    DazodPerformanceEqState storedDesign()
    {
        DazodPerformanceEqState d;
        d.enabled = true;
        d.designed = true;
        d.mode = PerformanceEqMode::withSingerAndVenue;
        d.track = { 0.5f, 0, 0, 0, 0, 0, 0 };
        d.venue = { 1.0f, -2.0f, 0.5f, 0.0f, -1.0f, 1.5f, -2.5f };
        d.usedVenue = true;
        // Set so the test can see a preset venue clear the measured flag.
        d.usedMeasuredVenue = true;
        d.venueName = "Last week's barn";
        d.designSourceSignature = "signature";
        d.designSummary = "Track + Measured Live Space";
        return d;
    }

    DazodLiveSpaceSettings veryLiveRoom (int audience)
    {
        DazodLiveSpaceSettings s;
        // The test expects this built-in id to be named "Very Live / Reflective Room"; audience 4
        // gives the full-room layer and 1 the empty one.
        s.activeBuiltInId = 7;
        s.audienceLoadId = audience;
        s.furnishingId = 1;
        return s;
    }

    // Worked out by hand from the venue curve. Very live room, bare: u = 0.48 + 0.42 x 0.72.
    // Full audience: rt 2.30724 s, live = 1.40724 / 1.65, a = 0.26.
    const std::array<double, 7> fullRoomLayer { 0, -0.300279, -0.700652, -0.498354, -0.162275, 0.203424, 0.219698 };
    // Empty: rt 2.958 s, live 1, a = -0.18.
    const std::array<double, 7> emptyRoomLayer { 0, -0.352080, -0.821520, -0.675360, -0.410285, -0.140832, -0.152099 };

    // A template, so the same check reads a state's venue array and the engine's gains; each point
    // must be within 1e-4, and failures are reported 1-based.
    template <typename Layer>
    void expectVenueGains (const Layer& layer, const std::array<double, 7>& expected)
    {
        for (size_t p = 0; p < 7; ++p)
            EXPECT_NEAR (layer[p], expected[p], 1e-4) << "point " << p + 1;
    }
}

TEST (LiveSpaceVenueCurve, TheStoredDesignGetsTonightsVenue)
{
    DazodLiveSpaceSettings tonight = veryLiveRoom (4);
    // The state is taken by value, so every call starts from an untouched design; `tonight` is
    // captured by reference, so the audience change below takes effect on the next call.
    const auto layer = [&] (DazodPerformanceEqState state) { tonight.applyVenueCurve (state); return state; };

    const auto design = storedDesign();
    auto layered = layer (design);
    expectVenueGains (layered.venue, fullRoomLayer);
    EXPECT_TRUE (layered.usedVenue);
    EXPECT_FALSE (layered.usedMeasuredVenue);
    EXPECT_EQ (layered.venueName, "Very Live / Reflective Room");
    EXPECT_EQ (layered.designSummary, "Track + Venue Preset");
    EXPECT_EQ (layered.track, design.track);
    EXPECT_EQ (layered.designSourceSignature, "signature");

    tonight.audienceLoadId = 1;
    expectVenueGains (layer (design).venue, emptyRoomLayer);

    // Backing-only and singer modes carry no venue layer.
    auto backingOnly = design;
    backingOnly.mode = PerformanceEqMode::backingOnly;
    layered = layer (backingOnly);
    expectVenueGains (layered.venue, { 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_FALSE (layered.usedVenue);
    // Outside the venue mode, the summary is left as stored.
    EXPECT_EQ (layered.designSummary, design.designSummary);

    // The default settings (no settings file): the default venue (1.1 s, empty, typical, confidence 0.38).
    const double live = 0.2 / 1.65, u = 0.48 + 0.42 * 0.38;
    tonight = DazodLiveSpaceSettings();
    expectVenueGains (layer (design).venue,
                 { 0, -0.45 * live * u, -1.05 * live * u, -0.82 * live * u, -0.42 * live * u, 0, 0 });
}

namespace
{
    class VenueLayerAtSongStart : public ::testing::Test, public PlaybackHarness
    {
    protected:
        bool storeLiveSpace (const DazodLiveSpaceSettings& s)
        {
            return saveLiveSpaceSettings (main().getServices().settingsStore.getProperties(), s);
        }

        // Saving the defaults back keeps a later test from starting with this test's stored venue.
        ~VenueLayerAtSongStart() override
        {
            if (mc != nullptr)
                storeLiveSpace (DazodLiveSpaceSettings());
        }

        const ShowAudioEngine& engine() { return main().getServices().audioEngine; }
    };
}

TEST_F (VenueLayerAtSongStart, ASongPlaysWithTheVenueOfTheStoredLiveSpaceSettings)
{
    // Three songs with the same current design; each start replaces the song before.
    const auto designFor = [this] (int row)
    {
        auto design = storedDesign();
        // With the track gains cleared, the engine's gains can be compared with the venue layer
        // alone.
        design.track = {};
        // Matching the song's media signature makes the design current, so it plays.
        design.designSourceSignature = songMediaSignature (song (row));
        return design;
    };
    for (int i = 0; i < 3; ++i)
    {
        const int row = addSong (makeWav ("venue-song-" + juce::String (i), 3.0));
        giveSong (row, [&] (PlaylistItem& s) { s.performanceEq = designFor (row); });
    }

    ASSERT_TRUE (storeLiveSpace (veryLiveRoom (4)));
    play (0);
    ASSERT_TRUE (main().getServices().showPlayer.isPlaying());
    ASSERT_TRUE (engine().isPerformanceEqActive());
    expectVenueGains (engine().getPerformanceEqGains(), fullRoomLayer);
    // Layering at song start does not write into the playlist item's own design.
    EXPECT_TRUE (song (0).performanceEq.get() == designFor (0)) << "the song keeps its own design";

    // The audience in the stored settings changes: the next start has the new layer.
    ASSERT_TRUE (storeLiveSpace (veryLiveRoom (1)));
    play (1);
    ASSERT_TRUE (main().getServices().showPlayer.isPlaying());
    ASSERT_TRUE (engine().isPerformanceEqActive());
    expectVenueGains (engine().getPerformanceEqGains(), emptyRoomLayer);

    // A design made for other media plays flat.
    auto stale = designFor (2);
    // A signature for other media makes the design stale, so no EQ is active.
    stale.designSourceSignature = "another recording";
    giveSong (2, [&] (PlaylistItem& s) { s.performanceEq = stale; });
    play (2);
    ASSERT_TRUE (main().getServices().showPlayer.isPlaying());
    EXPECT_FALSE (engine().isPerformanceEqActive());
    expectVenueGains (engine().getPerformanceEqGains(), { 0, 0, 0, 0, 0, 0, 0 });
    main().stopPlayback();
}
