/*
 * Turns a playlist item's external-mixer settings into an EXTERNAL_MIXER XML element and back.
 * Writing emits the track recall, one STEM per stem, the single-singer space and dynamics, a
 * SMART_VOCAL_MULTI block of configured effect slots and singers, and the Performance EQ. Reading
 * first fills an ExternalMixerReading without touching the item; applyExternalMixerReading then
 * copies it across. Each reader starts from defaults, reads the attributes that are present over
 * them and clamps the result. Documents without SMART_VOCAL_MULTI are spread from the single space
 * and dynamics into one singer and one slot.
 */
#include "song/ExternalMixerXml.h"
#include "common/DocumentXml.h"
#include "song/XAirFxCatalogue.h"

namespace
{
// Root tag, written by makeExternalMixerElement and looked for by parseEmbeddedDocument when
// reading text.
const juce::String elementTag { "EXTERNAL_MIXER" };

// The index is padded to at least two digits, so ("effectParam", 3) gives "effectParam03" and
// ("fxSend", 12) gives "fxSend12".
juce::String numbered (const char* family, int index)
{
    return family + juce::String (index).paddedLeft ('0', 2);
}

void setFloat (juce::XmlElement& e, const juce::String& name, float value)
{
    setNumberAttribute (e, name, value);
}

// Names are 1-based, so element 0 is written as family01; readFamily uses the same naming to read
// it back.
template <size_t N>
void writeFamily (juce::XmlElement& e, const char* family, const std::array<float, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        setFloat (e, numbered (family, (int) i + 1), values[i]);
}

// Reads the present members of a family over what the array holds.
template <size_t N>
void readFamily (const juce::XmlElement& e, const char* family, std::array<float, N>& values)
{
    // An absent attribute keeps whatever values[i] held, which is why callers fill the array with
    // defaults first.
    for (size_t i = 0; i < N; ++i)
        values[i] = floatAttributeOr (e, numbered (family, (int) i + 1), values[i]);
}

// withChannel is false for a singer's DYNAMICS child, because the SINGER element carries the
// channel and readSinger overwrites the stored one in any case.
void writeDynamics (juce::XmlElement& e, const DazodSmartVocalDynamicsState& d, bool withChannel)
{
    setOneOrZeroAttribute (e, "enabled", d.enabled);
    setOneOrZeroAttribute (e, "recallOnPlay", d.recallOnPlay);
    if (withChannel)
        e.setAttribute ("vocalChannel", d.vocalChannel);
    setOneOrZeroAttribute (e, "gateEnabled", d.gateEnabled);
    setFloat (e, "gateThresholdDb", d.gateThresholdDb);
    setFloat (e, "gateRangeDb", d.gateRangeDb);
    setFloat (e, "gateAttackMs", d.gateAttackMs);
    setFloat (e, "gateHoldMs", d.gateHoldMs);
    setFloat (e, "gateReleaseMs", d.gateReleaseMs);
    setOneOrZeroAttribute (e, "compressorEnabled", d.compressorEnabled);
    setFloat (e, "compressorThresholdDb", d.compressorThresholdDb);
    e.setAttribute ("compressorRatioIndex", d.compressorRatioIndex);
    setFloat (e, "compressorKnee", d.compressorKnee);
    setFloat (e, "compressorMakeupDb", d.compressorMakeupDb);
    setFloat (e, "compressorAttackMs", d.compressorAttackMs);
    setFloat (e, "compressorHoldMs", d.compressorHoldMs);
    setFloat (e, "compressorReleaseMs", d.compressorReleaseMs);
    setFloat (e, "compressorMixPercent", d.compressorMixPercent);
    setOneOrZeroAttribute (e, "designedForTrack", d.designedForTrack);
}

// Reads over the defaults already in d; the channel is left alone when absent.
void readDynamics (const juce::XmlElement& e, DazodSmartVocalDynamicsState& d, int maxChannel)
{
    d.enabled = boolAttributeOr (e, "enabled", d.enabled);
    d.recallOnPlay = boolAttributeOr (e, "recallOnPlay", d.recallOnPlay);
    d.vocalChannel = intAttributeOr (e, "vocalChannel", d.vocalChannel);
    d.gateEnabled = boolAttributeOr (e, "gateEnabled", d.gateEnabled);
    d.gateThresholdDb = floatAttributeOr (e, "gateThresholdDb", d.gateThresholdDb);
    d.gateRangeDb = floatAttributeOr (e, "gateRangeDb", d.gateRangeDb);
    d.gateAttackMs = floatAttributeOr (e, "gateAttackMs", d.gateAttackMs);
    d.gateHoldMs = floatAttributeOr (e, "gateHoldMs", d.gateHoldMs);
    d.gateReleaseMs = floatAttributeOr (e, "gateReleaseMs", d.gateReleaseMs);
    d.compressorEnabled = boolAttributeOr (e, "compressorEnabled", d.compressorEnabled);
    d.compressorThresholdDb = floatAttributeOr (e, "compressorThresholdDb", d.compressorThresholdDb);
    d.compressorRatioIndex = intAttributeOr (e, "compressorRatioIndex", d.compressorRatioIndex);
    d.compressorKnee = floatAttributeOr (e, "compressorKnee", d.compressorKnee);
    d.compressorMakeupDb = floatAttributeOr (e, "compressorMakeupDb", d.compressorMakeupDb);
    d.compressorAttackMs = floatAttributeOr (e, "compressorAttackMs", d.compressorAttackMs);
    d.compressorHoldMs = floatAttributeOr (e, "compressorHoldMs", d.compressorHoldMs);
    d.compressorReleaseMs = floatAttributeOr (e, "compressorReleaseMs", d.compressorReleaseMs);
    d.compressorMixPercent = floatAttributeOr (e, "compressorMixPercent", d.compressorMixPercent);
    d.designedForTrack = boolAttributeOr (e, "designedForTrack", d.designedForTrack);
    // maxChannel bounds the clamp: 16 for the top-level dynamics and smartVocalNumSingers inside a
    // singer.
    d.clampToValidRanges (maxChannel);
}

void writeEffectParams (juce::XmlElement& e, const SmartVocalFxParams& params)
{
    // Writes smartVocalNumFxParams values, named effectParam01 onward.
    for (int i = 0; i < smartVocalNumFxParams; ++i)
        setFloat (e, numbered ("effectParam", i + 1), params[(size_t) i]);
}

// Older documents kept five named values; they go to the parameters that mean the same for
// each effect type. Positions are 1-based.
void readOlderSpaceParameters (const juce::XmlElement& e, DazodSmartVocalSpaceState& space)
{
    // The named value is read first, falling back to def; an unpadded positional attribute such as
    // effectParam1, when present, overrides it.
    const auto value = [&e] (const char* name, const char* override, float def)
    {
        const auto v = floatAttributeOr (e, name, def);
        return floatAttributeOr (e, override, v);
    };
    const auto preDelay = value ("preDelayMs", "effectParam1", 45.0f);
    const auto decay = value ("decaySeconds", "effectParam2", 2.0f);
    const auto damping = value ("dampingHz", "effectParam3", 6500.0f);
    const auto lowCut = value ("lowCutHz", "effectParam4", 120.0f);
    const auto highCut = value ("highCutHz", "effectParam5", 9000.0f);

    // Each field is a 1-based parameter position; a decay2 of 0 means the decay goes to one
    // position only.
    struct Placement { int preDelay, decay, decay2, damping, lowCut, highCut; };
    // This placement applies to any algorithm that is not listed in the switch.
    Placement p { 1, 2, 0, 4, 7, 8 };
    switch (space.algorithm)
    {
        case 6: case 8: case 9: p = { 1, 2, 0, 3, 7, 8 }; break;
        case 7:                 p = { 1, 2, 0, 4, 9, 10 }; break;
        // Worked case: for algorithm 10, pre-delay goes to parameter 2, decay to 10 and 11,
        // damping to 6, low cut to 7 and high cut to 8.
        case 10:                p = { 2, 10, 11, 6, 7, 8 }; break;
        case 11:                p = { 1, 4, 0, 2, 5, 6 }; break;
        case 12:                p = { 1, 3, 0, 6, 4, 5 }; break;
        case 21:                p = { 1, 4, 0, 8, 10, 11 }; break;
        default: break;
    }

    // Parameters that the placement does not name keep the algorithm defaults that readSpace set
    // before this call.
    auto& params = space.effectParam;
    params[(size_t) p.preDelay - 1] = preDelay;
    params[(size_t) p.decay - 1] = decay;
    if (p.decay2 > 0)
        params[(size_t) p.decay2 - 1] = decay;
    params[(size_t) p.damping - 1] = damping;
    params[(size_t) p.lowCut - 1] = lowCut;
    params[(size_t) p.highCut - 1] = highCut;
}

void readSpace (const juce::XmlElement& e, DazodSmartVocalSpaceState& space)
{
    // Resetting first means attributes the element lacks take the defaults given here, not what
    // space held before.
    space = {};
    space.enabled = boolAttributeOr (e, "enabled", false);
    space.recallOnPlay = boolAttributeOr (e, "recallOnPlay", true);
    space.vocalChannel = intAttributeOr (e, "vocalChannel", 1);
    // routingMode is clamped to 0..1 before the cast, so a stored 5 becomes 1.
    space.routingMode = static_cast<DazodVocalRouting> (juce::jlimit (0, 1, intAttributeOr (e, "routingMode", 0)));
    space.parallelChannel = intAttributeOr (e, "parallelChannel", 5);
    space.fxSlot = intAttributeOr (e, "fxSlot", 1);
    space.autoChooseEffect = boolAttributeOr (e, "autoChooseEffect", true);
    space.autoMayUseDelay = boolAttributeOr (e, "autoMayUseDelay", false);
    space.autoDelayOnly = boolAttributeOr (e, "autoDelayOnly", false);
    space.algorithm = intAttributeOr (e, "algorithm", 0);
    space.sendDb = floatAttributeOr (e, "sendDb", -15.0f);
    // The clamp runs before the parameter defaults below are chosen from the algorithm.
    space.clampToValidRanges();

    space.effectParam = xairFxDefaultParameters (space.algorithm);
    // The padded effectParam01 marks the current layout; without it, the element holds the five
    // older named values.
    if (e.hasAttribute ("effectParam01"))
        readFamily (e, "effectParam", space.effectParam);
    else
        readOlderSpaceParameters (e, space);

    space.designedForTrack = boolAttributeOr (e, "designedForTrack", false);
}

// The slot number comes from the caller, which took it from the FX element and clamped it; no
// stored fxSlot is read.
void readFxSlot (const juce::XmlElement& e, DazodSmartVocalFxSlotState& slot, int slotNumber)
{
    slot = {};
    // configured defaults to true because the writer emits only configured slots.
    slot.configured = boolAttributeOr (e, "configured", true);
    slot.enabled = boolAttributeOr (e, "enabled", false);
    slot.recallOnPlay = boolAttributeOr (e, "recallOnPlay", true);
    slot.fxSlot = slotNumber;
    slot.autoChooseEffect = boolAttributeOr (e, "autoChooseEffect", true);
    slot.autoMayUseDelay = boolAttributeOr (e, "autoMayUseDelay", false);
    slot.autoDelayOnly = boolAttributeOr (e, "autoDelayOnly", false);
    slot.algorithm = intAttributeOr (e, "algorithm", 0);
    slot.flow8Preset = intAttributeOr (e, "flow8Preset", 1);
    slot.flow8Parameter1Percent = floatAttributeOr (e, "flow8Parameter1Percent", 50.0f);
    slot.flow8Parameter2B = boolAttributeOr (e, "flow8Parameter2B", false);
    slot.flow8TempoBpm = floatAttributeOr (e, "flow8TempoBpm", 0.0f);
    // Defaults come from the stored algorithm first, so any effectParam attribute the element
    // lacks keeps that algorithm's default.
    slot.effectParam = xairFxDefaultParameters (slot.algorithm);
    readFamily (e, "effectParam", slot.effectParam);
    slot.designedForTrack = boolAttributeOr (e, "designedForTrack", false);
    slot.autoSelectionTargetSummary = e.getStringAttribute ("autoSelectionTargetSummary");
    slot.autoSelectionDiagnostics = e.getStringAttribute ("autoSelectionDiagnostics");
    // The clamp runs last, after every attribute has been read.
    slot.clampToValidRanges();
}

void readSinger (const juce::XmlElement& e, DazodSmartVocalSingerState& singer, int channel)
{
    singer = {};
    singer.configured = boolAttributeOr (e, "configured", true);
    singer.channel = channel;
    singer.profileSourceChannel = intAttributeOr (e, "profileSourceChannel", 0);
    singer.routingMode = static_cast<DazodVocalRouting> (juce::jlimit (0, 1, intAttributeOr (e, "routingMode", 0)));
    singer.parallelChannel = intAttributeOr (e, "parallelChannel", 5);
    readFamily (e, "fxSend", singer.fxSend);
    // Set before the optional child is read, so a singer without DYNAMICS still has its dynamics
    // on its own channel.
    singer.dynamics.vocalChannel = channel;
    if (auto* dynamics = e.getChildByName ("DYNAMICS"))
    {
        // Singer dynamics are clamped against smartVocalNumSingers rather than 16.
        readDynamics (*dynamics, singer.dynamics, smartVocalNumSingers);
        singer.dynamics.vocalChannel = channel;   // the singer's own channel, whatever is stored
    }
    singer.clampToValidRanges();
}

// Older documents held one singer and one effect, described by the space and the dynamics.
void spreadSingleSingerDesign (PlaylistItem& item)
{
    // readExternalMixerReading has already clamped m to 1..smartVocalNumSingers and n to
    // 1..smartVocalNumFxSlots, so the indexes below stay in range.
    const auto m = item.selectedVocalChannel;
    const auto n = item.selectedFxSlot;
    const auto& space = item.vocalSpace.get();

    auto& singer = item.singers[(size_t) m - 1];
    // The singer counts as configured when the older document enabled either the space or the
    // dynamics.
    singer.configured = space.enabled || item.vocalDynamics->enabled;
    singer.channel = m;
    singer.routingMode = space.routingMode;
    singer.parallelChannel = space.parallelChannel;
    // Copies the older dynamics, then moves the copy onto the singer's channel on the next line.
    singer.dynamics = item.vocalDynamics;
    singer.dynamics.vocalChannel = m;
    // The single space send becomes this singer's send to slot n, clamped to minSendDb..0; for
    // example, a sendDb of 3 becomes 0.
    singer.fxSend[(size_t) n - 1] = juce::jlimit (DazodSmartVocalSingerState::minSendDb, 0.0f, space.sendDb);

    // Only slot n receives the older effect design; the other slots keep their reset defaults.
    auto& slot = item.fxSlots.edit()[(size_t) n - 1];
    slot.configured = space.enabled;
    slot.enabled = space.enabled;
    slot.recallOnPlay = space.recallOnPlay;
    slot.autoChooseEffect = space.autoChooseEffect;
    slot.autoMayUseDelay = space.autoMayUseDelay;
    slot.autoDelayOnly = space.autoDelayOnly;
    slot.algorithm = space.algorithm;
    slot.effectParam = space.effectParam;
    slot.designedForTrack = space.designedForTrack;
    slot.fxSlot = n;
}

// Uses the same attribute names that readPerformanceEq looks for; the mode is stored as its
// number.
void writePerformanceEq (juce::XmlElement& e, const DazodPerformanceEqState& eq)
{
    e.setAttribute ("version", eq.version);
    setOneOrZeroAttribute (e, "enabled", eq.enabled);
    setOneOrZeroAttribute (e, "designed", eq.designed);
    e.setAttribute ("mode", (int) eq.mode);
    setFloat (e, "strengthPercent", eq.strengthPercent);
    setFloat (e, "vocalSpacePercent", eq.vocalSpacePercent);
    setFloat (e, "venuePercent", eq.venuePercent);
    setOneOrZeroAttribute (e, "usedVoice", eq.usedVoice);
    setOneOrZeroAttribute (e, "usedVenue", eq.usedVenue);
    setOneOrZeroAttribute (e, "usedMeasuredVenue", eq.usedMeasuredVenue);
    e.setAttribute ("venueName", eq.venueName);
    e.setAttribute ("designSourceSignature", eq.designSourceSignature);
    e.setAttribute ("designSummary", eq.designSummary);
    setOneOrZeroAttribute (e, "spectrumValid", eq.spectrumValid);
    writeFamily (e, "spectrum", eq.spectrum);
    // The three layers share one loop but get the names writeFamily would give (track01..track07,
    // voice01.., venue01..), so readFamily reads them back.
    for (int i = 0; i < DazodPerformanceEqState::numPoints; ++i)
    {
        setFloat (e, numbered ("track", i + 1), eq.track[(size_t) i]);
        setFloat (e, numbered ("voice", i + 1), eq.voice[(size_t) i]);
        setFloat (e, numbered ("venue", i + 1), eq.venue[(size_t) i]);
    }
    writeFamily (e, "trim", eq.trim);
    writeFamily (e, "touchTrim", eq.touchTrim);
}

void readPerformanceEq (const juce::XmlElement& e, DazodPerformanceEqState& eq)
{
    // Resetting first means absent attributes fall back to the struct defaults.
    eq = {};
    eq.version = intAttributeOr (e, "version", 1);
    eq.enabled = boolAttributeOr (e, "enabled", false);
    eq.designed = boolAttributeOr (e, "designed", false);
    // The cast is unchecked here; clampToValidRanges at the end brings the mode into 1..3.
    eq.mode = static_cast<PerformanceEqMode> (intAttributeOr (e, "mode", 1));
    eq.strengthPercent = floatAttributeOr (e, "strengthPercent", 100.0f);
    eq.vocalSpacePercent = floatAttributeOr (e, "vocalSpacePercent", 100.0f);
    eq.venuePercent = floatAttributeOr (e, "venuePercent", 100.0f);
    eq.usedVoice = boolAttributeOr (e, "usedVoice", false);
    eq.usedVenue = boolAttributeOr (e, "usedVenue", false);
    eq.usedMeasuredVenue = boolAttributeOr (e, "usedMeasuredVenue", false);
    eq.venueName = e.getStringAttribute ("venueName");
    eq.designSourceSignature = e.getStringAttribute ("designSourceSignature");
    eq.designSummary = e.getStringAttribute ("designSummary");
    eq.spectrumValid = boolAttributeOr (e, "spectrumValid", false);
    readFamily (e, "spectrum", eq.spectrum);
    readFamily (e, "track", eq.track);
    readFamily (e, "voice", eq.voice);
    readFamily (e, "venue", eq.venue);
    readFamily (e, "trim", eq.trim);
    readFamily (e, "touchTrim", eq.touchTrim);
    eq.clampToValidRanges();
}
}

