/*
 * Checks how live-space settings turn into XML text and back. readLiveSpaceXml and
 * writeLiveSpaceXml give the plain round trip. readLiveSpaceDocument also reports readWhole,
 * overCap, mergedNames and activeVenueNotRead. loadLiveSpaceSettings and saveLiveSpaceSettings
 * keep the document in the settings file under liveSpaceSettingsKey. Test documents are built as
 * strings, by hand with liveSpaceDocument or by cutting real venue elements out of written text
 * with venueElements, so damaged and out-of-range input reaches the reader. The storage tests each
 * work in their own ScopedSettingsFolder.
 */
#include <gtest/gtest.h>

#include "app/SettingsTestSupport.h"
#include "common/SettingsXml.h"
#include "settings/LiveSpaceSettings.h"

namespace
{
// Pastes rootAttributes and children in as given, so callers write their own quoting and escaping;
// for example liveSpaceDocument ("", "<VENUE name=\"Hall\"/>") gives a version 3 root with no
// settings and one venue.
juce::String liveSpaceDocument (const juce::String& rootAttributes, const juce::String& children = {})
{
    return "<DAZOD_LIVE_SPACE version=\"3\" " + rootAttributes + ">" + children + "</DAZOD_LIVE_SPACE>";
}

// The values the unreadable-text, empty-root and fresh-store tests all expect, with no venues.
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

// Sets every venue field away from the values the venue-defaults case expects, so a round trip
// that dropped any field would show; clapCount 3, mic profile 17 and wireless profile 6 are the
// largest values the clamping case keeps.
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
    // A name with an ampersand and double quotes must be escaped on writing and unescaped on
    // reading; it is also the active custom name, so the active venue must still match after the
    // round trip.
    s.venues.add (measuredVenue ("Arms & \"Anchor\"", 0.45f));
    // The second venue is unmeasured so both values of measured are carried.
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
    // Writing the same settings twice must give the same text, which the comparison of rewritten
    // text at the end relies on.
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

    // Writing what was read must reproduce the text exactly, so the reader loses nothing the
    // writer puts out, venue order included.
    EXPECT_EQ (writeLiveSpaceXml (r), text);
}

