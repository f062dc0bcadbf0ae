#include "platform/HttpFetcher.h"

HttpResult UrlHttpFetcher::get (const juce::URL& url, int timeoutMs, size_t maxBytes, const juce::String& extraHeaders)
{
    HttpResult result;
    juce::WebInputStream stream (url, false);
    stream.withExtraHeaders (extraHeaders).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (3);

    {
        // A cancel from another thread reaches the stream while it connects or reads.
        const juce::ScopedLock sl (streamLock);
        if (cancelRequested)
        {
            result.cancelled = true;
            result.error = "The request was cancelled.";
            return result;
        }
        currentStream = &stream;
    }

    const auto forget = [this] { const juce::ScopedLock sl (streamLock); currentStream = nullptr; };

    const bool connected = stream.connect (nullptr);
    result.statusCode = stream.getStatusCode();

    // A reply that says it is larger than the cap is refused before any of it is read.
    if (connected && ! cancelRequested && result.statusCode >= 200 && result.statusCode <= 299
        && stream.getTotalLength() > (juce::int64) maxBytes)
    {
        forget();
        result.connected = true;
        result.tooLarge = true;
        result.error = "The server's reply was too large.";
        return result;
    }

    if (! connected || stream.isError() || cancelRequested)
    {
        forget();
        result.cancelled = cancelRequested;
        result.error = "The server could not be reached.";
        return result;
    }
    result.connected = true;

    // The reply is read in pieces and dropped once it passes the cap: a server never decides
    // how much memory this takes.
    juce::MemoryOutputStream out;
    char buffer[8192];
    while (! stream.isExhausted() && ! cancelRequested)
    {
        const auto n = stream.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        if (out.getDataSize() + (size_t) n > maxBytes)
        {
            forget();
            result.tooLarge = true;
            result.error = "The server's reply was too large.";
            return result;
        }
        out.write (buffer, (size_t) n);
    }
    forget();

    if (cancelRequested)
    {
        result.cancelled = true;
        result.error = "The request was cancelled.";
        return result;
    }

    result.body = out.toUTF8();
    if (result.statusCode != 0 && (result.statusCode < 200 || result.statusCode >= 300))
        result.error = "The server answered with status " + juce::String (result.statusCode) + ".";
    return result;
}

void UrlHttpFetcher::cancel()
{
    const juce::ScopedLock sl (streamLock);
    cancelRequested = true;
    if (currentStream != nullptr)
        currentStream->cancel();
}
