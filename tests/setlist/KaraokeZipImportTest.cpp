/*
 * Tests the karaoke ZIP import: the entry-path check that keeps unpacked files inside the import
 * folder, the pairing of MP3 and CDG entries into songs, the refusal of unsafe or oversized
 * archives, the skipping of damaged ones, and the helpers that sort dropped media files. Archives
 * are made three ways: with the JUCE builder (buildZip), byte by byte (buildRawZip) for attributes
 * and declared sizes the builder never writes, and through CraftedZip for finer damage.
 * importMediaFiles reports a refusal with a reason and the archive's name, while a damaged archive
 * is skipped without a message; the tests check that neither leaves an import folder behind.
 */
#include <gtest/gtest.h>

#include "setlist/CraftedZip.h"
#include "setlist/KaraokeZipImport.h"
#include "setlist/MediaImport.h"
#include "setlist/SetlistTestFiles.h"

#include <sys/stat.h>

namespace
{
struct Entry
{
    juce::String name;
    juce::String data;
};

// A ZIP made the ordinary way.
juce::File buildZip (const juce::File& file, const std::vector<Entry>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (e.data.toRawUTF8(), e.data.getNumBytesAsUTF8(), true), 6, e.name,
                          juce::Time::getCurrentTime());
    juce::FileOutputStream out (file);
    // Moving to the start and truncating drops any earlier content, because FileOutputStream opens
    // an existing file at its end.
    out.setPosition (0);
    out.truncate();
    // A failed write is reported through EXPECT, and the file is returned either way.
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return file;
}

// A stored (uncompressed) entry written byte by byte, so that a test can give it the
// attributes or sizes that the builder never writes.
struct RawEntry
{
    juce::String name;
    juce::String data;
    // Written only into the central directory; the high 16 bits carry a Unix file mode because the
    // directory record says the entry was made on Unix.
    juce::uint32 externalAttributes = 0;
    juce::int64 declaredSize = -1;   // -1: the data's size
};

// Writes each entry's local header and data into out while gathering its central-directory record
// in directory, then appends the directory and the end-of-central-directory record that points
// back to it. The true byte count goes in the compressed-size field and declaredSize, when set, in
// the uncompressed-size field of both headers, which is how a test makes an entry claim more or
// less than it holds.
juce::File buildRawZip (const juce::File& file, const std::vector<RawEntry>& entries)
{
    juce::MemoryOutputStream out, directory;
    for (const auto& e : entries)
    {
        // Taken before the local header is written, so the directory record can point at where the
        // entry starts.
        const auto offset = (juce::uint32) out.getPosition();
        const auto size = (juce::uint32) e.data.getNumBytesAsUTF8();
        // The huge case declares 3 << 30 = 3,221,225,472 bytes for a one-byte entry, which still
        // fits the 32-bit field.
        const auto declared = e.declaredSize >= 0 ? (juce::uint32) e.declaredSize : size;
        const auto nameLength = (juce::uint16) e.name.getNumBytesAsUTF8();
        // A stored entry's CRC covers its raw bytes, so the true data always matches its checksum.
        const auto crc = (int) CraftedZip::crc32 (e.data.toStdString());

        // Local file header signature, as the ZIP format defines it.
        out.writeInt (0x04034b50);
        out.writeShort (20); out.writeShort (0); out.writeShort (0);    // version, flags, stored
        out.writeShort (0); out.writeShort (0x21);                         // time, date
        // CRC, compressed size (the true count) and uncompressed size (the declared one).
        out.writeInt (crc); out.writeInt ((int) size); out.writeInt ((int) declared);
        // Name length, then zero extra-field length, so the name runs straight into the data.
        out.writeShort ((short) nameLength); out.writeShort (0);
        out.write (e.name.toRawUTF8(), nameLength);
        out.write (e.data.toRawUTF8(), size);

        // Central-directory record: the same fields again, plus the host and attribute fields and
        // the local header's offset.
        directory.writeInt (0x02014b50);
        directory.writeShort (0x0314); directory.writeShort (20);          // made on Unix, needed
        directory.writeShort (0); directory.writeShort (0);                // flags, stored
        directory.writeShort (0); directory.writeShort (0x21);
        directory.writeInt (crc); directory.writeInt ((int) size); directory.writeInt ((int) declared);
        directory.writeShort ((short) nameLength);
        // Extra-field length, comment length, disk number and internal attributes, all zero.
        directory.writeShort (0); directory.writeShort (0); directory.writeShort (0); directory.writeShort (0);
        directory.writeInt ((int) e.externalAttributes);
        directory.writeInt ((int) offset);
        directory.write (e.name.toRawUTF8(), nameLength);
    }

    // Taken before the directory is appended, because the end record must say where the directory
    // starts.
    const auto directoryOffset = (juce::uint32) out.getPosition();
    out << directory.getMemoryBlock();
    // End record: zero disk numbers, the entry count twice (this disk and in total), the
    // directory's size and offset, and an empty comment.
    out.writeInt (0x06054b50);
    out.writeShort (0); out.writeShort (0);
    out.writeShort ((short) entries.size()); out.writeShort ((short) entries.size());
    out.writeInt ((int) directory.getDataSize());
    out.writeInt ((int) directoryOffset);
    out.writeShort (0);

    // Replaces any earlier file of the same name with the whole archive in one write.
    EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    return file;
}

