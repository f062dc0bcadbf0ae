/*
 * Checks how parsePlaylistText reads lines that the writer would not produce: short or long field
 * lists, blanks, keyed fields out of order, numbers out of range or in other forms, and lines that
 * must be skipped. Table cases pair input lines with a check on the parsed items and run as one
 * parameterized test; encoding cases run raw bytes through decodeTextBytes and splitTextLines
 * first. Further tests cover field escaping, path fields, writing under a locale with a comma
 * decimal point, megabyte-long lines, the stopRequested callback, and how one line of bytes that
 * are not UTF-8 reads and writes back.
 */
#include <gtest/gtest.h>

#include "song/PlaylistText.h"
#include "common/TextFiles.h"

#include <cfloat>
#include <functional>
#include <locale>
#include <vector>

namespace
{
// Every absolute path exists except those naming "missing".
PlaylistReadOptions pretendFilesExist()
{
    PlaylistReadOptions options;
    // The check replaces the disk lookup, so the "/m/..." paths load without real files; Windows
    // and relative paths are still refused by the parser itself, as the skipped-lines case shows.
    options.mediaFileExists = [] (const juce::File& f) { return ! f.getFullPathName().contains ("missing"); };
    return options;
}

juce::Array<PlaylistItem> readLines (std::initializer_list<const char*> lines)
{
    juce::StringArray array;
    for (auto* l : lines)
        array.add (juce::String (juce::CharPointer_UTF8 (l)));
    return parsePlaylistText (array, pretendFilesExist());
}

// The lines are UTF-8 C strings turned into Strings before parsing; check receives every item
// parsed from them.
struct LeniencyCase
{
    const char* name;
    std::vector<const char*> lines;
    std::function<void (const juce::Array<PlaylistItem>&)> check;
};

// gtest prints a case through this in test names and failures, so each case shows its name, not
// its bytes.
std::ostream& operator<< (std::ostream& os, const LeniencyCase& c) { return os << c.name; }

// only() reports a wrong count but still returns a record: a static default one when nothing was
// read, so the checks after it compare against defaults instead of indexing an empty array.
const PlaylistItem& only (const juce::Array<PlaylistItem>& items)
{
    static const PlaylistItem none;
    EXPECT_EQ (items.size(), 1);
    return items.isEmpty() ? none : items.getReference (0);
}

const LeniencyCase leniencyCases[] = {
    { "three fields give program and cue, gain 0", { "/m/a.mp3|5|6" }, [] (auto& items)
      {
          // With three fields the second is the program and the third the cue; there is no
          // companion or gain field.
          const auto& s = only (items);
          EXPECT_EQ (s.programChange, 5); EXPECT_EQ (s.lightingCue, 6); EXPECT_EQ (s.gainDb, 0.0f);
          EXPECT_EQ (s.cdgPath, juce::File());
          // Tempo and lyrics scroll speed take 100 when their keys are absent.
          EXPECT_EQ (s.tempoPercent, 100); EXPECT_EQ (s.lyricsScrollSpeedPercent, 100);
      } },
    { "four fields give program, cue and gain", { "/m/a.mp3|5|6|-2.5" }, [] (auto& items)
      {
          // A fourth field is the gain, so a four-field line has no companion slot.
          const auto& s = only (items);
          EXPECT_EQ (s.programChange, 5); EXPECT_EQ (s.lightingCue, 6); EXPECT_EQ (s.gainDb, -2.5f);
      } },
    { "extra positional fields are ignored", { "/m/a.mp3|/m/a.cdg|1|2|3|extra|more" }, [] (auto& items)
      {
          // The full layout is path|companion|program|cue|gain, so the 3 is the gain and "extra"
          // and "more" are dropped.
          const auto& s = only (items);
          EXPECT_EQ (s.cdgPath, juce::File ("/m/a.cdg")); EXPECT_EQ (s.gainDb, 3.0f);
      } },
    { "a missing companion only drops the companion", { "/m/a.mp3|/m/missing.cdg|1|2|3" }, [] (auto& items)
      {
          // The song itself still loads; only the companion that fails mediaFileExists is cleared.
          EXPECT_EQ (only (items).cdgPath, juce::File());
      } },
    { "unusable lines are skipped", { "/m/a.mp3|1", "|x|1|2|3", "/m/missing.mp3||1|2|3", "   ", "",
                                      "C:\\Music\\Song.mp3||0|0|0", "relative/song.mp3||0|0|0",
                                      "MULTI|/m/a.wav::0::A|1|2", "MULTI|/m/missing.wav::0::A|1|2|3",
                                      "/m/missing1.wav::/m/missing2.wav|1|2|3" }, [] (auto& items)
      {
          // One reason each: too few fields, an empty path, a missing file, blank and empty lines,
          // a Windows and a relative path, a MULTI line one field short, and multitrack lines
          // whose every stem is missing.
          EXPECT_TRUE (items.isEmpty());
      } },
    { "blanks around the line and its fields", { "  \t/m/a.mp3 | /m/b.cdg |1|2|3|NOTES=x  " }, [] (auto& items)
      {
          // The leading tab, the spaces around both paths and the trailing spaces after the notes
          // are all trimmed.
          const auto& s = only (items);
          EXPECT_EQ (s.path, juce::File ("/m/a.mp3")); EXPECT_EQ (s.cdgPath, juce::File ("/m/b.cdg"));
          EXPECT_EQ (s.notes, "x");
      } },
    { "a missing stem takes its own settings away", { "MULTI|/m/a.wav::0::A|/m/missing.wav::2::B|/m/c.wav::4::C|1|2|3|MULTINAME=|STEMCFG=M,-1.000,1;S,-2.000,0;S,-3.000,1" },
      [] (auto& items)
      {
          // Each STEMCFG entry is mono flag, gain and muted flag for the stem in the same place;
          // the missing middle stem takes its entry with it, so C gets the third entry's -3 gain.
          const auto& s = only (items);
          ASSERT_EQ (s.stems.size(), 2);
          EXPECT_EQ (s.stems[0].name, "A"); EXPECT_TRUE (s.stems[0].mono); EXPECT_EQ (s.stems[0].gainDb, -1.0f); EXPECT_TRUE (s.stems[0].muted);
          EXPECT_EQ (s.stems[1].name, "C"); EXPECT_FALSE (s.stems[1].mono); EXPECT_EQ (s.stems[1].gainDb, -3.0f); EXPECT_EQ (s.stems[1].outputChannel, 4);
          // With MULTINAME empty, path is the first stem and the multitrack name is that stem's
          // file name without extension.
          EXPECT_EQ (s.path, juce::File ("/m/a.wav")); EXPECT_EQ (s.multitrackName, "a");
          EXPECT_EQ (s.stemFiles.size(), 2);
      } },
    { "stem without a name and a short STEMCFG", { "MULTI|/m/Drums.wav::3|/m/Bass.wav::5::|0|0|0|STEMCFG=m" }, [] (auto& items)
      {
          // A stem written as path::channel, or with an empty name after the second "::", takes
          // its file name as name.
          const auto& s = only (items);
          ASSERT_EQ (s.stems.size(), 2);
          // A lower-case "m" still reads as mono; the second stem has no STEMCFG entry and keeps
          // stereo and gain 0.
          EXPECT_EQ (s.stems[0].name, "Drums"); EXPECT_EQ (s.stems[0].outputChannel, 3); EXPECT_TRUE (s.stems[0].mono);
          EXPECT_EQ (s.stems[1].name, "Bass"); EXPECT_FALSE (s.stems[1].mono); EXPECT_EQ (s.stems[1].gainDb, 0.0f);
      } },
    { "older multitrack line", { "/m/a.wav::/m/missing.wav:: /m/c.wav |7|8|-1|MULTINAME=ignored|KEYSHIFT=1" }, [] (auto& items)
      {
          // The older form joins stem paths with "::" in the first field and follows them with
          // program, cue and gain only.
          const auto& s = only (items);
          ASSERT_EQ (s.stems.size(), 2);
          EXPECT_EQ (s.stems[0].outputChannel, 0); EXPECT_EQ (s.stems[1].outputChannel, 2);
          EXPECT_EQ (s.stems[1].path, juce::File ("/m/c.wav"));
          // MULTINAME is not read on this form, so the name still comes from the first stem's
          // file.
          EXPECT_EQ (s.multitrackName, "a");
          EXPECT_EQ (s.programChange, 7); EXPECT_EQ (s.lightingCue, 8); EXPECT_EQ (s.gainDb, -1.0f);
          // Keyed fields after the three numbers are still read, so KEYSHIFT gives 1.
          EXPECT_EQ (s.keyShift, 1);
      } },
    { "an unknown key at the end hides the keys before it", { "/m/a.mp3||1|2|3|KEYSHIFT=2|FUTURE=1" }, [] (auto& items)
      {
          // FUTURE is no known key, so the keyed run ends there and the KEYSHIFT before it is not
          // read.
          EXPECT_EQ (only (items).keyShift, 0);
      } },
    { "keys out of order stay positional", { "/m/a.mp3|1|2|3|NOTES=x|KEYSHIFT=2" }, [] (auto& items)
      {
          // Only the last field is read as a key; "NOTES=x" is the fifth positional field, so "1"
          // takes the companion slot and the gain field "NOTES=x", being no number, gives 0.
          const auto& s = only (items);
          EXPECT_EQ (s.keyShift, 2); EXPECT_EQ (s.notes, "");
          EXPECT_EQ (s.programChange, 2); EXPECT_EQ (s.lightingCue, 3); EXPECT_EQ (s.gainDb, 0.0f);
      } },
    { "keys are case-sensitive", { "/m/a.mp3||1|2|3|keyshift=2" }, [] (auto& items)
      {
          // "keyshift" is no key, so it is an extra positional field and ignored.
          EXPECT_EQ (only (items).keyShift, 0);
      } },
    { "out-of-range numbers are clamped", { "/m/a.mp3||300|2|3|KEYSHIFT=9|TEMPO=50|LYRICSSCROLL=1,500,-5,20|SECTIONS=-4,A,1,5000000;2,B,0,-7",
                                            "/m/b.mp3||-5|2|3|KEYSHIFT=-99999999999999999999|TEMPO=500|LYRICSSCROLL=7",
                                            "MULTI|/m/a.wav::0::A|/m/b.wav::1::B|0|0|0|STEMCFG=S,99,0;S,-99,0" }, [] (auto& items)
      {
          // Worked clamps: program 300 to 127 and -5 to 0, key shift 9 to 3 and the huge negative
          // to -3, tempo 50 to 80 and 500 to 120.
          ASSERT_EQ (items.size(), 3);
          const auto& a = items.getReference (0);
          EXPECT_EQ (a.programChange, 127); EXPECT_EQ (a.keyShift, 3); EXPECT_EQ (a.tempoPercent, 80);
          // LYRICSSCROLL holds enabled, speed, delay and text size: 500 is clamped to 300, -5 to 0
          // and 20 to 60; with "7" alone only the enabled flag is set and the rest keep their
          // defaults.
          EXPECT_TRUE (a.lyricsScrollEnabled); EXPECT_EQ (a.lyricsScrollSpeedPercent, 300);
          EXPECT_EQ (a.lyricsScrollDelaySeconds, 0); EXPECT_EQ (a.lyricsTextSizePercent, 60);
          ASSERT_EQ (a.sections.size(), 2);
          // Section -4 moves to time 0 with cue 5000000 clamped to 999999; cue -7 becomes -1, so
          // the sections stay in time order 0 and 2.
          EXPECT_EQ (a.sections[0].timeSeconds, 0.0); EXPECT_EQ (a.sections[0].cueIndex, 999999);
          EXPECT_EQ (a.sections[1].cueIndex, -1);
          const auto& b = items.getReference (1);
          EXPECT_EQ (b.programChange, 0); EXPECT_EQ (b.keyShift, -3); EXPECT_EQ (b.tempoPercent, 120);
          EXPECT_TRUE (b.lyricsScrollEnabled); EXPECT_EQ (b.lyricsScrollSpeedPercent, 100);
          EXPECT_EQ (b.lyricsScrollDelaySeconds, 0); EXPECT_EQ (b.lyricsTextSizePercent, 100);
          const auto& c = items.getReference (2);
          // Stem gains 99 and -99 are clamped to 12 and -60.
          EXPECT_EQ (c.stems[0].gainDb, 12.0f); EXPECT_EQ (c.stems[1].gainDb, -60.0f);
      } },
    { "trim, duration and loudness rules", { "/m/a.mp3||0|0|0|LOUDNESS=1,-10.5|TRIM=-5,0.0005|DURATION=-3",
                                             "/m/b.mp3||0|0|0|LOUDNESS=1,-10.5,-12|TRIM=10,10.001|DURATION=abc",
                                             "/m/c.mp3||0|0|0|TRIM=10,10.002|DURATION=12.5s" }, [] (auto& items)
      {
          ASSERT_EQ (items.size(), 3);
          // LOUDNESS with only two values is dropped whole: not measured, target left at -15.
          EXPECT_FALSE (items[0].loudnessMeasured); EXPECT_EQ (items[0].targetLufs, -15.0f);
          // A negative trim start reads as 0, and an end of 0.0005 is too close to the start and
          // reads as 0; a negative duration reads as 0.
          EXPECT_EQ (items[0].trimStart, 0.0); EXPECT_EQ (items[0].trimEnd, 0.0); EXPECT_EQ (items[0].durationSeconds, 0.0);
          EXPECT_TRUE (items[1].loudnessMeasured); EXPECT_EQ (items[1].measuredLufs, -10.5f); EXPECT_EQ (items[1].targetLufs, -12.0f);
          // An end of 10.001 after a start of 10 also reads as 0, while 10.002 is kept; "abc"
          // gives no duration, and "12.5s" gives its leading number 12.5.
          EXPECT_EQ (items[1].trimStart, 10.0); EXPECT_EQ (items[1].trimEnd, 0.0); EXPECT_EQ (items[1].durationSeconds, 0.0);
          EXPECT_DOUBLE_EQ (items[2].trimEnd, 10.002); EXPECT_EQ (items[2].durationSeconds, 12.5);
      } },
    { "colour forms", { "/m/a.mp3||0|0|0|COLOR=#FF49B6FF", "/m/b.mp3||0|0|0|COLOR=", "/m/c.mp3||0|0|0|COLOR= 1ff49b6fe " }, [] (auto& items)
      {
          ASSERT_EQ (items.size(), 3);
          // The hash is optional, an empty value gives 0, and the blanks around the third are
          // trimmed; its nine digits keep their low 32 bits, 0xff49b6fe.
          EXPECT_EQ (items[0].colour, 0xff49b6ffu); EXPECT_EQ (items[1].colour, 0u); EXPECT_EQ (items[2].colour, 0xff49b6feu);
      } },
    { "numbers written with a comma decimal point", { "/m/a.mp3||1|2|-3,5|LOUDNESS=1,-10,5,-15,0|TRIM=12,5,30,25|DURATION=245,75" }, [] (auto& items)
      {
          // Commas split fields, so "-3,5" reads as -3 and the LOUDNESS values are taken in order:
          // flag 1, measured -10, target 5, the rest ignored.
          const auto& s = only (items);
          // TRIM=12,5 gives start 12 and end 5, which is before the start.
          EXPECT_EQ (s.gainDb, -3.0f); EXPECT_EQ (s.trimStart, 12.0); EXPECT_EQ (s.trimEnd, 0.0) << "an END before START reads as 0";
          EXPECT_EQ (s.durationSeconds, 245.0);
          EXPECT_TRUE (s.loudnessMeasured); EXPECT_EQ (s.measuredLufs, -10.0f); EXPECT_EQ (s.targetLufs, 5.0f);
      } },
    { "numbers that overflow stay finite", { "/m/a.mp3||99999999999999999999999|2|1e999|DURATION=1e-999|TRIM=1e400" }, [] (auto& items)
      {
          // Values beyond the type's range stop at its largest finite value: program 127, gain
          // FLT_MAX, trim start DBL_MAX; 1e-999 falls to 0.
          const auto& s = only (items);
          EXPECT_EQ (s.programChange, 127); EXPECT_EQ (s.gainDb, FLT_MAX);
          EXPECT_EQ (s.durationSeconds, 0.0); EXPECT_EQ (s.trimStart, DBL_MAX);
      } },
    { "sections sorted by time, empty names kept empty, short entries skipped", { "/m/a.mp3||0|0|0|SECTIONS=30,Chorus;12.5, ,1,3;;7" }, [] (auto& items)
      {
          // The entries are split at ";": the empty one and "7" alone are too short and skipped;
          // "12.5, ,1,3" has a blank name read as empty, live extend 1 and cue 3.
          const auto& s = only (items);
          ASSERT_EQ (s.sections.size(), 2);
          EXPECT_EQ (s.sections[0].timeSeconds, 12.5); EXPECT_EQ (s.sections[0].name, ""); EXPECT_TRUE (s.sections[0].liveExtend);
          EXPECT_EQ (s.sections[0].cueIndex, 3);
          // "30,Chorus" has only time and name, so live extend is off and the cue -1, and it sorts
          // after 12.5.
          EXPECT_EQ (s.sections[1].name, "Chorus"); EXPECT_FALSE (s.sections[1].liveExtend); EXPECT_EQ (s.sections[1].cueIndex, -1);
      } },
    { "values are unescaped, display name trimmed", { "/m/a.mp3||0|0|0|LIGHTROUTE=r\\p1|LIGHTOSCSHOW=a\\\\b|DISPLAYNAME=  My \\p Song  |NOTES=one\\ntwo\\x\\" },
      [] (auto& items)
      {
          // "\p" gives "|", "\\" one backslash and "\n" a line break; "\x" and a lone trailing
          // backslash stay as written.
          const auto& s = only (items);
          EXPECT_EQ (s.lightingRoute, "r|1"); EXPECT_EQ (s.lightingOscShow, "a\\b");
          // The display name is trimmed after unescaping, so "  My \p Song  " reads "My | Song".
          EXPECT_EQ (s.displayName, "My | Song"); EXPECT_EQ (s.notes, "one\ntwo\\x\\");
      } },
};

class PlaylistTextLeniency : public ::testing::TestWithParam<LeniencyCase> {};
}

