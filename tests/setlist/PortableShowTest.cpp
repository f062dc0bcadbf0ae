/*
 * Tests Portable Show packages. exportPortableShow packs a set's media, song data and playlist
 * into a zip with a manifest. unpackPortableShow checks a package and unpacks it into a
 * destination, returning playlist lines whose media paths point there and any playlist it kept
 * aside. saveUpdatesToPackage rewrites an opened package in the set's new order. Packages built
 * with ZipFile::Builder and with CraftedZip, which can damage single fields, check that escapes,
 * links, damaged entries, oversized, overlong or clashing contents are refused with a message,
 * within the limits in UnpackLimits, and that each refusal leaves the destination unchanged.
 */
#include <gtest/gtest.h>

#include "common/TextFiles.h"
#include "setlist/CheckedZip.h"
#include "setlist/CraftedZip.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/PortableShow.h"
#include "setlist/SetlistTestFiles.h"
#include "song/SongFieldFixtures.h"

#include <functional>
#include <map>
#include <unistd.h>

// Portable Show packages: a show packed and unpacked elsewhere arrives whole, and packages
// built to harm are refused without writing outside their destination.

namespace
{
// The file's bytes, for comparing two files whole.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData (bytes);
    return bytes;
}

// Seeded random bytes make every file distinct and the same on each run; the parent folder is
// created as needed.
juce::File makeMedia (const juce::File& folder, const juce::String& name, int size, int seed)
{
    juce::MemoryBlock bytes ((size_t) size);
    juce::Random random (seed);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) random.nextInt (256);
    auto f = folder.getChildFile (name);
    f.getParentDirectory().createDirectory();
    f.replaceWithData (bytes.getData(), bytes.getSize());
    return f;
}

// The media a song plays, in package order.
juce::Array<juce::File> mediaOf (const PlaylistItem& item)
{
    juce::Array<juce::File> files;
    // A song with stems is compared by its stems alone; its path, which the multitrack sets to the
    // first stem, is not added a second time.
    if (! item.stems.isEmpty())
        for (const auto& s : item.stems)
            files.add (s.path);
    else if (! item.stemFiles.isEmpty())
        files.addArray (item.stemFiles);
    else
    {
        files.add (item.path);
        // A default File means there is no companion, so nothing is added for it.
        if (item.cdgPath != juce::File())
            files.add (item.cdgPath);
    }
    return files;
}

class PortableShowPackage : public ::testing::Test
{
protected:
    // Ten songs: six plain songs, one karaoke pair, one four-stem multitrack, then copies of songs
    // 0 and 4. That gives 6 + 2 + 4 = 12 distinct media files.
    juce::Array<PlaylistItem> makeShow()
    {
        const auto src = folder.get().getChildFile ("source");
        juce::Array<PlaylistItem> songs;
        for (int i = 0; i < 6; ++i)
        {
            auto item = makeMediaFileItem (makeMedia (src, "Song " + juce::String (i) + ".mp3", 3000 + i * 100, i));
            // Key shifts cycle through -1, 0 and 1, and tempo and colour differ per song, so any
            // setting that lands on the wrong song shows in the line comparison.
            item.keyShift = i % 3 - 1;
            item.tempoPercent = 95 + i;
            item.colour = 0xff112233u + (juce::uint32) i;
            songs.add (item);
        }
        // A karaoke pair
        auto karaoke = makeMediaFileItem (makeMedia (src, "Karaoke.mp3", 4000, 20));
        karaoke.cdgPath = makeMedia (src, "Karaoke.cdg", 2400, 21);
        songs.add (karaoke);
        // A four-stem multitrack
        PlaylistItem multi;
        for (int s = 0; s < 4; ++s)
        {
            StemInfo stem;
            stem.path = makeMedia (src, "stems/stem " + juce::String (s) + ".wav", 1000 + s, 30 + s);
            stem.name = "Stem " + juce::String (s);
            stem.outputChannel = s;
            multi.stems.add (stem);
        }
        // The multitrack's path is its first stem's file.
        multi.path = multi.stems[0].path;
        multi.multitrackName = "Band Stems";
        songs.add (multi);
        // MIDI, lighting and notes; the notes quote a media path, which must stay as written.
        setEveryMidiField (songs.getReference (1), 1);
        setEveryMidiField (songs.getReference (2), 2);
        // Song 3's notes quote its own media path.
        songs.getReference (3).notes = "Backing from " + songs[3].path.getFullPathName() + "\nsecond line";
        // The same file played twice
        songs.add (songs[0]);
        // The copy at index 8 differs from song 0 only in key shift, so settings stay separate per
        // song while the file is shared.
        songs.getReference (8).keyShift = 2;
        songs.add (songs[4]);
        return songs;
    }

    ScopedTestFolder folder;
};
} // namespace