void writeChannelRecall (juce::XmlElement& e, const DazodExternalMixerChannelRecall& r)
{
    setOneOrZeroAttribute (e, "enabled", r.enabled);
    e.setAttribute ("channelA", r.channelA);
    e.setAttribute ("channelB", r.channelB);
    setOneOrZeroAttribute (e, "recallLevel", r.recallLevel);
    setFloat (e, "levelDb", r.levelDb);
    setOneOrZeroAttribute (e, "recallMute", r.recallMute);
    setOneOrZeroAttribute (e, "muted", r.muted);
    setOneOrZeroAttribute (e, "recallGain", r.recallGain);
    e.setAttribute ("gainMode", r.gainMode);
    setFloat (e, "gainDb", r.gainDb);
}

void readChannelRecall (const juce::XmlElement& e, DazodExternalMixerChannelRecall& r)
{
    // Fallbacks come from a fresh recall rather than from r, so an absent attribute takes the
    // struct default whatever r held before.
    const DazodExternalMixerChannelRecall defaults;
    r.enabled = boolAttributeOr (e, "enabled", defaults.enabled);
    r.channelA = intAttributeOr (e, "channelA", defaults.channelA);
    r.channelB = intAttributeOr (e, "channelB", defaults.channelB);
    r.recallLevel = boolAttributeOr (e, "recallLevel", defaults.recallLevel);
    r.levelDb = floatAttributeOr (e, "levelDb", defaults.levelDb);
    r.recallMute = boolAttributeOr (e, "recallMute", defaults.recallMute);
    r.muted = boolAttributeOr (e, "muted", defaults.muted);
    r.recallGain = boolAttributeOr (e, "recallGain", defaults.recallGain);
    r.gainMode = intAttributeOr (e, "gainMode", defaults.gainMode);
    r.gainDb = floatAttributeOr (e, "gainDb", defaults.gainDb);
    // Snaps channels, level and gain into their stored ranges after reading.
    r.clampToValidRanges();
}

