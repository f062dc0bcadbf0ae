/*
 * Checks the TRACK INFO texts built from song records and from media files made in a temporary
 * folder. The pure helpers are checked on hand-built records: type text, format file, song name,
 * tooltip, gain, loudness, MIDI, lighting, and sample rate and channel texts. The fixture
 * registers the project's formats in a local manager. Its read helper passes that manager to
 * readTrackInfoAudioFormat, so the file tests go through the same path as the app. Unreadable
 * inputs, including a FIFO, a folder and an empty File, must all come back as the default format
 * with the probe reporting failure.
 */
#include <gtest/gtest.h>

#include "media/FFmpegAudioFormat.h"
#include "setlist/MediaImport.h"
#include "setlist/TrackInfo.h"
#include "support/MediaFixtures.h"

#include <sys/stat.h>

// The TRACK INFO texts from song records and real media files made here: WAV through the
// framework's reader, MP3 through the FFmpeg probe, a file without extension through the
// fallback, and files that cannot be read at all.

namespace
{
// The stem name is the file name without its extension, so "/stems/drums.wav" gives "drums".
StemInfo makeStemInfo (const juce::File& file)
{
    StemInfo stem;
    stem.path = file;
    stem.name = file.getFileNameWithoutExtension();
    return stem;
}

// Each file is added both as a stem file and as a stem, so the two lists start with equal counts.
PlaylistItem makeMultitrack (const juce::Array<juce::File>& files)
{
    PlaylistItem item;
    for (const auto& file : files)
    {
        item.stemFiles.add (file);
        item.stems.add (makeStemInfo (file));
    }
    // The song's own path is the first stem. getFirst on an empty array gives a default File.
    item.path = files.getFirst();
    return item;
}

// A CDG file is a run of 24-byte packets; an empty screen is enough here.
bool writeCdg (const juce::File& file)
{
    // The block is zero-filled, and only the first byte of each 24-byte packet is set.
    juce::MemoryBlock packets (24 * 300, true);
    for (size_t i = 0; i < packets.getSize(); i += 24)
        packets[i] = 0x09;
    return file.replaceWithData (packets.getData(), packets.getSize());
}

// The MP3 is encoded by the ffmpeg tool from a 44.1 kHz stereo WAV, so the probe is expected to
// report 44.1 kHz stereo.
bool makeMp3 (const juce::File& mp3, const juce::File& scratch)
{
    return makeSineWav (scratch, 1.0, 440.0, 44100.0, 2)
        && runFfmpeg ({ "-i", "file:" + scratch.getFullPathName(), "-c:a", "libmp3lame", "-b:a", "128k",
                        "file:" + mp3.getFullPathName() });
}

NamedMidiRoute makeRoute (const juce::String& id, const juce::String& name)
{
    NamedMidiRoute route;
    route.id = id;
    route.name = name;
    return route;
}

// The events are spaced 0.5 apart from 0, so with three CCs their times are 0, 0.5 and 1.0. A pc
// of -1 stands for no program to send, as the MIDI test shows.
MidiRouteEvents makeEvents (NamedMidiRouteKind type, const juce::String& routeId, int pc, int ccs, int notes)
{
    MidiRouteEvents events;
    events.type = type;
    events.routeId = routeId;
    events.pc = pc;
    for (int i = 0; i < ccs; ++i)
        events.ccEvents.add ({ 0.5 * i, 7, 100 });
    for (int i = 0; i < notes; ++i)
        events.noteEvents.add ({ 0.5 * i, true, 1, 60, 100 });
    return events;
}

class TrackInfoMedia : public ::testing::Test
{
protected:
    // This runs before every test, so each test reads with a manager that already has the
    // project's formats.
    void SetUp() override { registerDazodAudioFormats (formats); }

    TrackInfoAudioFormat read (const juce::File& file) { return readTrackInfoAudioFormat (file, formats); }

    ScopedTempFolder folder;
    juce::AudioFormatManager formats;
};
} // namespace

TEST (TrackInfo, EmptyTextsAreSelectATrackAndDashes)
{
    EXPECT_EQ (makeEmptyTrackInfoTexts(), juce::StringArray ({ "Select a track", "-", "-", "-", "-", "-", "-" }));
}

