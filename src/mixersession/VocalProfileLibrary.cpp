/*
 * Keeps the rules for the singer profile library held in the working settings' singers array
 * (slots 1..numSingerProfiles, stored at index n - 1) and for the song singers that point at a
 * profile through profileSourceChannel. slotForCapture picks a slot for a capture, storeProfile
 * fills that slot and hooks it to the mixer kind, and setParticipant, renameProfile and
 * removeProfile edit the library and the song together. Each change that can alter the song's
 * voice ends in markEqForReprocess, so a designed Performance EQ is redone unless the EQ is in
 * backingOnly mode. The text helpers build the row, band and status strings the window shows.
 */
#include "mixersession/VocalProfileLibrary.h"

#include <cmath>

namespace vocallibrary
{
namespace
{
    // Slots are 1-based, so 0 (NEW) and negatives fail here; callers index with n - 1 only after
    // this check.
    bool validSlot (int n) noexcept { return n >= 1 && n <= numSingerProfiles; }

    // Searches only from firstLibraryOnlySlot up, so a capture never lands on a low slot shared
    // with a channel; 0 means every library-only slot is configured.
    int firstFreeLibrarySlot (const DazodExternalMixerGlobalSettings& settings)
    {
        for (int n = firstLibraryOnlySlot; n <= numSingerProfiles; ++n)
            if (! settings.singers[(size_t) n - 1].configured)
                return n;
        return 0;
    }

    // A song singer on channel that takes its voice from slot profile; profile 0 gives a singer
    // with no profile.
    DazodSmartVocalSingerState singerFor (int channel, int profile)
    {
        DazodSmartVocalSingerState singer;
        singer.configured = true;
        singer.channel = channel;
        singer.profileSourceChannel = profile;
        return singer;
    }

