/*
 * Moves a mixer session's state between the editing controls, the song's per-singer and
 * per-rack-slot records, and the saved singer profiles in the settings. storeSingerSendControls
 * writes control values into the song's selected singer and slot. selectSingerSlot refills the
 * song's shared space and dynamics from one singer and one slot, and several paths end with it.
 * Singer profiles hold voice measurements copied to and from the global voice fields, plus
 * per-model mixer set-ups that applySingerMixerSetup turns into song singer records.
 * prepareSingersAndRack converts older songs and settings into these records and renumbers every
 * slot, and FLOW 8 and X AIR differ in channel, slot and dynamics limits throughout.
 */
#include "mixersession/MixerWorkingState.h"

#include "common/SettingsXml.h"
#include "mixerlink/XAirModelTables.h"
#include "song/XAirFxCatalogue.h"

#include <cmath>

namespace
{
// The lowest send a slider shows, and the send an unconfigured singer reports in selectSingerSlot.
constexpr float sendOffDb = -60.0f;
// The send given to a used slot whose send is still at or below smartVocalSendOffDb, so a newly
// used slot does not start at off.
constexpr float usedSendDb = -18.0f;

bool isFlow8 (DazodExternalMixerKind kind) noexcept { return kind == DazodExternalMixerKind::flow8; }
bool isXAir (DazodExternalMixerKind kind) noexcept { return kind == DazodExternalMixerKind::xair; }

juce::String singerChannelName (int slot) { return "Singer Ch " + juce::String (slot); }

// Slots outside 1..numSingerProfiles clamp to the nearest end instead of indexing out of range, so
// slot 0 reads profile 1.
DazodSingerProfile& profileAt (MixerWorkingState& state, int slot)
{
    return state.settings.singers[(size_t) juce::jlimit (1, numSingerProfiles, slot) - 1];
}

// True when any band or level measurement is marked valid; ensureSingerSlotConfigured uses it so
// that an empty voice never creates a profile.
bool currentVoiceHoldsData (const DazodExternalMixerGlobalSettings& s) noexcept
{
    return s.voice.valid || s.voiceLow.valid || s.voiceMid.valid || s.voiceHigh.valid || s.levelProfileValid;
}

// The current voice (the global voice fields) into a saved profile; its level channel stays.
void copyCurrentVoiceInto (DazodSingerProfile& p, const DazodExternalMixerGlobalSettings& s)
{
    p.voiceLow = s.voiceLow;
    p.voiceMid = s.voiceMid;
    p.voiceHigh = s.voiceHigh;
    p.voice = s.voice;
    p.levelProfileValid = s.levelProfileValid;
    p.calibratedGainDb = s.calibratedGainDb;
    p.performancePeakDb = s.performancePeakDb;
    p.performanceRmsDb = s.performanceRmsDb;
    p.noiseFloorDb = s.noiseFloorDb;
    p.preferredVocalLeadDb = s.preferredVocalLeadDb;
}

// Turns a rack slot on with automatic effect choice; the two flags set whether that choice may be
// a delay or must be one.
void makeRackSlot (DazodSmartVocalFxSlotState& slot, bool mayUseDelay, bool delayOnly)
{
    slot.configured = true;
    slot.enabled = true;
    slot.recallOnPlay = true;
    slot.autoChooseEffect = true;
    slot.autoMayUseDelay = mayUseDelay;
    slot.autoDelayOnly = delayOnly;
}

bool anySingerConfigured (const DazodExternalMixerSongState& song)
{
    for (const auto& s : song.singers)
        if (s.configured)
            return true;
    return false;
}
} // namespace

//==============================================================================
DazodExternalMixerKind mixerKindForBoxId (int selectedId) noexcept
{
    // Combo-box ids start at 1 while kinds start at 0; ids outside 1..3 clamp, so id 0 gives kind
    // 0 and id 9 gives kind 2.
    return static_cast<DazodExternalMixerKind> (juce::jlimit (0, 2, selectedId - 1));
}

DazodExternalMixerKind withinMixerKinds (DazodExternalMixerKind kind) noexcept
{
    return static_cast<DazodExternalMixerKind> (juce::jlimit (0, 2, (int) kind));
}

// Returns 7 for FLOW 8; otherwise the channel count clamps to 1..16, so a 24-channel count still
// gives 16 slots.
int singerSlotCountFor (DazodExternalMixerKind kind, int xairChannelCount) noexcept
{
    return isFlow8 (kind) ? 7 : juce::jlimit (1, 16, xairChannelCount);
}

int singerSlotLimit (DazodExternalMixerKind kind, int singerSlotCount) noexcept
{
    return isFlow8 (kind) ? 7 : juce::jlimit (1, 16, singerSlotCount);
}

int fxSlotLimit (DazodExternalMixerKind kind) noexcept
{
    return isFlow8 (kind) ? 2 : 4;
}

int vocalChannelLimit (DazodExternalMixerKind kind) noexcept
{
    return isFlow8 (kind) ? 7 : 16;
}

// A detected model wins; an empty or blank one falls back to the last saved X AIR model name
// before its index is looked up.
int currentMixerModelIndex (const juce::String& detectedModel, const juce::String& lastXAirModel)
{
    auto model = detectedModel.trim();
    if (model.isEmpty())
        model = lastXAirModel.trim();
    return xairModelIndex (model);
}

