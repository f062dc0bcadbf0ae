#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "mixerlink/MixerUdpSocket.h"
#include "smartvocal/GlobalMixerSettings.h"

#include <array>
#include <memory>

struct AppSettings;
struct PlaylistItem;

// 0 none, 1 Midas MR / Behringer XR over OSC on UDP, 2 Behringer FLOW 8 over USB MIDI.
using DazodExternalMixerKind = int;

// The gateway to the external mixer: the global mixer settings, the monitor thread of an
// XR/MR mixer, the command socket and the connection test. Settings, the monitor and the
// model are used on the message thread; commands may come from any thread.
class DazodExternalMixerController
{
public:
    class XAirMonitor;

    // Tests hand in their own sockets and clock; the defaults are the real ones.
    explicit DazodExternalMixerController (MixerUdpSocketFactory socketFactory = {},
                                           const MillisecondClock* clock = nullptr);
    ~DazodExternalMixerController();

    // Replaces the global settings, the 64 singer profiles included; the port is kept
    // within 1..65535. A new host or port forgets the model, and a running monitor follows
    // the new address (none is started when none ran).
    void setGlobalSettings (const DazodExternalMixerGlobalSettings& newSettings);
    DazodExternalMixerGlobalSettings getGlobalSettings() const;

    // Settings: the global mixer settings.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

    // The model found by the last connection test or learned before a gain was sent.
    juce::String getDetectedModel() const;

    // Kind 1 asks the XR/MR mixer "/xinfo" and takes only its own reply (from the configured
    // host and port); the model it names becomes the detected model.
    juce::Result testMixerConnection (DazodExternalMixerKind kind);

    //==============================================================================
    // The monitor of an XR/MR mixer.
    void startXAirMonitor();
    void stopXAirMonitor();
    bool isMonitorRunning() const;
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
    bool getChannelName (int channel, juce::String& name) const;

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
    // when it cannot be learned nothing is sent.
    juce::Result applyXAirHeadampGain (int channel, float gainDb);

    // The mixer's effects that a song wants silent are muted at its start.
    void muteEffectsForSong (const PlaylistItem& item);

    static constexpr int connectionReplyWaitMs = 900;
    static constexpr int connectionReplyBufferBytes = 2048;

private:
    // Sends "/xinfo" from a private socket and waits for the mixer's own reply. On success the
    // model it names (possibly empty) is returned through `model`.
    juce::Result askMixerForModel (const juce::String& host, int port, juce::String& model) const;
    juce::String currentModel() const;
    void replaceMonitor (const juce::String& trimmedHost, int port);

    const MixerUdpSocketFactory socketFactory;
    SystemMillisecondClock systemClock;
    const MillisecondClock& clock;

    mutable juce::CriticalSection settingsLock;
    DazodExternalMixerGlobalSettings settings;
    juce::CriticalSection monitorLock;   // guards the pointer; the monitor is made and ended on the message thread
    std::unique_ptr<XAirMonitor> monitor;
    juce::String detectedModel;

    juce::CriticalSection socketLock;
    std::unique_ptr<MixerUdpSocket> commandSocket;

    JUCE_DECLARE_NON_COPYABLE (DazodExternalMixerController)
};
