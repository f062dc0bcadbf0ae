#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"
#include "setlist/SetlistModel.h"

#include <optional>
#include <vector>

// The rules of the multitrack builder and routing windows as plain code: what the output
// lists offer, where a new stem goes, and how a stem list becomes a setlist song.

// The outputs of the current audio device as the windows offer them.
struct DeviceOutputs
{
    bool hasDevice = false;
    juce::StringArray names;   // one per output; an empty name gets a numbered one

    int size() const noexcept { return names.size(); }
    static DeviceOutputs of (juce::AudioIODevice* device);
    static DeviceOutputs of (juce::AudioDeviceManager& manager) { return of (manager.getCurrentAudioDevice()); }
};

struct OutputChoice
{
    juce::String text;
    int id = 0;
};

// What a stem's output list shows and what it does to the stem.
struct OutputListPlan
{
    std::vector<OutputChoice> items;
    bool enabled = true;
    int selectedId = 0;         // 0: nothing selected
    int outputChannel = -1;     // the stem's output channel after the list was filled
    bool mono = false;          // the stem's mode after the list was filled
};

// The builder's output list for a stem of the given channel count. A stereo stem with no pair
// starting at its channel (the last output, or none) becomes a mono downmix.
OutputListPlan planBuilderOutputs (const DeviceOutputs& outputs, int channelCount, int outputChannel, bool mono);

// "OUT n" for an output without a name.
juce::String builderOutputName (const DeviceOutputs& outputs, int index);

// The output a newly added stem gets: one per stem in order, the last output once they run out.
int outputForNewStem (const DeviceOutputs& outputs, int stemsAlreadyPresent);

// A stem for a chosen file: its name without extension, stereo, 0 dB, not muted.
StemInfo makeStemForFile (const juce::File& file, const DeviceOutputs& outputs, int stemsAlreadyPresent);

// The channel count the builder uses for a stem file: at least 1, 1 when nothing opens it.
int stemChannelCount (juce::AudioFormatManager& formats, const juce::File& file);

// The name the builder saves: the trimmed text, else "New Multitrack".
juce::String builderSaveName (const juce::String& typed);

// The song's multitrack name: the trimmed name, else the first stem's file name.
juce::String multitrackSongName (const juce::String& name, const juce::Array<StemInfo>& stems);

// A new setlist song made of the stems (none for an empty list: check stems first).
PlaylistItem makeMultitrackSong (const juce::String& name, const juce::Array<StemInfo>& stems);

// Writes an edited stem list into its song; false (and nothing changed) for an empty list.
bool applyMultitrackEdit (PlaylistItem& song, const juce::String& name, const juce::Array<StemInfo>& stems);

// The stems the builder edits for a song; a song with only stem files gets one stem per file
// on the output of its position.
juce::Array<StemInfo> stemsToEdit (const PlaylistItem& song);

//==============================================================================
// The routing window's list: the device's outputs ("Output channel n" for an unnamed one),
// or the single "No audio device" item.
struct RoutingListPlan
{
    std::vector<OutputChoice> items;
    int selectedId = 0;   // 0: nothing selected (the stem's output is not on this device)
    bool enabled = true;
};

RoutingListPlan planRoutingOutputs (const DeviceOutputs& outputs, int outputChannel);

// The output channel a routing choice means; none for "No audio device" (the stem keeps its
// output) or an id the device lacks.
std::optional<int> routingOutputForChoice (const DeviceOutputs& outputs, int selectedId);

// The routing window's label for stem i.
juce::String routingStemLabel (const StemInfo& stem, int index);

// Routes stem index of the song with this identity to outputChannel, when the song is still in
// the set and the stem there is still the file the choice was made for. The song's row when
// its stem changed, else -1 (song or stem gone, or the output was already that one).
// The change goes through the setlist, as an edit of the song's media.
int routeSongStem (SetlistModel& setlist, juce::uint64 songIdentity, int stemIndex,
                   const juce::File& stemFile, int outputChannel);
