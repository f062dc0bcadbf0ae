/*
 * Tests the update checker in layers: the version comparison, the scheduled check's gate on
 * isShowRunning, and full checks against a LocalHttpServer on this machine. CheckerRig routes the
 * checker's callbacks for the settings file, notices, browser opening, time and endpoint
 * acceptance to recording fields. Each test then reads back the notices shown, the addresses
 * opened and the last-success time stored in a temporary settings file. Checks are awaited by
 * pumping messages until isCheckInProgress turns false. Further tests cover the timeout on an
 * injected clock, shutdown during a stalled request, the once-a-day limit for automatic checks,
 * the https-only rules, and passing a download address to the browser as one argument.
 */
#include <gtest/gtest.h>

#include "app/UpdateChecker.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/MediaFixtures.h"

#include <vector>

TEST (UpdateChecker, TheScheduledCheckStaysAwayWhileASongPlaysOrIsPaused)
{
    // Whether a song is playing or paused, and whether the scheduled check should go ahead; only
    // the case with neither runs it.
    struct Case { bool playing, paused, checks; };
    const Case cases[] = { { false, false, true }, { true, false, false }, { false, true, false }, { true, true, false } };

    for (const auto& c : cases)
    {
        UpdateChecker checker;
        // Captures the case by value, so the callback holds no reference into the loop.
        checker.isShowRunning = [c] { return c.playing || c.paused; };
        EXPECT_EQ (checker.runScheduledCheck(), c.checks) << c.playing << c.paused;
        // In every case, including the one that returns true, no check is left in progress
        // afterwards.
        EXPECT_FALSE (checker.isCheckInProgress());
    }

    // Without anyone to ask, nothing is playing.
    EXPECT_TRUE (UpdateChecker().runScheduledCheck());
}

