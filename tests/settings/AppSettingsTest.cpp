/*
 * Checks how AppSettings moves through a JUCE PropertiesFile. Each test plants raw keys in a
 * settings file inside a per-test temporary folder and reopens that file with openSettingsFile. It
 * then checks what readFrom or loadFrom produce and what writeTo or saveTo write back.
 * startApplication stands for one launch, a load followed by a save, so repeated calls on the same
 * path act like consecutive starts with different device lists and display counts. The cases cover
 * first-start defaults, rewrites that change nothing, clamping, migration of old device choices
 * and of the single voice profile, malformed embedded XML documents, damaged files kept aside, and
 * the location of the settings file.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "app/SettingsTestSupport.h"
#include "settings/LiveSpaceSettings.h"

namespace
{
// One start of the application against the settings file: load, then the save that
// ends every load.
AppSettings startApplication (const juce::File& settingsFile, int numDisplays = 1, const MidiDeviceLists& devices = {})
{
    // Each call opens a new PropertiesFile on the path, so this load sees whatever an earlier call
    // or writeSettingsFile saved there.
    auto file = openSettingsFile (settingsFile);
    AppSettings settings;
    // numDisplays limits which stored display indices are accepted, and devices is the set of MIDI
    // devices taken as connected at this start.
    settings.loadFrom (*file, numDisplays, devices);
    // saveTo gets the same device list as the load, and the tests later read device identifiers
    // and names from the file that can only come from that list.
    settings.saveTo (*file, devices);
    return settings;
}

// Writes raw string values without going through AppSettings, so a test can plant values
// AppSettings would never write itself: out-of-range numbers, old-schema ids or broken XML. Keys
// already in the file stay, so callers that need a file holding only their keys delete it first.
void writeSettingsFile (const juce::File& settingsFile, const juce::StringPairArray& values)
{
    auto file = openSettingsFile (settingsFile);
    for (auto& key : values.getAllKeys())
        file->setValue (key, values[key]);
    // A fatal gtest assertion inside a void helper returns only from this helper; the calling test
    // goes on unless it checks for the failure.
    ASSERT_TRUE (file->save());
}

// Builds a StringPairArray from a brace list; set replaces an existing key, so a repeated key
// keeps its last value.
juce::StringPairArray pairs (std::initializer_list<std::pair<const char*, juce::String>> list)
{
    juce::StringPairArray result;
    for (auto& [key, value] : list)
        result.set (key, value);
    return result;
}

// Every test gets its own ScopedSettingsFolder, and settingsFile is a path inside it that does not
// exist until a helper writes it, as the first test asserts.
struct SettingsFileTest : public ::testing::Test
{
    ScopedSettingsFolder temp;
    // temp is declared above this member, so it is constructed first; this initializer calls
    // temp.get() and relies on that order.
    juce::File settingsFile = temp.get().getChildFile ("Dazod.settings");

    // A settings file that holds only `key`, read into `s`; the file stays open for a save.
    std::unique_ptr<juce::PropertiesFile> loadOneKey (const char* key, const juce::String& stored, AppSettings& s)
    {
        // Loops call this once per case, and without the delete, keys from earlier cases would
        // still be in the file and would be read as well.
        settingsFile.deleteFile();
        writeSettingsFile (settingsFile, pairs ({{key, stored}}));
        auto file = openSettingsFile (settingsFile);
        // Reads with exactly one display present. The open file is returned so that a caller can
        // write the loaded values back into the same file and compare them.
        s.readFrom (*file, 1);
        return file;
    }
};
} // namespace

// A missing file must come out of one start with every key present and holding its default value.
TEST_F (SettingsFileTest, FirstStartWritesEveryKeyAtItsDefault)
{
    ASSERT_FALSE (settingsFile.exists());
    // The save at the end of startApplication is what creates the file here.
    startApplication (settingsFile);
    ASSERT_TRUE (settingsFile.existsAsFile());

    // Reopens from disk so that the checks see what was actually saved, not the in-memory state of
    // the start.
    auto file = openSettingsFile (settingsFile);
    ASSERT_TRUE (file->isValidFile());

    const std::vector<std::pair<juce::String, juce::String>> expected{
        {"midiSelectorSchemaVersion", "2"},
        {"midiInputId", "1"},
        {"midiOutputId", "1"},
        {"midiNotesOutputId", "1"},
        {"lightingMidiOutputId", "1"},
        {"midiInputIdentifier", ""},
        {"midiInputName", ""},
        {"midiOutputIdentifier", ""},
        {"midiOutputName", ""},
        {"midiNotesOutputIdentifier", ""},
        {"midiNotesOutputName", ""},
        {"lightingMidiOutputIdentifier", ""},
        {"lightingMidiOutputName", ""},
        {"dazodMidiChannel", "1"},
        {"dazodRemoteListenChannel", "15"},
        {"lightingMessageType", "0"},
        {"lightingMidiChannel", "16"},
        {"lightingNoteVelocity", "127"},
        {"lightingCCNumber", "0"},
        {"lightingBlackoutValue", "31"},
        {"externalMixerXAirHost", ""},
        {"externalMixerXAirPort", "10024"},
        {"externalMixerLastXAirModel", ""},
        {"externalMixerDefaultSingerConfigured", "0"},
        {"externalMixerDefaultSingerChannel", "1"},
        {"externalMixerFlow8MidiIdentifier", ""},
        {"externalMixerFlow8MidiName", ""},
        {"externalMixerVoiceProfileName", "Main Vocal"},
        {"externalMixerVoiceProfileValid", "0"},
        {"externalMixerVoiceLowValid", "0"},
        {"externalMixerVoiceMidValid", "0"},
        {"externalMixerVoiceHighValid", "0"},
        {"externalMixerVoiceLevelProfileValid", "0"},
        {"externalMixerVoiceLevelChannel", "1"},
        {"peakSafeLimiterEnabled", "1"},
        {"videoOutputDisplayIndex", "0"},
        {"lyricsOutputDisplayIndex", "0"},
        {"videoPresentationMode", "2"},
        {"lyricsPresentationMode", "2"},
        {"playedSongBehaviour", "0"},
        {"autoFullscreenVideoOutput", "1"},
        {"autoFullscreenLyricsOutput", "1"},
        {"outputChannelMask", ""},
        {"lightingRecordingInputRouteId", ""},
    };

    // containsKey is checked on its own because getValue returns an empty string for a missing
    // key, which would let keys whose default is empty pass unseen.
    for (auto& [key, value] : expected)
    {
        EXPECT_TRUE (file->containsKey (key)) << key;
        EXPECT_EQ (file->getValue (key), value) << key;
    }

    // These are compared as numbers rather than as text; the 999.0 fallback cannot equal any
    // expected value, so a missing key fails.
    const std::vector<std::pair<juce::String, double>> numbers{
        {"externalMixerVoiceCalibratedGainDb", 0.0},
        {"externalMixerVoicePerformancePeakDb", -10.0},
        {"externalMixerVoicePerformanceRmsDb", -22.0},
        {"externalMixerVoiceNoiseFloorDb", -70.0},
        {"externalMixerPreferredVocalLeadDb", 4.0},
    };

    for (auto& [key, value] : numbers)
    {
        EXPECT_TRUE (file->containsKey (key)) << key;
        EXPECT_EQ (file->getDoubleValue (key, 999.0), value) << key;
    }

    // Four band families times five indices give 20 keys, for example externalMixerVoiceLowBand0
    // to externalMixerVoiceLowBand4, each expected to hold 0.0.
    for (auto* word : {"externalMixerVoiceBand", "externalMixerVoiceLowBand", "externalMixerVoiceMidBand", "externalMixerVoiceHighBand"})
        for (int n = 0; n < 5; ++n)
        {
            EXPECT_TRUE (file->containsKey (word + juce::String (n))) << word << n;
            EXPECT_EQ (file->getDoubleValue (word + juce::String (n), 999.0), 0.0);
        }

    // Eight learn actions times four suffixes give 32 keys, for example learnPanicAssigned,
    // learnPanicType, learnPanicChannel and learnPanicNumber.
    for (auto* action : {"learnPlay", "learnStop", "learnPrevious", "learnNext", "learnBlackout", "learnShowMode", "learnPanic", "learnLiveExtend"})
    {
        const juce::String key (action);
        EXPECT_EQ (file->getValue (key + "Assigned"), "0") << action;
        EXPECT_EQ (file->getValue (key + "Type"), "0") << action;
        EXPECT_EQ (file->getValue (key + "Channel"), "1") << action;
        EXPECT_EQ (file->getValue (key + "Number"), "0") << action;
    }

    // The documents: no singers, and one seeded route per list.
    auto singers = juce::parseXML (file->getValue ("externalMixerSingerProfilesXml"));
    ASSERT_NE (singers, nullptr);
    EXPECT_TRUE (singers->hasTagName ("SMART_VOCAL_SINGER_PROFILES"));
    EXPECT_EQ (singers->getNumChildElements(), 0);

    // The route lists are also one XML document. With no devices, the seeded input uses channel 15
    // and the seeded lighting route uses channel 16, the same as the dazodRemoteListenChannel and
    // lightingMidiChannel defaults.
    NamedMidiRouteLists routes;
    ASSERT_TRUE (readNamedMidiRoutesXml (file->getValue ("namedMidiRoutesXml"), routes));
    ASSERT_EQ (routes.inputs.size(), 1u);
    ASSERT_EQ (routes.outputs.size(), 1u);
    ASSERT_EQ (routes.notes.size(), 1u);
    ASSERT_EQ (routes.lighting.size(), 1u);
    EXPECT_EQ (routes.inputs[0].name, "MIDI Input 1");
    EXPECT_EQ (routes.inputs[0].channel, 15);
    EXPECT_EQ (routes.outputs[0].name, "Main MIDI");
    EXPECT_EQ (routes.lighting[0].channel, 16);
    EXPECT_FALSE (routes.outputs[0].enabled);
}

TEST_F (SettingsFileTest, SecondStartReadsTheSameValuesAndRewritesNothing)
{
    const auto first = startApplication (settingsFile);
    const auto writtenFirst = settingsFile.loadFileAsString();

    // Uses loadFrom and writeTo rather than startApplication, so needsToBeSaved can show whether
    // writing the loaded values back changed anything.
    auto file = openSettingsFile (settingsFile);
    AppSettings second;
    second.loadFrom (*file, 1, {});
    second.writeTo (*file);

    // If any value read on the second start differed from the value stored, writeTo would have
    // marked the file as needing a save.
    EXPECT_FALSE (file->needsToBeSaved());
    // The seeded route keeps the id written on the first start, so ids are not generated again on
    // load.
    EXPECT_EQ (second.routes.outputs[0].id, first.routes.outputs[0].id);
    EXPECT_EQ (second.videoPresentationMode, PresentationMode::full);
    EXPECT_EQ (second.mixer.voiceProfileName, "Main Vocal");
    // The file on disk stays byte for byte what the first start wrote.
    EXPECT_EQ (settingsFile.loadFileAsString(), writtenFirst);
}

TEST_F (SettingsFileTest, EveryValueAwayFromItsDefaultSurvivesASaveAndALoad)
{
    // One input device and two output devices, so every selector value below points at a device
    // that exists.
    const MidiDeviceLists devices{{midiDevice ("Keys In", "in-1")}, {midiDevice ("Synth", "out-1"), midiDevice ("Lights", "out-2")}};

    AppSettings s;
    // The selectors are input, output, notes and lighting; item 1 selects nothing and item n
    // selects device n - 1. Traced: {2, 2, 1, 3} gives input in-1, output Synth, no notes output
    // and lighting out-2, which the checks on savedMidiDevices confirm.
    s.selectorItemIds = {2, 2, 1, 3};
    s.dazodMidiChannel = 4;
    s.dazodRemoteListenChannel = 9;
    s.lightingMessageType = LightingMessageType::controlChange;
    s.lightingMidiChannel = 12;
    s.lightingNoteVelocity = 99;
    s.lightingCCNumber = 64;
    s.lightingBlackoutValue = 7;
    s.mixer.xairHost = "192.168.1.20";
    s.mixer.xairPort = 10025;
    s.mixer.lastXAirModel = "XR18";
    s.mixer.flow8MidiIdentifier = "flow-id";
    s.mixer.flow8MidiName = "FLOW 8";
    s.mixer.voiceProfileName = "Lead";
    // A band profile is a validity flag plus five band values; voiceMid is left unset so it must
    // come back as the default.
    s.mixer.voiceLow = {true, {0.1f, 0.2f, 0.3f, 0.2f, 0.2f}};
    s.mixer.voice = {true, {0.3f, 0.1f, 0.2f, 0.25f, 0.15f}};
    s.mixer.levelProfileValid = true;
    s.mixer.levelChannel = 5;
    s.mixer.calibratedGainDb = 12.5f;
    s.mixer.performancePeakDb = -6.25f;
    s.mixer.performanceRmsDb = -18.5f;
    s.mixer.noiseFloorDb = -64.0f;
    s.mixer.preferredVocalLeadDb = 5.5f;
    s.mixer.singers[1].configured = true;
    s.mixer.singers[1].channel = 2;
    s.mixer.singers[1].name = "Ann";
    // The default singer on channel 2 matches singers[1], which is configured. The test further
    // down shows that a default singer without the matching profile is dropped, with singers[4]
    // standing for channel 5.
    s.mixer.defaultSingerConfigured = true;
    s.mixer.defaultSingerChannel = 2;
    s.peakSafeLimiterEnabled = false;
    s.videoOutputDisplayIndex = 1;
    s.lyricsOutputDisplayIndex = 2;
    s.videoPresentationMode = PresentationMode::half;
    s.lyricsPresentationMode = PresentationMode::disabled;
    s.playedSongBehaviour = PlayedSongBehaviour::tick;
    s.midiLearn[6] = {true, 2, 10, 64};
    s.routes.outputs.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Output, 0, 4));
    s.routes.outputs[0].deviceIdentifier = "out-1";
    s.routes.outputs[0].deviceName = "Synth";
    s.routes.outputs[0].enabled = true;
    s.routes.inputs.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Input, 0, 9));
    s.routes.inputs[0].deviceIdentifier = "in-1";
    s.routes.inputs[0].enabled = true;
    // The recording route id points at a route in the routes document. The malformed-document test
    // shows that the id is cleared when that document cannot be read.
    s.lightingRecordingInputRouteId = s.routes.inputs[0].id;

    {
        auto file = openSettingsFile (settingsFile);
        ASSERT_TRUE (s.saveTo (*file, devices));
    }

    auto file = openSettingsFile (settingsFile);
    AppSettings r;
    // Three displays make the stored video index 1 and lyrics index 2 valid; with fewer displays
    // they would fall back, as the display test shows.
    r.loadFrom (*file, 3, devices);

    EXPECT_EQ (r.selectorItemIds, (std::array<int, 4>{2, 2, 1, 3}));
    EXPECT_EQ (r.savedMidiDevices[0].identifier, "in-1");
    EXPECT_EQ (r.savedMidiDevices[1].name, "Synth");
    EXPECT_TRUE (r.savedMidiDevices[2].isEmpty());
    EXPECT_EQ (r.savedMidiDevices[3].identifier, "out-2");
    EXPECT_EQ (r.dazodMidiChannel, 4);
    EXPECT_EQ (r.dazodRemoteListenChannel, 9);
    EXPECT_EQ (r.lightingMessageType, LightingMessageType::controlChange);
    EXPECT_EQ (r.lightingMidiChannel, 12);
    EXPECT_EQ (r.lightingNoteVelocity, 99);
    EXPECT_EQ (r.lightingCCNumber, 64);
    EXPECT_EQ (r.lightingBlackoutValue, 7);
    EXPECT_EQ (r.mixer.xairHost, "192.168.1.20");
    EXPECT_EQ (r.mixer.xairPort, 10025);
    EXPECT_EQ (r.mixer.lastXAirModel, "XR18");
    EXPECT_EQ (r.mixer.flow8MidiIdentifier, "flow-id");
    EXPECT_EQ (r.mixer.flow8MidiName, "FLOW 8");
    EXPECT_EQ (r.mixer.voiceProfileName, "Lead");
    EXPECT_EQ (r.mixer.voiceLow, s.mixer.voiceLow);
    EXPECT_EQ (r.mixer.voice, s.mixer.voice);
    EXPECT_EQ (r.mixer.voiceMid, DazodVoiceBandProfile{});
    EXPECT_TRUE (r.mixer.levelProfileValid);
    EXPECT_EQ (r.mixer.levelChannel, 5);
    EXPECT_EQ (r.mixer.calibratedGainDb, 12.5f);
    EXPECT_EQ (r.mixer.performancePeakDb, -6.25f);
    EXPECT_EQ (r.mixer.performanceRmsDb, -18.5f);
    EXPECT_EQ (r.mixer.noiseFloorDb, -64.0f);
    EXPECT_EQ (r.mixer.preferredVocalLeadDb, 5.5f);
    EXPECT_TRUE (r.mixer.singers[1].configured);
    EXPECT_EQ (r.mixer.singers[1].name, "Ann");
    EXPECT_TRUE (r.mixer.defaultSingerConfigured);
    EXPECT_EQ (r.mixer.defaultSingerChannel, 2);
    // The file now holds a singer document, so loading does not turn the valid single voice
    // profile into a singer.
    EXPECT_FALSE (r.singleVoiceMigrated);
    EXPECT_FALSE (r.peakSafeLimiterEnabled);
    EXPECT_EQ (r.videoOutputDisplayIndex, 1);
    EXPECT_EQ (r.lyricsOutputDisplayIndex, 2);
    EXPECT_EQ (r.videoPresentationMode, PresentationMode::half);
    EXPECT_EQ (r.lyricsPresentationMode, PresentationMode::disabled);
    EXPECT_EQ (r.playedSongBehaviour, PlayedSongBehaviour::tick);
    EXPECT_TRUE (r.midiLearn[6].assigned);
    EXPECT_EQ (r.midiLearn[6].type, 2);
    EXPECT_EQ (r.midiLearn[6].channel, 10);
    EXPECT_EQ (r.midiLearn[6].number, 64);
    EXPECT_FALSE (r.midiLearn[0].assigned);
    EXPECT_EQ (r.routes.outputs[0].id, s.routes.outputs[0].id);
    EXPECT_EQ (r.routes.inputs[0].id, s.routes.inputs[0].id);
    EXPECT_EQ (r.lightingRecordingInputRouteId, s.routes.inputs[0].id);
}

// Each case stores one out-of-range or unreadable value and checks the value after the load, for
// example port 0 becomes 1 and port 70000 becomes 65535.
TEST_F (SettingsFileTest, StoredValuesAreClampedOnLoad)
{
    struct Case
    {
        const char* key;
        juce::String stored;
        std::function<int (const AppSettings&)> field;
        int expected;
    };

    // Further examples: the default singer channel is capped at 64, the level and remote listen
    // channels stay within 1 to 16, and presentation modes and played-song behaviour stay within 0
    // to 2. The older autoFullscreen keys, stored as 0 with no mode key, give mode 0 instead of
    // the default 2, and nan for a gain reads as 0.
    const std::vector<Case> cases{
        {"externalMixerXAirPort", "0", [] (auto& s)
         { return s.mixer.xairPort; },
         1},
        {"externalMixerXAirPort", "70000", [] (auto& s)
         { return s.mixer.xairPort; },
         65535},
        {"externalMixerDefaultSingerChannel", "99", [] (auto& s)
         { return s.mixer.defaultSingerChannel; },
         64},
        {"externalMixerVoiceLevelChannel", "40", [] (auto& s)
         { return s.mixer.levelChannel; },
         16},
        {"externalMixerVoiceLevelChannel", "-3", [] (auto& s)
         { return s.mixer.levelChannel; },
         1},
        {"dazodRemoteListenChannel", "0", [] (auto& s)
         { return s.dazodRemoteListenChannel; },
         1},
        {"dazodRemoteListenChannel", "99", [] (auto& s)
         { return s.dazodRemoteListenChannel; },
         16},
        {"videoPresentationMode", "7", [] (auto& s)
         { return (int) s.videoPresentationMode; },
         2},
        {"videoPresentationMode", "-1", [] (auto& s)
         { return (int) s.videoPresentationMode; },
         0},
        {"lyricsPresentationMode", "5", [] (auto& s)
         { return (int) s.lyricsPresentationMode; },
         2},
        {"autoFullscreenVideoOutput", "0", [] (auto& s)
         { return (int) s.videoPresentationMode; },
         0},
        {"autoFullscreenLyricsOutput", "0", [] (auto& s)
         { return (int) s.lyricsPresentationMode; },
         0},
        {"playedSongBehaviour", "3", [] (auto& s)
         { return (int) s.playedSongBehaviour; },
         2},
        {"playedSongBehaviour", "-2", [] (auto& s)
         { return (int) s.playedSongBehaviour; },
         0},
        {"lightingNoteVelocity", "0", [] (auto& s)
         { return s.lightingNoteVelocity; },
         1},
        {"lightingCCNumber", "300", [] (auto& s)
         { return s.lightingCCNumber; },
         127},
        {"lightingBlackoutValue", "-5", [] (auto& s)
         { return s.lightingBlackoutValue; },
         0},
        {"externalMixerVoiceCalibratedGainDb", "nan", [] (auto& s)
         { return (int)s.mixer.calibratedGainDb; },
         0},
    };

    // Each case uses a new AppSettings and a file holding only its own key, so one case's value
    // cannot leak into the next.
    for (auto& c : cases)
    {
        AppSettings s;
        loadOneKey (c.key, c.stored, s);
        EXPECT_EQ (c.field (s), c.expected) << c.key << " = " << c.stored;
    }
}

// Channels and data bytes that go out in MIDI messages keep the protocol's range; the lighting
// message type only picks a message and is kept as stored, also through a save.
TEST_F (SettingsFileTest, MidiChannelsAndDataBytesKeepTheirRangeTheLightingTypeIsKeptAsStored)
{
    struct Case
    {
        const char* key;
        juce::String stored;
        std::function<int (const AppSettings&)> field;
        int expected;
    };

    // The selectors return plain ints, so all cases, including the enum lighting type, share one
    // Case layout.
    const auto dazodChannel = [] (const AppSettings& s) { return s.dazodMidiChannel; };
    const auto type = [] (const AppSettings& s) { return (int) s.lightingMessageType; };
    const auto channel = [] (const AppSettings& s) { return s.lightingMidiChannel; };
    const auto velocity = [] (const AppSettings& s) { return s.lightingNoteVelocity; };
    const auto ccNumber = [] (const AppSettings& s) { return s.lightingCCNumber; };
    const auto blackout = [] (const AppSettings& s) { return s.lightingBlackoutValue; };

    // Examples: dazodMidiChannel 0 becomes 1 and 17 becomes 16; lightingNoteVelocity 0 becomes 1
    // and 200 becomes 127; CC number and blackout value stay within 0 to 127. Lighting type 9 and
    // -1 are expected back unchanged.
    const std::vector<Case> cases{
        {"dazodMidiChannel", "0", dazodChannel, 1},
        {"dazodMidiChannel", "17", dazodChannel, 16},
        {"dazodMidiChannel", "9", dazodChannel, 9},
        {"lightingMessageType", "9", type, 9},
        {"lightingMessageType", "-1", type, -1},
        {"lightingMessageType", "1", type, 1},
        {"lightingMidiChannel", "0", channel, 1},
        {"lightingMidiChannel", "40", channel, 16},
        {"lightingNoteVelocity", "0", velocity, 1},
        {"lightingNoteVelocity", "200", velocity, 127},
        {"lightingNoteVelocity", "64", velocity, 64},
        {"lightingCCNumber", "128", ccNumber, 127},
        {"lightingCCNumber", "-1", ccNumber, 0},
        {"lightingBlackoutValue", "300", blackout, 127},
        {"lightingBlackoutValue", "-5", blackout, 0},
        {"lightingBlackoutValue", "127", blackout, 127},
    };

    for (auto& c : cases)
    {
        AppSettings s;
        auto file = loadOneKey (c.key, c.stored, s);
        EXPECT_EQ (c.field (s), c.expected) << c.key << " = " << c.stored;

        // What was loaded is what the next save writes.
        s.writeTo (*file);
        // Traced: stored lightingMidiChannel 40 loads as 16, and writeTo then puts 16 in the file,
        // so the clamped value replaces the stored one.
        EXPECT_EQ (file->getIntValue (c.key), c.expected) << c.key << " = " << c.stored << " saved";
    }
}

TEST_F (SettingsFileTest, DisplayIndicesOutsideTheDisplaysPresentFallBackToTheirDefaults)
{
    struct Case
    {
        int displays;
        juce::String video, lyrics;
        int expectedVideo, expectedLyrics;
    };

    // An index at or above the display count is not kept. With 2 displays, lyrics 2 becomes 0, and
    // with 0 displays both become 0. With 3 displays and no keys, the indices come out as 1 and 2.
    // With 2 displays, a stored video index of -1 comes out as 1.
    const std::vector<Case> cases{
        {2, "1", "2", 1, 0},
        {1, "1", "0", 0, 0},
        {0, "1", "2", 0, 0},
        {3, "", "", 1, 2},
        {3, "0", "1", 0, 1},
        {2, "-1", "1", 1, 1},
    };

    for (auto& c : cases)
    {
        settingsFile.deleteFile();
        juce::StringPairArray values;
        // An empty string in a case means the key is not written at all, so the load sees it as
        // missing rather than empty.
        if (c.video.isNotEmpty())
            values.set ("videoOutputDisplayIndex", c.video);
        if (c.lyrics.isNotEmpty())
            values.set ("lyricsOutputDisplayIndex", c.lyrics);
        writeSettingsFile (settingsFile, values);

        auto file = openSettingsFile (settingsFile);
        AppSettings s;
        // readFrom receives the case's display count, which is the only bound the indices are
        // checked against here.
        s.readFrom (*file, c.displays);
        EXPECT_EQ (s.videoOutputDisplayIndex, c.expectedVideo) << c.displays << " displays";
        EXPECT_EQ (s.lyricsOutputDisplayIndex, c.expectedLyrics) << c.displays << " displays";
    }
}

// With devices present and no file, the first start chooses devices itself and seeds the routes
// from that choice.
TEST_F (SettingsFileTest, FirstStartWithDevicesPicksTheFirstDevicesAndSeedsRoutesWithThem)
{
    const MidiDeviceLists devices{{midiDevice ("Pad", "in-a"), midiDevice ("Keys", "in-b")},
                                  {midiDevice ("Synth", "out-a"), midiDevice ("Desk", "out-b")}};

    const auto s = startApplication (settingsFile, 1, devices);

    // The first input and the first output are chosen, the notes selector stays at 1 (nothing),
    // and lighting also takes the first output.
    EXPECT_EQ (s.selectorItemIds, (std::array<int, 4>{2, 2, 1, 2}));
    EXPECT_EQ (s.routes.inputs[0].deviceIdentifier, "in-a");
    EXPECT_TRUE (s.routes.inputs[0].enabled);
    EXPECT_EQ (s.routes.outputs[0].deviceName, "Synth");
    // The notes route is seeded disabled because its selector chose no device, and its stored
    // identifier is therefore empty.
    EXPECT_FALSE (s.routes.notes[0].enabled);
    EXPECT_EQ (s.routes.lighting[0].deviceIdentifier, "out-a");

    auto file = openSettingsFile (settingsFile);
    EXPECT_EQ (file->getIntValue ("midiSelectorSchemaVersion"), 2);
    EXPECT_EQ (file->getValue ("midiInputIdentifier"), "in-a");
    EXPECT_EQ (file->getValue ("midiOutputName"), "Synth");
    EXPECT_EQ (file->getValue ("midiNotesOutputIdentifier"), "");
    EXPECT_EQ (file->getValue ("lightingMidiOutputIdentifier"), "out-a");
}

// midiInputId 3 with no schema version is read as an old-style choice and mapped against the
// connected inputs, not kept as a new-style item id.
TEST_F (SettingsFileTest, OldSchemaDeviceChoiceMigratesOnceAndIsThenFoundByIdentifier)
{
    writeSettingsFile (settingsFile, pairs ({{"midiInputId", "3"}}));

    const MidiDeviceLists threeInputs{{midiDevice ("A", "a"), midiDevice ("B", "b"), midiDevice ("C", "c")}, {}};
    const auto first = startApplication (settingsFile, 1, threeInputs);
    // Traced: old id 3 points at the third input, "c", which is new item 4 because item n selects
    // device n - 1.
    EXPECT_EQ (first.selectorItemIds[0], 4);
    EXPECT_EQ (first.routes.inputs[0].deviceIdentifier, "c");

    {
        auto file = openSettingsFile (settingsFile);
        EXPECT_EQ (file->getIntValue ("midiSelectorSchemaVersion"), 2);
        EXPECT_EQ (file->getValue ("midiInputIdentifier"), "c");
        EXPECT_EQ (file->getValue ("midiInputName"), "C");
        // The migrated choice is written as schema version 2 together with the device's identifier
        // and name, so later starts can find the device by its identifier.
        EXPECT_EQ (file->getIntValue ("midiInputId"), 4);
    }

    // The stored id 4 is not counted again: the device is found by its identifier.
    const MidiDeviceLists reordered{{midiDevice ("C", "c"), midiDevice ("A", "a"), midiDevice ("B", "b"), midiDevice ("D", "d")}, {}};
    const auto second = startApplication (settingsFile, 1, reordered);
    EXPECT_EQ (second.selectorItemIds[0], 2);
    EXPECT_EQ (second.savedMidiDevices[0].identifier, "c");

    // Disconnected: the placeholder is shown and the device stays saved.
    const auto third = startApplication (settingsFile, 1, {});
    // With no devices connected, the selector shows 1001 while the saved identifier "c" stays in
    // the file.
    EXPECT_EQ (third.selectorItemIds[0], 1001);
    auto file = openSettingsFile (settingsFile);
    EXPECT_EQ (file->getValue ("midiInputIdentifier"), "c");
}

// Old id 3 needs a third input, but only two are connected, so the choice falls back to item 1 and
// the input route is disabled.
TEST_F (SettingsFileTest, OldSchemaChoiceOfAMissingDeviceCountSelectsNone)
{
    writeSettingsFile (settingsFile, pairs ({{"midiInputId", "3"}}));
    const MidiDeviceLists twoInputs{{midiDevice ("A", "a"), midiDevice ("B", "b")}, {}};

    const auto s = startApplication (settingsFile, 1, twoInputs);
    EXPECT_EQ (s.selectorItemIds[0], 1);
    EXPECT_FALSE (s.routes.inputs[0].enabled);
}

TEST_F (SettingsFileTest, SingleVoiceProfileBecomesASingerOnceAndNotAgain)
{
    // Planted values: a valid single voice profile on level channel 3, with band 2, a calibrated
    // gain and a profile name, and no singer document.
    writeSettingsFile (settingsFile, pairs ({{"externalMixerVoiceProfileValid", "1"},
                                             {"externalMixerVoiceBand2", "0.4"},
                                             {"externalMixerVoiceLevelChannel", "3"},
                                             {"externalMixerVoiceCalibratedGainDb", "18"},
                                             {"externalMixerVoiceProfileName", "Sam"}}));

    const auto first = startApplication (settingsFile);
    ASSERT_TRUE (first.singleVoiceMigrated);
    // The profile is copied to singers[2], index = level channel - 1, together with its name,
    // bands and gain.
    const auto& singer = first.mixer.singers[2];
    EXPECT_TRUE (singer.configured);
    EXPECT_EQ (singer.channel, 3);
    EXPECT_EQ (singer.name, "Sam");
    EXPECT_TRUE (singer.voice.valid);
    EXPECT_FLOAT_EQ (singer.voice.bands[2], 0.4f);
    EXPECT_EQ (singer.calibratedGainDb, 18.0f);

    // The next start reads the singer from the document.
    auto second = startApplication (settingsFile);
    EXPECT_FALSE (second.singleVoiceMigrated);
    EXPECT_TRUE (second.mixer.singers[2].configured);
    EXPECT_EQ (second.mixer.singers[2].name, "Sam");

    // The user removes the singer; the single voice data stays but must not bring it back.
    {
        auto file = openSettingsFile (settingsFile);
        // The single-voice keys stay valid in the file; only the singer entry is reset before
        // saving.
        second.mixer.singers[2] = {};
        ASSERT_TRUE (second.saveTo (*file, {}));
    }

    // A singer document is present, even though it holds no singer in that slot, so the single
    // voice profile is not migrated again.
    const auto third = startApplication (settingsFile);
    EXPECT_FALSE (third.singleVoiceMigrated);
    EXPECT_FALSE (third.mixer.singers[2].configured);
}

// A configured default singer on channel 5 is kept only when singers[4] is configured; without a
// singer document it is cleared on load.
TEST_F (SettingsFileTest, DefaultSingerWithoutAConfiguredProfileIsDropped)
{
    writeSettingsFile (settingsFile, pairs ({{"externalMixerDefaultSingerConfigured", "1"},
                                             {"externalMixerDefaultSingerChannel", "5"}}));
    auto s = startApplication (settingsFile);
    EXPECT_FALSE (s.mixer.defaultSingerConfigured);

    // writeSingerProfilesXml produces the document text that is planted in the file next to the
    // default-singer keys.
    DazodExternalMixerGlobalSettings withSinger;
    withSinger.singers[4].configured = true;
    writeSettingsFile (settingsFile, pairs ({{"externalMixerDefaultSingerConfigured", "1"},
                                             {"externalMixerDefaultSingerChannel", "5"},
                                             {"externalMixerSingerProfilesXml", writeSingerProfilesXml (withSinger)}}));
    s = startApplication (settingsFile);
    EXPECT_TRUE (s.mixer.defaultSingerConfigured);
}

TEST_F (SettingsFileTest, AMalformedDocumentLeavesItsDefaultsAndLosesNothingElse)
{
    // Three kinds of damage: an unclosed document, text that is not XML, and XML with a different
    // root element.
    const juce::String malformed[] = {"<DAZOD_MIDI_ROUTES><INPUTS>", "not xml at all", "<OTHER_ROOT/>"};

    for (auto& bad : malformed)
    {
        settingsFile.deleteFile();
        // The two ordinary keys and the two keys not written as defaults check that a bad document
        // does not take other values down with it.
        writeSettingsFile (settingsFile, pairs ({{"namedMidiRoutesXml", bad},
                                                 {"externalMixerSingerProfilesXml", bad},
                                                 {"externalMixerLiveSpaceSettingsXml", bad},
                                                 {"lightingRecordingInputRouteId", "kept-only-with-routes"},
                                                 {"dazodMidiChannel", "7"},
                                                 {"externalMixerXAirHost", "10.0.0.9"},
                                                 {"setlistLibraryEntriesV1", "entries text"},
                                                 {"betaDiagnosticsConsent", "1"}}));

        // Each case deletes the file first, so every start sees only this case's bad documents.
        const auto s = startApplication (settingsFile);
        EXPECT_FALSE (s.routesDocumentValid) << bad;
        EXPECT_FALSE (s.singerDocumentValid) << bad;
        // The routes fall back to the seeded default. The single output's channel 7 equals the
        // planted dazodMidiChannel, so the seed follows that setting.
        EXPECT_EQ (s.routes.outputs.size(), 1u);
        EXPECT_EQ (s.routes.outputs[0].channel, 7);
        // With the routes unreadable, the recording route id is cleared, since there is no route
        // it could refer to.
        EXPECT_TRUE (s.lightingRecordingInputRouteId.isEmpty());
        for (auto& singer : s.mixer.singers)
            EXPECT_FALSE (singer.configured);

        // After the save, the ordinary keys and the keys AppSettings does not write as defaults
        // still hold their planted text.
        auto file = openSettingsFile (settingsFile);
        EXPECT_EQ (file->getIntValue ("dazodMidiChannel"), 7) << bad;
        EXPECT_EQ (file->getValue ("externalMixerXAirHost"), "10.0.0.9");
        EXPECT_EQ (file->getValue ("setlistLibraryEntriesV1"), "entries text");
        EXPECT_EQ (file->getValue ("betaDiagnosticsConsent"), "1");

        // The Live Space key belongs to the venue settings: left as it was, read as defaults.
        EXPECT_TRUE (file->containsKey ("externalMixerLiveSpaceSettingsXml"));
        EXPECT_EQ (readLiveSpaceXml (file->getValue ("externalMixerLiveSpaceSettingsXml")).venueName, "My Venue");
    }
}

TEST_F (SettingsFileTest, ADamagedSettingsFileNeverStopsTheStartAndIsKeptAside)
{
    // A real saved file is made first, so each damage is applied to genuine content.
    startApplication (settingsFile);
    const auto whole = settingsFile.loadFileAsString();

    // 512 appends of 4 bytes give a 2048-byte binary body.
    juce::MemoryBlock garbage;
    for (int i = 0; i < 512; ++i)
        garbage.append ("\x00\xff\x13\x80", 4);

    struct Damage
    {
        const char* what;
        std::function<void()> apply;
    };
    // A half-length cut, a cut inside an embedded document, binary data, and well-formed XML with
    // a foreign root: each must make the file unreadable.
    const std::vector<Damage> damages{
        {"truncated", [&]
         { settingsFile.replaceWithText (whole.substring (0, whole.length() / 2)); }},
        {"cut inside a document", [&]
         { settingsFile.replaceWithText (whole.upToFirstOccurrenceOf ("SMART_VOCAL", true, false)); }},
        {"binary", [&]
         { settingsFile.replaceWithData (garbage.getData(), garbage.getSize()); }},
        {"another root", [&]
         { settingsFile.replaceWithText ("<?xml version=\"1.0\"?><OTHER><VALUE name=\"a\" val=\"1\"/></OTHER>"); }},
    };

    for (auto& damage : damages)
    {
        // Copies kept aside in earlier iterations are removed, so the checks below only see the
        // copy made for this damage.
        for (auto& f : temp.get().findChildFiles (juce::File::findFiles, false, "*.unreadable*"))
            f.deleteFile();

        damage.apply();
        juce::MemoryBlock damagedBytes;
        // The damaged bytes are captured before anything opens the file, so the kept copy can be
        // compared with exactly what was on disk.
        settingsFile.loadFileAsData (damagedBytes);

        auto file = openSettingsFile (settingsFile);
        EXPECT_FALSE (file->isValidFile()) << damage.what;

        // The copy must match the damaged bytes exactly before the load and the save overwrite the
        // original.
        const auto copy = keepUnreadableSettingsFile (*file);
        ASSERT_TRUE (copy.existsAsFile()) << damage.what;
        juce::MemoryBlock copiedBytes;
        copy.loadFileAsData (copiedBytes);
        EXPECT_EQ (copiedBytes, damagedBytes) << damage.what;

        AppSettings s;
        // Loading from the unreadable file gives the defaults, for example remote listen channel
        // 15, rather than stopping the start.
        s.loadFrom (*file, 1, {});
        EXPECT_EQ (s.dazodRemoteListenChannel, 15) << damage.what;
        // The save replaces the damaged file with a readable one that carries schema version 2.
        EXPECT_TRUE (s.saveTo (*file, {})) << damage.what;

        auto reopened = openSettingsFile (settingsFile);
        EXPECT_TRUE (reopened->isValidFile()) << damage.what;
        EXPECT_EQ (reopened->getIntValue ("midiSelectorSchemaVersion"), 2) << damage.what;
    }
}

// For a readable file, keepUnreadableSettingsFile returns a File that does not exist and writes no
// .unreadable copy.
TEST_F (SettingsFileTest, AReadableFileIsNotCopiedAside)
{
    startApplication (settingsFile);
    auto file = openSettingsFile (settingsFile);
    EXPECT_FALSE (keepUnreadableSettingsFile (*file).exists());
    EXPECT_TRUE (temp.get().findChildFiles (juce::File::findFiles, false, "*.unreadable*").isEmpty());
}

TEST (SettingsStoreLocation, SettingsFileIsDazodSettingsInTheDazodFolderOfTheConfigFolder)
{
    ScopedSettingsFolder temp;
    // While it exists, ScopedXdgConfigHome points the config folder at the temporary folder, so
    // the expected path is built from that folder.
    const ScopedXdgConfigHome xdg (temp.get());
    EXPECT_EQ (makeSettingsStoreOptions().getDefaultFile(), temp.get().getChildFile ("Dazod/Dazod.settings"));
}
