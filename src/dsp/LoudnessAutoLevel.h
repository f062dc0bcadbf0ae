#pragma once

#include "common/JuceHeaders.h"

/*  The rules of auto level, as plain functions the main screen's loudness steps call on
    the message thread.
*/

/** Gain that brings a song measured at measuredLufs to targetLufs, in single precision,
    limited to the "Volume:" range -24..+12 dB. */
float autoLevelGainDb (float targetLufs, double measuredLufs);

/** The factor the audio callback applies for a song gain: silence at -100 dB and below. */
float songGainLinearFor (float gainDb);

/** Stores a measurement and its auto level in a song record (any type with the fields
    gainDb, targetLufs, measuredLufs and loudnessMeasured). */
template <typename Song>
void applyAutoLevel (Song& song, float targetLufs, double measuredLufs)
{
    song.gainDb = autoLevelGainDb (targetLufs, measuredLufs);
    song.measuredLufs = (float) measuredLufs;
    song.targetLufs = targetLufs;
    song.loudnessMeasured = true;
}

/** The playlist analysis limits the typed target to -30..-5 LUFS (a single song uses it as typed). */
double clampPlaylistTargetLufs (double typedTarget);

/** "Measured: -14.0 LUFS", or "Measured: -- LUFS" when nothing is measured. */
juce::String measuredLoudnessLabelText (bool loudnessMeasured, float measuredLufs);

/** Body of the "Auto Level Complete" box. */
juce::String autoLevelCompleteMessage (double measuredLufs, float gainDb);

/** Text of the "Analyse Playlist" button while song k of total is measured. */
juce::String playlistProgressButtonText (bool multitrack, int k, int total);

/** Title and body of the box that ends a playlist analysis. */
struct PlaylistLevelSummary
{
    juce::String title, message;
};

PlaylistLevelSummary buildPlaylistLevelSummary (int levelled, int notAnalysed, bool cancelled, int processed, int total);
