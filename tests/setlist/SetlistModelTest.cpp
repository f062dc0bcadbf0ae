#include <gtest/gtest.h>

#include "setlist/SetlistModel.h"
#include "support/MediaFixtures.h"
#include "support/SongEdits.h"

#include <vector>

// The setlist model on its own: rows kept by index elsewhere follow their songs through
// moves, removals and a clear; the selection, set time and the songs a duration scan needs.

namespace
{
// Songs named by letters; the order of the setlist reads as a word.
void addSongs (SetlistModel& model, const juce::String& names)
{
    for (auto c : names)
    {
        PlaylistItem item;
        item.displayName = juce::String::charToString (c);
        model.addSong (item);
    }
}

juce::String order (const SetlistModel& model)
{
    juce::String s;
    for (const auto& item : model.getItems())
        s << item.displayName;
    return s;
}

// The letter of the song a row index names, "-" for none.
juce::String songAt (const SetlistModel& model, int row)
{
    return juce::isPositiveAndBelow (row, model.size()) ? model.getItems()[row].displayName : juce::String ("-");
}

struct SelectionRecorder : SetlistModel::Listener
{
    void setlistSelectionChanged (int row) override { heard.push_back (row); }
    void setlistRowsChanged() override { ++rowChanges; }
    std::vector<int> heard;
    int rowChanges = 0;
};
} // namespace

TEST (SetlistModel, TrackedRowsKeepNamingTheirSongsThroughMovesAndRemovals)
{
    // Three rows kept elsewhere, on B, D and E of "ABCDE": `forget` ones become -1 when their
    // song goes; the `keepPlace` one then names the song that takes its place.
    struct Step { const char* op; int a, b; const char* order; const char* forgetA; const char* forgetB; const char* kept; };
    const Step steps[] = {
        { "move",   1, 3, "ACDBE", "B", "D", "E" },
        { "move",   4, 0, "EACDB", "B", "D", "E" },
        { "move",   2, 2, "EACDB", "B", "D", "E" },   // onto itself: nothing
        { "move",   9, 0, "EACDB", "B", "D", "E" },   // outside: nothing
        { "remove", 2, 0, "EADB",  "B", "D", "E" },   // C, tracked by none
        { "remove", 2, 0, "EAB",   "B", "-", "E" },   // D goes: forgotten
        { "remove", 0, 0, "AB",    "B", "-", "A" },   // E goes: its place is A's now
        { "remove", 5, 0, "AB",    "B", "-", "A" },   // outside: nothing
        { "move",   1, 0, "BA",    "B", "-", "A" },
    };

    SetlistModel model;
    SelectionRecorder recorder;
    model.addListener (&recorder);
    addSongs (model, "ABCDE");
    int forgetA = 1, forgetB = 3, kept = 4, untracked = 2;
    model.trackRow (forgetA);
    model.trackRow (forgetB);
    model.trackRow (kept, SetlistModel::WhenRemoved::keepPlace);
    model.trackRow (untracked);
    model.stopTrackingRow (untracked);

    int changes = 0;
    for (const auto& step : steps)
    {
        const bool isMove = juce::String (step.op) == "move";
        const bool changed = isMove ? model.moveRow (step.a, step.b) : model.removeRow (step.a);
        changes += changed ? 1 : 0;

        const auto where = juce::String (step.op) + " " + juce::String (step.a) + (isMove ? "->" + juce::String (step.b) : juce::String());
        EXPECT_EQ (order (model), step.order) << where;
        EXPECT_EQ (songAt (model, forgetA), step.forgetA) << where;
        EXPECT_EQ (songAt (model, forgetB), step.forgetB) << where;
        if (juce::String (step.forgetB) == "-")
            EXPECT_EQ (forgetB, -1) << where;
        EXPECT_EQ (songAt (model, kept), step.kept) << where;
    }
    EXPECT_EQ (untracked, 2);
    EXPECT_EQ (recorder.rowChanges, changes);

    // A clear forgets the rows that forget their songs; the one that keeps its place stays.
    model.clear();
    EXPECT_TRUE (model.isEmpty());
    EXPECT_EQ (forgetA, -1);
    EXPECT_EQ (kept, 1);
    EXPECT_EQ (recorder.rowChanges, changes + 1);
    model.removeListener (&recorder);
}

