/*
 * Turns a loudness measurement into a song gain and a linear factor, and builds the texts and the
 * closing summary that the auto level and playlist analysis steps show.
 */
#include "dsp/LoudnessAutoLevel.h"

float autoLevelGainDb (float targetLufs, double measuredLufs)
{
    // The difference is taken in single precision and then limited, e.g. target -14 and measured
    // -20.3 give +6.3 dB, while measured -40 would give +26 and is held at +12.
    return juce::jlimit (-24.0f, 12.0f, targetLufs - (float) measuredLufs);
}

float songGainLinearFor (float gainDb)
{
    // Ten to the power gain/20, e.g. +6 dB gives about 1.995 and -6 dB about 0.501; -100 dB or
    // lower gives exactly 0.
    return gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;
}

double clampPlaylistTargetLufs (double typedTarget)
{
    return juce::jlimit (-30.0, -5.0, typedTarget);
}

juce::String measuredLoudnessLabelText (bool loudnessMeasured, float measuredLufs)
{
    return loudnessMeasured ? "Measured: " + juce::String (measuredLufs, 1) + " LUFS"
                            : juce::String ("Measured: -- LUFS");
}

juce::String autoLevelCompleteMessage (double measuredLufs, float gainDb)
{
    return "Measured LUFS: " + juce::String (measuredLufs, 1) + "\nApplied Gain: " + juce::String (gainDb, 1) + " dB";
}

juce::String playlistProgressButtonText (bool multitrack, int k, int total)
{
    return juce::String (multitrack ? "Mixing " : "Analysing ") + juce::String (k) + "/" + juce::String (total);
}

PlaylistLevelSummary buildPlaylistLevelSummary (int levelled, int notAnalysed, bool cancelled, int processed, int total)
{
    // Singular only for exactly one, so 0 reads "0 tracks".
    auto tracks = [] (int n) { return juce::String (n) + (n == 1 ? " track" : " tracks"); };

    PlaylistLevelSummary summary;
    summary.message = tracks (levelled) + " auto-levelled.";

    if (notAnalysed > 0)
        summary.message << "\n" << tracks (notAnalysed) << " could not be analysed.";

    if (cancelled)
        summary.message << "\nAnalysis was cancelled after " << processed << " of " << total << " tracks.";

    // A cancelled run keeps the counts gathered so far in the message and only changes the title.
    summary.title = cancelled ? "Playlist Analysis Cancelled" : "Playlist Auto Level Complete";
    return summary;
}
