// Feeds arbitrary bytes to the playlist reader as if they were a setlist file. The reader
// must never crash or hang, and what it reads must write back stably: reading its own text
// again gives the same text.
#include "song/PlaylistText.h"
#include "common/TextFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
PlaylistReadOptions fuzzOptions()
{
    PlaylistReadOptions options;
    // No file system: a path exists or not by its hash, the same way every time, and no
    // sidecar files are read.
    options.mediaFileExists = [] (const juce::File& f) { return (f.getFullPathName().hashCode() & 3) != 0; };
    options.readSidecarFiles = false;
    options.routes.outputIds = { "out-A", "out-B" };
    options.routes.notesIds = { "notes-N" };
    return options;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto options = fuzzOptions();

    const auto lines = splitTextLines (decodeTextBytes (data, size));
    const auto text = buildPlaylistText (parsePlaylistText (lines, options));
    const auto again = buildPlaylistText (parsePlaylistText (splitTextLines (text), options));

    if (again != text)
    {
        std::fprintf (stderr, "Reading the written text changed it:\n%s\n---\n%s\n",
                      text.toRawUTF8(), again.toRawUTF8());
        std::abort();
    }
    return 0;
}
