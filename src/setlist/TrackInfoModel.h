#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "setlist/SetlistModel.h"
#include "setlist/TrackInfo.h"

#include <functional>

// The TRACK INFO data of the selected song: seven texts and the track tooltips. The sample
// rate and channels come from a probe on a pool thread; only the newest probe counts, and its
// result is dropped unless the row it was made for, with the same media, is still the selected
// one. Message thread only, apart from the probe job.
//
// It follows the setlist itself: a new selection, an edit of the selected song, and rows that
// moved, came or went recompute the texts, and its listeners (the panel) hear it.
class TrackInfoModel : private SetlistModel::Listener
{
public:
    // The probe's jobs read `formats`: it must outlive this model and be fully registered.
    TrackInfoModel (SetlistModel& setlistToShow, juce::AudioFormatManager& formats);
    ~TrackInfoModel() override;

    struct Listener
    {
        virtual ~Listener() = default;
        // The texts or tooltips were recomputed.
        virtual void trackInfoChanged() = 0;
    };
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // The named route lists the MIDI texts name (set by the root).
    NamedMidiRouteLookup findRoute;

    // A probe result filled in the sample rate and channels.
    std::function<void()> onProbeResult;

    // Recomputes everything for the selected row and tells the listeners; earlier probes become
    // stale. The setlist's changes call it; others call it for what the songs do not hold (the
    // named routes the texts name, the playing state).
    void update();

    const juce::StringArray& getTexts() const noexcept { return texts; }
    // The tooltip over the Song row, and the one of the selected-song label (empty without media).
    const juce::String& getSongTooltip() const noexcept { return songTooltip; }
    const juce::String& getSelectedSongTooltip() const noexcept { return selectedSongTooltip; }
    int getNumProbesQueued() const { return probePool.getNumJobs(); }

private:
    SetlistModel& setlist;
    juce::ListenerList<Listener> listeners;

    void recompute();
    void setlistChanged (const SetlistChange& change) override;
    void setlistSelectionChanged (int lastRowSelected) override;
    juce::AudioFormatManager& formatManager;

    juce::StringArray texts { "Select a track", "-", "-", "-", "-", "-", "-" };
    juce::String songTooltip, selectedSongTooltip;

    // The probe's result is kept under its song's media key, so refreshing the same song
    // shows its format at once; a result for any other song than the selected one is dropped.
    struct ProbeResult { juce::String mediaKey; TrackInfoAudioFormat format; };
    ProbeResult lastProbe;
    juce::uint32 probeGeneration = 0;
    JobPool probePool { 1 };

    void applyProbeResult (const juce::String& mediaKey, juce::uint64 song, juce::uint32 generation,
                           const TrackInfoAudioFormat& format);

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrackInfoModel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackInfoModel)
};
