/*
 * Adapts a song's stored effect settings to the estimated venue just before they are sent to the
 * mixer, without changing the song itself. The public functions normalise parameter names, then
 * pass through one of two private helpers: adjustedSendDb for send levels and wetEqPreset for the
 * reverb cut filters. translateFxParametersForLiveSpace builds its decay, pre-delay, feedback,
 * damping and cut-filter adjustments from the venue estimate and the absorption score, and runs
 * wetEqPreset last. The only shared state is the atomic wet EQ preset, read on every call, so any
 * thread may call in.
 */
#include "smartvocal/LiveSpaceTranslation.h"

#include "venue/VenueEstimate.h"

#include <cmath>

// Starts at 1, which wetEqPreset treats as "leave the cut filters alone"; values above 6 are
// ignored too.
std::atomic<int> reverbWetEqPreset { 1 };

namespace
{
    bool isDelayFxType (int fxType) { return fxType >= 10 && fxType <= 12; }

    // Names are compared in this form: for example "Hi_Cut" becomes "hi cut", so every pattern
    // must be written in lower case with spaces.
    juce::String normalisedName (const juce::String& name)
    {
        return name.toLowerCase().replaceCharacter ('_', ' ').replaceCharacter ('-', ' ').trim();
    }

    // Substring search, so a short pattern also matches inside longer names; isFeedback compares
    // the short "feed" names exactly for that reason.
    bool containsAnyPattern (const juce::String& normalised, std::initializer_list<const char*> patterns)
    {
        for (const auto* pattern : patterns)
            if (normalised.contains (pattern))
                return true;
        return false;
    }

    bool isHiCut (const juce::String& n) { return containsAnyPattern (n, { "high cut", "hi cut", "hicut", "highcut", "hf cut" }); }
    bool isLoCut (const juce::String& n) { return containsAnyPattern (n, { "low cut", "lo cut", "locut", "lowcut", "lf cut" }); }

    // The delays' own feedback controls are called "FEED", "FEED L" and "FEED R"; matched as
    // whole names, so the feedback path's cut filters and the cross-feed switch stay out.
    bool isFeedback (const juce::String& n)
    {
        return containsAnyPattern (n, { "feedback", "feed back", "repeats" }) || n == "feed" || n == "feed l" || n == "feed r";
    }

    float adjustedSendDb (const DazodLiveSpaceSettings& liveSpace, bool isDelay, float sendDb)
    {
        // Any send at or below the off threshold stays off, even when the compensation is
        // positive, so a muted send is never raised into the mix.
        if (std::isnan (sendDb) || sendDb <= -59.95f)
            return -60.0f;
        // Example: a -10 dB reverb send with a -3 dB compensation gives -13 dB; +14 dB of
        // compensation would be clipped to 0 dB.
        const auto s = sendDb + liveSpaceSendCompensationDb (liveSpace, isDelay);
        // The NaN test comes before jlimit because a NaN compensation would otherwise pass through
        // the clamp unchanged.
        return std::isnan (s) ? -60.0f : juce::jlimit (-60.0f, 0.0f, s);
    }