// Each case's lines are turned from UTF-8 into Strings here, so the table can hold raw bytes.
TEST_P (PlaylistTextLeniency, ReadsWhatItCanAndClamps)
{
    juce::StringArray lines;
    for (auto* l : GetParam().lines)
        lines.add (juce::String (juce::CharPointer_UTF8 (l)));
    GetParam().check (parsePlaylistText (lines, pretendFilesExist()));
}

// The operator<< above gives each instance its case name.
INSTANTIATE_TEST_SUITE_P (Lines, PlaylistTextLeniency, ::testing::ValuesIn (leniencyCases));

//==============================================================================
namespace
{
struct EncodingCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    // Each expected path is written as UTF-8 bytes and compared after the same conversion.
    std::vector<const char*> expectedPaths;   // UTF-8
};

std::ostream& operator<< (std::ostream& os, const EncodingCase& c) { return os << c.name; }

// The prefix, a byte-order mark for example, comes first and the text's bytes are appended after
// it.
std::vector<unsigned char> ascii (const char* text, std::vector<unsigned char> prefix = {})
{
    for (auto* p = text; *p != 0; ++p)
        prefix.push_back ((unsigned char) *p);
    return prefix;
}

// UTF-16 of an ASCII text plus the bytes of one non-ASCII character.
std::vector<unsigned char> utf16 (const char* before, std::vector<juce::uint16> extraUnits, const char* after, bool bigEndian)
{
    // Every text starts with the byte-order mark, so the decoder can tell which byte order
    // follows.
    std::vector<juce::uint16> units { 0xfeff };
    for (auto* p = before; *p != 0; ++p) units.push_back ((juce::uint16) *p);
    units.insert (units.end(), extraUnits.begin(), extraUnits.end());
    for (auto* p = after; *p != 0; ++p) units.push_back ((juce::uint16) *p);
    std::vector<unsigned char> bytes;
    for (auto u : units)
    {
        // Each 16-bit unit is split into two bytes; 0xfeff gives ff fe in little endian and fe ff
        // in big endian.
        const auto hi = (unsigned char) (u >> 8), lo = (unsigned char) (u & 0xff);
        bytes.push_back (bigEndian ? hi : lo);
        bytes.push_back (bigEndian ? lo : hi);
    }
    return bytes;
}

