/*
 * Tests the guard that moves a settings file aside before the store opens it, and the store's
 * behaviour afterwards. Each case writes a hostile or odd file, calls setAsideUnsafeSettingsFile,
 * expects the original path to be empty and a sibling named "Dazod.settings.unreadable…" to exist,
 * then opens the store on the now-missing path and checks nothing leaked in. An ordinary or
 * missing file is left where it is and still round-trips through the store. A file whose escaped
 * attribute is costly to parse is rewritten in place when that value is a document, and otherwise
 * moved aside.
 */
#include <gtest/gtest.h>

#include "app/SettingsTestSupport.h"
#include "common/SettingsXml.h"
#include "settings/LiveSpaceSettings.h"

#include <string>
#include <sys/stat.h>

// The settings store parses its file itself and would read the files an external entity
// names. A file that could make it do so, or that is no plain file or absurdly large, is
// moved aside before the store opens it; the program then starts from the defaults.
TEST (SettingsFileSafety, UnsafeFilesAreMovedAsideBeforeTheStoreReadsThem)
{
    ScopedSettingsFolder temp;
    // The external doctype case points at this file's entity, so if it were ever resolved, its
    // text would turn up among the store's values, which the check below looks for.
    const auto secret = temp.get().getChildFile ("secret.dtd");
    ASSERT_TRUE (secret.replaceWithText ("<!ENTITY s \"SECRET-CONTENT\">"));
    const auto settingsFile = temp.get().getChildFile ("Dazod.settings");

    // Each case has a label for the trace and a function that writes the settings file; the loop
    // clears old files before calling it.
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Case> cases {
        { "external document type", [&]
          { settingsFile.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \""
                                          + secret.getFullPathName() + "\">\n"
                                          "<PROPERTIES><VALUE name=\"leak\"><DOC>&s;</DOC></VALUE></PROPERTIES>"); } },
        { "internal entity", [&]
          { settingsFile.replaceWithText ("<?xml version=\"1.0\"?><!doctype PROPERTIES [<!entity a \"aaaa\">]>"
                                          "<PROPERTIES><VALUE name=\"leak\" val=\"&a;\"/></PROPERTIES>"); } },
        { "too large", [&]
          {
              // One zero byte past maxSettingsFileBytes, so size alone must trigger the move
              // whatever the content.
              juce::MemoryBlock big ((size_t) maxSettingsFileBytes + 1, true);
              settingsFile.replaceWithData (big.getData(), big.getSize());
          } },
        { "nested past any real document", [&]
          {
              // Built in one buffer: appending to a juce::String copies it each time.
              std::string deep ("<?xml version=\"1.0\"?><PROPERTIES>");
              // Three bytes per "<a>" for 200000 levels, 600000 bytes, so the appends never
              // reallocate.
              deep.reserve (deep.size() + 3 * 200000);
              for (int i = 0; i < 200000; ++i)
                  deep += "<a>";
              settingsFile.replaceWithData (deep.data(), deep.size());
          } },
        { "nested through names the parser also takes (digits)", [&]
          {
              std::string deep ("<?xml version=\"1.0\"?><PROPERTIES>");
              // Elements named with a digit still count as nesting, so depth alone must catch
              // them.
              for (int i = 0; i < 30000; ++i)
                  deep += "<1>";
              settingsFile.replaceWithData (deep.data(), deep.size());
          } },
        { "elements inside an unknown reference", [&]
          {
              // The "&" opens a reference that is only closed by the ";" after 500000 opened
              // elements.
              std::string deep ("<?xml version=\"1.0\"?><PROPERTIES>&");
              // The extra 32 bytes cover the closing ";</PROPERTIES>", 14 characters.
              deep.reserve (deep.size() + 3 * 500000 + 32);
              for (int i = 0; i < 500000; ++i)
                  deep += "<a>";
              deep += ";</PROPERTIES>";
              settingsFile.replaceWithData (deep.data(), deep.size());
          } },
        { "character reference cut off at the end", [&] { settingsFile.replaceWithText ("<PROPERTIES>&#x"); } },
        { "processing instruction inside", [&]
          { settingsFile.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES>x<?p?>y</PROPERTIES>"); } },
        { "fifo", [&] { ASSERT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Without removing the last case's settings file and aside copies, the exists and
        // startsWith checks could pass on leftovers.
        settingsFile.deleteFile();
        for (auto& f : temp.get().findChildFiles (juce::File::findFiles, false, "*.unreadable*"))
            f.deleteFile();

        c.make();
        // This must run before openSettingsFile; it returns where the file went, or a file that
        // does not exist when nothing was moved.
        const auto aside = setAsideUnsafeSettingsFile (settingsFile);
        EXPECT_TRUE (aside.exists());
        EXPECT_TRUE (aside.getFileName().startsWith ("Dazod.settings.unreadable"));
        EXPECT_FALSE (settingsFile.exists());
        if (settingsFile.exists())
            continue;   // the store would be given it

        auto store = openSettingsFile (settingsFile);
        // Every value is joined with "|", so the entity's text in any value at all would show.
        EXPECT_FALSE (store->getAllProperties().getAllValues().joinIntoString ("|").contains ("SECRET"));
        EXPECT_FALSE (store->containsKey ("leak"));
        // Removed so the next case starts with no aside copy in the folder.
        aside.deleteFile();
    }
}

TEST (SettingsFileSafety, AnOrdinaryOrMissingFileStaysWhereItIs)
{
    ScopedSettingsFolder temp;
    const auto settingsFile = temp.get().getChildFile ("Dazod.settings");
    // With no file at the path, nothing is moved and the returned file does not exist.
    EXPECT_FALSE (setAsideUnsafeSettingsFile (settingsFile).exists());

    {
        auto store = openSettingsFile (settingsFile);
        store->setValue ("dazodMidiChannel", 5);
        // Markup, an ampersand, quotes, a tab and a control character that the store writes itself
        // must not be judged unsafe when it reads them back.
        store->setValue ("doc", "<NAMED_MIDI_ROUTES version=\"1\"><ROUTE name=\"a\"/></NAMED_MIDI_ROUTES>");
        store->setValue ("text", "a & b <c> \"d\" 'e'\n\tf\x01");
        ASSERT_TRUE (store->save());
    }

    EXPECT_FALSE (setAsideUnsafeSettingsFile (settingsFile).exists());
    EXPECT_TRUE (settingsFile.existsAsFile());
    const auto reopened = openSettingsFile (settingsFile);
    EXPECT_EQ (reopened->getIntValue ("dazodMidiChannel"), 5);
    EXPECT_EQ (reopened->getValue ("text"), "a & b <c> \"d\" 'e'\n\tf\x01");
    // No aside copy may appear for a file the store wrote.
    EXPECT_TRUE (temp.get().findChildFiles (juce::File::findFiles, false, "*.unreadable*").isEmpty());
}

// A hand-made file may hold a document as an escaped value, which the parser would take minutes
// over. It is rewritten whole, with the document as the value's element (as the file writes
// documents itself), so it reads at once with the same settings; a costly value that is no
// document moves the file aside.
TEST (SettingsFileSafety, ACostlyEscapedValueIsRewrittenAsItsDocumentOrTheFileMovedAside)
{
    ScopedSettingsFolder temp;
    const auto settingsFile = temp.get().getChildFile ("Dazod.settings");

    DazodLiveSpaceSettings live;
    // maxLiveSpaceVenues + 100 venues, each name with quotes and an ampersand, so the document
    // escaped as an attribute is long and full of references.
    for (int i = 1; i <= maxLiveSpaceVenues + 100; ++i)
    {
        DazodLiveSpaceVenue venue;
        venue.name = "Venue \"" + juce::String (i) + "\" & Co";
        live.venues.add (venue);
    }
    const auto document = writeLiveSpaceXml (live);

    // Writes the settings the hand-made way: the whole document escaped into the val attribute,
    // next to a plain value that must survive the rewrite.
    const auto writeFile = [&] (const juce::String& liveSpaceValue)
    {
        juce::XmlElement properties ("PROPERTIES");
        auto* blackout = properties.createNewChildElement ("VALUE");
        blackout->setAttribute ("name", "lightingBlackoutValue");
        blackout->setAttribute ("val", "9");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", liveSpaceSettingsKey);
        value->setAttribute ("val", liveSpaceValue);
        return settingsFile.replaceWithText (properties.toString());
    };

    ASSERT_TRUE (writeFile (document));
    // Precondition: the file as written really costs more than the limit, so the rewrite below is
    // what brings it under.
    ASSERT_GT (xmlAttributeParseCost (settingsFile.loadFileAsString()), maxXmlAttributeParseCost);
    // A document value is rewritten in place, not moved aside; the file stays and now parses
    // within the limit.
    EXPECT_FALSE (setAsideUnsafeSettingsFile (settingsFile).exists());
    ASSERT_TRUE (settingsFile.existsAsFile());
    EXPECT_LE (xmlAttributeParseCost (settingsFile.loadFileAsString()), maxXmlAttributeParseCost);

    auto file = openSettingsFile (settingsFile);
    EXPECT_EQ (file->getIntValue ("lightingBlackoutValue"), 9);
    const auto read = readLiveSpaceDocument (file->getValue (liveSpaceSettingsKey));
    // The document holds more venues than are read, so readWhole is false and only the first
    // maxLiveSpaceVenues are kept, in their order.
    EXPECT_FALSE (read.readWhole);   // more venues than a document holds: the first ones
    ASSERT_EQ (read.settings.venues.size(), maxLiveSpaceVenues);
    EXPECT_EQ (read.settings.venues.getFirst().name, "Venue \"1\" & Co");
    EXPECT_EQ (read.settings.venues.getLast().name, "Venue \"" + juce::String (maxLiveSpaceVenues) + "\" & Co");

    // 100000 ampersands cost a lot to parse but form no document, so this file has to go aside.
    ASSERT_TRUE (writeFile (juce::String::repeatedString ("&", 100000)));
    const auto aside = setAsideUnsafeSettingsFile (settingsFile);
    EXPECT_TRUE (aside.existsAsFile());
    EXPECT_FALSE (settingsFile.exists());
}
