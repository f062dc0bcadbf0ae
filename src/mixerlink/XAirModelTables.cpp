/*
 * Classifies XR/MR model names into families and answers per-model questions about channels, line
 * inputs, preamp mapping and USB trim from that family, and converts between dB and the mixer's
 * normalised 0..1 values. Every lookup upper-cases the name first, so "xr12" and "XR12" behave
 * alike. parseXInfoModel extracts a known model name from a raw reply for the other functions to
 * use.
 */
#include "mixerlink/XAirModelTables.h"

#include <cmath>

namespace
{
enum class Family { twelve, sixteen, eighteen, notLearned, other };

// Empty reads as notLearned and any unlisted name as other; MR18, XR18 and X18 share the eighteen
// family.
Family familyOf (const juce::String& model)
{
    const auto name = model.toUpperCase();
    if (name.isEmpty())
        return Family::notLearned;
    if (name == "MR12" || name == "XR12")
        return Family::twelve;
    if (name == "XR16")
        return Family::sixteen;
    if (name == "MR18" || name == "XR18" || name == "X18")
        return Family::eighteen;
    return Family::other;
}

bool isChannel (int channel) noexcept
{
    return channel >= 1 && channel <= xairNumChannels;
}
} // namespace

// Returns the position in names plus one, so MR18 gives 1 and an unknown or empty name gives the
// generic 0.
int xairModelIndex (const juce::String& model)
{
    static const char* const names[] = { "MR18", "MR12", "XR18", "XR16", "XR12", "X18" };
    const auto name = model.toUpperCase();
    for (int i = 0; i < 6; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

juce::String xairModelDisplayName (int modelIndex)
{
    static const char* const names[] = { "XR/MR generic", "MR18", "MR12", "XR18", "XR16", "XR12", "X18" };
    // Out-of-range indexes are clamped: -3 shows the generic name, 9 shows X18.
    return names[juce::jlimit (0, xairNumModelIndexes - 1, modelIndex)];
}

int xairChannelCount (const juce::String& model)
{
    return familyOf (model) == Family::twelve ? 12 : 16;
}

bool xairChannelIsLineInput (const juce::String& model, int channel)
{
    if (! isChannel (channel))
        return false;
    switch (familyOf (model))
    {
        case Family::twelve:  return channel >= 5 && channel <= 12;
        case Family::sixteen: return channel >= 9;
        default:              return false;
    }
}

int xairHeadampIndexForChannel (const juce::String& model, int channel)
{
    if (! isChannel (channel))
        return 0;
    // Twelve-channel models keep preamps 1-4 on channels 1-4 and map channels 5-12 to 17-24,
    // leaving 13-16 at 0; XR16 maps 9-16 to 17-24; every other family uses the channel number.
    switch (familyOf (model))
    {
        case Family::twelve:
            if (channel <= 4)
                return channel;
            return channel <= 12 ? channel + 12 : 0;
        case Family::sixteen:
            return channel <= 8 ? channel : channel + 8;
        default:
            return channel;
    }
}

bool getHeadampGainRange (const juce::String& model, int channel, float& minimumDb, float& maximumDb)
{
    const bool lineOnly = xairChannelIsLineInput (model, channel);
    minimumDb = -12.0f;
    maximumDb = lineOnly ? 20.0f : 60.0f;
    return lineOnly;
}

bool xairModelHasUsbReturnTrim (const juce::String& model)
{
    const auto family = familyOf (model);
    return family == Family::eighteen || family == Family::notLearned;
}

// Four linear segments meet at 0.0625 = -60 dB, 0.25 = -30 dB and 0.5 = -10 dB, so 0.75 gives 0 dB
// and 1 gives +10 dB; above 1 clamps, below 0 or NaN gives -90.
float xairFaderToDb (float value)
{
    if (std::isnan (value) || value < 0.0f)
        return -90.0f;
    const float v = juce::jmin (value, 1.0f);
    if (v <= 0.0625f) return v * 480.0f - 90.0f;
    if (v <= 0.25f)   return (v - 0.0625f) * 160.0f - 60.0f;
    if (v <= 0.5f)    return (v - 0.25f) * 80.0f - 30.0f;
    return (v - 0.5f) * 40.0f - 10.0f;
}

float dbToXAirFader (float db)
{
    // Mirrors xairFaderToDb segment by segment; below -90 dB or NaN gives 0 and above +10 clamps
    // to 1.
    if (std::isnan (db) || db < -90.0f)
        return 0.0f;
    const float d = juce::jmin (db, 10.0f);
    if (d <= -60.0f) return (d + 90.0f) / 480.0f;
    if (d <= -30.0f) return (d + 60.0f) / 160.0f + 0.0625f;
    if (d <= -10.0f) return (d + 30.0f) / 80.0f + 0.25f;
    return (d + 10.0f) / 40.0f + 0.5f;
}

float xairHeadampGainToValue (float gainDb, float maximumDb)
{
    // The range's minimum is fixed at -12 dB; the denominator's floor keeps a maximum at or below
    // -12 from dividing by zero. Example: gain 24 with maximum 60 gives 36 / 72 = 0.5.
    const float top = juce::jmax (maximumDb, -12.0f);
    const float gain = std::isnan (gainDb) ? -12.0f : juce::jlimit (-12.0f, top, gainDb);
    return juce::jlimit (0.0f, 1.0f, (gain + 12.0f) / juce::jmax (maximumDb + 12.0f, 0.001f));
}

float xairHeadampValueToGain (float value, float minimumDb, float maximumDb)
{
    // Not clamped: 0.5 over -12..60 gives 24 dB.
    return value * (maximumDb - minimumDb) + minimumDb;
}

float xairUsbTrimToValue (float trimDb)
{
    // NaN gives the bottom, -18 dB; 0 dB maps to 0.5.
    const float trim = std::isnan (trimDb) ? -18.0f : juce::jlimit (-18.0f, 18.0f, trimDb);
    return (trim + 18.0f) / 36.0f;
}

float xairUsbValueToTrim (float value)
{
    return value * 36.0f - 18.0f;
}

float xairLogNormalise (float value, float minimum, float maximum)
{
    const double lo = juce::jmax ((double) minimum, 0.000001);
    const double hi = juce::jmax ((double) maximum, lo * 1.000001);
    const double v = std::isnan (value) ? lo : juce::jlimit (lo, hi, (double) value);
    return (float) juce::jlimit (0.0, 1.0, std::log (v / lo) / std::log (hi / lo));
}

int fxTypeIdFromMenuId (int menuId)
{
    if (menuId >= 101 && menuId <= 112)
        return menuId - 100;
    // Example: 101 gives 1, 112 gives 12, 121 gives 21.
    return menuId == 121 ? 21 : 0;
}

juce::String parseXInfoModel (const void* data, int numBytes)
{
    if (data == nullptr || numBytes <= 0)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::String text;
    text.preallocateBytes ((size_t) numBytes + 1);
    // Non-printable bytes become spaces, so only printable text is searched and names on either
    // side of such a byte stay apart.
    for (int i = 0; i < numBytes; ++i)
        text += (bytes[i] >= 32 && bytes[i] <= 126) ? (juce::juce_wchar) bytes[i] : (juce::juce_wchar) ' ';
    text = text.toUpperCase();

    // Names are tried in this order and the first found wins, so a reply naming two models gives
    // the earlier listed.
    for (const char* model : { "MR18", "MR12", "XR18", "XR16", "XR12", "X18" })
        if (text.contains (model))
            return model;
    return {};
}
