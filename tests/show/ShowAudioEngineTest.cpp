/*
 * Drives ShowAudioEngine directly, with the test acting as the audio thread: a stub song is
 * attached, the engine is prepared, ticked outputs are published, and each getNextAudioBlock call
 * renders one block for the test to inspect. Cases cover the song's gain and limiter ceiling,
 * silence while the song loads, output selection, the test tone, restoring a Performance EQ design
 * and keeping it across a re-prepare, once-per-block event delivery, and intermission music in
 * place of the song. The setup order is setSong, then prepareToPlay, then publishOutputs, and
 * releaseResources ends each engine's use.
 */
#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "show/ShowAudioEngine.h"

namespace
{
constexpr double engineRate = 48000.0;
// Every rig render asks for this many samples; the intermission case asks for three times as many
// to stand for a larger device buffer.
constexpr int engineBlock = 512;

// A song that plays one constant value on every channel.
struct ConstantSong final : ShowAudioEngine::Song
{
    // Written to every ticked channel; the gain case raises it above 1.0 so the limiter has
    // something to hold down.
    float value = 0.5f;
    // Read by the engine through the overrides below, so a test can flip them between blocks to
    // pause or mark the song as loading.
    bool loading = false, playing = true;
    // Call counters that show whether the engine called into the song; rendered is the one the
    // silence cases check.
    int prepared = 0, released = 0, rendered = 0;
    // Returned as the heard media time handed to the song's events.
    double mediaSeconds = 0.0;
    double getEventMediaSeconds() const noexcept override { return mediaSeconds; }

    bool isSongLoading() const noexcept override { return loading; }
    bool isSongPlaying() const noexcept override { return playing; }
    void prepareSong (int, double) override { ++prepared; }
    void releaseSong() override { ++released; }
    void renderSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs,
                     juce::AudioBuffer<float>&) noexcept override
    {
        ++rendered;
        for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
        {
            // Unticked channels are cleared rather than left as they are, so a silent output
            // proves the snapshot was honoured.
            if (outputs.isTicked (ch))
                juce::FloatVectorOperations::fill (info.buffer->getWritePointer (ch, info.startSample), value, info.numSamples);
            else
                info.buffer->clear (ch, info.startSample, info.numSamples);
        }
    }
};

// The engine alone, without a device: the test is the audio thread.
struct EngineRig
{
    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    // Declared after devices and intermission because members are built in declaration order, and
    // the engine takes both by reference.
    ShowAudioEngine engine { devices, intermission };
    ConstantSong song;

    // Bit n ticks output n, so the default 0b1111 ticks all four outputs of the rendered buffer.
    explicit EngineRig (int ticked = 0b1111)
    {
        // The song is attached before prepareToPlay so the prepare reaches it; the gain case
        // checks that prepared is then 1.
        engine.setSong (&song);
        engine.prepareToPlay (engineBlock, engineRate);
        engine.publishOutputs (4, juce::BigInteger (ticked));
    }

    // Balances the prepareToPlay from the constructor.
    ~EngineRig() { engine.releaseResources(); }

    juce::AudioBuffer<float> render()
    {
        // A fresh, cleared buffer for each block, so anything left in it came from the engine.
        juce::AudioBuffer<float> b (4, engineBlock);
        b.clear();
        juce::AudioSourceChannelInfo info (&b, 0, engineBlock);
        engine.getNextAudioBlock (info);
        return b;
    }

    // Past the key and tempo stage's fixed delay, the engineBlock the song sounds in full.
    juce::AudioBuffer<float> renderSettled()
    {
        // Integer division rounds down, so 2 is added: with a latency of 1000 samples, 1000 / 512
        // = 1, plus 2 gives 3 warm-up blocks (1536 samples), and the returned fourth block lies
        // fully past the delay.
        const int blocksOfDelay = engine.getShifter().getLatencySamples() / engineBlock + 2;
        for (int i = 0; i < blocksOfDelay; ++i)
            render();
        return render();
    }
};
} // namespace

