#pragma once

#include "smartvocal/SmartVocalSongState.h"
#include "venue/LiveSpaceSettings.h"

// How a song's effect design is adapted to the venue it is played in. The venue estimate of a
// built-in venue type is not made yet: only a saved venue chosen as the active one compensates.

// The effect's 16 parameter values to send in this venue.
SmartVocalFxParams translateFxParametersForLiveSpace (const DazodLiveSpaceSettings& liveSpace, int xairFxType,
                                                      const SmartVocalFxParams& params);

// -60 (off) at or below -59.95 dB; otherwise the send plus the venue's delay compensation
// (types 10-12) or reverb compensation, within -60..0 dB.
float liveSpaceAdjustedXAirSendDb (const DazodLiveSpaceSettings& liveSpace, int xairFxType, float sendDb);

// The same for a FLOW 8 effect: role 2 (its second engine) is the delay.
float liveSpaceAdjustedSendDb (const DazodLiveSpaceSettings& liveSpace, int role, float sendDb);
