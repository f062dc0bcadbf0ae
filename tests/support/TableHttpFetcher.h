/*
 * Logs each requested URL in order and replies from the map keyed by the URL's full string; an
 * unlisted URL gets a failed result with an unreachable-server message.
 */
#pragma once

#include "platform/HttpFetcher.h"

#include <map>

// Answers GET requests from a table of URL -> reply.
class TableHttpFetcher final : public HttpFetcher
{
public:
    std::map<juce::String, HttpResult> replies;
    juce::StringArray requested;

    HttpResult get (const juce::URL& url, int, size_t, const juce::String&) override
    {
        requested.add (url.toString (true));
        auto it = replies.find (url.toString (true));
        if (it == replies.end())
            return { false, 0, false, false, {}, "The server could not be reached." };
        return it->second;
    }
};