TEST (TrackInfo, TypeTextFollowsTheMediaKind)
{
    PlaylistItem wav;
    // The extension is upper case and still gives "WAV", so the type text does not depend on case.
    wav.path = juce::File ("/songs/Song.WAV");

    PlaylistItem karaoke;
    karaoke.path = juce::File ("/songs/Song.mp3");
    karaoke.cdgPath = juce::File ("/songs/Song.cdg");

    PlaylistItem bare;
    // A path without an extension falls back to the generic "Audio".
    bare.path = juce::File ("/songs/Song");

    auto multitrack = makeMultitrack ({ juce::File ("/stems/drums.wav"), juce::File ("/stems/bass.wav"),
                                        juce::File ("/stems/keys.wav") });

    // More stem files than stems: the larger count is shown.
    auto uneven = multitrack;
    // This leaves 3 stem files but 2 stems.
    uneven.stems.removeLast();

    // Each case holds a reference to its item. This is fine because all of them outlive the loop.
    const struct { const PlaylistItem& item; const char* type; const char* formatFile; } cases[] = {
        { wav, "WAV", "/songs/Song.WAV" },
        { karaoke, "MP3 + CDG", "/songs/Song.mp3" },
        { bare, "Audio", "/songs/Song" },
        { multitrack, "Multitrack (3 stems)", "/stems/drums.wav" },
        { uneven, "Multitrack (3 stems)", "/stems/drums.wav" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getTrackInfoTypeText (c.item), c.type);
        EXPECT_EQ (getTrackInfoFormatFile (c.item).getFullPathName(), c.formatFile);
    }
}

TEST (TrackInfo, MultitrackWithStemsOnlyUsesTheFirstStem)
{
    // With stems but no stem files, the count and the format file still come from the stems.
    PlaylistItem item;
    item.stems.add (makeStemInfo (juce::File ("/stems/click.wav")));
    item.stems.add (makeStemInfo (juce::File ("/stems/pad.wav")));

    EXPECT_EQ (getTrackInfoTypeText (item), "Multitrack (2 stems)");
    EXPECT_EQ (getTrackInfoFormatFile (item).getFullPathName(), "/stems/click.wav");
}

TEST (TrackInfo, SongTextAndTooltip)
{
    PlaylistItem named;
    named.path = juce::File ("/songs/file name.mp3");
    // The surrounding spaces are trimmed from the song text. The tooltip names the file, not the
    // display name.
    named.displayName = "  Opening Number ";

    PlaylistItem unnamed;
    unnamed.path = juce::File ("/songs/Encore.m4a");

    auto d = describeTrackInfo (named, {});
    EXPECT_EQ (d.texts[trackInfoSong], "Opening Number");
    EXPECT_EQ (d.tooltip, "Source file: file name.mp3");
    EXPECT_EQ (d.formatFile.getFullPathName(), "/songs/file name.mp3");

    d = describeTrackInfo (unnamed, {});
    EXPECT_EQ (d.texts[trackInfoSong], "Encore");
    EXPECT_EQ (d.tooltip, "Source file: Encore.m4a");

    // Nothing to open: the song text stays, the other texts are still filled.
    PlaylistItem pathless;
    pathless.displayName = "Ghost";
    // A song with no path shows "Select a track" even when it has a display name, and its tooltip
    // is empty.
    d = describeTrackInfo (pathless, {});
    EXPECT_EQ (d.texts[trackInfoSong], "Select a track");
    EXPECT_EQ (d.texts[trackInfoType], "Audio");
    EXPECT_EQ (d.texts[trackInfoLufs], "Not analysed / 0.0 dB");
    EXPECT_TRUE (d.tooltip.isEmpty());

    // Rate and channels are left for the probe.
    EXPECT_EQ (describeTrackInfo (named, {}).texts[trackInfoSampleRate], "-");
    EXPECT_EQ (describeTrackInfo (named, {}).texts[trackInfoChannels], "-");
}

TEST (TrackInfo, GainAndLoudnessTexts)
{
    const struct { float gain; const char* text; } gains[] = {
        { 1.5f, "+1.5 dB" }, { 0.0f, "0.0 dB" }, { -3.0f, "-3.0 dB" }, { 0.04f, "+0.0 dB" }, { 12.0f, "+12.0 dB" },
    };
    for (const auto& g : gains)
        EXPECT_EQ (formatTrackInfoGain (g.gain), g.text) << g.gain;

    PlaylistItem item;
    item.gainDb = -2.5f;
    EXPECT_EQ (getTrackInfoLufsText (item), "Not analysed / -2.5 dB");

    item.loudnessMeasured = true;
    item.measuredLufs = -14.24f;
    item.gainDb = 0.76f;
    // Both numbers are rounded to one decimal: -14.24 gives -14.2 LUFS, and 0.76 gives +0.8 dB
    // with its sign.
    EXPECT_EQ (getTrackInfoLufsText (item), "-14.2 LUFS / +0.8 dB");
}

