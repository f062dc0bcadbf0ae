// Parses and builds a 2,000-song setlist (single files, karaoke pairs and multitracks, every
// field set) and prints songs per second. The media files are real empty files in a private
// temporary folder, so the reader's file checks are part of the figure.
#include "BestTime.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int numSongs = 2000;
constexpr int repetitions = 5;

juce::File makeFile (const juce::File& folder, const juce::String& name)
{
    auto f = folder.getChildFile (name);
    // The files are real but empty, so the reader's existence checks pass without any media being
    // read.
    f.create();
    return f;
}

juce::Array<PlaylistItem> makeSetlist (const juce::File& folder)
{
    juce::Array<PlaylistItem> playlist;
    for (int i = 0; i < numSongs; ++i)
    {
        PlaylistItem item;
        const auto base = "Song " + juce::String (i);
        // Every fifth song (i % 5 == 4) is a multitrack of six stems, 400 in all, with outputs 0,
        // 2, ..., 10 and gains 0 down to -7.5 dB in 1.5 dB steps.
        if (i % 5 == 4)
        {
            for (int s = 0; s < 6; ++s)
            {
                StemInfo stem;
                stem.path = makeFile (folder, base + " stem " + juce::String (s) + ".wav");
                stem.name = "Stem " + juce::String (s);
                stem.outputChannel = s * 2;
                stem.gainDb = -1.5f * (float) s;
                item.stemFiles.add (stem.path);
                item.stems.add (stem);
            }
            item.path = item.stemFiles.getFirst();
            item.multitrackName = base;
        }
        else
        {
            item.path = makeFile (folder, base + ".mp3");
            // Songs with i % 5 == 1 get a CDG pair, another 400; the other 1,200 are single MP3s.
            if (i % 5 == 1)
                item.cdgPath = makeFile (folder, base + ".cdg");
        }

        item.displayName = base;
        item.programChange = i % 128;
        item.gainDb = -2.5f;
        item.keyShift = 1;
        item.tempoPercent = 98;
        item.loudnessMeasured = true;
        item.measuredLufs = -12.5f;
        item.lyricsScrollEnabled = true;
        item.trimStart = 1.25;
        item.trimEnd = 200.5;
        for (int s = 0; s < 6; ++s)
            item.sections.add ({ "Part " + juce::String (s), 30.0 * s, s == 2, s });
        item.colour = 0xff336699u;
        item.durationSeconds = 215.0;
        // The notes line is 17 characters, so each song carries 680 characters of notes and a '|'
        // on every line, about 1.36 MB over the setlist.
        item.notes = juce::String::repeatedString ("La la la | la la\n", 40);
        playlist.add (std::move (item));
    }
    return playlist;
}

}

int main()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("dazod-bench-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::fprintf (stderr, "Could not make a temporary folder.\n");
        return 1;
    }
    const juce::File folder (pattern);

    const auto playlist = makeSetlist (folder);
    juce::String text;
    // Each repetition overwrites text; the last build is the one split and parsed.
    const auto buildSeconds = bestSeconds (repetitions, [&] { text = buildPlaylistText (playlist, TextPages::huge); });
    // Splitting runs outside the timing, so the parse figure covers parsePlaylistText alone.
    const auto lines = splitTextLines (text);

    int parsed = 0;
    const auto parseSeconds = bestSeconds (repetitions, [&] { parsed = parsePlaylistText (lines).size(); });

    // The folder goes only after parsing, since the parser checks the media files.
    folder.deleteRecursively();

    std::printf ("playlist text, %d songs, %.1f MB of text (best of %d)\n", numSongs,
                 (double) text.getNumBytesAsUTF8() / 1.0e6, repetitions);
    // Rates are songs over the best time: a 10 ms build prints 200000 songs/s.
    std::printf ("  build: %10.0f songs/s (%.1f ms; goal >= 100000 songs/s)\n", numSongs / buildSeconds, buildSeconds * 1000.0);
    std::printf ("  parse: %10.0f songs/s (%.1f ms, %d songs read; goal >= 100000 songs/s)\n", numSongs / parseSeconds,
                 parseSeconds * 1000.0, parsed);
    // The exit code is 0 only when all 2,000 songs are read back.
    return parsed == numSongs ? 0 : 1;
}