std::unique_ptr<juce::XmlElement> makeExternalMixerElement (const PlaylistItem& item)
{
    auto root = std::make_unique<juce::XmlElement> (elementTag);
    root->setAttribute ("version", 9);
    root->setAttribute ("kind", (int) item.mixerKind);
    setOneOrZeroAttribute (*root, "recallOnPlay", item.mixerRecallOnPlay);

    // The track recall is always written, even when it is disabled.
    writeChannelRecall (*root->createNewChildElement ("TRACK"), item.trackRecall);

    // A song of stem files without stem settings has default recalls, as a read gives it.
    const auto numStems = item.stems.isEmpty() ? item.stemFiles.size() : item.stems.size();
    for (int i = 0; i < numStems; ++i)
    {
        auto* stem = root->createNewChildElement ("STEM");
        // The index is 0-based; the reader skips a STEM element that has no index or a negative
        // one.
        stem->setAttribute ("index", i);
        writeChannelRecall (*stem, item.stems.isEmpty() ? DazodExternalMixerChannelRecall()
                                                        : item.stems.getReference (i).recall);
    }

    // The space and dynamics are always written in the single-singer form, alongside
    // SMART_VOCAL_MULTI.
    const auto& space = item.vocalSpace.get();
    auto* s = root->createNewChildElement ("SMART_VOCAL_SPACE");
    setOneOrZeroAttribute (*s, "enabled", space.enabled);
    setOneOrZeroAttribute (*s, "recallOnPlay", space.recallOnPlay);
    s->setAttribute ("vocalChannel", space.vocalChannel);
    s->setAttribute ("routingMode", (int) space.routingMode);
    s->setAttribute ("parallelChannel", space.parallelChannel);
    s->setAttribute ("fxSlot", space.fxSlot);
    setOneOrZeroAttribute (*s, "autoChooseEffect", space.autoChooseEffect);
    setOneOrZeroAttribute (*s, "autoMayUseDelay", space.autoMayUseDelay);
    setOneOrZeroAttribute (*s, "autoDelayOnly", space.autoDelayOnly);
    s->setAttribute ("algorithm", space.algorithm);
    setFloat (*s, "sendDb", space.sendDb);
    writeEffectParams (*s, space.effectParam);
    setOneOrZeroAttribute (*s, "designedForTrack", space.designedForTrack);

    writeDynamics (*root->createNewChildElement ("SMART_VOCAL_DYNAMICS"), item.vocalDynamics, true);

    auto* multi = root->createNewChildElement ("SMART_VOCAL_MULTI");
    multi->setAttribute ("version", 2);
    // Selections are clamped on writing as well as on reading; for example, a selected channel of
    // 0 is stored as 1.
    multi->setAttribute ("selectedVocalChannel", juce::jlimit (1, smartVocalNumSingers, item.selectedVocalChannel));
    multi->setAttribute ("selectedFxSlot", juce::jlimit (1, smartVocalNumFxSlots, item.selectedFxSlot));

    for (int i = 0; i < smartVocalNumFxSlots; ++i)
    {
        const auto& slot = item.fxSlots.get()[(size_t) i];
        // Unconfigured slots are not written; the reader resets all slots first, so those slots
        // come back with their reset defaults.
        if (! slot.configured)
            continue;

        auto* fx = multi->createNewChildElement ("FX");
        // The slot number is 1-based, matching the reader's slot - 1 index.
        fx->setAttribute ("slot", i + 1);
        setOneOrZeroAttribute (*fx, "configured", slot.configured);
        setOneOrZeroAttribute (*fx, "enabled", slot.enabled);
        setOneOrZeroAttribute (*fx, "recallOnPlay", slot.recallOnPlay);
        setOneOrZeroAttribute (*fx, "autoChooseEffect", slot.autoChooseEffect);
        setOneOrZeroAttribute (*fx, "autoMayUseDelay", slot.autoMayUseDelay);
        setOneOrZeroAttribute (*fx, "autoDelayOnly", slot.autoDelayOnly);
        fx->setAttribute ("algorithm", slot.algorithm);
        fx->setAttribute ("flow8Preset", slot.flow8Preset);
        setFloat (*fx, "flow8Parameter1Percent", slot.flow8Parameter1Percent);
        setOneOrZeroAttribute (*fx, "flow8Parameter2B", slot.flow8Parameter2B);
        setFloat (*fx, "flow8TempoBpm", slot.flow8TempoBpm);
        setOneOrZeroAttribute (*fx, "designedForTrack", slot.designedForTrack);
        // Empty strings are omitted; on reading, getStringAttribute gives an empty string for a
        // missing attribute, so these values round-trip.
        if (slot.autoSelectionTargetSummary.isNotEmpty())
            fx->setAttribute ("autoSelectionTargetSummary", slot.autoSelectionTargetSummary);
        if (slot.autoSelectionDiagnostics.isNotEmpty())
            fx->setAttribute ("autoSelectionDiagnostics", slot.autoSelectionDiagnostics);
        writeEffectParams (*fx, slot.effectParam);
    }

    for (int i = 0; i < smartVocalNumSingers; ++i)
    {
        const auto& singer = item.singers[(size_t) i];
        // Unconfigured singers are skipped in the same way and come back from the reader's reset
        // defaults.
        if (! singer.configured)
            continue;

        auto* x = multi->createNewChildElement ("SINGER");
        // The channel is 1-based and is the only record of the singer's channel, since the
        // DYNAMICS child is written without one.
        x->setAttribute ("channel", i + 1);
        setOneOrZeroAttribute (*x, "configured", singer.configured);
        x->setAttribute ("profileSourceChannel", singer.profileSourceChannel);
        x->setAttribute ("routingMode", (int) singer.routingMode);
        x->setAttribute ("parallelChannel", singer.parallelChannel);
        writeFamily (*x, "fxSend", singer.fxSend);
        writeDynamics (*x->createNewChildElement ("DYNAMICS"), singer.dynamics, false);
    }

    writePerformanceEq (*root->createNewChildElement ("PERFORMANCE_EQ"), item.performanceEq);
    return root;
}

