/*
 * Turns the update server's HTTP reply into a checked result, then into what, if anything, the
 * user is told. readUpdateReply screens the status, the reply size and the JSON nesting depth
 * before parsing. It then picks the entry for the platform and validates its version and download
 * address. describeUpdateResult compares versions with isNewerVersion and picks a notice or
 * silence, depending on whether the user asked for the check and whether a show is running.
 * Version components compare numerically, and only the first run of digits in each counts.
 */
#include "app/UpdateManifest.h"

#include "common/JsonSafety.h"

// Skips any non-digits, then builds the value from the first run of digits only. "beta" gives 0,
// "12b4" gives 12, and an empty component (past the end of a shorter version) gives 0.
int leadingVersionNumber (const juce::String& component)
{
    auto p = component.getCharPointer();
    while (! p.isEmpty() && ! juce::CharacterFunctions::isDigit (*p))
        ++p;

    int value = 0;
    for (; ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        const int digit = (int) (*p - '0');
        // A run of digits too long for an int stays at the largest value rather than wrapping.
        value = value > (std::numeric_limits<int>::max() - digit) / 10 ? std::numeric_limits<int>::max() : value * 10 + digit;
    }
    return value;
}

namespace
{
// Whitespace and one leading v or V are dropped before splitting on dots, so "v2.1" and "2.1" give
// the same components.
juce::StringArray versionComponents (juce::String version)
{
    version = version.trim();
    if (version.startsWithIgnoreCase ("v"))
        version = version.substring (1);
    return juce::StringArray::fromTokens (version, ".", {});
}
} // namespace

bool isNewerVersion (const juce::String& latest, const juce::String& installed)
{
    const auto a = versionComponents (latest), b = versionComponents (installed);
    // At least three positions are compared, and a missing one reads as 0 through the empty string
    // StringArray returns out of range. For example, "v1.10" against "1.9.3": 1 equals 1, then 10
    // > 9 gives true. "1.2" against "1.2.0" matches at every position and gives false.
    const int positions = juce::jmax (3, a.size(), b.size());
    for (int i = 0; i < positions; ++i)
    {
        const int x = leadingVersionNumber (a[i]), y = leadingVersionNumber (b[i]);
        if (x != y)
            return x > y;
    }
    return false;
}

bool isAcceptableDownloadAddress (const juce::String& url)
{
    // An empty address is allowed: describeUpdateResult then shows plain information instead of a
    // download offer.
    if (url.isEmpty())
        return true;
    if (! url.startsWithIgnoreCase ("https://") || url.length() <= 8)
        return false;
    // A space, any control character or DEL anywhere in the address rejects it.
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p == 0x7f)
            return false;
    return true;
}

UpdateCheckResult readUpdateReply (const HttpResult& reply, const juce::String& platform,
                                   const juce::String& installed, bool userInitiated)
{
    UpdateCheckResult result;
    result.userInitiated = userInitiated;
    result.installedVersion = installed;

    // A failed connection with no positive status is reported as unreachable; one that still
    // carries a status reports that code.
    if (! reply.connected)
    {
        result.error = reply.statusCode <= 0 ? "Dazod could not reach the update server."
                                             : "The update server returned HTTP " + juce::String (reply.statusCode) + ".";
        return result;
    }
    // A connected reply with status 0 passes on; any other code outside 200 to 299 is an error.
    if (reply.statusCode != 0 && (reply.statusCode < 200 || reply.statusCode > 299))
    {
        result.error = "The update server returned HTTP " + juce::String (reply.statusCode) + ".";
        return result;
    }
    // Nesting past any real manifest would run the parser off the stack.
    if (reply.tooLarge || jsonNestsDeeperThan (reply.body, maxJsonReplyDepth))
    {
        result.error = "The update server returned an invalid manifest.";
        return result;
    }

    const auto manifest = juce::JSON::parse (reply.body);
    if (! manifest.isObject())
    {
        result.error = "The update server returned an invalid manifest.";
        return result;
    }
    // The entry is looked up under the caller's platform name and must itself be a JSON object.
    const auto entry = manifest.getProperty (juce::Identifier (platform), {});
    if (! entry.isObject())
    {
        result.error = "The update manifest does not contain this platform.";
        return result;
    }

    // A missing member reads as empty. Any present value is turned into text and trimmed, so a
    // numeric version 2 becomes "2".
    const auto text = [&entry] (const char* name)
    {
        const auto value = entry.getProperty (name, {});
        return value.isVoid() ? juce::String() : value.toString().trim();
    };
    result.latestVersion = text ("version");
    result.url = text ("url");
    result.notes = text ("notes");

    // The version is checked before the address, so a manifest missing both reports the version.
    // succeeded is set only when both checks pass.
    if (result.latestVersion.isEmpty())
        result.error = "The update manifest does not contain a version for this platform.";
    else if (! isAcceptableDownloadAddress (result.url))
        result.error = "The update manifest contains an invalid download address.";
    else
        result.succeeded = true;
    return result;
}

std::optional<UpdateNotice> describeUpdateResult (const UpdateCheckResult& result, bool showRunning)
{
    // Errors are shown only for checks the user asked for; automatic ones stay silent.
    if (result.error.isNotEmpty())
    {
        if (! result.userInitiated)
            return std::nullopt;
        return UpdateNotice { UpdateNotice::Kind::warning, "Dazod Updates",
                              "Could not check for updates right now.\n\n" + result.error, {} };
    }

    if (isNewerVersion (result.latestVersion, result.installedVersion))
    {
        // An automatic check that finds a newer version stays silent while a show runs. A check
        // the user asked for always shows it.
        if (! result.userInitiated && showRunning)
            return std::nullopt;

        auto text = "Dazod " + result.latestVersion + " is available.\n\nInstalled version: " + result.installedVersion;
        // Notes beyond 1200 characters are cut off.
        if (result.notes.isNotEmpty())
            text << "\n\n" << result.notes.substring (0, 1200);
        // With a download address the notice is an offer that carries it; without one it is only
        // information.
        return UpdateNotice { result.url.isNotEmpty() ? UpdateNotice::Kind::offer : UpdateNotice::Kind::information,
                              "Dazod Update Available", text, result.url };
    }

    if (! result.userInitiated)
        return std::nullopt;
    return UpdateNotice { UpdateNotice::Kind::information, "Dazod Updates",
                          "Installed version: " + result.installedVersion + "\nLatest version: " + result.latestVersion
                              + "\n\nNo newer version is currently published.", {} };
}

juce::String aboutDazodText()
{
    return "Dazod " + installedDazodVersion + "\n\n"
           "Music + MIDI You Control: a show player for live performers.\n\n"
           "Made by the Dazod developers, Dazod Live Audio, Bristol, United Kingdom.";
}
