/*
 * Fetches a URL with a blocking GET through JUCE's URL streams and reads the reply into memory in
 * 8 KB chunks. Failure is reported as a message in the result: the server could not be reached,
 * the body went over the byte limit, or the status was outside 2xx; in that last case the body is
 * still kept.
 */
#include "app/HttpFetcher.h"

HttpResult UrlHttpFetcher::get (const juce::URL& url, int timeoutMs, size_t maxBytes)
{
    HttpResult result;
    auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                       .withConnectionTimeoutMs (timeoutMs)
                       .withStatusCode (&result.statusCode)
                       .withNumRedirectsToFollow (3);

    auto stream = url.createInputStream (options);
    if (stream == nullptr)
    {
        result.error = "The server could not be reached.";
        return result;
    }

    juce::MemoryOutputStream out;
    char buffer[8192];
    while (! stream->isExhausted())
    {
        const auto n = stream->read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        // The size is checked before writing, so a reply of exactly maxBytes is accepted and one
        // more byte is refused; the partial body is then discarded.
        if (out.getDataSize() + (size_t) n > maxBytes)
        {
            result.error = "The server's reply was too large.";
            return result;
        }
        out.write (buffer, (size_t) n);
    }
    result.body = out.toUTF8();
    if (result.statusCode < 200 || result.statusCode >= 300)
        result.error = "The server answered with status " + juce::String (result.statusCode) + ".";
    return result;
}
