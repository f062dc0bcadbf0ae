#pragma once

#include "common/JuceHeaders.h"
#include "setlist/SetlistModel.h"
#include "setlist/TrackInfo.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class WorkerThread;

// The TRACK INFO data of the selected song: seven texts and the track tooltips. The sample
// rate and channels come from a probe on a thread of its own, one probe at a time; only the
// newest probe counts, and its result is dropped unless the row it was made for, with the same
// media, is still the selected one. Message thread only, apart from the probe.
//
// A probe may be stuck in a read that never returns (a share that stopped answering): the
// shut-down waits for it only within its bound and then lets it go. The probe holds shares of
// what it reads with, never the model.
//
// It follows the setlist itself: a new selection, an edit of the selected song, and rows that
// moved, came or went recompute the texts, and its listeners (the panel) hear it.
class TrackInfoModel : private SetlistModel::Listener
{
public:
    // The probes open files with `formats` (fully registered; no one else changes it).
    TrackInfoModel (SetlistModel& setlistToShow, std::shared_ptr<juce::AudioFormatManager> formats);
    ~TrackInfoModel() override;   // shuts down (below) if nothing did before

    // At quit: drops the waiting probe and stops the running one within boundMs; one that
    // overruns is let go, and what it finds later is never delivered. False when it was let go.
    bool shutdown (int boundMs = probeStopBoundMs);
    static constexpr int probeStopBoundMs = 2000;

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
    // Probes running, or waiting for the running one, whose result has not come back yet.
    int getNumProbesQueued() const noexcept { return (probeThread != nullptr ? 1 : 0) + (waitingProbe.has_value() ? 1 : 0); }

private:
    SetlistModel& setlist;
    juce::ListenerList<Listener> listeners;

    void recompute();
    void setlistChanged (const SetlistChange& change) override;
    void setlistSelectionChanged (int lastRowSelected) override;
    std::shared_ptr<juce::AudioFormatManager> formatManager;

    juce::StringArray texts { "Select a track", "-", "-", "-", "-", "-", "-" };
    juce::String songTooltip, selectedSongTooltip;

    // The probe's result is kept under its song's media key, so refreshing the same song
    // shows its format at once; a result for any other song than the selected one is dropped.
    struct ProbeResult { juce::String mediaKey; TrackInfoAudioFormat format; };
    ProbeResult lastProbe;
    juce::uint32 probeGeneration = 0;

    struct ProbeRequest
    {
        juce::File file;
        juce::String mediaKey;
        juce::uint64 song = 0;
        juce::uint32 generation = 0;
    };
    std::unique_ptr<WorkerThread> probeThread;
    std::optional<ProbeRequest> waitingProbe;
    // Set at the shut-down: a probe let go then posts nothing when it returns.
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>> (false);

    void startProbe (ProbeRequest request);
    void probeReturned (const ProbeRequest& request, const TrackInfoAudioFormat& format);
    void applyProbeResult (const juce::String& mediaKey, juce::uint64 song, juce::uint32 generation,
                           const TrackInfoAudioFormat& format);

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrackInfoModel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackInfoModel)
};
