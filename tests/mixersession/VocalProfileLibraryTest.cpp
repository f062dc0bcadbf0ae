/*
 * Tests for the vocal profile library's functions, run on `MixerWorkingState` copies. They cover
 * row, band and level texts, the slot a capture is stored in, storing a fingerprint, ticking
 * participants, renaming and removing profiles, status lines, and showing out-of-range band
 * shares. The helpers build a song from an empty `PlaylistItem`, configure numbered library
 * profiles, and point 1-based song singer states at a profile channel. Each test builds its own
 * state, so none depends on another's changes.
 */
#include <gtest/gtest.h>

#include "mixersession/MixerKindNames.h"
#include "mixersession/VocalProfileLibrary.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "settings/GlobalMixerSettings.h"

// The vocal profile library's rules over the window's working copies.

using namespace vocallibrary;

namespace
{
// Builds a valid spectral profile from five band shares in order; the shares are stored as given
// and not normalised, so they need not sum to one.
DazodSpectralProfile voiceOf (float a, float b, float c, float d, float e)
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { a, b, c, d, e };
    return p;
}

MixerWorkingState stateWith (std::initializer_list<int> profiles)
{
    MixerWorkingState w;
    w.song = buildExternalMixerSongState (PlaylistItem());
    for (int n : profiles)
    {
        auto& p = w.settings.singers[(size_t) n - 1];
        p.configured = true;
        p.name = "Singer " + juce::String (n);
        p.voice = voiceOf (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);
    }
    return w;
}

// Marks song singer state `singerState` (1-based) as configured on the channel of the same number,
// taking its voice from profile `profile`; the tests use 0 for a state with no profile.
void sing (MixerWorkingState& w, int singerState, int profile)
{
    auto& s = w.song.singers[(size_t) singerState - 1];
    s.configured = true;
    s.channel = singerState;
    s.profileSourceChannel = profile;
}
} // namespace

TEST (VocalProfileLibrary, TextsOfRowsBandsAndLevels)
{
    DazodSingerProfile p;
    // A default profile has no name and an invalid voice, so row 3 is shown as its channel profile
    // and flagged incomplete.
    EXPECT_EQ (rowText (p, 3), "Vocal Profile 3  [XR/MR Ch 3] - incomplete");
    p.name = "  Mara ";
    p.voice.valid = true;
    // The name is trimmed, and row 20 shows as Library 4, so library numbering here runs 20 - 16 =
    // 4.
    EXPECT_EQ (rowText (p, 20), "Mara  [Library 4]");
    // Worked shares: 0.125 gives 12.5, shown as 12; 0.375 gives 37.5, shown as 38; 0.004 gives
    // 0.4, shown as 0.
    EXPECT_EQ (describeBands (voiceOf (0.125f, 0.375f, 0.2f, 0.3f, 0.004f)),
               "Warmth 12% | Body 38% | Mid 20% | Presence 30% | Air 0%");   // halves to the even percent
    // -90 dB reads as silence while -89.8 dB is still printed, so the cut-off lies at -90
    // inclusive.
    EXPECT_EQ (formatLevelDb (-90.0f), "--INF dB");
    EXPECT_EQ (formatLevelDb (-89.8f), "-89.8 dB");
    EXPECT_EQ (formatLevelDb (-10.0f), "-10.0 dB");
}

