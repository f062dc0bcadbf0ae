#include <gtest/gtest.h>

#include "media/FFmpegTestMedia.h"
#include "support/NeverReturningRead.h"
#include "support/PlaybackHarness.h"
#include "support/ShowControllerRig.h"
#include "support/SongEdits.h"

#include <map>
#include <thread>

namespace
{
constexpr double songRate = PlaybackHarness::rate;
constexpr int songBlock = PlaybackHarness::block;

// A reader of a constant value that notes the thread it is destroyed on.
struct DestructionLog
{
    // Per constant value: readers made, readers destroyed, and destroyed on the message thread.
    std::map<float, int> created, destroyed, destroyedOnMessageThread;
    std::mutex lock;
};

class ConstantReader final : public juce::AudioFormatReader
{
public:
    ConstantReader (juce::InputStream* in, float v, DestructionLog& l)
        : juce::AudioFormatReader (in, "Constant"), value (v), log (l)
    {
        sampleRate = songRate;
        numChannels = 2;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = (juce::int64) (songRate * 20);
        const std::lock_guard<std::mutex> sl (log.lock);
        log.created[value]++;
    }

    ~ConstantReader() override
    {
        const std::lock_guard<std::mutex> sl (log.lock);
        log.destroyed[value]++;
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            log.destroyedOnMessageThread[value]++;
    }

    bool readSamples (int* const* dest, int numDest, int startOffset, juce::int64 startSample, int numSamples) override
    {
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                for (int i = 0; i < numSamples; ++i)
                {
                    const float v = (startSample + i) < lengthInSamples ? value : 0.0f;
                    std::memcpy (dest[ch] + startOffset + i, &v, sizeof (float));
                }
        return true;
    }

private:
    float value;
    DestructionLog& log;
};

// Files named *.const hold their constant as text; the reader plays it for 20 s.
class ConstantFormat final : public juce::AudioFormat
{
public:
    explicit ConstantFormat (DestructionLog& l) : juce::AudioFormat ("Constant", ".const"), log (l) {}
    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        const auto text = in->readEntireStreamAsString();
        in->setPosition (0);
        if (! text.startsWith ("const:"))
        {
            if (deleteStreamIfOpeningFails)
                delete in;
            return nullptr;
        }
        return new ConstantReader (in, text.fromFirstOccurrenceOf ("const:", false, false).getFloatValue(), log);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override { return nullptr; }

private:
    DestructionLog& log;
};

// Outlives the harness, whose main component destroys the readers that write to it.
struct DestructionLogHolder
{
    DestructionLog log;
};

class StartSong : public ::testing::Test, protected DestructionLogHolder, public PlaybackHarness
{
protected:
    StartSong() { mc->getServices().showPlayer.getFormatManager().registerFormat (new ConstantFormat (log), false); }

    juce::File constantFile (const juce::String& name, float value)
    {
        auto f = dir.getChildFile (name + ".const");
        f.replaceWithText ("const:" + juce::String (value));
        return f;
    }
};
} // namespace

namespace
{
// The same songs started on the show's own player, engine and controller, no screen.
class StartSongOnTheRig : public ::testing::Test, protected DestructionLogHolder, public ControllerRig
{
protected:
    StartSongOnTheRig() { player.getFormatManager().registerFormat (new ConstantFormat (log), false); }

    juce::File constantFile (const juce::String& name, float value)
    {
        auto f = dir.getChildFile (name + ".const");
        f.replaceWithText ("const:" + juce::String (value));
        return f;
    }
};

// The media time the video or CDG picture was last asked to show.
double pictureTimeSeconds (MainComponent& main)
{
    auto* video = main.getServices().presentation.getVideo();
    return video != nullptr ? video->getPictureTimeSeconds() : -1.0;
}
} // namespace

