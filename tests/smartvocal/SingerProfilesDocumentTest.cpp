/*
 * Tests of the singer-profile document: writeSingerProfilesXml and readSingerProfilesXml
 * round-trip every field, and only configured singers and setups are written, in channel order.
 * Reading applies attribute defaults, clamps and lenient parsing. An unparseable document changes
 * nothing, and a cut document keeps the complete singers before the cut. The read result reports
 * documentValid, readWhole, singersRead and singersNotPlaced. seedSingerFromSingleVoice is checked
 * for copying the single-voice settings into the profile at the level channel. A further test
 * covers which SINGER wins when several aim at one profile.
 */
#include <gtest/gtest.h>

#include "settings/GlobalMixerSettings.h"

namespace
{
// Wraps child elements in a root element of version 3, the version the writer emits.
juce::String singersDocument (const juce::String& children)
{
    return "<SMART_VOCAL_SINGER_PROFILES version=\"3\">" + children + "</SMART_VOCAL_SINGER_PROFILES>";
}

// Sets every field away from its default, so any field dropped by the writer or reader shows up as
// a mismatch.
DazodSingerProfile fullySetSinger (int channel)
{
    DazodSingerProfile s;
    s.configured = true;
    s.channel = channel;
    // The name holds <, > and &, which the written XML must escape and the reader must restore.
    s.name = "Singer <" + juce::String (channel) + "> & co";
    s.mixerSetupConfigured = true;
    s.defaultRoutingMode = DazodVocalRouting::parallel;
    s.defaultParallelChannel = 40;
    s.defaultGateEnabled = true;
    s.defaultCompressorEnabled = true;
    s.defaultDynamicsRecall = false;

    // Setup 3 gets non-default values in every field, including a fractional and a very low send
    // level.
    auto& setup = s.mixerSetups[3];
    setup.configured = true;
    setup.micInputChannel = 9;
    setup.dynamicsChannel = 10;
    setup.routingMode = DazodVocalRouting::parallel;
    setup.parallelChannel = 12;
    setup.gateEnabled = true;
    setup.compressorEnabled = true;
    setup.dynamicsRecall = false;
    setup.useGlobalFxRack = false;
    setup.fxUse = {true, false, true, true};
    setup.fxSendDb = {-3.5f, -60.0f, 0.25f, 6.0f};
    // Setup 6 is only flagged configured, so it must be written and read back with default values.
    s.mixerSetups[6].configured = true;

    s.voiceLow = {true, {0.5f, 0.2f, 0.1f, 0.1f, 0.1f}};
    s.voiceMid = {true, {0.1f, 0.5f, 0.2f, 0.1f, 0.1f}};
    // voiceHigh is marked invalid but still holds bands, which must survive the round trip as
    // well.
    s.voiceHigh = {false, {0.1f, 0.1f, 0.2f, 0.5f, 0.1f}};
    s.voice = {true, {0.2f, 0.3f, 0.2f, 0.2f, 0.1f}};
    s.levelProfileValid = true;
    s.calibratedGainDb = 23.5f;
    s.performancePeakDb = -4.0f;
    s.performanceRmsDb = -15.75f;
    s.noiseFloorDb = -81.0f;
    s.preferredVocalLeadDb = 2.5f;
    return s;
}

// Compares field by field, so a failure names the field that differs.
void expectSameSetup (const DazodSingerMixerSetup& a, const DazodSingerMixerSetup& b)
{
    EXPECT_EQ (a.configured, b.configured);
    EXPECT_EQ (a.micInputChannel, b.micInputChannel);
    EXPECT_EQ (a.dynamicsChannel, b.dynamicsChannel);
    EXPECT_EQ (a.routingMode, b.routingMode);
    EXPECT_EQ (a.parallelChannel, b.parallelChannel);
    EXPECT_EQ (a.gateEnabled, b.gateEnabled);
    EXPECT_EQ (a.compressorEnabled, b.compressorEnabled);
    EXPECT_EQ (a.dynamicsRecall, b.dynamicsRecall);
    EXPECT_EQ (a.useGlobalFxRack, b.useGlobalFxRack);
    EXPECT_EQ (a.fxUse, b.fxUse);
    EXPECT_EQ (a.fxSendDb, b.fxSendDb);
}

void expectSameSinger (const DazodSingerProfile& a, const DazodSingerProfile& b)
{
    EXPECT_EQ (a.configured, b.configured);
    EXPECT_EQ (a.channel, b.channel);
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.mixerSetupConfigured, b.mixerSetupConfigured);
    EXPECT_EQ (a.defaultRoutingMode, b.defaultRoutingMode);
    EXPECT_EQ (a.defaultParallelChannel, b.defaultParallelChannel);
    EXPECT_EQ (a.defaultGateEnabled, b.defaultGateEnabled);
    EXPECT_EQ (a.defaultCompressorEnabled, b.defaultCompressorEnabled);
    EXPECT_EQ (a.defaultDynamicsRecall, b.defaultDynamicsRecall);
    // Every setup is compared, so unconfigured ones must also read back equal to their defaults.
    for (size_t i = 0; i < a.mixerSetups.size(); ++i)
    {
        SCOPED_TRACE ("setup " + std::to_string (i));
        expectSameSetup (a.mixerSetups[i], b.mixerSetups[i]);
    }
    EXPECT_EQ (a.voiceLow, b.voiceLow);
    EXPECT_EQ (a.voiceMid, b.voiceMid);
    EXPECT_EQ (a.voiceHigh, b.voiceHigh);
    EXPECT_EQ (a.voice, b.voice);
    EXPECT_EQ (a.levelProfileValid, b.levelProfileValid);
    EXPECT_EQ (a.calibratedGainDb, b.calibratedGainDb);
    EXPECT_EQ (a.performancePeakDb, b.performancePeakDb);
    EXPECT_EQ (a.performanceRmsDb, b.performanceRmsDb);
    EXPECT_EQ (a.noiseFloorDb, b.noiseFloorDb);
    EXPECT_EQ (a.preferredVocalLeadDb, b.preferredVocalLeadDb);
}
} // namespace

