/*
 * Builds the real AppServices without a screen and drives its smartVocal host as the mixer window
 * and the batch do. The tests commit a song's mixer state and global settings, save a batch
 * design, start and stop TEST PLAY, and check which songs count as having a Smart FX design.
 * SystemRig wires the settings store to a temporary folder and counts its saves. It prepares the
 * audio engine without opening a device and records every setlist change, so each test can check
 * exactly what was stored and what was announced. Songs are found again by identity through
 * SongRef, so the tests move, duplicate and remove rows between taking a reference and using it.
 */
#include <gtest/gtest.h>

#include "app/AppServices.h"
#include "app/SettingsTestSupport.h"
#include "song/SongStateTransfer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"

// The mixer window's commits, the batch's save and TEST PLAY, as the running system wires them:
// the owners of AppServices without a screen, the show played block by block by nobody (only
// its filter state is read).
namespace
{
// Owns one running system per test and listens to its setlist. Members are built in declaration
// order, so services is created after devices and destroyed before it.
struct SystemRig : SetlistModel::Listener
{
    SystemRig()
    {
        auto& store = services.settingsStore;
        // Fixed answers for the display count and MIDI devices, so loading settings does not
        // depend on the machine.
        store.countDisplays = [] { return 1; };
        store.listMidiDevices = [] { return MidiDeviceLists {}; };
        store.addOwner (services.mixerController, true);
        // Each store save passes through this participant, so settingsSaves counts saves without
        // reading files.
        store.addParticipant ({ {}, [this] (AppSettings&) { ++settingsSaves; } });
        auto options = makeSettingsStoreOptions();
        options.folderName = settingsFolder.get().getFullPathName();
        store.configure (options);
        store.load();
        // Reset after load, so tests count only the saves their own actions cause.
        settingsSaves = 0;

        services.audioEngine.prepareToPlay (512, 48000.0);
        juce::BigInteger all;
        all.setRange (0, 2, true);
        // Channels 0 and 1 are published as active outputs of a two-channel layout.
        services.audioEngine.publishOutputs (2, all);
        services.setlistModel.addListener (this);
    }

    ~SystemRig() override
    {
        services.setlistModel.removeListener (this);
        // Playback is stopped before the player shuts down and the engine releases its resources.
        if (services.showPlayer.isPlaying() || services.showPlayer.isPaused())
            services.show.stopPlayback();
        services.showPlayer.shutdown();
        services.audioEngine.releaseResources();
        songs.deleteRecursively();
    }

    void setlistChanged (const SetlistChange& change) override { changes.push_back (change); }

    // A single-file song; its media file is made once per name.
    PlaylistItem song (const juce::String& name, int kind = 0)
    {
        PlaylistItem item;
        item.path = songs.getChildFile (name + ".wav");
        if (! item.path.existsAsFile())
            makeSineWav (songs, name, 3.0, 48000.0);
        item.displayName = name;
        item.mixerKind = (DazodExternalMixerKind) kind;
        return item;
    }

    // Returns size − 1 as the new row, which holds only while addSong appends at the end.
    int add (PlaylistItem item)
    {
        services.setlistModel.addSong (std::move (item));
        return services.setlistModel.size() - 1;
    }

    const PlaylistItem& at (int row) const { return services.setlistModel.getItems().getReference (row); }
    // Throws when the identity is gone, so a test fails loudly instead of reading a wrong row.
    const PlaylistItem& byIdentity (juce::uint64 id) const
    {
        const int row = findSongRow (services.setlistModel.getItems(), id);
        if (row < 0)
            throw std::runtime_error ("no song with that identity");
        return at (row);
    }

    void play (int row)
    {
        services.setlistModel.selectRow (row);
        services.show.startPlaylistItem();
    }

    // A finished design tied to a media signature. The engine applies it only when that signature
    // matches the playing song's media.
    static DazodPerformanceEqState designFor (const juce::String& signature, PerformanceEqMode mode = PerformanceEqMode::withSinger)
    {
        DazodPerformanceEqState eq;
        eq.enabled = true;
        eq.designed = true;
        eq.mode = mode;
        eq.track = { 2.0f, 1.0f, -1.0f, 0.5f, 1.5f, -2.0f, 1.0f };
        eq.designSourceSignature = signature;
        eq.designSummary = "designed";
        return eq;
    }