TEST_F (StartSongOnTheRig, EveryBasicFormatSoundsAtItsGainWithLeftAndRightOnAlternateOutputs)
{
    struct Case { const char* name; std::function<juce::AudioFormat*()> format; float tolerance; };
    const Case cases[] = {
        { "song.wav", [] { return new juce::WavAudioFormat(); }, 0.01f },
        { "song.flac", [] { return new juce::FlacAudioFormat(); }, 0.01f },
        { "song.ogg", [] { return new juce::OggVorbisAudioFormat(); }, 0.05f },
    };

    const auto audio = makeStereoSine (3.0, songRate, 441.0, 0.2f, 0.4f);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<juce::AudioFormat> format (c.format());
        auto file = dir.getChildFile (c.name);
        ASSERT_TRUE (writeAudioFile (file, *format, audio, songRate));

        setlist.clear();
        addSongFile (file, -6.0f);
        play (0);
        ASSERT_TRUE (player.isPlaying());
        EXPECT_NEAR (player.getSongLengthSeconds(), 3.0, 0.01);

        renderUntilSound();
        auto b = renderSoundingBlock();
        const float gain = std::pow (10.0f, -6.0f / 20.0f);
        EXPECT_NEAR (b.getMagnitude (0, 0, songBlock), 0.2f * gain, c.tolerance);
        EXPECT_NEAR (b.getMagnitude (1, 0, songBlock), 0.4f * gain, c.tolerance);
        EXPECT_NEAR (b.getMagnitude (2, 0, songBlock), 0.2f * gain, c.tolerance);
        EXPECT_NEAR (b.getMagnitude (3, 0, songBlock), 0.4f * gain, c.tolerance);
    }
}

TEST_F (StartSong, UntickedOutputsAreSilentAndNoTickSilencesAll)
{
    addSong (constantFile ("a", 0.3f));
    play (0);
    ASSERT_FALSE (renderUntilSound().getMagnitude (0, songBlock) == 0.0f);

    juce::BigInteger firstPair;
    firstPair.setRange (0, 2, true);
    mc->getServices().audioDevices.setEnabledOutputChannels (4, firstPair);
    auto b = renderSoundingBlock();
    EXPECT_NEAR (b.getMagnitude (0, 0, songBlock), 0.3f, 1e-4f);
    EXPECT_NEAR (b.getMagnitude (1, 0, songBlock), 0.3f, 1e-4f);
    EXPECT_EQ (b.getMagnitude (2, 0, songBlock), 0.0f);
    EXPECT_EQ (b.getMagnitude (3, 0, songBlock), 0.0f);

    mc->getServices().audioDevices.setEnabledOutputChannels (4, {});
    b = renderBlock();
    EXPECT_EQ (b.getMagnitude (0, songBlock), 0.0f);
    EXPECT_EQ (mc->getServices().audioEngine.getOutputPeakLeft(), 0.0f);
    EXPECT_EQ (mc->getServices().audioEngine.getOutputPeakRight(), 0.0f);
}

TEST_F (StartSongOnTheRig, LimiterHoldsLoudSongsUnderTheCeiling)
{
    addSongFile (constantFile ("loud", 1.5f));
    play (0);
    renderUntilSound();
    auto b = renderSoundingBlock();
    EXPECT_NEAR (b.getMagnitude (0, songBlock), 0.891251f, 1e-4f);
    EXPECT_NEAR (engine.getOutputPeakLeft(), 0.891251f, 1e-4f);
}

TEST_F (StartSong, ASecondSongReplacesTheFirstAndTheOldEngineDiesOffTheAudioAndMessageThreads)
{
    addSong (constantFile ("first", 0.25f));
    addSong (constantFile ("second", 0.5f));
    play (0);
    auto b = renderUntilSound();
    EXPECT_NEAR (b.getMagnitude (0, songBlock), 0.25f, 1e-4f);

    play (1);
    // From the new song's first block on, nothing of the old song sounds.
    bool heardNew = false;
    for (int i = 0; i < 400 && ! heardNew; ++i)
    {
        auto out = renderBlock();
        for (int ch = 0; ch < 4; ++ch)
            for (int s = 0; s < songBlock; ++s)
            {
                const float v = out.getSample (ch, s);
                ASSERT_TRUE (v == 0.0f || std::abs (v - 0.5f) < 1e-4f) << "old song's sample after the swap";
                heardNew = heardNew || v != 0.0f;
            }
        juce::Thread::sleep (5);
    }
    EXPECT_TRUE (heardNew);

    // Every reader of the first song is gone (the engine's and any the track info probe made),
    // and none of them died on the message thread.
    mc->getServices().showPlayer.waitForRetiredEngines();
    bool allGone = false;
    for (int i = 0; i < 200 && ! allGone; ++i)
    {
        {
            const std::lock_guard<std::mutex> sl (log.lock);
            allGone = log.destroyed[0.25f] == log.created[0.25f];
        }
        if (! allGone)
            juce::Thread::sleep (10);
    }
    const std::lock_guard<std::mutex> sl (log.lock);
    EXPECT_TRUE (allGone);
    EXPECT_GE (log.destroyed[0.25f], 1);
    EXPECT_EQ (log.destroyedOnMessageThread[0.25f], 0) << "the old engine was destroyed on the message thread";
}

