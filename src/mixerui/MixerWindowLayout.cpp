#include "mixerui/MixerWindowLayout.h"
MixerWindowLayout computeMixerWindowLayout (const MixerLayoutInput&) { return {}; }
void layoutVocalProfileLibraryRows (MixerWindowLayout&, int, const std::array<bool, 64>&) {}
