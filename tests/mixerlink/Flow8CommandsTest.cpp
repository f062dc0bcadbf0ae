#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/MixerTestWaits.h"
#include "song/PlaylistItem.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"

// The FLOW 8 over USB MIDI: its value conversions, the choice of its output, and what the
// controller sends, paused and scheduled by the controller's clock.

namespace
{
juce::String describeFlow8Message (const juce::MidiMessage& m)
{
    if (m.isController())
        return "cc " + juce::String (m.getChannel()) + " " + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue());
    if (m.isProgramChange())
        return "pc " + juce::String (m.getChannel()) + " " + juce::String (m.getProgramChangeNumber());
    if (m.isNoteOn())
        return "on " + juce::String (m.getChannel()) + " " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity());
    return "other";
}

juce::MidiDeviceInfo device (const juce::String& name, const juce::String& identifier)
{
    return { name, identifier };
}

struct Flow8Rig
{
    Flow8Rig()
    {
        midi.outputs.add (device ("Other synth", "id-synth"));
        midi.outputs.add (device ("FLOW 8 MIDI 1", "id-flow"));
    }

    juce::StringArray sent() const
    {
        juce::StringArray out;
        for (const auto& s : midi.sentMessages())
            out.add (describeFlow8Message (s.message));
        return out;
    }

    bool sentCountReaches (int n) const
    {
        return eventually ([this, n] { return (int) midi.sentMessages().size() >= n; });
    }

    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    DazodExternalMixerController controller { MixerUdpSocketFactory(), &clock, &midi };
};
} // namespace

