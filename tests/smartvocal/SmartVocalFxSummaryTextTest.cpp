// The saved song design text, the overview cells and the setlist audit, against hand-written
// expected texts under tests/fixtures/smartvocal. Numbers that come from the venue estimate and
// its translation are filled into the fixtures from those functions.
#include "smartvocal/SmartVocalFxSummaryText.h"

#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"
#include "venue/VenueEstimate.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace
{
// Loads a hand-written expected text from the smartvocal subfolder of the test fixtures folder; a
// missing fixture loads as an empty string, so the comparison fails rather than the test crashing.
juce::String fixture (const char* name)
{
    return juce::File (DAZOD_TEST_FIXTURES_DIR).getChildFile ("smartvocal").getChildFile (name).loadFileAsString();
}

// A value of a parameter as the report writes it, written here from the rules on their own.
juce::String reported (const XAirFxParameterDefinition& def, float v)
{
    juce::String t;
    // The value is formatted by kind and step. A choice rounds to the nearest label and limits the
    // index to the list, so -1 gives the first label. Whole steps print integers, and
    // std::nearbyint's default rounding sends halves to the even neighbour (2.5 gives 2, 3.5 gives
    // 4). Steps of a tenth or more print one decimal, and finer steps print two.
    if (def.kind == XAirFxParameterDefinition::choice)
        t = def.choices[juce::jlimit (0, def.choices.size() - 1, (int) std::nearbyint (v))];
    else if (def.step >= 1.0f)
        t = juce::String ((int) std::nearbyint (v));
    else if (def.step >= 0.1f)
        t = juce::String (v, 1);
    else
        t = juce::String (v, 2);
    // The unit follows after one space only when the definition has one, so unitless parameters
    // end right after the number.
    return def.unit.isEmpty() ? t : t + " " + def.unit;
}

// The selected vocal channel is 3 and the configured singer is singers[2]; the test that
// unconfigures that singer gets the "no configured singer" lines, so both name the same singer.
// withTranslations also reads its sends from singers[2].
DazodExternalMixerSongState xairTwoAutoSlots()
{
    DazodExternalMixerSongState s;
    s.kind = DazodExternalMixerKind::xair;
    s.selectedVocalChannel = 3;
    auto& singer = s.singers[2];
    singer.configured = true;
    singer.fxSend[0] = -12.0f;
    singer.fxSend[1] = -18.5f;
    singer.dynamics.gateEnabled = true;
    singer.dynamics.gateThresholdDb = -42.0f;
    singer.dynamics.compressorEnabled = true;
    singer.dynamics.compressorMixPercent = 62.5f;

    // Slot 0 is auto-chosen and track-designed, while slot 1 is auto delay-only and not
    // track-designed. The auto-pick distribution therefore counts only slot 0 unless a test sets
    // slot 1's flag.
    auto& a = s.fxSlots[0];
    a.configured = a.enabled = a.autoChooseEffect = a.designedForTrack = true;
    a.algorithm = 9;
    a.effectParam = xairFxDefaultParameters (9);
    // These two strings appear as text in the saved-design fixture; changing them means changing
    // summary-xair-two-auto.txt too.
    a.autoSelectionTargetSummary = "Warm ballad space";
    a.autoSelectionDiagnostics = "Reverse Reverb 0.82 > Plate 0.71";

    auto& b = s.fxSlots[1];
    b.configured = b.enabled = b.autoChooseEffect = b.autoDelayOnly = true;
    b.algorithm = 10;
    b.effectParam = xairFxDefaultParameters (10);
    return s;
}

DazodLiveSpaceSettings measuredClub()
{
    DazodLiveSpaceSettings live;
    DazodLiveSpaceVenue venue;
    venue.name = "Club Night";
    venue.measured = true;
    venue.estimatedRt60Seconds = 1.6f;
    live.venues.add (venue);
    live.activeCustomName = "Club Night";
    live.audienceLoadId = 3;
    live.manualTrimDb = -1.5f;
    return live;
}

// Channel 5 has no configured singer, so singers[1] is the one reported. Its FX2 send of -59.94 dB
// still shows as -59.9, while NumberFormatsAndTheSendThreshold shows that -59.95 reads Off.
DazodExternalMixerSongState flow8WithTap()
{
    DazodExternalMixerSongState s;
    s.kind = DazodExternalMixerKind::flow8;
    s.selectedVocalChannel = 5;   // not configured: the first configured singer reports
    auto& singer = s.singers[1];
    singer.configured = true;
    singer.fxSend[0] = -10.0f;
    singer.fxSend[1] = -59.94f;
    singer.fxSend[2] = -5.0f;
    singer.dynamics.compressorEnabled = true;
    singer.dynamics.compressorMixPercent = 80.0f;

    auto& a = s.fxSlots[0];
    a.configured = a.enabled = true;
    a.autoChooseEffect = false;
    a.flow8Preset = 1;
    a.flow8Parameter1Percent = 62.5f;
    a.flow8Parameter2B = true;

    // Slot 2 (FX2) may use delay and carries a 120 BPM tap tempo, which the report names as "Delay
    // 1/3". The slot is track-designed, so the distribution counts it.
    auto& b = s.fxSlots[1];
    b.configured = b.enabled = b.autoChooseEffect = b.autoMayUseDelay = b.designedForTrack = true;
    b.flow8Preset = 3;
    b.flow8Parameter1Percent = 45.0f;
    b.flow8TempoBpm = 120.0f;

    auto& c = s.fxSlots[2];   // a FLOW 8 has two engines: slot 3 is never reported
    c.configured = c.enabled = c.autoChooseEffect = c.designedForTrack = true;
    c.flow8Preset = 9;
    return s;
}

// Fills a fixture's placeholders with numbers from the same estimate and translation functions the
// report uses, so the fixture never spells them out. {RT60} gets two decimals, and {Sn} gets the
// live-adjusted send of slot n for singers[2]. {Tn.j} becomes " -> value" only when the
// translation moved parameter j, and otherwise becomes nothing.
juce::String withTranslations (juce::String text, const DazodExternalMixerSongState& s, const DazodLiveSpaceSettings& live)
{
    text = text.replace ("{RT60}", juce::String (estimateActiveVenue (live).estimatedRt60Seconds, 2));
    for (int n = 1; n <= 2; ++n)
    {
        const auto& slot = s.fxSlots[(size_t) n - 1];
        text = text.replace ("{S" + juce::String (n) + "}",
                             juce::String (liveSpaceAdjustedXAirSendDb (live, slot.algorithm, s.singers[2].fxSend[(size_t) n - 1]), 1));
        const auto defs = buildXAirFxParameterCatalogue (slot.algorithm);
        const auto t = translateFxParametersForLiveSpace (live, slot.algorithm, slot.effectParam);
        for (int j = defs.size() - 1; j >= 0; --j)
        {
            const auto& def = defs.getReference (j);
            const float saved = slot.effectParam[(size_t) j];
            // Moves smaller than 0.45 of a step would display the same rounded value, so they get
            // no arrow. For example, with step 1, saved 10 and translated 10.4, the gap 0.4 stays
            // under 0.45. Continuous parameters with step 0 fall back to a 0.0005 floor.
            const bool moved = std::abs (t[(size_t) j] - saved) > std::max (0.45f * def.step, 0.0005f);
            text = text.replace ("{T" + juce::String (n) + "." + juce::String (j) + "}", moved ? " -> " + reported (def, t[(size_t) j]) : juce::String());
        }
    }
    return text;
}

// The rows copy the states and names into lambdas, so the caller's arrays may go out of scope. An
// empty name list makes every songName call return an empty string, because juce::StringArray
// gives empty for an out-of-range index. Live Space is disabled, so the overview cells carry no
// arrows.
SmartVocalReportRows rowsOf (const juce::Array<DazodExternalMixerSongState>& states, juce::StringArray names = {})
{
    SmartVocalReportRows rows;
    rows.numRows = states.size();
    rows.songName = [names] (int row) { return names[row]; };
    rows.songState = [states] (int row) { return states[row]; };
    rows.liveSpace = [] { DazodLiveSpaceSettings live; live.enabled = false; return live; };
    return rows;
}
} // namespace

