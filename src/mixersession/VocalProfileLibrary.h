#pragma once

#include "mixersession/MixerWorkingState.h"

// The vocal profile library of the mixer setup window: the 64 singer profiles of the working
// settings (1-16 are also the XR/MR channel singers, 17-64 library-only), which of them sing in
// the song, and what capturing, importing, renaming and removing one does to the working
// copies. Plain rules over MixerWorkingState; the window shows the texts and asks the questions.
namespace vocallibrary
{
constexpr int firstLibraryOnlySlot = 17;

// A profile's whole-voice fingerprint is there.
bool hasVoice (const DazodSingerProfile& profile) noexcept;

// "Vocal Profile " + n when the profile has no name.
juce::String shownName (const DazodSingerProfile& profile, int n);

// The name button's text: the shown name, the slot's place, " - incomplete" without a voice.
juce::String rowText (const DazodSingerProfile& profile, int n);

// "Warmth 20% | Body 30% | ..." (halves to the even percent).
juce::String describeBands (const DazodSpectralProfile& profile);

// -89.9 dB and below read "--INF dB".
juce::String formatLevelDb (float db);

// The selection after a refresh: a gone profile gives NEW (0); none chosen yet (-1) gives the
// first profile singing in the song, else NEW.
int settleSelection (const MixerWorkingState& state, int selected);

// The slot a new fingerprint goes to for the kind, 0 when there is
// none. Off stores only while the singer and venue page is shown.
int slotForCapture (const MixerWorkingState& state, DazodExternalMixerKind kind, int selectedLibraryProfile, bool singerPageShown);

// Stores a fingerprint in slot n under name and makes it the one the kind uses. Invalid
// LOW / MID / HIGH take the whole voice. Returns the library selection to show (n for Off,
// else the one given).
struct Fingerprint
{
    DazodSpectralProfile low, mid, high, whole;
};
int storeProfile (MixerWorkingState& state, DazodExternalMixerKind kind, int n, const Fingerprint& voice, const juce::String& name, int selectedLibraryProfile);

enum class Participation { unchanged, changed, full };
// Ticks or unticks profile n as singing in the song (kind Off only).
Participation setParticipant (MixerWorkingState& state, DazodExternalMixerKind kind, int n, bool ticked);

// Renames profile n; the legacy voice name follows when it named the same profile. False when
// nothing changed (a blank name, a profile that is gone).
bool renameProfile (DazodExternalMixerGlobalSettings& settings, int n, const juce::String& previousName, const juce::String& typed);

// Removes profile n from the library and from the song's singers.
void removeProfile (MixerWorkingState& state, DazodExternalMixerKind kind, int n, const juce::String& shown);

// Marks the song's Performance EQ for a redesign (modes 2 and 3 only).
void markEqForReprocess (DazodPerformanceEqState& eq, const juce::String& why);

// The vocal profile status line.
juce::String statusText (const MixerWorkingState& state, DazodExternalMixerKind kind, bool eqPageShown, const DazodSingerProfile* flowProfile);
} // namespace vocallibrary