TEST (SingerProfilesDocument, EveryFieldAwayFromItsDefaultRoundTrips)
{
    DazodExternalMixerGlobalSettings written;
    // Profile index is channel minus one; these cover the first, a middle and the last profile.
    written.singers[0] = fullySetSinger (1);
    written.singers[41] = fullySetSinger (42);
    written.singers[63] = fullySetSinger (64);

    DazodExternalMixerGlobalSettings read;
    const auto result = readSingerProfilesXml (writeSingerProfilesXml (written), read);

    EXPECT_TRUE (result.documentValid);
    EXPECT_EQ (result.singersRead, 3);

    // Profiles never written must read back at their defaults too.
    for (size_t i = 0; i < written.singers.size(); ++i)
    {
        SCOPED_TRACE ("singer " + std::to_string (i + 1));
        expectSameSinger (read.singers[i], written.singers[i]);
    }
}

TEST (SingerProfilesDocument, OnlyConfiguredSingersAndSetupsAreWrittenInChannelOrder)
{
    DazodExternalMixerGlobalSettings settings;
    // Added out of channel order (10 before 3) to show the writer sorts by channel.
    settings.singers[9] = fullySetSinger (10);
    settings.singers[2] = fullySetSinger (3);
    // A name on an unconfigured profile does not cause it to be written.
    settings.singers[5].name = "not configured";

    auto root = juce::parseXML (writeSingerProfilesXml (settings));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getIntAttribute ("version"), 3);
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getIntAttribute ("channel"), 3);
    EXPECT_EQ (root->getChildElement (1)->getIntAttribute ("channel"), 10);

    auto* singer = root->getChildElement (0);
    ASSERT_EQ (singer->getNumChildElements(), 2);
    // The setup's index attribute is its position in mixerSetups: here 3 and 6.
    EXPECT_EQ (singer->getChildElement (0)->getIntAttribute ("index"), 3);
    EXPECT_EQ (singer->getChildElement (1)->getIntAttribute ("index"), 6);
    // Booleans are written as "1".
    EXPECT_EQ (singer->getChildElement (0)->getStringAttribute ("fxUse0"), "1");
    EXPECT_EQ (singer->getStringAttribute ("defaultGateEnabled"), "1");

    // Reading back leaves the unconfigured profile at its defaults.
    DazodExternalMixerGlobalSettings read;
    readSingerProfilesXml (writeSingerProfilesXml (settings), read);
    // The unconfigured profile 6 comes back as a default-constructed singer.
    expectSameSinger (read.singers[5], DazodSingerProfile{});
}

