/*
 * Tests the intermission playlist text format and IntermissionController's loading, autosaving,
 * saving and start checks. makeTrack sets every track field away from its default, so a round trip
 * through intermissionPlaylistText and readIntermissionPlaylistXml exposes any field that is lost.
 * playlistWith builds bare documents for the clamping cases. Controller calls take explicit
 * millisecond timestamps, so the autosave delay is driven by the test's tick calls, not by a
 * clock. LoadGate holds reader opens shut, so analysis is seen in progress; pumpMessagesUntil then
 * waits for it to settle once the gate opens.
 */
#include <gtest/gtest.h>

#include "intermission/IntermissionController.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"

#include <atomic>

namespace
{
// The seed shifts each numeric field so that two tracks differ. The title holds &, < and quotes,
// so the writer must escape them.
IntermissionTrack makeTrack (const juce::File& file, int seed)
{
    IntermissionTrack t;
    t.id = makeIntermissionTrackId();
    t.filePath = file.getFullPathName();
    t.title = "Title " + juce::String (seed) + " & <quoted \"x\">";
    t.bpm = 121.5 + seed;
    t.bpmSource = IntermissionTempoSource::detected;
    t.measuredLUFS = -17.25f - (float) seed;
    t.hasMeasuredLUFS = true;
    t.trackGainDb = 2.25f + (float) seed;
    t.peakDb = -1.5f;
    t.audibleStartSeconds = 0.125;
    t.audibleEndSeconds = 1.75;
    t.sourceDurationSeconds = 2.0;
    t.cue = { "route-" + juce::String (seed), LightingRouteMessage::controlChange, 17 + seed, 99 };
    t.midiEvents.push_back ({ 0.5, "lights", LightingRouteMessage::programChange, 12, 0 });
    t.midiEvents.push_back ({ 1.25, "lights", LightingRouteMessage::noteOn, 60, 100 });
    return t;
}

// The sizes are asserted before the loop, so the indexing never goes past the shorter list.
void expectSameTrack (const IntermissionTrack& a, const IntermissionTrack& b)
{
    EXPECT_EQ (a.id, b.id);
    EXPECT_EQ (a.filePath, b.filePath);
    EXPECT_EQ (a.title, b.title);
    EXPECT_DOUBLE_EQ (a.bpm, b.bpm);
    EXPECT_EQ (a.bpmSource, b.bpmSource);
    EXPECT_FLOAT_EQ (a.measuredLUFS, b.measuredLUFS);
    EXPECT_EQ (a.hasMeasuredLUFS, b.hasMeasuredLUFS);
    EXPECT_FLOAT_EQ (a.trackGainDb, b.trackGainDb);
    EXPECT_FLOAT_EQ (a.peakDb, b.peakDb);
    EXPECT_DOUBLE_EQ (a.audibleStartSeconds, b.audibleStartSeconds);
    EXPECT_DOUBLE_EQ (a.audibleEndSeconds, b.audibleEndSeconds);
    EXPECT_DOUBLE_EQ (a.sourceDurationSeconds, b.sourceDurationSeconds);
    EXPECT_TRUE (a.cue == b.cue);
    ASSERT_EQ (a.midiEvents.size(), b.midiEvents.size());
    for (size_t i = 0; i < a.midiEvents.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (a.midiEvents[i].time, b.midiEvents[i].time);
        EXPECT_EQ (a.midiEvents[i].route, b.midiEvents[i].route);
        EXPECT_EQ (a.midiEvents[i].type, b.midiEvents[i].type);
        EXPECT_EQ (a.midiEvents[i].number, b.midiEvents[i].number);
        EXPECT_EQ (a.midiEvents[i].value, b.midiEvents[i].value);
    }
}

// Wraps the given root attributes and child elements in a version 5 playlist root.
juce::String playlistWith (const juce::String& rootAttributes, const juce::String& children = {})
{
    return "<?xml version=\"1.0\"?><DAZOD_INTERMISSION_PLAYLIST version=\"5\" " + rootAttributes + ">" + children
           + "</DAZOD_INTERMISSION_PLAYLIST>";
}
} // namespace

