#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegMediaReader.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/TrackInfoModel.h"
#include "setlist/TrackInfoPanel.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"
#include "support/SongEdits.h"

#include <cstdlib>

// The TRACK INFO panel of the main screen for real media made here: a WAV, an MP3 with its CDG
// graphics, a multitrack song of three stems and media that cannot be read. The format probe
// runs off the message thread; its result must land on the song it was made for or nowhere.

namespace
{
using Texts = juce::StringArray;
// Selecting a song moves its stored program onto the first output route, so a selected
// song without MIDI settings shows program 0 there.
constexpr const char* selectedMidi = "Main MIDI\tPC 0";

// The media, made once per suite.
class TrackInfoPanelMedia : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        media = std::make_unique<ScopedTempFolder>();
        const auto& dir = *media;
        ok = makeSineWav (dir.getFile ("Sine.wav"), 0.5, 440.0, 48000.0, 2)
          && makeSineWav (dir.getFile ("scratch.wav"), 0.5, 440.0, 44100.0, 2)
          && runFfmpeg ({ "-i", "file:" + dir.getFile ("scratch.wav").getFullPathName(), "-c:a", "libmp3lame",
                          "-b:a", "128k", "file:" + dir.getFile ("Karaoke.mp3").getFullPathName() })
          && makeSineWav (dir.getFile ("drums.wav"), 0.5, 110.0, 44100.0, 1)
          && makeSineWav (dir.getFile ("bass.wav"), 0.5, 55.0, 48000.0, 2)
          && makeSineWav (dir.getFile ("keys.wav"), 0.5, 220.0, 48000.0, 2);

        // CDG graphics: 24-byte packets, here an empty screen.
        juce::MemoryBlock packets (24 * 300, true);
        for (size_t i = 0; i < packets.getSize(); i += 24)
            packets[i] = 0x09;
        ok = ok && dir.getFile ("Karaoke.cdg").replaceWithData (packets.getData(), packets.getSize());
        ok = ok && dir.getFile ("Broken.mp3").replaceWithText (juce::String::repeatedString ("not audio ", 300));
    }

    static void TearDownTestSuite() { media.reset(); }

    static juce::File file (const juce::String& name) { return media->getFile (name); }

    static PlaylistItem wavSong() { return makeMediaFileItem (file ("Sine.wav")); }

    static PlaylistItem karaokeSong()
    {
        auto item = makeMediaFileItem (file ("Karaoke.mp3"));
        item.cdgPath = file ("Karaoke.cdg");
        return item;
    }

    static inline std::unique_ptr<ScopedTempFolder> media;
    static inline bool ok = false;
};

class TrackInfoPanelScreen : public TrackInfoPanelMedia
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (ok);
        prepareBareXServer();
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        mc = std::make_unique<MainComponent> (std::make_shared<ManualClock> (1000));
        access = std::make_unique<MainScreenTestAccess> (*mc);
    }

    void TearDown() override
    {
        access.reset();
        mc.reset();
    }

    static PlaylistItem stemsSong()
    {
        PlaylistItem item;
        item.multitrackName = "Band Stems";
        for (auto name : { "drums.wav", "bass.wav", "keys.wav" })
        {
            StemInfo stem;
            stem.path = file (name);
            stem.name = stem.path.getFileNameWithoutExtension();
            item.stemFiles.add (stem.path);
            item.stems.add (stem);
        }
        item.path = item.stemFiles.getFirst();
        return item;
    }

    void setPlaylist (std::initializer_list<PlaylistItem> items)
    {
        mc->getServices().setlistModel.clear();
        for (const auto& item : items)
            mc->getServices().setlistModel.addSong (item);
        mc->getPlaylistBox().updateContent();
    }

    // Selects a row and refreshes the panel as a selection change does, then lets the probe report.
    Texts showRow (int row)
    {
        mc->getPlaylistBox().selectRow (row);
        mc->getServices().trackInfo.update();
        EXPECT_TRUE (access->waitForTrackInfoProbes());
        return mc->getServices().trackInfo.getTexts();
    }

    std::unique_ptr<MainComponent> mc;
    std::unique_ptr<MainScreenTestAccess> access;
};

