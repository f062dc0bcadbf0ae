/*
 * Converts intermission playlist settings and tracks to and from an XML document. Writing puts
 * every setting on the root element and each track in a TRACK child, with its MIDI events as MIDI
 * grandchildren. Reading rejects empty, oversize or unsafe text and a wrong root tag. It then
 * reads tracks and settings, clamping each value to a range and defaulting it when absent. Cue
 * attributes are shared by the root's start and stop cues and each track's cue through a name
 * prefix, so writer and reader must use the same prefixes.
 */
#include "intermission/IntermissionPlaylist.h"

#include "common/DocumentXml.h"
#include "common/TextFiles.h"

// Snaps to 4, 6 or 8 percent: 4 or less gives 4, 8 or more gives 8, and anything between gives 6.
// For example, 5 and 7 both give 6.
int snapTempoStrengthPercent (int percent) noexcept
{
    if (percent <= 4)
        return 4;
    return percent >= 8 ? 8 : 6;
}

juce::String makeIntermissionTrackId()
{
    // A fresh random id for each call.
    return juce::Uuid().toString();
}

void writeIntermissionCue (juce::XmlElement& element, const juce::String& prefix, const IntermissionCue& cue)
{
    // Attribute names are the prefix plus the field. For example, the prefix "start" gives
    // startRoute, startType, startNumber and startValue, which readIntermissionCue reads back.
    element.setAttribute (prefix + "Route", cue.route);
    element.setAttribute (prefix + "Type", (int) cue.type);
    element.setAttribute (prefix + "Number", cue.number);
    element.setAttribute (prefix + "Value", cue.value);
}

IntermissionCue readIntermissionCue (const juce::XmlElement& element, const juce::String& prefix)
{
    IntermissionCue cue;
    cue.route = element.getStringAttribute (prefix + "Route");
    // The type is clamped to 0–3 and number and value to 0–127. An absent value reads as 127,
    // while the others read as 0.
    cue.type = static_cast<LightingRouteMessage> (juce::jlimit (0, 3, intAttributeOr (element, prefix + "Type", 0)));
    cue.number = juce::jlimit (0, 127, intAttributeOr (element, prefix + "Number", 0));
    cue.value = juce::jlimit (0, 127, intAttributeOr (element, prefix + "Value", 127));
    return cue;
}

std::unique_ptr<juce::XmlElement> writeIntermissionPlaylistXml (const IntermissionSettings& s,
                                                                const juce::Array<IntermissionTrack>& tracks)
{
    auto root = std::make_unique<juce::XmlElement> (intermissionPlaylistRootTag);
    // readIntermissionPlaylistXml does not check this attribute.
    root->setAttribute ("version", 5);
    root->setAttribute ("name", s.name);
    setNumberAttribute (*root, "crossfadeSeconds", s.crossfadeSeconds);
    setOneOrZeroAttribute (*root, "crossfadeEnabled", s.crossfadeEnabled);
    setNumberAttribute (*root, "volumeDb", s.volumeDb);
    setNumberAttribute (*root, "talkOverDuckDb", s.talkOverDuckDb);
    setOneOrZeroAttribute (*root, "shuffle", s.shuffle);
    setOneOrZeroAttribute (*root, "tempoMatch", s.tempoMatch);
    setOneOrZeroAttribute (*root, "tempoBridge", s.tempoBridge);
    root->setAttribute ("tempoStrengthPercent", s.tempoStrengthPercent);
    setNumberAttribute (*root, "targetLUFS", s.targetLUFS);
    setOneOrZeroAttribute (*root, "skipSilence", s.skipSilence);
    root->setAttribute ("resumeIndex", s.resumeIndex);
    writeIntermissionCue (*root, "start", s.startCue);
    writeIntermissionCue (*root, "stop", s.stopCue);

    for (const auto& t : tracks)
    {
        auto* e = root->createNewChildElement ("TRACK");
        e->setAttribute ("id", t.id);
        e->setAttribute ("path", t.filePath);
        e->setAttribute ("title", t.title);
        setNumberAttribute (*e, "bpm", t.bpm);
        e->setAttribute ("bpmSource", (int) t.bpmSource);
        setOneOrZeroAttribute (*e, "hasMeasuredLUFS", t.hasMeasuredLUFS);
        setNumberAttribute (*e, "measuredLUFS", t.measuredLUFS);
        setNumberAttribute (*e, "trackGainDb", t.trackGainDb);
        setNumberAttribute (*e, "peakDb", t.peakDb);
        setNumberAttribute (*e, "audibleStartSeconds", t.audibleStartSeconds);
        setNumberAttribute (*e, "audibleEndSeconds", t.audibleEndSeconds);
        setNumberAttribute (*e, "sourceDurationSeconds", t.sourceDurationSeconds);
        // Track cues use the prefix "cue", so their attributes sit on the TRACK element itself.
        writeIntermissionCue (*e, "cue", t.cue);

        for (const auto& m : t.midiEvents)
        {
            auto* me = e->createNewChildElement ("MIDI");
            setNumberAttribute (*me, "time", m.time);
            me->setAttribute ("route", m.route);
            me->setAttribute ("type", (int) m.type);
            me->setAttribute ("number", m.number);
            me->setAttribute ("value", m.value);
        }
    }
    return root;
}

