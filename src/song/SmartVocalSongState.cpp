/*
 * Clamps and compares the smart-vocal state records, and stores a song's 64 singer channels
 * copy-on-write. Each clampToValidRanges pulls its fields into fixed ranges, and the singer record
 * clamps its own dynamics with the 64-channel limit. SongSingers holds a shared_ptr that stays
 * null while every channel has its defaults. Const reads go through get(), which falls back to one
 * static default array. Every non-const access goes through edit(), which gives this object a
 * private copy first whenever the array is still shared or null.
 */
#include "song/SmartVocalSongState.h"

#include <atomic>

SmartVocalFxParams smartVocalDefaultFxParams()
{
    // The sixteen values fill SmartVocalFxParams in order. A value left out at the end would be
    // zero-initialised by the brace list rather than reported.
    return { 45.0f, 2.2f, 50.0f, 6500.0f, 18.0f, 0.0f, 150.0f, 9000.0f,
             1.0f, 25.0f, 100.0f, 15.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

void DazodSmartVocalSpaceState::clampToValidRanges()
{
    vocalChannel = juce::jlimit (1, 16, vocalChannel);
    parallelChannel = juce::jlimit (1, 16, parallelChannel);
    fxSlot = juce::jlimit (1, 4, fxSlot);
    // Any value outside 1-12 that is not 21 becomes 0. For example, 13 and -2 both become 0, while
    // 21 stays 21.
    if (! ((algorithm >= 1 && algorithm <= 12) || algorithm == 21))
        algorithm = 0;
    sendDb = juce::jlimit (-90.0f, 10.0f, sendDb);
}

bool DazodSmartVocalSpaceState::operator== (const DazodSmartVocalSpaceState& o) const
{
    // Floats are compared with ==, so two states differ on any change in a value, however small.
    return enabled == o.enabled && recallOnPlay == o.recallOnPlay && vocalChannel == o.vocalChannel
        && routingMode == o.routingMode && parallelChannel == o.parallelChannel && fxSlot == o.fxSlot
        && autoChooseEffect == o.autoChooseEffect && autoMayUseDelay == o.autoMayUseDelay
        && autoDelayOnly == o.autoDelayOnly && algorithm == o.algorithm && sendDb == o.sendDb
        && effectParam == o.effectParam && designedForTrack == o.designedForTrack;
}

void DazodSmartVocalDynamicsState::clampToValidRanges (int maxVocalChannel)
{
    // The default limit of 16 serves the song-wide dynamics, and a singer passes 64. Callers must
    // pass at least 1, since jlimit expects lower ≤ upper.
    vocalChannel = juce::jlimit (1, maxVocalChannel, vocalChannel);
    gateThresholdDb = juce::jlimit (-80.0f, 0.0f, gateThresholdDb);
    gateRangeDb = juce::jlimit (3.0f, 60.0f, gateRangeDb);
    gateAttackMs = juce::jlimit (0.0f, 120.0f, gateAttackMs);
    // Hold has a floor of 0.02 ms rather than 0, so a stored 0 comes back as 0.02.
    gateHoldMs = juce::jlimit (0.02f, 2000.0f, gateHoldMs);
    gateReleaseMs = juce::jlimit (5.0f, 4000.0f, gateReleaseMs);
    compressorThresholdDb = juce::jlimit (-60.0f, 0.0f, compressorThresholdDb);
    compressorRatioIndex = juce::jlimit (0, 11, compressorRatioIndex);
    compressorKnee = juce::jlimit (0.0f, 5.0f, compressorKnee);
    compressorMakeupDb = juce::jlimit (0.0f, 24.0f, compressorMakeupDb);
    compressorAttackMs = juce::jlimit (0.0f, 120.0f, compressorAttackMs);
    compressorHoldMs = juce::jlimit (0.02f, 2000.0f, compressorHoldMs);
    compressorReleaseMs = juce::jlimit (4.0f, 4000.0f, compressorReleaseMs);
    compressorMixPercent = juce::jlimit (0.0f, 100.0f, compressorMixPercent);
}

bool DazodSmartVocalDynamicsState::operator== (const DazodSmartVocalDynamicsState& o) const
{
    return enabled == o.enabled && recallOnPlay == o.recallOnPlay && vocalChannel == o.vocalChannel
        && gateEnabled == o.gateEnabled && gateThresholdDb == o.gateThresholdDb
        && gateRangeDb == o.gateRangeDb && gateAttackMs == o.gateAttackMs && gateHoldMs == o.gateHoldMs
        && gateReleaseMs == o.gateReleaseMs && compressorEnabled == o.compressorEnabled
        && compressorThresholdDb == o.compressorThresholdDb && compressorRatioIndex == o.compressorRatioIndex
        && compressorKnee == o.compressorKnee && compressorMakeupDb == o.compressorMakeupDb
        && compressorAttackMs == o.compressorAttackMs && compressorHoldMs == o.compressorHoldMs
        && compressorReleaseMs == o.compressorReleaseMs && compressorMixPercent == o.compressorMixPercent
        && designedForTrack == o.designedForTrack;
}

void DazodSmartVocalFxSlotState::clampToValidRanges()
{
    // A slot's own position runs up to smartVocalNumFxSlots (16), unlike the 1-4 of the song-wide
    // space effect.
    fxSlot = juce::jlimit (1, smartVocalNumFxSlots, fxSlot);
    flow8Preset = juce::jlimit (1, 16, flow8Preset);
    flow8Parameter1Percent = juce::jlimit (0.0f, 100.0f, flow8Parameter1Percent);
    // A negative tempo becomes 0, which means no tempo.
    flow8TempoBpm = juce::jlimit (0.0f, 250.0f, flow8TempoBpm);
}

bool DazodSmartVocalFxSlotState::operator== (const DazodSmartVocalFxSlotState& o) const
{
    // The auto-selection text fields are included, so two slots that differ only in their
    // diagnostics text are unequal.
    return configured == o.configured && enabled == o.enabled && recallOnPlay == o.recallOnPlay
        && fxSlot == o.fxSlot && autoChooseEffect == o.autoChooseEffect
        && autoMayUseDelay == o.autoMayUseDelay && autoDelayOnly == o.autoDelayOnly
        && algorithm == o.algorithm && effectParam == o.effectParam && flow8Preset == o.flow8Preset
        && flow8Parameter1Percent == o.flow8Parameter1Percent && flow8Parameter2B == o.flow8Parameter2B
        && flow8TempoBpm == o.flow8TempoBpm && designedForTrack == o.designedForTrack
        && autoSelectionTargetSummary == o.autoSelectionTargetSummary
        && autoSelectionDiagnostics == o.autoSelectionDiagnostics;
}

std::array<float, smartVocalNumFxSlots> DazodSmartVocalSingerState::makeDefaultSends()
{
    // Every send starts at -60 dB, below smartVocalSendOffDb (-59.95), so all sends of a new
    // singer are off.
    std::array<float, smartVocalNumFxSlots> sends;
    sends.fill (minSendDb);
    return sends;
}

void DazodSmartVocalSingerState::clampToValidRanges()
{
    channel = juce::jlimit (1, smartVocalNumSingers, channel);
    // 0 is kept here and means no profile source. Only values above 64 or below 0 are moved.
    profileSourceChannel = juce::jlimit (0, smartVocalNumSingers, profileSourceChannel);
    parallelChannel = juce::jlimit (1, smartVocalNumSingers, parallelChannel);
    // Passing 64 lets a singer's dynamics name any of the 64 vocal channels, not just 1-16.
    dynamics.clampToValidRanges (smartVocalNumSingers);
    for (auto& s : fxSend)
        s = juce::jlimit (minSendDb, 0.0f, s);
}

bool DazodSmartVocalSingerState::operator== (const DazodSmartVocalSingerState& o) const
{
    return configured == o.configured && channel == o.channel
        && profileSourceChannel == o.profileSourceChannel && routingMode == o.routingMode
        && parallelChannel == o.parallelChannel && dynamics == o.dynamics && fxSend == o.fxSend;
}

void assignFxSlotStates (SmartVocalFxSlots& dest, const SmartVocalFxSlots& source)
{
    // Both arrays have the fixed size smartVocalNumFxSlots, so source[i] is always in range.
    for (size_t i = 0; i < dest.size(); ++i)
        dest[i] = source[i];
}

bool DazodExternalMixerSongState::operator== (const DazodExternalMixerSongState& o) const
{
    // Here singers is a plain array, not SongSingers, so equality walks all 64 records with no
    // pointer shortcut.
    return kind == o.kind && recallOnPlay == o.recallOnPlay && track == o.track && stems == o.stems
        && space == o.space && dynamics == o.dynamics && fxSlots == o.fxSlots && singers == o.singers
        && selectedVocalChannel == o.selectedVocalChannel && selectedFxSlot == o.selectedFxSlot
        && performanceEq == o.performanceEq;
}

//==============================================================================
const SmartVocalSingers& SongSingers::defaults()
{
    // This is a single function-local static, built once on first use, so get() on a null pointer
    // returns a reference that outlives every SongSingers.
    static const SmartVocalSingers singers {};
    return singers;
}

SongSingers& SongSingers::operator= (const SmartVocalSingers& singers)
{
    // The existing array is reused only when no other SongSingers points at it. A null or shared
    // pointer gets a new array, so other songs keep their old channels.
    if (soleOwner())
        *shared = singers;
    else
        shared = std::make_shared<SmartVocalSingers> (singers);
    return *this;
}

SmartVocalSingers& SongSingers::edit()
{
    // A channel about to change gets a copy of its own unless no other song shares it.
    if (shared == nullptr)
        shared = std::make_shared<SmartVocalSingers> (defaults());
    else if (! soleOwner())
        shared = std::make_shared<SmartVocalSingers> (*shared);
    // The reference points into an array this object alone owns right now. Copying this
    // SongSingers shares the array again, so a reference kept past such a copy would write into
    // the copy too.
    return *shared;
}

bool SongSingers::soleOwner() const noexcept
{
    // use_count 1 means no other SongSingers holds the array. A null pointer reports false so that
    // callers allocate instead of writing through it.
    if (shared == nullptr || shared.use_count() != 1)
        return false;
    // A copy released on another thread read the channels before it let go.
    std::atomic_thread_fence (std::memory_order_acquire);
    return true;
}
