/*
 * Stores the external mixer's singer profiles as one XML document text and reads them back.
 * writeSingerProfilesXml writes one SINGER element per configured profile, with a MIXER_SETUP
 * child for each configured setup. readSingerProfilesXml places at most one SINGER in each channel
 * and reports whether the document read whole and whether it counts as valid.
 * seedSingerFromSingleVoice copies the single-voice fields into one profile, and
 * dropUnconfiguredDefaultSinger clears a default-singer flag whose profile is empty. Writers and
 * readers share every attribute name, so a rename on one side loses that value on the next load.
 */
#include "settings/GlobalMixerSettings.h"

#include "common/SettingsXml.h"

namespace
{
// Only a stored 1 is the parallel routing.
DazodVocalRouting routingFromStored (int stored)
{
    // A missing routing attribute reads as 0 and becomes direct, as does any other stored number
    // such as 2. The writers store the enum's integer value, which this maps back.
    return stored == 1 ? DazodVocalRouting::parallel : DazodVocalRouting::direct;
}

void writeMixerSetup (juce::XmlElement& e, int index, const DazodSingerMixerSetup& setup)
{
    // Only configured setups are written, so the element order does not give the slot; the reader
    // puts each setup back by this index.
    e.setAttribute ("index", index);
    e.setAttribute ("micInputChannel", setup.micInputChannel);
    e.setAttribute ("dynamicsChannel", setup.dynamicsChannel);
    e.setAttribute ("routingMode", (int) setup.routingMode);
    e.setAttribute ("parallelChannel", setup.parallelChannel);
    setBoolAttribute (e, "gateEnabled", setup.gateEnabled);
    setBoolAttribute (e, "compressorEnabled", setup.compressorEnabled);
    setBoolAttribute (e, "dynamicsRecall", setup.dynamicsRecall);
    setBoolAttribute (e, "useGlobalFxRack", setup.useGlobalFxRack);

    for (int j = 0; j < numSingerFxSlots; ++j)
    {
        // The slot number is appended to the name: slot 0 gives fxUse0 and fxSendDb0.
        setBoolAttribute (e, "fxUse" + juce::String (j), setup.fxUse[(size_t)j]);
        e.setAttribute ("fxSendDb" + juce::String (j), (double)setup.fxSendDb[(size_t)j]);
    }
}

void writeSinger (juce::XmlElement& e, int channel, const DazodSingerProfile& singer)
{
    e.setAttribute ("channel", channel);
    e.setAttribute ("name", singer.name);
    setBoolAttribute (e, "mixerSetupConfigured", singer.mixerSetupConfigured);
    e.setAttribute ("defaultRoutingMode", (int) singer.defaultRoutingMode);
    e.setAttribute ("defaultParallelChannel", singer.defaultParallelChannel);
    setBoolAttribute (e, "defaultGateEnabled", singer.defaultGateEnabled);
    setBoolAttribute (e, "defaultCompressorEnabled", singer.defaultCompressorEnabled);
    setBoolAttribute (e, "defaultDynamicsRecall", singer.defaultDynamicsRecall);

    // Unconfigured setups are not written, so on reading those slots keep the default-constructed
    // setup.
    for (int i = 0; i < numSingerMixerSetups; ++i)
        if (singer.mixerSetups[(size_t)i].configured)
            writeMixerSetup (*e.createNewChildElement ("MIXER_SETUP"), i, singer.mixerSetups[(size_t)i]);

    setBoolAttribute (e, "levelProfileValid", singer.levelProfileValid);
    e.setAttribute ("calibratedGainDb", (double)singer.calibratedGainDb);
    e.setAttribute ("performancePeakDb", (double)singer.performancePeakDb);
    e.setAttribute ("performanceRmsDb", (double)singer.performanceRmsDb);
    e.setAttribute ("noiseFloorDb", (double)singer.noiseFloorDb);
    e.setAttribute ("preferredVocalLeadDb", (double)singer.preferredVocalLeadDb);
    setBoolAttribute (e, "voiceProfileValid", singer.voice.valid);
    setBoolAttribute (e, "voiceLowValid", singer.voiceLow.valid);
    setBoolAttribute (e, "voiceMidValid", singer.voiceMid.valid);
    setBoolAttribute (e, "voiceHighValid", singer.voiceHigh.valid);

    // Each of the four profiles writes its five bands with its own prefix, 20 attributes in all,
    // from voiceBand0 to highBand4.
    for (size_t b = 0; b < 5; ++b)
    {
        const auto n = juce::String ((int)b);
        e.setAttribute ("voiceBand" + n, (double)singer.voice.bands[b]);
        e.setAttribute ("lowBand" + n, (double)singer.voiceLow.bands[b]);
        e.setAttribute ("midBand" + n, (double)singer.voiceMid.bands[b]);
        e.setAttribute ("highBand" + n, (double)singer.voiceHigh.bands[b]);
    }
}

// Whether a SINGER names its profile exactly: a whole number 1..64, blanks around it allowed. Any
// other channel is read leniently and clamped (absent 1, "99" 64, "12.9" 12, "nan" 1).
bool namesChannelExactly (const juce::XmlElement& e)
{
    // Leading and trailing blanks are trimmed first. " 12 " is exact. "12.9" is not, because of
    // the dot, and neither is "0" (out of range) or "064" (three characters).
    const auto text = e.getStringAttribute ("channel").trim();
    return text.isNotEmpty() && text.length() <= 2 && text.containsOnly ("0123456789")
        && text.getIntValue() >= 1 && text.getIntValue() <= numSingerProfiles;
}

DazodSingerMixerSetup readMixerSetup (const juce::XmlElement& e, int singerChannel)
{
    DazodSingerMixerSetup setup;
    setup.configured = true;
    // Both channels default to the singer's own channel when absent and are kept to 1..16.
    setup.micInputChannel = readIntAttribute (e, "micInputChannel", singerChannel, 1, 16);
    setup.dynamicsChannel = readIntAttribute (e, "dynamicsChannel", singerChannel, 1, 16);
    setup.routingMode = routingFromStored (e.getIntAttribute ("routingMode", 0));
    // The setup's parallel channel is kept to 1..16, while the singer's default parallel channel
    // allows 1..64.
    setup.parallelChannel = readIntAttribute (e, "parallelChannel", 5, 1, 16);
    setup.gateEnabled = e.getBoolAttribute ("gateEnabled", false);
    setup.compressorEnabled = e.getBoolAttribute ("compressorEnabled", false);
    setup.dynamicsRecall = e.getBoolAttribute ("dynamicsRecall", true);
    setup.useGlobalFxRack = e.getBoolAttribute ("useGlobalFxRack", true);

    for (int j = 0; j < numSingerFxSlots; ++j)
    {
        setup.fxUse[(size_t)j] = e.getBoolAttribute ("fxUse" + juce::String (j), false);
        // An absent send level reads as -18 dB.
        setup.fxSendDb[(size_t)j] = readFloatAttribute (e, "fxSendDb" + juce::String (j), -18.0f);
    }

    return setup;
}

DazodSingerProfile readSinger (const juce::XmlElement& e, int channel)
{
    DazodSingerProfile singer;
    // Marked configured so that the next write stores it again.
    singer.configured = true;
    singer.channel = channel;
    // Without a name, channel 7 gets "Singer Ch 7".
    singer.name = e.getStringAttribute ("name", "Singer Ch " + juce::String (channel));
    singer.mixerSetupConfigured = e.getBoolAttribute ("mixerSetupConfigured", false);
    singer.defaultRoutingMode = routingFromStored (e.getIntAttribute ("defaultRoutingMode", 0));
    singer.defaultParallelChannel = readIntAttribute (e, "defaultParallelChannel", 5, 1, 64);
    singer.defaultGateEnabled = e.getBoolAttribute ("defaultGateEnabled", false);
    singer.defaultCompressorEnabled = e.getBoolAttribute ("defaultCompressorEnabled", false);
    singer.defaultDynamicsRecall = e.getBoolAttribute ("defaultDynamicsRecall", true);

    for (auto* setupElement : e.getChildWithTagNameIterator ("MIXER_SETUP"))
    {
        // The index is clamped to a valid slot. When two setups carry the same index, the later
        // one overwrites the earlier.
        const int index = readIntAttribute (*setupElement, "index", 0, 0, numSingerMixerSetups - 1);
        singer.mixerSetups[(size_t)index] = readMixerSetup (*setupElement, channel);
    }

    singer.levelProfileValid = e.getBoolAttribute ("levelProfileValid", false);
    singer.calibratedGainDb = readFloatAttribute (e, "calibratedGainDb", 0.0f);
    singer.performancePeakDb = readFloatAttribute (e, "performancePeakDb", -10.0f);
    singer.performanceRmsDb = readFloatAttribute (e, "performanceRmsDb", -22.0f);
    singer.noiseFloorDb = readFloatAttribute (e, "noiseFloorDb", -70.0f);
    singer.preferredVocalLeadDb = readFloatAttribute (e, "preferredVocalLeadDb", 4.0f);
    singer.voice.valid = e.getBoolAttribute ("voiceProfileValid", false);
    singer.voiceLow.valid = e.getBoolAttribute ("voiceLowValid", false);
    singer.voiceMid.valid = e.getBoolAttribute ("voiceMidValid", false);
    singer.voiceHigh.valid = e.getBoolAttribute ("voiceHighValid", false);

    // Band shares are read as stored and are not normalised to add up to 1.
    for (size_t b = 0; b < 5; ++b)
    {
        const auto n = juce::String ((int)b);
        singer.voice.bands[b] = readFloatAttribute (e, "voiceBand" + n, 0.0f);
        singer.voiceLow.bands[b] = readFloatAttribute (e, "lowBand" + n, 0.0f);
        singer.voiceMid.bands[b] = readFloatAttribute (e, "midBand" + n, 0.0f);
        singer.voiceHigh.bands[b] = readFloatAttribute (e, "highBand" + n, 0.0f);
    }

    return singer;
}
} // namespace

