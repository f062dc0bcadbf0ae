#include "midi/TargetLineImport.h"
#include "common/TextFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool targetNoteRowBefore (const TargetNoteRow& a, const TargetNoteRow& b) noexcept
{
    if (a.timeSeconds != b.timeSeconds)
        return a.timeSeconds < b.timeSeconds;
    if (a.on != b.on)
        return ! a.on;   // a note ending where the next begins is not an overlap
    return a.number < b.number;
}

namespace
{
juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
}

// The bytes up to the end of the last track the header announces: the reader refuses a file
// with anything after it, though players ignore such trailing bytes. Nothing changes when the
// chunks do not add up; the reader then refuses the file itself.
size_t declaredMidiLength (const juce::MemoryBlock& data) noexcept
{
    const auto* d = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    if (size < 14 || std::memcmp (d, "MThd", 4) != 0)
        return size;

    const int tracks = (d[10] << 8) | d[11];
    size_t pos = 14;   // the reader takes the header as 6 bytes, whatever its length says
    for (int t = 0; t < tracks; ++t)
    {
        if (pos + 8 > size)
            return size;
        const auto chunk = (size_t) bigEndian32 (d + pos + 4);
        if (chunk > size - pos - 8)
            return size;
        pos += 8 + chunk;
    }
    return pos;
}

// Division 0, SMPTE frames without subframes or a tempo of 0 leave every note without a time.
bool hasUsableTiming (const juce::MidiFile& file)
{
    const int format = file.getTimeFormat();
    if (format == 0 || (format < 0 && (format & 0xff) == 0))
        return false;

    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    for (const auto* holder : tempos)
        if (! (holder->message.getTempoSecondsPerQuarterNote() > 0.0))
            return false;
    return true;
}
} // namespace

TargetLineReading readMonophonicTargetLine (const juce::File& midiFile)
{
    TargetLineReading result;
    if (! isRegularFile (midiFile))
        return result;
    juce::FileInputStream in (midiFile);
    if (! in.openedOk())
        return result;
    return readMonophonicTargetLine (in);
}

TargetLineReading readMonophonicTargetLine (juce::InputStream& stream)
{
    TargetLineReading result;

    juce::MemoryBlock data;
    constexpr int largestMidiFile = 200 * 1024 * 1024;   // the reader's own cap
    if (stream.readIntoMemoryBlock (data, largestMidiFile + 1) > (size_t) largestMidiFile)
        return result;
    data.setSize (declaredMidiLength (data));

    juce::MidiFile file;
    juce::MemoryInputStream bytes (data, false);
    if (! file.readFrom (bytes, true) || ! hasUsableTiming (file))
        return result;
    file.convertTimestampTicksToSeconds();

    std::vector<TargetNoteRow> rows;
    for (int t = 0; t < file.getNumTracks(); ++t)
        if (const auto* track = file.getTrack (t))
            for (const auto* holder : *track)
            {
                const auto& m = holder->message;
                const bool on = m.isNoteOn (false);
                if (! on && ! m.isNoteOff (true))
                    continue;
                if (! std::isfinite (m.getTimeStamp()))
                    return result;
                TargetNoteRow row;
                row.timeSeconds = std::max (0.0, m.getTimeStamp());
                row.on = on;
                row.number = juce::jlimit (0, 127, m.getNoteNumber());
                row.velocity = on ? juce::jlimit (1, 127, (int) m.getVelocity()) : 0;
                rows.push_back (row);
            }

    std::stable_sort (rows.begin(), rows.end(), targetNoteRowBefore);

    if (rows.empty())
    {
        result.outcome = TargetLineReading::Outcome::noNotes;
        return result;
    }

    bool held[128] = {};
    int heldCount = 0, noteOns = 0;
    bool overlaps = false;
    for (const auto& row : rows)
    {
        if (row.on)
        {
            ++noteOns;
            if (! held[row.number])
            {
                held[row.number] = true;
                if (heldCount >= 1)
                    overlaps = true;
                ++heldCount;
            }
        }
        else if (held[row.number])
        {
            held[row.number] = false;
            heldCount = std::max (0, heldCount - 1);
        }
    }

    result.noteOnCount = noteOns;
    // Only note ends: importing them would replace the song's notes with nothing.
    if (noteOns == 0)
    {
        result.outcome = TargetLineReading::Outcome::noNotes;
        return result;
    }
    if (overlaps)
    {
        result.outcome = TargetLineReading::Outcome::overlapping;
        return result;
    }

    result.outcome = TargetLineReading::Outcome::imported;
    result.rows = std::move (rows);
    return result;
}

juce::Array<MidiNoteEvent> targetLineNoteEvents (const std::vector<TargetNoteRow>& rows, int channel)
{
    juce::Array<MidiNoteEvent> events;
    const int ch = juce::jlimit (1, 16, channel);
    for (const auto& row : rows)
        events.add ({ row.timeSeconds, row.on, ch, row.number, row.velocity, false });
    return events;
}
