#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "intermission/IntermissionController.h"
#include "intermission/IntermissionRig.h"
#include "midi/MidiManager.h"
#include "support/RecordingMidiBackend.h"

#include <thread>

namespace
{
// The controller as the main screen drives it, with every hook written down in order. The player
// is prepared as the device would, and rendered block by block as the timer polls.
struct ShowSideRig
{
    static constexpr double rate = 8000.0;
    static constexpr int blockSize = 256;

    ShowSideRig() : controller (folder.getFile ("IntermissionAutoSave.xml"), makeBasicAudioReaderFactory()), block (2, blockSize)
    {
        controller.getPlayer().prepareToPlay (blockSize, rate, 2);
        auto& h = controller.hooks;
        h.isShowPlayingOrPaused = [this] { return showPlaying; };
        h.isPreShowCheckActive = [this] { return preShowCheck; };
        h.tell = [this] (bool warning, const juce::String& title, const juce::String& message)
        {
            told.add ((warning ? "warning: " : "information: ") + title + " / " + message);
        };
        h.releaseRouteMidiOutputs = [this] (bool allNotesOff) { calls.add (allNotesOff ? "release" : "release quietly"); };
        h.sendCue = [this] (const IntermissionCue& cue) { calls.add ("cue " + cue.route + " " + juce::String ((int) cue.type) + " " + juce::String (cue.number)); };
        h.sendEvent = [this] (const IntermissionMidiEvent& e) { calls.add ("event " + juce::String (e.number)); };
        h.resetShowLimiter = [this] { calls.add ("limiter"); };
        h.stateChanged = [this] { ++stateChanges; };
    }

    ~ShowSideRig() { controller.shutdown(); }

    // Tracks of `seconds` each (tones of different pitch); each has its own cue, number = row.
    void loadTracks (int count, double seconds, double crossfade = 0.5)
    {
        IntermissionSettings settings;
        settings.crossfadeSeconds = crossfade;
        settings.volumeDb = 0.0f;
        settings.startCue = { "lights", LightingRouteMessage::programChange, 100, 127 };
        settings.stopCue = { "lights", LightingRouteMessage::programChange, 101, 127 };
        juce::Array<IntermissionTrack> tracks;
        for (int i = 0; i < count; ++i)
        {
            IntermissionTrack t;
            t.id = "track" + juce::String (i);
            t.title = t.id;
            t.filePath = makeTone (t.id, seconds, 200.0 + 50.0 * i).getFullPathName();
            t.cue = { "lights", LightingRouteMessage::programChange, i, 127 };
            tracks.add (t);
        }
        ASSERT_TRUE (controller.loadPlaylistText (intermissionPlaylistText (settings, tracks), {}, 0).loaded);
    }

    juce::File makeTone (const juce::String& name, double seconds, double hz)
    {
        IntermissionRig maker (blockSize, rate);
        const auto made = maker.makeTrack (name, seconds, hz);
        const auto file = folder.getFile (name + ".wav");
        made.copyFileTo (file);
        return file;
    }

