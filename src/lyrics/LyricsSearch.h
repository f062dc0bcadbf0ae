#pragma once

#include "platform/HttpFetcher.h"
#include "common/JuceHeaders.h"

#include <vector>

// The online lyrics search's plain side: the request, the reading of the service's reply and
// the texts the dialog shows. No window, no thread.

struct LyricsSearchResult
{
    juce::String trackName, artistName, albumName;
    juce::String lyrics;         // what Use Lyrics takes: the plain lyrics, else the synced ones untagged
    juce::String syncedLyrics;
    double duration = 0.0;       // seconds
};

// The hits of one search, or the message that says why there are none.
struct LyricsSearchOutcome
{
    std::vector<LyricsSearchResult> hits;
    juce::String message;
};

namespace LyricsSearch
{
// Settings key of the service's address; empty or missing means the public service.
inline constexpr const char* addressKey = "dazodLyricsSearchAddress";
inline constexpr const char* defaultAddress = "https://lrclib.net";
inline constexpr int requestTimeoutMs = 10000;
// Far above any song's lyrics for a page of hits: a reply past it is refused unread.
inline constexpr size_t maxReplyBytes = 4 * 1024 * 1024;

juce::String requestHeaders();
// The search address on the service: "/api/search" with the title and, when given, the artist.
juce::URL searchUrl (const juce::String& serviceAddress, const juce::String& title, const juce::String& artist);
// What the fetcher's result means for the dialog.
LyricsSearchOutcome readReply (const HttpResult& reply);

// A display name "Artist - Title" split at its first " - "; otherwise all of it is the title.
struct TitleAndArtist { juce::String title, artist; };
TitleAndArtist splitDisplayName (const juce::String& displayName);

// A hit's line in the results list.
juce::String describeHit (const LyricsSearchResult& hit);
} // namespace LyricsSearch

// Synced lyrics as plain text: the leading "[..]" tags of each line taken away.
juce::String stripLyricTimeTags (const juce::String& text);
