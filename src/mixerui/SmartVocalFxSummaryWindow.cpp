// The FX summary window: its controls, the two views, the 2 Hz refresh, the overview list and
// the export of the full setlist audit.
#include "mixerui/SmartVocalFxSummaryWindow.h"

#include "common/DazodFolders.h"

namespace
{
// Shared colours: the accent, the active and inactive view buttons, the editor and list
// background, and the window background.
const juce::Colour summaryAccent (0xff72c7ff), activeView (0xff17653f), inactiveView (0xff25303a);
const juce::Colour editorBackground (0xff101820), background (0xff0d131a);

// The four column titles are separated by fixed runs of 38, 31 and 25 spaces. Nothing ties them to
// the 25, 36 and 24 percent column widths that paintListBoxItem uses, so changing either side
// means checking the other by eye.
juce::String columnHeaderText()
{
    return "SONG" + juce::String::repeatedString (" ", 38) + "FX RACK / ACTUAL ALGORITHMS"
         + juce::String::repeatedString (" ", 31) + "SENDS (SONG -> LIVE)" + juce::String::repeatedString (" ", 25) + "DYNAMICS";
}

// A minimumScale of 0 or less leaves the label's horizontal scale untouched.
void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour, float minimumScale = 0.0f)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    if (minimumScale > 0.0f)
        label.setMinimumHorizontalScale (minimumScale);
}
} // namespace

// numRows is clamped to at least 0, so a negative count behaves like an empty setlist.
DazodSmartVocalFxSummaryWindow::DazodSmartVocalFxSummaryWindow (int rows, int initialRow, NameProvider names,
                                                                StateProvider states, LiveSpaceProvider live,
                                                                OpenSongInMixer openInMixer)
    : numRows (juce::jmax (0, rows)), songNameProvider (std::move (names)), songStateProvider (std::move (states)),
      liveSpaceProvider (std::move (live)), openSongInMixer (std::move (openInMixer))
{
    // Opaque holds because paint fills the whole bounds with the background colour.
    setOpaque (true);

    titleLabel.setText ("SMART VOCAL - FX SUMMARY", juce::dontSendNotification);
    styleLabel (titleLabel, juce::Font (24.0f, juce::Font::bold), summaryAccent);
    subtitleLabel.setText ("Read-only view: the saved song design stays separate from the current Live Space mixer delivery.",
                           juce::dontSendNotification);
    styleLabel (subtitleLabel, juce::Font (12.5f), juce::Colours::white.withAlpha (0.72f), 0.7f);

    for (auto* b : { &songDetailButton, &overviewButton })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
    songDetailButton.onClick = [this] { setView (false); };
    overviewButton.onClick = [this] { setView (true); };
    // The overview needs at least two songs, the same rule setView applies.
    overviewButton.setVisible (numRows > 1);

    songLabel.setText ("Song", juce::dontSendNotification);
    songLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));

    // Combo box item ids are row + 1 because JUCE uses id 0 for no selection; row 0 gets id 1.
    for (int r = 0; r < numRows; ++r)
        songBox.addItem (songNameForRow (r), r + 1);
    // An out-of-range initial row is clamped, so initialRow 9 with 4 rows selects row 3. With no
    // rows, selectedRow stays 0 and nothing is selected.
    selectedRow = numRows > 0 ? juce::jlimit (0, numRows - 1, initialRow) : 0;
    if (numRows > 0)
        songBox.setSelectedId (selectedRow + 1, juce::dontSendNotification);
    songBox.onChange = [this] { songBoxChanged(); };

    detailEditor.setMultiLine (true, true);
    detailEditor.setReadOnly (true);
    detailEditor.setScrollbarsShown (true);
    detailEditor.setCaretVisible (false);
    detailEditor.setColour (juce::TextEditor::backgroundColourId, editorBackground);
    detailEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha (0.9f));
    detailEditor.setFont (juce::Font (13.0f));

    columnHeader.setText (columnHeaderText(), juce::dontSendNotification);
    styleLabel (columnHeader, juce::Font (11.0f, juce::Font::bold), summaryAccent, 0.55f);
    styleLabel (distributionLabel, juce::Font (11.5f, juce::Font::bold), juce::Colours::white.withAlpha (0.76f), 0.62f);

    // The list reads its rows through overviewModel, which refers back to this window; the
    // destructor detaches it again.
    list.setModel (&overviewModel);
    list.setRowHeight (38);
    list.setColour (juce::ListBox::backgroundColourId, editorBackground);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::white.withAlpha (0.1f));
    list.setOutlineThickness (1);
    // Arguments: scroll to show the row, and deselect any others first.
    if (numRows > 0)
        list.selectRow (selectedRow, false, true);

    viewSelectedButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1f4660));
    editInMixerButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff25303a));
    // Hidden when no callback was given; setView and resized follow the same rule.
    editInMixerButton.setVisible (openSongInMixer != nullptr);
    exportButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17653f));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff63303a));

    viewSelectedButton.onClick = [this] { viewSelectedSongDetail(); };
    editInMixerButton.onClick = [this]
    {
        // The row check covers the empty setlist, where selectedRow is 0 and numRows is 0.
        if (openSongInMixer != nullptr && selectedRow < numRows)
            openSongInMixer (selectedRow);
    };
    exportButton.onClick = [this] { exportFullSetlistAudit(); };
    refreshButton.onClick = [this] { refreshAll(); };
    // This only hides the parent DocumentWindow, as the title bar's close button does.
    closeButton.onClick = [this]
    {
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setVisible (false);
    };

    // Every child is added hidden. The six that are always on show are made visible next, and
    // setView shows the rest for the current view.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &titleLabel, &subtitleLabel, &songDetailButton, &overviewButton, &songLabel, &songBox, &detailEditor,
             &columnHeader, &distributionLabel, &list, &viewSelectedButton, &editInMixerButton, &exportButton,
             &refreshButton, &closeButton })
        addChildComponent (c);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &songDetailButton,
                                                                         &exportButton, &refreshButton, &closeButton })
        c->setVisible (true);

    // The window opens in detail view with the detail text, distribution line and list filled once
    // before the timer starts.
    setView (false);
    refreshSongDetail();
    distributionLabel.setText (buildAutoPickDistributionText (reportRows()), juce::dontSendNotification);
    list.updateContent();
    list.repaint();
    // At 2 Hz the timer keeps the detail text and, in overview, the distribution and list current.
    startTimerHz (2);
    setSize (1180, 760);
}

