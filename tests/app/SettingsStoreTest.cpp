#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "app/SettingsTestSupport.h"
#include "settings/GlobalMixerSettings.h"
#include "settings/LiveSpaceSettings.h"

namespace
{
// A store whose file lives in a private test folder, with one participant that records
// what the store asks of it.
struct SettingsStoreTest : public ::testing::Test
{
    SettingsStoreTest()
    {
        store.countDisplays = [] { return 1; };
        store.addParticipant ({ [this] (const AppSettings& s) { applied.push_back (s.lightingBlackoutValue); },
                                [this] (AppSettings& s) { ++stores; s.lightingBlackoutValue = value; } });
    }

    juce::PropertiesFile::Options options() const
    {
        auto o = makeSettingsStoreOptions();
        o.folderName = temp.get().getFullPathName();
        return o;
    }

    ScopedSettingsFolder temp;
    const juce::File settingsFile = temp.get().getChildFile ("Dazod.settings");
    SettingsStore store;

    int value = 31;                 // what the participant holds
    std::vector<int> applied;       // each apply, with the value it was given
    int stores = 0;
};
} // namespace

TEST_F (SettingsStoreTest, LoadCreatesAMissingFileAndAppliesBeforeAndAfterThatSave)
{
    store.configure (options());
    store.load();

    ASSERT_TRUE (settingsFile.existsAsFile());
    EXPECT_EQ (openSettingsFile (settingsFile)->getIntValue ("midiSelectorSchemaVersion"), 2);
    EXPECT_EQ (stores, 1);
    EXPECT_EQ (applied, (std::vector<int> { 31, 31 }));
}

TEST_F (SettingsStoreTest, SaveWritesWhatTheParticipantsHoldAndTheNextLoadReadsItBack)
{
    store.configure (options());
    store.load();

    value = 9;
    store.save();
    EXPECT_EQ (openSettingsFile (settingsFile)->getIntValue ("lightingBlackoutValue"), 9);
    EXPECT_EQ (store.getSettings().lightingBlackoutValue, 9);

    SettingsStore next;
    next.countDisplays = [] { return 1; };
    int loaded = 0;
    next.addParticipant ({ [&] (const AppSettings& s) { loaded = s.lightingBlackoutValue; }, {} });
    next.configure (options());
    next.load();
    EXPECT_EQ (loaded, 9);
}

TEST_F (SettingsStoreTest, ParticipantsRunInOrderAndLoadOnlyOnesAreNotAppliedAfterASave)
{
    std::vector<juce::String> calls;
    const auto participant = [&] (const juce::String& name, bool loadOnly) -> SettingsStore::Participant
    {
        return { [&calls, name] (const AppSettings&) { calls.push_back ("apply " + name); },
                 [&calls, name] (AppSettings&) { calls.push_back ("store " + name); }, loadOnly };
    };
    SettingsStore ordered;
    ordered.countDisplays = [] { return 1; };
    ordered.addParticipant (participant ("a", true));
    ordered.addParticipant (participant ("b", false));
    ordered.configure (options());

    ordered.load();
    EXPECT_EQ (calls, (std::vector<juce::String> { "apply a", "apply b", "store a", "store b", "apply b" }));

    calls.clear();
    ordered.setSavingHeld (true);
    ordered.save();
    EXPECT_TRUE (calls.empty());
}

TEST_F (SettingsStoreTest, ADamagedFileIsKeptAsideAndReplacedByTheDefaults)
{
    ASSERT_TRUE (settingsFile.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"lightingBlackoutValue\" val=\"4\""));

    store.configure (options());
    store.load();

    const auto kept = temp.get().findChildFiles (juce::File::findFiles, false, "Dazod.settings.unreadable*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_TRUE (kept[0].loadFileAsString().endsWith ("val=\"4\""));
    EXPECT_TRUE (openSettingsFile (settingsFile)->isValidFile());
    EXPECT_EQ (applied.front(), 31);
}

