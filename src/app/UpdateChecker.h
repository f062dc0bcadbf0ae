#pragma once

#include "platform/HttpFetcher.h"
#include "app/UpdateManifest.h"
#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"

#include <functional>
#include <memory>

// The update check and its start-up schedule. Message thread; the request runs on its own
// pool. It only ever reads the manifest: nothing is downloaded or run, and a download address
// goes to the browser as one argument, never through a shell.
class UpdateChecker : private juce::Timer
{
public:
    explicit UpdateChecker (std::shared_ptr<MillisecondClock> clock = std::make_shared<SystemMillisecondClock>(),
                            std::unique_ptr<HttpFetcher> fetcher = std::make_unique<UrlHttpFetcher>());
    ~UpdateChecker() override;

    // Settings keys: the server's address (empty, as it is by default: no check is ever made;
    // only an https address is used) and the time of the last successful check (ms since 1970 UTC).
    static constexpr const char* endpointKey = "dazodUpdateEndpoint";
    static constexpr const char* lastSuccessKey = "dazodUpdateLastSuccessfulCheckUtcMs";
    static constexpr const char* manifestName = "dazod-update.json";
    static constexpr int requestTimeoutMs = 8000;
    static constexpr size_t maxReplyBytes = 256 * 1024;
    static constexpr juce::int64 automaticCheckIntervalMs = 86400000;

    // Set by the root: while it returns true (a song plays or is paused) the automatic
    // check stays away from the show.
    std::function<bool()> isShowRunning;
    // The settings file; without one there is no endpoint and nothing is stored.
    std::function<juce::PropertiesFile*()> getSettingsFile;
    // Wall-clock time for the daily limit.
    std::function<juce::int64()> nowUtcMs = [] { return juce::Time::currentTimeMillis(); };
    // Tells the user; without it the notice goes to a message box over noticeParent.
    std::function<void (const UpdateNotice&)> showNotice;
    juce::Component* noticeParent = nullptr;
    // Opens a download address in the browser.
    std::function<bool (const juce::String& url)> openInBrowser = [] (const juce::String& url) { return openDownloadAddress (url); };

    // Whether an address may name the update server: https, with a host, no blank or control
    // character. A refused address counts as no server.
    static bool isAcceptableEndpoint (const juce::String& endpoint);
    // The rule the checker applies; tests widen it to reach their local plain-HTTP server.
    std::function<bool (const juce::String& endpoint)> acceptsEndpoint = [] (const juce::String& e) { return isAcceptableEndpoint (e); };

    void checkForUpdates (bool userInitiated);

    // The manifest's address, or empty when no update server is set.
    juce::String getManifestAddress() const;
    // What the General page says about the check.
    juce::String describeServer() const;

    // The automatic check, a while after start-up; nothing happens once the checker is gone.
    static constexpr int automaticCheckDelayMs = 6000;
    void scheduleAutomaticCheck (int delayMs = automaticCheckDelayMs);

    // What the scheduled check does when it comes due; false when the show kept it away.
    bool runScheduledCheck();

    bool isCheckInProgress() const noexcept { return checkInProgress.load(); }
    JobPool& getPool() noexcept { return pool; }

    // Hands an https address to the browser opener as a single argument; anything else is refused.
    static bool openDownloadAddress (const juce::String& url, const juce::String& opener = "xdg-open");

    // Stops a running request and waits (bounded) for it at shut-down.
    void shutdown();

private:
    juce::String readEndpoint() const;
    void timerCallback() override;
    void showResult (const UpdateCheckResult& result);
    void presentNotice (const UpdateNotice& notice);

    std::shared_ptr<MillisecondClock> clock;
    std::unique_ptr<HttpFetcher> fetcher;
    JobPool pool { 1 };
    std::atomic<bool> checkInProgress { false };
    juce::uint32 checkStartedMs = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateChecker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
