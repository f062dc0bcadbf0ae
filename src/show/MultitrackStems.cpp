/*
 * Helpers shared by the builder and the routing window. They turn a device's output names into
 * combo-box plans, pick outputs for new stems, choose names, and write an edited stem list into a
 * PlaylistItem. Builder plans offer stereo pairs or single outputs and may force a stem to mono,
 * while routing plans list single outputs only. Combo ids are the output index plus one, so an id
 * of 0 selects nothing. routeSongStem is the only function here that writes through a
 * SetlistModel.
 */
#include "show/MultitrackStems.h"

DeviceOutputs DeviceOutputs::of (juce::AudioIODevice* device)
{
    DeviceOutputs outputs;
    // With no device, hasDevice stays false and names stays empty, which both planners show as "No
    // audio device".
    if (device == nullptr)
        return outputs;
    outputs.hasDevice = true;
    outputs.names = device->getOutputChannelNames();
    return outputs;
}

juce::String builderOutputName (const DeviceOutputs& outputs, int index)
{
    // An index past the names, or an empty name, falls back to a 1-based label: index 2 gives "OUT
    // 3".
    const auto name = outputs.names[index];
    return name.isNotEmpty() ? name : "OUT " + juce::String (index + 1);
}

OutputListPlan planBuilderOutputs (const DeviceOutputs& outputs, int channelCount, int outputChannel, bool mono)
{
    OutputListPlan plan;
    plan.mono = mono;

    // The plan is a single disabled item with id 1, and outputChannel -1 marks the stem as
    // unrouted.
    if (! outputs.hasDevice || outputs.size() == 0)
    {
        plan.items.push_back ({ outputs.hasDevice ? "No audio outputs" : "No audio device", 1 });
        plan.enabled = false;
        plan.selectedId = 1;
        plan.outputChannel = -1;
        return plan;
    }

    const int n = outputs.size();
    // Ids are 1-based, so a stem on channel 2 wants id 3.
    const int wanted = outputChannel + 1;
    auto hasItem = [&plan] (int id)
    {
        for (const auto& item : plan.items)
            if (item.id == id)
                return true;
        return false;
    };

    // A stereo file on 4 outputs gets pairs with ids 1 to 3 (1/2, 2/3, 3/4), each id being the
    // left output's number. A stem on channel 3 wants id 4, which no pair has, so the plan falls
    // back to four single outputs and sets mono. With one output there are no pairs at all.
    if (channelCount >= 2 && ! mono)
    {
        for (int d = 1; d < n; ++d)
            plan.items.push_back ({ builderOutputName (outputs, d - 1) + " / " + builderOutputName (outputs, d), d });

        // No pair starts at the stem's channel: it goes to one output as a mono downmix.
        if (plan.items.empty() || ! hasItem (wanted))
        {
            plan.items.clear();
            plan.mono = true;
        }
    }

    if (plan.items.empty())
        for (int i = 0; i < n; ++i)
            plan.items.push_back ({ builderOutputName (outputs, i), i + 1 });

    // A wanted id that is not listed selects the first item. For example, an unrouted stem (-1)
    // wants 0 and gets id 1, and outputChannel is rewritten to match.
    plan.selectedId = hasItem (wanted) ? wanted : plan.items.front().id;
    plan.outputChannel = plan.selectedId - 1;
    return plan;
}

int outputForNewStem (const DeviceOutputs& outputs, int stemsAlreadyPresent)
{
    if (! outputs.hasDevice || outputs.size() == 0)
        return -1;
    // New stems take one output each in order until the outputs run out, then stay on the last
    // one: with 2 outputs the third stem gets 1.
    return juce::jlimit (0, outputs.size() - 1, stemsAlreadyPresent);
}

StemInfo makeStemForFile (const juce::File& file, const DeviceOutputs& outputs, int stemsAlreadyPresent)
{
    StemInfo stem;
    stem.path = file;
    stem.name = file.getFileNameWithoutExtension();
    stem.outputChannel = outputForNewStem (outputs, stemsAlreadyPresent);
    return stem;
}

int stemChannelCount (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // An unreadable file, or a reader reporting 0 channels, counts as 1 channel.
    return reader != nullptr ? std::max (1, (int) reader->numChannels) : 1;
}

juce::String builderSaveName (const juce::String& typed)
{
    const auto name = typed.trim();
    return name.isNotEmpty() ? name : juce::String ("New Multitrack");
}

