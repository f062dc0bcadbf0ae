/*
 * Builds and drives the batch-process window. The constructor styles the labels, fills the combo
 * boxes, and wires each control to a handler. It passes the host callbacks to SmartFxBatch through
 * batchHooks, then fills the venue section and the counts and starts a 2 Hz timer. RUN goes
 * through confirmSmartFxBatch, which turns the batch's verdict into a warning, a reprocess
 * confirmation or nothing. batch.onChange drives batchChanged, which copies the running state,
 * progress, status and log into the controls. While no batch runs, the timer re-reads the
 * live-space settings and rebuilds the venue section only when their XML text has changed.
 */
#include "mixerui/SmartVocalSetlistWindow.h"

#include "mixerui/MixerWindowLook.h"
#include "ui/ControlSetup.h"
#include "venue/VenueEstimate.h"

namespace
{
// headingColour tints every heading and the status line; panelColour fills each of the three
// panels that paint draws.
const juce::Colour headingColour { 0xff72c7ff }, panelColour { 0xff151e27 };

// Sets a label's text, font, colour and centred-left justification in one call;
// dontSendNotification keeps label listeners from firing while the label is set up.
void style (juce::Label& label, const juce::String& text, float height, bool bold, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
}

// Copies the host callbacks that SmartFxBatch needs. The song count is captured by value, so the
// batch sees the count fixed at construction. Any callback the host left empty stays an empty
// std::function in the hooks.
SmartFxBatch::Hooks batchHooks (int songCount, const DazodSmartVocalSetlistWindow::Callbacks& c)
{
    SmartFxBatch::Hooks h;
    h.songCount = [songCount] { return songCount; };
    h.identityAtRow = c.identityAtRow;
    h.findRow = c.findRow;
    h.songTitleForRow = c.songTitleForRow;
    h.rowHasSmartFxDesign = c.rowHasSmartFxDesign;
    h.processSong = c.processSong;
    return h;
}
} // namespace

