/*
 * Reads and writes the plain-text MIDI sidecars beside a song's media file, and holds helpers that
 * the lighting sidecar also uses. readSidecarLines checks that the media and the sidecar are
 * regular files, loads the bytes, decodes them and splits them into lines. The CC and note readers
 * then parse rows with a fixed number of '|' fields into legacyCcEvents and legacyNoteEvents,
 * clearing those lists only after a successful read. Only the CC list has a writer here.
 */
#include "song/MidiAutomationFiles.h"
#include "common/TextFiles.h"
#include "common/TextNumbers.h"

// For example, "200" becomes 127 and "-5" becomes 0.
int midiDataByte (const juce::String& text) { return juce::jlimit (0, 127, readLenientInt (text)); }

juce::File midiSidecarFile (const PlaylistItem& item, const juce::String& suffix)
{
    // An item without a path yields a default File instead of a name derived from the empty path.
    if (item.path == juce::File())
        return {};
    return item.path.withFileExtension (suffix);
}

bool readSidecarLines (const PlaylistItem& item, const juce::String& suffix, juce::StringArray& lines,
                       bool mediaKnownRegular)
{
    // mediaKnownRegular skips only the media check; the sidecar itself is still checked.
    if (! mediaKnownRegular && ! isRegularFile (item.path))
        return false;

    const auto file = midiSidecarFile (item, suffix);
    if (! isRegularFile (file))
        return false;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;

    lines = splitTextLines (decodeTextBytes (bytes.getData(), bytes.getSize()));
    return true;
}

bool readCcAutomationFile (PlaylistItem& item, bool mediaKnownRegular)
{
    juce::StringArray lines;
    if (! readSidecarLines (item, ".cc.txt", lines, mediaKnownRegular))
        return false;

    item.legacyCcEvents.clearQuick();
    for (const auto& line : lines)
    {
        const auto fields = splitAtEvery (line, '|');
        // A row must have exactly three fields, and any other row is dropped. Times are not
        // clamped here, unlike in the lighting reader.
        if (fields.size() != 3)
            continue;

        MidiCcEvent event;
        event.timeSeconds = readLenientDouble (fields[0]);
        event.controller = midiDataByte (fields[1]);
        event.value = midiDataByte (fields[2]);
        item.legacyCcEvents.add (event);
    }
    return true;
}

bool readNoteAutomationFile (PlaylistItem& item, bool mediaKnownRegular)
{
    juce::StringArray lines;
    if (! readSidecarLines (item, ".notes.txt", lines, mediaKnownRegular))
        return false;

    item.legacyNoteEvents.clearQuick();
    for (const auto& line : lines)
    {
        const auto fields = splitAtEvery (line, '|');
        if (fields.size() != 5)
            continue;

        MidiNoteEvent event;
        event.timeSeconds = readLenientDouble (fields[0]);
        // Any value other than "on", in any case, is read as a Note Off.
        event.on = fields[1].trim().equalsIgnoreCase ("on");
        event.channel = juce::jlimit (1, 16, readLenientInt (fields[2]));
        event.number = midiDataByte (fields[3]);
        event.velocity = midiDataByte (fields[4]);
        item.legacyNoteEvents.add (event);
    }
    return true;
}

juce::Result writeCcAutomationFile (const PlaylistItem& item)
{
    if (! isRegularFile (item.path))
        return juce::Result::ok();   // a song whose media is gone gets no sidecar

    juce::StringArray lines;
    for (const auto& e : item.legacyCcEvents)
        lines.add (formatShortest (e.timeSeconds) + "|" + juce::String (e.controller) + "|" + juce::String (e.value));

    return replaceTextFileAtomically (midiSidecarFile (item, ".cc.txt"), lines.joinIntoString ("\n"));
}
