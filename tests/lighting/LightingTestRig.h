/*
 * Builds a LightingController over a MidiManager whose devices are recorded, and a UDP sender that
 * is either the recording one or one the caller passes, so tests can drive lighting and read back
 * what left. The constructor points the controller's playing-row and running queries at the rig's
 * own fields, and routes the MIDI manager's section cues back into the controller's sendCue. Tests
 * set routes with setLightingRoutes, start songs with play, and read results through oscTexts and
 * midiTexts. oscTexts first waits for the controller's OSC pool to drain, so sends still queued
 * are counted.
 */
#pragma once

#include "settings/AppSettings.h"
#include "lighting/LightingController.h"
#include "midi/MidiManager.h"
#include "osc/OscMessage.h"
#include "setlist/SetlistModel.h"
#include "support/RecordingMidiBackend.h"
#include "support/RecordingUdpSender.h"
#include "support/SongEdits.h"

#include <thread>

// A lighting controller over a MIDI manager with recorded MIDI devices: "lights" is the
// global lighting output's device, "desk" a lighting route's device.
struct LightingTestRig
{
    // The controller holds the sender by reference; with no sender passed it uses recordedUdp,
    // which oscTexts reads, so a test with a real sender finds oscTexts empty.
    explicit LightingTestRig (UdpSender* sender = nullptr) : lighting (setlist, midi, sender != nullptr ? *sender : recordedUdp)
    {
        // The identifiers "lights", "desk" and "synth" are the names midiTexts filters on and the
        // device names that routes and tests use.
        backend.outputs = { juce::MidiDeviceInfo ("Lights", "lights"), juce::MidiDeviceInfo ("Desk", "desk"),
                            juce::MidiDeviceInfo ("Synth", "synth") };
        midi.refreshLegacyDevices();
        // Both lambdas read the rig's fields at call time, so a test can change playingRow or
        // running after construction and the controller sees it.
        lighting.playingRow = [this] { return playingRow; };
        lighting.isSongRunning = [this] { return running; };
        // Cues the MIDI manager emits while chasing a song's sections go through the same sendCue
        // call, with true, that tests make for a section cue.
        midi.sendLightingCue = [this] (const PlaylistItem& item, int cue) { lighting.sendCue (item, cue, true); };
        // Read from the controller on every call, so setMessageType, setNoteVelocity and
        // setCcNumber made later also shape the cues sent from the MIDI side.
        midi.lightingCueSettings = [this]
        { return LightingCueSettings { lighting.getMessageType(), lighting.getNoteVelocity(), lighting.getCcNumber() }; };
    }

    void openLightingOutput()
    {
        // Item 2 of the legacy lighting-output selector, followed by midiOutputChanged so the
        // controller picks the selection up.
        midi.setLegacySelectedItem (LegacyMidiSelector::lightingOutput, 2);   // "Lights"
        lighting.midiOutputChanged();
    }

    // Tests use profile 0 for a MaestroDMX receiver and 1 for a generic one; the default port 7672
    // is the one a route built without a port is expected to reach.
    static NamedMidiRoute oscRoute (const juce::String& id, int profile, const juce::String& host = "127.0.0.1", int port = 7672)
    {
        NamedMidiRoute r;
        r.id = id;
        r.enabled = true;
        r.lightingTransportMode = (int) LightingTransportMode::Osc;
        r.lightingOscProfile = profile;
        r.lightingOscHost = host;
        r.lightingOscPort = port;
        return r;
    }

    // The device string serves as both identifier and name, so midiTexts (device) finds what the
    // route sent.
    static NamedMidiRoute midiRoute (const juce::String& id, const juce::String& device, int channel, int syncMode = 0)
    {
        NamedMidiRoute r;
        r.id = id;
        r.enabled = true;
        r.deviceIdentifier = device;
        r.deviceName = device;
        r.channel = channel;
        r.lightingTimelineSyncMode = syncMode;
        return r;
    }

    // Both lists are replaced together: leaving outputs at its default clears any output routes an
    // earlier call set.
    void setLightingRoutes (std::vector<NamedMidiRoute> lightingRoutes, std::vector<NamedMidiRoute> outputs = {})
    {
        NamedMidiRouteLists lists;
        lists.lighting = std::move (lightingRoutes);
        lists.outputs = std::move (outputs);
        midi.setRoutes (lists);
    }

    // Adds the song, selects it and makes it the playing row.
    const PlaylistItem& play (const PlaylistItem& item)
    {
        setlist.addSong (item);
        // The new song is the last row, so its index is size() - 1; this row is both selected and
        // reported by the playingRow hook.
        playingRow = setlist.getItems().size() - 1;
        setlist.selectRow (playingRow);
        return setlist.getItems().getReference (playingRow);
    }

    // The show's chase of the playing song at a position (what it sends is marked sent in the song).
    void chase (double seconds)
    {
        ::giveSong (setlist, playingRow, [this, seconds] (PlaylistItem& song) { midi.chaseStateAtPosition (song, seconds); });
    }

    // The queued datagrams have left (bounded wait).
    bool oscSent()
    {
        // Up to 2000 polls of 5 ms, about ten seconds; oscTexts ignores a timeout and reads
        // whatever was recorded by then.
        for (int i = 0; i < 2000; ++i)
        {
            if (lighting.getOscPool().getNumJobs() == 0)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    // The recorded datagrams as "address[ argument]" texts.
    juce::StringArray oscTexts()
    {
        oscSent();
        juce::StringArray texts;
        for (const auto& d : recordedUdp.sent())
            if (auto m = readOscMessage (d.data.getData(), d.data.getSize()))
            {
                auto text = m->address;
                // An integer argument wins over a string; strings are quoted, so "/show/name
                // \"Gala\"" differs from a bare address.
                if (auto i = m->getInt())
                    text << " " << *i;
                else if (auto s = m->getString())
                    text << " \"" << *s << "\"";
                texts.add (text);
            }
        return texts;
    }

    // MIDI sent to one device, as "on 16 29 127", "off 16 29", "pc 1 5", "cc 1 7 90", "stop", "other".
    juce::StringArray midiTexts (const juce::String& device) const
    {
        juce::StringArray texts;
        for (const auto& s : backend.sentMessages())
        {
            if (s.deviceIdentifier != device)
                continue;
            const auto& m = s.message;
            // All Notes Off is itself a controller message, so it must be tested before
            // isController or it would read as "cc ... 123 0".
            if (m.isNoteOn())
                texts.add ("on " + juce::String (m.getChannel()) + " " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
            else if (m.isNoteOff())
                texts.add ("off " + juce::String (m.getChannel()) + " " + juce::String (m.getNoteNumber()));
            else if (m.isProgramChange())
                texts.add ("pc " + juce::String (m.getChannel()) + " " + juce::String (m.getProgramChangeNumber()));
            else if (m.isAllNotesOff())
                texts.add ("allnotesoff " + juce::String (m.getChannel()));
            else if (m.isController())
                texts.add ("cc " + juce::String (m.getChannel()) + " " + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue()));
            else if (m.isMidiStop())
                texts.add ("stop");
            else
                texts.add ("other");
        }
        return texts;
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    RecordingUdpSender recordedUdp;
    SetlistModel setlist;
    // Declared after backend, midi, recordedUdp and setlist, so those members exist before this
    // one's constructor is handed references to them.
    LightingController lighting;
    int playingRow = -1;
    bool running = true;
};