TEST (SongDesignText, ASongNeverDesignedGivesTheFallbackLinesAndCells)
{
    const DazodExternalMixerSongState never;
    EXPECT_EQ (buildSongDesignText ("Song 1", never, {}), fixture ("summary-never-designed.txt"));

    const auto cells = buildOverviewCells (never, {});
    EXPECT_EQ (cells.fxRack, "Not designed");
    EXPECT_EQ (cells.sends, "No active send");
    EXPECT_EQ (cells.dynamics, "Gate/Comp Off");
}

TEST (SongDesignText, AnXrSongWithTwoAutomaticSlotsAndAMeasuredVenue)
{
    const auto song = xairTwoAutoSlots();
    const auto live = measuredClub();
    const auto text = buildSongDesignText ("Blue Moon", song, live);
    // The expected text is the fixture with its placeholders filled, so a change in the venue
    // estimate does not require editing the fixture.
    EXPECT_EQ (text, withTranslations (fixture ("summary-xair-two-auto.txt"), song, live));
    EXPECT_TRUE (text.contains (" -> ")) << "the measured venue translates something";
    EXPECT_FALSE (text.contains ("Furnishing: "));

    const auto cells = buildOverviewCells (song, live);
    EXPECT_EQ (cells.fxRack, "FX1 Reverse Reverb | FX2 Stereo Delay");
    EXPECT_EQ (cells.sends, withTranslations ("FX1 -12.0 -> {S1} | FX2 -18.5 -> {S2}", song, live));
    EXPECT_EQ (cells.dynamics, "Gate -42.0 | Comp -20.0 @ 2.0:1");
}

