#pragma once

#include "common/JuceHeaders.h"
#include "dsp/ProgrammeSource.h"
#include "dsp/KeyTempoShifter.h"
#include "dsp/OutputChannelSelection.h"
#include "dsp/PeakSafeLimiter.h"
#include "song/PlaylistItem.h"
#include "dsp/PerformanceEq.h"
#include "settings/LiveSpaceSettings.h"

#include <functional>

struct AppSettings;

// The show's audio path: the song (or the intermission, or the test tone) goes through the
// key and tempo shifter, the Performance EQ, the song gain and the limiter to the ticked
// outputs, and the meters follow the result.
//
// getNextAudioBlock runs on the audio device thread and never allocates or waits: the
// message thread reaches it only through atomics, the output selection snapshot and the
// shifter's and EQ's own hand-overs.
class ShowAudioEngine : public juce::AudioSource
{
public:
    // The song half of the callback, implemented by whoever holds the song's engines.
    class Song
    {
    public:
        virtual ~Song() = default;

        // Audio thread: while loading, the engines are being swapped and nothing may be read.
        virtual bool isSongLoading() const noexcept = 0;
        virtual bool isSongPlaying() const noexcept = 0;
        // Called with the device's block size and rate before the engine prepares itself.
        virtual void prepareSong (int samplesPerBlockExpected, double sampleRate) = 0;
        virtual void releaseSong() = 0;
        // Audio thread: renders the song's block into info; scratch holds the largest block
        // the device may deliver.
        virtual void renderSong (const juce::AudioSourceChannelInfo& info,
                                 const OutputChannelSelection::Snapshot& outputs,
                                 juce::AudioBuffer<float>& scratch) noexcept = 0;
        // Called after the engine has prepared itself.
        virtual void songPrepared() {}
        // Audio thread, after the block was rendered: the media time the audience hears now.
        virtual double getEventMediaSeconds() const noexcept { return 0.0; }
    };

    // The playing song's timed events (MIDI), sent once a block while the song plays.
    class SongEvents
    {
    public:
        virtual ~SongEvents() = default;
        // Audio thread: never waits, never allocates.
        virtual void sendDueEvents (double mediaSeconds) noexcept = 0;
    };

    // The device manager tells how many outputs the opened device has.
    ShowAudioEngine (juce::AudioDeviceManager& devices, ProgrammeSource& intermission);

    // Message thread, before the device opens (the callback reads it from then on).
    void setSong (Song* song) noexcept { currentSong.store (song); }
    void setSongEvents (SongEvents* events) noexcept { songEvents.store (events); }

    // Tonight's Live Space settings, read afresh at each song's start: their venue curve is laid
    // over a copy of the song's stored Performance EQ design. Empty: the design plays as stored.
    std::function<DazodLiveSpaceSettings()> loadLiveSpaceSettings;

    // Before prepareToPlay: a device that plays in real time runs the key and tempo stage's
    // stretcher on a worker thread; renders driven by hand keep it on the calling thread.
    // `lanes` as KeyTempoShifter::prepare takes them (0: as many as the machine has room for).
    void setShifterOnWorker (bool onWorker, int lanes = 0) noexcept
    {
        shifterOnWorker.store (onWorker);
        shifterWorkerLanes.store (lanes);
    }

    //==================================================================================
    // AudioSource (device thread)
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;

    // Audio thread: the limiter over a region in place.
    void applyPeakSafeLimiter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    //==================================================================================
    // Message thread: the song's settings, which the audio thread ramps to or takes up at its
    // next block.
    KeyTempoShifter& getShifter() noexcept { return keyTempoShifter; }
    const KeyTempoShifter& getShifter() const noexcept { return keyTempoShifter; }
    double getShifterLatencySeconds() const noexcept
    {
        return keyTempoShifter.isPrepared() && keyTempoShifter.getSampleRate() > 0.0
                   ? keyTempoShifter.getLatencySamples() / keyTempoShifter.getSampleRate() : 0.0;
    }
    void setSongGainLinear (float gain) noexcept { songGainLinear.store (gain); }
    float getSongGainLinear() const noexcept { return songGainLinear.load(); }
    PeakSafeLimiter& getLimiter() noexcept { return limiter; }
    void requestLimiterReset() noexcept { limiter.requestReset(); }

    // Settings: whether the limiter is on.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

    // A stored design applies only to the media it was made from; otherwise the EQ is flat.
    // restart at a song's start; glide hands a new design to the playing song while it plays on.
    void restorePerformanceEqForSong (const PlaylistItem& item, PerformanceEq::Change change = PerformanceEq::Change::restart);
    bool isPerformanceEqActive() const noexcept { return performanceEqFilter.isActive(); }
    const PerformanceEqGains& getPerformanceEqGains() const noexcept { return performanceEqFilter.getGains(); }

    // The ticked outputs as the audio thread sees them from its next block on.
    void publishOutputs (int numOutputs, const juce::BigInteger& ticked) noexcept { outputSelection.publish (numOutputs, ticked); }
    OutputChannelSelection& getOutputSelection() noexcept { return outputSelection; }

    // The test tone plays on the ticked outputs while requested.
    void setTestToneRequested (bool on) noexcept { testToneActive.store (on); }
    bool isTestToneRequested() const noexcept { return testToneActive.load(); }
    std::atomic<bool>& getTestToneRequest() noexcept { return testToneActive; }

    // Meters: written by the audio thread, read by the screen.
    float getOutputPeakLeft() const noexcept { return outputPeakLeft.load(); }
    float getOutputPeakRight() const noexcept { return outputPeakRight.load(); }
    void setOutputPeaks (float left, float right) noexcept { outputPeakLeft.store (left); outputPeakRight.store (right); }
    void clearMeters() noexcept { setOutputPeaks (0.0f, 0.0f); }

    // What the device prepared (zero before it opened).
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }

private:
    void renderShowSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs) noexcept;
    void renderIntermission (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs) noexcept;
    void updateMeters (const juce::AudioSourceChannelInfo& info, bool measure) noexcept;

    juce::AudioDeviceManager& deviceManager;
    ProgrammeSource& intermissionPlayer;
    std::atomic<Song*> currentSong { nullptr };
    std::atomic<SongEvents*> songEvents { nullptr };

    KeyTempoShifter keyTempoShifter;
    std::atomic<bool> shifterOnWorker { false };
    std::atomic<int> shifterWorkerLanes { 0 };
    PerformanceEq performanceEqFilter { 44100.0, 2 };
    PeakSafeLimiter limiter; // enabled, ceiling -1 dB, release 0.995, gain 1
    std::atomic<float> songGainLinear { 1.0f };
    OutputChannelSelection outputSelection;

    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;
    juce::AudioBuffer<float> callbackScratchBuffer, intermissionScratchBuffer;

    juce::ToneGeneratorAudioSource testToneSource;
    std::atomic<bool> testToneActive { false };
    bool testToneSounding = false;   // audio thread only: it owns the generator while the tone sounds

    std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (ShowAudioEngine)
};