TEST (IntermissionPlaylist, RoundTripKeepsEveryFieldAwayFromItsDefault)
{
    ScopedTempFolder folder;
    ASSERT_TRUE (makeSineWav (folder.getFile ("a.wav"), 0.2, 300.0, 8000.0, 1));
    ASSERT_TRUE (makeSineWav (folder.getFile ("b.wav"), 0.2, 300.0, 8000.0, 1));

    IntermissionSettings s;
    s.name = "Break \"one\" <two>";
    s.resumeIndex = 1;
    s.crossfadeSeconds = 9.5;
    s.crossfadeEnabled = false;
    s.volumeDb = -12.5f;
    s.talkOverDuckDb = -24.0f;
    s.shuffle = s.tempoMatch = s.tempoBridge = true;
    s.tempoStrengthPercent = 8;
    s.targetLUFS = -20.5f;
    s.skipSilence = false;
    s.startCue = { "start-route", LightingRouteMessage::programChange, 5, 64 };
    s.stopCue = { "stop-route", LightingRouteMessage::noteOn, 60, 0 };

    juce::Array<IntermissionTrack> tracks { makeTrack (folder.getFile ("a.wav"), 0), makeTrack (folder.getFile ("b.wav"), 1) };
    // The written text must start with an XML declaration and use CRLF line ends.
    const auto text = intermissionPlaylistText (s, tracks);
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));

    // The empty second argument leaves the name to the document.
    const auto doc = readIntermissionPlaylistXml (text, {});
    ASSERT_TRUE (doc.has_value());
    const auto& r = doc->settings;
    EXPECT_EQ (r.name, s.name);
    EXPECT_EQ (r.resumeIndex, 1);
    EXPECT_DOUBLE_EQ (r.crossfadeSeconds, 9.5);
    EXPECT_FALSE (r.crossfadeEnabled);
    EXPECT_FLOAT_EQ (r.volumeDb, -12.5f);
    EXPECT_FLOAT_EQ (r.talkOverDuckDb, -24.0f);
    EXPECT_TRUE (r.shuffle && r.tempoMatch && r.tempoBridge);
    EXPECT_EQ (r.tempoStrengthPercent, 8);
    EXPECT_FLOAT_EQ (r.targetLUFS, -20.5f);
    EXPECT_FALSE (r.skipSilence);
    EXPECT_TRUE (r.startCue == s.startCue);
    EXPECT_TRUE (r.stopCue == s.stopCue);
    EXPECT_EQ (doc->missingCount, 0);
    ASSERT_EQ (doc->tracks.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        expectSameTrack (doc->tracks[i], tracks[i]);
        EXPECT_FALSE (doc->tracks[i].unavailable);
        // makeTrack never sets bpmConfidence or analysisState, so these values come from the
        // reader: 0.5 for a detected tempo.
        EXPECT_DOUBLE_EQ (doc->tracks[i].bpmConfidence, 0.5);   // detected
        EXPECT_EQ (doc->tracks[i].analysisState, IntermissionAnalysisState::analysed);
    }
}

