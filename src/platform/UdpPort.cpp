#include "platform/UdpPort.h"

bool bindToOwnPort (juce::DatagramSocket& socket, const juce::String& localAddress)
{
    if (! socket.setEnablePortReuse (false))
        return false;
    return localAddress.isEmpty() ? socket.bindToPort (0) : socket.bindToPort (0, localAddress);
}