// callbacks is declared before batch, so it is already move-constructed when batchHooks reads it;
// reading the parameter c there instead would copy moved-from, empty functions.
DazodSmartVocalSetlistWindow::DazodSmartVocalSetlistWindow (int count, juce::String singerSummary, bool ready, DazodExternalMixerKind initialKind,
                                                            Callbacks c)
    : songCount (count), singerReady (ready), callbacks (std::move (c)), batch (batchHooks (count, callbacks))
{
    setOpaque (true);
    const auto dim = [] (float a) { return juce::Colours::white.withAlpha (a); };

    style (titleLabel, "SMART FX - BATCH PROCESS SETLIST", 24.0f, true, headingColour);
    style (description, "Use the saved Smart Singer + Venue setup. Process only new songs or reprocess the whole set, then edit any song individually in Smart Mixer > Smart FX.",
           13.0f, false, dim (0.72f));
    description.setMinimumHorizontalScale (0.72f);
    style (singerHeading, "SINGER PROFILE", 13.0f, true, headingColour);
    style (singerSummaryLabel, singerSummary + (ready ? "  - READY" : ""), 14.0f, true,
           ready ? juce::Colour (0xff7be09b) : juce::Colour (0xffffcf66));
    style (mixerLabel, "Mixer for this setlist", 12.0f, true, dim (0.72f));
    mixerBox.addItem ("Midas MR / Behringer XR", 2);
    mixerBox.addItem ("Behringer FLOW 8", 3);
    // Mixer ids: 3 is FLOW 8 and 2 is the XR family. Any kind other than flow8 selects 2, matching
    // the reverse mapping in confirmSmartFxBatch.
    mixerBox.setSelectedId (initialKind == DazodExternalMixerKind::flow8 ? 3 : 2, juce::dontSendNotification);

    style (venueHeading, "USING GLOBAL SMART SINGER + VENUE SETUP", 13.0f, true, headingColour);
    style (venueLabel, "Venue", 12.0f, false, dim (0.72f));
    style (audienceLabel, "Audience", 12.0f, false, dim (0.72f));
    // Ids 1 to 4 for audience and furnishing, the same range that applyVenueControls and
    // refreshVenueSection clamp to.
    for (int id = 1; id <= 4; ++id)
    {
        audienceBox.addItem (audienceLoadName (id), id);
        furnishingBox.addItem (furnishingName (id), id);
    }
    style (furnishingLabel, "Furnishing", 12.0f, false, dim (0.72f));
    style (trimLabel, "Live Space Trim", 12.0f, false, dim (0.72f));
    trimSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    trimSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 72, 24);
    trimSlider.setRange (-6.0, 6.0, 0.1);
    trimSlider.setTextValueSuffix (" dB");
    editVenueButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17653f));
    style (venueSummary, {}, 12.0f, false, dim (0.72f));
    venueSummary.setMinimumHorizontalScale (0.7f);

    style (batchHeading, "SMART FX BATCH PROCESSING", 13.0f, true, headingColour);
    processNewToggle.setToggleState (true, juce::dontSendNotification);
    style (countsLabel, {}, 14.0f, false, dim (0.74f));
    runButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17653f));
    // STOP starts disabled and is enabled only by batchChanged while a batch is running.
    stopButton.setEnabled (false);
    viewButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1f4660));
    viewButton.setTooltip ("Open a read-only overview of every song's Smart FX design, parameters and current venue delivery.");
    progressBar.setPercentageDisplay (true);
    // The default fill is hardly lighter than the track on this dark panel (a full bar looked
    // empty); the RUN green stays dark enough for the percentage drawn over it.
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff17653f));
    style (statusLabel, {}, 13.0f, true, headingColour);
    log.setMultiLine (true, true);
    log.setReadOnly (true);
    log.setScrollbarsShown (true);
    log.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff111820));
    log.setColour (juce::TextEditor::textColourId, dim (0.84f));

    // The venue editing controls are added here too, but resized gives them empty bounds, so they
    // never appear.
    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &description, &singerHeading, &singerSummaryLabel, &mixerLabel, &mixerBox, &venueHeading,
             &venueToggle, &venueLabel, &venueBox, &audienceLabel, &audienceBox, &furnishingLabel, &furnishingBox,
             &trimLabel, &trimSlider, &editVenueButton, &venueSummary, &batchHeading, &processNewToggle, &countsLabel,
             &runButton, &stopButton, &viewButton, &progressBar, &statusLabel, &log, &closeButton })
        addAndMakeVisible (child);

    // Every venue control funnels into applyVenueControls, which ignores the changes raised while
    // refreshVenueSection is filling the controls.
    venueToggle.onClick = [this] { applyVenueControls(); };
    venueBox.onChange = [this] { applyVenueControls(); };
    audienceBox.onChange = [this] { applyVenueControls(); };
    furnishingBox.onChange = [this] { applyVenueControls(); };
    trimSlider.onValueChange = [this] { applyVenueControls(); };
    editVenueButton.onClick = [this] { if (callbacks.editVenue != nullptr) callbacks.editVenue(); };
    processNewToggle.onClick = [this] { updateSongCounts(); };
    runButton.onClick = [this] { confirmSmartFxBatch(); };
    viewButton.onClick = [this] { if (callbacks.viewResults != nullptr) callbacks.viewResults(); };
    // Only asks the batch to stop once the current song is done; the song in progress is not cut
    // short.
    stopButton.onClick = [this] { batch.stopAfterCurrentSong(); };
    closeButton.onClick = [this] { closeRequested(); };
    // What the host does not offer yet is off and says so.
    if (callbacks.viewResults == nullptr)
        ControlSetup::setNotAvailableYet (viewButton);
    if (callbacks.editVenue == nullptr)
        ControlSetup::setNotAvailableYet (editVenueButton);
    batch.onChange = [this] { batchChanged(); };
    // The design counts change when a run ends, so they are recounted here rather than on every
    // progress change.
    batch.onFinished = [this] { updateSongCounts(); };

    // Forced so the section is filled regardless of what the cache holds.
    refreshVenueSection (true);
    updateSongCounts();
    // Twice a second the timer re-reads the venue settings; see timerCallback.
    startTimerHz (2);
    setSize (980, 760);
}

