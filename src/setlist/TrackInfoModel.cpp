#include "setlist/TrackInfoModel.h"

namespace
{
// Identifies what a probe read: the song's media (paths, sizes, times) and the file opened.
juce::String getTrackInfoMediaKey (const PlaylistItem& item, const juce::File& formatFile)
{
    return songMediaSignature (item) + "\n" + formatFile.getFullPathName();
}
} // namespace

TrackInfoModel::TrackInfoModel (SetlistModel& setlistToShow, juce::AudioFormatManager& formats)
    : setlist (setlistToShow), formatManager (formats)
{
    setlist.addListener (this);
}

TrackInfoModel::~TrackInfoModel()
{
    setlist.removeListener (this);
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

    // Every earlier probe is stale now: queued ones go, a running one is dropped when it returns.
    const auto generation = ++probeGeneration;
    probePool.removeAllJobs (false, 0);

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
    juce::WeakReference<TrackInfoModel> weakThis (this);
    auto* formats = &formatManager;
    probePool.addJob ([weakThis, formats, file = description.formatFile, mediaKey, song = item.identity.get(), generation]
    {
        const auto format = readTrackInfoAudioFormat (file, *formats);
        juce::MessageManager::callAsync ([weakThis, mediaKey, song, generation, format]
        {
            if (auto* self = weakThis.get())
                self->applyProbeResult (mediaKey, song, generation, format);
        });
    });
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
