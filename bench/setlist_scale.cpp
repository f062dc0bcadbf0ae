// How the setlist's cost grows with its size. First the playlist text itself: parsing and
// building 20,000 songs (with a MIDI output route, so that each program gives its own
// assignments document). Then, through the main screen's own commands, loading a saved setlist
// of 1,000, 10,000 and 20,000 songs (the time the message thread is held: the call that starts
// the load and the hand-over of the rows; the read and parse run on the setlist files' pool),
// and moving, removing and editing one row of it. The setlist stays tied to its file, so each
// edit also notes what keeps that file in step; the merge into the file runs once per burst,
// on the setlist files' pool when the autosave is written, and is printed on its own: the time
// the message thread is held handing it over, and the time until it landed. The media are real
// empty files.
#include "app/MainComponent.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "PrivateHome.h"

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

juce::Array<PlaylistItem> makeSongs (const juce::File& folder, int songs)
{
    juce::Array<PlaylistItem> items;
    items.ensureStorageAllocated (songs);
    for (int i = 0; i < songs; ++i)
    {
        PlaylistItem item;
        item.path = folder.getChildFile ("Song " + juce::String (i) + ".mp3");
        if (! item.path.existsAsFile())
            item.path.create();
        item.displayName = "Song " + juce::String (i);
        item.durationSeconds = 180.0 + (i % 60);
        item.gainDb = -1.5f;
        item.programChange = i % 128;
        items.add (std::move (item));
    }
    return items;
}

juce::File writeSetlist (const juce::File& folder, int songs)
{
    auto file = folder.getChildFile ("Set " + juce::String (songs) + ".txt");
    file.replaceWithText (buildPlaylistText (makeSongs (folder, songs)));
    return file;
}

template <typename Fn>
double bestMs (int repetitions, Fn&& fn)
{
    double best = 1.0e12;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto start = Clock::now();
        fn();
        best = std::min (best, msSince (start));
    }
    return best;
}

template <typename Fn>
double meanMs (int repetitions, Fn&& fn)
{
    double total = 0.0;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto start = Clock::now();
        fn (r);
        total += msSince (start);
    }
    return total / repetitions;
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

// Lets the main timer write what the edits left pending, so that each kind of edit is
// measured from a quiet state.
void letTheAutosaveRun (MainComponent& main)
{
    auto& files = main.getServices().setlistFiles;
    pumpUntil ([&] { return ! files.isPlaylistAutosavePending() && ! files.isPlaylistFilesWriteInProgress(); }, 120000);
}

void printTextRates (const juce::File& folder)
{
    constexpr int songs = 20000;
    const auto items = makeSongs (folder, songs);
    PlaylistReadOptions options;
    options.routes.outputIds.add ("bench-output");

    // Songs as a set read against a route holds them: one assignments document per program.
    auto routed = parsePlaylistText (splitTextLines (buildPlaylistText (items)), options);

    juce::String text;
    const auto buildMs = bestMs (3, [&] { text = buildPlaylistText (routed, TextPages::huge); });
    const auto lines = splitTextLines (text);
    int parsed = 0;
    const auto parseMs = bestMs (3, [&] { parsed = parsePlaylistText (lines, options).size(); });

    std::printf ("playlist text, %d songs (%.1f MB), best of 3\n", songs, (double) text.getNumBytesAsUTF8() / 1.0e6);
    std::printf ("  build %9.0f songs/s  (%.1f ms)   goal >= 100000 songs/s\n", songs / (buildMs / 1000.0), buildMs);
    std::printf ("  parse %9.0f songs/s  (%.1f ms)   goal >= 100000 songs/s   (%d songs read)\n",
                 songs / (parseMs / 1000.0), parseMs, parsed);

    // Lines built to be slow: a megabyte of "::" (an older multitrack line with nothing but
    // separators) and a song whose notes are a megabyte long.
    constexpr size_t lineBytes = 1 << 20;
    const juce::StringArray separators (juce::String (std::string (lineBytes, ':') + "|1|2|3"));
    auto longNotes = items.getFirst();
    longNotes.notes = juce::String (std::string (lineBytes, 'n'));
    const juce::StringArray notesLine (buildPlaylistLine (longNotes));
    const auto separatorsMs = bestMs (3, [&] { parsePlaylistText (separators, options); });
    const auto notesMs = bestMs (3, [&] { parsePlaylistText (notesLine, options); });
    std::printf ("  one 1 MB line of \"::\"        %8.1f ms\n", separatorsMs);
    std::printf ("  one song with 1 MB of notes   %8.1f ms\n\n", notesMs);
}
} // namespace

