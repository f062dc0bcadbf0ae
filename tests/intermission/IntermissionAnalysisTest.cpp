#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "intermission/IntermissionAnalysis.h"
#include "intermission/IntermissionController.h"
#include "intermission/IntermissionRig.h"
#include "support/MessagePump.h"
#include "support/TestJackServer.h"

#include <atomic>
#include <cmath>

namespace
{
constexpr double trackRate = 22050.0;

// A steady tone whose level steps up for 100 ms on every beat (5 ms ramps): beats to find, a
// known peak, no silence and no step in the waveform, so a dropout in playback stands out.
juce::File makePulsedTone (const juce::File& file, double bpm, double seconds, float loud, double hz = 300.0)
{
    const int n = (int) std::llround (seconds * trackRate);
    const double beat = 60.0 / bpm, ramp = 0.005;
    juce::AudioBuffer<float> audio (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / trackRate, phase = std::fmod (t, beat);
        double up = phase < 0.1 ? 1.0 : 0.0;
        if (phase < ramp)
            up = phase / ramp;
        else if (phase >= 0.1 && phase < 0.1 + ramp)
            up = 1.0 - (phase - 0.1) / ramp;
        const float level = (float) (0.3 * loud + 0.7 * loud * up);
        const float x = level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * t);
        audio.setSample (0, i, x);
        audio.setSample (1, i, x);
    }
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), trackRate, 2, 24, {}, 0));
    if (writer != nullptr)
    {
        out.release();
        writer->writeFromAudioSampleBuffer (audio, 0, n);
    }
    return file;
}

juce::String playlistOf (const ScopedTempFolder& folder, int count, double seconds)
{
    IntermissionSettings settings;
    settings.targetLUFS = -15.0f;
    settings.volumeDb = 0.0f;
    settings.crossfadeSeconds = 2.0;
    juce::Array<IntermissionTrack> tracks;
    for (int i = 0; i < count; ++i)
    {
        IntermissionTrack t;
        t.id = "t" + juce::String (i);
        t.title = t.id;
        t.filePath = makePulsedTone (folder.getFile (t.id + ".wav"), 120.0, seconds, 0.2f + 0.02f * (float) (i % 10)).getFullPathName();
        tracks.add (t);
    }
    return intermissionPlaylistText (settings, tracks);
}

// A reader factory the test can hold shut: opens wait while the gate is closed.
struct Gate
{
    std::atomic<bool> closed { false };
    std::atomic<int> waiting { 0 };

    AudioReaderFactory wrap (AudioReaderFactory inner)
    {
        return [this, inner] (const juce::File& f)
        {
            ++waiting;
            for (int i = 0; i < 60000 && closed.load() && ! juce::Thread::currentThreadShouldExit(); ++i)
                juce::Thread::sleep (1);
            --waiting;
            return inner (f);
        };
    }
};

bool waitForAnalysis (IntermissionController& c, int timeoutMs = 240000)
{
    return pumpMessagesUntil ([&c]
    {
        if (c.isAnalysisRunning())
            return false;
        for (auto& t : c.getPlaylist())
            if (t.bpmState == IntermissionTempoState::detecting)
                return false;
        return true;
    }, timeoutMs);
}
} // namespace

TEST (IntermissionAnalysis, GainTowardTheTargetAndTheSummary)
{
    EXPECT_FLOAT_EQ (intermissionTrackGainDb (-15.0f, -9.0f), -6.0f);
    EXPECT_FLOAT_EQ (intermissionTrackGainDb (-15.0f, -40.0f), 12.0f);
    EXPECT_FLOAT_EQ (intermissionTrackGainDb (-15.0f, 12.0f), -24.0f);
    EXPECT_EQ (intermissionAnalysisSummary (3, 1, false), "Analysed 3 tracks | 1 failed");
    EXPECT_EQ (intermissionAnalysisSummary (1, 0, false), "Analysed 1 track");
    EXPECT_EQ (intermissionAnalysisSummary (0, 2, false), "Analysed 0 tracks | 2 failed");
    EXPECT_EQ (intermissionAnalysisSummary (3, 0, true), "Intermission analysis cancelled.");
}

