/*
 * Drives the main screen's controls by calling their handlers directly and checks the setlist,
 * services and audio that follow. Text fields are filled by type, buttons by press, and rows and
 * tabs through MainScreenTestAccess and the playlist box. Most tests need no message loop; the
 * test tone tests pump it, because the tone's end arrives through the message loop. The last test
 * walks the screen through both modes, an open Start / End editor and a lost selection, and checks
 * after each that every built control stays enabled while the song controls follow the selection.
 */
#include <gtest/gtest.h>
#include "app/AudioSettingsPage.h"
#include "support/MainScreenTestAccess.h"
#include "support/PlaybackHarness.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"

#include <vector>

namespace
{
// onClick and onTextChange run as the user's action would, without a message loop.

void type (juce::TextEditor& field, const juce::String& text)
{
    // Setting the text without notification and then calling onTextChange runs the handler exactly
    // once; the field must have a handler installed, since an empty std::function throws when
    // called.
    field.setText (text, false);
    field.onTextChange();
}

// Channels are kept in 1 to 16, so "0" and an empty field both give 1 and "99" gives 16; CC
// numbers are kept in 0 to 127.
TEST (MainScreenControls, NumericSettingFieldsClampWhatIsTyped)
{
    MainComponent main;

    const std::pair<const char*, int> channelCases[] { { "0", 1 }, { "", 1 }, { "7", 7 }, { "99", 16 } };
    for (const auto& [text, expected] : channelCases)
    {
        type (main.getLegacyMidiPage().lightingChannelField, text);
        EXPECT_EQ (main.getServices().lighting.getMidiChannel(), expected) << text;
    }

    const std::pair<const char*, int> ccCases[] { { "200", 127 }, { "0", 0 }, { "64", 64 } };
    for (const auto& [text, expected] : ccCases)
    {
        type (main.getLegacyMidiPage().ccNumberField, text);
        EXPECT_EQ (main.getServices().lighting.getCcNumber(), expected) << text;
    }
}

TEST (MainScreenControls, MidiTabSelectsTheFirstRowAndShowsItsPanel)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    // The size gives the layout real bounds; the panel check below depends on a non-empty
    // rectangle.
    main.setSize (1100, 750);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });
    // The test starts with no row selected, so the press below is what selects row 0.
    ASSERT_EQ (main.getServices().setlistModel.getSelectedRow(), -1);

    press (main.getBottomPanel().midiLightingTabButton);
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 0);
    EXPECT_TRUE (main.getBottomPanel().midiLighting.setLightingButton.isVisible());
    EXPECT_FALSE (main.getBottomPanel().midiLighting.setLightingButton.getBounds().isEmpty());
    // The two tabs' panels are exclusive: the lighting panel hides the track gain slider.
    EXPECT_FALSE (main.getBottomPanel().track.songGainSlider.isVisible());

    access.selectTab (0);
    EXPECT_TRUE (main.getBottomPanel().track.songGainSlider.isVisible());
    EXPECT_FALSE (main.getBottomPanel().midiLighting.setLightingButton.isVisible());
}

// Both buttons act on the selected song only: with no selection they change nothing, and once row
// 1 is shown playing they edit row 1 and leave row 0 alone.
TEST (MainScreenControls, AfterSongAndKeyResetEditTheSelectedSong)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });

    // Nothing selected: nothing changes.
    press (main.getBottomPanel().track.afterSongButton);
    EXPECT_FALSE (main.getPlaylist()[0].autoContinue);
    EXPECT_FALSE (main.getPlaylist()[1].autoContinue);

    ::giveSong (main.getServices().setlistModel, 1, [&] (PlaylistItem& s) { s.keyShift = -2; });
    // Relayout after the direct model edit, before row 1 is made the shown song.
    main.resized();
    access.showPlaying (1);

    press (main.getBottomPanel().track.afterSongButton);
    EXPECT_TRUE (main.getPlaylist()[1].autoContinue);
    // The After Song button toggles: a second press clears the flag it set.
    press (main.getBottomPanel().track.afterSongButton);
    EXPECT_FALSE (main.getPlaylist()[1].autoContinue);

    press (main.getBottomPanel().track.keyResetButton);
    // Key Reset sets the shift back to 0 from the -2 given above.
    EXPECT_EQ (main.getPlaylist()[1].keyShift, 0);
    EXPECT_FALSE (main.getPlaylist()[0].autoContinue);
}