TEST (UpdateChecker, TheScheduleAsksTheShowWhenItComesDueAndNeverAfterTheCheckerIsGone)
{
    // The count lives in a shared_ptr captured by value, so a callback that fired after its
    // checker was destroyed would still write valid memory and show up in the count.
    auto asked = std::make_shared<int> (0);
    {
        UpdateChecker checker;
        checker.isShowRunning = [asked] { ++*asked; return true; };
        // A delay of 0 makes the check due at once, but the callback runs only when the message
        // loop runs.
        checker.scheduleAutomaticCheck (0);
        EXPECT_TRUE (pumpMessagesUntil ([asked] { return *asked == 1; }));
    }

    {
        auto checker = std::make_unique<UpdateChecker>();
        checker->isShowRunning = [asked] { ++*asked; return true; };
        checker->scheduleAutomaticCheck (0);
        // The second checker is shut down and destroyed before the loop can run its due check, so
        // the count must still be 1 after 50 ms of dispatching.
        checker->shutdown();
        checker.reset();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (*asked, 1);
}

TEST (UpdateVersions, ComponentsCompareAsNumbersWithMissingOnesZero)
{
    struct Case { const char* latest; const char* installed; bool newer; };
    const Case cases[] = {
        { "1.1", "1.1.0", false },       { "1.1.0.1", "1.1.0", true },   { "v1.2", "1.1.0", true },
        { "V1.2.0", "1.1.0", true },     { "1.10.0", "1.9.9", true },    { "1.1.0-beta", "1.1.0", false },
        { " 1.1.0 ", "1.1.0", false },   { "1.0.9", "1.1.0", false },    { "", "1.1.0", false },
        { "2", "1.99.99", true },        { "1.1.rc3", "1.1.2", true },   { "99999999999.0", "1.1.0", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.latest, c.installed), c.newer) << c.latest << " vs " << c.installed;

    // Reads one component's number: "2-beta" gives 2, "rc3" gives 3 because the letters before the
    // digits are passed over, and an empty component gives 0, the value a missing component takes.
    EXPECT_EQ (leadingVersionNumber ("10"), 10);
    EXPECT_EQ (leadingVersionNumber ("2-beta"), 2);
    EXPECT_EQ (leadingVersionNumber ("rc3"), 3);
    EXPECT_EQ (leadingVersionNumber (""), 0);
}

namespace
{
// A settings file of the test's own, with the update server's address.
struct UpdateSettings
{
    // Builds an XML properties file in a temporary folder. An empty endpoint leaves the key unset,
    // which is the no-server case.
    explicit UpdateSettings (const juce::String& endpoint)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Dazod";
        options.filenameSuffix = "settings";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        file = std::make_unique<juce::PropertiesFile> (folder.getFolder().getChildFile ("Dazod.settings"), options);
        if (endpoint.isNotEmpty())
            file->setValue (UpdateChecker::endpointKey, endpoint);
    }

    // Declared before file, so it is destroyed after the properties file that lives inside it.
    ScopedTempFolder folder;
    std::unique_ptr<juce::PropertiesFile> file;
};

// A checker against the settings, with its notices and browser launches recorded.
struct CheckerRig
{
    // Keeps a reference to settings, so the rig must not outlive them; getSettingsFile reads them
    // on every call. The clock defaults to the system clock, and a ManualClock can be passed in to
    // drive the timeout.
    explicit CheckerRig (UpdateSettings& settings, std::shared_ptr<MillisecondClock> clock = std::make_shared<SystemMillisecondClock>())
        : checker (std::move (clock))
    {
        checker.getSettingsFile = [&settings] { return settings.file.get(); };
        checker.showNotice = [this] (const UpdateNotice& n) { notices.push_back (n); };
        checker.openInBrowser = [this] (const juce::String& url) { opened.add (url); return true; };
        // Stored success times come from now rather than the clock, so tests can compare them
        // exactly with rig.now.
        checker.nowUtcMs = [this] { return now; };
        // The test servers speak plain HTTP on this machine only.
        checker.acceptsEndpoint = [] (const juce::String& e) { return e.startsWith ("http://127.0.0.1:"); };
    }

    // Waits up to 60 s for the check to finish; false means it was still running at the end.
    bool runToTheEnd() { return pumpMessagesUntil ([this] { return ! checker.isCheckInProgress(); }, 60000); }

    UpdateChecker checker;
    std::vector<UpdateNotice> notices;
    juce::StringArray opened;
    // A fixed UTC time in milliseconds, so the stored times and the one-day cases are exact.
    juce::int64 now = 1700000000000;
};

// Builds a manifest with a windows entry of 9.9.9 and a linux entry holding the given fields. The
// cases below read only the linux entry: version 1.2.0 against installed 1.1.0 makes an offer, and
// a manifest with only a windows entry counts as missing this platform.
std::string manifest (const char* version, const char* url, const char* notes = "")
{
    return std::string ("{\"windows\": {\"version\": \"9.9.9\"}, \"linux\": {\"version\": \"") + version + "\", \"url\": \"" + url
           + "\", \"notes\": \"" + notes + "\"}}";
}

// Start of every failure text; the reason follows after the blank line.
const juce::String couldNot = "Could not check for updates right now.\n\n";
} // namespace

