/*
 * Edits the stems of a multitrack song in a dialog, one row per stem with name, mode, output,
 * replace, remove, gain, mute, solo and a meter. stems is the working copy and stemsAtOpen the
 * copy taken on opening. Gain, mute and solo go straight to the playing song through callbacks and
 * to the preview; adding, replacing or removing a stem, or changing its mode or output,
 * invalidates the preview and rebuilds the rows. A 30 Hz timer drives the meters; save reads the
 * rows back into stems for onSave, and the destructor undoes unsaved live changes.
 */
#include "show/MultitrackBuilderWindow.h"
#include "media/FFmpegAudioFormat.h"

#include <algorithm>

namespace
{
const juce::Colour background { 25, 25, 25 };
// Extensions the stem choosers offer, separated by semicolons as juce::FileChooser expects.
const juce::String stemPattern { "*.wav;*.mp3;*.aiff;*.flac" };
// Each row is 40 px tall with 6 px between rows, so n rows need n * 46 + 4 px in layoutStemList.
constexpr int rowHeight = 40, rowGap = 6;

// Cuts a column of the wanted width (or what is left) off the left of area.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    // Never cuts more than is left: asking for 120 from a 50 px area gives 50 and leaves the area
    // empty.
    return area.removeFromLeft (std::min (width, area.getWidth()));
}
} // namespace

// stems and stemsAtOpen start as the same list; only stems changes while the window is open.
MultitrackBuilderWindow::MultitrackBuilderWindow (juce::AudioDeviceManager& manager, const juce::Array<StemInfo>& stemsToEdit,
                                                  const juce::String& name, Callbacks callbacksToUse,
                                                  std::function<DeviceOutputs()> outputs)
    : deviceManager (manager), stems (stemsToEdit), stemsAtOpen (stemsToEdit),
      callbacks (std::move (callbacksToUse)), outputsNow (std::move (outputs)), preview (manager)
{
    // The format manager is what counts each stem file's channels.
    registerDazodAudioFormats (formatManager);
    // The preview tells the owner before it starts, through onPreviewStarting when one is set.
    preview.onStarting = [this]
    {
        if (callbacks.onPreviewStarting != nullptr)
            callbacks.onPreviewStarting();
    };

    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameEditor.setText (builderSaveName (name), false);

    stemViewport.setViewedComponent (&stemList, false);
    stemViewport.setScrollBarsShown (true, true, false, false);
    stemViewport.setScrollBarThickness (12);
    stemViewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff4b5563));
    stemViewport.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff4b5563));

    previewButton.setTooltip ("Audition the current unsaved multitrack without changing the setlist.");
    pauseButton.setTooltip ("Pause the multitrack audition at its current position.");
    stopButton.setTooltip ("Stop the audition and return it to the beginning.");

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &nameLabel, &nameEditor, &stemViewport })
        addAndMakeVisible (c);
    for (auto* b : { &addStemButton, &previewButton, &pauseButton, &stopButton, &saveButton, &cancelButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // Rows are built before setSize so the first resized lays them out.
    rebuildStemRows();
    updatePreviewButtons();
    // The timer drives the meters and notices when the preview reaches its end.
    startTimerHz (30);
    setSize (defaultWidth, defaultHeight);
}

MultitrackBuilderWindow::~MultitrackBuilderWindow()
{
    // The timer stops first so no callback reads the rows or the preview while they go; resetting
    // chooser drops any chooser still open.
    stopTimer();
    preview.stop();
    chooser.reset();

    // Live changes made to the playing song while editing are undone unless saved; solo is
    // never saved, so it always ends with the window.
    if (! saved && callbacks.onStemGainChanged != nullptr)
    {
        // Gain and mute are set back by the position each stem had at opening.
        for (int i = 0; i < stemsAtOpen.size(); ++i)
        {
            const auto& stem = stemsAtOpen.getReference (i);
            callbacks.onStemGainChanged (i, stem, stem.gainDb);
            if (callbacks.onStemMuteChanged != nullptr)
                callbacks.onStemMuteChanged (i, stem, stem.muted);
        }
    }
    // Solo is cleared whether or not the window saved.
    clearLiveSolo();
}

// Solo off is sent for each stem of the opening list, by its position then.
void MultitrackBuilderWindow::clearLiveSolo()
{
    if (callbacks.onStemSoloChanged != nullptr)
        for (int i = 0; i < stemsAtOpen.size(); ++i)
            callbacks.onStemSoloChanged (i, stemsAtOpen.getReference (i), false);
}

DeviceOutputs MultitrackBuilderWindow::currentOutputs() const
{
    // The outputs provider, when one was given, is asked each time; otherwise the device manager's
    // current outputs are used.
    return outputsNow != nullptr ? outputsNow() : DeviceOutputs::of (deviceManager);
}

//==============================================================================
void MultitrackBuilderWindow::rebuildStemRows()
{
    // A rebuild clears solo, on the playing song too.
    if (std::any_of (stems.begin(), stems.end(), [] (const StemInfo& s) { return s.soloed; }))
        clearLiveSolo();
    // Old rows go before new ones are made, so rows[i] always belongs to stems[i].
    rows.clear();
    for (int i = 0; i < stems.size(); ++i)
    {
        auto& stem = stems.getReference (i);
        auto* row = rows.add (new StemRow());
        // The channel count is read from the file on each rebuild and decides both the mode list
        // and the output plan.
        row->channels = stemChannelCount (formatManager, stem.path);

        // A stem with no name shows its file name without extension.
        row->nameLabel.setText (stem.name.isNotEmpty() ? stem.name : stem.path.getFileNameWithoutExtension(),
                                juce::dontSendNotification);
        row->nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
        row->nameLabel.setTooltip (stem.path.getFullPathName());

        // The output list may switch a stereo stem to a downmix, which the mode list then shows.
        fillOutputCombo (*row, stem);
        fillModeCombo (*row, stem);

        auto& slider = row->gainSlider;
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // Gain runs from -60 to +12 dB in 0.1 dB steps.
        slider.setRange (-60.0, 12.0, 0.1);
        slider.setValue (stem.gainDb, juce::dontSendNotification);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 68, 22);
        slider.setTextValueSuffix (" dB");
        slider.setDoubleClickReturnValue (true, 0.0);
        slider.setTooltip ("Independent volume for this stem. Double-click for 0 dB.");

        row->muteToggle.setToggleState (stem.muted, juce::dontSendNotification);
        row->muteToggle.setTooltip ("Mute this stem. Mute is saved with the song.");
        stem.soloed = false;   // a rebuild clears solo
        row->soloToggle.setToggleState (false, juce::dontSendNotification);
        row->soloToggle.setTooltip ("Solo this stem. Solo is session-only and is not saved.");
        row->meter.setTooltip ("Live post-gain level for this stem.");

        // Each row's callbacks capture its index, which is why any change to the stem list
        // rebuilds every row.
        wireRow (*row, i);
        for (auto* c : std::initializer_list<juce::Component*> { &row->nameLabel, &row->modeBox, &row->outputBox,
                                                                 &row->replaceButton, &row->removeButton, &row->gainSlider,
                                                                 &row->muteToggle, &row->soloToggle, &row->meter })
            stemList.addAndMakeVisible (c);
    }

    updatePreviewButtons();
    // resized lays the list out again, its height following the new row count.
    resized();
}

