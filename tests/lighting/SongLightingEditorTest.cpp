/*
 * Exercises the song lighting editor at three levels: the cue checks checkSongLightingCue and
 * checkSectionLightingCue, SongLightingEditor::applySectionCue against a SetlistModel found by
 * song identity, and a full MainComponent whose panel controls are pressed and whose modal dialogs
 * are answered in code. The main-screen tests skip without an X display and aim JACK at a server
 * name that does not exist with autostart off, so no audio server is needed. One test listens on a
 * real UDP socket to see a song start reach a generic OSC route. The last one destroys the main
 * screen and parses the setlist file from disk to see a section cue persist.
 */
#include <gtest/gtest.h>

#include "common/TextFiles.h"
#include "lighting/SongLightingEditor.h"
#include "osc/OscMessage.h"
#include "platform/UdpPort.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistLoadWait.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ModalDialogs.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/Screenshots.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"

// The song lighting editor: its value checks on their own, and on the main screen the route,
// mode, cue, show name and section cues of the selected song.

namespace
{
// The flag picks the transport; profileOrSync becomes the OSC profile for an OSC route and the
// timeline sync mode for a MIDI one. MIDI routes always use device "desk"; the OSC port keeps its
// default unless a test sets it.
NamedMidiRoute lightingRoute (const juce::String& id, const juce::String& name, bool osc, int profileOrSync)
{
    NamedMidiRoute r;
    r.id = id;
    r.name = name;
    r.enabled = true;
    if (osc)
    {
        r.lightingTransportMode = (int) LightingTransportMode::Osc;
        r.lightingOscProfile = profileOrSync;
        r.lightingOscHost = "127.0.0.1";
    }
    else
    {
        r.deviceIdentifier = "desk";
        r.lightingTimelineSyncMode = profileOrSync;
    }
    return r;
}


// The selection changes silently and onChange is called directly, so the handler runs at once
// instead of waiting for a notification; the box must have an onChange handler, since calling an
// empty std::function throws bad_function_call.
void choose (juce::ComboBox& box, int id)
{
    box.setSelectedId (id, juce::dontSendNotification);
    box.onChange();
}

} // namespace

// Traced cases: the MaestroDMX OSC route (profile 0) refuses 0 and an empty entry and caps 1234567
// at 999999; the generic OSC route takes 0 and 4000 as typed; the generic MIDI route turns 300
// into 127; with no route 12 is kept; the MaestroDMX MIDI route (sync mode 2) refuses 20 and
// accepts 29.
TEST (SongLightingEditor, TheSingleCueIsCheckedForItsRoute)
{
    const auto maestroOsc = lightingRoute ("m", "", true, 0), genericOsc = lightingRoute ("g", "", true, 1),
               maestroMidi = lightingRoute ("x", "", false, 2), generic = lightingRoute ("s", "", false, 0);
    // Only one of value and refusal is checked per case: value when ok is true, the refusal title
    // when it is false.
    struct Case { const NamedMidiRoute* route; const char* typed; bool ok; int value; const char* refusal; };
    const Case cases[] {
        { &maestroOsc, "0", false, 0, "MaestroDMX Cue Index" }, { &maestroOsc, "", false, 0, "MaestroDMX Cue Index" },
        { &maestroOsc, "5", true, 5, "" }, { &maestroOsc, "1234567", true, 999999, "" },
        { &genericOsc, "0", true, 0, "" }, { &genericOsc, "4000", true, 4000, "" },
        { &generic, "300", true, 127, "" }, { nullptr, "12", true, 12, "" },
        { &maestroMidi, "20", false, 0, "MaestroDMX Cue Note" }, { &maestroMidi, "29", true, 29, "" },
    };
    for (const auto& c : cases)
    {
        const auto check = checkSongLightingCue (c.route, c.typed);
        EXPECT_EQ (check.ok, c.ok) << c.typed;
        if (c.ok)
            EXPECT_EQ (check.value, c.value) << c.typed;
        else
            EXPECT_EQ (check.title, c.refusal) << c.typed;
    }
}

