#pragma once

#include "common/JuceHeaders.h"

#include <array>

struct DazodPerformanceEqState;

// One venue estimate: a saved measured venue, or one made from a built-in venue type.
struct DazodLiveSpaceVenue
{
    juce::String name;
    bool measured = false;
    float estimatedRt60Seconds = 0.9f;
    float tailDropDb = -18.0f;
    std::array<float, 5> bandDecay{-18.0f, -18.0f, -18.0f, -18.0f, -18.0f};
    int clapCount = 0;
    float confidence = 0.0f;
    float reverbCompDb = 3.0f;
    float delayCompDb = 4.5f;
    int micInputChannel = 1;
    int micProfileId = 1;
    int wirelessProfileId = 1;
    juce::String measuredAt;
    bool programmeEqValid = false;
    int programmeEqAudienceLoadId = 0;
    std::array<float, 7> programmeEq{};
};

// The venue the show is in, how full and furnished it is, and the saved venues.
struct DazodLiveSpaceSettings
{
    bool enabled = true;
    int activeBuiltInId = 1;
    juce::String activeCustomName;
    float manualTrimDb = 0.0f;
    int measurementInputChannel = 1;
    int micProfileId = 1;
    int wirelessProfileId = 1;
    juce::String venueName{"My Venue"};
    int audienceLoadId = 1;
    int furnishingId = 2;
    juce::Array<DazodLiveSpaceVenue> venues;

    // How much the audience (and, for a venue that was not measured, the furnishing) soaks up
    // reflections: -0.25..+0.7.
    float absorptionScore (const DazodLiveSpaceVenue& venue) const;

    // Rewrites the venue layer and venue fields of a Performance EQ from tonight's venue:
    // filled in mode 3, cleared otherwise.
    void applyVenueCurve (DazodPerformanceEqState& state) const;

    // The active measured venue (the first of its name) keeps a design's venue layer for
    // tonight's audience, so the next song need not work it out again. Nothing without one.
    void keepVenueLayer (const DazodPerformanceEqState& state);
};

constexpr const char* liveSpaceSettingsKey = "externalMixerLiveSpaceSettingsXml";

// The DAZOD_LIVE_SPACE document; equal settings give equal texts.
juce::String writeLiveSpaceXml (const DazodLiveSpaceSettings& settings);

// Far more saved venues than a performer keeps; a document holding more keeps the first ones.
constexpr int maxLiveSpaceVenues = 500;

struct LiveSpaceRead
{
    DazodLiveSpaceSettings settings;
    bool readWhole = true;            // false: damaged, cut, over a cap or names merged; writing it back would lose the rest
    bool overCap = false;             // more than maxLiveSpaceVenues venues: the first ones were kept
    juce::StringArray mergedNames;    // names two saved venues came to share as stored names: the first of each was kept
    juce::String activeVenueNotRead;  // the active venue, when it is not among the venues read from a document not read whole
};

// Never fails: anything unreadable falls back to the defaults, field by field or whole. A
// damaged document keeps its settings and the complete venues before the damage. Names are read
// as stored names (storedNameText); a venue whose name is one an earlier venue has is not read.
LiveSpaceRead readLiveSpaceDocument (const juce::String& text);
DazodLiveSpaceSettings readLiveSpaceXml (const juce::String& text);

// Read afresh from the user settings file; the defaults when there is none.
DazodLiveSpaceSettings loadLiveSpaceSettings (juce::ApplicationProperties& properties);

// Stores the document and saves the file at once; false when there is no settings file
// or the file could not be written. A stored document that did not read whole is first copied
// beside the settings file (nothing is written when that fails); the notice then says where the
// copy is, once, as the stored document is whole after the write.
bool saveLiveSpaceSettings (juce::ApplicationProperties& properties, const DazodLiveSpaceSettings& settings,
                            juce::String* notice = nullptr);

// At start-up: a stored document that did not read whole is copied beside the settings file and
// replaced by what was read (the file is saved by the caller), so the venues in use are the ones
// stored from then on. Returns what the user is told, empty when the document read whole.
juce::String settleLiveSpaceDocument (juce::PropertiesFile& file);
