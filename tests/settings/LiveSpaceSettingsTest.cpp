#include <gtest/gtest.h>

#include "app/SettingsTestSupport.h"
#include "settings/LiveSpaceSettings.h"

namespace
{
juce::String liveSpaceDocument (const juce::String& rootAttributes, const juce::String& children = {})
{
    return "<DAZOD_LIVE_SPACE version=\"3\" " + rootAttributes + ">" + children + "</DAZOD_LIVE_SPACE>";
}

void expectDefaults (const DazodLiveSpaceSettings& s)
{
    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.activeBuiltInId, 1);
    EXPECT_TRUE (s.activeCustomName.isEmpty());
    EXPECT_EQ (s.manualTrimDb, 0.0f);
    EXPECT_EQ (s.measurementInputChannel, 1);
    EXPECT_EQ (s.micProfileId, 1);
    EXPECT_EQ (s.wirelessProfileId, 1);
    EXPECT_EQ (s.venueName, "My Venue");
    EXPECT_EQ (s.audienceLoadId, 1);
    EXPECT_EQ (s.furnishingId, 2);
    EXPECT_TRUE (s.venues.isEmpty());
}

DazodLiveSpaceVenue measuredVenue (const juce::String& name, float rt60)
{
    DazodLiveSpaceVenue v;
    v.name = name;
    v.measured = true;
    v.estimatedRt60Seconds = rt60;
    v.tailDropDb = -31.5f;
    v.bandDecay = {-40.0f, -22.5f, -18.25f, -12.0f, -9.0f};
    v.clapCount = 3;
    v.confidence = 0.75f;
    v.reverbCompDb = -2.5f;
    v.delayCompDb = 7.0f;
    v.micInputChannel = 14;
    v.micProfileId = 17;
    v.wirelessProfileId = 6;
    v.measuredAt = "1765500000123";
    v.programmeEqValid = true;
    v.programmeEqAudienceLoadId = 3;
    v.programmeEq = {-2.6f, -1.0f, 0.0f, 0.5f, 1.6f, 0.3f, -0.7f};
    return v;
}
} // namespace

TEST (LiveSpaceDocument, EveryFieldAwayFromItsDefaultRoundTripsWithVenueOrderKept)
{
    DazodLiveSpaceSettings s;
    s.enabled = false;
    s.activeBuiltInId = 6;
    s.venues.add (measuredVenue ("Zebra Club", 1.7f));
    s.venues.add (measuredVenue ("Arms & \"Anchor\"", 0.45f));
    s.venues.getReference (1).measured = false;
    s.activeCustomName = "Arms & \"Anchor\"";
    s.manualTrimDb = -4.5f;
    s.measurementInputChannel = 16;
    s.micProfileId = 12;
    s.wirelessProfileId = 4;
    s.venueName = "Next Hall";
    s.audienceLoadId = 4;
    s.furnishingId = 1;

    const auto text = writeLiveSpaceXml (s);
    EXPECT_EQ (text, writeLiveSpaceXml (s));

    const auto r = readLiveSpaceXml (text);
    EXPECT_FALSE (r.enabled);
    EXPECT_EQ (r.activeBuiltInId, 6);
    EXPECT_EQ (r.activeCustomName, s.activeCustomName);
    EXPECT_EQ (r.manualTrimDb, -4.5f);
    EXPECT_EQ (r.measurementInputChannel, 16);
    EXPECT_EQ (r.micProfileId, 12);
    EXPECT_EQ (r.wirelessProfileId, 4);
    EXPECT_EQ (r.venueName, "Next Hall");
    EXPECT_EQ (r.audienceLoadId, 4);
    EXPECT_EQ (r.furnishingId, 1);
    ASSERT_EQ (r.venues.size(), 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto& a = r.venues.getReference (i);
        const auto& b = s.venues.getReference (i);
        SCOPED_TRACE (b.name);
        EXPECT_EQ (a.name, b.name);
        EXPECT_EQ (a.measured, b.measured);
        EXPECT_EQ (a.estimatedRt60Seconds, b.estimatedRt60Seconds);
        EXPECT_EQ (a.tailDropDb, b.tailDropDb);
        EXPECT_EQ (a.bandDecay, b.bandDecay);
        EXPECT_EQ (a.clapCount, b.clapCount);
        EXPECT_EQ (a.confidence, b.confidence);
        EXPECT_EQ (a.reverbCompDb, b.reverbCompDb);
        EXPECT_EQ (a.delayCompDb, b.delayCompDb);
        EXPECT_EQ (a.micInputChannel, b.micInputChannel);
        EXPECT_EQ (a.micProfileId, b.micProfileId);
        EXPECT_EQ (a.wirelessProfileId, b.wirelessProfileId);
        EXPECT_EQ (a.measuredAt, b.measuredAt);
        EXPECT_EQ (a.programmeEqValid, b.programmeEqValid);
        EXPECT_EQ (a.programmeEqAudienceLoadId, b.programmeEqAudienceLoadId);
        EXPECT_EQ (a.programmeEq, b.programmeEq);
    }

    EXPECT_EQ (writeLiveSpaceXml (r), text);
}