DazodSmartVocalSetlistWindow::~DazodSmartVocalSetlistWindow()
{
    // Stops the timer first, so no tick can run while the members are being destroyed.
    stopTimer();
}

//==============================================================================
void DazodSmartVocalSetlistWindow::warn (const juce::String& heading, const juce::String& text)
{
    // Asynchronous, so it does not block the message thread; this window is passed as the box's
    // associated component.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, heading, text, {}, this);
}

void DazodSmartVocalSetlistWindow::confirmSmartFxBatch()
{
    // Id 3 means flow8; any other id, including 0 when nothing is selected, means xair.
    const auto kind = mixerBox.getSelectedId() == 3 ? DazodExternalMixerKind::flow8 : DazodExternalMixerKind::xair;
    // The batch decides from singer readiness, the process-new flag and the mixer kind. Only the
    // refusals and the reprocess question need a dialog here; progress is reported through
    // batch.onChange.
    switch (batch.confirm (singerReady, processNewToggle.getToggleState(), kind))
    {
        case SmartFxBatch::Confirm::singerNotReady:
            warn ("Singer Profile Not Ready", "Complete Smart Singer + Venue Setup once first, then process the setlist.");
            break;
        case SmartFxBatch::Confirm::nothingToProcess:
            warn ("Nothing To Process", "There are no songs in the current playlist.");
            break;
        case SmartFxBatch::Confirm::askReprocessAll:
        {
            // The box is asynchronous and the window may be deleted before the user answers, so
            // the callback checks a SafePointer. A result of 1 is the "Reprocess All" button;
            // Cancel or closing the box starts nothing.
            juce::Component::SafePointer<DazodSmartVocalSetlistWindow> window (this);
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Reprocess All Smart FX",
                                                "This will replace the existing automatic Smart FX designs for every song in the current playlist. Continue?",
                                                "Reprocess All", "Cancel", this,
                                                juce::ModalCallbackFunction::create ([window] (int result)
                                                {
                                                    if (auto* w = window.getComponent(); w != nullptr && result == 1)
                                                        w->batch.start();
                                                }));
            break;
        }
        case SmartFxBatch::Confirm::alreadyRunning:
        case SmartFxBatch::Confirm::nothingToDo:
        case SmartFxBatch::Confirm::started:
            break;
    }
}

