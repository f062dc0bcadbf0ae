#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "platform/MixerUdpSocket.h"
#include "settings/GlobalMixerSettings.h"
#include "song/SmartVocalSongState.h"
#include "song/XAirFxCatalogue.h"
#include "smartvocal/SmartVocalMixer.h"
#include "mixerlink/MixerSendQueue.h"
#include "mixerlink/MixerSentValues.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct AppSettings;
struct PlaylistItem;
struct DazodLiveSpaceSettings;
class MidiBackend;
class MidiOutputPort;

// The gateway to the external mixer: the global mixer settings, the monitor thread of an
// XR/MR mixer, the command socket, the FLOW 8 output, the connection test, the commands and
// the song's recall. Settings, the monitor and the model are used on the message thread;
// commands may come from any thread. The song recall and the second tap of a tap tempo run
// on the controller's send thread, which is asked to stop and waited for within a bound,
// never killed. The message thread never waits for the mixer: a model question asked for it
// runs on the send thread (and is not asked again for a while after the mixer stayed silent),
// and an effect type change (or a FLOW 8 preset) it sends goes out from the send thread with its
// pause and its parameters; what it sends meanwhile follows them there, in order. What it queues
// reports to the open MixerDelivery scope, if any (MixerDelivery.h).
class DazodExternalMixerController : public SmartVocalMixer
{
public:
    class XAirMonitor;

    // Tests hand in their own sockets and clock; the defaults are the real ones. A test's clock
    // must outlive a thread let go at the destruction (see the Threads notes below).
    // The FLOW 8 output is opened through the MIDI backend (the system's outputs when none).
    explicit DazodExternalMixerController (MixerUdpSocketFactory socketFactory = {},
                                           const MillisecondClock* clock = nullptr,
                                           MidiBackend* midiBackend = nullptr);
    ~DazodExternalMixerController() override;

    // How many controllers with a send thread of their own are alive in the process now (the
    // handles send jobs hold are not counted): the application has one.
    static int getLiveControllerCount() noexcept;

    // Replaces the global settings, the 64 singer profiles included; the port is kept
    // within 1..65535. A new host or port forgets the model, and a running monitor follows
    // the new address (none is started when none ran).
    void setGlobalSettings (const DazodExternalMixerGlobalSettings& newSettings) override;
    DazodExternalMixerGlobalSettings getGlobalSettings() const override;

    // Settings: the global mixer settings.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

    // The model found by the last connection test or learned before a gain was sent.
    juce::String getDetectedModel() const;

    // Kind 1 asks the XR/MR mixer "/xinfo" and takes only its own reply (from the configured
    // host and port); the model it names becomes the detected model. Kind 2 finds the stored
    // FLOW 8 output and opens it (message thread).
    juce::Result testMixerConnection (DazodExternalMixerKind kind);

    //==============================================================================
    // The monitor of an XR/MR mixer.
    void startXAirMonitor();
    void stopXAirMonitor();
    bool isMonitorRunning() const;
    // Whether the configured mixer has answered the running monitor (false without one).
    bool isMixerAnswering() const;
    // The running monitor, or null (message thread).
    const XAirMonitor* getMonitor() const noexcept { return monitor.get(); }

    // Readings of the monitor: the no-value result without one (channel 1-16, slot 1-4,
    // parameter 1-16, send 1-4).
    float getChannelMeterDb (int channel) const;
    bool hasChannelMeter (int channel) const;
    bool getChannelFader (int channel, float& db) const;
    bool getChannelMuted (int channel, bool& muted) const;
    bool getChannelSendLevel (int channel, int send, float& db) const;
    bool getFxType (int slot, int& type) const;
    bool getFxParameter (int slot, int parameter, float& value, bool& isInteger) const;
    juce::int64 getFxRevision (int slot) const;
    // Gain mode 1: the analogue gain in dB of the channel's preamp; 2: the USB return trim.
    bool getInputGainDb (int channel, int gainMode, float& db) const;
    juce::int64 getRtaRevision() const;
    bool getRtaBands (std::array<float, 100>& bands) const;
    // An analyser frame the monitor kept, by its revision, with the time it arrived.
    bool getRtaFrame (juce::int64 revision, std::array<float, 100>& bands, double& receivedMs) const;
    bool getChannelName (int channel, juce::String& name) const;