TEST (SetlistModel, SelectionStepsWithinTheSongsAndGoesThroughTheView)
{
    SetlistModel model;
    SelectionRecorder recorder;
    model.addListener (&recorder);
    addSongs (model, "ABC");

    // Without a view the model selects by itself, as a single-selection list does.
    model.stepSelectedRow (1);
    EXPECT_EQ (model.getSelectedRow(), -1);   // nothing selected: no step
    model.selectRow (2);
    model.selectRow (2);                       // the same row is no change
    model.stepSelectedRow (1);                 // at the end: stays
    model.stepSelectedRow (-1);
    EXPECT_EQ (model.getSelectedRow(), 1);
    model.selectRow (7);                       // outside the songs: none
    EXPECT_EQ (model.getSelectedRow(), -1);
    EXPECT_EQ (recorder.heard, (std::vector<int> { 2, 1, -1 }));

    // With a view, requests go to it; what it reports is the selection, heard every time.
    std::vector<int> asked;
    model.selectInView = [&] (int row) { asked.push_back (row); model.setSelectedRow (row); };
    recorder.heard.clear();
    model.selectRow (0);
    model.stepSelectedRow (1);
    model.setSelectedRow (1);                  // reported again: heard again
    EXPECT_EQ (asked, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (recorder.heard, (std::vector<int> { 0, 1, 1 }));

    // A selection left outside the songs by a removal reads as none.
    model.setSelectedRow (2);
    model.removeRow (2);
    EXPECT_EQ (model.getSelectedRow(), -1);
    model.removeListener (&recorder);
}

TEST (SetlistModel, SetTimeAndTheSongsADurationScanNeeds)
{
    ScopedTempFolder folder;
    const auto wav = folder.getFile ("song.wav");
    ASSERT_TRUE (makeSineWav (wav, 0.2, 440.0, 44100.0, 1));

    struct Song { double duration, trimStart, trimEnd; int tempo; bool mediaExists; };
    const Song songs[] = {
        { 200.0, 0.0, 0.0, 100, false },    // 200
        { 100.0, 10.0, 70.0, 120, false },  // 60 played at 120 % = 50
        { 0.0, 0.0, 0.0, 100, false },      // unknown length, no media: counts 0, no scan
        { 90.0, 95.0, 0.0, 100, true },     // start past the end: 0
    };

    SetlistModel model;
    EXPECT_EQ (model.computeSetTimeSeconds(), 0.0);
    for (const auto& s : songs)
    {
        PlaylistItem item;
        item.durationSeconds = s.duration;
        item.trimStart = s.trimStart;
        item.trimEnd = s.trimEnd;
        item.tempoPercent = s.tempo;
        item.path = s.mediaExists ? wav : folder.getFile ("missing.wav");
        model.addSong (item);
    }
    EXPECT_NEAR (model.computeSetTimeSeconds(), 250.0, 1.0e-9);
    EXPECT_FALSE (model.hasItemsNeedingDurationScan());

    // A song whose media exists but whose length is unknown needs the scan.
    giveSong (model, 3, [&] (PlaylistItem& s) { s.durationSeconds = 0.0; });
    EXPECT_TRUE (model.hasItemsNeedingDurationScan());
    EXPECT_NEAR (model.computeSetTimeSeconds(), 250.0, 1.0e-9);
}

// The main timer asks on every tick; the model answers without a pass over the rows each time,
// yet never misses a song that needs a scan for long: added rows at once, a song edited in place
// within callsBetweenLooks calls, and a true answer is looked at again on the next call.
TEST (SetlistModel, TheCheapDurationScanAnswerFollowsTheRows)
{
    ScopedTempFolder folder;
    const auto wav = folder.getFile ("song.wav");
    ASSERT_TRUE (makeSineWav (wav, 0.2, 440.0, 44100.0, 1));

    SetlistModel model;
    EXPECT_FALSE (model.mayNeedDurationScan());

    PlaylistItem known;
    known.path = wav;
    known.durationSeconds = 30.0;
    for (int i = 0; i < 20000; ++i)
        model.addSong (known);
    EXPECT_FALSE (model.mayNeedDurationScan());

    // A row added without the model: the row count tells.
    PlaylistItem unknown;
    unknown.path = wav;
    model.addSong (unknown);
    EXPECT_TRUE (model.mayNeedDurationScan());

    // Its length arrives: the next call looks again, as a true answer is never kept.
    giveSong (model, 20000, [&] (PlaylistItem& s) { s.durationSeconds = 12.0; });
    EXPECT_FALSE (model.mayNeedDurationScan());

    // A length cleared in place is seen within callsBetweenLooks calls.
    giveSong (model, 123, [&] (PlaylistItem& s) { s.durationSeconds = 0.0; });
    bool seen = false;
    for (int i = 0; i < SetlistModel::callsBetweenLooks && ! seen; ++i)
        seen = model.mayNeedDurationScan();
    EXPECT_TRUE (seen);

    // An edit through the model is looked at on the next call.
    giveSong (model, 123, [&] (PlaylistItem& s) { s.durationSeconds = 5.0; });
    EXPECT_FALSE (model.mayNeedDurationScan());
    giveSong (model, 5, [&] (PlaylistItem& s) { s.durationSeconds = 0.0; });
    ASSERT_TRUE (model.moveRow (5, 6));
    EXPECT_TRUE (model.mayNeedDurationScan());
    ASSERT_TRUE (model.removeRow (6));
    EXPECT_FALSE (model.mayNeedDurationScan());
    EXPECT_EQ (model.mayNeedDurationScan(), model.hasItemsNeedingDurationScan());
}

namespace
{
// Every change the model tells, as one line: what changed and where.
struct ChangeRecorder : SetlistModel::Listener
{
    void setlistChanged (const SetlistChange& c) override
    {
        using Kind = SetlistChange::Kind;
        switch (c.kind)
        {
            case Kind::song:        heard.add ("song " + songs->getItems()[c.row].displayName + " " + juce::String ((int) c.field)
                                               + (c.song == songs->getItems().getReference (c.row).identity.get() ? "" : " wrong identity")); break;
            case Kind::rowsAdded:   heard.add ("added " + juce::String (c.row) + "+" + juce::String (c.count)); break;
            case Kind::rowsMoved:   heard.add ("moved " + juce::String (c.row) + ">" + juce::String (c.toRow)); break;
            case Kind::rowsRemoved: heard.add ("removed " + juce::String (c.row) + "+" + juce::String (c.count)); break;
            case Kind::setReplaced: heard.add ("replaced " + juce::String (c.count)); break;
        }
    }
    const SetlistModel* songs = nullptr;
    juce::StringArray heard;
};
} // namespace

// Each edit, by identity or row, and each change of rows is told once, saying what changed; an
// edit of a song that is gone, or of a row outside the set, changes nothing and tells nothing.
TEST (SetlistModel, EveryChangeIsToldOnceSayingWhichSongAndFieldOrWhichRows)
{
    SetlistModel model;
    ChangeRecorder recorder;
    recorder.songs = &model;
    model.addListener (&recorder);

    addSongs (model, "AB");
    const auto b = model.getItems().getReference (1).identity.get();
    PlaylistItem c;
    c.displayName = "C";
    EXPECT_TRUE (model.insertSong (0, c));
    EXPECT_FALSE (model.insertSong (9, c));
    EXPECT_TRUE (model.editSong (b, SongField::keyTempo, [] (PlaylistItem& s) { s.keyShift = 2; }));
    EXPECT_TRUE (model.editSongAt (0, SongField::notesLyrics, [] (PlaylistItem& s) { s.notes = "words"; }));
    EXPECT_FALSE (model.editSong (b + 1000, SongField::keyTempo, [] (PlaylistItem& s) { s.keyShift = 3; }));
    EXPECT_FALSE (model.editSongAt (3, SongField::markers, [] (PlaylistItem& s) { s.trimStart = 1.0; }));
    EXPECT_TRUE (model.moveRow (2, 0));
    EXPECT_TRUE (model.removeRows (1, 2));
    EXPECT_EQ (order (model), "B");
    EXPECT_EQ (model.getItems()[0].keyShift, 2);

    juce::Array<PlaylistItem> loaded;
    for (auto name : { "X", "Y" })
    {
        PlaylistItem song;
        song.displayName = name;
        loaded.add (song);
    }
    model.replaceAll (loaded);
    EXPECT_EQ (order (model), "XY");
    ASSERT_EQ (loaded.size(), 1) << "the old songs go with the array handed in";
    EXPECT_EQ (loaded[0].displayName, "B");
    model.editEverySong (SongField::played, [] (PlaylistItem& s) { s.played = true; });
    model.clear();

    const auto field = [] (SongField f) { return juce::String ((int) f); };
    juce::StringArray expected;
    for (const juce::String line : { juce::String ("added 0+1"), juce::String ("added 1+1"), juce::String ("added 0+1"),
                                     "song B " + field (SongField::keyTempo), "song C " + field (SongField::notesLyrics),
                                     juce::String ("moved 2>0"), juce::String ("removed 1+2"), juce::String ("replaced 2"),
                                     "song X " + field (SongField::played), "song Y " + field (SongField::played),
                                     juce::String ("removed 0+2") })
        expected.add (line);
    EXPECT_EQ (recorder.heard, expected);
    model.removeListener (&recorder);
}