// detectedModel is an optional callback; without one, only the saved model name is used.
int currentMixerModelIndex (const MixerWorkingState& state)
{
    return currentMixerModelIndex (state.detectedModel != nullptr ? state.detectedModel() : juce::String(),
                                   state.settings.lastXAirModel);
}

// An index outside the set-up array clamps to its ends, so a negative index reads set-up 0.
DazodSingerMixerSetup& currentModelMixerSetup (DazodSingerProfile& profile, int modelIndex) noexcept
{
    return profile.mixerSetups[(size_t) juce::jlimit (0, numSingerMixerSetups - 1, modelIndex)];
}

const DazodSingerMixerSetup& currentModelMixerSetup (const DazodSingerProfile& profile, int modelIndex) noexcept
{
    return profile.mixerSetups[(size_t) juce::jlimit (0, numSingerMixerSetups - 1, modelIndex)];
}

//==============================================================================
DazodExternalMixerGlobalSettings collectGlobalSettings (MixerWorkingState& state, const MixerControlValues& controls)
{
    // For kinds other than FLOW 8, the selected singer's profile first takes the current voice, so
    // the settings built next already include it.
    if (! isFlow8 (controls.mixerKind))
        ensureSingerSlotConfigured (state, state.selectedSingerSlot);
    return settingsForController (state, controls);
}

DazodExternalMixerGlobalSettings settingsForController (const MixerWorkingState& state, const MixerControlValues& controls)
{
    return settingsToPush (state.settings, controls.mixerIp, flow8OutputForId (state.flow8Outputs, controls.flow8OutputId));
}

DazodExternalMixerSongState collectSongState (MixerWorkingState& state, const MixerControlValues& controls,
                                              DazodExternalMixerKind kind)
{
    // Control values go into the singer and slot records first, so the copy below carries them.
    storeSingerSendControls (state, controls);

    auto result = state.song;
    result.kind = kind;
    // Recall is forced off when no mixer kind is chosen.
    result.recallOnPlay = controls.recallOnPlay && kind != DazodExternalMixerKind::none;
    // The track recall and stems are rebuilt from the strips on each call: multitrack songs keep
    // one recall per strip, and other songs keep only the first strip's.
    result.track = DazodExternalMixerChannelRecall();
    result.stems.clearQuick();
    for (size_t i = 0; i < controls.strips.size(); ++i)
    {
        const auto recall = stripChannelRecall (controls.strips[i], kind);
        if (state.multitrack)
            result.stems.add (recall);
        else if (i == 0)
            result.track = recall;
    }
    result.selectedVocalChannel = state.selectedSingerSlot;
    result.selectedFxSlot = state.selectedFxSlot;
    return result;
}

DazodExternalMixerSongState getSongState (MixerWorkingState& state, const MixerControlValues& controls)
{
    return collectSongState (state, controls, controls.mixerKind);
}

DazodSmartVocalDynamicsState collectVocalDynamicsState (const MixerWorkingState& state, const MixerControlValues& controls)
{
    const auto kind = controls.mixerKind;
    auto dyn = state.song.dynamics;
    // FLOW 8 picks the vocal strip with the singer control and X AIR with its own vocal channel
    // control; both clamp to the kind's limit of 7 or 16.
    dyn.vocalChannel = juce::jlimit (1, vocalChannelLimit (kind),
                                     isFlow8 (kind) ? controls.singerProfileId : controls.vocalChannelId);
    // The FLOW 8 has no gate, and its USB / BT strip no compressor.
    dyn.gateEnabled = controls.includeGate && ! isFlow8 (kind);
    dyn.compressorEnabled = controls.includeCompressor && ! (isFlow8 (kind) && dyn.vocalChannel == 7);
    dyn.enabled = dyn.gateEnabled || dyn.compressorEnabled;
    dyn.recallOnPlay = controls.recallDynamics;
    return dyn;
}

DazodSmartVocalSpaceState collectVocalSpaceState (const MixerWorkingState& state, const MixerControlValues& controls)
{
    const auto kind = controls.mixerKind;
    auto space = state.song.space;

    // The selected slot's choice id decides whether the effect is on, and ids 0 and 3 turn it off;
    // the slot clamps to 1..4 before indexing.
    const int choice = controls.slotChoiceIds[(size_t) juce::jlimit (1, 4, state.selectedFxSlot) - 1];
    space.enabled = controls.useGlobalRack && choice != 3 && choice != 0;
    space.recallOnPlay = controls.recallGlobalRack;
    space.vocalChannel = juce::jlimit (1, vocalChannelLimit (kind),
                                       isFlow8 (kind) ? controls.singerProfileId : controls.vocalChannelId);
    if (isFlow8 (kind))
    {
        space.fxSlot = juce::jlimit (1, 2, state.selectedFxSlot);
    }
    else
    {
        // Only routing id 2 means parallel; any other id gives direct routing.
        space.routingMode = controls.routingId == 2 ? DazodVocalRouting::parallel : DazodVocalRouting::direct;
        space.parallelChannel = juce::jlimit (1, 16, controls.fxFeedId);
        space.fxSlot = juce::jlimit (1, 4, controls.fxRackSlotId);
    }

    // Ids below 100 are automatic modes (2 may use a delay, 4 is delay only) and leave the stored
    // algorithm alone; from 100 up they name a fixed effect type and clear the automatic flags.
    const int g = controls.smartEffectId;
    space.autoChooseEffect = g < 100;
    space.autoMayUseDelay = g == 2;
    space.autoDelayOnly = g == 4;
    if (g >= 100)
        space.algorithm = fxTypeIdFromMenuId (g);

    space.sendDb = controls.sendDb;
    // Copies only as many parameters as both arrays hold, so a short control list leaves the
    // remaining stored parameters as they were.
    const auto count = juce::jmin (controls.fxParameters.size(), space.effectParam.size());
    for (size_t i = 0; i < count; ++i)
        space.effectParam[i] = controls.fxParameters[i];
    return space;
}

