#include <gtest/gtest.h>

#include "midi/SongRecordingRig.h"
#include "midi/TargetLineImport.h"

#include <sys/stat.h>

// The target line imported from a standard MIDI file, and Set PC.

namespace
{
struct Note
{
    int track;
    int number;
    double start, end;   // seconds at 120 bpm, 960 ticks a beat
};

// A MIDI file at 120 bpm whose notes are given in seconds.
juce::File writeMidiFile (const juce::File& file, const std::vector<Note>& notes, bool velocityZeroOffs = false)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    const auto ticks = [] (double seconds) { return seconds * 1920.0; };   // 120 bpm: 2 beats a second

    int tracks = 1;
    for (const auto& n : notes)
        tracks = std::max (tracks, n.track + 1);

    for (int t = 0; t < tracks; ++t)
    {
        juce::MidiMessageSequence sequence;
        if (t == 0)
            sequence.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        for (const auto& n : notes)
            if (n.track == t)
            {
                sequence.addEvent (juce::MidiMessage::noteOn (1, n.number, (juce::uint8) 100), ticks (n.start));
                sequence.addEvent (velocityZeroOffs ? juce::MidiMessage::noteOn (1, n.number, (juce::uint8) 0)
                                                    : juce::MidiMessage::noteOff (1, n.number, (juce::uint8) 0),
                                   ticks (n.end));
            }
        sequence.updateMatchedPairs();
        midiFile.addTrack (sequence);
    }

    file.deleteFile();
    juce::FileOutputStream out (file);
    midiFile.writeTo (out);
    return file;
}

using Outcome = TargetLineReading::Outcome;
} // namespace

TEST (TargetLineImport, FilesAreReadSortedAndCheckedForOneNoteAtATime)
{
    const auto dir = juce::File::createTempFile ("target-line");
    ASSERT_TRUE (dir.createDirectory());

    struct Case
    {
        const char* what;
        std::vector<Note> notes;
        bool velocityZeroOffs;
        Outcome outcome;
        int noteOns;
    };
    const Case cases[] = {
        { "C4 then D4 where C4 ends", { { 0, 60, 0.0, 1.0 }, { 0, 62, 1.0, 2.0 } }, false, Outcome::imported, 2 },
        { "D4 starts before C4 ends", { { 0, 60, 0.0, 1.0 }, { 0, 62, 0.9, 2.0 } }, false, Outcome::overlapping, 2 },
        { "two tracks that never overlap", { { 0, 60, 0.0, 1.0 }, { 1, 64, 1.5, 2.0 } }, false, Outcome::imported, 2 },
        { "Note On velocity 0 ends a note", { { 0, 60, 0.0, 1.0 }, { 0, 62, 1.0, 2.0 } }, true, Outcome::imported, 2 },
        { "no notes", {}, false, Outcome::noNotes, 0 },
    };

    for (const auto& c : cases)
    {
        const auto reading = readMonophonicTargetLine (writeMidiFile (dir.getChildFile ("line.mid"), c.notes, c.velocityZeroOffs));
        EXPECT_EQ (reading.outcome, c.outcome) << c.what;
        EXPECT_EQ (reading.noteOnCount, c.noteOns) << c.what;
    }

    // The Note Off at 1.0 s sorts before the Note On at the same time.
    const auto reading = readMonophonicTargetLine (writeMidiFile (dir.getChildFile ("line.mid"), cases[0].notes));
    ASSERT_EQ (reading.rows.size(), 4u);
    EXPECT_NEAR (reading.rows[1].timeSeconds, 1.0, 1.0e-9);
    EXPECT_FALSE (reading.rows[1].on);
    EXPECT_EQ (reading.rows[1].number, 60);
    EXPECT_TRUE (reading.rows[2].on);
    EXPECT_EQ (reading.rows[2].number, 62);
    EXPECT_EQ (reading.rows[2].velocity, 100);

    // A second Note On of a sounding note is counted but is no overlap.
    {
        juce::MidiMessageSequence sequence;
        sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 480.0);
        sequence.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 960.0);
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (960);
        midiFile.addTrack (sequence);
        juce::MemoryOutputStream out;
        midiFile.writeTo (out);
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        const auto again = readMonophonicTargetLine (in);
        EXPECT_EQ (again.outcome, Outcome::imported);
        EXPECT_EQ (again.noteOnCount, 2);
    }

    // Not a MIDI file.
    const auto junk = dir.getChildFile ("junk.mid");
    ASSERT_TRUE (junk.replaceWithText ("this is not MIDI"));
    EXPECT_EQ (readMonophonicTargetLine (junk).outcome, Outcome::unreadable);
    EXPECT_EQ (readMonophonicTargetLine (dir.getChildFile ("missing.mid")).outcome, Outcome::unreadable);

    dir.deleteRecursively();
}