TEST (VocalProfileLibrary, TheSlotACaptureGoesTo)
{
    // Library profiles 17 and 18 are configured, so 19 is the first free library slot in the cases
    // below.
    auto w = stateWith ({ 3, 17, 18 });
    struct Case { DazodExternalMixerKind kind; int selectedSinger; int stripProfile; int library; bool singerPage; int expected; };
    const Case cases[] = {
        { xair, 5, 0, -1, false, 5 },       // XR/MR: the channel singer
        { xair, 0, 0, -1, false, 1 },
        { flow8, 2, 20, -1, false, 20 },     // FLOW 8: the strip's library profile is updated
        { flow8, 2, 5, -1, false, 19 },      // a channel profile gives the first free library slot
        { none, 1, 0, 3, true, 3 },         // Off: the selected profile
        { none, 1, 0, 9, true, 19 },        // ... unless it is not configured
        { none, 1, 0, 3, false, 0 },        // Off on another page: none
    };
    for (const auto& c : cases)
    {
        // Each case works on its own copy, so the singer state that `sing` sets and the selected
        // slot cannot leak into the next case.
        auto s = w;
        s.selectedSingerSlot = c.selectedSinger;
        // A selected singer of 0 is clamped to state 1, because `sing` indexes 1-based; the xair
        // case with 0 then expects slot 1.
        sing (s, juce::jlimit (1, 7, c.selectedSinger), c.stripProfile);
        EXPECT_EQ (slotForCapture (s, c.kind, c.library, c.singerPage), c.expected) << (int) c.kind << " " << c.selectedSinger;
    }

    // Every library slot used: none for a new profile.
    auto full = stateWith ({});
    // All library slots 17..64 are taken, so both Off and FLOW 8 report 0 for a new profile.
    for (int n = 17; n <= 64; ++n)
        full.settings.singers[(size_t) n - 1].configured = true;
    EXPECT_EQ (slotForCapture (full, none, 0, true), 0);
    EXPECT_EQ (slotForCapture (full, flow8, 0, true), 0);
}

TEST (VocalProfileLibrary, StoringAFingerprintPerKind)
{
    // The two empty members are the LOW and HIGH parts, left invalid so that the test can check
    // they fall back to the whole voice.
    const Fingerprint onlyWhole { {}, voiceOf (0.1f, 0.3f, 0.3f, 0.2f, 0.1f), {}, voiceOf (0.2f, 0.2f, 0.2f, 0.2f, 0.2f) };

    // Invalid LOW and HIGH take the whole voice; Off makes it sing in the song and the global voice.
    auto off = stateWith ({});
    off.song.performanceEq.mode = PerformanceEqMode::withSinger;
    off.song.performanceEq.designed = true;
    // The returned 20 is the slot written. Because the EQ mode is `withSinger`, the earlier design
    // is marked stale with a reprocess summary.
    EXPECT_EQ (storeProfile (off, none, 20, onlyWhole, "Mara", -1), 20);
    const auto& p = off.settings.singers[19];
    EXPECT_TRUE (p.configured);
    EXPECT_EQ (p.voiceLow, onlyWhole.whole);
    EXPECT_EQ (p.voiceMid, onlyWhole.mid);
    EXPECT_EQ (p.voiceHigh, onlyWhole.whole);
    EXPECT_EQ (off.settings.voiceProfileName, "Mara");
    EXPECT_TRUE (isVocalProfileUsedBySong (off, 20));
    EXPECT_FALSE (off.song.performanceEq.designed);
    EXPECT_EQ (off.song.performanceEq.designSummary, "REPROCESS: Singer Profile changed.");

    // FLOW 8: the strip takes it, the global voice stays; mode 1 keeps its design.
    auto flow = stateWith ({});
    flow.selectedSingerSlot = 4;
    flow.song.performanceEq.designed = true;
    // Selected slot 4 maps to `song.singers[3]`. With FLOW 8 the legacy global name keeps its
    // default, and the design is left as it was.
    storeProfile (flow, flow8, 17, onlyWhole, "Flow", 5);
    EXPECT_EQ (flow.song.singers[3].profileSourceChannel, 17);
    EXPECT_TRUE (flow.song.singers[3].configured);
    EXPECT_EQ (flow.settings.voiceProfileName, "Main Vocal");
    EXPECT_TRUE (flow.song.performanceEq.designed);
}

