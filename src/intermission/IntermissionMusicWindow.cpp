/*
 * Builds the Intermission Music window and its content component in two modes: a compact form with
 * transport, talk-over and playlist selection, and a full playlist editor with a track list,
 * toolbars and a four-tab settings panel. The content is the list's model and reads the
 * controller's playlist on every call, so changes show only after updateContent or repaint.
 * Buttons call the controller directly. Playlist edits are refused while music is active, or
 * reported from the controller's EditResult through tell. File choosers run asynchronously, so
 * their callbacks check that the component or controller still exists and recheck the playing
 * state.
 */
#include "intermission/IntermissionMusicWindow.h"

// The Intermission Music window: its controls, layout, list and playlist edits. The status and
// settings are in IntermissionMusicStatus.cpp, the selected-track panel in IntermissionMusicTrack.cpp.

namespace
{
const juce::Colour background (0xff0d1218);

void styleLabel (juce::Label& label, const juce::String& text, float size, bool bold, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (size, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
}

void styleValueSlider (juce::Slider& slider, double lo, double hi, double step, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The value box sits to the right of the track, 66 by 20 pixels, and can be typed into.
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 66, 20);
    slider.setTextBoxIsEditable (true);
    slider.setRange (lo, hi, step);
    slider.setTextValueSuffix (suffix);
}

// A blank title falls back to the file name without its extension.
juce::String titleOf (const IntermissionTrack& t)
{
    return t.title.isNotEmpty() ? t.title : juce::File (t.filePath).getFileNameWithoutExtension();
}
}

juce::String intermissionRowText (int row, const IntermissionTrack& t)
{
    // Rows are numbered from 1. A track at row 0 titled Song, with 120 BPM, -14.2 LUFS and +0.2 dB
    // gain, reads: 1. Song   [120.0 BPM]   [-14.2 LUFS | +0.2 dB].
    auto text = juce::String (row + 1) + ". " + titleOf (t);
    if (t.unavailable)
        text << "   [file missing]";
    // A stored positive BPM is shown whatever the tempo state; the detecting and failed tags
    // appear only when there is none.
    if (t.bpm > 0.0)
        text << "   [" << juce::String (t.bpm, 1) << " BPM]";
    else if (t.bpmState == IntermissionTempoState::detecting)
        text << "   [analysing BPM...]";
    else if (t.bpmState == IntermissionTempoState::failed)
        text << "   [Tap BPM]";

    // An analysis in progress hides the measured loudness tag until it finishes.
    if (t.analysisState == IntermissionAnalysisState::analysing)
        text << "   [analysing audio...]";
    else if (t.hasMeasuredLUFS)
        text << "   [" << juce::String (t.measuredLUFS, 1) << " LUFS | " << (t.trackGainDb >= 0.0f ? "+" : "")
             << juce::String (t.trackGainDb, 1) << " dB]";

    // Any cue type other than none, program change and control change is labelled Note.
    if (t.cue.type != LightingRouteMessage::none)
        text << "   | " << (t.cue.type == LightingRouteMessage::programChange   ? "PC "
                            : t.cue.type == LightingRouteMessage::controlChange ? "CC "
                                                                                : "Note ") << t.cue.number;
    if (! t.midiEvents.empty())
        text << "   | " << (int) t.midiEvents.size() << " MIDI events";
    return text;
}

//==============================================================================
IntermissionMusicWindow::IntermissionMusicWindow (IntermissionController& c, IntermissionWindowHost host, bool form)
    : juce::DocumentWindow ("Dazod - Intermission Music", juce::Colour (0xff111820), juce::DocumentWindow::closeButton, true),
      showForm (form)
{
    // The window owns its content. The form is fixed-size and opens at 700 by 410, while the
    // editor can be resized between 860 by 640 and 1500 by 1100 and opens at 1080 by 800.
    setUsingNativeTitleBar (true);
    content = new IntermissionMusicContent (c, std::move (host), form);
    setContentOwned (content, false);
    setResizable (! form, ! form);
    if (form)
        setResizeLimits (560, 360, 960, 700);
    else
        setResizeLimits (860, 640, 1500, 1100);
    centreWithSize (form ? 700 : 1080, form ? 410 : 800);
}

IntermissionMusicWindow::~IntermissionMusicWindow()
{
    // clearContentComponent removes the owned content and deletes it, so its destructor flushes
    // pending edits while the window still exists.
    clearContentComponent();
}