    // One block as the device renders it (the read-ahead waited for), then the timer's poll.
    IntermissionPollResult step()
    {
        auto& player = controller.getPlayer();
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (player.isActive() && ! player.isReadAheadReady (blockSize) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        player.renderNextBlock (block, 0, blockSize);
        return controller.pollPlayer();
    }

    // Steps until the music stops (bounded by the given seconds of audio).
    bool playToTheEnd (double maxSeconds)
    {
        for (int i = 0; i < (int) (maxSeconds * rate / blockSize) && controller.isActive(); ++i)
            step();
        return ! controller.isActive();
    }

    ScopedTempFolder folder;
    IntermissionController controller;
    juce::AudioBuffer<float> block;
    bool showPlaying = false, preShowCheck = false;
    juce::StringArray told, calls;
    int stateChanges = 0;
};
} // namespace

// Intermission music never starts over the show: each refusal says why and sends nothing.
TEST (IntermissionShowPlayback, StartIsRefusedWithTheReasonWhileTheShowHoldsTheStage)
{
    struct Case { const char* name; bool showPlaying, preShowCheck, emptyPlaylist, missingFile; const char* told; };
    const Case cases[] = {
        { "show song playing or paused", true, false, false, false,
          "warning: Show Track Is Playing / Stop the show playlist song before starting Intermission Music." },
        { "Pre-Show Check", false, true, false, false, "warning: Exit Pre-Show Check / Exit Pre-Show Check before starting Intermission Music." },
        { "no tracks", false, false, true, false, "information: No Intermission Playlist / Select or create an Intermission Music playlist first." },
        { "a missing file", false, false, false, true,
          "warning: Music File Missing / At least one track in the Intermission playlist cannot be found. Open the editor and load or replace the missing music." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShowSideRig rig;
        if (! c.emptyPlaylist)
            rig.loadTracks (2, 2.0);
        if (c.missingFile)
            juce::File (rig.controller.getPlaylist()[1].filePath).deleteFile();
        rig.showPlaying = c.showPlaying;
        rig.preShowCheck = c.preShowCheck;

        EXPECT_FALSE (rig.controller.startIntermission (-1));
        EXPECT_FALSE (rig.controller.isActive());
        EXPECT_EQ (rig.told.joinIntoString ("|"), c.told);
        EXPECT_TRUE (rig.calls.isEmpty()) << rig.calls.joinIntoString ("|");
        EXPECT_EQ (rig.controller.getButtonState(), IntermissionController::ButtonState::idle);
    }
}

// A start sends the start cue, then the first track's cue; each following track started by the
// crossfade sends its own cue after All Notes Off (the playlist goes round); the end of the fade-out
// sends the stop cue and leaves the resume point on the track that would have come next.
TEST (IntermissionShowPlayback, CuesFollowTheMusicFromStartToTheEnd)
{
    ShowSideRig rig;
    rig.loadTracks (3, 3.0, 0.4);
    ASSERT_TRUE (rig.controller.startIntermission (0));
    EXPECT_TRUE (rig.told.isEmpty());
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "limiter|release|cue lights 1 100|cue lights 1 0");
    EXPECT_EQ (rig.controller.getButtonState(), IntermissionController::ButtonState::playing);
    EXPECT_EQ (IntermissionController::buttonText (rig.controller.getButtonState()), "Intermission Playing");
    EXPECT_GT (rig.stateChanges, 0);

    rig.calls.clear();
    for (int i = 0; i < (int) (30.0 * ShowSideRig::rate / ShowSideRig::blockSize) && rig.calls.size() < 6; ++i)
        rig.step();
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release|cue lights 1 1|release|cue lights 1 2|release|cue lights 1 0");

    for (int i = 0; i < 400 && rig.controller.getPlayer().isInTransition(); ++i)
        rig.step();   // the crossfade into the first track again finishes

    rig.calls.clear();
    ASSERT_TRUE (rig.controller.fadeOutIntermission());
    ASSERT_TRUE (rig.playToTheEnd (5.0));
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release|cue lights 1 101");
    EXPECT_EQ (rig.controller.getSettings().resumeIndex, 1) << "the track that would have come next";
    EXPECT_EQ (rig.controller.getButtonState(), IntermissionController::ButtonState::idle);
    EXPECT_EQ (IntermissionController::buttonText (rig.controller.getButtonState()), "Intermission Music");
    EXPECT_EQ (IntermissionController::buttonColour (rig.controller.getButtonState()), juce::Colour (0xff183b55));
    EXPECT_TRUE (rig.controller.isAutosavePending());
}

// Recorded events fire once each when their time has passed, in the order recorded (equal times
// too); one already past fires at the first poll; a recorded event is passed through at once; Next
// clears the sent flags, so they fire again from the start of that play.
TEST (IntermissionShowPlayback, RecordedEventsFireInOrderOnceAndAgainAfterNext)
{
    ShowSideRig rig;
    rig.loadTracks (2, 6.0, 0.5);
    ASSERT_TRUE (rig.controller.startIntermission (0));
    rig.calls.clear();

    auto event = [] (double time, int number)
    {
        IntermissionMidiEvent e;
        e.time = time;
        e.route = "lights";
        e.type = LightingRouteMessage::controlChange;
        e.number = number;
        return e;
    };
    // Recorded out of time order, as the recording appends; two at the same time.
    for (auto e : { event (0.0, 10), event (1.0, 11), event (0.5, 12), event (0.5, 13) })
        rig.controller.addRecordedEvent (0, e, 0);
    rig.controller.pollPlayer();
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "event 10") << "one due at 0 fires at the first poll";