// The import replaces the notes route's events of the song chosen when the chooser opened,
// found by identity, on the route's channel (0 reads as 1); a refused file changes nothing.
TEST (TargetLineImport, ImportReplacesTheSongsNotesOnTheNotesRoute)
{
    SongRecordingRig r;
    auto routes = r.midi.getRoutes();
    routes.notes[0].channel = 0;
    r.midi.setRoutes (routes);

    r.setlist.selectRow (1);
    const MidiDestinationEntry tune { NamedMidiRouteKind::Notes, "tune" }, keys { NamedMidiRouteKind::Output, "keys" };
    EXPECT_FALSE (r.midi.recordOrImportNotes (&keys));
    EXPECT_EQ (r.messages, juce::StringArray ({ "Select a MIDI Note Output" }));
    ASSERT_TRUE (r.midi.recordOrImportNotes (&tune));
    const auto song = r.midi.getImportSongIdentity();
    EXPECT_EQ (song, r.song (1).identity.get());
    ASSERT_TRUE (r.setlist.moveRow (1, 0));   // the song moves while the chooser is open

    const auto file = writeMidiFile (r.rig.dir.getChildFile ("line.mid"), { { 0, 60, 0.0, 1.0 }, { 0, 62, 1.0, 2.0 } });
    r.messages.clear();
    r.midi.importMonophonicTargetMidi (file, song, r.midi.getImportRouteId());
    EXPECT_EQ (r.messages, juce::StringArray ({ "Target MIDI Imported" }));

    const auto* group = findRouteEvents (r.song (0), NamedMidiRouteKind::Notes, "tune");
    ASSERT_NE (group, nullptr);
    ASSERT_EQ (group->noteEvents.size(), 4);
    for (const auto& e : group->noteEvents)
    {
        EXPECT_EQ (e.channel, 1);
        EXPECT_FALSE (e.sent);
    }
    EXPECT_TRUE (group->noteEvents[0].on);
    EXPECT_FALSE (group->noteEvents[1].on);
    EXPECT_EQ (group->noteEvents[2].number, 62);
    EXPECT_EQ (findRouteEvents (r.song (1), NamedMidiRouteKind::Notes, "tune"), nullptr);

    // An overlapping file leaves the notes as they were.
    const auto before = group->noteEvents;
    r.messages.clear();
    r.midi.importMonophonicTargetMidi (writeMidiFile (r.rig.dir.getChildFile ("chords.mid"), { { 0, 60, 0.0, 1.0 }, { 0, 64, 0.5, 1.0 } }),
                                       song, "tune");
    EXPECT_EQ (r.messages, juce::StringArray ({ "Monophonic MIDI Required" }));
    EXPECT_EQ (findRouteEvents (r.song (0), NamedMidiRouteKind::Notes, "tune")->noteEvents, before);
}

// Set PC stores the typed program as the destination's start program: empty for none, clamped
// to 0-127; nothing without a selected song and a destination.
TEST (TargetLineImport, SetPcWritesTheProgramChangeIntoTheSelectedSong)
{
    SongRecordingRig r;
    const MidiDestinationEntry keys { NamedMidiRouteKind::Output, "keys" };
    int edits = 0;
    // A per-song edit: it must reach the loaded saved setlist as well as the autosave.
    r.midi.onSongEventsEdited = [&] (int row, bool syncSavedSetlist) { EXPECT_EQ (row, 1); EXPECT_TRUE (syncSavedSetlist); ++edits; };

    r.midi.setSongProgramChange (&keys, "12");
    EXPECT_EQ (r.messages, juce::StringArray ({ "Select a MIDI Destination" }));
    r.setlist.selectRow (1);
    r.midi.setSongProgramChange (nullptr, "12");
    EXPECT_EQ (r.messages.size(), 2);

    for (const auto& [typed, stored] : { std::pair<const char*, int> { "12", 12 }, { " 200 ", 127 }, { "", -1 }, { "0", 0 } })
    {
        r.midi.setSongProgramChange (&keys, typed);
        const auto* group = findRouteEvents (r.song (1), NamedMidiRouteKind::Output, "keys");
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->pc, stored) << typed;
    }
    EXPECT_EQ (edits, 4);
    EXPECT_EQ (findRouteEvents (r.song (0), NamedMidiRouteKind::Output, "keys"), nullptr);

    // The song's next start sends it on the route's channel.
    r.midi.setSongProgramChange (&keys, "42");
    r.backend.clearSent();
    ASSERT_TRUE (r.play (1));
    bool sent = false;
    for (const auto& m : r.backend.sentMessages())
        if (m.deviceIdentifier == "out-synth" && m.message.isProgramChange())
            sent = m.message.getProgramChangeNumber() == 42 && m.message.getChannel() == 3;
    EXPECT_TRUE (sent);
}