    SmartVocalFxParams wetEqPreset (int fxType, const XAirFxParameterCatalogue& defs, SmartVocalFxParams p)
    {
        const int preset = reverbWetEqPreset.load();
        // Only reverb types 0..9 are narrowed, and only when a preset other than neutral is
        // chosen.
        if (preset <= 1 || fxType < 0 || fxType > 9)
            return p;

        // A zero ceiling or floor means that side is left untouched by the loop below.
        float ceiling = 0.0f, floor = 0.0f;   // 0: none
        switch (preset)
        {
            case 2: ceiling = 10000.0f; floor = 500.0f; break;
            case 3: ceiling = 8000.0f;  floor = 250.0f; break;
            case 4: ceiling = 6500.0f;  floor = 250.0f; break;
            case 5: floor = 350.0f; break;
            case 6: ceiling = 7000.0f; break;
            default: return p;
        }

        // Walks only the parameters both lists have, so a short catalogue leaves the remaining
        // values untouched.
        const int count = juce::jmin ((int) p.size(), defs.size());
        for (int i = 0; i < count; ++i)
        {
            const auto& def = defs.getReference (i);
            const auto name = normalisedName (def.name);
            auto& x = p[(size_t) i];
            // A hi cut is only lowered and a lo cut only raised. Example with preset 3: a hi cut
            // at 12000 Hz becomes 8000 and one at 5000 stays; a lo cut at 100 Hz becomes 250. The
            // result is still clamped into the parameter's own range.
            if (isHiCut (name) && ceiling > 0.0f)
                x = juce::jlimit (def.min, def.max, x > ceiling ? ceiling : x);
            else if (isLoCut (name) && floor > 0.0f)
                x = juce::jlimit (def.min, def.max, juce::jmax (floor, x));
        }
        return p;
    }
}

float liveSpaceSendCompensationDb (const DazodLiveSpaceSettings& liveSpace, bool isDelay)
{
    if (! liveSpace.enabled)
        return 0.0f;
    const auto venue = estimateActiveVenue (liveSpace);
    // A delay takes only 0.72 of the manual trim. Example: trim -2 dB and delay compensation -1 dB
    // gives -2.44 dB.
    return isDelay ? venue.delayCompDb + 0.72f * liveSpace.manualTrimDb
                   : venue.reverbCompDb + liveSpace.manualTrimDb;
}

float liveSpaceAdjustedXAirSendDb (const DazodLiveSpaceSettings& liveSpace, int xairFxType, float sendDb)
{
    return adjustedSendDb (liveSpace, isDelayFxType (xairFxType), sendDb);
}

float liveSpaceAdjustedSendDb (const DazodLiveSpaceSettings& liveSpace, int role, float sendDb)
{
    // Role 2 selects the delay compensation; every other role is treated as a reverb.
    return adjustedSendDb (liveSpace, role == 2, sendDb);
}

bool parameterNameMatches (const juce::String& name, std::initializer_list<const char*> patterns)
{
    return containsAnyPattern (normalisedName (name), patterns);
}

bool parameterNameIsFeedback (const juce::String& name)
{
    return isFeedback (normalisedName (name));
}

SmartVocalFxParams applyReverbWetEqPreset (int xairFxType, const SmartVocalFxParams& params)
{
    return wetEqPreset (xairFxType, buildXAirFxParameterCatalogue (xairFxType), params);
}

SmartVocalFxParams translateFxParametersForLiveSpace (const DazodLiveSpaceSettings& liveSpace, int xairFxType,
                                                      const SmartVocalFxParams& params)
{
    return translateFxParametersForLiveSpace (liveSpace, xairFxType, buildXAirFxParameterCatalogue (xairFxType), params);
}

