/*
 * Builds the track info panel's texts from a playlist item. The type, song name, loudness and
 * gain, MIDI routes and lighting come straight from the item, while the sample rate and channels
 * need the media to be opened. describeTrackInfo fills the item-only texts and chooses the file to
 * probe. readTrackInfoAudioFormat later opens that file, trying either the FFmpeg reader or a
 * framework reader first depending on the extension, and falls back to the other. Both paths write
 * through formatTrackInfoAudioFormat, so a text stays "-" unless its value is above 0.
 */
#include "setlist/TrackInfo.h"
#include "media/FFmpegMediaReader.h"

#include "common/TextFiles.h"

namespace
{
// Types the FFmpeg reader knows better than the framework's readers.
bool isFFmpegFirstExtension (const juce::File& file)
{
    static const juce::StringArray extensions { ".mp3", ".mp4", ".m4a", ".aac", ".wma",
                                                ".mov", ".mkv", ".avi", ".ogg", ".opus" };
    // The extension keeps its dot and is lower-cased before the lookup, so ".MP3" matches too.
    return extensions.contains (file.getFileExtension().toLowerCase());
}

bool hasPath (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty();
}

// Only the parts that are set appear. Example: pc 5, 12 CC events and no notes give "PC 5, CC 12".
juce::String describeRouteEvents (const MidiRouteEvents& events)
{
    juce::StringArray parts;
    if (events.pc >= 0)
        parts.add ("PC " + juce::String (events.pc));
    if (! events.ccEvents.isEmpty())
        parts.add ("CC " + juce::String (events.ccEvents.size()));
    if (! events.noteEvents.isEmpty())
        parts.add ("Notes " + juce::String (events.noteEvents.size()));
    return parts.joinIntoString (", ");
}
} // namespace

juce::StringArray makeEmptyTrackInfoTexts()
{
    return { "Select a track", "-", "-", "-", "-", "-", "-" };
}

juce::File getTrackInfoFormatFile (const PlaylistItem& item)
{
    // A multitrack song with neither stem files nor stems falls through to its own path.
    if (item.isMultitrack())
    {
        if (! item.stemFiles.isEmpty())
            return item.stemFiles.getReference (0);
        if (! item.stems.isEmpty())
            return item.stems.getReference (0).path;
    }
    return item.path;
}

juce::String getTrackInfoTypeText (const PlaylistItem& item)
{
    if (item.isMultitrack())
        return "Multitrack (" + juce::String (juce::jmax (item.stemFiles.size(), item.stems.size())) + " stems)";

    // Example: song.mp3 with a CDG path gives "MP3 + CDG", and a path without an extension gives
    // "Audio".
    auto type = item.path.getFileExtension().fromFirstOccurrenceOf (".", false, false).toUpperCase();
    if (type.isEmpty())
        type = "Audio";
    if (hasPath (item.cdgPath))
        type << " + CDG";
    return type;
}

juce::String formatTrackInfoGain (float gainDb)
{
    // Only positive values get "+", and the sign is decided before rounding, so 0.04 shows "+0.0
    // dB".
    return (gainDb > 0.0f ? "+" : "") + juce::String (gainDb, 1) + " dB";
}

juce::String getTrackInfoLufsText (const PlaylistItem& item)
{
    const auto gain = formatTrackInfoGain (item.gainDb);
    if (item.loudnessMeasured)
        return juce::String (item.measuredLufs, 1) + " LUFS / " + gain;
    return "Not analysed / " + gain;
}

juce::String getTrackInfoMidiText (const PlaylistItem& item, const NamedMidiRouteLookup& findRoute)
{
    juce::StringArray lines;
    for (const auto& events : item.routeEvents)
    {
        // A route with no programme change, CC or note events is skipped, so it does not count
        // toward the line limit.
        if (events.pc < 0 && events.ccEvents.isEmpty() && events.noteEvents.isEmpty())
            continue;

        // A missing lookup, a route that is not found, or a route with an empty name all show
        // "Missing route".
        const auto* route = findRoute != nullptr ? findRoute (events.type, events.routeId) : nullptr;
        const auto name = route != nullptr && route->name.isNotEmpty() ? route->name : juce::String ("Missing route");
        lines.add (name + "\t" + describeRouteEvents (events));
    }

    if (lines.isEmpty())
        return "Off";

    // More than three lines keep the first two plus a summary line. Example: 5 lines become two
    // lines and "+3 more routes"; exactly three lines stay as they are.
    if (lines.size() > 3)
    {
        const int more = lines.size() - 2;
        lines.removeRange (2, lines.size() - 2);
        lines.add ("+" + juce::String (more) + " more routes");
    }
    return lines.joinIntoString ("\n");
}