    // The monitor's reports as what is read back from the mixer may take them (message thread):
    // a value this controller sent and the mixer has not reported since it went out (or that is
    // still queued) has no report yet, so an older one never replaces it. The mixer's own later
    // reports stand as they come.
    bool readBackChannelSendLevel (int channel, int send, float& db) const;
    bool readBackFxType (int slot, int& type) const;
    bool readBackFxParameter (int slot, int parameter, float& value, bool& isInteger) const;
    // Whether a value this controller sent still waits for the mixer's word on it (tests).
    bool isAwaitingReport (const MixerSentValues::Key& key) const { return shared->sentValues.isHeld (key); }
    // Another controller sends these values to the same mixer in `delivery` (the main window's
    // send of the song): they are read back as this controller's own sends would be.
    void awaitReportsOf (const std::vector<MixerSentValues::Key>& keys, const std::shared_ptr<const MixerDelivery>& delivery);
    // What an XR/MR song's recall sets that the monitor reports back: the effect types and
    // parameters of the recalled slots and the singers' sends to them, the singers wired as the
    // recall wires them.
    std::vector<MixerSentValues::Key> xairRecallValues (const DazodExternalMixerSongState& song) const;

    //==============================================================================
    // The model tables, read with the model known for this mixer.
    int xairChannelCount() const;
    bool xairChannelIsLineInput (int channel) const;
    bool getHeadampGainRange (int channel, float& minimumDb, float& maximumDb) const;
    int xairHeadampIndexForChannel (int channel) const;
    bool xairModelHasUsbReturnTrim () const;

    //==============================================================================
    // Sends one encoded OSC message to the configured XR/MR mixer through the command socket.
    juce::Result sendXAirCommand (const juce::MemoryBlock& message);

    // Sends a channel's analogue gain to its preamp. Which preamp and which range depend on the
    // model, so an unknown model is learned first (from the monitor, else by asking the mixer);
    // when it cannot be learned nothing is sent. On the message thread the mixer is asked on the
    // send thread and the call fails at once until the model is known (see modelForCommand).
    juce::Result applyXAirHeadampGain (int channel, float gainDb);

    //==============================================================================
    // XR/MR commands. Each sends its messages one by one and stops at the first failure, which
    // it returns; what was sent before stays applied.
    using ChannelRecalls = juce::Array<DazodExternalMixerChannelRecall>;

    juce::Result applyXAirGainTrim (const DazodExternalMixerChannelRecall& recall, float gainDb);
    juce::Result applyXAirFader (const DazodExternalMixerChannelRecall& recall, float levelDb);
    juce::Result applyXAirMute (const DazodExternalMixerChannelRecall& recall, bool muted);
    juce::Result applyXAirChannelRecall (const ChannelRecalls& recalls);
    juce::Result applyXAirVocalDynamics (const DazodSmartVocalDynamicsState& dynamics);
    juce::Result sendXAirFxParameter (int slot, int parameter, const XAirFxParameterDefinition& definition, float value);
    juce::Result setXAirFxParameter (int slot, int parameter, const XAirFxParameterDefinition& definition, float value);
    juce::Result applyXAirFxSends (int feedChannel, int slot, float sendDb, DazodVocalRouting routingMode);
    juce::Result setXAirRtaSource (int channel);
    // One rack slot's effect on mixer slot 1-4: its type (unless the mixer already reports it for
    // that slot, from after this controller's own last type change of it) and parameters.
    // Nothing is sent for a disabled slot.
    juce::Result applySmartVocalFx (const DazodSmartVocalFxSlotState& slot);
    // The song's one vocal effect: its type (judged as for a rack slot), parameters and sends.
    juce::Result applySmartVocalSpace (const DazodSmartVocalSpaceState& space);
    // The venue's translation of the song's rack and of its singers' sends, as the setup window
    // delivers it live: the enabled XR/MR slots' parameters, then every configured singer's sends
    // to the enabled slots (XR/MR from its dynamics or parallel channel, FLOW 8 from its strip),
    // each with the venue's compensation. Stops at the first failure.
    struct LiveSpaceDelivery
    {
        juce::Result result = juce::Result::ok();
        bool sendFailed = false;              // the failure was a send, not an effect
        std::array<bool, 4> slotsApplied {};  // the XR/MR slots whose effect went out
    };
    LiveSpaceDelivery applyLiveSpaceDelivery (DazodExternalMixerKind kind, const SmartVocalFxSlots& slots,
                                              const SmartVocalSingers& singers, int vocalChannelCount,
                                              const DazodLiveSpaceSettings& liveSpace);
    // The wait after a type change before its parameters go out, on the controller's clock and
    // never shorter. Called on the message thread, the type, the wait and the parameters go out
    // from the send thread and the call returns at once.
    static constexpr int fxTypeChangePauseMs = 35;

