// A song library of 5,000 prepared songs: how long the message thread is held by the first
// load, by each keystroke of a search in the library window and by a per-song edit, and how
// long the file-pool work behind them takes. Prints milliseconds.
#include "PrivateHome.h"
#include "song/PlaylistText.h"
#include "setlist/SongLibrary.h"
#include "setlist/SongLibraryWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// The file read back after the edits must hold exactly this many entries for the program to exit
// with 0.
constexpr int numSongs = 5000;

using Clock = std::chrono::steady_clock;
// Milliseconds on the steady clock since t, kept as a double so sub-millisecond message-thread
// times still show.
double msSince (Clock::time_point t) { return std::chrono::duration<double, std::milli> (Clock::now() - t).count(); }

// Sixteen words: makeSong pairs words[i % 16] with words[(i / 16) % 16] and appends i, so song 17
// is "Anthem Anthem 17".
const char* const words[] { "Summer", "Anthem", "Velvet", "Road", "Midnight", "Dance", "River", "Fire", "Blue", "Heart",
                            "Rocky", "Ballad", "Golden", "City", "Night", "Soul" };

// Every field follows from i alone, so each run builds the same library; for i = 10, keyShift is
// 10 % 7 - 3 = 0, tempo 100 %, duration 130 s and colour 0.
PlaylistItem makeSong (const juce::File& folder, int i)
{
    PlaylistItem item;
    item.path = folder.getChildFile ("music/Song " + juce::String (i) + ".m4a");
    item.displayName = juce::String (words[i % 16]) + " " + words[(i / 16) % 16] + " " + juce::String (i);
    item.keyShift = i % 7 - 3;
    item.tempoPercent = 90 + i % 20;
    item.durationSeconds = 120.0 + i % 200;
    item.colour = i % 3 == 0 ? 0xff49b6ff : 0;
    item.notes = "Intro four bars, then verse. Watch the singer for the tag.";
    for (int s = 0; s < 4; ++s)
        item.sections.add ({ "Section " + juce::String (s), 20.0 * s });
    return item;
}

// Pumps the message loop 1 ms at a time until done() holds, so messages sent back from the pool
// can arrive; it gives up with false once timeoutMs has passed.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 60000)
{
    const auto start = Clock::now();
    while (! done())
    {
        if (msSince (start) > timeoutMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}
} // namespace

int main()
{
    // Declared before the JUCE initialiser, so it is destroyed after it.
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;

    const auto libraryFile = home.folder.getChildFile ("SongLibraryV1.txt");
    juce::Array<PlaylistItem> songs;
    SongLibraryEntries entries;
    for (int i = 0; i < numSongs; ++i)
    {
        songs.add (makeSong (home.folder, i));
        SongLibraryEntry e;
        e.key = songLibraryKey (songs.getReference (i));
        e.title = songs.getReference (i).getDisplayName();
        e.setData (buildPlaylistLine (songs.getReference (i)));
        entries.add (e);
    }
    // The whole library is written before SongLibrary exists, so the first load reads a full file.
    if (replaceTextFileAtomically (libraryFile, buildSongLibraryText (entries)).failed())
        return 1;
    std::printf ("library: %d songs, %.1f MB\n", numSongs, (double) libraryFile.getSize() / 1.0e6);

    JobPool pool (1);
    SongLibrary library (pool, libraryFile);

    // loadAsk times only the call's return, the message thread's share; the second figure runs
    // until isLoaded() holds and so includes the pool's work.
    auto t = Clock::now();
    library.loadSongLibraryFile();
    const double loadAsk = msSince (t);
    if (! pumpUntil ([&] { return library.isLoaded(); }))
        return 1;
    std::printf ("first load: message thread %.3f ms, until loaded %.1f ms\n", loadAsk, msSince (t));

    // Typing a search, one keystroke at a time, in the window's own content.
    SongLibraryContent content (library, {});
    std::vector<double> keystrokes;
    const juce::String typed ("summer anthem 12");
    // One sample per prefix of the 16-character text, each timing the box update and the list
    // refresh together.
    for (int n = 1; n <= typed.length(); ++n)
    {
        t = Clock::now();
        content.searchBox.setText (typed.substring (0, n), false);
        content.refreshList();
        keystrokes.push_back (msSince (t));
    }
    // Sorted so that index size / 2 is the median (index 8 of 16) and back() the worst.
    std::sort (keystrokes.begin(), keystrokes.end());
    std::printf ("search keystroke (%d): median %.3f ms, worst %.3f ms, rows left %d\n", (int) keystrokes.size(),
                 keystrokes[keystrokes.size() / 2], keystrokes.back(), content.getVisibleRows().size());

    // Per-song edits: the entry is refreshed on the message thread, the file written on the pool.
    std::vector<double> edits;
    double writeMs = 0.0;
    for (int r = 0; r < 20; ++r)
    {
        // Songs 0, 97, ..., 1843 each get a new key; for song 97 the key goes from 3 to (3 + 1) %
        // 4 = 0.
        songs.getReference (r * 97).keyShift = (songs[r * 97].keyShift + 1) % 4;
        t = Clock::now();
        library.updateSongLibraryEntry (songs, r * 97, 1, false);
        edits.push_back (msSince (t));

        // The write time runs from the edit's return until a marker job added to the pool has run,
        // waiting at most 60 s, and the longest of the 20 is kept.
        t = Clock::now();
        juce::WaitableEvent written;
        pool.addJob ([&written] { written.signal(); });
        written.wait (60000);
        writeMs = std::max (writeMs, msSince (t));
    }
    std::sort (edits.begin(), edits.end());
    std::printf ("per-song edit: message thread median %.3f ms, worst %.3f ms; file write on the pool worst %.1f ms\n",
                 edits[edits.size() / 2], edits.back(), writeMs);

    // The file is parsed again from disk, so a write that lost or duplicated entries changes the
    // exit code.
    const auto reread = parseSongLibraryLines (readTextFileLines (libraryFile));
    std::printf ("file after the edits: %d entries (expected %d)\n", reread.entries.size(), numSongs);
    pool.removeAllJobs (true, 10000);
    return reread.entries.size() == numSongs ? 0 : 1;
}
