#pragma once

#include "common/JuceHeaders.h"

// Sends one datagram; returns false when nothing could be sent.
class UdpSender
{
public:
    virtual ~UdpSender() = default;
    virtual bool send (const juce::String& host, int port, const void* data, size_t numBytes) = 0;
};

class SocketUdpSender final : public UdpSender
{
public:
    bool send (const juce::String& host, int port, const void* data, size_t numBytes) override;

private:
    juce::CriticalSection lock;
    std::unique_ptr<juce::DatagramSocket> socket;
};