    static DazodSingerProfile profile (int channel, const juce::String& name)
    {
        DazodSingerProfile p;
        p.configured = true;
        p.channel = channel;
        p.name = name;
        return p;
    }

    // A profileSourceChannel of 0 marks a singer that uses no profile.
    static DazodSmartVocalSingerState singerFrom (int profileChannel, int channel)
    {
        DazodSmartVocalSingerState s;
        s.configured = true;
        s.channel = channel;
        s.profileSourceChannel = profileChannel;
        return s;
    }

    // opened is the settings as the window first saw them. The host compares settings with it to
    // decide which global changes this commit makes.
    juce::Result commit (const SmartVocalHost::SongRef& ref, const DazodExternalMixerSongState& state,
                         const DazodExternalMixerGlobalSettings& settings, const DazodExternalMixerGlobalSettings& opened,
                         bool sendToMixer = false)
    {
        return services.smartVocal.commitSongStateForRow (ref, state, settings, opened, sendToMixer);
    }

    ScopedSettingsFolder settingsFolder;
    juce::File songs = DazodFolders::createPrivateTemporaryFolder ("dazod-smartvocal-songs");
    juce::AudioDeviceManager devices;   // never opened
    AppServices services { devices, std::make_shared<ManualClock> (1000) };
    int settingsSaves = 0;
    std::vector<SetlistChange> changes;
};
} // namespace

TEST (SmartVocalCommit, ARowThatIsNotPlayingChangesOnlyItsSongAndTheSavedSettings)
{
    SystemRig rig;
    auto playing = rig.song ("playing");
    playing.performanceEq.edit() = SystemRig::designFor (songMediaSignature (playing));
    rig.add (playing);
    rig.add (rig.song ("window", 1));
    rig.play (0);
    ASSERT_TRUE (rig.services.audioEngine.isPerformanceEqActive());
    const auto gainsBefore = rig.services.audioEngine.getPerformanceEqGains();
    const auto playingBefore = rig.at (0);
    rig.changes.clear();

    // The reference is taken while the song sits at row 1. The later checks verify that only this
    // song's state, one change event and one settings save result.
    const auto ref = rig.services.smartVocal.songAtRow (1);
    const auto opened = rig.services.mixerController.getGlobalSettings();
    auto state = buildExternalMixerSongState (rig.at (1));
    state.fxSlots[0].configured = state.fxSlots[0].enabled = true;
    // A design for other media is stored as given, but it must not touch the playing song's
    // filter.
    state.performanceEq = SystemRig::designFor ("another song's media");
    auto settings = opened;
    settings.xairHost = "192.168.1.40";

    EXPECT_TRUE (rig.commit (ref, state, settings, opened).wasOk());

    EXPECT_EQ (buildExternalMixerSongState (rig.at (1)), state);
    EXPECT_EQ (rig.at (0), playingBefore);
    ASSERT_EQ (rig.changes.size(), 1u);
    EXPECT_EQ (rig.changes[0].song, ref.identity);
    EXPECT_EQ (rig.changes[0].field, SongField::smartVocal);
    EXPECT_EQ (rig.settingsSaves, 1);
    EXPECT_EQ (rig.services.mixerController.getGlobalSettings().xairHost, "192.168.1.40");
    // Both the active flag and the gains must match their values from before the commit.
    EXPECT_TRUE (rig.services.audioEngine.isPerformanceEqActive()) << "the playing song's filter is untouched";
    EXPECT_EQ (rig.services.audioEngine.getPerformanceEqGains(), gainsBefore);
}