TEST_F (SettingsStoreTest, ASaveAskedForDuringTheLoadIsIgnored)
{
    SettingsStore guarded;
    guarded.countDisplays = [] { return 1; };
    int storesDuringLoad = -1;
    int storeCount = 0;
    guarded.addParticipant ({ [&] (const AppSettings&)
                              {
                                  if (storesDuringLoad < 0)
                                  {
                                      EXPECT_TRUE (guarded.isLoading());
                                      guarded.save();   // as a control does when the load sets it
                                      storesDuringLoad = storeCount;
                                  }
                              },
                              [&] (AppSettings&) { ++storeCount; } });
    guarded.configure (options());
    guarded.load();

    EXPECT_EQ (storesDuringLoad, 0);
    EXPECT_EQ (storeCount, 1);   // the save that ends the load
    EXPECT_FALSE (guarded.isLoading());
}

namespace
{
// The singer document of profiles 1..count, each named after its channel.
juce::String singerDocument (int count)
{
    DazodExternalMixerGlobalSettings mixer;
    for (int n = 1; n <= count; ++n)
    {
        auto& singer = mixer.singers[(size_t) n - 1];
        singer.configured = true;
        singer.name = "Singer " + juce::String (n);
        singer.voice.valid = true;
        singer.voice.bands = { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f };
    }
    return writeSingerProfilesXml (mixer);
}

int configuredSingers (const AppSettings& settings)
{
    int n = 0;
    for (auto& singer : settings.mixer.singers)
        n += singer.configured ? 1 : 0;
    return n;
}
} // namespace

// A damaged singer document keeps its complete profiles before the damage. The start-up save
// writes them only after a copy of the old document is kept beside the settings file, and the
// user is told once where it is.
TEST_F (SettingsStoreTest, ADamagedSingerDocumentKeepsTheCompleteProfilesAndACopyOfTheOld)
{
    const auto all = singerDocument (numSingerProfiles);
    const auto deep = juce::String::repeatedString ("<SINGER channel=\"1\">", 70) + juce::String::repeatedString ("</SINGER>", 70);
    struct Case
    {
        const char* what;
        juce::String document;
        int kept;
    };
    const Case cases[] = {
        { "64 singers and one nested 70 deep", all.replace ("</SMART_VOCAL_SINGER_PROFILES>", deep + "</SMART_VOCAL_SINGER_PROFILES>"), 64 },
        { "cut inside the tenth singer", singerDocument (12).upToFirstOccurrenceOf ("name=\"Singer 10\"", false, false), 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto& f : temp.get().findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        // As a damaged or hand-edited file holds it: the document as the value's text.
        juce::XmlElement properties ("PROPERTIES");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", singerProfilesSettingsKey);
        value->setAttribute ("val", c.document);
        ASSERT_TRUE (settingsFile.replaceWithText (properties.toString()));

        std::vector<juce::String> told;
        SettingsStore first;
        first.countDisplays = [] { return 1; };
        first.tell = [&] (const juce::String&, const juce::String& message) { told.push_back (message); };
        first.configure (options());
        const auto stored = openSettingsFile (settingsFile)->getValue (singerProfilesSettingsKey);
        EXPECT_TRUE (stored.contains ("Singer " + juce::String (c.kept)));
        first.load();

        EXPECT_EQ (configuredSingers (first.getSettings()), c.kept);
        const auto copies = temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].getFileName(), "Dazod.settings." + juce::String (singerProfilesSettingsKey) + ".damaged");
        EXPECT_EQ (copies[0].loadFileAsString(), stored);
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].contains (copies[0].getFullPathName())) << told[0];

        // What was kept is what the file holds now; the next start reads it whole and says nothing.
        told.clear();
        SettingsStore next;
        next.countDisplays = [] { return 1; };
        next.tell = [&] (const juce::String&, const juce::String& message) { told.push_back (message); };
        next.configure (options());
        next.load();
        EXPECT_EQ (configuredSingers (next.getSettings()), c.kept);
        EXPECT_EQ (next.getSettings().mixer.singers[(size_t) c.kept - 1].name, "Singer " + juce::String (c.kept));
        EXPECT_TRUE (told.empty());
        EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged").size(), 1);
    }
}

