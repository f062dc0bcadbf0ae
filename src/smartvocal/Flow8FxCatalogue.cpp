/*
 * Holds the FLOW 8 preset names, the labels of each preset's first parameter and switch, and the
 * constant rows the slot design scores presets against. Every lookup passes its preset through
 * flow8PresetNumber, so any int indexes the 16-entry tables without going out of bounds. The
 * tables are function-local statics built on first use.
 */
#include "smartvocal/Flow8FxCatalogue.h"

namespace
{
// A 1-based preset, clamped; for example 0 becomes 1 and 20 becomes 16.
int flow8PresetNumber (int preset) { return juce::jlimit (1, 16, preset); }

const juce::StringArray& flow8Fx1Names()
{
    static const juce::StringArray names { "Ambience", "Perc-Rev 1", "Perc-Rev 2", "Guit-Rev 1", "Guit-Rev 2",
                                           "Chamber", "Room", "Concert", "Church", "Cathedral", "Temple",
                                           "Stadium", "Flanger", "Soft Chorus", "Warm Chorus", "Deep Chorus" };
    return names;
}

const juce::StringArray& flow8Fx2Names()
{
    static const juce::StringArray names { "Delay 1/1", "Delay 1/2", "Delay 1/3", "Delay 2/1", "Echo 1/1",
                                           "Echo 1/2", "Echo 1/3", "Echo 2/1", "Wide Echo", "Ping Pong",
                                           "Ping Pong 1/3", "Ping Pong R>L", "Flanger", "Soft Chorus",
                                           "Warm Chorus", "Deep Chorus" };
    return names;
}

struct Flow8PresetLabels
{
    const char* parameter1;
    const char* off;
    const char* on;
};

// Presets 13 and 14-16 get the same labels on both engines, so they are tested before the engine.
// FX2 then labels in groups 1-4, 5-8 and 9-12, and FX1 by the switch cases below.
Flow8PresetLabels flow8PresetLabelsOf (int engine, int preset)
{
    const int p = flow8PresetNumber (preset);
    if (p == 13)
        return { "Mod Speed", "Mono", "Stereo" };
    if (p >= 14)
        return { "Density", "Trem Off", "Trem On" };

    if (engine == 2)
    {
        if (p <= 4)
            return { "Feedback", "Dull", "Bright" };
        if (p <= 8)
            return { "Feedback", "Soft", "Strong" };
        return { "Feedback", "Wide", "Narrow" };
    }

    switch (p)
    {
        case 2: case 3: return { "Decay", "Dull", "Bright" };
        case 4: case 5: return { "Decay", "Less Bass", "More Bass" };
        case 6: case 11: case 12: return { "Decay", "Pre-D Off", "Pre-D On" };
        case 10: return { "Decay", "Small", "Large" };
        default: return { "Decay", "Instrument", "Vocal" };   // 1, 7, 8, 9
    }
}
} // namespace

juce::String flow8FxPresetName (int engine, int preset)
{
    const auto& names = engine == 2 ? flow8Fx2Names() : flow8Fx1Names();
    // The clamped preset is 1-based, so 1 is subtracted to index the 16 names.
    return names[flow8PresetNumber (preset) - 1];
}

juce::String flow8FxParameter1Label (int engine, int preset) { return flow8PresetLabelsOf (engine, preset).parameter1; }
juce::String flow8FxSwitchOffLabel (int engine, int preset) { return flow8PresetLabelsOf (engine, preset).off; }
juce::String flow8FxSwitchOnLabel (int engine, int preset) { return flow8PresetLabelsOf (engine, preset).on; }

// Columns: preset, spaceTarget, tailTarget, then membership of classes 0-4. Every class column has
// at least one true, so chooseFlow8Fx1Preset always scores some row.
const std::array<Flow8Fx1DesignRow, 8>& flow8Fx1DesignTable()
{
    //                                               classes: subtle natural polished long large
    static constexpr std::array<Flow8Fx1DesignRow, 8> table { {
        { 1, 0.10f, 0.12f, { true, false, true, false, false } },
        { 7, 0.24f, 0.27f, { true, true, false, false, false } },
        { 6, 0.38f, 0.42f, { true, true, true, false, false } },
        { 8, 0.56f, 0.58f, { false, true, true, false, true } },
        { 9, 0.68f, 0.72f, { false, false, true, true, true } },
        { 10, 0.82f, 0.84f, { false, false, false, true, true } },
        { 11, 0.76f, 0.94f, { false, false, false, true, false } },
        { 12, 0.92f, 0.96f, { false, false, false, true, true } },
    } };
    return table;
}

float flow8Fx1SpaceWeight (int preset)
{
    // Indexed by the clamped preset minus 1. Both the FX1 decay design and the FX1 send read these
    // weights.
    static constexpr float weights[16] = { 0.28f, 0.34f, 0.38f, 0.43f, 0.46f, 0.52f, 0.40f, 0.63f,
                                           0.76f, 0.91f, 0.86f, 0.82f, 0.26f, 0.28f, 0.30f, 0.32f };
    return weights[flow8PresetNumber (preset) - 1];
}

const std::array<Flow8Fx2DesignRow, 16>& flow8Fx2DesignTable()
{
    // Using one named constant makes every third-beat row carry the same float.
    static constexpr float third = 1.0f / 3.0f;
    // Columns: beats, widthTarget, echoTarget, feedbackTarget, modulation. Rows 13-16 are
    // modulation with 0 beats; the chooser scores them without the beat term.
    static constexpr std::array<Flow8Fx2DesignRow, 16> table { {
        { 1.0f, 0.42f, 0.10f, 0.42f, false },
        { 0.5f, 0.42f, 0.10f, 0.38f, false },
        { third, 0.44f, 0.10f, 0.34f, false },
        { 2.0f, 0.44f, 0.10f, 0.54f, false },
        { 1.0f, 0.48f, 0.70f, 0.48f, false },
        { 0.5f, 0.48f, 0.70f, 0.44f, false },
        { third, 0.50f, 0.70f, 0.40f, false },
        { 2.0f, 0.50f, 0.70f, 0.58f, false },
        { 1.0f, 0.82f, 0.76f, 0.50f, false },
        { 1.0f, 0.86f, 0.42f, 0.50f, false },
        { third, 0.88f, 0.42f, 0.42f, false },
        { 0.5f, 0.76f, 0.52f, 0.46f, false },
        { 0.0f, 0.72f, 0.00f, 0.24f, true },
        { 0.0f, 0.62f, 0.00f, 0.22f, true },
        { 0.0f, 0.62f, 0.00f, 0.24f, true },
        { 0.0f, 0.68f, 0.00f, 0.26f, true },
    } };
    return table;
}
