#pragma once

#include "common/JuceHeaders.h"
#include "settings/GlobalMixerSettings.h"
#include "settings/LiveSpaceSettings.h"
#include "song/SmartVocalSongState.h"
#include "mixersession/MixerWorkingState.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "smartvocal/PlaylistEqOutcome.h"

#include <array>
#include <functional>
#include <optional>
#include <type_traits>

// The host's store of the Live Space settings: true when they were written. A store that
// answers nothing counts as written.
class LiveSpaceStore
{
public:
    LiveSpaceStore() = default;
    LiveSpaceStore (std::nullptr_t) {}

    template <typename Store, typename = std::enable_if_t<std::is_invocable_v<Store&, const DazodLiveSpaceSettings&>
                                                          && ! std::is_same_v<std::decay_t<Store>, LiveSpaceStore>>>
    LiveSpaceStore (Store store)
    {
        if constexpr (std::is_constructible_v<bool, const Store&> && ! std::is_pointer_v<Store>)
            if (! static_cast<bool> (store))
                return;
        if constexpr (std::is_void_v<std::invoke_result_t<Store&, const DazodLiveSpaceSettings&>>)
            save = [store = std::move (store)] (const DazodLiveSpaceSettings& s) mutable { store (s); return true; };
        else
            save = [store = std::move (store)] (const DazodLiveSpaceSettings& s) mutable { return (bool) store (s); };
    }

    bool operator() (const DazodLiveSpaceSettings& settings) const { return save == nullptr || save (settings); }
    explicit operator bool() const noexcept { return save != nullptr; }
    friend bool operator== (const LiveSpaceStore& s, std::nullptr_t) noexcept { return s.save == nullptr; }
    friend bool operator!= (const LiveSpaceStore& s, std::nullptr_t) noexcept { return s.save != nullptr; }

private:
    std::function<bool (const DazodLiveSpaceSettings&)> save;
};

// What the mixer setup window hands back to the host, in the order the window stores them. Any
// of them may be empty: the window then does nothing where it would call it.
struct MixerWindowCallbacks
{
    using AnalysisReceiver = std::function<void (DazodExternalMixerAnalysis)>;
    using VocalFileReceiver = std::function<void (juce::Result, DazodSpectralProfile)>;
    using PlaylistEqReceiver = std::function<void (const PlaylistEqOutcome&)>;

    std::function<juce::Result (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool sendToMixer)> commitSongState;
    std::function<void (AnalysisReceiver)> requestSongAnalysis;
    std::function<void (const juce::File&, VocalFileReceiver)> analyseVocalFile;
    std::function<void (bool play)> testPlaySong;
    std::function<void (const DazodPerformanceEqState&, bool onlyNewOrUnoptimised, PlaylistEqReceiver)> optimisePlaylistEq;
    LiveSpaceStore onLiveSpaceChanged;
};

// What the mixer setup window holds beside its session and its pages: the callbacks and the
// window's own selections. Plain data, message thread.
struct MixerWindowState
{
    MixerWindowCallbacks callbacks;

    // Selections
    bool refreshingControls = false;

    // A voice capture running.
    bool voiceCaptureRunning = false;
};

// Raises the window's loading flag for a scope, so control callbacks can tell a load from an
// edit, and puts back what it was.
struct RefreshingControls
{
    explicit RefreshingControls (bool& f) : flag (f), previous (f) { flag = true; }
    ~RefreshingControls() { flag = previous; }
    bool& flag;
    const bool previous;
    JUCE_DECLARE_NON_COPYABLE (RefreshingControls)
};

// The window's "Audio intelligence: " line for an analysis record.
juce::String describeAudioIntelligence (const DazodExternalMixerAnalysis& analysis, bool analysing, bool multitrack);

inline const juce::String analysingWholeSongText { "Audio intelligence: analysing whole song - LUFS + peak + BPM + tonal/dynamics + sustain..." };
