#pragma once

#include "settings/GlobalMixerSettings.h"
#include "settings/LiveSpaceSettings.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "song/SmartVocalSongState.h"
#include "song/XAirFxCatalogue.h"

#include <initializer_list>

// A fixed whole-song analysis and singers for the smart vocal design tests.
namespace SmartVocalDesignFixtures
{
inline DazodSpectralProfile bands (float b1, float b2, float b3, float b4, float b5)
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { b1, b2, b3, b4, b5 };
    return p;
}

// Complete: loudness, programme scores, bed and programme bands; 120 BPM.
inline DazodExternalMixerAnalysis completeAnalysis (float bpm = 120.0f, bool tempoValid = true)
{
    DazodExternalMixerAnalysis a;
    a.loudnessValid = a.peakValid = true;
    a.integratedLufs = -12.0f;
    a.peakDb = -1.0f;
    a.tempoValid = tempoValid;
    a.bpm = bpm;
    a.gridValid = tempoValid;
    a.gridBpm = bpm;
    a.tempoConfidence = 0.8f;
    a.programmeScoresValid = true;
    a.transient = 0.55f;
    a.movement = 0.4f;
    a.stereoSpread = 0.7f;
    a.sustain = 0.5f;
    a.programmeBands = bands (0.2f, 0.25f, 0.25f, 0.2f, 0.1f);
    a.bedValid = true;
    a.bedBands = bands (0.3f, 0.3f, 0.2f, 0.15f, 0.05f);
    a.bedVocalResistance = 0.3f;
    a.stereoLayout = 2;
    return a;
}

// A saved singer with a whole voice and its band captures.
inline DazodSingerProfile singerProfile (const juce::String& name, int channel, float tilt)
{
    DazodSingerProfile p;
    p.configured = true;
    p.channel = channel;
    p.name = name;
    p.mixerSetupConfigured = true;
    p.voice = bands (0.1f + tilt, 0.3f, 0.3f - tilt, 0.2f, 0.1f);
    p.voiceLow = bands (0.4f, 0.3f, 0.15f, 0.1f, 0.05f);
    p.voiceMid = bands (0.1f, 0.4f, 0.3f, 0.15f, 0.05f);
    p.voiceHigh = bands (0.05f, 0.15f, 0.3f, 0.3f, 0.2f);
    return p;
}

// The settings with a ready default singer: the profile on channel 1, its XR/MR set-up on the
// global rack with the first two effects in use (what the Smart FX batch runs on).
inline DazodExternalMixerGlobalSettings withReadyDefaultSinger (DazodExternalMixerGlobalSettings global, const juce::String& name)
{
    global.defaultSingerConfigured = true;
    global.defaultSingerChannel = 1;
    global.singers[0] = singerProfile (name, 1, 0.0f);
    auto& setup = global.singers[0].mixerSetups[0];
    setup.configured = true;
    setup.useGlobalFxRack = true;
    setup.fxUse = { true, true, false, false };
    return global;
}

// The first rack slots in use, one per type, each with its chosen XR/MR effect at its defaults.
inline void useChosenEffects (DazodExternalMixerSongState& song, std::initializer_list<int> types)
{
    int n = 1;
    for (const int type : types)
    {
        auto& slot = song.fxSlots[(size_t) n - 1];
        slot.configured = slot.enabled = true;
        slot.fxSlot = n++;
        slot.autoChooseEffect = false;
        slot.algorithm = type;
        slot.effectParam = xairFxDefaultParameters (type);
    }
}

// Measured venues "Venue 0" ... of rising decay, each from three claps.
inline void addMeasuredVenues (DazodLiveSpaceSettings& settings, int count)
{
    for (int i = 0; i < count; ++i)
    {
        DazodLiveSpaceVenue v;
        v.name = "Venue " + juce::String (i);
        v.measured = true;
        v.estimatedRt60Seconds = 0.6f + 0.1f * (float) i;
        v.clapCount = 3;
        v.confidence = 0.8f;
        settings.venues.add (v);
    }
}

// A live venue with a trim, so reverb and delay sends are both compensated (and differently).
inline DazodLiveSpaceSettings liveVenue()
{
    DazodLiveSpaceSettings s;
    s.enabled = true;
    s.activeBuiltInId = 7;
    s.audienceLoadId = 4;
    s.furnishingId = 1;
    s.manualTrimDb = 4.0f;
    return s;
}
} // namespace SmartVocalDesignFixtures
