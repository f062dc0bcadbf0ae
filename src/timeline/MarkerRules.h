#pragma once

#include "setlist/PlaylistItem.h"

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
