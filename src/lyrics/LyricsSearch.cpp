/*
 * Turns a title and artist into a search address on the lyrics service, and the service's reply
 * into hits for the Find Lyrics dialog or into one message saying why there are none. readReply
 * checks cancellation, connection and status before it touches the body, then keeps only array
 * entries that yield non-blank lyrics. The other functions are text helpers: splitting a display
 * name, formatting a hit's list line and stripping time tags.
 */
#include "lyrics/LyricsSearch.h"

#include "common/JsonSafety.h"
#include "common/ProductInfo.h"

#include <cmath>

namespace LyricsSearch
{
juce::String requestHeaders()
{
    return "User-Agent: Dazod/1.0 (" + juce::String (noVendorAddressNote) + ")\r\nAccept: application/json\r\n";
}

juce::URL searchUrl (const juce::String& serviceAddress, const juce::String& title, const juce::String& artist)
{
    // A blank address falls back to the default, and trailing slashes are cut, so "host/" and
    // "host" both lead to host/api/search.
    auto address = serviceAddress.trim();
    if (address.isEmpty())
        address = defaultAddress;
    auto url = juce::URL (address.trimCharactersAtEnd ("/") + "/api/search").withParameter ("track_name", title);
    if (artist.isNotEmpty())
        url = url.withParameter ("artist_name", artist);
    return url;
}

namespace
{
juce::String stringProperty (const juce::var& object, const char* name)
{
    // Strings are taken as they are, a missing or undefined property becomes empty, and any other
    // kind, a number for instance, becomes its text.
    const auto& value = object[name];
    return value.isString() ? value.toString() : (value.isVoid() || value.isUndefined() ? juce::String() : value.toString());
}

double numberProperty (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    // Only numeric values count; a duration that is missing or sent as a string reads as 0, and
    // describeHit then leaves it out.
    if (value.isDouble() || value.isInt() || value.isInt64())
        return (double) value;
    return 0.0;
}
} // namespace

LyricsSearchOutcome readReply (const HttpResult& reply)
{
    LyricsSearchOutcome outcome;
    // A cancelled or unconnected reply gets the connection message unless it still carries status
    // 429.
    if (reply.cancelled || ! reply.connected)
    {
        outcome.message = reply.statusCode == 429 ? "LRCLIB rate limit reached. Please wait and try again."
                                                  : "Could not connect to the lyrics service. Check your internet connection.";
        return outcome;
    }
    if (reply.statusCode == 429)
    {
        outcome.message = "LRCLIB rate limit reached. Please wait and try again.";
        return outcome;
    }
    // Status 0 and any 2xx go on to the body; every other code is reported with its number.
    if (reply.statusCode != 0 && (reply.statusCode < 200 || reply.statusCode > 299))
    {
        outcome.message = "Lyrics search failed (HTTP " + juce::String (reply.statusCode) + ").";
        return outcome;
    }

    // A reply past the size cap was never read, and one nested past any real answer would
    // run the parser off the stack: neither is an answer this dialog can use.
    const auto json = reply.tooLarge || jsonNestsDeeperThan (reply.body, maxJsonReplyDepth) ? juce::var()
                                                                                            : juce::JSON::parse (reply.body);
    // Anything but a top-level JSON array, including a refused or unparseable body, counts as an
    // unexpected response.
    const auto* array = json.getArray();
    if (array == nullptr)
    {
        outcome.message = "The lyrics service returned an unexpected response.";
        return outcome;
    }

    for (const auto& element : *array)
    {
        if (! element.isObject())
            continue;
        LyricsSearchResult hit;
        hit.trackName = stringProperty (element, "trackName");
        hit.artistName = stringProperty (element, "artistName");
        hit.albumName = stringProperty (element, "albumName");
        hit.syncedLyrics = stringProperty (element, "syncedLyrics");
        hit.duration = numberProperty (element, "duration");
        hit.lyrics = stringProperty (element, "plainLyrics");
        // Synced lyrics are the fallback only when the plain text is blank, and an entry with
        // neither is dropped, so every listed hit has text Use Lyrics can take.
        if (hit.lyrics.trim().isEmpty() && hit.syncedLyrics.trim().isNotEmpty())
            hit.lyrics = stripLyricTimeTags (hit.syncedLyrics);
        if (hit.lyrics.trim().isNotEmpty())
            outcome.hits.push_back (std::move (hit));
    }
    if (outcome.hits.empty())
        outcome.message = "No usable lyrics were found. Try simplifying the title or artist.";
    return outcome;
}

TitleAndArtist splitDisplayName (const juce::String& displayName)
{
    const auto name = displayName.trim();
    // Split at the first " - ": "A - B - C" gives artist "A" and title "B - C"; with no separator
    // the artist is empty.
    const int at = name.indexOf (" - ");
    if (at < 0)
        return { name, {} };
    return { name.substring (at + 3).trim(), name.substring (0, at).trim() };
}

juce::String describeHit (const LyricsSearchResult& hit)
{
    auto text = hit.trackName;
    if (hit.artistName.isNotEmpty())
        text << " - " << hit.artistName;
    if (hit.duration > 0.0)
    {
        // Rounded to whole seconds: 185.4 becomes 185 and shows as "(3:05)", with the seconds
        // padded to two digits.
        const auto d = (juce::int64) std::llround (hit.duration);
        text << "  (" << juce::String (d / 60) << ":" << juce::String (d % 60).paddedLeft ('0', 2) << ")";
    }
    if (hit.syncedLyrics.isNotEmpty())
        text << "  [Synced available]";
    return text;
}
} // namespace LyricsSearch

juce::String stripLyricTimeTags (const juce::String& text)
{
    // Lines end with LF, CR LF or a lone CR.
    juce::StringArray lines;
    // Walked by hand so that CR LF counts as one break; the end of the text closes the last line,
    // so empty text yields one empty line.
    auto p = text.getCharPointer();
    auto lineStart = p;
    for (;;)
    {
        const auto c = *p;
        if (c == 0 || c == '\n' || c == '\r')
        {
            lines.add (juce::String (lineStart, p));
            if (c == 0)
                break;
            ++p;
            if (c == '\r' && *p == '\n')
                ++p;
            lineStart = p;
            continue;
        }
        ++p;
    }
    for (auto& line : lines)
    {
        // Leading tags come off one at a time with the spaces after them: "[a][b] word" becomes
        // "word". A line that starts with "[" but holds no "]" is kept whole.
        while (line.startsWithChar ('[') && line.containsChar (']'))
            line = line.fromFirstOccurrenceOf ("]", false, false).trimStart();
    }
    return lines.joinIntoString ("\n").trimEnd();
}