TEST (LiveSpaceDocument, UnreadableTextsGiveTheDefaults)
{
    const juce::String texts[] = {
        "",
        "   ",
        "no xml here",
        "<DAZOD_LIVE_SPACE enabled=\"0\"",
        "<DAZOD_LIVE_SPACE enabled=\"0\"><VENUE name=\"Hall\"/>",
        "<LIVE_SPACE enabled=\"0\" activeBuiltInId=\"5\" venueName=\"Hall\"/>",
    };

    for (auto& text : texts)
    {
        SCOPED_TRACE (text);
        expectDefaults (readLiveSpaceXml (text));
    }
}

TEST (LiveSpaceDocument, ValuesAreClampedAndVenuesChecked)
{
    struct Case
    {
        const char* what;
        juce::String document;
        std::function<void (const DazodLiveSpaceSettings&)> check;
    };

    const std::vector<Case> cases{
        {"root values clamp", liveSpaceDocument (R"(activeBuiltInId="0" manualTrimDb="20" measurementInputChannel="30" micProfileId="18" wirelessProfileId="0" audienceLoadId="9" furnishingId="0")"),
         [] (auto& s)
         {
             EXPECT_EQ (s.activeBuiltInId, 1);
             EXPECT_EQ (s.manualTrimDb, 12.0f);
             EXPECT_EQ (s.measurementInputChannel, 16);
             EXPECT_EQ (s.micProfileId, 17);
             EXPECT_EQ (s.wirelessProfileId, 1);
             EXPECT_EQ (s.audienceLoadId, 4);
             EXPECT_EQ (s.furnishingId, 1);
         }},
        {"absent root values take their defaults", liveSpaceDocument (""), [] (auto& s)
         { expectDefaults (s); }},
        {"high built-in id and low trim", liveSpaceDocument (R"(activeBuiltInId="12" manualTrimDb="-9")"),
         [] (auto& s)
         { EXPECT_EQ (s.activeBuiltInId, 7); EXPECT_EQ (s.manualTrimDb, -6.0f); }},
        {"blank venue name is dropped, padded name is trimmed",
         liveSpaceDocument ("", R"(<VENUE name="  "/><VENUE name=" Hall "/>)"),
         [] (auto& s)
         { ASSERT_EQ (s.venues.size(), 1); EXPECT_EQ (s.venues[0].name, "Hall"); }},
        {"unknown active venue is cleared, the built-in type stays",
         liveSpaceDocument (R"(activeBuiltInId="4" activeCustomName="Gone")", R"(<VENUE name="Hall"/>)"),
         [] (auto& s)
         { EXPECT_TRUE (s.activeCustomName.isEmpty()); EXPECT_EQ (s.activeBuiltInId, 4); }},
        {"active venue matched exactly", liveSpaceDocument (R"(activeCustomName="hall")", R"(<VENUE name="Hall"/>)"),
         [] (auto& s)
         { EXPECT_TRUE (s.activeCustomName.isEmpty()); }},
        {"venue defaults", liveSpaceDocument ("", R"(<VENUE name="Hall"/>)"),
         [] (auto& s)
         {
             const auto& v = s.venues[0];
             EXPECT_TRUE (v.measured);
             EXPECT_FLOAT_EQ (v.estimatedRt60Seconds, 0.9f);
             EXPECT_EQ (v.tailDropDb, -18.0f);
             EXPECT_EQ (v.reverbCompDb, 3.0f);
             EXPECT_EQ (v.delayCompDb, 4.5f);
             EXPECT_EQ (v.bandDecay[4], -18.0f);
             EXPECT_EQ (v.programmeEqAudienceLoadId, 0);
             EXPECT_FALSE (v.programmeEqValid);
         }},
        {"venue values clamp, band decay and tail drop do not",
         liveSpaceDocument ("", R"(<VENUE name="Hall" estimatedRt60Seconds="6" tailDropDb="-70" clapCount="5" confidence="1.5" reverbCompDb="9" delayCompDb="-8" micInputChannel="0" micProfileId="40" wirelessProfileId="7" programmeEqAudienceLoadId="6" bandDecay0="-40" programmeEq0="4" programmeEq6="-3"/>)"),
         [] (auto& s)
         {
             const auto& v = s.venues[0];
             EXPECT_EQ (v.estimatedRt60Seconds, 5.0f);
             EXPECT_EQ (v.tailDropDb, -70.0f);
             EXPECT_EQ (v.clapCount, 3);
             EXPECT_EQ (v.confidence, 1.0f);
             EXPECT_EQ (v.reverbCompDb, 8.0f);
             EXPECT_EQ (v.delayCompDb, -6.0f);
             EXPECT_EQ (v.micInputChannel, 1);
             EXPECT_EQ (v.micProfileId, 17);
             EXPECT_EQ (v.wirelessProfileId, 6);
             EXPECT_EQ (v.programmeEqAudienceLoadId, 4);
             EXPECT_EQ (v.bandDecay[0], -40.0f);
             EXPECT_FLOAT_EQ (v.programmeEq[0], 1.6f);
             EXPECT_FLOAT_EQ (v.programmeEq[6], -2.6f);
         }},
        {"tiny reverberation time", liveSpaceDocument ("", R"(<VENUE name="Booth" estimatedRt60Seconds="0.01"/>)"),
         [] (auto& s)
         { EXPECT_FLOAT_EQ (s.venues[0].estimatedRt60Seconds, 0.15f); }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.check (readLiveSpaceXml (c.document));
    }
}

TEST (LiveSpaceDocument, SettingsFileHoldsTheDocumentAndSavesAtOnce)
{
    ScopedSettingsFolder temp;
    juce::ApplicationProperties properties;
    auto options = makeSettingsStoreOptions();
    options.folderName = temp.get().getFullPathName();
    properties.setStorageParameters (options);

    expectDefaults (loadLiveSpaceSettings (properties));

    DazodLiveSpaceSettings s;
    s.venueName = "Barn";
    s.venues.add (measuredVenue ("Barn", 1.2f));
    s.activeCustomName = "Barn";
    ASSERT_TRUE (saveLiveSpaceSettings (properties, s));

    // Written at once, readable by the next start.
    const auto settingsFile = temp.get().getChildFile ("Dazod.settings");
    ASSERT_TRUE (settingsFile.existsAsFile());
    auto file = openSettingsFile (settingsFile);
    const auto read = readLiveSpaceXml (file->getValue (liveSpaceSettingsKey));
    EXPECT_EQ (read.activeCustomName, "Barn");
    ASSERT_EQ (read.venues.size(), 1);
    EXPECT_EQ (read.venues[0].estimatedRt60Seconds, 1.2f);
    EXPECT_EQ (loadLiveSpaceSettings (properties).venueName, "Barn");
}
