#pragma once

#include "common/JuceHeaders.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "song/DazodPerformanceEqState.h"

#include <array>
#include <memory>

constexpr int smartVocalNumFxParams = 16;
constexpr int smartVocalNumFxSlots = 16;
constexpr int smartVocalNumSingers = 64;

using SmartVocalFxParams = std::array<float, smartVocalNumFxParams>;

// Parameters of effect type 0 in real units; the default set of every new design.
SmartVocalFxParams smartVocalDefaultFxParams();

// How a singer's voice feeds the effects; stored in files as its number.
enum class DazodVocalRouting
{
    direct = 0,     // the vocal channel itself
    parallel = 1    // a parallel / gated FX channel
};

// One vocal effect designed for the song as a whole.
struct DazodSmartVocalSpaceState
{
    bool enabled = false;
    bool recallOnPlay = true;
    int vocalChannel = 1;        // 1-16
    DazodVocalRouting routingMode = DazodVocalRouting::direct;
    int parallelChannel = 5;     // 1-16
    int fxSlot = 1;              // 1-4
    bool autoChooseEffect = true;
    bool autoMayUseDelay = false;
    bool autoDelayOnly = false;
    int algorithm = 0;           // XR/MR effect type 0-12 or 21
    float sendDb = -15.0f;       // -90..+10
    SmartVocalFxParams effectParam = smartVocalDefaultFxParams();
    bool designedForTrack = false;

    void clampToValidRanges();
    bool operator== (const DazodSmartVocalSpaceState&) const;
    bool operator!= (const DazodSmartVocalSpaceState& o) const { return ! (*this == o); }
};

// An effect send at or below this level is off.
inline constexpr float smartVocalSendOffDb = -59.95f;

// Gate and compressor of one vocal channel.
struct DazodSmartVocalDynamicsState
{
    bool enabled = false;
    bool recallOnPlay = true;
    int vocalChannel = 1;                 // 1-16
    bool gateEnabled = false;
    float gateThresholdDb = -48.0f;       // -80..0
    float gateRangeDb = 18.0f;            // 3..60
    float gateAttackMs = 5.0f;            // 0..120
    float gateHoldMs = 120.0f;            // 0.02..2000
    float gateReleaseMs = 220.0f;         // 5..4000
    bool compressorEnabled = false;
    float compressorThresholdDb = -20.0f; // -60..0
    int compressorRatioIndex = 3;         // 0..11
    float compressorKnee = 3.0f;          // 0..5
    float compressorMakeupDb = 1.5f;      // 0..24
    float compressorAttackMs = 18.0f;     // 0..120
    float compressorHoldMs = 40.0f;       // 0.02..2000
    float compressorReleaseMs = 180.0f;   // 4..4000
    float compressorMixPercent = 100.0f;  // 0..100
    bool designedForTrack = false;

    // Clamps every field; the channel range differs for a singer's own dynamics, so it is passed in.
    void clampToValidRanges (int maxVocalChannel = 16);
    bool operator== (const DazodSmartVocalDynamicsState&) const;
    bool operator!= (const DazodSmartVocalDynamicsState& o) const { return ! (*this == o); }
};

// One slot of the song's effect rack.
struct DazodSmartVocalFxSlotState
{
    bool configured = false;
    bool enabled = false;
    bool recallOnPlay = true;
    int fxSlot = 1;                       // its own position 1-16
    bool autoChooseEffect = true;
    bool autoMayUseDelay = false;
    bool autoDelayOnly = false;
    int algorithm = 0;                    // kept as stored
    SmartVocalFxParams effectParam = smartVocalDefaultFxParams();
    int flow8Preset = 1;                  // 1-16
    float flow8Parameter1Percent = 50.0f; // 0..100
    bool flow8Parameter2B = false;
    float flow8TempoBpm = 0.0f;           // 0 = none, at most 250
    bool designedForTrack = false;
    juce::String autoSelectionTargetSummary;
    juce::String autoSelectionDiagnostics;

    void clampToValidRanges();
    bool operator== (const DazodSmartVocalFxSlotState&) const;
    bool operator!= (const DazodSmartVocalFxSlotState& o) const { return ! (*this == o); }
};