void storeSingerSendControls (MixerWorkingState& state, const MixerControlValues& controls)
{
    // Nothing is stored until both a singer and a slot are selected.
    if (state.selectedSingerSlot < 1 || state.selectedFxSlot < 1)
        return;

    const auto kind = controls.mixerKind;
    auto& song = state.song;
    if (kind == DazodExternalMixerKind::none)
    {
        song.selectedFxSlot = state.selectedFxSlot;
        return;
    }

    // Limits are 7 singers and 2 slots for FLOW 8, and 64 and 16 for other kinds.
    const int c = juce::jlimit (1, isFlow8 (kind) ? 7 : 64, state.selectedSingerSlot);
    const int e = juce::jlimit (1, isFlow8 (kind) ? 2 : 16, state.selectedFxSlot);

    if (isFlow8 (kind))
    {
        // FLOW 8 sends and routing are not taken from these controls.
        const auto dyn = collectVocalDynamicsState (state, controls);
        const bool hasProfile = singerProfileForSlot (state, kind, c) != nullptr;
        auto& s = song.singers[(size_t) c - 1];
        // A configured singer stays configured; an unconfigured one becomes configured when
        // dynamics are on or a saved profile backs the strip.
        s.configured = s.configured || dyn.enabled || hasProfile;
        s.channel = c;
        s.dynamics = dyn;
        s.dynamics.vocalChannel = c;
        song.dynamics = dyn;
        song.selectedVocalChannel = c;
        song.selectedFxSlot = e;
        return;
    }

    const auto space = collectVocalSpaceState (state, controls);
    const auto dyn = collectVocalDynamicsState (state, controls);
    auto& rackSlot = song.fxSlots[(size_t) e - 1];
    // Only an already configured rack slot takes the recall switch; this never creates a slot.
    if (rackSlot.configured)
        rackSlot.recallOnPlay = controls.recallGlobalRack;

    auto& s = song.singers[(size_t) c - 1];
    // A singer becomes configured through dynamics, a configured profile or any send above off,
    // and once configured it stays so.
    s.configured = s.configured || dyn.enabled || profileAt (state, c).configured || space.sendDb > smartVocalSendOffDb;
    s.profileSourceChannel = c;
    // The dynamics channel is capped at the slot count, so channel 12 with 8 slots stores 8, and a
    // channel below 1 stores 1.
    s.channel = dyn.vocalChannel >= 1 ? juce::jmin (dyn.vocalChannel, state.singerSlotCount) : 1;
    s.routingMode = space.routingMode;
    s.parallelChannel = space.parallelChannel;
    s.fxSend[(size_t) e - 1] = space.sendDb;
    s.dynamics = dyn;
    s.dynamics.vocalChannel = s.channel;
    song.dynamics = dyn;
    song.selectedVocalChannel = c;
    song.selectedFxSlot = e;

    // Re-reading the selection refreshes song.space and song.dynamics from the records just
    // written; then the profile takes the current voice.
    selectSingerSlot (state, c, e);
    ensureSingerSlotConfigured (state, c);
}

// A profile that is not configured is created only if the current voice holds data. A configured
// one is overwritten with the current voice on every call, and a blank name takes the voice name
// or "Singer Ch n".
void ensureSingerSlotConfigured (MixerWorkingState& state, int slot)
{
    const int b = juce::jlimit (1, numSingerProfiles, slot);
    auto& p = profileAt (state, b);
    const auto& s = state.settings;
    if (! p.configured && ! currentVoiceHoldsData (s))
        return;

    p.configured = true;
    p.channel = b;
    if (p.name.isEmpty())
        p.name = s.voiceProfileName.isNotEmpty() ? s.voiceProfileName : singerChannelName (b);
    copyCurrentVoiceInto (p, s);
}

// For kinds other than FLOW 8, the slot is the profile. For FLOW 8, the strip's
// profileSourceChannel names the profile, which must also hold a valid voice. Returns null when
// nothing fits.
DazodSingerProfile* singerProfileForSlot (MixerWorkingState& state, DazodExternalMixerKind kind, int slot)
{
    const int b = juce::jlimit (1, numSingerProfiles, slot);
    if (! isFlow8 (kind))
    {
        auto& p = profileAt (state, b);
        return p.configured ? &p : nullptr;
    }
    // A FLOW strip has no profile of its own: it points at a saved one.
    if (b > 7)
        return nullptr;
    const int d = state.song.singers[(size_t) b - 1].profileSourceChannel;
    if (d < 1 || d > numSingerProfiles)
        return nullptr;
    auto& p = profileAt (state, d);
    return p.configured && p.voice.valid ? &p : nullptr;
}