// Each case reads one document and checks the value the reader settles on.
TEST (IntermissionPlaylist, TheReaderGivesDefaultsAndClampsEveryValue)
{
    ScopedTempFolder folder;
    const auto wav = folder.getFile ("Song One.wav");
    ASSERT_TRUE (makeSineWav (wav, 0.2, 300.0, 8000.0, 1));
    const auto path = wav.getFullPathName();

    struct Case { juce::String root, track; std::function<void (const IntermissionPlaylistDocument&)> check; };
    const std::vector<Case> cases {
        { "crossfadeSeconds=\"0\"", {}, [] (auto& d) { EXPECT_FALSE (d.settings.crossfadeEnabled); EXPECT_DOUBLE_EQ (d.settings.crossfadeSeconds, 6.0); } },
        { "crossfadeSeconds=\"0.2\"", {}, [] (auto& d) { EXPECT_TRUE (d.settings.crossfadeEnabled); EXPECT_DOUBLE_EQ (d.settings.crossfadeSeconds, 0.5); } },
        { "crossfadeSeconds=\"40\" crossfadeEnabled=\"0\"", {}, [] (auto& d) { EXPECT_FALSE (d.settings.crossfadeEnabled); EXPECT_DOUBLE_EQ (d.settings.crossfadeSeconds, 15.0); } },
        { "tempoStrengthPercent=\"5\"", {}, [] (auto& d) { EXPECT_EQ (d.settings.tempoStrengthPercent, 6); } },
        { "tempoStrengthPercent=\"7\"", {}, [] (auto& d) { EXPECT_EQ (d.settings.tempoStrengthPercent, 6); } },
        { "tempoStrengthPercent=\"3\"", {}, [] (auto& d) { EXPECT_EQ (d.settings.tempoStrengthPercent, 4); } },
        { "tempoStrengthPercent=\"10\"", {}, [] (auto& d) { EXPECT_EQ (d.settings.tempoStrengthPercent, 8); } },
        { "volumeDb=\"20\" talkOverDuckDb=\"-99\" targetLUFS=\"0\"", {}, [] (auto& d) {
              EXPECT_FLOAT_EQ (d.settings.volumeDb, 6.0f); EXPECT_FLOAT_EQ (d.settings.talkOverDuckDb, -30.0f); EXPECT_FLOAT_EQ (d.settings.targetLUFS, -5.0f); } },
        { "startType=\"9\" startNumber=\"300\"", {}, [] (auto& d) {
              EXPECT_EQ (d.settings.startCue.type, LightingRouteMessage::noteOn); EXPECT_EQ (d.settings.startCue.number, 127); EXPECT_EQ (d.settings.startCue.value, 127); } },
        { "resumeIndex=\"9\"", "<TRACK path=\"P\"/><TRACK path=\"P\"/><TRACK path=\"P\"/><TRACK path=\"P\"/>", [] (auto& d) { EXPECT_EQ (d.settings.resumeIndex, 3); } },
        { "resumeIndex=\"9\"", {}, [] (auto& d) { EXPECT_EQ (d.settings.resumeIndex, 0); } },
        { "", "<track path=\"P\" bpm=\"128\"><midi time=\"-3\" number=\"5\"/></track>", [] (auto& d) {
              ASSERT_EQ (d.tracks.size(), 1);
              const auto& t = d.tracks[0];
              EXPECT_EQ (t.bpmSource, IntermissionTempoSource::user); EXPECT_DOUBLE_EQ (t.bpmConfidence, 1.0); EXPECT_EQ (t.bpmState, IntermissionTempoState::known);
              EXPECT_EQ (t.title, "Song One");
              EXPECT_EQ (t.id.length(), 32);
              ASSERT_EQ (t.midiEvents.size(), 1u);
              EXPECT_EQ (t.midiEvents[0].type, LightingRouteMessage::controlChange); EXPECT_EQ (t.midiEvents[0].value, 0); EXPECT_DOUBLE_EQ (t.midiEvents[0].time, 0.0);
              EXPECT_EQ (t.cue.value, 127); } },
        { "", "<TRACK path=\"P\" bpm=\"900\" bpmSource=\"1\" trackGainDb=\"40\" audibleStartSeconds=\"3\" audibleEndSeconds=\"1\"/>", [] (auto& d) {
              const auto& t = d.tracks[0];
              EXPECT_DOUBLE_EQ (t.bpm, 300.0); EXPECT_DOUBLE_EQ (t.bpmConfidence, 0.5); EXPECT_FLOAT_EQ (t.trackGainDb, 12.0f);
              EXPECT_DOUBLE_EQ (t.audibleEndSeconds, 3.0); EXPECT_DOUBLE_EQ (t.sourceDurationSeconds, 3.0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.root + " " + c.track);
        const auto doc = readIntermissionPlaylistXml (playlistWith (c.root, c.track.replace ("\"P\"", "\"" + path + "\"")), {});
        ASSERT_TRUE (doc.has_value());
        c.check (*doc);
    }

    // A track without an id gets a new one at every load.
    const auto text = playlistWith ({}, "<TRACK path=\"" + path + "\"/>");
    // Two reads of the same text give the track two different ids.
    EXPECT_NE (readIntermissionPlaylistXml (text, {})->tracks[0].id, readIntermissionPlaylistXml (text, {})->tracks[0].id);
    // The name defaults to "Loaded Playlist" unless the caller passes one.
    EXPECT_EQ (readIntermissionPlaylistXml (text, {})->settings.name, "Loaded Playlist");
    EXPECT_EQ (readIntermissionPlaylistXml (text, "Chosen")->settings.name, "Chosen");
}

TEST (IntermissionPlaylist, AMalformedFileKeepsTheDefaultsAndTheControllerStarts)
{
    ScopedTempFolder folder;
    const auto autosave = folder.getFile ("IntermissionAutoSave.xml");
    // Four inputs: text that is not XML, a different root element, a document whose name uses a
    // declared entity, and a cut-off root tag.
    for (const juce::String text : { juce::String ("not xml at all <<<"), juce::String ("<OTHER_ROOT name=\"x\"/>"),
                                     juce::String ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><DAZOD_INTERMISSION_PLAYLIST name=\"&e;\"/>"),
                                     juce::String ("<DAZOD_INTERMISSION_PLAYLIST name=\"cut") })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (autosave.replaceWithText (text));
        IntermissionController intermission (autosave);
        // Each fails to load and leaves the controller at its defaults, with no autosave queued,
        // so the unreadable file stays as it was.
        EXPECT_FALSE (intermission.loadAutosave (1000));
        EXPECT_EQ (intermission.getPlaylist().size(), 0);
        EXPECT_EQ (intermission.getSettings().name, "Unsaved");
        EXPECT_DOUBLE_EQ (intermission.getSettings().crossfadeSeconds, 6.0);
        EXPECT_FALSE (intermission.isAutosavePending());
        EXPECT_EQ (autosave.loadFileAsString(), text) << "a file it cannot read is not overwritten";

        // The same text fed to loadPlaylistText is refused with the invalid-playlist title.
        const auto refused = intermission.loadPlaylistText (text, {}, 1000);
        EXPECT_FALSE (refused.loaded);
        EXPECT_EQ (refused.title, "Invalid Intermission Playlist");
    }
}

