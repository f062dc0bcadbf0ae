#include "midi/TargetLineImport.h"

#include <algorithm>

bool targetNoteRowBefore (const TargetNoteRow& a, const TargetNoteRow& b) noexcept
{
    if (a.timeSeconds != b.timeSeconds)
        return a.timeSeconds < b.timeSeconds;
    if (a.on != b.on)
        return ! a.on;   // a note ending where the next begins is not an overlap
    return a.number < b.number;
}

TargetLineReading readMonophonicTargetLine (const juce::File& midiFile)
{
    TargetLineReading result;
    juce::FileInputStream in (midiFile);
    if (! in.openedOk())
        return result;
    return readMonophonicTargetLine (in);
}

TargetLineReading readMonophonicTargetLine (juce::InputStream& stream)
{
    TargetLineReading result;

    juce::MidiFile file;
    if (! file.readFrom (stream, true))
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
