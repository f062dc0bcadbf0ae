#pragma once

#include "common/JuceHeaders.h"
#include "song/DazodPerformanceEqState.h"

#include <array>
#include <atomic>

// The seven EQ points of the Performance EQ.
namespace performance_eq
{
constexpr int numPoints = 7;
constexpr std::array<double, numPoints> pointFrequencies { 80.0, 180.0, 400.0, 1000.0, 2500.0, 6000.0, 12000.0 };
constexpr std::array<double, numPoints> pointQ { 0.72, 0.82, 0.92, 0.95, 0.92, 0.82, 0.72 };
constexpr float maxGainDb = 6.0f;
} // namespace performance_eq

using PerformanceEqGains = std::array<float, performance_eq::numPoints>;

// Final point gains of a song's Performance EQ state: the three layers scaled by their
// amounts and the strength, plus the broad and fine trims, each point kept to +-6 dB.
PerformanceEqGains computePerformanceEqGains (const DazodPerformanceEqState& state);

// The seven-band Performance EQ run by the audio callback; flat until a design exists.
// The message thread changes it; the audio thread picks up each new set of coefficients whole
// at the start of a block (triple buffer), so a block never sees half of a change.
class PerformanceEq
{
public:
    static constexpr int maxChannels = 32;
    // A glide crossfades from the design in use to the new one over this long.
    static constexpr double glideSeconds = 0.05;

    // restart: a new song; the filter's memory is cleared and the design applies at once.
    // glide: the playing song's design changes; the design in use keeps running while the new
    // one starts beside it, and the output crossfades to it over glideSeconds, so the change
    // neither clicks nor drops a block. (Moving a running section's coefficients instead rings:
    // a flat point is a pass-through, not a 0 dB peak.)
    enum class Change { restart, glide };

    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    using Sections = std::array<Section, performance_eq::numPoints>;

    PerformanceEq (double sampleRate = 44100.0, int numChannels = 2);

    // Device start; channelCount is the number of outputs up to the highest active one.
    void prepare (double deviceSampleRate, int channelCount);
    // Device stop: 2 channels, 44100 Hz, inactive, flat.
    void releaseResources();

    void updateCoefficients();
    void reset();
    void setGains (bool shouldBeActive, const PerformanceEqGains& newGains, Change change = Change::restart);

    // Active only when the state is enabled and designed.
    void setState (const DazodPerformanceEqState& state, Change change = Change::restart);
    // To flat, inactive.
    void reset (Change change);

    // Audio thread.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    bool isActive() const noexcept { return active; }
    const PerformanceEqGains& getGains() const noexcept { return gains; }
    const Sections& getCoefficients() const noexcept { return coefficients; }

    static Section peakingSection (double frequency, double q, double gainDb, double sampleRate);

private:
    struct Settings
    {
        int numChannels = 2;
        bool active = false;
        Sections sections {};
        juce::uint32 clearGeneration = 0;
        juce::uint32 designGeneration = 0;
        int glideSamples = 0;
    };

    void computeCoefficients();
    void publish (bool clearStates, int glideSamples);
    void filterRun (juce::AudioBuffer<float>& buffer, int channels, int start, int end, const Sections& sections) noexcept;
    void glideRun (juce::AudioBuffer<float>& buffer, int channels, int start, int end) noexcept;

    // Message-thread view.
    double sampleRate = 44100.0;
    int numChannels = 2;
    bool active = false;
    PerformanceEqGains gains {};
    Sections coefficients {};
    juce::uint32 clearGeneration = 0;
    juce::uint32 designGeneration = 0;

    // Hand-over: the writer owns one slot, the reader another, the third is in between.
    static constexpr int freshFlag = 4;
    std::array<Settings, 3> slots {};
    std::atomic<int> middleSlot { 2 };
    int writerSlot = 1;
    int readerSlot = 0;

    // Audio thread: the design in use with its transposed direct form II state per channel and
    // section, and during a glide the design it goes to with a state of its own.
    juce::uint32 appliedClearGeneration = 0;
    juce::uint32 appliedDesignGeneration = 0;
    Sections inUse {}, glideTo {};
    bool inUseActive = false, glideToActive = false;
    int glideDone = 0, glideLength = 0;
    double glideStates[maxChannels][performance_eq::numPoints][2] {};
    double states[maxChannels][performance_eq::numPoints][2] {};
};