// The TRACK INFO model on its own over the same media, reading with the formats the show plays.
class TrackInfoModelOverMedia : public TrackInfoPanelMedia
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (ok);
        registerDazodAudioFormats (*formats);
        info = std::make_unique<TrackInfoModel> (setlist, formats);
    }

    void setPlaylist (std::initializer_list<PlaylistItem> items)
    {
        setlist.clear();
        for (const auto& item : items)
            setlist.addSong (item);
    }

    // A bounded wait until every format probe has reported back.
    bool waitForProbes()
    {
        for (int i = 0; i < 2000 && info->getNumProbesQueued() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return info->getNumProbesQueued() == 0;
    }

    std::shared_ptr<juce::AudioFormatManager> formats = std::make_shared<juce::AudioFormatManager>();
    SetlistModel setlist;
    std::unique_ptr<TrackInfoModel> info;
};
} // namespace

TEST_F (TrackInfoPanelScreen, NoSelectionAsksForATrack)
{
    setPlaylist ({ wavSong() });
    showRow (0);
    mc->getPlaylistBox().deselectAllRows();
    mc->getServices().trackInfo.update();

    EXPECT_EQ (mc->getServices().trackInfo.getTexts(), Texts ({ "Select a track", "-", "-", "-", "-", "-", "-" }));
    EXPECT_EQ (mc->getTrackInfoPanel().getTooltipLabel().getTooltip(), "Select a track");
    EXPECT_EQ (mc->getMiddlePanel().selectedSongLabel.getTooltip(), "");
}

