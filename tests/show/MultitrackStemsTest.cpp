/*
 * Checks the functions behind output choices for multitrack stems: lists and selections planned
 * for the builder and routing windows from a DeviceOutputs, a new stem's output and fields, naming
 * and building a song from stems, and routing one stem of a song in a SetlistModel. Outputs are
 * zero-based indexes and list ids one-based, so in these cases id 3 stands for output 2; -1 means
 * no output.
 */
#include "show/MultitrackStems.h"

#include <gtest/gtest.h>

// The rules behind the multitrack builder and routing windows, without a window.

namespace
{
// StringArray's operator[] gives an empty string past its end, so outputs beyond names are unnamed
// and the plans show default labels for them.
DeviceOutputs device (int outputs, juce::StringArray names = {})
{
    DeviceOutputs d;
    d.hasDevice = true;
    for (int i = 0; i < outputs; ++i)
        d.names.add (names[i]);
    return d;
}

// Flattens list items to "text=id" so a whole list compares as one string.
juce::StringArray texts (const std::vector<OutputChoice>& items)
{
    juce::StringArray t;
    for (const auto& item : items)
        t.add (item.text + "=" + juce::String (item.id));
    return t;
}

// Stem i is routed to output i, so stem 1 starts on output 1.
PlaylistItem songWithStems (const juce::String& folder, int count)
{
    juce::Array<StemInfo> stems;
    for (int i = 0; i < count; ++i)
    {
        StemInfo stem;
        stem.path = juce::File (folder + "/stem" + juce::String (i) + ".wav");
        stem.outputChannel = i;
        stems.add (stem);
    }
    return makeMultitrackSong ("Song " + folder, stems);
}
} // namespace

TEST (MultitrackStems, TheBuilderOutputListFollowsTheDeviceAndTheStemsMode)
{
    struct Case
    {
        const char* what;
        DeviceOutputs outputs;
        // channels and outputChannel describe the stem before planning; outputAfter and monoAfter
        // are the output and downmix state the plan settles on.
        int channels, outputChannel;
        bool mono;
        juce::String items;
        bool enabled;
        int selectedId, outputAfter;
        bool monoAfter;
    };
    const DeviceOutputs none;
    // A stereo stem is listed by pairs while an output and the next exist; on output 3 of 4 there
    // is no partner, so single outputs are listed, id 4 selected and the stem downmixed. Output 7
    // on a two-output device falls back to output 0.
    const Case cases[] {
        { "no device", none, 2, 2, false, "No audio device=1", false, 1, -1, false },
        { "a device without outputs", device (0), 1, 0, false, "No audio outputs=1", false, 1, -1, false },
        { "mono stem", device (4), 1, 2, false, "OUT 1=1,OUT 2=2,OUT 3=3,OUT 4=4", true, 3, 2, false },
        { "named outputs", device (2, { "Left", "" }), 1, 0, false, "Left=1,OUT 2=2", true, 1, 0, false },
        { "stereo pair on 3/4", device (4), 2, 2, false, "OUT 1 / OUT 2=1,OUT 2 / OUT 3=2,OUT 3 / OUT 4=3", true, 3, 2, false },
        { "stereo stem on the last output becomes a downmix", device (4), 2, 3, false, "OUT 1=1,OUT 2=2,OUT 3=3,OUT 4=4", true, 4, 3, true },
        { "stereo stem on one output", device (1), 2, 0, false, "OUT 1=1", true, 1, 0, true },
        { "unrouted stereo stem lands on the first output", device (4), 2, -1, false, "OUT 1=1,OUT 2=2,OUT 3=3,OUT 4=4", true, 1, 0, true },
        { "downmix of a stereo stem", device (4), 2, 1, true, "OUT 1=1,OUT 2=2,OUT 3=3,OUT 4=4", true, 2, 1, true },
        { "output the device lacks", device (2), 1, 7, false, "OUT 1=1,OUT 2=2", true, 1, 0, false },
    };

    for (const auto& c : cases)
    {
        const auto plan = planBuilderOutputs (c.outputs, c.channels, c.outputChannel, c.mono);
        EXPECT_EQ (texts (plan.items).joinIntoString (","), c.items) << c.what;
        EXPECT_EQ (plan.enabled, c.enabled) << c.what;
        EXPECT_EQ (plan.selectedId, c.selectedId) << c.what;
        EXPECT_EQ (plan.outputChannel, c.outputAfter) << c.what;
        EXPECT_EQ (plan.mono, c.monoAfter) << c.what;
    }
}

TEST (MultitrackStems, NewStemsTakeOneOutputEachUntilTheyRunOut)
{
    // A stem's index is its output until outputs run out, then it takes the last one; with no
    // outputs or no device it gets -1.
    EXPECT_EQ (outputForNewStem (device (2), 0), 0);
    EXPECT_EQ (outputForNewStem (device (2), 1), 1);
    EXPECT_EQ (outputForNewStem (device (2), 2), 1) << "a third stem on a two-output device";
    EXPECT_EQ (outputForNewStem (device (0), 0), -1);
    EXPECT_EQ (outputForNewStem (DeviceOutputs(), 0), -1);

    // The stem is named from the file name without its extension and starts on the given output,
    // stereo, at 0 dB, unmuted.
    const auto stem = makeStemForFile (juce::File ("/music/Song/Bass Guitar.wav"), device (8), 3);
    EXPECT_EQ (stem.name, "Bass Guitar");
    EXPECT_EQ (stem.outputChannel, 3);
    EXPECT_FALSE (stem.mono);
    EXPECT_EQ (stem.gainDb, 0.0f);
    EXPECT_FALSE (stem.muted);
}