//==============================================================================
IntermissionMusicContent::IntermissionMusicContent (IntermissionController& c, IntermissionWindowHost h, bool form)
    : controller (c), host (std::move (h)), showForm (form)
{
    const auto white = [] (float a) { return juce::Colours::white.withAlpha (a); };
    // The list calls back into this object for rows and painting; the destructor detaches it
    // again.
    playlistBox.setModel (this);
    styleLabel (title, form ? "Intermission Music" : "Intermission Music - Playlist Editor", 20.0f, true, juce::Colours::white);
    styleLabel (playlistLabel, "Playlist: " + controller.getSettings().name, 14.0f, false, white (0.76f));
    styleLabel (currentLabel, "Current: -", 15.0f, true, juce::Colour (0xff49b6ff));
    styleLabel (upNextLabel, "Up Next: -", 13.0f, false, white (0.72f));
    styleLabel (elapsedLabel, "0:00", 12.5f, false, white (0.74f));
    styleLabel (lengthLabel, "0:00", 12.5f, false, white (0.74f));
    elapsedLabel.setJustificationType (juce::Justification::centredRight);
    lengthLabel.setJustificationType (juce::Justification::centredLeft);
    talkOverButton.setTooltip ("Quickly duck Intermission Music for an announcement.");

    positionSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    positionSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    positionSlider.setRange (0.0, 1.0, 0.001);

    selectPlaylistButton.onClick = [this] { choosePlaylistToLoad(); };
    // One button toggles: it fades out when music is active, and otherwise starts with index -1.
    startButton.onClick = [this]
    {
        if (controller.isActive())
            controller.fadeOutIntermission();
        else
            controller.startIntermission (-1);
    };
    pauseButton.onClick = [this] { controller.togglePause(); refreshStatus(); };
    previousButton.onClick = [this] { previous(); };
    nextButton.onClick = [this] { controller.skipToNextTrack(); };
    talkOverButton.onClick = [this] { controller.toggleTalkOver(); refreshStatus(); };
    // Dragging is flagged, and the player's current track index is kept for seekFromSlider when
    // the drag ends.
    positionSlider.onDragStart = [this]
    {
        positionDragging = true;
        dragTrack = controller.getPlayer().getCurrentTrackIndex();
    };
    positionSlider.onDragEnd = [this] { seekFromSlider(); };
    // Pending edits are flushed before hiding; the window is only made invisible, not deleted.
    closeButton.onClick = [this]
    {
        flushPendingEdits();
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setVisible (false);
    };

    for (auto* control : std::initializer_list<juce::Component*> { &title, &playlistLabel, &currentLabel, &upNextLabel, &selectPlaylistButton,
                                                                   &previousButton, &startButton, &pauseButton, &nextButton, &talkOverButton,
                                                                   &closeButton, &positionSlider, &elapsedLabel, &lengthLabel })
        addAndMakeVisible (*control);
    // Talk Over appears only in the form. The editor controls are built only in full mode, before
    // refreshFromSettings fills the controls and the 5 Hz timer starts.
    talkOverButton.setVisible (form);
    if (! form)
        buildPlaylistEditor();
    refreshFromSettings();
    startTimerHz (5);
}

IntermissionMusicContent::~IntermissionMusicContent()
{
    // Pending text is flushed first so typing in progress reaches the controller. The timer is
    // then stopped, the list drops its model, and the viewport releases settingsArea without
    // deleting it, since settingsArea is a member.
    flushPendingEdits();
    stopTimer();
    playlistBox.setModel (nullptr);
    settingsViewport.setViewedComponent (nullptr, false);
}

void IntermissionMusicContent::setUpCueRow (CueRow& row, const juce::String& route, const juce::String& type,
                                            const juce::String& number, const juce::String& value)
{
    row.routeLabel.setText (route, juce::dontSendNotification);
    row.typeLabel.setText (type, juce::dontSendNotification);
    row.numberLabel.setText (number, juce::dontSendNotification);
    row.valueLabel.setText (value, juce::dontSendNotification);
    // Type items get ids 1 to 4 in the order loadCueEditorRow and readCueEditorRow assume, where
    // id = type + 1; route items are not added here.
    for (auto* box : { &row.typeBox })
    {
        box->addItem ("Off", 1);
        box->addItem ("Program Change", 2);
        box->addItem ("Control Change", 3);
        box->addItem ("Note", 4);
    }
    // Only digits are accepted, at most three, so 0..999 can be typed, and readCueEditorRow clamps
    // the value to 127.
    for (auto* editor : { &row.numberEditor, &row.valueEditor })
        editor->setInputRestrictions (3, "0123456789");
}