TEST (TrackInfo, MidiTextNamesRoutesAndCountsEvents)
{
    const std::vector<NamedMidiRoute> outputs { makeRoute ("out-a", "Keys"), makeRoute ("out-b", "") };
    const std::vector<NamedMidiRoute> lighting { makeRoute ("light-a", "Rig") };
    // The lookup knows output and lighting routes only. For the Notes kind it searches the outputs
    // but never matches, so notes groups always show as missing routes here.
    const NamedMidiRouteLookup lookup = [&] (NamedMidiRouteKind kind, const juce::String& id) -> const NamedMidiRoute*
    {
        const auto& list = kind == NamedMidiRouteKind::Lighting ? lighting : outputs;
        for (const auto& route : list)
            if (route.id == id && (kind == NamedMidiRouteKind::Output || kind == NamedMidiRouteKind::Lighting))
                return &route;
        return nullptr;
    };

    PlaylistItem item;
    EXPECT_EQ (getTrackInfoMidiText (item, lookup), "Off");

    // A group with no program, no CCs and no notes is left out, so the text stays "Off".
    item.routeEvents.push_back (makeEvents (NamedMidiRouteKind::Output, "out-a", -1, 0, 0));   // nothing to send: not listed
    EXPECT_EQ (getTrackInfoMidiText (item, lookup), "Off");

    item.routeEvents.push_back (makeEvents (NamedMidiRouteKind::Output, "out-a", 12, 3, 0));
    EXPECT_EQ (getTrackInfoMidiText (item, lookup), "Keys\tPC 12, CC 3");

    item.routeEvents.push_back (makeEvents (NamedMidiRouteKind::Lighting, "light-a", 4, 0, 0));
    // The route "out-b" is found but has an empty name, so it shows as "Missing route", the same
    // as a route that is not found.
    item.routeEvents.push_back (makeEvents (NamedMidiRouteKind::Output, "out-b", -1, 0, 40));   // a route without a name
    EXPECT_EQ (getTrackInfoMidiText (item, lookup), "Keys\tPC 12, CC 3\nRig\tPC 4\nMissing route\tNotes 40");

    item.routeEvents.push_back (makeEvents (NamedMidiRouteKind::Notes, "deleted", 0, 1, 2));   // a deleted route keeps its counts
    // Four groups are now listed. The text keeps the first two lines and sums the rest as "+2 more
    // routes", while three groups were shown in full. A pc of 0 counts as something to send,
    // unlike -1.
    EXPECT_EQ (getTrackInfoMidiText (item, lookup), "Keys\tPC 12, CC 3\nRig\tPC 4\n+2 more routes");

    PlaylistItem two;
    two.routeEvents = { makeEvents (NamedMidiRouteKind::Output, "out-a", 12, 3, 0), makeEvents (NamedMidiRouteKind::Notes, "deleted", 0, 1, 2) };
    EXPECT_EQ (getTrackInfoMidiText (two, lookup), "Keys\tPC 12, CC 3\nMissing route\tPC 0, CC 1, Notes 2");
    // An empty lookup finds no route, so every listed group shows as "Missing route" with its
    // counts.
    EXPECT_EQ (getTrackInfoMidiText (two, {}), "Missing route\tPC 12, CC 3\nMissing route\tPC 0, CC 1, Notes 2");
}

TEST (TrackInfo, LightingText)
{
    PlaylistItem item;
    item.lightingCue = 7;
    EXPECT_EQ (getTrackInfoLightingText (item), "7");
    item.lightingMode = true;
    // Recorded automation takes the place of the cue number once lightingMode is set.
    EXPECT_EQ (getTrackInfoLightingText (item), "Recorded automation");
}

