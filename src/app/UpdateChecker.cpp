/*
 * Checks for updates without downloading anything. checkForUpdates reads and validates the
 * endpoint from the settings file and limits automatic checks to one a day. It then fetches the
 * manifest on a one-thread pool while a 100 ms timer cancels the fetch once the timeout passes on
 * the injected clock. The job posts its parsed result back through callAsync and a weak reference;
 * showResult stores the success time and shows a notice, through showNotice or a JUCE message box.
 * The atomic checkInProgress allows one check at a time, and shutdown cancels and waits for the
 * job.
 */
#include "app/UpdateChecker.h"

UpdateChecker::UpdateChecker (std::shared_ptr<MillisecondClock> clockToUse, std::unique_ptr<HttpFetcher> fetcherToUse)
    : clock (std::move (clockToUse)), fetcher (std::move (fetcherToUse))
{
}

UpdateChecker::~UpdateChecker()
{
    // The running job uses the fetcher through a raw pointer, so the pool is emptied before the
    // members are destroyed.
    shutdown();
}

bool UpdateChecker::isAcceptableEndpoint (const juce::String& endpoint)
{
    // All three tests must pass; an address whose parsed domain is empty is refused even if it
    // passes the first two.
    return endpoint.isNotEmpty() && isAcceptableDownloadAddress (endpoint)
           && juce::URL (endpoint).getDomain().isNotEmpty();
}

juce::String UpdateChecker::readEndpoint() const
{
    // An unset callback and a null file both give an empty endpoint, and so no check.
    auto* file = getSettingsFile != nullptr ? getSettingsFile() : nullptr;
    return file != nullptr ? file->getValue (endpointKey).trim() : juce::String();
}

juce::String UpdateChecker::getManifestAddress() const
{
    const auto endpoint = readEndpoint();
    // If acceptsEndpoint is unset, every endpoint is refused.
    if (endpoint.isEmpty() || acceptsEndpoint == nullptr || ! acceptsEndpoint (endpoint))
        return {};
    // The manifest name is added as a child path; false leaves out any URL parameters.
    return juce::URL (endpoint).getChildURL (manifestName).toString (false);
}

juce::String UpdateChecker::describeServer() const
{
    const auto endpoint = readEndpoint();
    if (endpoint.isEmpty())
        return "No update server is set, so Dazod never checks for updates.";
    if (getManifestAddress().isEmpty())
        return "The update server address is not an https address, so Dazod never checks for updates.";
    return "Update server: " + endpoint;
}

void UpdateChecker::checkForUpdates (bool userInitiated)
{
    // exchange sets the flag and returns its old value, so a second call while one runs stops here
    // and only a user-initiated one is told.
    if (checkInProgress.exchange (true))
    {
        if (userInitiated)
            presentNotice ({ UpdateNotice::Kind::information, "Dazod Updates", "An update check is already in progress.", {} });
        return;
    }

    const auto address = getManifestAddress();
    if (address.isEmpty())
    {
        // Each early return clears the flag again; otherwise every later check would see one in
        // progress.
        checkInProgress = false;
        if (userInitiated)
            presentNotice ({ UpdateNotice::Kind::information, "Dazod Updates",
                             readEndpoint().isEmpty() ? "No update server is set, so Dazod does not check for updates."
                                                      : "The update server address is not an https address, so Dazod does not check for updates.",
                             {} });
        return;
    }

    if (! userInitiated)
    {
        // At most one automatic check a day after a success; a stored time in the future
        // does not hold the check back.
        auto* file = getSettingsFile();
        // A missing or non-numeric value reads as 0, which never holds the check back.
        const auto last = file->getValue (lastSuccessKey).getLargeIntValue();
        const auto now = nowUtcMs();
        // Example: a success an hour ago gives now - last = 3600000, below 86400000, so the check
        // is skipped. A stored time one second ahead fails last <= now, so the check runs.
        if (last > 0 && last <= now && now - last < automaticCheckIntervalMs)
        {
            checkInProgress = false;
            return;
        }
    }

    // Clears a cancel left by an earlier timeout or shutdown, which would otherwise abort this
    // fetch.
    fetcher->resetCancel();
    // The start time is read from the injected clock; the timer compares against it every 100 ms.
    checkStartedMs = clock->now();
    startTimer (100);

    // The job works on its own copies; its result finds the checker through a weak reference
    // made here, on the message thread.
    juce::WeakReference<UpdateChecker> weakThis (this);
    auto* fetcherToUse = fetcher.get();   // outlives the job: shutdown joins the pool first
    // The lambda captures the address and flags by value, and holds no reference to the checker
    // itself.
    pool.addJob ([weakThis, fetcherToUse, address, userInitiated]
    {
        const auto headers = "User-Agent: Dazod/" + installedDazodVersion + " (" + noVendorAddressNote + ")\r\n"
                             "Accept: application/json\r\n";
        const auto reply = fetcherToUse->get (juce::URL (address), requestTimeoutMs, maxReplyBytes, headers);
        const auto result = readUpdateReply (reply, updatePlatformName, installedDazodVersion, userInitiated);
        // If the checker is gone by the time this runs on the message thread, the weak reference
        // is null and the result is dropped.
        juce::MessageManager::callAsync ([weakThis, result]
        {
            if (auto* self = weakThis.get())
                self->showResult (result);
        });
    });
}

