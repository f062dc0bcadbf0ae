#pragma once

#include "common/MillisecondClock.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "platform/MixerUdpSocket.h"
#include "mixerlink/XAirMonitorReadings.h"

// How often the monitor renews, subscribes and polls, on its clock.
struct XAirMonitorPeriods
{
    juce::uint32 renewMs = 2000;       // "/xremote" and the meter renewals
    juce::uint32 subscribeMs = 8000;   // the meter subscriptions again
    juce::uint32 fxMs = 2500;
    juce::uint32 headampMs = 2500;
    juce::uint32 namesMs = 5000;
    juce::uint32 silenceMs = 5000;     // no datagram for this long: the mixer is gone
    int receiveWaitMs = 120;           // the longest wait of a loop turn
};

// Keeps a live picture of an XR/MR mixer on a thread of its own: subscribes to the meter
// streams, renews them, polls the effects, preamp gains and channel names, and decodes the
// replies into its readings. Only datagrams from the mixer's own address and port count.
// When the mixer falls silent and later answers again (a restart, a cable pulled and put
// back), everything is subscribed and queried again.
// Stopping asks the thread and waits for it within a bound; it is never killed.
class DazodExternalMixerController::XAirMonitor : private juce::Thread
{
public:
    using Periods = XAirMonitorPeriods;

    static constexpr int stopBoundMs = 1500;
    static constexpr int receiveBufferBytes = 8192;
    static constexpr int burstGroupSize = 8;   // queries sent before the replies are taken

    XAirMonitor (const juce::String& host, int port, MixerUdpSocketFactory socketFactory,
                 const MillisecondClock& clock, Periods periods = {});
    ~XAirMonitor() override;

    // Starts the thread when the host is a dotted IPv4 address. A host name is resolved by the
    // controller away from this thread (a resolver cannot be interrupted, so a thread that
    // resolved could not be joined in time) and handed in through startWithAddress.
    void start();
    // Starts the thread on the host's resolved dotted IPv4 address; nothing once started.
    void startWithAddress (const juce::String& resolvedAddress);
    const juce::String& getHost() const noexcept { return host; }
    // True until an address was handed in (message thread).
    bool waitsForAddress() const noexcept { return address.isEmpty(); }
    // Asks the thread to end and waits up to stopBoundMs for it; false when it overran the bound
    // (logged and counted; the thread still runs and the object must then be kept, not destroyed).
    bool stop();
    bool isRunning() const { return isThreadRunning(); }

    const XAirMonitorReadings& getReadings() const noexcept { return readings; }

    // True while datagrams from the mixer keep arriving.
    bool isMixerAnswering() const noexcept { return answering.load(); }

    // Counters for tests and benchmarks.
    juce::int64 getLoopTurns() const noexcept { return loopTurns.load(); }
    juce::int64 getAcceptedDatagrams() const noexcept { return accepted.load(); }
    juce::int64 getRefusedDatagrams() const noexcept { return refused.load(); }
    juce::int64 getSubscriptionBursts() const noexcept { return bursts.load(); }

private:
    void run() override;
    void send (const juce::MemoryBlock&);
    void sendSubscriptions();
    void sendRenewals();
    void sendChannelQueries();
    void sendHeadampQueries();
    void sendNameQueries();
    void sendFxQueries();
    void sendEverything (juce::uint32 now);
    // Reads and decodes one datagram, waiting up to timeoutMs: 1 when one was read, 0 when none
    // came, -1 on a socket error. An empty datagram is no datagram: the socket skips it, so
    // emptying the socket goes on past it.
    int takeDatagram (int timeoutMs);

    const juce::String host;
    const int port;
    const MixerUdpSocketFactory socketFactory;
    const MillisecondClock& clock;
    const Periods periods;

    XAirMonitorReadings readings;

    juce::String address;   // dotted IPv4, set before the thread starts

    // Used by the monitor thread only.
    std::unique_ptr<MixerUdpSocket> socket;
    MixerPeer peer;
    std::vector<juce::uint8> buffer;
    int sentSinceDrain = 0;
    bool burstWanted = false;
    juce::uint32 renewStamp = 0, subscribeStamp = 0, fxStamp = 0, headampStamp = 0, namesStamp = 0;
    juce::uint32 lastBurst = 0, lastHeard = 0;
    std::atomic<bool> answering { false };
    std::atomic<juce::int64> loopTurns { 0 }, accepted { 0 }, refused { 0 }, bursts { 0 };

    JUCE_DECLARE_NON_COPYABLE (XAirMonitor)
};
