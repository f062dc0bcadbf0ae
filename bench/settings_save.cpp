// Time of a settings save against the number of routes in one list. The routes document is built
// on every save (and compared with the stored one, so an unchanged one is not rewritten): a save
// that changes another setting and one that changes a route, each the best of three, for output
// lists of 1,000 to 30,000 routes (more than the settings read back, so the writer alone is timed).
#include "app/SettingsStore.h"
#include "BestTime.h"
#include "PrivateHome.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void run (const juce::File& folder, int count)
{
    for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        f.deleteFile();

    NamedMidiRouteLists lists;
    for (int i = 0; i < count; ++i)
    {
        auto route = makeNewNamedMidiRoute (NamedMidiRouteKind::Output, i, 1);
        route.deviceName = "Keys " + juce::String (i % 16);
        lists.outputs.push_back (route);
    }

    int blackout = 31;
    SettingsStore store;
    store.countDisplays = [] { return 1; };
    store.addParticipant ({ {}, [&] (AppSettings& s)
                            {
                                s.lightingBlackoutValue = blackout;
                                s.routes = lists;
                            } });
    auto options = makeSettingsStoreOptions();
    options.folderName = folder.getFullPathName();
    store.configure (options);
    store.load();
    store.save();

    const auto otherSetting = bestSeconds (3, [&] { blackout = blackout == 31 ? 30 : 31; store.save(); });
    const auto routeChanged = bestSeconds (3, [&]
    {
        auto& name = lists.outputs.back().name;
        name = name == "Last" ? "Final" : "Last";
        store.save();
    });
    std::printf ("%6d routes in one list: a save changing another setting %8.3f s, one changing a route %8.3f s (file %.2f MB)\n",
                 count, otherSetting, routeChanged, (double) folder.getChildFile ("Dazod.settings").getSize() / 1.0e6);
}
} // namespace

int main (int argc, char** argv)
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = home.folder.getChildFile ("settings");
    folder.createDirectory();

    std::vector<int> counts { 1000, 5000, 20000, 30000 };
    if (argc > 1)
        counts = { std::atoi (argv[1]) };
    for (const int count : counts)
        run (folder, count);
    return 0;
}