TEST (LiveSpaceDocument, UnreadableTextsGiveTheDefaults)
{
    // Empty, blank, non-XML, cut-off and unclosed-attribute texts, then a well-formed one with the
    // wrong root name: the reader must also check the root name, and that root's enabled off and
    // built-in 5 must not come through.
    const juce::String texts[] = {
        "",
        "   ",
        "no xml here",
        "<DAZOD_LIVE_SPACE enabled=\"0\"",
        "<DAZOD_LIVE_SPACE enabled=\"0\" venueName=\"Hall",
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

    // Each case reads one hand-built document and checks only the fields it is about.
    const std::vector<Case> cases{
        {"root values clamp", liveSpaceDocument (R"(activeBuiltInId="0" manualTrimDb="20" measurementInputChannel="30" micProfileId="18" wirelessProfileId="0" audienceLoadId="9" furnishingId="0")"),
         [] (auto& s)
         {
             // Root ranges seen in these cases: built-in 0 becomes 1 and 12 becomes 7, trim 20
             // becomes 12 and -9 becomes -6, input channel 30 becomes 16, mic profile 18 becomes
             // 17, wireless 0 becomes 1, audience load 9 becomes 4, furnishing 0 becomes 1.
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
             // A venue with only a name takes these values; programmeEq is not valid and tied to
             // audience load 0 until set. EXPECT_FLOAT_EQ allows a few units in the last place for
             // 0.9.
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
             // Venue ranges: RT60 6 becomes 5 (and 0.01 becomes 0.15 below), clap count 5 becomes
             // 3, confidence 1.5 becomes 1, reverb compensation 9 becomes 8, delay compensation -8
             // becomes -6, mic channel 0 becomes 1, mic profile 40 becomes 17, wireless 7 becomes
             // 6, audience load 6 becomes 4.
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
             // Programme EQ bands are clamped each to its own bound: band 0's 4 comes back as 1.6
             // and band 6's -3 as -2.6.
             EXPECT_FLOAT_EQ (v.programmeEq[0], 1.6f);
             EXPECT_FLOAT_EQ (v.programmeEq[6], -2.6f);
         }},
        {"tiny reverberation time", liveSpaceDocument ("", R"(<VENUE name="Booth" estimatedRt60Seconds="0.01"/>)"),
         [] (auto& s)
         { EXPECT_FLOAT_EQ (s.venues[0].estimatedRt60Seconds, 0.15f); }},
    };

    // SCOPED_TRACE names the case in any failure raised inside its check lambda.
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
    // Points the store at the temporary folder by its full path.
    options.folderName = temp.get().getFullPathName();
    properties.setStorageParameters (options);

    // A store holding no live-space value yet loads as the defaults.
    expectDefaults (loadLiveSpaceSettings (properties));

    DazodLiveSpaceSettings s;
    s.venueName = "Barn";
    s.venues.add (measuredVenue ("Barn", 1.2f));
    s.activeCustomName = "Barn";
    ASSERT_TRUE (saveLiveSpaceSettings (properties, s));

    // Written at once, readable by the next start.
    const auto settingsFile = temp.get().getChildFile ("Dazod.settings");
    // The file is opened on its own rather than through properties, so this shows the value
    // reached disk when save returned.
    ASSERT_TRUE (settingsFile.existsAsFile());
    auto file = openSettingsFile (settingsFile);
    const auto read = readLiveSpaceXml (file->getValue (liveSpaceSettingsKey));
    EXPECT_EQ (read.activeCustomName, "Barn");
    ASSERT_EQ (read.venues.size(), 1);
    EXPECT_EQ (read.venues[0].estimatedRt60Seconds, 1.2f);
    // Loading through properties again gives the saved venue name back.
    EXPECT_EQ (loadLiveSpaceSettings (properties).venueName, "Barn");
}

namespace
{
// Writes count measured venues named "Venue first" onward, then keeps the text from the first
// VENUE tag up to the root's closing tag, so real written elements can be spliced into other
// documents; venueElements (1, 3) gives the one element of "Venue 3".
juce::String venueElements (int count, int first = 1)
{
    DazodLiveSpaceSettings s;
    for (int i = first; i < first + count; ++i)
        s.venues.add (measuredVenue ("Venue " + juce::String (i), 1.0f));
    const auto text = writeLiveSpaceXml (s);
    return text.fromFirstOccurrenceOf ("<VENUE", true, false).upToLastOccurrenceOf ("</DAZOD_LIVE_SPACE>", false, false);
}

// Opens depth VENUE elements one inside the next, then closes them all; depth 2 gives one Deep
// venue inside another.
juce::String nestedVenues (int depth)
{
    return juce::String::repeatedString ("<VENUE name=\"Deep\">", depth) + juce::String::repeatedString ("</VENUE>", depth);
}

// Root settings the damaged-document cases expect to survive whatever happens to the venues after
// them; activeCustomName names the second venue, so it stays valid when only two venues are read.
const juce::String rootAttributes = "enabled=\"0\" activeBuiltInId=\"4\" activeCustomName=\"Venue 2\" venueName=\"Barn\"";
} // namespace

// A damaged document keeps what can be read, the complete venues before the damage and the
// settings of its root, and says it was not read whole; the rest reads as the defaults.
TEST (LiveSpaceDocument, ADamagedDocumentKeepsItsSettingsAndTheCompleteVenuesBeforeTheDamage)
{
    const auto three = venueElements (3);
    // Three venues cut just before the last programmeEq2 attribute, that is, partway through the
    // third venue's attributes, with no closing tags after.
    const auto cutInThird = venueElements (3).upToLastOccurrenceOf ("programmeEq2", false, false);
    struct Case
    {
        const char* what;
        juce::String text;
        int venues;
        bool whole;
    };
    // Each case gives how many leading venues should be kept and whether the document counts as
    // read whole; only the first is undamaged.
    const Case cases[] = {
        { "whole", liveSpaceDocument (rootAttributes, three), 3, true },
        { "a venue nested 70 deep after three good ones", liveSpaceDocument (rootAttributes, three + nestedVenues (70)), 3, false },
        { "cut inside the third venue", "<?xml version=\"1.0\"?>\n<DAZOD_LIVE_SPACE version=\"3\" " + rootAttributes + ">" + cutInThird, 2, false },
        { "a processing instruction after the second venue",
          liveSpaceDocument (rootAttributes, venueElements (2) + "<?x y?>" + venueElements (1, 3)), 2, false },
        { "a venue whose name takes the parser minutes",
          liveSpaceDocument (rootAttributes, venueElements (2) + "<VENUE name=\"" + juce::String::repeatedString ("&amp;", 100000) + "\"/>"), 2, false },
        { "more venues than a document holds", liveSpaceDocument (rootAttributes, venueElements (maxLiveSpaceVenues + 3)), maxLiveSpaceVenues, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Unlike readLiveSpaceXml, readLiveSpaceDocument also reports readWhole, which the store
        // test below depends on.
        const auto read = readLiveSpaceDocument (c.text);
        EXPECT_EQ (read.readWhole, c.whole);
        ASSERT_EQ (read.settings.venues.size(), c.venues);
        for (int i = 0; i < c.venues; ++i)
            EXPECT_EQ (read.settings.venues[i].name, "Venue " + juce::String (i + 1));
        EXPECT_FALSE (read.settings.enabled);
        EXPECT_EQ (read.settings.activeBuiltInId, 4);
        EXPECT_EQ (read.settings.activeCustomName, "Venue 2");
        EXPECT_EQ (read.settings.venueName, "Barn");
        EXPECT_EQ (read.settings.furnishingId, 2);   // not in the document: its default
    }
}

// The first store over a document that did not read whole keeps a copy of it beside the settings
// file and says where, once; the venues read from it are stored.
TEST (LiveSpaceDocument, AStoreOverADamagedDocumentKeepsACopyBesideTheSettingsFileOnce)
{
    ScopedSettingsFolder temp;
    const auto settingsFile = temp.get().getChildFile ("Dazod.settings");
    // Three good venues followed by 70 nested ones, which the damaged-document test reads as three
    // venues, not whole.
    const auto damaged = liveSpaceDocument (rootAttributes, venueElements (3) + nestedVenues (70));
    {
        auto file = openSettingsFile (settingsFile);
        file->setValue (liveSpaceSettingsKey, damaged);
        ASSERT_TRUE (file->save());
    }
    // An earlier copy of that name is never written over.
    const auto earlier = temp.get().getChildFile ("Dazod.settings." + juce::String (liveSpaceSettingsKey) + ".damaged");
    ASSERT_TRUE (earlier.replaceWithText ("an earlier copy"));

    juce::ApplicationProperties properties;
    auto options = makeSettingsStoreOptions();
    options.folderName = temp.get().getFullPathName();
    properties.setStorageParameters (options);

    // The document as the settings file gives it back (in its own layout).
    const auto stored = openSettingsFile (settingsFile)->getValue (liveSpaceSettingsKey);
    // The nested Deep venues are still in the stored value, so the load below has damage to find.
    ASSERT_TRUE (stored.contains ("\"Deep\""));
    auto live = loadLiveSpaceSettings (properties);
    ASSERT_EQ (live.venues.size(), 3);
    EXPECT_EQ (live.activeCustomName, "Venue 2");

    live.manualTrimDb = 2.0f;
    juce::String notice;
    // The first save after loading the damaged document writes the copy and fills notice.
    ASSERT_TRUE (saveLiveSpaceSettings (properties, live, &notice));
    const auto copies = temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged");
    ASSERT_EQ (copies.size(), 2);
    // findChildFiles promises no order, so the new copy is whichever file is not the earlier one.
    const auto copy = copies[0] == earlier ? copies[1] : copies[0];
    // The copy holds the value as the settings file returned it, not the text first written.
    EXPECT_EQ (copy.loadFileAsString(), stored);
    EXPECT_EQ (earlier.loadFileAsString(), "an earlier copy");
    EXPECT_TRUE (notice.contains (copy.getFullPathName())) << notice;

    // The stored value is now the rewritten document, so it reads whole with the three venues and
    // the new trim.
    const auto now = readLiveSpaceDocument (openSettingsFile (settingsFile)->getValue (liveSpaceSettingsKey));
    EXPECT_TRUE (now.readWhole);
    EXPECT_EQ (now.settings.venues.size(), 3);
    EXPECT_EQ (now.settings.manualTrimDb, 2.0f);

    notice.clear();
    live.manualTrimDb = 3.0f;
    ASSERT_TRUE (saveLiveSpaceSettings (properties, live, &notice));
    EXPECT_TRUE (notice.isEmpty()) << "told once";
    EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged").size(), 2);
}

// Venue names are stored names: control characters dropped, blanks around them trimmed, at most
// maxStoredNameLength characters, when they are read and when they are written. Two venues that
// come to one name are one venue: the first is kept and the document is not read whole (so it is
// kept before it is written over); the names they share are said.
TEST (LiveSpaceDocument, VenueNamesAreTrimmedAndCappedAndVenuesOfOneNameAreOne)
{
    const auto longName = juce::String::repeatedString ("Grand Hall ", 10000);   // 110,000 characters
    // A cut at maxStoredNameLength may end on the space of "Grand Hall ", so the expected stored
    // name is trimmed after the cut.
    const auto cappedLong = longName.substring (0, maxStoredNameLength).trim();
    const auto venue = [] (const juce::String& name, float rt60)
    { return "<VENUE name=\"" + name + "\" estimatedRt60Seconds=\"" + juce::String (rt60) + "\"/>"; };

    // Five venues become three: "  Club A  " trims to the first venue's name and is dropped,
    // keeping RT60 0.5; longName + "x" caps to longName's stored name and is dropped, keeping 1.0;
    // the reference &#9; is a tab, dropped as a control character, giving "BarOne".
    const auto read = readLiveSpaceDocument (liveSpaceDocument ("activeCustomName=\"  Club A \" venueName=\"" + longName + "\"",
                                                                venue ("Club A", 0.5f) + venue ("  Club A  ", 2.0f) + venue (longName, 1.0f)
                                                                + venue ("Bar&#9;One", 1.5f) + venue (longName + "x", 3.0f)));
    ASSERT_EQ (read.settings.venues.size(), 3);
    EXPECT_EQ (read.settings.venues[0].name, "Club A");
    EXPECT_EQ (read.settings.venues[0].estimatedRt60Seconds, 0.5f);
    EXPECT_EQ (read.settings.venues[1].name, cappedLong);
    EXPECT_EQ (read.settings.venues[1].estimatedRt60Seconds, 1.0f);
    EXPECT_EQ (read.settings.venues[2].name, "BarOne");
    EXPECT_EQ (read.settings.activeCustomName, "Club A");
    EXPECT_EQ (read.settings.venueName, cappedLong);
    EXPECT_FALSE (read.readWhole);
    // Merging clears readWhole while overCap stays false, since the venue count is under the cap.
    EXPECT_FALSE (read.overCap);
    EXPECT_EQ (read.mergedNames, juce::StringArray (juce::String ("Club A"), cappedLong));
    EXPECT_TRUE (read.activeVenueNotRead.isEmpty());

    // Written as stored names too, so a name read back is the name written.
    DazodLiveSpaceSettings live;
    live.venues.add (measuredVenue (longName, 1.0f));
    live.activeCustomName = longName;
    live.venueName = "  Barn  ";
    const auto text = writeLiveSpaceXml (live);
    // The text stays short only if the name is capped when written, not just when read.
    EXPECT_LT (text.length(), 2000);
    const auto back = readLiveSpaceDocument (text);
    EXPECT_TRUE (back.readWhole);
    ASSERT_EQ (back.settings.venues.size(), 1);
    EXPECT_EQ (back.settings.venues[0].name, cappedLong);
    EXPECT_EQ (back.settings.activeCustomName, cappedLong);
    EXPECT_EQ (back.settings.venueName, "Barn");
}

// A document over the venue cap keeps the first venues; an active venue past them is named as
// the one that is not among them.
TEST (LiveSpaceDocument, AnActiveVenuePastTheCapIsNamed)
{
    // The test expects "Venue 502" among the venues past the first maxLiveSpaceVenues, so it is
    // cleared from the settings and reported in activeVenueNotRead.
    const auto read = readLiveSpaceDocument (liveSpaceDocument ("activeCustomName=\"Venue 502\"", venueElements (maxLiveSpaceVenues + 3)));
    EXPECT_FALSE (read.readWhole);
    EXPECT_TRUE (read.overCap);
    EXPECT_EQ (read.settings.venues.size(), maxLiveSpaceVenues);
    EXPECT_TRUE (read.settings.activeCustomName.isEmpty());
    EXPECT_EQ (read.activeVenueNotRead, "Venue 502");

    // Read whole, a name no venue has is simply no venue.
    const auto whole = readLiveSpaceDocument (liveSpaceDocument ("activeCustomName=\"Gone\"", venueElements (3)));
    EXPECT_TRUE (whole.readWhole);
    EXPECT_TRUE (whole.activeVenueNotRead.isEmpty());
}