// The cases cover LF, CR LF and CR line ends with empty lines left out, UTF-8 with and without a
// mark, UTF-16 in both orders with a surrogate pair and a lone surrogate, and lines read as
// Latin-1 one by one, overlong forms included, so they hold no NUL or line feed; a repeated
// byte-order mark is dropped too.
const EncodingCase encodingCases[] = {
    { "LF", ascii ("/m/a.mp3|0|0\n/m/b.mp3|0|0"), { "/m/a.mp3", "/m/b.mp3" } },
    { "CR LF", ascii ("/m/a.mp3|0|0\r\n/m/b.mp3|0|0\r\n"), { "/m/a.mp3", "/m/b.mp3" } },
    { "CR", ascii ("/m/a.mp3|0|0\r/m/b.mp3|0|0\r"), { "/m/a.mp3", "/m/b.mp3" } },
    { "mixed with empty lines", ascii ("\r\n/m/a.mp3|0|0\r\r\n\n/m/b.mp3|0|0\n\r"), { "/m/a.mp3", "/m/b.mp3" } },
    { "UTF-8 with BOM", ascii ("/m/\xc3\xa9.mp3|0|0\r\n/m/b.mp3|0|0", { 0xef, 0xbb, 0xbf }), { "/m/\xc3\xa9.mp3", "/m/b.mp3" } },
    { "UTF-8 without BOM", ascii ("/m/\xe2\x82\xac.mp3|0|0"), { "/m/\xe2\x82\xac.mp3" } },
    { "UTF-16 LE with BOM", utf16 ("/m/", { 0x00e9 }, ".mp3|0|0\r\n/m/b.mp3|0|0", false), { "/m/\xc3\xa9.mp3", "/m/b.mp3" } },
    { "UTF-16 BE with BOM", utf16 ("/m/", { 0xd83c, 0xdfb5 }, ".mp3|0|0\n/m/b.mp3|0|0", true), { "/m/\xf0\x9f\x8e\xb5.mp3", "/m/b.mp3" } },
    { "UTF-16 with a lone surrogate", utf16 ("/m/", { 0xd83c }, ".mp3|0|0", false), { "/m/\xef\xbf\xbd.mp3" } },
    { "bytes that are not UTF-8 read as Latin-1", ascii ("/m/\xe9.mp3|0|0"), { "/m/\xc3\xa9.mp3" } },
    { "one line that is not UTF-8 leaves the others UTF-8",
      ascii ("/m/\xc3\xa9.mp3|0|0\r\n/m/\xe9\xff.mp3|0|0\r\n/m/\xe2\x82\xac.mp3|0|0"),
      { "/m/\xc3\xa9.mp3", "/m/\xc3\xa9\xc3\xbf.mp3", "/m/\xe2\x82\xac.mp3" } },
    { "overlong forms of NUL and line feed are no characters",
      ascii ("/m/a\xc0\x80z.mp3|0|0\n/m/c\xc0\x8a.mp3|0|0"), { "/m/a\xc3\x80\xc2\x80z.mp3", "/m/c\xc3\x80\xc2\x8a.mp3" } },
    { "two byte-order marks", ascii ("/m/a.mp3|0|0\r\n/m/b.mp3|0|0", { 0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf }), { "/m/a.mp3", "/m/b.mp3" } },
    { "UTF-16 with a second byte-order mark", utf16 ("", { 0xfeff }, "/m/a.mp3|0|0", false), { "/m/a.mp3" } },
};