TEST_F (StartSongOnTheRig, NoSelectionOrAMissingFileStartsNothing)
{
    show.startPlaylistItem();
    EXPECT_FALSE (player.isPlaying());

    addSongFile (dir.getChildFile ("missing.wav"));
    play (0);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FALSE (player.isLoading());
    EXPECT_EQ (renderBlock().getMagnitude (0, songBlock), 0.0f);
}

TEST_F (StartSongOnTheRig, TrimmedStartIsWhereTheSongBegins)
{
    auto f = constantFile ("trim", 0.2f);
    addSongFile (f);
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 4.0; });
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.tempoPercent = 80; });
    play (0);
    // Played seconds = media seconds / tempo.
    EXPECT_NEAR (player.getSongLengthSeconds(), 20.0 / 0.8, 1e-6);
    // Media time leaves out the key and tempo stage's fixed delay.
    EXPECT_NEAR (player.getSongPositionSeconds(), (4.0 / 0.8 - engine.getShifterLatencySeconds()) * 0.8, 1e-3);
}

// Compressed songs go through FFmpeg: M4A through its own reader on the transport, MP3 through
// the registered audio format. Mono sources sound on both sides; extensions ignore case.
TEST_F (StartSongOnTheRig, CompressedSongsPlayThroughFFmpegOnBothSides)
{
    struct Case { const char* media; const char* fileName; };
    const Case cases[] = {
        { "aac-stereo", "song.m4a" },
        { "aac-mono", "MONO.M4A" },
        { "mp3-mono", "mono.mp3" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto& media = findEncodedTestMedia (c.media);
        ASSERT_TRUE (media.file.existsAsFile());
        auto file = dir.getChildFile (c.fileName);
        ASSERT_TRUE (media.file.copyFileTo (file));

        setlist.clear();
        addSongFile (file);
        play (0);
        ASSERT_TRUE (player.isPlaying());
        EXPECT_FALSE (player.isLoading());
        EXPECT_NEAR (player.getSongLengthSeconds(), 2.0, 0.1);

        renderUntilSound();
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            auto b = renderSoundingBlock();
            left = std::max (left, b.getMagnitude (0, 0, songBlock));
            right = std::max (right, b.getMagnitude (1, 0, songBlock));
        }
        EXPECT_GT (left, 0.05f);
        EXPECT_GT (right, 0.05f);
    }
}

TEST_F (StartSongOnTheRig, AnUnreadableM4aStartsNothing)
{
    auto file = dir.getChildFile ("broken.m4a");
    ASSERT_TRUE (file.replaceWithData (noiseBytes (20000, 7).getData(), 20000));
    addSongFile (file);
    play (0);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FALSE (player.isLoading());
    EXPECT_EQ (renderBlock().getMagnitude (0, songBlock), 0.0f);
}

TEST_F (StartSongOnTheRig, MetersHoldTheBlockPeakAndFallBy086PerSilentBlock)
{
    addSongFile (constantFile ("meter", 0.3f));
    play (0);
    renderUntilSound();
    renderSoundingBlock();
    EXPECT_NEAR (engine.getOutputPeakLeft(), 0.3f, 1e-4f);
    EXPECT_NEAR (engine.getOutputPeakRight(), 0.3f, 1e-4f);

    show.stopPlayback();
    float expected = engine.getOutputPeakLeft();
    for (int i = 0; i < 5; ++i)
    {
        renderBlock();
        expected *= 0.86f;
        EXPECT_NEAR (engine.getOutputPeakLeft(), expected, 1e-5f) << "block " << i;
        EXPECT_NEAR (engine.getOutputPeakRight(), expected, 1e-5f) << "block " << i;
    }
}

TEST_F (StartSong, EveryVideoContainerPlaysThroughTheVideoEngine)
{
    // One second of picture with a tone, as the video file chooser offers them (any letter case).
    const char* names[] = { "clip.mp4", "clip.MOV", "clip.mkv", "clip.avi" };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto file = dir.getChildFile (name);
        const juce::String audioCodec = file.hasFileExtension (".avi") ? "libmp3lame" : "aac";
        ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "color=c=gray:s=64x48:r=25:d=1", "-f", "lavfi",
                                  "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p", "-c:a", audioCodec, "-shortest", "file:" + file.getFullPathName() }));

        mc->getServices().setlistModel.clear();
        addSong (file);
        play (0);
        ASSERT_TRUE (mc->getServices().showPlayer.isPlaying());
        EXPECT_TRUE ((*mc).getServices().showPlayer.isVideoEngineActive());

        // Its sound comes through the main audio callback.
        renderUntilSound();
        float loudest = 0.0f;
        for (int i = 0; i < 20; ++i)
            loudest = std::max (loudest, renderSoundingBlock().getMagnitude (0, 0, songBlock));
        EXPECT_GT (loudest, 0.05f);
    }
}

