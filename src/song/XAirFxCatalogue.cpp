/*
 * Builds the XR/MR effect parameter tables in code and converts between a parameter's real value
 * and its 0..1 mixer position. buildXAirFxParameterCatalogue picks one builder per type id, and
 * each builder appends definitions in mixer order, so a definition's index is its slot in
 * SmartVocalFxParams. xairFxDefaultParameters and setParameterByPosition both read a catalogue by
 * that index. valueFromPosition and positionFromValue map values according to each definition's
 * kind. Nothing is cached: each call builds a fresh array.
 */
#include "song/XAirFxCatalogue.h"

#include <cmath>

namespace
{
// Label lists for choice parameters; a choice's stored value is the label's index, so offOn 0 is
// "OFF" and factors 4 is "1".
const juce::StringArray offOn { "OFF", "ON" };
const juce::StringArray outputChoices { "FRONT", "REAR" };
const juce::StringArray delayModes { "ST", "X", "M" };
const juce::StringArray factors { "1/4", "3/8", "1/2", "2/3", "1", "4/3", "3/2", "2", "3" };
const juce::StringArray patterns { "1/4", "1/3", "3/8", "1/2", "2/3", "3/4", "1" };

// The ends of a logarithmic range, kept positive and apart.
void logEnds (const XAirFxParameterDefinition& d, double& lo, double& hi)
{
    // A floor of 1e-6 keeps the logarithms below defined when min is zero or negative.
    lo = juce::jmax ((double) d.min, 0.000001);
    // Forcing hi slightly above lo keeps log(hi / lo) non-zero, so positionFromValue never divides
    // by zero.
    hi = juce::jmax ((double) d.max, 1.000001 * lo);
}

// Choice indexes round this way, so 2.5 becomes 2 and 3.5 becomes 4.
float nearestEven (float v) { return std::nearbyint (v); }   // the default rounding mode rounds halves to even

// Order matters in every builder: the n-th call defines parameter slot n, and the defaults and
// setParameterByPosition rely on that order.
XAirFxParameterCatalogue hallReverb()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, 20);
    addLogParameter (c, "DECAY", "s", 0.2f, 5, 0.01f, 1.57f);
    addLinearParameter (c, "SIZE", "", 2, 100, 2, 60);
    addLogParameter (c, "DAMP", "Hz", 1000, 20000, 10, 5740);
    addLinearParameter (c, "DIFF", "", 1, 30, 1, 25);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 83);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 7200);
    addLogParameter (c, "BASS MULT", "x", 0.5f, 2, 0.01f, 0.95f);
    addLinearParameter (c, "SPREAD", "", 0, 50, 1, 25);
    addLinearParameter (c, "SHAPE", "", 0, 250, 5, 50);
    addLinearParameter (c, "MOD SPD", "", 0, 100, 5, 30);
    return c;
}

XAirFxParameterCatalogue ambience()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, 4);
    addLogParameter (c, "DECAY", "s", 0.2f, 7.3f, 0.01f, 0.84f);
    addLinearParameter (c, "SIZE", "", 2, 100, 2, 60);
    addLogParameter (c, "DAMP", "Hz", 1000, 20000, 10, 5060);
    addLinearParameter (c, "DIFF", "", 1, 30, 1, 30);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 71);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 7900);
    addLinearParameter (c, "MOD", "%", 0, 100, 2, 20);
    addLinearParameter (c, "TAIL GAIN", "%", 0, 100, 2, 50);
    return c;
}

// Rich Plate, Room and Chamber share their layout and differ in ranges and defaults.
struct ReverbValues
{
    // The fields are filled by position from the brace lists in buildXAirFxParameterCatalogue, so
    // reordering them changes the values that every large reverb receives.
    float preDelay, decay, sizeMax, sizeStep, size, damp, diff, level, loCut, bassMult, spread;
    // Name of parameter 11; its name also chooses that parameter's range in largeReverb.
    const char* eleventh;
    float eleventhValue, modSpin;
    // Names of the last four parameters: two times in ms, then two percentages.
    const char* names[4];
    // lastMax and lastStep apply to the two time parameters only; lastArePercent picks the range
    // of the last two.
    float lastMax, lastStep, lastValues[4];
    bool lastArePercent;
};

