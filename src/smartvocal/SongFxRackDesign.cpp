/*
 * Designs a song's FX rack and the singers' sends to it from a whole-song analysis and the
 * singers' voice profiles, for an XR/MR console or a FLOW 8 (kind 2). Each designer first merges
 * the relevant profiles into a voice (a mean across singers for the rack, or one profile for a
 * send), turns that voice and the analysis into a recipe, writes the designed values into the song
 * state in place, and then issues mixer commands through an optional sink. With no sink every
 * command succeeds, so a design can be computed without a mixer. The first failed command stops
 * the design with its error; anything already written to the song stays there. Summary texts
 * collect what was designed for display.
 */
#include "smartvocal/SongFxRackDesign.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/SmartVocalDesignText.h"
#include "smartvocal/SmartVocalFxRecipe.h"
#include "smartvocal/XAirFxDesign.h"
#include "song/XAirFxCatalogue.h"

#include <cmath>
#include <optional>
#include <tuple>

namespace
{
// Sends at or below this level count as off and are skipped; the -60 dB a rack request starts with
// is below it.
constexpr float rackOffSendDb = -59.95f;

juce::String rackOneDecimal (float value) { return juce::String (value, 1); }

DazodSpectralProfile noVoiceProfile() { return {}; }

// Plain per-band mean of the valid profiles among those given; invalid when none.
struct VoiceProfileMean
{
    // With countInvalid an invalid profile still adds its bands and counts toward the mean, but
    // the result is only valid if at least one added profile was valid. Example: valid bands 4.0
    // plus invalid bands 2.0 give 3.0.
    void add (const DazodSpectralProfile& p, bool countInvalid = false)
    {
        if (! p.valid && ! countInvalid)
            return;
        for (size_t b = 0; b < sum.size(); ++b)
            sum[b] += p.bands[b];
        anyValid = anyValid || p.valid;
        ++count;
    }

    DazodSpectralProfile get() const
    {
        DazodSpectralProfile p;
        // Nothing added, or only invalid profiles added, gives a default, invalid profile.
        if (count == 0 || ! anyValid)
            return p;
        p.valid = true;
        for (size_t b = 0; b < sum.size(); ++b)
            p.bands[b] = (float) (sum[b] / count);
        return p;
    }