TEST (ShowAudioEngine, TheSongPassesTheShowPathAtItsGainAndUnderTheLimiterCeiling)
{
    struct Case { float value, gain; bool limiterOn; float expected; };
    const float ceiling = juce::Decibels::decibelsToGain (-1.0f);
    // 0.5 × 1 = 0.5 and 0.5 × 0.5 = 0.25 pass untouched; 0.6 × 3 = 1.8 is held to the -1 dB
    // ceiling (about 0.891) with the limiter on, and comes through as 1.8 with it off.
    for (const auto& c : { Case { 0.5f, 1.0f, true, 0.5f }, Case { 0.5f, 0.5f, true, 0.25f },
                           Case { 0.6f, 3.0f, true, ceiling }, Case { 0.6f, 3.0f, false, 1.8f } })
    {
        EngineRig rig;
        rig.song.value = c.value;
        rig.engine.setSongGainLinear (c.gain);
        rig.engine.getLimiter().enabled = c.limiterOn;
        EXPECT_TRUE (rig.song.prepared == 1) << "the song is prepared with the engine";

        const auto b = rig.renderSettled();
        // The last sample of the settled block is read, after any attack of the limiter has
        // passed.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR (b.getSample (ch, engineBlock - 1), c.expected, 0.002f) << "value " << c.value << " gain " << c.gain << " ch " << ch;
        // The peak meters report the post-limiter level, so they match the same expected value.
        EXPECT_NEAR (rig.engine.getOutputPeakLeft(), c.expected, 0.002f);
        EXPECT_NEAR (rig.engine.getOutputPeakRight(), c.expected, 0.002f);
    }
}

TEST (ShowAudioEngine, NothingIsReadOrSoundsWhileTheSongIsLoading)
{
    EngineRig rig;
    // The engine first sounds, so a zero peak after loading is set can only come from the loading
    // state.
    rig.renderSettled();
    ASSERT_GT (rig.engine.getOutputPeakLeft(), 0.0f);
    const int renderedBefore = rig.song.rendered;

    rig.song.loading = true;
    const auto b = rig.render();
    EXPECT_EQ (rig.song.rendered, renderedBefore) << "the engines are not touched while they are swapped";
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (b.getMagnitude (ch, 0, engineBlock), 0.0f);
    EXPECT_EQ (rig.engine.getOutputPeakLeft(), 0.0f);
    EXPECT_EQ (rig.engine.getOutputPeakRight(), 0.0f);
}

TEST (ShowAudioEngine, OnlyTickedOutputsSoundAndNoneTickedIsSilence)
{
    {
        // 0b0101 ticks outputs 0 and 2 only.
        EngineRig rig (0b0101);
        const auto b = rig.renderSettled();
        EXPECT_GT (b.getMagnitude (0, 0, engineBlock), 0.4f);
        EXPECT_EQ (b.getMagnitude (1, 0, engineBlock), 0.0f);
        EXPECT_GT (b.getMagnitude (2, 0, engineBlock), 0.4f);
        EXPECT_EQ (b.getMagnitude (3, 0, engineBlock), 0.0f);
    }
    {
        // With nothing ticked, the engine is expected not to call renderSong at all, as well as
        // staying silent.
        EngineRig rig (0);
        const auto b = rig.renderSettled();
        EXPECT_EQ (rig.song.rendered, 0);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ (b.getMagnitude (ch, 0, engineBlock), 0.0f);
    }
}

TEST (ShowAudioEngine, TheTestToneReplacesTheSongOnTickedOutputsWhileRequested)
{
    // The song is stopped and plays 0, so any sound on outputs 0 and 1 can only be the tone.
    EngineRig rig (0b0011);
    rig.song.playing = false;
    rig.song.value = 0.0f;
    rig.engine.setTestToneRequested (true);
    auto b = rig.render();
    EXPECT_EQ (rig.song.rendered, 0);
    EXPECT_NEAR (b.getMagnitude (0, 0, engineBlock), 0.2f, 0.01f);
    EXPECT_NEAR (b.getMagnitude (1, 0, engineBlock), 0.2f, 0.01f);
    EXPECT_EQ (b.getMagnitude (2, 0, engineBlock), 0.0f);

    rig.engine.setTestToneRequested (false);
    b = rig.render();
    // Once the request is withdrawn, the very next block calls renderSong again.
    EXPECT_EQ (rig.song.rendered, 1) << "the song path renders again";
    EXPECT_EQ (b.getMagnitude (0, 0, engineBlock), 0.0f) << "the tone ends with its request";
}