TEST (SongDesignText, AFlow8SongWithATapTempoOnFx2)
{
    const auto song = flow8WithTap();
    DazodLiveSpaceSettings off;
    off.enabled = false;
    const auto text = buildSongDesignText ("Flow Song", song, off);
    EXPECT_EQ (text, fixture ("summary-flow8-tap.txt"));
    EXPECT_FALSE (text.contains (" -> ")) << "Live Space off delivers the saved values";
    EXPECT_FALSE (text.contains ("FX3"));

    const auto cells = buildOverviewCells (song, off);
    EXPECT_EQ (cells.fxRack, "FX1 Ambience | FX2 Delay 1/3");
    EXPECT_EQ (cells.sends, "FX1 -10.0 | FX2 -59.9");
    EXPECT_EQ (cells.dynamics, "Comp 80%");
}

TEST (SongDesignText, NumberFormatsAndTheSendThreshold)
{
    auto song = xairTwoAutoSlots();
    DazodLiveSpaceSettings off;
    off.enabled = false;
    song.singers[2].dynamics.gateThresholdDb = -12.0f;
    // DIFF and SPREAD take whole steps, so they exercise the half-to-even rounding.
    song.fxSlots[0].effectParam[3] = 2.5f;    // DIFF, whole steps: a half goes to the even neighbour
    song.fxSlots[0].effectParam[4] = 3.5f;    // SPREAD
    // These two sends bracket the display threshold: -59.95 reports Off and -59.94 reports -59.9,
    // so the cells list only FX2.
    song.singers[2].fxSend[0] = -59.95f;
    song.singers[2].fxSend[1] = -59.94f;
    const auto text = buildSongDesignText ("x", song, off);
    EXPECT_TRUE (text.contains ("Gate: -12.0 dB | Range"));
    EXPECT_TRUE (text.contains ("\n  DIFF: 2\n"));
    EXPECT_TRUE (text.contains ("\n  SPREAD: 4\n"));
    EXPECT_TRUE (text.contains ("| Mix 62.5%\n"));
    EXPECT_TRUE (text.contains ("FX2: Stereo Delay  [Auto selected]\n"));
    EXPECT_TRUE (text.contains ("  Song send: Off\n"));
    EXPECT_TRUE (text.contains ("  Send: Off\n"));
    EXPECT_TRUE (text.contains ("  Song send: -59.9 dB\n"));
    EXPECT_EQ (buildOverviewCells (song, off).sends, "FX2 -59.9");
}

TEST (SongDesignText, UnconfiguredSingersAndHandChosenSlots)
{
    auto song = xairTwoAutoSlots();
    song.singers[2].configured = false;
    song.fxSlots[0].autoChooseEffect = song.fxSlots[1].autoChooseEffect = false;
    const auto text = buildSongDesignText ("x", song, {});
    EXPECT_TRUE (text.contains ("Vocal channel: 3 (no configured singer state found)\n"));
    EXPECT_TRUE (text.contains ("  Song send: singer not configured\n"));
    EXPECT_FALSE (text.contains ("  Send: "));
    EXPECT_TRUE (text.contains ("No automatic FX chooser was used for this song.\n"));
    EXPECT_TRUE (text.contains ("Gate: Off\n")) << "the song's own dynamics report without a singer";
    // These cells are taken before slot 0 loses designedForTrack, so the check of sends further
    // down still sees the unchanged song.
    const auto cells = buildOverviewCells (song, {});
    EXPECT_EQ (cells.fxRack, "FX1 Reverse Reverb | FX2 Stereo Delay");
    song.fxSlots[0].designedForTrack = false;
    // A configured slot that was not designed for the track adds its own marker cell after the
    // named slots.
    EXPECT_EQ (buildOverviewCells (song, {}).fxRack, "FX1 Reverse Reverb | FX2 Stereo Delay | (configured, not track-designed)");
    EXPECT_EQ (cells.sends, "No active send");
}

