#pragma once

#include "settings/LiveSpaceSettings.h"

// The venue estimate: the active saved venue, or the prior of a built-in venue type, scaled for
// the expected audience and (built-in types only) the room's furnishing, with the send
// compensation that follows from its reverberation time. Pure; any thread.
DazodLiveSpaceVenue estimateActiveVenue (const DazodLiveSpaceSettings& settings);

// Reverb and delay send compensation in dB for a reverberation time in seconds: more send in a
// dry room, less in a live one.
float reverbCompensationDbForRt60 (float rt60Seconds);
float delayCompensationDbForRt60 (float rt60Seconds);

// The names of the Live Space choices; an id outside a list gives the name its lookup falls back to.
juce::String venueTypeName (int id);
juce::String audienceLoadName (int id);
juce::String furnishingName (int id);
juce::String micProfileName (int id);
juce::String wirelessChainName (int id);