juce::String intermissionPlaylistText (const IntermissionSettings& settings, const juce::Array<IntermissionTrack>& tracks)
{
    // The text form of the same XML built above.
    return writeIntermissionPlaylistXml (settings, tracks)->toString();
}

namespace
{
IntermissionTrack readTrack (const juce::XmlElement& e)
{
    IntermissionTrack t;
    t.id = e.getStringAttribute ("id");
    // A track without an id gets a fresh one, so every track read has an id that queue keys can
    // use.
    if (t.id.isEmpty())
        t.id = makeIntermissionTrackId();
    t.filePath = e.getStringAttribute ("path");
    // Only an absolute path is turned into a file for the availability check and the default
    // title.
    const juce::File file (juce::File::isAbsolutePath (t.filePath) ? juce::File (t.filePath) : juce::File());
    t.unavailable = ! isRegularFile (file);
    t.title = e.getStringAttribute ("title", file.getFileNameWithoutExtension());
    t.bpm = juce::jlimit (0.0, 300.0, doubleAttributeOr (e, "bpm", 0.0));
    // When absent, the source defaults to 2 if a bpm is present and 0 otherwise, and it is clamped
    // to 0–2. Confidence is 0.5 for a detected tempo, 1 for any other known bpm, and 0 without
    // one.
    t.bpmSource = static_cast<IntermissionTempoSource> (juce::jlimit (0, 2, intAttributeOr (e, "bpmSource", t.bpm > 0.0 ? 2 : 0)));
    t.bpmState = t.bpm > 0.0 ? IntermissionTempoState::known : IntermissionTempoState::none;
    t.bpmConfidence = t.bpmSource == IntermissionTempoSource::detected ? 0.5 : (t.bpm > 0.0 ? 1.0 : 0.0);
    t.hasMeasuredLUFS = boolAttributeOr (e, "hasMeasuredLUFS", false);
    t.measuredLUFS = floatAttributeOr (e, "measuredLUFS", 0.0f);
    t.trackGainDb = juce::jlimit (-24.0f, 12.0f, floatAttributeOr (e, "trackGainDb", 0.0f));
    t.peakDb = floatAttributeOr (e, "peakDb", -100.0f);
    t.audibleStartSeconds = std::max (doubleAttributeOr (e, "audibleStartSeconds", 0.0), 0.0);
    // The times are kept ordered: start is at least 0, end at least start, and duration at least
    // end. For example, start 3 with no end gives end 3 and duration 3.
    t.audibleEndSeconds = std::max (doubleAttributeOr (e, "audibleEndSeconds", 0.0), t.audibleStartSeconds);
    t.sourceDurationSeconds = std::max (doubleAttributeOr (e, "sourceDurationSeconds", 0.0), t.audibleEndSeconds);
    t.analysisState = t.hasMeasuredLUFS ? IntermissionAnalysisState::analysed : IntermissionAnalysisState::notAnalysed;
    t.cue = readIntermissionCue (e, "cue");

    for (auto* m : e.getChildIterator())
    {
        if (! m->getTagName().equalsIgnoreCase ("MIDI"))
            continue;
        IntermissionMidiEvent ev;
        ev.time = std::max (doubleAttributeOr (*m, "time", 0.0), 0.0);
        ev.route = m->getStringAttribute ("route");
        // A MIDI event's type is clamped to 1–4 with a default of 2, unlike a cue type, which is
        // clamped to 0–3.
        ev.type = static_cast<LightingRouteMessage> (juce::jlimit (1, 4, intAttributeOr (*m, "type", 2)));
        ev.number = juce::jlimit (0, 127, intAttributeOr (*m, "number", 0));
        ev.value = juce::jlimit (0, 127, intAttributeOr (*m, "value", 0));
        t.midiEvents.push_back (ev);
    }
    return t;
}
} // namespace

