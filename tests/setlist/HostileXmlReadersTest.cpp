/*
 * Feeds four hostile XML documents to three readers: the intermission playlist reader, the setlist
 * line parser through a song's MIDIROUTES field, and the portable-show opener through a ZIP
 * package built in each round. Each document comes from a factory that takes the root tag its
 * reader expects, so the hostile part sits behind an opening element the reader would accept. Each
 * test asks for the song or show to survive without the document: no intermission playlist, the
 * song kept without route events, and the show opened with one item and no reported problem.
 */
#include <gtest/gtest.h>

#include "intermission/IntermissionPlaylist.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

#include <string>

// Documents built to break the XML parser (nesting it would follow down the stack, directly or
// inside a reference it does not know, a character reference it would read past the end of)
// reach every reader that takes XML from a file. Each refuses the document and goes on; none
// crashes.

namespace
{
// Pairs a label, shown through SCOPED_TRACE when a case fails, with a factory that wraps the
// hostile content in the given root element.
struct HostileDocument
{
    const char* what;
    std::function<juce::String (const juce::String& root)> make;
};

const std::vector<HostileDocument>& hostileDocuments()
{
    // The vector holds only the factories, built once on first use; each call to make builds its
    // document anew.
    static const std::vector<HostileDocument> documents {
        { "30,000 nested digit names", [] (const juce::String& root)
          {
              // Built as a std::string and turned into a juce::String once at the end, because
              // appending is cheap on std::string.
              std::string s ("<" + root.toStdString() + ">");
              // No closing tags are written, so the root and the 30,000 '<1>' elements stay open,
              // 30,001 levels deep.
              for (int i = 0; i < 30000; ++i)
                  s += "<1>";
              return juce::String (s);
          } },
        { "30,000 nested names after a blank", [] (const juce::String& root)
          {
              std::string s ("<" + root.toStdString() + ">");
              // The blank before each name gives a second way into the same deep nesting.
              for (int i = 0; i < 30000; ++i)
                  s += "< a>";
              return juce::String (s);
          } },
        { "character reference cut off", [] (const juce::String& root) { return "<" + root + ">&#x"; } },
        { "500,000 elements inside an unknown reference", [] (const juce::String& root)
          {
              // The '&' starts a reference that ends only at the ';' after 500,000 '<a>' elements,
              // so the nesting sits inside a reference the parser does not know.
              std::string s ("<" + root.toStdString() + ">&");
              // Reserves 3 bytes for each '<a>', 1,500,000 in all, plus room for the ';' and the
              // end tag, so the loop never reallocates.
              s.reserve (s.size() + 3 * 500000 + 64);
              for (int i = 0; i < 500000; ++i)
                  s += "<a>";
              return juce::String (s + ";</" + root.toStdString() + ">");
          } },
    };
    return documents;
}

// The song's line with the given assignments document in place of its own.
juce::String lineWithAssignments (const PlaylistItem& item, const juce::String& document)
{
    const auto line = buildPlaylistLine (item);
    // 12 is the length of '|MIDIROUTES=', so start is the first character of the field's value and
    // end is the '|' that closes it.
    const auto start = line.indexOf ("|MIDIROUTES=") + 12;
    const auto end = line.indexOf (start, "|");
    // Only the value changes; the text before it and the closing '|' onwards stay as the line
    // builder wrote them.
    return line.substring (0, start) + escapePlaylistField (document) + line.substring (end);
}
} // namespace

TEST (HostileXmlReaders, IntermissionPlaylistRefusesThem)
{
    for (const auto& d : hostileDocuments())
    {
        SCOPED_TRACE (d.what);
        // An empty optional is the refusal the test wants; a crash in the parser would end the
        // whole test run.
        EXPECT_FALSE (readIntermissionPlaylistXml (d.make (intermissionPlaylistRootTag), {}).has_value());
    }
}

TEST (HostileXmlReaders, ASetlistLineKeepsItsSongWithoutTheDocument)
{
    ScopedTestFolder folder;
    const auto item = makeMediaFileItem (folder.makeFile ("a.mp3", "audio"));
    for (const auto& d : hostileDocuments())
    {
        SCOPED_TRACE (d.what);
        // The root tag is the one the assignments reader looks for, so the hostile content lies
        // inside a document it would otherwise read.
        const auto songs = parsePlaylistText (juce::StringArray (lineWithAssignments (item, d.make ("DAZOD_MIDI_ASSIGNMENTS"))));
        ASSERT_EQ (songs.size(), 1);
        EXPECT_EQ (songs[0].path, item.path);
        // The song keeps its path, and the refused document adds no route events.
        EXPECT_TRUE (songs[0].routeEvents.empty());
    }
}

TEST (HostileXmlReaders, APortableShowOpensWithoutTheDocument)
{
    ScopedTestFolder folder;
    ManualClock clock { 0 };
    SetlistModel setlist;
    SetlistFiles files { setlist, clock, {}, folder.get().getChildFile ("Autosave.txt") };
    juce::StringArray said;
    // Every problem report is collected, so the test can require that a refused document is passed
    // over without a message.
    files.onProblem = [&] (const juce::String& title, const juce::String& message) { said.add (title + ": " + message); };

    const auto media = folder.makeFile ("source/a.mp3", "audio");
    const auto item = makeMediaFileItem (media);
    for (const auto& d : hostileDocuments())
    {
        SCOPED_TRACE (d.what);
        auto line = lineWithAssignments (item, d.make ("DAZOD_MIDI_ASSIGNMENTS"));
        // Points the song at the package's own Media/a.mp3 through the placeholder, so the opened
        // show finds the media inside the package.
        line = line.replace (writePlaylistPathField (media), "__DAZOD_MEDIA__/Media/a.mp3");

        juce::ZipFile::Builder builder;
        const auto add = [&builder] (const juce::String& name, const juce::String& text)
        {
            // The true flag makes the stream keep its own copy of the text; 6 is the compression
            // level.
            builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, name,
                              juce::Time::getCurrentTime());
        };
        // This entry marks the ZIP as a portable show.
        add ("PortableShowInfo.txt", "DAZOD_PORTABLE_SHOW_V1\r\nCreated by Dazod\r\n");
        add ("playlist.txt", line);
        add ("Media/a.mp3", "audio");
        const auto package = folder.get().getChildFile ("Hostile.korvushow");
        package.deleteFile();
        {
            // The earlier deleteFile matters because FileOutputStream writes after any existing
            // content; the scope closes the stream before the package is opened.
            juce::FileOutputStream out (package);
            builder.writeToStream (out, nullptr);
        }

        said.clear();
        // Cleared in each round so that the item count below reflects only this package.
        setlist.clear();
        files.openPortableShow (package, false);
        // Opening runs as a task; messages are pumped until the task goes back to none, and the
        // assertion fails if it never does.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return files.getPortableShowTask() == SetlistFiles::PortableShowTask::none; }));
        EXPECT_TRUE (said.isEmpty()) << said.joinIntoString ("\n");
        ASSERT_EQ (setlist.getItems().size(), 1);
        EXPECT_TRUE (setlist.getItems()[0].routeEvents.empty());
    }
}