//==============================================================================
void prepareSingersAndRack (MixerWorkingState& state, DazodExternalMixerKind kind)
{
    auto& song = state.song;
    auto& settings = state.settings;

    // The selection comes from the song's own selected singer and slot, or from the space state
    // when those are unset, clamped to 16 and 4.
    int singer = juce::jlimit (1, 16, song.selectedVocalChannel >= 1 ? song.selectedVocalChannel : song.space.vocalChannel);
    int fx = juce::jlimit (1, 4, song.selectedFxSlot >= 1 ? song.selectedFxSlot : song.space.fxSlot);

    // Slot and channel numbers are rewritten to match their positions, and unconfigured singers
    // also reset their channel and dynamics channel.
    for (int i = 1; i <= smartVocalNumFxSlots; ++i)
        song.fxSlots[(size_t) i - 1].fxSlot = i;
    for (int n = 1; n <= smartVocalNumSingers; ++n)
    {
        if (song.singers[(size_t) n - 1].configured)
            continue;
        auto& s = song.singers[(size_t) n - 1];
        s.channel = n;
        s.dynamics.vocalChannel = n;
    }
    for (int n = 1; n <= numSingerProfiles; ++n)
        settings.singers[(size_t) n - 1].channel = n;

    // Songs from before singers kept one vocal effect and one dynamics for the song.
    if (! anySingerConfigured (song) && (song.space.enabled || song.dynamics.enabled))
    {
        // The old single vocal effect moves into the singer on its vocal channel, with its send
        // placed in the old slot, and that singer becomes selected.
        const int i = juce::jlimit (1, 16, song.space.vocalChannel);
        auto& s = song.singers[(size_t) i - 1];
        s.configured = true;
        s.routingMode = song.space.routingMode;
        s.parallelChannel = song.space.parallelChannel;
        s.dynamics = song.dynamics;
        s.dynamics.vocalChannel = i;
        s.fxSend[(size_t) juce::jlimit (1, 4, song.space.fxSlot) - 1] = song.space.sendDb;
        singer = i;
    }

    // ... and no rack.
    bool anySlotConfigured = false;
    for (const auto& slot : song.fxSlots)
        anySlotConfigured = anySlotConfigured || slot.configured;
    // An old enabled effect becomes a configured slot at its old position. Otherwise a new rack
    // starts with automatic reverb in slot 1 and an automatic delay in slot 2 (FLOW 8, which may
    // also pick other effects) or in slot 4 (delay only).
    if (! anySlotConfigured)
    {
        if (song.space.enabled)
        {
            const int o = juce::jlimit (1, 4, song.space.fxSlot);
            auto& slot = song.fxSlots[(size_t) o - 1];
            slot.configured = true;
            slot.enabled = song.space.enabled;
            slot.recallOnPlay = song.space.recallOnPlay;
            slot.autoChooseEffect = song.space.autoChooseEffect;
            slot.autoMayUseDelay = song.space.autoMayUseDelay;
            slot.autoDelayOnly = song.space.autoDelayOnly;
            slot.algorithm = song.space.algorithm;
            slot.effectParam = song.space.effectParam;
            slot.designedForTrack = song.space.designedForTrack;
            fx = o;
        }
        else
        {
            makeRackSlot (song.fxSlots[0], false, false);   // automatic reverb
            if (isFlow8 (kind))
                makeRackSlot (song.fxSlots[1], true, false);
            else
                makeRackSlot (song.fxSlots[3], false, true);
            fx = 1;
        }
    }

    // Settings from before singer profiles kept one voice.
    bool anyProfileConfigured = false;
    for (const auto& p : settings.singers)
        anyProfileConfigured = anyProfileConfigured || p.configured;
    // The old single voice becomes the profile on the level channel when levels were measured, and
    // otherwise the selected singer's profile.
    if (! anyProfileConfigured && (settings.voice.valid || settings.levelProfileValid))
    {
        const int t = juce::jlimit (1, 16, settings.levelProfileValid ? settings.levelChannel : singer);
        auto& p = profileAt (state, t);
        p.configured = true;
        p.channel = t;
        p.name = settings.voiceProfileName.isNotEmpty() ? settings.voiceProfileName : singerChannelName (t);
        copyCurrentVoiceInto (p, settings);
    }

    // Each configured singer whose profile has no mixer defaults yet supplies them from its song
    // record; once set, later songs do not overwrite them.
    for (int n = 1; n <= numSingerProfiles; ++n)
    {
        const auto& s = song.singers[(size_t) n - 1];
        auto& p = settings.singers[(size_t) n - 1];
        if (! s.configured || ! p.configured || p.mixerSetupConfigured)
            continue;
        p.mixerSetupConfigured = true;
        p.defaultRoutingMode = s.routingMode;
        p.defaultParallelChannel = juce::jlimit (1, 64, s.parallelChannel);
        p.defaultGateEnabled = s.dynamics.gateEnabled;
        p.defaultCompressorEnabled = s.dynamics.compressorEnabled;
        p.defaultDynamicsRecall = s.dynamics.recallOnPlay;
    }

    // A default singer is chosen once: the song's selected singer if its profile is usable, else
    // the lowest usable profile; with none usable, no default is set.
    if (! settings.defaultSingerConfigured)
    {
        const auto usable = [&settings] (int n)
        {
            const auto& p = settings.singers[(size_t) n - 1];
            return p.configured && p.mixerSetupConfigured;
        };
        const int t = juce::jlimit (1, 64, song.selectedVocalChannel >= 1 ? song.selectedVocalChannel : singer);
        int chosen = usable (t) ? t : 0;
        for (int n = 1; chosen == 0 && n <= numSingerProfiles; ++n)
            if (usable (n))
                chosen = n;
        if (chosen > 0)
        {
            settings.defaultSingerChannel = chosen;
            settings.defaultSingerConfigured = true;
        }
    }

    state.selectedSingerSlot = singer;
    state.selectedFxSlot = fx;

    // An X AIR song with no configured singers starts with the default singer when that profile
    // can produce a set-up.
    if (! anySingerConfigured (song) && song.kind == DazodExternalMixerKind::xair && settings.defaultSingerConfigured)
    {
        const int v = juce::jlimit (1, singerSlotLimit (kind, state.singerSlotCount), settings.defaultSingerChannel);
        makeDefaultSingerMixerSetup (profileAt (state, v), v, song);
        if (profileAt (state, v).configured)
        {
            singer = v;
            state.selectedSingerSlot = v;
            applySingerMixerSetup (state, kind, v);
        }
    }

    song.selectedVocalChannel = singer;
    song.selectedFxSlot = fx;
    // FLOW 8 keeps the global voice fields as they are; other kinds load the selected singer's
    // voice and set-up before the final slot read.
    if (! isFlow8 (kind))
    {
        loadSingerVoiceProfile (state, singer);
        applySingerMixerSetup (state, kind, singer);
    }
    selectSingerSlot (state, singer, fx);
}

