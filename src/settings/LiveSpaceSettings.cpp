/*
 * Turns the Live Space settings and their saved venues into a DAZOD_LIVE_SPACE XML document and
 * back, and keeps a stored document that did not read whole from being overwritten unseen.
 * readLiveSpaceDocument is the one reader: it fills defaults field by field, drops venues whose
 * stored name is empty or already taken, and reports through LiveSpaceRead what was not read.
 * saveLiveSpaceSettings and settleLiveSpaceDocument both read the stored text first; when it is
 * not whole they write a copy with keepDamagedSettingsDocument before any new document replaces
 * it, and notReadWholeText turns the read's flags into the message for the user.
 */
#include "settings/LiveSpaceSettings.h"

#include "common/SettingsXml.h"

#include <algorithm>

// Writes every field, defaults included, in a fixed order, with each venue as a VENUE child in
// list order; names go through storedNameText here as on reading, so what is written is the stored
// form of each name.
juce::String writeLiveSpaceXml (const DazodLiveSpaceSettings& settings)
{
    juce::XmlElement root ("DAZOD_LIVE_SPACE");
    root.setAttribute ("version", 3);
    setBoolAttribute (root, "enabled", settings.enabled);
    root.setAttribute ("activeBuiltInId", settings.activeBuiltInId);
    root.setAttribute ("activeCustomName", storedNameText (settings.activeCustomName));
    // Floats are cast to double so the numeric overload of setAttribute is chosen.
    root.setAttribute ("manualTrimDb", (double)settings.manualTrimDb);
    root.setAttribute ("measurementInputChannel", settings.measurementInputChannel);
    root.setAttribute ("micProfileId", settings.micProfileId);
    root.setAttribute ("wirelessProfileId", settings.wirelessProfileId);
    root.setAttribute ("venueName", storedNameText (settings.venueName));
    root.setAttribute ("audienceLoadId", settings.audienceLoadId);
    root.setAttribute ("furnishingId", settings.furnishingId);

    for (auto& venue : settings.venues)
    {
        auto* e = root.createNewChildElement ("VENUE");
        e->setAttribute ("name", storedNameText (venue.name));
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

        // Array entries become numbered attributes, bandDecay0 to bandDecay4 and programmeEq0 to
        // programmeEq6; readVenue builds the same names from the same array sizes.
        for (size_t i = 0; i < venue.bandDecay.size(); ++i)
            e->setAttribute ("bandDecay" + juce::String ((int)i), (double)venue.bandDecay[i]);

        for (size_t i = 0; i < venue.programmeEq.size(); ++i)
            e->setAttribute ("programmeEq" + juce::String ((int)i), (double)venue.programmeEq[i]);
    }

    return settingsDocumentText (root);
}