TEST (SongLightingEditor, ASectionCueIsCheckedStoredInItsSongByIdentityAndRefusedWithoutChange)
{
    const std::vector<NamedMidiRoute> routes { lightingRoute ("x", "", false, 2) };
    SetlistModel setlist;
    PlaylistItem song;
    song.lightingRoute = "x";
    song.sections.add ({ "Verse", 10.0, false, 40 });
    setlist.addSong (PlaylistItem());
    setlist.addSong (song);
    // Read once before any row moves, so later calls find the song by this identity whatever row
    // it sits in.
    const auto identity = setlist.getItems().getReference (1).identity.get();

    juce::StringArray refusals;
    const auto refuse = [&refusals] (const juce::String& title, const juce::String& text) { refusals.add (title + ": " + text); };
    // 28 is one below the MaestroDMX note range of 29 to 127, so the refusal callback gets the
    // title and text joined with ": ".
    EXPECT_FALSE (SongLightingEditor::applySectionCue (setlist, routes, identity, 0, "28", refuse));
    EXPECT_EQ (refusals, juce::StringArray ({ "Invalid Lighting Value: Enter a MaestroDMX MIDI cue-select Note from 29 to 127." }));
    // A blank entry is refused too, and neither refusal touches the stored cue, which stays 40.
    EXPECT_FALSE (SongLightingEditor::applySectionCue (setlist, routes, identity, 0, "  ", refuse));
    EXPECT_EQ (setlist.getItems().getReference (1).sections[0].cueIndex, 40);

    // Removing row 0 moves the song from row 1 to row 0; " 45 " is still accepted, with its spaces
    // trimmed.
    setlist.removeRow (0);   // the song moves up a row: found by identity all the same
    EXPECT_TRUE (SongLightingEditor::applySectionCue (setlist, routes, identity, 0, " 45 ", refuse));
    EXPECT_EQ (setlist.getItems().getReference (0).sections[0].cueIndex, 45);
    // An identity 1000 past the real one names no song here, and section 3 is past the song's
    // single section; both calls return false.
    EXPECT_FALSE (SongLightingEditor::applySectionCue (setlist, routes, identity + 1000, 0, "50", refuse)) << "a song that is gone";
    EXPECT_FALSE (SongLightingEditor::applySectionCue (setlist, routes, identity, 3, "50", refuse)) << "a section that is gone";

    // Section checks differ from the single cue: the generic MIDI route refuses 128 rather than
    // capping it as 300 was capped to 127, and the MaestroDMX OSC route refuses 0 as its single
    // cue does.
    for (auto [route, typed, ok] : { std::tuple { lightingRoute ("g", "", true, 1), "0", true },
                                     std::tuple { lightingRoute ("m", "", true, 0), "0", false },
                                     std::tuple { lightingRoute ("s", "", false, 0), "128", false } })
        EXPECT_EQ (checkSectionLightingCue (&route, typed).ok, ok) << route.id << " " << typed;
}

