#include "settings/LiveSpaceSettings.h"

#include "common/SettingsXml.h"

juce::String writeLiveSpaceXml (const DazodLiveSpaceSettings& settings)
{
    juce::XmlElement root ("DAZOD_LIVE_SPACE");
    root.setAttribute ("version", 3);
    setBoolAttribute (root, "enabled", settings.enabled);
    root.setAttribute ("activeBuiltInId", settings.activeBuiltInId);
    root.setAttribute ("activeCustomName", settings.activeCustomName);
    root.setAttribute ("manualTrimDb", (double)settings.manualTrimDb);
    root.setAttribute ("measurementInputChannel", settings.measurementInputChannel);
    root.setAttribute ("micProfileId", settings.micProfileId);
    root.setAttribute ("wirelessProfileId", settings.wirelessProfileId);
    root.setAttribute ("venueName", settings.venueName);
    root.setAttribute ("audienceLoadId", settings.audienceLoadId);
    root.setAttribute ("furnishingId", settings.furnishingId);

    for (auto& venue : settings.venues)
    {
        auto* e = root.createNewChildElement ("VENUE");
        e->setAttribute ("name", venue.name);
        setBoolAttribute (*e, "measured", venue.measured);
        e->setAttribute ("estimatedRt60Seconds", (double)venue.estimatedRt60Seconds);
        e->setAttribute ("tailDropDb", (double)venue.tailDropDb);
        e->setAttribute ("clapCount", venue.clapCount);
        e->setAttribute ("confidence", (double)venue.confidence);
        e->setAttribute ("reverbCompDb", (double)venue.reverbCompDb);
        e->setAttribute ("delayCompDb", (double)venue.delayCompDb);
        e->setAttribute ("micInputChannel", venue.micInputChannel);
        e->setAttribute ("micProfileId", venue.micProfileId);
        e->setAttribute ("wirelessProfileId", venue.wirelessProfileId);
        e->setAttribute ("measuredAt", venue.measuredAt);
        setBoolAttribute (*e, "programmeEqValid", venue.programmeEqValid);
        e->setAttribute ("programmeEqAudienceLoadId", venue.programmeEqAudienceLoadId);

        for (size_t i = 0; i < venue.bandDecay.size(); ++i)
            e->setAttribute ("bandDecay" + juce::String ((int)i), (double)venue.bandDecay[i]);

        for (size_t i = 0; i < venue.programmeEq.size(); ++i)
            e->setAttribute ("programmeEq" + juce::String ((int)i), (double)venue.programmeEq[i]);
    }

    return settingsDocumentText (root);
}

static DazodLiveSpaceVenue readVenue (const juce::XmlElement& e, const juce::String& trimmedName)
{
    DazodLiveSpaceVenue venue;
    venue.name = trimmedName;
    venue.measured = e.getBoolAttribute ("measured", true);
    venue.estimatedRt60Seconds = readFloatAttribute (e, "estimatedRt60Seconds", 0.9f, 0.15f, 5.0f);
    venue.tailDropDb = readFloatAttribute (e, "tailDropDb", -18.0f);
    venue.clapCount = readIntAttribute (e, "clapCount", 0, 0, 3);
    venue.confidence = readFloatAttribute (e, "confidence", 0.0f, 0.0f, 1.0f);
    venue.reverbCompDb = readFloatAttribute (e, "reverbCompDb", 3.0f, -6.0f, 8.0f);
    venue.delayCompDb = readFloatAttribute (e, "delayCompDb", 4.5f, -6.0f, 8.0f);
    venue.micInputChannel = readIntAttribute (e, "micInputChannel", 1, 1, 16);
    venue.micProfileId = readIntAttribute (e, "micProfileId", 1, 1, 17);
    venue.wirelessProfileId = readIntAttribute (e, "wirelessProfileId", 1, 1, 6);
    venue.measuredAt = e.getStringAttribute ("measuredAt");
    venue.programmeEqValid = e.getBoolAttribute ("programmeEqValid", false);
    venue.programmeEqAudienceLoadId = readIntAttribute (e, "programmeEqAudienceLoadId", 0, 0, 4);

    for (size_t i = 0; i < venue.bandDecay.size(); ++i)
        venue.bandDecay[i] = readFloatAttribute (e, "bandDecay" + juce::String ((int)i), -18.0f);

    for (size_t i = 0; i < venue.programmeEq.size(); ++i)
        venue.programmeEq[i] = readFloatAttribute (e, "programmeEq" + juce::String ((int)i), 0.0f, -2.6f, 1.6f);

    return venue;
}