TEST (SmartVocalCommit, ThePlayingSongsFilterFollowsTheCommittedDesignAtOnce)
{
    SystemRig rig;
    rig.add (rig.song ("one"));
    rig.play (0);
    // The song was started with no design, so the filter is off before the first commit.
    ASSERT_FALSE (rig.services.audioEngine.isPerformanceEqActive());
    const auto ref = rig.services.smartVocal.songAtRow (0);
    const auto settings = rig.services.mixerController.getGlobalSettings();

    struct Case { const char* name; juce::String signature; bool active; };
    // The filter turns on only when the design's signature matches the song's media. A second
    // commit with a mismatched signature turns it off again, and neither commit makes the player
    // reload.
    for (const auto& c : { Case { "designed for this media", songMediaSignature (rig.at (0)), true },
                           Case { "designed for other media", "other media", false } })
    {
        SCOPED_TRACE (c.name);
        auto state = buildExternalMixerSongState (rig.at (0));
        state.performanceEq = SystemRig::designFor (c.signature);
        EXPECT_TRUE (rig.commit (ref, state, settings, settings).wasOk());
        EXPECT_EQ (rig.services.audioEngine.isPerformanceEqActive(), c.active);
        EXPECT_FALSE (rig.services.showPlayer.isLoading());
    }
}

TEST (SmartVocalCommit, AProfileTheWindowRemovedResetsTheSingersThatUsedIt)
{
    SystemRig rig;
    auto before = rig.services.mixerController.getGlobalSettings();
    before.singers[4] = SystemRig::profile (5, "Lead");
    before.singers[6] = SystemRig::profile (7, "Harmony");
    rig.services.mixerController.setGlobalSettings (before);

    // XR/MR song singing with profile 5, Performance EQ with the singer.
    auto s1 = rig.song ("s1", 1);
    s1.singers[0] = SystemRig::singerFrom (5, 1);
    s1.performanceEq.edit() = SystemRig::designFor ("x", PerformanceEqMode::withSinger);
    // No mixer: its only profiled singer used profile 5; backing-only EQ.
    auto s2 = rig.song ("s2", 0);
    s2.singers[2] = SystemRig::singerFrom (5, 3);
    s2.performanceEq.edit() = SystemRig::designFor ("x", PerformanceEqMode::backingOnly);
    // Another profile only.
    auto s3 = rig.song ("s3", 0);
    s3.singers[0] = SystemRig::singerFrom (7, 1);
    s3.performanceEq.edit() = SystemRig::designFor ("x", PerformanceEqMode::withSinger);
    // FLOW 8: one singer from profile 5, one without a profile; EQ with the venue.
    auto s4 = rig.song ("s4", 2);
    s4.singers[1] = SystemRig::singerFrom (5, 2);
    s4.singers[3] = SystemRig::singerFrom (0, 4);
    s4.performanceEq.edit() = SystemRig::designFor ("x", PerformanceEqMode::withSingerAndVenue);
    for (auto* s : { &s1, &s2, &s3, &s4 })
        rig.add (*s);
    const auto s3Before = rig.at (2);

    const auto ref = rig.services.smartVocal.songAtRow (0);
    const auto opened = rig.services.mixerController.getGlobalSettings();
    auto settings = opened;
    // Clearing index 4 removes profile 5, which s1, s2 and s4 use and s3 does not.
    settings.singers[4] = {};
    EXPECT_TRUE (rig.commit (ref, buildExternalMixerSongState (rig.at (0)), settings, opened).wasOk());

    const DazodSmartVocalSingerState none;
    const juce::String reprocess = SmartVocalHost::reprocessText;

    // Each singer taken from the removed profile is reset to a default state. Designs that depend
    // on the singer are marked with reprocessText instead of being kept.
    EXPECT_EQ (rig.at (0).singers[0], none) << "the committed song too";
    EXPECT_FALSE (rig.at (0).performanceEq->designed);
    EXPECT_EQ (rig.at (0).performanceEq->designSummary, reprocess);

    // s2 has no mixer: besides the reset, its first singer comes back on channel 1 with no
    // profile. Its backing-only design stays untouched.
    EXPECT_EQ (rig.at (1).singers[2], none);
    EXPECT_TRUE (rig.at (1).singers[0].configured) << "a song without a mixer gets its first singer back";
    EXPECT_EQ (rig.at (1).singers[0].channel, 1);
    EXPECT_EQ (rig.at (1).singers[0].profileSourceChannel, 0);
    EXPECT_TRUE (rig.at (1).performanceEq->designed) << "a backing-only design keeps";
    EXPECT_EQ (rig.at (1).performanceEq->designSummary, "designed");

    EXPECT_EQ (rig.at (2), s3Before);

    // s4 is a FLOW 8 song: its profile-less singer stays and no singer is added back. Its design
    // that depends on singer and venue is reset.
    EXPECT_EQ (rig.at (3).singers[1], none);
    EXPECT_TRUE (rig.at (3).singers[3].configured);
    EXPECT_FALSE (rig.at (3).singers[0].configured) << "a FLOW 8 song gets no singer back";
    EXPECT_FALSE (rig.at (3).performanceEq->designed);
    EXPECT_EQ (rig.at (3).performanceEq->designSummary, reprocess);

    const auto now = rig.services.mixerController.getGlobalSettings();
    EXPECT_FALSE (now.singers[4].configured);
    EXPECT_TRUE (now.singers[6].configured);
}

