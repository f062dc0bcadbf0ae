#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "app/SettingsTestSupport.h"
#include "settings/GlobalMixerSettings.h"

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