    std::array<double, 5> sum {};
    int count = 0;
    bool anyValid = false;
};

// Clamps to 1..count, and a count below 1 acts as 1. Example: value 9 with count 4 gives 4, and
// value 0 gives 1.
int limitSingerSlot (int value, int count) { return juce::jlimit (1, juce::jmax (1, count), value); }

juce::Result sendCommand (const SmartVocalCommandSink& sink, const SmartVocalMixerCommand& command)
{
    // A missing sink counts as delivered successfully, which lets a design run with no mixer
    // attached.
    return sink != nullptr ? sink (command) : juce::Result::ok();
}

void setSlotTexts (DazodSmartVocalFxSlotState& slot, const juce::String& source, const juce::String& design)
{
    // Only an automatically chosen slot keeps the source and design texts; a manual slot has them
    // cleared so stale automatic text is not shown.
    if (slot.autoChooseEffect)
    {
        slot.autoSelectionTargetSummary = source;
        slot.autoSelectionDiagnostics = design;
    }
    else
    {
        slot.autoSelectionTargetSummary.clear();
        slot.autoSelectionDiagnostics.clear();
    }
}

// Builds a request with fixed routing and a -60 dB send. Callers that design sends replace the
// channel, routing and send, and turn the auto flags off so that only the send level is designed.
DazodSmartVocalSpaceState rackRequest (const DazodSmartVocalFxSlotState& slot, int n, bool recall)
{
    DazodSmartVocalSpaceState request;
    request.enabled = true;
    request.recallOnPlay = recall;
    request.vocalChannel = 1;
    request.routingMode = DazodVocalRouting::direct;
    request.parallelChannel = 5;
    request.fxSlot = n;
    request.autoChooseEffect = slot.autoChooseEffect;
    request.autoMayUseDelay = slot.autoMayUseDelay;
    request.autoDelayOnly = slot.autoDelayOnly;
    request.algorithm = slot.algorithm;
    request.effectParam = slot.effectParam;
    request.sendDb = -60.0f;
    request.designedForTrack = false;
    return request;
}

// XR/MR: the slot takes the designed type and parameters; returns the command that delivers a
// copy translated for tonight's venue.
SmartVocalMixerCommand designXAirSlot (DazodExternalMixerSongState& song, int n, bool recall, bool forceAuto,
                                       const DazodSmartVocalFxRecipe& recipe, const juce::String& source,
                                       const juce::String& design, const DazodLiveSpaceSettings& liveSpace)
{
    // Slot n is 1-based.
    auto& slot = song.fxSlots[(size_t) n - 1];
    auto request = rackRequest (slot, n, recall);
    if (forceAuto)
        request.autoChooseEffect = true;
    const auto result = mapRecipeToXAirFxParameters (request, recipe);

    // The song keeps the untranslated design. Only the command's copy gets the parameters
    // translated for tonight's venue, so a different venue later is translated again from the
    // stored design.
    slot.configured = slot.enabled = true;
    slot.recallOnPlay = recall;
    slot.fxSlot = n;
    slot.algorithm = result.algorithm;
    slot.effectParam = result.effectParam;
    slot.designedForTrack = true;
    setSlotTexts (slot, source, design);

    SmartVocalMixerCommand command;
    command.type = SmartVocalMixerCommand::Type::xairFxSlot;
    command.slot = n;
    command.fx = slot;
    command.fx.effectParam = translateFxParametersForLiveSpace (liveSpace, slot.algorithm, slot.effectParam);
    return command;
}

// FLOW 8: designs engine n when it chooses automatically, else folds the song tempo into a
// manual delay's tap.
void designFlow8Slot (DazodExternalMixerSongState& song, int n, bool recall, const DazodSmartVocalFxRecipe& recipe,
                      const juce::String& source, const juce::String& design, const DazodExternalMixerAnalysis& analysis)
{
    auto& slot = song.fxSlots[(size_t) n - 1];
    slot.fxSlot = n;
    slot.recallOnPlay = recall;
    // An automatic slot is fully redesigned. A manual slot keeps its effect; only engine 2 with a
    // preset from 1 to 12 has its tap tempo replaced, and with no valid tempo that is 0.
    if (slot.autoChooseEffect)
    {
        designFlow8FxSlot (slot, n, recipe);
    }
    else if (n == 2 && slot.flow8Preset >= 1 && slot.flow8Preset <= 12)
    {
        slot.flow8TempoBpm = foldFlow8TapTempo (analysis);
    }
    setSlotTexts (slot, source, design);
}

SmartVocalDesignOutcome stopWith (SmartVocalDesignOutcome outcome, const juce::String& text)
{
    // Keeps slotDelivered and any summary gathered so far, but marks the outcome unfinished.
    outcome.completed = false;
    outcome.error = text;
    return outcome;
}
} // namespace

//==============================================================================
bool isAnalysisComplete (const DazodExternalMixerAnalysis& a)
{
    // All four parts of the analysis must be valid for it to count as complete.
    return a.loudnessValid && a.programmeScoresValid && a.bedValid && a.programmeBands.valid;
}

// Kind 2 is the FLOW 8 with two FX engines; every other kind gets four rack slots.
int rackSizeForKind (int kind) noexcept { return kind == 2 ? 2 : 4; }

bool isRackSlotInUse (const DazodSmartVocalFxSlotState& slot) noexcept { return slot.configured && slot.enabled; }

bool isXAirDelayEffectType (int fxType) noexcept { return fxType >= 10 && fxType <= 12; }

