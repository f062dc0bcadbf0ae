#pragma once

#include "platform/HttpFetcher.h"
#include "common/JuceHeaders.h"
#include "common/ProductInfo.h"

#include <optional>

// The version this build is, and the manifest member it reads.
inline const juce::String installedDazodVersion { dazodVersion() };
inline const juce::String updatePlatformName { "linux" };

// What one check found, handed by value from the pool thread to the message thread.
struct UpdateCheckResult
{
    bool userInitiated = false;
    juce::String installedVersion, latestVersion, url, notes;
    juce::String error;   // empty on success, else a whole sentence
    bool succeeded = false;
};

// The value of one version component: its first run of digits, 0 without any ("rc3" is 3).
int leadingVersionNumber (const juce::String& component);

// Compares component by component (at least three; a missing one is 0); a leading "v" is dropped.
bool isNewerVersion (const juce::String& latest, const juce::String& installed);

// A download address the program will hand to the browser: empty, or https with no blank or
// control character in it.
bool isAcceptableDownloadAddress (const juce::String& url);

// Reads the server's reply into a result for platform: the status, the manifest and its entry.
UpdateCheckResult readUpdateReply (const HttpResult& reply, const juce::String& platform,
                                   const juce::String& installed, bool userInitiated);

// What the user is told about a result, if anything. An offer carries the download address.
struct UpdateNotice
{
    enum class Kind { information, warning, offer };
    Kind kind = Kind::information;
    juce::String title, text, url;
};

// showRunning: a song plays or is paused, so an automatic offer waits.
std::optional<UpdateNotice> describeUpdateResult (const UpdateCheckResult& result, bool showRunning);

// The About box's text.
juce::String aboutDazodText();