TEST_F (PortableShowPackage, AShowArrivesWithEverySettingAndEveryMediaFile)
{
    const auto songs = makeShow();
    ASSERT_EQ (songs.size(), 10);
    const auto package = folder.get().getChildFile ("out/Friday.korvushow");
    double lastProgress = 0.0;
    // The callback keeps the last progress value it is given.
    ASSERT_TRUE (PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs),
                                                  [&lastProgress] (double p) { lastProgress = p; }).wasOk());
    // Progress ends at exactly 1.0 on success.
    EXPECT_EQ (lastProgress, 1.0);

    // Only the package beside the target: no temporary file is left there.
    EXPECT_EQ (package.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    // Counting again with hidden files included catches a hidden temporary file that the previous
    // count skips.
    EXPECT_EQ (package.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    juce::ZipFile zip (package);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
    // Media names give the song number, then the media number across the package, then the role.
    // The karaoke pair, song 7, holds media 7 and 8, and the multitrack, song 8, holds media 9 to
    // 12 as stem1 to stem4. Song Data folders go by song number, so song 2, which got every MIDI
    // field, holds the automation files, and song 4 holds the notes.
    for (auto* expected : { "PortableShowInfo.txt", "playlist.txt", "Media/001_001_audio.mp3", "Media/007_007_audio.mp3",
                            "Media/007_008_cdg.cdg", "Media/008_009_stem1.wav", "Media/008_012_stem4.wav",
                            "Song Data/001/song.txt", "Song Data/002/cc-automation.txt", "Song Data/002/midi-note-automation.txt",
                            "Song Data/002/lighting-automation.txt", "Song Data/004/lyrics-and-notes.txt",
                            "Song Data/010/midi-and-mixer.xml" })
        EXPECT_TRUE (names.contains (expected)) << expected;
    // Song 9, the copy of song 1, would have been media 13; it reuses 001_001 instead.
    EXPECT_FALSE (names.contains ("Media/009_013_audio.mp3"));   // the repeated song shares its file
    // Song 1 has no notes, so no notes file is written for it.
    EXPECT_FALSE (names.contains ("Song Data/001/lyrics-and-notes.txt"));

    // Under a fresh folder elsewhere.
    const auto destination = folder.get().getChildFile ("elsewhere/Friday");
    // The destination does not exist yet.
    const auto unpacked = PortableShow::unpackPortableShow (package, destination);
    ASSERT_TRUE (unpacked.result.wasOk()) << unpacked.result.getErrorMessage();
    // Ten songs and 12 media files, matching the count traced in makeShow.
    EXPECT_TRUE (destination.getChildFile ("PortableShowInfo.txt").loadFileAsString().contains ("Songs=10\r\nMediaFiles=12\r\n"));

    const auto arrived = parsePlaylistText (unpacked.lines, fixtureReadOptions());
    ASSERT_EQ (arrived.size(), songs.size());
    for (int i = 0; i < songs.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Each media file arrives under the destination with the same bytes, compared in mediaOf's
        // order.
        const auto sent = mediaOf (songs[i]), got = mediaOf (arrived[i]);
        ASSERT_EQ (got.size(), sent.size());
        for (int m = 0; m < got.size(); ++m)
        {
            EXPECT_TRUE (got[m].isAChildOf (destination));
            EXPECT_EQ (bytesOf (got[m]), bytesOf (sent[m]));
        }

        // Every field but the media paths is the same.
        auto same = arrived[i];
        same.path = songs[i].path;
        same.cdgPath = songs[i].cdgPath;
        for (int s = 0; s < same.stems.size(); ++s)
            same.stems.getReference (s).path = songs[i].stems[s].path;
        same.stemFiles = songs[i].stemFiles;
        EXPECT_EQ (buildPlaylistLine (same), buildPlaylistLine (songs[i]));
    }
    EXPECT_EQ (arrived[3].notes, songs[3].notes);   // the quoted path stays as written
    // Both copies of song 1 resolve to the one unpacked file.
    EXPECT_EQ (arrived[8].path, arrived[0].path);

    const auto lighting = splitTextLines (destination.getChildFile ("Song Data/002/lighting-automation.txt").loadFileAsString());
    // Lighting events are written one per line, with times to six decimals, under a two-line
    // header.
    EXPECT_EQ (lighting, juce::StringArray ({ "# Dazod Lighting Automation V1", "# seconds|type|data...", "0.750000|PC|12",
                                              "31.004120|CC|20|127", "64.000000|NOTEON|16|40|127", "65.000000|NOTEOFF|16|40|0" }));
}

TEST_F (PortableShowPackage, AFailedExportLeavesTheOldPackageWholeAndNothingBehind)
{
    auto songs = makeShow();
    const auto package = folder.get().getChildFile ("Show.korvushow");
    ASSERT_TRUE (PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs)).wasOk());
    const auto before = bytesOf (package);

    // Song 7's companion file disappears, so the second export must stop at it.
    songs.getReference (6).cdgPath.deleteFile();
    const auto result = PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs));
    EXPECT_EQ (result.getErrorMessage(),
               "Portable Show export stopped because this media file is missing:\n\n" + songs[6].cdgPath.getFullPathName());
    // The earlier package is untouched byte for byte.
    EXPECT_EQ (bytesOf (package), before);
    // Only the package remains among the top-level files, so no temporary file from the failed
    // export stays behind.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1);

    // An empty set gets its own message.
    EXPECT_EQ (PortableShow::exportPortableShow (package, {}, {}).getErrorMessage(), "The current setlist is empty.");
}

