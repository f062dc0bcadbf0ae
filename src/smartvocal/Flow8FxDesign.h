#pragma once

#include "smartvocal/SmartVocalFxRecipe.h"
#include "song/SmartVocalSongState.h"

#include <array>

/*  The FLOW 8 rack: slot 1 drives FX1 (reverbs), slot 2 drives FX2 (delays); each gets a
    preset, its two parameters and, for a delay, a tap tempo; and the vocal's send level to
    that engine. Pure; any thread.
*/

/** The FX1 preset 1-16; every preset's score goes to scoresOut when given (-1000 when not scored). */
int chooseFlow8Fx1Preset (const DazodSmartVocalFxRecipe& recipe, std::array<float, 16>* scoresOut = nullptr);

/** The FX2 preset 1-16; every preset's score goes to scoresOut when given. */
int chooseFlow8Fx2Preset (const DazodSmartVocalFxRecipe& recipe, std::array<float, 16>* scoresOut = nullptr);

/** Designs FX2 into `slot` for slot number 2 (or above), FX1 otherwise: fxSlot, the preset,
    both parameters, the tap tempo and designedForTrack. */
void designFlow8FxSlot (DazodSmartVocalFxSlotState& slot, int slotNumber, const DazodSmartVocalFxRecipe& recipe);

/** The vocal's send in dB to FX bus 1 (engine 1) or 2 (any other engine), from the slot's
    preset and parameter 1. */
float designFlow8FxSendDb (const DazodSmartVocalFxSlotState& slot, int engine, const DazodSmartVocalFxRecipe& recipe);
