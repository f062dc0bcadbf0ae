#pragma once

#include "common/JuceHeaders.h"
#include "settings/GlobalMixerSettings.h"

struct PlaylistItem;

// What the smart vocal host needs of the external mixer: the global mixer and singer settings
// and the song's recall. The mixer controller implements it; the host never sees the mixer link
// itself, which builds on this folder. Message thread.
class SmartVocalMixer
{
public:
    virtual ~SmartVocalMixer() = default;

    virtual DazodExternalMixerGlobalSettings getGlobalSettings() const = 0;
    virtual void setGlobalSettings (const DazodExternalMixerGlobalSettings& newSettings) = 0;

    // The song's stored mixer state sent now, on the calling thread, with tonight's venue
    // settings read afresh; the result names what failed.
    virtual juce::Result recallSongNow (const PlaylistItem& item) = 0;
};
