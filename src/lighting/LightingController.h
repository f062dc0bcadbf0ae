#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "lighting/LightingRecorder.h"
#include "platform/UdpSender.h"
#include "platform/MidiBackend.h"
#include "settings/LightingMessageType.h"
#include "song/NamedMidiRoutes.h"

#include <map>

struct AppSettings;
struct PlaylistItem;
class MidiManager;
class SetlistModel;

// Lighting: the message settings of the lighting output, the output itself, the song and
// section cues over MIDI or OSC, blackout, the OSC sends and the lighting recording. Message
// thread, but for the recording, which the MIDI input thread appends to under
// getRecordingLock(), and the OSC pool's sends.
//
// OSC messages are only queued here: each becomes one job on the OSC pool, whose single thread
// resolves the host and writes the datagram through the UDP sender, in the order queued.
class LightingController
{
public:
    // The setlist holds the songs whose lighting automation is edited here; the routes, their
    // outputs and the lighting output's device choice are MIDI's; OSC leaves through the sender.
    LightingController (SetlistModel& setlist, MidiManager& midi, UdpSender& udp);
    ~LightingController();

    // The root stores a song whose lighting automation changed and refreshes what shows it.
    std::function<void (int row)> onSongAutomationCleared;
    // The same after a recording was stored into a song.
    std::function<void (int row)> onSongAutomationRecorded;
    // A refusal for the user: an information box, or a warning box.
    std::function<void (bool warning, const juce::String& title, const juce::String& text)> showMessage;
    // The Record Lighting button's text and the status follow.
    std::function<void()> onRecordingStateChanged;
    // The show: the playing row (-1 none), and whether the song plays now (not paused).
    std::function<int()> playingRow;
    std::function<bool()> isSongRunning;

    //==================================================================================
    // Message settings.
    LightingMessageType getMessageType() const noexcept { return messageType; }
    void setMessageType (LightingMessageType type) { messageType = static_cast<LightingMessageType> (juce::jlimit (0, 2, (int) type)); }
    int getMidiChannel() const noexcept { return midiChannel; }
    void setMidiChannel (int channel) { midiChannel = juce::jlimit (1, 16, channel); }
    int getNoteVelocity() const noexcept { return noteVelocity; }
    void setNoteVelocity (int velocity) { noteVelocity = juce::jlimit (1, 127, velocity); }
    int getCcNumber() const noexcept { return ccNumber; }
    void setCcNumber (int number) { ccNumber = juce::jlimit (0, 127, number); }
    int getBlackoutValue() const noexcept { return blackoutValue; }
    void setBlackoutValue (int value) { blackoutValue = juce::jlimit (0, 127, value); }

    // The velocity field means something for notes only, the CC number for control changes only.
    bool usesNoteVelocity() const noexcept { return messageType == LightingMessageType::note; }
    bool usesCcNumber() const noexcept { return messageType == LightingMessageType::controlChange; }

    //==================================================================================
    // Cues and blackout
    // Song start: the MaestroDMX show name, then the song's Single Cue (OSC routes send it
    // whatever the mode). The first section's cue and a late start's chase are the show's.
    void songStarted (const PlaylistItem& item);
    // Song stop: "/show/stop" on a MaestroDMX OSC route, MIDI Stop on a MIDI lighting route.
    void songStopped (const PlaylistItem& item);
    // One cue through the song's lighting route. True when something was sent or queued.
    bool sendCue (const PlaylistItem& item, int cueIndex, bool fromSection = false);
    void sendPlayPause (const PlaylistItem& item);
    // One value on the lighting MIDI output by the lighting type; a note is pressed and released.
    void sendMidiValue (int value);