// Rebuilds song.space and song.dynamics from one singer record and one rack slot. Unconfigured
// records give defaults: direct routing, a -60 dB send, the effect off and type 0 parameters.
// Returns whether the slot holds an effect designed for the track.
bool selectSingerSlot (MixerWorkingState& state, int singerSlot, int fxSlot)
{
    const int i = juce::jlimit (1, smartVocalNumSingers, singerSlot);
    const int c = juce::jlimit (1, smartVocalNumFxSlots, fxSlot);
    auto& song = state.song;
    const auto& s = song.singers[(size_t) i - 1];
    const auto& f = song.fxSlots[(size_t) c - 1];
    auto& space = song.space;

    if (s.configured)
    {
        // A channel below 1 reads as 1, and one above the slot count is capped to it.
        space.vocalChannel = s.channel < 1 ? 1 : juce::jmin (s.channel, state.singerSlotCount);
        space.routingMode = s.routingMode;
        space.parallelChannel = s.parallelChannel;
        space.sendDb = s.fxSend[(size_t) c - 1];
    }
    else
    {
        space.vocalChannel = i;
        space.routingMode = DazodVocalRouting::direct;
        space.parallelChannel = juce::jmin (i, state.singerSlotCount);
        space.sendDb = sendOffDb;
    }
    space.fxSlot = c;

    if (f.configured)
    {
        space.enabled = f.enabled;
        space.recallOnPlay = f.recallOnPlay;
        space.autoChooseEffect = f.autoChooseEffect;
        space.autoMayUseDelay = f.autoMayUseDelay;
        space.autoDelayOnly = f.autoDelayOnly;
        space.algorithm = f.algorithm;
        space.effectParam = f.effectParam;
        space.designedForTrack = f.designedForTrack;
    }
    else
    {
        space.enabled = false;
        space.recallOnPlay = true;
        space.autoChooseEffect = true;
        space.autoMayUseDelay = false;
        space.autoDelayOnly = false;
        space.algorithm = 0;
        space.effectParam = xairFxDefaultParameters (0);
        space.designedForTrack = false;
    }

    if (s.configured)
    {
        song.dynamics = s.dynamics;
        // Clamped to at least 1, even when the slot count is 0.
        song.dynamics.vocalChannel = juce::jlimit (1, juce::jmax (1, state.singerSlotCount), s.dynamics.vocalChannel);
    }
    else
    {
        song.dynamics = DazodSmartVocalDynamicsState();
        song.dynamics.vocalChannel = i;
    }
    return f.configured && f.designedForTrack;
}

// The outgoing singer's profile takes the current voice before the selection changes, so its edits
// are kept; then the new singer's voice and set-up are loaded.
void selectSingerAndFxSlot (MixerWorkingState& state, DazodExternalMixerKind kind, int singerSlot, int fxSlot)
{
    if (! isFlow8 (kind))
        ensureSingerSlotConfigured (state, state.selectedSingerSlot);

    // The new selection clamps to the kind's limits: 7 singers and 2 slots for FLOW 8, and up to
    // 16 singers and 4 slots otherwise.
    state.selectedSingerSlot = juce::jlimit (1, singerSlotLimit (kind, state.singerSlotCount), singerSlot);
    state.selectedFxSlot = juce::jlimit (1, fxSlotLimit (kind), fxSlot);
    state.song.selectedVocalChannel = state.selectedSingerSlot;
    state.song.selectedFxSlot = state.selectedFxSlot;

    if (! isFlow8 (kind))
    {
        loadSingerVoiceProfile (state, state.selectedSingerSlot);
        applySingerMixerSetup (state, kind, state.selectedSingerSlot);
    }
    selectSingerSlot (state, state.selectedSingerSlot, state.selectedFxSlot);
}

