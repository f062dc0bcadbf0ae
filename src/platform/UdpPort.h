#pragma once

#include "common/JuceHeaders.h"

// Binds a datagram socket to a free local port that no other socket shares. juce's datagram
// sockets allow address reuse, and Linux then hands out a port already taken by another such
// socket, ours or another program's: the datagrams meant for one of the two reach the other.
// localAddress empty binds every interface. False when the socket could not be bound.
bool bindToOwnPort (juce::DatagramSocket& socket, const juce::String& localAddress = {});
