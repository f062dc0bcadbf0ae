/*
 * Starts a selected playlist row on one playback engine and keeps the shared engine state
 * consistent while it switches. startPlaylistItem prepares any video or companion graphics first,
 * so a failure there leaves the previous song playing. It then retires the old engines through
 * detachAndRetireEngines and retireOldPlayers and picks one path: a multitrack source, the
 * transport with graphics following its clock, an .m4a reader on the transport, the video engine,
 * or a plain file via attachReaderToTransport. songLoading is held true from the switch until the
 * start finishes or is abandoned. getSongPositionSeconds reads the position back from whichever
 * engine is attached.
 */
#include "app/MainComponent.h"
#include "playback/LoudnessAutoLevel.h"
#include "playback/MediaKinds.h"
#include "playback/PlaybackTimes.h"
#include "setlist/PlaylistText.h"

namespace
{
// Read-ahead buffer, in samples, for file readers on the transport; the .m4a path passes 0
// instead.
constexpr int transportReadAheadSamples = 65536;

// Keeps song tempo between 80% and 120%: a tempoPercent of 130 gives 1.3, which becomes 1.2.
double clampTempoRatio (double ratio) { return juce::jlimit (0.8, 1.2, ratio); }
} // namespace

void MainComponent::startPlaylistItem()
{
    // Refused before any state changes, so the intermission player keeps running untouched.
    if (intermissionPlayer.isActive())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Intermission Music Is Playing",
                                                "Stop Intermission Music and allow its fade-out to finish before starting a show playlist song.");
        return;
    }

    const int row = playlistBox.getSelectedRow (0);
    // With no selection the row is -1, and nothing starts.
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    // A copy: migrateLegacyMidiEvents changes the stored row, not this copy, so the route events
    // are read back from the playlist further down.
    const auto item = playlist.getReference (row);
    const double tempoRatio = clampTempoRatio (item.tempoPercent / 100.0);

    const bool pathExists = isRegularMediaFile (item.path);
    const bool cdgExists = isRegularMediaFile (item.cdgPath);
    // Audio with companion graphics: both files exist and the main path is not itself the .cdg
    // file.
    const bool audioWithCompanion = pathExists && cdgExists && ! item.path.hasFileExtension (".cdg");
    const bool isVideoFile = isVideoFileExtension (item.path);
    // Graphics only: the companion exists but there is no separate audio file, or the path is the
    // .cdg itself.
    const bool companionOnly = ! audioWithCompanion && ! isVideoFile && cdgExists;

    bool videoPrepared = false;
    // Prepared before anything is torn down, so a file that cannot open costs nothing.
    if ((audioWithCompanion || isVideoFile || companionOnly) && videoComponent != nullptr)
    {
        // A video file with a companion prepares the companion, not the video.
        const bool useCompanion = audioWithCompanion || companionOnly || (isVideoFile && cdgExists);
        // A non-empty result is an error text.
        if (videoComponent->prepareVideo (useCompanion ? item.cdgPath : item.path, useCompanion).isNotEmpty())
            return; // the previous song, if any, keeps playing
        videoPrepared = true;
    }

    migrateLegacyMidiEvents (playlist.getReference (row));
    releaseRouteMidiOutputs (true);

    loadSongNotesEditor();
    playingIndex = row;
    presentationHidden = false;
    presentationHiddenIsVideo = false;
    updateVideoButtons();
    resetSongNotesScroll();

    songTempoRatio = tempoRatio;
    // Key shift is limited to three semitones either way.
    keyTempoShifter.setKeySemitones (juce::jlimit (-3, 3, item.keyShift));
    keyTempoShifter.setTempoRatio ((float) tempoRatio);
    keyTempoShifter.reset();

    songGainLinear.store (songGainLinearFor (item.gainDb));
    bottomPanel.track.songGainSlider.setValue (item.gainDb, juce::dontSendNotification);

    // From here on, every exit either reaches the end or calls abandonStart, and both clear
    // songLoading.
    songLoading.store (true);

    // The previous song is already retired by then. With nothing playing, the row that could not
    // start is not the playing one: Stop must not remove or mark a song that never played.
    auto abandonStart = [this]
    {
        playingIndex = -1;
        playlistBox.repaint();
        updatePauseButton();
        songLoading.store (false);
    };

    // The EQ is chosen for the new song before its audio starts.
    restorePerformanceEqForSong (item);

    songPlaying = false;
    songPaused = false;
    videoEngineActive = false;
    cdgFollowMode = false;
    // Flags are cleared first, so nothing treats the outgoing engines as the current song while
    // they are detached.
    detachAndRetireEngines();

    if (videoComponent != nullptr)
    {
        videoComponent->setExternalClockMode (false);
        videoComponent->stop();
        if (videoPrepared)
        {
            // A failed commit comes after the old song is retired, so the start has to be
            // abandoned instead of falling back.
            if (! videoComponent->commitPreparedVideo())
            {
                videoComponent->discardPreparedVideo();
                abandonStart();
                return;
            }
        }
        else
        {
            // With nothing prepared, the previous song's video is unloaded rather than left on
            // screen.
            videoComponent->unload();
        }
    }

    videoFollowHold = {};

    // Runs prepared media on its own clock at the song tempo. Length is in played seconds: a 240 s
    // video at ratio 1.2 lasts 200 s.
    auto startVideoEngine = [this, tempoRatio, videoPrepared]
    {
        if (videoPrepared)
        {
            videoComponent->setExternalClockMode (false);
            videoComponent->setPlaybackSpeed (tempoRatio);
            videoComponent->seek (0.0);
            videoComponent->play();
        }
        songLengthSeconds = videoComponent != nullptr ? videoComponent->getDurationSeconds() / tempoRatio : 0.0;
        songPositionSeconds.store (0.0);
        limiter.requestReset();
        videoEngineActive = true;
        cdgFollowMode = false;
        songPlaying = true;
    };

    // Fallback sizes, used only when there is no device and the host prepared nothing.
    int blockSize = 512;
    double deviceRate = 44100.0;
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        blockSize = device->getCurrentBufferSizeSamples();
        deviceRate = device->getCurrentSampleRate();
    }
    else if (preparedSampleRate > 0.0)
    {
        // Rendered without a device (a host driving the callback itself): use what it prepared.
        blockSize = preparedBlockSize;
        deviceRate = preparedSampleRate;
    }

    // The branches are tried in order and the first match wins, so a multitrack item never uses
    // the transport.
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
            // Without stem settings, file i goes to output channel i, stereo, at 0 dB and unmuted.
            for (int i = 0; i < item.stemFiles.size(); ++i)
                source->addStem (item.stemFiles.getReference (i).getFullPathName(), i, false, 0.0f, false);
        }
        source->prepareToPlay (blockSize, deviceRate);
        source->setTempoRatio (tempoRatio);
        source->seek (0.0);
        source->start();
        songLengthSeconds = source->getLengthSeconds();
        songPositionSeconds.store (0.0);
        limiter.requestReset();
        // Published only after it is prepared and started, so the audio thread never picks up a
        // half-built source.
        std::atomic_store (&multitrackSource, source);
        songPlaying = true;
    }
    else if (audioWithCompanion)
    {
        // The transport is the clock here. The graphics run in external clock mode and follow it.
        if (! attachReaderToTransport (item.path, tempoRatio))
        {
            abandonStart();
            return;
        }
        if (videoPrepared)
        {
            videoComponent->setExternalClockMode (true);
            videoComponent->setPlaybackSpeed (tempoRatio);
            videoComponent->setExternalClockTime (0.0);
            videoComponent->seek (0.0);
            videoComponent->play();
        }
        mainTransport.start();
        songLengthSeconds = mainTransport.getLengthInSeconds();
        songPositionSeconds.store (0.0);
        limiter.requestReset();
        videoFollowHold = {};
        videoEngineActive = false;
        cdgFollowMode = true;
        songPlaying = true;
    }
    else if (item.path.hasFileExtension (".m4a"))
    {
        // The reader has its own decode thread, so the transport needs no read-ahead.
        auto reader = std::make_unique<FFmpegMediaReader> (192000, 102);
        if (! reader->loadFile (item.path) || reader->getSampleRate() <= 0.0)
        {
            abandonStart();
            return;
        }
        // Scaling the rate the transport corrects for speeds up playback: 44100 Hz at 1.1 is
        // treated as 48510 Hz, so it plays 10% faster.
        const double sourceRate = reader->getSampleRate() * tempoRatio;
        // Two channels at least, so the resampler carries a mono source to both sides.
        const int channels = juce::jmax (2, reader->getNumChannels());
        // The member takes ownership before setSource receives the raw pointer, so the reader
        // outlives its use by the transport.
        ffmpegAudioReader = std::move (reader);
        mainTransport.setSource (ffmpegAudioReader.get(), 0, nullptr, sourceRate, channels);
        transportEngineAttached.store (true);
        mainTransport.setPosition (0.0);
        mainTransport.start();
        songLengthSeconds = mainTransport.getLengthInSeconds();
        songPositionSeconds.store (0.0);
        limiter.requestReset();
        songPlaying = true;
    }
    else if (isVideoFile)
    {
        startVideoEngine();
    }
    else if (! cdgExists)
    {
        if (! attachReaderToTransport (item.path, tempoRatio))
        {
            abandonStart();
            return;
        }
        mainTransport.start();
        songLengthSeconds = mainTransport.getLengthInSeconds();
        songPositionSeconds.store (0.0);
        limiter.requestReset();
        songPlaying = true;
    }
    else
    {
        // Only the companion graphics remain, played on their own clock.
        startVideoEngine();
    }

    // Seek to the trimmed start.
    if (songLengthSeconds > 0.0)
    {
        // trimStart is in media seconds; dividing by the ratio gives played seconds. A 30 s trim
        // at 1.2 becomes 25 s, and the graphics get 25 × 1.2 = 30 s back.
        const double start = std::max (item.trimStart, 0.0) / tempoRatio;
        // A trim under a millisecond counts as starting at the top.
        if (start > 0.001)
        {
            // Never seeks past the end of the song.
            const double s = std::min (start, songLengthSeconds);
            if (cdgFollowMode && videoComponent != nullptr)
            {
                setTransportPosition (s);
                videoComponent->setExternalClockTime (s * tempoRatio);
                videoComponent->seek (s * tempoRatio);
                videoComponent->followExternalClock (s * tempoRatio);
                videoComponent->repaint();
            }
            else if (auto mt = std::atomic_load (&multitrackSource))
            {
                mt->seek (s);
            }
            else if (videoEngineActive && videoComponent != nullptr)
            {
                videoComponent->seek (s * tempoRatio);
            }
            else
            {
                setTransportPosition (s);
            }
            // The shifter is reset so state from the top does not carry over into the new
            // position.
            keyTempoShifter.reset();
            songPositionSeconds.store (s);
        }
    }

    updatePauseButton();

    // Events before the trimmed start are not fired at once; the rest are sent when due.
    const double m = std::max (item.trimStart, 0.0);
    auto& playingSong = playlist.getReference (playingIndex); // with the migrated route events
    {
        // Held while the MIDI output state is being marked.
        const juce::ScopedLock sl (midiOutputLock);
        markRouteEventsSentBefore (playingSong, m);
    }
    sendSongStartToOutsideEquipment (playingSong);

    // A start at the top sends the first section's cue; a later start chases the state instead.
    sectionCueTracking.row = playingIndex;
    // The 2 ms nudge makes a section that begins exactly at the start point count as current.
    sectionCueTracking.section = PlaybackTimes::sectionAt (item, m + 0.002);
    // The cue is sent only when starting at the top. A later start relies on
    // chaseMidiStateAtPosition below.
    if (sectionCueTracking.section >= 0 && m <= 0.001)
        if (const int cue = item.sections.getReference (sectionCueTracking.section).cueIndex; cue >= 0)
            sendLightingCue (item, cue, true);
    if (m > 0.001)
        chaseMidiStateAtPosition (playingIndex, m);

    updateTimeDisplay();
    updateSongNotesPanel();

    songLoading.store (false);
}

