#pragma once

#include "mixersession/MixerWorkingState.h"

// Storing the singer page (XR/MR): the selected singer's set-up for the mixer model in use, its
// defaults, the default singer and the song's singer state. Pure: the working copies and the
// page's controls go in, new copies come out; the window takes them over and then reselects
// the singer, configures its profile and hands the settings to its controller.

struct StoredSingerSetup
{
    DazodExternalMixerGlobalSettings settings;
    DazodExternalMixerSongState song;
    int singerSlot = 1;   // the singer stored, now the selected one
};

// The singer is the SINGER / PROFILE box's, else the selected one, within 1..singerSlotCount;
// a channel box with nothing selected gives the singer's own channel (the feed: the dynamics
// channel). Every channel stays within 1..singerSlotCount. A recognised model also overwrites
// the generic set-up. The per-song send amounts are not touched.
StoredSingerSetup storeSingerSetup (const MixerWorkingState& working, const MixerControlValues& controls);