void IntermissionMusicContent::buildPlaylistEditor()
{
    // Ranges: fade 0.5..15 s in 0.5 steps, master volume -36..+6 dB, talk-over level -30..-6 dB in
    // 1 dB steps, track gain -24..+12 dB in 0.1 steps.
    styleValueSlider (fadeSlider, 0.5, 15.0, 0.5, " sec");
    styleValueSlider (volumeSlider, -36.0, 6.0, 0.5, " dB");
    styleValueSlider (talkLevelSlider, -30.0, -6.0, 1.0, " dB");
    styleValueSlider (gainSlider, -24.0, 12.0, 0.1, " dB");
    gainSlider.setTooltip ("Automatically calculated from the selected track's LUFS measurement. Drag to fine-tune manually.");
    analyseSelectedButton.setTooltip ("Analyse the selected Intermission track's BPM, LUFS, peak level and start/end silence.");
    // The LUFS target may carry a minus sign and decimals, up to six characters, as in -14.0; the
    // BPM editor accepts no minus.
    targetEditor.setInputRestrictions (6, "-0123456789.");
    bpmEditor.setInputRestrictions (6, "0123456789.");
    // Strength item ids are the percentages themselves: 4, 6 and 8.
    strengthBox.addItem ("Gentle +/-4%", 4);
    strengthBox.addItem ("Standard +/-6%", 6);
    strengthBox.addItem ("Strong +/-8%", 8);

    fadeLabel.setText ("Fade time:", juce::dontSendNotification);
    volumeLabel.setText ("Master volume:", juce::dontSendNotification);
    talkLevelLabel.setText ("Talk Over level:", juce::dontSendNotification);
    targetLabel.setText ("Target LUFS:", juce::dontSendNotification);
    strengthLabel.setText ("Strength:", juce::dontSendNotification);
    bpmLabel.setText ("BPM:", juce::dontSendNotification);
    gainLabel.setText ("LUFS gain:", juce::dontSendNotification);
    styleLabel (tempoSummary, {}, 12.5f, true, juce::Colour (0xff49b6ff));
    styleLabel (tabHeader, "Global Audio & Playback", 16.0f, true, juce::Colours::white);
    styleLabel (trackAudioHeader, "Selected Track Audio & BPM", 15.0f, true, juce::Colours::white);
    styleLabel (bpmStatusLabel, {}, 12.0f, false, juce::Colours::white.withAlpha (0.62f));
    styleLabel (analysisLabel, {}, 12.0f, false, juce::Colours::white.withAlpha (0.70f));
    styleLabel (trackLightingHeader, "Selected Track Lighting Cue", 14.0f, true, juce::Colours::white);
    styleLabel (startCueHeader, "Global Intermission Start Cue", 14.0f, true, juce::Colours::white);
    styleLabel (stopCueHeader, "Global Intermission Stop Cue", 14.0f, true, juce::Colours::white);
    for (auto* label : { &tempoSummary, &bpmStatusLabel, &analysisLabel })
        label->setJustificationType (juce::Justification::topLeft);

    setUpCueRow (trackCueRow, "Lighting route:", "Cue type:", "Number:", "Value/velocity:");
    setUpCueRow (startCueRow, "Route:", "Type:", "Number:", "Value:");
    setUpCueRow (stopCueRow, "Route:", "Type:", "Number:", "Value:");

    for (auto* c : std::initializer_list<juce::Component*> { &playlistBox, &importButton, &saveButton, &loadButton, &analyseAllButton,
                                                             &clearButton, &deleteButton, &moveUpButton, &moveDownButton, &playSelectedButton,
                                                             &stopButton, &settingsViewport })
        addAndMakeVisible (*c);
    playlistBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff111820));
    playlistBox.setRowHeight (28);
    settingsViewport.setScrollBarsShown (true, false);
    settingsViewport.setScrollBarThickness (12);
    settingsViewport.setViewedComponent (&settingsArea, false);

    for (auto& b : tabButtons)
        settingsArea.addAndMakeVisible (b);
    settingsArea.addAndMakeVisible (tabHeader);
    // Every tab's controls are added hidden, and showSettingsTabControls later makes only the
    // selected tab's visible; the same tabControls lists drive both steps.
    for (int tab = 0; tab < 4; ++tab)
        for (auto* c : tabControls (tab))
            settingsArea.addChildComponent (c);

    // Handlers: each returns at once while the window loads its own controls.
    for (int tab = 0; tab < 4; ++tab)
        tabButtons[tab].onClick = [this, tab] { selectSettingsTab (tab); };
    importButton.onClick = [this] { importMusic(); };
    saveButton.onClick = [this] { choosePlaylistToSave(); };
    // Load also asks for music to be stopped, and choosePlaylistToLoad checks again.
    loadButton.onClick = [this] { if (ensureIntermissionStopped()) choosePlaylistToLoad(); };
    // One method serves both analysis buttons; while an analysis runs, pressing either one cancels
    // it.
    analyseAllButton.onClick = [this] { analyseAll (false); };
    analyseSelectedButton.onClick = [this] { analyseAll (true); };
    clearButton.onClick = [this] { clearPlaylist(); };
    deleteButton.onClick = [this] { removeSelectedTrack(); };
    moveUpButton.onClick = [this] { moveSelectedTrack (-1); };
    moveDownButton.onClick = [this] { moveSelectedTrack (1); };
    playSelectedButton.onClick = [this] { startSelected(); };
    stopButton.onClick = [this] { controller.fadeOutIntermission(); };
    clearAutomationButton.onClick = [this] { clearAutomation(); };
    recordLightingButton.onClick = [this] { toggleLightingRecording(); };
    // Detection is started for the selected track with true as its second argument; with no
    // selection, nothing happens.
    detectBpmButton.onClick = [this]
    {
        if (auto* t = selectedTrack())
            controller.startBpmJob (t->id, true);
    };
    tapBpmButton.onClick = [this] { tapBpm(); };
    // All toggles, the sliders and the strength box go through the same applyGlobalAudio handler.
    for (auto* toggle : { &crossfadeToggle, &skipSilenceToggle, &shuffleToggle, &tempoMatchToggle, &bridgeToggle })
        toggle->onClick = [this] { applyGlobalAudio(); };
    for (auto* slider : { &fadeSlider, &volumeSlider, &talkLevelSlider })
        slider->onValueChange = [this] { applyGlobalAudio(); };
    strengthBox.onChange = [this] { applyGlobalAudio(); };
    // An editor's change message arrives from the message loop, maybe after flushPendingEdits
    // applied it or the panel reloaded: only a text not applied yet is applied.
    targetEditor.onTextChange = [this] { if (isPending (targetEditor)) applyTargetLufs(); };
    bpmEditor.onTextChange = [this] { if (isPending (bpmEditor)) applyTypedBpm(); };
    gainSlider.onValueChange = [this] { applyGain(); };

    // Chained assignment gives both boxes the same handler.
    trackCueRow.routeBox.onChange = trackCueRow.typeBox.onChange = [this] { applySelectedTrackCueRow(); };
    // Either cue editor applies the whole row when either of the two has pending text.
    trackCueRow.numberEditor.onTextChange = trackCueRow.valueEditor.onTextChange = [this]
    {
        if (isPending (trackCueRow.numberEditor) || isPending (trackCueRow.valueEditor))
            applySelectedTrackCueRow();
    };
    // start and row are captured per row, so one lambda body serves both the start cue and the
    // stop cue.
    for (auto* row : { &startCueRow, &stopCueRow })
    {
        const bool start = row == &startCueRow;
        row->routeBox.onChange = row->typeBox.onChange = [this, start] { applyGlobalCueRow (start); };
        row->numberEditor.onTextChange = row->valueEditor.onTextChange = [this, start, row]
        {
            if (isPending (row->numberEditor) || isPending (row->valueEditor))
                applyGlobalCueRow (start);
        };
    }

    for (auto* label : { &fadeLabel, &volumeLabel, &talkLevelLabel, &targetLabel, &strengthLabel, &bpmLabel, &gainLabel,
                         &trackCueRow.routeLabel, &trackCueRow.typeLabel, &trackCueRow.numberLabel, &trackCueRow.valueLabel,
                         &startCueRow.routeLabel, &startCueRow.typeLabel, &startCueRow.numberLabel, &startCueRow.valueLabel,
                         &stopCueRow.routeLabel, &stopCueRow.typeLabel, &stopCueRow.numberLabel })
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.74f));
    stopCueRow.valueLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.74f));
    // Selecting tab 0 sets visibility and lays out the panel once, at build time.
    selectSettingsTab (0);
}