// An unconfigured profile resets the voice fields to defaults (peak -10, RMS -22, noise floor -70,
// lead 4 dB) instead of leaving the previous singer's values in place.
void loadSingerVoiceProfile (MixerWorkingState& state, int slot)
{
    const int b = juce::jlimit (1, numSingerProfiles, slot);
    const auto& p = profileAt (state, b);
    auto& s = state.settings;
    const bool has = p.configured;

    s.voiceProfileName = has && p.name.trim().isNotEmpty() ? p.name : singerChannelName (b);
    s.voiceLow = has ? p.voiceLow : DazodVoiceBandProfile();
    s.voiceMid = has ? p.voiceMid : DazodVoiceBandProfile();
    s.voiceHigh = has ? p.voiceHigh : DazodVoiceBandProfile();
    s.voice = has ? p.voice : DazodVoiceBandProfile();
    s.levelProfileValid = has && p.levelProfileValid;
    s.levelChannel = b;
    s.calibratedGainDb = has ? p.calibratedGainDb : 0.0f;
    s.performancePeakDb = has ? p.performancePeakDb : -10.0f;
    s.performanceRmsDb = has ? p.performanceRmsDb : -22.0f;
    s.noiseFloorDb = has ? p.noiseFloorDb : -70.0f;
    s.preferredVocalLeadDb = has ? p.preferredVocalLeadDb : 4.0f;
}

// Fills set-up 0 once, only for a profile with mixer defaults and no set-up yet. When the song's
// singer record is configured, it then overrides the profile defaults.
void makeDefaultSingerMixerSetup (DazodSingerProfile& profile, int slot, const DazodExternalMixerSongState& song)
{
    if (! profile.mixerSetupConfigured)
        return;
    for (const auto& setup : profile.mixerSetups)
        if (setup.configured)
            return;

    const int n = juce::jlimit (1, smartVocalNumSingers, slot);
    auto& m = profile.mixerSetups[0];
    m.configured = true;
    // Mic input and dynamics channel both start at the profile's channel, or at the slot when the
    // profile has none.
    m.micInputChannel = m.dynamicsChannel = juce::jlimit (1, 16, profile.channel >= 1 ? profile.channel : n);
    m.routingMode = profile.defaultRoutingMode;
    m.parallelChannel = juce::jlimit (1, 16, profile.defaultParallelChannel);
    m.gateEnabled = profile.defaultGateEnabled;
    m.compressorEnabled = profile.defaultCompressorEnabled;
    m.dynamicsRecall = profile.defaultDynamicsRecall;
    m.useGlobalFxRack = true;

    const auto& s = song.singers[(size_t) n - 1];
    if (! s.configured)
        return;
    // Prefers the singer's dynamics channel, then its channel, then the slot: a dynamics channel
    // of 0 with channel 5 gives 5.
    const int channel = s.dynamics.vocalChannel >= 1 ? s.dynamics.vocalChannel : s.channel >= 1 ? s.channel : n;
    m.dynamicsChannel = juce::jlimit (1, 16, channel);
    m.routingMode = s.routingMode;
    m.parallelChannel = juce::jlimit (1, 16, s.parallelChannel);
    m.gateEnabled = s.dynamics.gateEnabled;
    m.compressorEnabled = s.dynamics.compressorEnabled;
    m.dynamicsRecall = s.dynamics.recallOnPlay;
    for (size_t k = 0; k < (size_t) numSingerFxSlots; ++k)
    {
        // A send above off marks the slot as used and keeps its level; a send at or below off
        // leaves the stored level as it was.
        m.fxUse[k] = s.fxSend[k] > smartVocalSendOffDb;
        if (m.fxUse[k])
            m.fxSendDb[k] = s.fxSend[k];
    }
}

// FLOW 8 uses the selected strip for all three channels. Other kinds read the current model's
// set-up, first creating set-up 0 where possible, which is why the state is not const.
SingerHeaderChannels singerHeaderChannels (MixerWorkingState& state, DazodExternalMixerKind kind)
{
    SingerHeaderChannels c;
    c.count = isFlow8 (kind) ? 7 : juce::jlimit (1, 16, state.singerSlotCount);
    c.singer = juce::jlimit (1, c.count, state.selectedSingerSlot);
    c.micInput = c.vocalChannel = c.singer;
    // The feed falls back to the singer when no parallel channel is set.
    c.feed = juce::jlimit (1, c.count, state.song.space.parallelChannel > 0 ? state.song.space.parallelChannel : c.singer);
    if (! isFlow8 (kind))
    {
        auto& profile = profileAt (state, c.singer);
        makeDefaultSingerMixerSetup (profile, c.singer, state.song);
        const auto& setup = currentModelMixerSetup (profile, currentMixerModelIndex (state));
        c.micInput = juce::jlimit (1, c.count, setup.micInputChannel);
        c.vocalChannel = juce::jlimit (1, c.count, setup.dynamicsChannel);
        c.feed = juce::jlimit (1, c.count, setup.parallelChannel);
    }
    return c;
}

