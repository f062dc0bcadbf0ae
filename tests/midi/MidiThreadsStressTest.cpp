/*
 * Drives one MidiManager over a RecordingMidiBackend from three threads. The audio thread steps
 * positions through sendDueSongEvents, an input thread feeds note-ons through handleIncomingFrom,
 * and the test's own thread rewrites routes, edits, seeks and restarts the song. The audio loop's
 * fixed block count ends the run: its audioDone flag stops the other two loops. The final checks
 * are loose: at least one round ran, something was sent, and every sent channel is from 1 to 16.
 */
#include <gtest/gtest.h>

#include "midi/MidiManager.h"
#include "song/PlaylistItem.h"
#include "support/RecordingMidiBackend.h"

#include <thread>

// The message thread changes routes and the playing song's events, seeks, stops and starts
// songs while an audio thread sends due events and a MIDI input thread filters incoming
// messages. Meant to run under the thread sanitizer too; bounded by a number of blocks.
TEST (MidiThreadsStress, RoutesAndEventsChangeWhileTheAudioAndMidiThreadsRun)
{
    RecordingMidiBackend backend;
    backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1"), juce::MidiDeviceInfo ("Drums", "out-2") };
    backend.inputs = { juce::MidiDeviceInfo ("Pad", "in-1") };
    MidiManager midi { backend };

    // Route ids stay the same on every call and only the channel changes, so each setRoutes in the
    // loop still matches the song's groups "a" and "b".
    const auto makeRoutes = [] (int channel)
    {
        NamedMidiRouteLists lists;
        for (auto [kind, id, device] : { std::tuple { NamedMidiRouteKind::Output, "a", "out-1" },
                                         { NamedMidiRouteKind::Notes, "b", "out-2" },
                                         { NamedMidiRouteKind::Input, "i", "in-1" } })
        {
            NamedMidiRoute r;
            r.id = id;
            r.deviceIdentifier = device;
            r.channel = channel;
            r.enabled = true;
            lists.forKind (kind).push_back (r);
        }
        return lists;
    };

    PlaylistItem song;
    for (auto [kind, id] : { std::pair { NamedMidiRouteKind::Output, "a" }, { NamedMidiRouteKind::Notes, "b" } })
    {
        MidiRouteEvents g;
        g.type = kind;
        g.routeId = id;
        // 200 events 0.05 s apart span 0 to 9.95 s, which lies inside the 0 to 10 s range the
        // audio positions wrap over.
        for (int i = 0; i < 200; ++i)
        {
            // Numbers taken modulo 128 stay in the 0 to 127 range, and the note events alternate
            // on (even i) and off.
            g.pcEvents.add ({ i * 0.05, i % 128, false });
            g.ccEvents.add ({ i * 0.05, 7, i % 128, false });
            g.noteEvents.add ({ i * 0.05, i % 2 == 0, 1, 60, 100, false });
        }
        song.routeEvents.push_back (g);
    }

    midi.setRoutes (makeRoutes (1));
    midi.startSong (song);

    constexpr int blocks = 4000;
    std::atomic<bool> audioDone { false };

    std::thread audio ([&]
    {
        for (int k = 0; k < blocks; ++k)
        {
            // Positions step 10.7 ms and wrap at 10 s. Block 935 gives 10.0045 mod 10 = 0.0045, so
            // the audio thread also jumps backwards while the message thread seeks.
            midi.sendDueSongEvents (std::fmod (k * 0.0107, 10.0));
            if (k % 64 == 0)
                std::this_thread::yield();
        }
        // Both other loops poll this flag, so neither outlives the audio thread's 4000 blocks.
        audioDone = true;
    });

    std::thread midiInput ([&]
    {
        const juce::MidiDeviceInfo pad ("Pad", "in-1");
        int n = 0;
        while (! audioDone)
        {
            // Channels cycle from 1 to 16 against an input route whose channel the message thread
            // keeps changing.
            midi.handleIncomingFrom (&pad, juce::MidiMessage::noteOn (1 + n % 16, 60, (juce::uint8) 100));
            if (++n % 32 == 0)
                std::this_thread::yield();
        }
    });

    int round = 0;
    while (! audioDone)
    {
        ++round;
        midi.setRoutes (makeRoutes (1 + round % 16));
        // Edits the local copy; songEventsChanged then hands it over while the audio thread may
        // still be sending what it was given before.
        song.routeEvents[0].ccEvents.getReference (round % 200).value = round % 128;
        midi.songEventsChanged (song);
        midi.resetSentFlagsForSeek ((round % 100) * 0.1);
        // Every tenth round also releases and reopens the outputs while blocks are being sent.
        if (round % 10 == 0)
        {
            midi.releaseRouteOutputs (true);
            midi.startSong (song);
        }
        // Runs each round, so retired plans are collected while the audio thread is still running.
        midi.collectRetiredPlans();
        std::this_thread::yield();
    }

    audio.join();
    midiInput.join();
    // Both threads are joined first, so this release runs with no other thread touching the
    // manager.
    midi.releaseRouteOutputs (true);

    EXPECT_GT (round, 0);
    EXPECT_FALSE (backend.sentMessages().empty());
    for (const auto& s : backend.sentMessages())
        EXPECT_TRUE (s.message.getChannel() >= 1 && s.message.getChannel() <= 16);
}