TEST (TrackInfo, AudioFormatTexts)
{
    // 22050 Hz shows as "22.1 kHz" because 22.05 is rounded to one decimal. A channel count of
    // zero or less gives "-" on its own, even when the rate is valid.
    const struct { double rate; int channels; const char* rateText; const char* channelsText; } cases[] = {
        { 44100.0, 2, "44.1 kHz", "Stereo" },
        { 48000.0, 1, "48.0 kHz", "Mono" },
        { 48000.0, 6, "48.0 kHz", "6 channels" },
        { 96000.0, 3, "96.0 kHz", "3 channels" },
        { 0.0, 0, "-", "-" },
        { -1.0, -2, "-", "-" },
        { 22050.0, 0, "22.1 kHz", "-" },
    };

    for (const auto& c : cases)
    {
        TrackInfoAudioFormat texts;
        formatTrackInfoAudioFormat (c.rate, c.channels, texts);
        EXPECT_EQ (texts.sampleRate, c.rateText) << c.rate;
        EXPECT_EQ (texts.channels, c.channelsText) << c.channels;
    }
}

TEST_F (TrackInfoMedia, WavFilesThroughTheFrameworkReader)
{
    const struct { const char* name; double rate; int channels; const char* rateText; const char* channelsText; } cases[] = {
        { "stereo.wav", 44100.0, 2, "44.1 kHz", "Stereo" },
        { "LOUD.WAV", 48000.0, 2, "48.0 kHz", "Stereo" },
        { "mono.wav", 22050.0, 1, "22.1 kHz", "Mono" },
        { "surround.wav", 48000.0, 6, "48.0 kHz", "6 channels" },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getFile (c.name);
        // Sine WAVs are written at each rate and channel count. The upper-case name "LOUD.WAV"
        // checks that the extension is matched without regard to case.
        ASSERT_TRUE (makeSineWav (file, 0.2, 440.0, c.rate, c.channels));
        const auto texts = read (file);
        EXPECT_EQ (texts.sampleRate, c.rateText) << c.name;
        EXPECT_EQ (texts.channels, c.channelsText) << c.name;
    }
}

TEST_F (TrackInfoMedia, Mp3ThroughTheFFmpegProbe)
{
    const auto mp3 = folder.getFile ("karaoke.mp3");
    ASSERT_TRUE (makeMp3 (mp3, folder.getFile ("scratch.wav")));

    TrackInfoAudioFormat probed;
    EXPECT_TRUE (probeMediaFormat (mp3, probed));
    // The aggregate compares the rate text and the channel text together.
    EXPECT_EQ (probed, (TrackInfoAudioFormat { "44.1 kHz", "Stereo" }));
    EXPECT_EQ (read (mp3), (TrackInfoAudioFormat { "44.1 kHz", "Stereo" }));

    // Without the FFmpeg format in the manager the probe alone gives the format.
    juce::AudioFormatManager basic;
    basic.registerBasicFormats();
    // A manager without the project's formats still gives the same texts, so the format does not
    // depend on the formats registered.
    EXPECT_EQ (readTrackInfoAudioFormat (mp3, basic), (TrackInfoAudioFormat { "44.1 kHz", "Stereo" }));
}

TEST_F (TrackInfoMedia, FileWithoutExtensionFallsBackToTheProbe)
{
    const auto file = folder.getFile ("untitled");
    // The file has no extension but holds WAV data, and its 48 kHz mono format must still be
    // found.
    ASSERT_TRUE (makeSineWav (file, 0.2, 440.0, 48000.0, 1));
    EXPECT_EQ (read (file), (TrackInfoAudioFormat { "48.0 kHz", "Mono" }));
}

TEST_F (TrackInfoMedia, UnreadableMediaKeepsTheDashes)
{
    const auto text = folder.getFile ("notes.mp3");
    ASSERT_TRUE (text.replaceWithText (juce::String::repeatedString ("This is not audio. ", 200)));
    const auto badWav = folder.getFile ("broken.wav");
    ASSERT_TRUE (badWav.replaceWithText ("RIFF....WAVEfmt nonsense"));
    const auto empty = folder.getFile ("empty.m4a");
    ASSERT_TRUE (empty.create());
    const auto fifo = folder.getFile ("pipe.wav");
    // The FIFO is created with owner read and write only. If the call fails, the test stops before
    // any read.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);   // would block an open for good

    const TrackInfoAudioFormat dashes;
    // The list includes two missing files, the folder itself and a default File with no path.
    for (const auto& file : { text, badWav, empty, fifo, folder.getFile ("missing.mp3"), folder.getFile ("missing.wav"),
                              folder.getFolder(), juce::File() })
    {
        EXPECT_EQ (read (file), dashes) << file.getFullPathName();
        TrackInfoAudioFormat probed;
        // The probe must report failure for each input and leave the result equal to the default.
        EXPECT_FALSE (probeMediaFormat (file, probed)) << file.getFullPathName();
        EXPECT_EQ (probed, dashes);
    }
}
