/*
 * Checks that playlist items survive conversion to text and back. Each parameterised case builds a
 * PlaylistItem with every text-carried field set. The suite builds text from it, parses that text
 * and requires the rebuilt text to match exactly. One test parses in memory after writing the CC
 * and lighting automation files. The other goes through replaceTextFileAtomically and
 * readTextFileLines. Plain tests pin the file format (UTF-8 without BOM, CRLF between lines only,
 * no leftover temporary file) and the failure when writing into a missing folder.
 */
#include <gtest/gtest.h>

#include "song/LightingAutomationFile.h"
#include "song/MidiAutomationFiles.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "song/SongFieldFixtures.h"

#include <functional>

namespace
{
// Every text-carried field away from its default.
void setEveryTextField (PlaylistItem& item, int variant)
{
    item.displayName = "Song " + juce::String (variant);
    item.programChange = 12 + variant;
    item.lightingCue = 34 + variant;
    item.gainDb = -3.5f - (float) variant;
    // The modulo keeps the shift small, for example variant 3 gives -2 + 3 = 1 and variant 6 gives
    // -2 + 2 = 0.
    item.keyShift = -2 + variant % 4;
    item.tempoPercent = 95 + variant;
    item.loudnessMeasured = true;
    item.measuredLufs = -11.25f;
    item.targetLufs = -14.0f;
    item.lightingMode = true;
    item.lightingRoute = "light-" + juce::String (variant);
    // A pipe and a backslash in an ordinary text field, the same characters the path cases below
    // put into file names.
    item.lightingOscShow = "Show | One \\ Two";
    item.lyricsScrollEnabled = true;
    item.lyricsScrollSpeedPercent = 150;
    item.lyricsScrollDelaySeconds = 5;
    item.lyricsTextSizePercent = 120;
    item.autoContinue = true;
    item.trimStart = 1.5;
    item.trimEnd = 200.25;
    // Section times such as 12.5 and 180.125 are exact binary fractions, so the item comparison
    // after parsing can use plain equality.
    item.sections.add ({ "Intro", 0.0, false, -1 });
    item.sections.add ({ "Verse 2", 12.5, true, 7 });
    item.sections.add ({ "Outro", 180.125, false, 999999 });
    item.colour = 0xff49b6ffu;
    // The notes hold a real line break and also a literal backslash followed by n, and the two
    // must read back as different text.
    item.notes = "Line one\nLine | two\n\\n is not a line break";
    item.durationSeconds = 245.75;
    setEveryMidiField (item, variant);
    setEveryMixerField (item);
}

// kind names the case in test output, make creates its files inside the given test folder so the
// paths exist, and readsBackEqual decides whether the parsed item is compared field by field.
struct RoundTripCase
{
    const char* kind;
    std::function<PlaylistItem (const ScopedTestFolder&)> make;
    bool readsBackEqual;   // false where the reader fills in derived values
};

const RoundTripCase roundTripCases[] = {
    { "single audio file", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          item.path = f.makeFile ("Song One.mp3");
          setEveryTextField (item, 1);
          return item;
      }, true },
    { "audio with CDG companion", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          item.path = f.makeFile ("karaoke/Track.mp3");
          item.cdgPath = f.makeFile ("karaoke/Track.cdg");
          setEveryTextField (item, 2);
          return item;
      }, true },
    { "video", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          item.path = f.makeFile ("video/Clip.Live.mp4");
          setEveryTextField (item, 3);
          return item;
      }, true },
    { "multitrack with stems", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          const char* names[] = { "Drums", "Bass", "Keys" };
          for (int i = 0; i < 3; ++i)
          {
              StemInfo stem;
              stem.path = f.makeFile ("stems/" + juce::String (names[i]) + ".wav");
              stem.name = juce::String (names[i]) + " | stem";
              stem.outputChannel = 2 * i + 1;
              stem.mono = i == 1;
              stem.gainDb = -1.5f * (float) i + 2.0f;
              stem.muted = i == 2;
              item.stemFiles.add (stem.path);
              item.stems.add (stem);
          }
          item.path = item.stemFiles.getFirst();
          item.multitrackName = "Band Mix";
          setEveryTextField (item, 4);
          return item;
      }, true },
    { "multitrack of stem files only", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          item.stemFiles.add (f.makeFile ("old/Guitar.flac"));
          item.stemFiles.add (f.makeFile ("old/Vox.flac"));
          item.path = item.stemFiles.getFirst();
          item.multitrackName = "Old Mix";
          setEveryTextField (item, 5);
          // This item has stem files but no StemInfo entries, so only the rebuilt text is
          // compared.
          return item;
      }, false },
    { "paths holding |, :: and a line break", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          // File names containing a pipe, a double colon and line breaks, which could collide with
          // the text format's own separators.
          item.path = f.makeFile ("odd|name::with\nbreak.mp3");
          item.cdgPath = f.makeFile ("karaoke::cdg|x\r.cdg");
          setEveryTextField (item, 6);
          return item;
      }, true },
    { "stems whose names and paths hold ::", [] (const ScopedTestFolder& f)
      {
          PlaylistItem item;
          StemInfo stem;
          // A double colon in both a folder and a file name, and a stem name starting with a
          // colon, test how stem entries are split.
          stem.path = f.makeFile ("a::b/Click::Track.wav");
          stem.name = "Click::Track";
          stem.outputChannel = 0;
          item.stemFiles.add (stem.path);
          item.stems.add (stem);
          stem.path = f.makeFile ("Lead.wav");
          stem.name = ":Lead";
          stem.outputChannel = 2;
          item.stemFiles.add (stem.path);
          item.stems.add (stem);
          item.path = item.stemFiles.getFirst();
          item.multitrackName = "Odd";
          setEveryTextField (item, 7);
          return item;
      }, true },
};

class PlaylistTextRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};
}

TEST_P (PlaylistTextRoundTrip, BuildParseBuildGivesTheSameText)
{
    ScopedTestFolder folder;
    const auto original = GetParam().make (folder);

    // Two items that differ only in their notes, so the parser must keep item boundaries and give
    // back exactly two.
    juce::Array<PlaylistItem> playlist { original, original };
    playlist.getReference (1).notes = "second copy";

    const auto text = buildPlaylistText (playlist);
    // The automation files for the item are written before parsing, and ASSERT stops the test if
    // either write fails.
    ASSERT_TRUE (writeCcAutomationFile (original).wasOk());
    ASSERT_TRUE (writeLightingAutomationFile (original).wasOk());
    const auto parsed = parsePlaylistText (splitTextLines (text), fixtureReadOptions());
    ASSERT_EQ (parsed.size(), 2);
    // Text equality is required for every case, and item equality only when readsBackEqual is set.
    EXPECT_EQ (buildPlaylistText (parsed), text);

    if (GetParam().readsBackEqual)
        EXPECT_TRUE (parsed.getReference (0) == original) << text;
}

TEST_P (PlaylistTextRoundTrip, SurvivesAFileWriteAndRead)
{
    ScopedTestFolder folder;
    juce::Array<PlaylistItem> playlist { GetParam().make (folder) };
    const auto text = buildPlaylistText (playlist);
    const auto setlistFile = folder.get().getChildFile ("Set.txt");

    // Going through a real file also tests the encoding and line endings on disk, not just the
    // in-memory string.
    ASSERT_TRUE (replaceTextFileAtomically (setlistFile, text).wasOk());
    const auto parsed = parsePlaylistText (readTextFileLines (setlistFile), fixtureReadOptions());
    ASSERT_EQ (parsed.size(), 1);
    EXPECT_EQ (buildPlaylistText (parsed), text);
}

INSTANTIATE_TEST_SUITE_P (EveryKindOfSong, PlaylistTextRoundTrip, ::testing::ValuesIn (roundTripCases),
                          [] (const auto& info)
                          {
                              // gtest parameter names may only hold letters, digits and
                              // underscores, so only letters are kept, for example "single audio
                              // file" becomes singleaudiofile.
                              return juce::String (info.param.kind).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });

TEST (PlaylistText, EmptyPlaylistIsEmptyText)
{
    // The empty case both ways, with the parse call using its default read options.
    EXPECT_EQ (buildPlaylistText ({}), juce::String());
    EXPECT_TRUE (parsePlaylistText ({}).isEmpty());
}

TEST (PlaylistText, FileIsUtf8WithoutBomAndCrLfBetweenLinesOnly)
{
    ScopedTestFolder folder;
    PlaylistItem a, b;
    // A name holding a two-byte UTF-8 character, to check that non-ASCII text is written as UTF-8.
    const juce::String nonAscii (juce::CharPointer_UTF8 ("\xc3\x84 one.mp3"));
    a.path = folder.makeFile (nonAscii);
    b.path = folder.makeFile ("two.mp3");
    const auto file = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (file, buildPlaylistText ({ a, b })).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto raw = bytes.toString();
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    // The first two bytes must not start a UTF-8 byte order mark.
    EXPECT_FALSE (data[0] == 0xef && data[1] == 0xbb);
    EXPECT_TRUE (raw.contains (nonAscii));
    // The first newline must come right after a carriage return.
    EXPECT_EQ (raw.indexOf ("\r\n"), raw.indexOf ("\n") - 1);
    // No line break after the last line, so two items give exactly two lines.
    EXPECT_FALSE (raw.endsWithChar ('\n'));
    EXPECT_EQ (splitTextLines (raw).size(), 2);
    // Three entries are expected: the two song files and Set.txt.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 3)
        << "no temporary file is left beside the setlist";
}

TEST (PlaylistText, WriteIntoAMissingFolderFailsWithAMessage)
{
    ScopedTestFolder folder;
    // The parent folder does not exist, so the write must fail, give a message ending in a full
    // stop and leave no file behind.
    const auto file = folder.get().getChildFile ("missing/Set.txt");
    const auto result = replaceTextFileAtomically (file, "text");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().endsWithChar ('.'));
    EXPECT_FALSE (file.exists());
}