juce::String multitrackSongName (const juce::String& name, const juce::Array<StemInfo>& stems)
{
    const auto trimmed = name.trim();
    // The name falls back to the first stem's file name, so the result is empty only when the name
    // is blank and there are no stems.
    if (trimmed.isNotEmpty() || stems.isEmpty())
        return trimmed;
    return stems.getReference (0).path.getFileNameWithoutExtension();
}

PlaylistItem makeMultitrackSong (const juce::String& name, const juce::Array<StemInfo>& stems)
{
    PlaylistItem song;
    applyMultitrackEdit (song, name, stems);
    return song;
}

bool applyMultitrackEdit (PlaylistItem& song, const juce::String& name, const juce::Array<StemInfo>& stems)
{
    // An empty list leaves the song untouched and returns false, so makeMultitrackSong returns a
    // default item.
    if (stems.isEmpty())
        return false;

    song.multitrackName = multitrackSongName (name, stems);
    song.durationSeconds = 0.0;   // the duration scan measures the new stems
    // stemFiles and stems are rebuilt together, so index i names the same file in both.
    song.stemFiles.clearQuick();
    song.stems.clearQuick();
    for (auto stem : stems)
    {
        stem.soloed = false;   // solo is for the session only
        song.stemFiles.add (stem.path);
        song.stems.add (stem);
    }
    song.path = stems.getReference (0).path;
    return true;
}

juce::Array<StemInfo> stemsToEdit (const PlaylistItem& song)
{
    // Songs that have only stemFiles get one stem per file on output i, with no check against any
    // device.
    if (! song.stems.isEmpty())
        return song.stems;

    juce::Array<StemInfo> stems;
    for (int i = 0; i < song.stemFiles.size(); ++i)
    {
        StemInfo stem;
        stem.path = song.stemFiles.getReference (i);
        stem.name = stem.path.getFileNameWithoutExtension();
        stem.outputChannel = i;
        stems.add (stem);
    }
    return stems;
}

//==============================================================================
RoutingListPlan planRoutingOutputs (const DeviceOutputs& outputs, int outputChannel)
{
    RoutingListPlan plan;
    if (! outputs.hasDevice)
    {
        // Shown, and the list is off: there is nothing to route to, and the stem keeps its output.
        plan.items.push_back ({ "No audio device", 1 });
        plan.selectedId = 1;
        plan.enabled = false;
        return plan;
    }

    for (int j = 0; j < outputs.size(); ++j)
    {
        const auto name = outputs.names[j];
        plan.items.push_back ({ name.isNotEmpty() ? name : "Output channel " + juce::String (j + 1), j + 1 });
    }
    // An output the device lacks, or -1, selects id 0, so the box shows no choice. A device with
    // no outputs gets an empty list.
    plan.selectedId = juce::isPositiveAndBelow (outputChannel, outputs.size()) ? outputChannel + 1 : 0;
    return plan;
}

std::optional<int> routingOutputForChoice (const DeviceOutputs& outputs, int selectedId)
{
    // This rejects anything outside 1 to size: with 4 outputs, ids 1 to 4 map to outputs 0 to 3.
    if (! outputs.hasDevice || ! juce::isPositiveAndBelow (selectedId - 1, outputs.size()))
        return std::nullopt;
    return selectedId - 1;
}

juce::String routingStemLabel (const StemInfo& stem, int index)
{
    return stem.name.isNotEmpty() ? stem.name : "Track " + juce::String (index + 1);
}

int routeSongStem (SetlistModel& setlist, juce::uint64 songIdentity, int stemIndex,
                   const juce::File& stemFile, int outputChannel)
{
    const int row = findSongRow (setlist.getItems(), songIdentity);
    if (row < 0)
        return -1;

    const auto& stems = setlist.getItems().getReference (row).stems;
    if (! juce::isPositiveAndBelow (stemIndex, stems.size()))
        return -1;
    const auto& stem = stems.getReference (stemIndex);
    // A different path means this index now holds another file, so the choice is dropped. An
    // unchanged output means there is nothing to store.
    if (stem.path != stemFile || stem.outputChannel == outputChannel)
        return -1;

    // The lambda captures by value and sets only that stem's output.
    setlist.editSongAt (row, SongField::media,
                        [=] (PlaylistItem& song) { song.stems.getReference (stemIndex).outputChannel = outputChannel; });
    return row;
}