DazodSmartVocalFxSummaryWindow::~DazodSmartVocalFxSummaryWindow()
{
    // The timer stops first so that no refresh runs during teardown. The list loses its model
    // pointer before the members holding it are destroyed.
    stopTimer();
    list.setModel (nullptr);
    exportChooser.reset();
}

//==============================================================================
juce::String DazodSmartVocalFxSummaryWindow::songNameForRow (int row) const
{
    // Rows at or past numRows get an empty name. Otherwise the provider's name, or an empty string
    // with no provider, goes through smartVocalReportSongName together with the row.
    if (row >= numRows)
        return {};
    return smartVocalReportSongName (songNameProvider != nullptr ? songNameProvider (row) : juce::String(), row);
}

DazodExternalMixerSongState DazodSmartVocalFxSummaryWindow::songStateForRow (int row) const
{
    // With no provider, or past the last row, a default-constructed song state is returned.
    if (songStateProvider != nullptr && row < numRows)
        return songStateProvider (row);
    return {};
}

DazodLiveSpaceSettings DazodSmartVocalFxSummaryWindow::currentLiveSpaceSettings() const
{
    return liveSpaceProvider != nullptr ? liveSpaceProvider() : DazodLiveSpaceSettings();
}

SmartVocalReportRows DazodSmartVocalFxSummaryWindow::reportRows() const
{
    // The row callbacks capture this, so the rows must not be used after the window is gone.
    // songState stays unset when there is no state provider.
    SmartVocalReportRows rows;
    rows.numRows = numRows;
    rows.songName = [this] (int row) { return songNameForRow (row); };
    if (songStateProvider != nullptr)
        rows.songState = [this] (int row) { return songStateForRow (row); };
    rows.liveSpace = [this] { return currentLiveSpaceSettings(); };
    return rows;
}

juce::String DazodSmartVocalFxSummaryWindow::buildFullSetlistAuditText() const
{
    // now supplies the time stamp when it is set; otherwise the current time is used.
    return ::buildFullSetlistAuditText (reportRows(), now != nullptr ? now() : juce::Time::getCurrentTime());
}

