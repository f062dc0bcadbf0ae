/*
 * Checks the two windows the mixer window opens beside itself: the FX summary, either standalone
 * or fed by the mixer window's working song, and the Advanced FX Tweaks editor. SecondaryRig
 * builds mixer windows with a manual clock and a recording MIDI backend from a settable global,
 * and songWithRack gives them a two-slot rack. summaryOf builds standalone summaries over fake
 * songs and lets a test catch requests to open a row in the mixer. The tests replace the summary's
 * clock, message box and file chooser hooks so the export runs without dialogs, and they run timer
 * ticks by hand.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/AdvancedFxEditor.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"
#include "mixerui/MixerWindowTestRig.h"

// The mixer window's two secondary windows: the FX summary (also over a whole setlist) and the
// Advanced FX Tweaks editor.

namespace
{

// Set global before make, because each window copies it when built; the window reaches the clock
// and backend through pointers, so the rig must outlive the windows it makes.
struct SecondaryRig
{
    std::unique_ptr<ExternalMixerSetupWindow> make (const DazodExternalMixerSongState& song)
    {
        MixerWindowServices services;
        services.clock = &clock;
        services.midiBackend = &midi;
        MixerSession::Opening windowOpening;
        windowOpening.song = song;
        windowOpening.settings = global;
        windowOpening.analysis = DazodExternalMixerAnalysis();
        windowOpening.sourceNames = juce::StringArray { "Backing Track" };
        windowOpening.liveSpace = DazodLiveSpaceSettings();
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.commitSongState = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
        return std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
    }
    DazodExternalMixerGlobalSettings global;
    ManualClock clock { 10000 };
    RecordingMidiBackend midi;
};

// Slot 0 holds algorithm 9 with its default parameters and preset 2; slot 1 holds preset 3 at 120
// BPM and keeps the built song's algorithm. Neither slot auto-chooses, slot 3 stays as built (the
// xair editor shows it as Off / unused), and singer 0 is configured.
DazodExternalMixerSongState songWithRack (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    auto& a = song.fxSlots[0];
    a.configured = a.enabled = true;
    a.autoChooseEffect = false;
    a.algorithm = 9;
    a.effectParam = xairFxDefaultParameters (9);
    a.flow8Preset = 2;
    auto& b = song.fxSlots[1];
    b.configured = b.enabled = true;
    b.autoChooseEffect = false;
    b.flow8Preset = 3;
    b.flow8TempoBpm = 120.0f;
    song.singers[0].configured = true;
    return song;
}

// Row 2's name is blank so the fallback name can be checked; even rows get an enabled slot 0 and
// odd rows none. open defaults to nullptr for tests that never open a row.
std::unique_ptr<DazodSmartVocalFxSummaryWindow> summaryOf (int rows, int initialRow, std::function<void (int)> open = nullptr)
{
    return std::make_unique<DazodSmartVocalFxSummaryWindow> (
        rows, initialRow, [] (int row) { return row == 2 ? juce::String ("  ") : "Song title " + juce::String (row + 1); },
        [] (int row)
        {
            DazodExternalMixerSongState s;
            s.fxSlots[0].configured = s.fxSlots[0].enabled = row % 2 == 0;
            return s;
        },
        [] { return DazodLiveSpaceSettings(); }, std::move (open));
}
} // namespace

TEST (FxSummaryWindow, RowsAreClampedAndOneSongHasNoOverview)
{
    // Out-of-range starting rows are clamped: -1 becomes 0, and 9 becomes rows - 1, which is 3.
    auto below = summaryOf (4, -1);
    EXPECT_EQ (below->getSelectedRow(), 0);
    auto past = summaryOf (4, 9);
    EXPECT_EQ (past->getSelectedRow(), 3);
    EXPECT_EQ (past->getSongBox().getText(), "Song title 4");
    // The detail text starts with the chosen song's title on a line of its own.
    EXPECT_TRUE (past->getDetailEditor().getText().startsWith ("Song title 4\n"));
    // Row 2 becomes Song 3, counting from one.
    EXPECT_EQ (past->getSongBox().getItemText (2), "Song 3") << "a blank name is named by its row";

    auto one = summaryOf (1, 0);
    // A single song has no overview to switch to, so the button is hidden and setView (true) is
    // ignored.
    EXPECT_FALSE (one->getOverviewButton().isVisible());
    one->setView (true);
    EXPECT_FALSE (one->isOverview());

    auto none = summaryOf (0, 0);
    // Zero rows still produce a detail text: a one-line notice.
    EXPECT_EQ (none->getDetailEditor().getText(), "No songs are available.\n");
}

TEST (FxSummaryWindow, ASingleClickChoosesTheRowAndADoubleClickOpensItsDetail)
{
    int opened = -1;
    auto summary = summaryOf (10, 0, [&opened] (int row) { opened = row; });
    // The overview shows the list and hides the detail editor.
    summary->setView (true);
    ASSERT_TRUE (summary->isOverview());
    EXPECT_TRUE (summary->getList().isVisible());
    EXPECT_FALSE (summary->getDetailEditor().isVisible());
    // The songs from summaryOf set no designedForTrack flag, and the label reports that none are
    // saved.
    EXPECT_EQ (summary->getDistributionLabel().getText(), "AUTO PICK DISTRIBUTION: No track-designed Auto FX are saved.");

    // Selecting row 4 moves only the selected row; song box ids are row + 1, and the box stays at
    // 1 for row 0.
    summary->getList().selectRow (4);
    EXPECT_EQ (summary->getSelectedRow(), 4);
    EXPECT_TRUE (summary->isOverview()) << "a single click stays in the overview";
    EXPECT_EQ (summary->getSongBox().getSelectedId(), 1) << "the song box follows only on VIEW SELECTED SONG DETAIL";

    // Drives the overview's list model directly with a double-click event, whose click count
    // argument is 2.
    DazodSmartVocalFxSummaryWindow::OverviewModel model (*summary);
    model.listBoxItemDoubleClicked (6, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                          summary.get(), summary.get(), juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_FALSE (summary->isOverview());
    EXPECT_EQ (summary->getSelectedRow(), 6);
    // Row 6 appears as song box id 7 and as the title Song title 7.
    EXPECT_EQ (summary->getSongBox().getSelectedId(), 7);
    EXPECT_TRUE (summary->getDetailEditor().getText().startsWith ("Song title 7\n"));

    // triggerClick is asynchronous, so pump runs before the callback is checked; the callback
    // receives row 6, the selected row.
    summary->getEditInMixerButton().triggerClick();
    pump();
    EXPECT_EQ (opened, 6);
}

TEST (FxSummaryWindow, TheExportAsksForAFileOnTheDesktopAndReportsTheOutcome)
{
    // The temporary file's path is made into a directory to act as a home folder, with Desk inside
    // it as the desktop.
    juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory().wasOk());
    const auto desktop = home.getFile().getChildFile ("Desk");
    ASSERT_TRUE (desktop.createDirectory().wasOk());
    ::setenv ("XDG_DESKTOP_DIR", desktop.getFullPathName().toRawUTF8(), 1);

    auto summary = summaryOf (3, 0);
    // A fixed time makes the export's timestamped file name predictable.
    summary->now = [] { return juce::Time (2027, 1, 3, 9, 5, 7, 0, true); };
    std::vector<juce::String> messages;
    summary->showMessage = [&messages] (juce::MessageBoxIconType, const juce::String& title, const juce::String& text)
    { messages.push_back (title + "|" + text); };
    juce::File startedAt;
    // The stub records where the chooser starts and never calls done, which the summary treats
    // like a cancelled chooser.
    summary->launchChooser = [&] (juce::FileChooser&, const juce::File& startsAt, std::function<void (const juce::FileChooser&)> done)
    {
        startedAt = startsAt;
        juce::ignoreUnused (done);
    };

    summary->exportFullSetlistAudit();
    // The default file sits in the desktop folder, and its name carries the fixed time.
    EXPECT_EQ (startedAt, desktop.getChildFile ("Dazod_Smart_Vocal_Full_Setlist_Audit_20270203_090507.txt"));
    EXPECT_TRUE (messages.empty()) << "a cancelled chooser writes and shows nothing";

    // A chooser that returns nothing (cancelled) writes nothing.
    juce::FileChooser cancelled ("x");
    summary->writeFullSetlistAuditFile (cancelled, "text\n");
    EXPECT_TRUE (messages.empty());

    ::setenv ("XDG_DESKTOP_DIR", home.getFile().getChildFile ("missing").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DOCUMENTS_DIR", home.getFile().getFullPathName().toRawUTF8(), 1);
    // The desktop variable now names a folder that does not exist, and the documents variable
    // names the temporary home.
    summary->exportFullSetlistAudit();
    EXPECT_EQ (startedAt.getParentDirectory(), home.getFile()) << "no desktop folder: the documents folder";
    ::unsetenv ("XDG_DESKTOP_DIR");

    auto empty = summaryOf (0, 0);
    // Shares the recording hook, so messages collects every message from both summaries.
    empty->showMessage = summary->showMessage;
    empty->exportFullSetlistAudit();
    // Exactly one message, from the empty summary; none came from the earlier cancelled exports or
    // the empty write.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0], "Export Full Setlist Audit|There are no songs available to export.");
    home.getFile().deleteRecursively();
}

TEST (FxSummaryWindow, TheMixerWindowsSummaryShowsItsWorkingSongAndFollowsItsControls)
{
    // The working song carries an xair rack, and its only source name, Backing Track, becomes the
    // summary's title.
    SecondaryRig rig;
    auto song = songWithRack (DazodExternalMixerKind::xair);
    auto window = rig.make (song);
    // onClick is called directly, so the summary window exists as soon as it returns.
    static_cast<juce::Button*> (window->getControl (MixerControl::viewFxSummaryButton))->onClick();
    auto* docWindow = window->getSmartFxPage().getFxSummaryWindow();
    ASSERT_NE (docWindow, nullptr);
    EXPECT_TRUE (docWindow->isVisible());
    EXPECT_TRUE (docWindow->isAlwaysOnTop());
    // getSummary returns the content inside the document window; both must exist.
    auto* summary = docWindow->getSummary();
    ASSERT_NE (summary, nullptr);
    // Fed by one working song, the summary hides the buttons that would open a song in the mixer
    // or switch to the setlist overview.
    EXPECT_FALSE (summary->getEditInMixerButton().isVisible());
    EXPECT_FALSE (summary->getOverviewButton().isVisible());
    EXPECT_TRUE (summary->getDetailEditor().getText().startsWith ("Backing Track\n"));
    EXPECT_TRUE (summary->getDetailEditor().getText().contains ("FX1: Reverse Reverb"));

    auto& editor = summary->getDetailEditor();
    // The caret is placed mid-text so the test can check that the refresh leaves it where the user
    // put it.
    editor.setCaretPosition (40);
    auto& gate = *static_cast<juce::ToggleButton*> (window->getControl (MixerControl::includeGateToggle));
    // Flipping the gate toggle changes the working song, which the summary picks up only at its
    // tick.
    gate.setToggleState (! gate.getToggleState(), juce::sendNotificationSync);
    const auto before = editor.getText();
    // runTimerTick performs that tick by hand, so the test decides when the refresh happens.
    summary->runTimerTick();
    ASSERT_TRUE (summary->isShowing());
    EXPECT_NE (editor.getText(), before) << "a control change reaches the summary at its next 2 Hz tick";
    EXPECT_EQ (editor.getCaretPosition(), 40);

    // Closing only hides the window; the page keeps it for the next press.
    docWindow->closeButtonPressed();
    EXPECT_FALSE (docWindow->isVisible());
    static_cast<juce::Button*> (window->getControl (MixerControl::viewFxSummaryButton))->onClick();
    EXPECT_EQ (window->getSmartFxPage().getFxSummaryWindow(), docWindow) << "a second press reuses the window";
    EXPECT_TRUE (docWindow->isVisible());

    // SafePointer turns null when its component is deleted, so the check shows that destroying the
    // mixer window deletes the summary window.
    juce::Component::SafePointer<juce::Component> watch (docWindow);
    window.reset();
    EXPECT_EQ (watch.getComponent(), nullptr) << "the summary goes with the mixer window";
}

TEST (AdvancedFxEditor, FourRowsOnXrWithStatusTextsAndKnobs)
{
    // The fake mixer reports effect type 9 in slot 1 and type 11 in slot 3, so the editor has
    // mixer values to read back.
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setFxType (1, 9);
    mixer.setFxType (3, 11);
    SecondaryRig rig;
    // The window is pointed at the fake mixer through the global settings before make.
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    auto window = rig.make (songWithRack (DazodExternalMixerKind::xair));
    auto& button = *static_cast<juce::Button*> (window->getControl (MixerControl::advancedFxButton));
    button.onClick();
    auto* editor = window->getSmartFxPage().getAdvancedFxEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (window->getSmartFxPage().getAdvancedFxWindow()->isVisible());
    EXPECT_TRUE (window->getSmartFxPage().isAdvancedFxEditorOpen());
    // The button's text changes while the editor is open; closing restores it, as the last test
    // checks.
    EXPECT_EQ (button.getButtonText(), "EDIT SELECTED SONG FX - OPEN");
    EXPECT_EQ (editor->getTitle().getText(), "ADVANCED FX TWEAKS - COMPLETE GLOBAL SONG FX RACK");

    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE (editor->choiceBox (r).isVisible()) << r;
    // Row 1 shows the song's slot 0 choice with nine knobs.
    EXPECT_EQ (editor->choiceBox (1).getSelectedId(), 109);
    EXPECT_EQ (editor->knobCount (1), 9);
    EXPECT_EQ (editor->knob (1, 0).getTextFromValue (editor->knob (1, 0).getValue()), "30 ms PRE DELAY");
    // A log range from 140 to 1000 has its geometric middle at the centre.
    EXPECT_NEAR (editor->knob (1, 1).proportionOfLengthToValue (0.5), std::sqrt (140.0 * 1000.0), 1.0);

    // Readback arrives over the network, so each try pumps messages for 20 ms and ticks the
    // editor, for up to 5000 ms.
    EXPECT_TRUE (eventually ([&]
    {
        pump (20);
        editor->runTimerTick();
        return editor->statusLabel (1).getText().contains ("Mixer: Reverse Reverb")
            && editor->statusLabel (3).getText().contains ("Mixer: 3-Tap Delay");
    }, 5000)) << editor->statusLabel (1).getText();
    // Song and mixer agree on row 1, and the song's recipe is kept until APPLY FX1 is pressed.
    EXPECT_EQ (editor->statusLabel (1).getText(), "Song: Reverse Reverb (stored per song) | Mixer: Reverse Reverb | song recipe protected until APPLY FX1");
    EXPECT_EQ (editor->statusLabel (1).findColour (juce::Label::textColourId), juce::Colour (0xff49b6ff));

    // Row 3: the song leaves the slot unused while the mixer holds an effect; the editor leaves
    // the mixer alone, disables apply and shows no knobs.
    EXPECT_EQ (editor->statusLabel (3).getText(), "Song: Off / unused | Mixer: 3-Tap Delay | mixer untouched");
    EXPECT_EQ (editor->choiceBox (3).getText(), "Off / unused");
    EXPECT_FALSE (editor->applyButton (3).isEnabled());
    EXPECT_EQ (editor->knobCount (3), 0);

    // Choosing an effect stages it in the window's rack box.
    editor->choiceBox (1).setSelectedId (105, juce::sendNotificationSync);
    // The editor's choice shows up in the mixer window's slotChoice1 box under the same id.
    EXPECT_EQ (static_cast<juce::ComboBox*> (window->getControl (MixerControl::slotChoice1))->getSelectedId(), 105);

    // A knob being dragged keeps its place through the refresh.
    auto& knob = editor->knob (1, 0);
    // While the knob is held, refreshFromSong leaves it at the value the test set without
    // notification.
    editor->setKnobHeld (1, 0, true);
    knob.setValue (150.0, juce::dontSendNotification);
    editor->refreshFromSong();
    EXPECT_EQ (knob.getValue(), 150.0);
    editor->setKnobHeld (1, 0, false);
    // After release, the refresh restores effectParam[0] from the working song, within 1e-4.
    editor->refreshFromSong();
    EXPECT_NEAR (knob.getValue(), window->getSession().working.song.fxSlots[0].effectParam[0], 1.0e-4)
        << "released, the next refresh shows the stored value";
    EXPECT_NE (knob.getValue(), 150.0);

    // Opening again reuses the window.
    auto* first = window->getSmartFxPage().getAdvancedFxWindow();
    button.onClick();
    // The second press returns the same window, now modal.
    EXPECT_EQ (window->getSmartFxPage().getAdvancedFxWindow(), first);
    EXPECT_TRUE (first->isCurrentlyModal());

    juce::Component::SafePointer<juce::Component> watch (first);
    // Destroying the mixer window deletes the editor window with it.
    window.reset();
    EXPECT_EQ (watch.getComponent(), nullptr) << "the editor closes with the mixer window";
}

TEST (AdvancedFxEditor, TwoRowsOnAFlow8AndTheListsFollowTheFamily)
{
    SecondaryRig rig;
    // Built with the flow8 kind, which the kind box shows as id 3.
    auto window = rig.make (songWithRack (DazodExternalMixerKind::flow8));
    auto& kindBox = *static_cast<juce::ComboBox*> (window->getControl (MixerControl::mixerKindBox));
    ASSERT_EQ (kindBox.getSelectedId(), 3);
    static_cast<juce::Button*> (window->getControl (MixerControl::advancedFxButton))->onClick();
    auto* editor = window->getSmartFxPage().getAdvancedFxEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getTitle().getText(), "ADVANCED FX TWEAKS - FLOW 8 NATIVE SONG FX");
    // The flow8 editor has two rows: row 2 is visible and row 3 is hidden.
    EXPECT_TRUE (editor->choiceBox (2).isVisible());
    EXPECT_FALSE (editor->choiceBox (3).isVisible());
    // Row 2's status carries slot 1's 120 BPM tempo, and there is no mixer reading because the
    // link is one-way.
    EXPECT_EQ (editor->statusLabel (2).getText(),
               "Song: Delay 1/3 (stored per song) | Tap 120.0 BPM | FLOW USB MIDI is one-way; no live FX readback");
    EXPECT_EQ (editor->choiceBox (1).getSelectedId(), 502);
    // On flow8, row 1 has two knobs, whose value texts differ from the xair knobs.
    EXPECT_EQ (editor->knobCount (1), 2);
    EXPECT_EQ (editor->knob (1, 0).getTextFromValue (50.0), "50% Decay");
    EXPECT_EQ (editor->knob (1, 1).getTextFromValue (1.0), "Bright");
    EXPECT_EQ (editor->choiceBox (1).getItemId (editor->choiceBox (1).getNumItems() - 1), 516);

    // The family changes while the window stays open: the rows list XR/MR types from then on.
    window->getSmartFxPage().getAdvancedFxWindow()->exitModalState (0);
    // Id 2 switches to the xair kind, and refreshFromSong rebuilds the rows for it.
    kindBox.setSelectedId (2, juce::sendNotificationSync);
    editor->refreshFromSong();
    auto& box = editor->choiceBox (1);
    // Only the xair list is offered now: its last id changes and the flow8 id 516 is gone.
    EXPECT_EQ (box.getItemId (box.getNumItems() - 1), 121);
    EXPECT_EQ (box.indexOfItemId (516), -1);
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE (editor->choiceBox (r).isVisible()) << r;
    // No fake mixer is started for this rig, so the mixer column reads --.
    EXPECT_EQ (editor->statusLabel (3).getText(), "Song: Off / unused | Mixer: -- | mixer untouched");
    EXPECT_EQ (editor->statusLabel (3).findColour (juce::Label::textColourId), juce::Colour (0xffffcc4d));
}

TEST (AdvancedFxEditor, NothingOpensWithoutAMixerAndLeavingTheRackViewClosesIt)
{
    SecondaryRig rig;
    // With the none kind there is no mixer, so the button opens nothing.
    auto off = rig.make (songWithRack (DazodExternalMixerKind::none));
    static_cast<juce::Button*> (off->getControl (MixerControl::advancedFxButton))->onClick();
    EXPECT_EQ (off->getSmartFxPage().getAdvancedFxWindow(), nullptr);
    EXPECT_FALSE (off->getSmartFxPage().isAdvancedFxEditorOpen());

    auto window = rig.make (songWithRack (DazodExternalMixerKind::xair));
    // The editor is opened from the Smart FX tab; leaving that tab is checked later to close it.
    press (*window, MixerControl::tabSmartFx);
    auto& button = *static_cast<juce::Button*> (window->getControl (MixerControl::advancedFxButton));
    button.onClick();
    ASSERT_NE (window->getSmartFxPage().getAdvancedFxWindow(), nullptr);
    EXPECT_TRUE (window->getSmartFxPage().getAdvancedFxWindow()->isVisible());

    // The close button hides the editor window, ends its modal state and restores the button text.
    window->getSmartFxPage().getAdvancedFxEditor()->getCloseButton().triggerClick();
    pump();
    EXPECT_FALSE (window->getSmartFxPage().getAdvancedFxWindow()->isVisible());
    EXPECT_FALSE (window->getSmartFxPage().getAdvancedFxWindow()->isCurrentlyModal());
    EXPECT_FALSE (window->getSmartFxPage().isAdvancedFxEditorOpen());
    EXPECT_EQ (button.getButtonText(), "EDIT SELECTED SONG FX...");

    button.onClick();
    EXPECT_TRUE (window->getSmartFxPage().getAdvancedFxWindow()->isVisible());
    window->getSmartFxPage().getAdvancedFxWindow()->exitModalState (0);   // the tabs take clicks only without the modal editor
    // Pressing the MIXER tab hides the editor and marks it closed.
    press (*window, MixerControl::tabMixer);
    EXPECT_FALSE (window->getSmartFxPage().getAdvancedFxWindow()->isVisible()) << "the editor belongs to the rack view";
    EXPECT_FALSE (window->getSmartFxPage().isAdvancedFxEditorOpen());
}
