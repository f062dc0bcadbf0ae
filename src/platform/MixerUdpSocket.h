#pragma once

#include "common/JuceHeaders.h"

#include <functional>
#include <memory>

// The mixer link's one way onto the network: a datagram socket bound to a local port that
// sends to a host and port and receives with a timeout, telling who sent each datagram. The
// controller and the monitor make theirs through a factory, so tests can point them at a peer
// or hand them a socket that fails.
class MixerUdpSocket
{
public:
    virtual ~MixerUdpSocket() = default;

    // Binds to a free local port of its own.
    virtual bool bindToAnyPort() = 0;

    // The bytes written, 0 or less on failure.
    virtual int send (const juce::String& host, int port, const void* data, size_t numBytes) = 0;

    // Waits up to timeoutMs for one datagram and reads at most capacity bytes of it. Returns the
    // bytes read, 0 when nothing arrived in time, below 0 on an error; the sender is set when
    // bytes were read. An empty datagram is no datagram here: it is skipped and the wait goes on.
    virtual int receive (void* buffer, int capacity, int timeoutMs, juce::String& senderAddress, int& senderPort) = 0;
};

using MixerUdpSocketFactory = std::function<std::unique_ptr<MixerUdpSocket>()>;

// A juce::DatagramSocket without broadcast.
std::unique_ptr<MixerUdpSocket> makeDatagramMixerSocket();

// Where replies must come from: the configured host (resolved once to its IPv4 address) and port.
// Every other sender is refused, so a stray or hostile datagram can never pose as the mixer.
class MixerPeer
{
public:
    MixerPeer() = default;
    MixerPeer (const juce::String& host, int port);

    // False when the host did not resolve; nothing then counts as coming from it.
    bool isResolved() const noexcept { return address.isNotEmpty(); }
    bool isSender (const juce::String& senderAddress, int senderPort) const noexcept;

    const juce::String& getAddress() const noexcept { return address; }

private:
    juce::String address;   // dotted IPv4
    int port = 0;
};

// The dotted IPv4 address of a host name or address, or empty when it does not resolve.
juce::String resolveIpv4Address (const juce::String& host);