    // By mixer kind: 1 XR/MR, 2 FLOW 8.
    juce::Result setInputGain (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float gainDb);
    juce::Result setChannelFader (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float levelDb);
    juce::Result setChannelMute (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, bool muted);
    juce::Result applyChannelRecall (DazodExternalMixerKind kind, const ChannelRecalls& recalls);

    //==============================================================================
    // FLOW 8 over USB MIDI, one way. Messages go out under the FLOW 8 lock.
    // The stored identifier, else the stored name, else (only when both are empty) the first
    // output named "FLOW 8" or "FLOW8"; empty when none matches.
    juce::String findFlow8MidiOutput (const juce::String& identifier, const juce::String& name) const;
    juce::Result sendFlow8ControlChange (int channel, int controllerNumber, int value);
    juce::Result sendFlow8FxPreset (int channel, int preset);
    // The first tap goes out now, the second one beat later from the send thread: the caller
    // never waits for the beat.
    juce::Result sendFlow8TapTempo (float bpm);
    juce::Result sendFlow8Fader (const DazodExternalMixerChannelRecall& recall, float db);
    juce::Result sendFlow8Mute (const DazodExternalMixerChannelRecall& recall, bool muted);
    juce::Result sendFlow8InputGain (int strip, float db);
    juce::Result sendFlow8CompressorAmount (int strip, float amount);
    juce::Result sendFlow8FxBusLevel (int bus, float db);
    juce::Result sendFlow8FxMute (bool muted);
    juce::Result sendFlow8FxParameter1 (int slot, float percent);
    juce::Result sendFlow8FxParameter2 (int slot, bool on);
    juce::Result sendFlow8FxSend (int strip, int bus, float db);
    // The preset, the pause of Flow8Map::slotPresetPauseMs on the controller's clock, the two
    // controls and (engine 2's delays) the tap tempo. From the message thread all of it goes out
    // from the send thread, in order, and the call returns at once (failing at once only when
    // no FLOW 8 output is there); the message thread's later FLOW 8 sends follow it there.
    juce::Result applyFlow8FxSlot (const DazodSmartVocalFxSlotState& slot);
    juce::Result applyFlow8ChannelRecall (const ChannelRecalls& recalls);

    //==============================================================================
    // The song's mixer recall, on the calling thread, with the venue's Live Space settings. On an
    // XR/MR mixer a gain or trim that the model cannot take, or whose model could not be learned
    // within recallModelQuestionBoundMs, is left out and named in the failure, and the rest of
    // the song is sent; any other failure ends the recall.
    juce::Result recallSong (const DazodExternalMixerSongState& song, const DazodLiveSpaceSettings& liveSpace);
    // Whether a song's start recalls its mixer state.
    static bool songWantsRecallOnPlay (const DazodExternalMixerSongState& song);
    // The song's recall now, on the calling thread, as its start would send it, with the Live
    // Space settings read afresh (the mixer window's send to the mixer needs its result). On the
    // message thread a recall that would first have to learn the model goes to the send thread
    // whole instead and reports as a song start's recall does (getSongRecallStatus); what it
    // queued there (that recall, or an effect's pause and what follows it) reports to the open
    // MixerDelivery scope, whose delivery says when it is out and how it went.
    juce::Result recallSongNow (const PlaylistItem& item) override;

    // Song start (message thread): queues the recall on the send thread and returns at once, so
    // the mixer never delays the song. The result comes back on the message thread.
    void startSongRecall (const PlaylistItem& item);
    // The text of the last song recall: empty after a success.
    juce::String getSongRecallStatus() const;
    // Message thread: the latest song recall has finished, or a song without one has started.
    std::function<void (const juce::Result&)> onSongRecallFinished;
    // Message thread: the venue's Live Space settings, read afresh for each recall.
    std::function<DazodLiveSpaceSettings()> loadLiveSpaceSettings;

    // Song stop and auto-continue: a FLOW 8 song with its effects in use mutes them again,
    // after whatever its recall still has queued.
    void muteEffectsForSong (const PlaylistItem& item);

    // True once nothing is queued on the send thread or running there (tests, shut-down).
    bool isSendQueueIdle() const;

