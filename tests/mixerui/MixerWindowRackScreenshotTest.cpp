#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "song/XAirFxCatalogue.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"
#include "support/Screenshots.h"
#include "mixerui/MixerWindowTestRig.h"

// The SMART FX page's rack after effects were chosen in the slot boxes and the song was sent
// to the mixer, rendered into an image.

namespace
{

void clickAndWait (ExternalMixerSetupWindow& w, MixerControl c)
{
    control<juce::Button> (w, c).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

DazodExternalMixerSongState singerSong (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.dynamics.vocalChannel = 1;
    singer.fxSend = { -14.0f, -22.0f, -60.0f, -60.0f };
    song.selectedVocalChannel = 1;
    return song;
}

// The window hands the committed song to its own controller, as the host's recall does.
struct SendingWindow
{
    SendingWindow (const DazodExternalMixerSongState& song, const DazodExternalMixerGlobalSettings& global, MidiBackend* midi)
    {
        MixerWindowServices services;
        services.midiBackend = midi;
        DazodLiveSpaceSettings liveSpace;
        liveSpace.enabled = false;
        MixerSession::Opening windowOpening;
        windowOpening.song = song;
        windowOpening.settings = global;
        windowOpening.analysis = DazodExternalMixerAnalysis();
        windowOpening.sourceNames = juce::StringArray { "Backing Track" };
        windowOpening.liveSpace = liveSpace;
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.commitSongState = [this, liveSpace] (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings&, bool send)
        {
            return send ? window->getController().recallSong (s, liveSpace) : juce::Result::ok();
        };
        window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
        window->setSize (ExternalMixerSetupWindow::initialWidth, ExternalMixerSetupWindow::initialHeight);
        window->showSmartFxPage();
    }

    std::unique_ptr<ExternalMixerSetupWindow> window;
};
} // namespace

TEST (MixerWindowScreenshot, RackViewOnXrMrAfterTheSongWasSent)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerGlobalSettings global;
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();

    SendingWindow sending (singerSong (DazodExternalMixerKind::xair), global, nullptr);
    auto& window = *sending.window;
    chooseEffect (window, 2, 110);
    chooseEffect (window, 1, 102);   // Rich Plate Reverb, the slot then edited
    clickAndWait (window, MixerControl::sendSongButton);
    // The model is still to be learned, so the recall goes out from the send thread: sent, and
    // said so only once the mixer has answered.
    EXPECT_TRUE (text (window, MixerControl::connectionStatusLabel).startsWith ("SONG MIXER SETTINGS SENT"));

    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        window.runTimerTick();
        return text (window, MixerControl::slotStatus1) == "Mixer: " + xairFxTypeName (2)
            && text (window, MixerControl::slotStatus2) == "Mixer: " + xairFxTypeName (10);
    }));
    EXPECT_EQ (mixer.getFxType (1), 2);
    EXPECT_EQ (mixer.getFxType (2), 10);
    EXPECT_EQ (text (window, MixerControl::slotTitle1), "FX1 - EDIT");
    EXPECT_EQ (text (window, MixerControl::sendLabel2), "FX2 - " + xairFxTypeName (10));

    saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "mixer-window-rack-xr-mr");
}

TEST (MixerWindowScreenshot, RackViewOnFlow8AfterTheSongWasSent)
{
    RecordingMidiBackend midi;
    midi.outputs.add (juce::MidiDeviceInfo ("FLOW 8", "flow8-port"));
    SendingWindow sending (singerSong (DazodExternalMixerKind::flow8), {}, &midi);
    auto& window = *sending.window;
    chooseEffect (window, 1, 504);
    chooseEffect (window, 2, 1);     // automatic
    clickAndWait (window, MixerControl::sendSongButton);
    // Each engine's preset pause is the send thread's: sent, and said so once it is out.
    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        window.runTimerTick();
        return text (window, MixerControl::connectionStatusLabel) == "SONG MIXER SETTINGS SENT OK";
    }));
    EXPECT_FALSE (midi.sentMessages().empty());
    EXPECT_TRUE (text (window, MixerControl::slotStatus1).startsWith ("Song: "));
    EXPECT_EQ (text (window, MixerControl::slotStatus3), "");

    saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "mixer-window-rack-flow8");
}
