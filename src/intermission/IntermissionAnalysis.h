#pragma once

#include "common/JuceHeaders.h"
#include "media/AudioReaderFactory.h"

// What the analysis of one intermission track measures (the tempo is measured apart).
struct IntermissionTrackMeasurement
{
    juce::String id;
    bool ok = false;
    double measuredLufs = 0.0, peakDb = -100.0;
    double audibleStartSeconds = 0.0, audibleEndSeconds = 0.0, durationSeconds = 0.0;
};

// Loudness, sample peak, audible range and duration of one file. Stops early (and fails) when
// the calling thread is asked to exit.
IntermissionTrackMeasurement measureIntermissionTrack (const AudioReaderFactory& openReader, const juce::String& id, const juce::File& file);

// The gain that brings a track to the playlist's target loudness: -24..+12 dB.
float intermissionTrackGainDb (float targetLufs, float measuredLufs) noexcept;

// "Analysed 3 tracks | 1 failed", or "Intermission analysis cancelled.".
juce::String intermissionAnalysisSummary (int okCount, int failedCount, bool cancelled);