    // Blackout on the song's receiver (the playing song's, else the selected one's): the
    // MaestroDMX blackout toggle on its OSC route, nothing on a generic OSC route, else the
    // blackout value on the lighting MIDI output. Receivers toggle: the state last sent to each
    // is kept, so the learned Blackout flips it, while stop and panic only ever turn it on.
    void toggleBlackout();
    void blackoutForStop();
    // After the MIDI panic: the blackout, kept on, when the lighting MIDI output is open.
    void blackoutAfterPanic();
    // The blackout state last sent to the song's receiver.
    bool isBlackoutOn() const;

    //==================================================================================
    // OSC to a lighting route's target. Nothing is queued without a host or for an address
    // that does not start with "/".
    void sendOscCommand (const NamedMidiRoute& route, const juce::String& address);
    void sendOscInt (const NamedMidiRoute& route, const juce::String& address, int value);
    void sendOscString (const NamedMidiRoute& route, const juce::String& address, const juce::String& text);
    // One datagram on the OSC pool; the port is clamped to 1..65535.
    void queueOscPacket (const juce::String& host, int port, const juce::MemoryBlock& bytes);

    // The lighting output's device choice changed: the output is opened again.
    void midiOutputChanged();
    void closeOutput() { output.reset(); blackoutStates.erase (midiReceiverKey()); }
    bool hasOutput() const noexcept { return output != nullptr; }

    //==================================================================================
    // Recording
    bool isRecordingActive() const noexcept { return recordingActive; }
    juce::String getRecordingInputRouteId() const { return recordingInputRouteId; }
    void setRecordingInputRouteId (const juce::String& routeId) { recordingInputRouteId = routeId; }
    juce::String getRecordingTargetRouteId() const { return recordingTargetRouteId; }
    // Record Lighting: starts a recording onto the Playback To route (a lighting route) of the
    // playing song, or stops the one running. Refused without a playing song or the routes.
    void recordAutomation (const juce::String& playbackToRouteId);
    // Ends a recording: each song played during it gets the events timed against it, as its
    // Recorded Automation on the target route, and its ".lighting.txt".
    void stopRecording();
    // The selected song's ".lighting.txt" is read again when the row is selected; a song that
    // plays keeps what it has already sent.
    void reloadSongAutomation (int row);
    LightingRecorder& getRecorder() noexcept { return recorder; }
    // Clear Lighting: empties the selected song's recorded lighting events (its lighting
    // route's group) and writes its ".lighting.txt" again, without asking. Nothing without a
    // selected song. When the file cannot be written the song keeps its events (those the file
    // still holds), the user is told, and the write's failure is returned.
    juce::Result clearSongAutomation();
    juce::CriticalSection& getRecordingLock() noexcept { return recorder.getLock(); }

    JobPool& getOscPool() noexcept { return oscPool; }

    //==================================================================================
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

private:
    const PlaylistItem* blackoutSong() const;
    const NamedMidiRoute* findLightingRoute (const juce::String& routeId) const;
    void sendBlackout (bool onlyToTurnOn);
    static juce::String midiReceiverKey() { return "midi"; }
    static juce::String oscReceiverKey (const NamedMidiRoute& route);
    bool sendOnRouteOutput (const NamedMidiRoute& route, int value, bool sectionStyle);

    SetlistModel& setlist;
    MidiManager& midi;
    UdpSender& udp;

    LightingMessageType messageType = LightingMessageType::note;
    int midiChannel = 16;
    int noteVelocity = 127;
    int ccNumber = 0;
    int blackoutValue = 31;

    std::unique_ptr<MidiOutputPort> output;
    // Blackout on, as last sent, per receiver: "midi", or an OSC target's host and port.
    std::map<juce::String, bool> blackoutStates;
    JobPool oscPool { 1 };

    bool recordingActive = false;
    juce::String recordingInputRouteId, recordingTargetRouteId;
    std::vector<juce::uint64> recordedSongs;   // every song that played during the recording
    LightingRecorder recorder;
    void tell (bool warning, const juce::String& title, const juce::String& text) const;
    void keepPastEventsSent (PlaylistItem& item);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightingController)
};
