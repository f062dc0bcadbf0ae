#pragma once

#include "common/JuceHeaders.h"

#include <atomic>

struct HttpResult
{
    bool connected = false;   // a reply (of any status) came back
    int statusCode = 0;       // 0 when the server sent none
    bool tooLarge = false;    // the reply went past the size cap and was dropped
    bool cancelled = false;   // stopped by cancel()
    juce::String body;
    juce::String error;       // empty on success
};

// One HTTP GET with a timeout and a cap on the reply's size; the application uses JUCE's web
// streams, tests answer from a table or from servers of their own.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;
    virtual HttpResult get (const juce::URL& url, int timeoutMs, size_t maxBytes, const juce::String& extraHeaders = {}) = 0;

    // Stops the request under way (from any thread) and every later one until resetCancel.
    virtual void cancel() {}
    virtual void resetCancel() {}
};

class UrlHttpFetcher final : public HttpFetcher
{
public:
    HttpResult get (const juce::URL& url, int timeoutMs, size_t maxBytes, const juce::String& extraHeaders = {}) override;
    void cancel() override;
    void resetCancel() override { cancelRequested = false; }

private:
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;   // under streamLock
    std::atomic<bool> cancelRequested { false };
};
