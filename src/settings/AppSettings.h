#pragma once

#include "settings/PresentationMode.h"
#include "common/JuceHeaders.h"
#include "settings/LightingMessageType.h"
#include "settings/MidiLearn.h"
#include "settings/PlayedSongBehaviour.h"
#include "song/NamedMidiRoutes.h"
#include "settings/GlobalMixerSettings.h"

#include <array>

// Where the settings store keeps "Dazod.settings".
juce::PropertiesFile::Options makeSettingsStoreOptions();

// The four single-device MIDI selectors of the main screen, in load and save order.
enum class LegacyMidiSelector
{
    input = 0,
    output,
    notesOutput,
    lightingOutput
};
constexpr int numLegacyMidiSelectors = 4;

// The MIDI devices present, as the selectors list them.
struct MidiDeviceLists
{
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;

    const juce::Array<juce::MidiDeviceInfo>& forSelector (int selector) const { return selector == 0 ? inputs : outputs; }
};

// Every setting the application settings store reads at start-up and writes on every
// save, as plain values. The main component applies it to its members and controls; a
// value whose control does not exist is kept here so that saving writes it back.
struct AppSettings
{
    // Single-device MIDI selectors: selected item ids and saved devices.
    int midiSelectorSchemaVersion = 0;
    std::array<int, numLegacyMidiSelectors> selectorItemIds{1, 1, 0, 1};
    std::array<SavedMidiDeviceSelection, numLegacyMidiSelectors> savedMidiDevices;

    int dazodMidiChannel = 1;
    int dazodRemoteListenChannel = 15;
    LightingMessageType lightingMessageType = LightingMessageType::note;
    int lightingMidiChannel = 16;
    int lightingNoteVelocity = 127;
    int lightingCCNumber = 0;
    int lightingBlackoutValue = 31;

    DazodExternalMixerGlobalSettings mixer;

    bool peakSafeLimiterEnabled = true;
    int videoOutputDisplayIndex = 0;
    int lyricsOutputDisplayIndex = 0;
    PresentationMode videoPresentationMode = PresentationMode::full;
    PresentationMode lyricsPresentationMode = PresentationMode::full;
    PlayedSongBehaviour playedSongBehaviour = PlayedSongBehaviour::remove;
    juce::String outputChannelMask; // written for the audio page, never read

    std::array<MidiLearnAssignment, numMidiLearnActions> midiLearn{};

    NamedMidiRouteLists routes;
    juce::String lightingRecordingInputRouteId;

    // What the last read found.
    bool routesDocumentValid = false;
    bool singerDocumentValid = false;
    // False when the stored singer document did not read whole: it is then not written back
    // until the store has kept a copy of it (and set this).
    bool singerDocumentReadWhole = true;
    // The same for the stored route document.
    bool routesDocumentReadWhole = true;
    // Why they did not: more profiles, or routes in a list, than are kept; profiles not placed.
    bool singerDocumentOverCap = false;
    bool routesDocumentOverCap = false;
    int singersNotPlaced = 0;
    bool singleVoiceMigrated = false;

    // Reads every key, with defaults and clamps. The display indices fall back to their
    // defaults when outside the displays present. Device choices are settled separately.
    void readFrom (const juce::PropertiesFile& file, int numDisplays);

    // Chooses each selector's item from the saved keys and the devices present, seeds the
    // empty route lists, then makes the selectors follow the first route of each list:
    // the rest of the start-up load, after readFrom.
    void resolveMidiDevices (const MidiDeviceLists& devices);

    // Before a save: take each selector's device from its selected item.
    void updateSavedDevicesFromSelectors (const MidiDeviceLists& devices);

    // Writes every key (schema version 2), seeding empty route lists first. Does not save
    // the file; the caller calls saveIfNeeded.
    void writeTo (juce::PropertiesFile& file);

    // The whole start-up load: readFrom, then resolveMidiDevices.
    void loadFrom (const juce::PropertiesFile& file, int numDisplays, const MidiDeviceLists& devices);

    // The whole save: the selectors' devices, every key, then the file when a value changed.
    // Returns false when the file could not be written.
    bool saveTo (juce::PropertiesFile& file, const MidiDeviceLists& devices);

    LegacyMidiRouteSource legacyRouteSource() const;

    bool videoOutputOn() const noexcept { return videoPresentationMode != PresentationMode::disabled; }
    bool lyricsOutputOn() const noexcept { return lyricsPresentationMode != PresentationMode::disabled; }
};

constexpr const char* singerProfilesSettingsKey = "externalMixerSingerProfilesXml";
constexpr const char* routesSettingsKey = "namedMidiRoutesXml";

// The settings store reads its file whole and would follow a document type's external
// entities. Before it opens the file, a file that is not a regular file, is larger than
// maxSettingsFileBytes or is not safe for the parser (isXmlSafeToParse with maxSettingsFileDepth:
// a document type, an entity, a processing instruction inside it, deep nesting) is moved aside
// (".unreadable") so that the program starts from the defaults. A file holding a document as an
// escaped attribute value that would take the parser long (xmlAttributeParseCost) is rewritten,
// whole and atomically, with that document as the value's child element, as the settings file
// writes documents itself; one where that cannot be done is moved aside. Returns where it went,
// or a non-existent file.
//
// A file that holds one key more than once with different values (merged or edited by hand) is
// read by the framework as its last copy of each: the file as it is, every copy in it, is kept
// beside it first ("<name>.repeated-keys", numbered when that is taken), and repeated says which
// keys and where the copy is (a non-existent file when it could not be written).
constexpr juce::int64 maxSettingsFileBytes = (juce::int64) 16 << 20;
// Far deeper than the store and the documents it holds ever nest.
constexpr int maxSettingsFileDepth = 256;
struct RepeatedSettingsKeys
{
    juce::StringArray keys;   // in the order of their first copy
    juce::File copy;
};
juce::File setAsideUnsafeSettingsFile (const juce::File& settingsFile, RepeatedSettingsKeys* repeated = nullptr);

// A settings file that exists but could not be read is copied aside before the first
// save replaces it. Returns the copy, or a non-existent file when nothing was copied.
juce::File keepUnreadableSettingsFile (const juce::PropertiesFile& file);
