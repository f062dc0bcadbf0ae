#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/SongEdits.h"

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
        EXPECT_EQ (window->getMixerKindIndex(), (int) k.kind) << k.name;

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