class PlaylistTextEncoding : public ::testing::TestWithParam<EncodingCase> {};
}

TEST_P (PlaylistTextEncoding, EveryLineEndAndByteOrderMarkReads)
{
    const auto& bytes = GetParam().bytes;
    // The bytes go through the same steps as a file: decode, split into lines, then parse.
    const auto items = parsePlaylistText (splitTextLines (decodeTextBytes (bytes.data(), bytes.size())), pretendFilesExist());
    // The count is asserted first, so the index loop below never runs past either list.
    ASSERT_EQ ((size_t) items.size(), GetParam().expectedPaths.size());
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ (items[i].path.getFullPathName(), juce::String (juce::CharPointer_UTF8 (GetParam().expectedPaths[(size_t) i])));
}

INSTANTIATE_TEST_SUITE_P (Bytes, PlaylistTextEncoding, ::testing::ValuesIn (encodingCases));

//==============================================================================
TEST (PlaylistEscaping, EscapesAndUnescapes)
{
    // Each pair must hold both ways: escaping the plain text gives the escaped one, and unescaping
    // gives it back.
    const struct { const char* plain; const char* escaped; } cases[] = {
        { "a|b", "a\\pb" }, { "a\\b", "a\\\\b" }, { "one\ntwo", "one\\ntwo" }, { "\\n", "\\\\n" },
        { "\\p|\\", "\\\\p\\p\\\\" }, { "", "" },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (escapePlaylistField (c.plain), c.escaped);
        EXPECT_EQ (unescapePlaylistField (c.escaped), c.plain);
    }
    // A CR LF pair becomes one "\n" and a lone CR is dropped, so escaping that text does not
    // round-trip.
    EXPECT_EQ (escapePlaylistField ("a\r\nb\rc"), "a\\nbc");
    EXPECT_EQ (unescapePlaylistField ("a\\xb\\"), "a\\xb\\");
    // The input is three backslashes and n, read left to right: the first pair gives one backslash
    // and the rest a line break.
    EXPECT_EQ (unescapePlaylistField ("\\\\\\n"), "\\\n");
}

