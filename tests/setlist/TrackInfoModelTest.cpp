#include <gtest/gtest.h>

#include "media/FFmpegAudioFormat.h"
#include "setlist/MediaImport.h"
#include "setlist/TrackInfoModel.h"
#include "setlist/TrackInfoPanel.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/NeverReturningRead.h"
#include "support/SongEdits.h"
#include "common/WorkerThread.h"

// The TRACK INFO model on its own, over a setlist model and WAVs made here: the texts of the
// selected song, its format from the probe, and probe results that must find their song.

namespace
{
using Texts = juce::StringArray;

class TrackInfoModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerDazodAudioFormats (*formats);
        ASSERT_TRUE (makeSineWav (media.getFile ("Stereo.wav"), 0.3, 440.0, 48000.0, 2));
        ASSERT_TRUE (makeSineWav (media.getFile ("Mono.wav"), 0.3, 220.0, 44100.0, 1));
        for (auto name : { "Stereo.wav", "Mono.wav" })
            setlist.addSong (makeMediaFileItem (media.getFile (name)));
        info = std::make_unique<TrackInfoModel> (setlist, formats);
        info->onProbeResult = [this] { ++probeResults; };
    }

    // Lets queued probes run and their results reach the message thread.
    void waitForProbes()
    {
        ASSERT_TRUE (pumpMessagesUntil ([this] { return info->getNumProbesQueued() == 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    Texts show (int row)
    {
        setlist.selectRow (row);
        info->update();
        waitForProbes();
        return info->getTexts();
    }

    ScopedTempFolder media;
    std::shared_ptr<juce::AudioFormatManager> formats = std::make_shared<juce::AudioFormatManager>();
    SetlistModel setlist;
    std::unique_ptr<TrackInfoModel> info;
    int probeResults = 0;
};
} // namespace

TEST_F (TrackInfoModelTest, TextsAndTooltipsOfTheSelectedSong)
{
    EXPECT_EQ (info->getTexts(), Texts ({ "Select a track", "-", "-", "-", "-", "-", "-" }));

    const struct { int row; Texts texts; const char* tooltip; } cases[] = {
        { 0, { "Stereo", "WAV", "48.0 kHz", "Stereo", "Not analysed / 0.0 dB", "Off", "0" }, "Source file: Stereo.wav" },
        { 1, { "Mono", "WAV", "44.1 kHz", "Mono", "Not analysed / 0.0 dB", "Off", "0" }, "Source file: Mono.wav" },
        { -1, { "Select a track", "-", "-", "-", "-", "-", "-" }, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (show (c.row), c.texts) << "row " << c.row << ": " << info->getTexts().joinIntoString ("|");
        EXPECT_EQ (info->getSelectedSongTooltip(), c.tooltip) << "row " << c.row;
        EXPECT_EQ (info->getSongTooltip(), c.row < 0 ? "Select a track" : c.tooltip) << "row " << c.row;
    }
    EXPECT_EQ (probeResults, 2);
}

TEST_F (TrackInfoModelTest, TheMidiTextNamesTheRoutesTheRootLooksUp)
{
    NamedMidiRoute keys;
    keys.id = "route-keys";
    keys.name = "Keys";
    info->findRoute = [&keys] (NamedMidiRouteKind kind, const juce::String& id) { return kind == NamedMidiRouteKind::Output && id == keys.id ? &keys : nullptr; };

    MidiRouteEvents events;
    events.routeId = "route-keys";
    events.type = NamedMidiRouteKind::Output;
    events.pc = 5;
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.routeEvents = { events }; });

    EXPECT_EQ (show (0)[trackInfoMidi], "Keys\tPC 5");
}

TEST_F (TrackInfoModelTest, AProbeResultLandsOnlyOnTheSongItWasMadeFor)
{
    // The songs swap rows while the probe runs: the selected row now holds the other song,
    // which TRACK INFO shows at once; the first song's result (48 kHz) is dropped.
    setlist.selectRow (0);
    info->update();
    setlist.moveRow (0, 1);
    waitForProbes();
    EXPECT_EQ (info->getTexts()[trackInfoSong], "Mono");
    EXPECT_EQ (info->getTexts()[trackInfoSampleRate], "44.1 kHz");
    EXPECT_EQ (probeResults, 1);

    // A newer update makes the earlier probe stale.
    setlist.selectRow (1);
    info->update();
    setlist.selectRow (0);
    info->update();
    waitForProbes();
    EXPECT_EQ (info->getTexts()[trackInfoSong], "Mono");
    EXPECT_EQ (info->getTexts()[trackInfoSampleRate], "44.1 kHz");
    EXPECT_EQ (probeResults, 1) << "the stale probe is dropped; the second song's format is known";

    // The same media again: its format is known at once, without a probe.
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.gainDb = 2.0f; });
    info->update();
    EXPECT_EQ (info->getNumProbesQueued(), 0);
    EXPECT_EQ (info->getTexts(), Texts ({ "Mono", "WAV", "44.1 kHz", "Mono", "Not analysed / +2.0 dB", "Off", "0" }));
}

TEST_F (TrackInfoModelTest, AResultArrivingAfterTheModelWentIsDropped)
{
    setlist.selectRow (1);
    info->update();
    info.reset();   // waits for a running probe; its posted result finds no model
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (probeResults, 0);
}

