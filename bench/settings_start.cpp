// Start-up read time of hand-made settings files: documents held as escaped attribute values
// (which the file's parser reads in a time that grows with the square of their length) and the
// same documents as elements. Prints, for each file, the time of the store's configure and load
// and of one Live Space read and store, and what was kept.
#include "app/SettingsStore.h"
#include "settings/LiveSpaceSettings.h"
#include "settings/GlobalMixerSettings.h"
#include "BestTime.h"
#include "PrivateHome.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Venues are numbered from 1, and the first one's name is made the active custom name; with zero
// venues that name still points at Venue 1.
juce::String liveSpaceDocument (int venues)
{
    DazodLiveSpaceSettings live;
    for (int i = 1; i <= venues; ++i)
    {
        DazodLiveSpaceVenue venue;
        venue.name = "Venue " + juce::String (i);
        live.venues.add (venue);
    }
    live.activeCustomName = "Venue 1";
    return writeLiveSpaceXml (live);
}

// Singer elements, channel 1..64 over and over, as a hand-made file might repeat them.
juce::String singerDocument (int singers)
{
    DazodExternalMixerGlobalSettings one;
    auto& singer = one.singers[0];
    singer.configured = true;
    singer.name = "Singer";
    // The slice starts at the singer's opening tag and stops before the closing root tag, so it
    // holds the written singer elements without the XML header or root tags.
    const auto element = writeSingerProfilesXml (one).fromFirstOccurrenceOf ("<SINGER", true, false)
                                                     .upToLastOccurrenceOf ("</SMART_VOCAL_SINGER_PROFILES>", false, false);
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SMART_VOCAL_SINGER_PROFILES version=\"3\">\n";
    for (int i = 0; i < singers; ++i)
        out << element.replace ("channel=\"1\"", "channel=\"" + juce::String (i % numSingerProfiles + 1) + "\"");
    out << "</SMART_VOCAL_SINGER_PROFILES>\n";
    return out.toString();
}

void writeSettingsFile (const juce::File& file, const juce::String& key, const juce::String& document, bool asAttribute)
{
    juce::XmlElement properties ("PROPERTIES");
    auto* value = properties.createNewChildElement ("VALUE");
    value->setAttribute ("name", key);
    // As an attribute, the whole document is escaped into one val string; otherwise it is parsed
    // and kept as a child element of the VALUE.
    if (asAttribute)
        value->setAttribute ("val", document);
    else
        value->addChildElement (juce::parseXML (document).release());
    file.replaceWithText (properties.toString());
}

void run (const char* what, const juce::File& folder, const juce::String& key, const juce::String& document, bool asAttribute)
{
    const auto settingsFile = folder.getChildFile ("Dazod.settings");
    // The folder is emptied first so that the store starts from this one file alone.
    for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        f.deleteFile();
    writeSettingsFile (settingsFile, key, document, asAttribute);
    const auto bytes = settingsFile.getSize();

    auto options = makeSettingsStoreOptions();
    options.folderName = folder.getFullPathName();

    int singers = 0, venues = 0, venuesStored = 0;
    // The timed span covers the store's configure and load, the reads, one store, and the store's
    // destruction when the block ends.
    const auto start = std::chrono::steady_clock::now();
    {
        SettingsStore store;
        store.countDisplays = [] { return 1; };
        store.configure (options);
        store.load();
        for (auto& singer : store.getSettings().mixer.singers)
            singers += singer.configured ? 1 : 0;
        const auto live = loadLiveSpaceSettings (store.getProperties());
        venues = live.venues.size();
        // Storing what was read and then reading it back shows, in venuesStored, how many venues
        // survive a round trip through the store's properties.
        saveLiveSpaceSettings (store.getProperties(), live);
        venuesStored = loadLiveSpaceSettings (store.getProperties()).venues.size();
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("%-44s %6.2f MB  start-up read and one store %8.3f s  singers %2d  venues read %5d, stored %5d\n",
                 what, (double) bytes / 1.0e6, seconds, singers, venues, venuesStored);
}
} // namespace

int main (int argc, char** argv)
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    // One argument sets the venue and singer count; std::atoi gives 0 for text that is not a
    // number, which makes empty documents.
    const int count = argc > 1 ? std::atoi (argv[1]) : 10000;
    const auto folder = home.folder.getChildFile ("settings");
    folder.createDirectory();

    // What the parser takes for one attribute value at the cost the settings readers allow.
    for (const double cost : { 1.0e8, 1.0e9, 4.0e9 })
    {
        // Each &amp; is five characters, so the value is about 5r long and its cost is taken as
        // length times references, 5r squared; for 1e8, r is the square root of 2e7, about 4472,
        // giving a 22360-character value.
        const int references = (int) std::sqrt (cost / 5.0);
        const auto text = "<A v=\"" + juce::String::repeatedString ("&amp;", references) + "\"/>";
        const auto seconds = bestSeconds (3, [&] { juce::XmlDocument (text).getDocumentElement(); });
        std::printf ("one attribute value of estimated cost %.0e (%d references): parsed in %.3f s\n", cost, references, seconds);
    }

    std::printf ("%d venues / singer elements per document\n", count);
    // Each document goes under the same key once escaped and once as elements, so each pair of
    // rows differs only in how the document is held.
    run ("Live Space venues as an escaped attribute", folder, liveSpaceSettingsKey, liveSpaceDocument (count), true);
    run ("Live Space venues as elements", folder, liveSpaceSettingsKey, liveSpaceDocument (count), false);
    run ("singer elements as an escaped attribute", folder, "externalMixerSingerProfilesXml", singerDocument (count), true);
    run ("singer elements as elements", folder, "externalMixerSingerProfilesXml", singerDocument (count), false);
    return 0;
}