XAirFxParameterCatalogue largeReverb (const ReverbValues& v)
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, v.preDelay);
    addLogParameter (c, "DECAY", "s", 0.3f, 29, 0.01f, v.decay);
    addLinearParameter (c, "SIZE", "m", 4, v.sizeMax, v.sizeStep, v.size);
    addLogParameter (c, "DAMP", "Hz", 1000, 20000, 10, v.damp);
    addLinearParameter (c, "DIFF", "%", 0, 100, 4, v.diff);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, v.level);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, v.loCut);
    // HI CUT's default is 5000 for all three layouts, unlike the other fields.
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 5000);
    addLogParameter (c, "BASS MULT", "x", 0.25f, 4, 0.01f, v.bassMult);
    addLinearParameter (c, "SPREAD", "", 0, 50, 1, v.spread);
    // "ATTACK" gives 0..100 in steps of 2; any other name gives 0..250 in steps of 5. Case 2 uses
    // ATTACK, cases 3 and 4 use SHAPE.
    addLinearParameter (c, v.eleventh, "", 0, juce::String (v.eleventh) == "ATTACK" ? 100.0f : 250.0f,
                        juce::String (v.eleventh) == "ATTACK" ? 2.0f : 5.0f, v.eleventhValue);
    addLinearParameter (c, "MOD SPIN", "%", 0, 100, 5, v.modSpin);
    // Case 4 gives its ER levels 0..100 %, while cases 2 and 3 give their echo feedbacks -100..100
    // %, with case 2's defaults at 34 and -28.
    for (int i = 0; i < 4; ++i)
    {
        if (i < 2)
            addLinearParameter (c, v.names[i], "ms", 0, v.lastMax, v.lastStep, v.lastValues[i]);
        else if (v.lastArePercent)
            addLinearParameter (c, v.names[i], "%", 0, 100, 2, v.lastValues[i]);
        else
            addLinearParameter (c, v.names[i], "%", -100, 100, 2, v.lastValues[i]);
    }
    return c;
}

XAirFxParameterCatalogue plateReverb()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, 32);
    addLogParameter (c, "DECAY", "s", 0.5f, 10, 0.01f, 2.11f);
    addLinearParameter (c, "SIZE", "", 2, 100, 2, 60);
    addLogParameter (c, "DAMP", "Hz", 1000, 20000, 10, 6500);
    addLinearParameter (c, "DIFF", "", 1, 30, 1, 30);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 60);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 7200);
    addLogParameter (c, "BASS MULT", "x", 0.5f, 2, 0.01f, 1.1f);
    addLogParameter (c, "XOVER", "Hz", 10, 500, 1, 211);
    addLinearParameter (c, "MOD DEP", "", 1, 50, 1, 20);
    addLinearParameter (c, "MOD SPD", "", 0, 100, 5, 20);
    return c;
}

XAirFxParameterCatalogue vintageReverb()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 120, 2, 40);
    // DECAY is linear here, in steps of 0.1 s, while most other reverbs use a log DECAY.
    addLinearParameter (c, "DECAY", "s", 0.4f, 4.5f, 0.1f, 3);
    addLinearParameter (c, "MOD", "%", 0, 100, 2, 100);
    addChoiceParameter (c, "VINTAGE", offOn, 0);
    addChoiceParameter (c, "OUTPUT", outputChoices, 0);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 76);
    addLogParameter (c, "HI CUT", "Hz", 10000, 20000, 10, 12000);
    addLogParameter (c, "LO MULT", "x", 0.5f, 2, 0.01f, 1);
    addLogParameter (c, "HI MULT", "x", 0.25f, 1, 0.01f, 0.7f);
    return c;
}

XAirFxParameterCatalogue vintageRoom()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "REV DELAY", "ms", 0, 200, 2, 20);
    addLogParameter (c, "DECAY", "s", 0.1f, 20, 0.01f, 2.16f);
    addLinearParameter (c, "SIZE", "", 2, 100, 2, 24);
    addLinearParameter (c, "DENSITY", "", 1, 30, 1, 30);
    addLinearParameter (c, "ER LEVEL", "%", 0, 100, 2, 22);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO MULT", "x", 0.1f, 10, 0.01f, 1.1f);
    addLogParameter (c, "HI MULT", "x", 0.1f, 10, 0.01f, 0.7f);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 89);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 10400);
    addLinearParameter (c, "ER LEFT", "ms", 0, 200, 2, 28);
    addLinearParameter (c, "ER RIGHT", "ms", 0, 200, 2, 34);
    addChoiceParameter (c, "FREEZE", offOn, 0);
    return c;
}