// Each reply of a real server gives its result and message; an automatic check says nothing
// about an error or about having the latest version.
TEST (UpdateCheckAgainstServer, EachReplyGivesItsResultAndAutomaticChecksStaySilentOnErrors)
{
    using Kind = UpdateNotice::Kind;
    // what names the case in failure messages. automaticShows says whether an automatic check also
    // shows the notice, and stored says whether the run writes rig.now as the last success.
    struct Case
    {
        const char* what;
        LocalHttpServer::Reply reply;
        Kind kind;
        juce::String title, text, url;
        bool automaticShows;
        bool stored;
    };
    // A 300 KiB notes field is expected to be rejected as too large, and 60000 open brackets as
    // nested too deeply. The 200 brackets inside a quoted string must not count as nesting, so
    // that reply still gives an offer.
    const std::string bigNotes (300 * 1024, 'x');
    const std::string deeplyNested = "{\"linux\": " + std::string (60000, '[');
    const std::string bracketsInNotes (200, '[');
    const Case cases[] = {
        { "newer", { 200, manifest ("1.2.0", "https://downloads.example/dazod-1.2.0", "Faster loading.") }, Kind::offer,
          "Dazod Update Available", "Dazod 1.2.0 is available.\n\nInstalled version: 1.1.0\n\nFaster loading.",
          "https://downloads.example/dazod-1.2.0", true, true },
        { "newer without address", { 200, manifest ("v1.2", "") }, Kind::information, "Dazod Update Available",
          "Dazod v1.2 is available.\n\nInstalled version: 1.1.0", "", true, true },
        { "same", { 200, manifest ("1.1.0", "https://downloads.example/dazod") }, Kind::information, "Dazod Updates",
          "Installed version: 1.1.0\nLatest version: 1.1.0\n\nNo newer version is currently published.", "", false, true },
        { "404", { 404, "not here" }, Kind::warning, "Dazod Updates", couldNot + "The update server returned HTTP 404.", "", false, false },
        { "invalid JSON", { 200, "{\"linux\": {\"version\": " }, Kind::warning, "Dazod Updates",
          couldNot + "The update server returned an invalid manifest.", "", false, false },
        { "other platform only", { 200, "{\"windows\": {\"version\": \"2.0\"}}" }, Kind::warning, "Dazod Updates",
          couldNot + "The update manifest does not contain this platform.", "", false, false },
        { "no version", { 200, "{\"linux\": {\"url\": \"https://x.example/\"}}" }, Kind::warning, "Dazod Updates",
          couldNot + "The update manifest does not contain a version for this platform.", "", false, false },
        { "plain http download", { 200, manifest ("1.2.0", "http://downloads.example/dazod") }, Kind::warning, "Dazod Updates",
          couldNot + "The update manifest contains an invalid download address.", "", false, false },
        { "nested past any manifest", { 200, deeplyNested }, Kind::warning, "Dazod Updates",
          couldNot + "The update server returned an invalid manifest.", "", false, false },
        { "brackets inside a string", { 200, manifest ("1.2.0", "https://downloads.example/d", bracketsInNotes.c_str()) },
          Kind::offer, "Dazod Update Available",
          "Dazod 1.2.0 is available.\n\nInstalled version: 1.1.0\n\n" + juce::String (bracketsInNotes), "https://downloads.example/d",
          true, true },
        { "oversized reply", { 200, manifest ("1.2.0", "https://downloads.example/", bigNotes.c_str()) }, Kind::warning,
          "Dazod Updates", couldNot + "The update server returned an invalid manifest.", "", false, false },
    };

    for (const auto& c : cases)
        for (const bool user : { true, false })
        {
            // Each case and each kind of check gets its own server, settings and checker, so
            // request counts and stored times start from nothing.
            LocalHttpServer server (c.reply);
            ASSERT_TRUE (server.isListening());
            UpdateSettings settings (server.address());
            CheckerRig rig (settings);

            rig.checker.checkForUpdates (user);
            ASSERT_TRUE (rig.runToTheEnd()) << c.what;
            EXPECT_EQ (server.getRequestCount(), 1) << c.what;
            EXPECT_TRUE (server.getLastRequest().startsWith ("GET /dazod-update.json ")) << c.what;
            // The request line and User-Agent header fix what is sent: the manifest path,
            // installed version 1.1.0 and no web address.
            EXPECT_TRUE (server.getLastRequest().contains ("User-Agent: Dazod/1.1.0 (no web address configured)\r\n")) << c.what;

            // A user's check shows a notice for every reply. An automatic check shows one only
            // where automaticShows is set, which is for the newer-version replies.
            const bool shows = user || c.automaticShows;
            ASSERT_EQ (rig.notices.size(), shows ? 1u : 0u) << c.what << (user ? " (user)" : " (automatic)");
            if (shows)
            {
                EXPECT_EQ ((int) rig.notices[0].kind, (int) c.kind) << c.what;
                EXPECT_EQ (rig.notices[0].title, c.title) << c.what;
                EXPECT_EQ (rig.notices[0].text, c.text) << c.what;
                EXPECT_EQ (rig.notices[0].url, c.url) << c.what;
            }
            EXPECT_TRUE (rig.opened.isEmpty()) << "nothing opens without the user's choice";
            // A successful reply, including "same", stores rig.now. Failures leave the key unset,
            // which reads as 0.
            EXPECT_EQ (settings.file->getValue (UpdateChecker::lastSuccessKey).getLargeIntValue(), c.stored ? rig.now : 0) << c.what;
        }
}

