/*
 * Turns media files into waveform pictures. startExtraction queues a WaveformJob on the pool, and
 * the job runs extractPeaks, which decodes the file block by block into numBins min/max pairs and
 * publishes copies into a shared WaveformPeaksState. drawPeaks copies that picture under its lock
 * and draws one vertical line per pair. The window and the job both hold the state, so either may
 * finish first. cancelAll and shutdown stop the jobs, shutdown also bounds the thumbnail thread's
 * stop, and waveformSourcesOf picks which of a song's files feed the waveform.
 */
#include "timeline/TimelineService.h"
#include "media/AudioReaderFactory.h"
#include "media/FFmpegMediaReader.h"
#include "common/WorkerThread.h"

#include <algorithm>
#include <cmath>

std::vector<WaveformPeaksState::Peak> WaveformPeaksState::copyPeaks() const
{
    const juce::ScopedLock sl (lock);
    return peaks;
}

namespace
{
// One file's extraction as a pool job: the pool deletes it when it is done, and the picture
// lives on in whoever still holds it.
class WaveformJob final : public PoolJob
{
public:
    WaveformJob (juce::File fileToRead, std::shared_ptr<WaveformPeaksState> stateToFill)
        : PoolJob ("Dazod Timeline Waveform"), file (std::move (fileToRead)), state (std::move (stateToFill))
    {
    }

    JobStatus runJob() override
    {
        // A job cancelled while still queued never opens the file.
        if (state != nullptr && ! state->cancelled.load() && ! shouldExit())
            TimelineService::extractPeaks (file, *state, [this] { return shouldExit(); });
        return jobHasFinished;
    }

private:
    juce::File file;
    std::shared_ptr<WaveformPeaksState> state;
};

void publish (WaveformPeaksState& state, const std::vector<WaveformPeaksState::Peak>& bins, const std::vector<char>& touched)
{
    // Bins no sample has reached still hold their starting 1, -1, so they are published as 0, 0
    // and draw as a flat line.
    std::vector<WaveformPeaksState::Peak> picture (bins);
    for (size_t i = 0; i < picture.size(); ++i)
        if (! touched[i])
            picture[i] = { 0.0f, 0.0f };

    {
        // Only the swap is under the lock. The flags are set afterwards, so a reader that sees
        // changed or hasPeaks finds the new peaks already in place.
        const juce::ScopedLock sl (state.lock);
        state.peaks.swap (picture);
    }
    state.hasPeaks = true;
    ++state.publications;
    state.changed = true;
}

void fail (WaveformPeaksState& state)
{
    state.failed = true;
    state.finished = true;
    state.changed = true;
}
} // namespace

TimelineService::TimelineService() : formats (makeDazodAudioFormatManager())
{
}

TimelineService::~TimelineService()
{
    shutdown();
}

bool TimelineService::shutdown (int boundMs)
{
    // A second call returns true at once, so the destructor after an explicit shutdown does
    // nothing more.
    if (std::exchange (isShutDown, true))
        return true;

    cancelAll();

    if (stopWithinBound (thumbnailCache->getTimeSliceThread(), boundMs, "it is let go with its cache, kept until the process ends."))
        return true;

    // The thread did not stop within boundMs, so its cache is kept alive until exit and false is
    // returned.
    keepUntilExit (thumbnailCache);
    return false;
}

std::shared_ptr<WaveformPeaksState> TimelineService::startExtraction (const juce::File& file)
{
    auto state = std::make_shared<WaveformPeaksState>();
    // Passing true lets the pool delete the job when it finishes; the returned state keeps the
    // picture alive for the caller.
    pool.addJob (new WaveformJob (file, state), true);
    return state;
}

void TimelineService::cancelAll (int timeoutMs)
{
    // The jobs stop at their next block (or inside a wait for audio), their decoders within
    // their bounds; none is killed, so a job that overruns the bound is waited for.
    while (! pool.removeAllJobs (true, timeoutMs))
        DBG ("A timeline waveform job overran its stop bound");
}

bool TimelineService::needsDecoder (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".mp4" || extension == ".m4a" || extension == ".m4v" || extension == ".mov" || extension == ".aac";
}

