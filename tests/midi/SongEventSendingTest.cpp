/*
 * Builds a fixture with two routes, "keys" on out-1 channel 3 with a start program of 5 and "beat"
 * on out-2 channel 10. It then plays the audio thread by hand, one sendDueSongEvents call per
 * block position. The play helper turns the backend's growing record into arrivals tagged with
 * their block, so the tests can check which block sent what. start marks nothing as sent and
 * starts the song from the top. The later tests add seeks, edits, a held output lock, a stop and a
 * shared selector output to that sequence.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "settings/MidiDeviceSelection.h"
#include "midi/MidiManager.h"
#include "song/PlaylistItem.h"
#include "support/RecordingMidiBackend.h"

#include <thread>

// The playing song's timed events reach their route outputs from the audio thread: once each,
// in the first block whose position reaches them, on the route's channel, program changes
// before control changes before notes. The test plays the audio thread by calling
// sendDueSongEvents once per block.

namespace
{
// One block is 512 samples at 48 kHz, about 10.667 ms; play gives block k the position k times
// this.
constexpr double blockSeconds = 512.0 / 48000.0;

NamedMidiRoute outputRoute (const juce::String& id, const juce::String& identifier, int channel)
{
    NamedMidiRoute r;
    r.id = id;
    r.name = id;
    r.deviceIdentifier = identifier;
    r.channel = channel;
    r.enabled = true;
    return r;
}

// The first block (counted from 0) whose start position reaches the time.
int dueBlock (double seconds)
{
    int k = 0;
    while (k * blockSeconds * 1000.0 < seconds * 1000.0)
        ++k;
    return k;
}

struct SongEventSending : public ::testing::Test
{
    SongEventSending()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1"), juce::MidiDeviceInfo ("Drums", "out-2") };
        NamedMidiRouteLists lists;
        lists.outputs.push_back (outputRoute ("keys", "out-1", 3));
        lists.notes.push_back (outputRoute ("beat", "out-2", 10));
        midi.setRoutes (lists);

        MidiRouteEvents keys;
        keys.routeId = "keys";
        keys.type = NamedMidiRouteKind::Output;
        keys.pc = 5;
        keys.ccEvents.add ({ 2.0, 11, 64, false });    // listed first, sent after the program change
        keys.ccEvents.add ({ 1.0, 7, 100, false });
        // Added after the 1.0 s controller, yet expected before it: within a block, programs go
        // out before controllers.
        keys.pcEvents.add ({ 1.0, 7, false });

        MidiRouteEvents beat;
        beat.routeId = "beat";
        beat.type = NamedMidiRouteKind::Notes;
        beat.noteEvents.add ({ 1.0, true, 1, 60, 90, false });   // its own channel is not used
        beat.noteEvents.add ({ 1.5, false, 1, 60, 0, false });

        song.routeEvents = { keys, beat };
    }

    struct Arrival
    {
        int block;
        juce::String device;
        juce::MidiMessage message;
    };

    // Blocks [first, last]; each block's position is its index times the block length.
    std::vector<Arrival> play (int first, int last)
    {
        std::vector<Arrival> arrivals;
        for (int k = first; k <= last; ++k)
        {
            // Only messages added during this block count, so each arrival is tagged once, with
            // the block that sent it.
            const size_t before = backend.sentMessages().size();
            midi.sendDueSongEvents (k * blockSeconds);
            const auto sent = backend.sentMessages();
            for (size_t i = before; i < sent.size(); ++i)
                arrivals.push_back ({ k, sent[i].deviceIdentifier, sent[i].message });
        }
        return arrivals;
    }

    void start()
    {
        // A start from the top: nothing lies before 0 s, so every timed event stays due. startSong
        // also sends the start program at once.
        markRouteEventsSentBefore (song, 0.0);
        midi.startSong (song);
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    PlaylistItem song;
};

juce::String describe (const juce::MidiMessage& m) { return m.getDescription() + " ch" + juce::String (m.getChannel()); }
} // namespace

TEST_F (SongEventSending, EachEventGoesOutOnceInItsBlockOnTheRoutesChannelInKindOrder)
{
    start();

    // The start program goes out at once on the route's channel.
    auto sent = backend.sentMessages();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].deviceIdentifier, "out-1");
    EXPECT_TRUE (sent[0].message.isProgramChange());
    EXPECT_EQ (sent[0].message.getProgramChangeNumber(), 5);
    EXPECT_EQ (sent[0].message.getChannel(), 3);

    // Runs through the block where 3.0 s is due, so all five timed events fall inside the range.
    const auto arrivals = play (0, dueBlock (3.0));

    struct Expected { int block; const char* device; juce::MidiMessage message; };
    const Expected expected[] = {
        { dueBlock (1.0), "out-1", juce::MidiMessage::programChange (3, 7) },
        { dueBlock (1.0), "out-1", juce::MidiMessage::controllerEvent (3, 7, 100) },
        { dueBlock (1.0), "out-2", juce::MidiMessage::noteOn (10, 60, (juce::uint8) 90) },
        { dueBlock (1.5), "out-2", juce::MidiMessage::noteOff (10, 60, (juce::uint8) 0) },
        { dueBlock (2.0), "out-1", juce::MidiMessage::controllerEvent (3, 11, 64) },
    };

    ASSERT_EQ (arrivals.size(), std::size (expected));
    for (size_t i = 0; i < arrivals.size(); ++i)
    {
        EXPECT_EQ (arrivals[i].block, expected[i].block) << i;
        EXPECT_EQ (arrivals[i].device, expected[i].device) << i;
        EXPECT_EQ (describe (arrivals[i].message), describe (expected[i].message)) << i;
    }
}

TEST_F (SongEventSending, ASeekCountsEarlierEventsAsSentAndMakesLaterOnesDueAgain)
{
    start();
    play (0, dueBlock (3.0));
    backend.clearSent();

    // Back to 1.2 s: what lies at or before it stays quiet, the rest comes again once.
    midi.resetSentFlagsForSeek (1.2);
    // 1.2 / 0.010667 = 112.5, so the run starts at block 112 (about 1.1947 s), just before the
    // seek point.
    const int from = (int) std::floor (1.2 / blockSeconds);
    auto arrivals = play (from, dueBlock (3.0));
    // Only the 1.5 s note off and the 2.0 s controller come back. The 1.0 s program, controller
    // and note on count as sent.
    ASSERT_EQ (arrivals.size(), 2u);
    EXPECT_EQ (describe (arrivals[0].message), describe (juce::MidiMessage::noteOff (10, 60, (juce::uint8) 0)));
    EXPECT_EQ (arrivals[0].block, dueBlock (1.5));
    EXPECT_EQ (describe (arrivals[1].message), describe (juce::MidiMessage::controllerEvent (3, 11, 64)));

    // Back to the top: everything after 0.001 s is due again.
    backend.clearSent();
    midi.resetSentFlagsForSeek (0.0);
    arrivals = play (0, dueBlock (3.0));
    // All five timed events again; the seek does not resend the start program.
    EXPECT_EQ (arrivals.size(), 5u);
}

TEST_F (SongEventSending, AStartAfterTheTopLeavesEarlierEventsUnsent)
{
    // Started at 1.2 s: events before it count as sent, one at the start itself stays due.
    song.routeEvents[0].pcEvents.add ({ 1.2, 9, false });
    // Marks only the events before 1.2 s, so the program at exactly 1.2 s stays unsent.
    markRouteEventsSentBefore (song, 1.2);
    midi.startSong (song);
    // Drops the start program that startSong sent.
    backend.clearSent();

    // ceil gives block 113, the first whose position (about 1.2053 s) reaches 1.2 s.
    const int from = (int) std::ceil (1.2 / blockSeconds);
    const auto arrivals = play (from, dueBlock (3.0));
    ASSERT_EQ (arrivals.size(), 3u);
    EXPECT_EQ (describe (arrivals[0].message), describe (juce::MidiMessage::programChange (3, 9)));
    EXPECT_EQ (describe (arrivals[1].message), describe (juce::MidiMessage::noteOff (10, 60, (juce::uint8) 0)));
    EXPECT_EQ (describe (arrivals[2].message), describe (juce::MidiMessage::controllerEvent (3, 11, 64)));
}

TEST_F (SongEventSending, LightingEventsOnlyInRecordedAutomationAndOverOscOnlyMarked)
{
    // Starts from the current routes, so "keys" and "beat" stay, and adds a lighting route on
    // out-2, channel 16.
    auto lists = midi.getRoutes();
    auto lights = outputRoute ("lights", "out-2", 16);
    lists.lighting.push_back (lights);
    midi.setRoutes (lists);

    MidiRouteEvents lighting;
    lighting.routeId = "lights";
    lighting.type = NamedMidiRouteKind::Lighting;
    lighting.pcEvents.add ({ 0.5, 12, false });
    song.routeEvents.push_back (lighting);

    for (bool recorded : { false, true })
    {
        song.lightingMode = recorded;
        // Reset by hand so that each pass starts with the 0.5 s program unsent, whatever the
        // previous pass did.
        song.routeEvents[2].pcEvents.getReference (0).sent = false;
        markRouteEventsSentBefore (song, 0.0);
        midi.startSong (song);
        backend.clearSent();

        // Up to 0.6 s, only the lighting program is due. The fixture's own events start at 1.0 s,
        // so any arrival here comes from the lighting group.
        const auto arrivals = play (0, dueBlock (0.6));
        ASSERT_EQ (arrivals.size(), recorded ? 1u : 0u) << recorded;
        if (recorded)
        {
            EXPECT_EQ (describe (arrivals[0].message), describe (juce::MidiMessage::programChange (16, 12)));
        }
        // Releases between passes, so the second startSong begins from closed outputs.
        midi.releaseRouteOutputs (false);
    }
}

TEST_F (SongEventSending, AnEditMidSongKeepsWhatWasSentAndSendsWhatIsNew)
{
    start();
    play (0, dueBlock (1.0));
    backend.clearSent();

    // A new plan for the playing song (an edit): nothing already due goes out twice.
    song.routeEvents[0].ccEvents.add ({ 1.8, 1, 1, false });
    midi.songEventsChanged (song);
    // Starts after the 1.0 s block, which was already played before the edit.
    const auto arrivals = play (dueBlock (1.0) + 1, dueBlock (3.0));
    // The 1.0 s events sent before the edit are not repeated, and the new event goes out in time
    // order.
    ASSERT_EQ (arrivals.size(), 3u);
    EXPECT_EQ (describe (arrivals[0].message), describe (juce::MidiMessage::noteOff (10, 60, (juce::uint8) 0)));
    EXPECT_EQ (describe (arrivals[1].message), describe (juce::MidiMessage::controllerEvent (3, 1, 1)));
    EXPECT_EQ (describe (arrivals[2].message), describe (juce::MidiMessage::controllerEvent (3, 11, 64)));
}

TEST_F (SongEventSending, TheAudioThreadNeverWaitsForTheOutputLockAndSendsInTheNextBlock)
{
    start();
    backend.clearSent();

    std::atomic<bool> holding { false }, letGo { false };
    std::thread messageThread ([&]
    {
        const juce::ScopedLock sl (midi.getOutputLock());
        holding = true;
        while (! letGo)
            std::this_thread::yield();
    });
    // Waits until the lock is really held, so the pass below surely finds it taken.
    while (! holding)
        std::this_thread::yield();

    // While the lock is held elsewhere the pass returns at once, and the events stay due.
    midi.sendDueSongEvents (1.0);
    EXPECT_TRUE (backend.sentMessages().empty());
    // The pass that found the lock taken is counted as a carried-over block.
    EXPECT_EQ (midi.getCarriedOverBlocks(), 1u);

    letGo = true;
    messageThread.join();

    // At about 1.0107 s the three 1.0 s messages go out. The 1.5 s note off is not due yet.
    midi.sendDueSongEvents (1.0 + blockSeconds);
    EXPECT_EQ (backend.sentMessages().size(), 3u);
}

TEST_F (SongEventSending, StopSendsAllNotesOffOnEveryChannelUsedAndNothingAfter)
{
    start();
    // Blocks 0 to 2 reach only about 21 ms, before any timed event; both channels still get All
    // Notes Off below.
    play (0, 2);
    backend.clearSent();

    midi.releaseRouteOutputs (true);
    const auto sent = backend.sentMessages();
    // One All Notes Off per route channel: out-1 channel 3 first, then out-2 channel 10.
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].deviceIdentifier, "out-1");
    EXPECT_TRUE (sent[0].message.isAllNotesOff());
    EXPECT_EQ (sent[0].message.getChannel(), 3);
    EXPECT_EQ (sent[1].deviceIdentifier, "out-2");
    EXPECT_EQ (sent[1].message.getChannel(), 10);

    backend.clearSent();
    // Blocks whose events would be due send nothing after the release.
    play (3, dueBlock (3.0));
    EXPECT_TRUE (backend.sentMessages().empty());

    // The ports close once the audio thread has let go of the song's plan.
    midi.collectRetiredPlans();
    EXPECT_EQ (backend.getOpenPortCount(), 0);
}

// A selector that closes the main output while a song's route still sends through it: the
// route keeps its own share, so its events still go out and nothing is used after closing.
TEST_F (SongEventSending, ARouteKeepsSendingWhenTheSelectorClosesTheOutputItShares)
{
    midi.refreshLegacyDevices();
    midi.setLegacySelectedItem (LegacyMidiSelector::output, 2);   // "Synth", out-1
    midi.programOutputChanged();
    ASSERT_NE (midi.getProgramOutput(), nullptr);
    // The selector's output is the only open port so far.
    ASSERT_EQ (backend.getOpenPortCount(), 1);

    start();
    {
        const auto entries = midi.getRouteOutputs().getEntries();
        ASSERT_EQ (entries.size(), 2u);
        EXPECT_EQ (entries[0].output, midi.getProgramOutput()) << "the route shares the selector's output";
    }
    // Two ports: the shared out-1 counts once, and "beat" opens out-2.
    EXPECT_EQ (backend.getOpenPortCount(), 2);

    midi.setLegacySelectedItem (LegacyMidiSelector::output, noMidiDeviceItemId);
    midi.programOutputChanged();
    EXPECT_EQ (midi.getProgramOutput(), nullptr);
    EXPECT_EQ (backend.getOpenPortCount(), 2) << "the route still holds the port";

    backend.clearSent();
    // The three 1.0 s messages still arrive, the first on out-1, through the share the route kept.
    const auto arrivals = play (0, dueBlock (1.0));
    ASSERT_EQ (arrivals.size(), 3u);
    EXPECT_EQ (arrivals[0].device, "out-1");

    midi.releaseRouteOutputs (true);
    // One more block after the release lets the audio thread move off the song's plan before
    // collection.
    play (dueBlock (1.0) + 1, dueBlock (1.0) + 1);
    midi.collectRetiredPlans();
    EXPECT_EQ (backend.getOpenPortCount(), 0);
}

TEST (MidiRouteOutputs, OneEntryPerDeviceWithItsChannelsAndSharedOutputsStayOpen)
{
    RecordingMidiBackend backend;
    backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1"), juce::MidiDeviceInfo ("Drums", "out-2") };
    MidiRouteOutputs outputs { backend };

    // The notes output is opened straight from the backend, outside the MidiRouteOutputs under
    // test.
    MidiRouteOutputs::SharedOutputs shared;
    shared.notes = backend.openOutput ("out-2");
    shared.notesIdentifier = "out-2";

    auto a = outputRoute ("a", "out-1", 3), b = outputRoute ("b", "out-1", 10);
    EXPECT_NE (outputs.openForRoute (a, shared), nullptr);
    EXPECT_NE (outputs.openForRoute (b, shared), nullptr);
    // Opening the same route again still leaves channel 3 listed only once.
    EXPECT_NE (outputs.openForRoute (a, shared), nullptr);   // again: its channel once

    auto disabled = outputRoute ("d", "out-1", 5);
    disabled.enabled = false;
    EXPECT_EQ (outputs.openForRoute (disabled, shared), nullptr);
    // A disabled route and an unknown device both get null and add no entry.
    EXPECT_EQ (outputs.openForRoute (outputRoute ("m", "out-9", 6), shared), nullptr);

    auto onNotesDevice = outputRoute ("n", "out-2", 2);
    // A route on the notes device gets the shared output itself.
    EXPECT_EQ (outputs.openForRoute (onNotesDevice, shared), shared.notes);

    {
        const auto entries = outputs.getEntries();
        ASSERT_EQ (entries.size(), 2u);
        // Channels are listed in the order their routes were opened.
        EXPECT_EQ (entries[0].channels, juce::Array<int> ({ 3, 10 }));
        EXPECT_EQ (entries[1].channels, juce::Array<int> ({ 2 }));
    }

    outputs.release (true);
    const auto sent = backend.sentMessages();
    // Three All Notes Off messages: channels 3 and 10 on out-1, and channel 2 on out-2.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].message.getChannel(), 3);
    EXPECT_EQ (sent[1].message.getChannel(), 10);
    EXPECT_EQ (sent[2].deviceIdentifier, "out-2");
    for (const auto& s : sent)
        EXPECT_TRUE (s.message.isAllNotesOff());

    EXPECT_TRUE (outputs.getEntries().empty());
    // out-1 is closed, and the notes output opened outside the release stays open.
    EXPECT_EQ (backend.getOpenPortCount(), 1) << "the shared notes output stays open";
}
