/*
 * Moves the app's settings between a framework PropertiesFile and AppSettings, and checks a
 * settings file before it is opened. readFrom fills the fields with values clamped to their
 * ranges; resolveMidiDevices then matches the saved MIDI devices to the present ones and lets the
 * first named route of each list drive its single-device selector. loadFrom runs these two in that
 * order, and saveTo refreshes the saved devices from the selectors before writeTo. The singer and
 * route documents are written back only when they were read whole. setAsideUnsafeSettingsFile
 * moves away a file that is not regular, too large or rejected by isXmlSafeToParse, keeps a copy
 * when keys repeat with different contents, and rewrites costly escaped "val" attributes as child
 * elements.
 */
#include "settings/AppSettings.h"

#include "common/DazodFolders.h"
#include "common/SettingsXml.h"
#include "settings/MidiDeviceSelection.h"
#include "settings/MidiLearnSettings.h"
#include "common/DocumentXml.h"
#include "common/TextFiles.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// Options for the per-user settings store: XML, saved 3 s after a change, with case-sensitive key
// names.
juce::PropertiesFile::Options makeSettingsStoreOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Dazod";
    // On Linux the framework would put the folder straight into the home folder; an
    // absolute folder name puts it in the XDG configuration folder ("~/.config/Dazod").
    options.folderName = DazodFolders::getDazodFolder().getFullPathName();
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.processLock = nullptr;
    return options;
}

