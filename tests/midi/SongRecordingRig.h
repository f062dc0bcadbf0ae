#pragma once

#include "lighting/LightingController.h"
#include "song/MidiAutomationFiles.h"
#include "midi/MidiManager.h"
#include "song/SongMidiEvents.h"
#include "setlist/SetlistModel.h"
#include "support/RecordingMidiBackend.h"
#include "support/RecordingUdpSender.h"
#include "support/ShowPlayerRig.h"
#include "support/SongEdits.h"

#include <thread>

// A playing show for the recordings: the player renders block by block, the audio engine hands
// each block's heard position to the MIDI manager, which sends the song's due events to the
// recording MIDI double. Input arrives as from the MIDI input thread. Routes: output "keys"
// (Synth, channel 3), notes "tune" (Tune, channel 5), lighting "lights" (Lights, channel 16);
// inputs "pad" (Pad, channel 1) and "desk" (Desk, channel 16, the lighting recording's input).
struct SongRecordingRig
{
    const juce::MidiDeviceInfo pad { "Pad", "in-pad" }, desk { "Desk", "in-desk" }, other { "Other", "in-other" };

    static NamedMidiRoute route (const juce::String& id, const juce::String& device, int channel)
    {
        NamedMidiRoute r;
        r.id = id;
        r.name = id;
        r.deviceIdentifier = device;
        r.channel = channel;
        r.enabled = true;
        return r;
    }

    SongRecordingRig()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-synth"), juce::MidiDeviceInfo ("Tune", "out-tune"),
                            juce::MidiDeviceInfo ("Lights", "out-lights") };
        backend.inputs = { pad, desk, other };

        NamedMidiRouteLists lists;
        lists.inputs = { route ("pad", "in-pad", 1), route ("desk", "in-desk", 16) };
        lists.outputs = { route ("keys", "out-synth", 3) };
        lists.notes = { route ("tune", "out-tune", 5) };
        lists.lighting = { route ("lights", "out-lights", 16) };
        midi.setRoutes (lists);
        midi.reopenNamedMidiInputs();

        rig.engine.setSongEvents (&events);
        midi.attachSetlist (&setlist);
        midi.playingRow = [this] { return playing; };
        midi.isSongRunning = [this] { return playing >= 0; };
        midi.songPositionSeconds = [this] { return rig.player.getPublishedMediaSeconds(); };
        midi.showMessage = [this] (bool, const juce::String& title, const juce::String&) { messages.add (title); };
        lighting.playingRow = [this] { return playing; };
        lighting.isSongRunning = [this] { return playing >= 0; };
        lighting.showMessage = midi.showMessage;
        lighting.setRecordingInputRouteId ("desk");

        for (auto name : { "One", "Two" })
        {
            PlaylistItem item;
            item.path = rig.makeWav (name, 6.0);
            setlist.addSong (item);
        }
    }

    ~SongRecordingRig()
    {
        rig.engine.setSongEvents (nullptr);
        if (playing >= 0)
            stopSong();
    }

    const PlaylistItem& song (int row) { return setlist.getItems().getReference (row); }
    void giveSong (int row, const std::function<void (PlaylistItem&)>& fields) { ::giveSong (setlist, row, fields); }

    // The show's song start: the engines, then the events from the start on, the lighting.
    bool play (int row)
    {
        midi.releaseRouteOutputs (true);
        const auto& item = song (row);
        if (! rig.start (item))
            return false;
        giveSong (row, [] (PlaylistItem& s) { markRouteEventsSentBefore (s, 0.0); });
        playing = row;
        midi.startSong (item);
        lighting.songStarted (item);
        rig.renderUntilSound();
        return true;
    }

    void stopSong()
    {
        lighting.stopRecording();
        rig.player.beginLoading();
        rig.player.stopEngines();
        rig.player.endLoading();
        rig.player.waitForRetiredEngines();
        midi.releaseRouteOutputs (true);
        midi.finishRecordingsAtStop();
        playing = -1;
    }

    double position() const { return rig.player.getPublishedMediaSeconds(); }

    struct Arrival
    {
        double blockPosition, previousPosition;
        juce::String device;
        juce::MidiMessage message;
    };

    // Renders blocks until the heard position passes the time (bounded); every message sent
    // meanwhile with the position of its block and of the block before.
    std::vector<Arrival> renderUntil (double seconds, int maxBlocks = 2000)
    {
        std::vector<Arrival> arrivals;
        for (int i = 0; i < maxBlocks && position() < seconds; ++i)
        {
            const double before = position();
            const size_t sentBefore = backend.sentMessages().size();
            rig.renderBlock();
            const auto sent = backend.sentMessages();
            for (size_t k = sentBefore; k < sent.size(); ++k)
                arrivals.push_back ({ position(), before, sent[k].deviceIdentifier, sent[k].message });
            if (position() == before)
                juce::Thread::sleep (2);   // the read-ahead has not delivered yet
        }
        return arrivals;
    }

    // As the MIDI input thread delivers it; returns the heard position it was timed at.
    double receive (const juce::MidiDeviceInfo& source, const juce::MidiMessage& m)
    {
        const double at = position();
        std::thread midiThread ([&] { midi.handleIncomingFrom (&source, m); });
        midiThread.join();
        return at;
    }

    struct Events final : ShowAudioEngine::SongEvents
    {
        explicit Events (MidiManager& m) : midi (m) {}
        void sendDueEvents (double mediaSeconds) noexcept override { midi.sendDueSongEvents (mediaSeconds); }
        MidiManager& midi;
    };

    ShowPlayerRig rig;
    RecordingMidiBackend backend;
    MidiManager midi { backend };
    SetlistModel setlist;
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    Events events { midi };
    int playing = -1;
    juce::StringArray messages;
};
