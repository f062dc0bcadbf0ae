#pragma once

#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "settings/GlobalMixerSettings.h"

/*  What one song asks of its vocal effects: 0..1 descriptors of the song and the voice, and
    the targets of the vocal space and the vocal delay. Everything that picks or sets an
    effect reads only this record. A plain value; safe to copy between threads.
*/
struct DazodSmartVocalFxRecipe
{
    bool voiceProfileUsed = false;
    bool tempoValid = false;
    float bpm = 0.0f;
    bool gridValid = false;
    float gridBpm = 0.0f;
    float tactusBpm = 0.0f;
    float tempoConfidence = 0.0f;
    float meterConfidence = 0.0f;
    int meterNumerator = 0;
    int meterDenominator = 0;
    float fullness = 0.0f;
    float openness = 0.0f;
    float programmeIntensity = 0.0f;
    float sourceBrightness = 0.0f;
    float warmth = 0.0f;
    float clarity = 0.0f;
    float slowFeel = 0.0f;
    float fastFeel = 0.0f;
    float midFeel = 0.0f;
    float sustain = 0.0f;
    int stereoLayout = 0;
    bool sourceValid = false;
    float occupancy = 0.0f;
    float transientActivity = 0.0f;
    float dynamicMovement = 0.0f;
    float vocalBandMasking = 0.0f;
    float sideAsymmetry = 0.0f;
    float balance = 0.0f;              ///< -1..+1
    int activeStems = 0;
    bool bedVocalResistanceValid = false;
    float bedVocalResistance = 0.0f;
    float spaceAmount = 0.0f;          ///< 0.08..0.86
    float spaceSeconds = 0.0f;         ///< 0.65..4.6 s
    float preDelayMs = 0.0f;           ///< 14..92 ms
    float tailBrightness = 0.0f;       ///< 0.18..0.8
    float tailDiffusion = 0.0f;        ///< 0.3..0.94
    float perceivedReverb = 0.0f;      ///< 0.12..0.6
    float liveRoom = 0.0f;
    float lushTail = 0.0f;
    float rhythmicStyle = 0.0f;
    float echoCharacter = 0.0f;
    float delayLevel = 0.0f;           ///< 0.07..0.54
    float delayFeedback = 0.0f;        ///< 0.1..0.48
    float delayWidth = 0.0f;           ///< 0.3..0.88
    int delayNoteType = 2;             ///< 0 "1/8 triplet" .. 5 "1/2"
    float delayBeats = 0.75f;
    float delayMs = 375.0f;            ///< 80..1200 ms

    bool operator== (const DazodSmartVocalFxRecipe&) const;
    bool operator!= (const DazodSmartVocalFxRecipe& o) const { return ! (*this == o); }
};

/** Designs the recipe of one song for a voice. Only the four voice band profiles of `voice`
    are read (LOW, HIGH and the whole voice). Missing measurements fall back to neutral
    values; never fails. Pure: callable from any thread. */
DazodSmartVocalFxRecipe designSmartVocalFxRecipe (const DazodExternalMixerAnalysis& analysis,
                                                  const DazodExternalMixerGlobalSettings& voice);

/** "1/8 triplet", "1/8", "dotted 1/8", "1/4", "dotted 1/4", "1/2"; any other value "dotted 1/8". */
juce::String delayNoteName (int delayNoteType);