TEST_F (PortableShowPackage, SaveUpdatesReplacesThePackageAndKeepsNoBackupAfterwards)
{
    auto songs = makeShow();
    const auto package = folder.get().getChildFile ("Show.korvushow");
    ASSERT_TRUE (PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs)).wasOk());

    // Swaps the multitrack to the front, so the first line and the first media entry change.
    songs.swap (0, 7);
    ASSERT_TRUE (PortableShow::saveUpdatesToPackage (package, songs, buildPlaylistText (songs)).wasOk());
    // No backup file remains beside the package once the save succeeds.
    EXPECT_FALSE (package.getSiblingFile ("Show.korvushow.dazod-save-backup").exists());
    const auto unpacked = PortableShow::unpackPortableShow (package, folder.get().getChildFile ("again"));
    ASSERT_TRUE (unpacked.result.wasOk());
    EXPECT_TRUE (unpacked.lines[0].startsWith ("MULTI|"));   // renumbered in the new order
    // The multitrack's first stem is now numbered as song 1's first media file.
    EXPECT_TRUE (folder.get().getChildFile ("again/Media/001_001_stem1.wav").existsAsFile());

    package.deleteFile();
    EXPECT_EQ (PortableShow::saveUpdatesToPackage (package, songs, buildPlaylistText (songs)).getErrorMessage(),
               "The original Portable Show is no longer available at its opened location.");
}

//==============================================================================
namespace
{
// A package made from named entries; a null text adds the file given instead.
juce::File makePackage (const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& entries,
                        const juce::Array<std::pair<juce::String, juce::File>>& files = {})
{
    juce::ZipFile::Builder builder;
    // The true flag makes each stream keep its own copy of the entry's bytes.
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, name,
                          juce::Time::getCurrentTime());
    // Adds files from disk under the given entry name; the symlink case adds its link this way.
    for (const auto& [name, f] : files)
        builder.addFile (f, 6, name);
    // FileOutputStream appends to an existing file, so the old package is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

// A manifest the unpacker accepts; the "bad first line" case shows that its first line is what is
// checked.
const juce::String manifest ("DAZOD_PORTABLE_SHOW_V1\r\nCreated by Dazod\r\n");
} // namespace

TEST_F (PortableShowPackage, PackagesBuiltToHarmAreRefusedAndWriteNothingOutside)
{
    const auto outside = folder.get().getChildFile ("outside");
    const auto destination = folder.get().getChildFile ("dest");
    const auto target = folder.get().getChildFile ("victim.txt");
    const auto link = folder.get().getChildFile ("link");
    // A link to the victim file, which the symlink case packs as Media/link.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const juce::String line ("__DAZOD_MEDIA__/Media/a.mp3||0|0|0");
    // A random name, so the check for a folder made in the real home folder cannot match anything
    // already there.
    const auto homeProbe = "dazod-probe-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto homeFolder = juce::File ("~").getChildFile (homeProbe);

    struct Case { const char* name; std::vector<std::pair<juce::String, juce::String>> entries; bool withLink; const char* message; };
    // Each case names the message it expects, and an empty message means the package opens. The
    // "home folder" case must unpack into a folder literally named "~" under the destination.
    const Case cases[] {
        { "parent", { { "PortableShowInfo.txt", manifest }, { "playlist.txt", line }, { "../outside/evil.txt", "x" } }, false,
          "The Portable Show contains an entry that Dazod will not unpack:\n\n../outside/evil.txt" },
        { "absolute", { { "/tmp/evil.txt", "x" } }, false, "The Portable Show contains an entry that Dazod will not unpack:\n\n/tmp/evil.txt" },
        { "symlink", { { "PortableShowInfo.txt", manifest } }, true, "The Portable Show contains an entry that Dazod will not unpack:\n\nMedia/link" },
        { "no playlist", { { "PortableShowInfo.txt", manifest }, { "Media/a.mp3", "x" } }, false,
          "This archive does not contain a valid Dazod Portable Show manifest." },
        { "bad first line", { { "PortableShowInfo.txt", "SOMETHING_ELSE\r\n" }, { "playlist.txt", line }, { "Media/a.mp3", "x" } }, false,
          "This archive does not contain a valid Dazod Portable Show manifest." },
        { "unresolved", { { "PortableShowInfo.txt", manifest }, { "playlist.txt", "__DAZOD_MEDIA__/Media/gone.mp3||0|0|0" } }, false,
          "At least one Portable Show media reference could not be resolved." },
        { "escaping reference", { { "PortableShowInfo.txt", manifest }, { "playlist.txt", "__DAZOD_MEDIA__/../victim.txt||0|0|0" } }, false,
          "At least one Portable Show media reference could not be resolved." },
        { "foreign path", { { "PortableShowInfo.txt", manifest }, { "playlist.txt", target.getFullPathName() + "||0|0|0" } }, false,
          "At least one Portable Show media reference could not be resolved." },
        // "~" starts a folder name inside the destination, never the home folder.
        { "home folder", { { "PortableShowInfo.txt", manifest }, { "playlist.txt", "__DAZOD_MEDIA__/~/" + homeProbe + "/a.mp3||0|0|0" },
                           { "~/" + homeProbe + "/a.mp3", "x" } }, false, "" },
    };

    target.replaceWithText ("untouched");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts with no destination folder at all.
        destination.deleteRecursively();
        juce::Array<std::pair<juce::String, juce::File>> files;
        if (c.withLink)
            files.add ({ "Media/link", link });
        // The package is rebuilt for each case under the same name; makePackage deletes the
        // previous one first.
        const auto package = makePackage (folder.get().getChildFile ("p.korvushow"), c.entries, files);
        const auto unpacked = PortableShow::unpackPortableShow (package, destination);
        EXPECT_EQ (unpacked.result.getErrorMessage(), c.message);
        // Lines come back exactly when there is no error.
        EXPECT_EQ (unpacked.lines.isEmpty(), juce::String (c.message).isNotEmpty());
        // Only the home-folder case returns a line, and it must point under the destination's "~"
        // folder.
        if (unpacked.lines.size() == 1)
            EXPECT_TRUE (unpacked.lines[0].startsWith (destination.getFullPathName() + "/~/" + homeProbe + "/a.mp3|"));
        EXPECT_FALSE (outside.exists());
        EXPECT_FALSE (homeFolder.exists()) << "nothing is made in the home folder";
        // The link's target keeps its text, so nothing was written through the link.
        EXPECT_EQ (target.loadFileAsString(), "untouched");
    }
    // Removes the probe folder in case any case made it, so no run leaves it behind.
    homeFolder.deleteRecursively();

    // A missing package and a file that is not a zip each get their own message.
    EXPECT_EQ (PortableShow::unpackPortableShow (folder.get().getChildFile ("none.korvushow"), destination).result.getErrorMessage(),
               "The selected Portable Show file is not available.");
    const auto notZip = folder.makeFile ("plain.korvushow", "not a zip");
    EXPECT_EQ (PortableShow::unpackPortableShow (notZip, destination).result.getErrorMessage(),
               "The selected file is not a valid Dazod Portable Show.");
}

