#include "show/ShowPlayer.h"
#include "media/FFmpegAudioFormat.h"
#include "dsp/LoudnessAutoLevel.h"
#include "media/MediaKinds.h"
#include "song/PlaybackTimes.h"
#include "media/WavDataCheck.h"
#include "common/TextFiles.h"
#include "common/WorkerThread.h"

namespace
{
constexpr int transportReadAheadSamples = 65536;
constexpr int stopBoundMs = 2000;

double clampTempoRatio (double ratio) { return juce::jlimit (0.8, 1.2, ratio); }

// Two channels at least, so the resampler carries a mono source to both sides.
int transportChannelsFor (int sourceChannels) { return juce::jmax (2, sourceChannels); }
} // namespace

ShowPlayer::ShowPlayer (ShowAudioEngine& engineToUse, juce::AudioDeviceManager& devices, std::shared_ptr<MillisecondClock> clockToUse)
    : engine (engineToUse), deviceManager (devices), clock (std::move (clockToUse))
{
    registerDazodAudioFormats (formatManager);
    readAheadThread->startThread();
    engine.setSong (this);
}

ShowPlayer::~ShowPlayer()
{
    engine.setSong (nullptr);
    shutdown();

    // The reader's read-ahead leaves readAheadThread while that thread still exists (or is
    // kept, let go in a read that never returns: then no more waiting for it).
    if (readerSource != nullptr)
        readerSource->leaveThread (readAheadThread != nullptr ? ReadAheadAudioSource::defaultLeaveBoundMs : 0);

    readerSource.reset();
    destroyReaderWithinBound (std::move (ffmpegAudioReader));

    // A retirement left behind may still be leaving readAheadThread.
    if (! engineRetirement.waitForAll())
        keepUntilExit (std::move (readAheadThread));
}

void ShowPlayer::shutdown()
{
    mainTransport.setSource (nullptr);
    stopOrLetGo (readAheadThread, stopBoundMs);
}

//==================================================================================
void ShowPlayer::prepareSong (int samplesPerBlockExpected, double sampleRate)
{
    mainTransport.prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void ShowPlayer::songPrepared()
{
    if (auto* video = videoComponent.load())
    {
        video->prepareToPlay (engine.getPreparedBlockSize(), engine.getPreparedSampleRate());
        video->setPictureDelaySeconds (engine.getShifterLatencySeconds());
    }

    if (readerSource != nullptr && readerSampleRate > 0.0)
        songLengthSeconds = (double) readerSource->getTotalLength() / readerSampleRate;
}

void ShowPlayer::releaseSong()
{
    mainTransport.releaseResources();
}

void ShowPlayer::renderSong (const juce::AudioSourceChannelInfo& info, const OutputChannelSelection::Snapshot& outputs,
                             juce::AudioBuffer<float>& scratchBuffer) noexcept
{
    auto& buffer = *info.buffer;
    const int start = info.startSample;
    const int n = info.numSamples;

    // A copy for this block: the source is never destroyed here.
    auto multitrack = std::atomic_load (&multitrackSource);
    auto* video = videoComponent.load();

    auto silenceUnticked = [&]
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (! outputs.isTicked (ch))
                buffer.clear (ch, start, n);
    };

    if (multitrack != nullptr)
    {
        multitrack->getNextAudioBlock (info);
        silenceUnticked();
        songPositionSeconds.store (multitrack->getCurrentPositionSeconds());
    }
    else if (videoEngineActive && video != nullptr && video->isMediaOpen())
    {
        video->renderAudioBlock (info);
        silenceUnticked();
        songPositionSeconds.store (video->getCurrentPositionSeconds());
    }
    else if (transportEngineAttached.load())
    {
        if (n > scratchBuffer.getNumSamples())
            return; // a block larger than the device promised: stay silent rather than allocate

        // A seek asked for by the message thread is applied between blocks.
        const double seek = pendingTransportSeekSeconds.exchange (-1.0);
        if (seek >= 0.0)
            mainTransport.setPosition (seek);

        // A paused song is not pulled, so it stays on the sample where it was paused.
        if (! songPlaying)
            return;

        juce::AudioSourceChannelInfo scratch (&scratchBuffer, 0, n);
        scratch.clearActiveBufferRegion();
        mainTransport.getNextAudioBlock (scratch);

        const int limit = std::min (outputs.numToggles, buffer.getNumChannels());
        for (int ch = 0; ch < limit; ++ch)
        {
            if (outputs.isTicked (ch))
                buffer.copyFrom (ch, start, scratchBuffer, ch % 2, 0, n);
            else
                buffer.clear (ch, start, n);
        }
        songPositionSeconds.store (mainTransport.getCurrentPosition());
    }
}