std::vector<juce::Component*> IntermissionMusicContent::tabControls (int tab)
{
    // Lists the components of each settings tab, rebuilt on every call. Tab 2 is its header, the
    // track cue row and the two automation buttons; any tab of 3 or more gets both global cue rows
    // with their headers.
    const auto row = [] (CueRow& r) { return std::vector<juce::Component*> { &r.routeLabel, &r.routeBox, &r.typeLabel, &r.typeBox,
                                                                             &r.numberLabel, &r.numberEditor, &r.valueLabel, &r.valueEditor }; };
    switch (tab)
    {
        case 0: return { &crossfadeToggle, &fadeLabel, &fadeSlider, &volumeLabel, &volumeSlider, &talkLevelLabel, &talkLevelSlider, &targetLabel,
                         &targetEditor, &skipSilenceToggle, &shuffleToggle, &tempoMatchToggle, &bridgeToggle, &strengthLabel, &strengthBox, &tempoSummary };
        case 1: return { &trackAudioHeader, &bpmLabel, &bpmEditor, &detectBpmButton, &tapBpmButton, &bpmStatusLabel, &analysisLabel,
                         &gainLabel, &gainSlider, &analyseSelectedButton };
        case 2:
        {
            auto v = row (trackCueRow);
            v.insert (v.begin(), &trackLightingHeader);
            v.push_back (&recordLightingButton);
            v.push_back (&clearAutomationButton);
            return v;
        }
        default:
        {
            auto v = row (startCueRow);
            v.insert (v.begin(), &startCueHeader);
            v.push_back (&stopCueHeader);
            for (auto* c : row (stopCueRow))
                v.push_back (c);
            return v;
        }
    }
}

void IntermissionMusicContent::selectSettingsTab (int tab)
{
    // The tab is clamped to 0..3, so -1 selects 0 and 7 selects 3, keeping the headers and
    // tabButtons lookups in range.
    selectedTab = tab < 0 ? 0 : std::min (tab, 3);
    static const char* headers[] = { "Global Audio & Playback", "Selected Track Audio & BPM", "Selected Track Lighting", "Global Intermission MIDI" };
    tabHeader.setText (headers[selectedTab], juce::dontSendNotification);
    for (int i = 0; i < 4; ++i)
        tabButtons[i].setColour (juce::TextButton::buttonColourId, juce::Colour (i == selectedTab ? 0xff176b8f : 0xff1f2937));
    showSettingsTabControls();
    // resized is called because layoutSettingsArea places only the selected tab's controls and
    // sizes settingsArea to them.
    resized();
}

void IntermissionMusicContent::showSettingsTabControls()
{
    for (int tab = 0; tab < 4; ++tab)
        for (auto* c : tabControls (tab))
            c->setVisible (tab == selectedTab);
}

//==============================================================================
void IntermissionMusicContent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    if (showForm)
        return;
    // The panel starts 76 px from the top, below the title and playlist label that resized places
    // in 16 + 28 + 22 + 10 px. It ends 68 px from the bottom, 10 px above the transport row, and
    // the min calls keep the rectangle from going negative in a tiny window.
    auto r = getLocalBounds().reduced (10);
    r.setSize (std::max (r.getWidth(), 0), std::max (r.getHeight(), 0));
    r.removeFromTop (std::min (r.getHeight(), 66));
    r.removeFromBottom (std::min (r.getHeight(), 58));
    g.setColour (juce::Colour (0xff151d26));
    g.fillRoundedRectangle (r.toFloat(), 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (r.toFloat(), 9.0f, 1.0f);
}

