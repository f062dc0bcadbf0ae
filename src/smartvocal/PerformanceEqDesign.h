#pragma once

#include "song/DazodPerformanceEqState.h"
#include "settings/LiveSpaceSettings.h"

// The song and singer records are only named here; their headers include this folder's others.
struct DazodExternalMixerAnalysis;
struct DazodExternalMixerGlobalSettings;
struct DazodExternalMixerSongState;
struct DazodSpectralProfile;

// Designs a song's Performance EQ: the track layer from the analysis's tonal map, in modes 2
// and 3 the voice layer where the musical bed masks the singers, in mode 3 the venue layer.
// On success the state is replaced by the design (the user's mode, amounts and trims kept);
// on failure it is left exactly as it was. Pure; any thread.
juce::Result designPerformanceEq (const DazodExternalMixerAnalysis& analysis,
                                  const DazodExternalMixerGlobalSettings& globalSettings,
                                  const DazodExternalMixerSongState& song,
                                  const DazodLiveSpaceSettings& liveSpace,
                                  DazodPerformanceEqState& state);

// The voice the voice layer makes room for: the mean of the song's singers' saved profiles,
// else the selected singer's, else the global voice. Invalid when there is none, and when the
// mixer is off and the song names singers of which none has a usable profile.
DazodSpectralProfile performanceEqVoiceProfile (const DazodExternalMixerSongState& song,
                                                const DazodExternalMixerGlobalSettings& globalSettings);
