#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerStripsPage.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/SongEdits.h"
#include "mixerui/MixerWindowTestRig.h"

// Pictures of the mixer setup window opened from the main screen's Smart Mixer menu, for songs
// of each mixer kind, at its opening size and in a window taller than wide. The window is
// rendered into an image, so nothing of the X screen is read back.
TEST (MixerWindowScreenshot, TheFrameAndMixerPageForEachKindAtTwoSizes)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);
    juce::Array<juce::File> files;
    for (auto name : { "Off Song", "XR Song", "Flow Song" })
    {
        files.add (folder.getFile (juce::String (name) + ".wav"));
        ASSERT_TRUE (makeSineWav (files.getLast(), 2.0, 330.0, 44100.0, 2));
    }
    access.loadSetlist (files);

    struct Kind { DazodExternalMixerKind kind; int boxId; const char* name; };
    const Kind kinds[] { { DazodExternalMixerKind::none, 1, "off" }, { DazodExternalMixerKind::xair, 2, "xr-mr" },
                         { DazodExternalMixerKind::flow8, 3, "flow8" } };
    int row = 0;
    for (const auto& k : kinds)
    {
        giveSong (main.getServices().setlistModel, row, [&k] (PlaylistItem& s) { s.mixerKind = k.kind; });
        main.getPlaylistBox().selectRow (row);
        main.getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
        auto* dialog = main.getWindows().getMixerWindow();
        ASSERT_NE (dialog, nullptr) << k.name;
        auto* window = dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent());
        ASSERT_NE (window, nullptr) << k.name;

        auto* box = dynamic_cast<juce::ComboBox*> (window->getControl (MixerControl::mixerKindBox));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getSelectedId(), k.boxId) << k.name;
        EXPECT_EQ (window->getSession().getKind(), k.kind) << k.name;

        for (const auto size : { juce::Point<int> (1280, 760), juce::Point<int> (1000, 1400) })
        {
            if (window->getWidth() != size.x || window->getHeight() != size.y)
                dialog->setSize (size.x, size.y);   // the native title bar leaves the content the whole window
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            EXPECT_EQ (window->getWidth(), size.x) << k.name;
            EXPECT_EQ (window->getHeight(), size.y) << k.name;
            const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
            EXPECT_EQ (picture.getWidth(), size.x);
            saveScreenshotIfAsked (picture, juce::String ("mixer-window-") + k.name + "-" + juce::String (size.x) + "x"
                                               + juce::String (size.y));
        }

        main.getWindows().closeMixerWindow();
        ASSERT_EQ (main.getWindows().getMixerWindow(), nullptr);
        ++row;
    }
}

namespace
{

juce::int16 rawMeter (float db) { return (juce::int16) juce::roundToInt (db * 256.0f); }
} // namespace

