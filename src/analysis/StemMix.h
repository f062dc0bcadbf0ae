#pragma once

#include "common/JuceHeaders.h"
#include "media/AudioReaderFactory.h"

#include <functional>
#include <memory>
#include <vector>

/*  Offline stereo mix of a multitrack song's stems, shared by the loudness measurement of
    the complete mix and the programme render. Mute and solo are deliberately ignored:
    the mix is what the song sounds like with every stem in.

    Mixing rule: a one-channel stem goes to both sides at -3 dB; a stem marked mono is
    averaged over its channels and goes to both sides at -3 dB; any other stem sends its
    first channel left and its second right. Stem gains are clamped to -60..+12 dB. The mix
    runs at 48 kHz when any stem runs at 46 kHz or more, else at 44.1 kHz.
*/

/** One stem as the mix needs it. */
struct StemMixInput
{
    juce::File file;
    bool mono = false;
    float gainDb = 0.0f;
};

class StemMixRenderer
{
public:
    static constexpr int blockFrames = 4096;

    StemMixRenderer();
    ~StemMixRenderer();

    /** Opens every stem. False when there are none or any stem is missing, unreadable,
        has no sample rate, no samples or no channels. */
    bool open (const std::vector<StemMixInput>& stems, const AudioReaderFactory& openReader);

    double getMixRate() const noexcept { return mixRate; }
    juce::int64 getTotalFrames() const noexcept { return totalFrames; }

    /** Mixes the next min(remaining, blockFrames) frames into the first two channels of
        stereo (which must hold blockFrames samples); returns the frame count, 0 at the end. */
    int renderNextBlock (juce::AudioBuffer<float>& stereo);

    /** Renders the whole mix block by block into consume (the block and its frame count),
        then closes. False when consume fails or the calling juce::Thread is asked to exit. */
    bool renderAll (const std::function<bool (const juce::AudioBuffer<float>& block, int frames)>& consume);

    /** Releases the resampling sources' resources and the readers. */
    void close();

private:
    struct Stem;
    std::vector<std::unique_ptr<Stem>> stems;
    juce::AudioBuffer<float> downmix;
    double mixRate = 44100.0;
    juce::int64 totalFrames = 0, framesRendered = 0;

    JUCE_DECLARE_NON_COPYABLE (StemMixRenderer)
};

/** Clamps a stem gain to -60..+12 dB and converts it to a linear factor. */
float stemMixLinearGain (float gainDb);

/** Integrated loudness of the complete stem mix; false when the mix cannot be made, is
    shorter than 0.4 s, or its loudness is not finite within -100..+10 LUFS. Stops early
    (false) when the calling juce::Thread is asked to exit. */
bool measureMultitrackMixLoudness (const std::vector<StemMixInput>& stems,
                                   const AudioReaderFactory& openReader,
                                   double& lufs);