//==================================================================================
std::optional<ShowPlayer::StartPlan> ShowPlayer::planStart (const PlaylistItem& item)
{
    StartPlan plan;
    plan.tempoRatio = clampTempoRatio (item.tempoPercent / 100.0);

    const bool pathExists = isRegularFile (item.path);
    plan.cdgExists = isRegularFile (item.cdgPath);
    plan.audioWithCompanion = pathExists && plan.cdgExists && ! item.path.hasFileExtension (".cdg");
    plan.isVideoFile = isVideoFileExtension (item.path);
    const bool companionOnly = ! plan.audioWithCompanion && ! plan.isVideoFile && plan.cdgExists;

    auto* video = videoComponent.load();
    if ((plan.audioWithCompanion || plan.isVideoFile || companionOnly) && video != nullptr)
    {
        const bool useCompanion = plan.audioWithCompanion || companionOnly || (plan.isVideoFile && plan.cdgExists);
        // The picture follows the transport only when the transport plays the song's sound. A
        // picture played alone keeps its own clock: nothing else would move it.
        const bool followsTransport = plan.audioWithCompanion;
        if (video->prepareVideo (useCompanion ? item.cdgPath : item.path, followsTransport).isNotEmpty())
            return std::nullopt;
        plan.videoPrepared = true;
    }
    return plan;
}

void ShowPlayer::loadSongSettings (const PlaylistItem& item, const StartPlan& plan)
{
    songTempoRatio = plan.tempoRatio;
    auto& shifter = engine.getShifter();
    shifter.setKeySemitones (juce::jlimit (-3, 3, item.keyShift));
    shifter.setTempoRatio ((float) plan.tempoRatio);
    shifter.reset();

    engine.setSongGainLinear (songGainLinearFor (item.gainDb));
}