    static constexpr int connectionReplyWaitMs = 900;
    // A song recall asks for an unknown model again until this has passed.
    static constexpr int recallModelQuestionBoundMs = 3000;
    // After a model question asked for the message thread went unanswered, commands that need
    // the model fail at once for this long before the mixer is asked again.
    static constexpr int modelQuestionBackoffMs = 5000;
    static constexpr int connectionReplyBufferBytes = 2048;

private:
    // Sends "/xinfo" from a private socket and waits up to waitMs for the mixer's own reply. On
    // success the model it names (possibly empty) is returned through `model`; replyMissing
    // tells a failure by silence (worth asking again) from the others.
    juce::Result askMixerForModel (const juce::String& host, int port, juce::String& model, int waitMs, bool& replyMissing) const;
    // The model for a command that depends on it: the known one, else the one the mixer names
    // when asked (again after a lost reply, until boundMs has passed), which is then kept.
    // Empty when it could not be learned; heardNothing then says the mixer stayed silent.
    // Blocks for up to boundMs.
    juce::String learnModel (int boundMs, bool& heardNothing);
    juce::String learnModel (int boundMs) { bool silent = false; return learnModel (boundMs, silent); }
    // The model for a gain or trim about to be sent. Off the message thread it is learned in
    // place; on it the known one is returned, else the question is handed to the send thread
    // (unless one runs or the last went unanswered within modelQuestionBackoffMs) and empty is
    // returned with the reason in `failure`.
    juce::String modelForCommand (int gainMode, int boundMs, juce::Result& failure);
    static juce::String modelNotLearned (int gainMode);
    static juce::String modelQuestionPending (int gainMode);
    static juce::String mixerNotAnswering (int gainMode);
    static bool onMessageThread();
    // Message thread: runs work on the send thread behind everything queued there before, and
    // makes the message thread's sends queue behind it until it is done. What it returns goes to
    // the open MixerDelivery scope's delivery; with none open, a failure is kept and reported by
    // the next send from the message thread (unless failureForNextSend is false: the work
    // reports for itself).
    void postInOrder (std::function<juce::Result (DazodExternalMixerController&)> work, bool failureForNextSend = true);
    juce::Result takeOrderedSendFailure();
    // Sends now on the calling thread; wasQueued: the message thread queued it (and noted its
    // value as on its way).
    juce::Result sendXAirCommandNow (const juce::MemoryBlock& message, bool wasQueued = false);
    // Queues one message behind the ordered work, its value noted as on its way.
    void postXAirCommandInOrder (const juce::MemoryBlock& message);
    // How many reports of the value the running monitor has taken (any thread).
    juce::int64 reportsOf (const MixerSentValues::Key& key) const;
    // Whether the monitor's latest report of a value this controller may have sent stands.
    bool reportStandsNow (const MixerSentValues::Key& key) const;
    juce::Result sendFlow8MessageNow (const juce::MidiMessage& message);
    juce::Result applyFlow8FxSlotNow (const DazodSmartVocalFxSlotState& slot);
    // Message thread: opens the FLOW 8 output and queues the work in order; fails at once
    // (queuing nothing) when there is no output to send on.
    juce::Result postFlow8InOrder (std::function<juce::Result (DazodExternalMixerController&)> work);
    // Whether the song's recall would first have to learn the model.
    bool recallWaitsForModel (const DazodExternalMixerSongState& song) const;
    // Queues the song's recall on the send thread; it reports through songRecallStatus and
    // onSongRecallFinished unless a later recall has started (generation).
    void postSongRecall (DazodExternalMixerSongState song, const DazodLiveSpaceSettings& liveSpace,
                         const juce::String& songName, juce::uint64 generation);
    // The song recall's sources on an XR/MR mixer: gains, faders and mutes. A gain or trim that
    // the model does not take (or that waits on a model that could not be learned) is left out
    // and its reason added to `skipped`; everything else is sent. A failed send ends it.
    juce::Result recallXAirChannels (const ChannelRecalls& recalls, juce::StringArray& skipped);
    juce::Result recallXAirSong (const DazodExternalMixerSongState& song, const ChannelRecalls& recalls,
                                 const DazodLiveSpaceSettings& liveSpace, juce::StringArray& skipped);
    // The song's singers with their stored wiring for the mixer's model merged in.
    SmartVocalSingers singersAsWired (const SmartVocalSingers& songSingers) const;
    juce::String currentModel() const;
    void replaceMonitor (const juce::String& trimmedHost, int port);
    void lookUpMonitorAddress (const XAirMonitor* waiting, const juce::String& host, int attempt);
    // Finds and opens the FLOW 8 output. Message thread only: the system's MIDI device list is
    // shared with the MIDI routes, which use it there too.
    void openFlow8Output();
    // Opens the output with this identifier unless it is the open one; caller holds flow8Lock.
    // Returns whether an output is open.
    bool openFlow8OutputLocked (const juce::String& identifier);
    // The FLOW 8 part of the connection test (message thread, as every open of the output).
    juce::Result testFlow8Connection();

