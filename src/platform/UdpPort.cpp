/*
 * Port reuse is switched off before binding port 0, so the system picks an unshared free port.
 */
#include "platform/UdpPort.h"

bool bindToOwnPort (juce::DatagramSocket& socket, const juce::String& localAddress)
{
    return socket.setEnablePortReuse (false) && socket.bindToPort (0, localAddress);
}
