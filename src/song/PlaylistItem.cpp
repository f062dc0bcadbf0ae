/*
 * Holds the songs' value rules: field-by-field equality of stems, sections and songs, the derived
 * display name, finding a row by its run identity, and the signatures that tie stored work to the
 * media files. Equality leaves out the run-only state (a stem's solo, a song's played flag and
 * identity).
 */
#include "song/PlaylistItem.h"
#include "common/TextNumbers.h"

bool StemInfo::operator== (const StemInfo& o) const
{
    // soloed is left out, as it is never saved.
    return path == o.path && name == o.name && outputChannel == o.outputChannel && mono == o.mono
        && gainDb == o.gainDb && muted == o.muted && recall == o.recall;
}

bool PlaylistSection::operator== (const PlaylistSection& o) const
{
    return name == o.name && timeSeconds == o.timeSeconds && liveExtend == o.liveExtend
        && cueIndex == o.cueIndex;
}

juce::String fileNameWithoutExtension (const juce::String& pathText)
{
    // Both separator kinds count. "/m/song.v2.wav" gives "song.v2"; ".hidden" gives an empty name,
    // since its only dot is at 0.
    const auto lastSeparator = juce::jmax (pathText.lastIndexOfChar ('/'), pathText.lastIndexOfChar ('\\'));
    const auto fileName = pathText.substring (lastSeparator + 1);
    const auto lastDot = fileName.lastIndexOfChar ('.');
    return lastDot >= 0 ? fileName.substring (0, lastDot) : fileName;
}

juce::String PlaylistItem::getDisplayName() const
{
    auto name = displayName.trim();
    if (name.isNotEmpty())
        return name;

    if (isMultitrack())
    {
        name = multitrackName.trim();
        if (name.isNotEmpty())
            return name;

        // isMultitrack held, so when stems is empty stemFiles holds at least one file and
        // getReference (0) is in range.
        name = ! stems.isEmpty() ? fileNameWithoutExtension (stems.getReference (0).path.getFullPathName())
                                 : fileNameWithoutExtension (stemFiles.getReference (0).getFullPathName());
        if (name.isNotEmpty())
            return name;
    }

    return fileNameWithoutExtension (path.getFullPathName());
}

bool PlaylistItem::operator== (const PlaylistItem& o) const
{
    return path == o.path && stemFiles == o.stemFiles && stems == o.stems && displayName == o.displayName
        && multitrackName == o.multitrackName && cdgPath == o.cdgPath && programChange == o.programChange
        && lightingCue == o.lightingCue && lightingMode == o.lightingMode && lightingRoute == o.lightingRoute
        && lightingOscShow == o.lightingOscShow && gainDb == o.gainDb && mixerKind == o.mixerKind
        && mixerRecallOnPlay == o.mixerRecallOnPlay && trackRecall == o.trackRecall
        && vocalSpace == o.vocalSpace && vocalDynamics == o.vocalDynamics && fxSlots == o.fxSlots
        && singers == o.singers && selectedVocalChannel == o.selectedVocalChannel
        && selectedFxSlot == o.selectedFxSlot && performanceEq == o.performanceEq
        && targetLufs == o.targetLufs && measuredLufs == o.measuredLufs
        && loudnessMeasured == o.loudnessMeasured && keyShift == o.keyShift
        && tempoPercent == o.tempoPercent && durationSeconds == o.durationSeconds
        && trimStart == o.trimStart && trimEnd == o.trimEnd && sections == o.sections
        && colour == o.colour && notes == o.notes && lyricsScrollEnabled == o.lyricsScrollEnabled
        && lyricsScrollSpeedPercent == o.lyricsScrollSpeedPercent
        && lyricsScrollDelaySeconds == o.lyricsScrollDelaySeconds
        && lyricsTextSizePercent == o.lyricsTextSizePercent && autoContinue == o.autoContinue
        && legacyCcEvents == o.legacyCcEvents && legacyNoteEvents == o.legacyNoteEvents
        && routeEvents == o.routeEvents;
}

void swapPlaylistItems (PlaylistItem& a, PlaylistItem& b)
{
    // Moving hands the identities along with the records, so after the swap each song keeps its
    // own identity in its new row.
    PlaylistItem temp (std::move (a));
    a = std::move (b);
    b = std::move (temp);
}

int findSongRow (const juce::Array<PlaylistItem>& songs, juce::uint64 identity)
{
    for (int row = 0; row < songs.size(); ++row)
        if (songs.getReference (row).identity.get() == identity)
            return row;
    return -1;
}

juce::String songIdentityKey (const PlaylistItem& item)
{
    return "R|" + juce::String (item.identity.get());
}

juce::int64 mediaPathHash (const juce::String& pathText)
{
    juce::uint64 h = 0;
    // Unsigned arithmetic wraps modulo 2^64 before the cast. For "ab": 97, then 97 * 101 + 98 =
    // 9895.
    for (auto p = pathText.getCharPointer(); ! p.isEmpty();)
        h = h * 101u + (juce::uint64) (juce::uint32) p.getAndAdvance();
    return (juce::int64) h;
}

namespace
{
juce::String fileSignature (const juce::File& file, const char* separator)
{
    // A missing file signs with size and time 0, so its later appearance changes the signature.
    const auto exists = file.existsAsFile();
    const auto size = exists ? file.getSize() : (juce::int64) 0;
    const auto mtime = exists ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0;
    return juce::String (mediaPathHash (file.getFullPathName())) + separator + juce::String (size)
         + separator + juce::String (mtime);
}
}

juce::String songMediaSignature (const PlaylistItem& item)
{
    // Stems take precedence: "M|count", then per stem the hash, size and time, the gain to three
    // decimals and "M" or "S", so a gain or mono change alters the signature. Plain stem files
    // sign without them, and a single file as "S|hash|size|time".
    if (! item.stems.isEmpty())
    {
        auto signature = "M|" + juce::String (item.stems.size());
        for (const auto& stem : item.stems)
            signature << "|" << fileSignature (stem.path, ":") << ":" << formatFixed (stem.gainDb, 3)
                      << ":" << (stem.mono ? "M" : "S");
        return signature;
    }

    if (! item.stemFiles.isEmpty())
    {
        auto signature = "M|" + juce::String (item.stemFiles.size());
        for (const auto& file : item.stemFiles)
            signature << "|" << fileSignature (file, ":");
        return signature;
    }

    return "S|" + fileSignature (item.path, "|");
}
