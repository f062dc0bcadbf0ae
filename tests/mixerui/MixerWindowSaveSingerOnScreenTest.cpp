/*
 * Drives SAVE SINGER PROFILE end to end from the main screen. A one-song setlist is loaded, the
 * mixer window is opened from the Smart Mixer menu against a fake XR18 on loopback, and the singer
 * page's controls are set and saved. The saved profile is then read back from the user settings
 * file itself, not from the controller, so the check covers the commit's write to disk. Only the
 * connect and profile-list waits pump the message loop; the save is expected to be done when the
 * press returns.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerlink/FakeXrMixer.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "mixerui/MixerWindowTestRig.h"

#undef KeyPress   // X11's event number, not JUCE's class

// SAVE SINGER PROFILE in the mixer window opened from the main screen, against the fake XR18:
// the singer's set-up reaches the settings file through the song's commit.

namespace
{

// The singer profiles as the settings file on disk holds them.
DazodExternalMixerGlobalSettings singerProfilesOnDisk (const juce::File& settingsFile, SingerProfilesReadResult& read)
{
    // Opens the file in the same XML properties format and parses only the singer-profile value
    // into a fresh settings object; read reports whether that XML formed a valid document.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::PropertiesFile file (settingsFile, options);
    DazodExternalMixerGlobalSettings settings;
    read = readSingerProfilesXml (file.getValue ("externalMixerSingerProfilesXml"), settings);
    return settings;
}
} // namespace

TEST (MixerWindowSaveSingerOnScreen, SaveSingerProfileWritesTheSingerIntoTheSettingsFile)
{
    // Skipped rather than failed when no display can be prepared, since the mixer window here is a
    // real top-level dialog.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    ScopedTempFolder folder;
    const auto song = folder.getFile ("Song A.wav");
    // A 2 s, 440 Hz stereo WAV at 44.1 kHz gives the setlist one playable song; waitForDurations
    // must succeed before its row is selected.
    ASSERT_TRUE (makeSineWav (song, 2.0, 440.0, 44100.0, 2));
    MainComponent main;
    MainScreenTestAccess access { main };
    main.setSize (1100, 750);
    access.loadSetlist ({ song });
    ASSERT_TRUE (access.waitForDurations());

    FakeXrMixer mixer ("XR18");
    // The channel name is set before start so the fake serves it from the first query; the profile
    // list later shows it as "Maria - Profile 3".
    mixer.setName (3, "Maria");
    ASSERT_TRUE (mixer.start());
    auto& controller = main.getServices().mixerController;
    auto global = controller.getGlobalSettings();
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();
    // The controller's settings are copied, pointed at the fake's loopback port and written back,
    // so the window opened next connects there.
    controller.setGlobalSettings (global);

    main.getPlaylistBox().selectRow (0);
    main.getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
    auto* dialog = main.getWindows().getMixerWindow();
    ASSERT_NE (dialog, nullptr);
    auto* window = dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent());
    ASSERT_NE (window, nullptr);
    auto& w = *window;

    // Id 2 in the kind box is XR/MR, the id the frame screenshot test expects for xair; sync
    // notification switches the window's kind before the connect click.
    control<juce::ComboBox> (w, MixerControl::mixerKindBox).setSelectedId (2, juce::sendNotificationSync);
    control<juce::Button> (w, MixerControl::connectButton).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return text (w, MixerControl::connectionStatusLabel).startsWith ("CONNECTED OK - XR18"); }));
    control<juce::Button> (w, MixerControl::tabSingerSetup).triggerClick();
    // Item index 2 is profile 3, and it carries the mixer's name only after the monitor has read
    // the channel names, hence the 30 s wait.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return control<juce::ComboBox> (w, MixerControl::singerProfileBox).getItemText (2) == "Maria - Profile 3"; }, 30000));

    control<juce::ComboBox> (w, MixerControl::singerProfileBox).setSelectedId (3, juce::sendNotificationSync);
    // dontSendNotification only sets the boxes and the toggle without running their handlers, so
    // these values reach the profile only through what the save reads from the controls.
    control<juce::ComboBox> (w, MixerControl::micInputBox).setSelectedId (4, juce::dontSendNotification);
    control<juce::ComboBox> (w, MixerControl::vocalChannelBox).setSelectedId (5, juce::dontSendNotification);
    control<juce::Button> (w, MixerControl::includeGateToggle).setToggleState (true, juce::dontSendNotification);
    press (w, MixerControl::saveSingerProfileButton);
    EXPECT_EQ (text (w, MixerControl::connectionStatusLabel), "SINGER PROFILE SAVED - Maria - XR18 - auto-loads for every song");

    const auto file = main.getServices().settingsStore.getProperties().getUserSettings()->getFile();
    SingerProfilesReadResult read;
    const auto stored = singerProfilesOnDisk (file, read);
    ASSERT_TRUE (read.documentValid) << file.getFullPathName();
    // Profile slots are zero-based: index 2 is the channel-3 singer selected above.
    const auto& profile = stored.singers[2];
    EXPECT_TRUE (profile.configured);
    EXPECT_EQ (profile.name, "Maria");
    EXPECT_EQ (profile.channel, 3);
    EXPECT_TRUE (profile.mixerSetupConfigured);
    EXPECT_TRUE (profile.defaultGateEnabled);
    for (int model : { 0, 3 })   // XR/MR generic and XR18
    {
        const auto& setup = profile.mixerSetups[(size_t) model];
        EXPECT_TRUE (setup.configured) << model;
        EXPECT_EQ (setup.micInputChannel, 4) << model;
        EXPECT_EQ (setup.dynamicsChannel, 5) << model;
        EXPECT_TRUE (setup.gateEnabled) << model;
    }
    // The save also makes this singer the default on the controller the main screen owns.
    EXPECT_EQ (controller.getGlobalSettings().defaultSingerChannel, 3);

    main.getWindows().closeMixerWindow();
    // Closing the window, cancelling any leftover modal state and pumping briefly lets the
    // dialog's teardown run before main is destroyed.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
