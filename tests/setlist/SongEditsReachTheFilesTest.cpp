/*
 * Drives a whole MainComponent on a bare X display: it writes a one-song setlist with two
 * sections, loads it, enters the song in the library, then makes five edits through different
 * parts of the screen. After each edit it pumps messages until every pending write (autosave,
 * playlist files, saved setlist write and merge, library) has finished, then reads each of the
 * three files back and checks the edit is there. The cases run in order on the same song, so later
 * checks depend on earlier edits: the rename case still expects the cue 42 set by the section cue
 * case.
 */
#include <gtest/gtest.h>
#include "app/MainComponent.h"
#include "common/TextFiles.h"
#include "setlist/MediaImport.h"
#include "setlist/PlaylistFiles.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistLoadWait.h"
#include "setlist/SetlistTestFiles.h"
#include "setlist/SongLibraryFile.h"
#include "support/ModalDialogs.h"
#include "support/AudioFileWriter.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"
#include "timeline/SongTimelineWindow.h"

#include <cstdlib>

// A song edit made anywhere on the main screen goes through the setlist, whose change reaches
// the autosave, the loaded saved setlist and the song library: a performer setter, a dialog, the
// lighting and notes panels and a window, once each.

namespace
{
PlaylistItem onlySongOf (const juce::StringArray& lines)
{
    // Parses the lines as playlist text and expects exactly one song; an empty result gives a
    // default item, so the caller's check fails instead of reading past the array.
    const auto songs = parsePlaylistText (lines);
    EXPECT_EQ (songs.size(), 1);
    return songs.isEmpty() ? PlaylistItem() : songs.getFirst();
}
} // namespace

TEST (SongEditsReachTheFiles, AKeyACueNotesAndAWindowEditReachTheAutosaveTheSavedSetlistAndTheLibrary)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";
    ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);

    ScopedTestFolder folder;
    // The library file is not under the test folder, so it is deleted first to leave the one-entry
    // check seeing only this song.
    getSongLibraryFile().deleteFile();
    auto item = makeMediaFileItem (makeSineWav (folder.get(), "Song", 30.0, 44100.0));
    item.durationSeconds = 30.0;
    // Section 1, at 20 s, is the one the cue and rename cases change.
    item.sections.add ({ "Verse", 10.0, false, -1 });
    item.sections.add ({ "Chorus", 20.0, false, -1 });
    const auto setlistFile = folder.get().getChildFile ("Friday.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlistFile, buildPlaylistText ({ item })).wasOk());

    MainComponent main;
    main.setSize (1400, 850);
    auto& services = main.getServices();
    main.getServices().setlistFiles.loadPlaylistFile (setlistFile);
    waitForSetlistLoad (main.getServices().setlistFiles);
    ASSERT_EQ (main.getPlaylist().size(), 1);
    main.getPlaylistBox().selectRow (0);
    // The library holds the song, as after an import; the song has the lighting route a section
    // cue needs, as the lighting editor fills it in.
    services.songLibrary.updateSongLibraryEntry (main.getPlaylist(), 0, 1, true);
    ::giveSong (services.setlistModel, 0, [&] (PlaylistItem& s) { s.lightingRoute = services.midi.getRoutes().lighting.front().id; });

    struct Case
    {
        const char* what;
        std::function<void()> edit;
        std::function<bool (const PlaylistItem&)> holds;
    };
    const Case cases[] {
        { "key up on the TRACK panel", [&] { press (main.getBottomPanel().track.keyUpButton); },
          [] (const PlaylistItem& s) { return s.keyShift == 1; } },
        { "a section cue from the song lighting editor",
          [&]
          {
              ASSERT_TRUE (services.startEndEditor.selectSectionMarker (0, 1));
              main.editSectionLightingCue (0);
              auto* dialog = openDialog();
              ASSERT_NE (dialog, nullptr);
              dialog->getTextEditor ("cueValue")->setText ("42");
              answer (*dialog, 1);
          },
          [] (const PlaylistItem& s) { return s.sections.size() >= 2 && s.sections[1].cueIndex == 42; } },
        // Stored with the autosave alone before, so a loaded saved setlist and the library lost it.
        { "the Single Cue set on the lighting panel",
          [&]
          {
              main.getBottomPanel().midiLighting.lightingCueField.setText ("7", false);
              main.setLightingCueFromField();
          },
          [] (const PlaylistItem& s) { return s.lightingCue == 7; } },
        { "the song notes typed in the panel", [&] { services.presentation.songNotesEdited ("First line\nSecond line"); },
          [] (const PlaylistItem& s) { return s.notes == "First line\nSecond line"; } },
        { "a section renamed in the Song Timeline window",
          [&]
          {
              main.getBottomPanel().track.sectionsButton.onClick();
              auto* dialog = main.getWindows().getSongTimeline();
              ASSERT_NE (dialog, nullptr);
              auto* window = dynamic_cast<SongTimelineWindow*> (dialog->getContentComponent());
              ASSERT_NE (window, nullptr);
              window->getNameBox().setText ("Bridge", juce::dontSendNotification);
              press (window->getButton ("Rename"));
          },
          [] (const PlaylistItem& s) { return s.sections.size() == 2 && s.sections[1].name == "Bridge" && s.sections[1].cueIndex == 42; } },
    };

    auto& files = main.getServices().setlistFiles;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.edit();
        // Checking the set first tells an edit that never reached the set apart from one that
        // never reached the files.
        ASSERT_TRUE (c.holds (main.getPlaylist()[0])) << "the set holds the edit";
        // Waits until all five pending flags are clear together, for up to 20 s.
        ASSERT_TRUE (pumpMessagesUntil ([&]
        {
            return ! files.isPlaylistAutosavePending() && ! files.isPlaylistFilesWriteInProgress()
                && ! files.isSavedSetlistWritePending() && ! files.isSavedSetlistMergeOnPool()
                && ! services.songLibrary.isWriteWaiting();
        }, 20000));

        EXPECT_TRUE (c.holds (onlySongOf (readTextFileLines (getPlaylistAutosaveFile())))) << "the autosave";
        EXPECT_TRUE (c.holds (onlySongOf (readTextFileLines (setlistFile)))) << "the loaded saved setlist";
        // Reads the library from disk; each entry's data is playlist text for one song, parsed the
        // same way as the two setlist files.
        const auto& entries = services.songLibrary.loadSongLibraryFile();
        ASSERT_EQ (entries.size(), 1);
        EXPECT_TRUE (c.holds (onlySongOf (juce::StringArray (entries.getReference (0).data)))) << "the song library";
    }
}