namespace
{
// Routes with names of their own in every list: Stage In; Keys Out, Click Out; Notes A; Desk.
juce::String routeDocument()
{
    NamedMidiRouteLists lists;
    const std::pair<NamedMidiRouteKind, const char*> routes[] = {
        { NamedMidiRouteKind::Input, "Stage In" }, { NamedMidiRouteKind::Output, "Keys Out" },
        { NamedMidiRouteKind::Output, "Click Out" }, { NamedMidiRouteKind::Notes, "Notes A" },
        { NamedMidiRouteKind::Lighting, "Desk" },
    };
    for (const auto& [kind, name] : routes)
    {
        auto route = makeNewNamedMidiRoute (kind, 0, 3);
        route.name = name;
        lists.forKind (kind).push_back (route);
    }
    return writeNamedMidiRoutesXml (lists);
}

// The names of a list, as "a, b".
std::string routeNames (const std::vector<NamedMidiRoute>& routes)
{
    juce::StringArray names;
    for (auto& route : routes)
        names.add (route.name);
    return names.joinIntoString (", ").toStdString();
}
} // namespace

// A damaged route document keeps its complete lists before the damage (the rest is seeded as on
// a first start). The start-up save writes them only after a copy of the old document is kept
// beside the settings file, and the user is told once where it is.
TEST_F (SettingsStoreTest, ADamagedRouteDocumentKeepsTheCompleteListsAndACopyOfTheOld)
{
    const auto all = routeDocument();
    const auto deep = juce::String::repeatedString ("<NOTES>", 70) + juce::String::repeatedString ("</NOTES>", 70);
    struct Case
    {
        const char* what;
        juce::String document;
        juce::String notes;      // the note route's name after the load
        juce::String lighting;   // and the lighting route's
    };
    const auto seededNotes = getDefaultMidiRouteName (NamedMidiRouteKind::Notes, 0);
    const auto seededLighting = getDefaultMidiRouteName (NamedMidiRouteKind::Lighting, 0);
    const Case cases[] = {
        { "cut inside the note routes", all.upToFirstOccurrenceOf ("name=\"Notes A\"", false, false), seededNotes, seededLighting },
        { "every list and one element nested 70 deep", all.replace ("</DAZOD_MIDI_ROUTES>", deep + "</DAZOD_MIDI_ROUTES>"), "Notes A", "Desk" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto& f : temp.get().findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        juce::XmlElement properties ("PROPERTIES");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", routesSettingsKey);
        value->setAttribute ("val", c.document);
        ASSERT_TRUE (settingsFile.replaceWithText (properties.toString()));

        const auto start = [&] (std::vector<juce::String>& told)
        {
            auto store = std::make_unique<SettingsStore>();
            store->countDisplays = [] { return 1; };
            store->tell = [&told] (const juce::String&, const juce::String& message) { told.push_back (message); };
            store->configure (options());
            store->load();
            const auto& routes = store->getSettings().routes;
            EXPECT_EQ (routeNames (routes.inputs), "Stage In");
            EXPECT_EQ (routeNames (routes.outputs), "Keys Out, Click Out");
            EXPECT_EQ (routeNames (routes.notes), c.notes.toStdString());
            EXPECT_EQ (routeNames (routes.lighting), c.lighting.toStdString());
        };

        const auto stored = openSettingsFile (settingsFile)->getValue (routesSettingsKey);
        ASSERT_EQ (stored, c.document);
        std::vector<juce::String> told;
        start (told);

        const auto copies = temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].getFileName(), "Dazod.settings." + juce::String (routesSettingsKey) + ".damaged");
        EXPECT_EQ (copies[0].loadFileAsString(), stored);
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].contains ("MIDI routes") && told[0].contains (copies[0].getFullPathName())) << told[0];

        // What was kept is what the file holds now; the next start reads it whole and says nothing.
        told.clear();
        start (told);
        EXPECT_TRUE (told.empty());
        EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged").size(), 1);
    }
}