void IntermissionMusicContent::resized()
{
    auto r = getLocalBounds().reduced (16);
    title.setBounds (r.removeFromTop (28));
    playlistLabel.setBounds (r.removeFromTop (22));

    const auto positionRow = [this] (juce::Rectangle<int> row)
    {
        // The elapsed and length labels take 52 px at each end, and the slider fills the rest less
        // 6 px on each side.
        elapsedLabel.setBounds (row.removeFromLeft (52));
        lengthLabel.setBounds (row.removeFromRight (52));
        positionSlider.setBounds (row.reduced (6, 0));
    };

    if (showForm)
    {
        r.removeFromTop (10);
        currentLabel.setBounds (r.removeFromTop (26));
        upNextLabel.setBounds (r.removeFromTop (22));
        positionRow (r.removeFromTop (30));
        r.removeFromTop (12);
        auto transport = r.removeFromTop (48);
        // The form transport gives previous and next a quarter each at the ends and splits the
        // middle half between start and pause; at 640 px, each button gets 160.
        const int w = transport.getWidth() / 4;
        previousButton.setBounds (transport.removeFromLeft (w).reduced (4));
        nextButton.setBounds (transport.removeFromRight (w).reduced (4));
        startButton.setBounds (transport.removeFromLeft (transport.getWidth() / 2).reduced (4));
        pauseButton.setBounds (transport.reduced (4));
        auto bottom = r.removeFromBottom (44);
        // The bottom row is split into thirds for playlist selection, talk over and close, with
        // close taking the remainder.
        const int third = bottom.getWidth() / 3;
        selectPlaylistButton.setBounds (bottom.removeFromLeft (third).reduced (4));
        talkOverButton.setBounds (bottom.removeFromLeft (third).reduced (4));
        closeButton.setBounds (bottom.reduced (4));
        return;
    }

    // In the editor, the form's playlist button gets empty bounds, since the editor has its own
    // Load button.
    selectPlaylistButton.setBounds ({});
    r.removeFromTop (10);
    // The transport and now-playing rows are cut from the bottom first, so the list and settings
    // get whatever height is left.
    auto transport = r.removeFromBottom (42);
    auto nowPlaying = r.removeFromBottom (68);
    currentLabel.setBounds (nowPlaying.removeFromTop (22));
    upNextLabel.setBounds (nowPlaying.removeFromTop (20));
    positionRow (nowPlaying.removeFromTop (24));
    // Close takes 110 px on the right. The remaining width is split into four for previous, start,
    // pause and next, with next taking the remainder.
    closeButton.setBounds (transport.removeFromRight (110).reduced (3));
    const int tw = transport.getWidth() / 4;
    previousButton.setBounds (transport.removeFromLeft (tw).reduced (3));
    startButton.setBounds (transport.removeFromLeft (tw).reduced (3));
    pauseButton.setBounds (transport.removeFromLeft (tw).reduced (3));
    nextButton.setBounds (transport.reduced (3));

    r = r.reduced (8);
    // Settings take half the width, clamped to 360..470: a 1032 px area gives 516, which is
    // clamped to 470.
    const int settingsWidth = juce::jlimit (360, 470, r.getWidth() / 2);
    auto settings = r.removeFromRight (settingsWidth);
    r.removeFromRight (10);
    auto toolbar = r.removeFromTop (34);
    // The four toolbar buttons take a fifth each, and Clear takes what is left, which absorbs
    // rounding.
    const int bw = toolbar.getWidth() / 5;
    for (auto* b : { &importButton, &saveButton, &loadButton, &analyseAllButton })
        b->setBounds (toolbar.removeFromLeft (bw).reduced (2));
    clearButton.setBounds (toolbar.reduced (2));
    auto under = r.removeFromBottom (34);
    const int uw = under.getWidth() / 5;
    for (auto* b : { &deleteButton, &moveUpButton, &moveDownButton, &playSelectedButton })
        b->setBounds (under.removeFromLeft (uw).reduced (2));
    stopButton.setBounds (under.reduced (2));
    playlistBox.setBounds (r.reduced (0, 4));

    settingsViewport.setBounds (settings);
    // The width is 14 px less than the viewport's, which leaves room for its 12 px vertical
    // scrollbar.
    layoutSettingsArea (settings.getWidth() - 14);
}