TEST (PlaylistEscaping, PathsAreEscapedOnlyWhenTheyWouldBreakTheLine)
{
    // A path with neither "|" nor "::" is written as it is, single colons and backslashes
    // included.
    EXPECT_EQ (writePlaylistPathField (juce::File ("/music/A Song (live).mp3")), "/music/A Song (live).mp3");
    EXPECT_EQ (writePlaylistPathField (juce::File ("/music/a:b\\c.mp3")), "/music/a:b\\c.mp3");
    // Once escaped, the path gets the "esc:" prefix, "|" becomes "\p", backslash "\\" and every
    // colon "\c".
    EXPECT_EQ (writePlaylistPathField (juce::File ("/music/a|b::c.mp3")), "esc:/music/a\\pb\\c\\cc.mp3");

    for (auto* path : { "/music/a|b::c.mp3", "/x/line\nbreak\r.wav", "/x/back\\slash|.wav", "/x/ends:" })
        EXPECT_EQ (readPlaylistPathField (writePlaylistPathField (juce::File (path))), juce::File (path));

    // Plain paths as older files hold them, backslashes included, read unchanged.
    EXPECT_EQ (readPlaylistPathField ("/music/a\\nb.mp3"), juce::File ("/music/a\\nb.mp3"));
    // A Windows path is not absolute here and reads as an empty File, as does an empty field.
    EXPECT_EQ (readPlaylistPathField ("C:\\Music\\Song.mp3"), juce::File());
    EXPECT_EQ (readPlaylistPathField (""), juce::File());
}

