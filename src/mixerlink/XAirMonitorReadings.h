#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/XAirModelTables.h"
#include "osc/OscMessage.h"

#include <array>
#include <atomic>

// The live picture of an XR/MR mixer that the monitor thread keeps. The monitor thread is the
// only writer; every number and flag is an atomic of its own, so other threads read single
// values whole without a lock (a set of values may be partly updated). The channel names and
// the model are the only non-atomic readings and live under nameLock.
class XAirMonitorReadings
{
public:
    static constexpr int numChannels = xairNumChannels;
    static constexpr int numHeadamps = xairNumHeadamps;
    static constexpr int numRtaBands = 100;
    static constexpr int numFxSlots = 4;
    static constexpr int numFxParameters = 16;
    static constexpr int numFxSends = 4;
    static constexpr int maxNameLength = 64;   // the mixer's own names are far shorter

    XAirMonitorReadings();

    // Decodes one datagram from the mixer into the readings. Anything malformed, out of
    // range or unknown is ignored; nothing is read outside [data, data + length).
    // receivedMs stamps an analyser frame (the millisecond counter by default).
    void handleOscPacket (const void* data, size_t length);
    void handleOscPacket (const void* data, size_t length, double receivedMs);

    // Readings: channel 1-16, headamp 1-24, FX slot 1-4, parameter 1-16, send 1-4; outside them
    // the no-value result.
    float getChannelMeterDb (int channel) const;
    bool hasChannelMeter (int channel) const;
    bool getChannelFader (int channel, float& db) const;
    bool getChannelMuted (int channel, bool& muted) const;
    bool getChannelSendLevel (int channel, int send, float& db) const;
    bool getHeadampGain (int headamp, float& value) const;
    bool getUsbTrim (int channel, float& value) const;
    bool getFxType (int slot, int& type) const;
    bool getFxParameter (int slot, int parameter, float& value, bool& isInteger) const;
    juce::int64 getFxRevision (int slot) const;
    // How many reports of one value have been taken so far (0 outside the ranges): the mixer's
    // word on a value counts only from a report after the value was sent.
    juce::int64 getSendLevelReports (int channel, int send) const;
    juce::int64 getFxTypeReports (int slot) const;
    juce::int64 getFxParameterReports (int slot, int parameter) const;
    juce::int64 getRtaRevision() const;
    bool getRtaBands (std::array<float, numRtaBands>& bands) const;
    // An earlier analyser frame by its revision (1 = the first), with the time it arrived; the
    // last rtaHistorySize frames are kept. False when it is gone or never came.
    static constexpr int rtaHistorySize = 64;
    bool getRtaFrame (juce::int64 revision, std::array<float, numRtaBands>& bands, double& receivedMs) const;
    bool getChannelName (int channel, juce::String& name) const;

    // The model named in the mixer's "/xinfo" reply ("XR18", ...), or empty.
    juce::String getReportedModel() const;

private:
    bool handleFx (const juce::String& address, const OscReceivedMessage& message);
    void handleChannel (const juce::String& address, const OscReceivedMessage& message);

    std::array<std::atomic<float>, numChannels> channelMeterDb;
    std::array<std::atomic<bool>, numChannels> channelMeterValid;
    std::array<std::atomic<float>, numChannels> channelFaderDb;
    std::array<std::atomic<bool>, numChannels> channelFaderValid;
    std::array<std::atomic<int>, numChannels> channelMuted;   // -1 not reported, 1 off, 0 on
    std::array<std::atomic<float>, numHeadamps> headampGain;
    std::array<std::atomic<bool>, numHeadamps> headampGainValid;
    std::array<std::atomic<float>, numChannels> usbTrim;
    std::array<std::atomic<bool>, numChannels> usbTrimValid;
    std::array<std::atomic<float>, numRtaBands> rtaBandDb;
    std::atomic<bool> rtaValid { false };
    std::atomic<juce::int64> rtaRevision { 0 };
    // Each slot is stamped with its revision after it is filled and unstamped before, so a
    // reader that sees the same stamp before and after copying has a whole frame.
    struct RtaHistorySlot
    {
        std::array<std::atomic<float>, numRtaBands> bandDb;
        std::atomic<double> receivedMs { 0.0 };
        std::atomic<juce::int64> stamp { 0 };
    };
    std::array<RtaHistorySlot, (size_t) rtaHistorySize> rtaHistory;
    std::array<std::atomic<int>, numFxSlots> fxType;
    std::array<std::atomic<bool>, numFxSlots> fxTypeValid;
    std::array<std::array<std::atomic<float>, numFxParameters>, numFxSlots> fxParameter;
    std::array<std::array<std::atomic<bool>, numFxParameters>, numFxSlots> fxParameterValid;
    std::array<std::array<std::atomic<bool>, numFxParameters>, numFxSlots> fxParameterIsInt;
    std::array<std::atomic<juce::int64>, numFxSlots> fxRevision;
    std::array<std::array<std::atomic<float>, numFxSends>, numChannels> sendLevelDb;
    std::array<std::array<std::atomic<bool>, numFxSends>, numChannels> sendLevelValid;
    std::array<std::array<std::atomic<juce::int64>, numFxSends>, numChannels> sendLevelReports;
    std::array<std::atomic<juce::int64>, numFxSlots> fxTypeReports;
    std::array<std::array<std::atomic<juce::int64>, numFxParameters>, numFxSlots> fxParameterReports;

    juce::CriticalSection nameLock;
    std::array<juce::String, numChannels> channelName;
    std::array<bool, numChannels> channelNameValid {};
    juce::String reportedModel;

    JUCE_DECLARE_NON_COPYABLE (XAirMonitorReadings)
};