void IntermissionMusicContent::layoutSettingsArea (int width)
{
    int y = 4;
    // next hands out full-width rows from the top and advances y by the row height plus a 6 px
    // gap; labelled puts a 126 px label to the left of its control.
    const auto next = [&y, width] (int h) { juce::Rectangle<int> row (0, y, width, h); y += h + 6; return row; };
    const auto labelled = [&next] (juce::Label& label, juce::Component& control, int h = 26)
    {
        auto row = next (h);
        label.setBounds (row.removeFromLeft (126));
        control.setBounds (row);
    };
    auto tabs = next (30);
    const int tw = tabs.getWidth() / 4;
    for (auto& b : tabButtons)
        b.setBounds (tabs.removeFromLeft (tw).reduced (2, 0));
    tabHeader.setBounds (next (26));

    const auto cueRow = [&labelled] (CueRow& row)
    {
        labelled (row.routeLabel, row.routeBox);
        labelled (row.typeLabel, row.typeBox);
        labelled (row.numberLabel, row.numberEditor);
        labelled (row.valueLabel, row.valueEditor);
    };
    // Only the selected tab is laid out; hidden controls keep their old bounds.
    switch (selectedTab)
    {
        case 0:
        {
            crossfadeToggle.setBounds (next (26));
            labelled (fadeLabel, fadeSlider);
            labelled (volumeLabel, volumeSlider);
            labelled (talkLevelLabel, talkLevelSlider);
            labelled (targetLabel, targetEditor);
            skipSilenceToggle.setBounds (next (26));
            auto pair = next (26);
            // Shuffle and tempo match share a row half and half; the bridge toggle shares its row
            // with a 70 px strength label and the box.
            shuffleToggle.setBounds (pair.removeFromLeft (width / 2));
            tempoMatchToggle.setBounds (pair);
            auto bridge = next (26);
            bridgeToggle.setBounds (bridge.removeFromLeft (width / 2));
            strengthLabel.setBounds (bridge.removeFromLeft (70));
            strengthBox.setBounds (bridge);
            tempoSummary.setBounds (next (40));
            break;
        }
        case 1:
        {
            trackAudioHeader.setBounds (next (24));
            auto bpm = next (28);
            // Tap gets 80 px at the right and Detect the next 96 px; the editor gets what is left
            // after the 126 px label.
            bpmLabel.setBounds (bpm.removeFromLeft (126));
            tapBpmButton.setBounds (bpm.removeFromRight (80).reduced (2, 0));
            detectBpmButton.setBounds (bpm.removeFromRight (96).reduced (2, 0));
            bpmEditor.setBounds (bpm);
            bpmStatusLabel.setBounds (next (40));
            analyseSelectedButton.setBounds (next (30));
            analysisLabel.setBounds (next (48));
            labelled (gainLabel, gainSlider);
            break;
        }
        case 2:
        {
            trackLightingHeader.setBounds (next (24));
            cueRow (trackCueRow);
            auto buttons = next (30);
            recordLightingButton.setBounds (buttons.removeFromLeft (width / 2).reduced (2, 0));
            clearAutomationButton.setBounds (buttons.reduced (2, 0));
            break;
        }
        default:
            startCueHeader.setBounds (next (24));
            cueRow (startCueRow);
            stopCueHeader.setBounds (next (24));
            cueRow (stopCueRow);
            break;
    }
    // settingsArea is sized to the laid-out rows plus 8 px, so the viewport scrolls when they do
    // not fit; the global MIDI tab ends at y = 388 and gets a height of 396.
    settingsArea.setSize (width, y + 8);
}

//==============================================================================
int IntermissionMusicContent::getNumRows()
{
    // The row count is read from the controller each time, so the list picks up changes only after
    // updateContent.
    return controller.getPlaylist().size();
}

void IntermissionMusicContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The stripe is painted first, so a row index past a shrunken playlist still shows a plain
    // background before the range check returns.
    g.fillAll (juce::Colour (selected ? 0xff245a7a : (row % 2 == 1 ? 0xff151d26 : 0xff111820)));
    const auto& playlist = controller.getPlaylist();
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;
    const auto& track = playlist.getReference (row);
    // Unavailable tracks are drawn in orange; the text is fitted to one line and may be squeezed
    // horizontally down to 78%.
    g.setColour (track.unavailable ? juce::Colour (0xffffa94d) : juce::Colours::white);
    g.setFont (juce::Font (13.5f));
    g.drawFittedText (intermissionRowText (row, track), 8, 0, width - 16, height, juce::Justification::centredLeft, 1, 0.78f);
}

void IntermissionMusicContent::selectedRowsChanged (int)
{
    // A selection change reloads the track panel, which first flushes edits meant for the previous
    // track, and then refreshes the status.
    refreshSelectedTrackPanel();
    refreshStatus();
}

int IntermissionMusicContent::getSelectedRow() const
{
    // The form has no track selection, so selectedTrack and everything built on it see nullptr.
    return showForm ? -1 : playlistBox.getSelectedRow (0);
}

const IntermissionTrack* IntermissionMusicContent::selectedTrack() const
{
    const int row = getSelectedRow();
    const auto& playlist = controller.getPlaylist();
    return juce::isPositiveAndBelow (row, playlist.size()) ? &playlist.getReference (row) : nullptr;
}

void IntermissionMusicContent::selectTrack (const juce::String& id)
{
    // updateContent runs first, so the list knows the current row count before the row found by id
    // is selected and scrolled into view; an unknown id leaves the selection as it was.
    playlistBox.updateContent();
    const int row = controller.findTrackById (id);
    if (row >= 0)
    {
        playlistBox.selectRow (row);
        playlistBox.scrollToEnsureRowIsOnscreen (row);
    }
}

juce::uint32 IntermissionMusicContent::now() const
{
    // host.now overrides the clock when set; otherwise the millisecond counter supplies the
    // timestamp that each controller call receives.
    return host.now != nullptr ? host.now() : juce::Time::getMillisecondCounter();
}