void MultitrackBuilderWindow::fillModeCombo (StemRow& row, const StemInfo& stem)
{
    auto& box = row.modeBox;
    box.clear (juce::dontSendNotification);
    // Only a multichannel file may choose, with item 2 as the downmix; a mono file gets one
    // disabled item and stem.mono is left as it is.
    if (row.channels > 1)
    {
        box.addItem ("Stereo Pair", 1);
        box.addItem ("Mono Downmix", 2);
        box.setSelectedId (stem.mono ? 2 : 1, juce::dontSendNotification);
        box.setEnabled (true);
        box.setTooltip ("Stereo Pair preserves left/right on two consecutive outputs. Mono Downmix combines the "
                        "complete stem into one selected output.");
    }
    else
    {
        box.addItem ("Mono", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setEnabled (false);
        box.setTooltip ("This source file is mono and uses one selected output.");
    }
}

void MultitrackBuilderWindow::fillOutputCombo (StemRow& row, StemInfo& stem)
{
    // The plan may move the output or turn a stereo stem into a downmix; both go back into the
    // stem so it matches what the list shows.
    const auto plan = planBuilderOutputs (currentOutputs(), row.channels, stem.outputChannel, stem.mono);
    auto& box = row.outputBox;
    box.clear (juce::dontSendNotification);
    for (const auto& item : plan.items)
        box.addItem (item.text, item.id);
    box.setSelectedId (plan.selectedId, juce::dontSendNotification);
    box.setEnabled (plan.enabled);
    stem.outputChannel = plan.outputChannel;
    stem.mono = plan.mono;
}

void MultitrackBuilderWindow::wireRow (StemRow& row, int i)
{
    juce::Component::SafePointer<MultitrackBuilderWindow> self (this);
    // r and i stay valid for the row's life, as every rebuild makes the callbacks again.
    auto* r = &row;

    row.modeBox.onChange = [this, r, i]
    {
        auto& stem = stems.getReference (i);
        // Mono only for a multichannel file with item 2 chosen.
        stem.mono = r->channels > 1 && r->modeBox.getSelectedId() == 2;
        // Outputs are planned again first because the plan may change mono, which the mode list
        // then shows.
        fillOutputCombo (*r, stem);
        fillModeCombo (*r, stem);
        invalidatePreview();
        resized();
    };
    row.outputBox.onChange = [this, r, i]
    {
        // A list without a device or outputs is off, and its item is no output.
        if (r->outputBox.isEnabled())
            stems.getReference (i).outputChannel = r->outputBox.getSelectedId() - 1;
        invalidatePreview();
    };
    row.gainSlider.onValueChange = [this, r, i]
    {
        auto& stem = stems.getReference (i);
        // Gain, mute and solo change the preview in place, without invalidating it.
        stem.gainDb = (float) r->gainSlider.getValue();
        if (callbacks.onStemGainChanged != nullptr)
            callbacks.onStemGainChanged (i, stem, stem.gainDb);
        preview.setStemGain (i, stem);
    };
    row.muteToggle.onClick = [this, r, i]
    {
        auto& stem = stems.getReference (i);
        stem.muted = r->muteToggle.getToggleState();
        if (callbacks.onStemMuteChanged != nullptr)
            callbacks.onStemMuteChanged (i, stem, stem.muted);
        preview.setStemMute (i, stem);
    };
    row.soloToggle.onClick = [this, r, i]
    {
        auto& stem = stems.getReference (i);
        // Solo goes live and to the preview but is never saved.
        stem.soloed = r->soloToggle.getToggleState();
        if (callbacks.onStemSoloChanged != nullptr)
            callbacks.onStemSoloChanged (i, stem, stem.soloed);
        preview.setStemSolo (i, stem);
    };
    row.replaceButton.onClick = [this, i]
    {
        // The stem at position i gets the chosen file once the chooser returns.
        chooseFile ("Choose replacement stem", [this, i] (const juce::File& file) { replaceStemFile (i, file); });
    };
    // The rows are rebuilt on a removal: not from inside the button's own click.
    row.removeButton.onClick = [self, i]
    {
        juce::MessageManager::callAsync ([self, i]
        {
            // A window closed before the call runs gives a null pointer, and nothing is removed.
            if (auto* window = self.getComponent())
                window->removeStem (i);
        });
    };
}

//==============================================================================
void MultitrackBuilderWindow::chooseFile (const juce::String& title, std::function<void (const juce::File&)> onChosen)
{
    // The chooser is held in a member so it lives while open asynchronously; a new call replaces
    // it.
    chooser = std::make_unique<juce::FileChooser> (title, juce::File(), stemPattern, true);
    juce::Component::SafePointer<MultitrackBuilderWindow> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self, onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
    {
        // A cancelled chooser gives an empty File and a closed window a null self; neither reaches
        // onChosen.
        if (self != nullptr && fc.getResult() != juce::File())
            onChosen (fc.getResult());
    });
}

