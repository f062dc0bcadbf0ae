#pragma once

#include "common/JuceHeaders.h"

#include <memory>
#include <optional>
#include <vector>

/*  Integrated loudness (EBU R 128 / ITU-R BS.1770) of planar float audio through
    libebur128. One meter per measurement; not shared between threads.
*/
class LoudnessMeter
{
public:
    LoudnessMeter();
    ~LoudnessMeter();

    /** Sets up a meter for the channel layout; false when the layout has a channel that
        the loudness channel table does not know (top, wide, discrete ...) or setup fails. */
    bool open (const juce::AudioChannelSet& layout, int numChannels, double sampleRate);

    /** Adds the first numFrames frames of every channel of the buffer. */
    bool addFrames (const juce::AudioBuffer<float>& audio, int numFrames);

    /** The integrated loudness; false unless it is finite and within -100..+10 LUFS. */
    bool integratedLoudness (double& lufs) const;

private:
    struct State;
    std::unique_ptr<State> state;
    int channels = 0;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};

/** The loudness channel (libebur128's channel enum) for a speaker position, or none when
    the position is outside the table. The LFE maps to the unused channel. */
std::optional<int> loudnessChannelFor (juce::AudioChannelSet::ChannelType type);

/** Accepts a measured integrated loudness only when it is finite and within -100..+10. */
inline bool isAcceptedLoudness (double lufs) { return std::isfinite (lufs) && lufs > -100.0 && lufs < 10.0; }