XAirFxParameterCatalogue gatedReverb()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, 8);
    // DECAY is linear in ms with a step of 17.2.
    addLinearParameter (c, "DECAY", "ms", 140, 1000, 17.2f, 312);
    addLinearParameter (c, "ATTACK", "ms", 0, 30, 1, 6);
    addLinearParameter (c, "DENSITY", "", 1, 50, 1, 22);
    addLinearParameter (c, "SPREAD", "", 0, 100, 2, 60);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 65);
    addLogParameter (c, "HI SV FREQ", "Hz", 200, 20000, 10, 5000);
    addLinearParameter (c, "HI SV GAIN", "dB", -30, 0, 0.5f, -12);
    addLinearParameter (c, "DIFF", "", 1, 30, 1, 30);
    return c;
}

XAirFxParameterCatalogue reverseReverb()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, 30);
    // Unlike the gated reverb, this DECAY in ms is logarithmic.
    addLogParameter (c, "DECAY", "ms", 140, 1000, 1, 624);
    addLinearParameter (c, "RISE", "ms", 0, 50, 1, 28);
    addLinearParameter (c, "DIFF", "", 1, 30, 1, 24);
    addLinearParameter (c, "SPREAD", "", 0, 100, 2, 78);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 105);
    addLogParameter (c, "HI SV FREQ", "Hz", 200, 20000, 10, 7900);
    addLinearParameter (c, "HI SV GAIN", "dB", -30, 0, 0.5f, -12);
    return c;
}

XAirFxParameterCatalogue stereoDelay()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "MIX", "%", 0, 100, 2, 100);
    addLinearParameter (c, "TIME", "ms", 1, 3000, 1, 223);
    // Index 1 of delayModes is "X", and factor index 4 is "1".
    addChoiceParameter (c, "MODE", delayModes, 1);
    addChoiceParameter (c, "FACTOR L", factors, 4);
    addChoiceParameter (c, "FACTOR R", factors, 4);
    addLinearParameter (c, "OFFSET L/R", "ms", -100, 100, 1, 13);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 10);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 20000);
    addLogParameter (c, "FEED LO CUT", "Hz", 10, 500, 1, 97);
    addLinearParameter (c, "FEED L", "%", 0, 100, 2, 30);
    addLinearParameter (c, "FEED R", "%", 0, 100, 2, 30);
    addLogParameter (c, "FEED HI CUT", "Hz", 200, 20000, 10, 20000);
    return c;
}

XAirFxParameterCatalogue threeTapDelay()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "TIME BASE", "ms", 1, 3000, 1, 200);
    addLinearParameter (c, "GAIN BASE", "%", 0, 100, 2, 100);
    addLinearParameter (c, "PAN BASE", "%", -100, 100, 5, 0);
    addLinearParameter (c, "FEED", "%", 0, 100, 2, 30);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 10);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 20000);
    addChoiceParameter (c, "FACTOR A", factors, 5);
    addLinearParameter (c, "GAIN A", "%", 0, 100, 2, 50);
    addLinearParameter (c, "PAN A", "%", -100, 100, 5, -100);
    addChoiceParameter (c, "FACTOR B", factors, 6);
    addLinearParameter (c, "GAIN B", "%", 0, 100, 2, 60);
    addLinearParameter (c, "PAN B", "%", -100, 100, 5, 100);
    addChoiceParameter (c, "X-FEED", offOn, 0);
    addChoiceParameter (c, "MONO", offOn, 0);
    addChoiceParameter (c, "DRY", offOn, 0);
    return c;
}

XAirFxParameterCatalogue fourTapDelay()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "TIME BASE", "ms", 1, 3000, 1, 200);
    addLinearParameter (c, "GAIN BASE", "%", 0, 100, 2, 100);
    addLinearParameter (c, "FEED", "%", 0, 100, 2, 30);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 10);
    addLogParameter (c, "HI CUT", "Hz", 200, 20000, 10, 20000);
    addLinearParameter (c, "SPREAD", "", 0, 6, 1, 5);
    addChoiceParameter (c, "FACTOR A", factors, 5);
    addLinearParameter (c, "GAIN A", "%", 0, 100, 2, 50);
    addChoiceParameter (c, "FACTOR B", factors, 4);
    addLinearParameter (c, "GAIN B", "%", 0, 100, 2, 50);
    addChoiceParameter (c, "FACTOR C", factors, 6);
    addLinearParameter (c, "GAIN C", "%", 0, 100, 2, 50);
    addChoiceParameter (c, "X-FEED", offOn, 0);
    addChoiceParameter (c, "MONO", offOn, 0);
    addChoiceParameter (c, "DRY", offOn, 0);
    return c;
}