constexpr juce::uint32 symbolicLinkAttributes = 0xA1FF0000;   // S_IFLNK | 0777 in the high half

// A default File, which is what an MP3 without a paired CDG has, maps to an empty string to match
// the expected empty paths.
juce::String relative (const juce::File& file, const juce::File& folder)
{
    return file == juce::File() ? juce::String() : file.getRelativePathFrom (folder);
}

// archive names files beside ImportedKaraoke, never inside it, so the child counts of importRoot
// in the tests below see only import folders.
class KaraokeZip : public ::testing::Test
{
protected:
    juce::File importRoot() const { return folder.get().getChildFile ("ImportedKaraoke"); }
    juce::File archive (const juce::String& name) const { return folder.get().getChildFile (name); }

    ScopedTestFolder folder;
};
} // namespace

// The table shows the rule: backslashes become '/', '.' and empty segments drop out, and an entry
// that climbs above the root, is absolute, starts with a separator or a drive letter, or is empty
// yields an empty string; names that merely start with '~' or '..' stay unchanged.
TEST (KaraokeZipEntryPath, StaysInsideTheImportFolder)
{
    struct Case { const char* entry; const char* path; };
    const Case cases[] = {
        { "Song.mp3", "Song.mp3" },
        { "Disc 1/Song.mp3", "Disc 1/Song.mp3" },
        { "./Disc//Song.mp3", "Disc/Song.mp3" },
        { "Disc\\Song.mp3", "Disc/Song.mp3" },
        { "Disc/", "Disc" },
        { "./", "." },
        { "~/Song.mp3", "~/Song.mp3" },
        { "..foo.mp3", "..foo.mp3" },
        { "../x.mp3", "" },
        { "Disc/../../x.mp3", "" },
        { "Disc/..", "" },
        { "..\\x.mp3", "" },
        { "/etc/x.mp3", "" },
        { "\\x.mp3", "" },
        { "C:\\x.mp3", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KaraokeZipImport::safeRelativePath (c.entry), juce::String (c.path)) << c.entry;
}

TEST_F (KaraokeZip, PairsMp3AndCdgByNameIgnoringCaseAndFolders)
{
    buildZip (archive ("Karaoke.zip"), { { "Tracks/Song.MP3", "mp3 a" }, { "Graphics/song.cdg", "cdg a" },
                                         { "Other.mp3", "mp3 b" }, { "Lone.cdg", "cdg c" }, { "readme.txt", "x" },
                                         { "A/Twin.mp3", "mp3 c" }, { "A/twin.CDG", "cdg d" },
                                         { "B/TWIN.mp3", "mp3 d" }, { "B/Twin.cdg", "cdg e" } });

    // The third argument is the number the import folder's name carries, as the prefix check below
    // shows.
    const auto result = KaraokeZipImport::importArchive (archive ("Karaoke.zip"), importRoot(), 1700000000123);
    ASSERT_TRUE (result.refusal.isEmpty());
    ASSERT_TRUE (result.folder.isAChildOf (importRoot()));
    EXPECT_TRUE (result.folder.getFileName().startsWith ("zip_1700000000123_"));

    struct Expected { const char* mp3; const char* cdg; };
    // Songs come sorted by MP3 path: each twin pairs with the CDG in its own folder, Song.MP3
    // pairs with song.cdg in another folder, Other.mp3 has no CDG, and Lone.cdg and readme.txt
    // make no song.
    const Expected expected[] = { { "A/Twin.mp3", "A/twin.CDG" }, { "B/TWIN.mp3", "B/Twin.cdg" },
                                  { "Other.mp3", "" }, { "Tracks/Song.MP3", "Graphics/song.cdg" } };
    ASSERT_EQ (result.songs.size(), std::size (expected));
    for (size_t i = 0; i < result.songs.size(); ++i)
    {
        EXPECT_EQ (relative (result.songs[i].mp3, result.folder), expected[i].mp3);
        EXPECT_EQ (relative (result.songs[i].cdg, result.folder), expected[i].cdg);
    }
    // The last song is Song.MP3, and its CDG holds the bytes unpacked from Graphics/song.cdg.
    EXPECT_EQ (result.songs.back().cdg.loadFileAsString(), "cdg a");
}

TEST_F (KaraokeZip, ImportingTwiceMakesTwoFoldersAndCdgOnlyArchivesAddNoSong)
{
    buildZip (archive ("Duet.zip"), { { "Duet.mp3", "m" }, { "Duet.cdg", "c" } });
    buildZip (archive ("Graphics.zip"), { { "One.cdg", "c" }, { "Two.cdg", "c" } });

    const auto first = importMediaFiles ({ archive ("Duet.zip"), archive ("Graphics.zip") }, importRoot(), 5000);
    const auto second = importMediaFiles ({ archive ("Duet.zip") }, importRoot(), 5000);   // the same millisecond

    // Graphics.zip holds only CDGs, so it adds no item and, as the last check shows, no refusal
    // either.
    ASSERT_EQ (first.items.size(), 1);
    ASSERT_EQ (second.items.size(), 1);
    // Both imports use the same time value, yet their folders differ, so the folder name must be
    // told apart by more than the time.
    EXPECT_NE (first.items[0].path.getParentDirectory(), second.items[0].path.getParentDirectory());
    EXPECT_EQ (first.items[0].cdgPath.getFileName(), "Duet.cdg");
    EXPECT_TRUE (first.refusals.isEmpty());
}

TEST_F (KaraokeZip, UnsafeArchivesAreRefusedAndWriteNothing)
{
    // An earlier import that must stay as it is.
    const auto earlier = importRoot().getChildFile ("zip_1_1/Old.mp3");
    // This earlier import gives importRoot one child, which is why the counts below expect 1 and
    // not 0.
    ASSERT_TRUE (earlier.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (earlier.replaceWithText ("old"));

    const auto outside = folder.get().getChildFile ("outside.mp3");
    std::vector<RawEntry> manyEntries;
    // The <= makes maxEntries + 1 entries, one past the cap.
    for (int i = 0; i <= KaraokeZipImport::maxEntries; ++i)
        manyEntries.push_back ({ "e" + juce::String (i) + ".cdg", "" });

    struct Case
    {
        const char* name;
        std::vector<RawEntry> entries;
        const char* reason;
    };
    // Each archive holds one unsafe entry beside a good one or is unsafe as a whole, and reason is
    // a phrase its refusal must contain; huge.zip declares 3 × 3 GiB = 9 GiB in all, past 8 GiB,
    // and many.zip has one entry too many.
    const Case cases[] = {
        { "parent.zip", { { "Song.mp3", "ok" }, { "../outside.mp3", "evil" } }, "outside the import folder" },
        { "deep.zip", { { "Song.mp3", "ok" }, { "a/b/../../../outside.mp3", "evil" } }, "outside the import folder" },
        { "absolute.zip", { { "Song.mp3", "ok" }, { outside.getFullPathName(), "evil" } }, "outside the import folder" },
        { "link.zip", { { "Song.mp3", "ok" }, { "Song.cdg", outside.getFullPathName(), symbolicLinkAttributes } },
          "symbolic link" },
        { "huge.zip", { { "a.mp3", "x", 0, (juce::int64) 3 << 30 }, { "b.mp3", "x", 0, (juce::int64) 3 << 30 },
                        { "c.mp3", "x", 0, (juce::int64) 3 << 30 } }, "8 GiB" },
        { "many.zip", manyEntries, "20000 entries" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        buildRawZip (archive (c.name), c.entries);
        const auto result = importMediaFiles ({ archive (c.name) }, importRoot(), 7000);

        EXPECT_TRUE (result.items.isEmpty());
        ASSERT_EQ (result.refusals.size(), 1);
        EXPECT_TRUE (result.refusals[0].contains (c.reason)) << result.refusals[0];
        EXPECT_TRUE (result.refusals[0].contains (c.name));
        // Neither a file nor a link may appear at the outside path, so nothing was unpacked before
        // the refusal.
        EXPECT_FALSE (outside.exists() || juce::File (outside.getFullPathName()).isSymbolicLink());
        // Only the earlier zip_1_1 remains, so the refused archive left no import folder.
        EXPECT_EQ (importRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no import folder";
        EXPECT_EQ (earlier.loadFileAsString(), "old");
    }
}

TEST_F (KaraokeZip, DamagedArchivesAreSkippedWithoutAFolder)
{
    // An entry that unpacks to more than it declares, and a file that is no archive at all.
    buildRawZip (archive ("liar.zip"), { { "Song.mp3", juce::String::repeatedString ("x", 100), 0, 10 } });
    archive ("text.zip").replaceWithText ("not an archive");

    const auto result = importMediaFiles ({ archive ("liar.zip"), archive ("text.zip") }, importRoot(), 9000);
    EXPECT_TRUE (result.items.isEmpty());
    // Damage is not a refusal: both archives are skipped without any message.
    EXPECT_TRUE (result.refusals.isEmpty());
    // No earlier import exists here, so any child would be a folder left by the skipped archives.
    EXPECT_EQ (importRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A whole archive cut short, missing its start, with noise over its packed data, or empty: each
// is skipped as damaged and leaves no folder behind.
TEST_F (KaraokeZip, CutOrCorruptedArchivesAreSkippedWithoutAFolder)
{
    // A fixed seed makes every run build the same archive bytes.
    juce::Random random (5);
    std::string letters (20000, ' ');   // built in place: appending to a juce::String is quadratic
    for (auto& c : letters)
        c = (char) ('a' + random.nextInt (26));
    const juce::String song (letters);
    const auto whole = buildZip (archive ("whole.zip"), { { "Song.mp3", song }, { "Song.cdg", song } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    const auto size = bytes.getSize();

    // Each damaged copy gets its own name, so no copy is written over another.
    const auto write = [this] (const juce::String& name, const void* data, size_t numBytes)
    {
        juce::FileOutputStream out (archive (name));
        out.write (data, numBytes);
        return archive (name);
    };
    juce::MemoryBlock noisy (bytes);
    for (size_t i = 200; i < 400; ++i)
        static_cast<char*> (noisy.getData())[i] = (char) random.nextInt (256);

    const juce::Array<juce::File> damaged {
        write ("half.zip", bytes.getData(), size / 2),
        write ("end-cut.zip", bytes.getData(), size - 10),
        write ("no-start.zip", static_cast<const char*> (bytes.getData()) + 100, size - 100),
        write ("noise.zip", noisy.getData(), size),
        write ("empty.zip", bytes.getData(), 0),
    };

    for (const auto& file : damaged)
    {
        SCOPED_TRACE (file.getFileName());
        const auto result = importMediaFiles ({ file }, importRoot(), 9000);
        EXPECT_TRUE (result.items.isEmpty());
        // After every damaged copy the import root must still have no children.
        EXPECT_EQ (importRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (KaraokeZip, NamesThatLookLikeTheHomeFolderStayInside)
{
    // A leading '~' is a plain folder name inside the archive, not the home folder.
    buildRawZip (archive ("tilde.zip"), { { "~/Tilde.mp3", "m" } });
    const auto result = KaraokeZipImport::importArchive (archive ("tilde.zip"), importRoot(), 11000);
    ASSERT_EQ (result.songs.size(), 1u);
    // The song lands under the import folder and holds the entry's bytes.
    EXPECT_TRUE (result.songs[0].mp3.isAChildOf (result.folder));
    EXPECT_EQ (result.songs[0].mp3.loadFileAsString(), "m");
}

TEST (MediaImportFiles, DropsKeepRegularFilesWithAcceptedExtensions)
{
    ScopedTestFolder folder;
    const auto mp3 = folder.makeFile ("Song.MP3");
    const auto cdg = folder.makeFile ("Lone.cdg");
    const auto text = folder.makeFile ("notes.txt");
    const auto media = folder.get().getChildFile ("Media.mp3");
    ASSERT_TRUE (media.createDirectory().wasOk());   // a folder with a media name

    const juce::StringArray dropped { media.getFullPathName(), text.getFullPathName(), mp3.getFullPathName(),
                                      folder.get().getChildFile ("gone.wav").getFullPathName(), cdg.getFullPathName() };
    // The mixed drop counts as a media drag; a drop of only a text file does not.
    EXPECT_TRUE (isInterestingMediaDrag (dropped));
    EXPECT_FALSE (isInterestingMediaDrag ({ text.getFullPathName() }));
    // Keeps only existing regular files with an accepted extension, in drop order: the folder
    // named Media.mp3, notes.txt and the missing gone.wav all drop out.
    EXPECT_EQ (keepImportableMediaFiles (dropped), (juce::Array<juce::File> { mp3, cdg }));

    // A lone CDG becomes an item whose path and cdgPath are both the CDG, while an MP3 on its own
    // gets no cdgPath.
    const auto item = makeMediaFileItem (cdg);
    EXPECT_EQ (item.path, cdg);
    EXPECT_EQ (item.cdgPath, cdg);
    EXPECT_EQ (makeMediaFileItem (mp3).cdgPath, juce::File());
}

TEST (MediaImportFiles, ExistingMediaComparesPathsAsTheFileSystemDoes)
{
    ScopedTestFolder folder;
    const auto lower = folder.makeFile ("stem.wav");
    const auto upper = folder.makeFile ("STEM.wav");

    PlaylistItem multi;
    // The repeat of lower and the missing file drop out; existing paths are joined with '|' in
    // first-seen order.
    multi.stemFiles = { lower, upper, lower, folder.get().getChildFile ("missing.wav") };
    EXPECT_EQ (getExistingMediaFiles (multi), lower.getFullPathName() + "|" + upper.getFullPathName());

    PlaylistItem single;
    single.path = folder.get().getChildFile ("gone.mp3");
    single.cdgPath = folder.makeFile ("gone.cdg");
    EXPECT_EQ (getExistingMediaFiles (single), single.cdgPath.getFullPathName());
    // The MP3 is gone but its CDG exists, so there is still something to scan.
    EXPECT_TRUE (needsDurationScan (single));

    single.cdgPath = juce::File();
    EXPECT_FALSE (needsDurationScan (single)) << "nothing to scan when every file is missing";
}

TEST_F (KaraokeZip, ImportedSongsBringTheMidiEventsOfTheirSidecarFiles)
{
    const auto wav = folder.makeFile ("Ballad.wav");
    // Sidecars are found by the WAV's stem: two CC lines and one note line, each of '|'-separated
    // fields.
    folder.makeFile ("Ballad.cc.txt", "1.5|7|100\r\n2.25|11|64");
    folder.makeFile ("Ballad.notes.txt", "0.5|on|2|60|90");
    // The archive brings its own CC sidecar with one event; Plain.mp3 has none.
    buildZip (archive ("Duet.zip"), { { "Duet.mp3", "m" }, { "Duet.cdg", "c" }, { "Duet.cc.txt", "4|1|2" } });
    const auto plain = folder.makeFile ("Plain.mp3");

    SongMidiRoutes routes;
    routes.outputIds = { "out-a", "out-b" };
    routes.notesIds = { "notes-a" };
    const auto result = importMediaFiles ({ wav, archive ("Duet.zip"), plain }, importRoot(), 12000, routes);
    ASSERT_EQ (result.items.size(), 3);

    struct Expected { int ccEvents; int noteEvents; size_t groups; };
    // Per item: legacy CC count, legacy note count and route groups; only the WAV has notes, so
    // only it gets a second group.
    const Expected expected[] = { { 2, 1, 2 }, { 1, 0, 1 }, { 0, 0, 1 } };
    for (int i = 0; i < result.items.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& song = result.items.getReference (i);
        EXPECT_EQ (song.legacyCcEvents.size(), expected[i].ccEvents);
        EXPECT_EQ (song.legacyNoteEvents.size(), expected[i].noteEvents);
        ASSERT_EQ (song.routeEvents.size(), expected[i].groups);
        // Each item's CC events land in the group for out-a, the first output id; out-b gets no
        // group, as the counts show.
        const auto* output = findRouteEvents (song, NamedMidiRouteKind::Output, "out-a");
        ASSERT_NE (output, nullptr);
        EXPECT_EQ (output->ccEvents, song.legacyCcEvents);
        EXPECT_EQ (output->pc, 0);
    }
    const auto* notes = findRouteEvents (result.items.getReference (0), NamedMidiRouteKind::Notes, "notes-a");
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->noteEvents, result.items.getReference (0).legacyNoteEvents);
    // The second CC line, '2.25|11|64', reads back as time 2.25, number 11 and value 64.
    EXPECT_EQ (result.items.getReference (0).legacyCcEvents[1], (MidiCcEvent { 2.25, 11, 64, false }));
}

// Entries damaged in transit, or made to look whole, skip the archive as damaged: nothing is
// imported and no folder stays behind.
TEST_F (KaraokeZip, DamagedEntriesSkipTheArchiveWithoutAFolder)
{
    juce::Random random (9);
    std::string song (20000, ' ');
    for (auto& c : song)
        c = (char) ('a' + random.nextInt (26));

    using Entry = CraftedZip::Entry;
    // Each case keeps a good Song.mp3 and damages only Song.cdg.
    const auto twoEntries = [&song] (Entry cdg) { return std::vector<Entry> { { "Song.mp3", song }, cdg }; };
    Entry twin { "Song.cdg", song };
    // Makes the twin's entry use the stream of entry 0, the case named below.
    twin.sharesStreamOf = 0;
    const std::pair<const char*, std::vector<Entry>> cases[] = {
        { "wrong CRC", twoEntries ({ "Song.cdg", song, true, 1 }) },
        { "flipped packed bytes", twoEntries ({ "Song.cdg", song, true, 0, -1, -1, -1, 40 }) },
        { "unknown packing", twoEntries ({ "Song.cdg", song, true, 0, 14 }) },
        { "local header past the end", twoEntries ({ "Song.cdg", song, true, 0, -1, -1, 0x7fffff00 }) },
        { "declares less than it holds", twoEntries ({ "Song.cdg", song, true, 0, -1, 100 }) },
        { "two entries share one stream", twoEntries (twin) },
    };

    // The same archive whole imports its song.
    const auto whole = importMediaFiles ({ CraftedZip::write (archive ("whole.zip"), twoEntries ({ "Song.cdg", song })) },
                                         importRoot(), 8000);
    // This undamaged control shows that each case below is skipped for its damage alone.
    ASSERT_EQ (whole.items.size(), 1);
    EXPECT_TRUE (whole.items[0].cdgPath.loadFileAsString() == juce::String (song));
    // Its folder is deleted so the child count in each case starts from zero.
    whole.items[0].path.getParentDirectory().deleteRecursively();

    for (const auto& [name, entries] : cases)
    {
        SCOPED_TRACE (name);
        const auto result = importMediaFiles ({ CraftedZip::write (archive ("damaged.zip"), entries) }, importRoot(), 9000);
        EXPECT_TRUE (result.items.isEmpty());
        EXPECT_TRUE (result.refusals.isEmpty());
        EXPECT_EQ (importRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

// A small archive that would unpack to far more than real songs ever pack into is refused
// before anything is unpacked.
TEST_F (KaraokeZip, AnArchiveDeclaringFarMoreThanItHoldsIsRefused)
{
    // 20 MiB of zeros packs into under 256 KiB, far beyond what real songs pack to.
    const std::string zeros (20 * 1024 * 1024, '\0');
    const auto bomb = CraftedZip::write (archive ("bomb.zip"), { { "Song.mp3", zeros } });
    // Confirms the archive itself is small, so the refusal rests on the declared size and not the
    // file's.
    ASSERT_LT (bomb.getSize(), 256 * 1024);

    const auto result = importMediaFiles ({ bomb }, importRoot(), 9000);
    EXPECT_TRUE (result.items.isEmpty());
    ASSERT_EQ (result.refusals.size(), 1);
    EXPECT_TRUE (result.refusals[0].contains ("declares far more data than it holds")) << result.refusals[0];
    EXPECT_EQ (importRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (KaraokeZip, AnArchiveTheDiskHasNoRoomForIsRefused)
{
    const CheckedZip zip (CraftedZip::write (archive ("songs.zip"), { { "Song.mp3", "mp3" } }));
    ASSERT_EQ (zip.getEntries().size(), 1u);
    // The third argument is the free room on the disk: with 1 << 40 bytes the check returns an
    // empty string, with 1000 it refuses even this three-byte entry.
    EXPECT_EQ (KaraokeZipImport::checkEntries (zip, "songs.zip", ((juce::int64) 1 << 40)), "");
    EXPECT_TRUE (KaraokeZipImport::checkEntries (zip, "songs.zip", 1000).contains ("the disk does not have the room"));
}

// A FIFO chosen in the file chooser is never opened (the open would wait for a writer for good).
TEST_F (KaraokeZip, FifosChosenForImportAreSkipped)
{
    // mkfifo returns 0 on success; one FIFO looks like an archive, the other like a song.
    for (const auto* name : { "pipe.zip", "pipe.mp3" })
        ASSERT_EQ (::mkfifo (archive (name).getFullPathName().toRawUTF8(), 0600), 0);
    const auto result = importMediaFiles ({ archive ("pipe.zip"), archive ("pipe.mp3") }, importRoot(), 9000);
    EXPECT_TRUE (result.items.isEmpty());
    EXPECT_TRUE (result.refusals.isEmpty());
    // importArchive on its own also returns no songs for the FIFO.
    EXPECT_TRUE (KaraokeZipImport::importArchive (archive ("pipe.zip"), importRoot(), 9100).songs.empty());
}

// An archive past the entry cap is refused once the entry beyond the cap is read: the rest of
// its directory (here broken) is never walked, so a huge one costs no more than the cap.
TEST_F (KaraokeZip, TheDirectoryIsReadNoFurtherThanTheEntryPastTheCap)
{
    std::vector<CraftedZip::Entry> entries;
    // maxEntries + 2 entries, so the header broken below, at index maxEntries + 1, comes after the
    // entry at index maxEntries that is the first past the cap.
    for (int i = 0; i < KaraokeZipImport::maxEntries + 2; ++i)
        entries.push_back ({ "e" + juce::String (i) + ".cdg", "", false });
    auto bytes = CraftedZip::build (entries);
    CraftedZip::breakDirectoryHeader (bytes, KaraokeZipImport::maxEntries + 1);
    ASSERT_TRUE (archive ("many.zip").replaceWithData (bytes.getData(), bytes.getSize()));

    // Reading stops at the entry past the cap, so the broken header is never reached; the capped
    // reader reports too many entries and keeps none.
    const CheckedZip capped (archive ("many.zip"), KaraokeZipImport::maxEntries);
    EXPECT_TRUE (capped.hasTooManyEntries());
    EXPECT_TRUE (capped.getEntries().empty());

    const auto result = importMediaFiles ({ archive ("many.zip") }, importRoot(), 7000);
    EXPECT_TRUE (result.items.isEmpty());
    ASSERT_EQ (result.refusals.size(), 1);
    // The refusal names the count, and no import folder is made.
    EXPECT_TRUE (result.refusals[0].contains ("it holds more than 20000 entries.")) << result.refusals[0];
    EXPECT_EQ (importRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "no import folder";
}