TEST (VocalProfileLibrary, ParticipantsTickedAndUnticked)
{
    auto w = stateWith ({ 17, 18 });
    // With an XR/MR mixer, ticking is refused and the song stays as it was.
    EXPECT_EQ (setParticipant (w, xair, 17, true), Participation::unchanged) << "only without a mixer";
    EXPECT_EQ (setParticipant (w, none, 17, true), Participation::changed);
    EXPECT_EQ (setParticipant (w, none, 18, true), Participation::changed);
    EXPECT_TRUE (isVocalProfileUsedBySong (w, 17));
    EXPECT_TRUE (isVocalProfileUsedBySong (w, 18));

    EXPECT_EQ (setParticipant (w, none, 17, false), Participation::changed);
    EXPECT_EQ (setParticipant (w, none, 18, false), Participation::changed);
    // The only participant gone: singer state 1 stays, configured without a profile.
    EXPECT_TRUE (w.song.singers[0].configured);
    EXPECT_EQ (w.song.singers[0].profileSourceChannel, 0);

    // All 64 states with a profile: the 65th is refused.
    auto full = stateWith ({ 17, 18 });
    // Every one of the 64 song states now holds profile 18, so there is no free state left for
    // profile 17.
    for (int n = 1; n <= 64; ++n)
        sing (full, n, 18);
    EXPECT_EQ (setParticipant (full, none, 17, true), Participation::full);
    EXPECT_FALSE (isVocalProfileUsedBySong (full, 17));
}

TEST (VocalProfileLibrary, RenameAndRemove)
{
    auto w = stateWith ({ 5, 17 });
    w.settings.voiceProfileName = "Singer 5";
    // Arguments are settings, slot, current name and new name. The new name is trimmed, and the
    // legacy `voiceProfileName` follows when it matched the current name.
    EXPECT_TRUE (renameProfile (w.settings, 5, "Singer 5", "  Lead Vox "));
    EXPECT_EQ (w.settings.singers[4].name, "Lead Vox");
    EXPECT_EQ (w.settings.voiceProfileName, "Lead Vox") << "the legacy name follows";
    EXPECT_TRUE (renameProfile (w.settings, 17, "Singer 17", "Lead Vox"));   // duplicates are allowed
    EXPECT_EQ (w.settings.voiceProfileName, "Lead Vox");
    // A name that is blank after trimming is refused, and so is slot 40, which is not configured.
    EXPECT_FALSE (renameProfile (w.settings, 17, "Singer 17", "   "));
    EXPECT_FALSE (renameProfile (w.settings, 40, "", "Gone"));

    sing (w, 2, 5);
    sing (w, 3, 5);
    sing (w, 4, 17);
    w.settings.voice = voiceOf (0.3f, 0.2f, 0.2f, 0.2f, 0.1f);
    w.song.performanceEq.mode = PerformanceEqMode::withSingerAndVenue;
    // Removing profile 5 clears its library row and both song states that used it. Because the
    // legacy name matched, the global name and voice are cleared too.
    removeProfile (w, none, 5, "Lead Vox");
    EXPECT_FALSE (w.settings.singers[4].configured);
    EXPECT_FALSE (w.song.singers[1].configured);
    EXPECT_FALSE (w.song.singers[2].configured);
    EXPECT_EQ (w.song.singers[3].profileSourceChannel, 17) << "others are kept";
    EXPECT_TRUE (w.settings.voiceProfileName.isEmpty());
    EXPECT_FALSE (w.settings.voice.valid);
    EXPECT_EQ (w.song.performanceEq.designSummary, "REPROCESS: Vocal Profile library changed.");

    // Profile 17 was used only by state 4. After that state goes, Off still leaves singer 1
    // configured with no profile.
    removeProfile (w, none, 17, "Singer 17");
    EXPECT_TRUE (w.song.singers[0].configured) << "Off keeps singer 1";
    EXPECT_EQ (w.song.singers[0].profileSourceChannel, 0);
}