void MultitrackBuilderWindow::addStemFile (const juce::File& file)
{
    // A chosen path that is not an existing file adds nothing.
    if (! file.existsAsFile())
        return;
    stems.add (makeStemForFile (file, currentOutputs(), stems.size()));
    invalidatePreview();
    rebuildStemRows();
}

void MultitrackBuilderWindow::replaceStemFile (int index, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (index, stems.size()) || ! file.existsAsFile())
        return;
    auto& stem = stems.getReference (index);
    stem.path = file;
    // Replacing the file also replaces the stem's name with the new file's name.
    stem.name = file.getFileNameWithoutExtension();
    invalidatePreview();
    rebuildStemRows();
}

void MultitrackBuilderWindow::removeStem (int index)
{
    if (! juce::isPositiveAndBelow (index, stems.size()))
        return;
    // Later stems move down one place; the rebuild gives their rows the new indices.
    stems.remove (index);
    invalidatePreview();
    rebuildStemRows();
}

//==============================================================================
void MultitrackBuilderWindow::invalidatePreview()
{
    // Any change to the stem list or routing marks the preview stale and refreshes the buttons.
    preview.invalidate();
    updatePreviewButtons();
}

void MultitrackBuilderWindow::updatePreviewButtons()
{
    const bool any = ! stems.isEmpty();
    // Preview is off while playing and reads Resume when paused; Pause needs playing, Stop needs
    // playing or paused, and all need at least one stem.
    previewButton.setEnabled (any && ! preview.isPlaying());
    previewButton.setButtonText (preview.isPaused() ? "Resume" : "Preview");
    pauseButton.setEnabled (any && preview.isPlaying());
    stopButton.setEnabled (any && (preview.isPlaying() || preview.isPaused()));
}