namespace
{
// A standard MIDI file written byte by byte, so that a test can give it what no writer makes.
std::string midiBytes (int division, const std::string& events, int tracks = 1)
{
    std::string bytes ("MThd\0\0\0\6\0\0", 10);
    bytes += (char) 0;
    bytes += (char) tracks;
    bytes += (char) ((division >> 8) & 0xff);
    bytes += (char) (division & 0xff);
    for (int t = 0; t < tracks; ++t)
    {
        const auto track = events + std::string ("\0\xff\x2f\0", 4);
        bytes += "MTrk";
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += (char) ((track.size() >> shift) & 0xff);
        bytes += track;
    }
    return bytes;
}

// Delta time 0 (or one byte of ticks) and a channel-1 message.
std::string at (int ticks, int status, int data1, int data2)
{
    return { (char) ticks, (char) status, (char) data1, (char) data2 };
}

const std::string twoNotes = at (0, 0x90, 60, 100) + at (96, 0x80, 60, 0) + at (0, 0x90, 62, 100) + at (96, 0x80, 62, 0);
const std::string tempoZero ("\0\xff\x51\x03\0\0\0", 7);
} // namespace

// Files that a sequencer would not write: each gets the message that says what is wrong with it.
TEST (TargetLineImport, BrokenTimingNoteEndsOnlyAndTrailingBytesGetTheRightOutcome)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        Outcome outcome;
        double secondNoteAt;   // checked when imported
    };
    const Case cases[] = {
        { "96 ticks a beat at 120 bpm", midiBytes (96, twoNotes), Outcome::imported, 0.5 },
        { "25 frames of 40 subframes", midiBytes (0xe728, twoNotes), Outcome::imported, 0.096 },
        { "trailing bytes after the last track", midiBytes (96, twoNotes) + std::string ("\0\0garbage", 9), Outcome::imported, 0.5 },
        { "only velocity-0 Note Ons", midiBytes (96, at (0, 0x90, 60, 0) + at (96, 0x90, 62, 0)), Outcome::noNotes, 0 },
        { "division 0", midiBytes (0, twoNotes), Outcome::unreadable, 0 },
        { "SMPTE frames without subframes", midiBytes (0xe700, twoNotes), Outcome::unreadable, 0 },
        { "tempo 0", midiBytes (96, tempoZero + twoNotes), Outcome::unreadable, 0 },
        { "a track missing", midiBytes (96, twoNotes).substr (0, 20), Outcome::unreadable, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryInputStream in (c.bytes.data(), c.bytes.size(), false);
        const auto reading = readMonophonicTargetLine (in);
        EXPECT_EQ (reading.outcome, c.outcome);
        if (c.outcome == Outcome::imported)
        {
            EXPECT_EQ (reading.rows.size(), 4u);
            if (reading.rows.size() == 4u)
                EXPECT_NEAR (reading.rows[2].timeSeconds, c.secondNoteAt, 1.0e-9);
            EXPECT_EQ (reading.noteOnCount, 2);
        }
        else
        {
            EXPECT_TRUE (reading.rows.empty());
        }
    }
}

// A file of note ends only, a file with no timing and a FIFO leave the song's notes alone.
TEST (TargetLineImport, RefusedFilesAndFifosChangeNothing)
{
    SongRecordingRig r;
    r.setlist.selectRow (1);
    const MidiDestinationEntry tune { NamedMidiRouteKind::Notes, "tune" };
    ASSERT_TRUE (r.midi.recordOrImportNotes (&tune));
    const auto song = r.midi.getImportSongIdentity();

    const auto write = [&r] (const char* name, const std::string& bytes)
    {
        const auto file = r.rig.dir.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    };
    r.midi.importMonophonicTargetMidi (write ("line.mid", midiBytes (96, twoNotes)), song, "tune");
    const auto before = findRouteEvents (r.song (1), NamedMidiRouteKind::Notes, "tune")->noteEvents;
    ASSERT_EQ (before.size(), 4);

    const auto fifo = r.rig.dir.getChildFile ("pipe.mid");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const std::pair<juce::File, const char*> cases[] = {
        { write ("ends.mid", midiBytes (96, at (0, 0x90, 60, 0))), "No MIDI Notes Found" },
        { write ("division.mid", midiBytes (0, twoNotes)), "MIDI Import Failed" },
        { fifo, "MIDI Import Failed" },
    };
    for (const auto& [file, title] : cases)
    {
        SCOPED_TRACE (file.getFileName());
        r.messages.clear();
        r.midi.importMonophonicTargetMidi (file, song, "tune");   // a FIFO would block here for good
        EXPECT_EQ (r.messages, juce::StringArray ({ title }));
        EXPECT_EQ (findRouteEvents (r.song (1), NamedMidiRouteKind::Notes, "tune")->noteEvents, before);
    }
}