    for (int i = 0; i < (int) (1.2 * ShowSideRig::rate / ShowSideRig::blockSize); ++i)
        rig.step();
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "event 10|event 12|event 13|event 11")
        << "each fires once, at its time; due at the same poll, they go in the order they were recorded";

    rig.calls.clear();
    ASSERT_TRUE (rig.controller.skipToNextTrack());
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release|cue lights 1 1");
    for (auto& e : rig.controller.getPlaylist()[0].midiEvents)
        EXPECT_TRUE (e.sent) << "the track left keeps its flags until it plays again";

    for (int i = 0; i < 400 && rig.controller.getPlayer().isInTransition(); ++i)
        rig.step();   // Next waits for the change it started
    rig.calls.clear();
    ASSERT_TRUE (rig.controller.skipToNextTrack());   // back to the first track
    EXPECT_EQ (rig.calls[0], "release");
    EXPECT_EQ (rig.calls[1], "cue lights 1 0");
    for (int i = 0; i < (int) (1.2 * ShowSideRig::rate / ShowSideRig::blockSize); ++i)
        rig.step();
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release|cue lights 1 0|event 10|event 12|event 13|event 11");
}

// Stop Intermission fades out: the button says so, recording ends at once; when the fade is over
// the poll ends the music with the stop cue.
TEST (IntermissionShowPlayback, FadeOutEndsWithTheStopCue)
{
    ShowSideRig rig;
    rig.loadTracks (2, 8.0);
    ASSERT_TRUE (rig.controller.startIntermission (1));
    ASSERT_TRUE (rig.controller.startLightingRecording ("lights"));
    for (int i = 0; i < 10; ++i)
        rig.step();
    rig.calls.clear();

    ASSERT_TRUE (rig.controller.fadeOutIntermission());
    EXPECT_FALSE (rig.controller.isRecording());
    EXPECT_EQ (rig.controller.getButtonState(), IntermissionController::ButtonState::fading);
    EXPECT_EQ (IntermissionController::buttonText (rig.controller.getButtonState()), "Intermission Fading...");
    EXPECT_EQ (IntermissionController::buttonColour (rig.controller.getButtonState()), juce::Colour (0xff8a5200));
    EXPECT_TRUE (rig.controller.isActive()) << "active until the fade has finished";

    ASSERT_TRUE (rig.playToTheEnd (3.0));
    EXPECT_EQ (rig.calls.joinIntoString ("|"), "release|cue lights 1 101");
    EXPECT_EQ (rig.controller.getButtonState(), IntermissionController::ButtonState::idle);
}

// Pause on the main screen pauses and resumes the intermission player, and the button follows.
TEST (IntermissionShowPlayback, PauseTogglesTheIntermissionPlayer)
{
    ShowSideRig rig;
    rig.loadTracks (1, 4.0);
    ASSERT_TRUE (rig.controller.startIntermission (0));
    rig.controller.togglePause();
    EXPECT_TRUE (rig.controller.getPlayer().isPaused());
    EXPECT_EQ (IntermissionController::buttonText (rig.controller.getButtonState()), "Intermission Paused");
    EXPECT_EQ (IntermissionController::buttonColour (rig.controller.getButtonState()), juce::Colour (0xff735a14));
    rig.controller.togglePause();
    EXPECT_FALSE (rig.controller.getPlayer().isPaused());
    EXPECT_EQ (IntermissionController::buttonText (rig.controller.getButtonState()), "Intermission Playing");
    EXPECT_EQ (IntermissionController::buttonColour (rig.controller.getButtonState()), juce::Colour (0xff0f6f5c));
}

