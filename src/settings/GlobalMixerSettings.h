#pragma once

#include "common/JuceHeaders.h"
#include "settings/DazodSpectralProfile.h"
#include "song/SmartVocalSongState.h"

#include <array>

// The voice captures of a singer are spectral profiles.
using DazodVoiceBandProfile = DazodSpectralProfile;

constexpr int numSingerProfiles = 64;
constexpr int numSingerMixerSetups = 7; // one per mixer model index 0..6
constexpr int numSingerFxSlots = 4;

// How one singer is wired on one mixer model.
struct DazodSingerMixerSetup
{
    bool configured = false;
    int micInputChannel = 1;
    int dynamicsChannel = 1;
    DazodVocalRouting routingMode = DazodVocalRouting::direct;
    int parallelChannel = 5;
    bool gateEnabled = false;
    bool compressorEnabled = false;
    bool dynamicsRecall = true;
    bool useGlobalFxRack = true;
    std::array<bool, numSingerFxSlots> fxUse{};
    std::array<float, numSingerFxSlots> fxSendDb{-18.0f, -18.0f, -18.0f, -18.0f};
};

// One reusable singer; the profile at position n - 1 is singer channel n.
struct DazodSingerProfile
{
    bool configured = false;
    int channel = 1;
    juce::String name;
    bool mixerSetupConfigured = false;
    DazodVocalRouting defaultRoutingMode = DazodVocalRouting::direct;
    int defaultParallelChannel = 5;
    bool defaultGateEnabled = false;
    bool defaultCompressorEnabled = false;
    bool defaultDynamicsRecall = true;
    std::array<DazodSingerMixerSetup, numSingerMixerSetups> mixerSetups{};
    DazodVoiceBandProfile voiceLow, voiceMid, voiceHigh, voice;
    bool levelProfileValid = false;
    float calibratedGainDb = 0.0f;
    float performancePeakDb = -10.0f;
    float performanceRmsDb = -22.0f;
    float noiseFloorDb = -70.0f;
    float preferredVocalLeadDb = 4.0f;
};

// What is reusable across songs: the mixer address, the FLOW 8 output, the single-voice
// profile of earlier versions and the 64 singer profiles.
struct DazodExternalMixerGlobalSettings
{
    juce::String xairHost;
    int xairPort = 10024;
    juce::String lastXAirModel;
    bool defaultSingerConfigured = false;
    int defaultSingerChannel = 1;
    juce::String flow8MidiIdentifier;
    juce::String flow8MidiName;
    juce::String voiceProfileName{"Main Vocal"};
    DazodVoiceBandProfile voiceLow, voiceMid, voiceHigh, voice;
    bool levelProfileValid = false;
    int levelChannel = 1;
    float calibratedGainDb = 0.0f;
    float performancePeakDb = -10.0f;
    float performanceRmsDb = -22.0f;
    float noiseFloorDb = -70.0f;
    float preferredVocalLeadDb = 4.0f;
    std::array<DazodSingerProfile, numSingerProfiles> singers{};
};

// The SMART_VOCAL_SINGER_PROFILES document of the configured singers, in channel order.
juce::String writeSingerProfilesXml (const DazodExternalMixerGlobalSettings& settings);

struct SingerProfilesReadResult
{
    bool documentValid = false; // the text parsed with the right root (whole or in part)
    bool readWhole = true;      // false: damaged, cut, over a cap or a profile not placed; writing it back would lose the rest
    bool overCap = false;       // more SINGER elements than there are profiles
    int singersRead = 0;        // SINGER elements taken
    int singersNotPlaced = 0;   // SINGER elements that lost their profile to another element
};

// Fills the singer profiles named by the document. Two SINGER elements with one channel fill it
// with the one that names it exactly (a whole number 1..64) over one whose channel was read
// leniently or clamped, else with the later one; the other is a profile not placed, and the
// document is then not read whole. An unreadable document changes nothing; a damaged one gives
// the complete singers before the damage, and one with more SINGER elements than there are
// profiles gives the first numSingerProfiles of them.
SingerProfilesReadResult readSingerProfilesXml (const juce::String& text, DazodExternalMixerGlobalSettings& settings);

// Settings written before singer profiles existed kept one voice in the global fields.
// Copies it into the singer at the level channel when that voice holds data. Returns
// whether a singer was made.
bool seedSingerFromSingleVoice (DazodExternalMixerGlobalSettings& settings);

// A default singer whose profile is not configured is no default singer.
void dropUnconfiguredDefaultSinger (DazodExternalMixerGlobalSettings& settings);