void DazodSmartVocalSetlistWindow::closeRequested()
{
    // Closing is refused while a batch runs, so the batch's callbacks never outlive the window.
    if (batch.isRunning())
    {
        warn ("Setlist Processing Is Running", "Stop the batch first, or let the current song finish.");
        return;
    }
    // Ends the modal state of the hosting DialogWindow with result 0; outside a DialogWindow this
    // does nothing.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void DazodSmartVocalSetlistWindow::batchChanged()
{
    const bool running = batch.isRunning();
    runButton.setEnabled (! running);
    processNewToggle.setEnabled (! running);
    mixerBox.setEnabled (! running);
    // STOP is enabled only while running and not yet stopping, so a second press has nothing to
    // act on.
    stopButton.setEnabled (running && ! batch.isStopping());
    // progressBar holds a reference to batchProgress and reads it on its own, so assigning the
    // value is enough to move the bar.
    batchProgress = batch.getProgress();
    statusLabel.setText (batch.getStatus(), juce::dontSendNotification);
    // Resetting the text only when it differs avoids needless resets; after a reset the caret goes
    // to the end, so the newest entries stay in view.
    if (log.getText() != batch.getLog())
    {
        log.setText (batch.getLog(), false);
        log.moveCaretToEnd();
    }
}

//==============================================================================
void DazodSmartVocalSetlistWindow::updateSongCounts()
{
    // An empty rowHasSmartFxDesign counts no song as designed. Example: 12 songs with 5 designed
    // give 7 to process with the toggle on, or 12 with it off.
    int designed = 0;
    for (int row = 0; row < songCount && callbacks.rowHasSmartFxDesign != nullptr; ++row)
        designed += callbacks.rowHasSmartFxDesign (row) ? 1 : 0;
    const int toProcess = processNewToggle.getToggleState() ? juce::jmax (songCount - designed, 0) : songCount;
    countsLabel.setText (juce::String (songCount) + " songs | " + juce::String (designed) + " already designed | "
                             + juce::String (toProcess) + " to process",
                         juce::dontSendNotification);
}

void DazodSmartVocalSetlistWindow::refreshVenueSection (bool force)
{
    // Without a getter, the section keeps whatever it last showed.
    if (callbacks.getLiveSpaceSettings == nullptr)
        return;
    const auto settings = callbacks.getLiveSpaceSettings();
    // The serialised XML serves as the change key, so a refresh that is not forced returns early
    // unless some setting has changed.
    const auto text = writeLiveSpaceXml (settings);
    if (! force && text == liveSpaceXmlCache)
        return;

    // updatingControls stays true until this method returns, which keeps applyVenueControls from
    // writing back a half-filled state.
    const juce::ScopedValueSetter<bool> loading (updatingControls, true);
    liveSpaceXmlCache = text;
    liveSpace = settings;
    venueToggle.setToggleState (settings.enabled, juce::dontSendNotification);

    // Rebuilt each time, because the list of saved venues may have changed since the last refresh.
    venueBox.clear (juce::dontSendNotification);
    for (int id = 1; id <= 7; ++id)
        venueBox.addItem (venueTypeName (id), id);
    // Built-ins use ids 1 to 7, and the saved venue at index i uses 1000 + i. The first saved
    // venue whose name equals activeCustomName wins over the built-in. Example: saved venues
    // "Club" and "Hall" with active name "Hall" select 1001.
    int selected = juce::jlimit (1, 7, settings.activeBuiltInId);
    if (! settings.venues.isEmpty())
    {
        venueBox.addSeparator();
        for (int i = 0; i < settings.venues.size(); ++i)
        {
            venueBox.addItem ("Saved: " + settings.venues.getReference (i).name, 1000 + i);
            if (selected < 1000 && settings.activeCustomName.isNotEmpty() && settings.venues.getReference (i).name == settings.activeCustomName)
                selected = 1000 + i;
        }
    }
    venueBox.setSelectedId (selected, juce::dontSendNotification);
    audienceBox.setSelectedId (juce::jlimit (1, 4, settings.audienceLoadId), juce::dontSendNotification);
    furnishingBox.setSelectedId (juce::jlimit (1, 4, settings.furnishingId), juce::dontSendNotification);
    trimSlider.setValue (settings.manualTrimDb, juce::dontSendNotification);
    venueSummary.setText (describeBatchVenue (settings), juce::dontSendNotification);
}

void DazodSmartVocalSetlistWindow::applyVenueControls()
{
    if (updatingControls || callbacks.storeLiveSpaceSettings == nullptr)
        return;
    // Starts from the last loaded settings, so any fields these controls do not touch are kept.
    auto copy = liveSpace;
    copy.enabled = venueToggle.getToggleState();
    copy.audienceLoadId = juce::jlimit (1, 4, audienceBox.getSelectedId());
    copy.furnishingId = juce::jlimit (1, 4, furnishingBox.getSelectedId());
    copy.manualTrimDb = (float) trimSlider.getValue();
    const int v = venueBox.getSelectedId();
    // A saved venue sets its name and resets the built-in id to 1, while a built-in clears the
    // custom name. Any other id, such as 0 with nothing selected, leaves both unchanged.
    if (v >= 1000 && v - 1000 < copy.venues.size())
    {
        copy.activeCustomName = copy.venues.getReference (v - 1000).name;
        copy.activeBuiltInId = 1;
    }
    else if (v >= 1 && v <= 7)
    {
        copy.activeBuiltInId = v;
        copy.activeCustomName.clear();
    }
    liveSpace = copy;
    callbacks.storeLiveSpaceSettings (copy);
    // The cache is updated so the next timer tick does not treat this write as an outside change.
    // The forced refresh then re-reads what the host actually stored.
    liveSpaceXmlCache = writeLiveSpaceXml (copy);
    refreshVenueSection (true);
}

void DazodSmartVocalSetlistWindow::timerCallback()
{
    // While a batch runs, the venue section is left untouched.
    if (! batch.isRunning())
        refreshVenueSection (false);
}

//==============================================================================
void DazodSmartVocalSetlistWindow::paint (juce::Graphics& g)
{
    g.fillAll (MixerWindowLook::background);
    // The panel rectangles come from resized, so paint needs a layout pass before it draws them.
    for (const auto& panel : { singerPanel, venuePanel, batchPanel })
    {
        g.setColour (panelColour);
        g.fillRoundedRectangle (panel.toFloat(), 9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (panel.toFloat(), 9.0f, 1.0f);
    }
}

void DazodSmartVocalSetlistWindow::resized()
{
    // At the default 980 by 760, the content is 944 wide and each panel's inner row is 920. The
    // singer row therefore gives the mixer box 920 - 560 - 12 - 125 = 223.
    auto area = getLocalBounds().reduced (18);
    titleLabel.setBounds (area.removeFromTop (34));
    description.setBounds (area.removeFromTop (28));
    area.removeFromTop (8);

    singerPanel = area.removeFromTop (88);
    {
        auto r = singerPanel.reduced (12, 9);
        singerHeading.setBounds (r.removeFromTop (20));
        auto row = r.removeFromTop (36);
        singerSummaryLabel.setBounds (row.removeFromLeft (560));
        row.removeFromLeft (12);
        mixerLabel.setBounds (row.removeFromLeft (125));
        mixerBox.setBounds (row);
    }

    area.removeFromTop (10);
    venuePanel = area.removeFromTop (92);
    {
        auto r = venuePanel.reduced (12, 9);
        venueHeading.setBounds (r.removeFromTop (20));
        r.removeFromTop (4);
        venueSummary.setBounds (r.removeFromTop (48));
        // Wired, but never shown: the venue is edited in the mixer window.
        for (auto* c : std::initializer_list<juce::Component*> { &venueToggle, &venueLabel, &venueBox, &audienceLabel, &audienceBox,
                                                                 &furnishingLabel, &furnishingBox, &trimLabel, &trimSlider, &editVenueButton })
            c->setBounds ({});
    }

    area.removeFromTop (10);
    // The batch panel takes all the remaining height, and the log fills whatever is left below the
    // status line.
    batchPanel = area;
    auto r = batchPanel.reduced (12, 9);
    batchHeading.setBounds (r.removeFromTop (20));
    auto toggles = r.removeFromTop (30);
    processNewToggle.setBounds (toggles.removeFromLeft (390));
    toggles.removeFromLeft (10);
    countsLabel.setBounds (toggles);
    r.removeFromTop (6);
    auto buttons = r.removeFromTop (38);
    // With 920 inner width, RUN, STOP and VIEW plus the three gaps take 784, which leaves 136 for
    // CLOSE.
    runButton.setBounds (buttons.removeFromLeft (390));
    buttons.removeFromLeft (8);
    stopButton.setBounds (buttons.removeFromLeft (190));
    buttons.removeFromLeft (8);
    viewButton.setBounds (buttons.removeFromLeft (180));
    buttons.removeFromLeft (8);
    closeButton.setBounds (buttons);
    r.removeFromTop (8);
    progressBar.setBounds (r.removeFromTop (24));
    r.removeFromTop (4);
    statusLabel.setBounds (r.removeFromTop (28));
    r.removeFromTop (4);
    log.setBounds (r);
}
