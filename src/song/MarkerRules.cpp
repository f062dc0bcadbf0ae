/*
 * Turns a song's START, END and section markers into clamped times and stored values for drawing,
 * dragging and section editing. It also gives the texts and enablement of the key, tempo and Start
 * / End buttons. Most functions take the song and the timeline length, derive the effective START
 * and END through getEffectiveTrimStart and getEffectiveTrimEnd, and then clamp against minimumGap
 * and the neighbouring sections. addSectionAt and sortSections are the only functions that modify
 * the item.
 */
#include "song/MarkerRules.h"
#include "song/PlaybackTimes.h"

#include <algorithm>
#include <cmath>

namespace MarkerRules
{
double getEffectiveTrimStart (const PlaylistItem& item, double length)
{
    // For example, trimStart 90 on a 60 s timeline gives 60, and a negative length counts as 0.
    return item.trimStart < 0.0 ? 0.0 : std::min (item.trimStart, std::max (length, 0.0));
}

double getEffectiveTrimEnd (const PlaylistItem& item, double length)
{
    const double start = getEffectiveTrimStart (item, length);
    // The millisecond margin treats an END at or barely after START as unset: START 10 with END
    // 10.0005 gives the full length.
    if (item.trimEnd > start + 0.001)
        return std::min (std::max (length, start), item.trimEnd);
    return length;
}

double timeAtX (int x, int areaX, int areaWidth, double length)
{
    if (length <= 0.0 || areaWidth <= 0)
        return 0.0;
    // An x outside the area is pinned to the area's edges. With the area at 100, 200 wide, and a
    // length of 60, x 200 gives 30 s.
    const int clamped = juce::jlimit (areaX, areaX + areaWidth, x);
    return juce::jlimit (0.0, length, (double) (clamped - areaX) / areaWidth * length);
}

int xOfTime (double seconds, int areaX, int areaWidth, double length)
{
    if (length <= 0.0 || areaWidth <= 0)
        return areaX;
    // Times outside 0..length map to the area's edges. 30 s of 60 in a 200-wide area at 100 gives
    // x 200.
    return areaX + juce::roundToInt (areaWidth * juce::jlimit (0.0, 1.0, seconds / length));
}

double barStartValue (const PlaylistItem& item, double t, double length)
{
    // Only a set END limits START; a trimEnd of 0 leaves t limited by the length alone.
    if (item.trimEnd > 0.0)
        t = std::min (t, std::max (item.trimEnd - minimumGap, 0.0));
    // With a length of 60, t 70 is stored as 59.95.
    return juce::jlimit (0.0, std::max (length - minimumGap, 0.0), t);
}

double barEndValue (const PlaylistItem& item, double t, double length)
{
    const double low = item.trimStart + minimumGap;
    const double v = low > t ? low : std::min (length, t);
    // An END within a millisecond of the length is stored as 0, the natural end. With a length of
    // 60, t 59.9995 gives 0.
    return v >= length - 0.001 ? 0.0 : v;
}

bool sectionMoveRange (const PlaylistItem& item, int index, double length, double& lower, double& upper)
{
    if (! juce::isPositiveAndBelow (index, item.sections.size()))
        return false;

    const double start = getEffectiveTrimStart (item, length);
    const double end = getEffectiveTrimEnd (item, length);

    // The first section may reach START itself; each later section stays minimumGap after the
    // previous one.
    lower = index == 0 ? start : std::max (item.sections.getReference (index - 1).timeSeconds + minimumGap, start);
    upper = std::max (end - minimumGap, start);
    if (index + 1 < item.sections.size())
        upper = std::min (upper, item.sections.getReference (index + 1).timeSeconds - minimumGap);
    // Neighbours less than two gaps apart leave lower above upper, and the move is refused.
    return lower <= upper;
}

double editorStartValue (const PlaylistItem& item, double t, double length)
{
    // START must stay minimumGap before both the effective END and the first section.
    double limit = getEffectiveTrimEnd (item, length) - minimumGap;
    if (! item.sections.isEmpty())
        limit = std::min (limit, item.sections.getReference (0).timeSeconds - minimumGap);
    // A limit below 0 is raised to 0, so the result is never negative.
    return juce::jlimit (0.0, std::max (limit, 0.0), t);
}

double editorEndValue (const PlaylistItem& item, double t, double length)
{
    double low = item.trimStart + minimumGap;
    // END must stay minimumGap after both START and the last section.
    if (! item.sections.isEmpty())
        low = std::max (low, item.sections.getLast().timeSeconds + minimumGap);
    // A low that lies beyond the length is pulled back into 0..length.
    low = juce::jlimit (0.0, std::max (length, 0.0), low);
    const double v = low > t ? low : std::min (length, t);
    return v >= length - 0.001 ? 0.0 : v;
}

double sectionEndTime (const PlaylistItem& item, int index)
{
    // The same end as the one playback repeats a section to.
    return PlaybackTimes::sectionEndTime (item, index);
}

int sectionUnder (const PlaylistItem& item, double t)
{
    // This assumes the sections are sorted by start, because the loop stops at the first one that
    // starts later.
    int found = -1;
    for (int i = 0; i < item.sections.size(); ++i)
    {
        if (item.sections.getReference (i).timeSeconds > t + 0.001)
            break;
        found = i;
    }
    return found;
}

double mediaSecondsOfPlayed (double playedSeconds, double tempoRatio)
{
    // A zero or negative ratio counts as 0.0001, so a non-negative played time never maps to a
    // negative media time.
    return playedSeconds * std::max (tempoRatio, 0.0001);
}

double fallbackTime (const PlaylistItem& item, bool loadedAndPlayingRow, double playedSeconds, double tempoRatio)
{
    return loadedAndPlayingRow ? mediaSecondsOfPlayed (playedSeconds, tempoRatio) : item.trimStart;
}

void sortSections (PlaylistItem& item)
{
    std::sort (item.sections.begin(), item.sections.end(),
               [] (const PlaylistSection& a, const PlaylistSection& b) { return a.timeSeconds < b.timeSeconds; });
}

AddResult addSectionAt (PlaylistItem& item, double cursor, double length, const juce::String& nameText)
{
    AddResult result;
    if (length <= 0.0)
        return result;

    const double start = getEffectiveTrimStart (item, length);
    const double end = getEffectiveTrimEnd (item, length);
    // The cursor is clamped to START..END, so a click before START adds the section at START.
    const double t = cursor < start ? start : std::min (end, cursor);
    result.time = t;

    // The first section within addPickDistance is returned unchanged, whatever nameText holds,
    // with its own time rather than the cursor.
    for (int i = 0; i < item.sections.size(); ++i)
    {
        if (std::abs (item.sections.getReference (i).timeSeconds - t) < addPickDistance)
        {
            result.index = i;
            result.time = item.sections.getReference (i).timeSeconds;
            return result;
        }
    }

    PlaylistSection section;
    section.name = nameText.trim();
    // The default name counts the existing sections, so a song with 3 sections gets "Section 4",
    // even if that name is already used.
    if (section.name.isEmpty())
        section.name = "Section " + juce::String (item.sections.size() + 1);
    section.timeSeconds = t;
    item.sections.add (section);
    sortSections (item);

    result.added = true;
    // No other section lies within 0.1 s of t at this point, so the one found within a millisecond
    // after sorting is the new section.
    for (int i = 0; i < item.sections.size(); ++i)
    {
        if (std::abs (item.sections.getReference (i).timeSeconds - t) <= 0.001)
        {
            result.index = i;
            break;
        }
    }
    return result;
}

juce::String keyDisplayText (int semitones)
{
    // Zero carries no sign ("0 st"), and negative values keep their own minus ("-2 st").
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " st";
}

juce::String tempoDisplayText (int percent)
{
    return juce::String (percent) + "%";
}

AdjustmentButtonStates adjustmentButtonStates (bool valid, int key, int tempo, bool editing)
{
    // With no selection the neutral texts "0 st" and "100%" are shown, and every adjustment is
    // disabled.
    if (! valid)
    {
        key = 0;
        tempo = 100;
    }

    AdjustmentButtonStates s;
    s.keyText = keyDisplayText (key);
    s.tempoText = tempoDisplayText (tempo);
    // Key steps stay within -3..+3 semitones and tempo within 80..120 percent; each button turns
    // off at its limit.
    s.keyDownEnabled = valid && key > -3;
    s.keyUpEnabled = valid && key < 3;
    s.keyResetEnabled = valid && key != 0;
    s.tempoDownEnabled = valid && tempo > 80;
    s.tempoUpEnabled = valid && tempo < 120;
    s.tempoResetEnabled = valid && tempo != 100;

    // While editing, the reset button clears START and END and is enabled whatever the key and
    // tempo are.
    if (editing && valid)
    {
        s.startEndText = "Done";
        s.startEndTooltip = "Finish Start/End editing. Marker positions stay saved.";
        s.startEndEnabled = true;
        s.resetText = "Clear Start + End";
        s.resetTooltip = "Return Start to the beginning and End to the natural end";
        s.resetEnabled = true;
    }
    else
    {
        s.startEndText = "Start / End";
        s.startEndTooltip = "Edit this song's Start and End points without playing it. Drag the green and amber "
                            "timeline markers; press Done when finished.";
        s.startEndEnabled = valid;
        s.resetText = "Reset Key + Tempo";
        s.resetTooltip = "Return the selected song to its original key and tempo";
        // Outside editing, reset is offered only when the key or tempo differs from neutral.
        s.resetEnabled = valid && (key != 0 || tempo != 100);
    }
    return s;
}
} // namespace MarkerRules
