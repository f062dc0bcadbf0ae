#include <gtest/gtest.h>

#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegTestMedia.h"
#include "media/FFmpegVideoComponent.h"
#include "support/MediaFixtures.h"
#include "support/ThreadCreationCounter.h"

#include <cmath>
#include <map>

extern "C"
{
#include <libavutil/frame.h>
}

namespace
{
constexpr double videoFps = 25.0;
constexpr double videoSeconds = 4.0;

// Clips whose picture brightness tells the frame number (luma 16 + 2 x frame), lossless so that the
// number survives, with a sine for sound. One per container the video chooser offers, made on first
// use. Without B-frames: AVI has no presentation times, so reordered frames would show late there.
juce::File clip (const juce::String& extension)
{
    static ScopedTempFolder folder;
    static std::map<juce::String, juce::File> made;

    if (auto it = made.find (extension); it != made.end())
        return it->second;

    const juce::String picture = "color=c=black:s=64x48:r=25:d=" + juce::String (videoSeconds) + ",geq=lum='16+2*N':cb=128:cr=128";
    const auto file = folder.getFile ("clip" + extension);
    const juce::String audioCodec = extension == ".avi" ? "libmp3lame" : "aac";

    if (! runFfmpeg ({ "-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + juce::String (videoSeconds),
                       "-c:v", "libx264", "-qp", "0", "-g", "10", "-bf", "0", "-pix_fmt", "yuv420p",
                       "-c:a", audioCodec, "-shortest", "file:" + file.getFullPathName() }))
        return {};

    return made[extension] = file;
}

juce::Colour centreColour (FFmpegVideoComponent& component)
{
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() / 2);
}

int frameNumberShown (FFmpegVideoComponent& component)
{
    // Limited-range luma 16 + 2n comes out as grey (2n) x 255 / 219.
    const auto c = centreColour (component);
    return juce::roundToInt (c.getRed() * 219.0 / 255.0 / 2.0);
}

// Plays the component's sound as the main audio callback would, at about twice real time so that
// the decoder stays ahead even in a sanitizer build.
void renderSeconds (FFmpegVideoComponent& component, double seconds, double rate = 44100.0)
{
    juce::AudioBuffer<float> block (2, 512);
    const auto blocks = (int) std::lround (seconds * rate / 512.0);

    for (int i = 0; i < blocks; ++i)
    {
        component.renderAudioBlock ({ &block, 0, 512 });
        juce::Thread::sleep (5);
    }
}

class FFmpegVideoContainers : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (FFmpegVideoContainers, PlaysAndShowsTheFrameDueAtTheClock)
{
    const auto file = clip (GetParam());
    ASSERT_TRUE (file.existsAsFile()) << GetParam();

    // AVI stores no presentation times and keeps the MP3 encoder's delay in the sound: FFmpeg's
    // guessed times put its pictures up to two frames late.
    const double frameTolerance = juce::String (GetParam()) == ".avi" ? 3.0 : 1.0;

    FFmpegVideoComponent component;
    component.setBounds (0, 0, 64, 48);
    component.prepareToPlay (512, 44100.0);

    ASSERT_EQ (component.load (file), juce::String());
    EXPECT_TRUE (component.isMediaOpen());
    EXPECT_NEAR (component.getDurationSeconds(), videoSeconds, 0.1);
    EXPECT_FALSE (component.isPlaying());

    // Attached and paused: the first frame is on show.
    EXPECT_LE (frameNumberShown (component), 1);

    component.play();
    EXPECT_TRUE (component.isPlaying());
    renderSeconds (component, 1.0);
    EXPECT_NEAR (component.getCurrentPositionSeconds(), 1.0, 0.02);
    EXPECT_NEAR (frameNumberShown (component), 1.0 * videoFps, frameTolerance);