bool ShowPlayer::startEngines (const PlaylistItem& item, const StartPlan& plan)
{
    const double tempoRatio = plan.tempoRatio;
    const bool videoPrepared = plan.videoPrepared;
    auto* video = videoComponent.load();

    engine.restorePerformanceEqForSong (item);

    songPlaying = false;
    songPaused = false;
    videoEngineActive = false;
    cdgFollowMode = false;
    detachAndRetireEngines();

    if (video != nullptr)
    {
        video->setExternalClockMode (false);
        video->stop();
        if (videoPrepared)
        {
            if (! video->commitPreparedVideo())
            {
                video->discardPreparedVideo();
                return false;
            }
        }
        else
        {
            video->unload();
        }
    }

    videoFollowHold = {};

    auto startVideoEngine = [this, video, tempoRatio, videoPrepared]
    {
        if (videoPrepared)
        {
            video->setPictureDelaySeconds (engine.getShifterLatencySeconds());
            video->setExternalClockMode (false);
            video->setPlaybackSpeed (tempoRatio);
            video->seek (0.0);
            video->play();
        }
        songLengthSeconds = video != nullptr ? video->getDurationSeconds() / tempoRatio : 0.0;
        songPositionSeconds.store (0.0);
        engine.requestLimiterReset();
        videoEngineActive = true;
        cdgFollowMode = false;
        songPlaying = true;
    };

    int blockSize = 512;
    double deviceRate = 44100.0;
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        blockSize = device->getCurrentBufferSizeSamples();
        deviceRate = device->getCurrentSampleRate();
    }
    else if (engine.getPreparedSampleRate() > 0.0)
    {
        // Rendered without a device (a host driving the callback itself): use what it prepared.
        blockSize = engine.getPreparedBlockSize();
        deviceRate = engine.getPreparedSampleRate();
    }

    if (item.isMultitrack())
    {
        auto source = std::make_shared<MultitrackAudioSource>();
        if (! item.stems.isEmpty())
        {
            for (auto& stem : item.stems)
                source->addStem (stem.path.getFullPathName(), stem.outputChannel, stem.mono, stem.gainDb, stem.muted);
        }
        else
        {
            for (int i = 0; i < item.stemFiles.size(); ++i)
                source->addStem (item.stemFiles.getReference (i).getFullPathName(), i, false, 0.0f, false);
        }
        source->prepareToPlay (blockSize, deviceRate);
        source->setTempoRatio (tempoRatio);
        source->seek (0.0);
        source->start();
        songLengthSeconds = source->getLengthSeconds();
        songPositionSeconds.store (0.0);
        engine.requestLimiterReset();
        std::atomic_store (&multitrackSource, source);
        songPlaying = true;
    }
    else if (plan.audioWithCompanion)
    {
        if (! attachReaderToTransport (item.path, tempoRatio))
            return false;
        if (videoPrepared)
        {
            video->setExternalClockMode (true);
            video->setPlaybackSpeed (tempoRatio);
            video->setExternalClockTime (0.0);
            video->seek (0.0);
            video->play();
        }
        mainTransport.start();
        songLengthSeconds = mainTransport.getLengthInSeconds();
        songPositionSeconds.store (0.0);
        engine.requestLimiterReset();
        videoFollowHold = {};
        videoEngineActive = false;
        cdgFollowMode = true;
        songPlaying = true;
    }
    else if (item.path.hasFileExtension (".m4a"))
    {
        auto reader = std::make_unique<FFmpegMediaReader> (192000, 102);
        // The transport seeks it on the audio thread, which must not wait for the decoder.
        reader->setSeeksOnDecodeThread (true);
        if (! reader->loadFile (item.path) || reader->getSampleRate() <= 0.0)
            return false;
        ffmpegAudioReader = std::move (reader);
        attachTransportSource (tempoRatio);
        transportEngineAttached.store (true);
        mainTransport.setPosition (0.0);
        mainTransport.start();
        songLengthSeconds = mainTransport.getLengthInSeconds();
        songPositionSeconds.store (0.0);
        engine.requestLimiterReset();
        songPlaying = true;
    }
    else if (plan.isVideoFile)
    {
        startVideoEngine();
    }
    else if (! plan.cdgExists)
    {
        if (! attachReaderToTransport (item.path, tempoRatio))
            return false;
        mainTransport.start();
        songLengthSeconds = mainTransport.getLengthInSeconds();
        songPositionSeconds.store (0.0);
        engine.requestLimiterReset();
        songPlaying = true;
    }
    else
    {
        startVideoEngine();
    }

    // Seek to the trimmed start.
    if (songLengthSeconds > 0.0)
    {
        const double start = std::max (item.trimStart, 0.0) / tempoRatio;
        if (start > 0.001)
        {
            const double s = std::min (start, songLengthSeconds);
            if (cdgFollowMode && video != nullptr)
            {
                setTransportPosition (s);
                video->setExternalClockTime (s * tempoRatio);
                video->seek (s * tempoRatio);
                video->followExternalClock (s * tempoRatio);
                video->repaint();
            }
            else if (auto mt = std::atomic_load (&multitrackSource))
            {
                mt->seek (s);
            }
            else if (videoEngineActive && video != nullptr)
            {
                video->seek (s * tempoRatio);
            }
            else
            {
                setTransportPosition (s);
            }
            engine.getShifter().reset();
            songPositionSeconds.store (s);
        }
    }
    return true;
}