namespace
{
struct StoredValue
{
    juce::String key, text;
    bool asText = false;   // the text as the value attribute, as a damaged document is held
};

// A settings file as a merged or hand-edited one holds its values, the same key as often as it
// is given: a document as the VALUE's element, as the file writes documents, other texts as its
// value attribute.
bool writeValues (const juce::File& file, const std::vector<StoredValue>& values)
{
    juce::XmlElement properties ("PROPERTIES");
    for (const auto& v : values)
    {
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", v.key);
        if (auto document = v.asText ? nullptr : juce::parseXML (v.text))
            value->addChildElement (document.release());
        else
            value->setAttribute ("val", v.text);
    }
    return file.replaceWithText (properties.toString());
}

// Three venues, the second active.
juce::String threeVenues()
{
    DazodLiveSpaceSettings live;
    for (const auto* name : { "Barn", "Club A", "Hall" })
    {
        DazodLiveSpaceVenue venue;
        venue.name = name;
        venue.measured = true;
        live.venues.add (venue);
    }
    live.activeCustomName = "Club A";
    return writeLiveSpaceXml (live);
}

// One start of the program with the test's settings folder; what it told is added to told.
std::unique_ptr<SettingsStore> start (const juce::PropertiesFile::Options& options, std::vector<juce::String>& told)
{
    auto store = std::make_unique<SettingsStore>();
    store->countDisplays = [] { return 1; };
    store->tell = [&told] (const juce::String&, const juce::String& message) { told.push_back (message); };
    store->configure (options);
    store->load();
    return store;
}
} // namespace

// The framework keeps the last copy of a key a file holds twice. Before anything writes over such
// a file, the file as it was (every copy) is kept beside it, and the user is told once, with the
// problems of the documents read, in one message. The next start finds one copy of each key.
TEST_F (SettingsStoreTest, AKeyHeldTwiceKeepsTheFileAsItWasBesideItAndIsToldOnce)
{
    struct Case
    {
        const char* what;
        std::vector<StoredValue> values;
        bool told;
        std::function<void (SettingsStore&)> check;   // what the start reads, and a save after it
    };
    const Case cases[] = {
        { "a cut singer copy after a complete 64-singer copy",
          { { singerProfilesSettingsKey, singerDocument (numSingerProfiles) },
            { "dazodMidiChannel", "5" },
            { singerProfilesSettingsKey, singerDocument (12).upToFirstOccurrenceOf ("name=\"Singer 10\"", false, false), true } },
          true,
          [] (SettingsStore& s) { EXPECT_EQ (configuredSingers (s.getSettings()), 9); } },
        { "an empty Live Space copy after a three-venue one",
          { { liveSpaceSettingsKey, threeVenues() }, { liveSpaceSettingsKey, "" } },
          true,
          [] (SettingsStore& s)
          {
              auto live = loadLiveSpaceSettings (s.getProperties());
              EXPECT_TRUE (live.venues.isEmpty());
              live.manualTrimDb = 2.0f;
              juce::String notice;
              EXPECT_TRUE (saveLiveSpaceSettings (s.getProperties(), live, &notice));
              EXPECT_TRUE (notice.isEmpty()) << notice;
          } },
        { "the same copy twice", { { liveSpaceSettingsKey, threeVenues() }, { liveSpaceSettingsKey, threeVenues() } }, false,
          [] (SettingsStore& s) { EXPECT_EQ (loadLiveSpaceSettings (s.getProperties()).venues.size(), 3); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto& f : temp.get().findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        ASSERT_TRUE (writeValues (settingsFile, c.values));
        juce::MemoryBlock before;
        ASSERT_TRUE (settingsFile.loadFileAsData (before));

        std::vector<juce::String> told;
        auto store = start (options(), told);
        c.check (*store);
        store->save();
        store.reset();

        const auto kept = temp.get().findChildFiles (juce::File::findFiles, false, "*.repeated-keys");
        if (! c.told)
        {
            EXPECT_TRUE (kept.isEmpty());
            EXPECT_TRUE (told.empty());
            continue;
        }
        ASSERT_EQ (kept.size(), 1);
        EXPECT_EQ (kept[0].getFileName(), "Dazod.settings.repeated-keys");
        juce::MemoryBlock copy;
        ASSERT_TRUE (kept[0].loadFileAsData (copy));
        EXPECT_TRUE (copy == before) << "the file as it was read, every copy in it";
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].contains (kept[0].getFullPathName()) && told[0].contains ("\"" + c.values.front().key + "\"")) << told[0];
        EXPECT_FALSE (told[0].contains ("dazodMidiChannel")) << "a key held once is not named";

        // What the file holds now has one copy of each key: nothing more is kept or said.
        told.clear();
        start (options(), told);
        EXPECT_TRUE (told.empty()) << (told.empty() ? juce::String() : told[0]);
        EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false, "*.repeated-keys").size(), 1);
    }
}