//==============================================================================
void DazodSmartVocalFxSummaryWindow::setView (bool overview)
{
    // Overview is refused for fewer than two rows, so setView(true) with one song stays in detail
    // view.
    overviewMode = overview && numRows > 1;
    songDetailButton.setColour (juce::TextButton::buttonColourId, overviewMode ? inactiveView : activeView);
    overviewButton.setColour (juce::TextButton::buttonColourId, overviewMode ? activeView : inactiveView);

    songLabel.setVisible (! overviewMode);
    songBox.setVisible (! overviewMode);
    detailEditor.setVisible (! overviewMode);
    editInMixerButton.setVisible (! overviewMode && openSongInMixer != nullptr);
    columnHeader.setVisible (overviewMode);
    distributionLabel.setVisible (overviewMode);
    list.setVisible (overviewMode);
    viewSelectedButton.setVisible (overviewMode);
    // resized lays out only the visible view and gives the other view's components empty bounds.
    resized();
    repaint();
}

void DazodSmartVocalFxSummaryWindow::refreshSongDetail()
{
    // Without rows or states the editor shows a fixed message. It is set only when the text
    // differs, so the timer does not reset it on every tick.
    if (numRows <= 0 || songStateProvider == nullptr)
    {
        if (detailEditor.getText() != "No songs are available.\n")
            detailEditor.setText ("No songs are available.\n", false);
        return;
    }

    // The row is clamped again here because the timer and callers reach this with whatever
    // selectedRow holds.
    selectedRow = juce::jlimit (0, numRows - 1, selectedRow);
    const auto text = ::buildSongDesignText (songNameForRow (selectedRow), songStateForRow (selectedRow), currentLiveSpaceSettings());
    // Unchanged text is left alone, so the 2 Hz refresh does not move the caret or the scroll.
    if (text == detailEditor.getText())
        return;
    // The reader keeps the place: the caret (and so the scroll) stays where it was.
    const int caret = detailEditor.getCaretPosition();
    detailEditor.setText (text, false);
    // The old caret is clamped to the new length: caret 500 in a 300-character text goes to 300.
    detailEditor.setCaretPosition (juce::jlimit (0, text.length(), caret));
}

void DazodSmartVocalFxSummaryWindow::songBoxChanged()
{
    if (numRows <= 0)
        return;
    // An id maps back to a row, so id 3 is row 2. Id 0 (nothing selected) gives -1, which is
    // clamped to row 0.
    selectedRow = juce::jlimit (0, numRows - 1, songBox.getSelectedId() - 1);
    refreshSongDetail();
    // Keeps the list's selection in step with the combo box.
    list.selectRow (selectedRow, false, true);
}

void DazodSmartVocalFxSummaryWindow::viewSelectedSongDetail()
{
    if (numRows <= 0)
        return;
    // A valid list selection wins. With nothing selected getSelectedRow gives -1, and the current
    // selectedRow stays.
    const int row = list.getSelectedRow();
    if (juce::isPositiveAndBelow (row, numRows))
        selectedRow = row;
    // Setting the id without notification keeps songBoxChanged from running; the detail is
    // refreshed directly after the view switch.
    songBox.setSelectedId (selectedRow + 1, juce::dontSendNotification);
    setView (false);
    refreshSongDetail();
}

void DazodSmartVocalFxSummaryWindow::refreshAll()
{
    refreshSongDetail();
    distributionLabel.setText (buildAutoPickDistributionText (reportRows()), juce::dontSendNotification);
    list.updateContent();
    list.repaint();
}

void DazodSmartVocalFxSummaryWindow::timerCallback()
{
    // A hidden window skips the rebuild altogether.
    if (! isShowing())
        return;
    refreshSongDetail();
    // The distribution line and list are redrawn only in overview; the detail text is refreshed in
    // both views.
    if (overviewMode)
    {
        distributionLabel.setText (buildAutoPickDistributionText (reportRows()), juce::dontSendNotification);
        list.repaint();
    }
}

//==============================================================================
void DazodSmartVocalFxSummaryWindow::show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    // showMessage, when set, replaces the asynchronous alert box.
    if (showMessage != nullptr)
        showMessage (icon, title, text);
    else
        juce::AlertWindow::showMessageBoxAsync (icon, title, text);
}

