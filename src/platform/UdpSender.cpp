/*
 * Sends each datagram through one socket that is made and bound on first use, then kept for later
 * sends, all under a lock.
 */
#include "platform/UdpSender.h"

#include "platform/UdpPort.h"

bool SocketUdpSender::send (const juce::String& host, int port, const void* data, size_t numBytes)
{
    if (host.isEmpty() || port < 1 || port > 65535 || numBytes == 0 || numBytes > 65507)
        return false;

    const juce::ScopedLock sl (lock);
    if (socket == nullptr)
    {
        socket = std::make_unique<juce::DatagramSocket> (false);
        // A failed bind drops the socket, so the next send tries again.
        if (! bindToOwnPort (*socket))
        {
            socket.reset();
            return false;
        }
    }
    // A partial write counts as failure.
    return socket->write (host, port, data, (int) numBytes) == (int) numBytes;
}