// Returns false without touching the transport if the file is not regular or has no usable reader.
// It overwrites readerSource, so the old engines must already be detached.
bool MainComponent::attachReaderToTransport (const juce::File& file, double tempoRatio)
{
    // A FIFO or a device in a song's place would block this thread on open.
    if (! isRegularMediaFile (file))
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;

    const double sourceRate = reader->sampleRate * tempoRatio;
    // Two channels at least, so the resampler carries a mono source to both sides.
    const int channels = juce::jmax (2, (int) reader->numChannels);
    // The source takes ownership of the reader and deletes it when the source is destroyed.
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);

    // The read-ahead thread keeps disk reads off the audio thread.
    mainTransport.setSource (readerSource.get(), transportReadAheadSamples, &readAheadThread, sourceRate, channels);
    mainTransport.setPosition (0.0);
    // Flagged only after the source and position are set.
    transportEngineAttached.store (true);
    return true;
}

// Clears the pending seek and the attached flag, and detaches the transport. Then it hands every
// old engine to engineRetirement instead of destroying it here.
void MainComponent::detachAndRetireEngines()
{
    // A seek not yet taken by the audio thread belongs to the song being retired.
    pendingTransportSeekSeconds.store (-1.0);
    transportEngineAttached.store (false);
    // Detaching the source stops the transport at once. Its stop() would wait up to a second
    // for a fade-out block that the callback, silenced while loading, never renders.
    mainTransport.setSource (nullptr, 0, nullptr, 0.0, 2);

    // Swapped atomically, so the audio thread loads either the old source or null, never a torn
    // pointer.
    auto oldMultitrack = std::atomic_exchange (&multitrackSource, std::shared_ptr<MultitrackAudioSource>());
    retireOldPlayers (std::move (readerSource), std::move (ffmpegAudioReader), std::move (oldMultitrack));
}