TEST (PlaylistWriter, WritesNumbersWithAPointInACommaLocale)
{
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The facet is handed to std::locale, which owns it from then on.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));

    PlaylistItem item;
    item.path = juce::File ("/m/a.mp3");
    item.gainDb = -3.5f;
    item.trimStart = 1.25;
    item.sections.add ({ "Verse, part 2", 2.5, true, 4 });
    item.sections.add ({ "  ", 3.0, false, -1 });
    item.sections.add ({ "Chorus|", 4.0, false, -1 });
    const auto line = buildPlaylistLine (item);
    // The old locale is put back before any check, so later tests run with it.
    std::locale::global (previous);

    // Gain and LOUDNESS are written with a point although the global locale uses a comma.
    EXPECT_TRUE (line.startsWith ("/m/a.mp3||0|0|-3.5|KEYSHIFT=0|TEMPO=100|LOUDNESS=0,0.000000,-15.000000|MIDIROUTES=<?xml"));
    EXPECT_TRUE (line.contains ("compressorMakeupDb=\"1.5\"")) << line;
    EXPECT_TRUE (line.contains ("</DAZOD_MIDI_ASSIGNMENTS>\\n|LIGHTMODE=0|") || line.contains ("</DAZOD_MIDI_ASSIGNMENTS>|LIGHTMODE=0|"));
    // The comma in a section name becomes a blank, a blank name is written as "Section", and "|"
    // is dropped from "Chorus|".
    EXPECT_TRUE (line.contains ("|TRIM=1.250000,0.000000|SECTIONS=2.500000,Verse  part 2,1,4;3.000000,Section,0,-1;4.000000,Chorus,0,-1|COLOR=0|DURATION=0.000000|DISPLAYNAME=a|NOTES="));
    EXPECT_TRUE (line.endsWith ("|NOTES="));
}