TEST_F (TrackInfoPanelScreen, WavMp3WithCdgAndStemsShowTheirFormats)
{
    setPlaylist ({ wavSong(), karaokeSong(), stemsSong() });

    const struct { int row; Texts texts; const char* tooltip; } cases[] = {
        { 0, { "Sine", "WAV", "48.0 kHz", "Stereo", "Not analysed / 0.0 dB", selectedMidi, "0" }, "Source file: Sine.wav" },
        { 1, { "Karaoke", "MP3 + CDG", "44.1 kHz", "Stereo", "Not analysed / 0.0 dB", selectedMidi, "0" }, "Source file: Karaoke.mp3" },
        // The first stem gives the format: the others are 48 kHz stereo.
        { 2, { "Band Stems", "Multitrack (3 stems)", "44.1 kHz", "Mono", "Not analysed / 0.0 dB", selectedMidi, "0" }, "Source file: drums.wav" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (showRow (c.row), c.texts) << "row " << c.row << ": " << mc->getServices().trackInfo.getTexts().joinIntoString ("|");
        EXPECT_EQ (mc->getTrackInfoPanel().getTooltipLabel().getTooltip(), c.tooltip);
        EXPECT_EQ (mc->getMiddlePanel().selectedSongLabel.getTooltip(), c.tooltip);
    }
}

TEST_F (TrackInfoPanelScreen, SongSettingsShowInLoudnessMidiAndLighting)
{
    NamedMidiRoute keys;
    keys.id = "route-keys";
    keys.name = "Keys";
    auto routes = mc->getServices().midi.getRoutes();
    routes.forKind (NamedMidiRouteKind::Output).push_back (keys);
    mc->getServices().midi.setRoutes (routes);

    auto song = wavSong();
    song.displayName = "Encore";
    song.loudnessMeasured = true;
    song.measuredLufs = -13.96f;
    song.gainDb = -1.0f;
    song.lightingMode = true;
    MidiRouteEvents known, gone;
    known.routeId = "route-keys";
    known.type = NamedMidiRouteKind::Output;
    known.pc = 5;
    known.ccEvents.add ({ 1.0, 7, 90 });
    gone.routeId = "route-deleted";
    gone.type = NamedMidiRouteKind::Lighting;
    gone.pc = 2;
    song.routeEvents = { known, gone };
    setPlaylist ({ song });

    EXPECT_EQ (showRow (0), Texts ({ "Encore", "WAV", "48.0 kHz", "Stereo", "-14.0 LUFS / -1.0 dB",
                                     "Keys\tPC 5, CC 1\nMissing route\tPC 2", "Recorded automation" }));
}

TEST_F (TrackInfoPanelScreen, BadMediaKeepsDashesForTheFormat)
{
    auto missing = makeMediaFileItem (file ("Gone.wav"));
    setPlaylist ({ missing, makeMediaFileItem (file ("Broken.mp3")) });

    EXPECT_EQ (showRow (0), Texts ({ "Gone", "WAV", "-", "-", "Not analysed / 0.0 dB", selectedMidi, "0" }));
    EXPECT_EQ (mc->getTrackInfoPanel().getTooltipLabel().getTooltip(), "Source file: Gone.wav");
    EXPECT_EQ (showRow (1), Texts ({ "Broken", "MP3", "-", "-", "Not analysed / 0.0 dB", selectedMidi, "0" }));
}

TEST_F (TrackInfoModelOverMedia, ProbeLandsOnlyOnTheSongItWasMadeFor)
{
    setPlaylist ({ wavSong(), karaokeSong() });

    // The selection moves on before the first probe reports: only the second one counts.
    setlist.selectRow (0);
    info->update();
    setlist.selectRow (1);
    info->update();
    ASSERT_TRUE (waitForProbes());
    EXPECT_EQ (info->getTexts()[0], "Karaoke");
    EXPECT_EQ (info->getTexts()[2], "44.1 kHz");

    // The songs swap rows while a probe runs: the selected row now holds the other song, which
    // the panel shows at once; the WAV's result (48 kHz) is dropped rather than shown for it.
    setlist.selectRow (0);
    info->update();
    setlist.moveRow (0, 1);
    ASSERT_TRUE (waitForProbes());
    EXPECT_EQ (info->getTexts()[0], "Karaoke");
    EXPECT_EQ (info->getTexts()[2], "44.1 kHz");

    setlist.selectRow (0);
    info->update();
    ASSERT_TRUE (waitForProbes());
    EXPECT_EQ (info->getTexts()[1], "MP3 + CDG");
    EXPECT_EQ (info->getTexts()[2], "44.1 kHz");
}

TEST_F (TrackInfoPanelScreen, RefreshOfTheSameSongShowsItsFormatAtOnce)
{
    setPlaylist ({ wavSong() });
    showRow (0);

    ::giveSong (mc->getServices().setlistModel, 0, [&] (PlaylistItem& s) { s.gainDb = 2.0f; });
    mc->getServices().trackInfo.update();   // no waiting: the format of unchanged media is known
    EXPECT_EQ (mc->getServices().trackInfo.getTexts(), Texts ({ "Sine", "WAV", "48.0 kHz", "Stereo", "Not analysed / +2.0 dB", selectedMidi, "0" }));
}

TEST_F (TrackInfoPanelScreen, LoadingASetlistRefreshesThePanel)
{
    const auto lines = juce::StringArray::fromLines (buildPlaylistText ({ karaokeSong(), wavSong() }));
    mc->getServices().setlistFiles.parsePlaylistText (lines, "Friday", false, juce::File());
    ASSERT_TRUE (access->waitForTrackInfoProbes());

    EXPECT_EQ (mc->getServices().trackInfo.getTexts(), Texts ({ "Karaoke", "MP3 + CDG", "44.1 kHz", "Stereo", "Not analysed / 0.0 dB", selectedMidi, "0" }));
}

TEST_F (TrackInfoModelOverMedia, ShutDownWithAProbeInFlight)
{
    setPlaylist ({ karaokeSong() });
    setlist.selectRow (0);
    info->update();
    info.reset();

    // A result posted by the probe finds no model and is dropped.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (FFmpegMediaReader::getLiveReaderCount(), 0);
}

TEST_F (TrackInfoPanelScreen, StopThatRemovesThePlayedSongShowsTheNextOne)
{
    setPlaylist ({ wavSong(), karaokeSong() });
    showRow (0);
    access->showPlaying (0);
    mc->getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::remove);

    // The selection keeps its index while the song under it changes.
    mc->stopPlayback();
    ASSERT_TRUE (access->waitForTrackInfoProbes());
    ASSERT_EQ (mc->getPlaylist().size(), 1);
    EXPECT_EQ (mc->getServices().trackInfo.getTexts(), Texts ({ "Karaoke", "MP3 + CDG", "44.1 kHz", "Stereo", "Not analysed / 0.0 dB", selectedMidi, "0" }));
}

