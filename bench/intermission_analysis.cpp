// Speed of the intermission analysis job: 20 generated tracks of 30 s (44.1 kHz stereo clicks over
// a tone) through the whole job as the program runs it (loudness, peak and audible range on the
// run's thread, tempo on the analysis pool), as a multiple of real time; and the two halves on
// their own, one track after the other on this thread.
#include "intermission/IntermissionAnalysis.h"
#include "intermission/IntermissionController.h"
#include "intermission/ClickTracks.h"

#include <chrono>
#include <cstdio>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 44100.0, seconds = 30.0;
    constexpr int count = 20;

    // The temporary file name is never created as a file; it is turned into the folder for the
    // WAVs and the autosave.
    const auto folder = juce::File::createTempFile ("intermission_analysis_bench");
    folder.createDirectory();
    IntermissionSettings settings;
    juce::Array<IntermissionTrack> tracks;
    for (int i = 0; i < count; ++i)
    {
        // Each track differs by its index: track 3 is a 250 Hz tone under clicks at 102 BPM.
        auto audio = makeTone (220.0 + 10.0 * i, seconds, rate, 2, 0.2f);
        const auto clicks = makeClickTrack (90.0 + 4.0 * i, seconds, rate, 2, 0.6f);
        for (int ch = 0; ch < 2; ++ch)
            audio.addFrom (ch, 0, clicks, ch, 0, audio.getNumSamples());
        IntermissionTrack t;
        t.id = t.title = "track" + juce::String (i);
        const auto file = folder.getChildFile (t.id + ".wav");
        // A failed write ends the run before any timing.
        if (! writeClickWav (file, audio, rate))
            return 1;
        t.filePath = file.getFullPathName();
        tracks.add (t);
    }

    using clock = std::chrono::steady_clock;
    const double audioSeconds = count * seconds;
    {
        IntermissionController controller (folder.getChildFile ("IntermissionAutoSave.xml"));
        if (! controller.loadPlaylistText (intermissionPlaylistText (settings, tracks), {}, 0).loaded)
            return 1;
        const auto t0 = clock::now();
        controller.startAnalysis (true);
        // The tempo work on the pool can outlast the analysis run, so the job counts as done only
        // when no track is still detecting.
        auto busy = [&controller]
        {
            if (controller.isAnalysisRunning())
                return true;
            for (auto& t : controller.getPlaylist())
                if (t.bpmState == IntermissionTempoState::detecting)
                    return true;
            return false;
        };
        // The message loop is pumped in 5 ms steps so results posted from other threads reach the
        // playlist.
        while (busy())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        const double wall = std::chrono::duration<double> (clock::now() - t0).count();
        int ok = 0;
        for (auto& t : controller.getPlaylist())
            ok += t.analysisState == IntermissionAnalysisState::analysed && t.bpmState == IntermissionTempoState::known ? 1 : 0;
        std::printf ("whole job: %d tracks, %.0f s of audio in %.2f s: %.1f x real time (%d of %d fully analysed)\n",
                     count, audioSeconds, wall, audioSeconds / wall, ok, count);
        controller.shutdown();
    }

    // The halves run one track after another on this thread, with no pool, so their sum can exceed
    // the whole job's time.
    const auto reader = makeBasicAudioReaderFactory();
    auto t0 = clock::now();
    for (auto& t : tracks)
        measureIntermissionTrack (reader, t.id, juce::File (t.filePath));
    const double loudness = std::chrono::duration<double> (clock::now() - t0).count();
    TrackTempoOptions options;
    // With the external decoder lookup off, only the reader is used.
    options.lookForExternalDecoder = false;
    t0 = clock::now();
    for (auto& t : tracks)
        analyseTrackBpm (juce::File (t.filePath), {}, options);
    const double tempo = std::chrono::duration<double> (clock::now() - t0).count();
    // The same audio length over each time: 600 s measured in 4 s prints 150.0.
    std::printf ("loudness, peak and audible range alone: %.1f x real time\n", audioSeconds / loudness);
    std::printf ("tempo alone: %.1f x real time\n", audioSeconds / tempo);

    folder.deleteRecursively();
    return 0;
}