TEST (Flow8Commands, ValueConversions)
{
    struct Case { float db; int fader, send, gain; };
    const Case cases[] = {
        { -80.0f, 1, 0, 0 }, { -70.0f, 1, 0, 0 }, { -60.0f, 17, 0, 0 }, { -59.9f, 17, 17, 0 },
        { 0.0f, 111, 111, 32 }, { 10.0f, 127, 127, 48 }, { 20.0f, 127, 127, 64 }, { 60.0f, 127, 127, 127 },
        { -20.0f, 80, 80, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        EXPECT_EQ (flow8FaderDbToMidi (c.db), c.fader);
        EXPECT_EQ (flow8SendDbToMidi (c.db), c.send);
        EXPECT_EQ (flow8GainDbToMidi (c.db), c.gain);
    }
    EXPECT_EQ (flow8Round (63.5), 64);
    EXPECT_EQ (flow8Round (62.5), 62);
    EXPECT_EQ (flow8TapIntervalMs (120.0f), 500);
    EXPECT_EQ (flow8TapIntervalMs (50.0f), 1200);
    EXPECT_EQ (flow8TapIntervalMs (250.0f), 240);
}

TEST (Flow8Commands, FindsTheOutputByIdentifierThenNameThenItsOwnName)
{
    Flow8Rig rig;
    rig.midi.outputs.add (device ("FLOW 8 MIDI 2", "id-flow-2"));
    rig.midi.outputs.add (device ("flow 8 lower", "id-lower"));
    auto& c = rig.controller;

    EXPECT_EQ (c.findFlow8MidiOutput ({}, {}), "id-flow");            // the first named FLOW 8
    EXPECT_EQ (c.findFlow8MidiOutput ("id-flow-2", {}), "id-flow-2");
    EXPECT_EQ (c.findFlow8MidiOutput ({}, "flow 8 lower"), "id-lower");
    EXPECT_EQ (c.findFlow8MidiOutput ("id-unplugged", {}), "");        // no fall-back to another FLOW 8
    EXPECT_EQ (c.findFlow8MidiOutput ({}, "Gone"), "");

    rig.midi.outputs.clear();
    rig.midi.outputs.add (device ("flow 8", "id-lower"));             // the search is case-sensitive
    EXPECT_EQ (c.findFlow8MidiOutput ({}, {}), "");
    EXPECT_EQ (c.sendFlow8FxMute (true).getErrorMessage(), "FLOW 8 MIDI output is not available.");
}

// A FLOW 8 that is listed but does not open is told apart from one that is not there, also when
// the song's recall finds it so on the send thread; the next message tries to open it again.
TEST (Flow8Commands, AnOutputFoundButNotOpenedSaysSo)
{
    Flow8Rig rig;
    rig.midi.unopenableOutputs.add ("id-flow");
    auto& c = rig.controller;
    EXPECT_EQ (c.findFlow8MidiOutput ({}, {}), "id-flow");
    EXPECT_EQ (c.sendFlow8FxMute (true).getErrorMessage(), "FLOW 8 MIDI output could not be opened.");

    std::vector<juce::Result> finished;
    c.onSongRecallFinished = [&finished] (const juce::Result& r) { finished.push_back (r); };
    PlaylistItem song;
    song.displayName = "Flow song";
    song.mixerKind = DazodExternalMixerKind::flow8;
    song.mixerRecallOnPlay = true;
    auto& recall = song.trackRecall.edit();
    recall.enabled = recall.recallLevel = true;
    recall.channelA = 1;
    c.startSongRecall (song);
    ASSERT_TRUE (pumpMessagesUntil ([&finished] { return finished.size() == 1; }, 30000));
    EXPECT_EQ (finished[0].getErrorMessage(), "FLOW 8 MIDI output could not be opened.");

    rig.midi.unopenableOutputs.clear();
    EXPECT_TRUE (c.sendFlow8FxMute (true).wasOk());
    EXPECT_EQ (rig.sent(), juce::StringArray ({ "cc 16 1 127" }));

    rig.midi.outputs.clear();
    EXPECT_EQ (c.sendFlow8FxMute (true).getErrorMessage(), "FLOW 8 MIDI output is not available.");
}

TEST (Flow8Commands, ControlsSendTheirMidiMapAndRefuseWhatTheMixerLacks)
{
    Flow8Rig rig;
    auto& c = rig.controller;
    DazodExternalMixerChannelRecall strip7;
    strip7.channelA = 7;

    EXPECT_TRUE (c.sendFlow8Fader (strip7, -80.0f).wasOk());
    EXPECT_TRUE (c.sendFlow8Mute (strip7, true).wasOk());
    EXPECT_TRUE (c.setInputGain (DazodExternalMixerKind::flow8, [] { DazodExternalMixerChannelRecall r; r.channelA = 3; return r; }(), 20.0f).wasOk());
    EXPECT_TRUE (c.sendFlow8CompressorAmount (6, 100.4f).wasOk());
    EXPECT_TRUE (c.sendFlow8FxBusLevel (2, 0.0f).wasOk());
    EXPECT_TRUE (c.sendFlow8FxParameter1 (1, 150.0f).wasOk());
    EXPECT_TRUE (c.sendFlow8FxParameter2 (2, true).wasOk());
    EXPECT_TRUE (c.sendFlow8FxSend (7, 1, -60.0f).wasOk());
    EXPECT_TRUE (c.sendFlow8FxSend (7, 2, -59.9f).wasOk());
    EXPECT_TRUE (c.sendFlow8FxMute (false).wasOk());
    EXPECT_TRUE (c.sendFlow8FxPreset (14, 16).wasOk());

    EXPECT_EQ (rig.sent(), juce::StringArray ({ "cc 7 7 1", "cc 7 5 127", "cc 3 8 64", "cc 6 11 100", "cc 12 7 111",
                                                "cc 14 1 100", "cc 15 2 127", "cc 7 16 0", "cc 7 17 17", "cc 16 1 0",
                                                "pc 14 16" }));

    EXPECT_EQ (c.sendFlow8Fader (DazodExternalMixerChannelRecall(), 0).getErrorMessage(), "Choose a FLOW 8 input strip first.");
    EXPECT_EQ (c.sendFlow8InputGain (7, 0).getErrorMessage(), "FLOW 8 input gain is available on input strips 1-6, not USB/BT.");
    EXPECT_EQ (c.sendFlow8CompressorAmount (7, 0).getErrorMessage(), "FLOW 8 compressor is available on input strips 1-6, not USB/BT.");
    EXPECT_EQ (c.sendFlow8FxBusLevel (3, 0).getErrorMessage(), "FLOW 8 FX bus must be FX1 or FX2.");
    EXPECT_EQ (c.sendFlow8FxParameter1 (0, 0).getErrorMessage(), "FLOW 8 FX rack slot must be 1 or 2.");
    EXPECT_EQ (c.sendFlow8FxSend (8, 1, 0).getErrorMessage(), "Choose a valid FLOW 8 input strip (1-7).");
    EXPECT_EQ (c.sendFlow8FxSend (1, 3, 0).getErrorMessage(), "FLOW 8 has two FX send buses (FX1/FX2).");
    EXPECT_EQ (c.sendFlow8ControlChange (17, 1, 0).getErrorMessage(), "FLOW 8 MIDI channel is not valid.");
    EXPECT_EQ (c.sendFlow8FxPreset (14, 0).getErrorMessage(), "FLOW 8 FX preset must be 1-16.");
    EXPECT_EQ (c.sendFlow8TapTempo (251.0f).getErrorMessage(), "FLOW 8 tap tempo must be between 50 and 250 BPM.");
    EXPECT_EQ (c.setChannelFader (DazodExternalMixerKind::none, strip7, 0).getErrorMessage(), "Choose an external mixer first.");
    EXPECT_EQ (rig.sent().size(), 11);

    // The stored name now names another device: it is opened in place of the old output.
    rig.midi.outputs.clear();
    rig.midi.outputs.add (device ("FLOW 8 MIDI 1", "id-flow-renamed"));
    auto settings = c.getGlobalSettings();
    settings.flow8MidiName = "FLOW 8 MIDI 1";
    c.setGlobalSettings (settings);
    EXPECT_TRUE (c.sendFlow8FxMute (true).wasOk());
    EXPECT_EQ (rig.midi.sentMessages().back().deviceIdentifier, "id-flow-renamed");
}

TEST (Flow8Commands, TapTempoNeverWaitsForTheBeatOnTheCallersThread)
{
    Flow8Rig rig;
    // The clock stands still: a tap tempo that slept for its beat would send both notes
    // before returning (and on the message thread would hold up the song for up to 1.2 s).
    EXPECT_TRUE (rig.controller.sendFlow8TapTempo (120.0f).wasOk());
    EXPECT_EQ (rig.sent(), juce::StringArray ({ "on 16 0 100" }));

    rig.clock.advance (499);
    juce::Thread::sleep (30);   // a second tap due too early would have gone out by now
    EXPECT_EQ (rig.sent().size(), 1);
    rig.clock.advance (1);
    ASSERT_TRUE (rig.sentCountReaches (2));
    EXPECT_EQ (rig.sent(), juce::StringArray ({ "on 16 0 100", "on 16 0 100" }));
}

// From the message thread a slot goes out from the send thread: the preset, then, once the
// controller's clock has moved 20 ms on, its two controls and the delay's tap tempo. The call
// returns before the pause, and what the message thread sends next follows the slot there.
TEST (Flow8Commands, AnFxSlotSendsItsPresetPausesOnTheSendThreadThenItsParametersAndTapTempo)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    struct Case { int slot, preset; float bpm; juce::StringArray afterPause; int beatMs; };
    const Case cases[] = {
        { 2, 5, 120.0f, { "cc 15 1 30", "cc 15 2 127", "on 16 0 100" }, 500 },
        { 2, 12, 50.0f, { "cc 15 1 30", "cc 15 2 127", "on 16 0 100" }, 1200 },
        { 2, 13, 120.0f, { "cc 15 1 30", "cc 15 2 127" }, 0 },   // not a delay preset: no tap
        { 1, 5, 120.0f, { "cc 14 1 30", "cc 14 2 127" }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slot) + "/" + juce::String (c.preset));
        Flow8Rig rig;
        DazodSmartVocalFxSlotState slot;
        slot.configured = slot.enabled = true;
        slot.fxSlot = c.slot;
        slot.flow8Preset = c.preset;
        slot.flow8Parameter1Percent = 29.6f;
        slot.flow8Parameter2B = true;
        slot.flow8TempoBpm = c.bpm;

        EXPECT_TRUE (rig.controller.applyFlow8FxSlot (slot).wasOk());
        EXPECT_TRUE (rig.controller.sendFlow8FxMute (false).wasOk());   // queued behind the slot
        const juce::StringArray preset { "pc " + juce::String (c.slot == 1 ? 14 : 15) + " " + juce::String (c.preset) };
        ASSERT_TRUE (rig.sentCountReaches (1));
        juce::Thread::sleep (30);
        EXPECT_EQ (rig.sent(), preset);   // the clock stands: the preset's pause has not ended
        rig.clock.advance (Flow8Map::slotPresetPauseMs - 1);
        juce::Thread::sleep (30);
        EXPECT_EQ (rig.sent(), preset);

        rig.clock.advance (1);
        auto expected = preset;
        expected.addArray (c.afterPause);
        expected.add ("cc 16 1 0");
        ASSERT_TRUE (rig.sentCountReaches (expected.size()));
        EXPECT_EQ (rig.sent(), expected);
        if (c.beatMs > 0)
        {
            rig.clock.advance ((juce::uint32) c.beatMs);
            ASSERT_TRUE (rig.sentCountReaches (expected.size() + 1));
            EXPECT_EQ (rig.sent()[expected.size()], "on 16 0 100");
        }
        EXPECT_TRUE (eventually ([&rig] { return rig.controller.isSendQueueIdle(); }));
    }

    // With no FLOW 8 to send to, it fails at once and nothing is queued.
    Flow8Rig none;
    none.midi.outputs.clear();
    DazodSmartVocalFxSlotState slot;
    slot.configured = slot.enabled = true;
    slot.fxSlot = 1;
    EXPECT_EQ (none.controller.applyFlow8FxSlot (slot).getErrorMessage(), "FLOW 8 MIDI output is not available.");
    EXPECT_TRUE (none.controller.isSendQueueIdle());
    EXPECT_TRUE (none.sent().isEmpty());
}