void MultitrackBuilderWindow::buttonClicked (juce::Button* button)
{
    if (button == &addStemButton)
    {
        chooseFile ("Choose audio stem", [this] (const juce::File& file) { addStemFile (file); });
        return;
    }
    if (button == &saveButton)
    {
        save();
        return;
    }
    if (button == &cancelButton)
    {
        cancel();
        return;
    }

    // The preview plays the current working stems, unsaved changes included.
    if (button == &previewButton)
        preview.play (stems);
    else if (button == &pauseButton)
        preview.pause();
    else if (button == &stopButton)
        preview.stop();
    updatePreviewButtons();
}

void MultitrackBuilderWindow::timerCallback()
{
    // A true result from stopAtEnd refreshes the buttons.
    if (preview.stopAtEnd())
        updatePreviewButtons();

    for (int i = 0; i < rows.size(); ++i)
    {
        float level = 0.0f;
        if (juce::isPositiveAndBelow (i, stems.size()))
        {
            const auto& stem = stems.getReference (i);
            // A level from the preview wins; otherwise the playing song's level is asked for, and
            // 0 is shown without either.
            if (const auto previewLevel = preview.getStemLevel (i, stem))
                level = *previewLevel;
            else if (callbacks.getLiveStemLevel != nullptr)
                level = callbacks.getLiveStemLevel (i, stem);
        }
        level = juce::jlimit (0.0f, 1.0f, level);

        auto& meter = rows[i]->meter;
        // Repaints only on a change above 0.002, so steady meters are not repainted 30 times a
        // second.
        if (std::abs (meter.level - level) > 0.002f)
        {
            meter.level = level;
            meter.repaint();
        }
    }
}

//==============================================================================
void MultitrackBuilderWindow::save()
{
    // The loop stops at the shorter of rows and stems.
    for (int i = 0; i < rows.size() && i < stems.size(); ++i)
    {
        auto& stem = stems.getReference (i);
        const auto& row = *rows[i];
        // An output list without a device or outputs stores "not routed", never output 1.
        stem.outputChannel = row.outputBox.isEnabled() ? row.outputBox.getSelectedId() - 1 : -1;
        // Gain, mute and mode come from the controls, and solo is always stored off.
        stem.gainDb = (float) row.gainSlider.getValue();
        stem.muted = row.muteToggle.getToggleState();
        stem.soloed = false;
        stem.mono = row.channels > 1 && row.modeBox.getSelectedId() == 2;
    }

    // saved is set before onSave and closing, so the destructor keeps the live gain and mute.
    saved = true;
    if (callbacks.onSave != nullptr)
        callbacks.onSave (builderSaveName (nameEditor.getText()), stems);
    // Result 1 marks a save and 0 a cancel.
    closeDialog (1);
}

void MultitrackBuilderWindow::cancel() { closeDialog (0); }

