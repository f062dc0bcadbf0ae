#include "mixerlink/XAirMonitor.h"

#include "common/WorkerThread.h"
#include "osc/OscMessage.h"

namespace
{
juce::String twoDigits (int n)
{
    return juce::String (n).paddedLeft ('0', 2);
}

juce::String channelAddress (int channel, const char* rest)
{
    return "/ch/" + twoDigits (channel) + rest;
}
} // namespace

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
    stop();
}

void DazodExternalMixerController::XAirMonitor::start()
{
    startThread();
}

bool DazodExternalMixerController::XAirMonitor::stop()
{
    return joinWithoutKill (*this, stopBoundMs);
}

void DazodExternalMixerController::XAirMonitor::send (MixerUdpSocket& socket, const juce::MemoryBlock& message)
{
    socket.send (host, port, message.getData(), message.getSize());   // a lost datagram is made up by the next period
}

void DazodExternalMixerController::XAirMonitor::sendSubscriptions (MixerUdpSocket& socket)
{
    send (socket, buildOscStringIntMessage ("/meters", "/meters/1", 0));
    send (socket, buildOscStringIntMessage ("/meters", "/meters/4", 0));
}

void DazodExternalMixerController::XAirMonitor::sendRenewals (MixerUdpSocket& socket)
{
    send (socket, buildOscQuery ("/xremote"));
    send (socket, buildOscStringMessage ("/renew", "/meters/1"));
    send (socket, buildOscStringMessage ("/renew", "/meters/4"));
}

void DazodExternalMixerController::XAirMonitor::sendChannelQueries (MixerUdpSocket& socket)
{
    static const char* const queries[] = { "/mix/fader", "/mix/on", "/preamp/rtntrim", "/config/name",
                                           "/mix/07/level", "/mix/08/level", "/mix/09/level", "/mix/10/level" };
    for (int channel = 1; channel <= xairNumChannels && ! threadShouldExit(); ++channel)
        for (const auto* query : queries)
            send (socket, buildOscQuery (channelAddress (channel, query)));
}

void DazodExternalMixerController::XAirMonitor::sendHeadampQueries (MixerUdpSocket& socket)
{
    for (int headamp = 1; headamp <= xairNumHeadamps; ++headamp)
        send (socket, buildOscQuery ("/headamp/" + twoDigits (headamp) + "/gain"));
}

void DazodExternalMixerController::XAirMonitor::sendNameQueries (MixerUdpSocket& socket)
{
    for (int channel = 1; channel <= xairNumChannels; ++channel)
        send (socket, buildOscQuery (channelAddress (channel, "/config/name")));
}

void DazodExternalMixerController::XAirMonitor::sendFxQueries (MixerUdpSocket& socket)
{
    for (int slot = 1; slot <= XAirMonitorReadings::numFxSlots && ! threadShouldExit(); ++slot)
    {
        const auto prefix = "/fx/" + juce::String (slot);
        send (socket, buildOscQuery (prefix + "/type"));
        for (int parameter = 1; parameter <= XAirMonitorReadings::numFxParameters; ++parameter)
            send (socket, buildOscQuery (prefix + "/par/" + twoDigits (parameter)));
    }
}

void DazodExternalMixerController::XAirMonitor::sendEverything (MixerUdpSocket& socket)
{
    ++bursts;
    sendSubscriptions (socket);
    sendRenewals (socket);
    send (socket, buildOscQuery ("/xinfo"));
    sendChannelQueries (socket);
    sendHeadampQueries (socket);
    sendNameQueries (socket);
    sendFxQueries (socket);
}

void DazodExternalMixerController::XAirMonitor::run()
{
    auto socket = socketFactory();
    if (socket == nullptr || ! socket->bindToAnyPort())
        return;

    MixerPeer peer (host, port);
    sendEverything (*socket);

    const auto t0 = clock.now();
    juce::uint32 renew = t0, subscribe = t0, fx = t0, headamp = t0, names = t0;
    juce::uint32 lastBurst = t0, lastHeard = t0;
    std::vector<juce::uint8> buffer ((size_t) receiveBufferBytes);

    while (! threadShouldExit())
    {
        ++loopTurns;
        const auto now = clock.now();

        if (millisecondsSince (now, renew) >= periods.renewMs)
        {
            sendRenewals (*socket);
            if (! answering.load())
            {
                // Ask who is there: the mixer answers this even without subscriptions.
                send (*socket, buildOscQuery ("/xinfo"));
                if (! peer.isResolved())
                    peer = MixerPeer (host, port);
            }
            renew = now;
        }
        if (millisecondsSince (now, subscribe) >= periods.subscribeMs)
        {
            sendSubscriptions (*socket);
            subscribe = now;
        }
        if (millisecondsSince (now, fx) >= periods.fxMs)
        {
            sendFxQueries (*socket);
            fx = now;
        }
        if (millisecondsSince (now, headamp) >= periods.headampMs)
        {
            sendHeadampQueries (*socket);
            headamp = now;
        }
        if (millisecondsSince (now, names) >= periods.namesMs)
        {
            sendNameQueries (*socket);
            names = now;
        }
        if (answering.load() && millisecondsSince (now, lastHeard) >= periods.silenceMs)
            answering.store (false);

        juce::String senderAddress;
        int senderPort = 0;
        const int n = socket->receive (buffer.data(), (int) buffer.size(), periods.receiveWaitMs, senderAddress, senderPort);
        if (n < 0)
        {
            wait (periods.receiveWaitMs);   // a socket error: no busy loop
            continue;
        }
        if (n == 0)
            continue;

        if (! peer.isSender (senderAddress, senderPort))
        {
            ++refused;
            continue;
        }

        ++accepted;
        lastHeard = clock.now();
        if (! answering.exchange (true) && millisecondsSince (lastHeard, lastBurst) >= periods.silenceMs)
        {
            // The mixer is back after a silence: it may have restarted and forgotten everything.
            sendEverything (*socket);
            lastBurst = renew = subscribe = fx = headamp = names = lastHeard;
        }
        readings.handleOscPacket (buffer.data(), (size_t) n);
    }
}