TEST (SetlistAudit, AutoPickDistribution)
{
    // Two default song states hold no configured, track-designed auto slot, so the fallback
    // sentence is expected.
    EXPECT_EQ (buildAutoPickDistributionText (rowsOf (juce::Array<DazodExternalMixerSongState> { DazodExternalMixerSongState(), DazodExternalMixerSongState() })), "AUTO PICK DISTRIBUTION: No track-designed Auto FX are saved.");

    auto chosenNotDesigned = xairTwoAutoSlots();
    chosenNotDesigned.fxSlots[0].designedForTrack = false;
    EXPECT_EQ (buildAutoPickDistributionText (rowsOf ({ chosenNotDesigned })), "AUTO PICK DISTRIBUTION: No track-designed Auto FX are saved.");

    // Songs a and b each count slot 0 as Reverse Reverb. Song c drops slot 0 by unconfiguring it
    // and designs slot 1, which adds one Stereo Delay, giving counts of 2 and 1.
    auto a = xairTwoAutoSlots(), b = xairTwoAutoSlots(), c = xairTwoAutoSlots();
    c.fxSlots[0].configured = false;
    c.fxSlots[1].designedForTrack = true;   // FX2 Stereo Delay
    EXPECT_EQ (buildAutoPickDistributionText (rowsOf ({ a, b, c })),
               "AUTO PICK DISTRIBUTION: Reverse Reverb x2  |  Stereo Delay x1");

    // FLOW 8: slots 1-2 only; slot 3 is designed but never counts.
    EXPECT_EQ (buildAutoPickDistributionText (rowsOf ({ flow8WithTap() })), "AUTO PICK DISTRIBUTION: Delay 1/3 x1");
}

TEST (SetlistAudit, AOneSongAudit)
{
    const juce::Time when (2027, 1, 3, 9, 5, 7, 0, true);
    // A name of only spaces is reported as "Song 1", the position-based fallback, in both the
    // overview and the breakdown.
    const auto text = buildFullSetlistAuditText (rowsOf ({ flow8WithTap() }, { "  " }), when);
    DazodLiveSpaceSettings off;
    off.enabled = false;
    // The expected audit is assembled piece by piece. The generated line uses the same juce::Time
    // formatting call, so the clock format of the machine does not matter. The breakdown is the
    // song design text with Live Space off, because rowsOf disables it.
    const auto expected = "DAZOD SMART VOCAL - FULL SETLIST FX AUDIT\n" + juce::String::repeatedString ("=", 76) + "\n"
                        + "Songs: 1\n"
                        + "Generated: " + when.toString (true, true, true, false) + "\n"
                        + "Read-only export: no song state or mixer values are changed.\n\n"
                        + "AUTO PICK DISTRIBUTION: Delay 1/3 x1\n"
                        + "\nSETLIST OVERVIEW\n" + juce::String::repeatedString ("-", 60) + "\n"
                        + "1. Song 1\n   FX: FX1 Ambience | FX2 Delay 1/3\n   Sends: FX1 -10.0 | FX2 -59.9\n   Dynamics: Comp 80%\n"
                        + "\n\nFULL SONG BREAKDOWNS\n" + juce::String::repeatedString ("=", 76) + "\n"
                        + buildSongDesignText ("Song 1", flow8WithTap(), off);
    EXPECT_EQ (text, expected);
    // The breakdown's song name must follow the rule line directly.
    EXPECT_TRUE (text.contains ("=\nSong 1\n")) << "no blank lines before the first song";
}