// The panel over the model, placed from the screen layout as the main screen does.
TEST_F (TrackInfoModelTest, ThePanelTakesItsPlaceFromTheLayoutAndShowsTheMeters)
{
    MainScreenLayoutInput in;
    in.width = 1100;
    in.height = 750;
    const auto layout = computeMainScreenLayout (in);
    ASSERT_FALSE (layout.trackInfoPanelArea.isEmpty());

    TrackInfoPanel panel (*info);
    float left = 0.0f, right = 0.0f;
    panel.getLeftPeak = [&left] { return left; };
    panel.getRightPeak = [&right] { return right; };
    panel.applyLayout (layout);
    EXPECT_EQ (panel.getBounds(), layout.trackInfoPanelArea);
    EXPECT_EQ (panel.getTooltipLabel().getBounds() + panel.getPosition(), layout[ScreenControl::trackInfoTooltipLabel]);

    show (0);
    panel.refresh();
    EXPECT_EQ (panel.getTooltipLabel().getTooltip(), "Source file: Stereo.wav");

    // Full scale lights the top of the meters red; silence leaves no red at all.
    const auto redPixels = [&panel]
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == juce::Colour (0xffef4444) ? 1 : 0;
        return n;
    };
    EXPECT_EQ (redPixels(), 0);
    left = 1.0f;
    const int oneMeter = redPixels();
    right = 1.0f;
    EXPECT_GT (oneMeter, 100);
    EXPECT_EQ (redPixels(), 2 * oneMeter);
}

// TRACK INFO follows the setlist by itself: a selection, an edit of the selected song and rows
// that go recompute it and tell its listeners; an edit of another song does not.
TEST_F (TrackInfoModelTest, FollowsTheSetlistsChangesOfTheSelectedSong)
{
    struct Counter : TrackInfoModel::Listener
    {
        int heard = 0;
        void trackInfoChanged() override { ++heard; }
    } counter;
    info->addListener (&counter);

    setlist.selectRow (0);
    EXPECT_EQ (info->getTexts()[0], "Stereo");
    EXPECT_EQ (counter.heard, 1);

    setlist.editSongAt (0, SongField::gain, [] (PlaylistItem& s) { s.gainDb = -3.0; });
    EXPECT_EQ (info->getTexts()[4], "Not analysed / -3.0 dB");
    EXPECT_EQ (counter.heard, 2);

    setlist.editSongAt (1, SongField::gain, [] (PlaylistItem& s) { s.gainDb = 2.0; });
    EXPECT_EQ (counter.heard, 2) << "another song's edit changes nothing shown";

    ASSERT_TRUE (setlist.removeRow (0));
    const int selected = setlist.getSelectedRow();
    EXPECT_EQ (info->getTexts()[0], selected >= 0 ? setlist.getItems()[selected].getDisplayName() : juce::String ("Select a track"));
    EXPECT_GE (counter.heard, 3);
    info->removeListener (&counter);
    waitForProbes();
}

namespace
{
// Opens ".stuck" files (WAVs) only after a read that never returns by itself: a share that
// stopped answering while the probe opened the song.
class StuckOpeningFormat final : public juce::WavAudioFormat
{
public:
    explicit StuckOpeningFormat (std::shared_ptr<NeverReturningRead> readToUse) : stuck (std::move (readToUse)) {}

    bool canHandleFile (const juce::File& file) override { return file.hasFileExtension (".stuck"); }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        stuck->read();
        return juce::WavAudioFormat::createReaderFor (in, deleteStreamIfOpeningFails);
    }

private:
    std::shared_ptr<NeverReturningRead> stuck;
};
} // namespace

// Quitting while the probe is stuck in a read: the model goes within the probe's stop bound; the
// probe is let go (not killed) with its own share of the formats, and when its read returns at
// last it delivers nothing to the model that is gone.
TEST (TrackInfoModelShutDown, AProbeStuckInAReadHoldsTheQuitOnlyWithinItsBound)
{
    ScopedTempFolder media;
    const auto file = media.getFile ("Song.stuck");
    ASSERT_TRUE (makeSineWav (file, 0.3, 440.0, 48000.0, 2));

    auto stuck = std::make_shared<NeverReturningRead>();
    auto formats = std::make_shared<juce::AudioFormatManager>();
    formats->registerFormat (new StuckOpeningFormat (stuck), false);
    std::weak_ptr<juce::AudioFormatManager> formatsAlive = formats;

    SetlistModel setlist;
    setlist.addSong (makeMediaFileItem (file));
    auto info = std::make_unique<TrackInfoModel> (setlist, std::move (formats));
    auto results = std::make_shared<std::atomic<int>> (0);
    info->onProbeResult = [results] { ++*results; };

    const int letGoBefore = WorkerThread::getLetGoRunningCount();
    setlist.selectRow (0);
    ASSERT_TRUE (stuck->entered.wait (10000)) << "the probe never opened the song";
    EXPECT_EQ (info->getNumProbesQueued(), 1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const bool quit = finishesWithin (TrackInfoModel::probeStopBoundMs + 5000, [&info] { info.reset(); });
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_TRUE (quit) << "the model's destruction waited for the stuck probe";
    if (quit)
    {
        EXPECT_GE (took, TrackInfoModel::probeStopBoundMs - 50.0);
        EXPECT_LT (took, TrackInfoModel::probeStopBoundMs + 1500.0);
        EXPECT_EQ (WorkerThread::getLetGoRunningCount(), letGoBefore + 1) << "the probe is let go, still running";
        EXPECT_FALSE (formatsAlive.expired()) << "the probe keeps the formats it reads with";
    }

    // The read returns at last: the probe ends by itself and reports to no one.
    ASSERT_TRUE (stuck->releaseAndWaitForReturn());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return WorkerThread::getLetGoRunningCount() <= letGoBefore && formatsAlive.expired(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (results->load(), 0);
}
