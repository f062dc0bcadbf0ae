#include <gtest/gtest.h>

#include "mixerui/ExternalMixerSetupWindow.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/ModalDialogs.h"
#include "support/ShowSongs.h"
#include "support/SongEdits.h"
#include "support/TestJackServer.h"

// A venue measurement started while a song is paused opens its input on the shared device, which
// restarts the device, and closing it restarts the device once more. The song is not playing, so
// the measurement may take the device; the paused song then resumes as it was paused: with its
// Performance EQ, its gain and from its place. Played on the JACK dummy device, as the app runs.

namespace
{
// Presses CALIBRATE VENUE and chooses the JACK input in the microphone chooser that comes up.
juce::String startMeasurementOnTheJackInput (ExternalMixerSetupWindow& window)
{
    juce::String chosen;
    juce::MessageManager::callAsync ([&chosen]
    {
        auto* dialog = openDialog();
        if (dialog == nullptr)
            return;
        if (auto* box = dialog->getComboBoxComponent ("vocalAudioInput"))
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemText (i).endsWith ("[JACK]"))
                {
                    box->setSelectedItemIndex (i, juce::dontSendNotification);
                    chosen = box->getItemText (i);
                    break;
                }
        dialog->exitModalState (chosen.isNotEmpty() ? 1 : 0);
    });
    static_cast<juce::Button*> (window.getControl (MixerControl::calibrateVenueButton))->onClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return chosen;
}
} // namespace

TEST (MeasurementOnThePausedShow, APausedSongResumesWithItsEqGainAndPlaceAfterTheMeasurementInput)
{
    DAZOD_USE_TEST_JACK_SERVER();
    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access (main);
    access.loadSetlist ({ makeWavSong (folder.getFolder(), "Ballad", 60, 330) });
    auto& services = main.getServices();

    // The song has a Performance EQ designed from its own file, and a gain.
    giveSong (services.setlistModel, 0, [] (PlaylistItem& item)
    {
        auto& eq = item.performanceEq.edit();
        eq.enabled = eq.designed = true;
        eq.track = { 3.0f, 2.0f, -2.0f, -3.0f, 1.0f, 2.0f, 0.0f };
        eq.designSourceSignature = songMediaSignature (item);
        item.gainDb = -4.0f;
    });
    ASSERT_NE (main.getDeviceManager().getCurrentAudioDevice(), nullptr) << "the JACK dummy device did not open";
    auto& engine = services.audioEngine;
    auto& player = services.showPlayer;
    main.getPlaylistBox().selectRow (0);
    main.getTransportBar().actions.play();
    ASSERT_TRUE (pumpMessagesUntil ([&player] { return player.isPlaying() && player.getSongPositionSeconds() > 1.0; }, 60000))
        << "the song did not play on the device";
    ASSERT_TRUE (engine.isPerformanceEqActive());
    const auto gains = engine.getPerformanceEqGains();
    const float songGain = engine.getSongGainLinear();

    main.getTransportBar().actions.pause();
    ASSERT_TRUE (pumpMessagesUntil ([&player] { return player.isPaused(); }));
    const double pausedAt = player.getSongPositionSeconds();
    ASSERT_GT (pausedAt, 0.9);

    // The measurement takes the device's input, and the window closes during it, which puts the
    // device back as it was.
    {
        auto window = main.getMixerWindowHost().makeWindowForSelectedSong();
        ASSERT_NE (window, nullptr);
        const auto input = startMeasurementOnTheJackInput (*window);
        ASSERT_TRUE (input.isNotEmpty()) << "the chooser listed no JACK input";
        ASSERT_TRUE (window->getVenueSection().getVenueCalibration().isActive())
            << static_cast<juce::Label*> (window->getControl (MixerControl::liveSpaceStatusLabel))->getText();
        auto* device = main.getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->getActiveInputChannels()[0]) << "the measurement input is open";
    }
    ASSERT_NE (main.getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (player.isPaused());

    main.getTransportBar().actions.play();
    ASSERT_TRUE (pumpMessagesUntil ([&player] { return player.isPlaying(); }));
    EXPECT_NEAR (player.getSongPositionSeconds(), pausedAt, 0.25) << "it goes on from where it was paused";
    ASSERT_TRUE (pumpMessagesUntil ([&player, pausedAt] { return player.isPlaying() && player.getSongPositionSeconds() > pausedAt + 0.5; }, 60000));
    EXPECT_TRUE (engine.isPerformanceEqActive());
    EXPECT_EQ (engine.getPerformanceEqGains(), gains);
    EXPECT_EQ (engine.getSongGainLinear(), songGain);
}