int main (int argc, char** argv)
{
    // "--text" prints only the text rates (for profiling them).
    const bool textOnly = argc > 1 && juce::String (argv[1]) == "--text";
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-bench-no-server", 1);
    const auto folder = home.folder.getChildFile ("media");
    folder.createDirectory();

    printTextRates (folder);
    if (textOnly)
        return 0;

    std::printf ("setlist    load: message thread held (goal <= 100 ms at 20,000)   per-row edit, mean of 5 (goal: the same at every size)\n");
    std::printf ("  size        start    hand-over    total held   (until landed)     move      remove      edit    | merge into the file, once per burst: held (until landed) | save: held (until written)\n");
    for (const int songs : { 1000, 10000, 20000 })
    {
        const auto file = writeSetlist (folder, songs);
        MainComponent main;
        main.setSize (1920, 1080);
        auto& files = main.getServices().setlistFiles;

        // The hand-over: from the set being replaced to the list showing the new rows.
        Clock::time_point handOverStart;
        double handOverMs = 0.0;
        auto replacing = files.onReplacingSet;
        auto loaded = files.onSetLoaded;
        files.onReplacingSet = [&]
        {
            handOverStart = Clock::now();
            if (replacing) replacing();
        };
        files.onSetLoaded = [&] (int row)
        {
            if (loaded) loaded (row);
            handOverMs = msSince (handOverStart);
        };

        const auto loadStart = Clock::now();
        main.getServices().setlistFiles.loadPlaylistFile (file);
        const auto startMs = msSince (loadStart);
        pumpUntil ([&] { return ! files.isLoadInProgress(); }, 600000);
        const auto landedMs = msSince (loadStart);
        if (main.getPlaylist().size() != songs)
        {
            std::printf ("%d songs: the setlist did not load (%d rows)\n", songs, main.getPlaylist().size());
            return 1;
        }

        const int repetitions = 5;
        const auto moveMs = meanMs (repetitions, [&] (int r) { main.movePlaylistItem (songs / 2 + r, 3 + r); });
        letTheAutosaveRun (main);
        const auto removeMs = meanMs (repetitions, [&] (int r)
        {
            main.getPlaylistBox().selectRow (songs / 3 + r);
            main.removeSelectedPlaylistItem();
        });
        letTheAutosaveRun (main);
        const auto editMs = meanMs (repetitions, [&] (int r)
        {
            const int row = songs / 4 + r;
            main.getServices().setlistModel.editSongAt (row, SongField::gain,
                                                        [r] (PlaylistItem& song) { song.gainDb = -3.0f - (float) r; });
        });
        // The burst's quiet period is over: the tick that hands the merge to the pool, and the
        // time until its result landed (the message thread is free meanwhile).
        const auto mergeStart = Clock::now();
        files.tick (juce::Time::getMillisecondCounter() + 60000);
        const auto mergeMs = msSince (mergeStart);
        pumpUntil ([&] { return ! files.isSavedSetlistMergeOnPool(); }, 600000);
        const auto mergeLandedMs = msSince (mergeStart);
        letTheAutosaveRun (main);

        // Save Setlist to a new file: the message thread's part, and until the file is written.
        const auto saveStart = Clock::now();
        files.saveSetlistTo (folder.getChildFile ("Saved " + juce::String (songs)));
        const auto saveMs = msSince (saveStart);
        pumpUntil ([&] { return ! files.isSaveInProgress(); }, 600000);
        const auto saveLandedMs = msSince (saveStart);

        std::printf ("%6d     %7.2f ms  %7.2f ms   %7.2f ms   (%8.1f ms)    %7.3f ms  %7.3f ms  %7.3f ms  | %7.2f ms (%7.1f ms) | %7.2f ms (%7.1f ms)\n", songs,
                     startMs, handOverMs, startMs + handOverMs, landedMs, moveMs, removeMs, editMs, mergeMs, mergeLandedMs, saveMs, saveLandedMs);
        std::fflush (stdout);
    }
    return 0;
}