float liveSendLevelDb (const DazodLiveSpaceSettings& liveSpace, bool isDelay, float sendDb)
{
    // The delay flag is passed on as 2 and any other effect as 1.
    return liveSpaceAdjustedSendDb (liveSpace, isDelay ? 2 : 1, sendDb);
}

float foldFlow8TapTempo (const DazodExternalMixerAnalysis& analysis)
{
    // Gives 0 when there is no usable tempo. A valid tempo is doubled or halved into 50..250 BPM:
    // 40 becomes 80, 300 becomes 150, and 520 becomes 130 after two halvings.
    if (! analysis.tempoValid)
        return 0.0f;
    float bpm = analysis.bpm;
    if (! std::isfinite (bpm) || bpm <= 0.0f)
        return 0.0f;
    while (bpm < 50.0f)
        bpm *= 2.0f;
    while (bpm > 250.0f)
        bpm *= 0.5f;
    return juce::jlimit (50.0f, 250.0f, bpm);
}

float designFlow8CompressorAmount (const DazodExternalMixerAnalysis& a)
{
    // An unmeasured song has no loudness to call loud.
    const bool loud = a.loudnessValid && a.integratedLufs + a.songGainDb > -11.5f;
    // Example: -10 LUFS with 0 dB song gain is above -11.5, so the song counts as loud and starts
    // at 40; at 130 BPM that becomes 45. A quiet song at 80 BPM gives 32 - 4 = 28.
    float amount = loud ? 40.0f : 32.0f;
    if (a.tempoValid && std::isfinite (a.bpm))
    {
        if (a.bpm > 125.0f)
            amount += 5.0f;
        else if (a.bpm < 88.0f)
            amount -= 4.0f;
    }
    return juce::jlimit (22.0f, 50.0f, amount);
}

//==============================================================================
DazodExternalMixerGlobalSettings makeRackVoice (const DazodExternalMixerGlobalSettings& settings,
                                                const DazodExternalMixerSongState& song,
                                                const SmartVocalRackOptions& options, bool wholeVoiceOnly)
{
    // One mean per voice band; counted tracks how many singers were taken, even when none of their
    // voices was valid.
    VoiceProfileMean whole, low, mid, high;
    int counted = 0;
    const auto take = [&] (const DazodSingerProfile& p, bool countInvalid)
    {
        ++counted;
        whole.add (p.voice, countInvalid);
        low.add (p.voiceLow);
        mid.add (p.voiceMid);
        high.add (p.voiceHigh);
    };

    // On the FLOW 8 profiles come from the per-strip pointers for strips 1-7, and an unconfigured
    // strip or a null pointer is skipped. With wholeVoiceOnly a profile with an invalid whole
    // voice still counts, and its bands enter the mean.
    if (options.kind == 2)
    {
        for (int j = 1; j <= 7; ++j)
        {
            const auto* p = options.flow8Profiles[(size_t) j - 1];
            if (! song.singers[(size_t) j - 1].configured || p == nullptr)
                continue;
            if (wholeVoiceOnly || p->voice.valid)
                take (*p, wholeVoiceOnly);
        }
    }
    else
    {
        // On XR/MR the first singerSlotCount singers (clamped to 1..numSingerProfiles) are used,
        // and only when both the song's singer and the stored profile are configured and the whole
        // voice is valid.
        const int count = juce::jlimit (1, numSingerProfiles, options.singerSlotCount);
        for (int i = 1; i <= count; ++i)
        {
            const auto& p = settings.singers[(size_t) i - 1];
            if (song.singers[(size_t) i - 1].configured && p.configured && p.voice.valid)
                take (p, false);
        }
    }

    auto voice = settings;
    voice.voiceProfileName = counted > 0 ? "Configured singers" : "Generic";
    voice.voice = whole.get();
    // wholeVoiceOnly drops the low/mid/high parts entirely, so the recipe sees only the mean whole
    // voice.
    voice.voiceLow = wholeVoiceOnly ? noVoiceProfile() : low.get();
    voice.voiceMid = wholeVoiceOnly ? noVoiceProfile() : mid.get();
    voice.voiceHigh = wholeVoiceOnly ? noVoiceProfile() : high.get();
    // A mean of several singers has no single level calibration, so any stored level profile is
    // disabled for the rack design.
    voice.levelProfileValid = false;
    return voice;
}