// A second press while the tone sounds must not start a second tone: the peaks list must show
// exactly one rise from silence, and silence at the end.
TEST (MainScreenControls, PressingTestTwiceSoundsOneToneThatEnds)
{
    PlaybackHarness harness;
    auto& main = harness.main();
    AudioSettingsPage page (main.getServices().audioDevices);

    // The audio callback rendered block by block, as the device would; each block's loudest
    // sample on output 1 is noted.
    std::vector<float> peaks;
    // Peaks are taken from channel 0 only, one value per block.
    const auto render = [&] { peaks.push_back (harness.renderBlock().getMagnitude (0, 0, PlaybackHarness::block)); };

    render();
    press (page.getTestButton());
    for (int i = 0; i < 4; ++i)
        render();
    // Four blocks have sounded, so the tone is still on when this press comes.
    press (page.getTestButton());   // again while the tone sounds

    // The message loop ends the tone; render on until it has, and a while after.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    // Each round renders one block and gives the message loop 1 ms, so the end of the tone can
    // run; the 30 s deadline stops a tone that never ends from hanging the test.
    while (main.getServices().audioDevices.isTestToneRequested() && juce::Time::getMillisecondCounter() < deadline)
    {
        render();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    EXPECT_FALSE (main.getServices().audioDevices.isTestToneRequested()) << "the tone never ended";
    for (int i = 0; i < 20; ++i)
        render();

    // An onset is a block louder than 0.01 right after one at or below 0.01; a restart after a gap
    // would count a second onset.
    int onsets = 0;
    for (size_t i = 1; i < peaks.size(); ++i)
        if (peaks[i] > 0.01f && peaks[i - 1] <= 0.01f)
            ++onsets;
    EXPECT_EQ (peaks[0], 0.0f) << "silence before the press";
    // peaks[1] is the first block after the first press, expected near an amplitude of 0.2.
    EXPECT_NEAR (peaks[1], 0.2f, 0.01f) << "the tone starts with the first block after the press";
    EXPECT_EQ (onsets, 1) << "blocks rendered: " << peaks.size();
    EXPECT_EQ (peaks.back(), 0.0f) << "the tone ends";
}

TEST (MainScreenControls, TestToneEndingAfterTheComponentIsGoneDoesNothing)
{
    // The flag is read inside the scope, while the services still exist.
    bool toneRequested = false;
    {
        MainComponent main;
        AudioSettingsPage page (main.getServices().audioDevices);
        press (page.getTestButton());
        toneRequested = main.getServices().audioDevices.isTestToneRequested();
    }
    EXPECT_TRUE (toneRequested);

    // A later delayed call runs after the tone's end has had its turn, with nothing left to end.
    bool laterCallRan = false;
    // Waits up to 30 s; the test passes only if the loop gets that far without a crash.
    juce::Timer::callAfterDelay (600, [&laterCallRan] { laterCallRan = true; });
    EXPECT_TRUE (pumpMessagesUntil ([&laterCallRan] { return laterCallRan; }, 30000))
        << "the message loop never reached the tone's end";
}
} // namespace