TEST_F (StartSong, TheVolumeSliderSetsTheSelectedSongsGainAndThePlayingSongFollows)
{
    addSong (constantFile ("a", 0.5f));
    addSong (constantFile ("b", 0.5f));
    play (0);
    renderUntilSound();
    EXPECT_NEAR (renderSoundingBlock().getMagnitude (0, 0, songBlock), 0.5f, 1.0e-4f);

    auto& slider = dynamic_cast<juce::Slider&> ((*mc).getBottomPanel().track.songGainSlider);
    slider.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (song (0).gainDb, -6.0f);
    EXPECT_NEAR (renderSoundingBlock().getMagnitude (0, 0, songBlock), 0.5f * std::pow (10.0f, -6.0f * 0.05f), 1.0e-4f);

    // Another row's volume is only stored: the playing song keeps its level.
    mc->getPlaylistBox().selectRow (1);
    slider.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (song (1).gainDb, -12.0f);
    EXPECT_FLOAT_EQ (song (0).gainDb, -6.0f);
    EXPECT_NEAR (renderSoundingBlock().getMagnitude (0, 0, songBlock), 0.5f * std::pow (10.0f, -6.0f * 0.05f), 1.0e-4f);
}

// The start leaves the screen ready for the song: Pause usable, both times shown at once and
// the volume control on the song's gain, whatever the control showed before.
TEST_F (StartSong, AStartEnablesPauseShowsTheTimesAndTheSongsVolume)
{
    addSong (constantFile ("a", 0.2f));
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 4.5; });
    mc->getPlaylistBox().selectRow (0);
    giveSong (0, [&] (PlaylistItem& s) { s.gainDb = -4.5f; }); // changed after the selection put the old gain on the control
    EXPECT_FALSE (mc->getTransportBar().pauseButton.isEnabled());

    mc->startPlaylistItem();
    ASSERT_TRUE (mc->getServices().showPlayer.isPlaying());
    EXPECT_TRUE (mc->getTransportBar().pauseButton.isEnabled());
    EXPECT_EQ (mc->getTransportBar().pauseButton.getButtonText(), "Pause");
    EXPECT_EQ (mc->getPositionStrip().getPositionText(), "0:04");
    EXPECT_EQ (mc->getPositionStrip().getLengthText(), "0:20");
    EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider&> ((*mc).getBottomPanel().track.songGainSlider).getValue(), -4.5);

    mc->getServices().show.togglePauseResume();
    EXPECT_TRUE (mc->getServices().showPlayer.isPaused());
    EXPECT_EQ (mc->getTransportBar().pauseButton.getButtonText(), "Resume");
}

// A stored EQ design is used only for the media it was made from; otherwise the EQ is flat.
TEST_F (StartSongOnTheRig, TheSongsEqDesignAppliesOnlyToItsOwnMedia)
{
    addSongFile (constantFile ("eq", 0.2f));

    struct Case { bool enabled; bool designed; bool sameMedia; bool active; };
    const Case cases[] = {
        { true, true, true, true },
        { true, true, false, false },
        { true, false, true, false },
        { false, true, true, false },
    };
    for (auto c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.enabled << c.designed << c.sameMedia);
        const auto signature = c.sameMedia ? songMediaSignature (playlist[0]) : juce::String ("other media");
        ::giveSong (setlist, 0, [&] (PlaylistItem& s)
        {
            auto& eq = s.performanceEq.edit();
            eq.enabled = c.enabled;
            eq.designed = c.designed;
            eq.track.fill (3.0f);
            eq.designSourceSignature = signature;
        });
        play (0);
        ASSERT_TRUE (player.isPlaying());
        EXPECT_EQ (engine.isPerformanceEqActive(), c.active);
    }
}