TEST_F (TrackInfoPanelScreen, SelectingRemovingAndClearingRefreshThePanel)
{
    setPlaylist ({ wavSong(), karaokeSong() });

    // A click's selection change alone refreshes the panel.
    mc->getPlaylistBox().selectRow (1);
    ASSERT_TRUE (access->waitForTrackInfoProbes());
    EXPECT_EQ (mc->getServices().trackInfo.getTexts()[1], "MP3 + CDG");

    mc->getPlaylistBox().selectRow (0);
    ASSERT_TRUE (access->waitForTrackInfoProbes());
    EXPECT_EQ (mc->getServices().trackInfo.getTexts()[1], "WAV");

    // Removing the selected row leaves row 0 selected with another song in it.
    mc->removeSelectedPlaylistItem();
    ASSERT_TRUE (access->waitForTrackInfoProbes());
    EXPECT_EQ (mc->getServices().trackInfo.getTexts()[0], "Karaoke");

    mc->clearPlaylist();
    EXPECT_EQ (mc->getServices().trackInfo.getTexts(), Texts ({ "Select a track", "-", "-", "-", "-", "-", "-" }));
}

namespace
{
// The meters are repainted only where a level changed what a well shows; a paint that covered
// a well only in part does not count as showing it.
TEST (TrackInfoPanelMeters, OnlyAWellWhosePictureChangedIsRepainted)
{
    SetlistModel setlist;
    TrackInfoModel model (setlist, std::make_shared<juce::AudioFormatManager>());
    TrackInfoPanel panel (model);
    float left = 0.0f, right = 0.0f;
    panel.getLeftPeak = [&] { return left; };
    panel.getRightPeak = [&] { return right; };

    juce::Component parent;
    parent.setBounds (0, 0, 800, 600);
    parent.addAndMakeVisible (panel);
    panel.setBounds (40, 30, 420, 300);
    parent.setVisible (true);
    juce::Rectangle<int> all = panel.getLocalBounds();
    auto paint = [&] (juce::Rectangle<int> area) { return panel.createComponentSnapshot (area, true, 1.0f); };
    auto sameOutside = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (! area.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Nothing painted yet: both wells are asked for.
    const auto both = panel.takeChangedMeterArea();
    ASSERT_FALSE (both.isEmpty());
    EXPECT_TRUE (panel.getBounds().contains (both));

    auto silent = paint (all);
    EXPECT_TRUE (panel.takeChangedMeterArea().isEmpty());
    left = 0.0000011f;   // below the meter's floor: the same picture
    EXPECT_TRUE (panel.takeChangedMeterArea().isEmpty());

    left = 0.5f;
    const auto leftWell = panel.takeChangedMeterArea();
    ASSERT_FALSE (leftWell.isEmpty());
    EXPECT_LT (leftWell.getWidth(), both.getWidth());
    auto loud = paint (all);
    EXPECT_TRUE (sameOutside (silent, loud, leftWell - panel.getPosition()));
    EXPECT_FALSE (sameOutside (silent, loud, {}));
    EXPECT_TRUE (panel.takeChangedMeterArea().isEmpty());

    right = 1.0f;
    const auto rightWell = panel.takeChangedMeterArea();
    EXPECT_FALSE (rightWell.intersects (leftWell));
    EXPECT_EQ (leftWell.getUnion (rightWell), both);

    // A paint of half the right well leaves it still to be repainted.
    paint ((rightWell - panel.getPosition()).withTrimmedBottom (rightWell.getHeight() / 2));
    EXPECT_EQ (panel.takeChangedMeterArea(), rightWell);
    paint (all);
    EXPECT_TRUE (panel.takeChangedMeterArea().isEmpty());
}
} // namespace
