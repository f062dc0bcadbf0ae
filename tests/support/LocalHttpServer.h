/*
 * Port 0 makes the system pick a free loopback port, and the serving thread starts only when that
 * bind works. That one thread takes connections one at a time, reads each request up to the blank
 * line that ends its headers, records and counts it, then replies or stalls. A test reads the port
 * through address() and the traffic through getRequestCount() and getLastRequest(). All waits poll
 * in 50 ms steps or wait on stallEnded, so the destructor can always end the thread.
 */
#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// An HTTP server on 127.0.0.1 that answers every request with one canned reply, or, when
// stalling, takes the request and never answers until it is stopped. Stopped and joined in
// its destructor.
class LocalHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        bool stall = false;
    };

    explicit LocalHttpServer (Reply replyToSend) : reply (std::move (replyToSend))
    {
        // If binding fails, no thread starts, isListening() is false, and the destructor skips the
        // join.
        if (listener.createListener (0, "127.0.0.1"))
            thread = std::thread ([this] { serve(); });
    }

    ~LocalHttpServer()
    {
        stopping = true;
        // Signalled before the join because a stalled answer waits on this event with no timeout,
        // so without it join would never return.
        stallEnded.signal();
        if (thread.joinable())
            thread.join();
        listener.close();
    }

    bool isListening() const { return listener.isConnected() && listener.getBoundPort() > 0; }
    juce::String address() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/"; }
    int getRequestCount() const { return requests.load(); }

    juce::String getLastRequest() const
    {
        std::lock_guard<std::mutex> lock (requestMutex);
        return lastRequest;
    }

private:
    void serve()
    {
        while (! stopping)
        {
            // Polled, so that stopping never depends on an accept being interrupted.
            if (listener.waitUntilReady (true, 50) != 1)
                continue;
            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
            if (connection != nullptr)
                answer (*connection);
        }
    }

    void answer (juce::StreamingSocket& connection)
    {
        std::string request;
        char buffer[4096];
        // Only the headers are awaited: a request body sent after the blank line is not read. The
        // 64 KiB cap bounds a client that never sends the blank line.
        while (! stopping && request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            // A negative result (socket error) drops the connection without recording or counting
            // it.
            const int ready = connection.waitUntilReady (true, 50);
            if (ready < 0)
                return;
            if (ready == 0)
                continue;
            const int n = connection.read (buffer, (int) sizeof (buffer), false);
            if (n <= 0)
                return;
            request.append (buffer, (size_t) n);
        }
        {
            std::lock_guard<std::mutex> lock (requestMutex);
            lastRequest = juce::String (request);
        }
        // Incremented after lastRequest is stored, so a test that sees the count rise also finds
        // that request's text.
        ++requests;

        if (reply.stall)
        {
            // The event is manual-reset, so once the destructor signals it, this wait and every
            // later stall return at once.
            stallEnded.wait (-1);
            return;
        }

        // The Content-Length and Connection: close headers tell the client where the body ends;
        // the socket closes when serve() destroys the connection.
        const std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " Reply\r\n"
                                 "Content-Type: application/json\r\n"
                                 "Content-Length: " + std::to_string (reply.body.size()) + "\r\n"
                                 "Connection: close\r\n\r\n";
        const std::string whole = head + reply.body;
        size_t sent = 0;
        while (! stopping && sent < whole.size())
        {
            // Partial writes resume from sent, at most 64 KiB per call; a failed write abandons
            // the reply.
            const int n = connection.write (whole.data() + sent, (int) juce::jmin<size_t> (65536, whole.size() - sent));
            if (n <= 0)
                return;
            sent += (size_t) n;
        }
    }

    const Reply reply;
    juce::StreamingSocket listener;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 };
    juce::WaitableEvent stallEnded { true };
    mutable std::mutex requestMutex;
    juce::String lastRequest;
    std::thread thread;
};