TEST (SingerProfilesDocument, AttributesTakeTheirDefaultsAndClamps)
{
    struct Case
    {
        const char* what;
        juce::String document;
        std::function<void (const DazodExternalMixerGlobalSettings&)> check;
    };

    // Each case is read into fresh settings and checked only on the profile it targets.
    const std::vector<Case> cases{
        {"channel 99 fills profile 64", singersDocument ("<SINGER channel=\"99\"/>"),
         [] (auto& s)
         { EXPECT_TRUE (s.singers[63].configured); EXPECT_EQ (s.singers[63].channel, 64); EXPECT_EQ (s.singers[63].name, "Singer Ch 64"); }},
        {"channel 0 fills profile 1", singersDocument ("<SINGER channel=\"0\" name=\"Zed\"/>"),
         [] (auto& s)
         { EXPECT_TRUE (s.singers[0].configured); EXPECT_EQ (s.singers[0].name, "Zed"); }},
        {"no channel fills profile 1", singersDocument ("<SINGER/>"),
         [] (auto& s)
         { EXPECT_TRUE (s.singers[0].configured); EXPECT_EQ (s.singers[0].name, "Singer Ch 1"); }},
        {"mixer setup index 9 fills setup 6", singersDocument ("<SINGER channel=\"2\"><MIXER_SETUP index=\"9\"/></SINGER>"),
         [] (auto& s)
         { EXPECT_TRUE (s.singers[1].mixerSetups[6].configured); EXPECT_FALSE (s.singers[1].mixerSetups[0].configured); }},
        {"mixer setup channels default to the singer's, clamped", singersDocument ("<SINGER channel=\"20\"><MIXER_SETUP index=\"1\"/></SINGER>"),
         [] (auto& s)
         {
             auto& m = s.singers[19].mixerSetups[1];
             // Channel 20 is out of a setup's range, so the mic and dynamics channels clamp to 16.
             EXPECT_EQ (m.micInputChannel, 16);
             EXPECT_EQ (m.dynamicsChannel, 16);
             EXPECT_EQ (m.parallelChannel, 5);
             EXPECT_TRUE (m.dynamicsRecall);
             EXPECT_TRUE (m.useGlobalFxRack);
             // Without fx attributes, send 2 takes its default of -18 dB.
             EXPECT_EQ (m.fxSendDb[2], -18.0f);
         }},
        {"mixer setup channels on singer 4", singersDocument ("<SINGER channel=\"4\"><MIXER_SETUP/></SINGER>"),
         [] (auto& s)
         { EXPECT_EQ (s.singers[3].mixerSetups[0].micInputChannel, 4); }},
        {"routing modes other than 1 read as 0", singersDocument ("<SINGER channel=\"5\" defaultRoutingMode=\"2\"><MIXER_SETUP routingMode=\"-1\"/></SINGER>"),
         [] (auto& s)
         { EXPECT_EQ (s.singers[4].defaultRoutingMode, DazodVocalRouting::direct); EXPECT_EQ (s.singers[4].mixerSetups[0].routingMode, DazodVocalRouting::direct); }},
        {"parallel channels clamp to their ranges", singersDocument ("<SINGER channel=\"6\" defaultParallelChannel=\"99\"><MIXER_SETUP parallelChannel=\"99\" micInputChannel=\"-4\"/></SINGER>"),
         [] (auto& s)
         {
             // The singer's default parallel channel clamps to 64, the setup's to 16, and a
             // negative mic input to 1.
             EXPECT_EQ (s.singers[5].defaultParallelChannel, 64);
             EXPECT_EQ (s.singers[5].mixerSetups[0].parallelChannel, 16);
             EXPECT_EQ (s.singers[5].mixerSetups[0].micInputChannel, 1);
         }},
        {"missing level and band values take their defaults", singersDocument ("<SINGER channel=\"7\"/>"),
         [] (auto& s)
         {
             auto& p = s.singers[6];
             EXPECT_TRUE (p.defaultDynamicsRecall);
             EXPECT_EQ (p.defaultParallelChannel, 5);
             EXPECT_EQ (p.performancePeakDb, -10.0f);
             EXPECT_EQ (p.performanceRmsDb, -22.0f);
             EXPECT_EQ (p.noiseFloorDb, -70.0f);
             EXPECT_EQ (p.preferredVocalLeadDb, 4.0f);
             EXPECT_FALSE (p.voice.valid);
             // Missing bands default to 0.
             EXPECT_EQ (p.voiceHigh.bands[4], 0.0f);
         }},
        {"booleans read by their first character", singersDocument ("<SINGER channel=\"8\" defaultGateEnabled=\"yes\" defaultDynamicsRecall=\"no\" levelProfileValid=\"True\"/>"),
         [] (auto& s)
         {
             // Only the first character decides: "yes" and "True" read as true, "no" as false.
             EXPECT_TRUE (s.singers[7].defaultGateEnabled);
             EXPECT_FALSE (s.singers[7].defaultDynamicsRecall);
             EXPECT_TRUE (s.singers[7].levelProfileValid);
         }},
        {"numbers read leniently", singersDocument ("<SINGER channel=\"9dB\" calibratedGainDb=\"12.5dB\" noiseFloorDb=\"loud\"/>"),
         [] (auto& s)
         { EXPECT_EQ (s.singers[8].calibratedGainDb, 12.5f); EXPECT_EQ (s.singers[8].noiseFloorDb, 0.0f); }},
        {"a later SINGER with the same channel overwrites the earlier",
         singersDocument ("<SINGER channel=\"3\" name=\"First\" levelProfileValid=\"1\"><MIXER_SETUP index=\"2\"/></SINGER>"
                          "<OTHER channel=\"3\" name=\"Ignored\"/>"
                          "<SINGER channel=\"3\" name=\"Second\"/>"),
         [] (auto& s)
         {
             // The later SINGER replaces the whole profile: its level flag and setup 2 return to
             // defaults; the OTHER element is skipped.
             EXPECT_EQ (s.singers[2].name, "Second");
             EXPECT_FALSE (s.singers[2].levelProfileValid);
             EXPECT_FALSE (s.singers[2].mixerSetups[2].configured);
         }},
    };

    // Every case is a well-formed document, so each must report documentValid.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DazodExternalMixerGlobalSettings settings;
        const auto result = readSingerProfilesXml (c.document, settings);
        EXPECT_TRUE (result.documentValid);
        c.check (settings);
    }
}

