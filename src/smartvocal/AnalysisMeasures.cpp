/*
 * Fills a DazodExternalMixerAnalysis record from one audio-intelligence pass over a file.
 * measureAnalysisFile requests the programme and bed measures, copies the shape measures whatever
 * the outcome, and sets loudness, peak and the source details only when the pass reports ok.
 * mergeSourceMeasures copies the details part.
 */
#include "smartvocal/AnalysisMeasures.h"

#include "analysis/AudioIntelligence.h"

namespace
{
DazodSpectralProfile toProfile (const AudioBandBalance& balance)
{
    DazodSpectralProfile p;
    p.valid = balance.valid;
    p.bands = balance.share;
    return p;
}
} // namespace

// Invalid details leave the record untouched; when takeLayout is false the existing stereoLayout
// is kept.
void mergeSourceMeasures (const AudioIntelligenceDetails& details, DazodExternalMixerAnalysis& a, bool takeLayout)
{
    if (! details.valid)
        return;

    a.sourceValid = true;
    if (takeLayout)
        a.stereoLayout = (int) details.sourceLayout;   // the record keeps the number
    a.occupancy = details.fullness;
    a.sourceTransient = details.transientActivity;
    a.sourceMovement = details.dynamicMovement;
    a.vocalBandMasking = details.vocalBandMasking;
    a.sideAsymmetry = details.channelAsymmetry;
    a.balance = details.channelBalance;
}

AnalysisFileMeasure measureAnalysisFile (const AudioReaderFactory& readers, const juce::File& file,
                                         DazodExternalMixerAnalysis& a, bool takeLayout)
{
    AudioIntelligenceRequest request;
    request.file = file;
    request.bandBalance = request.transientActivity = request.dynamicMovement = request.stereoWidth = request.sustain = true;
    request.bedBandBalance = request.bedTransientActivity = request.bedDynamicMovement = request.bedStereoWidth = true;
    request.bedSustain = request.bedVocalResistance = request.tonalMap = true;
    auto r = analyseAudioIntelligence (readers, request);

    // These fields are copied before ok is checked, so a failed pass still overwrites them with
    // whatever the result holds.
    a.transient = r.transientActivity;
    a.movement = r.dynamicMovement;
    a.stereoSpread = r.stereoWidth;
    a.sustain = r.sustain;
    a.bedTransient = r.bedTransientActivity;
    a.bedMovement = r.bedDynamicMovement;
    a.bedStereoSpread = r.bedStereoWidth;
    a.bedSustain = r.bedSustain;
    a.bedVocalResistance = r.bedVocalResistance;
    a.programmeBands = toProfile (r.bandBalance);
    a.bedBands = toProfile (r.bedBandBalance);
    a.tonalMapValid = r.tonalMap.valid;
    a.tonalMap = r.tonalMap.share;

    AnalysisFileMeasure measure;
    // On failure the loudness, peak and source fields keep their earlier values and the default
    // measure is returned.
    if (! r.ok)
        return measure;

    a.loudnessValid = true;
    a.integratedLufs = (float) r.lufs;
    a.peakValid = true;
    a.peakDb = (float) r.peakDb;
    a.programmeScoresValid = true;
    a.bedValid = a.bedBands.valid;
    mergeSourceMeasures (r.details, a, takeLayout);

    measure.ok = true;
    // The block levels are moved out, because the result is not read after this.
    measure.blockLevels = std::move (r.details.blockLevels);
    return measure;
}