juce::String writeSingerProfilesXml (const DazodExternalMixerGlobalSettings& settings)
{
    juce::XmlElement root ("SMART_VOCAL_SINGER_PROFILES");
    // The root tag must match the one readSingerProfilesXml passes to readSettingsDocument.
    root.setAttribute ("version", 3);

    // Channel n is stored in singers[n - 1].
    for (int channel = 1; channel <= numSingerProfiles; ++channel)
        if (auto& singer = settings.singers[(size_t)channel - 1]; singer.configured)
            writeSinger (*root.createNewChildElement ("SINGER"), channel, singer);

    return settingsDocumentText (root);
}

SingerProfilesReadResult readSingerProfilesXml (const juce::String& text, DazodExternalMixerGlobalSettings& settings)
{
    SingerProfilesReadResult result;

    // numSingerProfiles is passed as the cap that overCap reports against.
    auto document = readSettingsDocument (text, "SMART_VOCAL_SINGER_PROFILES", numSingerProfiles);
    result.readWhole = document.readWhole;
    result.overCap = document.overCap;
    auto& root = document.root;
    // No usable root: settings are left untouched and the result keeps its default values.
    if (root == nullptr)
        return result;


    // Each profile is filled by one SINGER: one that names it exactly over one whose channel was
    // read leniently, else the later. The others cannot be placed beside them; the document is
    // then not read whole, so it is kept before it is written over.
    struct Chosen
    {
        const juce::XmlElement* element = nullptr;
        bool exact = false;
    };
    std::array<Chosen, numSingerProfiles> chosen {};
    // Example: channel "3" and then "3.5" both land in slot 3. The second raises singersNotPlaced
    // to 1 but does not replace the exact first. In the reverse order the exact one replaces the
    // lenient one, and between two exact ones the later wins.
    for (auto* e : root->getChildWithTagNameIterator ("SINGER"))
    {
        auto& slot = chosen[(size_t) readIntAttribute (*e, "channel", 1, 1, numSingerProfiles) - 1];
        const bool exact = namesChannelExactly (*e);
        if (slot.element != nullptr)
            ++result.singersNotPlaced;
        // Every collision is counted, including one where the newcomer takes the slot.
        if (slot.element == nullptr || exact || ! slot.exact)
            slot = { e, exact };
    }

    // Channels with no chosen SINGER keep whatever profile the caller's settings already held.
    for (int channel = 1; channel <= numSingerProfiles; ++channel)
        if (auto* e = chosen[(size_t) channel - 1].element)
        {
            settings.singers[(size_t) channel - 1] = readSinger (*e, channel);
            ++result.singersRead;
        }
    // A collision means a stored profile is dropped on the next write, so the document is treated
    // as not read whole.
    if (result.singersNotPlaced > 0)
        result.readWhole = false;

    // A damaged document that kept no singer counts as none, as an unreadable one does.
    result.documentValid = document.readWhole || result.singersRead > 0;
    return result;
}