TEST_F (PortableShowPackage, AnArchiveThatWouldFillTheDiskIsRefused)
{
    // 32 MB of zeros packs into a few kilobytes.
    const juce::String zeros = juce::String::repeatedString ("0", 32 * 1024 * 1024);
    // 32 MB of one repeated character packs small; the assert checks the package really is under 1
    // MB.
    const auto bomb = makePackage (folder.get().getChildFile ("bomb.korvushow"),
                                   { { "PortableShowInfo.txt", manifest }, { "Media/a.mp3", zeros } });
    ASSERT_LT (bomb.getSize(), 1024 * 1024);

    PortableShow::UnpackLimits limits;
    // 8 MB is well under the 32 MB the entry unpacks to.
    limits.maxTotalBytes = 8 * 1024 * 1024;
    const auto destination = folder.get().getChildFile ("dest");
    const auto unpacked = PortableShow::unpackPortableShow (bomb, destination, limits);
    EXPECT_EQ (unpacked.result.getErrorMessage(), "The Portable Show would unpack to more than "
                                                       + juce::File::descriptionOfSizeInBytes (limits.maxTotalBytes)
                                                       + "; Dazod will not unpack it.");
    // The entry was refused before it was written.
    EXPECT_FALSE (destination.getChildFile ("Media/a.mp3").exists());

    // Limits go back to their defaults, then a cap of one entry is set against a package of two;
    // only the start of the message is checked.
    limits = {};
    limits.maxEntries = 1;
    EXPECT_TRUE (PortableShow::unpackPortableShow (bomb, destination, limits).result.getErrorMessage().startsWith (
        "The Portable Show holds more than 1 files"));
}

TEST (PortableShowNames, MediaNamesAndSongFolderNames)
{
    // Three-digit song and media numbers, then the role; the extension keeps its case.
    EXPECT_EQ (PortableShow::makeMediaName (1, 1, "audio", juce::File ("/a/Song.MP3")), "001_001_audio.MP3");
    // Numbers longer than three digits are kept whole, and a file with no extension gets none.
    EXPECT_EQ (PortableShow::makeMediaName (1002, 3, "stem2", juce::File ("/a/noext")), "1002_003_stem2");

    ScopedTestFolder folder;
    // Folders are matched to songs by number. "002" has no name after it and "003 -  " has only
    // spaces, so only song 1 gains a name.
    for (auto* name : { "001 - Opening Song", "002", "003 -  " })
        folder.get().getChildFile (name).createDirectory();
    juce::StringArray lines { "/a.mp3||0|0|0|KEYSHIFT=0|NOTES=x", "/b.mp3||0|0|0|DISPLAYNAME=Kept|NOTES=", "/c.mp3||0|0|0" };
    // Each line gets the display name from its song's folder, unless it already has a DISPLAYNAME.
    PortableShow::applySongFolderNames (lines, folder.get());
    // The new name goes in before NOTES.
    EXPECT_EQ (lines[0], "/a.mp3||0|0|0|KEYSHIFT=0|DISPLAYNAME=Opening Song|NOTES=x");
    // A song that already has a display name keeps it.
    EXPECT_EQ (lines[1], "/b.mp3||0|0|0|DISPLAYNAME=Kept|NOTES=");
    EXPECT_EQ (lines[2], "/c.mp3||0|0|0");
}

//==============================================================================
namespace
{
std::string letters (int count, int seed)
{
    // Seeded random lowercase letters, so the text is the same on every run.
    juce::Random random (seed);
    std::string text ((size_t) count, ' ');
    for (auto& c : text)
        c = (char) ('a' + random.nextInt (26));
    return text;
}

// A whole show of one song, whose media entry the test may damage.
std::vector<CraftedZip::Entry> oneSongShow (const CraftedZip::Entry& media)
{
    // The manifest, the playlist, then the media entry the case provides.
    return { { "PortableShowInfo.txt", "DAZOD_PORTABLE_SHOW_V1\r\nCreated by Dazod\r\n" },
             { "playlist.txt", "__DAZOD_MEDIA__/Media/a.mp3||0|0|0" },
             media };
}

// Every file below the folder with its text, for checking that a refusal changed nothing.
std::map<juce::String, juce::String> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::String> contents;
    // FollowSymlinks::no keeps a linked folder's contents out of the snapshot, and folders are
    // recorded by name so an added empty folder also shows up.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        contents[f.getRelativePathFrom (folder)] = f.isDirectory() ? juce::String ("<folder>") : f.loadFileAsString();
    return contents;
}
} // namespace

