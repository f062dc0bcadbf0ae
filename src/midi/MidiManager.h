#pragma once

#include "common/JuceHeaders.h"
#include "common/RealtimeSnapshot.h"
#include "midi/LightingRouteMessage.h"
#include "platform/MidiBackend.h"
#include "settings/MidiLearn.h"
#include "midi/MidiRouteOutputs.h"
#include "song/NamedMidiRoutes.h"
#include "midi/RouteChase.h"
#include "midi/SongEventPlan.h"
#include "song/SongMidiEvents.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

struct AppSettings;
struct MidiDeviceLists;
struct PlaylistItem;
class SetlistModel;
enum class LegacyMidiSelector;

// A recording that listens to one input route (the song's lighting recording). The MIDI input
// thread asks it; it never allocates or waits.
struct MidiRecordingTap
{
    virtual ~MidiRecordingTap() = default;
    // Whether the running recording takes the message: its route's device and channel, a kind
    // it records.
    virtual bool takes (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message) const noexcept = 0;
    // Appends a message it takes, timed against the song; false (nothing kept) otherwise.
    virtual bool capture (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message,
                          double mediaSeconds, juce::uint64 songIdentity) noexcept = 0;
};

// Room each recording list gets when a recording starts; the MIDI input thread never grows a
// list and counts what no longer fits. A 20-minute song with a controller streaming 100
// messages a second all through is 120,000 events: 2^17 holds it, at 32 to 40 bytes an event.
constexpr size_t midiRecordingCapacity = 131072;

// What the user is told at the end of a recording that dropped events for want of room.
juce::String describeFullRecording (const juce::String& what, juce::uint32 dropped);