bool seedSingerFromSingleVoice (DazodExternalMixerGlobalSettings& settings)
{
    // Returns false, changing nothing, when neither the spectral nor the level profile holds data.
    if (! settings.voice.valid && ! settings.levelProfileValid)
        return false;

    // Out-of-range channels are clamped: 0 becomes 1 and 99 becomes 64.
    const int channel = juce::jlimit (1, numSingerProfiles, settings.levelChannel);
    auto& singer = settings.singers[(size_t)channel - 1];
    // This overwrites the voice and level fields of whatever profile the channel held. Its mixer
    // setups and routing defaults are left as they were.
    singer.configured = true;
    singer.channel = channel;
    singer.name = settings.voiceProfileName;
    singer.voiceLow = settings.voiceLow;
    singer.voiceMid = settings.voiceMid;
    singer.voiceHigh = settings.voiceHigh;
    singer.voice = settings.voice;
    singer.levelProfileValid = settings.levelProfileValid;
    singer.calibratedGainDb = settings.calibratedGainDb;
    singer.performancePeakDb = settings.performancePeakDb;
    singer.performanceRmsDb = settings.performanceRmsDb;
    singer.noiseFloorDb = settings.noiseFloorDb;
    singer.preferredVocalLeadDb = settings.preferredVocalLeadDb;
    return true;
}

void dropUnconfiguredDefaultSinger (DazodExternalMixerGlobalSettings& settings)
{
    // The channel is clamped as in seedSingerFromSingleVoice. The flag is only ever cleared here,
    // never set.
    const int channel = juce::jlimit (1, numSingerProfiles, settings.defaultSingerChannel);
    if (settings.defaultSingerConfigured && ! settings.singers[(size_t)channel - 1].configured)
        settings.defaultSingerConfigured = false;
}
