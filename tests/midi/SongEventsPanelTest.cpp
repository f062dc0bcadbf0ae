#include <gtest/gtest.h>

#include "midi/MidiLightingPanel.h"
#include "midi/SongRecordingRig.h"

// The per-song MIDI events panel over a playing show: what it stores in the selected song is
// kept in the song's MIDI assignments and sent to the recording MIDI double at the song's start.

namespace
{
juce::StringArray programsSent (const RecordingMidiBackend& backend)
{
    juce::StringArray texts;
    for (const auto& s : backend.sentMessages())
        if (s.message.isProgramChange())
            texts.add (s.deviceIdentifier + " " + juce::String (s.message.getChannel()) + " "
                       + juce::String (s.message.getProgramChangeNumber()));
    return texts;
}
} // namespace

TEST (SongEventsPanel, ProgramChangesSetFromThePanelAreKeptInTheSongAndSentAtItsStart)
{
    SongRecordingRig r;
    MidiLightingPanel panel;
    juce::Array<int> edited;
    r.midi.onSongEventsEdited = [&edited] (int row, bool) { edited.add (row); };

    panel.fillMidiDestinations (r.midi.getRoutes());
    ASSERT_EQ (panel.midiDestinationSelector.getNumItems(), 2);
    r.setlist.selectRow (1);

    // "keys" (output, channel 3) gets 42, "tune" (notes, channel 5) gets 7.
    for (auto [itemId, text] : { std::pair<int, const char*> { 1, "42" }, { 2, " 7 " } })
    {
        panel.midiDestinationSelector.setSelectedId (itemId, juce::dontSendNotification);
        panel.programChangeField.setText (text, false);
        r.midi.setSongProgramChange (panel.getSelectedMidiDestination(), panel.programChangeField.getText());
        panel.showMidiEventHints (&r.song (1), r.midi.getRoutes());
        EXPECT_EQ (panel.programChangeField.getText(), juce::String (text).trim());
    }
    EXPECT_EQ (edited, juce::Array<int> ({ 1, 1 }));
    EXPECT_EQ (findRouteEvents (r.song (0), NamedMidiRouteKind::Output, "keys"), nullptr) << "only the selected song is edited";

    // The song's line carries them.
    PlaylistItem reread;
    ASSERT_TRUE (r.midi.parseMidiAssignmentsXml (reread, r.midi.buildMidiAssignmentsXml (r.song (1))));
    ASSERT_NE (findRouteEvents (reread, NamedMidiRouteKind::Output, "keys"), nullptr);
    EXPECT_EQ (findRouteEvents (reread, NamedMidiRouteKind::Output, "keys")->pc, 42);
    ASSERT_NE (findRouteEvents (reread, NamedMidiRouteKind::Notes, "tune"), nullptr);
    EXPECT_EQ (findRouteEvents (reread, NamedMidiRouteKind::Notes, "tune")->pc, 7);

    // Played: each on its route's device and channel; the other song sends none.
    ASSERT_TRUE (r.play (0));
    r.renderUntil (0.3);
    EXPECT_TRUE (programsSent (r.backend).isEmpty());
    r.stopSong();
    r.backend.clearSent();
    ASSERT_TRUE (r.play (1));
    r.renderUntil (0.3);
    EXPECT_EQ (programsSent (r.backend), juce::StringArray ({ "out-synth 3 42", "out-tune 5 7" }));
    r.stopSong();

    // A blank field takes the program away.
    panel.midiDestinationSelector.setSelectedId (1, juce::dontSendNotification);
    r.midi.setSongProgramChange (panel.getSelectedMidiDestination(), "");
    r.backend.clearSent();
    ASSERT_TRUE (r.play (1));
    r.renderUntil (0.3);
    EXPECT_EQ (programsSent (r.backend), juce::StringArray ({ "out-tune 5 7" }));
}
