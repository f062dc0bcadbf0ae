#include "app/MainComponent.h"

namespace
{
// Identifies what a probe read: the song's media (paths, sizes, times) and the file opened.
juce::String getTrackInfoMediaKey (const PlaylistItem& item, const juce::File& formatFile)
{
    return songMediaSignature (item) + "\n" + formatFile.getFullPathName();
}
} // namespace

void MainComponent::updateTrackInfoPanel()
{
    trackInfoTexts = makeEmptyTrackInfoTexts();
    trackInfoTooltipLabel.setTooltip (trackInfoTexts[trackInfoSong]);
    playStateLabel.setTooltip ({});

    // Every earlier probe is stale now: queued ones go, a running one is dropped when it returns.
    const auto generation = ++trackInfoProbeGeneration;
    trackInfoProbePool.removeAllJobs (false, 0);

    if (const int row = getSelectedRow(); row >= 0)
    {
        const auto& item = playlist.getReference (row);
        const auto& routes = midi.getRoutes();
        const std::vector<NamedMidiRoute>* routeLists[] = { &routes.inputs, &routes.outputs,
                                                            &routes.notes, &routes.lighting };
        const auto description = describeTrackInfo (item, [&routeLists] (int kind, const juce::String& id) -> const NamedMidiRoute*
        {
            if (! juce::isPositiveAndBelow (kind, 4))
                return nullptr;
            for (const auto& route : *routeLists[kind])
                if (route.id == id)
                    return &route;
            return nullptr;
        });

        trackInfoTexts = description.texts;

        if (description.formatFile.getFullPathName().isNotEmpty())
        {
            trackInfoTooltipLabel.setTooltip (description.tooltip);
            playStateLabel.setTooltip (description.tooltip);

            const auto mediaKey = getTrackInfoMediaKey (item, description.formatFile);
            if (mediaKey == lastTrackInfoProbe.mediaKey)
            {
                trackInfoTexts.set (trackInfoSampleRate, lastTrackInfoProbe.format.sampleRate);
                trackInfoTexts.set (trackInfoChannels, lastTrackInfoProbe.format.channels);
            }
            else
            {
                // Opening media can take long (slow drives, large videos): never on this thread.
                juce::WeakReference<MainComponent> weakThis (this);
                auto* formats = &formatManager;
                trackInfoProbePool.addJob ([weakThis, formats, file = description.formatFile, mediaKey, generation]
                {
                    const auto format = readTrackInfoAudioFormat (file, *formats);
                    juce::MessageManager::callAsync ([weakThis, mediaKey, generation, format]
                    {
                        auto* self = weakThis.get();
                        if (self == nullptr || generation != self->trackInfoProbeGeneration)
                            return;

                        const int selected = self->getSelectedRow();
                        if (selected < 0)
                            return;
                        const auto& song = self->playlist.getReference (selected);
                        if (getTrackInfoMediaKey (song, getTrackInfoFormatFile (song)) != mediaKey)
                            return;

                        self->lastTrackInfoProbe = { mediaKey, format };
                        self->trackInfoTexts.set (trackInfoSampleRate, format.sampleRate);
                        self->trackInfoTexts.set (trackInfoChannels, format.channels);
                        self->repaint (self->trackInfoPanelArea);
                    });
                });
            }
        }
    }

    repaint (trackInfoPanelArea);
}