// An unmounted drive at start-up must not cost the user the tracks on it.
TEST (IntermissionPlaylist, TracksWhoseFilesAreMissingAtStartUpSurviveTheAutosave)
{
    ScopedTempFolder folder;
    const auto present = folder.getFile ("present.wav");
    ASSERT_TRUE (makeSineWav (present, 0.2, 300.0, 8000.0, 1));
    // The missing file sits in a folder that is never created.
    const auto gone = folder.getFile ("unmounted/gone.wav");
    const auto autosave = folder.getFile ("Dazod/IntermissionAutoSave.xml");

    IntermissionSettings s;
    s.name = "Break";
    s.resumeIndex = 1;
    juce::Array<IntermissionTrack> tracks { makeTrack (gone, 0), makeTrack (present, 1) };
    // The autosave's parent folder is made first so the text can be written.
    ASSERT_TRUE (autosave.getParentDirectory().createDirectory());
    ASSERT_TRUE (autosave.replaceWithText (intermissionPlaylistText (s, tracks)));

    IntermissionController intermission (autosave);
    ASSERT_TRUE (intermission.loadAutosave (1000));
    ASSERT_EQ (intermission.getPlaylist().size(), 2);
    EXPECT_TRUE (intermission.getPlaylist()[0].unavailable);
    EXPECT_FALSE (intermission.getPlaylist()[1].unavailable);
    EXPECT_EQ (intermission.getSettings().resumeIndex, 1);

    // Only what can be played is queued; the row of each queued track is kept.
    const auto queue = intermission.buildQueue();
    ASSERT_EQ (queue.size(), 1u);
    EXPECT_EQ (queue[0].playlistIndex, 1);

    // A tick 500 ms after the load at 1000 writes the autosave, and both rows survive it.
    intermission.tick (1500);
    EXPECT_FALSE (intermission.isAutosavePending());
    const auto reread = readIntermissionPlaylistXml (autosave.loadFileAsString(), {});
    ASSERT_TRUE (reread.has_value());
    ASSERT_EQ (reread->tracks.size(), 2) << "the autosave dropped a track whose drive was away";
    expectSameTrack (reread->tracks[0], tracks[0]);
    EXPECT_EQ (reread->settings.resumeIndex, 1);

    // Removed only when the user removes it.
    EXPECT_TRUE (intermission.removeTrack (tracks[0].id, 2000));
    intermission.tick (2500);
    EXPECT_EQ (readIntermissionPlaylistXml (autosave.loadFileAsString(), {})->tracks.size(), 1);
    EXPECT_EQ (readIntermissionPlaylistXml (autosave.loadFileAsString(), {})->settings.resumeIndex, 0);
}