XAirFxParameterCatalogue delayChamber()
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, "TIME", "ms", 1, 3000, 1, 240);
    // Pattern index 5 is "3/4".
    addChoiceParameter (c, "PATTERN", patterns, 5);
    addLogParameter (c, "FEED HI CUT", "Hz", 1000, 20000, 10, 7600);
    addLinearParameter (c, "FEEDBACK", "%", 0, 100, 2, 40);
    addLinearParameter (c, "X-FEED", "%", 0, 100, 2, 40);
    addLinearParameter (c, "BALANCE", "", -100, 100, 5, 0);
    addLinearParameter (c, "PRE DELAY", "ms", 0, 200, 2, 24);
    addLogParameter (c, "DECAY", "s", 0.1f, 5, 0.01f, 1.43f);
    addLinearParameter (c, "SIZE", "", 2, 100, 2, 52);
    addLogParameter (c, "DAMP", "Hz", 1000, 20000, 10, 5600);
    addLogParameter (c, "LO CUT", "Hz", 10, 500, 1, 89);
    addLinearParameter (c, "MIX", "%", 0, 100, 2, 100);
    return c;
}
}

float XAirFxParameterDefinition::valueFromPosition (float x) const
{
    // A choice maps a position by rounding to the nearest index and clamping to 0..max, so x is an
    // index here, not a 0..1 fraction.
    if (kind == choice)
        return juce::jlimit (min, max, nearestEven (x));

    // Positions outside 0..1 are clamped, so -0.2 reads as min.
    const auto p = (double) juce::jlimit (0.0f, 1.0f, x);
    if (kind == logarithmic)
    {
        double lo, hi;
        logEnds (*this, lo, hi);
        // Geometric interpolation: DECAY 0.2..5 s at p = 0.5 gives 0.2 * exp(0.5 * ln 25) = 0.2 *
        // 5 = 1.0 s.
        return (float) (lo * std::exp (p * std::log (hi / lo)));
    }
    // Linear case: LEVEL -12..12 dB at p = 0.5 gives 0 dB.
    return (float) (min + (max - min) * p);
}

float XAirFxParameterDefinition::positionFromValue (float value) const
{
    // The value is clamped to min..max first, so a log parameter never takes the log of a value
    // below its range.
    const auto v = juce::jlimit (min, max, value);
    // Choices give back the rounded index, not a 0..1 fraction.
    if (kind == choice)
        return nearestEven (v);

    if (kind == logarithmic)
    {
        double lo, hi;
        logEnds (*this, lo, hi);
        // Inverse of valueFromPosition: 1.0 s on 0.2..5 gives ln 5 / ln 25 = 0.5.
        return (float) juce::jlimit (0.0, 1.0, std::log (v / lo) / std::log (hi / lo));
    }
    // The 1e-6 floor on the span avoids dividing by zero when min equals max; the result is then
    // 0.
    return juce::jlimit (0.0f, 1.0f, (v - min) / juce::jmax (max - min, 0.000001f));
}

void addLinearParameter (XAirFxParameterCatalogue& c, const juce::String& name, const juce::String& unit,
                         float min, float max, float step, float defaultValue)
{
    XAirFxParameterDefinition d;
    d.name = name;
    d.unit = unit;
    d.kind = XAirFxParameterDefinition::linear;
    d.min = min;
    d.max = max;
    d.step = step;
    d.defaultValue = defaultValue;
    c.add (d);
}

void addLogParameter (XAirFxParameterCatalogue& c, const juce::String& name, const juce::String& unit,
                      float min, float max, float step, float defaultValue)
{
    // Builds a linear entry and changes the kind of the last element, so it relies on
    // addLinearParameter appending at the end.
    addLinearParameter (c, name, unit, min, max, step, defaultValue);
    c.getReference (c.size() - 1).kind = XAirFxParameterDefinition::logarithmic;
}

void addChoiceParameter (XAirFxParameterCatalogue& c, const juce::String& name, const juce::StringArray& labels,
                         int defaultIndex)
{
    XAirFxParameterDefinition d;
    d.name = name;
    d.kind = XAirFxParameterDefinition::choice;
    d.min = 0.0f;
    // max is the last label's index: offOn gives 1 and factors gives 8; fewer than two labels give
    // 0.
    d.max = labels.size() >= 2 ? (float) (labels.size() - 1) : 0.0f;
    d.step = 1.0f;
    // The default index is stored as given, without clamping to max.
    d.defaultValue = (float) defaultIndex;
    d.choices = labels;
    c.add (d);
}