void MultitrackBuilderWindow::closeDialog (int result)
{
    // The dialog goes from the message loop once its modal state ends.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

//==============================================================================
void MultitrackBuilderWindow::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void MultitrackBuilderWindow::HorizontalLevelMeter::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> outer (b.getX() + 1.0f, b.getY() + 1.0f, std::max (0.0f, b.getWidth() - 2.0f),
                                        std::max (0.0f, b.getHeight() - 2.0f));
    g.setColour (juce::Colour (0xff090d12));
    g.fillRoundedRectangle (outer, 3.0f);
    g.setColour (juce::Colour (0xff4b5563));
    g.drawRoundedRectangle (outer, 3.0f, 1.0f);

    // Level to dB with a -60 dB floor: 0.5 gives -6.02 dB, fraction 0.9 and green, as it is not
    // above -6; 0.9 gives -0.92 dB and orange.
    const float db = level > 0.0f ? std::max (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
    const float fraction = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
    const auto colour = db > -0.2f ? juce::Colour (0xffef4444)
                      : db > -2.0f ? juce::Colour (0xffff8a00)
                      : db > -6.0f ? juce::Colour (0xfffacc15)
                                   : juce::Colour (0xff22c55e);
    // The bar sits 2 px inside the frame and is not drawn when narrower than half a pixel.
    const float width = std::max (0.0f, outer.getWidth() - 4.0f) * fraction;
    if (width > 0.5f)
    {
        g.setColour (colour);
        g.fillRoundedRectangle ({ b.getX() + 3.0f, b.getY() + 3.0f, width, std::max (0.0f, outer.getHeight() - 4.0f) }, 2.0f);
    }
}

void MultitrackBuilderWindow::resized()
{
    auto area = getLocalBounds().reduced (16);
    // Keeps the size at 0 or more in a very small window.
    area.setSize (std::max (0, area.getWidth()), std::max (0, area.getHeight()));

    titleLabel.setBounds (area.removeFromTop (std::min (36, area.getHeight())));
    auto nameRow = area.removeFromTop (std::min (32, area.getHeight()));
    nameLabel.setBounds (takeLeft (nameRow, 140));
    nameEditor.setBounds (nameRow);
    area.removeFromTop (std::min (12, area.getHeight()));

    // The button row is taken from the bottom first, so the viewport gets all the height in
    // between.
    auto buttons = area.removeFromBottom (std::min (38, area.getHeight()));
    stemViewport.setBounds (area);

    // Buttons run left to right with fixed gaps; any that do not fit get zero width.
    addStemButton.setBounds (takeLeft (buttons, 120));
    takeLeft (buttons, 10);
    previewButton.setBounds (takeLeft (buttons, 92));
    takeLeft (buttons, 6);
    pauseButton.setBounds (takeLeft (buttons, 78));
    takeLeft (buttons, 6);
    stopButton.setBounds (takeLeft (buttons, 72));
    takeLeft (buttons, 14);
    saveButton.setBounds (takeLeft (buttons, 160));
    takeLeft (buttons, 10);
    cancelButton.setBounds (takeLeft (buttons, 100));

    layoutStemList();
}

void MultitrackBuilderWindow::layoutStemList()
{
    // The list is never narrower than 1140 px, so the columns keep their widths and a narrow
    // window scrolls sideways; the fixed columns take 1004 px, leaving the meter column 132 px at
    // that width.
    const int listWidth = std::max (1140, stemViewport.getWidth() - stemViewport.getScrollBarThickness());
    // At least the viewport's height; three rows need 3 * 46 + 4 = 142 px.
    const int listHeight = std::max (stemViewport.getHeight(), rows.size() * (rowHeight + rowGap) + 4);
    stemList.setSize (listWidth, listHeight);

    auto area = juce::Rectangle<int> (2, 2, std::max (0, listWidth - 4), std::max (0, listHeight - 4));
    for (auto* row : rows)
    {
        // Rows past the list's height get zero height.
        auto r = area.removeFromTop (std::min (rowHeight, area.getHeight()));
        area.removeFromTop (std::min (rowGap, area.getHeight()));
        const int h = r.getHeight();

        auto place = [h] (juce::Component& c, juce::Rectangle<int> column)
        {
            // Controls are inset 3 px at the sides and 2 px at top and bottom; toggles 2 px and 4
            // px.
            c.setBounds (column.getX() + 3, column.getY() + 2, std::max (0, column.getWidth() - 6), std::max (0, h - 4));
        };
        auto placeToggle = [h] (juce::Component& c, juce::Rectangle<int> column)
        {
            c.setBounds (column.getX() + 2, column.getY() + 4, std::max (0, column.getWidth() - 4), std::max (0, h - 8));
        };

        place (row->nameLabel, takeLeft (r, 245));
        place (row->modeBox, takeLeft (r, 145));
        place (row->outputBox, takeLeft (r, 180));
        place (row->replaceButton, takeLeft (r, 90));
        place (row->removeButton, takeLeft (r, 90));
        place (row->gainSlider, takeLeft (r, 170));
        placeToggle (row->muteToggle, takeLeft (r, 42));
        placeToggle (row->soloToggle, takeLeft (r, 42));
        // The meter takes the rest of the row, 18 px tall in a 40 px row.
        row->meter.setBounds (r.getX() + 5, r.getY() + 11, std::max (0, r.getWidth() - 10), std::max (0, h - 22));
    }
}