    // The sound comes through the render call.
    juce::AudioBuffer<float> block (2, 512);
    component.renderAudioBlock ({ &block, 0, 512 });
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.1f);
    EXPECT_GT (block.getMagnitude (1, 0, 512), 0.1f) << "mono sound plays on both sides";

    // A seek while playing keeps playing from the new place.
    component.seek (2.6);
    EXPECT_TRUE (component.isPlaying());
    renderSeconds (component, 0.2);
    EXPECT_NEAR (frameNumberShown (component), 2.8 * videoFps, frameTolerance);

    component.stop();
    EXPECT_FALSE (component.isPlaying());
    component.stop(); // stopping twice does nothing
    component.play();
    component.play(); // nor does playing twice
    EXPECT_TRUE (component.isPlaying());
}

INSTANTIATE_TEST_SUITE_P (Containers, FFmpegVideoContainers, ::testing::Values (".mp4", ".mov", ".mkv", ".avi"));

TEST (FFmpegVideoComponent, SpeedChangeWhilePlayingKeepsThePlaceAndPlays)
{
    const auto file = clip (".mp4");
    ASSERT_TRUE (file.existsAsFile());

    FFmpegVideoComponent component;
    component.setBounds (0, 0, 64, 48);
    ASSERT_EQ (component.load (file), juce::String());
    component.play();
    renderSeconds (component, 1.0);

    component.setPlaybackSpeed (1.2);
    EXPECT_TRUE (component.isPlaying());
    EXPECT_EQ (component.getPlaybackSpeed(), 1.2);

    // One second of device time is 1.2 s of media now.
    renderSeconds (component, 1.0);
    EXPECT_NEAR (frameNumberShown (component), 2.2 * videoFps, 1.5);
}

TEST (FFmpegVideoComponent, StoppingStartsNoThreadAndLeavesTheVideoStoppedSilentAndInPlace)
{
    const auto file = clip (".mp4");
    ASSERT_TRUE (file.existsAsFile());

    FFmpegVideoComponent component;
    component.setBounds (0, 0, 64, 48);
    component.prepareToPlay (512, 44100.0);
    ASSERT_EQ (component.load (file), juce::String());

    juce::AudioBuffer<float> block (2, 512);
    const auto threadsBefore = threadsCreatedSoFar();
    ASSERT_GT (threadsBefore, 0) << "the counter sees the decode thread";

    for (int i = 0; i < 25; ++i)
    {
        SCOPED_TRACE (i);
        component.play();
        ASSERT_TRUE (component.isPlaying());
        renderSeconds (component, 0.05);

        // No device pulls while it stops (the main callback is silent during a song swap): the
        // fade-out block is pulled without the device.
        juce::Thread::sleep (30);
        const double stoppedAt = component.getCurrentPositionSeconds();
        component.stop();

        EXPECT_FALSE (component.isPlaying());
        EXPECT_NEAR (component.getCurrentPositionSeconds(), stoppedAt, 0.01) << "at most the fade-out block was played";

        block.clear();
        component.renderAudioBlock ({ &block, 0, 512 });
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
        EXPECT_NEAR (component.getCurrentPositionSeconds(), stoppedAt, 0.01) << "a stopped video stays where it stopped";
    }

    EXPECT_EQ (threadsCreatedSoFar() - threadsBefore, 0) << "stops started threads";

    // It plays on from where it stopped.
    const double resumeAt = component.getCurrentPositionSeconds();
    component.play();
    renderSeconds (component, 0.2);
    EXPECT_NEAR (component.getCurrentPositionSeconds(), resumeAt + 0.2, 0.03);
}

