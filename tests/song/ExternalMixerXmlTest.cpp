/*
 * Tests reading and writing a playlist item's external-mixer XML. A build-then-read round trip
 * must restore every field, reading clamps out-of-range attributes, and older single-singer
 * documents spread into the per-singer and per-slot rack. Older named effect values land in their
 * type's parameter positions, and stem recalls are matched by index. readExternalMixerElement
 * fills an existing item, so tests pass in a prepared item when what it keeps or resets matters.
 */
#include <gtest/gtest.h>

#include "song/ExternalMixerXml.h"
#include "song/SongFieldFixtures.h"
#include "song/XAirFxCatalogue.h"

namespace
{
// Each stem's path is added to both stems and stemFiles, so index-matched STEM recalls have three
// stems to land on.
PlaylistItem threeStemSong()
{
    PlaylistItem item;
    for (int i = 0; i < 3; ++i)
    {
        StemInfo stem;
        stem.path = juce::File ("/m/" + juce::String (i) + ".wav");
        item.stems.add (stem);
        item.stemFiles.add (stem.path);
    }
    return item;
}

// Wraps the children in a version 9 root and fills a copy of the given item; EXPECT_TRUE fails the
// test on a rejected document but still returns the item.
PlaylistItem readElement (const juce::String& inner, PlaylistItem item = {})
{
    EXPECT_TRUE (readExternalMixerElement (item, "<EXTERNAL_MIXER version=\"9\">" + inner + "</EXTERNAL_MIXER>"));
    return item;
}
}

TEST (ExternalMixerXml, EveryFieldRoundTrips)
{
    auto item = threeStemSong();
    setEveryMixerField (item);

    // The target gets the same three stems, since stem recalls are read back by index and need
    // stems to attach to.
    PlaylistItem back = threeStemSong();
    ASSERT_TRUE (readExternalMixerElement (back, buildExternalMixerXml (item)));
    EXPECT_TRUE (buildExternalMixerSongStateEquals (back, item));
}

TEST (ExternalMixerXml, ASongWithoutAMixerStillWritesEveryChild)
{
    PlaylistItem item;
    // Slot index 4 is written as slot 5 and singer index 9 as channel 10: the attributes are
    // one-based.
    item.fxSlots.edit()[4].configured = true;
    item.singers[9].configured = true;
    const auto xml = juce::parseXML (buildExternalMixerXml (item));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("version"), 9);
    for (auto* tag : { "TRACK", "SMART_VOCAL_SPACE", "SMART_VOCAL_DYNAMICS", "SMART_VOCAL_MULTI", "PERFORMANCE_EQ" })
        EXPECT_NE (xml->getChildByName (tag), nullptr) << tag;

    auto* multi = xml->getChildByName ("SMART_VOCAL_MULTI");
    EXPECT_EQ (multi->getNumChildElements(), 2) << "only configured slots and singers";
    EXPECT_EQ (multi->getChildByName ("FX")->getIntAttribute ("slot"), 5);
    EXPECT_FALSE (multi->getChildByName ("FX")->hasAttribute ("autoSelectionTargetSummary"));
    EXPECT_EQ (multi->getChildByName ("SINGER")->getIntAttribute ("channel"), 10);
    // The singer's dynamics channel is not written; reading restores it from the SINGER channel,
    // as checked below.
    EXPECT_FALSE (multi->getChildByName ("SINGER")->getChildByName ("DYNAMICS")->hasAttribute ("vocalChannel"));

    PlaylistItem back;
    // Slot 0 starts configured so the read must reset slots absent from the element.
    back.fxSlots.edit()[0].configured = true;
    ASSERT_TRUE (readExternalMixerElement (back, buildExternalMixerXml (item)));
    EXPECT_FALSE (back.fxSlots.get()[0].configured) << "slots not in the element read back as defaults";
    EXPECT_TRUE (back.fxSlots.get()[4].configured);
    EXPECT_EQ (back.fxSlots.get()[4].fxSlot, 5);
    EXPECT_EQ (back.singers[9].channel, 10);
    EXPECT_EQ (back.singers[9].dynamics.vocalChannel, 10);
}

