#pragma once

#include "song/SmartVocalSongState.h"

// The mixer kinds by short names, for the tables of cases the mixer tests run.
inline constexpr auto none = DazodExternalMixerKind::none;
inline constexpr auto xair = DazodExternalMixerKind::xair;
inline constexpr auto flow8 = DazodExternalMixerKind::flow8;