XAirFxParameterCatalogue buildXAirFxParameterCatalogue (int typeId)
{
    switch (typeId)
    {
        // Ids 13-20 have no entry, so they, and any other id, give an empty catalogue.
        case 0: return hallReverb();
        case 1: return ambience();
        // Positional ReverbValues: pre delay 10, decay 1.7, size up to 39 in steps of 1 with
        // default 27, damp 4470, diff 100, level 0, lo cut 89, bass mult 0.8, spread 18, ATTACK
        // 26, mod spin 50, then echo times up to 1200 ms in steps of 5.
        case 2: return largeReverb ({ 10, 1.7f, 39, 1, 27, 4470, 100, 0, 89, 0.8f, 18, "ATTACK", 26, 50,
                                      { "ECHO LEFT", "ECHO RIGHT", "ECHO FB L", "ECHO FB R" }, 1200, 5, { 90, 80, 34, -28 }, false });
        case 3: return largeReverb ({ 6, 0.43f, 76, 2, 18, 3940, 68, 1.5f, 83, 1, 18, "SHAPE", 40, 25,
                                      { "ECHO LEFT", "ECHO RIGHT", "ECHO FB L", "ECHO FB R" }, 1200, 5, { 10, 20, 0, 0 }, false });
        // The only layout with lastArePercent true, so its ER LEVEL parameters range 0..100 %.
        case 4: return largeReverb ({ 14, 1.7f, 76, 2, 56, 4470, 100, 0, 60, 1, 33, "SHAPE", 70, 50,
                                      { "ER LEFT", "ER RIGHT", "ER LEVEL L", "ER LEVEL R" }, 500, 5, { 115, 135, 54, 66 }, true });
        case 5: return plateReverb();
        case 6: return vintageReverb();
        case 7: return vintageRoom();
        case 8: return gatedReverb();
        case 9: return reverseReverb();
        case 10: return stereoDelay();
        case 11: return threeTapDelay();
        case 12: return fourTapDelay();
        case 21: return delayChamber();
        default: return {};
    }
}

SmartVocalFxParams xairFxDefaultParameters (int typeId)
{
    // Zero-initialised, so slots past a type's parameter count, and every slot for an id with an
    // empty catalogue, stay 0.
    SmartVocalFxParams params {};
    const auto catalogue = buildXAirFxParameterCatalogue (typeId);
    // Only the first smartVocalNumFxParams definitions fit; for a choice the default stored is its
    // label index.
    for (int i = 0; i < juce::jmin (catalogue.size(), smartVocalNumFxParams); ++i)
        params[(size_t) i] = catalogue.getReference (i).defaultValue;
    return params;
}

juce::String xairFxTypeName (int typeId)
{
    switch (typeId)
    {
        case 1: return "Ambience";
        case 2: return "Rich Plate Reverb";
        case 3: return "Room Reverb";
        case 4: return "Chamber Reverb";
        case 5: return "Plate Reverb";
        case 6: return "Vintage Reverb";
        case 7: return "Vintage Room";
        case 8: return "Gated Reverb";
        case 9: return "Reverse Reverb";
        case 10: return "Stereo Delay";
        case 11: return "3-Tap Delay";
        case 12: return "4-Tap Delay";
        case 21: return "Delay + Chamber";
        // 0, ids 13-20 and every other unknown id share this name, consistent with
        // normaliseXAirFxType mapping them to 0.
        default: return "Hall Reverb";
    }
}

bool isXAirFxType (int typeId)
{
    // The gap matches the catalogue switch: ids 13-20 have no entry there.
    return (typeId >= 0 && typeId <= 12) || typeId == 21;
}

int normaliseXAirFxType (int typeId)
{
    return isXAirFxType (typeId) ? typeId : 0;
}

void setParameterByPosition (const XAirFxParameterCatalogue& catalogue, SmartVocalFxParams& params,
                             const juce::String& name, float x)
{
    // Only the first smartVocalNumFxParams definitions are searched, and the first name match
    // wins.
    for (int i = 0; i < juce::jmin (catalogue.size(), smartVocalNumFxParams); ++i)
    {
        // A copy, so that changing its kind below leaves the catalogue unchanged.
        auto definition = catalogue.getReference (i);
        if (definition.name != name)
            continue;
        // Treated as linear, a choice takes x across 0..max without rounding: factors at x = 0.5
        // gives 4.0.
        if (definition.kind == XAirFxParameterDefinition::choice)
            definition.kind = XAirFxParameterDefinition::linear;
        params[(size_t) i] = definition.valueFromPosition (juce::jlimit (0.0f, 1.0f, x));
        return;
    }
}
