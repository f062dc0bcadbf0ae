/*
 * Builds the venue estimate from Live Space settings. It uses the saved venue whose name matches
 * the active custom name, or else the table prior of a built-in type. The reverberation time is
 * then scaled by audience load and, for unmeasured venues only, by furnishing, and clamped to
 * 0.15–4.5 s. Reverb and delay send compensation follow from piecewise-linear curves over that
 * time. Every table is looked up by a 1-based id: venue types, mics and wireless chains fall back
 * to their first entry, while audience and furnishing clamp to the nearest end.
 */
#include "venue/VenueEstimate.h"

#include <cmath>

namespace
{
    struct VenueType { const char* name; float rt60; float confidence; };

    constexpr VenueType venueTypes[] = {
        { "Default Live PA / Unknown Venue", 1.10f, 0.38f },
        { "Indoor Bar / Restaurant", 0.78f, 0.48f },
        { "Hotel Function Room", 0.72f, 0.62f },
        { "Theatre / Auditorium Stage", 1.13f, 0.76f },
        { "Outdoor Bar / Patio", 0.50f, 0.44f },
        { "Outdoor Open Stage", 0.28f, 0.36f },
        { "Very Live / Reflective Room", 2.55f, 0.72f },
    };

    struct RoomFactor { const char* name; float rt60Factor; float absorption; };

    constexpr RoomFactor audienceLoads[] = {
        { "Empty / setup", 1.00f, 0.0f },
        { "Small audience", 0.94f, 0.12f },
        { "Medium audience", 0.87f, 0.26f },
        { "Full audience", 0.78f, 0.44f },
    };

    constexpr RoomFactor furnishings[] = {
        { "Bare / reflective", 1.16f, -0.18f },
        { "Typical furnished", 1.00f, 0.0f },
        { "Soft furnished / carpeted", 0.90f, 0.18f },
        { "Very soft / absorbent", 0.82f, 0.34f },
    };

    constexpr const char* micProfiles[] = {
        "Generic Dynamic Cardioid", "Generic Dynamic Supercardioid", "sE V7 / V7 wireless capsule",
        "Shure SM58", "Shure Beta 58A", "Shure Beta 87A", "Shure Beta 87C", "Sennheiser e835",
        "Sennheiser e845", "Sennheiser e865", "Sennheiser e935", "Sennheiser e945", "Neumann KMS 104",
        "Neumann KMS 105", "Sennheiser e965", "Reference Measurement Microphone", "Other / Unknown Microphone",
    };

    constexpr const char* wirelessChains[] = {
        "Wired / Direct", "Sennheiser EW 100 G4", "Sennheiser EW-D", "Other Analogue Wireless",
        "Other Digital Wireless", "Unknown Wireless",
    };

    // Unknown venue types and names fall back to the first entry.
    template <typename T, size_t N>
    const T& entryOrFirst (const T (&table)[N], int id)
    {
        // Ids are 1-based, so id 0 or id 8 in the seven venue types both give "Default Live PA /
        // Unknown Venue".
        return id >= 1 && id <= (int) N ? table[id - 1] : table[0];
    }

    // Audience and furnishing ids below the list act as its first entry, above it as its last.
    template <size_t N>
    const RoomFactor& nearestEntry (const RoomFactor (&table)[N], int id)
    {
        // For example, audience id 9 clamps to 4 ("Full audience") and id -3 clamps to 1 ("Empty /
        // setup").
        return table[juce::jlimit (1, (int) N, id) - 1];
    }

    struct CompensationPoint { float rt, db; };

    // Linear between the points; a point's value belongs to the segment that ends there.
    template <size_t N>
    float compensationCurve (const CompensationPoint (&points)[N], float rt, float aboveLast)
    {
        // Points must ascend in rt with distinct values, so the divisor below is never zero; below
        // the first point the curve stays flat at that point's value.
        if (rt <= points[0].rt)
            return points[0].db;
        for (size_t i = 1; i < N; ++i)
            if (rt <= points[i].rt)
            {
                const auto& a = points[i - 1];
                const auto& b = points[i];
                // Worked example: reverb at 0.75 s lies between (0.6, 4.6) and (0.9, 3.4), giving
                // 4.6 - 1.2 * 0.15 / 0.3 = 4.0 dB.
                return a.db + (b.db - a.db) * (rt - a.rt) / (b.rt - a.rt);
            }
        // Past the last point the caller's value applies, and it need not equal that point's
        // value: reverb steps from 0.5 dB at 2.1 s to 0.25 dB above it.
        return aboveLast;
    }

