/*
 * Fills in missing media durations through a background scanner, one scan at a time. Results come
 * back on the message thread through a weak reference, so they are dropped once the component is
 * gone. Applying them clears the running flag and starts a further scan when one was asked for
 * meanwhile or items still need it.
 */
#include "app/MainComponent.h"

void MainComponent::scanMissingDurations()
{
    // Requests during a scan collapse into one rescan when it finishes.
    if (durationScanRunning)
    {
        durationRescanRequested = true;
        return;
    }

    auto jobs = planDurationScan (playlist);
    repaint (headerCaptionArea);

    if (jobs.empty())
        return;

    durationScanRunning = true;
    durationRescanRequested = false;
    repaint (headerCaptionArea);

    juce::WeakReference<MainComponent> weakThis (this);
    durationScanner.start (std::move (jobs), [weakThis] (std::vector<DurationScanResult> results)
    {
        juce::MessageManager::callAsync ([weakThis, results = std::move (results)]
        {
            if (auto* self = weakThis.get())
                self->applyScannedDurations (results);
        });
    });
}

void MainComponent::applyScannedDurations (const std::vector<DurationScanResult>& results)
{
    // Rows may have moved or gone since the scan started: matched again by their media.
    applyDurationScanResults (playlist, results);
    if (show.isPreShowCheckActive())
        applyDurationScanResults (show.getPreShowCheckCopy(), results);

    durationScanRunning = false;
    // Read before clearing, so a request made during the scan still causes one rescan.
    const bool rescan = durationRescanRequested;
    durationRescanRequested = false;
    repaint (headerCaptionArea);

    if (startEndEditor.isEditing())
    {
        updateStartEndEditButtons();
        repaint (getPositionBarArea());
    }

    if (rescan || hasItemsNeedingDurationScan())
        scanMissingDurations();
}
