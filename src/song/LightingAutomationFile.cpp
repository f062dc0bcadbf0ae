/*
 * Reads and writes a song's lighting sidecar, whose "seconds|type|data..." rows become the
 * program, control and note events of the song's lighting route group. Reading finds or makes that
 * group through findOrAddRouteEvents, empties its three event lists and refills them from the
 * lines readSidecarLines returns. Writing gathers the same lists into rows, orders them by time
 * and replaces the file atomically. Neither direction reads or writes the group's pc value.
 */
#include "song/LightingAutomationFile.h"
#include "song/MidiAutomationFiles.h"
#include "song/SongMidiEvents.h"
#include "common/TextFiles.h"
#include "common/TextNumbers.h"

#include <algorithm>

namespace
{
// Applied through midiSidecarFile, so "song.mp3" becomes "song.lighting.txt".
const juce::String suffix { ".lighting.txt" };
}

bool readLightingAutomationFile (PlaylistItem& item, bool mediaKnownRegular)
{
    // Without a route there is no group to fill, so the file is not even opened.
    if (item.lightingRoute.isEmpty())
        return false;

    juce::StringArray lines;
    if (! readSidecarLines (item, suffix, lines, mediaKnownRegular))
        return false;

    // The group is created when missing, but its lists are cleared only after the file was read,
    // so a failed read keeps the old events.
    auto* group = findOrAddRouteEvents (item, NamedMidiRouteKind::Lighting, item.lightingRoute, true);
    group->pcEvents.clearQuick();
    group->ccEvents.clearQuick();
    group->noteEvents.clearQuick();

    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();
        // Blank lines and '#' lines are skipped, which includes the header the writer emits.
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto fields = splitAtEvery (line, '|');
        // A row needs at least a time, a type and one data field; shorter rows are dropped
        // silently.
        if (fields.size() < 3)
            continue;

        const auto time = juce::jmax (0.0, readLenientDouble (fields[0]));
        // Type matching ignores case and surrounding spaces, so " cc " is a CC row; unknown types
        // and rows too short for their type are skipped.
        const auto type = fields[1].trim().toUpperCase();

        if (type == "PC")
        {
            // Events are appended in file order and are not sorted here.
            group->pcEvents.add ({ time, midiDataByte (fields[2]), false });
        }
        else if (type == "CC" && fields.size() >= 4)
        {
            group->ccEvents.add ({ time, midiDataByte (fields[2]), midiDataByte (fields[3]), false });
        }
        else if ((type == "NOTEON" || type == "NOTEOFF") && fields.size() >= 5)
        {
            MidiNoteEvent event;
            event.timeSeconds = time;
            event.on = type == "NOTEON";
            // The channel is clamped, so 0 becomes 1 and 17 becomes 16.
            event.channel = juce::jlimit (1, 16, readLenientInt (fields[2]));
            event.number = midiDataByte (fields[3]);
            event.velocity = midiDataByte (fields[4]);
            group->noteEvents.add (event);
        }
    }
    return true;
}

juce::Result writeLightingAutomationFile (const PlaylistItem& item)
{
    // With no route or no regular media file, this reports success without writing, so an existing
    // sidecar stays as it was.
    if (item.lightingRoute.isEmpty() || ! isRegularFile (item.path))
        return juce::Result::ok();

    struct Row { double time; juce::String text; };
    std::vector<Row> rows;
    // A route with no event group still gets a file that holds only the header.
    if (const auto* group = findRouteEvents (item, NamedMidiRouteKind::Lighting, item.lightingRoute))
    {
        for (const auto& e : group->pcEvents)
            rows.push_back ({ e.timeSeconds, "PC|" + juce::String (e.number) });
        for (const auto& e : group->ccEvents)
            rows.push_back ({ e.timeSeconds, "CC|" + juce::String (e.controller) + "|" + juce::String (e.value) });
        for (const auto& e : group->noteEvents)
            rows.push_back ({ e.timeSeconds, juce::String (e.on ? "NOTEON|" : "NOTEOFF|") + juce::String (e.channel)
                                               + "|" + juce::String (e.number) + "|" + juce::String (e.velocity) });
    }
    // The stable sort keeps rows with equal times in PC, CC, note order, and in list order within
    // a kind.
    std::stable_sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.time < b.time; });

    juce::StringArray lines { "# Dazod Lighting Automation V1", "# seconds|type|data..." };
    for (const auto& row : rows)
        lines.add (formatFixed (row.time, 6) + "|" + row.text);

    return replaceTextFileAtomically (midiSidecarFile (item, suffix), lines.joinIntoString ("\n"));
}
