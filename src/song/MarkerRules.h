#pragma once

#include "song/PlaylistItem.h"

// What the START, END and section markers of a song mean on a timeline of a given length,
// and the values that moving them stores. All times are media seconds.
namespace MarkerRules
{
// Markers closer than this would be indistinguishable on the bar and in playback.
constexpr double minimumGap = 0.05;

// START and END that apply on a timeline of length L: a negative START is 0, an END of 0
// (or one not after START) is the natural end L.
double getEffectiveTrimStart (const PlaylistItem& item, double length);
double getEffectiveTrimEnd (const PlaylistItem& item, double length);

// Time under x in an area starting at areaX and areaWidth wide; 0 without a length or width.
double timeAtX (int x, int areaX, int areaWidth, double length);

// x of a time in that area; areaX without a length or width.
int xOfTime (double seconds, int areaX, int areaWidth, double length);

// The trimStart stored by dragging START on the position bar to time t (sections ignored).
double barStartValue (const PlaylistItem& item, double t, double length);

// The trimEnd stored by dragging END on the position bar to time t: 0 at the natural end.
double barEndValue (const PlaylistItem& item, double t, double length);

// Where section `index` may move: between its neighbours (with the gap) and inside START
// and END. False when the index is invalid or the neighbours leave it no room.
bool sectionMoveRange (const PlaylistItem& item, int index, double length, double& lower, double& upper);

// The START and END stored by the timeline editor's moves to time t: START stays the gap
// before END and before the first section; END the gap after START and after the last section,
// and 0 at the natural end.
double editorStartValue (const PlaylistItem& item, double t, double length);
double editorEndValue (const PlaylistItem& item, double t, double length);

// Where a section ends: the next one's start, else an END after it, else the later of its
// start and the song's length; 0 for an invalid index.
double sectionEndTime (const PlaylistItem& item, int index);

// The last section starting at or before t (within a millisecond), walking from the first and
// stopping at the first that starts later; -1 when there is none.
int sectionUnder (const PlaylistItem& item, double t);

// A played position in media seconds: played x tempo ratio (never below 0.0001).
double mediaSecondsOfPlayed (double playedSeconds, double tempoRatio);

// The time an operation without a selected section looks under: the play position (media
// seconds) while this song is the one loaded, else START (a negative START finds nothing).
double fallbackTime (const PlaylistItem& item, bool loadedAndPlayingRow, double playedSeconds, double tempoRatio);

// Sections closer than this to the cursor are picked instead of adding a new one.
constexpr double addPickDistance = 0.1;

// What adding a section at the cursor does: picks a section already there (within 0.1 s) or
// adds one named from the name box text ("Section n" when it is blank) at the cursor clamped
// to START..END, keeping the list sorted.
struct AddResult
{
    bool added = false;   // false: `index` is a section that was already there (or -1: nothing)
    int index = -1;
    double time = 0.0;
};
AddResult addSectionAt (PlaylistItem& item, double cursor, double length, const juce::String& nameText);

// Sorts the sections by start (equal starts in any order).
void sortSections (PlaylistItem& item);

// The key and tempo display texts: "+2 st", "0 st", "-1 st" and "97%".
juce::String keyDisplayText (int semitones);
juce::String tempoDisplayText (int percent);

// Texts, tooltips and enablement of the per-song key, tempo and Start / End buttons.
struct AdjustmentButtonStates
{
    juce::String keyText, tempoText;
    bool keyDownEnabled = false, keyUpEnabled = false, keyResetEnabled = false;
    bool tempoDownEnabled = false, tempoUpEnabled = false, tempoResetEnabled = false;
    juce::String startEndText, startEndTooltip;
    bool startEndEnabled = false;
    juce::String resetText, resetTooltip;
    bool resetEnabled = false;
};

// validSelection false stands for no selected song (key and tempo are then ignored).
AdjustmentButtonStates adjustmentButtonStates (bool validSelection, int keyShift, int tempoPercent, bool editing);
} // namespace MarkerRules