// A package damaged in transit (or made to look whole) fails the open, names the damaged file
// and leaves the destination as it was.
TEST_F (PortableShowPackage, ADamagedEntryFailsTheOpenNamesItAndChangesNothing)
{
    // 20000 random letters for the media entry.
    const auto song = letters (20000, 3);
    const auto destination = folder.get().getChildFile ("dest");
    const auto damaged = "The Portable Show is damaged: its file \"Media/a.mp3\" does not unpack whole. Dazod did not open it.";

    using Entry = CraftedZip::Entry;
    struct Case { const char* name; std::vector<Entry> entries; juce::String message; };
    // Each case alters one part of the media entry, as its label says; an empty message means the
    // package must open.
    const Case cases[] = {
        { "whole", oneSongShow ({ "Media/a.mp3", song }), "" },
        { "stored whole", oneSongShow ({ "Media/a.mp3", song, false }), "" },
        { "local header past the end", oneSongShow ({ "Media/a.mp3", song, true, 0, -1, -1, 0x7fffff00 }), damaged },
        { "unknown packing", oneSongShow ({ "Media/a.mp3", song, true, 0, 14 }), damaged },
        { "flipped packed bytes", oneSongShow ({ "Media/a.mp3", song, true, 0, -1, -1, -1, 40 }), damaged },
        { "flipped stored bytes", oneSongShow ({ "Media/a.mp3", song, false, 0, -1, -1, -1, 40 }), damaged },
        { "wrong CRC", oneSongShow ({ "Media/a.mp3", song, true, 1 }), damaged },
        { "declares less than it holds", oneSongShow ({ "Media/a.mp3", song, true, 0, -1, 100 }), damaged },
        { "declares more than it holds", oneSongShow ({ "Media/a.mp3", song, true, 0, -1, 30000 }), damaged },
        { "two entries share one stream", [&]
          {
              auto entries = oneSongShow ({ "Media/a.mp3", song });
              Entry twin { "Media/b.mp3", song };
              // A second entry shares the first media entry's packed data, which the unpacker must
              // refuse.
              twin.sharesStreamOf = 2;
              entries.push_back (twin);
              return entries;
          }(), damaged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        destination.deleteRecursively();
        // The destination already holds an older copy of the media and an unrelated file, which a
        // refusal must leave as they were.
        ASSERT_TRUE (destination.getChildFile ("Media").createDirectory().wasOk());
        ASSERT_TRUE (destination.getChildFile ("Media/a.mp3").replaceWithText ("the copy from last night"));
        ASSERT_TRUE (destination.getChildFile ("keep.txt").replaceWithText ("keep"));
        const auto before = contentsOf (destination);

        // The package is rewritten for each case under one name.
        const auto package = CraftedZip::write (folder.get().getChildFile ("show.korvushow"), c.entries);
        const auto unpacked = PortableShow::unpackPortableShow (package, destination);
        EXPECT_EQ (unpacked.result.getErrorMessage(), c.message);
        if (c.message.isEmpty())
        {
            // A whole package replaces the older copy with the song's bytes.
            EXPECT_TRUE (destination.getChildFile ("Media/a.mp3").loadFileAsString() == juce::String (song));
            EXPECT_EQ (unpacked.lines.size(), 1);
        }
        else
        {
            EXPECT_TRUE (unpacked.lines.isEmpty());
            EXPECT_EQ (contentsOf (destination), before) << "a refused package changes nothing and leaves nothing";
        }
    }
}

// Archives built to fill the disk: refused before they are unpacked, against the free space
// of the destination and a packing no real media has; nothing stays behind.
TEST_F (PortableShowPackage, ZipBombsAreRefusedBeforeTheyFillTheDisk)
{
    const auto destination = folder.get().getChildFile ("dest");
    // 4 MB of zero bytes; the assert checks that it packs below 64 KB.
    const std::string zeros (4 * 1024 * 1024, '\0');   // packs into a few kilobytes
    const auto bomb = CraftedZip::write (folder.get().getChildFile ("bomb.korvushow"), oneSongShow ({ "Media/a.mp3", zeros }));
    ASSERT_LT (bomb.getSize(), 64 * 1024);

    struct Case { const char* name; PortableShow::UnpackLimits limits; juce::String messageStart; };
    // lowFloor drops ratioFloorBytes to 1 MB, so the 4 MB entry comes under the packing check.
    // ordinary keeps the defaults, under which this package opens.
    PortableShow::UnpackLimits lowFloor, noRoom, ordinary;
    lowFloor.ratioFloorBytes = 1024 * 1024;
    // Asks to leave 1 GiB more free space than the volume has, so no package can pass.
    noRoom.spareBytes = destination.getParentDirectory().getBytesFreeOnVolume() + ((juce::int64) 1 << 30);
    const Case cases[] = {
        { "a packing no media has", lowFloor, "The Portable Show declares far more data than it holds; Dazod will not unpack it." },
        { "more than the disk can spare", noRoom, "The Portable Show needs " },
        { "small enough to pass", ordinary, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        destination.deleteRecursively();
        const auto unpacked = PortableShow::unpackPortableShow (bomb, destination, c.limits);
        EXPECT_TRUE (unpacked.result.getErrorMessage().startsWith (c.messageStart)) << unpacked.result.getErrorMessage();
        EXPECT_EQ (unpacked.result.wasOk(), c.messageStart.isEmpty());
        EXPECT_EQ (destination.getChildFile ("Media/a.mp3").exists(), c.messageStart.isEmpty());
        if (c.messageStart.isNotEmpty())
            EXPECT_EQ (destination.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
    }
}

// More entries than a 16-bit count holds: the whole directory is read, so the cap refuses
// the package instead of opening its first entries as if they were all.
TEST_F (PortableShowPackage, AnEntryCountPastSixteenBitsIsReadWholeAndCapped)
{
    auto entries = oneSongShow ({ "Media/a.mp3", "song" });
    // 65540 empty entries plus the show's three make 65543, more than a 16-bit count of 65535 can
    // hold.
    for (int i = 0; i < 65540; ++i)
        entries.push_back ({ "e/" + juce::String (i), "", false });
    const auto package = CraftedZip::write (folder.get().getChildFile ("many.korvushow"), entries);
    // Sixty-five thousand empty stored entries still make a package under 16 MB.
    ASSERT_LT (package.getSize(), 16 * 1024 * 1024);

    PortableShow::UnpackLimits limits;
    // A cap of 65536 is beyond any 16-bit count, so only a reader that counts every entry can
    // refuse this package.
    limits.maxEntries = 65536;
    const auto destination = folder.get().getChildFile ("dest");
    EXPECT_EQ (PortableShow::unpackPortableShow (package, destination, limits).result.getErrorMessage(),
               "The Portable Show holds more than 65536 files; Dazod will not unpack it.");
    // Neither the playlist nor any of the extra entries was unpacked.
    EXPECT_FALSE (destination.getChildFile ("playlist.txt").exists());
    EXPECT_FALSE (destination.getChildFile ("e").exists());
}

// A package whose directory only a ZIP64 end record places is read whole, and capped as well.
TEST_F (PortableShowPackage, AZip64EndRecordIsReadAndItsEntriesCounted)
{
    // The same one-song show, written with a ZIP64 end record.
    const auto package = CraftedZip::write (folder.get().getChildFile ("zip64.korvushow"), oneSongShow ({ "Media/a.mp3", "song" }), -1, true);
    const auto destination = folder.get().getChildFile ("dest");
    const auto unpacked = PortableShow::unpackPortableShow (package, destination);
    EXPECT_TRUE (unpacked.result.wasOk()) << unpacked.result.getErrorMessage();
    EXPECT_EQ (unpacked.lines.size(), 1);
    EXPECT_EQ (destination.getChildFile ("Media/a.mp3").loadFileAsString(), "song");

    PortableShow::UnpackLimits limits;
    limits.maxEntries = 2;
    // Three entries against a cap of two.
    EXPECT_EQ (PortableShow::unpackPortableShow (package, folder.get().getChildFile ("dest2"), limits).result.getErrorMessage(),
               "The Portable Show holds more than 2 files; Dazod will not unpack it.");
}

// A refusal quotes an entry name at most 80 characters long.
TEST_F (PortableShowPackage, ARefusalShortensALongEntryName)
{
    // 5090 letters and two parent steps: the name is refused for the escape and is long enough to
    // need shortening.
    const auto name = juce::String::repeatedString ("a", 5090) + "/../../x";
    const auto package = CraftedZip::write (folder.get().getChildFile ("long.korvushow"), oneSongShow ({ name, "x" }));
    const auto message = PortableShow::unpackPortableShow (package, folder.get().getChildFile ("dest")).result.getErrorMessage();
    // 77 letters plus "..." make the 80 characters.
    EXPECT_EQ (message, "The Portable Show contains an entry that Dazod will not unpack:\n\n"
                            + juce::String::repeatedString ("a", 77) + "...");
}

// Clashes between the package's paths, or with what the destination already holds, are found
// before the first file moves into place: a refused package changes nothing there, and a
// destination in the way is named as the cause rather than the package.
TEST_F (PortableShowPackage, ClashesAreFoundBeforeAnyFileIsReplaced)
{
    const auto destination = folder.get().getChildFile ("dest");
    const auto elsewhere = folder.get().getChildFile ("elsewhere");
    // The message for a file or link standing where the package needs a folder.
    const auto notAFolder = [] (const char* name)
    {
        return "The destination folder holds \"" + juce::String (name)
               + "\" as a file or a link where the Portable Show needs a folder of that name. Dazod did not unpack it there.";
    };
    // The message for a package entry refused on its own, naming the entry.
    const auto refused = [] (const char* name)
    {
        return "The Portable Show contains an entry that Dazod will not unpack:\n\n" + juce::String (name);
    };

    using Entry = CraftedZip::Entry;
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::vector<Entry> extra;
        juce::String message;
    };
    // The first three cases put something in the destination that is in the package's way; the
    // next three put the clash inside the package itself.
    const Case cases[] = {
        { "Media is a link to a folder", [&] {
              // Media becomes a link to a folder outside the destination.
              ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(),
                                    destination.getChildFile ("Media").getFullPathName().toRawUTF8()), 0);
          }, {}, notAFolder ("Media") },
        { "Media is a file", [&] { destination.getChildFile ("Media").replaceWithText ("notes"); }, {}, notAFolder ("Media") },
        { "a folder where a file goes", [&] { destination.getChildFile ("playlist.txt/inner.txt").create(); }, {},
          "The destination folder holds a folder \"playlist.txt\" where the Portable Show needs a file of that name. "
          "Dazod did not unpack it there." },
        { "a file that is also a folder", [] {}, { { "x", "file" }, { "x/b.mp3", "inside" } }, refused ("x") },
        { "a folder entry of a file's name", [] {}, { { "y/", "", false }, { "y", "file" } }, refused ("y") },
        { "a file named dot", [] {}, { { ".", "file" } }, refused (".") },
        { "no clash", [] {}, { { "z/c.mp3", "c" } }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        destination.deleteRecursively();
        elsewhere.deleteRecursively();
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
        ASSERT_TRUE (destination.createDirectory().wasOk());
        // An old manifest and an unrelated file, which a refusal must leave as they were.
        ASSERT_TRUE (destination.getChildFile ("PortableShowInfo.txt").replaceWithText ("the show from last night"));
        ASSERT_TRUE (destination.getChildFile ("keep.txt").replaceWithText ("keep"));
        // Runs after the base content is made, so the case's obstacle sits beside it.
        c.prepare();
        const auto before = contentsOf (destination);

        auto entries = oneSongShow ({ "Media/a.mp3", "song" });
        entries.insert (entries.end(), c.extra.begin(), c.extra.end());
        const auto package = CraftedZip::write (folder.get().getChildFile ("show.korvushow"), entries);
        const auto unpacked = PortableShow::unpackPortableShow (package, destination);
        EXPECT_EQ (unpacked.result.getErrorMessage(), c.message);
        // Whatever the outcome, nothing reaches the folder the link points to.
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing goes through a link";
        if (c.message.isEmpty())
            EXPECT_EQ (destination.getChildFile ("z/c.mp3").loadFileAsString(), "c");
        else
            EXPECT_EQ (contentsOf (destination), before) << "a refused package changes nothing";
    }
}

// The entry cap is checked while the directory is walked: a package past it is refused at the
// entry beyond the cap, before the rest of its directory (broken here) is read.
TEST_F (PortableShowPackage, ThePackageIsRefusedAtTheEntryPastTheCap)
{
    auto entries = oneSongShow ({ "Media/a.mp3", "song" });
    entries.push_back ({ "Media/b.mp3", "b" });
    entries.push_back ({ "Media/c.mp3", "c" });
    // Five entries: the show's three plus b.mp3 and c.mp3.
    auto bytes = CraftedZip::build (entries);
    // Breaks one directory header beyond the third entry, so a cap of three stops before reaching
    // it and a cap of five reaches it.
    CraftedZip::breakDirectoryHeader (bytes, 4);
    const auto package = folder.get().getChildFile ("many.korvushow");
    ASSERT_TRUE (package.replaceWithData (bytes.getData(), bytes.getSize()));

    PortableShow::UnpackLimits limits;
    limits.maxEntries = 3;
    const auto destination = folder.get().getChildFile ("dest");
    EXPECT_EQ (PortableShow::unpackPortableShow (package, destination, limits).result.getErrorMessage(),
               "The Portable Show holds more than 3 files; Dazod will not unpack it.");
    // Nothing was created in the destination.
    EXPECT_EQ (destination.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // With five entries allowed, the walk reaches the broken header and the package is refused as
    // not an archive.
    limits.maxEntries = 5;   // the broken header is reached: the package is no archive
    EXPECT_EQ (PortableShow::unpackPortableShow (package, destination, limits).result.getErrorMessage(),
               "The selected file is not a valid Dazod Portable Show.");
}

// Sizes and offsets given in the ZIP64 extra field are read from it; a field cut short leaves
// the entry unreadable, as damaged.
TEST_F (PortableShowPackage, SizesInTheZip64ExtraFieldAreRead)
{
    const auto song = letters (5000, 9);
    const auto destination = folder.get().getChildFile ("dest");
    // extraBytes is the number of bytes of ZIP64 extra field the media entry carries.
    struct Case { const char* name; int extraBytes; bool deflated; juce::String message; };
    // Each ZIP64 value takes eight bytes, so 24 holds both sizes and the offset, 16 loses the
    // offset, and 0 holds none.
    const Case cases[] = {
        { "all three fields", 24, true, "" },
        { "all three fields, stored", 24, false, "" },
        { "offset cut off", 16, true, "The Portable Show is damaged: its file \"Media/a.mp3\" does not unpack whole. Dazod did not open it." },
        { "empty field", 0, true, "The Portable Show is damaged: its file \"Media/a.mp3\" does not unpack whole. Dazod did not open it." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        destination.deleteRecursively();
        CraftedZip::Entry media { "Media/a.mp3", song, c.deflated };
        media.zip64ExtraBytes = c.extraBytes;
        const auto package = CraftedZip::write (folder.get().getChildFile ("wide.korvushow"), oneSongShow (media));
        const auto unpacked = PortableShow::unpackPortableShow (package, destination);
        EXPECT_EQ (unpacked.result.getErrorMessage(), c.message);
        // The media arrives whole exactly when no message is expected.
        EXPECT_EQ (destination.getChildFile ("Media/a.mp3").loadFileAsString() == juce::String (song), c.message.isEmpty());
    }
}

// An open either completes or leaves the folder as it was: a name the file system cannot hold
// is named as the cause before anything moves, a playlist already in the folder is never
// replaced, and a package refused after its files moved in takes them out again and puts back
// what they replaced.
TEST_F (PortableShowPackage, AnOpenThatCannotCompleteLeavesTheFolderAsItWas)
{
    const auto destination = folder.get().getChildFile ("dest");
    // The message for a name the file system cannot hold, quoting the name in shortened form.
    const auto tooLong = [] (const juce::String& name)
    {
        return "The Portable Show holds a file or folder whose name is longer than the destination's file system allows:\n\n"
               + ZipEntryNames::shortened (name) + "\n\nDazod did not unpack it.";
    };
    // A single 300-character file name, past the 255-byte name limit common to Linux file systems.
    const auto longName = "Media/" + juce::String::repeatedString ("n", 300) + ".mp3";
    juce::String longPath = "Media";
    // Adds 199-character folders until the path passes 5000 characters: "Media" plus 25 steps of
    // 200 makes 5005, past the 4096-byte path limit on Linux.
    while (longPath.length() < 5000)
        longPath << "/" << juce::String::repeatedString ("p", 199);
    longPath << "/x.mp3";

    using Entry = CraftedZip::Entry;
    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        bool playlistThere;
        juce::String message;
    };
    // Puts the extra entry third, ahead of the media entry.
    auto withExtra = [] (Entry extra)
    {
        auto entries = oneSongShow ({ "Media/a.mp3", "song" });
        entries.insert (entries.begin() + 2, extra);   // before the media, so that files move in first
        return entries;
    };
    const Case cases[] = {
        { "a name longer than the file system allows", withExtra ({ longName, "x" }), false, tooLong (longName) },
        { "a path longer than the system allows", withExtra ({ longPath, "x" }), false, tooLong (longPath) },
        { "a playlist already in the folder, and the manifest found wrong after the moves",
          { { "PortableShowInfo.txt", "NOT A SHOW" }, { "playlist.txt", "__DAZOD_MEDIA__/Media/a.mp3||0|0|0" },
            { "Media/a.mp3", "song" } },
          true, "This archive does not contain a valid Dazod Portable Show manifest." },
        { "a manifest found wrong after the moves",
          { { "PortableShowInfo.txt", "NOT A SHOW" }, { "playlist.txt", "__DAZOD_MEDIA__/Media/a.mp3||0|0|0" },
            { "Media/a.mp3", "song" }, { "Media/new/b.mp3", "b" } },
          false, "This archive does not contain a valid Dazod Portable Show manifest." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        destination.deleteRecursively();
        ASSERT_TRUE (destination.getChildFile ("Media").createDirectory().wasOk());
        ASSERT_TRUE (destination.getChildFile ("Media/a.mp3").replaceWithText ("the copy from last night"));
        ASSERT_TRUE (destination.getChildFile ("keep.txt").replaceWithText ("keep"));
        // In the first wrong-manifest case, a playlist of the user's already sits in the folder.
        if (c.playlistThere)
            ASSERT_TRUE (destination.getChildFile ("playlist.txt").replaceWithText ("my own setlist"));
        const auto before = contentsOf (destination);

        const auto package = CraftedZip::write (folder.get().getChildFile ("show.korvushow"), c.entries);
        const auto unpacked = PortableShow::unpackPortableShow (package, destination);
        EXPECT_EQ (unpacked.result.getErrorMessage(), c.message);
        // No case returns any lines.
        EXPECT_TRUE (unpacked.lines.isEmpty());
        EXPECT_EQ (contentsOf (destination), before) << "the folder is as it was, with nothing left behind";
    }
}

// A playlist the folder held before an import that completes is kept beside it, under a name of
// its own, never replaced without a word.
TEST_F (PortableShowPackage, AnImportKeepsThePlaylistTheFolderHeld)
{
    const auto destination = folder.get().getChildFile ("dest");
    ASSERT_TRUE (destination.createDirectory().wasOk());
    ASSERT_TRUE (destination.getChildFile ("playlist.txt").replaceWithText ("my own setlist"));
    // The usual kept name is already taken, so the new copy needs a suffix.
    ASSERT_TRUE (destination.getChildFile ("playlist.txt.before-import").replaceWithText ("kept last time"));

    const auto package = CraftedZip::write (folder.get().getChildFile ("show.korvushow"), oneSongShow ({ "Media/a.mp3", "song" }));
    // An import into a folder that already holds a playlist.
    const auto unpacked = PortableShow::unpackPortableShow (package, destination);
    ASSERT_TRUE (unpacked.result.wasOk()) << unpacked.result.getErrorMessage();
    // The next free name, ending in "-2", keeps the user's playlist.
    EXPECT_EQ (unpacked.keptPlaylist, destination.getChildFile ("playlist.txt.before-import-2"));
    EXPECT_EQ (unpacked.keptPlaylist.loadFileAsString(), "my own setlist");
    EXPECT_EQ (destination.getChildFile ("playlist.txt.before-import").loadFileAsString(), "kept last time");
    EXPECT_TRUE (destination.getChildFile ("playlist.txt").loadFileAsString().startsWith ("__DAZOD_MEDIA__"));
    // The ".*" pattern counts hidden entries only, so none remain from staging.
    EXPECT_EQ (destination.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "no staging left";
}