TEST (FFmpegVideoComponent, ReplacingTheMediaFiveTimesLeaksNoReader)
{
    const int before = FFmpegMediaReader::getLiveReaderCount();

    {
        FFmpegVideoComponent component;
        component.setBounds (0, 0, 64, 48);
        const char* order[] = { ".mp4", ".mkv", ".mov", ".avi", ".mp4" };

        // Made before the loads: encoding them is no part of a replace.
        for (const auto* extension : order)
            ASSERT_TRUE (clip (extension).existsAsFile()) << extension;

        for (const auto* extension : order)
        {
            SCOPED_TRACE (extension);
            EXPECT_EQ (component.load (clip (extension)), juce::String());
            // Each load returns with the new media open and ready to play.
            EXPECT_TRUE (component.isMediaOpen());
            EXPECT_NEAR (component.getDurationSeconds(), videoSeconds, 0.1);
            component.play();
            EXPECT_TRUE (component.isPlaying());
            renderSeconds (component, 0.1);
        }

        // Each replaced reader is closed on the pool about 250 ms later; a busy machine may take
        // far longer, and only a reader that is never closed stays past the bound.
        for (int i = 0; i < 3000 && FFmpegMediaReader::getLiveReaderCount() > before + 1; ++i)
            juce::Thread::sleep (20);

        EXPECT_EQ (FFmpegMediaReader::getLiveReaderCount(), before + 1);

        component.unload();
        EXPECT_FALSE (component.isMediaOpen());
        EXPECT_EQ (component.getDurationSeconds(), 0.0);
    }

    EXPECT_EQ (FFmpegMediaReader::getLiveReaderCount(), before);
}

namespace
{
struct FrameCatcher : FFmpegVideoListener
{
    std::atomic<AVFrame*> last { nullptr };
    std::atomic<int> frames { 0 };
    void newFrame (AVFrame* frame) override { last = frame; ++frames; }
};
} // namespace

// The frame on show (or being drawn) stays whole while the clock runs on: the decoder never
// receives a new picture into its slot until the hold is released.
TEST (FFmpegVideoComponent, AHeldFrameIsNotOverwrittenByTheDecoder)
{
    for (const bool forPaint : { false, true })
    {
        FFmpegMediaReader reader (192000, 4); // a small ring wraps after a few frames
        FrameCatcher catcher;
        reader.addListener (&catcher);
        ASSERT_TRUE (reader.loadFile (clip (".mp4")));
        reader.prepareToPlay (512, 44100.0);
        reader.setNextReadPosition (0);

        AVFrame* shown = catcher.last.load();
        ASSERT_NE (shown, nullptr);
        const auto shownTime = shown->best_effort_timestamp;
        const auto* shownPixels = shown->data[0];

        if (forPaint)
            reader.holdFrameForPaint (shown);
        else
            reader.holdFrame (shown);

        // A second of clock: far more frames than the ring has slots.
        juce::AudioBuffer<float> block (2, 512);
        auto playFor = [&] (double seconds)
        {
            for (int i = 0; i < (int) (seconds * 44100.0 / 512.0); ++i)
            {
                reader.getNextAudioBlock ({ &block, 0, 512 });
                juce::Thread::sleep (2);
            }
        };

        playFor (1.0);
        EXPECT_EQ (shown->best_effort_timestamp, shownTime) << forPaint;
        EXPECT_EQ (shown->data[0], shownPixels) << forPaint;

        // Released, decoding goes on and later pictures come.
        if (forPaint)
            reader.releasePaintHold();
        else
            reader.releaseHeldFrame();

        const int before = catcher.frames.load();
        playFor (1.0);
        EXPECT_GT (catcher.frames.load(), before + 5) << forPaint;
        reader.removeListener (&catcher);
        reader.closeMedia();
    }
}

TEST (FFmpegVideoComponent, DestroyingWhileAReaderRetiresWaitsForIt)
{
    const int before = FFmpegMediaReader::getLiveReaderCount();

    {
        FFmpegVideoComponent component;
        ASSERT_EQ (component.load (clip (".mp4")), juce::String());
        component.play();
        ASSERT_EQ (component.load (clip (".mkv")), juce::String()); // the first is now retiring
    }

    EXPECT_EQ (FFmpegMediaReader::getLiveReaderCount(), before);
}