//==================================================================================
void ShowPlayer::pauseEngines()
{
    auto multitrack = std::atomic_load (&multitrackSource);
    const bool transportHasSource = readerSource != nullptr || ffmpegAudioReader != nullptr;
    auto* video = videoComponent.load();

    if (multitrack != nullptr)
        songPositionSeconds.store (multitrack->getCurrentPositionSeconds());
    else if (transportHasSource)
    {
        // The callback stops pulling the transport once songPlaying is false. A block it is
        // rendering now still moves the transport and the published position: it has finished
        // once the device's callback lock is free, and only then is the position read.
        songPlaying = false;
        {
            const juce::ScopedLock blockFinished (deviceManager.getAudioCallbackLock());
        }

        // A seek the audio thread has not applied yet is where the song stands.
        const double pendingSeek = pendingTransportSeekSeconds.load();
        songPositionSeconds.store (pendingSeek >= 0.0 ? pendingSeek : mainTransport.getCurrentPosition());
    }
    else if (videoEngineActive && video != nullptr)
        songPositionSeconds.store (video->getCurrentPositionSeconds());

    if (multitrack != nullptr)
        multitrack->stop();
    // The transport is not stopped: the callback stops pulling it while the song is paused.
    // Its stop() would wait up to a second for a fade-out block the silenced callback never renders.
    if (video != nullptr && (videoEngineActive || cdgFollowMode))
        video->stop();
    songPlaying = false;
}

void ShowPlayer::markPaused() noexcept
{
    songPaused = true;
    engine.clearMeters();
}

void ShowPlayer::resumeEngines()
{
    auto multitrack = std::atomic_load (&multitrackSource);
    const bool transportHasSource = readerSource != nullptr || ffmpegAudioReader != nullptr;
    auto* video = videoComponent.load();

    if (multitrack != nullptr)
        multitrack->start();
    if (transportHasSource)
    {
        // Resume from the sample where the pause was taken. Only a seek while paused moved
        // it; otherwise the transport stands there still, and moving it again would empty the
        // read-ahead and hold the sound back.
        const double resumeAt = songPositionSeconds.load();
        if (pendingTransportSeekSeconds.load() >= 0.0 || std::abs (mainTransport.getCurrentPosition() - resumeAt) > 0.0005)
            setTransportPosition (resumeAt);
        mainTransport.start();
    }
    if (video != nullptr && (videoEngineActive || cdgFollowMode))
        video->play();
    songPlaying = true;
    songPaused = false;
}

void ShowPlayer::stopEngines()
{
    videoEngineActive = false;
    cdgFollowMode = false;
    videoFollowHold = {};
    engine.requestLimiterReset();
    engine.getShifter().reset();
    engine.clearMeters();

    stopAndRetireEngines();
}

//==================================================================================
double ShowPlayer::seekToMediaSeconds (double mediaSeconds)
{
    const double x = std::max (mediaSeconds, 0.0);
    const double p = x / std::max (songTempoRatio.load(), 0.0001);
    auto* video = videoComponent.load();

    if (cdgFollowMode && video != nullptr)
    {
        setTransportPosition (p);
        video->setExternalClockTime (x);
        video->seek (x);
        video->followExternalClock (x);
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->seek (p);
    }
    else if (videoEngineActive)
    {
        if (video != nullptr)
            video->seek (x);
        else
            setTransportPosition (p);
    }
    else
    {
        setTransportPosition (p);
    }

    songPositionSeconds.store (p);
    engine.getShifter().reset();
    return p;
}

void ShowPlayer::seekToPlayedSeconds (double p, bool seekVideo)
{
    auto* video = videoComponent.load();

    if (cdgFollowMode && video != nullptr)
    {
        setTransportPosition (p);
        if (seekVideo)
            video->seek (p * songTempoRatio);
        video->followExternalClock (p * songTempoRatio);
        video->repaint();
    }
    else if (videoEngineActive && video != nullptr)
    {
        video->seek (p * songTempoRatio);
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->seek (p);
    }
    else
    {
        setTransportPosition (p);
    }

    engine.getShifter().reset();
    songPositionSeconds.store (p);
}

