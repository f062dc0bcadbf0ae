#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "show/EngineRetirement.h"
#include "media/FFmpegMediaReader.h"
#include "media/FFmpegVideoComponent.h"
#include "media/MultitrackAudioSource.h"
#include "media/ReadAheadAudioSource.h"
#include "show/ShowAudioEngine.h"
#include "song/PlaylistItem.h"

#include <optional>

// The show song's engines: a file through the transport (read ahead, or decoded by FFmpeg),
// a multitrack source, or the video component's own audio. Starts, pauses, seeks and swaps
// them on the message thread, and renders the playing one for the audio engine.
//
// The loading flag acts as the audio thread's lock: while it is raised the callback reads
// none of the engines, so they can be replaced. Whoever swaps engines raises it first and
// lowers it when the new ones are in place.
class ShowPlayer : private ShowAudioEngine::Song
{
public:
    // The player registers itself with the engine as its song; both must exist before the
    // device opens.
    ShowPlayer (ShowAudioEngine& engine, juce::AudioDeviceManager& devices, std::shared_ptr<MillisecondClock> clock);
    ~ShowPlayer() override;

    // Message thread. The video component plays video songs and follows audio-with-graphics songs.
    void setVideoComponent (FFmpegVideoComponent* video) noexcept { videoComponent.store (video); }
    // After the device has closed: detaches the transport and stops the read-ahead.
    void shutdown();

    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }
    // The playing multitrack song's source, or null (the builder's live stem controls).
    std::shared_ptr<MultitrackAudioSource> getMultitrackSource() const { return std::atomic_load (&multitrackSource); }

    //==================================================================================
    // State (message thread; the audio thread reads the atomics)
    bool isPlaying() const noexcept { return songPlaying.load(); }
    bool isPaused() const noexcept { return songPaused; }
    bool isLoading() const noexcept { return songLoading.load(); }
    bool isVideoEngineActive() const noexcept { return videoEngineActive.load(); }
    bool isCdgFollowMode() const noexcept { return cdgFollowMode; }
    // Anything playing, paused, loading or holding the video.
    bool isBusy() const noexcept { return songPlaying || songPaused || songLoading.load() || videoEngineActive || cdgFollowMode; }

    // The loading flag around every engine swap.
    void beginLoading() noexcept { songLoading.store (true); }
    void endLoading() noexcept { songLoading.store (false); }

    //==================================================================================
    // Start. planStart prepares the song's video, if any; no plan: the video could not be
    // prepared and the previous song keeps playing.
    struct StartPlan
    {
        double tempoRatio = 1.0;
        bool cdgExists = false, audioWithCompanion = false, isVideoFile = false, videoPrepared = false;
    };
    std::optional<StartPlan> planStart (const PlaylistItem& item);
    // The song's tempo, key and gain for the audio thread.
    void loadSongSettings (const PlaylistItem& item, const StartPlan& plan);
    // With the loading flag raised: retires the previous song's engines, starts the new ones
    // and moves to the trimmed start. False: the song could not start (nothing plays).
    bool startEngines (const PlaylistItem& item, const StartPlan& plan);

    // Pause: pauseEngines keeps the position and stops pulling the song; markPaused completes it.
    void pauseEngines();
    void markPaused() noexcept;
    void resumeEngines();

    // Stop, in steps: the paused and playing flags, then the engines (with the loading flag raised).
    void clearPaused() noexcept { songPaused = false; }
    void markStopped() noexcept { songPlaying = false; }
    void stopEngines();

    //==================================================================================
    // Seeks. seekToMediaSeconds returns the played seconds it moved to.
    double seekToMediaSeconds (double mediaSeconds);
    // A seek in played seconds (from the position bar); the video jumps only when asked to.
    void seekToPlayedSeconds (double playedSeconds, bool seekVideo);
    // False when no song is playing or paused, or the ratio did not change: only the ratio is kept.
    bool applyTempoChange (double oldRatio, double newRatio);

    // Timer: the position and length follow the playing engine.
    void followPlayingEngine (juce::uint32 now);

    //==================================================================================
    // Engines
    bool attachReaderToTransport (const juce::File& file, double tempoRatio);
    // Attaches the song's reader (JUCE or FFmpeg) to the transport at file rate x tempo.
    void attachTransportSource (double tempoRatio);
    void detachAndRetireEngines();
    void stopAndRetireEngines();
    void retireOldPlayers (std::unique_ptr<juce::PositionableAudioSource> oldReaderSource,
                           std::unique_ptr<FFmpegMediaReader> oldFfmpegReader,
                           std::shared_ptr<MultitrackAudioSource> oldMultitrack);
    void setTransportPosition (double playedSeconds);
    void waitForRetiredEngines() { engineRetirement.waitForAll(); }

    //==================================================================================
    // The playhead. Played seconds run at the song's tempo; media seconds are the file's own.
    struct Playhead
    {
        double playedSeconds = 0.0, tempoRatio = 1.0, shifterLatencySeconds = 0.0;
    };
    Playhead getPlayhead() const { return { songPositionSeconds.load(), songTempoRatio.load(), engine.getShifterLatencySeconds() }; }
    // The media position the audience hears (the shifter's delay taken off).
    double getSongPositionSeconds() const;
    // The media time heard while the engine stands at enginePlayedSeconds.
    double heardMediaSeconds (double enginePlayedSeconds) const noexcept;
    // Any thread: the media time of the playhead the audio thread last published, the one the
    // song's MIDI events are sent by.
    double getPublishedMediaSeconds() const noexcept { return heardMediaSeconds (songPositionSeconds.load()); }
    double getPlayedSeconds() const noexcept { return songPositionSeconds.load (std::memory_order_relaxed); }
    void setPlayedSeconds (double seconds) noexcept { songPositionSeconds.store (seconds); }
    double getSongLengthSeconds() const noexcept { return songLengthSeconds; }
    void setSongLengthSeconds (double seconds) noexcept { songLengthSeconds = seconds; }
    double getSongTempoRatio() const noexcept { return songTempoRatio.load(); }
    void setSongTempoRatio (double ratio) noexcept { songTempoRatio = ratio; }
    // A seek the audio thread applies at its next block (-1: none).
    double getPendingTransportSeek() const noexcept { return pendingTransportSeekSeconds.load(); }
    void handSeekToAudioThread (double playedSeconds) noexcept { pendingTransportSeekSeconds.store (playedSeconds); }
    // Playing or paused (for tests that put the screen in a known state).
    void setPlayingFlag (bool on) noexcept { songPlaying = on; }