TEST (VocalProfileLibrary, StatusLines)
{
    auto w = stateWith ({ 17 });
    w.settings.voiceProfileName = "";
    w.selectedSingerSlot = 3;
    // With an XR/MR mixer and no name, the line starts from the selected channel, 3.
    EXPECT_EQ (statusText (w, xair, false, nullptr),
               "Ch 3 - Voice spectrum: not calibrated - LOW / MID / HIGH personalises Smart Vocal Space. | LEVEL not calibrated");
    w.settings.voiceProfileName = "Mara";
    w.settings.voice = voiceOf (0.125f, 0.375f, 0.2f, 0.2f, 0.1f);
    w.settings.levelProfileValid = true;
    w.settings.levelChannel = 2;
    w.settings.performancePeakDb = -90.0f;
    w.settings.performanceRmsDb = -20.0f;
    w.settings.noiseFloorDb = -89.8f;
    // With Off, the status shows the name, the analysed shares and the level profile; a peak of
    // -90 is printed as silence.
    EXPECT_EQ (statusText (w, none, false, nullptr),
               "Mara - Voice profile captured / analysed - Warmth 12% | Body 38% | Mid 20% | Presence 20% | Air 10%"
               " | LEVEL Ch2 peak --INF dB RMS -20.0 dB noise -89.8 dB");
    // Passing true drops the analysis wording and the level part and adds a spectral-only note.
    EXPECT_EQ (statusText (w, none, true, nullptr),
               "Mara - Warmth 12% | Body 38% | Mid 20% | Presence 20% | Air 10% | spectral profile only - Auto Vocal Gain is separate");
    // With FLOW 8 and no profile pointer, the status falls back to the generic song-only text with
    // capture instructions.
    EXPECT_EQ (statusText (w, flow8, false, nullptr),
               "FLOW VOCAL PROFILE: Generic / song only | Create one by singing through FLOW USB audio for 12s, or import an a cappella vocal file.");
    // `singers[16]` is library profile 17, so its name and its even shares appear.
    EXPECT_EQ (statusText (w, flow8, false, &w.settings.singers[16]),
               "FLOW VOCAL PROFILE: Singer 17 - Warmth 20% | Body 20% | Mid 20% | Presence 20% | Air 20% | FX choice + send taste use this profile");
}

// A hand-edited singer document may hold any float as a band share; the reader keeps it and the
// library shows it within 0..100%, never an overflowed cast ("Warmth -2147483648%").
TEST (VocalProfileLibrary, BandSharesFarOutOfRangeAreShownWithinZeroToAHundredPercent)
{
    // The bands hold 1e30, -1e30, 3.4e38, 0.5 and -0.25, which are expected to show as 100, 0,
    // 100, 50 and 0 percent.
    const juce::String document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SMART_VOCAL_SINGER_PROFILES version=\"3\">"
                                  "<SINGER channel=\"2\" name=\"Wild\" voiceProfileValid=\"1\" voiceBand0=\"1e30\" voiceBand1=\"-1e30\""
                                  " voiceBand2=\"3.4e38\" voiceBand3=\"0.5\" voiceBand4=\"-0.25\"/></SMART_VOCAL_SINGER_PROFILES>";
    DazodExternalMixerGlobalSettings settings;
    ASSERT_TRUE (readSingerProfilesXml (document, settings).documentValid);
    const auto& singer = settings.singers[1];
    EXPECT_EQ (singer.voice.bands[0], 1e30f);   // the stored value stays as read
    EXPECT_EQ (describeBands (singer.voice), "Warmth 100% | Body 0% | Mid 100% | Presence 50% | Air 0%");

    // A default state given the extreme voice checks that the status line clamps the shares in the
    // same way `describeBands` does.
    MixerWorkingState state;
    state.settings.voice = singer.voice;
    state.settings.voiceProfileName = "Wild";
    EXPECT_EQ (statusText (state, xair, true, nullptr),
               "Wild - Warmth 100% | Body 0% | Mid 100% | Presence 50% | Air 0% | spectral profile only - Auto Vocal Gain is separate");
}
