/*
 * Checks the song record PlaylistItem and the helpers beside it: the order in which getDisplayName
 * falls back from a typed name to the multitrack name, the stems and the file name; which facts
 * songMediaSignature takes in and which it leaves out; and that copies, swaps and moves keep
 * records apart. The mixer blocks are read through get() or -> and written through edit() or whole
 * assignment. The tests check that such a write stays in its own record, even while another thread
 * reads a copy. The last test makes a named pipe with POSIX mkfifo.
 */
#include <gtest/gtest.h>

#include "song/PlaylistItem.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistTestFiles.h"

#include <sys/stat.h>
#include <functional>
#include <thread>

TEST (PlaylistItem, DisplayNameRules)
{
    // named builds a default record, lets the case fill it in and returns its display name, so
    // every case starts from empty fields.
    const auto named = [] (auto setUp)
    {
        PlaylistItem item;
        setUp (item);
        return item.getDisplayName();
    };

    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/Song.Title.mp3"); }), "Song.Title");
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/Song.Title.mp3"); i.displayName = "  Mine "; }), "Mine");
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/NoExtension"); }), "NoExtension");
    // The name is taken after the last backslash even in a slash path, so "Old.Song" keeps its
    // inner dot and loses only ".mp3".
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.path = juce::File ("/m/C:\\Music\\Old.Song.mp3"); }), "Old.Song");
    EXPECT_EQ (named ([] (PlaylistItem& i)
                      {
                          // With stems present and a typed name of only blanks, the first stem's
                          // file name wins over path.
                          StemInfo stem;
                          stem.path = juce::File ("/m/Drums.wav");
                          i.stems.add (stem);
                          i.stemFiles.add (stem.path);
                          i.path = juce::File ("/m/ignored.wav");
                          i.displayName = "   ";
                      }), "Drums");
    // A multitrack name is trimmed and beats the stem file names.
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.stemFiles.add (juce::File ("/m/Bass.wav")); i.multitrackName = " Band "; }), "Band");
    EXPECT_EQ (named ([] (PlaylistItem& i) { i.stemFiles.add (juce::File ("/m/Bass.wav")); }), "Bass");
    // With no name, stem or path the display name is empty.
    EXPECT_EQ (named ([] (PlaylistItem&) {}), "");
    EXPECT_EQ (fileNameWithoutExtension ("C:\\Music\\Song.mp3"), "Song");
    // Only the last path segment counts, so the dot in the folder "a.b" is no extension.
    EXPECT_EQ (fileNameWithoutExtension ("/a.b/c"), "c");
}

TEST (PlaylistItem, MediaSignature)
{
    // The folder holds real files, so the signature can see their sizes.
    ScopedTestFolder folder;

    PlaylistItem gone;
    gone.path = juce::File ("/a");
    EXPECT_EQ (songMediaSignature (gone), "S|4844|0|0");   // 47 * 101 + 97

    PlaylistItem single;
    single.path = folder.makeFile ("song.mp3", "12345");
    const auto signature = songMediaSignature (single);
    EXPECT_TRUE (signature.startsWith ("S|"));
    // The five bytes of "12345" show as the field "|5|", and for an existing file the last field
    // is not 0.
    EXPECT_TRUE (signature.contains ("|5|"));
    EXPECT_FALSE (signature.endsWith ("|0"));
    single.cdgPath = folder.makeFile ("song.cdg");
    EXPECT_EQ (songMediaSignature (single), signature) << "the companion takes no part";
    single.path.deleteFile();
    // Once the file is deleted its last two fields fall to 0, as for the missing path "/a".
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
    // A multitrack signature starts with "M|" and the stem count, and each stem ends with its gain
    // to three decimals and S for stereo or M for mono.
    EXPECT_TRUE (before.startsWith ("M|2|"));
    EXPECT_TRUE (before.endsWith (":0.000:S"));

    multi.stems.getReference (1).muted = true;
    multi.stems.getReference (1).outputChannel = 4;
    // Muting a stem and moving its output channel leave the signature unchanged; only gain and
    // mono change it.
    EXPECT_EQ (songMediaSignature (multi), before);

    multi.stems.getReference (1).gainDb = -1.5f;
    multi.stems.getReference (1).mono = true;
    EXPECT_TRUE (songMediaSignature (multi).endsWith (":-1.500:M"));

    PlaylistItem filesOnly;
    filesOnly.stemFiles.add (juce::File ("/a"));
    // A stem file without a StemInfo gives its path part and two zeros, with no gain or mono
    // field.
    EXPECT_EQ (songMediaSignature (filesOnly), "M|1|4844:0:0");
}