namespace
{
// Both tables are indexed by legacy selector (0 input, 1 output, 2 notes, 3 lighting), the same
// order legacyRouteSource uses. Device keys get "Identifier" and "Name" appended.
const char* const selectorIdKeys[] = {"midiInputId", "midiOutputId", "midiNotesOutputId", "lightingMidiOutputId"};
const char* const selectorDeviceKeys[] = {"midiInput", "midiOutput", "midiNotesOutput", "lightingMidiOutput"};

// Each entry pairs a profile's validity key and band-key prefix with the member they fill; band
// keys get the index 0..4 appended, as in "externalMixerVoiceLowBand3".
struct VoiceBandKeys
{
    const char* valid;
    const char* band;
    DazodVoiceBandProfile DazodExternalMixerGlobalSettings::*profile;
};

// In the order the keys are written: whole voice, low, mid, high.
const VoiceBandKeys voiceBandKeys[] = {
    {"externalMixerVoiceProfileValid", "externalMixerVoiceBand", &DazodExternalMixerGlobalSettings::voice},
    {"externalMixerVoiceLowValid", "externalMixerVoiceLowBand", &DazodExternalMixerGlobalSettings::voiceLow},
    {"externalMixerVoiceMidValid", "externalMixerVoiceMidBand", &DazodExternalMixerGlobalSettings::voiceMid},
    {"externalMixerVoiceHighValid", "externalMixerVoiceHighBand", &DazodExternalMixerGlobalSettings::voiceHigh},
};

struct LevelKey
{
    const char* key;
    float DazodExternalMixerGlobalSettings::*value;
};

const LevelKey levelKeys[] = {
    {"externalMixerVoiceCalibratedGainDb", &DazodExternalMixerGlobalSettings::calibratedGainDb},
    {"externalMixerVoicePerformancePeakDb", &DazodExternalMixerGlobalSettings::performancePeakDb},
    {"externalMixerVoicePerformanceRmsDb", &DazodExternalMixerGlobalSettings::performanceRmsDb},
    {"externalMixerVoiceNoiseFloorDb", &DazodExternalMixerGlobalSettings::noiseFloorDb},
    {"externalMixerPreferredVocalLeadDb", &DazodExternalMixerGlobalSettings::preferredVocalLeadDb},
};

// A missing key gives defaultValue, and the result is always clamped into [minValue, maxValue]: a
// stored port of 70000 reads as 65535.
int readInt (const juce::PropertiesFile& file, const char* key, int defaultValue, int minValue, int maxValue)
{
    return juce::jlimit (minValue, maxValue, file.getIntValue (key, defaultValue));
}

float readFloat (const juce::PropertiesFile& file, const juce::String& key, float defaultValue)
{
    // A NaN or infinite value gives the default; a finite one beyond float range is clamped, so
    // the cast to float cannot overflow.
    const auto value = file.getDoubleValue (key, defaultValue);
    if (! std::isfinite (value))
        return defaultValue;
    return (float)juce::jlimit ((double)std::numeric_limits<float>::lowest(),
                                (double)std::numeric_limits<float>::max(), value);
}

void readMixerKeys (const juce::PropertiesFile& file, DazodExternalMixerGlobalSettings& mixer)
{
    mixer.xairHost = file.getValue ("externalMixerXAirHost");
    mixer.xairPort = readInt (file, "externalMixerXAirPort", 10024, 1, 65535);
    mixer.lastXAirModel = file.getValue ("externalMixerLastXAirModel").trim();
    mixer.defaultSingerConfigured = file.getBoolValue ("externalMixerDefaultSingerConfigured", false);
    mixer.defaultSingerChannel = readInt (file, "externalMixerDefaultSingerChannel", 1, 1, numSingerProfiles);
    mixer.flow8MidiIdentifier = file.getValue ("externalMixerFlow8MidiIdentifier");
    mixer.flow8MidiName = file.getValue ("externalMixerFlow8MidiName");
    mixer.voiceProfileName = file.getValue ("externalMixerVoiceProfileName", "Main Vocal");

    for (auto& keys : voiceBandKeys)
        (mixer.*keys.profile).valid = file.getBoolValue (keys.valid, false);

    mixer.levelProfileValid = file.getBoolValue ("externalMixerVoiceLevelProfileValid", false);
    mixer.levelChannel = readInt (file, "externalMixerVoiceLevelChannel", 1, 1, 16);

    // Each level's default is the value mixer holds on entry, which readFrom has reset to the
    // struct's defaults.
    for (auto& level : levelKeys)
        mixer.*level.value = readFloat (file, level.key, mixer.*level.value);

    // Five bands per profile, read for every profile; a missing band reads 0.
    for (size_t n = 0; n < 5; ++n)
        for (auto& keys : voiceBandKeys)
            (mixer.*keys.profile).bands[n] = readFloat (file, keys.band + juce::String ((int)n), 0.0f);
}

// Writes the same keys readMixerKeys reads. Only the port is clamped on the way out; the two
// channels are written as they are held.
void writeMixerKeys (juce::PropertiesFile& file, const DazodExternalMixerGlobalSettings& mixer)
{
    file.setValue ("externalMixerXAirHost", mixer.xairHost);
    file.setValue ("externalMixerXAirPort", juce::jlimit (1, 65535, mixer.xairPort));
    file.setValue ("externalMixerLastXAirModel", mixer.lastXAirModel);
    file.setValue ("externalMixerDefaultSingerConfigured", mixer.defaultSingerConfigured);
    file.setValue ("externalMixerDefaultSingerChannel", mixer.defaultSingerChannel);
    file.setValue ("externalMixerFlow8MidiIdentifier", mixer.flow8MidiIdentifier);
    file.setValue ("externalMixerFlow8MidiName", mixer.flow8MidiName);
    file.setValue ("externalMixerVoiceProfileName", mixer.voiceProfileName);

    for (auto& keys : voiceBandKeys)
        file.setValue (keys.valid, (mixer.*keys.profile).valid);

    file.setValue ("externalMixerVoiceLevelProfileValid", mixer.levelProfileValid);
    file.setValue ("externalMixerVoiceLevelChannel", mixer.levelChannel);

    for (auto& level : levelKeys)
        file.setValue (level.key, (double)(mixer.*level.value));

    for (size_t n = 0; n < 5; ++n)
        for (auto& keys : voiceBandKeys)
            file.setValue (keys.band + juce::String ((int)n), (double)(mixer.*keys.profile).bands[n]);
}
} // namespace