// Builds a venue from one VENUE element whose name is already read; each field falls back to its
// default when missing, and the numbers after the default give its range where one is set, for
// example clapCount 0 to 3.
static DazodLiveSpaceVenue readVenue (const juce::XmlElement& e, const juce::String& name)
{
    DazodLiveSpaceVenue venue;
    venue.name = name;
    // A VENUE without a measured attribute reads as measured, while a newly made
    // DazodLiveSpaceVenue starts unmeasured.
    venue.measured = e.getBoolAttribute ("measured", true);
    venue.estimatedRt60Seconds = readFloatAttribute (e, "estimatedRt60Seconds", 0.9f, 0.15f, 5.0f);
    // tailDropDb and the bandDecay values are read with a default but no range.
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

// The text is trimmed before parsing, and the cap given to readSettingsDocument is what sets
// overCap. The flags are copied before the root is checked, so even an unreadable document reports
// how it read while its settings stay at the defaults.
LiveSpaceRead readLiveSpaceDocument (const juce::String& text)
{
    LiveSpaceRead read;
    auto& settings = read.settings;

    auto document = readSettingsDocument (text.trim(), "DAZOD_LIVE_SPACE", maxLiveSpaceVenues);
    read.readWhole = document.readWhole;
    read.overCap = document.overCap;
    auto& root = document.root;
    if (root == nullptr)
        return read;

    // Each root default here matches the struct's own default, so a missing attribute and a fresh
    // DazodLiveSpaceSettings give the same value.
    settings.enabled = root->getBoolAttribute ("enabled", true);
    settings.activeBuiltInId = readIntAttribute (*root, "activeBuiltInId", 1, 1, 7);
    settings.activeCustomName = storedNameText (root->getStringAttribute ("activeCustomName"));
    settings.manualTrimDb = readFloatAttribute (*root, "manualTrimDb", 0.0f, -6.0f, 12.0f);
    settings.measurementInputChannel = readIntAttribute (*root, "measurementInputChannel", 1, 1, 16);
    settings.micProfileId = readIntAttribute (*root, "micProfileId", 1, 1, 17);
    settings.wirelessProfileId = readIntAttribute (*root, "wirelessProfileId", 1, 1, 6);
    settings.venueName = storedNameText (root->getStringAttribute ("venueName", "My Venue"));
    settings.audienceLoadId = readIntAttribute (*root, "audienceLoadId", 1, 1, 4);
    settings.furnishingId = readIntAttribute (*root, "furnishingId", 2, 1, 4);

    // Names are matched exactly, so of two venues that came to share a name only the first could
    // ever be chosen: the later is not read (the document then is not whole, and is kept).
    for (auto* e : root->getChildWithTagNameIterator ("VENUE"))
    {
        const auto name = storedNameText (e->getStringAttribute ("name"));
        // A venue whose stored name is empty is skipped without marking the read as not whole.
        if (name.isEmpty())
            continue;
        if (std::any_of (settings.venues.begin(), settings.venues.end(), [&] (const DazodLiveSpaceVenue& v) { return v.name == name; }))
        {
            // A name shared by three venues is listed once in mergedNames, though two venues were
            // left unread.
            read.mergedNames.addIfNotAlreadyThere (name);
            read.readWhole = false;
            continue;
        }
        settings.venues.add (readVenue (*e, name));
    }

    // Checked only after all venues are read, since the active name may belong to any of them.
    if (settings.activeCustomName.isNotEmpty())
    {
        const bool found = std::any_of (settings.venues.begin(), settings.venues.end(),
                                        [&] (const DazodLiveSpaceVenue& v)
                                        { return v.name == settings.activeCustomName; });
        if (! found)
        {
            // A name no saved venue has is no venue; one that may be in what was not read is told.
            if (! read.readWhole)
                read.activeVenueNotRead = settings.activeCustomName;
            // With the name cleared, activeBuiltInId alone chooses the venue type.
            settings.activeCustomName.clear();
        }
    }

    return read;
}

// The same read without its flags, for callers that need only the settings.
DazodLiveSpaceSettings readLiveSpaceXml (const juce::String& text)
{
    return readLiveSpaceDocument (text).settings;
}

DazodLiveSpaceSettings loadLiveSpaceSettings (juce::ApplicationProperties& properties)
{
    // getUserSettings gives null when no settings file is open; the struct defaults are used then.
    if (auto* file = properties.getUserSettings())
        return readLiveSpaceXml (file->getValue (liveSpaceSettingsKey));

    return {};
}

namespace
{
// What the user is told of a stored document that did not read whole, with where its copy is.
juce::String notReadWholeText (const LiveSpaceRead& read, const juce::File& copy)
{
    // Only a damaged document, with no cap passed and no names merged, gets the parenthetical
    // sentence; otherwise the colon leads into the cap and merged-name sentences, e.g. a document
    // of 600 venues gives "... could not be read whole: there were more than 500 of them, and
    // Dazod keeps the first 500."
    juce::String text = "The saved Live Space venues could not be read whole";
    if (! read.overCap && read.mergedNames.isEmpty())
        text << " (the document was damaged); Dazod kept the complete venues before the damage.";
    else
        text << ":";
    if (read.overCap)
        text << " there were more than " << maxLiveSpaceVenues << " of them, and Dazod keeps the first " << maxLiveSpaceVenues << ".";
    if (! read.mergedNames.isEmpty())
        text << " " << read.mergedNames.size() << (read.mergedNames.size() == 1 ? " name was" : " names were")
             << " saved for more than one venue once blanks around them were dropped and long names cut to "
             << maxStoredNameLength << " characters (" << quotedNames (read.mergedNames) << "); "
             << "Dazod keeps the first venue of each name.";
    if (read.activeVenueNotRead.isNotEmpty())
        text << " The active venue \"" << read.activeVenueNotRead << "\" is not among the venues kept, so the built-in venue type is used.";
    // The closing sentence depends only on whether the copy file exists now.
    if (copy.existsAsFile())
        text << " A copy of the old document was kept as \"" << copy.getFullPathName() << "\".";
    else
        text << " No copy of the old document could be written beside the settings file, so Dazod leaves it as it is; "
                "Live Space changes are not saved while no copy can be kept.";
    return text;
}
} // namespace

// The stored text is read afresh on each save to decide whether writing the new document would
// lose part of it.
bool saveLiveSpaceSettings (juce::ApplicationProperties& properties, const DazodLiveSpaceSettings& settings, juce::String* notice)
{
    auto* file = properties.getUserSettings();
    if (file == nullptr)
        return false;

    const auto stored = file->getValue (liveSpaceSettingsKey);
    if (const auto read = readLiveSpaceDocument (stored); ! read.readWhole)
    {
        const auto copy = keepDamagedSettingsDocument (file->getFile(), liveSpaceSettingsKey, stored);
        // No copy means no write: false is returned and the stored document, unread parts
        // included, stays as it was.
        if (! copy.existsAsFile())
            return false;
        // The notice is set only when a copy was made, so saving over a whole document leaves it
        // untouched.
        if (notice != nullptr)
            *notice = notReadWholeText (read, copy);
    }

    // saveIfNeeded writes the file at once, and its result is the return value.
    setSettingsDocument (*file, liveSpaceSettingsKey, writeLiveSpaceXml (settings));
    return file->saveIfNeeded();
}

// Unlike the save, this writes back what was read rather than new settings, and leaves saving the
// file to the caller. When no copy can be made the stored text is left alone, but the notice is
// still returned and says so.
juce::String settleLiveSpaceDocument (juce::PropertiesFile& file)
{
    const auto stored = file.getValue (liveSpaceSettingsKey);
    const auto read = readLiveSpaceDocument (stored);
    if (read.readWhole)
        return {};

    const auto copy = keepDamagedSettingsDocument (file.getFile(), liveSpaceSettingsKey, stored);
    if (copy.existsAsFile())
        setSettingsDocument (file, liveSpaceSettingsKey, writeLiveSpaceXml (read.settings));
    return notReadWholeText (read, copy);
}
