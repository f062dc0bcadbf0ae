/*
 * Runs the mixer monitor thread: start or startWithAddress fixes the target address and starts the
 * thread. run creates and binds a socket through the factory, sends one full burst of
 * subscriptions and queries, then loops until it is asked to exit. Each loop turn resends whatever
 * is due against its stamp, clears answering after silenceMs without a datagram, and waits up to
 * receiveWaitMs for one datagram. takeDatagram drops datagrams that are not from the mixer's own
 * address and port and hands the rest to the readings. It asks for a fresh burst when the mixer
 * answers again after a silence.
 */
#include "mixerlink/XAirMonitor.h"
#include "mixerlink/XAirCommands.h"

#include "common/WorkerThread.h"
#include "osc/OscMessage.h"

namespace
{
// Joins "/ch/", twoDigits of the channel and the given tail; handleChannel in the readings reads
// the channel back from characters 4 and 5.
juce::String channelAddress (int channel, const char* rest)
{
    return "/ch/" + twoDigits (channel) + rest;
}

// Accepts only four dot-separated groups of one to three decimal digits, each at most 255: a group
// "256" fails the limit and "0300" fails the length. A host name fails too and so waits for
// startWithAddress.
bool isDottedIpv4 (const juce::String& host)
{
    const auto parts = juce::StringArray::fromTokens (host, ".", {});
    if (parts.size() != 4)
        return false;
    for (const auto& p : parts)
        if (p.isEmpty() || p.length() > 3 || ! p.containsOnly ("0123456789") || p.getIntValue() > 255)
            return false;
    return true;
}
} // namespace

// The port is clamped into 1..65535 (0 becomes 1, 70000 becomes 65535), and a null factory falls
// back to makeDatagramMixerSocket, so run always has a factory to call.
DazodExternalMixerController::XAirMonitor::XAirMonitor (const juce::String& hostToUse, int portToUse,
                                                        MixerUdpSocketFactory factory,
                                                        const MillisecondClock& clockToUse, Periods p)
    : juce::Thread ("Dazod XAir Monitor"),
      host (hostToUse),
      port (juce::jlimit (1, 65535, portToUse)),
      socketFactory (factory != nullptr ? std::move (factory) : MixerUdpSocketFactory (makeDatagramMixerSocket)),
      clock (clockToUse),
      periods (p)
{
}

DazodExternalMixerController::XAirMonitor::~XAirMonitor()
{
    // Its owner stops it first (the controller keeps one that overran rather than destroying
    // it); an owner that did not is waited for here, since the thread touches this object.
    joinWithoutKill (*this, stopBoundMs);
}

void DazodExternalMixerController::XAirMonitor::start()
{
    if (isDottedIpv4 (host))
        startWithAddress (host);
}

void DazodExternalMixerController::XAirMonitor::startWithAddress (const juce::String& resolvedAddress)
{
    // A running thread or an empty address changes nothing, so address is written only while no
    // monitor thread reads it.
    if (isThreadRunning() || resolvedAddress.isEmpty())
        return;
    address = resolvedAddress;
    startThread();
}

bool DazodExternalMixerController::XAirMonitor::stop()
{
    return stopWithinBound (*this, stopBoundMs, "it is let go and ends with the process.");
}

void DazodExternalMixerController::XAirMonitor::send (const juce::MemoryBlock& message)
{
    socket->send (address, port, message.getData(), message.getSize());   // a lost datagram is made up by the next period

    // A burst of a few hundred queries would overrun the receive queues of the mixer and of
    // this socket: send in small groups and take the replies that came in between them.
    if (++sentSinceDrain >= burstGroupSize)
    {
        sentSinceDrain = 0;
        // After every burstGroupSize (8) sends, up to 64 waiting datagrams are taken without
        // blocking, stopping at the first empty or failed receive, then the thread pauses about 1
        // ms; that wait ends early once the thread is told to exit.
        for (int i = 0; i < 64 && takeDatagram (0) > 0; ++i) {}
        wait (1);
    }
}

void DazodExternalMixerController::XAirMonitor::sendSubscriptions()
{
    send (buildOscStringIntMessage ("/meters", "/meters/1", 0));
    send (buildOscStringIntMessage ("/meters", "/meters/4", 0));
}

void DazodExternalMixerController::XAirMonitor::sendRenewals()
{
    send (buildOscQuery ("/xremote"));
    send (buildOscStringMessage ("/renew", "/meters/1"));
    send (buildOscStringMessage ("/renew", "/meters/4"));
}

void DazodExternalMixerController::XAirMonitor::sendChannelQueries()
{
    // Eight queries per channel, so a full pass sends 8 datagrams per channel and, with
    // burstGroupSize 8, drains replies about once per channel; the exit check runs per channel so
    // stopping is not held up by the whole pass.
    static const char* const queries[] = { "/mix/fader", "/mix/on", "/preamp/rtntrim", "/config/name",
                                           "/mix/07/level", "/mix/08/level", "/mix/09/level", "/mix/10/level" };
    for (int channel = 1; channel <= xairNumChannels && ! threadShouldExit(); ++channel)
        for (const auto* query : queries)
            send (buildOscQuery (channelAddress (channel, query)));
}