TEST (ShowAudioEngine, ThePerformanceEqFollowsOnlyADesignOfTheSongsOwnMedia)
{
    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine (devices, intermission);
    // No song is attached here: only the EQ restore is under test.
    engine.prepareToPlay (engineBlock, engineRate);

    PlaylistItem item;
    item.path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("eq-song.wav");
    item.performanceEq.edit().enabled = true;
    item.performanceEq.edit().designed = true;
    item.performanceEq.edit().track[0] = 6.0f;

    int layered = 0;
    // Counts how often the venue settings are loaded, which shows whether the venue layer was put
    // over the design.
    engine.loadLiveSpaceSettings = [&] { ++layered; return DazodLiveSpaceSettings(); };

    // The design's signature is taken from this item's own media, so the restore accepts it.
    item.performanceEq.edit().designSourceSignature = songMediaSignature (item);
    engine.restorePerformanceEqForSong (item);
    EXPECT_TRUE (engine.isPerformanceEqActive());
    EXPECT_EQ (layered, 1) << "the venue layer goes over the stored design";

    // A signature from other media makes the restore turn the EQ off without loading the venue
    // layer again.
    item.performanceEq.edit().designSourceSignature = "another song";
    engine.restorePerformanceEqForSong (item);
    EXPECT_FALSE (engine.isPerformanceEqActive());
    EXPECT_EQ (layered, 1);
    engine.releaseResources();
}

namespace
{
// A song that plays a sine at the device's rate, for what the Performance EQ does to it.
struct SineSong final : ShowAudioEngine::Song
{
    // rate is overwritten by prepareSong, so the phase step follows whatever rate the engine is
    // prepared at.
    double hz = 80.0, rate = engineRate, phase = 0.0;
    bool isSongLoading() const noexcept override { return false; }
    bool isSongPlaying() const noexcept override { return true; }
    void prepareSong (int, double sampleRate) override { rate = sampleRate; }
    void releaseSong() override {}
    void renderSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot&,
                     juce::AudioBuffer<float>&) noexcept override
    {
        for (int i = 0; i < info.numSamples; ++i)
        {
            // An amplitude of 0.1 leaves room for the 6 dB lift without reaching the limiter
            // ceiling.
            const auto v = (float) (0.1 * std::sin (phase));
            // At 80 Hz and 48 kHz each sample advances the phase by 2π × 80 / 48000, about 0.0105
            // radians.
            phase += juce::MathConstants<double>::twoPi * hz / rate;
            for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
                info.buffer->setSample (ch, info.startSample + i, v);
        }
    }
};
} // namespace

// A device that stops and starts again under a paused song (a measurement input opened on it,
// another rate or buffer size) gives the song its EQ design back, set up for the new rate: the
// song sounds through the same EQ as before.
TEST (ShowAudioEngine, TheSongsEqDesignOutlivesADeviceRestart)
{
    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine (devices, intermission);
    SineSong song;
    engine.setSong (&song);
    engine.prepareToPlay (engineBlock, engineRate);
    engine.publishOutputs (2, juce::BigInteger (0b11));
    const auto settledPeak = [&engine]
    {
        juce::AudioBuffer<float> b (2, engineBlock);
        float peak = 0.0f;
        // 40 blocks of 512 samples (about 0.43 s at 48 kHz) let filter transients die away; only
        // the last block's peak is kept.
        for (int i = 0; i < 40; ++i)
        {
            b.clear();
            juce::AudioSourceChannelInfo info (&b, 0, engineBlock);
            engine.getNextAudioBlock (info);
            peak = b.getMagnitude (0, 0, engineBlock);
        }
        return peak;
    };
    const float flat = settledPeak();

    PlaylistItem item;
    item.path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("eq-song.wav");
    auto& eq = item.performanceEq.edit();
    eq.enabled = eq.designed = true;
    eq.track[0] = 6.0f;
    eq.designSourceSignature = songMediaSignature (item);
    engine.restorePerformanceEqForSong (item);
    // Kept to compare with the gains after each restart.
    const auto gains = engine.getPerformanceEqGains();
    const float withEq = settledPeak();
    ASSERT_GT (withEq, flat * 1.2f) << "the 80 Hz point lifts the song";

    // A restart at the same rate and one at a different rate both have to give back the same
    // design.
    for (double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        // Release then prepare, in the order a device stop and restart calls them.
        engine.releaseResources();
        engine.prepareToPlay (engineBlock, rate);
        EXPECT_TRUE (engine.isPerformanceEqActive());
        EXPECT_EQ (engine.getPerformanceEqGains(), gains);
        // Within 3% of the level heard with the EQ before the restart.
        EXPECT_NEAR (settledPeak(), withEq, withEq * 0.03f);
    }
    engine.releaseResources();
}

