/*
 * Tests how MidiManager treats incoming MIDI: the input-route filter, the rules that turn a
 * message into a learned assignment and decide when it fires, and the capture of CC and note
 * recordings. Messages arrive from a separate thread, as a device would deliver them. Anything the
 * manager posts back, such as a fired action or a settings save, only runs once the test pumps the
 * message loop. The fixture has one enabled input route on Pad A, channel 15, and records each
 * fired action and each save.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "midi/MidiInputHandling.h"
#include "midi/MidiManager.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"

#include <thread>

namespace
{
// The backend lists both devices, but only Pad A gets a route in the fixture.
const juce::MidiDeviceInfo padA ("Pad A", "in-a"), padB ("Pad B", "in-b");

NamedMidiRoute inputRoute (const juce::String& identifier, const juce::String& name, int channel, bool enabled = true)
{
    NamedMidiRoute r;
    // Joining identifier and name keeps ids distinct across the routes a single test builds.
    r.id = "in-" + identifier + name;
    r.deviceIdentifier = identifier;
    r.deviceName = name;
    r.channel = channel;
    r.enabled = enabled;
    return r;
}

struct MidiInput : public ::testing::Test
{
    MidiInput()
    {
        backend.inputs = { padA, padB };
        NamedMidiRouteLists lists;
        lists.inputs.push_back (inputRoute ("in-a", "Pad A", 15));
        midi.setRoutes (lists);
        // Fired actions are collected so a test can count them and check their order.
        midi.onLearnedAction = [this] (MidiLearnAction a) { fired.push_back (a); };
        // The save hook also notes which thread it ran on, so a test can check that learning saves
        // from the message thread rather than the MIDI thread.
        midi.onSettingsChanged = [this] { ++saves; savedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread(); };
    }

    // As the MIDI input thread delivers it: from its own thread.
    void receive (const juce::MidiDeviceInfo& source, const juce::MidiMessage& m)
    {
        // Joining before returning means every message the manager posts from that thread is
        // already queued when receive ends.
        std::thread midiThread ([&] { midi.handleIncomingFrom (&source, m); });
        midiThread.join();
    }

    // Lets what was posted run; the posting is done once receive returns.
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    std::vector<MidiLearnAction> fired;
    int saves = 0;
    bool savedOnMessageThread = false;
};
} // namespace

TEST (MidiInputRoutes, TheFilterLetsThroughOnlyEnabledRoutesDevicesAndChannels)
{
    const std::vector<NamedMidiRoute> onA { inputRoute ("in-a", "Pad A", 15) };
    const std::vector<NamedMidiRoute> none {};
    const std::vector<NamedMidiRoute> disabledOnly { inputRoute ("in-a", "Pad A", 15, false) };
    const std::vector<NamedMidiRoute> anyDeviceCh1 { inputRoute ({}, {}, 1) };
    // This route's identifier matches no device, but its name is "Pad B".
    const std::vector<NamedMidiRoute> byNameOnly { inputRoute ("in-stale", "Pad B", 2) };

    struct Case { const char* what; const std::vector<NamedMidiRoute>& routes; const juce::MidiDeviceInfo* source; juce::MidiMessage message; bool passes; };
    // The cases trace these rules. With no enabled route everything passes, as does a message with
    // no source. A route naming a device passes only that device, and a route without one passes
    // any device. A channel message must be on the route's channel, while a system message such as
    // clock has no channel to check.
    const Case cases[] = {
        { "its device and channel", onA, &padA, juce::MidiMessage::noteOn (15, 60, 1.0f), true },
        { "another channel", onA, &padA, juce::MidiMessage::noteOn (14, 60, 1.0f), false },
        { "another device", onA, &padB, juce::MidiMessage::noteOn (15, 60, 1.0f), false },
        { "a system message from its device", onA, &padA, juce::MidiMessage::midiClock(), true },
        { "no source", onA, nullptr, juce::MidiMessage::noteOn (3, 60, 1.0f), true },
        { "no route at all", none, &padB, juce::MidiMessage::noteOn (3, 60, 1.0f), true },
        { "only a disabled route", disabledOnly, &padB, juce::MidiMessage::noteOn (3, 60, 1.0f), true },
        { "a route without device, any device", anyDeviceCh1, &padB, juce::MidiMessage::controllerEvent (1, 7, 1), true },
        { "a route without device, its channel only", anyDeviceCh1, &padB, juce::MidiMessage::controllerEvent (2, 7, 1), false },
        { "a stale identifier, matching name", byNameOnly, &padB, juce::MidiMessage::programChange (2, 4), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (passesInputRoutes (c.routes, c.source, c.message), c.passes) << c.what;
}

TEST (MidiLearnRules, WhatIsLearnedAndWhatFires)
{
    // A CC learns as type 2 with its channel and controller number. The value it carried, here 0,
    // is not part of the assignment.
    const auto cc = learnAssignmentFrom (juce::MidiMessage::controllerEvent (4, 20, 0));
    EXPECT_TRUE (cc.assigned);
    EXPECT_EQ (cc.type, 2);
    EXPECT_EQ (cc.channel, 4);
    EXPECT_EQ (cc.number, 20);
    EXPECT_FALSE (midiLearnMatches (juce::MidiMessage::controllerEvent (4, 20, 0), cc)) << "a release does not fire";
    EXPECT_TRUE (midiLearnMatches (juce::MidiMessage::controllerEvent (4, 20, 1), cc));
    EXPECT_FALSE (midiLearnMatches (juce::MidiMessage::controllerEvent (5, 20, 1), cc));

    // A Note On with velocity 0 and a pitch-wheel message both give type 0, meaning nothing
    // learnable.
    EXPECT_EQ (learnTypeOf (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)), 0) << "velocity 0 is a Note Off";
    EXPECT_EQ (learnTypeOf (juce::MidiMessage::pitchWheel (1, 100)), 0);

    const auto note = learnAssignmentFrom (juce::MidiMessage::noteOn (16, 36, 0.5f));
    // Any nonzero velocity fires a learned note; a Note Off does not.
    EXPECT_TRUE (midiLearnMatches (juce::MidiMessage::noteOn (16, 36, 0.1f), note));
    EXPECT_FALSE (midiLearnMatches (juce::MidiMessage::noteOff (16, 36), note));

    const auto pc = learnAssignmentFrom (juce::MidiMessage::programChange (2, 9));
    EXPECT_TRUE (midiLearnMatches (juce::MidiMessage::programChange (2, 9), pc));
    // A Program Change fires only for the same program number.
    EXPECT_FALSE (midiLearnMatches (juce::MidiMessage::programChange (2, 8), pc));
}

TEST_F (MidiInput, AllEightControlsAreLearnedFromInputAndThenTriggerTheirAction)
{
    // Each slot is learned in turn; slot s maps to action s + 1, since action values start at 1.
    for (int slot = 0; slot < numMidiLearnActions; ++slot)
    {
        const auto action = (MidiLearnAction) (slot + 1);
        // Rotating between note, CC and PC, with numbers 40 + slot, gives every slot a distinct
        // assignment, so each message can later fire only its own action.
        const auto message = slot % 3 == 0 ? juce::MidiMessage::noteOn (15, 40 + slot, 1.0f)
                           : slot % 3 == 1 ? juce::MidiMessage::controllerEvent (15, 40 + slot, 127)
                                           : juce::MidiMessage::programChange (15, 40 + slot);
        midi.startLearning (action);

        // A device that is not an enabled input route is ignored: learning stays armed.
        receive (padB, message);
        settle();
        // The target still holds the armed action.
        EXPECT_EQ (midi.getLearnTarget(), (int) action);

        const int savesBefore = saves;
        receive (padA, message);
        // pumpMessagesUntil runs the message loop until the save arrives; the ASSERT ends this
        // slot's checks if it never does.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return saves > savesBefore; }));
        EXPECT_TRUE (savedOnMessageThread) << "the save after learning runs on the message thread";
        // A learned message clears the target to 0 and is consumed rather than also firing.
        EXPECT_EQ (midi.getLearnTarget(), 0);
        EXPECT_TRUE (midi.getLearnAssignments()[(size_t) slot].assigned);
        EXPECT_TRUE (fired.empty()) << "a learned message does not trigger its action";
    }

    for (int slot = 0; slot < numMidiLearnActions; ++slot)
    {
        fired.clear();
        // The CC messages carry value 127, so the nonzero-value rule lets them fire.
        const auto message = slot % 3 == 0 ? juce::MidiMessage::noteOn (15, 40 + slot, 1.0f)
                           : slot % 3 == 1 ? juce::MidiMessage::controllerEvent (15, 40 + slot, 127)
                                           : juce::MidiMessage::programChange (15, 40 + slot);
        receive (padB, message);   // not an enabled route: nothing
        receive (padA, message);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! fired.empty(); })) << slot;
        settle();
        // Exactly one action shows that Pad B's copy was filtered out and Pad A's fired once.
        ASSERT_EQ (fired.size(), 1u) << slot;
        EXPECT_EQ (fired[0], (MidiLearnAction) (slot + 1));
    }
}

TEST_F (MidiInput, TheFirstSlotWinsAndAVelocityZeroNoteLeavesLearningArmed)
{
    midi.startLearning (MidiLearnAction::play);
    // The velocity-0 note is no learnable type, so learning stays armed for play.
    receive (padA, juce::MidiMessage::noteOn (15, 60, (juce::uint8) 0));
    settle();
    EXPECT_EQ (midi.getLearnTarget(), (int) MidiLearnAction::play);

    // A CC with value 0 can still be learned, even though it cannot fire.
    receive (padA, juce::MidiMessage::controllerEvent (15, 64, 0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return midi.getLearnTarget() == 0 && saves > 0; }));
    // Learning the identical CC for stop also completes and saves, so two slots now hold the same
    // assignment.
    midi.startLearning (MidiLearnAction::stop);
    receive (padA, juce::MidiMessage::controllerEvent (15, 64, 0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return midi.getLearnTarget() == 0 && saves > 1; }));

    receive (padA, juce::MidiMessage::controllerEvent (15, 64, 0));
    settle();
    EXPECT_TRUE (fired.empty()) << "value 0 does not fire";

    // Only play fires for the shared assignment, so the earlier slot wins.
    receive (padA, juce::MidiMessage::controllerEvent (15, 64, 100));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! fired.empty(); }));
    settle();
    EXPECT_EQ (fired, std::vector<MidiLearnAction> { MidiLearnAction::play });
}

// An action posted just before the manager goes is dropped, not run on a destroyed object.
TEST (MidiLearnPosting, AnActionPostedBeforeTheManagerIsDestroyedIsDropped)
{
    RecordingMidiBackend backend;
    // The counter lives in a shared_ptr copied into the callback, so reading it after the manager
    // is gone reads live memory.
    auto fired = std::make_shared<int> (0);
    {
        MidiManager midi { backend };
        AppSettings settings;
        // Slot 0 is assigned channel 1 and number 60, which the note below carries.
        settings.midiLearn[0] = { true, 1, 1, 60 };
        midi.applySettings (settings);
        midi.onLearnedAction = [fired] (MidiLearnAction) { ++*fired; };

        // The thread posts its action and is joined while the manager still exists. The manager is
        // then destroyed at the closing brace, before any dispatch.
        std::thread midiThread ([&] { midi.handleIncomingFrom (nullptr, juce::MidiMessage::noteOn (1, 60, 1.0f)); });
        midiThread.join();
    }
    // Pumping for 50 ms gives any posted action the chance to run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (*fired, 0);
}

TEST_F (MidiInput, OnlyTheDevicesOfEnabledInputRoutesAreEnabled)
{
    NamedMidiRouteLists lists;
    // Only the Pad B route is both enabled and on a listed device: "Gone" is not a device, and Pad
    // A's route is disabled.
    lists.inputs = { inputRoute ("in-gone", "Gone", 1), inputRoute ("in-b", "Pad B", 2),
                     inputRoute ("in-a", "Pad A", 3, false) };
    midi.setRoutes (lists);
    // Pad A starts enabled, so the result shows that reopening also turns off a device no enabled
    // route names.
    backend.enabledInputs = { "in-a" };
    midi.reopenNamedMidiInputs();
    EXPECT_EQ (backend.enabledInputs, juce::StringArray ({ "in-b" }));

    // Without input routes the legacy input choice decides.
    midi.setRoutes ({});
    midi.refreshLegacyDevices();
    midi.setLegacySelectedItem (LegacyMidiSelector::input, 2);   // Pad A
    midi.inputSelectionChanged();
    EXPECT_EQ (backend.enabledInputs, juce::StringArray ({ "in-a" }));
}

// A CC recording comes before the input routes: a Control Change is captured from any device
// that delivers it, on any channel, and before MIDI learn. Notes pass the routes first.
TEST_F (MidiInput, RecordingsAppendWithTheSongPositionAndCcRecordingComesFirst)
{
    // Every captured event is stamped with this position.
    midi.songPositionSeconds = [] { return 12.5; };
    AppSettings settings;
    // Keeping the fixture's route means the note filtering below still applies.
    settings.routes = midi.getRoutes();
    // Slot 3 is armed for CC 1 on channel 15, so the value-90 CC below would fire it if recording
    // did not take it first.
    settings.midiLearn[3] = { true, 2, 15, 1 };   // Next on CC 1
    midi.applySettings (settings);

    midi.setCcRecordingActive (true);
    midi.setNoteRecordingActive (true);
    receive (padB, juce::MidiMessage::controllerEvent (3, 1, 88));   // no input route: recorded
    receive (padA, juce::MidiMessage::controllerEvent (14, 1, 89));  // off the route's channel: recorded
    receive (padA, juce::MidiMessage::controllerEvent (15, 1, 90));  // recorded, not Next
    receive (padA, juce::MidiMessage::controllerEvent (15, 7, 91));
    receive (padA, juce::MidiMessage::noteOn (15, 62, (juce::uint8) 80));
    // A Note On with velocity 0 is recorded as an off event with velocity 0.
    receive (padA, juce::MidiMessage::noteOn (15, 62, (juce::uint8) 0));
    receive (padB, juce::MidiMessage::noteOn (3, 62, (juce::uint8) 80)); // filtered out
    settle();

    // Nothing fired, although the value-90 CC matches slot 3.
    EXPECT_TRUE (fired.empty());
    const auto cc = midi.takeCapturedCcEvents();
    ASSERT_EQ (cc.size(), 4);
    EXPECT_EQ (cc[0].timeSeconds, 12.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (cc[i].value, 88 + i);
    EXPECT_EQ (cc[3].controller, 7);
    const auto notes = midi.takeCapturedNoteEvents();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_TRUE (notes[0].on);
    EXPECT_EQ (notes[0].velocity, 80);
    EXPECT_FALSE (notes[1].on);
    EXPECT_EQ (notes[1].velocity, 0);
}