LiveSpaceRead readLiveSpaceDocument (const juce::String& text)
{
    LiveSpaceRead read;
    auto& settings = read.settings;

    auto document = readSettingsDocument (text.trim(), "DAZOD_LIVE_SPACE", maxLiveSpaceVenues);
    read.readWhole = document.readWhole;
    auto& root = document.root;
    if (root == nullptr)
        return read;

    settings.enabled = root->getBoolAttribute ("enabled", true);
    settings.activeBuiltInId = readIntAttribute (*root, "activeBuiltInId", 1, 1, 7);
    settings.activeCustomName = root->getStringAttribute ("activeCustomName");
    settings.manualTrimDb = readFloatAttribute (*root, "manualTrimDb", 0.0f, -6.0f, 12.0f);
    settings.measurementInputChannel = readIntAttribute (*root, "measurementInputChannel", 1, 1, 16);
    settings.micProfileId = readIntAttribute (*root, "micProfileId", 1, 1, 17);
    settings.wirelessProfileId = readIntAttribute (*root, "wirelessProfileId", 1, 1, 6);
    settings.venueName = root->getStringAttribute ("venueName", "My Venue");
    settings.audienceLoadId = readIntAttribute (*root, "audienceLoadId", 1, 1, 4);
    settings.furnishingId = readIntAttribute (*root, "furnishingId", 2, 1, 4);

    for (auto* e : root->getChildWithTagNameIterator ("VENUE"))
    {
        const auto name = e->getStringAttribute ("name").trim();
        if (name.isNotEmpty())
            settings.venues.add (readVenue (*e, name));
    }

    if (settings.activeCustomName.isNotEmpty())
    {
        const bool found = std::any_of (settings.venues.begin(), settings.venues.end(),
                                        [&] (const DazodLiveSpaceVenue& v)
                                        { return v.name == settings.activeCustomName; });
        if (! found)
            settings.activeCustomName.clear();
    }

    return read;
}

DazodLiveSpaceSettings readLiveSpaceXml (const juce::String& text)
{
    return readLiveSpaceDocument (text).settings;
}

DazodLiveSpaceSettings loadLiveSpaceSettings (juce::ApplicationProperties& properties)
{
    if (auto* file = properties.getUserSettings())
        return readLiveSpaceXml (file->getValue (liveSpaceSettingsKey));

    return {};
}

bool saveLiveSpaceSettings (juce::ApplicationProperties& properties, const DazodLiveSpaceSettings& settings, juce::String* notice)
{
    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return false;

    const auto stored = file->getValue (liveSpaceSettingsKey);
    if (! readLiveSpaceDocument (stored).readWhole)
    {
        const auto copy = keepDamagedSettingsDocument (file->getFile(), liveSpaceSettingsKey, stored);
        if (! copy.existsAsFile())
            return false;
        if (notice != nullptr)
            *notice = "The saved Live Space venues could not be read whole (the document was damaged, or held more than "
                      + juce::String (maxLiveSpaceVenues) + " venues); Dazod kept what it could read. "
                      "A copy of the old document was kept as \"" + copy.getFullPathName() + "\".";
    }

    setSettingsDocument (*file, liveSpaceSettingsKey, writeLiveSpaceXml (settings));
    return file->saveIfNeeded();
}