void DazodSmartVocalFxSummaryWindow::exportFullSetlistAudit()
{
    // With no rows or no states there is nothing to export, and only a message is shown.
    if (numRows == 0 || songStateProvider == nullptr)
    {
        show (juce::MessageBoxIconType::InfoIcon, "Export Full Setlist Audit", "There are no songs available to export.");
        return;
    }

    // One time stamp names the default file and dates the text, so the two agree.
    const auto when = now != nullptr ? now() : juce::Time::getCurrentTime();
    const auto defaultFile = DazodFolders::getUserDesktopFolder().getChildFile (fullSetlistAuditFileName (when));
    // The text is built before the chooser opens and is captured by value, so the file holds the
    // state from the moment export was clicked.
    const auto text = ::buildFullSetlistAuditText (reportRows(), when);

    // The chooser is kept in a member so it lives until its asynchronous callback has run.
    exportChooser = std::make_unique<juce::FileChooser> ("Export the full Smart Vocal setlist audit", defaultFile, "*.txt", true);
    // The weak reference lets the callback do nothing if the window was deleted while the chooser
    // was open.
    juce::WeakReference<DazodSmartVocalFxSummaryWindow> self (this);
    auto onChosen = [self, text] (const juce::FileChooser& chooser)
    {
        if (auto* window = self.get())
            window->writeFullSetlistAuditFile (chooser, text);
    };
    // launchChooser, when set, replaces the normal asynchronous save dialog.
    if (launchChooser != nullptr)
        launchChooser (*exportChooser, defaultFile, std::move (onChosen));
    else
        exportChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                        | juce::FileBrowserComponent::warnAboutOverwriting,
                                    std::move (onChosen));
}

void DazodSmartVocalFxSummaryWindow::writeFullSetlistAuditFile (const juce::FileChooser& chooser, const juce::String& text)
{
    const auto file = chooser.getResult();
    // An empty result means the dialog was cancelled, so nothing is written or shown.
    if (file == juce::File())
        return;

    // The outcome is reported through show in either case: the saved path, or a warning.
    if (writeFullSetlistAuditText (file, text).wasOk())
        show (juce::MessageBoxIconType::InfoIcon, "Full Setlist Audit Exported",
              "Saved:\n" + file.getFullPathName() + "\n\nYou can upload this TXT file directly for full-set analysis.");
    else
        show (juce::MessageBoxIconType::WarningIcon, "Export Full Setlist Audit", "Dazod could not write the TXT file.");
}