TEST (ExternalMixerXml, ClampsWhatItReads)
{
    // Worked limits: levelDb 20 becomes 10, channelA 40 becomes 16, gainDb -99 becomes -20, space
    // fxSlot 9 becomes 4, gateHoldMs 0 becomes 0.02, ratio index 30 becomes 11,
    // selectedVocalChannel 99 becomes 64.
    const auto item = readElement (
        "<TRACK levelDb=\"20\" gainMode=\"3\" channelA=\"40\" gainDb=\"-99\"/>"
        "<SMART_VOCAL_SPACE algorithm=\"13\" fxSlot=\"9\" sendDb=\"40\" effectParam01=\"1\"/>"
        "<SMART_VOCAL_DYNAMICS gateHoldMs=\"0\" compressorRatioIndex=\"30\" vocalChannel=\"0\"/>"
        "<SMART_VOCAL_MULTI selectedVocalChannel=\"99\">"
        "  <FX slot=\"40\" algorithm=\"13\" flow8Preset=\"0\" flow8TempoBpm=\"999\"/>"
        "  <SINGER channel=\"0\" profileSourceChannel=\"99\" fxSend02=\"9\"><DYNAMICS vocalChannel=\"7\" gateRangeDb=\"1\"/></SINGER>"
        "</SMART_VOCAL_MULTI>"
        "<PERFORMANCE_EQ version=\"0\" mode=\"7\" track03=\"-9\" trim01=\"5\" touchTrim07=\"-5\" strengthPercent=\"150\"/>");

    EXPECT_EQ (item.trackRecall->levelDb, 10.0f);
    EXPECT_EQ (item.trackRecall->gainMode, 3);
    EXPECT_EQ (item.trackRecall->channelA, 16);
    EXPECT_EQ (item.trackRecall->gainDb, -20.0f);
    // Algorithm 13 is not kept for the single space, which falls back to 0 with its defaults;
    // effectParam01 is one-based and fills position 0.
    EXPECT_EQ (item.vocalSpace->algorithm, 0);
    auto algorithmZero = xairFxDefaultParameters (0);
    algorithmZero[0] = 1.0f;
    EXPECT_EQ (item.vocalSpace->effectParam, algorithmZero);
    EXPECT_EQ (item.vocalSpace->fxSlot, 4);
    EXPECT_EQ (item.vocalSpace->sendDb, 10.0f);
    EXPECT_FLOAT_EQ (item.vocalDynamics->gateHoldMs, 0.02f);
    EXPECT_EQ (item.vocalDynamics->compressorRatioIndex, 11);
    EXPECT_EQ (item.vocalDynamics->vocalChannel, 1);
    EXPECT_EQ (item.selectedVocalChannel, 64);
    // No selectedFxSlot attribute was given, so it takes the space's clamped slot of 4.
    EXPECT_EQ (item.selectedFxSlot, 4) << "defaults to the space's slot";

    // FX slot 40 clamps to 16, stored at index 15; unlike the space, the rack slot keeps algorithm
    // 13.
    const auto& slot = item.fxSlots.get()[15];
    EXPECT_TRUE (slot.configured);
    EXPECT_EQ (slot.algorithm, 13);
    EXPECT_EQ (slot.effectParam, SmartVocalFxParams {}) << "an unknown type has no default parameters";
    EXPECT_EQ (slot.flow8Preset, 1);
    EXPECT_EQ (slot.flow8TempoBpm, 250.0f);

    const auto& singer = item.singers[0];
    EXPECT_TRUE (singer.configured);
    EXPECT_EQ (singer.profileSourceChannel, 64);
    // fxSend02 of 9 clamps to 0 at index 1; fxSend01 is absent and reads as -60.
    EXPECT_EQ (singer.fxSend[1], 0.0f);
    EXPECT_EQ (singer.fxSend[0], -60.0f);
    // The nested DYNAMICS vocalChannel of 7 is not kept; it follows the singer's channel 0 clamped
    // to 1.
    EXPECT_EQ (singer.dynamics.vocalChannel, 1);
    EXPECT_EQ (singer.dynamics.gateRangeDb, 3.0f);

    // Version 0 becomes 1 while 4 is kept; the EQ gains clamp to -6, 3 and -3, and strength 150 to
    // 100.
    EXPECT_EQ (item.performanceEq->version, 1);
    EXPECT_EQ (item.performanceEq->mode, PerformanceEqMode::withSingerAndVenue);
    EXPECT_EQ (item.performanceEq->track[2], -6.0f);
    EXPECT_EQ (item.performanceEq->trim[0], 3.0f);
    EXPECT_EQ (item.performanceEq->touchTrim[6], -3.0f);
    EXPECT_EQ (item.performanceEq->strengthPercent, 100.0f);
    EXPECT_EQ (readElement ("<PERFORMANCE_EQ version=\"4\"/>").performanceEq->version, 4);
}