// The song's timed events are handed the heard media time once a engineBlock, and only while the
// song plays: not while it is paused or loading.
TEST (ShowAudioEngine, DueSongEventsAreSentOnceABlockWhileTheSongPlays)
{
    struct Events final : ShowAudioEngine::SongEvents
    {
        std::vector<double> times;
        // Records each media time the engine hands over, one entry per call.
        void sendDueEvents (double mediaSeconds) noexcept override { times.push_back (mediaSeconds); }
    } events;

    EngineRig rig;
    rig.engine.setSongEvents (&events);

    // Two playing blocks give two calls, each carrying the song's reported 4.25 s.
    rig.song.mediaSeconds = 4.25;
    rig.render();
    rig.render();
    ASSERT_EQ (events.times.size(), 2u);
    EXPECT_EQ (events.times[0], 4.25);

    // One paused block and one loading block follow; neither adds an entry.
    rig.song.playing = false;
    rig.render();
    rig.song.playing = true;
    rig.song.loading = true;
    rig.render();
    EXPECT_EQ (events.times.size(), 2u);
}

TEST (ShowAudioEngine, IntermissionMusicTakesThePlaceOfTheSongOnTheTickedOutputs)
{
    juce::TemporaryFile wavFile (".wav");
    {
        // Two seconds of a 200 Hz sine, left at 0.3 and right at 0.2, so each output's peak shows
        // which channel feeds it.
        juce::AudioBuffer<float> audio (2, (int) engineRate * 2);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, (ch == 0 ? 0.3f : 0.2f) * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / engineRate));
        juce::WavAudioFormat wav;
        // The writer lives only in this scope, so it is destroyed and the file finished before the
        // player opens it.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), engineRate, 2, 24, {}, 0));
        ASSERT_TRUE (w != nullptr && w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    // Outputs 0 to 2 are ticked and output 3 is not.
    EngineRig rig (0b0111);
    IntermissionQueueEntry entry;
    entry.path = wavFile.getFile().getFullPathName();
    IntermissionPlayer::StartOptions o;
    // At 0 dB the output peaks match the 0.3 and 0.2 written to the file.
    o.volumeDb = 0.0f;
    ASSERT_TRUE (rig.intermission.start ({ entry }, 0, o));

    // Larger than the prepared engineBlock, as some devices deliver: rendered in full all the same.
    juce::AudioBuffer<float> b (4, 3 * engineBlock);
    // Polls for up to about 4 s (2000 × 2 ms) until the read-ahead holds the whole 1536-sample
    // block.
    for (int attempt = 0; attempt < 2000 && ! rig.intermission.isReadAheadReady (3 * engineBlock); ++attempt)
        juce::Thread::sleep (2);
    b.clear();
    juce::AudioSourceChannelInfo info (&b, 0, 3 * engineBlock);
    rig.engine.getNextAudioBlock (info);

    EXPECT_EQ (rig.song.rendered, 0) << "the show path is not rendered during intermission music";
    // Output 0 gets the left channel, output 1 the right, and output 2 the left again; the checks
    // on 1 and 2 use the last third, proving the whole larger block was filled.
    EXPECT_NEAR (b.getMagnitude (0, 0, 3 * engineBlock), 0.3f, 0.01f);
    EXPECT_NEAR (b.getMagnitude (1, 2 * engineBlock, engineBlock), 0.2f, 0.01f);
    EXPECT_NEAR (b.getMagnitude (2, 2 * engineBlock, engineBlock), 0.3f, 0.01f) << "left feeds the even outputs";
    EXPECT_EQ (b.getMagnitude (3, 0, 3 * engineBlock), 0.0f) << "an unticked output stays silent";
    EXPECT_GT (rig.engine.getOutputPeakLeft(), 0.25f);
    // Stops the intermission before the rig and its player are destroyed.
    rig.intermission.stop();
}