void IntermissionMusicContent::tell (bool warning, const juce::String& heading, const juce::String& text)
{
    // Messages are dropped when the controller has no tell hook.
    if (controller.hooks.tell != nullptr)
        controller.hooks.tell (warning, heading, text);
}

//==============================================================================
// Playlist edits
bool IntermissionMusicContent::ensureIntermissionStopped()
{
    // Returns true when music is not active; otherwise it tells the user and returns false, and
    // callers then abort.
    if (! controller.isActive())
        return true;
    tell (false, "Intermission Music Is Playing", "Stop Intermission Music before changing its playlist.");
    return false;
}

void IntermissionMusicContent::importMusic()
{
    if (! ensureIntermissionStopped())
        return;
    // The controller outlives the window; the files land even when the window went meanwhile.
    juce::WeakReference<IntermissionController> target (&controller);
    // The host clock is copied into the callback as well, since this object may be gone when the
    // callback runs.
    auto clock = host.now;
    launchChooser ({ "Import Intermission Music", "*.mp3;*.wav;*.mp4;*.m4a;*.aac;*.flac;*.ogg", false, true },
                   [target, clock] (const juce::Array<juce::File>& files)
                   {
                       if (auto* c = target.get())
                       {
                           // The active check is repeated because music may have started while the
                           // chooser was open; the warning appears only when at least one file was
                           // chosen.
                           if (c->isActive() && ! files.isEmpty())
                           {
                               if (c->hooks.tell != nullptr)
                                   c->hooks.tell (false, "Intermission Music Is Playing", "Stop Intermission Music before importing tracks.");
                           }
                           else
                               c->addFiles (files, clock != nullptr ? clock() : juce::Time::getMillisecondCounter());
                       }
                   });
}

void IntermissionMusicContent::launchChooser (const IntermissionFileRequest& request, std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    // A fileChooser hook, when set, replaces the native dialog entirely.
    if (fileChooser != nullptr)
    {
        fileChooser (request, std::move (onChosen));
        return;
    }
    // The chooser is held in a member, so it outlives this call while the asynchronous dialog is
    // open.
    chooser = std::make_unique<juce::FileChooser> (request.title, juce::File(), request.patterns, true);
    int flags = juce::FileBrowserComponent::canSelectFiles;
    // Save mode warns before overwriting; open mode allows several files only when the request
    // asks for it.
    if (request.save)
        flags |= juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    else
        flags |= juce::FileBrowserComponent::openMode | (request.multiple ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    chooser->launchAsync (flags, [onChosen] (const juce::FileChooser& fc)
    {
        juce::Array<juce::File> chosen;
        // Default-constructed files are dropped, so a cancelled dialog yields an empty array.
        for (const auto& f : fc.getResults())
            if (f != juce::File())
                chosen.add (f);
        onChosen (chosen);
    });
}

bool IntermissionMusicContent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Drags are refused in the form and while music plays; a single acceptable audio file is
    // enough to accept the drag.
    if (showForm || controller.isActive())
        return false;
    for (const auto& f : files)
        if (IntermissionController::isAcceptedAudioFile (juce::File (f)))
            return true;
    return false;
}

void IntermissionMusicContent::filesDropped (const juce::StringArray& files, int, int)
{
    if (showForm || ! ensureIntermissionStopped())
        return;
    juce::Array<juce::File> accepted;
    // Only existing files of an accepted audio type are kept, so a mixed drop imports just its
    // audio.
    for (const auto& f : files)
        if (juce::File (f).existsAsFile() && IntermissionController::isAcceptedAudioFile (juce::File (f)))
            accepted.add (juce::File (f));
    controller.addFiles (accepted, now());
}

void IntermissionMusicContent::tellEditResult (IntermissionController::EditResult result, bool removing)
{
    using R = IntermissionController::EditResult;
    // done and any unlisted result stay silent; removing picks the wording for a protected track.
    if (result == R::transition)
        tell (false, "Transition In Progress", "Wait for the current Intermission transition to finish.");
    else if (result == R::protectedTrack)
        tell (false, "Current Track Protected", removing ? "The song currently playing cannot be removed. Upcoming songs can be removed or reordered."
                                                         : "The song currently playing stays in place. Select an upcoming song to reorder it.");
    else if (result == R::notApplied)
        tell (true, "Queue Change Not Applied", "Dazod kept the previous queue because the live update could not be completed safely.");
    else if (result == R::playing)
        tell (false, "Intermission Music Is Playing", "Stop Intermission Music before changing its playlist.");
}

void IntermissionMusicContent::moveSelectedTrack (int delta)
{
    const auto* track = selectedTrack();
    if (track == nullptr)
        return;
    // The id is copied before the move because the track pointer refers into the playlist that
    // moveTrack may change; the selection is then restored by id, so it follows the moved track.
    const auto id = track->id;
    const auto result = controller.moveTrack (id, delta, now());
    tellEditResult (result, false);
    if (result == IntermissionController::EditResult::done)
        selectTrack (id);
    refreshFromSettings();
}