// The whole job while the intermission music plays on a real-time device (the JACK dummy
// driver): every track gets its loudness, peak, audible range, duration, gain and tempo, and the
// music plays on without a gap or a click.
TEST (IntermissionAnalysis, FillsEveryTrackInTheBackgroundWhileTheMusicPlays)
{
    DAZOD_USE_TEST_JACK_SERVER();
    ScopedTempFolder folder;
    IntermissionController controller (folder.getFile ("IntermissionAutoSave.xml"), makeBasicAudioReaderFactory());
    ASSERT_TRUE (controller.loadPlaylistText (playlistOf (folder, 20, 10.0), {}, 0).loaded);
    ASSERT_TRUE (waitForAnalysis (controller)) << "the run the load started";

    // The device renders the player, as the show's audio path does, and watches every block.
    struct Render : juce::AudioIODeviceCallback
    {
        explicit Render (IntermissionPlayer& p) : player (p) {}
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override
        {
            rate = device->getCurrentSampleRate();
            const int size = std::max (device->getCurrentBufferSizeSamples(), 16);
            scratch.setSize (2, size * 2);
            player.prepareToPlay (size * 2, rate, 2);
            detector = std::make_unique<ClickDetector> (rate, 1200.0);
        }
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int n,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                if (outputs[ch] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[ch], n);
            if (! player.isActive() || n > scratch.getNumSamples())
                return;
            if (! player.isReadAheadReady (n))
                ++notReady;
            player.renderNextBlock (scratch, 0, n);
            detector->feed (scratch, n);
            ++blocks;
            for (int ch = 0; ch < std::min (numOutputs, 2); ++ch)
                if (outputs[ch] != nullptr)
                    juce::FloatVectorOperations::copy (outputs[ch], scratch.getReadPointer (ch), n);
        }
        void audioDeviceStopped() override {}

        IntermissionPlayer& player;
        juce::AudioBuffer<float> scratch;
        std::unique_ptr<ClickDetector> detector;
        double rate = 0.0;
        std::atomic<int> blocks { 0 }, notReady { 0 };
    } render (controller.getPlayer());

    juce::AudioDeviceManager devices;
    devices.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (devices.initialise (0, 2, nullptr, false), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "the JACK dummy device did not open";
    devices.addAudioCallback (&render);

    ASSERT_TRUE (controller.startIntermission (0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return render.blocks.load() > 20 && controller.getPlayer().isReadAheadReady (256); }, 30000));
    render.notReady = 0;   // the first blocks may come before the first read

    const int blocksAtStart = render.blocks.load();
    controller.startAnalysis (true);
    EXPECT_TRUE (controller.isAnalysisRunning());
    EXPECT_EQ (controller.getAnalysisStatus(), "Analysing Intermission tracks...");
    EXPECT_EQ (controller.getAnalysisTotal(), 20);
    const bool finished = pumpMessagesUntil ([&]
    {
        controller.pollPlayer();   // the timer's poll: crossfades go on meanwhile
        if (controller.isAnalysisRunning())
            return false;
        for (auto& t : controller.getPlaylist())
            if (t.bpmState == IntermissionTempoState::detecting)
                return false;
        return true;
    }, 300000);
    // The music plays on through the analysis and after it; a starved device may have rendered
    // only a few blocks while the analysis ran, so it is given time to show the music still going.
    const bool playedOn = pumpMessagesUntil ([&]
    {
        controller.pollPlayer();
        return render.blocks.load() - blocksAtStart > 5;
    }, 30000);
    devices.removeAudioCallback (&render);
    devices.closeAudioDevice();
    ASSERT_TRUE (finished) << "the analysis did not finish";

    EXPECT_EQ (controller.getAnalysisStatus(), "Analysed 20 tracks");
    EXPECT_EQ (controller.getAnalysedCount(), 20);
    for (auto& t : controller.getPlaylist())
    {
        SCOPED_TRACE (t.id.toStdString());
        EXPECT_EQ (t.analysisState, IntermissionAnalysisState::analysed);
        EXPECT_TRUE (t.hasMeasuredLUFS);
        EXPECT_GT (t.measuredLUFS, -40.0f);
        EXPECT_LT (t.measuredLUFS, 0.0f);
        EXPECT_FLOAT_EQ (t.trackGainDb, juce::jlimit (-24.0f, 12.0f, -15.0f - t.measuredLUFS));
        const float loud = 0.2f + 0.02f * (float) (t.id.substring (1).getIntValue() % 10);
        EXPECT_NEAR (t.peakDb, juce::Decibels::gainToDecibels (loud), 0.5);
        EXPECT_NEAR (t.sourceDurationSeconds, 10.0, 0.05);
        EXPECT_LT (t.audibleStartSeconds, 0.5);
        EXPECT_GT (t.audibleEndSeconds, 9.5);
        EXPECT_EQ (t.bpmState, IntermissionTempoState::known);
        EXPECT_EQ (t.bpmSource, IntermissionTempoSource::detected);
        EXPECT_NEAR (t.bpm, 120.0, 0.6);
        EXPECT_GT (t.bpmConfidence, 0.0);
    }

    EXPECT_TRUE (playedOn) << "the music played on while the tracks were analysed";
    EXPECT_EQ (render.notReady.load(), 0) << "the read-ahead ran dry";
    EXPECT_EQ (render.detector->gaps, 0) << "silence inside the music";
    EXPECT_EQ (render.detector->clicks, 0) << "a step in the waveform";
    controller.getPlayer().stop();
}