//==============================================================================
// MIDI lighting recorded into the playing intermission track: messages come in on the MIDI input
// thread through the MIDI manager, land in the track, pass through to the lighting route, are
// saved, and go out again at their times on the next play.

namespace
{
struct LightingRecordingRig
{
    static constexpr double rate = 8000.0;
    static constexpr int blockSize = 256;
    const juce::MidiDeviceInfo desk { "Desk", "in-desk" };

    LightingRecordingRig() : controller (folder.getFile ("IntermissionAutoSave.xml"), makeBasicAudioReaderFactory()), block (2, blockSize)
    {
        backend.outputs = { juce::MidiDeviceInfo ("Lights", "out-lights") };
        backend.inputs = { desk };
        NamedMidiRouteLists lists;
        NamedMidiRoute lights;
        lights.id = "lights";
        lights.deviceIdentifier = "out-lights";
        lights.channel = 16;
        lights.enabled = true;
        lists.lighting = { lights };
        midi.setRoutes (lists);

        // As the root wires them: events and cues on the lighting routes, the recording tap.
        controller.hooks.sendEvent = [this] (const IntermissionMidiEvent& e) { midi.sendOnLightingRoute (e.route, e.type, e.number, e.value, 0); };
        midi.setIntermissionRecordingTap (&controller.getMidiRecorder());
        controller.getPlayer().prepareToPlay (blockSize, rate, 2);

        IntermissionRig maker (blockSize, rate);
        IntermissionSettings settings;
        settings.volumeDb = 0.0f;
        IntermissionTrack t;
        t.id = t.title = "break";
        const auto file = folder.getFile ("break.wav");
        maker.makeTrack ("break", 6.0).copyFileTo (file);
        t.filePath = file.getFullPathName();
        juce::Array<IntermissionTrack> tracks { t };
        EXPECT_TRUE (controller.loadPlaylistText (intermissionPlaylistText (settings, tracks), {}, 0).loaded);
    }

    ~LightingRecordingRig()
    {
        midi.setIntermissionRecordingTap (nullptr);
        controller.shutdown();
    }