// Which engine a song starts on: its sound file with the companion picture following the
// transport, the sound alone when the companion is missing, a lone picture file on the video
// engine (whatever the letter case of its name).
TEST_F (StartSong, TheCompanionPictureDecidesBetweenTransportAndVideoEngine)
{
    const auto sound = makeWav ("karaoke", 2.0);
    const auto picture = dir.getChildFile ("karaoke.CDG");
    juce::MemoryBlock noPackets (7200 * 2, true); // two seconds of empty graphics packets
    ASSERT_TRUE (picture.replaceWithData (noPackets.getData(), noPackets.getSize()));

    struct Case { const char* name; juce::File path; juce::File companion; bool followsTransport; bool videoEngine; };
    const Case cases[] = {
        { "sound with picture", sound, picture, true, false },
        { "picture missing", sound, dir.getChildFile ("gone.cdg"), false, false },
        { "picture alone", picture, picture, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mc->getServices().setlistModel.clear();
        addSong (c.path);
        giveSong (0, [&] (PlaylistItem& s) { s.cdgPath = c.companion; });
        play (0);
        ASSERT_TRUE (mc->getServices().showPlayer.isPlaying());
        EXPECT_EQ ((*mc).getServices().showPlayer.isCdgFollowMode(), c.followsTransport);
        EXPECT_EQ ((*mc).getServices().showPlayer.isVideoEngineActive(), c.videoEngine);
        EXPECT_NEAR (mc->getServices().showPlayer.getSongLengthSeconds(), 2.0, 0.05);
    }
}

// A multitrack song made of stem files alone sends file i to output i.
TEST_F (StartSongOnTheRig, StemFilesPlayOnTheOutputOfTheirPlace)
{
    juce::WavAudioFormat wav;
    auto monoSine = [&] (const juce::String& name, float amplitude)
    {
        auto stereo = makeStereoSine (3.0, songRate, 300.0, amplitude, amplitude);
        juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
        mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
        auto file = dir.getChildFile (name + ".wav");
        EXPECT_TRUE (writeAudioFile (file, wav, mono, songRate));
        return file;
    };

    PlaylistItem item;
    item.stemFiles = { monoSine ("first", 0.1f), monoSine ("second", 0.3f) };
    item.path = item.stemFiles[0];
    setlist.addSong (item);
    play (0);
    ASSERT_TRUE (player.isPlaying());
    EXPECT_NEAR (player.getSongLengthSeconds(), 3.0, 0.01);

    renderUntilSound();
    float peaks[4] {};
    for (int i = 0; i < 20; ++i)
    {
        auto b = renderSoundingBlock();
        for (int ch = 0; ch < 4; ++ch)
            peaks[ch] = std::max (peaks[ch], b.getMagnitude (ch, 0, songBlock));
    }
    EXPECT_NEAR (peaks[0], 0.1f, 0.01f);
    EXPECT_NEAR (peaks[1], 0.3f, 0.01f);
    EXPECT_EQ (peaks[2], 0.0f);
    EXPECT_EQ (peaks[3], 0.0f);
}

namespace
{
// One block through the callback and the timer ticks that fall into it (the manual clock).
void renderBlockAndTicks (PlaybackHarness& h)
{
    h.renderBlock();
    const auto ms = (juce::uint32) std::lround (1000.0 * songBlock / songRate);
    for (juce::uint32 i = 0; i < ms; ++i)
    {
        h.clock->advance (1);
        h.main().timerCallback();
    }
}
} // namespace

// A song made of a CDG file alone has no sound to follow: its picture keeps its own clock, the
// position moves, the picture shows what the position says, and the song ends at its length.
TEST_F (StartSong, ALoneCdgSongAdvancesInTimeAndEnds)
{
    const auto picture = dir.getChildFile ("alone.cdg");
    const auto bytes = makeCdgBytes (3);
    ASSERT_TRUE (picture.replaceWithData (bytes.getData(), bytes.getSize()));
    addSong (picture);
    giveSong (0, [&] (PlaylistItem& s) { s.cdgPath = picture; });
    play (0);
    ASSERT_TRUE (mc->getServices().showPlayer.isPlaying());
    ASSERT_TRUE (mc->getServices().showPlayer.isVideoEngineActive());
    EXPECT_NEAR (mc->getServices().showPlayer.getSongLengthSeconds(), 3.0, 0.05);

    const int oneSecond = (int) (songRate / songBlock);
    for (int i = 0; i < oneSecond; ++i)
        renderBlockAndTicks (*this);

    // The heard position trails the blocks by the key and tempo stage's delay.
    const double played = oneSecond * songBlock / songRate;
    EXPECT_NEAR (mc->getServices().showPlayer.getSongPositionSeconds(), played - 0.12, 0.03);
    // Within one frame at 30 frames a second.
    EXPECT_NEAR (pictureTimeSeconds (*mc), mc->getServices().showPlayer.getSongPositionSeconds(), 1.0 / 30.0);

    int blocks = oneSecond;
    while (mc->getServices().showPlayer.isPlaying() && blocks < 5 * oneSecond)
    {
        renderBlockAndTicks (*this);
        ++blocks;
    }
    EXPECT_FALSE (mc->getServices().showPlayer.isPlaying());
    // It ends 0.25 s before its length.
    EXPECT_NEAR (blocks * songBlock / songRate, 2.75, 0.05);
}

// A mono song sounds on both sides at its start and again after a live tempo change.
TEST_F (StartSongOnTheRig, AMonoSongStaysOnBothSidesAfterALiveTempoChange)
{
    const auto mono = dir.getChildFile ("mono.wav");
    ASSERT_TRUE (makeSineWav (mono, 6.0, 330.0, songRate, 1));
    addSongFile (mono);
    play (0);
    ASSERT_TRUE (player.isPlaying());

    auto sidesOfNextBlocks = [&] (int blocks)
    {
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            const auto b = renderSoundingBlock();
            left = std::max (left, b.getMagnitude (0, 0, songBlock));
            right = std::max (right, b.getMagnitude (1, 0, songBlock));
        }
        return std::pair { left, right };
    };

    renderUntilSound();
    const auto before = sidesOfNextBlocks (8);
    EXPECT_GT (before.first, 0.2f);
    EXPECT_GT (before.second, 0.2f);

    show.setSelectedSongTempo (90);
    ASSERT_TRUE (player.isPlaying());
    // Past the stage's delay and its crossfade, the sound after the change comes out.
    for (int i = 0; i < 30; ++i)
        renderSoundingBlock();
    const auto after = sidesOfNextBlocks (8);
    EXPECT_GT (after.first, 0.2f);
    EXPECT_GT (after.second, 0.2f);
}