TEST (SmartVocalCommit, AProfileAddedElsewhereAfterTheWindowOpenedSurvivesItsCommit)
{
    SystemRig rig;
    auto start = rig.services.mixerController.getGlobalSettings();
    start.singers[4] = SystemRig::profile (5, "Lead");
    rig.services.mixerController.setGlobalSettings (start);

    auto song = rig.song ("sung by nine");
    song.singers[0] = SystemRig::singerFrom (9, 1);
    rig.add (song);
    rig.add (rig.song ("window"));

    const auto ref = rig.services.smartVocal.songAtRow (1);
    const auto opened = rig.services.mixerController.getGlobalSettings();

    // Meanwhile another window (or the batch) adds profile 9.
    auto elsewhere = rig.services.mixerController.getGlobalSettings();
    elsewhere.singers[8] = SystemRig::profile (9, "Guest");
    rig.services.mixerController.setGlobalSettings (elsewhere);

    // This window renames profile 5 and knows nothing of 9.
    auto settings = opened;
    settings.singers[4].name = "Lead Vocal";
    // Only the window's own change, the rename of profile 5, is applied against opened. Profile 9
    // and the song that uses it survive.
    EXPECT_TRUE (rig.commit (ref, buildExternalMixerSongState (rig.at (1)), settings, opened).wasOk());

    const auto now = rig.services.mixerController.getGlobalSettings();
    EXPECT_TRUE (now.singers[8].configured);
    EXPECT_EQ (now.singers[8].name, "Guest");
    EXPECT_EQ (now.singers[4].name, "Lead Vocal");
    EXPECT_TRUE (rig.at (0).singers[0].configured) << "its singer is kept";
    EXPECT_EQ (rig.at (0).singers[0].profileSourceChannel, 9);
}

TEST (SmartVocalCommit, ACommitFindsItsSongAfterRowsMovedAlsoWhenTheSameMediaStandsTwice)
{
    SystemRig rig;
    rig.add (rig.song ("same"));
    rig.add (rig.song ("same"));   // the same file again
    // A copy taken before the move, so it can be compared later with the row that holds
    // firstIdentity.
    const auto first = rig.at (0);   // a copy: it has an identity of its own
    const auto firstIdentity = rig.at (0).identity.get();
    const auto ref = rig.services.smartVocal.songAtRow (1);

    // The window's row now holds the other copy of the same media.
    ASSERT_TRUE (rig.services.setlistModel.moveRow (1, 0));
    rig.add (rig.song ("new"));
    ASSERT_EQ (rig.at (1).identity.get(), firstIdentity);

    const auto settings = rig.services.mixerController.getGlobalSettings();
    auto state = buildExternalMixerSongState (rig.byIdentity (ref.identity));
    state.fxSlots[0].configured = state.fxSlots[0].enabled = state.fxSlots[0].designedForTrack = true;
    EXPECT_TRUE (rig.commit (ref, state, settings, settings).wasOk());

    // The commit reaches the song by its identity. Slot 1 ends up configured at row 0 only, even
    // though both rows hold the same media.
    EXPECT_EQ (buildExternalMixerSongState (rig.byIdentity (ref.identity)), state);
    EXPECT_EQ (rig.byIdentity (firstIdentity), first) << "the other copy of the media is untouched";
    EXPECT_TRUE (rig.at (0).fxSlots->at (0).configured);
    EXPECT_FALSE (rig.at (1).fxSlots->at (0).configured);
}