    // A profileSourceChannel of 0 counts as no profile, so a lone generic singer still gives
    // false.
    bool anySingerWithProfile (const DazodExternalMixerSongState& song)
    {
        for (const auto& s : song.singers)
            if (s.configured && s.profileSourceChannel > 0)
                return true;
        return false;
    }
} // namespace

bool hasVoice (const DazodSingerProfile& profile) noexcept { return profile.voice.valid; }

juce::String shownName (const DazodSingerProfile& profile, int n)
{
    // Whitespace-only names count as empty, so a slot named "  " with n = 3 shows as "Vocal
    // Profile 3".
    const auto name = profile.name.trim();
    return name.isNotEmpty() ? name : "Vocal Profile " + juce::String (n);
}

juce::String rowText (const DazodSingerProfile& profile, int n)
{
    auto text = shownName (profile, n);
    // Slots up to 16 are labelled by their channel and later ones are renumbered from 1: n = 20
    // gives "[Library 4]".
    text << (n <= 16 ? "  [XR/MR Ch " + juce::String (n) + "]" : "  [Library " + juce::String (n - 16) + "]");
    if (! hasVoice (profile))
        text << " - incomplete";
    return text;
}

juce::String describeBands (const DazodSpectralProfile& profile)
{
    // Indexed by band position, so bands must hold no more than these five entries.
    static const char* names[] = { "Warmth", "Body", "Mid", "Presence", "Air" };
    juce::StringArray parts;
    for (size_t b = 0; b < profile.bands.size(); ++b)
    {
        // A share is 0..1; a hand-edited one is shown within that, never cast out of range.
        const float share = std::isfinite (profile.bands[b]) ? juce::jlimit (0.0f, 1.0f, profile.bands[b]) : 0.0f;
        // nearbyint uses the current rounding mode, by default to even at halves: a share of 0.125
        // gives 12.5, shown as "12%".
        parts.add (juce::String (names[b]) + " " + juce::String ((int) std::nearbyint (share * 100.0f)) + "%");
    }
    return parts.joinIntoString (" | ");
}

juce::String formatLevelDb (float db)
{
    // Values at or below -89.9 read as silence; others keep one decimal, so -12.34 gives "-12.3
    // dB".
    return db <= -89.9f ? juce::String ("--INF dB") : juce::String (db, 1) + " dB";
}

// A positive selection that is out of range or no longer configured falls back to 0 (NEW); any
// negative picks the first configured profile with a voice that the song uses, else 0; 0 and live
// selections pass through unchanged.
int settleSelection (const MixerWorkingState& state, int selected)
{
    const auto& singers = state.settings.singers;
    if (selected >= 1 && (! validSlot (selected) || ! singers[(size_t) selected - 1].configured))
        return 0;
    if (selected < 0)
    {
        for (int n = 1; n <= numSingerProfiles; ++n)
        {
            const auto& p = singers[(size_t) n - 1];
            // Scanning from slot 1 means the lowest-numbered singing profile wins when several
            // qualify.
            if (p.configured && hasVoice (p) && isVocalProfileUsedBySong (state, n))
                return n;
        }
        return 0;
    }
    return selected;
}

// XR/MR captures into the selected channel slot, clamped into range; FLOW 8 reuses the library
// profile its selected strip already points at, else the first free library slot; Off stores only
// while the singer page is shown, into the selected library profile if it is still configured,
// else the first free one. A result of 0 means there is nowhere to store.
int slotForCapture (const MixerWorkingState& state, DazodExternalMixerKind kind, int selectedLibraryProfile, bool singerPageShown)
{
    if (kind == DazodExternalMixerKind::xair)
        return juce::jlimit (1, numSingerProfiles, state.selectedSingerSlot);

    if (kind == DazodExternalMixerKind::flow8)
    {
        // Strips are clamped to 1..7 before indexing the song singers. A strip pointing at slot 5,
        // below firstLibraryOnlySlot, gets a free library slot instead of overwriting that channel
        // profile.
        const int strip = juce::jlimit (1, 7, state.selectedSingerSlot);
        const int p = state.song.singers[(size_t) strip - 1].profileSourceChannel;
        if (p >= firstLibraryOnlySlot && p <= numSingerProfiles)
            return p;
        return firstFreeLibrarySlot (state.settings);
    }

    if (! singerPageShown)
        return 0;
    if (validSlot (selectedLibraryProfile) && state.settings.singers[(size_t) selectedLibraryProfile - 1].configured)
        return selectedLibraryProfile;
    return firstFreeLibrarySlot (state.settings);
}

int storeProfile (MixerWorkingState& state, DazodExternalMixerKind kind, int n, const Fingerprint& voice, const juce::String& name, int selectedLibraryProfile)
{
    // An invalid n stores nothing, leaves the EQ untouched and returns the selection as given.
    if (! validSlot (n))
        return selectedLibraryProfile;

    auto& settings = state.settings;
    auto& profile = settings.singers[(size_t) n - 1];
    profile.configured = true;
    profile.channel = n;
    profile.name = name;
    // Each band whose own fingerprint is not valid takes the whole-voice fingerprint instead.
    profile.voiceLow = voice.low.valid ? voice.low : voice.whole;
    profile.voiceMid = voice.mid.valid ? voice.mid : voice.whole;
    profile.voiceHigh = voice.high.valid ? voice.high : voice.whole;
    profile.voice = voice.whole;

    // Copies the stored profile into the global voice fields read by statusText; it runs after the
    // fallbacks above, so the global bands match the slot's.
    const auto takeGlobalVoice = [&settings, &profile, &name]
    {
        settings.voiceProfileName = name;
        settings.voiceLow = profile.voiceLow;
        settings.voiceMid = profile.voiceMid;
        settings.voiceHigh = profile.voiceHigh;
        settings.voice = profile.voice;
    };

    if (kind == DazodExternalMixerKind::xair)
    {
        // Calls loadSingerVoiceProfile for n first, then copies the global voice, then
        // ensureSingerSlotConfigured for n.
        loadSingerVoiceProfile (state, n);
        takeGlobalVoice();
        ensureSingerSlotConfigured (state, n);
    }
    else if (kind == DazodExternalMixerKind::flow8)
    {
        // FLOW 8 only points the selected strip, clamped to 1..7, at slot n; the global voice is
        // left as it was.
        auto& singer = state.song.singers[(size_t) juce::jlimit (1, 7, state.selectedSingerSlot) - 1];
        singer.configured = true;
        singer.profileSourceChannel = n;
    }
    else
    {
        // Off makes n the library selection. If the song does not use n yet, it takes the first
        // singer that is unconfigured or has no profile; when none qualifies the profile is stored
        // but sings nowhere.
        selectedLibraryProfile = n;
        if (! isVocalProfileUsedBySong (state, n))
        {
            for (int i = 1; i <= smartVocalNumSingers; ++i)
            {
                auto& singer = state.song.singers[(size_t) i - 1];
                if (! singer.configured || singer.profileSourceChannel == 0)
                {
                    singer = singerFor (i, n);
                    break;
                }
            }
        }
        takeGlobalVoice();
    }

    // Reached by every kind once n is valid, so any store invalidates a designed Performance EQ.
    markEqForReprocess (state.song.performanceEq, "REPROCESS: Singer Profile changed.");
    return selectedLibraryProfile;
}

Participation setParticipant (MixerWorkingState& state, DazodExternalMixerKind kind, int n, bool ticked)
{
    // Only kind Off edits participation, and only for a configured profile with a voice; any other
    // call leaves the song and the EQ untouched.
    if (kind != DazodExternalMixerKind::none || ! validSlot (n))
        return Participation::unchanged;
    const auto& profile = state.settings.singers[(size_t) n - 1];
    if (! profile.configured || ! hasVoice (profile))
        return Participation::unchanged;

    auto& singers = state.song.singers;
    if (! ticked)
    {
        // Unticking clears every singer that uses n; if that leaves no profiled singer, singer 1
        // becomes channel 1 with no profile, so the song keeps one generic singer.
        for (auto& s : singers)
            if (s.configured && s.profileSourceChannel == n)
                s = DazodSmartVocalSingerState();
        if (! anySingerWithProfile (state.song))
            singers[0] = singerFor (1, 0);
    }
    else if (! isVocalProfileUsedBySong (state, n))
    {
        // An unconfigured singer is preferred; only when all are configured is one without a
        // profile reused. With no place at all, full is returned before the EQ is marked. Ticking
        // a profile the song already uses changes no singer but still marks the EQ and returns
        // changed.
        int chosen = 0;
        for (int i = 1; i <= smartVocalNumSingers && chosen == 0; ++i)
            if (! singers[(size_t) i - 1].configured)
                chosen = i;
        for (int i = 1; i <= smartVocalNumSingers && chosen == 0; ++i)
            if (singers[(size_t) i - 1].profileSourceChannel == 0)
                chosen = i;
        if (chosen == 0)
            return Participation::full;
        singers[(size_t) chosen - 1] = singerFor (chosen, n);
    }

    markEqForReprocess (state.song.performanceEq, "REPROCESS: EQ Vocal Profile selection changed.");
    return Participation::changed;
}

bool renameProfile (DazodExternalMixerGlobalSettings& settings, int n, const juce::String& previousName, const juce::String& typed)
{
    // The trimmed global name is compared with previousName as given, so previousName must be
    // passed trimmed for the global name to follow.
    const auto name = typed.trim();
    if (name.isEmpty() || ! validSlot (n) || ! settings.singers[(size_t) n - 1].configured)
        return false;
    settings.singers[(size_t) n - 1].name = name;
    if (settings.voiceProfileName.trim() == previousName)
        settings.voiceProfileName = name;
    return true;
}

void removeProfile (MixerWorkingState& state, DazodExternalMixerKind kind, int n, const juce::String& shown)
{
    // The slot is reset first, then every song singer pointing at it. The global voice is cleared
    // only when its trimmed name equals shown; any other name keeps the global voice.
    if (! validSlot (n))
        return;
    auto& settings = state.settings;
    settings.singers[(size_t) n - 1] = DazodSingerProfile();

    for (auto& s : state.song.singers)
        if (s.configured && s.profileSourceChannel == n)
            s = DazodSmartVocalSingerState();

    if (settings.voiceProfileName.trim() == shown)
    {
        settings.voiceProfileName.clear();
        settings.voiceLow = settings.voiceMid = settings.voiceHigh = settings.voice = DazodSpectralProfile();
    }

    // Only Off refills singer 1 with a profile-less singer; XR/MR and FLOW 8 songs may be left
    // with no profiled singer.
    if (kind == DazodExternalMixerKind::none && ! anySingerWithProfile (state.song))
        state.song.singers[0] = singerFor (1, 0);

    markEqForReprocess (state.song.performanceEq, "REPROCESS: Vocal Profile library changed.");
}

void markEqForReprocess (DazodPerformanceEqState& eq, const juce::String& why)
{
    // In backingOnly mode both the designed flag and the summary stay as they were.
    if (eq.mode == PerformanceEqMode::backingOnly)
        return;
    eq.designed = false;
    eq.designSummary = why;
}

// The EQ page shows only the global voice and its bands; FLOW 8 shows flowProfile, where null
// means the song has none; the other kinds show the global name or the selected channel, the band
// shares and the level calibration.
juce::String statusText (const MixerWorkingState& state, DazodExternalMixerKind kind, bool eqPageShown, const DazodSingerProfile* flowProfile)
{
    const auto& s = state.settings;
    if (eqPageShown)
    {
        if (! s.voice.valid)
            return "No Vocal Profile yet - import an a cappella file or capture 12 seconds. Auto Vocal Gain is not required.";
        const auto name = s.voiceProfileName.trim();
        // The trimmed name decides whether to show it, but the untrimmed name is printed.
        return (name.isNotEmpty() ? s.voiceProfileName + " - " : juce::String ("Vocal Profile - "))
             + describeBands (s.voice) + " | spectral profile only - Auto Vocal Gain is separate";
    }

    if (kind == DazodExternalMixerKind::flow8)
    {
        if (flowProfile == nullptr)
            return "FLOW VOCAL PROFILE: Generic / song only | Create one by singing through FLOW USB audio for 12s, or import an a cappella vocal file.";
        juce::String text = "FLOW VOCAL PROFILE: " + flowProfile->name;
        if (hasVoice (*flowProfile))
            text << " - " << describeBands (flowProfile->voice);
        return text + " | FX choice + send taste use this profile";
    }

    juce::String text = s.voiceProfileName.isNotEmpty() ? s.voiceProfileName + " - "
                                                        : "Ch " + juce::String (state.selectedSingerSlot) + " - ";
    text << (s.voice.valid ? "Voice profile captured / analysed - " + describeBands (s.voice)
                           : juce::String ("Voice spectrum: not calibrated - LOW / MID / HIGH personalises Smart Vocal Space."));
    if (s.levelProfileValid)
        text << " | LEVEL Ch" << s.levelChannel << " peak " << formatLevelDb (s.performancePeakDb)
             << " RMS " << formatLevelDb (s.performanceRmsDb) << " noise " << formatLevelDb (s.noiseFloorDb);
    else
        text << " | LEVEL not calibrated";
    return text;
}
} // namespace vocallibrary
