// Packs a show of 40 MB of media into a Portable Show and unpacks it again, next to a plain
// copy of the same files. Prints MB/s.
#include "PrivateHome.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/PortableShow.h"

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;
double secondsSince (Clock::time_point t) { return std::chrono::duration<double> (Clock::now() - t).count(); }
}

int main()
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI gui;

    // Eight 5 MB files of noise-like audio data (media hardly compress).
    juce::Array<PlaylistItem> songs;
    // A fixed seed gives the same bytes each run.
    juce::Random random (1);
    juce::int64 total = 0;
    for (int i = 0; i < 8; ++i)
    {
        // 5 * 1024 * 1024 bytes per file, eight files, so mb comes to 40.0.
        juce::MemoryBlock bytes (5 * 1024 * 1024);
        for (size_t b = 0; b < bytes.getSize(); ++b)
            bytes[b] = (char) (random.nextInt (256));
        const auto file = home.folder.getChildFile ("media/song " + juce::String (i) + ".wav");
        // The media folder is made before the file is written into it.
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        total += (juce::int64) bytes.getSize();
        songs.add (makeMediaFileItem (file));
    }
    const double mb = (double) total / (1024.0 * 1024.0);

    auto t = Clock::now();
    // A plain file copy into copy/ gives the baseline the export and import speeds are compared
    // with.
    for (const auto& song : songs)
        song.path.copyFileTo (home.folder.getChildFile ("copy/" + song.path.getFileName()));
    const double copySeconds = secondsSince (t);

    const auto package = home.folder.getChildFile ("Show.korvushow");
    t = Clock::now();
    // The package holds the songs' files together with the playlist text built from the same list.
    const auto exported = PortableShow::exportPortableShow (package, songs, buildPlaylistText (songs));
    const double exportSeconds = secondsSince (t);

    t = Clock::now();
    // The package is unpacked into its own folder, apart from the original media.
    const auto unpacked = PortableShow::unpackPortableShow (package, home.folder.getChildFile ("unpacked"));
    const double importSeconds = secondsSince (t);

    std::printf ("media: %.1f MB in %d files\n", mb, songs.size());
    // Each rate is 40 MB divided by that step's seconds, so 0.5 s prints 80.0 MB/s.
    std::printf ("plain copy: %.1f MB/s\n", mb / copySeconds);
    std::printf ("export: %.1f MB/s (%s)\n", mb / exportSeconds, exported.wasOk() ? "ok" : exported.getErrorMessage().toRawUTF8());
    std::printf ("import: %.1f MB/s (%s)\n", mb / importSeconds,
                 unpacked.result.wasOk() ? "ok" : unpacked.result.getErrorMessage().toRawUTF8());
    // The exit code is 0 only when both the export and the unpack report success.
    return exported.wasOk() && unpacked.result.wasOk() ? 0 : 1;
}