void TimelineService::extractPeaks (const juce::File& file, WaveformPeaksState& state, const std::function<bool()>& shouldStop)
{
    // Stops on either the window's cancelled flag or the caller's check, which the pool job
    // supplies as its shouldExit.
    auto stopped = [&] { return state.cancelled.load() || (shouldStop != nullptr && shouldStop()); };

    // Its decoder may be stuck in a read that never returns: then the job still ends, the reader kept.
    const BoundedFFmpegReader ownedReader (new FFmpegMediaReader (192000, 8));
    auto& reader = *ownedReader;
    reader.audioOnly = true;
    if (! file.existsAsFile() || ! reader.loadFile (file))
        return fail (state);

    const double rate = reader.getSampleRate();
    const double duration = reader.getDurationSeconds();
    // Written as "not greater than" so that a NaN rate or duration also fails.
    if (! (rate > 0.0) || ! (duration > 0.0))
        return fail (state);

    state.durationSeconds = duration;
    juce::int64 total = reader.getTotalLength();
    // When the reader reports no frame count, it is estimated from duration times rate: 3.5 s at
    // 48000 Hz gives 168000 frames.
    if (total < 1)
        total = (juce::int64) std::llround (duration * rate);
    if (total < 1)
        return fail (state);

    // Each bin starts inverted (low 1, high -1), so its first sample sets both ends.
    std::vector<WaveformPeaksState::Peak> bins ((size_t) numBins, { 1.0f, -1.0f });
    std::vector<char> touched ((size_t) numBins, 0);

    reader.prepareToPlay (framesPerBlock, rate);
    reader.setNextReadPosition (0);
    // At least one channel, so the buffer has storage even when the reader reports none.
    juce::AudioBuffer<float> buffer (std::max (1, reader.getNumChannels()), framesPerBlock);

    juce::int64 read = 0;
    int blocks = 0;
    while (read < total)
    {
        if (stopped())
            break;

        const int n = (int) std::min<juce::int64> (total - read, framesPerBlock);
        buffer.clear();
        const juce::AudioSourceChannelInfo info (&buffer, 0, n);
        // Waits at most 1000 ms for the block to be decoded before reading it.
        reader.waitForAudio (info, 1000);
        reader.getNextAudioBlock (info);

        const int channels = buffer.getNumChannels();
        for (int i = 0; i < n; ++i)
        {
            // Each frame is reduced to its minimum and maximum over all channels, clipped to
            // -1..1.
            float low = 1.0f, high = -1.0f;
            for (int c = 0; c < channels; ++c)
            {
                const float v = juce::jlimit (-1.0f, 1.0f, buffer.getSample (c, i));
                low = std::min (low, v);
                high = std::max (high, v);
            }
            // A frame maps to a bin in proportion to its position: with 1,000,000 frames, frame
            // 500,000 gives 500000*2048/1000000 = bin 1024.
            const auto bin = (size_t) juce::jlimit<juce::int64> (0, numBins - 1, (read + i) * numBins / total);
            bins[bin].first = std::min (bins[bin].first, low);
            bins[bin].second = std::max (bins[bin].second, high);
            touched[bin] = 1;
        }
        read += n;

        if (++blocks % blocksPerPicture == 0)
            publish (state, bins, touched);
    }

    // The full picture is published before finished is set, so a reader that sees finished gets
    // the complete peaks.
    if (! stopped())
    {
        publish (state, bins, touched);
        state.finished = true;
    }
}

void TimelineService::drawPeaks (const WaveformPeaksState& state, juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto peaks = state.copyPeaks();
    if (peaks.empty() || area.getWidth() <= 1 || area.getHeight() <= 2)
        return;

    const int n = (int) peaks.size();
    const float mid = (float) (area.getY() + area.getHeight() / 2);
    // A value of 1 reaches 0.46 times the area height above mid: 46 pixels in a 100-pixel area.
    const float half = (float) area.getHeight() * 0.46f;
    g.setColour (colour);
    for (int i = 0; i < n; ++i)
    {
        // Pairs spread evenly from the left pixel to the right one: 2048 pairs over 401 pixels put
        // pair i at x plus i/2047*400, so many pairs share a column.
        const float x = n == 1 ? (float) area.getX()
                               : (float) area.getX() + (float) i / (float) (n - 1) * (float) (area.getWidth() - 1);
        const float low = juce::jlimit (-1.0f, 1.0f, peaks[(size_t) i].first);
        const float high = juce::jlimit (-1.0f, 1.0f, peaks[(size_t) i].second);
        // Screen y grows downward, so high is subtracted to draw above mid.
        g.drawLine (x, mid - high * half, x, mid - low * half, 1.0f);
    }
}

juce::StringArray waveformSourcesOf (const PlaylistItem& item)
{
    juce::StringArray sources;
    auto add = [&sources] (const juce::File& file)
    {
        // Paths are compared as full path strings, so a file named twice is added once.
        if (file.existsAsFile() && ! sources.contains (file.getFullPathName()))
        {
            sources.add (file.getFullPathName());
            return true;
        }
        return false;
    };

    auto addStem = [&] (int j)
    {
        const auto& stem = item.stems.getReference (j);
        // A stem's own path is preferred. The song's stem file at the same index is used only when
        // that path is missing and such an index exists.
        if (stem.path.existsAsFile())
            return add (stem.path);
        return juce::isPositiveAndBelow (j, item.stemFiles.size()) && add (item.stemFiles.getReference (j));
    };

    if (item.isMultitrack())
    {
        if (! item.stems.isEmpty())
        {
            // When any stem is soloed, only soloed stems count and mutes are ignored; otherwise
            // every unmuted stem counts.
            bool anySolo = false;
            for (const auto& stem : item.stems)
                anySolo = anySolo || stem.soloed;

            for (int j = 0; j < item.stems.size(); ++j)
            {
                const auto& stem = item.stems.getReference (j);
                if (anySolo ? stem.soloed : ! stem.muted)
                    addStem (j);
            }
            // If none of the chosen stems yields an existing file, every stem is tried, so the
            // waveform can still have a source.
            if (sources.isEmpty())
                for (int j = 0; j < item.stems.size(); ++j)
                    addStem (j);
        }
        else
        {
            for (const auto& file : item.stemFiles)
                add (file);
        }
    }
    else
    {
        add (item.path);
    }
    return sources;
}