    // A reverberation time nobody could have measured counts as the default room's.
    float usableRt (float rt) { return std::isfinite (rt) ? rt : 0.9f; }
}

float reverbCompensationDbForRt60 (float rt60Seconds)
{
    static constexpr CompensationPoint points[] = { { 0.35f, 5.5f }, { 0.6f, 4.6f }, { 0.9f, 3.4f },
                                             { 1.2f, 2.6f }, { 1.6f, 1.5f }, { 2.1f, 0.5f } };
    return compensationCurve (points, usableRt (rt60Seconds), 0.25f);
}

float delayCompensationDbForRt60 (float rt60Seconds)
{
    static constexpr CompensationPoint points[] = { { 0.45f, 5.6f }, { 0.9f, 5.0f }, { 1.4f, 4.5f }, { 2.0f, 4.0f } };
    return compensationCurve (points, usableRt (rt60Seconds), 3.8f);
}

DazodLiveSpaceVenue estimateActiveVenue (const DazodLiveSpaceSettings& settings)
{
    DazodLiveSpaceVenue venue;
    // When the name is empty or matches no saved venue, found stays false and the built-in type
    // supplies the name, prior and confidence.
    bool found = false;
    if (settings.activeCustomName.isNotEmpty())
        for (const auto& saved : settings.venues)
            if (saved.name == settings.activeCustomName)
            {
                venue = saved;
                found = true;
                break;
            }

    if (! found)
    {
        const auto& type = entryOrFirst (venueTypes, settings.activeBuiltInId);
        venue.name = type.name;
        venue.measured = false;
        venue.estimatedRt60Seconds = type.rt60;
        venue.confidence = type.confidence;
    }

    // A measured room already has its real furnishing; it was often measured empty, so the
    // audience still counts.
    auto factor = nearestEntry (audienceLoads, settings.audienceLoadId).rt60Factor;
    if (! venue.measured)
        factor *= nearestEntry (furnishings, settings.furnishingId).rt60Factor;

    // usableRt runs before scaling, so a NaN time becomes 0.9 s first; e.g. Theatre 1.13 s × full
    // audience 0.78 × bare 1.16 ≈ 1.02 s.
    venue.estimatedRt60Seconds = juce::jlimit (0.15f, 4.5f, factor * usableRt (venue.estimatedRt60Seconds));
    venue.reverbCompDb = reverbCompensationDbForRt60 (venue.estimatedRt60Seconds);
    venue.delayCompDb = delayCompensationDbForRt60 (venue.estimatedRt60Seconds);
    return venue;
}

float DazodLiveSpaceSettings::absorptionScore (const DazodLiveSpaceVenue& venue) const
{
    auto score = nearestEntry (audienceLoads, audienceLoadId).absorption;
    if (! venue.measured)
        score += nearestEntry (furnishings, furnishingId).absorption;
    // For example, full audience 0.44 plus very soft furnishing 0.34 gives 0.78, which clamps to
    // 0.7.
    return juce::jlimit (-0.25f, 0.7f, score);
}

juce::String venueTypeName (int id) { return entryOrFirst (venueTypes, id).name; }
juce::String audienceLoadName (int id) { return nearestEntry (audienceLoads, id).name; }
juce::String furnishingName (int id) { return nearestEntry (furnishings, id).name; }
// These two tables hold plain strings, so entryOrFirst deduces T as const char*.
juce::String micProfileName (int id) { return entryOrFirst (micProfiles, id); }
juce::String wirelessChainName (int id) { return entryOrFirst (wirelessChains, id); }