DazodExternalMixerGlobalSettings makeXAirSingerVoice (const DazodExternalMixerGlobalSettings& settings, int slot)
{
    // The slot is clamped to 1..numSingerProfiles. An unconfigured profile yields empty voices and
    // no level profile, but its name and level figures are still copied.
    const auto& p = settings.singers[(size_t) juce::jlimit (1, numSingerProfiles, slot) - 1];
    auto voice = settings;
    voice.voiceProfileName = p.name;
    voice.voiceLow = p.configured ? p.voiceLow : noVoiceProfile();
    voice.voiceMid = p.configured ? p.voiceMid : noVoiceProfile();
    voice.voiceHigh = p.configured ? p.voiceHigh : noVoiceProfile();
    voice.voice = p.configured ? p.voice : noVoiceProfile();
    voice.levelProfileValid = p.configured && p.levelProfileValid;
    voice.performancePeakDb = p.performancePeakDb;
    voice.performanceRmsDb = p.performanceRmsDb;
    voice.noiseFloorDb = p.noiseFloorDb;
    return voice;
}

DazodExternalMixerGlobalSettings makeFlow8SingerVoice (const DazodExternalMixerGlobalSettings& settings,
                                                       const DazodSingerProfile* p, int strip)
{
    // A FLOW 8 strip never uses a level profile: gain, peak, RMS and noise floor are fixed
    // figures, and levelChannel is the strip number. With no profile the voice is named "Generic"
    // with a 4 dB vocal lead.
    auto voice = settings;
    voice.voiceProfileName = p != nullptr ? p->name : juce::String ("Generic");
    voice.voiceLow = p != nullptr ? p->voiceLow : noVoiceProfile();
    voice.voiceMid = p != nullptr ? p->voiceMid : noVoiceProfile();
    voice.voiceHigh = p != nullptr ? p->voiceHigh : noVoiceProfile();
    voice.voice = p != nullptr ? p->voice : noVoiceProfile();
    voice.levelProfileValid = false;
    voice.levelChannel = strip;
    voice.calibratedGainDb = 0.0f;
    voice.performancePeakDb = -10.0f;
    voice.performanceRmsDb = -22.0f;
    voice.noiseFloorDb = -70.0f;
    voice.preferredVocalLeadDb = p != nullptr ? p->preferredVocalLeadDb : 4.0f;
    return voice;
}

DazodExternalMixerGlobalSettings makeSendDesignVoice (const DazodExternalMixerGlobalSettings& settings,
                                                      const DazodSingerProfile* p, int slot, bool xair)
{
    auto voice = settings;
    voice.voiceProfileName = p != nullptr ? p->name : juce::String ("Generic");
    voice.voiceLow = p != nullptr ? p->voiceLow : noVoiceProfile();
    voice.voiceMid = p != nullptr ? p->voiceMid : noVoiceProfile();
    voice.voiceHigh = p != nullptr ? p->voiceHigh : noVoiceProfile();
    voice.voice = p != nullptr ? p->voice : noVoiceProfile();
    // The level profile is only carried over for XR/MR; a FLOW 8 send design always works from the
    // fixed figures, or from the profile's own figures when a profile is given.
    voice.levelProfileValid = xair && p != nullptr && p->levelProfileValid;
    voice.levelChannel = slot;
    voice.calibratedGainDb = p != nullptr ? p->calibratedGainDb : 0.0f;
    voice.performancePeakDb = p != nullptr ? p->performancePeakDb : -10.0f;
    voice.performanceRmsDb = p != nullptr ? p->performanceRmsDb : -22.0f;
    voice.noiseFloorDb = p != nullptr ? p->noiseFloorDb : -70.0f;
    voice.preferredVocalLeadDb = p != nullptr ? p->preferredVocalLeadDb : 4.0f;
    return voice;
}

