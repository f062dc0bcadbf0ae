#pragma once

#include "song/SmartVocalSongState.h"

#include <array>

// Which smart vocal controls a mixer kind makes usable: the window reads its boxes and flags,
// this decides, the window applies. The effect parameter rows and the dynamics controls are
// refined afterwards by their own rules.
struct MixerKindEnablementInputs
{
    DazodExternalMixerKind kind = DazodExternalMixerKind::none;
    bool useGlobalRackForSong = false;      // "Use Global FX Rack for this song"
    int routingId = 1;                      // "ROUTING": 2 is "Parallel / gated FX channel"
    int singerProfileId = 0;                // "SINGER / PROFILE"
    bool voiceCaptureRunning = false;
    bool captureInputOpen = false;
    bool acappellaImportRunning = false;
    // The other measurements that hold the mixer's analyser or the window's one input.
    bool venueCalibrationRunning = false;
    bool autoGainRunning = false;
    bool singerSetupPageOnItsOwn = false;   // not as the singer panel of the SMART VOCAL page
};

struct MixerKindEnablement
{
    bool useGlobalRackToggle = false, singerProfileBox = false, advancedFxButton = false, viewFxSummaryButton = false;
    bool recallGlobalRackToggle = false;
    bool micInputBox = false, vocalChannelBox = false, routingBox = false, singerUseGlobalRackToggle = false;
    bool vocalProfileBox = false;
    bool fxFeedBox = false;
    bool fxRackSlotBox = false, smartEffectBox = false, fxParameterSliders = false, applyCurrentFxSlot = false;
    std::array<bool, 4> slotChoiceBoxes {};
    bool sendSlider = false;                // " dB SEND": never
    bool designGlobalRack = false, autoSetSends = false;
    bool createProfile = false, importAcappella = false;
};

MixerKindEnablement mixerKindEnablement (const MixerKindEnablementInputs& in);

// Why a voice capture may not start now: a venue measurement, AUTO VOCAL GAIN or an a cappella
// import holds the mixer's analyser, the window's one input or the singer. Empty when none does
// (a capture already running is no reason to say anything: the press is simply not taken).
juce::String voiceCaptureBusyText (const MixerKindEnablementInputs& in);