// A file holding a key twice is never written over before it is kept: when no copy can be made,
// nothing of that start writes the file, and the user is told so.
TEST_F (SettingsStoreTest, AKeyHeldTwiceWithNoRoomForACopyLeavesTheFileAsItIs)
{
    ASSERT_TRUE (writeValues (settingsFile, { { liveSpaceSettingsKey, threeVenues() }, { liveSpaceSettingsKey, "" } }));
    // Every name the copy could take is taken.
    ASSERT_TRUE (temp.get().getChildFile ("Dazod.settings.repeated-keys").replaceWithText ("taken"));
    for (int n = 2; n < 1000; ++n)
        ASSERT_TRUE (temp.get().getChildFile ("Dazod.settings-" + juce::String (n) + ".repeated-keys").create());
    const auto before = settingsFile.loadFileAsString();

    std::vector<juce::String> told;
    auto store = start (options(), told);
    store->save();
    EXPECT_FALSE (saveLiveSpaceSettings (store->getProperties(), {}));
    store.reset();

    EXPECT_EQ (settingsFile.loadFileAsString(), before);
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].contains ("not kept")) << told[0];
}

// A singer profile that cannot be placed beside the others (its channel another profile's, or
// read so because it is no whole number) is never dropped silently: the document is kept beside
// the settings file and the user told once. A profile that names its channel exactly keeps it.
TEST_F (SettingsStoreTest, ASingerProfileThatCannotBePlacedIsKeptInACopyAndTold)
{
    const auto base = singerDocument (60);
    const auto odd = [] (const char* channel) { return "<SINGER channel=\"" + juce::String (channel) + "\" name=\"Odd " + channel + "\"/>"; };
    // "nan" comes before singer 1; the rest after every singer.
    const auto document = base.replace ("<SINGER channel=\"1\" name", odd ("nan") + "<SINGER channel=\"1\" name")
                              .replace ("</SMART_VOCAL_SINGER_PROFILES>", odd ("inf") + odd ("0x10") + odd ("12.9") + "</SMART_VOCAL_SINGER_PROFILES>");
    ASSERT_TRUE (writeValues (settingsFile, { { singerProfilesSettingsKey, document } }));
    const auto stored = openSettingsFile (settingsFile)->getValue (singerProfilesSettingsKey);

    std::vector<juce::String> told;
    auto store = start (options(), told);
    const auto& singers = store->getSettings().mixer.singers;
    EXPECT_EQ (configuredSingers (store->getSettings()), 60);
    EXPECT_EQ (singers[0].name, "Singer 1");
    EXPECT_EQ (singers[11].name, "Singer 12");

    const auto copies = temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), stored);
    EXPECT_TRUE (copies[0].loadFileAsString().contains ("Odd 0x10"));
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].contains ("4 of them") && told[0].contains (copies[0].getFullPathName())) << told[0];

    store.reset();
    told.clear();
    store = start (options(), told);
    EXPECT_EQ (configuredSingers (store->getSettings()), 60);
    EXPECT_TRUE (told.empty());
}

// A list of routes holds at most maxNamedMidiRoutesPerList: a document with more keeps the first
// of each list, is kept beside the settings file, and the user is told once.
TEST_F (SettingsStoreTest, ARouteListOverItsCapKeepsItsFirstRoutesAndACopy)
{
    NamedMidiRouteLists lists;
    for (int i = 0; i < maxNamedMidiRoutesPerList + 3; ++i)
        lists.outputs.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Output, i, 1));
    lists.inputs.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Input, 0, 1));
    ASSERT_TRUE (writeValues (settingsFile, { { routesSettingsKey, writeNamedMidiRoutesXml (lists) } }));
    const auto stored = openSettingsFile (settingsFile)->getValue (routesSettingsKey);

    std::vector<juce::String> told;
    auto store = start (options(), told);
    const auto& routes = store->getSettings().routes;
    ASSERT_EQ ((int) routes.outputs.size(), maxNamedMidiRoutesPerList);
    EXPECT_EQ (routes.outputs.back().id, lists.outputs[(size_t) maxNamedMidiRoutesPerList - 1].id);
    ASSERT_EQ (routes.inputs.size(), 1u);
    EXPECT_EQ (routes.inputs[0].id, lists.inputs[0].id);

    const auto copies = temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), stored);
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].contains (juce::String (maxNamedMidiRoutesPerList)) && told[0].contains (copies[0].getFullPathName())) << told[0];

    store.reset();
    told.clear();
    start (options(), told);
    EXPECT_TRUE (told.empty());
}