TEST (SongLightingEditor, OnTheMainScreenTheRouteModeCueShowNameAndSectionCueOfTheSelectedSongAreEdited)
{
    // Skipped without an X display; the two JACK settings that follow keep the audio side from
    // reaching or starting a server.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);

    // The generic route is pointed at this socket's bound port, so the song start later in the
    // test can be read back as a real datagram.
    juce::DatagramSocket receiver (false);
    ASSERT_TRUE (bindToOwnPort (receiver, "127.0.0.1"));

    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1400, 850);
    auto& services = main.getServices();
    juce::StringArray told;
    // Only message titles are kept; later checks compare them, in order, with the refusals shown.
    services.lighting.showMessage = [&told] (bool, const juce::String& title, const juce::String&) { told.add (title); };

    auto lists = services.midi.getRoutes();
    auto generic = lightingRoute ("g", "Cue Box", true, 1);
    generic.lightingOscPort = receiver.getBoundPort();
    generic.lightingOscCueAddress = "/scene";
    // Route order gives the selector ids used below: 1 is the MaestroDMX MIDI route "Stage", 2 the
    // MaestroDMX OSC route, 3 the generic OSC route "Cue Box".
    lists.lighting = { lightingRoute ("s", "Stage", false, 2), lightingRoute ("m", "Maestro", true, 0), generic };
    services.midi.setRoutes (lists);
    // The files do not exist; the two rows are created all the same, which is all the test needs.
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });
    ::giveSong (main.getServices().setlistModel, 0, [&] (PlaylistItem& s) { s.sections.add ({ "Verse", 10.0, false, -1 }); });
    main.fillMidiDestinationMenu();

    auto& panel = main.getBottomPanel().midiLighting;
    press (main.getBottomPanel().midiLightingTabButton);
    ASSERT_EQ (main.getServices().setlistModel.getSelectedRow(), 0);
    // Held by reference and read again after each edit; the checks rely on edits landing in this
    // same row-0 item.
    const auto& song = main.getPlaylist().getReference (0);

    // Playback To lists the routes; the song without one takes the first.
    ASSERT_EQ (panel.lightingRouteSelector.getNumItems(), 3);
    EXPECT_EQ (panel.lightingRouteSelector.getItemText (1), "Maestro  [OSC]");
    // The song had no route, so it took the first, "s", whose MaestroDMX MIDI mode labels the
    // button "Set Maestro Cue Note".
    EXPECT_EQ (song.lightingRoute, "s");
    EXPECT_EQ (panel.setLightingButton.getButtonText(), "Set Maestro Cue Note");
    EXPECT_TRUE (panel.lightingModeSelector.isEnabled());

    // MaestroDMX MIDI: note 20 is refused, 40 stored.
    panel.lightingCueField.setText ("20", false);
    // 20 is below the MaestroDMX note range, so the only title told is the refusal; 40 is then
    // stored.
    press (panel.setLightingButton);
    EXPECT_EQ (told, juce::StringArray ({ "MaestroDMX Cue Note" }));
    panel.lightingCueField.setText ("40", false);
    press (panel.setLightingButton);
    EXPECT_EQ (song.lightingCue, 40);

    // Recorded Automation on the MIDI route shows the recording controls instead of the cue.
    choose (panel.lightingModeSelector, 2);
    EXPECT_TRUE (song.lightingMode);
    EXPECT_TRUE (panel.recordLightingButton.isVisible());
    EXPECT_TRUE (panel.recordFromSelector.isVisible());
    EXPECT_FALSE (panel.setLightingButton.isVisible());
    EXPECT_EQ (panel.lightingStatusLabel.getText(), "Events: 0");

    // The generic OSC route: Single Cue whatever is stored; Recorded Automation is refused.
    choose (panel.lightingRouteSelector, 3);
    EXPECT_EQ (song.lightingRoute, "g");
    // On an OSC route the selector shows Single Cue (id 1) while the stored flag stays true;
    // choosing Recorded Automation there clears the flag, puts the selector back to 1 and tells
    // "OSC Uses Section Cues".
    EXPECT_EQ (panel.lightingModeSelector.getSelectedId(), 1);
    EXPECT_TRUE (song.lightingMode) << "kept for when the route is MIDI again";
    EXPECT_TRUE (panel.setLightingButton.isVisible());
    EXPECT_EQ (panel.setLightingButton.getButtonText(), "Set OSC Cue");
    choose (panel.lightingModeSelector, 2);
    EXPECT_FALSE (song.lightingMode);
    EXPECT_EQ (panel.lightingModeSelector.getSelectedId(), 1);
    EXPECT_EQ (told[told.size() - 1], "OSC Uses Section Cues");
    panel.lightingCueField.setText ("7", false);
    press (panel.setLightingButton);
    EXPECT_EQ (song.lightingCue, 7);

    // The song's start sends the stored cue to the route's receiver.
    services.lighting.songStarted (song);
    ASSERT_EQ (receiver.waitUntilReady (true, 10000), 1);
    char buffer[256];
    const int n = receiver.read (buffer, (int) sizeof (buffer), false);
    const auto sent = readOscMessage (buffer, (size_t) juce::jmax (0, n));
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (sent->address, "/scene");
    EXPECT_EQ (sent->getInt().value_or (-1), 7);

    // The MaestroDMX OSC route: the show name dialog; blanks give back "Maestro Show...".
    choose (panel.lightingRouteSelector, 2);
    EXPECT_TRUE (panel.maestroShowButton.isVisible());
    EXPECT_EQ (panel.maestroShowButton.getButtonText(), "Maestro Show...");
    // " Gala " is stored trimmed and shown on the button; an all-blank entry stores an empty name
    // and the button falls back to its plain label.
    for (auto [typed, stored, text] : { std::tuple { " Gala ", "Gala", "Maestro Show: Gala" }, std::tuple { "   ", "", "Maestro Show..." } })
    {
        press (panel.maestroShowButton);
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "MaestroDMX Show");
        dialog->getTextEditor ("showName")->setText (typed);
        answer (*dialog, 1);
        EXPECT_EQ (song.lightingOscShow, stored);
        EXPECT_EQ (panel.maestroShowButton.getButtonText(), text);
    }
    // The show name is set back to "Gala" so the section cue and the picture below have one;
    // openDialog is called again each time to reach the dialog now open.
    press (panel.maestroShowButton);
    ASSERT_NE (openDialog(), nullptr);
    openDialog()->getTextEditor ("showName")->setText ("Gala");
    answer (*openDialog(), 1);

    // A section's cue on the MaestroDMX OSC route.
    SongLightingEditor editor { services.setlistModel, services.midi, services.lighting, panel };
    int storedRow = -1;
    editor.editSectionCue (0, [&storedRow] (int row) { storedRow = row; });
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Section Lighting Cue");
    // 12 is accepted on the MaestroDMX OSC route, which refuses only 0 for a section.
    dialog->getTextEditor ("cueValue")->setText ("12");
    answer (*dialog, 1);
    EXPECT_EQ (storedRow, 0);
    EXPECT_EQ (song.sections[0].cueIndex, 12);

    // The MaestroDMX OSC cue index; then the picture of the editor.
    panel.lightingCueField.setText ("5", false);
    press (panel.setLightingButton);
    EXPECT_EQ (song.lightingCue, 5);
    // Laid out again before the snapshot so the controls shown or hidden above are placed; the
    // picture is saved only when the run asks for screenshots.
    main.resized();
    const auto image = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    saveScreenshotIfAsked (image, "song-lighting-editor");

    // Another song shows its own.
    main.getPlaylistBox().selectRow (1);
    EXPECT_EQ (main.getPlaylist().getReference (1).lightingRoute, "s");
    EXPECT_EQ (panel.setLightingButton.getButtonText(), "Set Maestro Cue Note");
    EXPECT_FALSE (panel.maestroShowButton.isVisible());
}