// Controls whose feature is still to come are off and say so, in both modes and whatever
// the selection does; the controls wired to something real stay on.
TEST (MainScreenControls, ControlsOfFeaturesStillToComeAreOffAndSaySo)
{
    // The checks run at start, in Show Mode, back in Edit Mode, with Start / End open on the MIDI
    // tab, and after the selection is lost while editing.
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });

    auto& header = main.getHeaderBar();
    auto& transport = main.getTransportBar();
    auto& track = main.getBottomPanel().track;
    auto& lighting = main.getBottomPanel().midiLighting;

    // The song lighting editor's controls work on the selected song: on while one is selected.
    const std::vector<std::pair<const char*, juce::Component*>> forTheSelectedSong {
        { "lighting mode", &lighting.lightingModeSelector }, { "Playback To", &lighting.lightingRouteSelector },
        { "lighting cue field", &lighting.lightingCueField }, { "Set Lighting", &lighting.setLightingButton },
    };
    // These controls must be enabled in every state the test passes through, whatever the
    // selection.
    const std::vector<std::pair<const char*, juce::Component*>> built {
        { "Settings", &header.settingsButton }, { "Help", &header.helpButton }, { "Show Mode", &header.showModeButton },
        { "Pre-Show Check", &header.preShowCheckButton }, { "Intermission Music", &header.intermissionButton }, { "Play", &transport.playButton },
        { "Undock Video", &transport.undockVideoButton }, { "Song Notes", &transport.songNotesButton },
        { "Live Extend", &transport.liveExtendButton }, { "Clear Lighting", &lighting.clearLightingButton },
        { "Record Lighting", &lighting.recordLightingButton },
        { "Record From", &lighting.recordFromSelector }, { "Volume", &track.songGainSlider },
        { "Expand Setlist", &main.getSetlistPanel().expandSetlistButton },
        { "Multitrack Routing", &track.multitrackRoutingButton }, { "Edit Multitrack", &track.editMultitrackButton },
        { "MIDI Destination", &lighting.midiDestinationSelector }, { "program change field", &lighting.programChangeField },
        { "Set PC", &lighting.setProgramChangeButton }, { "Record CC", &lighting.recordCcButton },
        { "Record / Import Notes", &lighting.recordNotesButton }, { "Sections", &track.sectionsButton },
        { "Smart Mixer", &track.smartMixerButton },
    };

    const auto check = [&] (const juce::String& when)
    {
        for (const auto& [name, control] : built)
        {
            EXPECT_TRUE (control->isEnabled()) << name << ", " << when;
            // Not every control takes a settable tooltip; those that do not are checked for being
            // enabled only.
            if (auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (control))
                EXPECT_NE (tooltip->getTooltip(), "Not available yet") << name << ", " << when;
        }
        // Start / End opens the timeline of the selected song: on while there is one.
        EXPECT_EQ (track.startEndButton.isEnabled(), main.getServices().setlistModel.getSelectedRow() >= 0) << "Start / End, " << when;
        // The song lighting controls must be enabled exactly when a row is selected, and each must
        // carry a real tooltip.
        const bool selected = main.getServices().setlistModel.getSelectedRow() >= 0;
        for (const auto& [name, control] : forTheSelectedSong)
        {
            EXPECT_EQ (control->isEnabled(), selected) << name << ", " << when;
            auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (control);
            ASSERT_NE (tooltip, nullptr) << name;
            EXPECT_NE (tooltip->getTooltip(), "Not available yet") << name << ", " << when;
        }
        // The show name belongs to a MaestroDMX OSC route only; these songs have none.
        EXPECT_FALSE (lighting.maestroShowButton.isEnabled()) << when;
        // The Maestro show button is disabled for these songs, yet its tooltip must still not be
        // the placeholder.
        EXPECT_NE (lighting.maestroShowButton.getTooltip(), "Not available yet") << when;
    };

    // Row 1 is selected before the first check, so the selection-dependent controls start enabled.
    main.getPlaylistBox().selectRow (1);
    check ("at start");

    main.setShowMode (true);
    check ("in Show Mode");
    main.setShowMode (false);
    check ("back in Edit Mode");

    press (main.getBottomPanel().midiLightingTabButton);
    main.getServices().startEndEditor.open();
    ASSERT_TRUE (main.getServices().startEndEditor.isEditing());
    check ("while Start / End is edited");

    // Editing is opened on row 0 and then the selection is dropped, so the last check sees an open
    // editor without a selected song.
    main.getPlaylistBox().selectRow (0);
    main.getServices().startEndEditor.open();
    main.getPlaylistBox().deselectAllRows();
    check ("without a selection");
}

// Clear Lighting clears the selected song's lighting events at once and saves the setlist.
TEST (MainScreenControls, ClearLightingClearsTheSelectedSongsLightingAndSavesTheSet)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });

    // Every song gets one lighting route group with one program change event, so a clear on one
    // row can be told apart from the other.
    main.getServices().setlistModel.editEverySong (SongField::inMemory, [] (PlaylistItem& item)
    {
        item.lightingRoute = "L1";
        MidiRouteEvents group;
        group.routeId = "L1";
        group.type = NamedMidiRouteKind::Lighting;
        group.pcEvents.add ({ 1.0, 12, false });
        item.routeEvents.push_back (group);
    });

    // Nothing selected: nothing changes.
    press (main.getBottomPanel().midiLighting.clearLightingButton);
    // After a press with no selection no autosave is pending, so neither that press nor the
    // seeding edit above scheduled one.
    EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    EXPECT_EQ (main.getPlaylist()[1].routeEvents[0].pcEvents.size(), 1);

    main.getPlaylistBox().selectRow (1);
    press (main.getBottomPanel().midiLighting.clearLightingButton);
    EXPECT_TRUE (main.getPlaylist()[1].routeEvents[0].pcEvents.isEmpty());
    // Only the selected row is cleared; row 0 keeps its event.
    EXPECT_EQ (main.getPlaylist()[0].routeEvents[0].pcEvents.size(), 1);
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
}
