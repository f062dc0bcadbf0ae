/*
 * Stores each datagram's host, port and a copy of its bytes under a lock, so sends from any thread
 * and the test's sent() copies do not race.
 */
#pragma once

#include "platform/UdpSender.h"

// Records every datagram instead of sending it.
class RecordingUdpSender final : public UdpSender
{
public:
    struct Datagram
    {
        juce::String host;
        int port = 0;
        juce::MemoryBlock data;
    };

    bool send (const juce::String& host, int port, const void* data, size_t numBytes) override
    {
        const juce::ScopedLock sl (lock);
        datagrams.push_back ({ host, port, juce::MemoryBlock (data, numBytes) });
        // Every send is reported as delivered.
        return true;
    }

    std::vector<Datagram> sent() const
    {
        const juce::ScopedLock sl (lock);
        return datagrams;
    }

private:
    juce::CriticalSection lock;
    std::vector<Datagram> datagrams;
};