//==============================================================================
// The older multitrack line splits its first field at every "::"; a line of nothing but
// separators may be a megabyte long and is read in one pass.
TEST (PlaylistTextLongLines, AnOlderMultitrackLineSplitsAtEverySeparator)
{
    // 1 << 20 is 1048576 colons, a line of about a megabyte.
    const std::string separators (1 << 20, ':');
    // Leading, trailing and doubled separators give no empty stems; a line of nothing but colons
    // has no stem and no "|" and is skipped.
    const std::vector<std::pair<std::string, std::vector<const char*>>> cases {
        { "/m/a.wav::/m/b.wav|1|2|3", { "/m/a.wav", "/m/b.wav" } },
        { "::/m/a.wav::::/m/b.wav::|1|2|3", { "/m/a.wav", "/m/b.wav" } },
        { separators + "/m/a.wav" + separators + "|1|2|3", { "/m/a.wav" } },
        { separators, {} },
    };
    for (const auto& [line, stems] : cases)
    {
        SCOPED_TRACE (line.substr (0, 40));
        const auto items = parsePlaylistText (juce::StringArray (juce::String (line)), pretendFilesExist());
        if (stems.empty())
        {
            EXPECT_TRUE (items.isEmpty());
            continue;
        }
        ASSERT_EQ (items.size(), 1);
        ASSERT_EQ ((size_t) items[0].stems.size(), stems.size());
        for (size_t i = 0; i < stems.size(); ++i)
            EXPECT_EQ (items[0].stems[(int) i].path, juce::File (stems[i]));
    }
}

