/*
 * Drives the multitrack builder and routing windows of a main screen fixture through their public
 * members, then checks the playlist, the setlist file and rendered audio that result. The fixture,
 * built on SetlistScreenTest, reports four device outputs unless a test swaps in another reader,
 * and closes the multitrack windows before the base teardown. Audio checks render a source block
 * by block on the test thread, pacing each block by its real duration, and look for sound on the
 * third and fourth channels while the first two stay silent. Timed work is driven by a manual
 * clock advanced together with the main timer callback, then awaited by pumping messages. Tests
 * that open windows skip when there is no display.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "media/MultitrackAudioSource.h"
#include "show/MultitrackBuilderWindow.h"
#include "show/MultitrackRoutingWindow.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "support/MessagePump.h"
#include "support/SongEdits.h"
#include "support/Screenshots.h"
#include "support/SetlistScreenTest.h"
#include "setlist/SetlistLoadWait.h"

// The multitrack builder and routing windows on the main screen: a song built from stems,
// auditioned, routed, saved and played again from its setlist file; routing edits that find
// their song after the set changed under the window.

namespace
{
// A present device with four unnamed outputs; the routing test expects exactly this many items in
// each output box.
DeviceOutputs fourOutputs()
{
    DeviceOutputs d;
    d.hasDevice = true;
    d.names = { "", "", "", "" };
    return d;
}

// A mono sine WAV.
juce::File makeMonoSine (const juce::File& folder, const juce::String& name, double seconds, double hz)
{
    auto file = folder.getChildFile (name + ".wav");
    const auto stereo = makeStereoSine (seconds, PlaybackHarness::rate, hz, 0.3f, 0.3f);
    // Only the left channel is copied; both channels of the stereo sine have the same 0.3 level,
    // so the one-channel file sounds like either of them.
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    juce::WavAudioFormat wav;
    writeAudioFile (file, wav, mono, PlaybackHarness::rate);
    return file;
}

// Largest absolute sample of one channel over the whole buffer; the tests read below 1e-4 as
// silence and above 0.01 as sound.
float peak (const juce::AudioBuffer<float>& b, int channel) { return b.getMagnitude (channel, 0, b.getNumSamples()); }

// Renders a multitrack source block by block, no faster than a device asks, until outputs 3
// and 4 both sound (bounded); the blocks rendered on the way are in `all`.
bool renderUntilOutputs34Sound (MultitrackAudioSource& source, juce::AudioBuffer<float>& all)
{
    constexpr int block = PlaybackHarness::block;
    // Room for 200 blocks is made up front; block b is written at offset b * block, so `all` keeps
    // every rendered block in order and the part after the last rendered block stays cleared.
    all.setSize (4, block * 200);
    all.clear();
    for (int b = 0; b < 200; ++b)
    {
        // Sleeping one block's duration, rounded up to whole milliseconds, keeps rendering at
        // real-time pace as a device would; for instance a 512-sample block at 48000 Hz is 10.67
        // ms, so 11 ms.
        juce::Thread::sleep ((int) std::ceil (1000.0 * block / PlaybackHarness::rate));
        juce::AudioSourceChannelInfo info (&all, b * block, block);
        source.getNextAudioBlock (info);
        // Channels 2 and 3 are outputs 3 and 4; the loop ends at the first block in which both
        // pass 0.01.
        if (all.getMagnitude (2, b * block, block) > 0.01f && all.getMagnitude (3, b * block, block) > 0.01f)
            return true;
    }
    // All 200 blocks were rendered without outputs 3 and 4 sounding together.
    return false;
}

class MultitrackWindows : public SetlistScreenTest
{
protected:
    void SetUp() override
    {
        SetlistScreenTest::SetUp();
        // The main screen reads its device outputs through this hook; four outputs give the
        // builder and routing boxes outputs 1 to 4.
        main.readDeviceOutputs = [] { return fourOutputs(); };
    }

    void TearDown() override
    {
        // The builder and routing windows are closed before the base fixture's teardown runs, so
        // none of them outlives the test.
        main.getWindows().closeMultitrackWindows();
        SetlistScreenTest::TearDown();
    }

    MultitrackBuilderWindow* builder()
    {
        auto* dialog = main.getWindows().getMultitrackBuilder();
        // Null when no builder dialog is open or its content is not a builder window; tests assert
        // non-null before using it.
        return dialog != nullptr ? dynamic_cast<MultitrackBuilderWindow*> (dialog->getContentComponent()) : nullptr;
    }

    MultitrackRoutingWindow* routing (int index)
    {
        // Null when the window found is not a routing document window; a dynamic_cast of a null
        // pointer also yields null.
        auto* window = dynamic_cast<MultitrackRoutingDocumentWindow*> (main.getWindows().getMultitrackRoutingWindow (index));
        return window != nullptr ? window->getRouting() : nullptr;
    }

    // A multitrack song of two stereo stems on outputs 1/2 and 3/4, named by the letter.
    PlaylistItem multitrackSong (const juce::String& letter)
    {
        juce::Array<StemInfo> stems;
        for (int i = 0; i < 2; ++i)
        {
            // Each stem gets its own generated one-second file named by the letter and index, for
            // example A0 and A1.
            auto stem = makeStemForFile (harness.makeWav (letter + juce::String (i), 1.0), fourOutputs(), 0);
            // Zero-based output index: i = 0 gives channel 0, outputs 1/2, and i = 1 gives channel
            // 2, outputs 3/4, which a routing box shows as id 3.
            stem.outputChannel = 2 * i;
            stems.add (stem);
        }
        auto song = makeMultitrackSong (letter, stems);
        // The display name is the bare letter, so tests can find a song by it after a reorder, for
        // example "B".
        song.displayName = letter;
        return song;
    }

    void advance (juce::uint32 ms)
    {
        // The clock moves first and the main timer callback then runs once, so timed work on the
        // main screen sees the new time.
        harness.clock->advance (ms);
        main.timerCallback();
    }

    void waitForWrites()
    {
        // A failed ASSERT here returns from this helper only, not from the test that called it.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! main.getServices().setlistFiles.isPlaylistFilesWriteInProgress(); }));
    }

    // Captures the whole component at scale 1, children included, for the optional screenshots.
    static juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }
};
} // namespace

// Four generated stems become a song in the builder; the audition and, after a save and a
// reload of the setlist file, the show play them on outputs 3 and 4 only.
TEST_F (MultitrackWindows, ASongBuiltFromFourStemsPlaysOnItsRoutedOutputsAfterASaveAndReload)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the builder's dialog needs an X display";

    main.openMultitrackBuilder (true);
    auto* window = builder();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (main.getWindows().getMultitrackBuilder()->getName(), "Create Multitrack Song");
    EXPECT_EQ (window->nameEditor.getText(), "New Multitrack");
    EXPECT_FALSE (window->previewButton.isEnabled()) << "nothing to audition yet";

    // Four readable files and one that does not exist; only four rows appear, so the missing file
    // adds no row.
    window->addStemFile (harness.makeWav ("Drums", 3.0));
    window->addStemFile (makeMonoSine (harness.dir, "Bass", 3.0, 110.0));
    window->addStemFile (makeMonoSine (harness.dir, "Vocal", 3.0, 440.0));
    window->addStemFile (harness.makeWav ("Keys", 3.0));
    window->addStemFile (harness.dir.getChildFile ("missing.wav"));
    ASSERT_EQ (window->getNumRows(), 4);
    // The fourth row lands on channel 3, the last of four outputs; with no output after it to pair
    // with, it is marked mono.
    EXPECT_EQ (window->getStems()[3].outputChannel, 3);
    EXPECT_TRUE (window->getStems()[3].mono) << "no pair starts at the last output";

    // Drums as the pair 3/4, bass on 3, vocal on 4, keys as a downmix on 4.
    window->getRow (0)->outputBox.setSelectedId (3, juce::sendNotificationSync);
    // Box ids are one-based outputs: id 3 is read back below as channel 2 and id 4 as channel 3.
    window->getRow (1)->outputBox.setSelectedId (3, juce::sendNotificationSync);
    window->getRow (2)->outputBox.setSelectedId (4, juce::sendNotificationSync);
    // The keys row gets mode id 2 before its output; after the reload it is the only stem with
    // mono set.
    window->getRow (3)->modeBox.setSelectedId (2, juce::sendNotificationSync);
    window->getRow (3)->outputBox.setSelectedId (4, juce::sendNotificationSync);
    // Leading and trailing spaces are dropped on save, as the expected name "Friday Opener" shows.
    window->nameEditor.setText ("  Friday Opener ");

    // Preview starts an audition: while it plays, Preview is disabled and Pause is enabled.
    window->buttonClicked (&window->previewButton);
    ASSERT_TRUE (window->getPreview().isPlaying());
    EXPECT_FALSE (window->previewButton.isEnabled());
    EXPECT_TRUE (window->pauseButton.isEnabled());
    auto* audition = window->getPreview().getSource();
    ASSERT_NE (audition, nullptr);
    EXPECT_EQ (audition->getNumStems(), 4);
    audition->prepareToPlay (PlaybackHarness::block, PlaybackHarness::rate);   // no device: the test is the device
    juce::AudioBuffer<float> heard;
    // Outputs 3 and 4 must both sound within 200 blocks, and outputs 1 and 2 stay below 1e-4 over
    // every block rendered, so no stem leaked onto the first pair.
    ASSERT_TRUE (renderUntilOutputs34Sound (*audition, heard));
    EXPECT_LT (peak (heard, 0), 1.0e-4f);
    EXPECT_LT (peak (heard, 1), 1.0e-4f);

    // Pause relabels Preview as Resume; Stop puts the Preview label back.
    window->buttonClicked (&window->pauseButton);
    EXPECT_EQ (window->previewButton.getButtonText(), "Resume");
    window->buttonClicked (&window->stopButton);
    EXPECT_EQ (window->previewButton.getButtonText(), "Preview");

    // Written only when screenshots were asked for.
    saveScreenshotIfAsked (snapshot (*window), "multitrack-builder");

    // Saving adds one song to the playlist and schedules an autosave; the dialog closes from the
    // message loop, so messages are pumped until the builder is gone.
    window->save();
    ASSERT_EQ (main.getPlaylist().size(), 1);
    EXPECT_EQ (main.getPlaylist()[0].multitrackName, "Friday Opener");
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getMultitrackBuilder() == nullptr; }))
        << "Save closes the dialog";

    const auto setlist = harness.dir.getChildFile ("Friday.txt");
    // The set is written to its own file and the write awaited; loading that file then makes the
    // stems checked below come from parsing it.
    main.getServices().setlistFiles.saveSetlistTo (setlist);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! main.getServices().setlistFiles.isSaveInProgress(); }));
    main.getServices().setlistFiles.loadPlaylistFile (setlist);   // in place of the set
    waitForSetlistLoad (main.getServices().setlistFiles);
    ASSERT_EQ (main.getPlaylist().size(), 1);

    const auto& stems = main.getPlaylist()[0].stems;
    ASSERT_EQ (stems.size(), 4);
    // Expected zero-based channels and mono flags in row order: drums and bass on channel 2, vocal
    // and keys on 3; only keys, the downmixed row, reads back as mono.
    const int outputs[] { 2, 2, 3, 3 };
    const bool mono[] { false, false, false, true };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (stems[i].outputChannel, outputs[i]) << i;
        EXPECT_EQ (stems[i].mono, mono[i]) << i;
    }

    harness.play (0);
    ASSERT_TRUE (main.getServices().showPlayer.isPlaying());
    juce::AudioBuffer<float> show (4, 0);
    bool sounded = false;
    // Renders four-channel blocks from the show, appending each to `show`, until one block sounds
    // on channels 2 and 3 or 400 blocks have passed.
    for (int i = 0; i < 400 && ! sounded; ++i)
    {
        const auto b = harness.renderBlock (4);
        // Growing with existing content kept leaves earlier blocks in place; the new block is then
        // copied onto the end.
        show.setSize (4, show.getNumSamples() + b.getNumSamples(), true, true);
        for (int c = 0; c < 4; ++c)
            show.copyFrom (c, show.getNumSamples() - b.getNumSamples(), b, c, 0, b.getNumSamples());
        sounded = peak (b, 2) > 0.01f && peak (b, 3) > 0.01f;
        juce::Thread::sleep (2);
    }
    ASSERT_TRUE (sounded);
    // Outputs 1 and 2 must be silent across every appended block, not only the last one.
    EXPECT_LT (peak (show, 0), 1.0e-4f);
    EXPECT_LT (peak (show, 1), 1.0e-4f);
}

// A routing window holds its song by identity: a reorder while it is open changes nothing for
// it, and the edit reaches the loaded setlist file like any other song edit.
// A song built for the library only goes into the library and leaves the set as it was.
TEST_F (MultitrackWindows, ASongForTheLibraryOnlyLeavesTheSetAlone)
{
    // The library is loaded, and the test waits until it reports loaded, before a song is added to
    // it.
    auto& library = main.getServices().songLibrary;
    library.loadSongLibraryFile();
    ASSERT_TRUE (pumpMessagesUntil ([&library] { return library.isLoaded(); }));
    const auto setlist = harness.dir.getChildFile ("Friday.txt");
    // A set of one multitrack song A is written to a file and loaded, giving a known set to
    // compare against afterwards.
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ multitrackSong ("A") })).wasOk());
    main.getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (main.getServices().setlistFiles);
    ASSERT_EQ (main.getPlaylist().size(), 1);
    const auto setBefore = main.getPlaylist()[0].multitrackName;

    // With the last argument false the song goes to the library only; the set must keep its one
    // song under its old name.
    main.createMultitrackSong ("Library Stems", multitrackSong ("L").stems, false);

    ASSERT_EQ (main.getPlaylist().size(), 1);
    EXPECT_EQ (main.getPlaylist()[0].multitrackName, setBefore);
    // Rereading the library file shows the new title reached the file itself.
    const auto& entries = library.loadSongLibraryFile();
    EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [] (const SongLibraryEntry& e) { return e.title == "Library Stems"; }));
}

TEST_F (MultitrackWindows, ARoutingEditSurvivesAReorderMadeWhileTheWindowIsOpen)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the routing window needs an X display";

    const auto setlist = harness.dir.getChildFile ("Saturday.txt");
    // A set of songs A and B, each with stems on channels 0 and 2; a copy of A's stems is kept to
    // prove later edits leave them alone.
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ multitrackSong ("A"), multitrackSong ("B") })).wasOk());
    main.getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (main.getServices().setlistFiles);
    ASSERT_EQ (main.getPlaylist().size(), 2);
    const auto aStems = main.getPlaylist()[0].stems;

    // Selecting row 1 opens the routing window for B, which is the first open routing window,
    // index 0.
    main.getPlaylistBox().selectRow (1);
    main.showMultitrackRoutingWindow();
    auto* window = routing (0);
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (window->outputBoxes.size(), 2);
    // B's second stem, B1, shows box id 3, its channel 2 plus one, among four outputs.
    EXPECT_EQ (window->trackLabels[1]->getText(), "B1");
    EXPECT_EQ (window->outputBoxes[1]->getSelectedId(), 3);
    EXPECT_EQ (window->outputBoxes[1]->getNumItems(), 4);

    // B moves to the top while its window is open; advancing 650 ms and waiting lets the reorder's
    // writes finish before the edit.
    main.movePlaylistItem (1, 0);   // B to the top, window open
    ASSERT_EQ (main.getPlaylist()[0].displayName, "B");
    advance (650);
    waitForWrites();

    // Id 4 on B's first stem must reach the song now at row 0 as channel 3, so the window follows
    // its song and not its old row.
    window->outputBoxes[0]->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (main.getPlaylist()[0].stems[0].outputChannel, 3) << "B's first stem went to output 4";
    EXPECT_EQ (main.getPlaylist()[1].stems, aStems) << "A is untouched";

    // The edit schedules both the playlist autosave and a write to the loaded setlist; another 650
    // ms lets them run, after which the file holds B first with the new routing.
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    EXPECT_TRUE (main.getServices().setlistFiles.isSavedSetlistWritePending()) << "the edit is marked for the loaded setlist";
    advance (650);
    waitForWrites();
    const auto saved = parsePlaylistText (readTextFileLines (setlist));
    ASSERT_EQ (saved.size(), 2);
    EXPECT_EQ (saved[0].displayName, "B");
    EXPECT_EQ (saved[0].stems[0].outputChannel, 3);

    saveScreenshotIfAsked (snapshot (*main.getWindows().getMultitrackRoutingWindow (0)), "multitrack-routing");

    // The song leaves the set: a choice in the still open window goes nowhere.
    main.getPlaylistBox().selectRow (0);
    main.removeSelectedPlaylistItem();
    ASSERT_EQ (main.getPlaylist().size(), 1);
    // Only A is left; a choice in B's window must not land on A, so A's stems still equal their
    // copy from before.
    window->outputBoxes[1]->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (main.getPlaylist()[0].stems, aStems);

    // Its close button deletes it from the message loop.
    main.getWindows().getMultitrackRoutingWindow (0)->closeButtonPressed();
    // The count reaches zero only once messages have been pumped after the close button.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getNumMultitrackRoutingWindows() == 0; }));
}

// Without an audio device every row says so and the stem keeps the output it had.
TEST_F (MultitrackWindows, WithoutAnAudioDeviceTheRoutingWindowLeavesTheStemsWhereTheyAre)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the routing window needs an X display";

    // A default DeviceOutputs, with no device, replaces the fixture's four outputs for this test
    // only.
    main.readDeviceOutputs = [] { return DeviceOutputs(); };
    // The song goes straight into the setlist model; the files are settled and the list box
    // refreshed so that row 0 exists to select.
    main.getServices().setlistModel.addSong (multitrackSong ("A"));
    settleSetlistFiles (main.getServices().setlistFiles);
    main.getPlaylistBox().updateContent();
    main.getPlaylistBox().selectRow (0);
    main.showMultitrackRoutingWindow();
    auto* window = routing (0);
    ASSERT_NE (window, nullptr);
    for (auto* box : window->outputBoxes)
    {
        // Each box offers the single item "No audio device"; selecting it must not move the stem.
        EXPECT_EQ (box->getNumItems(), 1);
        EXPECT_EQ (box->getText(), "No audio device");
        box->setSelectedId (1, juce::sendNotificationSync);
    }
    // Choosing it anyway (the list is off) changes nothing.
    window->outputBoxes[1]->setSelectedId (0, juce::sendNotificationSync);
    window->outputBoxes[1]->setSelectedId (1, juce::sendNotificationSync);
    // The stems keep channels 0 and 2 from multitrackSong, and no autosave was scheduled.
    EXPECT_EQ (main.getPlaylist()[0].stems[0].outputChannel, 0);
    EXPECT_EQ (main.getPlaylist()[0].stems[1].outputChannel, 2) << "not moved to the first output";
    EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());
}

// The builder saves "not routed" for stems while there is no audio device, never output 1.
TEST (MultitrackBuilder, WithoutAnAudioDeviceTheStemsAreSavedNotRouted)
{
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-builder");
    juce::AudioDeviceManager devices;
    juce::Array<StemInfo> saved;
    MultitrackBuilderWindow::Callbacks callbacks;
    // onSave copies the stems it is handed so they can be checked after the window is destroyed.
    callbacks.onSave = [&saved] (const juce::String&, const juce::Array<StemInfo>& stems) { saved = stems; };
    {
        // Built with no stems, an empty name and an output reader that reports no device.
        MultitrackBuilderWindow window (devices, {}, "", callbacks, [] { return DeviceOutputs(); });
        window.addStemFile (makeSineWav (folder, "Guitar", 0.5, 48000.0));
        ASSERT_EQ (window.getNumRows(), 1);
        EXPECT_EQ (window.getRow (0)->outputBox.getText(), "No audio device");
        EXPECT_FALSE (window.getRow (0)->outputBox.isEnabled());
        window.save();
    }
    ASSERT_EQ (saved.size(), 1);
    // -1 is the not-routed channel; a stem on output 1 would read 0.
    EXPECT_EQ (saved[0].outputChannel, -1);
    folder.deleteRecursively();
}

// Closing the builder without saving gives the playing song back the gain, mute and solo it
// had when the window opened; solo is never saved, and ends with the window even after a save.
TEST (MultitrackBuilder, CancellingUndoesLiveChangesAndSoloIsNeverSaved)
{
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-builder");
    juce::AudioDeviceManager devices;
    StemInfo stem = makeStemForFile (makeSineWav (folder, "Pads", 0.5, 48000.0), fourOutputs(), 0);
    // The stem starts at -3 dB, the value closing without a save must restore.
    stem.gainDb = -3.0f;

    struct Call { int index; float gainDb; };
    std::vector<Call> gains;
    std::vector<bool> mutes, solos;
    MultitrackBuilderWindow::Callbacks callbacks;
    // Each callback records what it was given, so the last entry is the value the window sent
    // last.
    callbacks.onStemGainChanged = [&gains] (int i, const StemInfo&, float db) { gains.push_back ({ i, db }); };
    callbacks.onStemMuteChanged = [&mutes] (int, const StemInfo&, bool m) { mutes.push_back (m); };
    callbacks.onStemSoloChanged = [&solos] (int, const StemInfo&, bool s) { solos.push_back (s); };
    juce::Array<StemInfo> saved;
    callbacks.onSave = [&saved] (const juce::String&, const juce::Array<StemInfo>& stems) { saved = stems; };

    {
        MultitrackBuilderWindow window (devices, { stem }, "Ballad", callbacks, fourOutputs);
        window.getRow (0)->gainSlider.setValue (-10.0, juce::sendNotificationSync);
        // Setting the toggle without notification and then calling onClick by hand runs the row's
        // click handler once, as a user click would.
        window.getRow (0)->muteToggle.setToggleState (true, juce::dontSendNotification);
        window.getRow (0)->muteToggle.onClick();
        window.getRow (0)->soloToggle.setToggleState (true, juce::dontSendNotification);
        window.getRow (0)->soloToggle.onClick();
        ASSERT_FALSE (gains.empty());
        EXPECT_FLOAT_EQ (gains.back().gainDb, -10.0f);
    }
    // Destroying the window without a save sent the opening gain of -3 dB and turned mute and solo
    // off.
    EXPECT_FLOAT_EQ (gains.back().gainDb, -3.0f);
    EXPECT_FALSE (mutes.back());
    EXPECT_FALSE (solos.back());

    // Only gains are cleared; mutes and solos keep the first window's entries, and the checks
    // after the save read only their last entries.
    gains.clear();
    {
        MultitrackBuilderWindow window (devices, { stem }, "Ballad", callbacks, fourOutputs);
        window.getRow (0)->soloToggle.setToggleState (true, juce::dontSendNotification);
        window.getRow (0)->soloToggle.onClick();
        window.getRow (0)->gainSlider.setValue (-6.0, juce::sendNotificationSync);
        // Saved with solo on and the gain at -6 dB: the saved stem carries the gain but not solo,
        // the gain is not restored afterwards, and solo is turned off when the window goes.
        window.save();
    }
    ASSERT_EQ (saved.size(), 1);
    EXPECT_FALSE (saved[0].soloed);
    EXPECT_FLOAT_EQ (saved[0].gainDb, -6.0f);
    EXPECT_FLOAT_EQ (gains.back().gainDb, -6.0f) << "a saved edit is not undone";
    ASSERT_FALSE (solos.empty());
    EXPECT_FALSE (solos.back()) << "a saved song must not stay soloed on stage";
    folder.deleteRecursively();
}

// An audition that reaches its end stops there, and Preview starts it again from the top.
TEST (MultitrackBuilder, AnAuditionStopsAtItsEndAndStartsAgainFromTheBeginning)
{
    const auto folder = DazodFolders::createPrivateTemporaryFolder ("dazod-builder");
    juce::AudioDeviceManager devices;
    // No callbacks and no stems at the start; one 0.3-second click stem is then added.
    MultitrackBuilderWindow window (devices, {}, "Short", {}, fourOutputs);
    window.addStemFile (makeSineWav (folder, "Click", 0.3, 48000.0));
    window.buttonClicked (&window.previewButton);
    auto* source = window.getPreview().getSource();
    ASSERT_NE (source, nullptr);
    // The test renders the audition itself, in 512-sample blocks at 48000 Hz.
    source->prepareToPlay (512, 48000.0);

    juce::AudioBuffer<float> out (4, 512);
    // Each 512-sample block lasts about 10.7 ms, so 11 ms sleeps keep pace; the loop stops within
    // 0.04 s of the end or after 400 blocks.
    for (int i = 0; i < 400 && source->getCurrentPositionSeconds() < source->getLengthSeconds() - 0.04; ++i)
    {
        juce::Thread::sleep (11);
        juce::AudioSourceChannelInfo info (&out, 0, 512);
        source->getNextAudioBlock (info);
    }
    // One timer tick lets the window see that the audition reached its end, stop it and put the
    // Preview button back.
    window.timerCallback();
    EXPECT_FALSE (window.getPreview().isPlaying());
    EXPECT_TRUE (window.previewButton.isEnabled());
    EXPECT_EQ (window.previewButton.getButtonText(), "Preview");
    // The position is back under 0.04 s, so the next Preview plays from the top.
    EXPECT_LT (source->getCurrentPositionSeconds(), 0.04) << "back at the start";

    window.buttonClicked (&window.previewButton);
    EXPECT_TRUE (window.getPreview().isPlaying());
    EXPECT_LT (window.getPreview().getSource()->getCurrentPositionSeconds(), 0.04);
    folder.deleteRecursively();
}
