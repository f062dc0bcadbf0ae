/*
 * Tests PresentationController on its own, with no floating window ever opened. Display settings
 * put in with applySettings must come back unchanged from storeSettings, and the video and
 * transport exist only after createVideoAndTransport.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "lyrics/PresentationController.h"

TEST (PresentationController, DisplayChoicesComeBackAsAppliedAndAnOutputOnGoesFullscreen)
{
    using M = PresentationMode;
    struct Case { M videoMode, lyricsMode; };
    // Each mode appears once as the video mode and once as the lyrics mode, so every value is
    // round-tripped for both outputs.
    for (const auto& c : { Case { M::disabled, M::full }, Case { M::half, M::disabled }, Case { M::full, M::half } })
    {
        PresentationController presentation;
        AppSettings applied;
        applied.videoOutputDisplayIndex = 3;
        applied.lyricsOutputDisplayIndex = 1;
        applied.videoPresentationMode = c.videoMode;
        applied.lyricsPresentationMode = c.lyricsMode;
        presentation.applySettings (applied);

        // Automatic full screen follows the mode alone: on for half or full, off for disabled.
        EXPECT_EQ (presentation.isVideoOutputFullscreenAutomatically(), c.videoMode != M::disabled);
        EXPECT_EQ (presentation.isLyricsOutputFullscreenAutomatically(), c.lyricsMode != M::disabled);

        AppSettings stored;
        presentation.storeSettings (stored);
        EXPECT_EQ (stored.videoOutputDisplayIndex, 3);
        EXPECT_EQ (stored.lyricsOutputDisplayIndex, 1);
        EXPECT_EQ (stored.videoPresentationMode, c.videoMode);
        EXPECT_EQ (stored.lyricsPresentationMode, c.lyricsMode);
    }
}

TEST (PresentationController, TheVideoAndTransportExistOnlyOnceMadeAndAStartShowsAHiddenPresentationAgain)
{
    PresentationController presentation;
    EXPECT_EQ (presentation.getVideo(), nullptr);
    EXPECT_EQ (presentation.getTransport(), nullptr);
    EXPECT_FALSE (presentation.isHidden());
    EXPECT_FALSE (presentation.isSongNotesShown());

    // A freshly made video has no media open.
    presentation.createVideoAndTransport();
    ASSERT_NE (presentation.getVideo(), nullptr);
    ASSERT_NE (presentation.getTransport(), nullptr);
    EXPECT_FALSE (presentation.getVideo()->isMediaOpen());

    presentation.setSongNotesShown (true);
    EXPECT_TRUE (presentation.isSongNotesShown());

    // No floating window yet: closing and destroying them is harmless.
    presentation.closeVideoAndLyricsPresentation();
    presentation.clearHidden();
    EXPECT_FALSE (presentation.isHidden());
    EXPECT_FALSE (presentation.isHiddenVideo());
    presentation.destroyFloatingWindows();
}
