#include <gtest/gtest.h>

#include "lighting/LightingTestRig.h"
#include "platform/UdpPort.h"

// A real UDP receiver on 127.0.0.1: the datagrams of a show, byte for byte and in order.

namespace
{
class LocalOscReceiver
{
public:
    LocalOscReceiver() { bound = bindToOwnPort (socket, "127.0.0.1"); }

    bool isBound() const { return bound && socket.getBoundPort() > 0; }
    int getPort() const { return socket.getBoundPort(); }

    // The next datagram, or an empty block after a generous bound.
    juce::MemoryBlock next()
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            if (socket.waitUntilReady (true, 50) != 1)
                continue;
            char buffer[2048];
            const int n = socket.read (buffer, (int) sizeof (buffer), false);
            if (n > 0)
                return juce::MemoryBlock (buffer, (size_t) n);
        }
        return {};
    }

private:
    juce::DatagramSocket socket { false };
    bool bound = false;
};

juce::String describe (const juce::MemoryBlock& block)
{
    return juce::String::toHexString (block.getData(), (int) block.getSize());
}
} // namespace

TEST (LightingOscReceiver, ShowStartSectionSeekBlackoutPanicAndStopArriveInOrderByteForByte)
{
    LocalOscReceiver receiver;
    ASSERT_TRUE (receiver.isBound());

    SocketUdpSender sender;
    LightingTestRig rig (&sender);
    rig.openLightingOutput();   // the panic's blackout follows only with the lighting output open
    rig.setLightingRoutes ({ LightingTestRig::oscRoute ("M", 0, " 127.0.0.1 ", receiver.getPort()) },
                           { LightingTestRig::midiRoute ("O", "synth", 1) });

    PlaylistItem song;
    song.lightingRoute = "M";
    song.lightingCue = 2;
    song.lightingOscShow = "Gala";
    song.sections.add ({ "Intro", 0.0, false, -1 });
    song.sections.add ({ "Verse", 10.0, false, 4 });
    song.sections.add ({ "Chorus", 20.0, false, 5 });
    MidiRouteEvents output;
    output.routeId = "O";
    output.type = NamedMidiRouteKind::Output;
    output.ccEvents.add ({ 15.0, 7, 99 });
    song.routeEvents.push_back (output);
    auto& item = rig.play (song);

    // Song start, then the section the timer enters, then a seek into the chorus.
    rig.midi.startSong (item);
    rig.lighting.songStarted (item);
    rig.lighting.sendCue (item, 4, true);
    rig.chase (22.0);

    // Panic (the blackout goes on), the learned Blackout (off), stop (on again), a second panic
    // (already on: nothing), then a marker the test sends itself.
    rig.midi.panicMidiOutputs();
    rig.lighting.blackoutAfterPanic();
    rig.lighting.toggleBlackout();
    rig.lighting.songStopped (item);
    rig.midi.releaseRouteOutputs (true);
    rig.lighting.blackoutForStop();
    rig.midi.panicMidiOutputs();
    rig.lighting.blackoutAfterPanic();
    rig.lighting.sendOscCommand (LightingTestRig::oscRoute ("end", 0, "127.0.0.1", receiver.getPort()), "/end");

    const juce::MemoryBlock expected[] = {
        buildOscStringMessage ("/show/name", "Gala"),
        buildOscIntMessage ("/show/cue/index", 2), buildOscQuery ("/show/play"),
        buildOscIntMessage ("/show/cue/index", 4), buildOscQuery ("/show/play"),
        buildOscIntMessage ("/show/cue/index", 5), buildOscQuery ("/show/play"),
        buildOscQuery ("/triggers/blackout/toggle"),
        buildOscQuery ("/triggers/blackout/toggle"),
        buildOscQuery ("/show/stop"), buildOscQuery ("/triggers/blackout/toggle"),
        buildOscQuery ("/end"),
    };

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (describe (receiver.next()), describe (expected[i])) << "datagram " << i;

    // The seek chased the output route too, and each panic reached its device once.
    const auto synth = rig.midiTexts ("synth");
    EXPECT_EQ (synth[0], "allnotesoff 1");
    EXPECT_EQ (synth[1], "cc 1 7 99");
    EXPECT_EQ (synth.size(), 2 + 48 + 1 + 48);   // chase, panic, All Notes Off at stop, panic
    EXPECT_TRUE (rig.midiTexts ("lights").isEmpty());
}