private:
    // ShowAudioEngine::Song
    bool isSongLoading() const noexcept override { return songLoading.load(); }
    bool isSongPlaying() const noexcept override { return songPlaying.load(); }
    void prepareSong (int samplesPerBlockExpected, double sampleRate) override;
    void songPrepared() override;
    void releaseSong() override;
    void renderSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs,
                     juce::AudioBuffer<float>& scratch) noexcept override;
    double getEventMediaSeconds() const noexcept override { return heardMediaSeconds (songPositionSeconds.load()); }

    ShowAudioEngine& engine;
    juce::AudioDeviceManager& deviceManager;
    std::shared_ptr<MillisecondClock> clock;
    std::atomic<FFmpegVideoComponent*> videoComponent { nullptr };

    // Flags (songPlaying and videoEngineActive are read by the audio callback)
    std::atomic<bool> songPlaying { false };
    bool songPaused = false;
    std::atomic<bool> songLoading { false };
    std::atomic<bool> videoEngineActive { false };
    bool cdgFollowMode = false;

    juce::AudioFormatManager formatManager;

    // Single-file engine. The file reader is read ahead on readAheadThread; the audio thread
    // never waits for it, nor for the FFmpeg reader's decoder, also when it seeks.
    std::unique_ptr<ReadAheadAudioSource> readerSource;
    double readerSampleRate = 0.0;
    int readerChannels = 2;
    juce::AudioTransportSource mainTransport;
    std::unique_ptr<FFmpegMediaReader> ffmpegAudioReader;
    std::atomic<bool> transportEngineAttached { false };   // the audio callback's view of the two above
    // Held by pointer: one stuck in a read that never returns is let go at shut-down (kept).
    std::unique_ptr<juce::TimeSliceThread> readAheadThread = std::make_unique<juce::TimeSliceThread> ("Dazod read-ahead");
    EngineRetirement engineRetirement;

    // Position (played seconds); written by the audio thread, read by the message thread
    std::atomic<double> songPositionSeconds { 0.0 };
    std::atomic<double> pendingTransportSeekSeconds { -1.0 }; // a seek the audio thread applies
    std::atomic<double> songTempoRatio { 1.0 };   // the audio thread reads it for the events' time
    double songLengthSeconds = 0.0;

    // After a tempo change the video waits a moment before following the transport again.
    struct VideoFollowHold { double lastFollowTime = -1.0; bool hold = false; juce::uint32 holdDeadlineMs = 0; } videoFollowHold;
    std::shared_ptr<MultitrackAudioSource> multitrackSource;   // published with std::atomic_store

    JUCE_DECLARE_NON_COPYABLE (ShowPlayer)
};
