#pragma once

#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "settings/GlobalMixerSettings.h"
#include "song/SmartVocalSongState.h"

/** The vocal gate (when enabled in `dynamics`) and compressor (when enabled) for one song
    and one singer: `voice` gives the singer's level calibration and whole-voice profile.
    Returns a copy with designedForTrack set; every other field unchanged. Pure; any thread. */
DazodSmartVocalDynamicsState computeVocalDynamicsTargets (const DazodSmartVocalDynamicsState& dynamics,
                                                          const DazodExternalMixerAnalysis& analysis,
                                                          const DazodExternalMixerGlobalSettings& voice);