TEST (FFmpegVideoComponent, PrepareErrorsLeaveTheCurrentVideoPlaying)
{
    ScopedTempFolder folder;
    const auto junk = folder.getFile ("junk.mp4");
    ASSERT_TRUE (junk.replaceWithText ("this is not a video"));

    FFmpegVideoComponent component;
    ASSERT_EQ (component.load (clip (".mp4")), juce::String());
    component.play();

    EXPECT_EQ (component.prepareVideo (folder.getFile ("missing.mp4"), false), "FFMpegVideoComponent: media file does not exist");
    EXPECT_EQ (component.prepareVideo (junk, false), "FFMpegVideoComponent: media could not be prepared");
    EXPECT_EQ (component.load (junk), "FFMpegVideoComponent: media could not be prepared");
    EXPECT_FALSE (component.commitPreparedVideo());
    EXPECT_TRUE (component.isPlaying());

    component.discardPreparedVideo();
    EXPECT_FALSE (component.commitPreparedVideo());
}


TEST (FFmpegVideoComponent, CdgCompanionFollowsTheMainTransportAfterASeek)
{
    ScopedTempFolder folder;
    const auto cdg = folder.getFile ("song.cdg");
    const auto mp3 = folder.getFile ("song.mp3");
    const auto cdgData = makeCdgBytes (10);
    ASSERT_TRUE (cdg.replaceWithData (cdgData.getData(), cdgData.getSize()));
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=10", "-c:a", "libmp3lame",
                              "file:" + mp3.getFullPathName() }));

    // The song's sound plays on a transport of its own, as the main transport does.
    juce::AudioFormatManager formats;
    registerDazodAudioFormats (formats);
    auto source = std::make_unique<juce::AudioFormatReaderSource> (formats.createReaderFor (mp3), true);
    juce::AudioTransportSource mainTransport;
    mainTransport.prepareToPlay (512, 44100.0);
    mainTransport.setSource (source.get(), 0, nullptr, 44100.0, 2);

    FFmpegVideoComponent component;
    component.setBounds (0, 0, 300, 216);
    ASSERT_EQ (component.prepareVideo (cdg, true), juce::String());
    ASSERT_TRUE (component.commitPreparedVideo());
    component.setExternalClockTime (0.0);
    component.seek (0.0);
    component.play();

    auto redShown = [&] { return juce::roundToInt (centreColour (component).getRed() / 17.0); };
    auto playMain = [&] (double seconds)
    {
        juce::AudioBuffer<float> block (2, 512);

        for (int i = 0; i < (int) (seconds * 44100 / 512); ++i)
        {
            mainTransport.getNextAudioBlock ({ &block, 0, 512 });

            // The main timer follows about once a millisecond: many ticks per audio block. A tick
            // presents at most one of the 300 CDG frames a second.
            for (int tick = 0; tick < 12; ++tick)
                component.followExternalClock (mainTransport.getCurrentPosition());
        }
    };

    mainTransport.start();

    // Until the follow mode is on, the clock does not move the picture.
    playMain (1.5);
    EXPECT_EQ (redShown(), 0);

    component.setExternalClockMode (true);
    playMain (0.2);
    EXPECT_EQ (redShown(), 1);

    // Seek both to 6.5 s, as the main component does, then play on a little.
    mainTransport.setPosition (6.5);
    component.setExternalClockTime (6.5);
    component.seek (6.5);
    component.followExternalClock (6.5);
    playMain (0.3);
    EXPECT_NEAR (mainTransport.getCurrentPosition(), 6.8, 0.02);
    EXPECT_EQ (redShown(), 6);

    const auto palettised = centreColour (component);
    EXPECT_EQ (palettised.getGreen(), (15 - 6) * 17);
    EXPECT_EQ (palettised.getBlue(), 5 * 17);

    mainTransport.setSource (nullptr);
}