// The MIDI side of the show: the named routes, the older single-device choices, the program
// and notes outputs, the route outputs, the playing song's event plan, the channels, MIDI learn
// and the CC and note recordings. It is the MIDI input callback.
//
// Threads: the MIDI input thread runs handleIncomingMidiMessage and the audio thread
// sendDueSongEvents; both read only snapshots the message thread published whole (the input
// routes with the learned controls, the song's event plan). Every other call is for the
// message thread.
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
    // The same with the source device as data (null: a message without a source).
    void handleIncomingFrom (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message);

    // Message thread: what a learned control does, and a settings save after a message was
    // learned or a device chosen (not while a first route is copied into the choices). Learned
    // actions arrive here posted from the MIDI input thread, and only while this manager still
    // exists.
    std::function<void (MidiLearnAction)> onLearnedAction;
    std::function<void()> onSettingsChanged;
    // Any thread: the song position in media seconds, the time base of recordings. The
    // application gives the playhead the audio thread publishes, the one events are sent by.
    std::function<double()> songPositionSeconds;
    // Message thread, for the chase: a cue through the song's lighting route, and the
    // lighting message settings a MIDI lighting route's section cue follows.
    std::function<void (const PlaylistItem&, int cue)> sendLightingCue;
    std::function<LightingCueSettings()> lightingCueSettings;

    //==================================================================================
    // Routes. The message thread's lists; a change is published to the MIDI and audio
    // threads as a new snapshot (and a new plan for the playing song).
    const NamedMidiRouteLists& getRoutes() const noexcept { return routes; }
    void setRoutes (const NamedMidiRouteLists& newRoutes);
    juce::CriticalSection& getOutputLock() noexcept { return routeOutputs.getLock(); }
    juce::CriticalSection& getCcRecordingLock() noexcept { return ccRecordingLock; }

    // 0 off (disabled, or no device chosen), 1 ready (the device is listed by the system now,
    // or an OSC target with a host and port), 2 its device or target is missing. The header
    // shows 2 when any enabled route has a problem, 1 when some route is ready, else 0.
    int getRouteStatus (const NamedMidiRoute& route, NamedMidiRouteKind kind) const;
    int getOverallRouteStatus() const;

    // Route outputs: opened for a route (shared per device), found for a route, released
    // with All Notes Off on every channel used.
    std::shared_ptr<MidiOutputPort> openMidiOutputForRoute (const NamedMidiRoute& route);
    std::shared_ptr<MidiOutputPort> findMidiOutputForRoute (NamedMidiRouteKind kind, const juce::String& routeId) const;
    MidiRouteOutputs& getRouteOutputs() noexcept { return routeOutputs; }
    void prepareSongMidiOutputs (const PlaylistItem& item);

    // Song start: the song's outputs are prepared, its start programs sent and its events
    // handed to the audio thread with the sent flags the start gave them.
    void startSong (const PlaylistItem& item);
    // The playing song's groups changed (an edit, a recording taken over): a new plan; what
    // the audio thread has already sent stays sent.
    void songEventsChanged (const PlaylistItem& item);
    // Stop and shut-down: the plan is dropped and the outputs released.
    void releaseRouteOutputs (bool allNotesOff);
    // MIDI panic: All Notes Off, sustain off, All Notes Off on every channel of each device
    // that an enabled output or notes route names, once per device.
    void panicMidiOutputs();
    // A seek: events at or before the time (within 1 ms) count as sent, later ones are due.
    void resetSentFlagsForSeek (double mediaSeconds);

    // Audio thread, once a block while the song plays: sends what has come due. Never waits:
    // while the message thread holds the output lock the pass is left to the next block.
    void sendDueSongEvents (double mediaSeconds) noexcept;
    juce::uint32 getCarriedOverBlocks() const noexcept { return carriedOverBlocks.load(); }
    // Message thread (the timer): frees what the audio and MIDI threads have let go of, so a
    // released song's ports close.
    void collectRetiredPlans() { songPlan.collect(); inputView.collect(); }

    // The chase after a seek, a jump or a late start of the playing song, at media time p:
    // each route's device is brought to the state the song had there (All Notes Off, the
    // latest program, each controller's latest value, the notes sounding; on the lighting
    // route the section's cue or the latest recorded cue), and every event due by p + 1 ms
    // counts as sent, here and in the audio thread's plan. Under the output lock throughout.
    void chaseStateAtPosition (PlaylistItem& item, double mediaSeconds);
    // Pause (false) releases the playing song's sounding notes, resume (true) presses them
    // again; at the given media time, else the song's position. Output and notes routes only.
    void setHeldRouteNotes (bool resume, std::optional<double> mediaSeconds = std::nullopt);

    // Intermission lighting (message thread): one message on the named lighting route with this
    // id, on the route's channel, under the output lock; a note on has velocity 1..127, none
    // sends nothing. noteOffAfterMs > 0: a note on is followed by its
    // note off that much later (the route looked up again then). A missing, disabled, device-less
    // or OSC route sends nothing. True when a message went out.
    bool sendOnLightingRoute (const juce::String& routeId, LightingRouteMessage type, int number, int value, int noteOffAfterMs = 0);

    //==================================================================================
    // The older single-device choices, indexed as LegacyMidiSelector.
    void refreshLegacyDevices();   // each choice's list from the backend, nothing chosen

    // The first route of the kind drives its single-device choice and channel: its device is
    // chosen (a device the choice's list lacks as its missing item) and that choice's output or
    // the inputs opened again; the listen, program or lighting channel takes its channel. An OSC
    // lighting route copies nothing. No save of its own: the edit that asked for it saves.
    void syncLegacySelectorsFromFirstRoute (NamedMidiRouteKind kind);
    // The lighting choice followed the first lighting route: the lighting owner takes the channel
    // and, when the choice changed, opens its output again.
    std::function<void (int channel, bool deviceChanged)> onFirstLightingRouteCopied;
    // A choice or channel changed here, not through its selector: the selectors show it again.
    std::function<void()> onLegacyChoicesChanged;
    const LegacyDeviceChoice& getLegacyChoice (LegacyMidiSelector which) const;
    void setLegacySelectedItem (LegacyMidiSelector which, int itemId);
    MidiDeviceLists getDeviceLists() const;

    // What a new choice does to its output or input.
    void programOutputChanged();
    void notesOutputChanged();
    void inputSelectionChanged();
    void closeProgramOutput() { programOutput.reset(); }
    void closeNotesOutput() { notesOutput.reset(); }
    // The lighting output's choice is stored and its device opened (null: none or refused).
    std::unique_ptr<MidiOutputPort> lightingOutputChosen();
    const std::shared_ptr<MidiOutputPort>& getProgramOutput() const noexcept { return programOutput; }
    const std::shared_ptr<MidiOutputPort>& getNotesOutput() const noexcept { return notesOutput; }

    // Makes exactly the devices of the enabled input routes deliver MIDI (with no input route,
    // the device the legacy input choice names); while a CC recording runs, every device. A
    // device that stays enabled is never closed in between, so none of its messages is lost.
    void reopenNamedMidiInputs();

    //==================================================================================
    // Channels, clamped to 1..16 where they are set
    int getProgramChannel() const noexcept { return programChannel; }
    void setProgramChannel (int channel) { programChannel = juce::jlimit (1, 16, channel); }
    int getRemoteListenChannel() const noexcept { return remoteListenChannel; }
    void setRemoteListenChannel (int channel) { remoteListenChannel = juce::jlimit (1, 16, channel); }

    //==================================================================================
    // MIDI learn
    int getLearnTarget() const noexcept { return learnTarget.load(); }
    // The next accepted Note On, Control Change or Program Change is learned for the action.
    void startLearning (MidiLearnAction action) noexcept { learnTarget.store ((int) action); }
    const std::array<MidiLearnAssignment, numMidiLearnActions>& getLearnAssignments() const noexcept { return learnAssignments; }

    //==================================================================================
    // Recordings and the selected song's program change. Message thread but for the capture.
    // The songs they edit, and what the show says about the playing song.
    void attachSetlist (SetlistModel* songs) noexcept { setlist = songs; }
    std::function<int()> playingRow;        // -1 none
    std::function<bool()> isSongRunning;    // playing, not paused
    // A refusal or a result for the user: an information box, or a warning box.
    std::function<void (bool warning, const juce::String& title, const juce::String& text)> showMessage;
    // A song's events were changed here, through the setlist (which has the set and the saved
    // setlist stored): the root refreshes the rows, the track information and the hints.
    std::function<void (int row, bool syncSavedSetlist)> onSongEventsEdited;
    // The recording buttons' texts follow.
    std::function<void()> onRecordingStateChanged;

    // The intermission's lighting recording, offered each message after the input routes and
    // MIDI learn (its capture ignores the song time and identity).
    void setIntermissionRecordingTap (MidiRecordingTap* tap) noexcept { intermissionTap.store (tap); }
    // The song's lighting recording: offered each message after the intermission's.
    void setLightingRecordingTap (MidiRecordingTap* tap) noexcept { lightingTap.store (tap); }
    // While a lighting recording runs onto this route its earlier events are neither sent
    // nor marked (empty: none).
    void setSilencedLightingRoute (const juce::String& routeId);
    // The song the capture is timed against: set at song start, 0 when none plays.
    juce::uint64 getPlayingSongIdentity() const noexcept { return playingSongIdentity.load(); }

    // Set PC: the typed program (empty: none, else clamped to 0-127) becomes the selected
    // song's start program for the destination.
    void setSongProgramChange (const MidiDestinationEntry* destination, const juce::String& typedText);
    // Record CC / Stop CC on the playing song.
    void recordCcAutomation (const MidiDestinationEntry* destination);
    // Record / Stop Notes while a song plays; while nothing plays, true when the root should
    // ask for a MIDI file to import (the selected song's identity and the route are kept).
    bool recordOrImportNotes (const MidiDestinationEntry* destination);
    juce::uint64 getImportSongIdentity() const noexcept { return importSongIdentity; }
    juce::String getImportRouteId() const { return importRouteId; }
    // The chosen file becomes the notes of the song with that identity on the notes route.
    void importMonophonicTargetMidi (const juce::File& file, juce::uint64 songIdentity, const juce::String& routeId);

    bool isCcRecordingActive() const noexcept { return ccRecordingActive.load(); }
    bool isNoteRecordingActive() const noexcept { return noteRecordingActive.load(); }
    // Switching a recording on makes room for it first: the MIDI input thread appends
    // without allocating, and counts what does not fit (told at the end of the recording).
    void setCcRecordingActive (bool on);
    void setNoteRecordingActive (bool on);
    juce::uint32 getDroppedCcEvents() const noexcept { return droppedCcEvents.load(); }
    juce::uint32 getDroppedNoteEvents() const noexcept { return droppedNoteEvents.load(); }
    // The captured lists, taken over under the recording lock.
    juce::Array<MidiCcEvent> takeCapturedCcEvents();
    juce::Array<MidiNoteEvent> takeCapturedNoteEvents();
    void finishNoteRecordingAtCheckEnd();
    // Stop of playback: a CC recording is stored into its song, a note recording discarded.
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
    // Applying touches only what differs from what is held: the values a save stored come
    // back without closing an input or rebuilding the playing song's plan.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