void AppSettings::readFrom (const juce::PropertiesFile& file, int numDisplays)
{
    // 0 when the key is missing; selectSavedMidiDevice gets this value when resolveMidiDevices
    // runs.
    midiSelectorSchemaVersion = file.getIntValue ("midiSelectorSchemaVersion", 0);

    // Default selector item ids, in selector order: 0 for the notes output, 1 for the others.
    const int defaultItemIds[] = {1, 1, 0, 1};
    for (int i = 0; i < numLegacyMidiSelectors; ++i)
    {
        selectorItemIds[(size_t)i] = file.getIntValue (selectorIdKeys[i], defaultItemIds[i]);
        savedMidiDevices[(size_t)i] = {file.getValue (juce::String (selectorDeviceKeys[i]) + "Identifier"),
                                       file.getValue (juce::String (selectorDeviceKeys[i]) + "Name")};
    }

    // Channels and data bytes go out in MIDI messages: outside the protocol's range they would
    // make a message that is invalid, or masked into another cue, so they keep the fields'
    // ranges (a note velocity of 0 would be a note-off). The message type only picks which
    // message is sent and is taken as stored; an unknown type selects no message.
    dazodMidiChannel = readInt (file, "dazodMidiChannel", 1, 1, 16);
    dazodRemoteListenChannel = readInt (file, "dazodRemoteListenChannel", 15, 1, 16);
    lightingMessageType = static_cast<LightingMessageType> (file.getIntValue ("lightingMessageType", 0));
    lightingMidiChannel = readInt (file, "lightingMidiChannel", 16, 1, 16);
    lightingNoteVelocity = readInt (file, "lightingNoteVelocity", 127, 1, 127);
    lightingCCNumber = readInt (file, "lightingCCNumber", 0, 0, 127);
    lightingBlackoutValue = readInt (file, "lightingBlackoutValue", 31, 0, 127);

    // Resetting first keeps values from an earlier read from surviving when this file lacks a key.
    mixer = {};
    readMixerKeys (file, mixer);

    // The singer document under its key fills mixer; its flags are kept so writeTo knows whether
    // it may write the document back.
    const auto singers = readSingerProfilesXml (file.getValue (singerProfilesSettingsKey), mixer);
    singerDocumentValid = singers.documentValid;
    singerDocumentReadWhole = singers.readWhole;
    singerDocumentOverCap = singers.overCap;
    singersNotPlaced = singers.singersNotPlaced;

    // Only settings from before the singer document hold the single voice alone. Once a
    // document was saved, a singer removed by the user must not come back from it.
    singleVoiceMigrated = ! singers.documentValid && seedSingerFromSingleVoice (mixer);
    dropUnconfiguredDefaultSinger (mixer);

    peakSafeLimiterEnabled = file.getBoolValue ("peakSafeLimiterEnabled", true);

    // A stored index is kept only when it names an existing display (0..numDisplays-1); otherwise
    // the default is used. With 2 displays, a stored 3 gives the default 1, and with none every
    // index gives its default.
    const auto displayIndex = [&] (const char* key, int defaultIndex)
    {
        const int index = file.getIntValue (key, defaultIndex);
        return (numDisplays > 0 && juce::isPositiveAndBelow (index, numDisplays)) ? index : defaultIndex;
    };

    // Video defaults to the second display when there are at least two, lyrics to the third when
    // there are at least three, and otherwise to display 0.
    videoOutputDisplayIndex = displayIndex ("videoOutputDisplayIndex", numDisplays > 1 ? 1 : 0);
    lyricsOutputDisplayIndex = displayIndex ("lyricsOutputDisplayIndex", numDisplays > 2 ? 2 : 0);
    // When the mode key is missing, the older boolean decides: true (also its default) gives mode
    // 2, false gives 0; the result is clamped to 0..2.
    videoPresentationMode = (PresentationMode) readInt (file, "videoPresentationMode", file.getBoolValue ("autoFullscreenVideoOutput", true) ? 2 : 0, 0, 2);
    lyricsPresentationMode = (PresentationMode) readInt (file, "lyricsPresentationMode", file.getBoolValue ("autoFullscreenLyricsOutput", true) ? 2 : 0, 0, 2);
    playedSongBehaviour = static_cast<PlayedSongBehaviour> (readInt (file, "playedSongBehaviour", 0, 0, 2));

    for (int i = 0; i < numMidiLearnActions; ++i)
        midiLearn[(size_t)i] = readMidiLearnAssignment (file, midiLearnSettingsKeys[i]);

    NamedMidiRoutesRead routesRead;
    // The recording input route id is read only when the routes document is valid; otherwise the
    // field keeps the value it had.
    routesDocumentValid = readNamedMidiRoutesXml (file.getValue (routesSettingsKey), routes, &routesRead);
    routesDocumentReadWhole = routesRead.readWhole;
    routesDocumentOverCap = routesRead.overCap;
    if (routesDocumentValid)
        lightingRecordingInputRouteId = file.getValue ("lightingRecordingInputRouteId");
}

