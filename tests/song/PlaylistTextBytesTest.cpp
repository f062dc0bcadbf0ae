// The reader splits and matches lines on their UTF-8 bytes and looks the assignments documents
// up by their raw field; the writer appends each line into one buffer. These check the cases
// that reach the byte handling: characters of several bytes beside escapes and separators,
// documents that differ only near their end, line ends and text encodings.
#include <gtest/gtest.h>

#include "common/TextFiles.h"
#include "common/TextNumbers.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistTestFiles.h"
#include "song/SongFieldFixtures.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
PlaylistReadOptions everyFileExists()
{
    PlaylistReadOptions options;
    options.mediaFileExists = [] (const juce::File&) { return true; };
    options.readSidecarFiles = false;
    options.routes = fixtureRoutes();
    return options;
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (PlaylistTextBytes, CharactersOfSeveralBytesBesideEscapesAndSeparatorsReadBack)
{
    PlaylistItem song;
    song.path = juce::File (utf8 ("/m/\xe6\x97\xa5\xe6\x9c\xac/Caf\xc3\xa9 \xf0\x9f\x8e\xb8.mp3"));
    song.displayName = utf8 ("\xc3\x9c" "ber|\xe2\x80\x94 \\p \xf0\x9f\x8e\xb5=");
    song.notes = utf8 ("\xc3\xa9|\n\\\xe2\x82\xac|NOTES=\xe3\x80\x80");
    song.lightingRoute = utf8 ("r\xc3\xa9|x");
    song.sections.add ({ utf8 ("Str\xc3\xb6phe"), 1.5, false, 2 });

    const auto line = buildPlaylistLine (song);
    const auto items = parsePlaylistText ({ line }, everyFileExists());
    ASSERT_EQ (items.size(), 1);
    const auto& back = items.getReference (0);
    EXPECT_EQ (back.path, song.path);
    EXPECT_EQ (back.displayName, song.displayName);
    EXPECT_EQ (back.notes, song.notes);
    EXPECT_EQ (back.lightingRoute, song.lightingRoute);
    ASSERT_EQ (back.sections.size(), 1);
    EXPECT_EQ (back.sections[0].name, song.sections[0].name);
    EXPECT_EQ (buildPlaylistLine (back), line);
}

TEST (PlaylistTextBytes, KeyedFieldsAndBlanksAroundTheLineAreFoundByCharacter)
{
    struct Case
    {
        const char* line;
        const char* displayName;
        const char* notes;
        int keyShift;
    };
    const Case cases[] = {
        { "/m/a.mp3||1|2|3|KEYSHIFT=2|DISPLAYNAME=\xc3\xa9\\pX|NOTES=n\xc3\xa9", "\xc3\xa9|X", "n\xc3\xa9", 2 },
        { "  \t/m/a.mp3||1|2|3|KEYSHIFT=-1|NOTES=\\\\p\xe2\x82\xac \t ", nullptr, "\\p\xe2\x82\xac", -1 },
        // Out of the writer's order: the earlier keyed field stays positional and is ignored.
        { "/m/a.mp3||1|2|3|NOTES=first|KEYSHIFT=3", nullptr, "", 3 },
        // A field that only starts like a key is no key, and keeps the keys before it.
        { "/m/a.mp3||1|2|3|NOTES\xc3\xa9=x|KEYSHIFT=1", nullptr, "", 1 },
        { "/m/a.mp3||1|2|3|KEYSHIFT=1|NOTES\xc3\xa9=x", nullptr, "", 0 },
        // An em space is a blank only where the C library says so: the name is trimmed as a String is.
        { "/m/a.mp3||1|2|3|KEYSHIFT=1|DISPLAYNAME=\xe2\x80\x83" "a|NOTES=", "\xe2\x80\x83" "a", "", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto items = parsePlaylistText ({ utf8 (c.line) }, everyFileExists());
        ASSERT_EQ (items.size(), 1);
        const auto& song = items.getReference (0);
        EXPECT_EQ (song.path, juce::File ("/m/a.mp3"));
        EXPECT_EQ (song.keyShift, c.keyShift);
        EXPECT_EQ (song.notes, utf8 (c.notes));
        if (c.displayName != nullptr)
            EXPECT_EQ (song.displayName, utf8 (c.displayName).trim());
    }
}

TEST (PlaylistTextBytes, AssignmentDocumentsThatDifferOnlyNearTheirEndEachReadTheirOwn)
{
    // The documents are alike up to the performance EQ, the last element before the end.
    juce::Array<PlaylistItem> songs;
    for (int i = 0; i < 6; ++i)
    {
        PlaylistItem song;
        song.path = juce::File ("/m/song" + juce::String (i) + ".mp3");
        setEveryMidiField (song, 1);
        setEveryMixerField (song);
        song.performanceEq.edit().enabled = (i % 2) == 0;
        songs.add (song);
    }

    const auto text = buildPlaylistText (songs);
    const auto lines = splitTextLines (text);
    ASSERT_EQ (lines.size(), 6);
    const auto documentOf = [] (const juce::String& line)
    {
        return line.fromFirstOccurrenceOf ("|MIDIROUTES=", false, false).upToFirstOccurrenceOf ("|LIGHTMODE=", false, false);
    };
    ASSERT_NE (documentOf (lines[0]), documentOf (lines[1]));
    ASSERT_EQ (documentOf (lines[0]).length(), documentOf (lines[1]).length());

    const auto items = parsePlaylistText (lines, everyFileExists());
    ASSERT_EQ (items.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (items[i].performanceEq->enabled, (i % 2) == 0) << i;
        EXPECT_EQ (items[i].performanceEq, songs[i].performanceEq) << i;
        EXPECT_EQ (items[i].routeEvents, songs[i].routeEvents) << i;
    }
    EXPECT_EQ (buildPlaylistText (items), text);
}

TEST (PlaylistTextBytes, ACrLfFileReadsAsItsLfText)
{
    ScopedTestFolder folder;
    juce::Array<PlaylistItem> songs;
    for (auto* name : { "One.mp3", "T\xc3\xa9o.mp3", "Three.mp3" })
    {
        PlaylistItem song;
        song.path = folder.makeFile (utf8 (name));
        song.notes = "a\nb";
        songs.add (song);
    }
    const auto text = buildPlaylistText (songs);
    const auto file = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (file, text).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString().length(), text.length() + 2);   // one CR before each line break

    const auto lines = readTextFileLines (file);
    ASSERT_EQ (lines.size(), 3);
    EXPECT_FALSE (lines.joinIntoString ("").containsChar ('\r'));
    EXPECT_EQ (lines.joinIntoString ("\n"), text);
    const auto items = parsePlaylistText (lines);
    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (buildPlaylistText (items), text);
}

TEST (TextBytes, DecodingReadsStrictUtf8AndEveryOtherByteAsLatin1)
{
    // Bytes around a leading ASCII run so that both the eight-byte steps and the tail are used.
    // Overlong forms and surrogates are no characters: "\xc0\x80" would hide a NUL.
    const std::vector<std::pair<std::string, bool>> cases = {
        { "plain ascii text, long enough for whole words", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8", true },
        { "overlong \xc0\xaf and \xe0\x80\xaf", false },
        { "surrogate \xed\xa0\x80", false },
        { "above the range \xf4\x90\x80\x80", false },
        { "top of the range \xf4\x8f\xbf\xbf", true },
        { "lone continuation \x80 byte", false },
        { "five-byte lead \xf8\x88\x80\x80\x80", false },
        { "cut short at the end \xe2\x82", false },
        { "cut short at the end \xf0\x9f\x8e", false },
        { "lead then ascii \xc3" "a", false },
        { "twelve bytes\xc3\xa9", true },
        { "Latin-1 \xe9t\xe9", false },
    };
    for (const auto& [bytes, valid] : cases)
    {
        SCOPED_TRACE (bytes);
        const auto decoded = decodeTextBytes (bytes.data(), bytes.size());
        if (valid)
        {
            EXPECT_EQ (decoded, juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
        }
        else
        {
            // None of these holds a whole character: every byte reads as Latin-1.
            ASSERT_EQ ((size_t) decoded.length(), bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                EXPECT_EQ ((int) decoded[(int) i], (int) (unsigned char) bytes[i]);
        }
    }

    // NULs are dropped wherever they stand; what is left is judged as a whole.
    const std::string withNuls ("a\0b\xc3\0\xa9", 7);
    EXPECT_EQ (decodeTextBytes (withNuls.data(), withNuls.size()), utf8 ("ab\xc3\xa9"));
}

TEST (TextNumbers, FixedAndGeneralFormsMatchTheCLibrary)
{
    const double values[] = { 0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 1.0 / 3.0, 2.0 / 3.0, 0.1 + 0.2, 1e-7, -1e-7,
                              0.0000005, 0.0000015, -0.0000025, 999999.9999995, 4.35, 1.005, 1234567.0, 1e16, 1e21,
                              -1e300, 5e-324, 123456789.123456789 };
    for (const auto value : values)
    {
        for (const int digits : { 0, 1, 3, 6, 9 })
        {
            char expected[512];
            std::snprintf (expected, sizeof (expected), "%.*f", digits, value == 0.0 ? 0.0 : value);
            EXPECT_EQ (formatFixed (value, digits), juce::String (expected)) << value << " " << digits;
        }
        for (const int digits : { 1, 3, 6, 17 })
        {
            char expected[512];
            std::snprintf (expected, sizeof (expected), "%.*g", digits, value == 0.0 ? 0.0 : value);
            EXPECT_EQ (formatGeneral (value, digits), juce::String (expected)) << value << " " << digits;
        }
    }
}
