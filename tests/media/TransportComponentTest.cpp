/*
 * Tests drive the control bar by calling its buttons' onClick handlers directly and checking the
 * attached FFmpegVideoComponent's speed and play state, and they check the free helpers
 * slowerVideoSpeed and formatTransportTime on their own. A short clip, made once with ffmpeg,
 * backs the tests that need open media. Layout is checked for exact bounds at one ordinary size
 * and, at cramped widths, only for sizes that stay non-negative and inside the bar. The position
 * test calls positionChanged from another thread, then pumps messages until the label shows the
 * new time.
 */
#include <gtest/gtest.h>

#include "media/FFmpegVideoComponent.h"
#include "media/TransportComponent.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"

#include <thread>

// The video's own control bar: speed steps, play and pause, its layout and the time it shows.

namespace
{
juce::File shortClip()
{
    // Both are static, so the clip is made at most once per run and later calls reuse it; if
    // ffmpeg fails, made stays the default File and the next call tries again, while callers
    // assert existsAsFile.
    static ScopedTempFolder folder;
    static juce::File made;
    if (made == juce::File())
    {
        const auto file = folder.getFile ("bar.mp4");
        // Three seconds of a 160x90 test picture at 25 fps and a 440 Hz tone, encoded as H.264 and
        // AAC; -shortest ends the file at the shorter input.
        if (runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=3", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "file:" + file.getFullPathName() }))
            made = file;
    }
    return made;
}
} // namespace

TEST (TransportComponent, SlowingDownStopsAboveZeroWhileSpeedingUpStepsOn)
{
    FFmpegVideoComponent video;
    TransportComponent bar;
    bar.setVideoComponent (&video);

    // Eight presses from 1.0 would pass zero if each one only subtracted a step, so every press
    // must leave the speed above zero, and it settles at exactly one step.
    for (int i = 0; i < 8; ++i)
    {
        bar.slowerButton.onClick();
        EXPECT_GT (video.getPlaybackSpeed(), 0.0) << "after " << (i + 1) << " presses of -";
    }
    EXPECT_NEAR (video.getPlaybackSpeed(), videoSpeedStep, 1e-9) << "the slowest is one step";

    // From one step, two more steps give 0.6, which ties the step to the 1.0 to 0.8 case below.
    bar.fasterButton.onClick();
    bar.fasterButton.onClick();
    EXPECT_NEAR (video.getPlaybackSpeed(), 0.6, 1e-9);
    bar.normalSpeedButton.onClick();
    EXPECT_EQ (video.getPlaybackSpeed(), 1.0);
    for (int i = 0; i < 10; ++i)
        bar.fasterButton.onClick();
    EXPECT_NEAR (video.getPlaybackSpeed(), 3.0, 1e-9);

    // A speed already below one step (set from elsewhere) is not raised by slowing down.
    struct Case { double from, to; };
    // From 0.3 the speed drops one step to 0.2; at 0.2 or below it stays put; a negative speed
    // comes back up to 0.2.
    for (const auto& c : { Case { 1.0, 0.8 }, Case { 0.3, 0.2 }, Case { 0.2, 0.2 }, Case { 0.1, 0.1 }, Case { -0.4, 0.2 } })
        EXPECT_NEAR (slowerVideoSpeed (c.from), c.to, 1e-9) << c.from;
}

TEST (TransportComponent, PlayPauseDoesNothingWithoutMediaAndTogglesAnOpenVideo)
{
    FFmpegVideoComponent video;
    TransportComponent bar;
    // With no video component attached, the click must return without doing anything.
    bar.playPauseButton.onClick();   // no video component yet
    bar.setVideoComponent (&video);
    bar.playPauseButton.onClick();
    EXPECT_FALSE (video.isPlaying());

    const auto clip = shortClip();
    ASSERT_TRUE (clip.existsAsFile());
    // An empty string from load is what the test takes as success.
    ASSERT_EQ (video.load (clip), juce::String());
    bar.playPauseButton.onClick();
    EXPECT_TRUE (video.isPlaying());
    bar.playPauseButton.onClick();
    EXPECT_FALSE (video.isPlaying());
}

// At 600x40 each item sits in a 5-pixel margin with 5-pixel gaps: the buttons run from x=10, the
// label is pinned 10 pixels from the right edge (510+80=590), and the slider fills 350 to 505
// between them.
TEST (TransportComponent, ItemsLineUpFromBothEndsAndNeverGoBelowZero)
{
    TransportComponent bar;
    bar.setSize (600, 40);
    EXPECT_EQ (bar.openButton.getBounds(), juce::Rectangle<int> (10, 5, 80, 30));
    EXPECT_EQ (bar.playPauseButton.getBounds(), juce::Rectangle<int> (95, 5, 80, 30));
    EXPECT_EQ (bar.slowerButton.getBounds(), juce::Rectangle<int> (180, 5, 40, 30));
    EXPECT_EQ (bar.normalSpeedButton.getBounds(), juce::Rectangle<int> (225, 5, 80, 30));
    EXPECT_EQ (bar.fasterButton.getBounds(), juce::Rectangle<int> (310, 5, 40, 30));
    EXPECT_EQ (bar.positionLabel.getBounds(), juce::Rectangle<int> (510, 5, 80, 30));
    EXPECT_EQ (bar.positionSlider.getBounds(), juce::Rectangle<int> (350, 5, 155, 30));

    for (const auto width : { 0, 7, 120, 400 })
    {
        bar.setSize (width, 8);
        for (auto* c : std::initializer_list<juce::Component*> { &bar.openButton, &bar.playPauseButton, &bar.slowerButton,
                                                                  &bar.normalSpeedButton, &bar.fasterButton, &bar.positionLabel,
                                                                  &bar.positionSlider })
        {
            EXPECT_GE (c->getWidth(), 0) << width;
            EXPECT_GE (c->getHeight(), 0) << width;
            // For widths under 5 the limit is 5, the margin, rather than the width itself.
            EXPECT_LE (c->getRight(), juce::jmax (5, width)) << width << " " << c->getName();
        }
    }
}

TEST (TransportComponent, ThePositionShowsMinutesAndSecondsAndMovesTheSlider)
{
    // Seconds are cut, not rounded: 125.9 is 2 minutes 5 seconds, and 3599.99 stays at 59:59
    // rather than becoming 60:00.
    EXPECT_EQ (formatTransportTime (125.9), "02:05");
    EXPECT_EQ (formatTransportTime (0.0), "00:00");
    EXPECT_EQ (formatTransportTime (3599.99), "59:59");

    FFmpegVideoComponent video;
    TransportComponent bar;
    bar.setVideoComponent (&video);
    EXPECT_EQ (bar.positionLabel.getText(), "00:00 / 00:00");
    const auto clip = shortClip();
    ASSERT_TRUE (clip.existsAsFile());
    ASSERT_EQ (video.load (clip), juce::String());
    ASSERT_GT (video.getDurationSeconds(), 1.0);

    // The call comes from a second thread, as the playback clock would make it, so the label and
    // slider are only checked after the message loop has run.
    std::thread ([&bar] { bar.positionChanged (1.5); }).join();   // as from the clock's thread
    ASSERT_TRUE (pumpMessagesUntil ([&bar] { return bar.positionLabel.getText() == "00:01"; }));
    // The slider holds the position as a fraction of the duration, 1.5 s divided by about 3 s.
    EXPECT_NEAR (bar.positionSlider.getValue(), 1.5 / video.getDurationSeconds(), 1e-9);
}