TEST (IntermissionPlaylist, ABurstOfChangesIsSavedOnce500MsAfterTheLast)
{
    ScopedTempFolder folder;
    const auto autosave = folder.getFile ("sub/IntermissionAutoSave.xml");
    IntermissionController intermission (autosave);

    // The controller starts with no file. The "sub" folder does not exist yet, so the save has to
    // create it.
    auto s = intermission.getSettings();
    s.volumeDb = -3.0f;
    intermission.setSettings (s, 1000);
    // At 1300 only 300 ms have passed, so nothing is written. The second change at 1300 restarts
    // the 500 ms wait.
    intermission.tick (1300);
    s.volumeDb = -4.0f;
    intermission.setSettings (s, 1300);
    // At 1799 the wait has 1 ms to go. At 1800 the last value, -4 dB, is written.
    intermission.tick (1799);
    EXPECT_FALSE (autosave.exists());
    intermission.tick (1800);
    ASSERT_TRUE (autosave.existsAsFile());
    EXPECT_FLOAT_EQ (readIntermissionPlaylistXml (autosave.loadFileAsString(), {})->settings.volumeDb, -4.0f);
}

TEST (IntermissionPlaylist, SavingACopyNamesThePlaylistAndLoadingReportsMissingMusic)
{
    ScopedTempFolder folder;
    const auto present = folder.getFile ("present.wav");
    ASSERT_TRUE (makeSineWav (present, 0.2, 300.0, 8000.0, 1));

    IntermissionSettings s;
    juce::Array<IntermissionTrack> tracks { makeTrack (present, 0), makeTrack (folder.getFile ("gone1.wav"), 1),
                                            makeTrack (folder.getFile ("gone2.wav"), 2) };
    IntermissionController source (folder.getFile ("auto1.xml"));
    // One of the three tracks exists; the other two files were never made.
    ASSERT_TRUE (source.loadPlaylistText (intermissionPlaylistText (s, tracks), {}, 0).loaded);

    // A .txt name is saved under the playlist extension instead. The playlist takes the file's
    // base name, and an autosave is queued.
    ASSERT_TRUE (source.savePlaylistAs (folder.getFile ("Break.txt"), 100).wasOk());
    const auto saved = folder.getFile ("Break.korvuintermission");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getFile ("Break.txt").exists());
    EXPECT_EQ (source.getSettings().name, "Break");
    EXPECT_TRUE (source.isAutosavePending());

    IntermissionController loader (folder.getFile ("auto2.xml"));
    // A fresh controller loads the copy, reports the two missing tracks, and still keeps all three
    // rows.
    const auto result = loader.loadPlaylistFile (saved, 0);
    EXPECT_TRUE (result.loaded);
    EXPECT_EQ (result.missingCount, 2);
    EXPECT_EQ (result.title, "Some Music Was Missing");
    EXPECT_EQ (result.message, describeMissingIntermissionTracks (2));
    EXPECT_EQ (loader.getPlaylist().size(), 3);
    EXPECT_EQ (loader.getSettings().name, "Break");
}

//==============================================================================
// What a playlist load starts (the analysis of its tracks), what a save of an empty playlist
// refuses, and how tracks whose files are missing are kept, shown and checked again.

namespace
{
// A reader factory the test can hold shut: opens wait while the gate is closed.
struct LoadGate
{
    // While true, every reader open made through wrap waits.
    std::atomic<bool> closed { false };

    // Each open sleeps in 1 ms steps while the gate is closed, giving up after 60000 steps or when
    // its thread is asked to exit, then calls the wrapped factory.
    AudioReaderFactory wrap (AudioReaderFactory inner)
    {
        return [this, inner] (const juce::File& f)
        {
            for (int i = 0; i < 60000 && closed.load() && ! juce::Thread::currentThreadShouldExit(); ++i)
                juce::Thread::sleep (1);
            return inner (f);
        };
    }
};

// Writes count one-second stereo sines at 300 + 20·i Hz and returns playlist text for them, with
// ids prefix plus index. It uses EXPECT because gtest's ASSERT macros need a void function.
juce::String loadPlaylistOf (const ScopedTempFolder& folder, const juce::String& prefix, int count)
{
    IntermissionSettings settings;
    juce::Array<IntermissionTrack> tracks;
    for (int i = 0; i < count; ++i)
    {
        IntermissionTrack t;
        t.id = prefix + juce::String (i);
        t.title = t.id;
        const auto file = folder.getFile (t.id + ".wav");
        EXPECT_TRUE (makeSineWav (file, 1.0, 300.0 + 20.0 * i, 8000.0, 2));
        t.filePath = file.getFullPathName();
        tracks.add (t);
    }
    return intermissionPlaylistText (settings, tracks);
}

// Settled means no analysis run is active and no track is still detecting tempo or analysing
// loudness.
bool loadAnalysisSettled (const IntermissionController& c)
{
    if (c.isAnalysisRunning())
        return false;
    for (auto& t : c.getPlaylist())
        if (t.bpmState == IntermissionTempoState::detecting || t.analysisState == IntermissionAnalysisState::analysing)
            return false;
    return true;
}
} // namespace