TEST (PlaylistItem, CopiesAreDeepAndSwapMoves)
{
    PlaylistItem a, b;
    a.path = juce::File ("/m/a.mp3");
    // Slot 3 and singer 63 check that deep members are copied, not only the path.
    a.fxSlots.edit()[3].autoSelectionDiagnostics = "why";
    a.singers[63].configured = true;
    a.routeEvents.push_back ({ "out", NamedMidiRouteKind::Output, 5, {}, { { 1.0, 7, 100, false } }, {} });
    b.path = juce::File ("/m/b.mp3");

    PlaylistItem copy (a);
    // Writes through the copy, down to one CC value of a route event, must not reach a.
    copy.routeEvents[0].ccEvents.getReference (0).value = 1;
    copy.fxSlots.edit()[3].autoSelectionDiagnostics = "changed";
    EXPECT_EQ (a.routeEvents[0].ccEvents[0].value, 100);
    EXPECT_EQ (a.fxSlots.get()[3].autoSelectionDiagnostics, "why");

    // The swap carries every shown member, the singer flag and the route events included.
    swapPlaylistItems (a, b);
    EXPECT_EQ (a.path, juce::File ("/m/b.mp3"));
    EXPECT_EQ (b.path, juce::File ("/m/a.mp3"));
    EXPECT_TRUE (b.singers[63].configured);
    EXPECT_EQ (b.routeEvents.size(), 1u);

    PlaylistItem moved (std::move (b));
    b = a;   // a moved-from record can be assigned again
    EXPECT_EQ (b.path, a.path);
}