// Hands the four saved devices and the three channels to ensureDefaultMidiRoutes.
LegacyMidiRouteSource AppSettings::legacyRouteSource() const
{
    LegacyMidiRouteSource source;
    source.input = savedMidiDevices[0];
    source.output = savedMidiDevices[1];
    source.notes = savedMidiDevices[2];
    source.lighting = savedMidiDevices[3];
    source.remoteListenChannel = dazodRemoteListenChannel;
    source.midiChannel = dazodMidiChannel;
    source.lightingChannel = lightingMidiChannel;
    return source;
}

void AppSettings::resolveMidiDevices (const MidiDeviceLists& devices)
{
    // Each selector's item id is chosen from its saved device and the present list, and the device
    // it then names is stored back as the saved one.
    for (int i = 0; i < numLegacyMidiSelectors; ++i)
    {
        auto& list = devices.forSelector (i);
        auto& saved = savedMidiDevices[(size_t)i];
        selectorItemIds[(size_t)i] = selectSavedMidiDevice (midiSelectorSchemaVersion, selectorItemIds[(size_t)i], saved, list);
        storeSelectedMidiDevice (selectorItemIds[(size_t)i], list, saved);
    }

    // Routes are first completed from the legacy selectors; then the first route of each list
    // overrides its selector and channel, clamped to 1..16.
    ensureDefaultMidiRoutes (routes, legacyRouteSource());

    // The first route of each list drives its single-device selector and channel.
    const auto follow = [&] (int selector, const NamedMidiRoute& route)
    {
        auto& list = devices.forSelector (selector);
        selectorItemIds[(size_t)selector] = getRouteDeviceItemId (route, list);
        storeSelectedMidiDevice (selectorItemIds[(size_t)selector], list, savedMidiDevices[(size_t)selector]);
    };

    if (! routes.inputs.empty())
    {
        dazodRemoteListenChannel = juce::jlimit (1, 16, routes.inputs.front().channel);
        follow (0, routes.inputs.front());
    }

    if (! routes.outputs.empty())
    {
        dazodMidiChannel = juce::jlimit (1, 16, routes.outputs.front().channel);
        follow (1, routes.outputs.front());
    }

    if (! routes.notes.empty())
        follow (2, routes.notes.front());

    // A lighting route that goes out over OSC leaves selector 3 and the lighting channel as they
    // are.
    if (! routes.lighting.empty() && ! routes.lighting.front().usesOsc())
    {
        lightingMidiChannel = juce::jlimit (1, 16, routes.lighting.front().channel);
        follow (3, routes.lighting.front());
    }
}

void AppSettings::updateSavedDevicesFromSelectors (const MidiDeviceLists& devices)
{
    // Copies each selector's current choice into its saved device, so writeTo stores what the user
    // picked.
    for (int i = 0; i < numLegacyMidiSelectors; ++i)
        storeSelectedMidiDevice (selectorItemIds[(size_t)i], devices.forSelector (i), savedMidiDevices[(size_t)i]);
}