//==============================================================================
// Every way a playlist comes in starts the loudness and tempo analysis of its new tracks: the
// text (as the window's load hands it over), a chosen file and the autosave at start-up.
TEST (IntermissionPlaylist, EveryLoadStartsTheAnalysisOfItsTracks)
{
    enum class Way { text, chosenFile, autosave };
    for (auto way : { Way::text, Way::chosenFile, Way::autosave })
    {
        SCOPED_TRACE ((int) way);
        ScopedTempFolder folder;
        const auto text = loadPlaylistOf (folder, "t", 2);
        const auto autosave = folder.getFile ("IntermissionAutoSave.xml");
        LoadGate gate;
        // The gate is shut before the load, so the in-progress states can be seen before any open
        // returns.
        gate.closed = true;
        IntermissionController c (autosave, gate.wrap (makeBasicAudioReaderFactory()));

        bool loaded = false;
        if (way == Way::text)
            loaded = c.loadPlaylistText (text, {}, 0).loaded;
        else if (way == Way::chosenFile)
        {
            const auto file = folder.getFile ("Break.korvuintermission");
            ASSERT_TRUE (file.replaceWithText (text));
            loaded = c.loadPlaylistFile (file, 0).loaded;
        }
        else
        {
            ASSERT_TRUE (autosave.replaceWithText (text));
            // The autosave path is loaded through the start-up call.
            loaded = c.loadAutosave (0);
        }
        ASSERT_TRUE (loaded);

        EXPECT_TRUE (c.isAnalysisRunning()) << "the loudness run starts with the load";
        for (auto& t : c.getPlaylist())
        {
            EXPECT_EQ (t.analysisState, IntermissionAnalysisState::analysing) << t.id;
            EXPECT_EQ (t.bpmState, IntermissionTempoState::detecting) << t.id << ": its tempo job is queued";
        }

        // Opening the gate lets the runs finish. Messages are pumped for up to 120 s while
        // analysis results arrive.
        gate.closed = false;
        ASSERT_TRUE (pumpMessagesUntil ([&c] { return loadAnalysisSettled (c); }, 120000));
        for (auto& t : c.getPlaylist())
        {
            EXPECT_TRUE (t.hasMeasuredLUFS) << t.id;
            EXPECT_EQ (t.analysisState, IntermissionAnalysisState::analysed) << t.id;
            // Each file is 1 s long, so a measured duration above 0.9 s shows the file was read.
            EXPECT_GT (t.sourceDurationSeconds, 0.9) << t.id;
            EXPECT_NE (t.bpmState, IntermissionTempoState::detecting) << t.id;
        }
        // shutdown ends the controller's work before it is destroyed.
        c.shutdown();
    }
}

// A load while a run is active asks for one more run: the tracks the new playlist brought are
// measured once the old run has ended.
TEST (IntermissionPlaylist, ALoadDuringARunIsAnalysedByOneReRun)
{
    ScopedTempFolder folder;
    LoadGate gate;
    gate.closed = true;
    IntermissionController c (folder.getFile ("IntermissionAutoSave.xml"), gate.wrap (makeBasicAudioReaderFactory()));
    ASSERT_TRUE (c.loadPlaylistText (loadPlaylistOf (folder, "old", 2), {}, 0).loaded);
    ASSERT_TRUE (c.isAnalysisRunning());

    // The second load, at 10 ms, arrives while the first run is held at the gate.
    ASSERT_TRUE (c.loadPlaylistText (loadPlaylistOf (folder, "new", 3), {}, 10).loaded);
    gate.closed = false;
    ASSERT_TRUE (pumpMessagesUntil ([&c] { return loadAnalysisSettled (c); }, 120000));
    ASSERT_EQ (c.getPlaylist().size(), 3);
    for (auto& t : c.getPlaylist())
    {
        EXPECT_TRUE (t.hasMeasuredLUFS) << t.id << " was measured by the re-run";
        EXPECT_EQ (t.analysisState, IntermissionAnalysisState::analysed) << t.id;
    }
    // The status counts the three tracks of the new playlist.
    EXPECT_EQ (c.getAnalysisStatus(), "Analysed 3 tracks");
    c.shutdown();
}