// Once the timeout has passed, cancel is called on every tick until showResult stops the timer.
void UpdateChecker::timerCallback()
{
    // The request gives up at the timeout on this checker's clock, whatever the server does.
    if (checkInProgress && millisecondsSince (clock->now(), checkStartedMs) >= (juce::uint32) requestTimeoutMs)
        fetcher->cancel();
}

void UpdateChecker::showResult (const UpdateCheckResult& result)
{
    // The timer stops first, so no late cancel reaches the fetcher after the result is in.
    stopTimer();
    checkInProgress = false;

    // Only a success is stored, and it is saved at once; checkForUpdates reads this value for the
    // daily limit.
    if (result.succeeded)
        if (auto* file = getSettingsFile != nullptr ? getSettingsFile() : nullptr)
        {
            file->setValue (lastSuccessKey, juce::String (nowUtcMs()));
            file->saveIfNeeded();
        }

    // describeUpdateResult may return no notice, and then nothing is shown.
    const bool showRunning = isShowRunning != nullptr && isShowRunning();
    if (const auto notice = describeUpdateResult (result, showRunning))
        presentNotice (*notice);
}

void UpdateChecker::presentNotice (const UpdateNotice& notice)
{
    // When set, showNotice takes every notice and no JUCE window opens.
    if (showNotice != nullptr)
    {
        showNotice (notice);
        return;
    }

    if (notice.kind == UpdateNotice::Kind::offer)
    {
        // Copies of the opener and URL let the modal callback run without touching the checker.
        auto open = openInBrowser;
        const auto url = notice.url;
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, notice.title, notice.text,
                                            "Download Update", "Later", noticeParent,
                                            juce::ModalCallbackFunction::create ([open, url] (int choice)
        {
            // In the OK/Cancel box, 1 is the first button, "Download Update".
            if (choice == 1 && open != nullptr)
                open (url);
        }));
        return;
    }

    // Warnings get the warning icon; every other kind gets the info icon.
    juce::AlertWindow::showMessageBoxAsync (notice.kind == UpdateNotice::Kind::warning ? juce::MessageBoxIconType::WarningIcon
                                                                                        : juce::MessageBoxIconType::InfoIcon,
                                            notice.title, notice.text, "OK", noticeParent);
}

bool UpdateChecker::openDownloadAddress (const juce::String& url, const juce::String& opener)
{
    // Never through a shell: a "$(...)" in an address from the server stays text.
    if (url.isEmpty() || ! isAcceptableDownloadAddress (url))
        return false;
    juce::ChildProcess browser;
    // The opener and the URL go straight to ChildProcess as separate arguments; the 0 flag asks
    // for no output streams. The result says whether the process started.
    return browser.start (juce::StringArray { opener, url }, 0);
}

void UpdateChecker::scheduleAutomaticCheck (int delayMs)
{
    juce::WeakReference<UpdateChecker> weakThis (this);
    // The weak reference makes a delay that outlives the checker do nothing.
    juce::Timer::callAfterDelay (delayMs, [weakThis]
    {
        if (auto* self = weakThis.get())
            self->runScheduledCheck();
    });
}

bool UpdateChecker::runScheduledCheck()
{
    // A check kept away by the show is skipped, not put off; nothing here schedules it again.
    if (isShowRunning != nullptr && isShowRunning())
        return false;

    checkForUpdates (false);
    return true;
}

void UpdateChecker::shutdown()
{
    stopTimer();
    fetcher->cancel();
    // The fetch is cancelled before the wait, so a request in flight ends early instead of running
    // to its timeout; the wait is capped at 10000 ms.
    pool.removeAllJobs (true, 10000);
}