//==============================================================================
SmartVocalDesignOutcome designSongFxRack (DazodExternalMixerSongState& song,
                                          const DazodExternalMixerAnalysis& analysis,
                                          const DazodExternalMixerGlobalSettings& settings,
                                          const DazodLiveSpaceSettings& liveSpace,
                                          const SmartVocalRackOptions& options,
                                          const SmartVocalCommandSink& sink)
{
    using Type = SmartVocalMixerCommand::Type;
    SmartVocalDesignOutcome out;
    const bool flow8 = options.kind == 2;
    const int rackSize = rackSizeForKind (options.kind);

    // One recipe from the mean voice of all configured singers designs every rack slot; each
    // singer's sends later get their own recipe.
    const auto rackVoice = makeRackVoice (settings, song, options, false);
    const auto recipe = designSmartVocalFxRecipe (analysis, rackVoice);
    const auto source = describeSourceAnalysis (recipe, rackVoice.voiceProfileName);
    const auto design = describeSmartVocalDesign (recipe, flow8 ? 2 : 1);

    juce::StringArray slotEntries, singerEntries;

    if (! flow8)
    {
        for (int n = 1; n <= rackSize; ++n)
        {
            if (! isRackSlotInUse (song.fxSlots[(size_t) n - 1]))
                continue;
            // Slots not in use are skipped untouched. Each designed slot is sent right away, so a
            // failure at slot 3 leaves slots 1 and 2 already designed in the song and on the
            // mixer.
            const auto command = designXAirSlot (song, n, options.recallWithSong, false, recipe, source, design, liveSpace);
            const auto result = sendCommand (sink, command);
            if (result.failed())
                return stopWith (out, "Global FX" + juce::String (n) + " failed: " + result.getErrorMessage());
            out.slotDelivered[(size_t) n - 1] = sink != nullptr;
            slotEntries.add ("FX" + juce::String (n) + " " + xairFxTypeName (song.fxSlots[(size_t) n - 1].algorithm));
        }

        const int count = juce::jlimit (1, numSingerProfiles, options.singerSlotCount);
        for (int i = 1; i <= count; ++i)
        {
            auto& singer = song.singers[(size_t) i - 1];
            if (! singer.configured)
                continue;

            const auto voice = makeXAirSingerVoice (settings, i);
            const auto singerRecipe = designSmartVocalFxRecipe (analysis, voice);
            // The send command goes to the parallel channel when the singer is routed in parallel,
            // and to the singer's own channel otherwise, both clamped to the singer count.
            const int feed = limitSingerSlot (singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel, count);
            bool designed = false;

            for (int n = 1; n <= rackSize; ++n)
            {
                const auto& slot = song.fxSlots[(size_t) n - 1];
                const float current = singer.fxSend[(size_t) n - 1];
                // Only slots in use that this singer already sends to above the off level are
                // redesigned; a send that is off stays off.
                if (! isRackSlotInUse (slot) || current <= rackOffSendDb)
                    continue;

                auto request = rackRequest (slot, n, true);
                request.vocalChannel = limitSingerSlot (singer.channel, count);
                request.routingMode = singer.routingMode;
                request.parallelChannel = singer.parallelChannel;
                request.autoChooseEffect = request.autoMayUseDelay = request.autoDelayOnly = false;
                request.sendDb = current;
                // The recipe from this singer's own voice sets the send level; the slot's effect
                // type is not changed by this call.
                const float designedSend = mapRecipeToXAirFxParameters (request, singerRecipe).sendDb;
                singer.fxSend[(size_t) n - 1] = designedSend;
                designed = true;

                SmartVocalMixerCommand command;
                command.type = Type::xairFxSend;
                command.channel = feed;
                command.slot = n;
                // The stored send is the design value, and the mixer gets the level adjusted for
                // the live space, treating effect types 10 to 12 as delay.
                command.db = liveSendLevelDb (liveSpace, isXAirDelayEffectType (slot.algorithm), designedSend);
                command.routing = singer.routingMode;
                const auto result = sendCommand (sink, command);
                if (result.failed())
                    return stopWith (out, result.getErrorMessage());
            }

            if (designed)
            {
                const auto name = settings.singers[(size_t) i - 1].name.trim();
                // A singer is listed only when at least one send was designed, named by the
                // trimmed profile name or "Ch" plus the slot.
                singerEntries.add (name.isNotEmpty() ? name : "Ch" + juce::String (i));
            }
        }

        out.summary = "SMART FX - " + source + " | XR/MR: " + slotEntries.joinIntoString (" | ") + " | " + design;
    }
    else
    {
        for (int n = 1; n <= rackSize; ++n)
        {
            if (! isRackSlotInUse (song.fxSlots[(size_t) n - 1]))
                continue;
            // Each FLOW engine in use is designed and then sent with its bus level set to 0 dB;
            // both commands must succeed before the slot counts as delivered.
            designFlow8Slot (song, n, options.recallWithSong, recipe, source, design, analysis);

            SmartVocalMixerCommand command;
            command.type = Type::flow8FxSlot;
            command.slot = n;
            command.fx = song.fxSlots[(size_t) n - 1];
            auto result = sendCommand (sink, command);
            if (result.failed())
                return stopWith (out, "FLOW FX" + juce::String (n) + " failed: " + result.getErrorMessage());

            SmartVocalMixerCommand level;
            level.type = Type::flow8FxBusLevel;
            level.slot = n;
            level.db = 0.0f;
            result = sendCommand (sink, level);
            if (result.failed())
                return stopWith (out, result.getErrorMessage());
            out.slotDelivered[(size_t) n - 1] = sink != nullptr;
            slotEntries.add ("FX" + juce::String (n) + " " + flow8FxPresetName (n, song.fxSlots[(size_t) n - 1].flow8Preset));
        }

        for (int j = 1; j <= 7; ++j)
        {
            auto& singer = song.singers[(size_t) j - 1];
            if (! singer.configured)
                continue;

            const auto* profile = options.flow8Profiles[(size_t) j - 1];
            const auto voice = makeFlow8SingerVoice (settings, profile, j);
            // The recipe is built lazily, only once the singer feeds an automatic slot, and then
            // reused for the singer's other slots.
            std::optional<DazodSmartVocalFxRecipe> singerRecipe;
            juce::StringArray entries;

            for (int n = 1; n <= rackSize; ++n)
            {
                const auto& slot = song.fxSlots[(size_t) n - 1];
                if (! isRackSlotInUse (slot) || singer.fxSend[(size_t) n - 1] <= rackOffSendDb)
                    continue;
                // A manual slot keeps the stored send but still reports it and sends it adjusted
                // for the live space. Engine 2 is the one treated as delay.
                if (slot.autoChooseEffect)
                {
                    if (! singerRecipe.has_value())
                        singerRecipe = designSmartVocalFxRecipe (analysis, voice);
                    singer.fxSend[(size_t) n - 1] = designFlow8FxSendDb (slot, n, *singerRecipe);
                }
                const float designedSend = singer.fxSend[(size_t) n - 1];
                const float live = liveSendLevelDb (liveSpace, n == 2, designedSend);
                entries.add ("FX" + juce::String (n) + " design " + rackOneDecimal (designedSend) + " -> live " + rackOneDecimal (live) + " dB");

                SmartVocalMixerCommand command;
                command.type = Type::flow8FxSend;
                command.channel = j;
                command.slot = n;
                command.db = live;
                const auto result = sendCommand (sink, command);
                if (result.failed())
                    return stopWith (out, result.getErrorMessage());
            }

            if (! entries.isEmpty())
            {
                auto name = profile != nullptr ? profile->name.trim() : juce::String();
                if (name.isEmpty())
                    name = "Input " + juce::String (j);
                singerEntries.add (name + " [" + entries.joinIntoString (", ") + "]");
            }
        }

        // The FX unmute is sent after all slots and sends, even when no slot was in use.
        SmartVocalMixerCommand unmute;
        unmute.type = Type::flow8FxMute;
        unmute.muted = false;
        const auto result = sendCommand (sink, unmute);
        if (result.failed())
            return stopWith (out, result.getErrorMessage());

        out.summary = "SMART FX - " + source + " | FLOW: " + slotEntries.joinIntoString (" | ") + " | " + design;
        const auto& slot2 = song.fxSlots[1];
        // The tap note appears only when the analysis has a valid tempo and engine 2 is in use
        // with a preset of 12 or below; an automatic slot 2 shows whatever tempo its design left.
        if (analysis.tempoValid && isRackSlotInUse (slot2) && slot2.flow8Preset <= 12)
            out.summary << " | FX2 tap sent " << rackOneDecimal (slot2.flow8TempoBpm) << " BPM";
    }

    if (! singerEntries.isEmpty())
        out.summary << " | auto sends: " << singerEntries.joinIntoString (", ");
    out.completed = true;
    return out;
}