TEST (SingerProfilesDocument, UnreadableDocumentChangesNothing)
{
    // Each of these texts fails to parse or has the wrong root element.
    const juce::String bad[] = {"", "<SMART_VOCAL_SINGER_PROFILES><SINGER", "<SINGERS><SINGER channel=\"2\"/></SINGERS>", "plain words"};

    for (auto& text : bad)
    {
        DazodExternalMixerGlobalSettings settings;
        // A profile set before reading must stay set, showing a failed read changes nothing.
        settings.singers[1].configured = true;
        const auto result = readSingerProfilesXml (text, settings);

        EXPECT_FALSE (result.documentValid) << text;
        EXPECT_EQ (result.singersRead, 0);
        EXPECT_TRUE (settings.singers[1].configured);
        // Even the wrong-root document's SINGER must not be placed.
        EXPECT_FALSE (settings.singers[0].configured);
    }
}

// A document cut after a complete singer keeps that singer and says it was not read whole.
TEST (SingerProfilesDocument, ACutDocumentKeepsTheCompleteSingersBeforeTheCut)
{
    DazodExternalMixerGlobalSettings settings;
    const auto result = readSingerProfilesXml ("<SMART_VOCAL_SINGER_PROFILES><SINGER channel=\"1\"/><SINGER channel=\"2\"", settings);
    // The document is still valid, but readWhole is false because the text stops inside the second
    // SINGER.
    EXPECT_TRUE (result.documentValid);
    EXPECT_FALSE (result.readWhole);
    EXPECT_EQ (result.singersRead, 1);
    EXPECT_TRUE (settings.singers[0].configured);
    EXPECT_FALSE (settings.singers[1].configured);
}