void DazodExternalMixerController::XAirMonitor::sendHeadampQueries()
{
    for (int headamp = 1; headamp <= xairNumHeadamps && ! threadShouldExit(); ++headamp)
        send (buildOscQuery ("/headamp/" + twoDigits (headamp) + "/gain"));
}

void DazodExternalMixerController::XAirMonitor::sendNameQueries()
{
    for (int channel = 1; channel <= xairNumChannels && ! threadShouldExit(); ++channel)
        send (buildOscQuery (channelAddress (channel, "/config/name")));
}

void DazodExternalMixerController::XAirMonitor::sendFxQueries()
{
    for (int slot = 1; slot <= XAirMonitorReadings::numFxSlots && ! threadShouldExit(); ++slot)
    {
        const auto prefix = "/fx/" + juce::String (slot);
        send (buildOscQuery (prefix + "/type"));
        // Per slot one type query plus numFxParameters (16) parameter queries: 17 datagrams, 68
        // for the four slots.
        for (int parameter = 1; parameter <= XAirMonitorReadings::numFxParameters; ++parameter)
            send (buildOscQuery (prefix + "/par/" + twoDigits (parameter)));
    }
}

void DazodExternalMixerController::XAirMonitor::sendEverything (juce::uint32 now)
{
    ++bursts;
    // Every period stamp restarts at now so the periodic sends in run do not repeat at once what
    // the burst just sent.
    lastBurst = renewStamp = subscribeStamp = fxStamp = headampStamp = namesStamp = now;
    sendSubscriptions();
    sendRenewals();
    send (buildOscQuery ("/xinfo"));
    sendChannelQueries();
    sendHeadampQueries();
    sendNameQueries();
    sendFxQueries();
}

int DazodExternalMixerController::XAirMonitor::takeDatagram (int timeoutMs)
{
    juce::String senderAddress;
    int senderPort = 0;
    // A negative receive result is reported as -1 and zero as 0; n is otherwise the number of
    // bytes decoded below.
    const int n = socket->receive (buffer.data(), (int) buffer.size(), timeoutMs, senderAddress, senderPort);
    if (n <= 0)
        return n < 0 ? -1 : 0;

    // A datagram from another sender is counted as refused but still returns 1, so the drain loop
    // in send keeps emptying the socket past it.
    if (! peer.isSender (senderAddress, senderPort))
    {
        ++refused;
        return 1;
    }

    ++accepted;
    lastHeard = clock.now();
    // exchange sets answering and returns its old value, so a burst is wanted only on the first
    // datagram after answering was cleared, and only when at least silenceMs have passed since the
    // last burst; with silenceMs 5000, a reply 3000 ms after a burst asks for none.
    if (! answering.exchange (true) && millisecondsSince (lastHeard, lastBurst) >= periods.silenceMs)
        burstWanted = true;   // back after a silence: it may have restarted and forgotten everything
    readings.handleOscPacket (buffer.data(), (size_t) n);
    return 1;
}

void DazodExternalMixerController::XAirMonitor::run()
{
    // The socket is made on the monitor thread; when the factory yields none or binding fails, run
    // ends at once without any send and isRunning turns false.
    socket = socketFactory();
    if (socket == nullptr || ! socket->bindToAnyPort())
    {
        socket.reset();
        return;
    }

    // The peer and the receive buffer are set up each time run starts, before the first datagram
    // can arrive.
    peer = MixerPeer (address, port);
    buffer.assign ((size_t) receiveBufferBytes, 0);
    lastHeard = clock.now();
    sendEverything (lastHeard);

    while (! threadShouldExit())
    {
        ++loopTurns;
        const auto now = clock.now();

        // burstWanted is set only by takeDatagram on this same thread, so a plain bool serves.
        if (burstWanted)
        {
            burstWanted = false;
            sendEverything (now);
        }
        if (millisecondsSince (now, renewStamp) >= periods.renewMs)
        {
            renewStamp = now;
            sendRenewals();
            if (! answering.load())
            {
                // Ask who is there: the mixer answers this even without subscriptions.
                send (buildOscQuery ("/xinfo"));
            }
        }
        if (millisecondsSince (now, subscribeStamp) >= periods.subscribeMs)
        {
            subscribeStamp = now;
            sendSubscriptions();
        }
        if (millisecondsSince (now, fxStamp) >= periods.fxMs)
        {
            fxStamp = now;
            sendFxQueries();
        }
        if (millisecondsSince (now, headampStamp) >= periods.headampMs)
        {
            headampStamp = now;
            sendHeadampQueries();
        }
        if (millisecondsSince (now, namesStamp) >= periods.namesMs)
        {
            namesStamp = now;
            sendNameQueries();
        }
        // clock.now() is read again because the sends above may have taken time; clearing
        // answering arms takeDatagram's burst for the next reply.
        if (answering.load() && millisecondsSince (clock.now(), lastHeard) >= periods.silenceMs)
            answering.store (false);

        if (takeDatagram (periods.receiveWaitMs) < 0)
            wait (periods.receiveWaitMs);   // a failing socket must not spin
    }
    // The socket is released on the thread that used it, before run returns.
    socket.reset();
}