bool ShowPlayer::applyTempoChange (double oldRatio, double newRatio)
{
    oldRatio = PlaybackTimes::clampTempo (oldRatio);
    newRatio = PlaybackTimes::clampTempo (newRatio);

    if ((! songPlaying && ! songPaused) || std::abs (oldRatio - newRatio) < 0.0001)
    {
        songTempoRatio = newRatio;
        return false;
    }

    auto* video = videoComponent.load();

    if (readerSource != nullptr || ffmpegAudioReader != nullptr)
    {
        const bool wasPlaying = mainTransport.isPlaying();
        const double pendingSeek = pendingTransportSeekSeconds.exchange (-1.0);
        const double p = songPaused ? songPositionSeconds.load()
                                    : (pendingSeek >= 0.0 ? pendingSeek : mainTransport.getCurrentPosition());

        // Detach while the source is re-attached at its new rate, so no block reads it halfway.
        // setSource stops the transport; stop() would wait for a block the silenced callback
        // never renders.
        songLoading.store (true);

        // The same attachment as at song start, only at the new rate.
        attachTransportSource (newRatio);

        mainTransport.setPosition (p * oldRatio / newRatio);
        if (wasPlaying)
            mainTransport.start();
        songLoading.store (false);

        songPositionSeconds.store (mainTransport.getCurrentPosition());
        if (cdgFollowMode && video != nullptr)
        {
            videoFollowHold.hold = true;
            videoFollowHold.holdDeadlineMs = clock->now() + 250;
        }
        songLengthSeconds = mainTransport.getLengthInSeconds();
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->setTempoRatio (newRatio);
        songPositionSeconds.store (mt->getCurrentPositionSeconds());
        songLengthSeconds = mt->getLengthSeconds();
    }
    else if (videoEngineActive && video != nullptr)
    {
        video->setPlaybackSpeed (newRatio);
        songPositionSeconds.store (video->getCurrentPositionSeconds());
        songLengthSeconds = video->getDurationSeconds() / newRatio;
    }

    songTempoRatio = newRatio;
    return true;
}

void ShowPlayer::followPlayingEngine (juce::uint32 now)
{
    // Taken only when a single file does not play: an atomic load of a shared pointer takes a
    // lock, and this runs every millisecond.
    std::shared_ptr<MultitrackAudioSource> multitrack;
    bool multitrackTaken = false;
    const auto playingMultitrack = [this, &multitrack, &multitrackTaken]
    {
        if (! multitrackTaken)
        {
            multitrack = std::atomic_load (&multitrackSource);
            multitrackTaken = true;
        }
        return multitrack.get();
    };
    auto* video = videoComponent.load();

    if (readerSource != nullptr || ffmpegAudioReader != nullptr)
    {
        const double pendingSeek = pendingTransportSeekSeconds.load();
        songPositionSeconds.store (pendingSeek >= 0.0 ? pendingSeek : mainTransport.getCurrentPosition());
        if (cdgFollowMode && video != nullptr && video->isMediaOpen()
            && (! videoFollowHold.hold || deadlineHasPassed (now, videoFollowHold.holdDeadlineMs)))
        {
            // The picture shows what is heard, not what the transport has just read.
            video->followExternalClock (heardMediaSeconds (songPositionSeconds.load()));
            videoFollowHold.hold = false;
        }
    }
    else if (auto* source = playingMultitrack())
    {
        songPositionSeconds.store (source->getCurrentPositionSeconds());
    }
    else if (videoEngineActive && video != nullptr)
    {
        songPositionSeconds.store (video->getCurrentPositionSeconds());
        // The stage's delay can change with the shift.
        video->setPictureDelaySeconds (engine.getShifterLatencySeconds());
    }

    double length = songLengthSeconds;
    if (readerSource != nullptr)
        length = mainTransport.getLengthInSeconds();
    else if (ffmpegAudioReader != nullptr && ffmpegAudioReader->getSampleRate() > 0.0)
        length = mainTransport.getLengthInSeconds();
    else if (auto* source = playingMultitrack())
        length = source->getLengthSeconds();
    else if (videoEngineActive && video != nullptr)
        length = video->getDurationSeconds() / songTempoRatio;

    if (std::abs (length - songLengthSeconds) > 0.01)
        songLengthSeconds = length;
}