TEST (SingerProfilesDocument, SingleVoiceSeedsTheSingerAtTheLevelChannel)
{
    DazodExternalMixerGlobalSettings settings;
    // Without a valid level profile, nothing is seeded.
    EXPECT_FALSE (seedSingerFromSingleVoice (settings));

    settings.levelProfileValid = true;
    // Level channel 70 clamps to 64, so the profile at index 63 is seeded.
    settings.levelChannel = 70;
    settings.voiceProfileName = "Main Vocal";
    settings.voiceMid = {true, {0.1f, 0.2f, 0.3f, 0.2f, 0.2f}};
    settings.noiseFloorDb = -60.0f;
    ASSERT_TRUE (seedSingerFromSingleVoice (settings));

    const auto& singer = settings.singers[63];
    EXPECT_TRUE (singer.configured);
    EXPECT_EQ (singer.channel, 64);
    EXPECT_EQ (singer.name, "Main Vocal");
    EXPECT_EQ (singer.voiceMid, settings.voiceMid);
    EXPECT_TRUE (singer.levelProfileValid);
    EXPECT_EQ (singer.noiseFloorDb, -60.0f);
    // Seeding copies voice and level data but leaves the mixer setup unconfigured.
    EXPECT_FALSE (singer.mixerSetupConfigured);
}

// Each profile is filled by one SINGER: one naming the channel exactly wins over one whose channel
// was read leniently or clamped, whatever their order, else the later wins. Every SINGER that
// does not fill its profile is counted as not placed, and the document is then not read whole.
TEST (SingerProfilesDocument, ProfilesThatCannotBePlacedAreCountedAndTheExactChannelWins)
{
    struct Case
    {
        const char* what;
        juce::String children;
        int notPlaced;
        juce::String first, twelfth;   // the names in profiles 1 and 12 ("" when not configured)
    };
    // For example, in "12.9 after an exact 12" both SINGERs aim at profile 12, and the exact 12
    // wins in either order. One is not placed, and profile 1 stays empty. In the nan, inf and 0x10
    // case, all three lose to the exact " 1 ".
    const Case cases[] = {
        { "each channel once", "<SINGER channel=\"1\" name=\"A\"/><SINGER channel=\"12\" name=\"L\"/>", 0, "A", "L" },
        { "a lenient channel on a free profile", "<SINGER channel=\"nan\" name=\"N\"/><SINGER channel=\"12.9\" name=\"T\"/>", 0, "N", "T" },
        { "nan, inf and 0x10 around an exact 1", "<SINGER channel=\"nan\" name=\"N\"/><SINGER channel=\" 1 \" name=\"A\"/>"
                                                 "<SINGER channel=\"inf\" name=\"I\"/><SINGER channel=\"0x10\" name=\"H\"/>", 3, "A", "" },
        { "12.9 after an exact 12", "<SINGER channel=\"12\" name=\"L\"/><SINGER channel=\"12.9\" name=\"T\"/>", 1, "", "L" },
        { "an exact 12 after 12.9", "<SINGER channel=\"12.9\" name=\"T\"/><SINGER channel=\"12\" name=\"L\"/>", 1, "", "L" },
        { "two exact channels: the later", "<SINGER channel=\"1\" name=\"A\"/><SINGER channel=\"1\" name=\"B\"/>", 1, "B", "" },
        { "two lenient channels: the later", "<SINGER channel=\"0\" name=\"Z\"/><SINGER name=\"D\"/>", 1, "D", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DazodExternalMixerGlobalSettings settings;
        const auto result = readSingerProfilesXml (singersDocument (c.children), settings);
        EXPECT_TRUE (result.documentValid);
        EXPECT_EQ (result.singersNotPlaced, c.notPlaced);
        // The document counts as read whole only when every SINGER was placed.
        EXPECT_EQ (result.readWhole, c.notPlaced == 0);
        EXPECT_EQ (settings.singers[0].configured ? settings.singers[0].name : juce::String(), c.first);
        EXPECT_EQ (settings.singers[11].configured ? settings.singers[11].name : juce::String(), c.twelfth);
    }
}