// Acts only for X AIR: the profile's set-up for the current model, if configured, overwrites the
// song's singer record, and the selection is then re-read. The kind is returned unchanged in every
// case.
DazodExternalMixerKind applySingerMixerSetup (MixerWorkingState& state, DazodExternalMixerKind kind, int slot)
{
    if (! isXAir (kind))
        return kind;

    const int count = juce::jlimit (1, 16, state.singerSlotCount);
    const int i = juce::jlimit (1, count, slot);
    auto& p = profileAt (state, i);
    makeDefaultSingerMixerSetup (p, i, state.song);
    const auto& m = currentModelMixerSetup (p, currentMixerModelIndex (state));
    if (! p.configured || ! m.configured)
        return kind;

    auto& song = state.song;
    auto& s = song.singers[(size_t) i - 1];
    const bool wasConfigured = s.configured;
    s.configured = true;
    s.profileSourceChannel = i;
    // The set-up's dynamics channel serves as both channel and dynamics channel, capped at the
    // slot count.
    s.channel = s.dynamics.vocalChannel = juce::jlimit (1, count, m.dynamicsChannel);
    s.routingMode = m.routingMode;
    s.parallelChannel = juce::jlimit (1, count, m.parallelChannel);
    s.dynamics.gateEnabled = m.gateEnabled;
    s.dynamics.compressorEnabled = m.compressorEnabled;
    s.dynamics.enabled = m.gateEnabled || m.compressorEnabled;
    s.dynamics.recallOnPlay = m.dynamicsRecall;
    if (! wasConfigured)
    {
        // A singer new to the song starts its sends to the slots it uses at a usable level.
        s.dynamics.designedForTrack = false;
        for (size_t k = 0; k < (size_t) numSingerFxSlots; ++k)
            if (m.useGlobalFxRack && m.fxUse[k] && s.fxSend[k] <= smartVocalSendOffDb)
                s.fxSend[k] = usedSendDb;
    }
    song.dynamics = s.dynamics;
    song.selectedVocalChannel = i;
    selectSingerSlot (state, i, state.selectedFxSlot);
    return kind;
}

// Returns false unless X AIR has a default singer whose profile has a configured set-up for the
// current model.
bool selectDefaultSinger (MixerWorkingState& state, DazodExternalMixerKind kind)
{
    if (! isXAir (kind) || ! state.settings.defaultSingerConfigured)
        return false;

    const int e = juce::jlimit (1, juce::jlimit (1, 16, state.singerSlotCount), state.settings.defaultSingerChannel);
    auto& p = profileAt (state, e);
    makeDefaultSingerMixerSetup (p, e, state.song);
    if (! p.configured || ! currentModelMixerSetup (p, currentMixerModelIndex (state)).configured)
        return false;

    state.selectedSingerSlot = e;
    state.song.selectedVocalChannel = e;
    loadSingerVoiceProfile (state, e);
    applySingerMixerSetup (state, kind, e);
    selectSingerAndFxSlot (state, kind, e, state.selectedFxSlot);
    return true;
}

// The rack switch is on when any slot is configured and enabled. Its recall switch is on only if
// every such slot recalls; with none in use, it falls back to the space's recall.
void loadFxRackControls (const MixerWorkingState& state, MixerControlValues& controls)
{
    const auto& song = state.song;
    const auto used = [&song] (int slot)
    {
        const auto& f = song.fxSlots[(size_t) slot - 1];
        return f.configured && f.enabled;
    };

    bool anyUsed = false, allRecall = true;
    for (int slot = 1; slot <= 4; ++slot)
    {
        if (! used (slot))
            continue;
        anyUsed = true;
        allRecall = allRecall && song.fxSlots[(size_t) slot - 1].recallOnPlay;
    }
    controls.useGlobalRack = anyUsed;
    controls.recallGlobalRack = anyUsed ? allRecall : song.space.recallOnPlay;

    const auto& space = song.space;
    controls.singerProfileId = juce::jlimit (1, 16, state.selectedSingerSlot);
    controls.routingId = space.routingMode == DazodVocalRouting::parallel ? 2 : 1;
    controls.fxFeedId = juce::jlimit (1, 16, space.parallelChannel);
    controls.fxRackSlotId = juce::jlimit (1, 4, space.fxSlot);
    // Maps back to the ids collectVocalSpaceState reads: delay-only wins over may-use-delay, and a
    // fixed effect's id is its algorithm plus 100.
    if (space.autoChooseEffect)
        controls.smartEffectId = space.autoDelayOnly ? 4 : space.autoMayUseDelay ? 2 : 1;
    else
        controls.smartEffectId = space.algorithm + 100;
    controls.sendDb = space.sendDb;

    // Parameters are clamped into each definition's range for the type the control shows, so a
    // value stored under another type stays within the slider's limits.
    const int type = fxParameterType (space, controls.smartEffectId);
    const auto definitions = buildXAirFxParameterCatalogue (type);
    const int count = juce::jmin (definitions.size(), smartVocalNumFxParams);
    controls.fxParameters.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto& d = definitions.getReference (i);
        controls.fxParameters[(size_t) i] = juce::jlimit (d.min, d.max, space.effectParam[(size_t) i]);
    }
}

// Only X AIR reads the vocal channel back; FLOW 8 picks its strip through the singer control.
void loadDynamicsControls (const MixerWorkingState& state, DazodExternalMixerKind kind, MixerControlValues& controls)
{
    const auto& dyn = state.song.dynamics;
    if (isXAir (kind))
        controls.vocalChannelId = juce::jlimit (1, juce::jlimit (1, 16, state.singerSlotCount), dyn.vocalChannel);
    controls.includeGate = dyn.gateEnabled;
    controls.includeCompressor = dyn.compressorEnabled;
    controls.recallDynamics = dyn.recallOnPlay;
}