void AppSettings::writeTo (juce::PropertiesFile& file)
{
    // The version is raised in memory too, so the fields match what is written.
    midiSelectorSchemaVersion = 2;
    file.setValue ("midiSelectorSchemaVersion", midiSelectorSchemaVersion);

    for (int i = 0; i < numLegacyMidiSelectors; ++i)
        file.setValue (selectorIdKeys[i], selectorItemIds[(size_t)i]);

    for (int i = 0; i < numLegacyMidiSelectors; ++i)
    {
        file.setValue (juce::String (selectorDeviceKeys[i]) + "Identifier", savedMidiDevices[(size_t)i].identifier);
        file.setValue (juce::String (selectorDeviceKeys[i]) + "Name", savedMidiDevices[(size_t)i].name);
    }

    file.setValue ("dazodMidiChannel", dazodMidiChannel);
    file.setValue ("dazodRemoteListenChannel", dazodRemoteListenChannel);
    file.setValue ("lightingMessageType", (int) lightingMessageType);
    file.setValue ("lightingMidiChannel", lightingMidiChannel);
    file.setValue ("lightingNoteVelocity", lightingNoteVelocity);
    file.setValue ("lightingCCNumber", lightingCCNumber);
    file.setValue ("lightingBlackoutValue", lightingBlackoutValue);

    writeMixerKeys (file, mixer);
    // Written only when the stored document was read whole, so the entries held in memory are all
    // of it; otherwise the stored document is left untouched.
    if (singerDocumentReadWhole)
        setSettingsDocument (file, singerProfilesSettingsKey, writeSingerProfilesXml (mixer));

    file.setValue ("peakSafeLimiterEnabled", peakSafeLimiterEnabled);
    file.setValue ("videoOutputDisplayIndex", videoOutputDisplayIndex);
    file.setValue ("lyricsOutputDisplayIndex", lyricsOutputDisplayIndex);
    file.setValue ("videoPresentationMode", (int) videoPresentationMode);
    file.setValue ("lyricsPresentationMode", (int) lyricsPresentationMode);
    file.setValue ("playedSongBehaviour", (int) playedSongBehaviour);
    // The older booleans are written from the current output state; readFrom consults them only
    // when a mode key is missing.
    file.setValue ("autoFullscreenVideoOutput", videoOutputOn());
    file.setValue ("autoFullscreenLyricsOutput", lyricsOutputOn());
    file.setValue ("outputChannelMask", outputChannelMask);

    for (int i = 0; i < numMidiLearnActions; ++i)
        writeMidiLearnAssignment (file, midiLearnSettingsKeys[i], midiLearn[(size_t)i]);

    // Routes are completed from the current legacy selectors before they are written.
    ensureDefaultMidiRoutes (routes, legacyRouteSource());
    if (routesDocumentReadWhole)
        setSettingsDocument (file, routesSettingsKey, writeNamedMidiRoutesXml (routes));
    file.setValue ("lightingRecordingInputRouteId", lightingRecordingInputRouteId);
}

// Reading must come before resolving, since resolving uses the saved devices and routes that
// readFrom fills.
void AppSettings::loadFrom (const juce::PropertiesFile& file, int numDisplays, const MidiDeviceLists& devices)
{
    readFrom (file, numDisplays);
    resolveMidiDevices (devices);
}

// Returns saveIfNeeded's result, so a failed write shows up as false.
bool AppSettings::saveTo (juce::PropertiesFile& file, const MidiDeviceLists& devices)
{
    updateSavedDevicesFromSelectors (devices);
    writeTo (file);
    return file.saveIfNeeded();
}

namespace
{
// Where an unreadable or unsafe settings file is kept: beside it, never over an earlier one.
juce::File unreadableSettingsCopy (const juce::File& settingsFile)
{
    // "x.settings" becomes "x.settings.unreadable", or a numbered variant of that name when it
    // already exists.
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".unreadable").getNonexistentSibling();
}
} // namespace

// Acts only on a file that exists but that the framework could not read. It copies rather than
// moves, and returns the copy, or an empty File when there was nothing to keep or the copy failed.
juce::File keepUnreadableSettingsFile (const juce::PropertiesFile& file)
{
    const auto settingsFile = file.getFile();
    if (file.isValidFile() || ! settingsFile.existsAsFile())
        return {};

    const auto copy = unreadableSettingsCopy (settingsFile);
    return settingsFile.copyFileTo (copy) ? copy : juce::File();
}