// The picture shows what is heard: the CDG picture over a sound file follows the position the
// key and tempo stage lets out, not the one the transport has read, at the song's own key and
// tempo and with the stage shifting.
TEST_F (StartSong, TheCompanionPictureFollowsTheHeardPosition)
{
    const auto sound = makeWav ("karaoke", 4.0);
    const auto picture = dir.getChildFile ("karaoke.cdg");
    const auto bytes = makeCdgBytes (4);
    ASSERT_TRUE (picture.replaceWithData (bytes.getData(), bytes.getSize()));

    struct Case { int key; int tempoPercent; };
    for (const auto c : { Case { 0, 100 }, Case { 3, 80 } })
    {
        SCOPED_TRACE (testing::Message() << "key " << c.key << " tempo " << c.tempoPercent);
        mc->getServices().setlistModel.clear();
        addSong (sound);
        giveSong (0, [&] (PlaylistItem& s) { s.cdgPath = picture; });
        giveSong (0, [&] (PlaylistItem& s) { s.keyShift = c.key; });
        giveSong (0, [&] (PlaylistItem& s) { s.tempoPercent = c.tempoPercent; });
        play (0);
        ASSERT_TRUE (mc->getServices().showPlayer.isCdgFollowMode());

        for (int i = 0; i < 100; ++i)
            advanceOneBlock();

        const double heard = mc->getServices().showPlayer.getSongPositionSeconds();
        EXPECT_GT (heard, 0.5);
        EXPECT_NEAR (pictureTimeSeconds (*mc), heard, 1.0 / 30.0);
    }
}

// Quitting while the playing song's read never returns (a share that stopped answering): the
// main component goes within its bounds, and the read returns into what was kept. The limit is
// generous; the code's own bounds are a few seconds.
TEST (QuitWithAStuckRead, TheMainComponentGoesWhileThePlayingSongsReadNeverReturns)
{
    auto stuck = std::make_shared<NeverReturningRead>();
    auto harness = std::make_unique<PlaybackHarness>();
    harness->main().getServices().showPlayer.getFormatManager().registerFormat (new NeverReturningWavFormat (stuck), false);
    const auto song = harness->makeWav ("song", 2.0);
    const auto stuckSong = song.withFileExtension ("stuck");
    ASSERT_TRUE (song.moveFileTo (stuckSong));
    harness->play (harness->addSong (stuckSong));
    ASSERT_TRUE (stuck->entered.wait (10000));
    EXPECT_TRUE (harness->main().getServices().showPlayer.isPlaying());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    harness.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);

    EXPECT_TRUE (stuck->releaseAndWaitForReturn());
}