void IntermissionMusicContent::removeSelectedTrack()
{
    const auto* track = selectedTrack();
    if (track == nullptr)
        return;
    // The row is kept so the selection can stay at the same index: deleting row 4 of 5 tracks
    // leaves 4 tracks and selects row 3.
    const int row = getSelectedRow();
    const auto id = track->id;   // the record goes with the removal
    const auto result = controller.deleteTrack (id, now());
    tellEditResult (result, true);
    // updateContent runs whatever the result, and refreshFromSettings then refreshes the rest of
    // the window.
    playlistBox.updateContent();
    if (result == IntermissionController::EditResult::done)
    {
        const int count = controller.getPlaylist().size();
        if (count > 0)
            playlistBox.selectRow (std::min (count - 1, row));
        else
            playlistBox.deselectAllRows();
    }
    refreshFromSettings();
}

void IntermissionMusicContent::clearPlaylist()
{
    if (! ensureIntermissionStopped())
        return;
    controller.clearPlaylist (now());
    playlistBox.deselectAllRows();
    refreshFromSettings();
}

void IntermissionMusicContent::clearAutomation()
{
    if (! ensureIntermissionStopped())
        return;
    // Only the selected track is cleared; the repaint updates its MIDI events tag.
    if (const auto* track = selectedTrack())
        controller.clearTrackAutomation (track->id, now());
    playlistBox.repaint();
}

void IntermissionMusicContent::choosePlaylistToLoad()
{
    const auto refuseWhilePlaying = [this]
    {
        tell (false, "Intermission Music Is Playing", "Stop Intermission Music before selecting another playlist.");
    };
    if (controller.isActive())
    {
        refuseWhilePlaying();
        return;
    }
    // SafePointer lets the callback detect that the window was closed while the dialog was open.
    juce::Component::SafePointer<IntermissionMusicContent> self (this);
    launchChooser ({ "Select Intermission Music Playlist", "*.korvuintermission", false, false },
                   [self, refuseWhilePlaying] (const juce::Array<juce::File>& files)
                   {
                       if (self == nullptr || files.isEmpty())
                           return;
                       // The music may have been started while the chooser was open.
                       if (self->controller.isActive())
                       {
                           refuseWhilePlaying();
                           return;
                       }
                       // Only the first chosen file is loaded; a non-empty result title is shown
                       // as a warning together with its message.
                       const auto result = self->controller.loadPlaylistFile (files.getFirst(), self->now());
                       if (result.title.isNotEmpty())
                           self->tell (true, result.title, result.message);
                       // The selection is cleared because row indices belonged to the previous
                       // playlist.
                       self->playlistBox.deselectAllRows();
                       self->refreshFromSettings();
                   });
}

void IntermissionMusicContent::choosePlaylistToSave()
{
    // Also when the playlist was cleared while the chooser was open.
    const auto refuseEmpty = [this]
    {
        if (! controller.getPlaylist().isEmpty())
            return false;
        tell (false, "No Intermission Music", "Import some music before saving an Intermission playlist.");
        return true;
    };
    if (refuseEmpty())
        return;
    juce::Component::SafePointer<IntermissionMusicContent> self (this);
    launchChooser ({ "Save Intermission Music Playlist", "*.korvuintermission", true, false },
                   [self, refuseEmpty] (const juce::Array<juce::File>& files)
                   {
                       // refuseEmpty runs again after the dialog in case the playlist was emptied
                       // meanwhile; a failed save is reported with its error message.
                       if (self == nullptr || files.isEmpty() || refuseEmpty())
                           return;
                       const auto result = self->controller.savePlaylistAs (files.getFirst(), self->now());
                       if (result.failed())
                           self->tell (true, "Save Failed", result.getErrorMessage());
                       self->refreshFromSettings();
                   });
}

void IntermissionMusicContent::toggleLightingRecording()
{
    // Recording requires active music; pressing the button while recording stops the recording.
    if (! controller.isActive())
    {
        tell (false, "Start Intermission Music", "Intermission Music must be playing before MIDI lighting automation can be recorded.");
        return;
    }
    if (controller.isRecording())
    {
        controller.stopLightingRecording();
        refreshStatus();
        return;
    }
    // The route comes from the track cue row's box, using the same id - 2 mapping as
    // readCueEditorRow. An empty route and a refused start both ask the user to choose a route.
    const int index = trackCueRow.routeBox.getSelectedId() - 2;
    if (! juce::isPositiveAndBelow (index, lightingRouteIds.size()) || ! controller.startLightingRecording (lightingRouteIds[index]))
    {
        tell (false, "Select a Lighting Route", "Choose the named lighting route that should receive the recorded MIDI.");
        return;
    }
    refreshStatus();
}

void IntermissionMusicContent::analyseAll (bool selectedOnly)
{
    // While an analysis runs, the pressed button acts as a cancel button and shows Cancelling...
    if (controller.isAnalysisRunning())
    {
        controller.cancelAnalysis();
        (selectedOnly ? analyseSelectedButton : analyseAllButton).setButtonText ("Cancelling...");
        return;
    }
    if (! ensureIntermissionStopped())
        return;
    // Analyse All analyses the whole playlist. Analyse Selected passes the selected track's id,
    // and with no selection it only refreshes the status.
    if (! selectedOnly)
        controller.startAnalysis (true);
    else if (const auto* track = selectedTrack())
        controller.startAnalysis (true, track->id);
    refreshStatus();
}