namespace
{
// False when fewer bytes than what's length remain before end, so nothing is read past the buffer.
bool bytesStartWith (const char* p, const char* end, const char* what)
{
    const auto n = std::strlen (what);
    return (size_t) (end - p) >= n && std::memcmp (p, what, n) == 0;
}

// The text of an attribute value with its references read as the parser reads them.
std::string decodeAttributeValue (const char* p, const char* end)
{
    std::string out;
    out.reserve ((size_t) (end - p));
    // Named references match case-insensitively; character references are decimal or "x" hex,
    // encoded as UTF-8. For example "a&amp;b&#x41;" gives "a&bA".
    static const std::pair<const char*, char> named[] = { {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''} };
    while (p < end)
    {
        const auto* amp = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)));
        if (amp == nullptr)
            amp = end;
        out.append (p, (size_t) (amp - p));
        if (amp == end)
            break;
        p = amp + 1;

        bool done = false;
        for (auto& [name, c] : named)
            if ((size_t) (end - p) >= std::strlen (name) && ::strncasecmp (p, name, std::strlen (name)) == 0)
            {
                out += c;
                p += std::strlen (name);
                done = true;
                break;
            }
        if (done)
            continue;

        // A character reference (the safety check let no other kind through).
        const auto* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));
        // Any other reference, or one without a ';', makes the whole result empty.
        if (*p != '#' || semicolon == nullptr)
            return {};
        const juce::String digits (juce::CharPointer_UTF8 (p + 1), juce::CharPointer_UTF8 (semicolon));
        const auto code = digits.startsWithIgnoreCase ("x") ? digits.substring (1).getHexValue32() : digits.getIntValue();
        out += juce::String::charToString ((juce::juce_wchar) code).toRawUTF8();
        p = semicolon + 1;
    }
    return out;
}

// Where the name of the attribute whose quoted value opens at quote starts, when that name is
// the one asked for ("=" with or without blanks around it); null when it is another.
const char* attributeNamed (const char* tagStart, const char* quote, const char* name)
{
    // From the opening quote it steps back over blanks to '=', then over blanks to the name's last
    // byte; the name must end there and have a blank before it. In `<VALUE name="k" val="…"` the
    // second quote yields the 'v' of val, while "xval=" is rejected because 'x' precedes it.
    const auto blank = [] (char c) { return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) c); };
    const char* at = quote - 1;
    while (at > tagStart && blank (*at))
        --at;
    if (*at != '=')
        return nullptr;
    do
        --at;
    while (at > tagStart && blank (*at));
    // The name, and a blank before it.
    const auto length = (std::ptrdiff_t) std::strlen (name);
    // Keeps start[-1] at or after tagStart, so the blank check never reads before the tag.
    if (at - tagStart < length)
        return nullptr;
    const char* start = at + 1 - length;
    return bytesStartWith (start, quote, name) && blank (start[-1]) ? start : nullptr;
}

// A hand-made file may hold a document as an escaped "val" attribute, which the parser reads in a
// time that grows with the square of its length (a few megabytes take minutes). The settings
// file itself writes a document as the value's child element, which it reads in linear time; the
// text is given back with every costly value written that way. Empty when some costly value
// cannot be (it is not a document, or its tag is not the usual empty VALUE tag). The whole text
// is checked afterwards, so a document is not checked on its own here.
std::string withCostlyValuesAsElements (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + text.getNumBytesAsUTF8();
    std::string out;
    out.reserve ((size_t) (end - p));
    const char* copied = p;

    while ((p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr)
    {
        // Only "<VALUE" followed by whitespace opens a tag to look at; "<VALUES" or a bare
        // "<VALUE>" is passed by one byte. The p + 6 check comes before p[6] is read.
        if (! bytesStartWith (p, end, "<VALUE") || p + 6 >= end || ! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) p[6]))
        {
            ++p;
            continue;
        }

        // The tag's attributes, quoted values passed over whole.
        const char* tagStart = p;
        const char* valAttribute = nullptr;
        const char* valStart = nullptr;
        const char* valEnd = nullptr;
        // Quoted spans are skipped whole, so a '>' inside a value does not end the tag; an
        // unclosed quote or unclosed tag makes the result empty.
        for (p += 6; p < end && *p != '>';)
        {
            if (*p != '"' && *p != '\'')
            {
                ++p;
                continue;
            }
            const char quote = *p;
            const char* start = p + 1;
            const auto* close = static_cast<const char*> (std::memchr (start, quote, (size_t) (end - start)));
            if (close == nullptr)
                return {};
            if (const auto* name = attributeNamed (tagStart, p, "val"))
            {
                valAttribute = name;
                valStart = start;
                valEnd = close;
            }
            p = close + 1;
        }
        if (p >= end)
            return {};
        const char* tagEnd = p + 1;

        const auto references = valStart != nullptr ? std::count (valStart, valEnd, '&') : 0;
        // The cost of a value is (references + 1) times its length; a 1000-byte value holding 9
        // '&' scores 10000. Values at or below a sixteenth of maxXmlAttributeParseCost, and tags
        // without "val", are copied as they are.
        if (valStart == nullptr || (double) (references + 1) * (double) (valEnd - valStart) <= maxXmlAttributeParseCost / 16)
        {
            p = tagEnd;
            continue;
        }

        // The document becomes the tag's child, so only a self-closing tag can take it; a VALUE
        // that already has content makes the result empty.
        if (p[-1] != '/')
            return {};
        const auto decoded = decodeAttributeValue (valStart, valEnd);
        std::string_view document (decoded);
        const auto trim = [] (std::string_view t)
        {
            const auto first = t.find_first_not_of (" \t\r\n\v\f");
            return first == std::string_view::npos ? std::string_view() : t.substr (first, t.find_last_not_of (" \t\r\n\v\f") - first + 1);
        };
        document = trim (document);
        // An XML declaration may only open a document, not appear inside an element, so it is
        // dropped; after that the text must open with an element.
        if (document.substr (0, 5) == "<?xml")
        {
            const auto declarationEnd = document.find ("?>");
            document = trim (declarationEnd == std::string_view::npos ? std::string_view() : document.substr (declarationEnd + 2));
        }
        if (document.empty() || document.front() != '<')
            return {};

        // The tag without its value, then the document as its child.
        out.append (copied, (size_t) (tagStart - copied));
        out.append (tagStart, (size_t) (valAttribute - tagStart));
        const char* rest = valEnd + 1;
        out.append (rest, (size_t) (p - 1 - rest));
        out += '>';
        out += document;
        out += "</VALUE>";
        copied = p = tagEnd;
    }
    out.append (copied, (size_t) (end - copied));
    return out;
}
} // namespace

