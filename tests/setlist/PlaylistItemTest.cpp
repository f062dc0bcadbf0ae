/*
 * Tests PlaylistItem behaviour: which name a song shows, the media signature and which edits
 * change it, that copies are deep and swaps exchange whole records, and that only regular files
 * count as media, both in isRegularFile and when parsePlaylistText builds items.
 */
#include <gtest/gtest.h>

#include "setlist/PlaylistItem.h"
#include "setlist/PlaylistText.h"
#include "SetlistTestFiles.h"

#include <sys/stat.h>

TEST (PlaylistItem, DisplayNameRules)
{
    // Builds a fresh item for each case, applies the lambda to it and returns the name it shows.
    const auto named = [] (auto setUp)
    {
        PlaylistItem item;
        setUp (item);
        return item.getDisplayName();
    };

    // Only the last extension is removed, so the dot inside the title stays.
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/Song.Title.mp3"); }), "Song.Title");
    // A set display name wins over the file name, trimmed of spaces.
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/Song.Title.mp3"); i.displayName = "  Mine "; }), "Mine");
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/NoExtension"); }), "NoExtension");
    // Backslashes count as separators as well, so a Windows-style path inside the name still
    // yields only the base name.
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/C:\\Music\\Old.Song.mp3"); }), "Old.Song");
    // Stems win over path, and a display name of only spaces counts as unset, so the first stem's
    // file names the song.
    EXPECT_EQ (named ([] (PlaylistItem& i)
                      {
                          StemInfo stem;
                          stem.path = juce::File ("/m/Drums.wav");
                          i.stems.add (stem);
                          i.stemFiles.add (stem.path);
                          i.path = juce::File ("/m/ignored.wav");
                          i.displayName = "   ";
                      }), "Drums");
    // A multitrack name, trimmed, wins over the stem file's name.
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.stemFiles.add (juce::File ("/m/Bass.wav")); i.multitrackName = " Band "; }), "Band");
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.stemFiles.add (juce::File ("/m/Bass.wav")); }), "Bass");
    EXPECT_EQ (named ([] (PlaylistItem&) {}), "");
    EXPECT_EQ (fileNameWithoutExtension ("C:\\Music\\Song.mp3"), "Song");
    EXPECT_EQ (fileNameWithoutExtension ("/a.b/c"), "c");
}

TEST (PlaylistItem, MediaSignature)
{
    ScopedTestFolder folder;

    PlaylistItem gone;
    gone.path = juce::File ("/a");
    EXPECT_EQ (songMediaSignature (gone), "S|4844|0|0");   // 47 * 101 + 97

    PlaylistItem single;
    single.path = folder.makeFile ("song.mp3", "12345");
    const auto signature = songMediaSignature (single);
    EXPECT_TRUE (signature.startsWith ("S|"));
    // The five-byte file's size shows up as a field of its own.
    EXPECT_TRUE (signature.contains ("|5|"));
    // An existing file gives a last field that is not zero, unlike the missing file above.
    EXPECT_FALSE (signature.endsWith ("|0"));
    single.cdgPath = folder.makeFile ("song.cdg");
    // Adding a companion file leaves the signature as it was.
    EXPECT_EQ (songMediaSignature (single), signature) << "the companion takes no part";
    single.path.deleteFile();
    // Once the file is gone, its last two fields read zero, as they do for the missing path.
    EXPECT_TRUE (songMediaSignature (single).endsWith ("|0|0"));

    PlaylistItem multi;
    for (auto* name : { "a.wav", "b.wav" })
    {
        StemInfo stem;
        stem.path = folder.makeFile (name);
        multi.stems.add (stem);
        multi.stemFiles.add (stem.path);
    }
    const auto before = songMediaSignature (multi);
    // The signature starts with "M|" and the number of stems, here two.
    EXPECT_TRUE (before.startsWith ("M|2|"));
    // Each stem part ends with its gain to three decimals and S for a stem not set to mono.
    EXPECT_TRUE (before.endsWith (":0.000:S"));

    multi.stems.getReference (1).muted = true;
    multi.stems.getReference (1).outputChannel = 4;
    // Muting and the output channel leave the signature alone, so changing them is not a media
    // change.
    EXPECT_EQ (songMediaSignature (multi), before);

    multi.stems.getReference (1).gainDb = -1.5f;
    multi.stems.getReference (1).mono = true;
    // A gain of -1.5 and mono reach the signature as ":-1.500:M".
    EXPECT_TRUE (songMediaSignature (multi).endsWith (":-1.500:M"));

    PlaylistItem filesOnly;
    filesOnly.stemFiles.add (juce::File ("/a"));
    // With stemFiles alone, each part is the bare "4844:0:0", with no gain or mono fields.
    EXPECT_EQ (songMediaSignature (filesOnly), "M|1|4844:0:0");
}

TEST (PlaylistItem, CopiesAreDeepAndSwapMoves)
{
    PlaylistItem a, b;
    a.path = juce::File ("/m/a.mp3");
    a.fxSlots[3].autoSelectionDiagnostics = "why";
    a.singers[63].configured = true;
    a.routeEvents.push_back ({ "out", 1, 5, {}, { { 1.0, 7, 100, false } }, {} });
    b.path = juce::File ("/m/b.mp3");

    PlaylistItem copy (a);
    // Edits made through the copy must not reach a, including the nested CC event array and the FX
    // slot text.
    copy.routeEvents[0].ccEvents.getReference (0).value = 1;
    copy.fxSlots[3].autoSelectionDiagnostics = "changed";
    EXPECT_EQ (a.routeEvents[0].ccEvents[0].value, 100);
    EXPECT_EQ (a.fxSlots[3].autoSelectionDiagnostics, "why");

    // The swap exchanges every field, including the singer slots and route events.
    swapPlaylistItems (a, b);
    EXPECT_EQ (a.path, juce::File ("/m/b.mp3"));
    EXPECT_EQ (b.path, juce::File ("/m/a.mp3"));
    EXPECT_TRUE (b.singers[63].configured);
    EXPECT_EQ (b.routeEvents.size(), 1u);

    PlaylistItem moved (std::move (b));
    b = a;   // a moved-from record can be assigned again
    EXPECT_EQ (b.path, a.path);
}

TEST (PlaylistItem, OnlyRegularFilesCountAsMedia)
{
    ScopedTestFolder folder;
    const auto regular = folder.makeFile ("song.mp3");
    const auto fifo = folder.get().getChildFile ("pipe.mp3");
    // Makes a named pipe with a media extension; the assert stops the test if it cannot be made.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_TRUE (isRegularFile (regular));
    EXPECT_FALSE (isRegularFile (fifo));
    EXPECT_FALSE (isRegularFile (folder.get()));
    EXPECT_FALSE (isRegularFile (folder.get().getChildFile ("missing.mp3")));
    // /dev/null exists but is a device, not a regular file.
    EXPECT_FALSE (isRegularFile (juce::File ("/dev/null")));

    const auto lines = juce::StringArray { regular.getFullPathName() + "||0|0|0", fifo.getFullPathName() + "||0|0|0" };
    // The pipe's line is left out, so only the regular file becomes an item.
    const auto items = parsePlaylistText (lines);
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0].path, regular);
}