// The MIXER page of a three-stem song driving a mixer: on XR/MR against a fake XR18 on a loopback
// port (the window's own monitor subscribes to its meters), one stem low, one falling from hot
// with its peak line held above the bar, one clipping; and the same song on FLOW 8.
TEST (MixerWindowScreenshot, TheMixerPageOfAThreeStemSongWithLiveMetersAndOnFlow8)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setMeter (1, rawMeter (-30.0f));
    mixer.setMeter (2, rawMeter (-6.0f));
    mixer.setMeter (3, rawMeter (-2.0f));

    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);

    auto global = main.getServices().mixerController.getGlobalSettings();
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();
    main.getServices().mixerController.setGlobalSettings (global);

    const auto songFile = folder.getFile ("Three Stems.wav");
    ASSERT_TRUE (makeSineWav (songFile, 2.0, 330.0, 44100.0, 2));
    access.loadSetlist ({ songFile });
    juce::Array<StemInfo> stems;
    juce::Array<juce::File> stemFiles;
    int channel = 1;
    for (auto name : { "Drums", "Bass", "Keys" })
    {
        StemInfo stem;
        stem.path = folder.getFile (juce::String (name) + ".wav");
        ASSERT_TRUE (makeSineWav (stem.path, 2.0, 220.0, 44100.0, 2));
        stem.name = name;
        stem.outputChannel = 0;
        stem.recall.enabled = true;
        stem.recall.channelA = channel++;
        stems.add (stem);
        stemFiles.add (stem.path);
    }

    const auto open = [&main] (DazodExternalMixerKind kind) -> ExternalMixerSetupWindow*
    {
        giveSong (main.getServices().setlistModel, 0, [kind] (PlaylistItem& s) { s.mixerKind = kind; });
        main.getPlaylistBox().selectRow (0);
        main.getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
        auto* dialog = main.getWindows().getMixerWindow();
        if (dialog == nullptr)
            return nullptr;
        if (auto* window = dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent()))
        {
            if (window->getWidth() != 1280 || window->getHeight() != 760)
                dialog->setSize (1280, 760);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return window;
        }
        return nullptr;
    };
    const auto save = [] (ExternalMixerSetupWindow& window, const char* name)
    {
        const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (picture.getWidth(), 1280);
        saveScreenshotIfAsked (picture, name);
    };

    giveSong (main.getServices().setlistModel, 0, [&] (PlaylistItem& s) { s.stems = stems; s.stemFiles = stemFiles; });

    // XR/MR: the ticks follow the meters the fake streams to the window's monitor.
    {
        auto* window = open (DazodExternalMixerKind::xair);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getSession().getKind(), DazodExternalMixerKind::xair);
        auto strips = stripsOf (*window);
        ASSERT_EQ (strips.size(), 3u);
        EXPECT_EQ (strips[2]->titleLabel.getText(), "Keys");
        for (auto* strip : strips)
            EXPECT_TRUE (strip->externalControlToggle.getToggleState());

        // The monitor reads on its own thread: waiting without the message loop keeps the
        // window's own timer from adding ticks to the ones run here.
        auto& controller = window->getController();
        ASSERT_TRUE (eventually ([&]
        {
            window->runTimerTick();
            return controller.hasChannelMeter (3) && strips[2]->statusLabel.getText() == "CLIP / TOO HOT";
        }));
        for (int t = 0; t < 5; ++t)
            window->runTimerTick();

        // The bass drops from -6 to -14 dB: its bar falls 1.4 dB a tick, its peak line stays above.
        mixer.setMeter (2, rawMeter (-14.0f));
        ASSERT_TRUE (eventually ([&] { return std::abs (controller.getChannelMeterDb (2) - -14.0f) < 0.1f; }));
        for (int t = 0; t < 3; ++t)
            window->runTimerTick();

        EXPECT_EQ (strips[0]->statusLabel.getText(), "LOW");
        // A steady reading keeps the bar within one tick's fall below it.
        const auto nearReading = [] (float bar, float reading) { return bar <= reading + 0.05f && bar >= reading - 1.45f; };
        EXPECT_TRUE (nearReading (strips[0]->meter.getBarDb(), -30.0f)) << strips[0]->meter.getBarDb();
        EXPECT_EQ (strips[1]->statusLabel.getText(), "GOOD");
        EXPECT_LT (strips[1]->meter.getBarDb(), -6.5f);
        EXPECT_GT (strips[1]->meter.getBarDb(), -14.0f);
        EXPECT_GT (strips[1]->meter.getHoldDb(), strips[1]->meter.getBarDb() + 1.0f);
        EXPECT_EQ (strips[2]->statusLabel.getText(), "CLIP / TOO HOT");
        EXPECT_TRUE (nearReading (strips[2]->meter.getBarDb(), -2.0f)) << strips[2]->meter.getBarDb();
        EXPECT_NEAR (strips[2]->meter.getHoldDb(), -2.0f, 0.1f);
        save (*window, "mixer-window-xr-mr-three-stems-live");

        main.getWindows().closeMixerWindow();
        ASSERT_EQ (main.getWindows().getMixerWindow(), nullptr);
    }

    // FLOW 8: no meter over USB MIDI, the strips tell the user to set the gain at the mixer.
    {
        auto* window = open (DazodExternalMixerKind::flow8);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getSession().getKind(), DazodExternalMixerKind::flow8);
        auto strips = stripsOf (*window);
        ASSERT_EQ (strips.size(), 3u);
        for (int t = 0; t < 3; ++t)
            window->runTimerTick();
        for (auto* strip : strips)
        {
            EXPECT_EQ (strip->statusLabel.getText(), "FLOW: USE MIXER EZ-GAIN");
            EXPECT_LE (strip->meter.getBarDb(), -100.0f);
            EXPECT_FALSE (strip->gainModeBox.isVisible());
        }
        EXPECT_EQ (strips[1]->channelABox.getText(), "Input 2");
        save (*window, "mixer-window-flow8-three-stems");

        main.getWindows().closeMixerWindow();
        ASSERT_EQ (main.getWindows().getMixerWindow(), nullptr);
    }
}