TEST (ExternalMixerXml, OlderSingleSingerDocumentsSpreadIntoTheRack)
{
    // vocalChannel 3 configures singer index 2, fxSlot 2 configures rack index 1, and sendDb -12
    // becomes that singer's send to slot 2, at index 1.
    const auto item = readElement ("<SMART_VOCAL_SPACE enabled=\"1\" vocalChannel=\"3\" fxSlot=\"2\" sendDb=\"-12\" routingMode=\"1\"/>"
                                   "<SMART_VOCAL_DYNAMICS enabled=\"0\" gateEnabled=\"1\"/>");
    EXPECT_EQ (item.selectedVocalChannel, 3);
    EXPECT_EQ (item.selectedFxSlot, 2);

    const auto& singer = item.singers[2];
    EXPECT_TRUE (singer.configured);
    EXPECT_EQ (singer.channel, 3);
    EXPECT_EQ (singer.routingMode, DazodVocalRouting::parallel);
    EXPECT_EQ (singer.fxSend[1], -12.0f);
    EXPECT_EQ (singer.fxSend[0], -60.0f);
    EXPECT_TRUE (singer.dynamics.gateEnabled);
    EXPECT_EQ (singer.dynamics.vocalChannel, 3);

    const auto& slot = item.fxSlots.get()[1];
    EXPECT_TRUE (slot.configured && slot.enabled);
    EXPECT_EQ (slot.fxSlot, 2);
    EXPECT_EQ (slot.flow8Preset, 1);

    // Only the singer named by the older element is configured.
    int configuredSingers = 0;
    for (const auto& s : item.singers)
        configuredSingers += s.configured ? 1 : 0;
    EXPECT_EQ (configuredSingers, 1);
}

TEST (ExternalMixerXml, OlderNamedEffectValuesGoWhereTheirTypeKeepsThem)
{
    // For the stereo delay, decaySeconds fills both positions 9 and 10, and the other named values
    // fill single positions.
    const auto delay = readElement ("<SMART_VOCAL_SPACE algorithm=\"10\" preDelayMs=\"30\" decaySeconds=\"3\" dampingHz=\"5000\""
                                    " lowCutHz=\"100\" effectParam5=\"8000\"/>");
    const auto& p = delay.vocalSpace->effectParam;
    auto expected = xairFxDefaultParameters (10);
    expected[1] = 30.0f;
    expected[9] = expected[10] = 3.0f;
    expected[5] = 5000.0f;
    expected[6] = 100.0f;
    expected[7] = 8000.0f;
    EXPECT_EQ (p, expected);

    // An empty element still yields the hall values 45, 2, 6500, 120 and 9000 at positions 0, 1,
    // 3, 6 and 7.
    const auto hall = readElement ("<SMART_VOCAL_SPACE/>");
    auto hallExpected = xairFxDefaultParameters (0);
    hallExpected[0] = 45.0f;
    hallExpected[1] = 2.0f;
    hallExpected[3] = 6500.0f;
    hallExpected[6] = 120.0f;
    hallExpected[7] = 9000.0f;
    EXPECT_EQ (hall.vocalSpace->effectParam, hallExpected);
}

TEST (ExternalMixerXml, StemRecallsByIndexAndMissingParts)
{
    auto item = threeStemSong();
    item.stems.getReference (2).recall.channelA = 9;
    item.trackRecall.edit().enabled = true;
    item.vocalSpace.edit().enabled = true;

    // Three stems exist, so the element at index 5 has no stem to land on; stem 1 keeps the
    // default recall.
    item = readElement ("<STEM index=\"0\" enabled=\"1\" channelA=\"4\"/><STEM index=\"5\" channelA=\"7\"/><STEM channelA=\"8\"/>", item);
    EXPECT_TRUE (item.stems[0].recall.enabled);
    EXPECT_EQ (item.stems[0].recall.channelA, 4);
    EXPECT_EQ (item.stems[1].recall, DazodExternalMixerChannelRecall());
    EXPECT_EQ (item.stems[2].recall.channelA, 9) << "a stem without an element keeps its recall";
    EXPECT_FALSE (item.trackRecall->enabled) << "a missing TRACK resets the track recall";
    EXPECT_FALSE (item.vocalSpace->enabled);

    PlaylistItem untouched;
    untouched.mixerKind = DazodExternalMixerKind::xair;
    // Text without an EXTERNAL_MIXER root is rejected and leaves the item's mixer kind as it was.
    EXPECT_FALSE (readExternalMixerElement (untouched, "<TRACK/>"));
    EXPECT_FALSE (readExternalMixerElement (untouched, "garbage"));
    EXPECT_EQ (untouched.mixerKind, DazodExternalMixerKind::xair);
}
