#pragma once

#include "common/JuceHeaders.h"
#include "song/NamedMidiRoutes.h"
#include "song/PlaylistItem.h"

#include <functional>

// The texts of the TRACK INFO panel, built from a song record without any window. The sample
// rate and channels need the media itself: readTrackInfoAudioFormat opens the file, so the main
// screen runs it off the message thread and fills those two texts when it returns.

// Index of each text in the panel's seven texts.
enum TrackInfoText
{
    trackInfoSong = 0,
    trackInfoType,
    trackInfoSampleRate,
    trackInfoChannels,
    trackInfoLufs,
    trackInfoMidi,
    trackInfoLighting,
    numTrackInfoTexts
};

// "Select a track" and six "-".
juce::StringArray makeEmptyTrackInfoTexts();

// The named route of a kind (0 inputs .. 3 lighting) and id, or null when there is none.
using NamedMidiRouteLookup = std::function<const NamedMidiRoute* (NamedMidiRouteKind kind, const juce::String& routeId)>;

// What the panel shows of a song before its media has been opened.
struct TrackInfoDescription
{
    juce::StringArray texts = makeEmptyTrackInfoTexts();  // rate and channels still "-"
    juce::File formatFile;        // the file whose format is shown; no path = nothing to open
    juce::String tooltip;         // "Source file: <name>", or the song text; empty without a format file
};

TrackInfoDescription describeTrackInfo (const PlaylistItem& item, const NamedMidiRouteLookup& findRoute);

// The media file a song's format is read from: its first stem for a multitrack song.
juce::File getTrackInfoFormatFile (const PlaylistItem& item);

// "Multitrack (3 stems)", "MP3 + CDG", "WAV", "Audio" ...
juce::String getTrackInfoTypeText (const PlaylistItem& item);

// "+1.5 dB", "0.0 dB", "-3.0 dB"; the sign comes from the unrounded value.
juce::String formatTrackInfoGain (float gainDb);

// "-14.2 LUFS / +1.5 dB" or "Not analysed / 0.0 dB".
juce::String getTrackInfoLufsText (const PlaylistItem& item);

// Up to three lines, "route name\tPC 5, CC 12, Notes 40", or "Off".
juce::String getTrackInfoMidiText (const PlaylistItem& item, const NamedMidiRouteLookup& findRoute);

// "Recorded automation" or the song's cue number.
juce::String getTrackInfoLightingText (const PlaylistItem& item);

// The sample-rate and channels texts.
struct TrackInfoAudioFormat
{
    juce::String sampleRate { "-" };
    juce::String channels { "-" };

    bool operator== (const TrackInfoAudioFormat& o) const { return sampleRate == o.sampleRate && channels == o.channels; }
};

// "44.1 kHz" when the rate is above 0; "Mono", "Stereo" or "6 channels" for a channel count
// above 0. Other values leave the texts as they are.
void formatTrackInfoAudioFormat (double sampleRate, int numChannels, TrackInfoAudioFormat& texts);

// Opens the file with a throw-away FFmpeg reader (4096 samples, 2 frames) and writes its rate and
// channel count; true when both are above 0. A file that does not open changes nothing.
// Reads the file: any thread but the audio thread.
bool probeMediaFormat (const juce::File& file, TrackInfoAudioFormat& texts);

// The rate and channels texts of a media file: the FFmpeg probe first for the compressed and
// video types, a reader of `formats` otherwise with the probe as the fallback. Anything that is
// not a regular file stays at "-". Reads the file: call it off the message thread; `formats`
// must be fully registered before it is shared.
TrackInfoAudioFormat readTrackInfoAudioFormat (const juce::File& file, juce::AudioFormatManager& formats);