TEST (SmartVocalCommit, ACommitForARemovedSongIsRefusedAndStoresNothing)
{
    SystemRig rig;
    rig.add (rig.song ("stays"));
    rig.add (rig.song ("goes"));
    const auto ref = rig.services.smartVocal.songAtRow (1);
    ASSERT_TRUE (rig.services.setlistModel.removeRow (1));
    rig.changes.clear();

    const auto opened = rig.services.mixerController.getGlobalSettings();
    auto settings = opened;
    settings.xairHost = "10.0.0.2";
    // The state passed in belongs to the remaining song. The refusal must still come from ref's
    // identity being gone.
    const auto result = rig.commit (ref, buildExternalMixerSongState (rig.at (0)), settings, opened);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "The song is no longer available.");
    EXPECT_TRUE (rig.changes.empty());
    // A refused commit saves no settings, so the new mixer address is lost.
    EXPECT_EQ (rig.settingsSaves, 0);
    EXPECT_TRUE (rig.services.mixerController.getGlobalSettings().xairHost.isEmpty());
}

TEST (SmartVocalCommit, SendingToAMixerWithoutAnAddressReturnsTheRecallsTextAndKeepsTheState)
{
    SystemRig rig;
    rig.add (rig.song ("xr", 1));
    const auto ref = rig.services.smartVocal.songAtRow (0);
    const auto settings = rig.services.mixerController.getGlobalSettings();
    ASSERT_TRUE (settings.xairHost.isEmpty());

    auto state = buildExternalMixerSongState (rig.at (0));
    state.recallOnPlay = true;
    state.track.enabled = true;
    state.track.channelA = 3;
    // Passing true asks the host to send to the mixer as well. The send fails for lack of an
    // address, but the song state and one settings save have already happened.
    const auto result = rig.commit (ref, state, settings, settings, true);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "XR/MR IP address is not configured.");
    EXPECT_EQ (buildExternalMixerSongState (rig.at (0)), state);
    EXPECT_EQ (rig.settingsSaves, 1);
}

