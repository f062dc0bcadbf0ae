// How the setlist's cost grows with its size: loading a saved setlist of 1,000, 10,000 and
// 20,000 songs (the time the message thread is held), then moving, removing and editing one
// row of it through the main screen's own commands. The setlist stays tied to its file, so
// each edit also does what keeps that file in step. The media are real empty files.
#include "app/MainComponent.h"
#include "setlist/PlaylistText.h"
#include "PrivateHome.h"

#include <chrono>
#include <cstdio>

namespace
{
double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

juce::File writeSetlist (const juce::File& folder, int songs)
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
        items.add (std::move (item));
    }
    auto file = folder.getChildFile ("Set " + juce::String (songs) + ".txt");
    file.replaceWithText (buildPlaylistText (items));
    return file;
}

template <typename Fn>
double meanMs (int repetitions, Fn&& fn)
{
    double total = 0.0;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        fn (r);
        total += msSince (start);
    }
    return total / repetitions;
}
} // namespace

int main()
{
    const PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-bench-no-server", 1);
    const auto folder = home.folder.getChildFile ("media");
    folder.createDirectory();

    std::printf ("setlist size      load (goal <= 100 ms at 20,000)   move one row   remove one row   edit one row"
                 "   (goal: edits cost the same at every size)\n");
    for (const int songs : { 1000, 10000, 20000 })
    {
        const auto file = writeSetlist (folder, songs);
        MainComponent main;
        main.setSize (1920, 1080);

        const auto loadStart = std::chrono::steady_clock::now();
        main.loadPlaylistFile (file);
        const auto loadMs = msSince (loadStart);
        if (main.getPlaylist().size() != songs)
        {
            std::printf ("%d songs: the setlist did not load (%d rows)\n", songs, main.getPlaylist().size());
            return 1;
        }

        const int repetitions = 5;
        const auto moveMs = meanMs (repetitions, [&] (int r) { main.movePlaylistItem (songs / 2 + r, 3 + r); });
        const auto removeMs = meanMs (repetitions, [&] (int r)
        {
            main.getPlaylistBox().selectRow (songs / 3 + r);
            main.removeSelectedPlaylistItem();
        });
        const auto editMs = meanMs (repetitions, [&] (int r)
        {
            const int row = songs / 4 + r;
            main.getPlaylist().getReference (row).gainDb = -3.0f - (float) r;
            main.commitPlaylistItemEdit (row);
        });

        std::printf ("%6d songs      %10.1f ms                     %8.2f ms    %8.2f ms      %8.2f ms\n", songs, loadMs,
                     moveMs, removeMs, editMs);
        std::fflush (stdout);
    }
    return 0;
}
