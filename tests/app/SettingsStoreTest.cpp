#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "app/SettingsTestSupport.h"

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
