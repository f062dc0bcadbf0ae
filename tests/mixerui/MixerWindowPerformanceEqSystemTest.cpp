/*
 * Drives the SMART BACKING EQ page against real AppServices with no screen. SystemRig points the
 * settings store at a scratch folder, prepares the audio engine with two outputs, writes two
 * synthetic songs into the setlist, and sends the window host's playlist request to the services'
 * Performance EQ. The test plays row 0, opens the window for the selected song and waits for its
 * analysis. It then checks that a single-song design and a reprocess-all playlist run each reach
 * the stored playlist item and the engine's active filter gains.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "app/AppServices.h"
#include "app/SettingsTestSupport.h"
#include "dsp/PerformanceEq.h"
#include "mixerui/MixerWindowHost.h"
#include "mixerui/MixerWindowTestRig.h"
#include "support/MessagePump.h"

using namespace analysistest;

// The SMART BACKING EQ page as the running system wires it: the owners of AppServices without a
// screen, the window built by MixerWindowHost for the selected song, which plays; only the show's
// filter state is read.
namespace
{
// Sample rate of the written song files: three seconds at this rate is 66150 samples per channel.
constexpr double rate = 22050.0;

// Both channels hold the same sample: a 0.25-amplitude sine at hz plus noise within ±0.03. The
// noise generator is seeded with the frequency, so each song is the same on every run.
juce::AudioBuffer<float> makeSong (double hz)
{
    juce::AudioBuffer<float> audio (2, (int) (3.0 * rate));
    juce::Random random ((int) hz);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const float s = 0.25f * (float) std::sin (twoPi * hz * i / rate) + 0.03f * (random.nextFloat() * 2.0f - 1.0f);
        audio.setSample (0, i, s);
        audio.setSample (1, i, s);
    }
    return audio;
}

// Members are built in declaration order, so devices must come before services and services before
// windows, which takes references into it.
struct SystemRig
{
    SystemRig()
    {
        auto& store = services.settingsStore;
        // Fixed answers for the display count and the MIDI device list, so loading the settings
        // does not depend on the machine running the test.
        store.countDisplays = [] { return 1; };
        store.listMidiDevices = [] { return MidiDeviceLists {}; };
        store.addOwner (services.mixerController, true);
        auto options = makeSettingsStoreOptions();
        options.folderName = settingsFolder.get().getFullPathName();
        store.configure (options);
        store.load();

        services.audioEngine.prepareToPlay (512, 44100.0);
        // Bits 0 and 1 set: both of the two published outputs are enabled.
        juce::BigInteger all;
        all.setRange (0, 2, true);
        services.audioEngine.publishOutputs (2, all);

        // Captures this, so the host must not outlive the rig; the completion is moved through to
        // the service unchanged.
        windows.optimisePlaylistEq = [this] (const DazodPerformanceEqState& t, bool onlyNew, PerformanceEqHost::Completion c)
        {
            services.performanceEq.optimisePlaylistPerformanceEq (t, onlyNew, std::move (c));
        };
        // Two songs, "Song 110" and "Song 330", stored as song110.wav and song330.wav in the
        // scratch folder.
        for (const double hz : { 110.0, 330.0 })
        {
            PlaylistItem item;
            item.path = dir.file ("song" + juce::String ((int) hz) + ".wav");
            writeWav (item.path, makeSong (hz), rate);
            item.displayName = "Song " + juce::String ((int) hz);
            services.setlistModel.addSong (std::move (item));
        }
    }

    // Stops the background EQ and vocal work first, then playback if it is running or paused, and
    // only then the player and the engine.
    ~SystemRig()
    {
        services.performanceEq.shutdown();
        services.smartVocal.shutdown();
        if (services.showPlayer.isPlaying() || services.showPlayer.isPaused())
            services.show.stopPlayback();
        services.showPlayer.shutdown();
        services.audioEngine.releaseResources();
    }

    const PlaylistItem& at (int row) const { return services.setlistModel.getItems().getReference (row); }

    ScratchFolder dir;
    ScopedSettingsFolder settingsFolder;
    juce::AudioDeviceManager devices;   // never opened
    AppServices services { devices, std::make_shared<ManualClock> (1000) };
    ManualClock clock { 50000 };
    RecordingMidiBackend midi;
    MixerWindowHost windows { services.setlistModel, services.smartVocal, services.mixerController,
                              services.settingsStore.getProperties(), devices, MixerWindowServices { &midi, {}, &clock } };
};

} // namespace

TEST (MixerWindowPerformanceEqSystem, TheDesignsOfTheSelectedSongAndOfThePlaylistRunReachThePlayingSongsFilter)
{
    SystemRig rig;
    rig.services.setlistModel.selectRow (0);
    rig.services.show.startPlaylistItem();
    ASSERT_TRUE (rig.services.showPlayer.isPlaying() || rig.services.showPlayer.isPaused());
    ASSERT_FALSE (rig.services.audioEngine.isPerformanceEqActive());

    // The host builds the window for row 0, the song that is now playing.
    auto window = rig.windows.makeWindowForSelectedSong();
    ASSERT_NE (window, nullptr);
    window->setSize (1280, 760);
    window->addToDesktop (0);
    window->setVisible (true);

    // The window asks the host for its song's analysis; one handed in besides it would race the
    // host's, whose arrival refreshes the page.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->getSession().analysisRequested && ! window->getSession().analysisRunning; }, 60000));
    ASSERT_TRUE (window->getSession().analysis.tonalMapValid);

    // PROCESS SELECTED SONG: designed, stored in the song, and the playing song's filter follows.
    press (*window, MixerControl::tabBackingEq);
    control<juce::Slider> (*window, MixerControl::eqStrengthSlider).setValue (70.0, juce::sendNotificationSync);
    runClickHandler (*window, control<juce::Button> (*window, MixerControl::processSelectedSongButton));

    // The design must be stored in the setlist item itself, not only in the window's working copy.
    const auto& stored = *rig.at (0).performanceEq;
    ASSERT_TRUE (stored.designed);
    EXPECT_FLOAT_EQ (stored.strengthPercent, 70.0f);
    EXPECT_EQ (stored.track, window->getSession().working.song.performanceEq.track);
    EXPECT_TRUE (rig.services.audioEngine.isPerformanceEqActive());
    // Gains active in the engine equal those computed from the stored design.
    EXPECT_EQ (rig.services.audioEngine.getPerformanceEqGains(), computePerformanceEqGains (stored));

    // PROCESS PLAYLIST, reprocess all with another strength: both songs are designed in the
    // background and the playing one's filter takes its new design.
    control<juce::Slider> (*window, MixerControl::eqStrengthSlider).setValue (40.0, juce::sendNotificationSync);
    runClickHandler (*window, control<juce::Button> (*window, MixerControl::processPlaylistButton));
    // Menu item 2 is the reprocess-all choice; the run designs both songs off the message thread.
    ASSERT_TRUE (chooseFromOpenMenu (2));
    const auto& status = control<juce::Label> (*window, MixerControl::performanceEqStatusLabel);
    // Waits up to two minutes for the status line to report the run's outcome.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Playlist"); }, 120000)) << status.getText();
    EXPECT_FALSE (window->getBackingEqPage().getState().playlistEqProcessing);

    EXPECT_EQ (status.getText(), "Playlist reprocessed: 2 / 2 songs");
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_TRUE (rig.at (row).performanceEq->designed);
        EXPECT_FLOAT_EQ (rig.at (row).performanceEq->strengthPercent, 40.0f);
    }
    // Row 0 is still playing, so the engine's gains follow its new 40 % design.
    EXPECT_EQ (rig.services.audioEngine.getPerformanceEqGains(), computePerformanceEqGains (*rig.at (0).performanceEq));
    window->removeFromDesktop();
}