    // Sends a list of encoded messages in order; the first failure ends it.
    juce::Result sendXAirCommands (const std::vector<juce::MemoryBlock>& messages);
    juce::Result sendFlow8Message (const juce::MidiMessage& message);
    bool pauseSending (int milliseconds);
    // Waits on the controller's clock on any thread; false when the send thread is asked to stop.
    bool pauseOnClock (int milliseconds);
    // The type change and parameters that a rack slot and the space share: the type goes out
    // only when the monitor does not report it for that mixer slot, then fxTypeChangePauseMs
    // passes before the parameters. The caller has checked the slot and the catalogue.
    juce::Result applyXAirFxTypeAndParameters (int fxSlot, int algorithm, const SmartVocalFxParams& params,
                                               const XAirFxParameterCatalogue& catalogue);

    // Everything the send thread's jobs touch lives in one block that each job holds a share of.
    // At the destruction the send thread and the monitor are waited for within their bounds; one
    // stuck past it (a host-name lookup, a socket that never returns) is let go, and when it wakes
    // it still finds all it works on. A job runs on a handle of its own made from the block (the
    // private constructor), never on the owner, which may be gone by then.
    struct Shared
    {
        MixerUdpSocketFactory socketFactory;
        const MillisecondClock* clock = nullptr;
        std::unique_ptr<MidiBackend> ownMidiBackend;
        MidiBackend* midiBackend = nullptr;   // used on the message thread only

        juce::CriticalSection settingsLock;
        DazodExternalMixerGlobalSettings settings;
        juce::CriticalSection monitorLock;   // guards the pointer; the monitor is made and ended on the message thread
        std::unique_ptr<XAirMonitor> monitor;
        juce::String detectedModel;
        // Model questions asked for the message thread (under settingsLock).
        bool modelQuestionRunning = false;
        bool modelQuestionFailed = false;       // the last one learned nothing
        bool modelQuestionUnanswered = false;   // ... because the mixer stayed silent
        juce::uint32 modelQuestionRetryAt = 0;

        juce::CriticalSection socketLock;
        std::unique_ptr<MixerUdpSocket> commandSocket;

        juce::CriticalSection flow8Lock;
        std::unique_ptr<MidiOutputPort> flow8Output;
        juce::String flow8OutputIdentifier;
        bool flow8OutputFound = false;   // at the last look the device was listed, whether or not it opened
        std::atomic<int> flow8TapGeneration { 0 };
        // The message thread's work queued in order on the send thread and not yet done.
        std::atomic<int> orderedJobs { 0 };

        juce::CriticalSection statusLock;
        juce::String songRecallStatus;
        juce::uint64 songRecallGeneration = 0;   // under statusLock: counts song starts; only the latest recall reports
        juce::String orderedSendFailure;         // under statusLock: the first failure of queued work, until reported
        MixerSentValues sentValues;              // what was sent and not yet heard back (its own lock)
        std::shared_ptr<std::atomic<bool>> alive;   // cleared first in the owner's destructor: late results are dropped
        std::shared_ptr<MixerSendQueue::Line> sendQueue;
    };

    static std::shared_ptr<Shared> makeShared (MixerUdpSocketFactory, const MillisecondClock*, MidiBackend*);
    // A send job's handle on the block: it owns no thread and ends nothing when destroyed.
    explicit DazodExternalMixerController (std::shared_ptr<Shared> block);

    const std::shared_ptr<Shared> shared;
    // The block's parts, by the names the commands use.
    const MixerUdpSocketFactory& socketFactory;
    const MillisecondClock& clock;
    juce::CriticalSection& settingsLock;
    DazodExternalMixerGlobalSettings& settings;
    juce::CriticalSection& monitorLock;
    std::unique_ptr<XAirMonitor>& monitor;
    juce::String& detectedModel;
    juce::CriticalSection& socketLock;
    std::unique_ptr<MixerUdpSocket>& commandSocket;
    MidiBackend& midiBackend;
    juce::CriticalSection& flow8Lock;
    std::unique_ptr<MidiOutputPort>& flow8Output;
    juce::String& flow8OutputIdentifier;
    bool& flow8OutputFound;
    std::atomic<int>& flow8TapGeneration;
    juce::CriticalSection& statusLock;
    juce::String& songRecallStatus;
    juce::uint64& songRecallGeneration;
    std::shared_ptr<std::atomic<bool>>& alive;
    std::shared_ptr<MixerSendQueue::Line>& sendQueue;

    std::unique_ptr<MixerSendQueue> sendThread;   // the owner's only (null on a job's handle)

    JUCE_DECLARE_NON_COPYABLE (DazodExternalMixerController)
};