// A section cue set from the Song Timeline is a committed edit of the song: the loaded saved
// setlist holds it, so reopening that setlist gives it back.
TEST (SongLightingEditor, ASectionCueSetFromTheTimelineSurvivesReopeningTheSavedSetlist)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);

    // The setlist is written to disk first, with two sections whose cues are -1, so the test can
    // later read back what the main screen saved.
    ScopedTestFolder folder;
    auto item = makeMediaFileItem (folder.makeFile ("Song.mp3"));
    item.sections.add ({ "Verse", 10.0, false, -1 });
    item.sections.add ({ "Chorus", 40.0, false, -1 });
    const auto setlistFile = folder.get().getChildFile ("Friday.txt");
    // Written in one atomic replace; the test stops if that write fails.
    ASSERT_TRUE (replaceTextFileAtomically (setlistFile, buildPlaylistText ({ item })).wasOk());

    {
        MainComponent main;
        main.setSize (1400, 850);
        main.getServices().setlistFiles.loadPlaylistFile (setlistFile);
        waitForSetlistLoad (main.getServices().setlistFiles);
        ASSERT_EQ (main.getPlaylist().size(), 1);
        main.getPlaylistBox().selectRow (0);
        ::giveSong (main.getServices().setlistModel, 0, [&] (PlaylistItem& s) { s.lightingRoute = main.getServices().midi.getRoutes().lighting.front().id; });
        // The Song Timeline's marker selection decides which section is edited: the cue lands on
        // sections[1] although editSectionLightingCue is passed row 0.
        ASSERT_TRUE (main.getServices().startEndEditor.selectSectionMarker (0, 1));

        main.editSectionLightingCue (0);
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Section Lighting Cue");
        dialog->getTextEditor ("cueValue")->setText ("42");
        answer (*dialog, 1);
        EXPECT_EQ (main.getPlaylist().getReference (0).sections[1].cueIndex, 42);
    }   // the main screen goes: what is still pending is written

    // Parsed from the file after the main screen is gone, so only what was written to disk counts;
    // section 0 keeps -1, showing the edit touched one section.
    auto reopened = parsePlaylistText (readTextFileLines (setlistFile));
    ASSERT_EQ (reopened.size(), 1);
    ASSERT_EQ (reopened[0].sections.size(), 2);
    EXPECT_EQ (reopened[0].sections[0].cueIndex, -1);
    EXPECT_EQ (reopened[0].sections[1].cueIndex, 42);
}