namespace
{
// The keys of the file's VALUE elements (the root's children, as the framework reads them) that
// come more than once with different bytes, in the order of their first copy. The text has been
// checked safe for the parser.
juce::StringArray keysHeldTwice (const std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    std::unordered_map<std::string, std::string_view> lastCopy;
    juce::StringArray repeated;

    // Comments, CDATA sections, processing instructions and declarations are skipped whole, so
    // markup inside them is not read as tags.
    const auto skipPast = [&] (const char* from, const char* what)
    {
        const std::string_view rest (from, (size_t) (end - from));
        const auto at = rest.find (what);
        return at == std::string_view::npos ? end : from + at + std::strlen (what);
    };
    const auto isNameEnd = [] (char c) { return c == '>' || c == '/' || juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c); };

    int depth = 0;
    const char* valueStart = nullptr;
    std::string valueKey;
    const auto valueEndsAt = [&] (const char* valueEnd)
    {
        const std::string_view copy (valueStart, (size_t) (valueEnd - valueStart));
        // The first copy of a key is stored. A later copy with different bytes adds the key once,
        // and identical copies are never reported: two `val="1"` copies of "a" are silent, while a
        // `val="2"` copy reports "a".
        if (const auto [it, added] = lastCopy.emplace (valueKey, copy); ! added)
        {
            if (it->second != copy)
                repeated.addIfNotAlreadyThere (juce::String::fromUTF8 (valueKey.data(), (int) valueKey.size()));
            it->second = copy;
        }
        valueStart = nullptr;
    };
    while ((p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr)
    {
        if (bytesStartWith (p, end, "<!--"))      { p = skipPast (p + 4, "-->"); continue; }
        if (bytesStartWith (p, end, "<![CDATA[")) { p = skipPast (p + 9, "]]>"); continue; }
        if (bytesStartWith (p, end, "<?"))        { p = skipPast (p + 2, "?>"); continue; }
        if (bytesStartWith (p, end, "<!"))        { p = skipPast (p + 2, ">"); continue; }

        // The tag, quoted values passed over whole.
        const char* tagStart = p;
        const char* nameValueStart = nullptr;
        const char* nameValueEnd = nullptr;
        for (++p; p < end && *p != '>'; ++p)
        {
            if (*p != '"' && *p != '\'')
                continue;
            const char quote = *p;
            const char* start = p + 1;
            const auto* close = static_cast<const char*> (std::memchr (start, quote, (size_t) (end - start)));
            // An unclosed quote or tag ends the scan with what was found so far.
            if (close == nullptr)
                return repeated;
            // Only the first "name" attribute of a tag counts.
            if (nameValueStart == nullptr && attributeNamed (tagStart, p, "name") != nullptr)
            {
                nameValueStart = start;
                nameValueEnd = close;
            }
            p = close;
        }
        if (p >= end)
            return repeated;
        const char* tagEnd = ++p;

        const bool closing = tagStart[1] == '/';
        const bool selfClosing = ! closing && tagEnd[-2] == '/';
        if (closing)
        {
            // A VALUE with a document as its child ends here.
            if (--depth == 1 && valueStart != nullptr)
                valueEndsAt (tagEnd);
            if (depth <= 0)
                break;
            continue;
        }

        if (depth == 0)
        {
            // The framework reads nothing from a file whose root is another.
            if (! bytesStartWith (tagStart, end, "<PROPERTIES") || ! isNameEnd (tagStart[11]))
                return {};
        }
        else if (depth == 1 && bytesStartWith (tagStart, end, "<VALUE") && isNameEnd (tagStart[6]) && nameValueStart != nullptr)
        {
            // The framework passes over a value without a name.
            auto key = decodeAttributeValue (nameValueStart, nameValueEnd);
            if (! key.empty())
            {
                valueKey = std::move (key);
                valueStart = tagStart;
                if (selfClosing)
                    valueEndsAt (tagEnd);
            }
        }
        if (! selfClosing)
            ++depth;
    }
    return repeated;
}
} // namespace

