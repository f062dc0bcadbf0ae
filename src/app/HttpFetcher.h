#pragma once

#include "common/JuceHeaders.h"

struct HttpResult
{
    int statusCode = 0;
    juce::String body;
    juce::String error; // empty on success
};

// One HTTP GET with a timeout; the application uses JUCE's URL streams, tests answer from a table.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;
    virtual HttpResult get (const juce::URL& url, int timeoutMs, size_t maxBytes) = 0;
};

class UrlHttpFetcher final : public HttpFetcher
{
public:
    HttpResult get (const juce::URL& url, int timeoutMs, size_t maxBytes) override;
};