TEST (SmartVocalCommit, TheBatchSavePassesFailuresOnAndStoresOnlyForASongStillThere)
{
    // A failed design is passed through with its own message. A removed song gets a fixed message.
    // Only a successful design for a song still present stores settings and state, with one save.
    struct Case { const char* name; juce::Result result; bool removeFirst; juce::String expected; bool stored; };
    const Case cases[] = {
        { "a failed design", juce::Result::fail ("FLOW 8 MIDI output is not available."), false, "FLOW 8 MIDI output is not available.", false },
        { "the song was removed", juce::Result::ok(), true, "The song was removed before its Smart Vocal design could be saved.", false },
        { "a design to store", juce::Result::ok(), false, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SystemRig rig;
        rig.add (rig.song ("batch", 2));
        const auto ref = rig.services.smartVocal.songAtRow (0);
        auto state = buildExternalMixerSongState (rig.at (0));
        state.fxSlots[1].configured = state.fxSlots[1].enabled = true;
        const auto started = rig.services.mixerController.getGlobalSettings();
        auto settings = started;
        settings.flow8MidiName = "FLOW 8";
        if (c.removeFirst)
            rig.services.setlistModel.removeRow (0);

        std::vector<juce::Result> completions;
        rig.services.smartVocal.saveSmartVocalDesignForRow (ref, c.result, state, settings, started,
                                                            [&completions] (const juce::Result& r) { completions.push_back (r); });

        ASSERT_EQ (completions.size(), 1u);
        EXPECT_EQ (completions[0].getErrorMessage(), c.expected);
        EXPECT_EQ (completions[0].wasOk(), c.expected.isEmpty());
        EXPECT_EQ (rig.services.mixerController.getGlobalSettings().flow8MidiName == "FLOW 8", c.stored);
        EXPECT_EQ (rig.settingsSaves, c.stored ? 1 : 0);
        if (c.stored)
            EXPECT_EQ (buildExternalMixerSongState (rig.at (0)), state);
    }
}

// A batch song's save takes only what its design changed: a profile edited, added or removed in
// a mixer window while the song was designed, and a setting changed there, stay as the window
// left them.
TEST (SmartVocalCommit, TheBatchSaveKeepsWhatAWindowChangedWhileTheSongWasDesigned)
{
    SystemRig rig;
    auto start = rig.services.mixerController.getGlobalSettings();
    start.singers[4] = SystemRig::profile (5, "Lead");
    start.singers[5] = SystemRig::profile (6, "Alto");
    start.singers[6] = SystemRig::profile (7, "Harmony");
    start.xairHost = "192.168.1.20";
    rig.services.mixerController.setGlobalSettings (start);
    rig.add (rig.song ("batch"));
    const auto ref = rig.services.smartVocal.songAtRow (0);

    // The batch takes its copy when the song starts.
    const auto started = rig.services.mixerController.getGlobalSettings();

    // Meanwhile a window edits profile 5, adds 9, removes 7 and changes the mixer's address.
    auto edited = rig.services.mixerController.getGlobalSettings();
    edited.singers[4].name = "Lead Vocal";
    edited.singers[4].calibratedGainDb = 12.0f;
    edited.singers[8] = SystemRig::profile (9, "Guest");
    // Removes profile 7 from the live settings while started still holds it.
    edited.singers[6] = {};
    edited.xairHost = "10.0.0.7";
    rig.services.mixerController.setGlobalSettings (edited);

    // The song's design changed profile 6 and the FLOW 8 name only.
    auto designed = started;
    designed.singers[5].preferredVocalLeadDb = 6.5f;
    designed.flow8MidiName = "FLOW 8";
    auto state = buildExternalMixerSongState (rig.at (0));
    state.fxSlots[1].configured = state.fxSlots[1].enabled = true;
    std::vector<juce::Result> completions;
    rig.services.smartVocal.saveSmartVocalDesignForRow (ref, juce::Result::ok(), state, designed, started,
                                                        [&completions] (const juce::Result& r) { completions.push_back (r); });

    ASSERT_EQ (completions.size(), 1u);
    EXPECT_TRUE (completions[0].wasOk());
    const auto now = rig.services.mixerController.getGlobalSettings();
    EXPECT_EQ (now.singers[4].name, "Lead Vocal");
    EXPECT_EQ (now.singers[4].calibratedGainDb, 12.0f);
    EXPECT_EQ (now.singers[8].name, "Guest");
    EXPECT_FALSE (now.singers[6].configured) << "the window's removal stays";
    EXPECT_EQ (now.xairHost, "10.0.0.7");
    EXPECT_EQ (now.singers[5].name, "Alto");
    EXPECT_EQ (now.singers[5].preferredVocalLeadDb, 6.5f) << "the design's own change";
    EXPECT_EQ (now.flow8MidiName, "FLOW 8");
    EXPECT_EQ (buildExternalMixerSongState (rig.at (0)), state);
    EXPECT_EQ (rig.settingsSaves, 1);
}

TEST (SmartVocalTestPlay, TwoTestPlaysThenStopBringBackThePlayedSongHandlingOfBefore)
{
    SystemRig rig;
    rig.add (rig.song ("a"));
    rig.add (rig.song ("b"));
    auto& show = rig.services.show;
    auto& host = rig.services.smartVocal;
    ASSERT_TRUE (show.isConsumingPlayedSongs());

    // The first test play records whether played songs were being consumed and turns that off. It
    // then plays row 0 and selects that row.
    host.testPlaySongForRow (host.songAtRow (0), true);
    EXPECT_TRUE (rig.services.showPlayer.isPlaying());
    EXPECT_EQ (show.getPlayingIndex(), 0);
    EXPECT_EQ (rig.services.setlistModel.getSelectedRow(), 0);
    EXPECT_FALSE (show.isConsumingPlayedSongs());

    // A second test play keeps the setting recorded by the first, so stopping restores the value
    // from before either test play.
    host.testPlaySongForRow (host.songAtRow (1), true);
    EXPECT_EQ (show.getPlayingIndex(), 1);
    EXPECT_FALSE (show.isConsumingPlayedSongs());

    // Stopping needs no song; the empty reference is ignored.
    host.testPlaySongForRow ({}, false);
    EXPECT_FALSE (rig.services.showPlayer.isPlaying());
    EXPECT_TRUE (show.isConsumingPlayedSongs()) << "the value from before the first test play";
    EXPECT_FALSE (show.isTestPlayActive());
    EXPECT_EQ (rig.services.setlistModel.size(), 2) << "a test-played song is neither removed nor marked";
    EXPECT_FALSE (rig.at (1).played);
}

TEST (SmartVocalTestPlay, StopWithNothingPlayingChangesNothing)
{
    SystemRig rig;
    rig.add (rig.song ("a"));
    rig.changes.clear();

    rig.services.smartVocal.testPlaySongForRow ({}, false);
    EXPECT_TRUE (rig.services.show.isConsumingPlayedSongs());
    EXPECT_FALSE (rig.services.show.isTestPlayActive());
    EXPECT_FALSE (rig.services.showPlayer.isPlaying());
    EXPECT_EQ (rig.services.setlistModel.size(), 1);
    EXPECT_TRUE (rig.changes.empty());

    // A test play of a song that is gone starts nothing.
    const auto ref = rig.services.smartVocal.songAtRow (0);
    rig.services.setlistModel.removeRow (0);
    // The reference points to a removed row, so nothing starts and test-play mode is not entered.
    rig.services.smartVocal.testPlaySongForRow (ref, true);
    EXPECT_FALSE (rig.services.show.isTestPlayActive());
    EXPECT_FALSE (rig.services.showPlayer.isPlaying());
}

TEST (SmartVocalDesignCheck, OnlyTheMixersOwnRackSlotsCountAsASmartFxDesign)
{
    SystemRig rig;
    struct Case { int kind; int slot; bool designed; };
    // Each case is (mixer kind, 1-based rack slot, expected answer), so which slots count depends
    // on the song's mixer kind. Kind 2 counts slot 2 but not slot 3; kind 1 counts slot 3 but not
    // slot 5; kind 0 counts slot 4.
    const Case cases[] = { { 2, 3, false }, { 1, 3, true }, { 2, 2, true }, { 1, 5, false }, { 0, 4, true } };
    for (const auto& c : cases)
    {
        auto item = rig.song ("k" + juce::String (c.kind) + "s" + juce::String (c.slot), c.kind);
        // Slots are numbered from 1 in the table, so the array index is slot − 1.
        auto& slot = item.fxSlots.edit()[(size_t) c.slot - 1];
        slot.configured = slot.enabled = slot.designedForTrack = true;
        const int row = rig.add (item);
        EXPECT_EQ (rig.services.smartVocal.playlistRowHasSmartFxDesign (row), c.designed) << "kind " << c.kind << ", slot " << c.slot;
    }

    auto undesigned = rig.song ("not designed", 1);
    // A slot that is configured and enabled but not designedForTrack does not count as a design.
    undesigned.fxSlots.edit()[0].configured = undesigned.fxSlots.edit()[0].enabled = true;
    EXPECT_FALSE (rig.services.smartVocal.playlistRowHasSmartFxDesign (rig.add (undesigned)));
    // A row one past the end gives false.
    EXPECT_FALSE (rig.services.smartVocal.playlistRowHasSmartFxDesign (rig.services.setlistModel.size()));
}