SmartVocalFxParams translateFxParametersForLiveSpace (const DazodLiveSpaceSettings& liveSpace, int xairFxType,
                                                      const XAirFxParameterCatalogue& defs,
                                                      const SmartVocalFxParams& params)
{
    // With Live Space off the venue plays no part, but the wet EQ preset still applies.
    if (! liveSpace.enabled)
        return wetEqPreset (xairFxType, defs, params);

    const auto venue = estimateActiveVenue (liveSpace);
    const bool delayType = isDelayFxType (xairFxType);

    // revTrim and delayComp repeat the sums in liveSpaceSendCompensationDb, so a change there has
    // to be made here too.
    const float revTrim = liveSpace.manualTrimDb + venue.reverbCompDb;
    const float delayComp = venue.delayCompDb + 0.72f * liveSpace.manualTrimDb;
    const float a = liveSpace.absorptionScore (venue);
    const float rt = venue.estimatedRt60Seconds;
    // live, dry and big are 0..1 ramps of the estimated RT60. For example, at 2.55 s live is 1,
    // dry is 0 and big is 1.
    const float live = juce::jlimit (0.0f, 1.0f, (rt - 0.45f) / 2.1f);
    const float dry = juce::jlimit (0.0f, 1.0f, (0.85f - rt) / 0.7f);
    const float big = juce::jlimit (0.0f, 1.0f, (rt - 1.25f) / 1.3f);
    // Lengthens decay in absorbent or dry rooms and shortens it in big ones, held within
    // 0.78..1.16. Example: a = 0 and RT60 2.55 s give 1 × 0.82 = 0.82.
    const float decayScale = juce::jlimit (0.78f, 1.16f, (juce::jmax (a, 0.0f) * 0.05f + 1.0f + 0.1f * dry) * (1.0f - 0.18f * big));

    auto result = params;
    const int count = juce::jmin ((int) params.size(), defs.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& def = defs.getReference (i);
        const auto name = normalisedName (def.name);
        const auto unit = def.unit.toLowerCase();
        const float lo = def.min, hi = def.max;
        float x = params[(size_t) i];

        const bool pre = containsAnyPattern (name, { "pre delay", "predelay", "pre-delay" });
        // Pre-delay is tested first because names such as "pre delay" can also contain decay
        // words.
        const bool decay = ! pre && containsAnyPattern (name, { "decay", "reverb time", "rev time", "rt60" });

        // The decay and pre-delay branches are skipped for delay types, so their parameters fall
        // through to the feedback and filter tests.
        if (decay && ! delayType)
        {
            x *= decayScale;
        }
        else if (pre && ! delayType)
        {
            // The addition is in milliseconds, between -2 and 12. Example: revTrim 2 and live 1
            // give 1.1 + 5 = 6.1 ms.
            auto add = juce::jlimit (-2.0f, 12.0f, juce::jmax (revTrim, 0.0f) * 0.55f + 5.0f * live);
            // A unit of seconds is converted by multiplying by 0.001; "ms" also contains "s", so
            // it is excluded explicitly.
            if (unit.contains ("s") && ! unit.contains ("ms"))
                add *= 0.001f;
            x += add;
        }
        else if (isFeedback (name))
        {
            const float r = hi - lo;
            // Works on the 0..1 position within the range, so the cut scales the distance above
            // the minimum. A flat range gives position 0.
            const float pos = hi > lo ? juce::jlimit (0.0f, 1.0f, (x - lo) / r) : 0.0f;
            // Example: delayComp 5 and live 0.5 give 0.09 + 0.04 = 0.13, so a 50 on a 0..100 range
            // becomes 43.5.
            const float cut = juce::jlimit (0.0f, 0.24f, juce::jmax (delayComp, 0.0f) * 0.018f + 0.08f * live);
            x = lo + r * pos * (1.0f - cut);
        }
        else if (containsAnyPattern (name, { "damp", "damping" }))
        {
            const float r = hi - lo;
            // Subtracts 10 % of the range per unit of absorption and adds up to 3.5 % of the range
            // in a live room.
            x = x - 0.1f * a * r + 0.035f * live * r;
        }
        else if (isHiCut (name) && lo > 0.0f)
        {
            // Requires lo > 0 so that the multiplication only applies to filters given in hertz.
            // Example: a = 1 and live = 0 raise the cutoff by 12 %.
            x *= juce::jlimit (0.86f, 1.14f, 1.0f + 0.12f * a - 0.08f * live);
        }
        else if (isLoCut (name) && lo > 0.0f)
        {
            x *= juce::jlimit (1.0f, 1.2f, 1.0f + 0.14f * live);
        }

        // Every adjusted value is clamped back into its catalogue range, so the branches above may
        // overshoot freely.
        result[(size_t) i] = juce::jlimit (lo, hi, x);
    }
    return wetEqPreset (xairFxType, defs, result);
}