// A load that something newer replaced stops where it is, also inside one long line.
TEST (PlaylistTextLongLines, AStopIsHeardInsideALongLine)
{
    std::string oneLine;
    // Each line holds 100000 stems, so the parser has many chances to ask whether to stop within
    // one line.
    for (int i = 0; i < 100000; ++i)
        oneLine += "/m/s" + std::to_string (i) + ".wav::";
    juce::StringArray lines { juce::String (oneLine + "|1|2|3") };
    std::string multi ("MULTI");
    for (int i = 0; i < 100000; ++i)
        multi += "|/m/s" + std::to_string (i) + ".wav::0::S";
    lines.add (juce::String (multi + "|0|0|0"));

    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE (which == 0 ? "older multitrack line" : "MULTI line");
        auto options = pretendFilesExist();
        int asked = 0;
        // The callback answers true on its third call; asked staying at 3 shows the parser stops
        // asking once told to stop.
        options.stopRequested = [&asked] { return ++asked >= 3; };
        const auto items = parsePlaylistText (juce::StringArray (lines[which]), options);
        EXPECT_TRUE (items.isEmpty());   // stopped inside its only line, which is left out
        EXPECT_EQ (asked, 3);
    }
}

// One stray byte in one line spoils only that line: the other songs load with their
// characters, and writing the set back gives their lines the very bytes they had.
TEST (PlaylistTextLongLines, AStrayByteSpoilsOnlyItsOwnLine)
{
    juce::Array<PlaylistItem> songs;
    for (const auto* name : { "/m/Caf\xc3\xa9.mp3", "/m/b.mp3", "/m/\xe2\x82\xac uro.mp3", "/m/d.mp3" })
    {
        PlaylistItem item;
        item.path = juce::File (juce::String::fromUTF8 (name));
        item.notes = juce::String::fromUTF8 ("Notes for \xc3\xa9t\xc3\xa9");
        songs.add (item);
    }
    std::vector<std::string> lines;
    for (const auto& song : songs)
        lines.push_back (buildPlaylistLine (song).toStdString());
    // 7 is the length of "|NOTES=", so the two bytes go in front of the notes of the second song.
    const auto notesAt = lines[1].find ("|NOTES=") + 7;
    lines[1].insert (notesAt, "\xe9\xff");

    std::string file;
    // The lines are joined with CR LF and no break after the last one.
    for (const auto& line : lines)
        file += (file.empty() ? "" : "\r\n") + line;

    auto options = pretendFilesExist();
    options.readSidecarFiles = false;
    const auto loaded = parsePlaylistText (splitTextLines (decodeTextBytes (file.data(), file.size())), options);
    ASSERT_EQ (loaded.size(), 4);
    EXPECT_EQ (loaded[0].path, songs[0].path);
    EXPECT_EQ (loaded[2].path, songs[2].path);
    // The inserted bytes read as one character each, ahead of the original notes.
    EXPECT_EQ (loaded[1].notes, juce::String::fromUTF8 ("\xc3\xa9\xc3\xbf") + songs[1].notes);

    const auto written = encodeWithCrLf (buildPlaylistText (loaded));
    std::vector<std::string> writtenLines;
    for (size_t start = 0;;)
    {
        const auto end = written.find ("\r\n", start);
        writtenLines.push_back (written.substr (start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    ASSERT_EQ (writtenLines.size(), 4u);
    // The three untouched lines come back byte for byte; the second now holds its extra characters
    // as UTF-8.
    for (const size_t i : { 0u, 2u, 3u })
        EXPECT_EQ (writtenLines[i], lines[i]) << "line " << i;

    // Read again, the spoiled line now holds UTF-8 and stays as it is from then on.
    const auto again = parsePlaylistText (splitTextLines (decodeTextBytes (written.data(), written.size())), options);
    // Read a second time, the set writes back to the very same bytes.
    EXPECT_EQ (encodeWithCrLf (buildPlaylistText (again)), written);
}