TEST (SetlistAudit, TheFileNameCarriesTheLocalTimeOfTheRequest)
{
    const juce::Time when (2027, 1, 3, 9, 5, 7, 0, true);   // months count from 0
    // The stamp reads year, month counted from 1, day, then hour, minute and second of local time.
    EXPECT_EQ (fullSetlistAuditFileName (when), "Dazod_Smart_Vocal_Full_Setlist_Audit_20270203_090507.txt");
}

class AuditFile : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder, which ScopedTempFolder removes when the fixture is
    // destroyed.
    ScopedTempFolder folder;
    // A test may leave the folder read-only; the folder's removal needs it writable again.
    void TearDown() override { ::chmod (folder.getFolder().getFullPathName().toRawUTF8(), 0700); }
};

TEST_F (AuditFile, EveryLineEndsWithCrLfWithoutAByteOrderMark)
{
    const auto file = folder.getFolder().getChildFile ("audit.txt");
    // Every "\n" must be written as CR LF, including the empty line. The comparison with the whole
    // byte string also shows that no byte-order mark precedes the first line.
    ASSERT_TRUE (writeFullSetlistAuditText (file, "A\n\nB\n").wasOk());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String ("A\r\n\r\nB\r\n"));
}

TEST_F (AuditFile, AReadOnlyFileOrAnUnwritableFolderIsRefusedAndTheOldFileStays)
{
    const auto file = folder.getFolder().getChildFile ("audit.txt");
    ASSERT_TRUE (file.replaceWithText ("old"));
    // A read-only file (mode 0444) must make the write fail and leave the old content untouched.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    EXPECT_TRUE (writeFullSetlistAuditText (file, "new\n").failed());
    EXPECT_EQ (file.loadFileAsString(), "old");

    // Write rights are restored so the next case fails only because of its path.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    // A folder that cannot take the new file: a path through a regular file.
    EXPECT_TRUE (writeFullSetlistAuditText (file.getChildFile ("audit.txt"), "new\n").failed());
    EXPECT_EQ (file.loadFileAsString(), "old");

    // A folder with mode 0500 denies new files to ordinary users, but a privileged user may still
    // write. The access check skips the expectation when the folder stays writable.
    ASSERT_EQ (::chmod (folder.getFolder().getFullPathName().toRawUTF8(), 0500), 0);
    if (::access (folder.getFolder().getFullPathName().toRawUTF8(), W_OK) != 0)   // not when rights ignore it
    {
        EXPECT_TRUE (writeFullSetlistAuditText (file, "new\n").failed());
        EXPECT_EQ (file.loadFileAsString(), "old");
    }
}

// The song reader keeps any float a hand-edited file holds; the report shows each parameter within
// its range, never a cast that overflowed ("PRE DELAY: -9223372036854775808 ms").
TEST (SongDesignText, ParametersAtTheFloatLimitsAreShownWithinTheirRanges)
{
    // The wild values are the largest finite magnitudes of both signs, infinity and NaN. Each one
    // is written into every parameter of both slots before the report is built.
    for (const float wild : { 3.4e38f, -3.4e38f, std::numeric_limits<float>::infinity(), std::nanf ("") })
    {
        auto song = xairTwoAutoSlots();
        for (auto& slot : song.fxSlots)
            for (auto& v : slot.effectParam)
                v = wild;
        // A default-constructed DazodLiveSpaceSettings is used, so the live translation also runs
        // over the wild values.
        DazodLiveSpaceSettings live;   // the translation path writes the parameters too
        const auto text = buildSongDesignText ("x", song, live);
        for (int n = 0; n < 2; ++n)
        {
            auto defs = buildXAirFxParameterCatalogue (song.fxSlots[(size_t) n].algorithm);
            // Only as many parameters as a slot stores are checked, even when the catalogue
            // defines more.
            for (int j = 0; j < juce::jmin (defs.size(), smartVocalNumFxParams); ++j)
            {
                const auto& def = defs.getReference (j);
                // A non-finite value must show the parameter's default, and a finite one its max
                // or min by sign, formatted by the same rules as reported().
                const float shown = ! std::isfinite (wild) ? def.defaultValue : (wild > 0 ? def.max : def.min);
                EXPECT_TRUE (text.contains ("  " + def.name + ": " + reported (def, shown)))
                    << wild << " " << def.name << "\n" << text;
            }
        }
        // These digit runs are what an overflowed cast to a 64-bit or 32-bit integer would print.
        EXPECT_FALSE (text.contains ("9223372036854775")) << text;
        EXPECT_FALSE (text.contains ("214748364")) << text;
    }
}
