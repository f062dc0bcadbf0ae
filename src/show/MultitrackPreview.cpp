/*
 * Holds an audition source built from a stem list, plus the player that feeds that source to the
 * device. build makes a fresh source, adds the player to the device manager once and reapplies
 * solo. play builds lazily when rebuildNeeded is set or no source exists, and invalidate drops the
 * source so the next play rebuilds it. pause, stop and stopAtEnd only move the transport. The live
 * setters and getStemLevel do nothing while a rebuild is pending.
 */
#include "show/MultitrackPreview.h"
#include "media/MultitrackAudioSource.h"

MultitrackPreview::MultitrackPreview (juce::AudioDeviceManager& manager) : deviceManager (manager) {}

MultitrackPreview::~MultitrackPreview()
{
    if (source != nullptr)
    {
        source->stop();
        source->seek (0.0);
    }
    playing = paused = false;
    // The device thread lets go of the source before it goes.
    player.setSource (nullptr);
    // The player is only removed if build ever added it, so a preview that never played touches no
    // device callback.
    if (playerRegistered)
        deviceManager.removeAudioCallback (&player);
    source.reset();
}

void MultitrackPreview::clearSource()
{
    // Detaching before the reset means the player never holds a pointer to a freed source.
    player.setSource (nullptr);
    source.reset();
}

void MultitrackPreview::invalidate()
{
    if (source != nullptr)
    {
        source->stop();
        source->seek (0.0);
    }
    clearSource();
    playing = paused = false;
    // While this is set, the live setters ignore indices that may no longer match the edited list,
    // and play rebuilds.
    rebuildNeeded = true;
}

void MultitrackPreview::build (const juce::Array<StemInfo>& stems)
{
    clearSource();
    // An empty list leaves no source and keeps rebuildNeeded set.
    if (stems.isEmpty())
    {
        rebuildNeeded = true;
        return;
    }

    source = std::make_unique<MultitrackAudioSource>();
    for (const auto& stem : stems)
        source->addStem (pathOf (stem), stem.outputChannel, stem.mono, stem.gainDb, stem.muted);

    // The player is added once for this object's life; later builds only swap the source it plays.
    if (! playerRegistered)
    {
        deviceManager.addAudioCallback (&player);
        playerRegistered = true;
    }
    player.setSource (source.get());

    // Solo is set on the built source stem by stem, by index and path, once every stem has been
    // added.
    for (int i = 0; i < stems.size(); ++i)
        if (stems.getReference (i).soloed)
            source->setStemSolo (i, pathOf (stems.getReference (i)), true);

    rebuildNeeded = false;
    playing = paused = false;
}

bool MultitrackPreview::atEnd() const
{
    // The caller must ensure a source exists, and both callers check first. With a 10 s source the
    // audition counts as ended from 9.96 s; a length of 0 never counts.
    const double length = source->getLengthSeconds();
    return length > 0.0 && source->getCurrentPositionSeconds() >= length - endMarginSeconds;
}

void MultitrackPreview::play (const juce::Array<StemInfo>& stems)
{
    if (stems.isEmpty())
        return;
    // onStarting runs before any build and before playback begins.
    if (onStarting != nullptr)
        onStarting();

    if (rebuildNeeded || source == nullptr)
        build (stems);
    if (source == nullptr)
        return;

    // A finished preview restarts from 0, while a paused one resumes where it stopped.
    if (atEnd())
        source->seek (0.0);
    source->start();
    playing = true;
    paused = false;
}

void MultitrackPreview::pause()
{
    // Pausing when not playing changes nothing, so an earlier paused state stays as it was.
    if (! playing || source == nullptr)
        return;
    source->stop();
    playing = false;
    paused = true;
}

void MultitrackPreview::stop()
{
    if (source != nullptr)
    {
        source->stop();
        source->seek (0.0);
    }
    playing = paused = false;
}

bool MultitrackPreview::stopAtEnd()
{
    // Only a playing preview stops here. A paused one left at its end is rewound by play instead.
    if (! playing || source == nullptr || ! atEnd())
        return false;
    stop();
    return true;
}

void MultitrackPreview::setStemGain (int index, const StemInfo& stem)
{
    // This is skipped while a rebuild is pending, because the next build takes gain, mute and solo
    // from the stem list anyway.
    if (source != nullptr && ! rebuildNeeded)
        source->setStemGain (index, pathOf (stem), stem.gainDb);
}

void MultitrackPreview::setStemMute (int index, const StemInfo& stem)
{
    if (source != nullptr && ! rebuildNeeded)
        source->setStemMute (index, pathOf (stem), stem.muted);
}

void MultitrackPreview::setStemSolo (int index, const StemInfo& stem)
{
    if (source != nullptr && ! rebuildNeeded)
        source->setStemSolo (index, pathOf (stem), stem.soloed);
}

std::optional<float> MultitrackPreview::getStemLevel (int index, const StemInfo& stem) const
{
    if (source == nullptr || rebuildNeeded)
        return std::nullopt;
    return source->getStemLevel (index, pathOf (stem));
}