void loadSingerMixerSetupControls (MixerWorkingState& state, DazodExternalMixerKind kind, MixerControlValues& controls)
{
    if (! isXAir (kind))
        return;

    const int count = juce::jlimit (1, 16, state.singerSlotCount);
    // The singer control wins when set, otherwise the selected slot; both are capped at the slot
    // count.
    const int i = juce::jlimit (1, count, controls.singerProfileId > 0 ? controls.singerProfileId : state.selectedSingerSlot);
    auto& p = profileAt (state, i);
    makeDefaultSingerMixerSetup (p, i, state.song);
    const auto& m = currentModelMixerSetup (p, currentMixerModelIndex (state));

    controls.singerProfileId = i;
    // A singer without a set-up for this model keeps what the song holds: loading the defaults
    // of an empty set-up would hand them to the song at the next commit.
    if (! m.configured)
        return;
    controls.micInputId = juce::jlimit (1, count, m.micInputChannel);
    controls.vocalChannelId = juce::jlimit (1, count, m.dynamicsChannel);
    controls.fxFeedId = juce::jlimit (1, count, m.parallelChannel);
    controls.routingId = m.routingMode == DazodVocalRouting::parallel ? 2 : 1;
    controls.includeGate = m.gateEnabled;
    controls.includeCompressor = m.compressorEnabled;
    controls.recallDynamics = m.dynamicsRecall;
    controls.singerUseGlobalRack = m.useGlobalFxRack;

    const auto& singer = state.song.singers[(size_t) i - 1];
    for (size_t k = 0; k < controls.sendRows.size(); ++k)
    {
        auto& row = controls.sendRows[k];
        const bool inUse = m.useGlobalFxRack && m.fxUse[k];
        row.useEnabled = m.useGlobalFxRack;
        row.use = m.fxUse[k];
        // Sends come from the song's singer, clamped to -60..0 dB. A used slot still at or below
        // off shows usedSendDb, and only used slots enable their slider.
        row.sendDb = singer.configured ? juce::jlimit (sendOffDb, 0.0f, singer.fxSend[k]) : sendOffDb;
        if (inUse && row.sendDb <= smartVocalSendOffDb)
            row.sendDb = usedSendDb;
        row.sliderEnabled = inUse;
    }
}

// FLOW 8 inputs 1-6 allow only a compressor, while FLOW 8 channel 7 and the none kind allow no
// dynamics. Auto vocal gain is offered on X AIR only while it is not running.
MixerDynamicsEnablement dynamicsEnablement (const MixerControlValues& controls, bool autoGainRunning)
{
    const auto kind = controls.mixerKind;
    const bool xair = isXAir (kind);
    const bool flowInput = isFlow8 (kind) && controls.singerProfileId >= 1 && controls.singerProfileId <= 6;
    const bool on = (xair && (controls.includeGate || controls.includeCompressor)) || (flowInput && controls.includeCompressor);

    MixerDynamicsEnablement e;
    e.gate = e.vocalLead = xair;
    e.compressor = xair || flowInput;
    e.recallDynamics = on && (xair || flowInput);
    e.designDynamics = on;
    e.autoVocalGain = xair && ! autoGainRunning;
    return e;
}

// Ids above 99 name a fixed type; automatic ids use the type stored in the space.
int fxParameterType (const DazodSmartVocalSpaceState& space, int smartEffectId)
{
    return smartEffectId > 99 ? fxTypeIdFromMenuId (smartEffectId) : space.algorithm;
}

// One slider per definition, up to smartVocalNumFxParams, taking the definition's range, step and
// skew.
std::vector<MixerFxParameterSlider> fxParameterSliders (int type)
{
    const auto definitions = buildXAirFxParameterCatalogue (type);
    const auto typeName = xairFxTypeName (type);
    std::vector<MixerFxParameterSlider> sliders;
    for (int i = 0; i < juce::jmin (definitions.size(), smartVocalNumFxParams); ++i)
    {
        const auto& d = definitions.getReference (i);
        MixerFxParameterSlider slider;
        slider.minimum = d.min;
        slider.maximum = d.max;
        slider.interval = d.step;
        slider.skewMidPoint = fxParameterSkewMidPoint (d);
        slider.tooltip = typeName + " - " + d.name;
        sliders.push_back (slider);
    }
    return sliders;
}

// A profile counts as used when a configured singer takes its voice from it; numbers outside the
// profile range never count.
bool isVocalProfileUsedBySong (const MixerWorkingState& state, int profile)
{
    if (profile < 1 || profile > numSingerProfiles)
        return false;
    for (const auto& s : state.song.singers)
        if (s.configured && s.profileSourceChannel == profile)
            return true;
    return false;
}

// Names reported by the mixer fill only unconfigured profiles with a blank name, and the return
// value says whether any changed. The callback returns false for channels it cannot name.
bool adoptMixerChannelNames (MixerWorkingState& state, DazodExternalMixerKind kind, bool monitorRunning,
                             const std::function<bool (int channel, juce::String& name)>& channelName)
{
    if (! isXAir (kind) || ! monitorRunning || channelName == nullptr)
        return false;

    bool changed = false;
    const int count = juce::jlimit (1, 16, state.singerSlotCount);
    for (int n = 1; n <= count; ++n)
    {
        juce::String reported;
        if (! channelName (n, reported))
            continue;
        const auto name = storedNameText (reported);   // fit to be saved
        auto& p = profileAt (state, n);
        if (name.isEmpty() || p.configured || p.name.trim().isNotEmpty())
            continue;
        p.name = name;
        changed = true;
    }
    return changed;
}

// Logarithmic ranges with a positive minimum get their geometric mean as the midpoint: 20 to 20000
// gives about 632.
std::optional<double> fxParameterSkewMidPoint (const XAirFxParameterDefinition& definition)
{
    if (definition.kind == XAirFxParameterDefinition::logarithmic && definition.min > 0.0f && definition.min < definition.max)
        return std::sqrt ((double) definition.min * (double) definition.max);
    return std::nullopt;
}