// The Live Space document is read afresh by its users, so its problems are settled at start-up:
// venues that came to one name, or an active venue past the venue cap, are told once, the old
// document kept beside the settings file, and the document in use is the one stored from then on.
TEST_F (SettingsStoreTest, LiveSpaceVenuesNotReadWholeAreToldAtStartUp)
{
    DazodLiveSpaceSettings many;
    for (int i = 1; i <= maxLiveSpaceVenues + 3; ++i)
    {
        DazodLiveSpaceVenue venue;
        venue.name = "Venue " + juce::String (i);
        many.venues.add (venue);
    }
    many.activeCustomName = "Venue " + juce::String (maxLiveSpaceVenues + 2);

    struct Case
    {
        const char* what;
        juce::String document;
        juce::StringArray toldHas;
        int venues;
        juce::String active;
    };
    const Case cases[] = {
        { "a name held twice once trimmed", threeVenues().replace ("name=\"Hall\"", "name=\"  Club A  \""), { "\"Club A\"" }, 2, "Club A" },
        { "the active venue past the cap", writeLiveSpaceXml (many), { many.activeCustomName, juce::String (maxLiveSpaceVenues) },
          maxLiveSpaceVenues, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto& f : temp.get().findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        ASSERT_TRUE (writeValues (settingsFile, { { liveSpaceSettingsKey, c.document } }));
        const auto stored = openSettingsFile (settingsFile)->getValue (liveSpaceSettingsKey);

        std::vector<juce::String> told;
        auto store = start (options(), told);
        const auto copies = temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged");
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), stored);
        ASSERT_EQ (told.size(), 1u);
        for (const auto& part : c.toldHas)
            EXPECT_TRUE (told[0].contains (part)) << told[0];
        EXPECT_TRUE (told[0].contains (copies[0].getFullPathName())) << told[0];

        // The file holds what is in use; a Live Space save and the next start say nothing more.
        const auto read = readLiveSpaceDocument (openSettingsFile (settingsFile)->getValue (liveSpaceSettingsKey));
        EXPECT_TRUE (read.readWhole);
        EXPECT_EQ (read.settings.venues.size(), c.venues);
        EXPECT_EQ (read.settings.activeCustomName, c.active);
        juce::String notice;
        EXPECT_TRUE (saveLiveSpaceSettings (store->getProperties(), read.settings, &notice));
        EXPECT_TRUE (notice.isEmpty()) << notice;
        store.reset();
        told.clear();
        start (options(), told);
        EXPECT_TRUE (told.empty());
        EXPECT_EQ (temp.get().findChildFiles (juce::File::findFiles, false, "*.damaged").size(), 1);
    }
}

// A folder where the settings file belongs is moved aside before the store opens the file, and
// the user is told where it went; the start goes on from the defaults and writes a new file.
TEST_F (SettingsStoreTest, AFolderWhereTheSettingsFileBelongsIsMovedAsideAndTold)
{
    ASSERT_TRUE (settingsFile.createDirectory());
    ASSERT_TRUE (settingsFile.getChildFile ("inside.txt").replaceWithText ("kept"));

    std::vector<juce::String> told;
    start (options(), told);

    EXPECT_TRUE (settingsFile.existsAsFile());
    const auto aside = temp.get().findChildFiles (juce::File::findDirectories, false, "Dazod.settings.unreadable*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].getChildFile ("inside.txt").loadFileAsString(), "kept");
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].contains ("folder") && told[0].contains (aside[0].getFullPathName())) << told[0];
}
