/*
 * Declares the batch-process window. It holds the host's Callbacks, a SmartFxBatch built from
 * them, a copy of the live-space settings with their XML text as a change key, and the progress
 * value that its ProgressBar reads by reference. The order of the member declarations matters:
 * callbacks must come before batch, and batchProgress before progressBar.
 */
#pragma once

#include "common/JuceHeaders.h"
#include "smartvocal/SmartFxBatch.h"
#include "settings/LiveSpaceSettings.h"

#include <functional>

// "Smart FX - Batch Process Setlist": which saved singer set-up the batch uses, the mixer family
// for the run, the current venue, the song counts, and RUN / STOP / VIEW / CLOSE with a progress
// bar, a status line and a log. The batch itself is SmartFxBatch.
class DazodSmartVocalSetlistWindow final : public juce::Component, private juce::Timer
{
public:
    // Any member may be left empty. With no editVenue or viewResults, the matching button is
    // marked as not available. With no settings getter or store, the venue section stays idle.
    // With no rowHasSmartFxDesign, no song counts as designed.
    struct Callbacks
    {
        std::function<juce::String (int row)> songTitleForRow;
        std::function<bool (int row)> rowHasSmartFxDesign;
        // Processes one row for the given mixer kind and reports the outcome later through the
        // juce::Result completion.
        std::function<void (int row, DazodExternalMixerKind, std::function<void (juce::Result)>)> processSong;
        std::function<DazodLiveSpaceSettings()> getLiveSpaceSettings;
        std::function<void (const DazodLiveSpaceSettings&)> storeLiveSpaceSettings;
        std::function<void()> editVenue;
        std::function<void()> viewResults;
        // The songs of the batch, found by identity at each step.
        std::function<juce::uint64 (int row)> identityAtRow;
        // Given an identity and a hint row, returns the row that now holds that song.
        std::function<int (juce::uint64 identity, int rowHint)> findRow;
    };

    DazodSmartVocalSetlistWindow (int songCount, juce::String singerSummary, bool singerReady, DazodExternalMixerKind initialKind, Callbacks callbacks);
    ~DazodSmartVocalSetlistWindow() override;

    // The same wording as the title label, but with different capitalisation.
    static constexpr const char* title = "Smart FX - Batch Process Setlist";

    void paint (juce::Graphics&) override;
    void resized() override;

    // For tests and the host.
    const SmartFxBatch& getBatch() const noexcept { return batch; }
    juce::String getCountsText() const { return countsLabel.getText(); }
    juce::String getVenueSummary() const { return venueSummary.getText(); }
    juce::String getSingerSummaryText() const { return singerSummaryLabel.getText(); }
    int getMixerBoxId() const { return mixerBox.getSelectedId(); }
    juce::ComboBox& getMixerBox() noexcept { return mixerBox; }
    juce::Button& getRunButton() noexcept { return runButton; }
    juce::Button& getViewButton() noexcept { return viewButton; }
    juce::Button& getStopButton() noexcept { return stopButton; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getProcessNewToggle() noexcept { return processNewToggle; }
    const juce::TextEditor& getLog() const noexcept { return log; }
    // Lets a test or the host run the venue poll at once instead of waiting for the timer.
    void runTimerTick() { timerCallback(); }

private:
    void timerCallback() override;
    void confirmSmartFxBatch();
    void closeRequested();
    void batchChanged();
    void refreshVenueSection (bool force);
    void applyVenueControls();
    void updateSongCounts();
    void warn (const juce::String& heading, const juce::String& text);

    int songCount;
    bool singerReady;
    Callbacks callbacks;
    // Built in the constructor's initialiser list from callbacks, which must already be set, as
    // their declaration order guarantees.
    SmartFxBatch batch;
    DazodLiveSpaceSettings liveSpace;
    // XML text of the last settings loaded or stored; refreshVenueSection skips its work when it
    // is unchanged.
    juce::String liveSpaceXmlCache;
    // True while refreshVenueSection fills the controls; applyVenueControls does nothing while it
    // is set.
    bool updatingControls = false;
    // Declared before progressBar, which keeps a reference to it from construction on.
    double batchProgress = 0.0;
    // Set by resized and drawn by paint as rounded panels.
    juce::Rectangle<int> singerPanel, venuePanel, batchPanel;

    juce::Label titleLabel, description, singerHeading, singerSummaryLabel, mixerLabel;
    juce::ComboBox mixerBox;
    juce::Label venueHeading;
    juce::ToggleButton venueToggle { "Use Live Space venue translation" };
    juce::Label venueLabel, audienceLabel, furnishingLabel, trimLabel;
    juce::ComboBox venueBox, audienceBox, furnishingBox;
    juce::Slider trimSlider;
    juce::TextButton editVenueButton { "EDIT VENUE IN SMART MIXER" };
    juce::Label venueSummary, batchHeading;
    juce::ToggleButton processNewToggle { "Process new / unprocessed songs only (recommended)" };
    juce::Label countsLabel;
    juce::TextButton runButton { "RUN SMART FX BATCH" }, stopButton { "STOP AFTER CURRENT SONG" },
                     viewButton { "VIEW SMART FX RESULTS" };
    juce::ProgressBar progressBar { batchProgress };
    juce::Label statusLabel;
    juce::TextEditor log;
    juce::TextButton closeButton { "CLOSE" };

    JUCE_DECLARE_NON_COPYABLE (DazodSmartVocalSetlistWindow)
};