// The mixer blocks are shared between copies until one of them is written: a write through
// one record never shows in another, and equality still sees it.
TEST (PlaylistItem, AWriteToASharedMixerBlockStaysInItsOwnRecord)
{
    // Each case names its block for SCOPED_TRACE and holds one write that moves that block away
    // from both the defaults and the values set on original below.
    struct Case
    {
        const char* block;
        std::function<void (PlaylistItem&)> write;
    };
    const Case cases[] = {
        { "track recall", [] (PlaylistItem& i) { i.trackRecall.edit().levelDb = -7.0f; } },
        { "vocal space", [] (PlaylistItem& i) { i.vocalSpace.edit().effectParam[2] = 0.123f; } },
        { "vocal dynamics", [] (PlaylistItem& i) { i.vocalDynamics.edit().gateHoldMs = 30.0f; } },
        { "effect slots", [] (PlaylistItem& i) { i.fxSlots.edit()[15].autoSelectionTargetSummary = "dark"; } },
        { "performance EQ", [] (PlaylistItem& i) { i.performanceEq.edit().venueName = "Hall"; } },
        { "whole block", [] (PlaylistItem& i)
          {
              // Replacing a whole block, not only one field through edit(), must also stay in its
              // own record.
              DazodPerformanceEqState eq;
              eq.enabled = true;
              i.performanceEq = eq;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.block);
        PlaylistItem original;
        original.trackRecall.edit().channelA = 3;
        original.fxSlots.edit()[15].autoSelectionTargetSummary = "bright";

        // copy comes from the copy constructor and assigned from operator=, so both ways of
        // copying are covered.
        PlaylistItem copy (original), assigned;
        assigned = original;
        const PlaylistItem untouched;
        EXPECT_EQ (copy, original);

        // After the write only copy differs; assigned keeps the original values.
        c.write (copy);
        EXPECT_NE (copy, original);
        EXPECT_EQ (assigned, original);
        EXPECT_EQ (original.trackRecall->channelA, 3);
        EXPECT_EQ (original.fxSlots.get()[15].autoSelectionTargetSummary, "bright");

        // Written back the other way, and on a record that never had a block of its own.
        c.write (original);
        // Equality compares values: original, written the same way, matches copy again, while
        // assigned, still holding the old values, now differs.
        EXPECT_EQ (copy, original);
        EXPECT_NE (assigned, original);
        // fresh had no edit before this write, which must change neither untouched nor what a new
        // record holds.
        PlaylistItem fresh;
        c.write (fresh);
        EXPECT_NE (fresh, untouched);
        EXPECT_EQ (untouched, PlaylistItem());
    }
}

// A copy handed to another thread (a save, a merge) keeps its values while the message thread
// goes on editing the record it was copied from.
TEST (PlaylistItem, ACopyOnAnotherThreadKeepsItsMixerValuesWhileTheOriginalIsEdited)
{
    PlaylistItem original;
    original.vocalDynamics.edit().gateHoldMs = 10.0f;
    original.performanceEq.edit().designSummary = "first";
    original.fxSlots.edit()[0].effectParam[0] = 1.0f;

    for (int round = 0; round < 20; ++round)
    {
        // The reader holds only a shared pointer to a const copy; expected is a second copy taken
        // on this thread before the reader starts.
        const auto copy = std::make_shared<const PlaylistItem> (original);
        const auto expected = *copy;
        bool kept = true;
        // kept is written only by the reader and read here only after join, so the two threads
        // never touch it at once.
        std::thread reader ([copy, &kept, &expected]
        {
            for (int i = 0; i < 2000; ++i)
                kept = kept && copy->vocalDynamics->gateHoldMs == expected.vocalDynamics->gateHoldMs
                       && copy->performanceEq->designSummary == expected.performanceEq->designSummary
                       && copy->fxSlots.get()[0].effectParam[0] == expected.fxSlots.get()[0].effectParam[0];
        });
        for (int i = 0; i < 2000; ++i)
        {
            // Every round writes new values into original while the reader compares copy with
            // expected; a write reaching the copy would turn kept false.
            original.vocalDynamics.edit().gateHoldMs = (float) (round * 2000 + i);
            original.performanceEq.edit().designSummary = juce::String (i);
            original.fxSlots.edit()[0].effectParam[0] = (float) i;
        }
        reader.join();
        EXPECT_TRUE (kept) << round;
        EXPECT_EQ (*copy, expected);
    }
    // The value left is the last write of the last round, so every edit landed in original.
    EXPECT_EQ (original.vocalDynamics->gateHoldMs, 19.0f * 2000.0f + 1999.0f);
}

TEST (PlaylistItem, OnlyRegularFilesCountAsMedia)
{
    ScopedTestFolder folder;
    // The regular file and the pipe share the .mp3 ending, so only the kind of file tells them
    // apart.
    const auto regular = folder.makeFile ("song.mp3");
    const auto fifo = folder.get().getChildFile ("pipe.mp3");
    // Without the pipe the checks below would prove nothing, so the test stops here if it can't be
    // made.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_TRUE (isRegularFile (regular));
    EXPECT_FALSE (isRegularFile (fifo));
    // A folder, a missing path and the character device /dev/null all count as not regular.
    EXPECT_FALSE (isRegularFile (folder.get()));
    EXPECT_FALSE (isRegularFile (folder.get().getChildFile ("missing.mp3")));
    EXPECT_FALSE (isRegularFile (juce::File ("/dev/null")));

    // Both lines are well formed; parsePlaylistText with its default options still leaves the
    // pipe's line out.
    const auto lines = juce::StringArray { regular.getFullPathName() + "||0|0|0", fifo.getFullPathName() + "||0|0|0" };
    const auto items = parsePlaylistText (lines);
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0].path, regular);
}