// One of the song's 64 vocal channels.
struct DazodSmartVocalSingerState
{
    static constexpr float minSendDb = -60.0f;

    bool configured = false;
    int channel = 1;                      // its own position 1-64
    int profileSourceChannel = 0;         // 0 none, else 1-64
    DazodVocalRouting routingMode = DazodVocalRouting::direct;
    int parallelChannel = 5;              // 1-64
    DazodSmartVocalDynamicsState dynamics;
    std::array<float, smartVocalNumFxSlots> fxSend = makeDefaultSends();

    void clampToValidRanges();
    bool operator== (const DazodSmartVocalSingerState&) const;
    bool operator!= (const DazodSmartVocalSingerState& o) const { return ! (*this == o); }

private:
    static std::array<float, smartVocalNumFxSlots> makeDefaultSends();
};

using SmartVocalFxSlots = std::array<DazodSmartVocalFxSlotState, smartVocalNumFxSlots>;
using SmartVocalSingers = std::array<DazodSmartVocalSingerState, smartVocalNumSingers>;

// A song's 64 vocal channels, shared by copies of the song until one of them changes a
// channel: songs are copied whole for saves and edits, and most never set a singer.
// Not thread-safe for one object; copies may live on other threads.
class SongSingers
{
public:
    SongSingers() = default;
    SongSingers (const SmartVocalSingers& singers) { *this = singers; }
    SongSingers& operator= (const SmartVocalSingers& singers);

    const SmartVocalSingers& get() const noexcept { return shared != nullptr ? *shared : defaults(); }
    operator const SmartVocalSingers&() const noexcept { return get(); }

    const DazodSmartVocalSingerState& operator[] (size_t i) const noexcept { return get()[i]; }
    DazodSmartVocalSingerState& operator[] (size_t i) { return edit()[i]; }

    SmartVocalSingers::const_iterator begin() const noexcept { return get().begin(); }
    SmartVocalSingers::const_iterator end() const noexcept { return get().end(); }
    SmartVocalSingers::iterator begin() { return edit().begin(); }
    SmartVocalSingers::iterator end() { return edit().end(); }
    static constexpr size_t size() noexcept { return (size_t) smartVocalNumSingers; }

    // Every channel back to its defaults, without a copy of its own.
    void resetToDefaults() noexcept { shared.reset(); }

    bool operator== (const SongSingers& o) const { return shared == o.shared || get() == o.get(); }
    bool operator!= (const SongSingers& o) const { return ! (*this == o); }

private:
    std::shared_ptr<SmartVocalSingers> shared;   // null: all defaults

    static const SmartVocalSingers& defaults();
    SmartVocalSingers& edit();
    bool soleOwner() const noexcept;
};

// Element-wise assignment of a whole effect rack.
void assignFxSlotStates (SmartVocalFxSlots& dest, const SmartVocalFxSlots& source);

// The mixer family of a song's recall; stored in files as its number.
enum class DazodExternalMixerKind
{
    none = 0,
    xair = 1,    // Midas MR / Behringer XR over OSC on UDP
    flow8 = 2    // Behringer FLOW 8 over USB MIDI
};

// Everything one song asks of the external mixer. Built from a song record
// (buildExternalMixerSongState) rather than default-constructed on its own.
struct DazodExternalMixerSongState
{
    DazodExternalMixerKind kind = DazodExternalMixerKind::none;
    bool recallOnPlay = false;
    DazodExternalMixerChannelRecall track;
    juce::Array<DazodExternalMixerChannelRecall> stems;
    DazodSmartVocalSpaceState space;
    DazodSmartVocalDynamicsState dynamics;
    SmartVocalFxSlots fxSlots;
    SmartVocalSingers singers;
    int selectedVocalChannel = 1;         // 1-64
    int selectedFxSlot = 1;               // 1-16
    DazodPerformanceEqState performanceEq;

    bool operator== (const DazodExternalMixerSongState&) const;
    bool operator!= (const DazodExternalMixerSongState& o) const { return ! (*this == o); }
};