private:
    LegacyDeviceChoice& choice (LegacyMidiSelector which);
    MidiRouteOutputs::SharedOutputs sharedOutputs() const;
    void publishInputView();
    void publishPlan (bool carryOver);
    void learned (MidiLearnAction action, MidiLearnAssignment assignment);
    void reopenLegacyOutput (LegacyMidiSelector which, std::shared_ptr<MidiOutputPort>& output, bool refuseGmSynth);
    std::unique_ptr<MidiOutputPort> storeChoiceAndOpen (LegacyMidiSelector which, bool refuseGmSynth);

    MidiBackend& backend;

    std::atomic<int> learnTarget { 0 };
    std::array<MidiLearnAssignment, numMidiLearnActions> learnAssignments {};

    NamedMidiRouteLists routes;
    std::array<LegacyDeviceChoice, 4> legacyChoices;

    // Shared: a route output on the same device holds its own share.
    std::shared_ptr<MidiOutputPort> programOutput, notesOutput;
    int programChannel = 1;
    int remoteListenChannel = 15;

    std::atomic<bool> ccRecordingActive { false };
    std::atomic<bool> noteRecordingActive { false };
    std::atomic<juce::uint32> droppedCcEvents { 0 }, droppedNoteEvents { 0 };
    juce::CriticalSection ccRecordingLock;
    // Each event with the song it was timed against.
    template <typename Event>
    struct Captured
    {
        juce::uint64 song = 0;
        Event event;
    };
    std::vector<Captured<MidiCcEvent>> capturedCcEvents;       // reserved when a recording starts
    std::vector<Captured<MidiNoteEvent>> capturedNoteEvents;

    SetlistModel* setlist = nullptr;
    std::atomic<MidiRecordingTap*> intermissionTap { nullptr };
    std::atomic<MidiRecordingTap*> lightingTap { nullptr };
    std::atomic<juce::uint64> playingSongIdentity { 0 };
    MidiDestinationEntry ccDestination, noteDestination;
    juce::uint64 ccSong = 0, noteSong = 0;
    juce::uint64 importSongIdentity = 0;
    juce::String importRouteId;
    bool settingsApplied = false;
    bool copyingFirstRoute = false;

    double recordingPosition() const;
    void stopCcRecording();
    void stopNoteRecording (bool store);
    // The change of the song's events goes through the setlist; the playing song's plan follows.
    void eventsTakenOver (int row, const std::function<void (PlaylistItem&)>& change);
    void tell (bool warning, const juce::String& title, const juce::String& text) const;
    void settingsChanged() const;
    juce::StringArray wantedInputs (const juce::Array<juce::MidiDeviceInfo>& devices) const;

    MidiRouteOutputs routeOutputs { backend };

    // What the MIDI input thread reads: the enabled input routes and the learned controls.
    struct InputView
    {
        std::vector<NamedMidiRoute> inputs;
        std::array<MidiLearnAssignment, numMidiLearnActions> learn {};
    };
    RealtimeSnapshot<InputView> inputView;

    // The playing song's groups as the message thread last handed them over, and the plan.
    std::vector<MidiRouteEvents> playingGroups;
    bool playingRecordedLighting = false;
    juce::String silencedLightingRoute;
    bool songActive = false;
    RealtimeSnapshot<SongEventPlan> songPlan;
    std::atomic<double> seekSeconds { 0.0 };
    std::atomic<juce::uint32> seekGeneration { 0 };
    std::atomic<juce::uint32> carriedOverBlocks { 0 };
    // The audio thread's own
    juce::uint32 appliedSeekGeneration = 0;
    double lastPassSeconds = -1.0e9;

    // Copied on the MIDI input thread into what it posts; made here, on the message thread.
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiManager)
    juce::WeakReference<MidiManager> selfReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiManager)
};
