#pragma once

#include "common/JuceHeaders.h"
#include "media/AudioReaderFactory.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"

#include <vector>

struct AudioIntelligenceDetails;

// How the whole-song analysis record is filled from a measurement of one file, shared by every
// job that measures a song (the smart vocal analyses, the playlist Performance EQ run).
struct AnalysisFileMeasure
{
    bool ok = false;
    // The measurement's block levels, which the tempo merge's beat-grid check reads.
    std::vector<float> blockLevels;
};

// Measures the file into the record: programme and bed measures and the tonal map always (the
// defaults when the measurement failed); on success the loudness, the peak and the source
// measures. takeLayout: the source layout the measurement found replaces the record's.
AnalysisFileMeasure measureAnalysisFile (const AudioReaderFactory& readers, const juce::File& file,
                                         DazodExternalMixerAnalysis& analysis, bool takeLayout);

// The source measures of a measurement, when it has them.
void mergeSourceMeasures (const AudioIntelligenceDetails& details, DazodExternalMixerAnalysis& analysis, bool takeLayout);
