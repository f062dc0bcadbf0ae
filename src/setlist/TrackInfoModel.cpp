#include "setlist/TrackInfoModel.h"
#include "common/WorkerThread.h"

namespace
{
// Identifies what a probe read: the song's media (paths, sizes, times) and the file opened.
juce::String getTrackInfoMediaKey (const PlaylistItem& item, const juce::File& formatFile)
{
    return songMediaSignature (item) + "\n" + formatFile.getFullPathName();
}
} // namespace

TrackInfoModel::TrackInfoModel (SetlistModel& setlistToShow, std::shared_ptr<juce::AudioFormatManager> formats)
    : setlist (setlistToShow), formatManager (std::move (formats))
{
    jassert (formatManager != nullptr);
    setlist.addListener (this);
}

TrackInfoModel::~TrackInfoModel()
{
    setlist.removeListener (this);
    shutdown();
}

bool TrackInfoModel::shutdown (int boundMs)
{
    closed->store (true);
    waitingProbe.reset();
    if (probeThread == nullptr)
        return true;

    const bool stopped = probeThread->stopAndJoin (boundMs);
    probeThread.reset();
    return stopped;
}

void TrackInfoModel::setlistChanged (const SetlistChange& change)
{
    // An edit of another song than the selected one changes nothing shown here.
    if (change.kind == SetlistChange::Kind::song && change.row != setlist.getSelectedRow())
        return;
    update();
}

void TrackInfoModel::setlistSelectionChanged (int)
{
    update();
}

void TrackInfoModel::update()
{
    recompute();
    listeners.call ([] (Listener& l) { l.trackInfoChanged(); });
}

void TrackInfoModel::recompute()
{
    texts = makeEmptyTrackInfoTexts();
    songTooltip = texts[trackInfoSong];
    selectedSongTooltip = {};

    // Every earlier probe is stale now: a waiting one goes, a running one is asked to stop and
    // its result is dropped when it returns.
    const auto generation = ++probeGeneration;
    waitingProbe.reset();
    if (probeThread != nullptr)
        probeThread->signalStop();

    const int row = setlist.getSelectedRow();
    if (row < 0)
        return;

    const auto& item = setlist.getItems().getReference (row);
    const auto description = describeTrackInfo (item, [this] (NamedMidiRouteKind kind, const juce::String& id) -> const NamedMidiRoute*
    {
        return findRoute != nullptr ? findRoute (kind, id) : nullptr;
    });

    texts = description.texts;
    if (description.formatFile.getFullPathName().isEmpty())
        return;

    songTooltip = description.tooltip;
    selectedSongTooltip = description.tooltip;

    const auto mediaKey = getTrackInfoMediaKey (item, description.formatFile);
    if (mediaKey == lastProbe.mediaKey)
    {
        texts.set (trackInfoSampleRate, lastProbe.format.sampleRate);
        texts.set (trackInfoChannels, lastProbe.format.channels);
        return;
    }

    // Opening media can take long (slow drives, large videos): never on this thread.
    ProbeRequest request { description.formatFile, mediaKey, item.identity.get(), generation };
    if (probeThread != nullptr || closed->load())
        waitingProbe = std::move (request);
    else
        startProbe (std::move (request));
}

void TrackInfoModel::startProbe (ProbeRequest request)
{
    juce::WeakReference<TrackInfoModel> weakThis (this);
    probeThread = std::make_unique<WorkerThread> ("Dazod Track Info Probe", WorkerThread::Overrun::letGo,
                                                  [weakThis, formats = formatManager, closedFlag = closed, request]
    {
        const auto format = readTrackInfoAudioFormat (request.file, *formats);
        if (closedFlag->load())
            return;
        // Posted even when the probe was asked to stop: the model starts the waiting one then.
        juce::MessageManager::callAsync ([weakThis, request, format]
        {
            if (auto* self = weakThis.get())
                self->probeReturned (request, format);
        });
    });
    probeThread->start();
}

void TrackInfoModel::probeReturned (const ProbeRequest& request, const TrackInfoAudioFormat& format)
{
    // The body has posted this as its last step: the join is a matter of moments.
    probeThread.reset();
    applyProbeResult (request.mediaKey, request.song, request.generation, format);

    if (waitingProbe.has_value() && ! closed->load())
    {
        auto next = std::move (*waitingProbe);
        waitingProbe.reset();
        startProbe (std::move (next));
    }
}

void TrackInfoModel::applyProbeResult (const juce::String& mediaKey, juce::uint64 song, juce::uint32 generation,
                                       const TrackInfoAudioFormat& format)
{
    if (generation != probeGeneration)
        return;

    const int selected = setlist.getSelectedRow();
    if (selected < 0)
        return;
    // The row probed, still with the media probed: another row of the same media is another song.
    const auto& selectedSong = setlist.getItems().getReference (selected);
    if (selectedSong.identity.get() != song
        || getTrackInfoMediaKey (selectedSong, getTrackInfoFormatFile (selectedSong)) != mediaKey)
        return;

    lastProbe = { mediaKey, format };
    texts.set (trackInfoSampleRate, format.sampleRate);
    texts.set (trackInfoChannels, format.channels);
    if (onProbeResult != nullptr)
        onProbeResult();
}