void MainComponent::retireOldPlayers (std::unique_ptr<juce::AudioFormatReaderSource> oldReaderSource,
                                      std::unique_ptr<FFmpegMediaReader> oldFfmpegReader,
                                      std::shared_ptr<MultitrackAudioSource> oldMultitrack)
{
    engineRetirement.retire (std::move (oldReaderSource), std::move (oldFfmpegReader), std::move (oldMultitrack));
}

// Picks the position source in priority order: the pause point, a pending transport seek, the
// transport, the multitrack source, the video, or the stored value. Shifter latency is removed and
// the result is converted to media seconds: 25 s played minus 0.05 s at ratio 1.2 gives 29.94 s.
// Never negative.
double MainComponent::getSongPositionSeconds() const
{
    double enginePosition = songPositionSeconds.load();
    const double pendingSeek = pendingTransportSeekSeconds.load();
    if (songPaused)
        enginePosition = songPositionSeconds.load(); // where the pause was taken
    else if ((readerSource != nullptr || ffmpegAudioReader != nullptr) && pendingSeek >= 0.0)
        enginePosition = pendingSeek;
    else if (readerSource != nullptr || ffmpegAudioReader != nullptr)
        enginePosition = mainTransport.getCurrentPosition();
    else if (auto mt = std::atomic_load (&multitrackSource))
        enginePosition = mt->getCurrentPositionSeconds();
    else if (videoEngineActive && videoComponent != nullptr)
        enginePosition = videoComponent->getCurrentPositionSeconds();

    return std::max (enginePosition - getShifterLatencySeconds(), 0.0) * songTempoRatio;
}

// Keeps a local copy and publishes the selection for the output routing.
void MainComponent::setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked)
{
    enabledOutputChannels = ticked;
    outputSelection.publish (numOutputs, ticked);
}

bool isVideoFileExtension (const juce::File& file)
{
    return file.hasFileExtension (".mp4;.mov;.mkv;.avi");
}

// A stored EQ design is restored only if it is enabled and designed and its source signature
// matches this item's media. Otherwise the filter is reset.
void MainComponent::restorePerformanceEqForSong (const PlaylistItem& item)
{
    // A stored design applies only to the media it was made from.
    const auto& eq = item.performanceEq;
    if (eq.enabled && eq.designed && eq.designSourceSignature == songMediaSignature (item))
        performanceEqFilter.setState (applyLiveSpaceVenueLayer (eq));
    else
        performanceEqFilter.reset();
}
