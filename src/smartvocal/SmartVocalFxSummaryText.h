#pragma once

#include "settings/LiveSpaceSettings.h"
#include "song/SmartVocalSongState.h"

#include <functional>

/*  The read-only reports of the songs' smart vocal designs: one song's saved design, its three
    overview cells, the count of the automatically picked effects and the full setlist audit.
    Pure functions of what they are given (the audit's time is passed in); message thread or any.
    Lines end with "\n".
*/

/** The name a report shows for a row: the given name trimmed, or "Song " + (row + 1) when blank. */
juce::String smartVocalReportSongName (const juce::String& name, int row);

/** The full "SMART VOCAL - SAVED SONG DESIGN" text of one song, headed by its name line. */
juce::String buildSongDesignText (const juce::String& songName, const DazodExternalMixerSongState& state,
                                  const DazodLiveSpaceSettings& live);

struct SmartVocalOverviewCells
{
    juce::String fxRack, sends, dynamics;
};

/** The song condensed into the overview's FX rack, sends and dynamics cells. */
SmartVocalOverviewCells buildOverviewCells (const DazodExternalMixerSongState& state, const DazodLiveSpaceSettings& live);

/** The dynamics cell alone. */
juce::String buildDynamicsCell (const DazodExternalMixerSongState& state);

/** The rows a setlist report reads: names as the provider gives them (blank ones are named
    by row), states and the Live Space settings, each asked for when needed. */
struct SmartVocalReportRows
{
    int numRows = 0;
    std::function<juce::String (int)> songName;
    std::function<DazodExternalMixerSongState (int)> songState;
    std::function<DazodLiveSpaceSettings()> liveSpace;
};

/** "AUTO PICK DISTRIBUTION: " and the track-designed automatic effects counted by name, in the
    order first seen. */
juce::String buildAutoPickDistributionText (const SmartVocalReportRows& rows);

/** The whole setlist: overview section, then every song's design text; generated at `now`. */
juce::String buildFullSetlistAuditText (const SmartVocalReportRows& rows, juce::Time now);

/** "Dazod_Smart_Vocal_Full_Setlist_Audit_YYYYMMDD_HHMMSS.txt" for a request at local time `when`. */
juce::String fullSetlistAuditFileName (juce::Time when);

/** Writes the audit as UTF-8 without a byte-order mark with CR LF line ends, through a temporary
    file renamed over the target, so a failure leaves the old file whole. A read-only target is
    refused before anything is written (a rename would replace it). */
juce::Result writeFullSetlistAuditText (const juce::File& file, const juce::String& text);
