/*
 * Builds the single "Audio intelligence" status line the mixer window shows for an analysis
 * record. While an analysis runs it returns the shared analysing text without reading the record.
 * Otherwise it appends pieces in a fixed order: loudness, peak and crest, tonal map, tempo, then
 * sustain scores. Each piece appears only when its validity flag says that measurement exists.
 */
#include "mixerui/MixerWindowState.h"
#include "mixersession/MixerValueText.h"

namespace
{

// A 0..1 score as a percentage in the default number form ("45.6", "50").
juce::String percent (float score) { return juce::String (score * 100.0f, 0); }
} // namespace

juce::String describeAudioIntelligence (const DazodExternalMixerAnalysis& a, bool analysing, bool multitrack)
{
    if (analysing)
        return analysingWholeSongText;

    juce::String text ("Audio intelligence: ");

    if (a.loudnessValid)
    {
        text << formatOneDecimal (a.integratedLufs) << " LUFS";
        // A song gain of 0.05 dB or less either way adds no second figure. For example,
        // integratedLufs -14 with songGainDb -2 adds "-> -16.0 after Dazod level".
        if (std::abs (a.songGainDb) > 0.05f)
            text << " -> " << formatOneDecimal (a.integratedLufs + a.songGainDb) << " after Dazod level";
        text << " - target " << formatOneDecimal (a.targetLufs);
    }
    else
    {
        text << "LUFS not measured";
    }

    if (a.peakValid)
    {
        text << " - file peak " << formatOneDecimal (a.peakDb) << " dBFS";
        // Crest is peak minus integrated loudness, so it needs both values: a -1 dBFS peak over
        // -14 LUFS gives 13 dB.
        if (a.loudnessValid)
            text << " - crest " << formatOneDecimal (a.peakDb - a.integratedLufs) << " dB";
    }

    if (a.programmeBands.valid)
        text << " - tonal map ready";

    if (a.tempoValid)
        text << " - " << formatOneDecimal (a.bpm) << " BPM";
    else
        text << " - tempo unavailable";

    // Full and bed tails need both score sets. Programme scores alone give one tail-demand figure.
    // With neither, only a multitrack session gets a not-ready note, and otherwise nothing is
    // added.
    if (a.programmeScoresValid && a.bedValid)
        text << " - full tail " << percent (a.sustain) << "%"
             << " - bed tail " << percent (a.bedSustain) << "%"
             << " - vocal resistance " << percent (a.bedVocalResistance) << "%";
    else if (a.programmeScoresValid)
        text << " - tail demand " << percent (a.sustain) << "%";
    else if (multitrack)
        text << " - full multitrack Smart Vocal analysis not ready";

    return text;
}