juce::String getTrackInfoLightingText (const PlaylistItem& item)
{
    return item.lightingMode ? juce::String ("Recorded automation") : juce::String (item.lightingCue);
}

TrackInfoDescription describeTrackInfo (const PlaylistItem& item, const NamedMidiRouteLookup& findRoute)
{
    TrackInfoDescription d;
    d.texts.set (trackInfoType, getTrackInfoTypeText (item));
    d.formatFile = getTrackInfoFormatFile (item);

    // Without a path to open, the song text stays "Select a track" and the tooltip stays empty.
    if (hasPath (d.formatFile))
    {
        // The display name comes first. A blank one falls back to the format file's name, which
        // for a multitrack song is its first stem's.
        auto song = item.getDisplayName().trim();
        if (song.isEmpty())
            song = d.formatFile.getFileNameWithoutExtension();
        d.texts.set (trackInfoSong, song);

        const auto fileName = d.formatFile.getFileName();
        d.tooltip = fileName.isNotEmpty() ? "Source file: " + fileName : song;
    }

    d.texts.set (trackInfoLufs, getTrackInfoLufsText (item));
    d.texts.set (trackInfoMidi, getTrackInfoMidiText (item, findRoute));
    d.texts.set (trackInfoLighting, getTrackInfoLightingText (item));
    return d;
}

void formatTrackInfoAudioFormat (double sampleRate, int numChannels, TrackInfoAudioFormat& texts)
{
    // Example: 44100 gives "44.1 kHz" and 48000 gives "48.0 kHz".
    if (sampleRate > 0.0)
        texts.sampleRate = juce::String (sampleRate / 1000.0, 1) + " kHz";

    // A channel count of 0 or less leaves the channels text unchanged.
    if (numChannels == 1)
        texts.channels = "Mono";
    else if (numChannels == 2)
        texts.channels = "Stereo";
    else if (numChannels >= 3)
        texts.channels = juce::String (numChannels) + " channels";
}

bool probeMediaFormat (const juce::File& file, TrackInfoAudioFormat& texts)
{
    if (! isRegularFile (file))
        return false;

    FFmpegMediaReader reader (4096, 2);
    if (! reader.loadFile (file))
        return false;

    const double sampleRate = reader.getSampleRate();
    const int numChannels = reader.getNumChannels();
    formatTrackInfoAudioFormat (sampleRate, numChannels, texts);
    // Returns true only when both values are usable, even though one of them may already have been
    // written above.
    return sampleRate > 0.0 && numChannels > 0;
}

TrackInfoAudioFormat readTrackInfoAudioFormat (const juce::File& file, juce::AudioFormatManager& formats)
{
    TrackInfoAudioFormat texts;
    if (! isRegularFile (file))
        return texts;

    const bool ffmpegFirst = isFFmpegFirstExtension (file);
    // For these types a failed probe falls through to the framework reader. A partial probe result
    // stays in texts unless the reader overwrites it.
    if (ffmpegFirst && probeMediaFormat (file, texts))
        return texts;

    bool readerGaveFormat = false;
    if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (file) })
    {
        formatTrackInfoAudioFormat (reader->sampleRate, (int) reader->numChannels, texts);
        readerGaveFormat = reader->sampleRate > 0.0 && reader->numChannels > 0;
    }

    // FFmpeg is the fallback only for the other types, so an FFmpeg-first file is never probed
    // twice.
    if (! ffmpegFirst && ! readerGaveFormat)
        probeMediaFormat (file, texts);

    return texts;
}
