#pragma once

#include "common/JuceHeaders.h"
#include "midi/LightingRouteMessage.h"

#include <optional>

// One start or stop cue: a MIDI message on a named lighting route; an empty route sends nothing.
struct IntermissionCue
{
    juce::String route;
    LightingRouteMessage type = LightingRouteMessage::none;   // none, program change, control change or note
    int number = 0;
    int value = 127;

    bool operator== (const IntermissionCue& o) const noexcept
    {
        return route == o.route && type == o.type && number == o.number && value == o.value;
    }
};

// A recorded lighting message, fired when its track reaches its time.
struct IntermissionMidiEvent
{
    double time = 0.0;   // seconds from the track's audible start, in the deck's transport seconds
    juce::String route;
    LightingRouteMessage type = LightingRouteMessage::controlChange;
    int number = 0;
    int value = 0;
    bool sent = false;   // run-time only
};

// Where a track's tempo came from; stored in the playlist file as its number.
enum class IntermissionTempoSource { none = 0, detected = 1, user = 2 };   // user: typed or tapped
// Where the tempo detection and the loudness analysis of a track stand (run-time only).
enum class IntermissionTempoState { none = 0, detecting = 1, known = 2, failed = 3 };
enum class IntermissionAnalysisState { notAnalysed = 0, analysing = 1, analysed = 2, failed = 3 };

// One track of the intermission playlist.
struct IntermissionTrack
{
    juce::String id, filePath, title;
    double bpm = 0.0;
    IntermissionTempoSource bpmSource = IntermissionTempoSource::none;
    IntermissionTempoState bpmState = IntermissionTempoState::none;
    double bpmConfidence = 0.0;
    float measuredLUFS = 0.0f;
    bool hasMeasuredLUFS = false;
    float trackGainDb = 0.0f;
    float peakDb = -100.0f;
    double audibleStartSeconds = 0.0, audibleEndSeconds = 0.0, sourceDurationSeconds = 0.0;
    IntermissionAnalysisState analysisState = IntermissionAnalysisState::notAnalysed;
    IntermissionCue cue;
    std::vector<IntermissionMidiEvent> midiEvents;

    // Run-time only: the file was not there when the playlist was read (an unmounted drive). The
    // track stays in the playlist, and in its file, until the user removes it; it is not played.
    bool unavailable = false;
};

// The playlist's playback settings and cues.
struct IntermissionSettings
{
    juce::String name { "Unsaved" };
    int resumeIndex = 0;
    double crossfadeSeconds = 6.0;
    bool crossfadeEnabled = true;
    float volumeDb = -6.0f;
    float talkOverDuckDb = -18.0f;
    bool shuffle = false, tempoMatch = false, tempoBridge = false;
    int tempoStrengthPercent = 6;
    float targetLUFS = -15.0f;
    bool skipSilence = true;
    IntermissionCue startCue, stopCue;
};

// A playlist as read from or written to its document.
struct IntermissionPlaylistDocument
{
    IntermissionSettings settings;
    juce::Array<IntermissionTrack> tracks;
    int missingCount = 0;   // tracks whose files were not found (kept, marked unavailable)
};

constexpr const char* intermissionPlaylistRootTag = "DAZOD_INTERMISSION_PLAYLIST";
constexpr const char* intermissionPlaylistExtension = ".korvuintermission";

// 4, 6 or 8: at most 4 gives 4, 5 to 7 give 6, 8 and above give 8.
int snapTempoStrengthPercent (int percent) noexcept;

// 32 hexadecimal digits of a new random UUID.
juce::String makeIntermissionTrackId();

void writeIntermissionCue (juce::XmlElement& element, const juce::String& prefix, const IntermissionCue& cue);
IntermissionCue readIntermissionCue (const juce::XmlElement& element, const juce::String& prefix);

// The document of the playlist; resumeIndex is written as given in the settings.
std::unique_ptr<juce::XmlElement> writeIntermissionPlaylistXml (const IntermissionSettings& settings,
                                                                const juce::Array<IntermissionTrack>& tracks);
// The document as text: XML declaration, CR LF line ends.
juce::String intermissionPlaylistText (const IntermissionSettings& settings, const juce::Array<IntermissionTrack>& tracks);

// Reads a playlist; nothing when the text is no playlist document (it does not parse, or has
// another root). Every attribute has a default and is clamped to its range. nameOverride, when
// not empty, names the playlist. A track whose file is missing is kept, marked unavailable.
std::optional<IntermissionPlaylistDocument> readIntermissionPlaylistXml (const juce::String& text,
                                                                        const juce::String& nameOverride);

// What the user is told about tracks not found at a load: they stay, marked missing, and the
// music starts once they are back or removed.
juce::String describeMissingIntermissionTracks (int missingCount);