SmartVocalDesignOutcome designSongFxRackSlot (DazodExternalMixerSongState& song, int n,
                                              const DazodExternalMixerAnalysis& analysis,
                                              const DazodExternalMixerGlobalSettings& settings,
                                              const DazodLiveSpaceSettings& liveSpace,
                                              const SmartVocalRackOptions& options,
                                              const SmartVocalCommandSink& sink)
{
    using Type = SmartVocalMixerCommand::Type;
    SmartVocalDesignOutcome out;
    const bool flow8 = options.kind == 2;
    // An n outside the rack, for example 3 on a FLOW 8, stops with an empty error text and sends
    // nothing.
    if (n < 1 || n > rackSizeForKind (options.kind))
        return stopWith (out, {});

    auto& slot = song.fxSlots[(size_t) n - 1];
    // Redesigning a single slot uses only the mean whole voice of the singers, with wholeVoiceOnly
    // set so that invalid voices are also counted.
    const auto designFor = [&]
    {
        const auto voice = makeRackVoice (settings, song, options, true);
        const auto recipe = designSmartVocalFxRecipe (analysis, voice);
        return std::make_tuple (recipe, describeSourceAnalysis (recipe, voice.voiceProfileName),
                                describeSmartVocalDesign (recipe, flow8 ? 2 : 1));
    };

    if (! flow8)
    {
        SmartVocalMixerCommand command;
        // An automatic slot is redesigned; a manual slot is resent as stored, with its parameters
        // translated for the live space. Neither path checks whether the slot is in use.
        if (slot.autoChooseEffect)
        {
            const auto [recipe, source, design] = designFor();
            command = designXAirSlot (song, n, slot.recallOnPlay, true, recipe, source, design, liveSpace);
        }
        else
        {
            command.type = Type::xairFxSlot;
            command.slot = n;
            command.fx = slot;
            command.fx.effectParam = translateFxParametersForLiveSpace (liveSpace, slot.algorithm, slot.effectParam);
        }
        const auto result = sendCommand (sink, command);
        if (result.failed())
            return stopWith (out, result.getErrorMessage());
        out.summary = xairFxTypeName (slot.algorithm);
    }
    else
    {
        slot.fxSlot = n;
        if (slot.autoChooseEffect)
        {
            const auto [recipe, source, design] = designFor();
            designFlow8FxSlot (slot, n, recipe);
            setSlotTexts (slot, source, design);
        }
        else if (n == 2 && slot.flow8Preset >= 1 && slot.flow8Preset <= 12)
        {
            slot.flow8TempoBpm = foldFlow8TapTempo (analysis);
        }

        SmartVocalMixerCommand command;
        command.type = Type::flow8FxSlot;
        command.slot = n;
        command.fx = slot;
        SmartVocalMixerCommand level;
        level.type = Type::flow8FxBusLevel;
        level.slot = n;
        SmartVocalMixerCommand unmute;
        unmute.type = Type::flow8FxMute;
        // Slot, bus level and unmute are sent in this order, and the first failure stops the rest.
        for (const auto* c : { &command, &level, &unmute })
        {
            const auto result = sendCommand (sink, *c);
            if (result.failed())
                return stopWith (out, result.getErrorMessage());
        }
        out.summary = flow8FxPresetName (n, slot.flow8Preset);
    }

    out.slotDelivered[(size_t) n - 1] = sink != nullptr;
    out.completed = true;
    return out;
}