TEST (MultitrackStems, SongsAreNamedAndBuiltFromTheirStemsAndSoloIsNeverKept)
{
    EXPECT_EQ (builderSaveName ("   "), "New Multitrack");
    EXPECT_EQ (builderSaveName ("  Encore  "), "Encore");

    juce::Array<StemInfo> stems;
    for (auto* name : { "/stems/Drums.wav", "/stems/Keys.flac" })
    {
        StemInfo stem;
        stem.path = juce::File (name);
        stem.soloed = true;
        stems.add (stem);
    }

    // Every input stem is soloed, to show the built song clears solo on each.
    auto song = makeMultitrackSong ("  ", stems);
    EXPECT_EQ (song.multitrackName, "Drums") << "an empty name gives the first stem's file name";
    EXPECT_EQ (song.path, juce::File ("/stems/Drums.wav"));
    ASSERT_EQ (song.stemFiles.size(), 2);
    EXPECT_EQ (song.stemFiles[1], juce::File ("/stems/Keys.flac"));
    ASSERT_EQ (song.stems.size(), 2);
    EXPECT_FALSE (song.stems[0].soloed);
    EXPECT_FALSE (song.stems[1].soloed);

    song.durationSeconds = 200.0;
    // An empty list returns false and leaves the song alone; a real edit trims the name, resets
    // the duration to 0 and moves the path to the new first stem.
    EXPECT_FALSE (applyMultitrackEdit (song, "Empty", {})) << "an empty list changes nothing";
    EXPECT_EQ (song.stems.size(), 2);
    stems.remove (0);
    ASSERT_TRUE (applyMultitrackEdit (song, " Encore ", stems));
    EXPECT_EQ (song.multitrackName, "Encore");
    EXPECT_EQ (song.durationSeconds, 0.0) << "measured again";
    EXPECT_EQ (song.path, juce::File ("/stems/Keys.flac"));
    EXPECT_EQ (song.stemFiles.size(), 1);
}

TEST (MultitrackStems, ASongWithOnlyStemFilesIsEditedWithOneStemPerFile)
{
    PlaylistItem song;
    song.stemFiles.add (juce::File ("/stems/Click.wav"));
    song.stemFiles.add (juce::File ("/stems/Pads.wav"));
    // Each file becomes a stem named from the file and routed to its position's output.
    const auto stems = stemsToEdit (song);
    ASSERT_EQ (stems.size(), 2);
    EXPECT_EQ (stems[1].name, "Pads");
    EXPECT_EQ (stems[1].outputChannel, 1);
    EXPECT_FALSE (stems[1].mono);
}

// Without a device there is nothing to route to: the list says so, is off, and a choice made
// anyway leaves the stem where it was (it used to send it to the first output).
TEST (MultitrackStems, NoAudioDeviceNeverRoutesAStemToTheFirstOutput)
{
    const auto plan = planRoutingOutputs (DeviceOutputs(), 2);
    EXPECT_EQ (texts (plan.items).joinIntoString (","), "No audio device=1");
    EXPECT_FALSE (plan.enabled);
    EXPECT_FALSE (routingOutputForChoice (DeviceOutputs(), 1).has_value());

    const auto four = device (4, { "", "Monitor L", "", "" });
    // Unnamed outputs show as "Output channel n"; output index 1 selects id 2.
    const auto routed = planRoutingOutputs (four, 1);
    EXPECT_EQ (texts (routed.items).joinIntoString (","),
               "Output channel 1=1,Monitor L=2,Output channel 3=3,Output channel 4=4");
    EXPECT_EQ (routed.selectedId, 2);
    EXPECT_EQ (planRoutingOutputs (four, 6).selectedId, 0) << "an output the device lacks shows no selection";
    EXPECT_EQ (planRoutingOutputs (four, -1).selectedId, 0);
    // Choices map back by subtracting one, so id 4 is output 3 and id 0 is no output.
    EXPECT_EQ (routingOutputForChoice (four, 4), 3);
    EXPECT_FALSE (routingOutputForChoice (four, 0).has_value());

    StemInfo unnamed;
    EXPECT_EQ (routingStemLabel (unnamed, 2), "Track 3");
}

TEST (MultitrackStems, ARoutingChoiceFindsItsSongByIdentityWhereverItIs)
{
    SetlistModel setlist;
    const auto& songs = setlist.getItems();
    setlist.addSong (songWithStems ("/a", 2));
    setlist.addSong (songWithStems ("/b", 2));
    const auto b = songs.getReference (1).identity.get();   // [] would give a copy, another row
    const auto bStem = songs[1].stems[1].path;

    setlist.moveRow (1, 0);
    // routeSongStem returns the row it changed or -1, and needs the stem at the given index to
    // have the given file.
    EXPECT_EQ (routeSongStem (setlist, b, 1, bStem, 3), 0) << "B moved to the top";
    EXPECT_EQ (songs[0].stems[1].outputChannel, 3);
    EXPECT_EQ (songs[1].stems[1].outputChannel, 1) << "A is untouched";

    EXPECT_EQ (routeSongStem (setlist, b, 1, bStem, 3), -1) << "no change";
    EXPECT_EQ (routeSongStem (setlist, b, 2, bStem, 0), -1) << "no such stem";
    EXPECT_EQ (routeSongStem (setlist, b, 0, bStem, 0), -1) << "another file at that place";

    setlist.removeRow (0);
    EXPECT_EQ (routeSongStem (setlist, b, 1, bStem, 0), -1) << "the song is gone";
    // Only A is left, in row 0, and its stem keeps output 1.
    EXPECT_EQ (songs[0].stems[1].outputChannel, 1);
}
