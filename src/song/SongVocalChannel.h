#pragma once

#include "song/SmartVocalSongState.h"

// The singer slot to edit or design for: the selected one when it is configured, else the
// lowest configured one, else the selected one; within 1-7 on a FLOW 8, 1-16 otherwise.
int effectiveVocalChannel (const DazodExternalMixerSongState& song);