// A cancelled run stops before its next track; the tracks it never reached show again what they
// showed before (not "analysing"), and a track measured before keeps its values.
TEST (IntermissionAnalysis, ACancelledRunLeavesNoTrackAnalysing)
{
    ScopedTempFolder folder;
    Gate gate;
    IntermissionController controller (folder.getFile ("IntermissionAutoSave.xml"), gate.wrap (makeBasicAudioReaderFactory()));
    TrackTempoOptions tempo;
    tempo.openReader = makeBasicAudioReaderFactory();
    tempo.lookForExternalDecoder = false;
    controller.setTempoOptions (tempo);
    // The run the load starts is cancelled while its first track is read: the four others were never reached.
    gate.closed = true;
    ASSERT_TRUE (controller.loadPlaylistText (playlistOf (folder, 5, 9.0), {}, 0).loaded);
    ASSERT_TRUE (controller.isAnalysisRunning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gate.waiting.load() > 0; }));
    controller.cancelAnalysis();
    gate.closed = false;
    ASSERT_TRUE (waitForAnalysis (controller));
    EXPECT_EQ (controller.getAnalysisStatus(), "Intermission analysis cancelled.");
    const auto& list = controller.getPlaylist();
    EXPECT_EQ (list[0].analysisState, IntermissionAnalysisState::analysed) << "the track being measured is finished and kept";
    for (int i = 1; i < list.size(); ++i)
        EXPECT_EQ (list[i].analysisState, IntermissionAnalysisState::notAnalysed) << "track " << i << " still shows analysing";

    // A full run, then a forced one cancelled the same way: the tracks left keep their values.
    controller.startAnalysis (false);
    ASSERT_TRUE (waitForAnalysis (controller));
    EXPECT_EQ (controller.getAnalysisStatus(), "Analysed 4 tracks") << "only the tracks without a measurement";
    const float lufsBefore = list[3].measuredLUFS;
    gate.closed = true;
    controller.startAnalysis (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gate.waiting.load() > 0; }));
    controller.cancelAnalysis();
    gate.closed = false;
    ASSERT_TRUE (waitForAnalysis (controller));
    for (int i = 1; i < list.size(); ++i)
        EXPECT_EQ (list[i].analysisState, IntermissionAnalysisState::analysed) << "track " << i;
    EXPECT_EQ (list[3].measuredLUFS, lufsBefore);
    EXPECT_TRUE (list[3].hasMeasuredLUFS);
}

// Results find their track by id: a track removed meanwhile is skipped, and a tempo the user typed
// while the detection ran is kept.
TEST (IntermissionAnalysis, ResultsFindTheirTrackByIdAndKeepATypedTempo)
{
    ScopedTempFolder folder;
    Gate gate;
    IntermissionController controller (folder.getFile ("IntermissionAutoSave.xml"), makeBasicAudioReaderFactory());
    TrackTempoOptions tempo;
    tempo.openReader = gate.wrap (makeBasicAudioReaderFactory());
    tempo.lookForExternalDecoder = false;
    controller.setTempoOptions (tempo);
    // The load starts the tempo detection, held at the gate.
    gate.closed = true;
    ASSERT_TRUE (controller.loadPlaylistText (playlistOf (folder, 3, 9.0), {}, 0).loaded);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gate.waiting.load() > 0; }));
    EXPECT_EQ (controller.getPlaylist()[0].bpmState, IntermissionTempoState::detecting);
    controller.setTrackBpm ("t0", 97.5, 0);
    ASSERT_TRUE (controller.removeTrack ("t1", 0));
    gate.closed = false;
    ASSERT_TRUE (waitForAnalysis (controller));

    const auto& list = controller.getPlaylist();
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list[0].id, "t0");
    EXPECT_EQ (list[0].bpm, 97.5);
    EXPECT_EQ (list[0].bpmSource, IntermissionTempoSource::user);
    EXPECT_EQ (list[0].bpmState, IntermissionTempoState::known);
    EXPECT_EQ (list[1].id, "t2");
    EXPECT_NEAR (list[1].bpm, 120.0, 0.6);
    EXPECT_EQ (list[1].analysisState, IntermissionAnalysisState::analysed);

    // Typing 0 clears the tempo.
    controller.setTrackBpm ("t2", 0.0, 0);
    EXPECT_EQ (list[1].bpm, 0.0);
    EXPECT_EQ (list[1].bpmSource, IntermissionTempoSource::none);
    EXPECT_EQ (list[1].bpmState, IntermissionTempoState::none);
    EXPECT_EQ (list[1].bpmConfidence, 0.0);
}