juce::String buildExternalMixerXml (const PlaylistItem& item)
{
    // Serialises the whole element tree to text; the element is released when the temporary goes
    // out of scope.
    return makeExternalMixerElement (item)->toString();
}

bool readExternalMixerElement (PlaylistItem& item, const juce::String& text)
{
    // Returns false and leaves item unchanged when the text holds no EXTERNAL_MIXER element that
    // can be parsed.
    const auto element = parseEmbeddedDocument (text, elementTag);
    if (element == nullptr)
        return false;
    readExternalMixerElement (item, *element);
    return true;
}

void readExternalMixerElement (PlaylistItem& item, const juce::XmlElement& root)
{
    // Reads everything into a separate reading first, then copies it onto the item in one step.
    applyExternalMixerReading (item, readExternalMixerReading (root));
}

ExternalMixerReading readExternalMixerReading (const juce::XmlElement& root)
{
    ExternalMixerReading reading;
    // reading.fields is filled here; the item itself changes only in applyExternalMixerReading.
    auto& item = reading.fields;
    // The kind is clamped to 0..2 before the cast, so a stored 7 becomes 2.
    item.mixerKind = static_cast<DazodExternalMixerKind> (juce::jlimit (0, 2, intAttributeOr (root, "kind", 0)));
    item.mixerRecallOnPlay = boolAttributeOr (root, "recallOnPlay", false);

    // Each part is reset before its optional child is read, so a missing child leaves that part at
    // its defaults.
    item.trackRecall.reset();
    if (auto* track = root.getChildByName ("TRACK"))
        readChannelRecall (*track, item.trackRecall.edit());

    // Every field of a recall is read, so the stem's own recall does not count.
    for (auto* stem : root.getChildWithTagNameIterator ("STEM"))
    {
        // A missing index reads as -1, so the stem is skipped.
        const auto index = intAttributeOr (*stem, "index", -1);
        if (index >= 0)
        {
            DazodExternalMixerChannelRecall recall;
            readChannelRecall (*stem, recall);
            // Stem recalls are kept as (index, recall) pairs because the stem list belongs to the
            // target item; applyExternalMixerReading drops indexes that list lacks.
            reading.stemRecalls.emplace_back (index, recall);
        }
    }

    item.vocalSpace.reset();
    if (auto* space = root.getChildByName ("SMART_VOCAL_SPACE"))
        readSpace (*space, item.vocalSpace.edit());

    item.vocalDynamics.reset();
    if (auto* dynamics = root.getChildByName ("SMART_VOCAL_DYNAMICS"))
        readDynamics (*dynamics, item.vocalDynamics.edit(), 16);

    item.fxSlots.reset();
    item.singers.resetToDefaults();

    // Selections start from the older space, clamped; SMART_VOCAL_MULTI attributes override them
    // when present. For example, a space vocalChannel of 3 with no selectedVocalChannel attribute
    // leaves channel 3 selected.
    item.selectedVocalChannel = juce::jlimit (1, smartVocalNumSingers, item.vocalSpace->vocalChannel);
    item.selectedFxSlot = juce::jlimit (1, smartVocalNumFxSlots, item.vocalSpace->fxSlot);

    if (auto* multi = root.getChildByName ("SMART_VOCAL_MULTI"))
    {
        item.selectedVocalChannel = juce::jlimit (1, smartVocalNumSingers,
                                                  intAttributeOr (*multi, "selectedVocalChannel", item.selectedVocalChannel));
        item.selectedFxSlot = juce::jlimit (1, smartVocalNumFxSlots,
                                            intAttributeOr (*multi, "selectedFxSlot", item.selectedFxSlot));

        for (auto* fx : multi->getChildWithTagNameIterator ("FX"))
        {
            // A missing slot reads as 1 and other values snap into 1..smartVocalNumFxSlots; a
            // later FX element for the same slot replaces an earlier one because readFxSlot resets
            // the slot first.
            const auto slot = juce::jlimit (1, smartVocalNumFxSlots, intAttributeOr (*fx, "slot", 1));
            readFxSlot (*fx, item.fxSlots.edit()[(size_t) slot - 1], slot);
        }

        for (auto* singer : multi->getChildWithTagNameIterator ("SINGER"))
        {
            // Singers follow the same rule: a missing channel reads as 1, others are clamped, and
            // a repeated channel keeps only the last element read.
            const auto channel = juce::jlimit (1, smartVocalNumSingers, intAttributeOr (*singer, "channel", 1));
            readSinger (*singer, item.singers[(size_t) channel - 1], channel);
        }
    }
    else
    {
        // Older documents have no multi block, so the single design is spread using the selections
        // clamped above.
        spreadSingleSingerDesign (item);
    }

    // Reset so that a document without PERFORMANCE_EQ yields a default EQ state.
    item.performanceEq.reset();
    if (auto* eq = root.getChildByName ("PERFORMANCE_EQ"))
        readPerformanceEq (*eq, item.performanceEq.edit());
    return reading;
}

void applyExternalMixerReading (PlaylistItem& item, const ExternalMixerReading& reading)
{
    const auto& from = reading.fields;
    item.mixerKind = from.mixerKind;
    item.mixerRecallOnPlay = from.mixerRecallOnPlay;
    item.trackRecall = from.trackRecall;
    // Only stems named in the reading and within the item's stem count change; the other stems
    // keep their current recalls.
    for (const auto& [index, recall] : reading.stemRecalls)
        if (juce::isPositiveAndBelow (index, item.stems.size()))
            item.stems.getReference (index).recall = recall;
    // Every other part is copied as a whole, so the item ends up with exactly what was read,
    // including defaults for absent children.
    item.vocalSpace = from.vocalSpace;
    item.vocalDynamics = from.vocalDynamics;
    item.fxSlots = from.fxSlots;
    item.singers = from.singers;
    item.selectedVocalChannel = from.selectedVocalChannel;
    item.selectedFxSlot = from.selectedFxSlot;
    item.performanceEq = from.performanceEq;
}