//==============================================================================
// An empty playlist is not written: the save is refused with the reason, and no file appears.
TEST (IntermissionPlaylist, AnEmptyPlaylistIsNotSaved)
{
    ScopedTempFolder folder;
    IntermissionController c (folder.getFile ("IntermissionAutoSave.xml"), makeBasicAudioReaderFactory());
    // A name with no extension, while the playlist is empty.
    const auto result = c.savePlaylistAs (folder.getFile ("Empty"), 0);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Import some music before saving an Intermission playlist.");
    EXPECT_FALSE (folder.getFile ("Empty.korvuintermission").exists());
    // The refused save leaves the playlist name unchanged.
    EXPECT_EQ (c.getSettings().name, "Unsaved");
}

//==============================================================================
// The load message says what happens to the tracks that were not found: they stay.
TEST (IntermissionPlaylist, TheMissingMusicMessageSaysTheTracksStay)
{
    // Singular and plural wording for one and two missing tracks.
    const std::pair<int, const char*> cases[] = {
        { 1, "1 track was not found. It stays in the playlist, marked missing; Intermission Music can start once its file is back or the track is removed." },
        { 2, "2 tracks were not found. They stay in the playlist, marked missing; Intermission Music can start once their files are back or the tracks are removed." },
    };
    for (auto& [count, text] : cases)
        EXPECT_EQ (describeMissingIntermissionTracks (count), text);
}

// A track missing at load is checked again: once its file is back it plays (before Start the
// playlist is looked at again); a file that goes after the load refuses the start.
TEST (IntermissionPlaylist, MissingTracksAreCheckedAgainBeforeStart)
{
    ScopedTempFolder folder;
    IntermissionController c (folder.getFile ("IntermissionAutoSave.xml"), makeBasicAudioReaderFactory());
    // The player is prepared so that a start can succeed once its files are there.
    c.getPlayer().prepareToPlay (256, 8000.0, 2);
    juce::StringArray told;
    // Each message is recorded as its kind and title; the body is ignored.
    c.hooks.tell = [&told] (bool warning, const juce::String& title, const juce::String&) { told.add ((warning ? "warning: " : "information: ") + title); };

    const auto text = loadPlaylistOf (folder, "t", 3);
    const auto middle = folder.getFile ("t1.wav"), aside = folder.getFile ("aside.wav");
    // t1 is moved away before the load, so row 1 loads as missing.
    ASSERT_TRUE (middle.moveFileTo (aside));
    ASSERT_EQ (c.loadPlaylistText (text, {}, 0).missingCount, 1);
    ASSERT_TRUE (c.getPlaylist()[1].unavailable);
    // Starting from the missing row is refused with a warning.
    EXPECT_FALSE (c.startIntermission (1));
    EXPECT_EQ (told.joinIntoString ("|"), "warning: Music File Missing");

    // With the file moved back, the start checks the rows again. Row 1 becomes available, all
    // three tracks are queued, and row 1 is the one playing.
    ASSERT_TRUE (aside.moveFileTo (middle));
    ASSERT_TRUE (c.startIntermission (1));
    EXPECT_FALSE (c.getPlaylist()[1].unavailable);
    EXPECT_EQ (c.getPlayer().getQueue().size(), 3u) << "the track that came back is in the queue";
    EXPECT_EQ (c.getPlayingPlaylistIndex(), 1) << "the chosen row plays, not the one after it";
    c.getPlayer().stop();

    told.clear();
    // A file deleted after the load refuses the start, and its row is marked missing at that
    // point.
    ASSERT_TRUE (folder.getFile ("t2.wav").deleteFile());
    EXPECT_FALSE (c.startIntermission (0));
    EXPECT_EQ (told.joinIntoString ("|"), "warning: Music File Missing");
    EXPECT_TRUE (c.getPlaylist()[2].unavailable) << "the refused start marks the row that is missing now";
    c.shutdown();
}
