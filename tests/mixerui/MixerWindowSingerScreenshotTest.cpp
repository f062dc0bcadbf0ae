/*
 * Renders the XR/MR singer page after CONNECT / TEST when the global settings already hold a
 * configured default singer on channel 2. The window is built without services, connected to a
 * fake XR18 over loopback and switched to the singer tab. That tab should select the default
 * singer's slot and show the profile's own name, although the mixer calls that channel "Lead Vox".
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"

// The SMART SINGER + VENUE SETUP page after CONNECT / TEST to an XR18 with a default singer set
// up, rendered into an image.
TEST (MixerWindowScreenshot, TheSingerSetupPageAfterConnectTestWithTheDefaultSinger)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setName (2, "Lead Vox");

    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::xair;
    DazodExternalMixerGlobalSettings global;
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();
    // singers is zero-based, so index 1 is the channel-2 singer that the default-singer fields
    // below point at.
    auto& singer = global.singers[1];
    singer.configured = singer.mixerSetupConfigured = true;
    singer.channel = 2;
    singer.name = "Anna";
    singer.defaultCompressorEnabled = true;
    global.defaultSingerConfigured = true;
    global.defaultSingerChannel = 2;

    MixerSession::Opening windowOpening;
    windowOpening.song = song;
    windowOpening.settings = global;
    windowOpening.sourceNames = { "Backing Track" };
    MixerWindowCallbacks windowCallbacks;
    windowCallbacks.commitSongState = [] (const auto&, const auto&, bool) { return juce::Result::ok(); };
    ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), nullptr);
    // getControl returns a base pointer; these static casts assume each control's type without
    // checking it.
    auto& connect = *static_cast<juce::Button*> (window.getControl (MixerControl::connectButton));
    connect.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return static_cast<juce::Label*> (window.getControl (MixerControl::connectionStatusLabel))->getText().startsWith ("CONNECTED OK");
    }));

    auto& tab = *static_cast<juce::Button*> (window.getControl (MixerControl::tabSingerSetup));
    tab.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (showsSingerSetup (window.getSession().getPage()));
    // The selected slot follows defaultSingerChannel, 2.
    EXPECT_EQ (window.getSession().working.selectedSingerSlot, 2);
    // The configured name "Anna" is kept over the mixer's channel name, unlike the unnamed profile
    // in the singers test, which takes "Lead Vox".
    EXPECT_EQ (static_cast<juce::ComboBox*> (window.getControl (MixerControl::singerProfileBox))->getText(), "Anna - Profile 2");
    EXPECT_TRUE (static_cast<juce::Label*> (window.getControl (MixerControl::singerSetupHeading))->getText().startsWith ("GLOBAL SINGER SETUP - Anna - XR18"));

    saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "mixer-window-singer-setup-xr-mr");
}