    // One block as the device renders it, then the timer's share.
    void step()
    {
        auto& player = controller.getPlayer();
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (player.isActive() && ! player.isReadAheadReady (blockSize) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        player.renderNextBlock (block, 0, blockSize);
        now += (juce::uint32) (1000.0 * blockSize / rate);
        controller.tick (now);
    }

    void playUntil (double trackSeconds)
    {
        for (int i = 0; i < 2000 && controller.isActive() && controller.getPlayer().getCurrentTrackPosition() < trackSeconds; ++i)
            step();
    }

    // Messages as the MIDI input thread delivers them.
    void receive (const std::vector<juce::MidiMessage>& messages)
    {
        std::thread input ([&]
        {
            for (auto& m : messages)
                midi.handleIncomingFrom (&desk, m);
        });
        input.join();
    }

    juce::StringArray sentToLights() const
    {
        juce::StringArray sent;
        for (auto& s : backend.sentMessages())
            if (s.deviceIdentifier == "out-lights")
                sent.add (s.message.getDescription());
        return sent;
    }

    ScopedTempFolder folder;
    RecordingMidiBackend backend;
    MidiManager midi { backend };
    IntermissionController controller;
    juce::AudioBuffer<float> block;
    juce::uint32 now = 1000;
};
} // namespace

TEST (IntermissionShowPlayback, MidiInputIsRecordedSavedAndSentAgainOnTheNextPlay)
{
    LightingRecordingRig rig;
    auto& c = rig.controller;
    ASSERT_TRUE (c.startIntermission (0));
    EXPECT_FALSE (c.startLightingRecording ({})) << "no route, no recording";
    rig.playUntil (1.0);
    ASSERT_TRUE (c.startLightingRecording ("lights"));

    rig.receive ({ juce::MidiMessage::programChange (3, 5), juce::MidiMessage::controllerEvent (3, 7, 100) });
    const double firstAt = c.getPlayer().getCurrentTrackPosition();
    rig.playUntil (2.0);
    rig.receive ({ juce::MidiMessage::noteOn (3, 62, (juce::uint8) 90), juce::MidiMessage::noteOn (3, 62, (juce::uint8) 0),
                   juce::MidiMessage::pitchWheel (3, 100) });
    const double secondAt = c.getPlayer().getCurrentTrackPosition();
    rig.step();

    // In the track, in arrival order, at the track's time; what is not lighting is left out.
    const auto& events = c.getPlaylist()[0].midiEvents;
    ASSERT_EQ (events.size(), 4u);
    const std::tuple<int, int, int> expected[] = { { 1, 5, 0 }, { 2, 7, 100 }, { 3, 62, 90 }, { 4, 62, 0 } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (events[i].route, "lights") << i;
        EXPECT_EQ (std::make_tuple ((int) events[i].type, events[i].number, events[i].value), expected[i]) << i;
        EXPECT_NEAR (events[i].time, i < 2 ? firstAt : secondAt, 0.1) << i;
    }

    // Passed through to the lighting route at once, on its channel.
    EXPECT_EQ (rig.sentToLights().joinIntoString ("|"),
               "Program change 5 Channel 16|Controller Volume (coarse): 100 Channel 16|Note on D3 Velocity 90 Channel 16|Note off D3 Velocity 0 Channel 16");

    // Stopping the recording writes the autosave at once.
    c.stopLightingRecording();
    EXPECT_FALSE (c.isRecording());
    rig.receive ({ juce::MidiMessage::controllerEvent (3, 8, 1) });
    rig.step();
    EXPECT_EQ (c.getPlaylist()[0].midiEvents.size(), 4u) << "nothing is recorded after the stop";
    const auto saved = readIntermissionPlaylistXml (c.getAutoSaveFile().loadFileAsString(), {});
    ASSERT_TRUE (saved.has_value());
    ASSERT_EQ (saved->tracks[0].midiEvents.size(), 4u);
    EXPECT_EQ (saved->tracks[0].midiEvents[2].number, 62);

    // The next play sends them again at their times.
    c.fadeOutIntermission();
    rig.playUntil (100.0);
    ASSERT_FALSE (c.isActive());
    rig.backend.clearSent();
    ASSERT_TRUE (c.startIntermission (0));
    rig.playUntil (firstAt - 0.3);
    EXPECT_TRUE (rig.sentToLights().isEmpty()) << rig.sentToLights().joinIntoString ("|");
    rig.playUntil (secondAt + 0.2);
    EXPECT_EQ (rig.sentToLights().joinIntoString ("|"),
               "Program change 5 Channel 16|Controller Volume (coarse): 100 Channel 16|Note on D3 Velocity 90 Channel 16|Note off D3 Velocity 0 Channel 16");
    c.getPlayer().stop();
}

// Nothing is recorded while the music is not playing, or when no recording was started; the
// messages then go on to the rest of the MIDI input handling.
TEST (IntermissionShowPlayback, NothingIsTakenOutsideARecording)
{
    LightingRecordingRig rig;
    auto& c = rig.controller;
    EXPECT_FALSE (c.startLightingRecording ("lights")) << "the music is not playing";
    rig.receive ({ juce::MidiMessage::controllerEvent (1, 7, 100) });
    rig.step();
    EXPECT_TRUE (c.getPlaylist()[0].midiEvents.empty());

    ASSERT_TRUE (c.startIntermission (0));
    rig.playUntil (0.5);
    rig.receive ({ juce::MidiMessage::controllerEvent (1, 7, 100) });
    rig.step();
    EXPECT_TRUE (c.getPlaylist()[0].midiEvents.empty()) << "music alone records nothing";

    // A recording ended by the fade-out takes what arrived before it, and nothing after.
    ASSERT_TRUE (c.startLightingRecording ("lights"));
    rig.receive ({ juce::MidiMessage::controllerEvent (1, 9, 3) });
    c.fadeOutIntermission();
    rig.receive ({ juce::MidiMessage::controllerEvent (1, 9, 4) });
    rig.playUntil (100.0);
    ASSERT_EQ (c.getPlaylist()[0].midiEvents.size(), 1u);
    EXPECT_EQ (c.getPlaylist()[0].midiEvents[0].value, 3);
}

// A message taken into the ring just before the music ends, and still there when it has ended
// (under a device restart, or at the end of a fade-out the recording was started in), lands in
// the track at the time it arrived.
TEST (IntermissionShowPlayback, AMessageTakenJustBeforeTheMusicEndsIsRecorded)
{
    const std::vector<std::pair<const char*, std::function<void (LightingRecordingRig&)>>> endings {
        { "device restart", [] (LightingRecordingRig& rig)
          {
              rig.controller.getPlayer().releaseResources();
              rig.controller.tick (rig.now);
          } },
        { "end of the fade-out", [] (LightingRecordingRig& rig)
          {
              // The faster poll alone, without the timer's share, until the music has stopped.
              auto& player = rig.controller.getPlayer();
              for (int i = 0; i < 1000 && rig.controller.isActive(); ++i)
              {
                  player.renderNextBlock (rig.block, 0, LightingRecordingRig::blockSize);
                  rig.controller.pollPlayer();
              }
          } },
    };
    for (const auto& [what, end] : endings)
    {
        SCOPED_TRACE (what);
        LightingRecordingRig rig;
        auto& c = rig.controller;
        ASSERT_TRUE (c.startIntermission (0));
        rig.playUntil (1.0);
        const bool fading = juce::String (what).contains ("fade");
        if (fading)
            ASSERT_TRUE (c.fadeOutIntermission());
        ASSERT_TRUE (c.startLightingRecording ("lights"));
        rig.step();

        rig.receive ({ juce::MidiMessage::controllerEvent (1, 9, 3) });
        const double arrivedAt = c.getPlayer().getCurrentTrackPosition();
        end (rig);
        ASSERT_FALSE (c.isActive());
        EXPECT_FALSE (c.isRecording());

        const auto& events = c.getPlaylist()[0].midiEvents;
        EXPECT_EQ (events.size(), 1u);
        if (events.size() != 1u)
            continue;
        EXPECT_EQ (std::make_tuple ((int) events[0].type, events[0].number, events[0].value), std::make_tuple (2, 9, 3));
        EXPECT_NEAR (events[0].time, arrivedAt, 0.25);
    }
}

// Two writers at once while the message thread takes nothing: the MIDI input and a second writer
// straight into the recorder (the MIDI input itself is one thread). The ring keeps what fits, in
// each writer's order, and the stop says how many messages were not recorded.
TEST (IntermissionShowPlayback, AFullRecordingRingKeepsOrderAndSaysWhatWasLost)
{
    LightingRecordingRig rig;
    auto& c = rig.controller;
    juce::StringArray told;
    c.hooks.tell = [&told] (bool warning, const juce::String& title, const juce::String& message)
    {
        told.add ((warning ? "warning: " : "information: ") + title + " / " + message);
    };
    ASSERT_TRUE (c.startIntermission (0));
    rig.playUntil (0.5);
    ASSERT_TRUE (c.startLightingRecording ("lights"));

    constexpr int perInput = 2500;
    std::thread a ([&] { for (int i = 0; i < perInput; ++i) rig.midi.handleIncomingFrom (&rig.desk, juce::MidiMessage::controllerEvent (1, 1, i % 128)); });
    std::thread b ([&] { for (int i = 0; i < perInput; ++i) c.getMidiRecorder().capture (&rig.desk, juce::MidiMessage::controllerEvent (1, 2, i % 128), 0.0, 0); });
    a.join();
    b.join();
    c.stopLightingRecording();

    const auto& events = c.getPlaylist()[0].midiEvents;
    ASSERT_EQ (events.size(), 4096u);
    int next[3] = { 0, 0, 0 };
    for (auto& e : events)
    {
        ASSERT_TRUE (e.number == 1 || e.number == 2);
        EXPECT_EQ (e.value, next[e.number] % 128) << "each input's messages in the order they came";
        next[e.number] = e.value + 1;
    }
    EXPECT_EQ (told.joinIntoString ("\n"), "warning: MIDI Not Recorded / 904 MIDI messages arrived while Dazod was busy and were not recorded.");
    c.getPlayer().stop();
}
