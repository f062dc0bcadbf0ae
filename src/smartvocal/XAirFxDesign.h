#pragma once

#include "smartvocal/SmartVocalFxRecipe.h"
#include "song/SmartVocalSongState.h"

/*  One XR/MR effect slot designed from a song: its type (when chosen automatically), its
    parameters and the vocal send level. Pure; any thread.
*/

/** A copy of `slot` with algorithm (when the slot chooses automatically), the 16 parameters,
    sendDb and designedForTrack designed from the song; every other field unchanged. */
DazodSmartVocalSpaceState mapRecipeToXAirFxParameters (const DazodSmartVocalSpaceState& slot,
                                                       const DazodExternalMixerAnalysis& analysis,
                                                       const DazodExternalMixerGlobalSettings& voice);

/** The same from a recipe already designed for the song. */
DazodSmartVocalSpaceState mapRecipeToXAirFxParameters (const DazodSmartVocalSpaceState& slot,
                                                       const DazodSmartVocalFxRecipe& recipe);

/** The vocal send level in dB (-36..-12) to a delay effect of strength x (0..1). */
float designDelaySendDb (const DazodSmartVocalFxRecipe& recipe, float x);

/** The index of the delay factor ("1/4" .. "3") whose value is nearest the ratio. */
int nearestXAirDelayFactor (float ratio);
