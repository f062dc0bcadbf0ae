#pragma once

#include "song/SmartVocalSongState.h"
#include "song/XAirFxCatalogue.h"
#include "settings/LiveSpaceSettings.h"

#include <atomic>
#include <initializer_list>

// How a song's effect design is adapted to tonight's venue on its way to the mixer. The song
// keeps its own design; only what is sent is translated. Pure (apart from reading the wet EQ
// preset below); any thread.

// The REVERB EQ - WET ONLY choice, 1 (neutral) .. 6; process-wide and never saved.
extern std::atomic<int> reverbWetEqPreset;

// The send compensation of the venue in dB: the venue's delay compensation plus 0.72 of the
// LIVE SPACE TRIM for a delay, its reverb compensation plus the whole trim otherwise; 0 when
// Live Space is off.
float liveSpaceSendCompensationDb (const DazodLiveSpaceSettings& liveSpace, bool isDelay);

// -60 (off) at or below -59.95 dB; otherwise the send plus the compensation for a delay
// (types 10-12) or a reverb, within -60..0 dB.
float liveSpaceAdjustedXAirSendDb (const DazodLiveSpaceSettings& liveSpace, int xairFxType, float sendDb);

// The same for a FLOW 8 effect: role 2 (its second engine) is the delay.
float liveSpaceAdjustedSendDb (const DazodLiveSpaceSettings& liveSpace, int role, float sendDb);

// True when the parameter name, lower-cased with "_" and "-" read as spaces and trimmed,
// contains any of the (lower-case) patterns.
bool parameterNameMatches (const juce::String& name, std::initializer_list<const char*> patterns);

// True for a feedback control: a name containing "feedback", "feed back" or "repeats", or the
// delays' own "FEED", "FEED L" and "FEED R" (whole names, so their cut filters stay out).
bool parameterNameIsFeedback (const juce::String& name);

// The XR/MR effect's 16 parameter values to send in this venue: shorter decay in a live room,
// more pre-delay, less delay feedback, more damping and tighter cut filters, then the wet EQ preset.
SmartVocalFxParams translateFxParametersForLiveSpace (const DazodLiveSpaceSettings& liveSpace, int xairFxType,
                                                      const SmartVocalFxParams& params);

// The same over the parameter list given for the type (its catalogue, built once by the caller).
SmartVocalFxParams translateFxParametersForLiveSpace (const DazodLiveSpaceSettings& liveSpace, int xairFxType,
                                                      const XAirFxParameterCatalogue& catalogue,
                                                      const SmartVocalFxParams& params);

// A reverb's (types 0-9) cut filters narrowed by the wet EQ preset; everything else unchanged.
SmartVocalFxParams applyReverbWetEqPreset (int xairFxType, const SmartVocalFxParams& params);