std::optional<IntermissionPlaylistDocument> readIntermissionPlaylistXml (const juce::String& text,
                                                                        const juce::String& nameOverride)
{
    // Empty, overlong or too deeply nested text is rejected before parsing.
    if (text.isEmpty() || text.length() > maxEmbeddedDocumentChars || ! isXmlSafeToParse (text, maxEmbeddedDocumentDepth))
        return std::nullopt;

    const auto root = juce::XmlDocument (text).getDocumentElement();
    // The root tag is compared case-insensitively, as are the child tags below.
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (intermissionPlaylistRootTag))
        return std::nullopt;

    IntermissionPlaylistDocument doc;
    for (auto* e : root->getChildIterator())
    {
        if (! e->getTagName().equalsIgnoreCase ("TRACK"))
            continue;
        auto track = readTrack (*e);
        // Missing tracks are counted but still kept in the document.
        if (track.unavailable)
            ++doc.missingCount;
        doc.tracks.add (std::move (track));
    }

    auto& s = doc.settings;
    s.name = nameOverride.isNotEmpty() ? nameOverride : root->getStringAttribute ("name", "Loaded Playlist");

    const double c = doubleAttributeOr (*root, "crossfadeSeconds", 6.0);
    // When crossfadeEnabled is absent, it follows whether the stored length is positive. A length
    // of 0 or less is stored as 6, and any other length is clamped to 0.5–15. For example,
    // crossfadeSeconds 0 alone gives crossfade disabled with a 6 s length.
    s.crossfadeEnabled = root->hasAttribute ("crossfadeEnabled") ? boolAttributeOr (*root, "crossfadeEnabled", true) : c > 0.0;
    s.crossfadeSeconds = c > 0.0 ? juce::jlimit (0.5, 15.0, c) : 6.0;
    s.volumeDb = juce::jlimit (-36.0f, 6.0f, floatAttributeOr (*root, "volumeDb", -6.0f));
    s.talkOverDuckDb = juce::jlimit (-30.0f, -6.0f, floatAttributeOr (*root, "talkOverDuckDb", -18.0f));
    s.shuffle = boolAttributeOr (*root, "shuffle", false);
    s.tempoMatch = boolAttributeOr (*root, "tempoMatch", false);
    s.tempoBridge = boolAttributeOr (*root, "tempoBridge", false);
    s.tempoStrengthPercent = snapTempoStrengthPercent (intAttributeOr (*root, "tempoStrengthPercent", 6));
    s.targetLUFS = juce::jlimit (-30.0f, -5.0f, floatAttributeOr (*root, "targetLUFS", -15.0f));
    s.skipSilence = boolAttributeOr (*root, "skipSilence", true);
    // The resume index is clamped to the tracks read; with no tracks it is 0.
    s.resumeIndex = juce::jlimit (0, std::max (doc.tracks.size() - 1, 0), intAttributeOr (*root, "resumeIndex", 0));
    s.startCue = readIntermissionCue (*root, "start");
    s.stopCue = readIntermissionCue (*root, "stop");
    return doc;
}

juce::String describeMissingIntermissionTracks (int n)
{
    // The singular text is used only for exactly 1, so 0 takes the plural form.
    if (n == 1)
        return "1 track was not found. It stays in the playlist, marked missing; Intermission Music can start once its file is back or the track is removed.";
    return juce::String (n) + " tracks were not found. They stay in the playlist, marked missing; Intermission Music can start once their files are back or the tracks are removed.";
}
