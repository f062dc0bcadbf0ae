#include "platform/MixerUdpSocket.h"

#include "platform/UdpPort.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace
{
class DatagramMixerSocket final : public MixerUdpSocket
{
public:
    bool bindToAnyPort() override { return bindToOwnPort (socket); }

    int send (const juce::String& host, int port, const void* data, size_t numBytes) override
    {
        if (host.isEmpty() || port < 1 || port > 65535 || numBytes == 0 || numBytes > 65507)
            return 0;
        return socket.write (host, port, data, (int) numBytes);
    }

    int receive (void* buffer, int capacity, int timeoutMs, juce::String& senderAddress, int& senderPort) override
    {
        // An empty datagram is read like any other and gives 0 bytes, which would pass for
        // "nothing came" and stop a reader emptying its socket with queued replies behind it:
        // it is skipped and the wait goes on for the time left (a flood of them ends the call
        // as if nothing came).
        const auto start = juce::Time::getMillisecondCounter();
        for (int skipped = 0; skipped <= maxEmptySkipped; ++skipped)
        {
            const int left = juce::jmax (0, timeoutMs - (int) (juce::Time::getMillisecondCounter() - start));
            const int ready = socket.waitUntilReady (true, left);
            if (ready < 0)
                return -1;
            if (ready == 0)
                return 0;
            if (const int n = socket.read (buffer, capacity, false, senderAddress, senderPort); n != 0)
                return n;
        }
        return 0;
    }

    static constexpr int maxEmptySkipped = 256;

private:
    juce::DatagramSocket socket { false };
};
} // namespace

std::unique_ptr<MixerUdpSocket> makeDatagramMixerSocket()
{
    return std::make_unique<DatagramMixerSocket>();
}

juce::String resolveIpv4Address (const juce::String& host)
{
    const auto name = host.trim();
    if (name.isEmpty())
        return {};

    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo (name.toRawUTF8(), nullptr, &hints, &results) != 0 || results == nullptr)
        return {};

    juce::String address;
    for (auto* r = results; r != nullptr && address.isEmpty(); r = r->ai_next)
    {
        if (r->ai_family != AF_INET || r->ai_addr == nullptr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*> (r->ai_addr);
        if (inet_ntop (AF_INET, &in->sin_addr, text, sizeof (text)) != nullptr)
            address = text;
    }
    freeaddrinfo (results);
    return address;
}

MixerPeer::MixerPeer (const juce::String& host, int portToUse)
    : address (resolveIpv4Address (host)), port (portToUse)
{
}

bool MixerPeer::isSender (const juce::String& senderAddress, int senderPort) const noexcept
{
    return isResolved() && senderPort == port && senderAddress == address;
}
