#pragma once

#include "common/JuceHeaders.h"
#include "midi/MidiBackend.h"

struct AppSettings;
struct PlaylistItem;
class SetlistModel;

// Lighting: the message settings of the lighting output, the output itself, the OSC sends
// and the lighting recording. Message thread, but for the recording, which the MIDI input
// thread appends to under getRecordingLock(), and the OSC pool's sends.
class LightingController
{
public:
    // The setlist holds the songs whose lighting automation is edited here.
    explicit LightingController (SetlistModel& setlist);
    ~LightingController();

    // The root stores a song whose lighting automation changed and refreshes what shows it.
    std::function<void (int row)> onSongAutomationCleared;

    //==================================================================================
    // Message settings. 0 Note, 1 Program Change, 2 Control Change.
    int getMessageType() const noexcept { return messageType; }
    void setMessageType (int type) { messageType = juce::jlimit (0, 2, type); }
    int getMidiChannel() const noexcept { return midiChannel; }
    void setMidiChannel (int channel) { midiChannel = juce::jlimit (1, 16, channel); }
    int getNoteVelocity() const noexcept { return noteVelocity; }
    void setNoteVelocity (int velocity) { noteVelocity = juce::jlimit (1, 127, velocity); }
    int getCcNumber() const noexcept { return ccNumber; }
    void setCcNumber (int number) { ccNumber = juce::jlimit (0, 127, number); }
    int getBlackoutValue() const noexcept { return blackoutValue; }
    void setBlackoutValue (int value) { blackoutValue = juce::jlimit (0, 127, value); }

    // The velocity field means something for notes only, the CC number for control changes only.
    bool usesNoteVelocity() const noexcept { return messageType == 0; }
    bool usesCcNumber() const noexcept { return messageType == 2; }

    //==================================================================================
    // Cues and blackout
    void sendCue (const PlaylistItem& item, int cueIndex, bool fromSection);
    void sendPlayPause (const PlaylistItem& item);
    void toggleBlackout();
    void setCueFromText (const juce::String& typedText);

    // Modes, routes and the output
    void modeChanged();
    void routeChanged();
    void midiOutputChanged();
    void closeOutput() { output.reset(); }
    bool hasOutput() const noexcept { return output != nullptr; }
    void editShowName();

    //==================================================================================
    // Recording
    bool isRecordingActive() const noexcept { return recordingActive; }
    juce::String getRecordingInputRouteId() const { return recordingInputRouteId; }
    void setRecordingInputRouteId (const juce::String& routeId) { recordingInputRouteId = routeId; }
    void recordAutomation();
    void stopRecording();
    // Clear Lighting: empties the selected song's recorded lighting events (its lighting
    // route's group) and writes its ".lighting.txt" again, without asking. Nothing without a
    // selected song. Returns the write's result; the events are cleared in the song either way.
    juce::Result clearSongAutomation();
    juce::CriticalSection& getRecordingLock() noexcept { return recordingLock; }

    juce::ThreadPool& getOscPool() noexcept { return oscPool; }

    //==================================================================================
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

private:
    SetlistModel& setlist;

    int messageType = 0;
    int midiChannel = 16;
    int noteVelocity = 127;
    int ccNumber = 0;
    int blackoutValue = 31;

    std::unique_ptr<MidiOutputPort> output;
    juce::ThreadPool oscPool { 1 };

    bool recordingActive = false;
    juce::String recordingInputRouteId;
    juce::CriticalSection recordingLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightingController)
};
