#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

#include <functional>
#include <memory>
#include <optional>

class MultitrackAudioSource;

// The builder's audition of an unsaved stem list: its own multitrack source, played through a
// player added to the main device manager next to the show's callback (the show song is
// stopped before it starts). Message thread; the source plays on the device thread.
class MultitrackPreview
{
public:
    // Within this much of the end the audition counts as finished.
    static constexpr double endMarginSeconds = 0.04;

    explicit MultitrackPreview (juce::AudioDeviceManager& deviceManager);
    ~MultitrackPreview();

    // Runs before a preview starts (the builder stops the show song there).
    std::function<void()> onStarting;

    // Any change of the stem list, a path, a mode or an output: back to stopped, rebuilt on
    // the next preview.
    void invalidate();
    // Preview (or Resume): builds the source when needed, from the start once it had ended.
    void play (const juce::Array<StemInfo>& stems);
    void pause();
    void stop();
    // The 30 Hz check: a preview that reached its end stops and goes back to the start.
    // True when it stopped here.
    bool stopAtEnd();

    bool isPlaying() const noexcept { return playing; }
    bool isPaused() const noexcept { return paused; }
    bool needsRebuild() const noexcept { return rebuildNeeded; }

    // Live controls on a built source; nothing while a rebuild is pending.
    void setStemGain (int index, const StemInfo& stem);
    void setStemMute (int index, const StemInfo& stem);
    void setStemSolo (int index, const StemInfo& stem);
    // The stem's level, or none while no built source is there.
    std::optional<float> getStemLevel (int index, const StemInfo& stem) const;

    // The source being auditioned (null when none); tests render it themselves.
    MultitrackAudioSource* getSource() const noexcept { return source.get(); }

private:
    void build (const juce::Array<StemInfo>& stems);
    void clearSource();
    bool atEnd() const;
    static juce::String pathOf (const StemInfo& stem) { return stem.path.getFullPathName(); }

    juce::AudioDeviceManager& deviceManager;
    juce::AudioSourcePlayer player;
    std::unique_ptr<MultitrackAudioSource> source;
    bool playerRegistered = false;
    bool playing = false, paused = false, rebuildNeeded = true;

    JUCE_DECLARE_NON_COPYABLE (MultitrackPreview)
};