SmartVocalDesignOutcome designSingerFxSends (DazodExternalMixerSongState& song, int g,
                                             const DazodSingerProfile* profile,
                                             const DazodSingerMixerSetup* setup, int feedChannel,
                                             const DazodExternalMixerAnalysis& analysis,
                                             const DazodExternalMixerGlobalSettings& settings,
                                             const DazodLiveSpaceSettings& liveSpace, int kind,
                                             const SmartVocalCommandSink& sink)
{
    using Type = SmartVocalMixerCommand::Type;
    SmartVocalDesignOutcome out;
    const bool flow8 = kind == 2;
    // g is clamped to 1..smartVocalNumSingers, so an out-of-range g designs the first or last
    // singer.
    auto& singer = song.singers[(size_t) juce::jlimit (1, smartVocalNumSingers, g) - 1];
    const auto voice = makeSendDesignVoice (settings, profile, g, ! flow8);
    std::optional<DazodSmartVocalFxRecipe> recipe;

    for (int n = 1; n <= rackSizeForKind (kind); ++n)
    {
        const auto& slot = song.fxSlots[(size_t) n - 1];
        const float current = singer.fxSend[(size_t) n - 1];
        // On the FLOW 8 a send is designed when it is already above the off level. On XR/MR it is
        // designed only when the singer's setup uses the global rack and enables that slot, even
        // if the send is currently off.
        const bool uses = flow8 ? current > rackOffSendDb
                                : setup != nullptr && setup->useGlobalFxRack && setup->fxUse[(size_t) n - 1];
        if (! isRackSlotInUse (slot) || ! uses)
            continue;

        if (! recipe.has_value())
            recipe = designSmartVocalFxRecipe (analysis, voice);

        // A send that is currently off starts from -18 dB, so an XR/MR design has a level to work
        // from. The FLOW 8 design ignores this starting level.
        const float start = current <= rackOffSendDb ? -18.0f : current;
        float designed = start;
        if (flow8)
        {
            designed = designFlow8FxSendDb (slot, n, *recipe);
        }
        else
        {
            auto request = rackRequest (slot, n, true);
            request.vocalChannel = g;
            request.parallelChannel = g;
            request.autoChooseEffect = request.autoMayUseDelay = request.autoDelayOnly = false;
            request.sendDb = start;
            designed = mapRecipeToXAirFxParameters (request, *recipe).sendDb;
        }
        singer.fxSend[(size_t) n - 1] = designed;

        const float live = liveSendLevelDb (liveSpace, flow8 ? n == 2 : isXAirDelayEffectType (slot.algorithm), designed);
        SmartVocalMixerCommand command;
        command.type = flow8 ? Type::flow8FxSend : Type::xairFxSend;
        // On the FLOW 8 the command targets strip g; on XR/MR it targets the given feed channel.
        command.channel = flow8 ? g : feedChannel;
        command.slot = n;
        command.db = live;
        command.routing = singer.routingMode;
        const auto result = sendCommand (sink, command);
        if (result.failed())
            return stopWith (out, result.getErrorMessage());

        out.entries.add ("FX" + juce::String (n) + " design " + rackOneDecimal (designed) + " -> live " + rackOneDecimal (live) + " dB");
    }

    out.summary = out.entries.joinIntoString (" | ");
    out.completed = true;
    return out;
}
