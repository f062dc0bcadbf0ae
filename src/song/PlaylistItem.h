#pragma once

#include "common/JuceHeaders.h"
#include "common/SharedBlock.h"
#include "song/MidiRouteEvents.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "song/SmartVocalSongState.h"
#include "song/DazodPerformanceEqState.h"

#include <atomic>
#include <vector>

// One stem of a multitrack song.
struct StemInfo
{
    juce::File path;
    juce::String name;
    int outputChannel = -1;      // first output channel, 0-based; -1 = not routed
    bool mono = false;
    float gainDb = 0.0f;         // -60..+12
    bool muted = false;
    bool soloed = false;         // never saved
    DazodExternalMixerChannelRecall recall;

    bool operator== (const StemInfo&) const;
    bool operator!= (const StemInfo& o) const { return ! (*this == o); }
};

// One section marker of a song.
struct PlaylistSection
{
    juce::String name;           // may be empty in memory; stored as "Section"
    double timeSeconds = 0.0;    // media seconds, >= 0
    bool liveExtend = false;
    int cueIndex = -1;           // -1 none, else 0..999999

    bool operator== (const PlaylistSection&) const;
    bool operator!= (const PlaylistSection& o) const { return ! (*this == o); }
};

// A setlist row's identity for this run of the program: a number no other record of this run
// has had. Results of background work, open menus and drags find their row again by it, since
// the same media may stand in the set twice. A copy is another row and gets a new identity; a
// move hands the identity over (the moved-from record gets a new one); assigning a copy keeps
// the target's own, so a row stays the same row when an edited copy is written back into it.
// Never stored in a file.
class SongIdentity
{
public:
    SongIdentity() noexcept : value (next()) {}
    SongIdentity (const SongIdentity&) noexcept : value (next()) {}
    SongIdentity (SongIdentity&& other) noexcept : value (other.value) { other.value = next(); }
    SongIdentity& operator= (const SongIdentity&) noexcept { return *this; }
    SongIdentity& operator= (SongIdentity&& other) noexcept
    {
        if (this != &other)
        {
            value = other.value;
            other.value = next();
        }
        return *this;
    }

    juce::uint64 get() const noexcept { return value; }

private:
    static juce::uint64 next() noexcept
    {
        // Every record moved along when a row moves or goes takes a new number: each thread
        // takes numbers from the shared counter in blocks, not one atomic step per record.
        static std::atomic<juce::uint64> counter { 0 };
        constexpr juce::uint64 blockSize = 4096;
        thread_local juce::uint64 nextInBlock = 0, blockEnd = 0;
        if (nextInBlock == blockEnd)
        {
            nextInBlock = counter.fetch_add (blockSize, std::memory_order_relaxed) + 1;
            blockEnd = nextInBlock + blockSize;
        }
        return nextInBlock++;
    }

    juce::uint64 value;
};

// One setlist song with every per-song setting. A value type: edits write the fields
// directly (the shared blocks through edit()) on the message thread; background jobs work on
// copies. All times are seconds of the media at its own speed. Ranges are enforced where
// values enter, not here.
struct PlaylistItem
{
    juce::File path;                         // media file; first stem for a multitrack song
    juce::Array<juce::File> stemFiles;
    juce::Array<StemInfo> stems;
    juce::String displayName;                // empty = derived, see getDisplayName
    juce::String multitrackName;
    juce::File cdgPath;                      // companion CDG graphics, or none
    int programChange = 0;                   // legacy program of the first output route
    int lightingCue = 0;
    bool lightingMode = false;               // false Single Cue, true Recorded Automation
    juce::String lightingRoute;
    juce::String lightingOscShow;
    float gainDb = 0.0f;

    // Mixer block: the parts of a DazodExternalMixerSongState. The large parts are shared
    // between copies until changed (read with get() or ->, written through edit()), so that
    // copying a set or moving a row does not copy kilobytes per song.
    DazodExternalMixerKind mixerKind = DazodExternalMixerKind::none;
    bool mixerRecallOnPlay = false;
    SharedBlock<DazodExternalMixerChannelRecall> trackRecall;
    SharedBlock<DazodSmartVocalSpaceState> vocalSpace;
    SharedBlock<DazodSmartVocalDynamicsState> vocalDynamics;
    SharedBlock<SmartVocalFxSlots> fxSlots;
    SongSingers singers;                     // shared between copies until changed
    int selectedVocalChannel = 1;
    int selectedFxSlot = 1;
    SharedBlock<DazodPerformanceEqState> performanceEq;

    float targetLufs = -15.0f;
    float measuredLufs = 0.0f;
    bool loudnessMeasured = false;
    int keyShift = 0;                        // -3..+3 semitones
    int tempoPercent = 100;                  // 80..120
    double durationSeconds = 0.0;
    double trimStart = 0.0;
    double trimEnd = 0.0;                    // 0 = play to the end
    juce::Array<PlaylistSection> sections;   // ascending by time
    juce::uint32 colour = 0;                 // ARGB, 0 = none
    juce::String notes;
    bool lyricsScrollEnabled = false;
    int lyricsScrollSpeedPercent = 100;      // 25..300
    int lyricsScrollDelaySeconds = 0;        // 0..60
    int lyricsTextSizePercent = 100;         // 60..180
    bool autoContinue = false;
    bool played = false;                     // never saved

    juce::Array<MidiCcEvent> legacyCcEvents;
    juce::Array<MidiNoteEvent> legacyNoteEvents;
    std::vector<MidiRouteEvents> routeEvents;

    SongIdentity identity;                   // not part of the song's settings: never compared or saved

    bool isMultitrack() const noexcept { return ! stemFiles.isEmpty() || ! stems.isEmpty(); }

    // The one naming rule for songs: the user's title, else the multitrack name, else the
    // file name of the first stem or of the media file. May be empty.
    juce::String getDisplayName() const;

    bool operator== (const PlaylistItem&) const;
    bool operator!= (const PlaylistItem& o) const { return ! (*this == o); }
};

// Swaps two records by moving, as the setlist's Move Up and Move Down need.
void swapPlaylistItems (PlaylistItem& a, PlaylistItem& b);

// The file name of a path text without its extension: the text after the last "/" or "\"
// and before the last "." after it.
juce::String fileNameWithoutExtension (const juce::String& pathText);

// 64-bit hash of a path's code points, h = h * 101 + c, wrapping like two's complement.
juce::int64 mediaPathHash (const juce::String& pathText);

// The row that holds the song with this identity now; -1 when it is gone.
int findSongRow (const juce::Array<PlaylistItem>& songs, juce::uint64 identity);

// The row's identity as a key, for the code that finds rows again by a text key.
juce::String songIdentityKey (const PlaylistItem& item);

// Ties stored analyses and designs to the media they were made from: paths, sizes,
// modification times, stem gains and mono flags.
juce::String songMediaSignature (const PlaylistItem& item);