juce::File setAsideUnsafeSettingsFile (const juce::File& settingsFile, RepeatedSettingsKeys* repeated)
{
    // Returns where the file was moved, or an empty File when there is no file, it can be kept, or
    // it could not be read or moved.
    if (settingsFile == juce::File() || ! settingsFile.exists())
        return {};

    // A file that is not regular, or is larger than maxSettingsFileBytes, is moved aside without
    // being read.
    bool unsafe = ! isRegularFile (settingsFile) || settingsFile.getSize() > maxSettingsFileBytes;
    if (! unsafe)
    {
        juce::MemoryBlock bytes;
        // A file whose bytes cannot be loaded is left in place.
        if (! settingsFile.loadFileAsData (bytes))
            return {};
        const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        unsafe = ! isXmlSafeToParse (text, maxSettingsFileDepth);

        // The framework keeps the last copy of a key: every copy is kept, as the file is, before
        // anything (the rewrite below, a save) replaces it.
        if (! unsafe && repeated != nullptr)
        {
            repeated->keys = keysHeldTwice (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
            if (! repeated->keys.isEmpty())
                repeated->copy = keepCopyBesideSettingsFile (settingsFile, settingsFile.getFileName(), "repeated-keys",
                                                             std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
        }

        // Costly values become child elements, in a file written whole beside the old one and
        // renamed over it: the same settings, read in a fraction of a second.
        if (! unsafe && xmlAttributeParseCost (text) > maxXmlAttributeParseCost)
        {
            const auto rewritten = withCostlyValuesAsElements (text);
            const auto rewrittenText = juce::String::fromUTF8 (rewritten.data(), (int) rewritten.size());
            // The rewrite must pass the same checks as the original and bring the cost under the
            // bound; otherwise, or when writing or renaming fails, the file is moved aside.
            unsafe = rewritten.empty() || ! isXmlSafeToParse (rewrittenText, maxSettingsFileDepth)
                  || xmlAttributeParseCost (rewrittenText) > maxXmlAttributeParseCost;
            if (! unsafe)
            {
                const auto temp = writeBytesBesideTarget (settingsFile, rewritten);
                unsafe = temp == nullptr || ! renameTemporaryOverTarget (*temp);
            }
        }
    }
    if (! unsafe)
        return {};

    const auto aside = unreadableSettingsCopy (settingsFile);
    // A rename, not a copy, so the framework then starts without the file; when the rename fails,
    // an empty File is returned and the file stays.
    return std::rename (settingsFile.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0
               ? aside : juce::File();
}