//==================================================================================
bool ShowPlayer::attachReaderToTransport (const juce::File& file, double tempoRatio)
{
    // A FIFO or a device in a song's place would block this thread on open.
    if (! isRegularFile (file) || readAheadThread == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;
    useRealWavLength (*reader, file);   // else a crashed recorder's header plays hours of silence

    readerSampleRate = reader->sampleRate;
    readerChannels = (int) reader->numChannels;
    readerSource = std::make_unique<ReadAheadAudioSource> (std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true),
                                                           *readAheadThread, readerChannels, transportReadAheadSamples, readerSampleRate);
    attachTransportSource (tempoRatio);
    mainTransport.setPosition (0.0);
    transportEngineAttached.store (true);
    return true;
}

void ShowPlayer::attachTransportSource (double tempoRatio)
{
    // Song start and a live tempo change attach the same way: only the rate differs. Both
    // sources read ahead on their own threads, so the transport needs no read-ahead.
    if (readerSource != nullptr && readerSampleRate > 0.0)
        mainTransport.setSource (readerSource.get(), 0, nullptr, readerSampleRate * tempoRatio, transportChannelsFor (readerChannels));
    else if (ffmpegAudioReader != nullptr)
        mainTransport.setSource (ffmpegAudioReader.get(), 0, nullptr, ffmpegAudioReader->getSampleRate() * tempoRatio,
                                 transportChannelsFor (ffmpegAudioReader->getNumChannels()));
}

void ShowPlayer::detachAndRetireEngines()
{
    // A seek not yet taken by the audio thread belongs to the song being retired.
    pendingTransportSeekSeconds.store (-1.0);
    transportEngineAttached.store (false);
    // Detaching the source stops the transport at once. Its stop() would wait up to a second
    // for a fade-out block that the callback, silenced while loading, never renders.
    mainTransport.setSource (nullptr, 0, nullptr, 0.0, 2);

    auto oldMultitrack = std::atomic_exchange (&multitrackSource, std::shared_ptr<MultitrackAudioSource>());
    retireOldPlayers (std::move (readerSource), std::move (ffmpegAudioReader), std::move (oldMultitrack));
}

void ShowPlayer::stopAndRetireEngines()
{
    if (auto* video = videoComponent.load())
    {
        video->setExternalClockMode (false);
        video->stop();
    }

    if (auto copy = std::atomic_load (&multitrackSource))
        copy->stop();

    detachAndRetireEngines();
}

void ShowPlayer::retireOldPlayers (std::unique_ptr<juce::PositionableAudioSource> oldReaderSource,
                                   std::unique_ptr<FFmpegMediaReader> oldFfmpegReader,
                                   std::shared_ptr<MultitrackAudioSource> oldMultitrack)
{
    engineRetirement.retire (std::move (oldReaderSource), std::move (oldFfmpegReader), std::move (oldMultitrack));
}

void ShowPlayer::setTransportPosition (double playedSeconds)
{
    // While the device runs, the audio thread moves the read position between blocks, so a
    // seek never races a block that is reading.
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != nullptr && device->isPlaying())
        pendingTransportSeekSeconds.store (playedSeconds);
    else
        mainTransport.setPosition (playedSeconds);
}

double ShowPlayer::getSongPositionSeconds() const
{
    double enginePosition = songPositionSeconds.load();
    const double pendingSeek = pendingTransportSeekSeconds.load();
    auto* video = videoComponent.load();
    if (songPaused)
        enginePosition = songPositionSeconds.load(); // where the pause was taken
    else if ((readerSource != nullptr || ffmpegAudioReader != nullptr) && pendingSeek >= 0.0)
        enginePosition = pendingSeek;
    else if (readerSource != nullptr || ffmpegAudioReader != nullptr)
        enginePosition = mainTransport.getCurrentPosition();
    else if (auto mt = std::atomic_load (&multitrackSource))
        enginePosition = mt->getCurrentPositionSeconds();
    else if (videoEngineActive && video != nullptr)
        enginePosition = video->getCurrentPositionSeconds();

    return heardMediaSeconds (enginePosition);
}

double ShowPlayer::heardMediaSeconds (double enginePlayedSeconds) const noexcept
{
    return std::max (enginePlayedSeconds - engine.getShifterLatencySeconds(), 0.0) * songTempoRatio.load();
}