// A server that takes the request and never answers: the check gives up at the timeout on
// the checker's clock, says so to the user only, and a second press meanwhile is told to wait.
TEST (UpdateCheckAgainstServer, AStalledServerTimesOutOnTheCheckersClock)
{
    for (const bool user : { true, false })
    {
        // The reply with the third field set is the stalled server this test describes: the
        // request is taken and never answered.
        LocalHttpServer server ({ 200, {}, true });
        ASSERT_TRUE (server.isListening());
        UpdateSettings settings (server.address());
        auto clock = std::make_shared<ManualClock> (1000);
        CheckerRig rig (settings, clock);

        rig.checker.checkForUpdates (user);
        // Waits until the request has reached the server, so the check is certainly in flight
        // before the second press.
        ASSERT_TRUE (pumpMessagesUntil ([&server] { return server.getRequestCount() == 1; }));

        // A second user check during the first only shows the wait notice. The notice is cleared
        // so that the count after the timeout starts at zero.
        rig.checker.checkForUpdates (true);
        ASSERT_EQ (rig.notices.size(), 1u);
        EXPECT_EQ (rig.notices[0].text, "An update check is already in progress.");
        rig.notices.clear();

        // One millisecond short of requestTimeoutMs on the manual clock, plus 300 ms of real
        // dispatching, must not end the check, because the timeout follows the injected clock and
        // not wall time.
        clock->advance (UpdateChecker::requestTimeoutMs - 1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_TRUE (rig.checker.isCheckInProgress()) << "not before the timeout";

        // The last millisecond reaches the timeout, and the check then ends.
        clock->advance (1);
        ASSERT_TRUE (rig.runToTheEnd());
        if (user)
        {
            ASSERT_EQ (rig.notices.size(), 1u);
            EXPECT_EQ ((int) rig.notices[0].kind, (int) UpdateNotice::Kind::warning);
            EXPECT_EQ (rig.notices[0].text, couldNot + "Dazod could not reach the update server.");
        }
        else
        {
            EXPECT_TRUE (rig.notices.empty());
        }
        // A timeout is not a success, so the last-success key stays empty.
        EXPECT_EQ (settings.file->getValue (UpdateChecker::lastSuccessKey), juce::String());
    }
}

TEST (UpdateCheckAgainstServer, ShuttingDownStopsAStalledRequest)
{
    LocalHttpServer server ({ 200, {}, true });
    UpdateSettings settings (server.address());
    auto rig = std::make_unique<CheckerRig> (settings);
    rig->checker.checkForUpdates (true);
    ASSERT_TRUE (pumpMessagesUntil ([&server] { return server.getRequestCount() == 1; }));

    rig->checker.shutdown();
    // After shutdown no job is left on the pool, even though the server never answered.
    EXPECT_EQ (rig->checker.getPool().getNumJobs(), 0);
    rig.reset();
    // The loop runs briefly after destruction so that any message left behind by the stopped check
    // is delivered too.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST (UpdateCheckAgainstServer, WithoutAServerNoCheckIsMadeAndOnlyTheUserIsTold)
{
    // No endpoint is written, so the settings hold no server.
    UpdateSettings settings ({});
    CheckerRig rig (settings);
    EXPECT_EQ (rig.checker.getManifestAddress(), juce::String());
    EXPECT_EQ (rig.checker.describeServer(), "No update server is set, so Dazod never checks for updates.");

    // The automatic check starts nothing and says nothing. The user's check also starts nothing
    // but explains why, with "does not" where describeServer says "never".
    rig.checker.checkForUpdates (false);
    EXPECT_FALSE (rig.checker.isCheckInProgress());
    EXPECT_TRUE (rig.notices.empty());

    rig.checker.checkForUpdates (true);
    EXPECT_FALSE (rig.checker.isCheckInProgress());
    ASSERT_EQ (rig.notices.size(), 1u);
    EXPECT_EQ (rig.notices[0].text, "No update server is set, so Dazod does not check for updates.");
}

// The automatic check runs at most once a day after a success; the user's always asks.
TEST (UpdateCheckAgainstServer, AnAutomaticCheckWithinADayOfASuccessSendsNoRequest)
{
    LocalHttpServer server ({ 200, manifest ("1.1.0", "") });
    UpdateSettings settings (server.address());
    CheckerRig rig (settings);

    struct Case { juce::int64 storedAgo; int requestsAfter; };
    // A day ago or more asks again; a stored time in the future does not hold the check back.
    const Case cases[] = { { 3600000, 0 }, { 86400000 - 1, 0 }, { 86400000, 1 }, { -3600000, 1 } };
    // The running total of requests the server should have seen after each case.
    int expected = 0;
    for (const auto& c : cases)
    {
        settings.file->setValue (UpdateChecker::lastSuccessKey, juce::String (rig.now - c.storedAgo));
        rig.checker.checkForUpdates (false);
        ASSERT_TRUE (rig.runToTheEnd());
        expected += c.requestsAfter;
        EXPECT_EQ (server.getRequestCount(), expected) << c.storedAgo;
    }

    // Only 1000 ms since the last success, yet the user's check still sends a request.
    settings.file->setValue (UpdateChecker::lastSuccessKey, juce::String (rig.now - 1000));
    rig.checker.checkForUpdates (true);
    ASSERT_TRUE (rig.runToTheEnd());
    EXPECT_EQ (server.getRequestCount(), expected + 1);
}

// An automatic offer found while a song plays stays quiet but still counts as a success.
TEST (UpdateCheckAgainstServer, AnAutomaticOfferWaitsWhileTheShowRunsButStoresTheSuccess)
{
    LocalHttpServer server ({ 200, manifest ("2.0.0", "https://downloads.example/") });
    UpdateSettings settings (server.address());
    CheckerRig rig (settings);
    // The show always counts as running, so the automatic offer is held back.
    rig.checker.isShowRunning = [] { return true; };
    rig.checker.checkForUpdates (false);
    ASSERT_TRUE (rig.runToTheEnd());
    EXPECT_TRUE (rig.notices.empty());
    EXPECT_EQ (settings.file->getValue (UpdateChecker::lastSuccessKey).getLargeIntValue(), rig.now);
}

// A download address goes to the browser as one argument: the shell never sees it, so text
// from the server is never run. Anything but an https address is refused.
TEST (UpdateDownload, TheAddressReachesTheBrowserAsTextAndIsNeverRun)
{
    // A script named xdg-open in a temporary bin folder writes its first argument to received.txt.
    // The address is checked against what arrives there, and against whether the marker file was
    // created.
    ScopedTempFolder folder;
    const auto bin = folder.getFolder().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto received = folder.getFolder().getChildFile ("received.txt");
    const auto marker = folder.getFolder().getChildFile ("ran");
    const auto fakeBrowser = bin.getChildFile ("xdg-open");
    // The script writes "$1" inside double quotes, so its own shell does not expand the address.
    // If anything ran the address through a shell, the $(...) and backquoted touch commands would
    // create the marker.
    ASSERT_TRUE (fakeBrowser.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + received.getFullPathName() + "'\n",
                                               false, false, "\n"));
    ASSERT_TRUE (fakeBrowser.setExecutePermission (true));

    // No blank in it (that alone is refused), yet a shell would run both commands.
    const juce::String address = "https://downloads.example/$(touch${IFS}" + marker.getFullPathName() + ")`touch${IFS}"
                                 + marker.getFullPathName() + "`";
    // The script's path is passed as the browser to use. The result is checked only after the
    // refusals below have run.
    const bool launched = UpdateChecker::openDownloadAddress (address, fakeBrowser.getFullPathName());
    // Waits up to 20 s until the script has written the address or the marker has appeared.
    const bool arrived = pumpMessagesUntil ([&received, &marker] { return received.getSize() > 0 || marker.exists(); }, 20000);

    // Plain http, a file address, an address with a blank and an empty address are each refused.
    EXPECT_FALSE (UpdateChecker::openDownloadAddress ("http://downloads.example/dazod"));
    EXPECT_FALSE (UpdateChecker::openDownloadAddress ("file:///bin/sh"));
    EXPECT_FALSE (UpdateChecker::openDownloadAddress ("https://downloads.example/a b"));
    EXPECT_FALSE (UpdateChecker::openDownloadAddress ({}));

    // The marker's absence shows that neither command substitution ran.
    EXPECT_FALSE (marker.exists()) << "the address was run by a shell";
    EXPECT_TRUE (launched);
    ASSERT_TRUE (arrived);
    EXPECT_EQ (received.loadFileAsString(), address);
}

// Only an https address names an update server; any other address counts as none, and nothing
// is asked of it.
TEST (UpdateEndpoint, OnlyHttpsAddressesAreUsed)
{
    // Accepted: https in any letter case with a host. Refused: other schemes, no scheme, https
    // with no host, a blank in the host, and the empty string.
    const struct { const char* endpoint; bool used; } cases[] = {
        { "https://updates.dazod.net/", true },   { "HTTPS://updates.dazod.net/stable", true },
        { "http://updates.dazod.net/", false },   { "ftp://updates.dazod.net/", false },
        { "updates.dazod.net", false },           { "https://", false },
        { "https://updates dazod.net/", false },  { "file:///etc/", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (UpdateChecker::isAcceptableEndpoint (c.endpoint), c.used) << c.endpoint;
        UpdateSettings settings (c.endpoint);
        UpdateChecker checker;
        // This checker keeps its default acceptsEndpoint, unlike CheckerRig, so
        // isAcceptableEndpoint's rule decides here.
        checker.getSettingsFile = [&settings] { return settings.file.get(); };
        EXPECT_EQ (checker.getManifestAddress().isNotEmpty(), c.used) << c.endpoint;
        if (c.used)
            EXPECT_TRUE (checker.getManifestAddress().endsWith ("/dazod-update.json")) << c.endpoint;
    }
}

TEST (UpdateEndpoint, APlainHttpServerIsNeverAskedAndTheUserIsTold)
{
    LocalHttpServer server ({ 200, manifest ("9.0.0", "https://downloads.dazod.net/") });
    ASSERT_TRUE (server.isListening());
    UpdateSettings settings (server.address());
    CheckerRig rig (settings);
    rig.checker.acceptsEndpoint = [] (const juce::String& e) { return UpdateChecker::isAcceptableEndpoint (e); };
    EXPECT_EQ (rig.checker.describeServer(), "The update server address is not an https address, so Dazod never checks for updates.");

    rig.checker.checkForUpdates (false);
    EXPECT_TRUE (rig.notices.empty());
    rig.checker.checkForUpdates (true);
    EXPECT_FALSE (rig.checker.isCheckInProgress());
    ASSERT_EQ (rig.notices.size(), 1u);
    EXPECT_EQ (rig.notices[0].text, "The update server address is not an https address, so Dazod does not check for updates.");
    // After 50 ms more of dispatching, the server must still have seen no request.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (server.getRequestCount(), 0);
}