//==============================================================================
void DazodSmartVocalFxSummaryWindow::paint (juce::Graphics& g)
{
    g.fillAll (background);
    // The panel top sits at 116 pixels (the 16-pixel margin plus 100), just above where resized
    // ends the button row at 117, so it frames the content below the buttons.
    auto panel = getLocalBounds().reduced (16);
    panel.removeFromTop (100);
    g.setColour (juce::Colour (0xff151e27));
    g.fillRoundedRectangle (panel.toFloat(), 10.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (panel.toFloat(), 10.0f, 1.0f);
}

void DazodSmartVocalFxSummaryWindow::resized()
{
    auto area = getLocalBounds().reduced (18);
    titleLabel.setBounds (area.removeFromTop (34));
    subtitleLabel.setBounds (area.removeFromTop (26));
    area.removeFromTop (5);

    // The two view buttons go on the left. On the right, from the edge inward, come refresh, close
    // and export.
    auto buttons = area.removeFromTop (34);
    songDetailButton.setBounds (buttons.removeFromLeft (170));
    buttons.removeFromLeft (8);
    overviewButton.setBounds (buttons.removeFromLeft (190));
    buttons.removeFromLeft (14);
    refreshButton.setBounds (buttons.removeFromRight (110));
    buttons.removeFromRight (8);
    closeButton.setBounds (buttons.removeFromRight (110));
    buttons.removeFromRight (8);
    exportButton.setBounds (buttons.removeFromRight (210));

    area.removeFromTop (10);
    auto content = area.reduced (12, 10);

    // Each view gives the other view's components empty bounds, so hidden components take no
    // space.
    if (overviewMode)
    {
        distributionLabel.setBounds (content.removeFromTop (26));
        content.removeFromTop (3);
        columnHeader.setBounds (content.removeFromTop (24));
        content.removeFromTop (4);
        // The button takes the left 230 pixels of a 38-pixel strip at the bottom, and the list
        // fills what remains.
        viewSelectedButton.setBounds (content.removeFromBottom (38).removeFromLeft (230));
        list.setBounds (content);
        for (auto* c : std::initializer_list<juce::Component*> { &songLabel, &songBox, &editInMixerButton, &detailEditor })
            c->setBounds ({});
        return;
    }

    auto row = content.removeFromTop (34);
    songLabel.setBounds (row.removeFromLeft (50));
    songBox.setBounds (row.removeFromLeft (520));
    // Without the callback the edit button gets empty bounds and the song box keeps its 520
    // pixels.
    if (openSongInMixer != nullptr)
    {
        row.removeFromLeft (10);
        editInMixerButton.setBounds (row.removeFromLeft (230));
    }
    else
        editInMixerButton.setBounds ({});
    content.removeFromTop (8);
    detailEditor.setBounds (content);
    for (auto* c : std::initializer_list<juce::Component*> { &columnHeader, &distributionLabel, &list, &viewSelectedButton })
        c->setBounds ({});
}

//==============================================================================
int DazodSmartVocalFxSummaryWindow::OverviewModel::getNumRows()
{
    return window.numRows;
}

void DazodSmartVocalFxSummaryWindow::OverviewModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows past the end are left unpainted.
    if (row >= window.numRows)
        return;
    if (selected)
        g.fillAll (juce::Colour (0xff1f4660));
    else if (row % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha (0.025f));

    // The cells are rebuilt on each paint from the current song state and Live Space settings, so
    // every repaint shows fresh values.
    const auto cells = buildOverviewCells (window.songStateForRow (row), window.currentLiveSpaceSettings());
    // Column widths are fractions of the row: 25, 36 and 24 percent, with dynamics taking the
    // rest. A width of 1000 gives 250, 360 and 240, and the dynamics cell starts at x 858 and is
    // 142 wide.
    const int c1 = (int) (width * 0.25), c2 = (int) (width * 0.36), c3 = (int) (width * 0.24);
    g.setFont (juce::Font (11.5f, selected ? juce::Font::bold : juce::Font::plain));

    const auto draw = [&] (const juce::String& text, int x, int w, juce::Colour colour, float scale)
    {
        g.setColour (colour);
        // Each cell is one line; drawFittedText squeezes the text down to the given horizontal
        // scale before cutting it short.
        g.drawFittedText (text, x, 0, w, height, juce::Justification::centredLeft, 1, scale);
    };
    // Each cell starts 8 pixels into its column and is 10 or 12 narrower, leaving a gap before the
    // next column.
    draw (window.songNameForRow (row), 8, c1 - 12, juce::Colours::white.withAlpha (0.9f), 0.82f);
    draw (cells.fxRack, c1 + 8, c2 - 10, juce::Colours::white.withAlpha (0.82f), 0.72f);
    draw (cells.sends, c1 + c2 + 8, c3 - 10, summaryAccent, 0.68f);
    draw (cells.dynamics, c1 + c2 + c3 + 8, width - c1 - c2 - c3 - 8, juce::Colours::white.withAlpha (0.74f), 0.64f);
}

void DazodSmartVocalFxSummaryWindow::OverviewModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // A valid row becomes the selection in the box, the list and the detail. The view switches
    // back to detail even for a row past the end.
    if (row < window.numRows)
    {
        window.selectedRow = row;
        window.songBox.setSelectedId (row + 1, juce::dontSendNotification);
        window.list.selectRow (row, false, true);
        window.refreshSongDetail();
    }
    window.setView (false);
}

void DazodSmartVocalFxSummaryWindow::OverviewModel::selectedRowsChanged (int lastRowSelected)
{
    // A single click only records the row; the detail follows when the view switches back.
    if (juce::isPositiveAndBelow (lastRowSelected, window.numRows))
        window.selectedRow = lastRowSelected;
}

//==============================================================================
DazodSmartVocalFxSummaryDocumentWindow::DazodSmartVocalFxSummaryDocumentWindow (
    int numRows, int initialRow, DazodSmartVocalFxSummaryWindow::NameProvider names,
    DazodSmartVocalFxSummaryWindow::StateProvider states, DazodSmartVocalFxSummaryWindow::LiveSpaceProvider live,
    DazodSmartVocalFxSummaryWindow::OpenSongInMixer openInMixer)
    : juce::DocumentWindow ("Dazod - Smart Vocal FX Summary", background, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    setResizable (true, false);
    // The minimum and maximum sizes bracket the content's 1180 by 760 default size.
    setResizeLimits (900, 600, 1700, 1100);
    // The window owns the content component and deletes it.
    setContentOwned (new DazodSmartVocalFxSummaryWindow (numRows, initialRow, std::move (names), std::move (states),
                                                         std::move (live), std::move (openInMixer)),
                     true);
    centreWithSize (1180, 760);
}

void DazodSmartVocalFxSummaryDocumentWindow::closeButtonPressed()
{
    // Closing only hides the window, so it and its content stay alive to be shown again.
    setVisible (false);
}
