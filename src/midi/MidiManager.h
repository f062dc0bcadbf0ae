#pragma once

#include "common/JuceHeaders.h"
#include "midi/MidiBackend.h"
#include "midi/MidiLearn.h"
#include "midi/NamedMidiRoutes.h"
#include "midi/SongMidiEvents.h"

#include <array>

struct AppSettings;
struct MidiDeviceLists;
struct PlaylistItem;
enum class LegacyMidiSelector;

// The MIDI side of the show: the named routes, the older single-device choices, the program
// and notes outputs, the channels, MIDI learn and the CC and note recordings. It is the MIDI
// input callback. The audio and MIDI threads read the routes under getOutputLock(); every
// other call is for the message thread.
class MidiManager final : public juce::MidiInputCallback
{
public:
    // One of the older single-device choices, as data. They are never shown: the settings
    // store and the route pages use them. Item ids count as in MidiDeviceSelection.h.
    struct LegacyDeviceChoice
    {
        juce::Array<juce::MidiDeviceInfo> devices;   // the list its item ids count in
        juce::String savedIdentifier, savedName;
        int selectedItemId = 0;                      // 0 while nothing is chosen
    };

    explicit MidiManager (MidiBackend& backendToUse);
    ~MidiManager() override;

    //==================================================================================
    // MIDI input thread
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==================================================================================
    // Routes. Replacing or resizing a list happens under the output lock.
    const NamedMidiRouteLists& getRoutes() const noexcept { return routes; }
    NamedMidiRouteLists& getRoutes() noexcept { return routes; }
    juce::CriticalSection& getOutputLock() noexcept { return midiOutputLock; }
    juce::CriticalSection& getCcRecordingLock() noexcept { return ccRecordingLock; }

    // 0 off (disabled, or no device chosen), 1 ready (the device is listed by the system now,
    // or an OSC target with a host and port), 2 its device or target is missing. The header
    // shows 2 when any enabled route has a problem, 1 when some route is ready, else 0.
    int getRouteStatus (const NamedMidiRoute& route, int kind) const;
    int getOverallRouteStatus() const;

    // Route outputs at song start and stop.
    void releaseRouteOutputs (bool allNotesOff);
    void chaseStateAtPosition (int row, double mediaSeconds);
    void setHeldRouteNotes (bool held);
    void updateEventHints();

    //==================================================================================
    // The older single-device choices, indexed as LegacyMidiSelector.
    void refreshLegacyDevices();   // each choice's list from the backend, nothing chosen
    const LegacyDeviceChoice& getLegacyChoice (LegacyMidiSelector which) const;
    void setLegacySelectedItem (LegacyMidiSelector which, int itemId);
    MidiDeviceLists getDeviceLists() const;

    // What a new choice does to its output or input.
    void programOutputChanged();
    void notesOutputChanged();
    void inputSelectionChanged();
    void closeProgramOutput() { programOutput.reset(); }
    void closeNotesOutput() { notesOutput.reset(); }

    //==================================================================================
    // Channels, clamped to 1..16 where they are set
    int getProgramChannel() const noexcept { return programChannel; }
    void setProgramChannel (int channel) { programChannel = juce::jlimit (1, 16, channel); }
    int getRemoteListenChannel() const noexcept { return remoteListenChannel; }
    void setRemoteListenChannel (int channel) { remoteListenChannel = juce::jlimit (1, 16, channel); }

    // A program change typed for the selected song.
    void setProgramChange (const juce::String& typedText);

    //==================================================================================
    // MIDI learn
    int getLearnTarget() const noexcept { return learnTarget; }
    const std::array<MidiLearnAssignment, numMidiLearnActions>& getLearnAssignments() const noexcept { return learnAssignments; }

    //==================================================================================
    // Recordings
    bool isCcRecordingActive() const noexcept { return ccRecordingActive; }
    bool isNoteRecordingActive() const noexcept { return noteRecordingActive; }
    void recordCcAutomation();
    void showNoteRecordingMenu();
    void finishNoteRecordingAtCheckEnd();
    void finishRecordingsAtStop();

    //==================================================================================
    // A song's events and their files against the current route lists
    SongMidiRoutes getSongMidiRoutes() const;
    juce::String buildMidiAssignmentsXml (const PlaylistItem& item) const;
    bool parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const;
    void migrateLegacyMidiEvents (PlaylistItem& item) const;
    void syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const;
    void readCcAutomationFile (PlaylistItem& item) const;
    void readNoteAutomationFile (PlaylistItem& item) const;
    void readLightingAutomationFile (PlaylistItem& item) const;
    void writeCcAutomationFile (const PlaylistItem& item) const;

    //==================================================================================
    // Settings: the saved devices, channels, learn assignments and routes. The selected
    // items are stored from the choices; applying leaves them to the screen's selectors.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

private:
    LegacyDeviceChoice& choice (LegacyMidiSelector which);

    MidiBackend& backend;

    int learnTarget = 0;
    std::array<MidiLearnAssignment, numMidiLearnActions> learnAssignments {};

    NamedMidiRouteLists routes;
    std::array<LegacyDeviceChoice, 4> legacyChoices;

    std::unique_ptr<MidiOutputPort> programOutput, notesOutput;
    int programChannel = 1;
    int remoteListenChannel = 15;

    bool ccRecordingActive = false;
    bool noteRecordingActive = false;

    juce::CriticalSection midiOutputLock, ccRecordingLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiManager)
};
